// The System engine's start-up: the ini file beside the program (or in the
// current folder with "/usecurrentdir"), the folders its placeholders give, the
// ini reader's rules, the settings read from it, the start for the game with
// its roots, the recovery of corrupted files, and the static start and stop.
#include "ClassicLog.h"
#include "SystemStartup.h"

#include "SystemDefaultRecords.h"
#include "SystemEngine.h"
#include "SystemEngineClasses.h"
#include "SystemEngineFixture.h"
#include "SystemFids.h"
#include "SystemFile.h"
#include "SystemGameFolders.h"
#include "SystemParametrizationStack.h"
#include "SystemTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemEngineEnvironment({}));

std::string Utf8(const CFastString& text)
{
    return std::string(text.GetText(), text.GetLength());
}

// A game installation in a fresh folder that is also the current folder, with
// "/usecurrentdir" noted. The user's folders (home, documents, shared data) lie
// in the test folder as well, so that nothing outside it is touched.
class SystemStartupTest : public SystemTestFolder
{
protected:
    void SetUp() override
    {
        SystemTestFolder::SetUp();
        ASSERT_EQ(chdir(Native.c_str()), 0);
        setenv("HOME", NativePath("home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", NativePath("config").c_str(), 1);
        setenv("XDG_DATA_HOME", NativePath("data").c_str(), 1);
        CSystemFile::SetUseCurrentDir(true);
        CSystemFile::GetProgramFolder(Program);
    }

    void TearDown() override
    {
        CSystemFile::SetUseCurrentDir(false);
        ASSERT_EQ(chdir("/"), 0);
        SystemTestFolder::TearDown();
    }

    void WriteIni(const std::string& lines) { WriteNative("Torvu.ini", "[Quindral]\r\n" + lines); }

    std::string ProgramPlus(const std::string& relative) const { return TestUtf8(Program) + relative; }

    static std::string Documents()
    {
        CFastStringInt folder;
        CSystemFile::GetDocumentsFolder(folder);
        return TestUtf8(folder);
    }
    static std::string CommonData()
    {
        CFastStringInt folder;
        CSystemFile::GetCommonAppDataFolder(folder);
        return TestUtf8(folder);
    }
    static std::string Profile()
    {
        CFastStringInt folder;
        CSystemFile::GetUserProfileFolder(folder);
        return TestUtf8(folder);
    }

    CFastStringInt Program;
};

struct SFolderCase
{
    const char* IniLines;
    const char* UserMode;
    // The expected folders: a base marker then the rest ("docs:Quindral\").
    const char* User;
    const char* Common;
};

TEST_F(SystemStartupTest, IniFolderValuesResolveTheirPlaceholders)
{
    // Bases: "exe:" the program folder, "docs:" the documents folder, "data:"
    // the shared data folder, "home:" the user profile, "" a literal path.
    static const SFolderCase Cases[] = {
        {"", "", "home:Quindral\\", "data:Quindral\\"},
        {"UserDir={userdocs}\\Quindral\r\n", "", "docs:Quindral\\", "data:Quindral\\"},
        {"UserDir=x{userdocs}\\y\r\n", "", "docs:xy\\", "data:Quindral\\"},
        {"UserDir=Quindral\r\n", "", "home:Quindral\\", "data:Quindral\\"},
        {"UserDir=D:\\Games\\Q\r\n", "", "D:\\Games\\Q\\", "data:Quindral\\"},
        {"UserDir={exe}\\User\r\nCommonDir={exe}\\Common\r\n", "", "exe:User\\", "exe:Common\\"},
        {"UserDir={exe}\\a/b\\..\\c\r\n", "", "exe:a\\c\\", "data:Quindral\\"},
        {"UserDir={exe}\\\r\n", "", "exe:", "data:Quindral\\"},
        {"UserDir={userdocs}\\{exe}\\Q\r\n", "", "docs:{exe}\\Q\\", "data:Quindral\\"},
        {"UserDir={USERDOCS}\\Q\r\n", "", "home:{USERDOCS}\\Q\\", "data:Quindral\\"},
        {"UserDir=/opt/games/Q\r\n", "", "Z:\\opt\\games\\Q\\", "data:Quindral\\"},
        {"CommonDir={commondata}\\Shared\r\n", "", "home:Quindral\\", "data:Shared\\"},
        {"CommonDir=Other\r\n", "", "home:Quindral\\", "data:Other\\"},
        {"CommonDir=\r\n", "", "home:Quindral\\", "data:Quindral\\"},
        {"UserDir={exe}\\User\r\n", "exe", "exe:UserData\\", "exe:CommonData\\"},
        {"UserDir={exe}\\User\r\n", "USERDOCS", "exe:User\\", "data:Quindral\\"},
        {"UserDir={exe}\\User\r\n", "Z:\\srv\\u", "Z:\\srv\\u\\", "data:Quindral\\"},
    };
    auto expand = [this](const std::string& expected) {
        static const std::pair<const char*, std::string (*)()> Bases[] = {
            {"docs:", &Documents}, {"data:", &CommonData}, {"home:", &Profile}};
        if (expected.rfind("exe:", 0) == 0)
            return ProgramPlus(expected.substr(4));
        for (const auto& [marker, base] : Bases)
            if (expected.rfind(marker, 0) == 0)
                return base() + expected.substr(std::string(marker).size());
        return expected;
    };
    for (const SFolderCase& c : Cases)
    {
        SCOPED_TRACE(std::string(c.IniLines) + " mode " + c.UserMode);
        WriteIni(c.IniLines);
        SSystemGameFolders folders;
        ASSERT_TRUE(CSystemEngine_LocateGameFolders("Quindral", "Torvu.ini", c.UserMode, folders));
        EXPECT_EQ(TestUtf8(folders.Program), ProgramPlus(""));
        EXPECT_EQ(TestUtf8(folders.Resource), ProgramPlus("Resource\\"));
        EXPECT_EQ(TestUtf8(folders.User), expand(c.User));
        EXPECT_EQ(TestUtf8(folders.Common), expand(c.Common));
    }
}

TEST_F(SystemStartupTest, TheProgramFolderFollowsUseCurrentDir)
{
    WriteIni("UserDir={exe}\\User\r\n");
    SSystemGameFolders folders;
    EXPECT_TRUE(CSystemEngine_LocateGameFolders("Quindral", nullptr, nullptr, folders));

    // Without the switch the program folder is the test program's own, which
    // holds no ini file: the log goes beside the program.
    CSystemFile::SetUseCurrentDir(false);
    CFastStringInt module;
    ASSERT_TRUE(CSystemFile::GetModulePath(module));
    EXPECT_FALSE(CSystemEngine_LocateGameFolders("Quindral", "Torvu.ini", "", folders));
    EXPECT_NE(TestUtf8(folders.Program), ProgramPlus(""));
    EXPECT_EQ(TestUtf8(module).rfind(TestUtf8(folders.Program), 0), 0u);
    CFastStringInt logFolder;
    CSystemEngine_GetLogFolder("Quindral", "Torvu.ini", "", logFolder);
    EXPECT_EQ(TestUtf8(logFolder), TestUtf8(folders.Program));
}

TEST_F(SystemStartupTest, WithoutIniFileTheLogGoesToTheProgramFolder)
{
    SSystemGameFolders folders;
    EXPECT_FALSE(CSystemEngine_LocateGameFolders("Quindral", "Torvu.ini", "", folders));
    EXPECT_TRUE(folders.User.IsEmpty());
    EXPECT_TRUE(folders.Common.IsEmpty());
    CFastStringInt logFolder;
    CSystemEngine_GetLogFolder("Quindral", "Torvu.ini", "", logFolder);
    EXPECT_EQ(TestUtf8(logFolder), ProgramPlus(""));

    // A folder of the ini file's name is no ini file.
    std::filesystem::create_directories(NativePath("Torvu.ini"));
    EXPECT_FALSE(CSystemEngine_LocateGameFolders("Quindral", "Torvu.ini", "", folders));

    WriteNative("Other.ini", "[Quindral]\nUserDir={exe}\\U\n");
    EXPECT_TRUE(CSystemEngine_LocateGameFolders("Quindral", "Other.ini", "", folders));
    EXPECT_EQ(TestUtf8(folders.User), ProgramPlus("U\\"));
    CSystemEngine_GetLogFolder("Quindral", "Other.ini", "", logFolder);
    EXPECT_EQ(TestUtf8(logFolder), ProgramPlus("U\\"));
}

TEST_F(SystemStartupTest, IniValuesAreReadAsTheGameWritesThem)
{
    WriteNative("Torvu.ini", "; the game's settings\r\n"
                             "[Other]\r\n"
                             "Distro=wrong\r\n"
                             "[quindral]\n"
                             "  distro  =  Steam  \r\n"
                             "; Distro=commented\r\n"
                             "WindowTitle=\"Quoted Title\"\r\n"
                             "Empty=\r\n"
                             "Distro=second\r\n"
                             "[QUINDRAL]\r\n"
                             "Language=de\r\n");
    SSystemGameFolders folders;
    ASSERT_TRUE(CSystemEngine_LocateGameFolders("Quindral", "torvu.INI", "", folders));
    static const struct
    {
        const char* Key;
        const char* Expected;
    } Cases[] = {
        {"Distro", "Steam"},              // the key's case and the blanks around do not matter
        {"WINDOWTITLE", "Quoted Title"},  // one pair of quotes is removed
        {"Empty", ""},                    // present and empty: not the default
        {"Missing", "default"},           // absent: the default
        {"Language", "default"},          // only the first section of a name counts
    };
    for (const auto& c : Cases)
    {
        CFastString value;
        SystemIni_ReadString(c.Key, value, "default");
        EXPECT_EQ(Utf8(value), c.Expected) << c.Key;
    }
}

TEST_F(SystemStartupTest, SettingsTakeTheirFallbacks)
{
    static const struct
    {
        const char* Text;
        bool IsTrue;
    } Booleans[] = {{"1", true},  {"true", true}, {"Yes", true}, {"T", true},   {"y", true},
                    {"2", false}, {"0", false},   {"", false},   {"yess", false}, {" 1", false}};
    for (const auto& b : Booleans)
        EXPECT_EQ(SystemGameSettings_IsTrueText(CFastString(b.Text)), b.IsTrue) << b.Text;

    SSystemGameSettings& settings = SystemGameSettings_Get();
    WriteIni("WindowTitle=\r\nUGCLogAutoOpen=Yes\r\nDistro=Retail\r\n");
    SSystemGameFolders folders;
    ASSERT_TRUE(CSystemEngine_LocateGameFolders("Quindral", "Torvu.ini", "", folders));
    SystemGameSettings_Read("GameData\\");
    EXPECT_EQ(Utf8(settings.WindowTitle), "Quindral");
    EXPECT_TRUE(settings.UGCLogAutoOpen);
    EXPECT_EQ(Utf8(settings.Distro), "Retail");
    EXPECT_EQ(Utf8(settings.DataDirName), "GameData\\");

    // Absent keys keep the current values (the distribution read before) or
    // their defaults.
    WriteIni("DataDir=Data2\\\r\nUGCLogAutoOpen=2\r\n");
    SystemGameSettings_Read("GameData\\");
    EXPECT_EQ(Utf8(settings.Distro), "Retail");
    EXPECT_EQ(Utf8(settings.WindowTitle), "Quindral");
    EXPECT_EQ(Utf8(settings.DataDirName), "Data2\\");
    EXPECT_FALSE(settings.UGCLogAutoOpen);
    WriteIni("");
    SystemGameSettings_Read("GameData\\");
    EXPECT_FALSE(settings.UGCLogAutoOpen);
    settings.Distro.Clear();
}

TEST_F(SystemStartupTest, LanguageComesFromTheIniFileOrTheLocale)
{
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    WriteIni("");
    SSystemGameFolders folders;
    ASSERT_TRUE(CSystemEngine_LocateGameFolders("Quindral", "Torvu.ini", "", folders));
    EXPECT_EQ(Utf8(CSystemEngine_GetLanguage()), "pt_BR");
    WriteIni("Language=fr\r\n");
    EXPECT_EQ(Utf8(CSystemEngine_GetLanguage()), "fr");
    setenv("LC_ALL", "C", 1);
    WriteIni("");
    EXPECT_EQ(Utf8(CSystemEngine_GetLanguage()), "en");
    unsetenv("LC_ALL");
}

// The start for the game, with a System engine registered with its engine main.
class SystemStartupEngineTest : public TSystemEngineFixture<SystemStartupTest>
{
protected:
    bool Init()
    {
        return CSystemEngine_InitForHvkGame(Engine, 0, nullptr, "Quindral", "Torvu.ini", "", "GameData\\");
    }

