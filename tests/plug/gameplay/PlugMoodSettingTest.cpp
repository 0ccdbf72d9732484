// The mood settings: the XML form against hand-written documents, the older
// forms, the ranges and the colour-grading table built from an image.
#include "PlugFile.h"
#include "PlugFileImg.h"
#include "PlugMoodSetting.h"
#include "SystemFid.h"
#include "SystemFids.h"
#include "SystemXml.h"
#include "support/GameplayDataClassCheck.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// Filled by RecordReport and searched by Reported. It sits outside the fixture because the report
// hook is a plain function and has no access to a test object. SetUp empties it, and a test that
// loops over cases and looks for reports has to empty it per case too.
std::vector<std::string> Reports;

// The nod argument is dropped, so a recorded text can't be traced back to the object it came from.
void RecordReport(CMwNod*, const CFastString& text)
{
    // Stored as a std::string of its own, so it can still be read after the caller's string is
    // gone.
    Reports.push_back(text.GetText());
}

// Runs every import and export through real files under Data/Moods, so image names inside a mood
// document are looked up on disk as well.
class PlugMoodSettingTest : public GameplayDataClassTest
{
protected:
    void SetUp() override
    {
        GameplayDataClassTest::SetUp();
        SetDiskRoots();
        WriteNative("Data/Moods/.keep", "");
        Reports.clear();
        // Installed after the list is emptied, so from here on a test sees only the reports made
        // during its own run.
        SystemXml_SetReportFunction(&RecordReport);
        // The images are found by their file names.
        PlugFile_InitExtensionTable();
        PlugFileImg_RegisterExtensions();
    }
    void TearDown() override
    {
        // Taken out before the base teardown, so nothing reported while the engine objects go away
        // lands in Reports.
        SystemXml_SetReportFunction(nullptr);
        GameplayDataClassTest::TearDown();
    }

