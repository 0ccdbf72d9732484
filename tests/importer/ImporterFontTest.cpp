// The Font command end to end: the program run in a temporary installation on
// a description over DejaVu Sans; the font it writes is loaded back in this
// process and measured against the font built here from the same face, its
// page read back through the DDS reader; broken descriptions fail with their
// line and leave nothing behind.
#include "ImporterEnginesSupport.h"
#include "ImporterRunSupport.h"

#include "ClassicBufferMemory.h"
#include "FontFace.h"
#include "MwEngineMain.h"
#include "PlugBitmap.h"
#include "PlugEngine.h"
#include "PlugFontBitmap.h"
#include "PlugImageReader.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemParametrizationStack.h"
#include "TrueTypeTestFaces.h"
#include "windows/WinFileSystem.h"

#include <algorithm>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// The face comes from the host system, from the folder where Debian-style distributions install
// DejaVu. Where it is absent, SetUp skips the tests instead of failing them.
const fs::path SansFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Each test writes a description into the work folder, runs the program through Font, and looks
// for the results through Out in the installation's user folder. Load is the way back in: it
// starts the engine in this process on first use and holds what it loaded until TearDown. Tests
// that judge only output text and file bytes never start the engine.
class ImporterFontTest : public ImporterUserInstallTest
{
protected:
    // The base's set-up comes first because Work() is used right after it. A skip here keeps the
    // test body from running, but TearDown still runs, on a fixture that was never filled.
    void SetUp() override
    {
        ImporterUserInstallTest::SetUp();
        if (!fs::exists(SansFace))
            GTEST_SKIP() << "no TrueType face at " << SansFace;
        fs::create_directories(Work() / "Fonts");
        fs::copy_file(SansFace, Work() / "Fonts" / "Sans.ttf");
    }
    void TearDown() override
    {
        // The nodes are released while the engine that loaded them still runs, so this must stay
        // ahead of Stop. Stop is also reached by tests that never called Load, and so never
        // started the engine.
        Loaded.Clear();
        Engines.Stop();
        ImporterUserInstallTest::TearDown();
    }

    fs::path Out(const std::string& name) const { return Install / "User" / "Fonts" / name; }
    // The default is the name Describe writes by default. The program is given its paths with
    // backslashes, relative to the work folder, while Out and Work() give native paths.
    SRun Font(const std::string& description = "Fonts\\Sans.Font.xml")
    {
        return Command("Font", {description});
    }
    // The attributes go in as they are, so the caller supplies the quotes, and the element has no
    // children. A second call with the same name replaces the description, which is how a test
    // changes a setting between two runs.
    void Describe(const std::string& attributes, const std::string& name = "Sans.Font.xml")
    {
        WriteFile(Work() / "Fonts" / name, "<Font " + attributes + "/>\n");
    }

    // The font file read back here through the engine's user folder, so
    // that its pages (files of their own) are followed; null when it fails.
    CPlugFontBitmap* Load(const std::string& path)
    {
        // The engine is started once per test, and the user root is set in the same step, so a
        // second Load in a test reuses both.
        if (!Engines.Main)
        {
            Engines.Start();
            // A fatal assertion inside Start leaves only Start itself. Without this check the code
            // below would go on with an engine that is not ready.
            if (HasFatalFailure())
                return nullptr;
            const std::string user = User().string();
            // The native path is converted to the engine's 16-bit form; the extra element leaves
            // room for a terminator. The root is set as a folder path, hence the backslash
            // appended to it.
            u16 engine[WinPath_MaxLength + 1];
            const u32 length = WinPath_FromNative(user.c_str(), engine, WinPath_MaxLength + 1);
            CFastStringInt root;
            root.Set(engine, length);
            static const u16 backslash = '\\';
            root.Append(&backslash, 1);
            Engines.System->SetRootFolder(SystemFidRoot_User, root.GetView());
        }
        CFastStringInt wide;
        wide.SetUtf8(path.c_str(), u32(path.size()));
        CSystemArchiveNod archive;
        archive.LoadMode = 7;
        // The paths given to Load begin with ":user:", so the root set above has to be in place
        // before this lookup.
        archive.Fid = Engines.System->CreateFidByPath(nullptr, wide.GetView());
        CMwNod* nod = nullptr;
        // A load can fail in three ways here: no file entry, a load that reports failure, or one
        // that reports success without giving a node. All three come out as null.
        if (!archive.Fid || !archive.LoadFromFidIfNeeded(&nod) || !nod)
            return nullptr;
        // The reference is stored before the cast, so a node of another class is held and released
        // as well. The caller gets a plain pointer that it doesn't own and that stays valid until
        // TearDown.
        Loaded.Add(CMwNodRef(nod));
        return MwNod_Cast<CPlugFontBitmap>(nod);
    }