    std::string RootFolder(u32 index) const
    {
        CSystemFids* root = Engine->GetRoot(index);
        if (!root)
            return "<none>";
        CFastStringInt name;
        root->GetFullName(name, false);
        return TestUtf8(name);
    }
};

TEST_F(SystemStartupEngineTest, TheGameFoldersBecomeTheRoots)
{
    WriteIni("UserDir={exe}\\User\r\nCommonDir={exe}\\Common\\Deep\r\nDataDir=MyData\\\r\n");
    Engine->InitKind = 7;
    ASSERT_TRUE(Init());
    EXPECT_EQ(Engine->InitKind, 0u);
    EXPECT_EQ(RootFolder(SystemFidRoot_Resource), ProgramPlus("Resource\\"));
    EXPECT_EQ(RootFolder(SystemFidRoot_Shared), ProgramPlus("Common\\Deep\\"));
    EXPECT_EQ(RootFolder(SystemFidRoot_User), ProgramPlus("User\\"));
    EXPECT_EQ(RootFolder(SystemFidRoot_Data), ProgramPlus(""));
    ASSERT_NE(Engine->GetGameDataFolder(), nullptr);
    CFastStringInt gameData;
    Engine->GetGameDataFolder()->GetFullName(gameData, false);
    EXPECT_EQ(TestUtf8(gameData), ProgramPlus("MyData\\"));
    EXPECT_EQ(TestUtf8(Engine->UserFolderName), ProgramPlus("User\\"));
    // The common folder is made with its parents; the user folder is the
    // program entry's to make (it opens the log there).
    EXPECT_TRUE(std::filesystem::is_directory(NativePath("Common/Deep")));
    EXPECT_FALSE(ExistsNative("User"));
}

TEST_F(SystemStartupEngineTest, WithoutIniFileNothingIsSet)
{
    Engine->InitKind = 7;
    EXPECT_FALSE(Init());
    EXPECT_EQ(Engine->InitKind, 0u);
    for (u32 index : {SystemFidRoot_Resource, SystemFidRoot_Shared, SystemFidRoot_User, SystemFidRoot_Data})
        EXPECT_EQ(Engine->GetRoot(index), nullptr) << index;
    EXPECT_EQ(Engine->GetGameDataFolder(), nullptr);
    EXPECT_TRUE(Engine->UserFolderName.IsEmpty());
}

TEST_F(SystemStartupEngineTest, ACommonFolderThatCannotBeMadeStillBecomesTheRoot)
{
    WriteNative("Blocked", "a file where the folder should be");
    WriteIni("UserDir={exe}\\User\r\nCommonDir={exe}\\Blocked\\Common\r\n");
    ASSERT_TRUE(Init());
    EXPECT_EQ(RootFolder(SystemFidRoot_Shared), ProgramPlus("Blocked\\Common\\"));
}

// The recovery of corrupted files, on the ":user:\" root of an installation.
class SystemStartupRecoveryTest : public SystemStartupEngineTest
{
protected:
    void SetUp() override
    {
        SystemStartupEngineTest::SetUp();
        WriteIni("UserDir={exe}\\User\r\nCommonDir={exe}\\Common\r\n");
        std::filesystem::create_directories(NativePath("User"));
    }