    // The default name is the file Import writes. The path is built whether or not the file
    // exists, which lets a test ask for an absent one.
    CSystemFid* MoodFid(const char* name = "Day.MoodSetting.xml")
    {
        return Engine->CreateFidByPath(RootOf(SystemFidRoot_Data),
                                       TestWide(std::string("Moods\\") + name).GetView());
    }
    // The mood read from a file holding text.
    bool Import(CPlugMoodSetting& mood, const std::string& text)
    {
        // Each call overwrites the same file, so a table of cases can import one document after
        // another.
        WriteNative("Data/Moods/Day.MoodSetting.xml", text);
        return mood.ImportFromFid(MoodFid());
    }
    std::string Exported(CPlugMoodSetting& mood)
    {
        // A name different from Import's, so exporting never overwrites the document a test has
        // read.
        CSystemFid* fid = MoodFid("Out.MoodSetting.xml");
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(mood.ExportToFid(fid));
        return ReadNative("Data/Moods/Out.MoodSetting.xml");
    }
    // Matches a part of the text in any recorded report, so callers need only the telling words
    // and not the full message.
    bool Reported(const std::string& part) const
    {
        for (const std::string& report : Reports)
            if (report.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// A mood document: the light element's attributes and children, the Fx
// element's children; the atmosphere and fog blocks empty.
std::string MoodDocument(const std::string& light, const std::string& lightChildren, const std::string& fx)
{
    // The light text lands inside the start tag and must be attributes; the other two land between
    // tags and must be elements. Nothing is escaped.
    return "<Mood><Light " + light + ">" + lightChildren + "</Light><Atmo/><Fog/><Fx>" + fx + "</Fx></Mood>";
}

// Ends without a space, so attributes added behind it have to begin with one.
const std::string PlainLight =
    "EnableStars=\"0\" Latitude=\"10\" DayTime01=\"0.5\" LocalLightX=\"1\" HelperHdrX=\"1\"";
// The newer form, with the colours as child elements. Cases that pass an empty string instead give
// the colours as attributes of the light, which is the older form.
const std::string PlainColors = "<LAmbient Color=\"000000\" Scale=\"1\"/><LDirSun Color=\"FFFFFF\" Scale=\"2\"/>"
                                "<LDirMoon Color=\"000000\" Scale=\"1\"/>";

TEST_F(PlugMoodSettingTest, TheDefaultMoodWritesNoLightMapAndReadsBackAsItWas)
{
    CPlugMoodSetting mood;
    const std::string text = Exported(mood);
    for (const char* part :
         {"<Mood>", "<Light EnableStars=\"0\" Latitude=\"48\" DayTime01=\"0.416667\" LocalLightX=\"1\" HelperHdrX=\"1\">",
          "<LAmbient Color=\"\" Scale=\"1\"/>", "<T3SpecularLocal ScaleIntens=\"1\" ScaleExponent=\"1\"/>",
          "<T3Bloom StreaksIntens=\"0.02\" StreaksAttenuation=\"0.7\">", "<T3ToneMap FilmCurve=\"Preset3\">",
          "<AutoExp MinExposure=\"-2\" MaxExposure=\"2\" SecondsToMidFalloff=\"0.2\">",
          "<ColorGrading FileName=\"\" Intensity=\"1\"/>"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The element is left out while MaxHDR has its default of -1.
    EXPECT_EQ(text.find("T3LightMap"), std::string::npos) << text;

    CPlugMoodSetting back;
    // A value that is neither the default nor in the text: finding 5 again after the import shows
    // that an absent T3LightMap leaves the field alone instead of resetting it.
    back.Light.MaxHDR = 5.f;
    EXPECT_TRUE(Import(back, text));
    EXPECT_FALSE(Reported("T3LightMap"));
    EXPECT_FALSE(Reported("<Light>")) << (Reports.empty() ? "" : Reports[0]);
    EXPECT_EQ(back.Light.MaxHDR, 5.f);
    EXPECT_EQ(back.Light.Latitude, 48.f);
    EXPECT_EQ(back.Fx.FilmCurve, PlugMoodFilmCurve_Preset3);
    EXPECT_EQ(back.Fx.Lut, nullptr);
}

TEST(PlugMoodSetting, DefaultsOfTheLightBlock)
{
    SPlugMoodLightParams light;
    u32 bits = 0;
    // Compared bit for bit, since the float comparison of the test library would accept close
    // neighbours. 0x3ED55555 is the float nearest to 10/24, written as 0.416667 in the XML.
    std::memcpy(&bits, &light.DayTime01, 4);
    EXPECT_EQ(bits, 0x3ED55555u);
    EXPECT_FLOAT_EQ(light.Direction.x, 2.f / 3.f);
    EXPECT_FLOAT_EQ(light.Direction.y, -1.f / 3.f);
    EXPECT_EQ(light.MaxHDR, -1.f);
    EXPECT_EQ(light.SkyUseClouds, 1u);
}

TEST_F(PlugMoodSettingTest, ReadingHoldsValuesToTheirRangesAndReadsTheOlderForms)
{
    struct SCase
    {
        const char* Name;
        std::string Document;
        // A plain function pointer, so the lambdas in the table can't capture anything and see
        // only the mood.
        void (*Check)(const CPlugMoodSetting& mood);
    };
    // The two bloom rows show an older BloomIntens dividing StreaksIntens, with the divisor held
    // to at least 0.1: 0.5 / 2 gives 0.25, while 0.05 gives 0.5 / 0.1 = 5 and not 10.
    const SCase cases[] = {
        {"film curve Disable", MoodDocument(PlainLight, PlainColors, "<T3ToneMap FilmCurve=\"Disable\"/>"),
         [](const CPlugMoodSetting& mood) { EXPECT_EQ(mood.Fx.FilmCurve, PlugMoodFilmCurve_Preset1); }},
        {"SunMoonX 3",
         MoodDocument(PlainLight + " SunMoonX=\"3\" LAmbient=\"FFFFFF\" LDirSun=\"FFFFFF\" LDirMoon=\"808080\"", "",
                      ""),
         [](const CPlugMoodSetting& mood) {
             // SunMoonX becomes the scale of the white sun. The grey moon beside it reads as black
             // with scale 1, and the ambient light does not take the factor.
             EXPECT_EQ(mood.Light.LDirSun.Scale, 3.f);
             EXPECT_EQ(mood.Light.LDirMoon.Scale, 1.f);
             EXPECT_EQ(mood.Light.LDirMoon.Color.x, 0.f);
             EXPECT_EQ(mood.Light.LDirSun.Color.x, 1.f);
             EXPECT_EQ(mood.Light.LAmbient.Scale, 1.f);
         }},
        {"BloomIntens 0.05",
         MoodDocument(PlainLight, PlainColors,
                      "<T3Bloom StreaksIntens=\"0.5\" StreaksAttenuation=\"1\" BloomIntens=\"0.05\"><HdrNorm_to_Intens/>"
                      "</T3Bloom>"),
         [](const CPlugMoodSetting& mood) { EXPECT_FLOAT_EQ(mood.Fx.StreaksIntens, 5.f); }},
        {"BloomIntens 2",
         MoodDocument(PlainLight, PlainColors,
                      "<T3Bloom StreaksIntens=\"0.5\" StreaksAttenuation=\"1\" BloomIntens=\"2\"><HdrNorm_to_Intens/>"
                      "</T3Bloom>"),
         [](const CPlugMoodSetting& mood) { EXPECT_FLOAT_EQ(mood.Fx.StreaksIntens, 0.25f); }},
        {"Latitude 400, DayTime01 -1",
         MoodDocument("EnableStars=\"1\" Latitude=\"400\" DayTime01=\"-1\" LocalLightX=\"1\" HelperHdrX=\"1\"",
                      PlainColors, ""),
         [](const CPlugMoodSetting& mood) {
             // Values outside the range are moved to its nearest end, 400 to 180 and -1 to 0, and
             // the import still succeeds.
             EXPECT_EQ(mood.Light.Latitude, 180.f);
             EXPECT_EQ(mood.Light.DayTime01, 0.f);
             EXPECT_EQ(mood.Light.EnableStars, 1u);
         }},
        {"no ColorGrading empties the file name", MoodDocument(PlainLight, PlainColors, ""),
         [](const CPlugMoodSetting& mood) { EXPECT_EQ(mood.Fx.LutFileName.GetLength(), 0u); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CPlugMoodSetting mood;
        // A new mood has an empty file name, so without this old value the last case would pass
        // even if the import never touched the name. The 7 is the length of the text.
        mood.Fx.LutFileName.SetUtf8("Old.tga", 7);
        EXPECT_TRUE(Import(mood, c.Document));
        c.Check(mood);
    }
}

// The missing elements are reported but are no failure: the import answers true and the colours
// come from the attributes.
TEST_F(PlugMoodSettingTest, AnOldLightReportsTheMissingColourElements)
{
    CPlugMoodSetting mood;
    EXPECT_TRUE(Import(mood, MoodDocument(PlainLight + " SunMoonX=\"2\" LAmbient=\"FFFFFF\" LDirSun=\"000000\""
                                                       " LDirMoon=\"FFFFFF\"",
                                          "", "")));
    for (const char* element : {"LAmbient", "LDirSun", "LDirMoon"})
        EXPECT_TRUE(Reported(element)) << element;
    // The reverse of the SunMoonX case above: with a black sun the factor 2 goes to the white
    // moon, and the black sun keeps scale 1.
    EXPECT_EQ(mood.Light.LDirMoon.Scale, 2.f);
    EXPECT_EQ(mood.Light.LDirSun.Scale, 1.f);
    EXPECT_EQ(mood.Light.LAmbient.Color.x, 1.f);
}

TEST_F(PlugMoodSettingTest, WritingScalesHdrColoursAndTheDisabledFilmCurve)
{
    CPlugMoodSetting mood;
    // The largest component moves into the scale: (2, 1, 0) at scale 1 becomes (1, 0.5, 0) at
    // about 2. The 0.5 is written as bc, 188 of 255, because the hex digits hold sRGB values and
    // not linear ones.
    mood.Light.LDirSun.Color = {2.f, 1.f, 0.f};
    mood.Light.LDirSun.Scale = 1.f;
    // The ambient colour keeps its default, which is written as an empty string, and the scale of
    // 5 then goes out as 1.
    mood.Light.LAmbient.Scale = 5.f;
    mood.Fx.FilmCurve = PlugMoodFilmCurve_Disable;
    const std::string text = Exported(mood);
    EXPECT_NE(text.find("<LDirSun Color=\"ffbc00\" Scale=\"2.00002\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<LAmbient Color=\"\" Scale=\"1\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("FilmCurve=\"Disable\""), std::string::npos) << text;
    // Exporting changes the mood: the text says Disable, but afterwards the field holds Preset1,
    // the same value that reading Disable gives.
    EXPECT_EQ(mood.Fx.FilmCurve, PlugMoodFilmCurve_Preset1);
}

// An uncompressed 24-bit TGA, top row first, whose pixel (x, y) holds the
// bytes (x % 256, y, x / 16).
std::string LutTga(u32 width, u32 height)
{
    // The 18-byte TGA header; bytes not set below stay zero, so there is no image id and no
    // palette.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    // The width is stored low byte first, so 256 becomes 0 and 1. The height gets only its low
    // byte and must stay below 256.
    bytes[12] = char(width & 0xFF);
    bytes[13] = char(width >> 8);
    bytes[14] = char(height);
    bytes[16] = 24;
    // Bit 5 puts the first row at the top; without it the rows would be taken from the bottom up
    // and y would be mirrored.
    bytes[17] = 0x20;
    for (u32 y = 0; y < height; y++)
        for (u32 x = 0; x < width; x++)
        {
            bytes.push_back(char(x % 256));
            bytes.push_back(char(y));
            // For a 256-wide image this is the number of the 16-pixel tile, 0 to 15, so each pixel
            // tells where it came from.
            bytes.push_back(char(x / 16));
        }
    return bytes;
}

std::string GradingDocument(const char* fileName)
{
    return MoodDocument(PlainLight, PlainColors,
                        std::string("<ColorGrading FileName=\"") + fileName + "\" Intensity=\"0.5\"/>");
}

TEST_F(PlugMoodSettingTest, TheColourGradingTableComesFromA256By16Image)
{
    // Written beside the mood file, since the document names the image without a folder.
    WriteNative("Data/Moods/Lut.tga", LutTga(256, 16));
    CPlugMoodSetting mood;
    ASSERT_TRUE(Import(mood, GradingDocument("Lut.tga")));
    // Fatal, because the lines below read through the pointer. The first report, if there is one,
    // is printed as the likely reason.
    ASSERT_NE(mood.Fx.Lut, nullptr) << (Reports.empty() ? "" : Reports[0]);
    EXPECT_EQ(mood.Fx.Lut->GetClassId(), CMwNod::ClassInfo.ClassId);
    EXPECT_EQ(mood.Fx.LutSize[0], 16u);
    EXPECT_EQ(mood.Fx.LutIntensity, 0.5f);
    ASSERT_EQ(mood.Fx.Lut->Table.Count, PlugMoodLut_Bytes);
    for (u32 r : {0u, 5u, 15u})
        for (u32 g : {0u, 7u, 15u})
            for (u32 b : {0u, 3u, 15u})
            {
                // Red runs fastest, then green, then blue, with three bytes an entry. For r 5, g
                // 7, b 3 the entry is (3 * 16 + 7) * 16 + 5 = 885, at byte 2655, and it comes from
                // pixel (53, 7) with the bytes 53, 7, 3.
                const u8* entry = &mood.Fx.Lut->Table[((b * 16 + g) * 16 + r) * 3];
                // The image is sixteen 16x16 tiles side by side: blue picks the tile, red the
                // column in it and green the row.
                const u32 x = 16 * b + r;
                EXPECT_EQ(entry[0], u8(x % 256));
                EXPECT_EQ(entry[1], u8(g));
                EXPECT_EQ(entry[2], u8(x / 16));
            }
}

TEST_F(PlugMoodSettingTest, AnImageTheMoodCannotUseLeavesNoTable)
{
    WriteNative("Data/Moods/Small.tga", LutTga(128, 16));
    // A fitting image one folder above the mood, so the row that climbs to it is refused for its
    // path and not for lack of a usable file.
    WriteNative("Data/Lut.tga", LutTga(256, 16));
    struct SCase
    {
        const char* FileName;
        // A null Report or Logged means that text is not checked; the missing image is tested only
        // for leaving no table.
        const char* Report;
        const char* Logged;
    };
    const SCase cases[] = {
        {"Small.tga", "ColorGrading requires 256x16 image size", nullptr},
        {"..\\Lut.tga", nullptr, "is refused"},
        {"\\Lut.tga", nullptr, "is refused"},
        {"C:\\Lut.tga", nullptr, "is refused"},
        {"Missing.tga", nullptr, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.FileName);
        Reports.clear();
        // Made before the import, so that it catches what the import logs.
        CLogCapture log;
        CPlugMoodSetting mood;
        // An unusable image costs only the table; the mood itself still loads.
        EXPECT_TRUE(Import(mood, GradingDocument(c.FileName)));
        EXPECT_EQ(mood.Fx.Lut, nullptr);
        EXPECT_EQ(mood.Fx.LutSize[0], 0u);
        if (c.Report)
        {
            EXPECT_TRUE(Reported(c.Report));
        }
        if (c.Logged)
        {
            EXPECT_NE(log.Get().find(c.Logged), std::string::npos) << log.Get();
        }
    }
}

TEST_F(PlugMoodSettingTest, InsideAnObjectFileTheMoodStoresNothingOfItsOwn)
{
    CheckRoundTrip(PlugClassId_MoodSetting);
}

TEST_F(PlugMoodSettingTest, AFileThatDoesNotParseFailsTheImport)
{
    CPlugMoodSetting mood;
    EXPECT_FALSE(Import(mood, "<Mood><Light"));
    EXPECT_TRUE(Reported("<skin>"));
    // No test writes this file, so here the import fails for lack of a document and not for a
    // parse error.
    EXPECT_FALSE(mood.ImportFromFid(MoodFid("Absent.MoodSetting.xml")));
}

} // namespace