    // Members are destroyed in reverse order, so with Engines declared first the references in
    // Loaded go before the engine does.
    SImporterTestEngines Engines;
    CFastBuffer<CMwNodRef> Loaded;
};

// Both ends belong to the range: Range(32, 126) gives 126 - 32 + 1 = 95 codes, the glyph count
// expected of the default character set.
std::vector<u32> Range(u32 first, u32 last)
{
    std::vector<u32> codes;
    for (u32 c = first; c <= last; c++)
        codes.push_back(c);
    return codes;
}

TEST_F(ImporterFontTest, TheFontLoadsBackAndMeasuresAsTheFaceItCameFrom)
{
    // With no Characters, Padding or TextureSize given, the run relies on the command's defaults.
    // They have to agree with Range(32, 126) and the default page options used below for the
    // comparison to hold.
    Describe("File=\"Sans.ttf\" Size=\"32\"");
    const SRun run = Font();
    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_TRUE(HasLinesInOrder(run.Out, {"Created Fonts\\Sans_Page0.dds", "Created Fonts\\Sans_Page0.Texture.Hvk",
                                          "Created Fonts\\Sans.Font.hvk"}))
        << run.Out;
    EXPECT_FALSE(fs::exists(Out("Sans_Page1.dds"))) << "95 glyphs of 32 px fit one page";

    const std::string face = ReadFile(SansFace);
    CFontFace built;
    // The 32 is the Size of the description. Another value here would change the advances, the
    // kerning and the page, and every comparison below would be off.
    ASSERT_TRUE(built.Load(reinterpret_cast<const u8*>(face.data()), u32(face.size()), 32));
    CPlugFontBitmap here;
    std::vector<SPlugFontPage> pages;
    std::string reason;
    ASSERT_TRUE(here.BuildWithPages(built, Range(32, 126), SPlugFontPagesOptions{}, pages, &reason)) << reason;

    const CPlugFontBitmap* stored = Load(":user:\\Fonts\\Sans.Font.hvk");
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Glyphs.size(), 95u);
    ASSERT_EQ(stored->Pages.size(), 1u);
    // The font file only refers to its page; the texture is a node from a file of its own, and its
    // image comes from the DDS file in turn. A null here means that the chain of files broke, not
    // that the glyph data is wrong.
    const CPlugBitmap* texture = MwNod_Cast<CPlugBitmap>(stored->Pages[0].Get());
    ASSERT_NE(texture, nullptr) << "the page's texture file is followed";
    EXPECT_NE(texture->Image.Get(), nullptr) << "and its image";
    // With clamping, sampling at the edge of the page doesn't bring in texels from the opposite
    // edge.
    EXPECT_EQ(texture->TexAddressU, PlugTexAddress_Clamp);
    EXPECT_EQ(stored->Kernings, here.Kernings);
    const CTextFormatState state;
    // "AV" and "Wavy Type" hold letter pairs that faces commonly kern, so the widths depend on the
    // kerning as well as on the advances. The cast is needed because MeasureText is not const.
    for (const std::u16string text : {u"Hello, World", u"AV", u"Wavy Type"})
        EXPECT_EQ(const_cast<CPlugFontBitmap*>(stored)->MeasureText(text, 32.f, state),
                  here.MeasureText(text, 32.f, state));

    // A file cut short loads nothing.
    const std::string file = ReadFile(Out("Sans.Font.hvk"));
    WriteFile(Out("Cut.Font.hvk"), file.substr(0, file.size() / 2));
    EXPECT_EQ(Load(":user:\\Fonts\\Cut.Font.hvk"), nullptr);

    // The page: 8-bit alpha, one level, the coverage built here.
    const std::string dds = ReadFile(Out("Sans_Page0.dds"));
    SPlugImagePixels page;
    std::string readReason;
    ASSERT_TRUE(PlugImage_Read(EPlugImageFileKind::Dds, reinterpret_cast<const u8*>(dds.data()), u32(dds.size()),
                               page, &readReason))
        << readReason;
    ASSERT_EQ(page.Width, pages[0].Side);
    EXPECT_EQ(page.MipCount, 1u);
    // With one level of one byte per pixel, the coverage is the tail of the file. Comparing the
    // last Coverage.size() bytes skips the header without naming its length: a page of 256 x 256
    // would be the last 65,536 bytes.
    EXPECT_EQ(std::string(dds.end() - ptrdiff_t(pages[0].Coverage.size()), dds.end()),
              std::string(pages[0].Coverage.begin(), pages[0].Coverage.end()));
}