    void Report(const std::string& path) { WriteNative("User/CorruptedFiles.txt", path); }
    bool Recover() { return CSystemEngine_RecoverCorruptedFiles(Engine->GetRoot(SystemFidRoot_User)); }
    std::string UserPath(const std::string& relative) const { return ProgramPlus("User\\" + relative); }
};

TEST_F(SystemStartupRecoveryTest, ACorruptedFileMovesIntoTheRootsRecoveryFolder)
{
    WriteNative("User/Work/Sub/Car.Mesh.hvk", "damaged");
    SetReadOnlyNative("User/Work/Sub/Car.Mesh.hvk");
    // The report as the engine writes it, in another letter case than the disk.
    Report(ProgramPlus("user\\Work\\Sub\\car.Mesh.hvk"));
    // The start for the game recovers the user root as it sets it.
    ASSERT_TRUE(Init());
    EXPECT_FALSE(ExistsNative("User/CorruptedFiles.txt"));
    EXPECT_FALSE(ExistsNative("User/Work/Sub/Car.Mesh.hvk"));
    // Named as the report names it.
    EXPECT_EQ(ReadNative("User/CorruptedFiles/Work/Sub/car.Mesh.hvk"), "damaged");
}

TEST_F(SystemStartupRecoveryTest, AReportThatPointsOutsideTheRootStays)
{
    ASSERT_TRUE(Init());
    WriteNative("Outside/Secret.txt", "keep");
    WriteNative("User/Inside.txt", "inside");
    ASSERT_EQ(symlink(NativePath("Outside/Secret.txt").c_str(), NativePath("User/Link.txt").c_str()), 0);
    ASSERT_EQ(symlink(NativePath("Outside").c_str(), NativePath("User/LinkedFolder").c_str()), 0);
    static const char* const Paths[] = {
        "Outside\\Secret.txt",            // another folder of the disk
        "User\\..\\Outside\\Secret.txt",  // climbing out once normalised
        "User\\Link.txt",                 // a link to a file outside
        "User\\LinkedFolder\\Secret.txt", // a link to a folder outside
        "User\\Missing.txt",              // nothing to move
        "User\\",                         // the root itself
    };
    for (const char* path : Paths)
    {
        SCOPED_TRACE(path);
        Report(ProgramPlus(path));
        EXPECT_FALSE(Recover());
        EXPECT_TRUE(ExistsNative("User/CorruptedFiles.txt"));
    }
    // A relative path, a path with a zero byte and a report too long for a
    // path are no reports of this program.
    for (const std::string& text : {std::string("Inside.txt"), std::string("\0", 1) + UserPath("Inside.txt"),
                                    UserPath("Inside.txt") + std::string(5000, ' ')})
    {
        Report(text);
        EXPECT_FALSE(Recover());
    }
    EXPECT_EQ(ReadNative("Outside/Secret.txt"), "keep");
    EXPECT_EQ(ReadNative("User/Inside.txt"), "inside");
    EXPECT_FALSE(ExistsNative("User/CorruptedFiles"));
    EXPECT_FALSE(ExistsNative("Outside/CorruptedFiles"));

    // The recovery folder itself is a link out of the root: nothing moves
    // through it.
    ASSERT_EQ(symlink(NativePath("Outside").c_str(), NativePath("User/CorruptedFiles").c_str()), 0);
    Report(UserPath("Inside.txt"));
    EXPECT_FALSE(Recover());
    EXPECT_EQ(ReadNative("User/Inside.txt"), "inside");
    EXPECT_FALSE(ExistsNative("Outside/Inside.txt"));
}

TEST_F(SystemStartupRecoveryTest, TheOpenLogFileIsNeverMovedAway)
{
    ASSERT_TRUE(Init());
    CClassicLog* log = ClassicLog_Get();
    ASSERT_NE(log, nullptr);
    const CFastStringInt previousFolder = log->GetFileFolder();
    const CFastStringInt previousPath = log->GetFilePath();
    log->SetFile(TestWide(UserPath("")), TestWide("Run.log"), false);
    ASSERT_TRUE(log->IsFileOpen());
    Report(UserPath("Run.log"));
    EXPECT_FALSE(Recover());
    EXPECT_TRUE(ExistsNative("User/Run.log"));
    EXPECT_FALSE(ExistsNative("User/CorruptedFiles/Run.log"));
    log->CloseFile();
    if (!previousPath.IsEmpty())
    {
        CFastStringInt name;
        name.Set(previousPath.GetText() + previousFolder.GetLength(),
                 previousPath.GetLength() - previousFolder.GetLength());
        log->SetFile(previousFolder, name, false);
    }
}

TEST(SystemStartupStaticTest, StaticStartAndStopSetAndClearTheGlobals)
{
    for (int run = 0; run < 2; run++)
    {
        CSystemEngine_StaticInit(nullptr);
        EXPECT_EQ(CSystemEngine_GetExeChecksum(), 1u);
        EXPECT_EQ(SystemDefaultRecordPointers.D, &SystemDefaultRecords.D);
        CSystemParametrization_PushDefault();
        EXPECT_EQ(CSystemParametrization_GetStackDepth(), 1u);
        CSystemEngine_StaticShutdown();
        EXPECT_EQ(SystemDefaultRecordPointers.Combined, nullptr);
        EXPECT_EQ(CSystemParametrization_GetStackDepth(), 0u);
    }
}

} // namespace
