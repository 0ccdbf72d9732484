// The atmosphere record's XML form (light directions, limits, HDR colours)
// and the fog matter's chunk, written by hand.
#include "PlugAtmoParamsXml.h"
#include "PlugFogMatter.h"

#include "ChunkStreamTestSupport.h"
#include "FastString.h"
#include "GoldenBytesTestSupport.h"
#include "MwClassInfo.h"
#include "PlugTestEnvironment.h"
#include "SystemXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Reads into a freshly constructed record, so a value the XML leaves out shows up as the record's
// default. Pass errors to get the reader's error count; with null the count is dropped.
SPlugAtmoParams ReadAtmo(const char* xml, u32* errors = nullptr)
{
    tinyxml2::XMLDocument doc;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot be used in a function that returns one.
    EXPECT_EQ(doc.Parse(xml), tinyxml2::XML_SUCCESS);
    SPlugAtmoParams params;
    SystemXmlReadContext ctx;
    ctx.Init(0, nullptr);
    // The same function reads and writes: a null document with a context reads, as here, while a
    // document with a null context writes, as in WriteAtmo.
    SPlugAtmoParams_ArchiveXml(nullptr, doc.RootElement(), params, &ctx);
    if (errors)
        *errors = ctx.errorCount;
    return params;
}

// The document the record writes under a root element "Atmo".
std::string WriteAtmo(SPlugAtmoParams& params, tinyxml2::XMLDocument& doc)
{
    // tinyxml2 elements belong to the document that created them. The caller supplies doc so that
    // it can still walk the tree after this returns.
    tinyxml2::XMLElement* root = doc.NewElement("Atmo");
    doc.InsertEndChild(root);
    SPlugAtmoParams_ArchiveXml(&doc, root, params, nullptr);
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    return printer.CStr();
}

// Accepts a null element, so a lookup can be passed in directly. A missing element or attribute
// gives -12345, which no test expects, whereas FloatAttribute alone would give a plausible 0.
f32 RealAttribute(const tinyxml2::XMLElement* elem, const char* name)
{
    return elem && elem->Attribute(name) ? elem->FloatAttribute(name) : -12345.0f;
}

TEST(PlugAtmoParams, DefaultsHoldTheLightDirectionsFrontAndBack)
{
    const SPlugAtmoParams p;
    // The order within each block of four is Back_Dot, Back_Intens, Front_Dot, Front_Intens.
    const f32 expected[4] = {-1.0f, 0.0f, 0.6f, 0.0f};
    for (u32 i = 0; i < 4; i++)
    {
        EXPECT_EQ(p.At(PlugAtmo_LDirFront + i), expected[i]);
        EXPECT_EQ(p.At(PlugAtmo_LDirBack + i), expected[i]);
    }
    EXPECT_EQ(p.At(0), 25000.0f);
    EXPECT_EQ(p.At(34), 0.75f);
    EXPECT_EQ(p.FogMatter[2].Density, 0.001f);
    EXPECT_EQ(p.FogMatterCount, 0u);
}

TEST(PlugAtmoParams, OneLightDirServesBothAndWritesBackAsTwo)
{
    u32 errors = 0;
    SPlugAtmoParams p = ReadAtmo(
        "<Atmo><Clouds><LightDir Back_Dot=\"-0.5\" Back_Intens=\"0.25\" Front_Dot=\"2\" Front_Intens=\"0.75\"/>"
        "</Clouds></Atmo>",
        &errors);
    EXPECT_EQ(errors, 0u);
    const f32 expected[4] = {-0.5f, 0.25f, 1.0f, 0.75f}; // Front_Dot clamped to 1
    for (u32 i = 0; i < 4; i++)
    {
        EXPECT_EQ(p.At(PlugAtmo_LDirFront + i), expected[i]) << i;
        EXPECT_EQ(p.At(PlugAtmo_LDirBack + i), expected[i]) << i;
    }
    tinyxml2::XMLDocument doc;
    const std::string text = WriteAtmo(p, doc);
    // Neither LDirFront nor LDirBack contains the text LightDir, so this search matches only the
    // shared form.
    EXPECT_EQ(text.find("LightDir"), std::string::npos) << text;
    const tinyxml2::XMLElement* clouds = doc.RootElement()->FirstChildElement("Clouds");
    ASSERT_NE(clouds, nullptr);
    EXPECT_EQ(RealAttribute(clouds->FirstChildElement("LDirFront"), "Back_Intens"), 0.25f);
    EXPECT_EQ(RealAttribute(clouds->FirstChildElement("LDirBack"), "Front_Dot"), 1.0f);
}

TEST(PlugAtmoParams, FogMatterCountAndDensityAreClamped)
{
    const SPlugAtmoParams p = ReadAtmo(
        "<Atmo><FogMatter Count=\"5\">"
        "<Matter0 Id=\"Haze\" Density=\"2.0\" Color=\"ff0000\"/><Matter1 Density=\"0.5\"/>"
        "<Matter3 Density=\"0.25\"/></FogMatter></Atmo>");
    // Count 5 comes down to 3, which leaves indices 0 to 2. Matter3 falls outside them, and its
    // 0.25 must not land in another slot.
    EXPECT_EQ(p.FogMatterCount, 3u);
    EXPECT_EQ(p.FogMatter[0].Density, 1.0f);
    EXPECT_STREQ(p.FogMatter[0].Id.GetName(), "Haze");
    EXPECT_EQ(p.FogMatter[0].Color[0], 1.0f);
    EXPECT_EQ(p.FogMatter[0].Color[1], 0.0f);
    EXPECT_EQ(p.FogMatter[1].Density, 0.5f);
    // Matter2 is absent: it keeps its defaults.
    EXPECT_EQ(p.FogMatter[2].Density, 0.001f);
}