TEST_F(ImporterFontTest, TwoRunsWriteTheSameBytesAndTheSecondWritesNothing)
{
    // Non-default padding and page size and a mixed character list are used, so that the repeat
    // covers more than the defaults. The list names 95 + 96 + 1 = 192 codes.
    Describe("File=\"Sans.ttf\" Size=\"20\" Characters=\"32-126,160-255,0x2026\" Padding=\"2\" TextureSize=\"256\"");
    ASSERT_EQ(Font().ExitCode, 0);
    const std::vector<std::string> names = {"Sans.Font.hvk", "Sans_Page0.dds", "Sans_Page0.Texture.Hvk"};
    std::vector<std::string> first;
    for (const std::string& name : names)
        first.push_back(ReadFile(Out(name)));
    const SRun again = Font();
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_EQ(again.Out.find("Created"), std::string::npos) << again.Out;
    // The second run left the files in place, so comparing them now would prove little. With the
    // folder gone, the third run has to build each file again, and equal bytes show that the
    // output depends on the input alone.
    fs::remove_all(Install / "User" / "Fonts");
    const SRun fresh = Font();
    ASSERT_EQ(fresh.ExitCode, 0) << fresh.Out;
    for (size_t i = 0; i < names.size(); i++)
        EXPECT_EQ(ReadFile(Out(names[i])), first[i]) << names[i];
}

// A face whose positioning table kerns more of the characters' glyphs than
// are measured (600, every glyph with the next): the font is made with the
// pairs of its "kern" table, and one line names the glyphs left unkerned.
TEST_F(ImporterFontTest, GlyphsLeftUnkernedAreCountedInOneLine)
{
    STestFaceOptions options;
    // In this face, code c has glyph c - 31: code 32 is glyph 1, "A" (65) is 34, "V" (86) is 55
    // and code 631 is glyph 600. The loop below makes 599 pairs that together touch all 600
    // glyphs, more than the 512 that are measured.
    options.LastCode = 631;
    for (s32 g = 1; g < 600; g++)
        options.GposPairs.push_back({g, g + 1, -50});
    options.KernPairs = {{34, 55, -100}}; // "A" and "V"
    const std::vector<u8> face = TestFace_Build(options);
    WriteFile(Work() / "Fonts" / "Many.ttf", std::string(face.begin(), face.end()));
    Describe("File=\"Many.ttf\" Size=\"16\" Characters=\"32-631\"", "Many.Font.xml");
    const SRun run = Font("Fonts\\Many.Font.xml");
    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    const std::string line = "Fonts\\Many.Font.xml: 600 glyphs left unkerned: the face's positioning table kerns "
                             "more of the characters' glyphs than the 512 whose pairs are measured";
    EXPECT_TRUE(HasLinesInOrder(run.Out, {line, "Created Fonts\\Many.Font.hvk"})) << run.Out;
    // The second search starts one past the first hit, so finding nothing means a single mention.
    // If the word were missing altogether, npos + 1 would wrap to 0 and this check would pass too;
    // the check above rules that out.
    EXPECT_EQ(run.Out.find("unkerned", run.Out.find("unkerned") + 1), std::string::npos) << "one line";
    const CPlugFontBitmap* stored = Load(":user:\\Fonts\\Many.Font.hvk");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Glyphs.size(), 600u);
    // The 599 pairs of the positioning table are given up as a whole, not cut down to the first
    // 512.
    EXPECT_EQ(stored->Kernings.size(), 1u) << "the kern table's pair";
}

