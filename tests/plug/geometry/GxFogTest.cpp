// Fog settings: the XML record with its limits, required attributes and
// range repairs; the fog's chunks written by hand; the keyed fog list.
#include "GxFog.h"
#include "GxFogBlender.h"

#include "ChunkStreamTestSupport.h"
#include "FastString.h"
#include "GoldenBytesTestSupport.h"
#include "PlugTestEnvironment.h"
#include "SystemXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Shared by Record and ReadFog. Each ReadFog empties it first, so it holds the texts of the latest
// read only.
std::vector<std::string> Reports;

void Record(CMwNod*, const CFastString& text)
{
    Reports.push_back(text.GetText());
}

// A null document together with a read context makes ArchiveFogParams read; the write test passes
// a document and a null context instead. The params start from their defaults, which is what shows
// where the XML has no element. errors is optional and receives the context's count.
GxFogParams ReadFog(const char* xml, u32* errors = nullptr)
{
    tinyxml2::XMLDocument doc;
    EXPECT_EQ(doc.Parse(xml), tinyxml2::XML_SUCCESS);
    GxFogParams params;
    SystemXmlReadContext ctx;
    ctx.Init(1, nullptr);
    Reports.clear();
    SystemXml_SetReportFunction(Record);
    EXPECT_TRUE(ArchiveFogParams(nullptr, doc.RootElement(), params, &ctx));
    // The report function is a setting outside this call, so it is taken off again before
    // returning; otherwise later reads elsewhere would go on filling Reports.
    SystemXml_SetReportFunction(nullptr);
    if (errors)
        *errors = ctx.errorCount;
    return params;
}

// MulTop is the value here that exceeds its limit; the other numbers checked by the test come back
// exactly as written.
const char* const CompleteFog =
    "<Fog Enabled=\"0\" DepthMin=\"10\" DepthMax=\"900\" Exponant=\"3\" IntensMin=\"0.2\" IntensMax=\"0.8\""
    " Color=\"00FF00\"><Height YBottom=\"-5\" YTop=\"40\" MulBottom=\"0.5\" MulTop=\"2\"/>"
    "<Clouds DepthMax=\"100\" Exponant=\"4\" IntensMax=\"0.25\"/><SkyClouds GlobalIntens=\"0.75\"/>"
    "<WaterFog Version=\"1\" CausticIntens=\"3\" CausticSize=\"2\" CausticPeriodMs=\"500\"/></Fog>";

TEST(GxFog, ReadsEveryAttributeWithinLimits)
{
    u32 errors = 0;
    const GxFogParams p = ReadFog(CompleteFog, &errors);
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(p.Enabled, 0u);
    EXPECT_EQ(p.DepthMax, 900.f);
    EXPECT_EQ(p.Exponant, 3.f);
    EXPECT_EQ(p.YBottom, -5.f);
    EXPECT_EQ(p.MulTop, 1.f); // held to [0, 1]
    EXPECT_EQ(p.CloudsIntensMax, 0.25f);
    EXPECT_EQ(p.SkyCloudsGlobalIntens, 0.75f);
    EXPECT_EQ(p.WaterFogVersion, 1u);
    EXPECT_EQ(p.CausticPeriodMs, 500u);
    EXPECT_EQ(p.Flags & GxFogFlag_HasColor, GxFogFlag_HasColor);
    // The colour text is hexadecimal with red first: "00FF00" gives x = 0 and y = 255/255 = 1.
    EXPECT_EQ(p.Color.x, 0.f);
    EXPECT_EQ(p.Color.y, 1.f);
}

TEST(GxFog, RepairsRangesAndReportsOnlyRequiredAttributes)
{
    u32 errors = 0;
    GxFogParams p = ReadFog("<Fog DepthMin=\"100\" DepthMax=\"50\" IntensMin=\"1\" IntensMax=\"0.5\">"
                            "<Height YBottom=\"10\" YTop=\"10\" MulBottom=\"1\" MulTop=\"1\"/></Fog>",
                            &errors);
    // Both repaired upper bounds fit min * 1.01 + 0.01: a DepthMin of 100 gives 101.01, and a
    // YBottom of 10 gives 10.11. The Height case shows that equal bounds are repaired too, not
    // just reversed ones.
    EXPECT_NEAR(p.DepthMax, 101.01f, 1e-4f);
    EXPECT_EQ(p.IntensMax, 1.f);
    EXPECT_NEAR(p.YTop, 10.11f, 1e-5f);
    // Exponant, Enabled, Color and the missing child elements are not reported.
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(p.Flags & GxFogFlag_HasColor, 0u);
    EXPECT_EQ(p.CloudsDepthMax, 45000.f);

    // A child element that is missing altogether costs nothing, but once Clouds is present its own
    // required attributes count. That makes three errors from Fog and two from Clouds.
    p = ReadFog("<Fog DepthMin=\"1\"><Clouds Exponant=\"2\"/></Fog>", &errors);
    // DepthMax, IntensMin, IntensMax; Clouds DepthMax and IntensMax.
    EXPECT_EQ(errors, 5u);
    // Stops the test before Reports[0] is read from an empty vector. The entry belongs to the
    // second read, since ReadFog cleared the first one's texts.
    ASSERT_FALSE(Reports.empty());
    EXPECT_NE(Reports[0].find("DepthMax"), std::string::npos);
}

