// The textures of the Mesh command, end to end: the program run in a temporary
// installation made from the sample, with images beside the source; the DDS
// files it writes are read back through the project's DDS reader.
#include "ImageFileTestSupport.h"
#include "ImporterRunSupport.h"
#include "PlugImageReader.h"

#include <turbojpeg.h>

namespace
{

using namespace imagefile;

// Byte i belongs to pixel column (i / channels) % width, so each row is the same. With 4 channels,
// column 2 gives 14, 64, 114, 164. The cast wraps large sums on purpose: in a 64 wide image the
// last column starts at 63 * 7 = 441, stored as 185. The fourth channel varies too, so a 4-channel
// image made from this isn't opaque.
Bytes Stripes(u32 width, u32 height, u32 channels)
{
    Bytes pixels(size_t(width) * height * channels);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = u8((i / channels) % width * 7 + (i % channels) * 50);
    return pixels;
}

// The range constructor keeps zero bytes, which image data is full of; building from a C string
// would stop at the first one.
std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A 64 x 64 JPEG of the stripes, by TurboJPEG's compressor.
Bytes StripesJpeg()
{
    const Bytes rgb = Stripes(64, 64, 3);
    tjhandle compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // A null buffer with size 0 makes TurboJPEG allocate the output itself, so it must be released
    // with tjFree, and only after the bytes are copied out. Pitch 0 means rows are packed without
    // padding, as Stripes lays them out.
    tjCompress2(compressor, rgb.data(), 64, 0, 64, TJPF_RGB, &jpeg, &size, TJSAMP_444, 90, 0);
    Bytes file(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(compressor);
    return file;
}

class ImporterMeshTexturesTest : public ImporterUserInstallTest
{
protected:
    void SetUp() override
    {
        ImporterUserInstallTest::SetUp();
        // The copy comes before the parameter file is written, so that the test's own material
        // settings are the ones left in place.
        CopySample();
        // The metal crate takes a Diffuse layer (mandatory) and a Normal layer.
        WriteFile(Work() / "Props" / "Crate.MeshParams.xml",
                  "<MeshParams><Material Name=\"Crate\" Link=\"CrateMetal\" BaseTexture=\"Crate\"/></MeshParams>");
        // Each test supplies its own diffuse image, or none. If the sample's image stayed, the
        // missing-layer test would find it, and the other tests could be converting the wrong
        // source.
        fs::remove(Work() / "Props" / "Crate_D.png");
    }

    fs::path Out(const std::string& name) const { return Install / "User" / "Props" / name; }
    // The arguments are taken by value because the source path is put in front of them; callers
    // pass just the options.
    SRun Mesh(std::vector<std::string> args)
    {
        args.insert(args.begin(), "Props\\Crate.dae");
        return Command("Mesh", args);
    }

    // The DDS read back: its size, levels and FourCC.
    SPlugImagePixels ReadDds(const fs::path& path)
    {
        const std::string bytes = ReadFile(path);
        SPlugImagePixels pixels;
        std::string reason;
        // EXPECT is used since the ASSERT macros need a function returning void. After a failed
        // read the test goes on with whatever the reader left in pixels, and the message gives the
        // path and reason.
        EXPECT_TRUE(PlugImage_Read(EPlugImageFileKind::Dds, reinterpret_cast<const u8*>(bytes.data()),
                                   u32(bytes.size()), pixels, &reason))
            << path << ": " << reason;
        return pixels;
    }
};

TEST_F(ImporterMeshTexturesTest, EachLayerOfTheLibraryMaterialGetsItsDds)
{
    WriteFile(Work() / "Props" / "Crate_D.tga", AsText(Tga(64, 32, Stripes(64, 32, 4), false)));
    // The name differs in case from the base texture "Crate" and the usual extension, yet it must
    // be found, and the output still takes the spelling Crate_N.dds.
    WriteFile(Work() / "Props" / "crate_n.PNG", AsText(Png(32, 32, 3, Stripes(32, 32, 3))));
    const SRun run = Mesh({});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_TRUE(HasLinesInOrder(run.Out, {"Created Props\\Crate_D.dds", "Created Props\\Crate_N.dds",
                                          "Created Props\\Crate.Mesh.hvk"}))
        << run.Out;
    const SPlugImagePixels diffuse = ReadDds(Out("Crate_D.dds"));
    EXPECT_EQ(diffuse.Width, 64u);
    EXPECT_EQ(diffuse.Height, 32u);
    // A full chain halves down to 1 x 1: widths 64, 32, 16, 8, 4, 2, 1 make 7 levels. The 32 x 32
    // normal map has 6.
    EXPECT_EQ(diffuse.MipCount, 7u);
    EXPECT_EQ(diffuse.StoredFourCC, FourCC("DXT1"));
    EXPECT_EQ(ReadDds(Out("Crate_N.dds")).MipCount, 6u);

    // Nothing changed: nothing written.
    const auto before = fs::last_write_time(Out("Crate_D.dds"));
    const SRun again = Mesh({});
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_EQ(again.Out.find("Created"), std::string::npos) << again.Out;
    EXPECT_EQ(fs::last_write_time(Out("Crate_D.dds")), before);

    // A smaller top level is a change; the high-quality encoder another.
    const SRun smaller = Mesh({"/MaxSize=16"});
    EXPECT_NE(smaller.Out.find("Created Props\\Crate_D.dds"), std::string::npos) << smaller.Out;
    EXPECT_EQ(ReadDds(Out("Crate_D.dds")).Width, 16u);
    EXPECT_EQ(ReadDds(Out("Crate_D.dds")).MipCount, 5u);
    // Repeating the same option must count as up to date, so the limit itself doesn't force a
    // rewrite on each run.
    EXPECT_EQ(Mesh({"/MaxSize=16"}).Out.find("Created"), std::string::npos);
    EXPECT_EQ(Mesh({"/MaxSize=16", "/HqDds"}).ExitCode, 0);
    EXPECT_EQ(ReadDds(Out("Crate_D.dds")).Width, 16u);
}

TEST_F(ImporterMeshTexturesTest, TheTextureSubFolderIsSearchedToo)
{
    WriteFile(Work() / "Props" / "Texture" / "Crate_D.png", AsText(Png(8, 8, 4, Stripes(8, 8, 4))));
    const SRun run = Mesh({});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_NE(run.Out.find("Created Props\\Crate_D.dds"), std::string::npos) << run.Out;
    // This source has a varying alpha channel and is stored as DXT5, where the test above expects
    // DXT1. The result lands directly in Props although the image came from its Texture subfolder.
    EXPECT_EQ(ReadDds(Out("Crate_D.dds")).StoredFourCC, FourCC("DXT5"));
}

// No image is written here, so this relies on SetUp having removed the sample's. A missing
// mandatory layer is reported but isn't an error: the exit code stays 0 and the mesh is still
// written.
TEST_F(ImporterMeshTexturesTest, AMissingMandatoryLayerIsReportedAndAnOptionalOneIsNot)
{
    const SRun run = Mesh({});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    // The line names the images it looked for and where.
    EXPECT_NE(run.Out.find("missing texture Props\\Crate_D.dds (the Diffuse layer of \"Crate\" needs an image): no "
                           "image Crate_D.dds, Crate_D.tga, Crate_D.png, Crate_D.jpg, Crate_D.jpeg or Crate_D.hdr in "
                           "Work\\Props or Work\\Props\\Texture\r\n"),
              std::string::npos)
        << run.Out;
    EXPECT_EQ(run.Out.find("Crate_N"), std::string::npos) << "the Normal layer is optional";
    EXPECT_TRUE(fs::exists(Out("Crate.Mesh.hvk")));
}

TEST_F(ImporterMeshTexturesTest, ABrokenImageFailsTheSourceButItsMeshIsWritten)
{
    Bytes truncated = Tga(64, 64, Stripes(64, 64, 4), false);
    // A third of the file keeps the header, which still promises 64 x 64 pixels, while the pixel
    // data runs out early.
    truncated.resize(truncated.size() / 3);
    WriteFile(Work() / "Props" / "Crate_D.tga", AsText(truncated));
    const SRun run = Mesh({});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Out.find("Props\\Crate_D.tga: truncated TGA file\r\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Created Props\\Crate.Mesh.hvk"), std::string::npos) << run.Out;
    EXPECT_FALSE(fs::exists(Out("Crate_D.dds")));
    // The mesh should be all there is in the output folder: a partly written texture or a leftover
    // temporary file would show up here by its extension.
    for (const auto& entry : fs::directory_iterator(Install / "User" / "Props"))
        EXPECT_EQ(entry.path().extension(), ".hvk") << entry.path();
}

TEST_F(ImporterMeshTexturesTest, AJpegCutShortFailsAndOneWithAFlawReadPastWarns)
{
    const Bytes good = StripesJpeg();
    // Stops the test if compression gave nothing, because the insertion two bytes in needs a file
    // at least that long.
    ASSERT_GT(good.size(), 100u);
    Bytes flawed = good;
    // Offset 2 is just after the two-byte start-of-image marker, so the file is still recognised
    // as JPEG and the decoder must skip to the next marker, 0xe0.
    flawed.insert(flawed.begin() + 2, {0x12, 0x34}); // junk before the first segment
    struct SCase
    {
        const char* What;
        Bytes File;
        int ExitCode;
        const char* Line;
    };
    const SCase cases[] = {
        {"cut in half", Bytes(good.begin(), good.begin() + good.size() / 2), 1,
         "Props\\Crate_D.jpg: the JPEG data ends early (the file is cut short or damaged)\r\n"},
        {"junk before a segment", flawed, 0,
         "Props\\Crate_D.jpg: read past a flaw (Corrupt JPEG data: 2 extraneous bytes before marker 0xe0)\r\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        // Both cases share one output name. Without this, a texture left by an earlier case could
        // pass for the result of the current one.
        fs::remove(Out("Crate_D.dds"));
        WriteFile(Work() / "Props" / "Crate_D.jpg", AsText(c.File));
        const SRun run = Mesh({});
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Out;
        EXPECT_NE(run.Out.find(c.Line), std::string::npos) << run.Out;
        EXPECT_EQ(fs::exists(Out("Crate_D.dds")), c.ExitCode == 0);
    }
}

TEST_F(ImporterMeshTexturesTest, NumericOptionsTakeNumbersOrAreRefused)
{
    WriteFile(Work() / "Props" / "Crate_D.tga", AsText(Tga(64, 32, Stripes(64, 32, 4), false)));
    const std::string whole = "the value must be a whole number from 0 to 2147483647 (/MaxSize=<n>)";
    const std::string scale = "the value must be a number above 0 (/ForceScale=<x>)";
    const struct
    {
        std::string Option;
        std::string Line;
    } cases[] = {
        {"/MaxSize=abc", "Mesh: option \"/MaxSize=abc\": " + whole},
        {"/MaxSize=-5", "Mesh: option \"/MaxSize=-5\": " + whole},
        {"/MaxSize", "Mesh: option \"/MaxSize\": " + whole},
        {"/MaxSize=4294967360", "Mesh: option \"/MaxSize=4294967360\": " + whole},
        {"/MaxSize=64abc", "Mesh: option \"/MaxSize=64abc\": " + whole},
        {"/MaxSize= 64", "Mesh: option \"/MaxSize= 64\": " + whole},
        {"/ForceScale=0", "Mesh: option \"/ForceScale=0\": " + scale},
        {"/ForceScale=-2", "Mesh: option \"/ForceScale=-2\": " + scale},
        {"/ForceScale=nan", "Mesh: option \"/ForceScale=nan\": " + scale},
        {"/ForceScale=inf", "Mesh: option \"/ForceScale=inf\": " + scale},
        {"/ForceScale=1e40", "Mesh: option \"/ForceScale=1e40\": " + scale},
        {"/ForceScale=1e-50", "Mesh: option \"/ForceScale=1e-50\": " + scale},
        {"/ForceScale=2x", "Mesh: option \"/ForceScale=2x\": " + scale},
        {"/ForceScale", "Mesh: option \"/ForceScale\": " + scale},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Option);
        const SRun run = Mesh({c.Option});
        EXPECT_EQ(run.ExitCode, 1);
        // Comparing everything after the first line, rather than searching in it, also proves that
        // no second message follows.
        EXPECT_EQ(run.Out.substr(run.Out.find("\r\n") + 2), c.Line + "\r\n") << "the banner, then one line";
        EXPECT_FALSE(fs::exists(Out("Crate.Mesh.hvk")));
        EXPECT_FALSE(fs::exists(Out("Crate_D.dds")));
    }
    // 0 is no limit; a number is the limit.
    ASSERT_EQ(Mesh({"/MaxSize=0", "/ForceScale=1.5"}).ExitCode, 0);
    EXPECT_EQ(ReadDds(Out("Crate_D.dds")).Width, 64u);
    ASSERT_EQ(Mesh({"/MaxSize=16"}).ExitCode, 0);
    EXPECT_EQ(ReadDds(Out("Crate_D.dds")).Width, 16u);
}

// Unlike a missing or broken image, a refused name stops the mesh from being written as well.
TEST_F(ImporterMeshTexturesTest, ATextureNameThatLeavesTheFolderIsRefused)
{
    WriteFile(Work() / "Props" / "Crate.MeshParams.xml",
              "<MeshParams><Material Name=\"Crate\" Link=\"CrateMetal\" BaseTexture=\"..\\..\\Torvu\"/></MeshParams>");
    const SRun run = Mesh({});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Out.find("is refused: it is not a plain file name"), std::string::npos) << run.Out;
    EXPECT_FALSE(fs::exists(Out("Crate.Mesh.hvk")));
}

