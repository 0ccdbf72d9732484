// The Mesh command's file-system layer and the name rules of its inputs, in
// this process: wildcards, source names, reads that never block, real paths,
// and the material library's and parameter file's names.
#include "ImporterFiles.h"
#include "ImporterMaterialLib.h"
#include "PlugImportMeshParam.h"
#include "PlugTestEnvironment.h"
#include "TempFolderTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace
{

namespace fs = std::filesystem;

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Calls the file rules directly, with tables of names and with real files, links and pipes made in
// temporary folders, then feeds short texts to the material library and the parameter reader. Each
// test that touches the disk makes its own folder object and puts files there through Write. Most
// refusals are checked for their reason as well as their answer. The global environment above is
// registered before main runs the tests.
class CTempFolder : public CTestTempFolder
{
public:
    CTempFolder() : CTestTempFolder("ImporterFilesTest") {}
    fs::path Write(const std::string& name, const std::string& text) const
    {
        // The stream is a temporary, closed at the end of this statement, so the text is written
        // out before the path is returned. Folders within the name must exist already.
        std::ofstream(Path / name, std::ios::binary) << text;
        return Path / name;
    }
};

TEST(ImporterFilesTest, WildcardsMatchAsBeforeWithoutRegardToCase)
{
    // A star may take nothing, but "?" needs one character, so "*?" does not match an empty name.
    // The pattern has to reach the end of the name: in "xxyyz z" the last star must run past the z
    // at index 4 to the one at index 6, and "aaaba" fails because an "a" follows its only "b".
    const struct
    {
        const char* Pattern;
        const char* Name;
        bool Match;
    } Cases[] = {
        {"", "", true},
        {"", "a", false},
        {"*", "", true},
        {"*", "Crate.dae", true},
        {"Crate.dae", "crate.DAE", true},
        {"C*.dae", "Crate.dae", true},
        {"C*.dae", "Crate.fbx", false},
        {"?rate.dae", "Crate.dae", true},
        {"?", "", false},
        {"*?", "", false},
        {"**a", "bba", true},
        {"*a*b", "aaab", true},
        {"*a*b", "aaaba", false},
        {"a*", "a", true},
        {"*.dae", ".dae", true},
        {"*x*y*z", "xxyyzz", true},
        {"*x*y*z", "xxyyz z", true},
        {"*x*y*z", "zyx", false},
        {"Cr*e*.d?e", "CrateBig.dae", true},
    };
    for (const auto& c : Cases)
        EXPECT_EQ(ImporterFiles_WildcardMatch(c.Pattern, c.Name), c.Match) << c.Pattern << " / " << c.Name;

    // Stars that each could take any part of a long name: tried one way only.
    const std::string letters(60, 'a');
    // Eight letters can be picked from sixty in over two billion ways. A matcher that tried each
    // before saying no would seem to hang here.
    EXPECT_FALSE(ImporterFiles_WildcardMatch("*a*a*a*a*a*a*a*a*b.dae", letters.c_str()));
    EXPECT_TRUE(ImporterFiles_WildcardMatch("*a*a*a*a*a*a*a*a*", letters.c_str()));
}

TEST(ImporterFilesTest, SourceNamesMustBeNamesEnginePathsCarry)
{
    // A null reason means the name is accepted. The NUL case passes its length, 7, because the
    // literal would otherwise end after the "a".
    const struct
    {
        std::string Name;
        const char* Why; // a part of the reason, or null
    } Cases[] = {
        {"Crate.dae", nullptr},
        {"W\xC3\xBCrfel.dae", nullptr},
        {"..\\..\\tmp\\evil.dae", "backslash"},
        {"a\nCreated Props\\Fake.Mesh.hvk.dae", "control character"},
        {std::string("a\0b.dae", 7), "control character"},
        {"a\x7F.dae", "control character"},
        {"C:rate.dae", "cannot carry"},
        {"a|b.dae", "cannot carry"},
        {"a\"b.dae", "cannot carry"},
        {"\xFF\xFE.dae", "not UTF-8"},
    };
    for (const auto& c : Cases)
    {
        const char* why = ImporterFiles_WhyNotEngineName(c.Name);
        if (!c.Why)
            EXPECT_EQ(why, nullptr) << c.Name;
        else
        {
            // Fatal, because the next line builds a string from the pointer and must not get null.
            ASSERT_NE(why, nullptr) << c.Name;
            EXPECT_NE(std::string(why).find(c.Why), std::string::npos) << why;
        }
    }
    // A line break in a name becomes the four characters \x0A, so a printed name cannot start a
    // new line in a report.
    EXPECT_EQ(ImporterFiles_Printable("a\nb\x01.dae"), "a\\x0Ab\\x01.dae");
    EXPECT_EQ(ImporterFiles_Printable("W\xC3\xBCrfel"), "W\xC3\xBCrfel") << "UTF-8 is shown as it is";
    EXPECT_EQ(ImporterFiles_Printable("\xFF"), "\\xFF");
}

TEST(ImporterFilesTest, OnlyRegularFilesAreReadAndNothingWaits)
{
    CTempFolder folder;
    const fs::path file = folder.Write("a.txt", "text");
    std::string text, why;
    ASSERT_TRUE(ImporterFiles_ReadRegular(file, text, &why)) << why;
    EXPECT_EQ(text, "text");
    EXPECT_EQ(ImporterFiles_Kind(file, nullptr), EImporterFileKind::Regular);

    const fs::path fifo = folder.Path / "fifo";
    // Opening a pipe for reading normally blocks until a writer opens it, so a plain open would
    // hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ImporterFiles_ReadRegular(fifo, text, &why)) << "no writer ever comes: it must not wait for one";
    EXPECT_EQ(why, "it is not a regular file");
    EXPECT_EQ(ImporterFiles_Kind(fifo, &why), EImporterFileKind::Other);

    EXPECT_FALSE(ImporterFiles_ReadRegular(folder.Path, text, &why));
    EXPECT_EQ(why, "it is a folder");
    EXPECT_EQ(ImporterFiles_Kind(folder.Path / "none", nullptr), EImporterFileKind::Missing);

    // A name longer than the file system allows is an answer, not an exception.
    const fs::path tooLong = folder.Path / (std::string(300, 'n') + ".MeshParams.xml");
    // The name is over the 255 bytes that common Linux file systems allow. The answer is Unknown,
    // not Missing, because the failed look-up does not show that nothing is there.
    EXPECT_EQ(ImporterFiles_Kind(tooLong, &why), EImporterFileKind::Unknown);
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(ImporterFiles_ReadRegular(tooLong, text, &why));
    // By its text the path lies in the folder, but a path that cannot be looked up counts as
    // outside.
    EXPECT_FALSE(ImporterFiles_IsInside(tooLong, folder.Path));
}

// The open form takes and refuses the same files, and gives a descriptor at
// the start of the file with its size.
TEST(ImporterFilesTest, OnlyRegularFilesAreOpenedAndNothingWaits)
{
    CTempFolder folder;
    const fs::path file = folder.Write("a.txt", "text");
    std::string why;
    std::uint64_t size = 0;
    const int fd = ImporterFiles_OpenRegular(file, &size, &why);
    ASSERT_GE(fd, 0) << why;
    // Eight zeroed bytes for a text of four: the short read shows that the file ends there, and
    // the zeros left over end the string.
    char read4[8] = {};
    EXPECT_EQ(read(fd, read4, sizeof(read4)), 4);
    EXPECT_EQ(std::string(read4), "text");
    EXPECT_EQ(size, 4u);
    // The descriptor belongs to the caller, who has to close it.
    close(fd);

    const fs::path fifo = folder.Path / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct
    {
        fs::path Path;
        const char* Why;
    } Refused[] = {{fifo, "it is not a regular file"}, {folder.Path, "it is a folder"}, {folder.Path / "none", ""}};
    for (const auto& c : Refused)
    {
        // Cleared for each row, so that a reason left by the row before cannot pass for this
        // one's. The missing file's text is empty, which leaves the wording open but still asks
        // for some reason.
        why.clear();
        EXPECT_EQ(ImporterFiles_OpenRegular(c.Path, nullptr, &why), -1) << c.Path;
        EXPECT_NE(why.find(c.Why), std::string::npos) << why;
        EXPECT_FALSE(why.empty()) << c.Path;
    }
}

TEST(ImporterFilesTest, RealPathsDecideWhatIsInsideAFolder)
{
    CTempFolder inside, outside;
    // The temporary folder may itself be reached through a link, so the root is resolved once and
    // the checks compare against its real path.
    const fs::path root = fs::canonical(inside.Path);
    fs::create_directories(inside.Path / "Work");
    const fs::path target = outside.Write("passwd", "root:x:0:0");
    // The three links split name from place: Lib.txt and Props look inside but lead outside, while
    // Alias leads to a folder that is inside.
    fs::create_symlink(target, inside.Path / "Work" / "Lib.txt");
    fs::create_symlink(outside.Path, inside.Path / "Props");
    fs::create_symlink(inside.Path / "Work", inside.Path / "Alias");
    inside.Write("Work/a.txt", "a");

    EXPECT_TRUE(ImporterFiles_IsInside(inside.Path / "Work" / "a.txt", root));
    EXPECT_TRUE(ImporterFiles_IsInside(inside.Path / "Alias" / "a.txt", root)) << "a link that stays inside";
    EXPECT_TRUE(ImporterFiles_IsInside(inside.Path / "Work" / "new" / "b.hvk", root)) << "not made yet";
    EXPECT_TRUE(ImporterFiles_IsInside(root, root));
    EXPECT_FALSE(ImporterFiles_IsInside(inside.Path / "Work" / "Lib.txt", root));
    // Neither this file nor the accepted "new/b.hvk" exists. The part of the path that does exist
    // decides, and Props resolves to the other folder.
    EXPECT_FALSE(ImporterFiles_IsInside(inside.Path / "Props" / "Crate.Mesh.hvk", root));
    EXPECT_FALSE(ImporterFiles_IsInside(inside.Path / "Work" / ".." / ".." / "x", root));
    EXPECT_FALSE(ImporterFiles_IsInside(root.string() + "Other", root)) << "a name that only starts alike";

    const fs::path readOnly = inside.Write("ro.hvk", "keep");
    EXPECT_FALSE(ImporterFiles_IsReadOnly(readOnly));
    // Taking away the owner's write permission is what makes the file read-only. A missing file
    // does not count as read-only.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(ImporterFiles_IsReadOnly(readOnly));
    EXPECT_FALSE(ImporterFiles_IsReadOnly(inside.Path / "none"));
}

// The one rule for a file a description names (an item's Mesh File and
// ParticleAlive File, a font's File): it stays below the description's folder.
TEST(ImporterFilesTest, APathADescriptionNamesStaysBelowItsFolder)
{
    const struct
    {
        // The text alone decides, as no folder is passed in. Going up is fine while it does not
        // pass the start: "Sub/../Crate.dae" comes back to it, "Sub\..\..\Crate.dae" goes one
        // above. Accepted paths come out with forward slashes and the dots folded away.
        const char* Text;
        bool Below;
        const char* Normal;
    } Cases[] = {
        {"Crate.dae", true, "Crate.dae"},
        {"Sub\\Crate.dae", true, "Sub/Crate.dae"},
        {"Sub/../Crate.dae", true, "Crate.dae"},
        {"./Crate.dae", true, "Crate.dae"},
        {"", false, ""},
        {"../Crate.dae", false, ""},
        {"Sub\\..\\..\\Crate.dae", false, ""},
        {"/etc/passwd", false, ""},
        {"\\Crate.dae", false, ""},
        {"C:\\Crate.dae", false, ""},
        {"C:Crate.dae", false, ""},
        {"a:b.dae", false, ""},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Text);
        fs::path out;
        EXPECT_EQ(ImporterFiles_StaysBelow(c.Text, out), c.Below);
        if (c.Below)
        {
            EXPECT_EQ(out.generic_string(), c.Normal);
        }
    }
}