TEST(PlugAtmoParams, HdrColoursAreWrittenNormalisedByTheirLargestComponent)
{
    SPlugAtmoParams p;
    p.At(3) = 2.0f; // Atmo1 Color
    p.At(4) = 1.0f;
    p.At(5) = 0.5f;
    p.At(2) = 3.0f; // Atmo1 Scale
    p.At(18) = p.At(19) = p.At(20) = 0.0f; // Clouds MinRgb
    p.At(21) = 7.0f;
    tinyxml2::XMLDocument doc;
    WriteAtmo(p, doc);
    const tinyxml2::XMLElement* atmo1 = doc.RootElement()->FirstChildElement("HdrSun")->FirstChildElement("Atmo1");
    // Colour is divided by d and Scale multiplied by it, so their product is unchanged. With a
    // largest component of 2, d is 2.00002: Scale 3 becomes 6.00006 and red becomes about 0.99999,
    // just under 1.
    const f32 d = 2.0f * 1.00001f;
    EXPECT_FLOAT_EQ(RealAttribute(atmo1, "Scale"), 3.0f * d);
    CFastString colour;
    // The expected text comes from the shared formatter, so this compares the normalised
    // components without fixing the hex notation here.
    SystemXml_FormatHexColor(GmVec3{2.0f / d, 1.0f / d, 0.5f / d}, colour);
    EXPECT_STREQ(atmo1->Attribute("Color"), colour.GetText());
    const tinyxml2::XMLElement* clouds = doc.RootElement()->FirstChildElement("Clouds");
    // Black has no largest component to divide by. Its scale is written as 1 instead of the stored
    // 7, which loses nothing, since black times any scale is black.
    EXPECT_EQ(RealAttribute(clouds, "MinRgbX"), 1.0f);
    SystemXml_FormatHexColor(GmVec3{0.0f, 0.0f, 0.0f}, colour);
    EXPECT_STREQ(clouds->Attribute("MinRgb"), colour.GetText());
}

TEST(PlugAtmoParams, WrittenRecordReadsBackAndMissingPartsKeepTheirValues)
{
    SPlugAtmoParams p;
    p.At(0) = 123.0f;
    p.At(12) = 4.0f;  // EdgeLight Layer1 Power
    p.At(16) = 0.5f;  // EdgeLight Layer2 Scale
    p.At(35) = 2.5f;
    p.At(46) = 0.0f;  // CloudsVortex MinRgb blue, a plain colour
    p.FogMatterCount = 2;
    p.FogMatter[1].Density = 0.125f;
    p.FogMatter[0].Id.SetFromName("Haze"); // an unassigned Id would not read back
    p.FogMatter[1].Id.SetFromName("Mist");
    tinyxml2::XMLDocument doc;
    WriteAtmo(p, doc);

    SPlugAtmoParams back;
    back.At(0) = 0.0f;
    SystemXmlReadContext ctx;
    // The first argument is 1 here but 0 in ReadAtmo. Partial documents read there are expected to
    // report no errors, while the empty element below, read with 1, must report some.
    ctx.Init(1, nullptr);
    SPlugAtmoParams_ArchiveXml(nullptr, doc.RootElement(), back, &ctx);
    EXPECT_EQ(ctx.errorCount, 0u);
    for (u32 i : {0u, 12u, 16u, 35u, 46u})
        EXPECT_EQ(back.At(i), p.At(i)) << i;
    EXPECT_EQ(back.FogMatterCount, 2u);
    EXPECT_EQ(back.FogMatter[1].Density, 0.125f);
    EXPECT_STREQ(back.FogMatter[1].Id.GetName(), "Mist");

    // An empty element reports its missing children and keeps every value.
    u32 errors = 0;
    SPlugAtmoParams keep;
    // 7 differs from the default of 25000, so a read that reset the field would be noticed.
    keep.At(0) = 7.0f;
    tinyxml2::XMLDocument empty;
    ASSERT_EQ(empty.Parse("<Atmo/>"), tinyxml2::XML_SUCCESS);
    ctx.Init(1, nullptr);
    SPlugAtmoParams_ArchiveXml(nullptr, empty.RootElement(), keep, &ctx);
    errors = ctx.errorCount;
    EXPECT_GT(errors, 0u);
    EXPECT_EQ(keep.At(0), 7.0f);
}

TEST(PlugFogMatter, AFreshMatterSavesVersionZeroAndItsDefaults)
{
    CPlugFogMatter matter;
    EXPECT_TRUE(matter.IsA(PlugClassId_Plug));
    Bytes expected;
    Word(expected, 0x090D3000);
    Word(expected, 0); // version
    for (f32 v : {0.001f, 1.0f, 1.0f, 1.0f})
    {
        u32 word;
        // Copies the float's bit pattern, as a cast to u32 would convert the value and turn 0.001
        // into 0.
        std::memcpy(&word, &v, 4);
        Word(expected, word);
    }
    expected.insert(expected.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    EXPECT_EQ(WriteChunkStream(matter), expected);

    // Any version is read; a short chunk fails the load.
    Bytes other = expected;
    // Bytes 0 to 3 hold the chunk id, so index 4 is the first byte of the version word.
    other[4] = 9;
    CPlugFogMatter loaded;
    ASSERT_EQ(ReadChunkStream(loaded, other), 0u);
    EXPECT_EQ(loaded.Density, 0.001f);
    // Twelve bytes cover the id, the version and the first float, so the load runs out of data at
    // the second float.
    Bytes shortChunk(expected.begin(), expected.begin() + 12);
    CPlugFogMatter truncated;
    EXPECT_NE(ReadChunkStream(truncated, shortChunk), 0u);
}

} // namespace