TEST(GxFog, WritesChildrenAlwaysAndColorOnlyWhenGiven)
{
    GxFogParams p;
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* fog = doc.NewElement("Fog");
    doc.InsertEndChild(fog);
    ASSERT_TRUE(ArchiveFogParams(&doc, fog, p, nullptr));
    // Default params do not carry GxFogFlag_HasColor, and the flag alone decides whether the
    // attribute is written, whatever Color holds.
    EXPECT_EQ(fog->Attribute("Color"), nullptr);
    for (const char* child : {"Height", "Clouds", "SkyClouds", "WaterFog"})
        EXPECT_NE(fog->FirstChildElement(child), nullptr) << child;
    EXPECT_STREQ(fog->FirstChildElement("WaterFog")->Attribute("CausticPeriodMs"), "2000");

    p.Flags |= GxFogFlag_HasColor;
    p.Color = {0.f, 0.f, 1.f};
    // This element is never inserted into the tree. The document still owns its memory, so nothing
    // has to be freed here.
    tinyxml2::XMLElement* again = doc.NewElement("Fog");
    ASSERT_TRUE(ArchiveFogParams(&doc, again, p, nullptr));
    ASSERT_NE(again->Attribute("Color"), nullptr);
}

TEST(GxFog, ChunksKeepCloudsButNotColour)
{
    CGxFog fog;
    fog.Params.DepthMin = 5.f;
    fog.Params.CloudsExponant = 7.f;
    fog.Params.Color = {0.f, 1.f, 0.f};
    // The bytes are put together by hand, so a mistake made alike in writing and reading cannot
    // cancel itself out.
    Bytes expected;
    Word(expected, 0x04004000);
    Word(expected, 1); // Enabled
    Word(expected, 1); // version
    for (f32 v : {5.f, 50000.f, 1.f, 0.f, 1000.f, 1.f, 1.f, 0.f, 1.f})
        Real(expected, v);
    Word(expected, 0x04004001);
    Word(expected, 0);
    for (f32 v : {45000.f, 7.f, 0.f})
        Real(expected, v);
    expected.insert(expected.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    EXPECT_EQ(WriteChunkStream(fog), expected);

    CGxFog loaded;
    ASSERT_EQ(ReadChunkStream(loaded, expected), 0u);
    EXPECT_EQ(loaded.Params.DepthMin, 5.f);
    EXPECT_EQ(loaded.Params.CloudsExponant, 7.f);
    // Color.x was 0 in the saved fog. Reading 1 here shows that the colour did not travel through
    // the chunks and the loaded fog has its own value.
    EXPECT_EQ(loaded.Params.Color.x, 1.f);
}

TEST(GxFogBlender, KeyedFogs)
{
    GxFogBlender blender;
    auto* fog = new CGxFog();
    // The test's own reference keeps the fog alive after ClearKeys, so that its count can still be
    // read there.
    fog->AddRef();
    bool inserted = false;
    EXPECT_EQ(blender.Fogs.InsertKey(1.f, 1e-5f, &inserted), 0u);
    EXPECT_TRUE(inserted);
    MwNod_SetRef(blender.Fogs.Keys[0].Value, fog);
    // An entry inserted before another holds no fog of its own.
    EXPECT_EQ(blender.Fogs.InsertKey(0.5f, 1e-5f, &inserted), 0u);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(blender.Fogs.Keys[0].Value, nullptr);
    // One reference is the test's and one is the key's. Moving the old key from index 0 to 1 must
    // neither add nor drop one.
    EXPECT_EQ(fog->RefCount, 2u);
    // Appending below the last key does nothing; above it copies its fog.
    EXPECT_FALSE(blender.Fogs.ExtendToX(0.75f));
    // The last key is at 1, so 0.75 adds nothing while 2 appends a third key. The copied fog is
    // counted once more, and ClearKeys later gives back both key references, 3 down to 1.
    EXPECT_TRUE(blender.Fogs.ExtendToX(2.f));
    EXPECT_EQ(blender.Fogs.Keys[2].Value, fog);
    EXPECT_EQ(fog->RefCount, 3u);
    blender.Fogs.ClearKeys();
    EXPECT_EQ(fog->RefCount, 1u);
    fog->Release();
}

TEST(GxFogBlender, ChunkWithHugeCountReadsNoEntry)
{
    Bytes b;
    Word(b, 0x04008000);
    Word(b, 1);
    Word(b, 1);
    // The count promises 268435457 entries, but the end of the stream follows at once.
    Word(b, 0x10000001);
    b.insert(b.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    GxFogBlender blender;
    // An entry placed beforehand shows that the read empties the list; with a list that began
    // empty, a count of 0 would prove nothing.
    blender.Fogs.Keys.Add(CFuncCurveNodKeys::Key{3.f, nullptr});
    ReadChunkStream(blender, b);
    EXPECT_EQ(blender.Fogs.Keys.Count, 0u);
}

} // namespace