TEST(ImporterMaterialLibNamesTest, NamesThatNameNothingAreRefused)
{
    // Lines count from 1. The two texts with a NUL pass their length, 12 and 14, so that the part
    // after it reaches the reader.
    const struct
    {
        std::string Text;
        const char* Error;
    } Bad[] = {
        {"DMaterial Unassigned\n", "line 1: \"Unassigned\" cannot name a material: it reads as no name"},
        {"DMaterial A\nDMaterial NullId\n", "line 2: \"NullId\" cannot name a material: it reads as no name"},
        {std::string("DMaterial \0\n", 12), "line 1: a material name holds a NUL character"},
        {std::string("DMaterial A\0B\n", 14), "line 1: a material name holds a NUL character"},
        {"DMaterial A\nDTexture ..\\..\\..\\..\\etc\\passwd\n",
         "line 2: the texture name \"..\\..\\..\\..\\etc\\passwd\" is refused: it is not a plain file name (it climbs "
         "out of its folder with \"..\")"},
        {"DMaterial A\nDTexture C:Rock.dds\n",
         "line 2: the texture name \"C:Rock.dds\" is refused: it is not a plain file name (it names a drive)"},
    };
    for (const auto& c : Bad)
    {
        // A new library for each row keeps the material A that one text names from affecting the
        // next.
        SImporterMaterialLib library;
        ASSERT_TRUE(library.AddBuiltIns());
        std::string error;
        EXPECT_FALSE(library.ReadText(c.Text, &error)) << c.Text;
        EXPECT_EQ(error, c.Error);
    }
}