// Whether the run wrote anything is what its outputs counted, not what its
// lines look like: a note on an image in a folder named "Created Props" is no
// written file, and a second run still says it found everything up to date.
TEST_F(ImporterMeshTexturesTest, ARunThatWroteNothingSaysSoWhateverItsNotesSay)
{
    Bytes flawed = StripesJpeg();
    // The flaw makes the importer print a note that starts with the image's path, here "Created
    // Props\", which looks like the line for a written file.
    flawed.insert(flawed.begin() + 2, {0x12, 0x34});
    const fs::path folder = Work() / "Created Props";
    fs::create_directories(folder);
    fs::copy_file(Work() / "Props" / "Crate.dae", folder / "Crate.dae");
    fs::copy_file(Work() / "Props" / "Crate.MeshParams.xml", folder / "Crate.MeshParams.xml");
    WriteFile(folder / "Crate_D.jpg", AsText(flawed));
    const SRun first = Command("Mesh", {"Created Props\\Crate.dae"});
    EXPECT_EQ(first.ExitCode, 0) << first.Out;
    // The first word is the report, the second begins the folder's name.
    EXPECT_NE(first.Out.find("Created Created Props\\Crate_D.dds\r\n"), std::string::npos) << first.Out;
    const SRun second = Command("Mesh", {"Created Props\\Crate.dae"});
    EXPECT_EQ(second.ExitCode, 0) << second.Out;
    EXPECT_TRUE(HasLinesInOrder(second.Out, {"Created Props\\Crate_D.jpg: read past a flaw (Corrupt JPEG data: 2 "
                                             "extraneous bytes before marker 0xe0)",
                                             "Created Props\\Crate.dae: up to date"}))
        << second.Out;
}

