// The Mesh command against a hostile work folder, end to end in a temporary
// installation: names and paths that would steer its reads and writes, files
// that are not regular files, symbolic links out of the installation, and
// outputs that must not be replaced. Each case ends the run with one line and
// exit code 1, and leaves nothing written where it should not be.
#include "ImporterRunSupport.h"

#include <sys/stat.h>

#include <functional>

namespace
{

const fs::path SampleFolder = TORVU_SAMPLE_DIR;

class ImporterMeshFilesTest : public ImporterUserInstallTest
{
protected:
    void SetUp() override
    {
        ImporterUserInstallTest::SetUp();
        CopySample();
    }

    fs::path Props() const { return Work() / "Props"; }
    fs::path Out(const std::string& name) const { return User() / "Props" / name; }
    fs::path Outside() const { return Folder / "Outside"; }

    SRun Mesh(const std::vector<std::string>& args)
    {
        return Command("Mesh", args);
    }

    // A copy of the sample under another name, with its parameter file.
    void CopySource(const std::string& stem)
    {
        fs::copy_file(Props() / "Crate.dae", Props() / (stem + ".dae"));
        fs::copy_file(Props() / "Crate.MeshParams.xml", Props() / (stem + ".MeshParams.xml"));
    }

    static std::vector<std::string> Files(const fs::path& folder)
    {
        std::vector<std::string> names;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            names.push_back(it->path().filename().string());
        return names;
    }
};

TEST_F(ImporterMeshFilesTest, OverLongNamesAreOneLineNamingTheFile)
{
    // 249 letters: the source's name fits the file system, its parameter
    // file's name does not.
    const std::string stem(245, 'a');
    fs::copy_file(Props() / "Crate.dae", Props() / (stem + ".dae"));
    const SRun run = Mesh({"Props\\" + stem + ".dae"});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_NE(run.Out.find("cannot read Props\\" + stem + ".MeshParams.xml: "), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err.find("filesystem"), std::string::npos) << run.Err;

    // A texture base whose file name would be too long is looked for like any
    // other: no image has that name, so its mandatory layer is a note.
    WriteFile(Props() / "Crate.MeshParams.xml",
              "<MeshParams><Material Name=\"Crate\" Link=\"CrateWood\" BaseTexture=\"" + std::string(252, 'b') +
                  "\"/></MeshParams>");
    const SRun texture = Mesh({"Props\\Crate.dae"});
    EXPECT_EQ(texture.ExitCode, 0) << texture.Out << texture.Err;
    EXPECT_NE(texture.Out.find("missing texture Props\\" + std::string(252, 'b') + "_D.dds"), std::string::npos)
        << texture.Out;
}

TEST_F(ImporterMeshFilesTest, FilesThatAreNotRegularFilesAreNeverOpened)
{
    const struct
    {
        const char* Name;
        fs::path Fifo;
        std::string Line;
    } Cases[] = {
        {"parameter file", Props() / "Crate.MeshParams.xml",
         "cannot read Props\\Crate.MeshParams.xml: it is not a regular file"},
        {"library", Work() / "TorvuImporterMaterialLib.txt",
         "cannot read TorvuImporterMaterialLib.txt: it is not a regular file"},
        {"existing output", Out("Crate.Mesh.hvk"), "cannot write Props\\Crate.Mesh.hvk: it is not a regular file"},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        const std::string keep = fs::exists(c.Fifo) ? ReadFile(c.Fifo) : "";
        fs::create_directories(c.Fifo.parent_path());
        fs::remove(c.Fifo);
        ASSERT_EQ(mkfifo(c.Fifo.c_str(), 0644), 0);
        const SRun run = Mesh({"Props\\Crate.dae"});
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_NE(run.Out.find(c.Line + "\r\n"), std::string::npos) << run.Out;
        EXPECT_EQ(run.Out.find("Created"), std::string::npos) << run.Out;
        fs::remove(c.Fifo);
        if (!keep.empty())
            WriteFile(c.Fifo, keep);
    }
}

// Names the engine's paths cannot carry would steer the outputs or fake lines
// of the report: the source is refused, the others of the run still import.
TEST_F(ImporterMeshFilesTest, SourceNamesThatEnginePathsCannotCarryAreRefused)
{
    fs::create_directories(User() / "Evil");
    const struct
    {
        std::string Stem;
        std::string Line;
    } Cases[] = {
        {"..\\..\\Evil\\x", "the source \"Props/..\\..\\Evil\\x.dae\" is refused: it holds a backslash"},
        {"Fake\nCreated Props\\Other", "the source \"Props/Fake\\x0ACreated Props\\Other.dae\" is refused: it holds a "
                                       "control character"},
        {"Co:lon", "the source \"Props/Co:lon.dae\" is refused: it holds a character engine paths cannot carry"},
    };
    for (const auto& c : Cases)
        CopySource(c.Stem);
    const SRun run = Mesh({"Props\\*.dae"});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    for (const auto& c : Cases)
        EXPECT_NE(run.Out.find(c.Line), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Created Props\\Crate.Mesh.hvk\r\n"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("\nCreated Props\\Other"), std::string::npos) << "no line but the command's own";
    EXPECT_EQ(Files(User() / "Evil"), std::vector<std::string>{});
    EXPECT_EQ(Files(User() / "Props").size(), 3u) << "the sample's three outputs only";
}

// Sources whose outputs would be the same files to the game (names that
// differ only in letter case, or only in their ending) are refused with one
// line naming both; the other sources are imported.
TEST_F(ImporterMeshFilesTest, SourcesWithTheSameOutputsAreRefusedNamingBoth)
{
    CopySource("crate");
    CopySource("Box");
    fs::copy_file(Props() / "Crate.dae", Props() / "Box.3ds");
    CopySource("Other");
    const SRun run = Mesh({"Props\\*"});
    EXPECT_EQ(run.ExitCode, 1) << run.Out;
    for (const char* line : {"Props\\Crate.dae and Props\\crate.dae give the same outputs (Props\\Crate.Mesh.hvk ...): "
                             "neither is imported\r\n",
                             "Props\\Box.3ds and Props\\Box.dae give the same outputs (Props\\Box.Mesh.hvk ...): "
                             "neither is imported\r\n"})
        EXPECT_NE(run.Out.find(line), std::string::npos) << run.Out;
    for (const char* output : {"Crate.Mesh.hvk", "crate.Mesh.hvk", "Box.Mesh.hvk"})
    {
        EXPECT_EQ(run.Out.find(std::string("Created Props\\") + output), std::string::npos) << run.Out;
        EXPECT_FALSE(fs::exists(Out(output))) << output;
    }
    EXPECT_NE(run.Out.find("Created Props\\Other.Mesh.hvk\r\n"), std::string::npos) << run.Out;
}

TEST_F(ImporterMeshFilesTest, SymbolicLinksOutOfTheUserFolderAreNotFollowed)
{
    fs::create_directories(Outside());
    const struct
    {
        const char* Name;
        std::function<void()> Link;
        std::string Line;
    } Cases[] = {
        {"work folder",
         [&] {
             fs::rename(Work(), Outside() / "Work");
             fs::create_directory_symlink(Outside() / "Work", Work());
         },
         "the folder of \"Props\\Crate.dae\" lies outside the user folder (through a symbolic link): not used"},
        {"library",
         [&] {
             fs::remove(Work() / "TorvuImporterMaterialLib.txt");
             fs::create_symlink("/etc/passwd", Work() / "TorvuImporterMaterialLib.txt");
         },
         "cannot read TorvuImporterMaterialLib.txt: it lies outside the user folder (through a symbolic link)"},
        {"parameter file",
         [&] {
             fs::rename(Props() / "Crate.MeshParams.xml", Outside() / "Crate.MeshParams.xml");
             fs::create_symlink(Outside() / "Crate.MeshParams.xml", Props() / "Crate.MeshParams.xml");
         },
         "cannot read Props\\Crate.MeshParams.xml: it lies outside the user folder (through a symbolic link)"},
        {"source",
         [&] {
             fs::rename(Props() / "Crate.dae", Outside() / "Crate.dae");
             fs::create_symlink(Outside() / "Crate.dae", Props() / "Crate.dae");
         },
         "cannot read Props\\Crate.dae: it lies outside the user folder (through a symbolic link)"},
        {"output folder", [&] { fs::create_directory_symlink(Outside(), User() / "Props"); },
         "cannot create the output folder Props: it lies outside the user folder (through a symbolic link)"},
        {"output",
         [&] {
             fs::create_directories(User() / "Props");
             WriteFile(Outside() / "Crate.Mesh.hvk", "kept");
             fs::create_symlink(Outside() / "Crate.Mesh.hvk", Out("Crate.Mesh.hvk"));
         },
         "cannot write Props\\Crate.Mesh.hvk: it lies outside the user folder (through a symbolic link)"},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        fs::remove_all(User());
        fs::remove_all(Outside());
        fs::create_directories(Outside());
        CopySample();
        c.Link();
        const SRun run = Mesh({"Props\\Crate.dae"});
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_NE(run.Out.find(c.Line + "\r\n"), std::string::npos) << run.Out;
        EXPECT_EQ(run.Out.find("root:"), std::string::npos) << "nothing of the linked file is shown";
        EXPECT_EQ(run.Out.find("Created"), std::string::npos) << run.Out;
        for (const std::string& name : Files(Outside()))
            EXPECT_TRUE(name.find(".hvk") == std::string::npos || ReadFile(Outside() / name) == "kept")
                << name << " written outside";
    }
}

TEST_F(ImporterMeshFilesTest, AnAbsoluteSourcePathIsNamedAsOne)
{
    const SRun run = Mesh({(Props() / "Crate.dae").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Out.find("the source \"" + (Props() / "Crate.dae").string() +
                           "\" is an absolute path: a source must be a path below the work folder\r\n"),
              std::string::npos)
        << run.Out;
    EXPECT_EQ(run.Out.find("no source given"), std::string::npos) << run.Out;
    EXPECT_EQ(Mesh({"/NoWeld", "/ForceScale=0.5", "Props\\Crate.dae"}).ExitCode, 0) << "options stay options";
}

TEST_F(ImporterMeshFilesTest, OutputsGetTheUsualModeAndReadOnlyOnesAreKept)
{
    const mode_t mask = umask(022);
    umask(mask);
    ASSERT_EQ(Mesh({"Props\\Crate.dae"}).ExitCode, 0);
    for (const char* name : {"Crate.Mesh.hvk", "CrateTrigger.Shape.hvk"})
    {
        struct stat info;
        ASSERT_EQ(stat(Out(name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << name;
    }

    // A changed source over a read-only output: refused, and the other output
    // of the source is not written either.
    const std::string mesh = ReadFile(Out("Crate.Mesh.hvk"));
    const std::string trigger = ReadFile(Out("CrateTrigger.Shape.hvk"));
    fs::permissions(Out("Crate.Mesh.hvk"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string dae = ReadFile(Props() / "Crate.dae");
    dae.replace(dae.find("_trigger_Zone"), 13, "_trigger_Area");
    WriteFile(Props() / "Crate.dae", dae);
    WriteFile(Props() / "Crate.MeshParams.xml",
              "<MeshParams><Material Name=\"Crate\" Link=\"CrateMetal\"/></MeshParams>");
    const SRun readOnly = Mesh({"Props\\Crate.dae"});
    EXPECT_EQ(readOnly.ExitCode, 1);
    EXPECT_NE(readOnly.Out.find("cannot write Props\\Crate.Mesh.hvk: it is read-only\r\n"), std::string::npos)
        << readOnly.Out;
    EXPECT_EQ(ReadFile(Out("Crate.Mesh.hvk")), mesh);
    EXPECT_EQ(ReadFile(Out("CrateTrigger.Shape.hvk")), trigger);

    // A folder where the solid model goes: no output of the source is written.
    fs::remove_all(User() / "Props");
    fs::create_directories(Out("Crate.Mesh.hvk"));
    const SRun folder = Mesh({"Props\\Crate.dae"});
    EXPECT_EQ(folder.ExitCode, 1);
    EXPECT_NE(folder.Out.find("cannot write Props\\Crate.Mesh.hvk: a folder has its name\r\n"), std::string::npos)
        << folder.Out;
    EXPECT_FALSE(fs::exists(Out("CrateTrigger.Shape.hvk")));
}

// A write that fails names the system's reason: a folder the user may not
// write to, a file larger than the system allows.
TEST_F(ImporterMeshFilesTest, AFailedWriteGivesItsReason)
{
    ASSERT_EQ(Mesh({"Props\\Crate.dae"}).ExitCode, 0);
    const fs::perms readAndList = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::remove(Out("Crate_D.dds"));
    fs::permissions(User() / "Props", readAndList);
    BoundByPermissions = true;
    const SRun denied = Mesh({"Props\\Crate.dae"});
    BoundByPermissions = false;
    fs::permissions(User() / "Props", fs::perms::all);
    EXPECT_EQ(denied.ExitCode, 1) << denied.Out << denied.Err;
    EXPECT_NE(denied.Out.find("cannot write Props\\Crate_D.dds: Permission denied\r\n"), std::string::npos)
        << denied.Out;
    EXPECT_FALSE(fs::exists(Out("Crate_D.dds")));

    // The solid model is saved by the engine, which gives no reason of its
    // own: the file layer's is given. The textures are unchanged and left
    // alone; the solid model is larger than the limit.
    ASSERT_EQ(Mesh({"Props\\Crate.dae"}).ExitCode, 0);
    const rlim_t limit = 256;
    ASSERT_GT(fs::file_size(Out("Crate.Mesh.hvk")), limit);
    fs::remove(Out("Crate.Mesh.hvk"));
    const SRun tooLarge = Run(ProgramInInstall, {"Mesh", "Props\\Crate.dae"}, Folder, limit);
    EXPECT_EQ(tooLarge.ExitCode, 1) << tooLarge.Out << tooLarge.Err;
    EXPECT_NE(tooLarge.Out.find("cannot write Props\\Crate.Mesh.hvk: the disk is full, or the file is larger than the "
                                "system allows\r\n"),
              std::string::npos)
        << tooLarge.Out;
    EXPECT_FALSE(fs::exists(Out("Crate.Mesh.hvk")));
}

TEST_F(ImporterMeshFilesTest, TextureNamesThatLeaveTheirFolderAreRefusedWithTheReason)
{
    WriteFile(Props() / "Crate.MeshParams.xml",
              "<MeshParams><Material Name=\"Crate\" Link=\"CrateWood\" BaseTexture=\"..\\..\\..\\..\\etc\\passwd\"/>"
              "</MeshParams>");
    const SRun base = Mesh({"Props\\Crate.dae"});
    EXPECT_EQ(base.ExitCode, 1);
    EXPECT_NE(base.Out.find("Props\\Crate.MeshParams.xml: Material (line 1): the BaseTexture "
                            "\"..\\..\\..\\..\\etc\\passwd\" is refused: it is not a plain file name (it climbs out "
                            "of its folder with \"..\")"),
              std::string::npos)
        << base.Out;
    EXPECT_FALSE(fs::exists(Out("Crate.Mesh.hvk")));

    fs::copy_file(SampleFolder / "User" / "Work" / "Props" / "Crate.MeshParams.xml", Props() / "Crate.MeshParams.xml",
                  fs::copy_options::overwrite_existing);
    WriteFile(Work() / "TorvuImporterMaterialLib.txt", "DMaterial A\nDTexture ..\\..\\..\\..\\etc\\passwd\n");
    const SRun named = Mesh({"Props\\Crate.dae"});
    EXPECT_EQ(named.ExitCode, 1);
    EXPECT_NE(named.Out.find("TorvuImporterMaterialLib.txt: line 2: the texture name \"..\\..\\..\\..\\etc\\passwd\" "
                             "is refused: it is not a plain file name (it climbs out of its folder with \"..\")"),
              std::string::npos)
        << named.Out;
    EXPECT_EQ(named.Out.find("too many textures"), std::string::npos);
}

} // namespace