// A page its owner made read-only is kept, with one line that says why.
TEST_F(ImporterFontTest, AReadOnlyPageIsKeptWithOneLine)
{
    Describe("File=\"Sans.ttf\" Size=\"20\" TextureSize=\"256\"");
    ASSERT_EQ(Font().ExitCode, 0);
    const std::string page = ReadFile(Out("Sans_Page0.dds"));
    // The size has to change: a run whose page came out the same would write nothing and never
    // meet the read-only file.
    Describe("File=\"Sans.ttf\" Size=\"24\" TextureSize=\"256\"");
    fs::permissions(Out("Sans_Page0.dds"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const SRun run = Font();
    EXPECT_EQ(run.ExitCode, 1);
    // The line end is part of the text searched for, so the reason has to close the line. The next
    // check looks for the same message without a reason, which would be a second report of one
    // failure.
    EXPECT_NE(run.Out.find("cannot write Fonts\\Sans_Page0.dds: it is read-only\r\n"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("cannot write Fonts\\Sans_Page0.dds\r\n"), std::string::npos) << "one line, not two";
    EXPECT_EQ(ReadFile(Out("Sans_Page0.dds")), page);
}

// The order in which a directory is listed is unspecified, so the paths are sorted to let two
// listings be compared. The folder must exist, or the iterator throws.
std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The pages are written before the font that names them: a font of many more
// characters changes page 0 (small), adds pages, and then needs a font file
// larger than the limit, so its write fails after the page's.
TEST_F(ImporterFontTest, AWriteThatFailsMidwayTakesBackThePagesAndKeepsTheOldFont)
{
    Describe("File=\"Sans.ttf\" Size=\"4\" TextureSize=\"64\"");
    ASSERT_EQ(Font().ExitCode, 0);
    // The limit lies between the two kinds of file: a 64 x 64 page has 4,096 bytes of coverage and
    // fits, while the large font file doesn't. The assertion below confirms the first half, the
    // last line of the test the second.
    const rlim_t limit = 8192;
    const std::vector<std::string> names = {"Sans_Page0.dds", "Sans_Page0.Texture.Hvk", "Sans.Font.hvk"};
    std::vector<std::string> oldBytes;
    std::vector<fs::file_time_type> oldTimes;
    for (const std::string& name : names)
    {
        oldBytes.push_back(ReadFile(Out(name)));
        // The times are kept beside the bytes because a file rewritten with equal content would
        // pass a comparison of bytes alone.
        oldTimes.push_back(fs::last_write_time(Out(name)));
    }
    ASSERT_LT(oldBytes[0].size(), limit);
    const std::vector<fs::path> before = FilesIn(Install / "User" / "Fonts");
    Describe("File=\"Sans.ttf\" Size=\"4\" Characters=\"32-3000\" TextureSize=\"64\"");

    // The program is started through Run here because the Font helper has no parameter for the
    // limit.
    const SRun failed = Run(ProgramInInstall, {"Font", "Fonts\\Sans.Font.xml"}, Folder, limit);
    EXPECT_EQ(failed.ExitCode, 1) << failed.Out << failed.Err;
    EXPECT_NE(failed.Out.find("cannot write Fonts\\Sans.Font.hvk"), std::string::npos) << failed.Out;
    EXPECT_EQ(failed.Out.find("Created"), std::string::npos) << "no line names a file taken back: " << failed.Out;
    for (size_t i = 0; i < names.size(); i++)
    {
        // A plain truth check is used because EXPECT_EQ would print both binary files on a
        // mismatch.
        EXPECT_TRUE(ReadFile(Out(names[i])) == oldBytes[i]) << names[i];
        EXPECT_EQ(fs::last_write_time(Out(names[i])), oldTimes[i]) << names[i];
    }
    EXPECT_EQ(FilesIn(Install / "User" / "Fonts"), before) << "no new page, kept or temporary file is left";

    // Without the limit the same run writes page 0 anew, more pages and the
    // font, so the failed run had written the page before the font failed.
    const SRun done = Font();
    EXPECT_EQ(done.ExitCode, 0) << done.Out << done.Err;
    EXPECT_TRUE(HasLinesInOrder(done.Out, {"Created Fonts\\Sans_Page0.dds", "Created Fonts\\Sans_Page1.dds",
                                           "Created Fonts\\Sans_Page1.Texture.Hvk", "Created Fonts\\Sans.Font.hvk"}))
        << done.Out;
    EXPECT_GT(fs::file_size(Out("Sans.Font.hvk")), limit);
}

// The cases share one installation, and each expects that the user's Fonts folder doesn't exist.
// No run in this test may succeed, since one that did would leave the folder behind and fail the
// cases after it.
TEST_F(ImporterFontTest, BrokenDescriptionsFailWithTheirLine)
{
    WriteFile(Work() / "Fonts" / "Text.ttf", "this is no font\n");
    auto writeFace = [&](const char* name, const STestFaceOptions& options) {
        const std::vector<u8> bytes = TestFace_Build(options);
        WriteFile(Work() / "Fonts" / name, std::string(bytes.begin(), bytes.end()));
    };
    STestFaceOptions damaged; // 'A' and 'B' cut short
    // Glyph 34 is code 65 less 31, as in the other built faces. The default characters include
    // both damaged glyphs, and the message names the lower code, U+0041.
    damaged.CutGlyphs = {34, 35};
    writeFace("Damaged.ttf", damaged);
    STestFaceOptions strikes;
    // EBLC and CBLC are the OpenType tables that locate embedded bitmaps, the latter for colour
    // ones. The same options serve for both faces, with only the table name changed in between.
    strikes.StrikeTable = "EBLC";
    writeFace("Strikes.ttf", strikes);
    strikes.StrikeTable = "CBLC";
    writeFace("Colour.ttf", strikes);
    STestFaceOptions oneGlyph; // every code one glyph, kerned with itself
    oneGlyph.OneGlyph = true;
    oneGlyph.LastCode = 20000;
    // Since each code maps to glyph 1, this single pair applies to each pairing of two characters.
    // Codes 32 to 300 are 269 characters, so 269 x 269 = 72,361 pairs, above the 65,536 that a
    // font may store; 256 characters would just reach that number.
    oneGlyph.KernPairs = {{1, 1, -100}};
    writeFace("OneGlyph.ttf", oneGlyph);
    // Line is looked for anywhere in the output. Where it ends in a line break, the message has to
    // stop there, which catches a reason wrongly added to it; the entry for text that is not XML
    // leaves open what follows the bracket.
    const struct
    {
        const char* Name;
        std::string Text; // the whole description; empty: none
        std::string Line;
    } Cases[] = {
        {"no File", "<Font Size=\"32\"/>", "Fonts\\Sans.Font.xml: Font has no File"},
        {"a missing file", "<Font File=\"Gone.ttf\" Size=\"32\"/>",
         "Fonts\\Sans.Font.xml: missing font file Fonts\\Gone.ttf"},
        {"a text file named .ttf", "<Font File=\"Text.ttf\" Size=\"32\"/>", "Fonts\\Text.ttf is not a font"},
        {"Size 0", "<Font File=\"Sans.ttf\" Size=\"0\"/>",
         "Fonts\\Sans.Font.xml: Size \"0\" is not a whole number from 4 to 256"},
        {"Size 300", "<Font File=\"Sans.ttf\" Size=\"300\"/>",
         "Fonts\\Sans.Font.xml: Size \"300\" is not a whole number from 4 to 256"},
        {"no Size", "<Font File=\"Sans.ttf\"/>", "Fonts\\Sans.Font.xml: Font has no Size"},
        {"a reversed range", "<Font File=\"Sans.ttf\" Size=\"32\" Characters=\"126-32\"/>",
         "Fonts\\Sans.Font.xml: Characters: the range \"126-32\" is reversed"},
        {"beyond U+10FFFF", "<Font File=\"Sans.ttf\" Size=\"32\" Characters=\"0x110000\"/>",
         "Fonts\\Sans.Font.xml: Characters: \"0x110000\" goes beyond U+10FFFF"},
        {"not a range", "<Font File=\"Sans.ttf\" Size=\"32\" Characters=\"a-z\"/>",
         "Fonts\\Sans.Font.xml: Characters: \"a-z\" is not a code or a range of codes"},
        {"an unknown attribute", "<Font File=\"Sans.ttf\" Size=\"32\" Colour=\"red\"/>",
         "Fonts\\Sans.Font.xml: unknown attribute \"Colour\" of Font"},
        {"an unknown element", "<Font File=\"Sans.ttf\" Size=\"32\"><Outline/></Font>",
         "Fonts\\Sans.Font.xml: unknown element \"Outline\" in Font (line 1)"},
        {"a file outside the folder", "<Font File=\"../../Torvu.ini\" Size=\"32\"/>",
         "Fonts\\Sans.Font.xml: File \"../../Torvu.ini\" is not a path below the description's folder"},
        {"a texture size that is no power of two", "<Font File=\"Sans.ttf\" Size=\"32\" TextureSize=\"1000\"/>",
         "Fonts\\Sans.Font.xml: TextureSize 1000 is not a power of two"},
        {"another root", "<Glyphs File=\"Sans.ttf\" Size=\"32\"/>",
         "Fonts\\Sans.Font.xml: the root element is \"Glyphs\", not \"Font\""},
        {"not XML", "<Font File=\"Sans.ttf\"", "Fonts\\Sans.Font.xml: not an XML document ("},
        {"20,000 characters at 256 px", "<Font File=\"Sans.ttf\" Size=\"256\" Characters=\"32-20031\"/>",
         "Fonts\\Sans.Font.xml: the characters need more texture pages than a font may have (at most 16 pages of "
         "1024 pixels)"},
        // Only the page count's failure names the pages.
        {"none of the characters", "<Font File=\"Sans.ttf\" Size=\"32\" Characters=\"0x10FFF0\"/>",
         "Fonts\\Sans.Font.xml: the face has none of the characters\r\n"},
        {"a glyph larger than a page", "<Font File=\"Sans.ttf\" Size=\"256\" TextureSize=\"64\"/>",
         "Fonts\\Sans.Font.xml: the glyph of U+0021 is 26 x 187 pixels, larger with its padding than the "
         "largest texture page (64 pixels)\r\n"},
        {"a glyph the face cannot render", "<Font File=\"Damaged.ttf\" Size=\"32\"/>",
         "Fonts\\Damaged.ttf: cannot render the glyph of U+0041 (FreeType error 20)\r\n"},
        {"bitmap strikes only", "<Font File=\"Strikes.ttf\" Size=\"16\"/>",
         "Fonts\\Strikes.ttf has no scalable outlines (only bitmap or colour glyphs)\r\n"},
        {"colour strikes only", "<Font File=\"Colour.ttf\" Size=\"16\"/>",
         "Fonts\\Colour.ttf has no scalable outlines (only bitmap or colour glyphs)\r\n"},
        {"more kerning pairs than a font stores",
         "<Font File=\"OneGlyph.ttf\" Size=\"32\" Characters=\"32-300\"/>",
         "Fonts\\Sans.Font.xml: the characters have 72361 kerning pairs, more than a font may store (65536)\r\n"},
        {"no description", "", "missing font description Fonts\\Sans.Font.xml"},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        // The description of the case before is removed so that the case with no text really runs
        // without one. On the first pass there is nothing to remove, which fs::remove reports
        // without an error.
        fs::remove(Work() / "Fonts" / "Sans.Font.xml");
        if (!c.Text.empty())
            WriteFile(Work() / "Fonts" / "Sans.Font.xml", c.Text);
        const SRun run = Font();
        EXPECT_EQ(run.ExitCode, 1) << run.Out << run.Err;
        EXPECT_NE(run.Out.find(c.Line), std::string::npos) << run.Out;
        // The folder itself is checked, so a failed run may not leave even an empty one.
        EXPECT_FALSE(fs::exists(Install / "User" / "Fonts")) << "nothing written";
    }
    // The first name lacks the ".Font.xml" ending and the second climbs out of the work folder.
    // Only the exit code is checked for these.
    for (const char* argument : {"Fonts\\Sans.xml", "..\\Fonts\\Sans.Font.xml"})
        EXPECT_EQ(Font(argument).ExitCode, 1) << argument;
    const SRun none = Run(ProgramInInstall, {"Font"}, Folder);
    EXPECT_EQ(none.ExitCode, 1);
    EXPECT_NE(none.Out.find("Font: no description given"), std::string::npos) << none.Out;
}

} // namespace