// Runs started at once on sources that share one large texture each write it
// through a file of their own: every run succeeds, the texture is whole, and
// nothing of a run's own is left.
TEST_F(ImporterMeshTexturesTest, RunsAtOnceOnSourcesThatShareATextureAllSucceed)
{
    constexpr int Runs = 8;
    // A large image lengthens the writes, making it likelier that the runs overlap on
    // Shared_D.dds.
    WriteFile(Work() / "Props" / "Shared_D.tga", AsText(Tga(256, 256, Stripes(256, 256, 4), false)));
    std::vector<std::vector<std::string>> args;
    for (int i = 0; i < Runs; i++)
    {
        const std::string stem = "Crate" + std::to_string(i);
        fs::copy_file(Work() / "Props" / "Crate.dae", Work() / "Props" / (stem + ".dae"));
        WriteFile(Work() / "Props" / (stem + ".MeshParams.xml"),
                  "<MeshParams><Material Name=\"Crate\" Link=\"CrateMetal\" BaseTexture=\"Shared\"/></MeshParams>");
        // The command name is included because these lists go to RunAtOnce, not through the Mesh
        // helper.
        args.push_back({"Mesh", "Props\\" + stem + ".dae"});
    }
    for (int round = 0; round < 2; round++)
    {
        SCOPED_TRACE(round);
        // Clearing the outputs makes the second round write everything again; otherwise the runs
        // would find the texture up to date and not compete for it.
        fs::remove_all(Install / "User" / "Props");
        // The parentheses matter: this is eight zeros, one exit code per run, while braces would
        // make a list of the two values 8 and 0.
        EXPECT_EQ(RunAtOnce(ProgramInInstall, args, Folder, [] {}), std::vector<int>(Runs, 0));
        EXPECT_EQ(ReadDds(Out("Shared_D.dds")).Width, 256u);
        // A leading dot marks a run's own working file, so none may remain once all runs have
        // ended.
        for (const auto& entry : fs::directory_iterator(Install / "User" / "Props"))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

} // namespace