// Lookups go through the tables and answer as the search through the groups
// in their order did.
TEST(ImporterMaterialLibNamesTest, ALargeLibraryIsFoundThroughItsTables)
{
    SImporterMaterialLib library;
    ASSERT_TRUE(library.AddBuiltIns());
    std::string text = "[Mine]\nDMaterial Shared\nDSurfaceId Concrete\n[Static]\n";
    for (u32 i = 0; i < 20000; i++)
        text += "DMaterial M" + std::to_string(i) + "\n";
    text += "DMaterial Shared\nDSurfaceId ResonantMetal\nDMaterial M7\n";
    std::string error;
    EXPECT_FALSE(library.ReadText(text, &error));
    EXPECT_EQ(error, "line 20007: material \"M7\" named twice");

    SImporterMaterialLib fresh;
    ASSERT_TRUE(fresh.AddBuiltIns());
    // Cuts off just the line with the repeated M7, so the same text now reads without error.
    text.resize(text.size() - std::string("DMaterial M7\n").size());
    ASSERT_TRUE(fresh.ReadText(text, &error)) << error;
    CMwId name;
    name.SetFromName("M19999");
    EXPECT_NE(fresh.Find(name, nullptr), nullptr);
    name.SetFromName("M20000");
    EXPECT_EQ(fresh.Find(name, nullptr), nullptr);
    name.SetFromName("Shared");
    u32 surface = 0;
    ASSERT_NE(fresh.Find(name, &surface), nullptr);
    // The surface tells which of the two records was found. Mine comes first in the text, so the
    // order of the text does not decide.
    EXPECT_EQ(surface, 22u) << "Static comes before Mine: its record is found first";
    EXPECT_EQ(fresh.Find(*CMwId_GetUnassigned(), nullptr), nullptr);
}

TEST(PlugImportMeshParamNamesTest, ABaseTextureThatLeavesItsFolderIsRefused)
{
    CPlugImportMeshParam params;
    std::string error;
    EXPECT_FALSE(params.ReadXml("<MeshParams>\n<Material Name=\"A\" BaseTexture=\"..\\..\\..\\..\\etc\\passwd\"/>"
                                "</MeshParams>",
                                &error));
    EXPECT_EQ(error, "Material (line 2): the BaseTexture \"..\\..\\..\\..\\etc\\passwd\" is refused: it is not a plain "
                     "file name (it climbs out of its folder with \"..\")");
    // A plain name is accepted although the test makes no texture file for it.
    CPlugImportMeshParam plain;
    EXPECT_TRUE(plain.ReadXml("<MeshParams><Material Name=\"A\" BaseTexture=\"Crate\"/></MeshParams>", &error)) << error;
}

} // namespace
