// Reference resolution: names under the roots and by address, names inside a
// pack (its installed folder, its own file, a pack that is not there), folder
// references, the names refused because they would leave their folder; the
// content copy between disk and memory fids; the dependency check of object
// files; and the save of a nod into its own fid.
#include "SystemResolveFidName.h"

#include "ClassicBufferMemory.h"
#include "FastString.h"
#include "IClassicLog.h"
#include "LogTestSupport.h"
#include "MwNod.h"
#include "PlugFileClassTable.h"
#include "SystemArchiveNod.h"
#include "SystemEngineFixture.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFidMemory.h"
#include "SystemFids.h"
#include "SystemPackDesc.h"
#include "SystemPackManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

// Stand-ins for the Plug file classes: a bitmap with two image files, the
// container base and a pack file class.
class CTestBitmap : public CMwNod
{
    MW_DECLARE_CLASS(CTestBitmap, CMwNod)
public:
    CTestBitmap() = default;
    // Succeeds without reading the fid, so test files may hold any bytes, such as the default
    // "data", and still load.
    bool ImportFromFid(CSystemFid*) override { return true; }
};
// Derives from the bitmap class, so a request for a bitmap accepts a ".tga" file; the import that
// succeeds is inherited.
class CTestFileTga : public CTestBitmap
{
    MW_DECLARE_CLASS(CTestFileTga, CTestBitmap)
public:
    CTestFileTga() = default;
};
class CTestFileDds : public CTestBitmap
{
    MW_DECLARE_CLASS(CTestFileDds, CTestBitmap)
public:
    CTestFileDds() = default;
};
// Unrelated to the bitmap classes. It serves as the wrong class in requests, and as a live nod
// that is not a fid when addresses are resolved.
class CTestOther : public CMwNod
{
    MW_DECLARE_CLASS(CTestOther, CMwNod)
public:
    CTestOther() = default;
};
// Takes the class id under which the engine knows pack containers, so that CTestPackFile counts as
// one. It brings no import of its own, which the broken pack test relies on.
class CTestFidContainer : public CMwNod
{
    MW_DECLARE_CLASS(CTestFidContainer, CMwNod)
public:
    CTestFidContainer() = default;
};
class CTestPackFile : public CTestFidContainer
{
    MW_DECLARE_CLASS(CTestPackFile, CTestFidContainer)
public:
    CTestPackFile() = default;
    bool ImportFromFid(CSystemFid*) override { return true; }
    // Null while nothing is installed. The install hook sets it, the uninstall hook clears it, and
    // the hook for the install root hands it out.
    CSystemFids* InstallRoot = nullptr;
};
// An object file that refers to another one.
class CTestDepNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestDepNod, CMwNod)
public:
    CTestDepNod() = default;
    // Handles the single chunk of this class and passes every other id to the base class. Going
    // through DoNodPtr is what turns the pointer into a reference to another file when the nod is
    // saved.
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override
    {
        if (chunkId == 0x2D0C6000)
            archive->DoNodPtr(&Ref);
        else
            Super::ArchiveChunk(archive, chunkId);
    }
    // Since this pointer keeps nothing alive, the fixture that creates the nods must hold them
    // until the test is over.
    CMwNod* Ref = nullptr; // not counted
};

MW_DEFINE_CLASS(CTestBitmap, 0x2D0C1000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestBitmap);
MW_DEFINE_NO_MEMBERS(CTestBitmap);
MW_DEFINE_CLASS(CTestFileTga, 0x2D0C2000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestFileTga);
MW_DEFINE_NO_MEMBERS(CTestFileTga);
MW_DEFINE_CLASS(CTestFileDds, 0x2D0C3000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestFileDds);
MW_DEFINE_NO_MEMBERS(CTestFileDds);
MW_DEFINE_CLASS(CTestOther, 0x2D0C7000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestOther);
MW_DEFINE_NO_MEMBERS(CTestOther);
MW_DEFINE_CLASS(CTestFidContainer, PlugClassId_FileFidContainer, MwClass_Abstract);
MW_DEFINE_NO_CHUNKS(CTestFidContainer);
MW_DEFINE_NO_MEMBERS(CTestFidContainer);
MW_DEFINE_CLASS(CTestPackFile, 0x2D0C4000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestPackFile);
MW_DEFINE_NO_MEMBERS(CTestPackFile);
MW_DEFINE_CLASS(CTestDepNod, 0x2D0C6000, MwClass_Creatable);
// The chunk id must equal the one tested in ArchiveChunk. If they differ, the chunk goes to the
// base class and the reference is never written.
MW_DEFINE_CHUNKS(CTestDepNod, {0x2D0C6000, MwChunk_ReadWrite});
MW_DEFINE_NO_MEMBERS(CTestDepNod);

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemEngineEnvironment(
    {&CTestBitmap::ClassInfo, &CTestFileTga::ClassInfo, &CTestFileDds::ClassInfo, &CTestOther::ClassInfo,
     &CTestFidContainer::ClassInfo, &CTestPackFile::ClassInfo, &CTestDepNod::ClassInfo}));

// These two repeat ids from the class definitions above and have to change together with them.
constexpr u32 BitmapClass = 0x2D0C1000u;
constexpr u32 OtherClass = 0x2D0C7000u;

CFastString N(const std::string& text)
{
    return CFastString(text.c_str(), u32(text.size()));
}

// Builds the "@0x..." form in which a name can give a fid by address. The casts fit the pointer to
// %llx, and with at most 16 digits the text stays far below 64 characters.
std::string AddressName(const void* p)
{
    char text[64];
    std::snprintf(text, sizeof(text), "@0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

// Copies each report, so a test can count the reports and search their text after the resolution
// has returned.
class CReportRecorder : public ISystemErrorReportListener
{
public:
    void OnErrorReport(const char* text, u32 length) override { Reports.emplace_back(text, length); }
    std::vector<std::string> Reports;
};

// The folder a test container installs: its entries are the files of a disk
// folder of the test.
CSystemFids* TestInstallContent = nullptr;
// The folder the engine passed to the install hook. The lambdas capture nothing, so this variable
// is how the test learns it; null means no installation was asked for.
CSystemFids* TestInstallAskedFor = nullptr;

// Connects the engine's container calls to CTestPackFile. The hooks cast without a check, so while
// they are set the only containers used may be of that class.
void InstallTestContainerHooks()
{
    SSystemPackContainerHooks hooks;
    hooks.GetInstallRoot = [](CMwNod* container) { return static_cast<CTestPackFile*>(container)->InstallRoot; };
    // Installs nothing in the folder it is given. It notes the folder and presents the prepared
    // disk folder as the pack's content, so the tests compare against fids they made themselves.
    hooks.InstallFids = [](CMwNod* container, CSystemFids* folder, u32 eager, u32 selectedOnly) {
        EXPECT_EQ(eager, 1u);
        EXPECT_EQ(selectedOnly, 0u);
        TestInstallAskedFor = folder;
        static_cast<CTestPackFile*>(container)->InstallRoot = TestInstallContent;
    };
    hooks.UninstallFids = [](CMwNod* container, CFastBuffer<CSystemFid*>*) {
        static_cast<CTestPackFile*>(container)->InstallRoot = nullptr;
    };
    SystemPackDesc_SetContainerHooks(hooks);
}

class SystemResolveFidNameTest : public SystemEngineFixture
{
protected:
    // The base fixture comes first because the calls after it use the engine and its disk roots.
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
        // Installed packs are placed below this folder, and the folder tests use it as their
        // fallback, so it must exist before any pack is resolved.
        Engine->SetGameDataFolder(Engine->CreateFolderByPath(nullptr, TestWide(":data:\\GameData\\").GetView()));
        PlugFile_RegisterFileClass(".tga", 0x2D0C2000u);
        PlugFile_RegisterFileClass(".dds", 0x2D0C3000u);
        PlugFile_RegisterFileClass(".Pack.Test", 0x2D0C4000u);
        Manager = SystemEngine_GetPackManager();
        ASSERT_NE(Manager, nullptr) << "the engine makes its pack manager when it starts";
    }
    // Hooks, listener, folder pointers and file classes outlive a single test unless they are
    // cleared. They go before the base fixture's own teardown, so nothing left here refers to that
    // test's objects.
    void TearDown() override
    {
        SystemEngine_SetErrorReportListener(nullptr);
        SystemPackDesc_SetContainerHooks(SSystemPackContainerHooks());
        TestInstallContent = nullptr;
        TestInstallAskedFor = nullptr;
        PlugFile_ClearFileClasses();
        SystemEngineFixture::TearDown();
    }

    // A file on disk and its fid (root path ":user:\a\b.x").
    CSystemFid* File(const std::string& rootPath, const std::string& native, const std::string& content = "data")
    {
        // The content is written before the lookup, so the file is already on disk when its fid is
        // asked for.
        WriteNative(native, content);
        CSystemFid* fid = Engine->GetFidByPath(nullptr, TestWide(rootPath).GetView(), true);
        EXPECT_NE(fid, nullptr) << rootPath;
        return fid;
    }
    // With strict set, a pack without a location is passed over. The notFound pointer may be null
    // when only the fid matters.
    CSystemFid* Resolve(CSystemPackDesc* pack, const std::string& name, u32 classId, bool* notFound, bool strict)
    {
        return Manager->ResolveFidName(pack, N(name), classId, notFound, strict);
    }
    // A pack whose file is the fid, listed by the manager.
    CSystemPackDesc* Pack(CSystemFid* fid, const char* name)
    {
        CSystemPackDesc* pack = new CSystemPackDesc();
        pack->Name.SetAscii(name, 0xFFFFFFFFu);
        // The value 1 counts as unset, as the folder checks further down show, so any test value
        // must differ from it.
        pack->Checksum[0] = 7; // set
        pack->SetFid(fid);
        EXPECT_TRUE(Manager->AddPack(pack));
        return pack;
    }

    CSystemPackManager* Manager = nullptr;
};

TEST(SystemPackNameTest, NamesThatCouldLeaveTheirFolderAreRefused)
{
    struct SCase
    {
        const char* Name;
        bool Relative;
        bool RelativeFolder;
        bool Rooted;
    };
    // The folder form allows a trailing backslash but does not demand one, so "Rock.tga" passes
    // both relative checks. Empty components, "." and ".." are refused at any position. A rooted
    // name needs a backslash right after its drive or root, which ":user:Rock.tga" lacks.
    const SCase cases[] = {
        {"Rock.tga", true, true, false},
        {"Media\\Rock.tga", true, true, false},
        {"Media/Rock.tga", true, true, false},
        {"Media\\", false, true, false},
        {"..\\Rock.tga", false, false, false},
        {"Media\\..\\..\\Rock.tga", false, false, false},
        {".\\Rock.tga", false, false, false},
        {"Media\\\\Rock.tga", false, false, false},
        {"\\Rock.tga", false, false, false},
        {"C:\\Rock.tga", false, false, true},
        {":user:\\Media\\Rock.tga", false, false, true},
        {":user:\\Media\\", false, false, false},
        {":user:\\..\\Data\\Rock.tga", false, false, false},
        {":user:Rock.tga", false, false, false},
        {":\\Rock.tga", false, false, false},
        {"", false, false, false},
    };
    for (const SCase& c : cases)
    {
        const CFastStringInt name = TestWide(c.Name);
        EXPECT_EQ(SystemPackName_IsSafeRelativePath(name.GetView(), false), c.Relative) << c.Name;
        EXPECT_EQ(SystemPackName_IsSafeRelativePath(name.GetView(), true), c.RelativeFolder) << c.Name;
        EXPECT_EQ(SystemPackName_IsSafeRootedPath(name.GetView(), false), c.Rooted) << c.Name;
    }
    // The same rooted folder that the table refuses passes once folders are allowed, and so does a
    // bare root.
    EXPECT_TRUE(SystemPackName_IsSafeRootedPath(TestWide(":user:\\Media\\").GetView(), true));
    EXPECT_TRUE(SystemPackName_IsSafeRootedPath(TestWide(":user:\\").GetView(), true));
}

TEST_F(SystemResolveFidNameTest, NamesWithoutAPack)
{
    // Only "b.Mesh.hvk" is created, so the names with "a.Mesh.hvk" are truly missing. The secret
    // file does exist, so a null result for the climbing names comes from the refusal and not from
    // an absent file.
    CSystemFid* b = File(":user:\\Media\\b.Mesh.hvk", "User/Media/b.Mesh.hvk");
    CSystemFid* rock = File(":user:\\Media\\Rock.tga", "User/Media/Rock.tga");
    File(":data:\\Secret.Mesh.hvk", "Data/Secret.Mesh.hvk");
    // A live nod of the wrong kind and, below it, plain stack memory: two real addresses that must
    // not be taken for a fid.
    CMwNodRef notAFid(new CTestOther());
    int notANod = 0;

    struct SCase
    {
        std::string Name;
        u32 ClassId;
        CSystemFid* Expected;
    };
    // Empty alternatives between semicolons are skipped, and a bad one does not stop the next from
    // being tried. A name without extension needs a class: "Rock" finds "Rock.tga" as a bitmap and
    // nothing as CTestOther. The substr(3) cuts "@0x" from the address, which leaves a name with
    // the hex prefix doubled.
    const SCase cases[] = {
        {":user:\\Media\\b.Mesh.hvk", MwClassId_None, b},
        {":user:\\Media\\a.Mesh.hvk", MwClassId_None, nullptr},
        // The first alternative that gives a fid wins.
        {":user:\\Media\\a.Mesh.hvk;:user:\\Media\\b.Mesh.hvk", MwClassId_None, b},
        {";;:user:\\Media\\b.Mesh.hvk;", MwClassId_None, b},
        // By stem and class.
        {":user:\\Media\\Rock", BitmapClass, rock},
        {":user:\\Media\\Rock", OtherClass, nullptr},
        // By address: only the address of a live fid; anything else is a path.
        {AddressName(b), MwClassId_None, b},
        {"@0x0x" + AddressName(b).substr(3), MwClassId_None, b},
        {AddressName(notAFid.Get()), MwClassId_None, nullptr},
        {AddressName(&notANod), MwClassId_None, nullptr},
        {"@0x0", MwClassId_None, nullptr},
        {"@0xzz;:user:\\Media\\b.Mesh.hvk", MwClassId_None, b},
        // Names that climb out of their root resolve to nothing.
        {":user:\\..\\Data\\Secret.Mesh.hvk", MwClassId_None, nullptr},
        {":user:\\Media\\..\\..\\Data\\Secret.Mesh.hvk", MwClassId_None, nullptr},
        {"", MwClassId_None, nullptr},
    };
    for (const SCase& c : cases)
    {
        bool notFound = false;
        EXPECT_EQ(Resolve(nullptr, c.Name, c.ClassId, &notFound, true), c.Expected) << c.Name;
        // Without a pack, having no fid and being not found are the same thing, even in strict
        // mode. With a pack they can differ, as the later tests show.
        EXPECT_EQ(notFound, c.Expected == nullptr) << c.Name;
    }
}

TEST_F(SystemResolveFidNameTest, NamesInsideAnInstalledPack)
{
    InstallTestContainerHooks();
    // Written to disk without asking for its fid, so the file exists while the fid tree does not
    // know it yet.
    WriteNative("Data/PackContent/Sub/Leaf.tga", "leaf");
    CSystemFid* tga = File(":data:\\PackContent\\Rock.tga", "Data/PackContent/Rock.tga");
    CSystemFid* dds = File(":data:\\PackContent\\Rock.Texture.dds", "Data/PackContent/Rock.Texture.dds");
    CSystemFid* tree = File(":data:\\PackContent\\Tree.tga", "Data/PackContent/Tree.tga");
    CSystemFid* secret = File(":data:\\Secret.tga", "Data/Secret.tga");
    // Fetched after the files above have their fids, because the lookup with false is expected to
    // find the folder already in the tree.
    TestInstallContent = Engine->GetFolderByPath(nullptr, TestWide(":data:\\PackContent\\").GetView(), false);
    ASSERT_NE(TestInstallContent, nullptr);
    ASSERT_TRUE(tga && dds && tree && secret);
    CSystemFid* packFid = File(":data:\\Packs\\Skins.Pack.Test", "Data/Packs/Skins.Pack.Test");
    CSystemPackDesc* pack = Pack(packFid, "Skins.Pack.Test");
    // Gives the pack a location; strict resolution would skip it otherwise.
    pack->Location[0] = 1;

    CReportRecorder recorder;
    SystemEngine_SetErrorReportListener(&recorder);
    // Switched on so that the duplicate file further down reaches the recorder.
    Engine->ReportErrors = 1;

    // The container is loaded from the pack's file and installed below the
    // game data folder, under the name of the pack file's folder.
    bool notFound = true;
    EXPECT_EQ(Resolve(pack, "Tree", BitmapClass, &notFound, true), tree);
    EXPECT_FALSE(notFound);
    ASSERT_NE(pack->Container, nullptr);
    // The container must remember the pack's own file. The checks after it show that the install
    // folder lies below the game data folder and is not that folder itself.
    EXPECT_EQ(pack->Container->Fid, packFid);
    ASSERT_NE(TestInstallAskedFor, nullptr);
    EXPECT_TRUE(Engine->GetGameDataFolder()->IsSameOrParentOf(TestInstallAskedFor));
    EXPECT_NE(TestInstallAskedFor, Engine->GetGameDataFolder());
    // No report so far, so the single one counted next can only come from the duplicate stem.
    EXPECT_TRUE(recorder.Reports.empty());

    // Two files of one stem: reported, and the ".dds" one is taken.
    EXPECT_EQ(Resolve(pack, "Rock", BitmapClass, &notFound, true), dds);
    // The stem ends at the first dot, so "Rock.tga" and "Rock.Texture.dds" are both "Rock" and
    // both fit the bitmap class.
    ASSERT_EQ(recorder.Reports.size(), 1u);
    EXPECT_NE(recorder.Reports[0].find("<skin>: duplicate file for Rock\r\n"), std::string::npos)
        << recorder.Reports[0];

    // Alternatives, missing names, and names that would leave the pack.
    EXPECT_EQ(Resolve(pack, "Bush;Tree", BitmapClass, &notFound, true), tree);
    EXPECT_EQ(Resolve(pack, "Bush", BitmapClass, &notFound, true), nullptr);
    EXPECT_TRUE(notFound);
    EXPECT_EQ(Resolve(pack, "Sub\\Leaf", BitmapClass, &notFound, true), nullptr) << "not in the tree yet";
    // "Secret.tga" lies exactly one folder above the content and has a fid, so following the ".."
    // would find it.
    EXPECT_EQ(Resolve(pack, "..\\Secret", BitmapClass, &notFound, true), nullptr);
    EXPECT_TRUE(notFound);
    // A rooted name is not looked up outside the pack either, although the file is there and its
    // class fits.
    EXPECT_EQ(Resolve(pack, ":data:\\Secret", BitmapClass, &notFound, true), nullptr);

    // Folder references.
    Engine->GetFidByPath(nullptr, TestWide(":data:\\PackContent\\Sub\\Leaf.tga").GetView(), true);
    CSystemFids* sub = Engine->GetFolderByPath(nullptr, TestWide(":data:\\PackContent\\Sub\\").GetView(), false);
    ASSERT_NE(sub, nullptr);
    // Different from the folder looked for, so a refused name can be told from a found one:
    // ResolveFolder answers every refusal with the fallback.
    CSystemFids* fallback = Engine->GetGameDataFolder();
    EXPECT_EQ(Manager->ResolveFolder(pack, N("Sub\\"), fallback), sub);
    EXPECT_EQ(Manager->ResolveFolder(pack, N("Sub"), fallback), fallback) << "no trailing backslash";
    // File names may list alternatives and start with "*", folder names may not. Both forms lead
    // to the fallback even though "Sub\\" itself exists.
    EXPECT_EQ(Manager->ResolveFolder(pack, N("Sub\\;Other\\"), fallback), fallback);
    EXPECT_EQ(Manager->ResolveFolder(pack, N("*Sub\\"), fallback), fallback);
    EXPECT_EQ(Manager->ResolveFolder(pack, N("..\\PackContent\\Sub\\"), fallback), fallback);
    EXPECT_EQ(Manager->ResolveFolder(pack, N("Missing\\"), fallback), fallback);
    EXPECT_EQ(Manager->ResolveFolder(nullptr, N("Sub\\"), fallback), fallback);
    // Set on the manager for the rest of the test; the block works together with the pack's own
    // flag. Clearing only the pack's flag afterwards lets the next check depend on the checksum
    // alone.
    Manager->BlockFlaggedPacks = 1;
    pack->Blocked = 1;
    EXPECT_EQ(Manager->ResolveFolder(pack, N("Sub\\"), fallback), fallback);
    pack->Blocked = 0;
    pack->Checksum[0] = 1; // unset again
    EXPECT_EQ(Manager->ResolveFolder(pack, N("Sub\\"), fallback), fallback);

    // Letting the pack go uninstalls its container.
    CMwNod* container = pack->Container;
    // Checked while the container is still attached, because the next step detaches it and the
    // pack's pointer becomes null.
    EXPECT_EQ(static_cast<CTestPackFile*>(container)->InstallRoot, TestInstallContent);
    pack->SetFid(nullptr);
    EXPECT_EQ(pack->Container, nullptr);
}

TEST_F(SystemResolveFidNameTest, APackFileThatIsNoContainerStandsForItself)
{
    // A ".tga" file has a class that is no container, so the pack has no content folder and its
    // only possible answer is the file itself.
    CSystemFid* single = File(":data:\\Packs\\Single.tga", "Data/Packs/Single.tga");
    CSystemPackDesc* pack = Pack(single, "Single.tga");

    struct SCase
    {
        const char* Name;
        u32 ClassId;
        bool Strict;
        CSystemFid* Expected;
        bool NotFound;
    };
    // "." and any name that starts with "*" mean the pack's own file, whatever follows the star.
    // The class still has to fit, and MwClassId_None fits nothing here. An ordinary name such as
    // "Rock" is missing, since a plain file holds no others.
    const SCase cases[] = {
        {".", BitmapClass, false, single, false},
        {"*", BitmapClass, false, single, false},
        {"*Whatever", BitmapClass, false, single, false},
        {".", OtherClass, false, nullptr, true},
        {".", MwClassId_None, false, nullptr, true},
        {"Rock", BitmapClass, false, nullptr, true},
        // Strict: a pack without a location is skipped, and not called missing.
        {".", BitmapClass, true, nullptr, false},
    };
    for (const SCase& c : cases)
    {
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails.
        bool notFound = !c.NotFound;
        EXPECT_EQ(Resolve(pack, c.Name, c.ClassId, &notFound, c.Strict), c.Expected) << c.Name;
        EXPECT_EQ(notFound, c.NotFound) << c.Name;
    }
    // The request skipped above succeeds once a location is set, which shows that the location
    // alone made the difference.
    pack->Location[0] = 1;
    EXPECT_EQ(Resolve(pack, ".", BitmapClass, nullptr, true), single);
}

TEST_F(SystemResolveFidNameTest, APackThatIsNotThereTellsWhatIsMissing)
{
    struct SCase
    {
        const char* PackName;
        u32 Unavailable;
        const char* Name;
        u32 ClassId;
        bool NotFound;
    };
    // Missing is reported only when it is certain from the pack's name or its unavailable mark. A
    // container might hold "Rock", and an object file or an unknown extension does not tell its
    // class, so those stay open. "Single.tga" is certain: it can stand for itself as a bitmap and
    // for nothing else.
    const SCase cases[] = {
        {"Skins.Pack.Test", 1, "Rock", BitmapClass, true},
        {"Skins.Pack.Test", 0, "Rock", BitmapClass, false}, // a container: its content is unknown
        {"Items.Mesh.hvk", 0, ".", BitmapClass, false},     // an object file
        {"Unknown.xyz", 0, ".", BitmapClass, false},        // no file class
        {"Single.tga", 0, ".", BitmapClass, false},         // a bitmap may be the bitmap asked for
        {"Single.tga", 0, "*", BitmapClass, false},
        {"Single.tga", 0, ".", OtherClass, true},
        {"Single.tga", 0, ".", MwClassId_None, true},
        {"Single.tga", 0, "Rock", BitmapClass, true},       // a plain file holds nothing else
        {"Packs\\Single.tga", 0, "Rock", BitmapClass, true},
    };
    for (const SCase& c : cases)
    {
        // The reference holds the pack for one pass of the loop. It gets no fid and is not added
        // to the manager, so the answer can rest only on its name and its unavailable flag.
        CMwNodRef holder(new CSystemPackDesc());
        CSystemPackDesc* pack = static_cast<CSystemPackDesc*>(holder.Get());
        pack->Name.SetAscii(c.PackName, 0xFFFFFFFFu);
        pack->Unavailable = c.Unavailable;
        bool notFound = !c.NotFound;
        EXPECT_EQ(Resolve(pack, c.Name, c.ClassId, &notFound, false), nullptr);
        EXPECT_EQ(notFound, c.NotFound) << c.PackName << " " << c.Name;
    }
}

TEST_F(SystemResolveFidNameTest, ABrokenPackInThePacksFolderStaysOnDisk)
{
    // A pack file whose container does not load (the class cannot import).
    PlugFile_RegisterFileClass(".Broken.Test", PlugClassId_FileFidContainer);
    // The file itself is present and readable; what fails is making a container from it.
    CSystemFid* broken = File(":data:\\Packs\\Bad.Broken.Test", "Data/Packs/Bad.Broken.Test");
    CSystemPackDesc* pack = Pack(broken, "Bad.Broken.Test");
    // Makes the broken file one that lies in the manager's own packs folder, the place where the
    // test must show that it survives.
    Manager->PacksFolder = Engine->GetFolderByPath(nullptr, TestWide(":data:\\Packs\\").GetView(), false);
    ASSERT_NE(Manager->PacksFolder, nullptr);
    CSystemFids* folder = nullptr;
    CSystemFid* fid = nullptr;
    CLogCapture log;
    pack->GetLocation(&folder, &fid);
    EXPECT_EQ(folder, nullptr);
    EXPECT_EQ(fid, nullptr);
    // The pack is marked so that later requests can say at once that its content is missing, as in
    // the test before this one.
    EXPECT_EQ(pack->Unavailable, 1u);
    EXPECT_EQ(pack->Fid, nullptr);
    EXPECT_TRUE(ExistsNative("Data/Packs/Bad.Broken.Test")) << "a file that does not load is never deleted";
    EXPECT_NE(log.Get().find("Bad.Broken.Test\" is no readable container"), std::string::npos) << log.Get();
    // The pack names no file any more: a second call loads nothing.
    pack->GetLocation(&folder, &fid);
    EXPECT_EQ(fid, nullptr);
    // Taken back before the fixture ends, so the manager does not keep the folder that this test
    // gave it.
    Manager->PacksFolder = nullptr;
}

// Copying content.

TEST_F(SystemResolveFidNameTest, CopyContentBetweenADiskFidAndAMemoryFid)
{
    CSystemFid* disk = File(":user:\\Copy\\Source.bin", "User/Copy/Source.bin", "disk bytes");
    // Set by hand to a value the file's bytes cannot supply, so finding it on the other fid proves
    // that the class is copied along with the content.
    disk->ClassIdCache = 0x2D0C2000u;
    // Lives on the stack while the memory fid refers to it, so the fid has to be released before
    // this function returns.
    CClassicBufferMemory memory;
    CSystemFid* memoryFid = Engine->CreateMemoryFid(&memory);
    ASSERT_NE(memoryFid, nullptr);

    ASSERT_TRUE(CSystemFid_CopyContent(disk, memoryFid));
    // Built from pointer and size because the buffer holds raw bytes with no closing zero to rely
    // on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.Data), memory.Size), "disk bytes");
    EXPECT_EQ(memoryFid->ClassIdCache, 0x2D0C2000u);

    // Back onto a new disk file, whose folder is made.
    memory.Reset();
    // Twelve is the length of the text without its closing zero, so the file must hold exactly
    // these characters.
    memory.Write("memory bytes", 12);
    memoryFid->ClassIdCache = OtherClass;
    // Creates only the fid: neither the file nor the folder "New" is on disk, and the copy has to
    // make both.
    CSystemFid* target = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Copy\\New\\Target.bin").GetView());
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(CSystemFid_CopyContent(memoryFid, target));
    EXPECT_EQ(ReadNative("User/Copy/New/Target.bin"), "memory bytes");
    EXPECT_EQ(target->ClassIdCache, OtherClass);
    // The buffer is the key for the release, which must come while it still exists.
    EXPECT_TRUE(Engine->ReleaseMemoryFid(&memory));
}

TEST_F(SystemResolveFidNameTest, CopyContentBetweenDiskFiles)
{
    CSystemFid* source = File(":user:\\Copy\\A.bin", "User/Copy/A.bin", "new content");
    CSystemFid* target = File(":user:\\Copy\\B.bin", "User/Copy/B.bin", "old");
    // A write-protected target must not stop the copy, and the protection must not remain on the
    // result.
    SetReadOnlyNative("User/Copy/B.bin");
    ASSERT_TRUE(CSystemFid_CopyContent(source, target));
    EXPECT_EQ(ReadNative("User/Copy/B.bin"), "new content");
    struct stat info;
    ASSERT_EQ(stat(NativePath("User/Copy/B.bin").c_str(), &info), 0);
    // Checks the owner's write bit, so the replaced file can be saved again later.
    EXPECT_NE(info.st_mode & S_IWUSR, 0u) << "the copy is writable";
    EXPECT_EQ(ReadNative("User/Copy/A.bin"), "new content");
}

TEST_F(SystemResolveFidNameTest, CopyContentRefusals)
{
    CSystemFid* existing = File(":user:\\Copy\\Keep.bin", "User/Copy/Keep.bin", "keep me");
    // A fid without a file behind it, used both as a source that cannot be opened and for the copy
    // onto itself.
    CSystemFid* missing = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Copy\\Missing.bin").GetView());
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(CSystemFid_CopyContent(nullptr, existing));
    EXPECT_FALSE(CSystemFid_CopyContent(existing, nullptr));
    // Onto itself: success, and the disk is not touched.
    EXPECT_TRUE(CSystemFid_CopyContent(missing, missing));
    EXPECT_FALSE(ExistsNative("User/Copy/Missing.bin"));
    // A source that is not there leaves the target as it was.
    EXPECT_FALSE(CSystemFid_CopyContent(missing, existing));
    // Guards the order of steps in the copy: the target may be touched only after the source has
    // been opened, or a failed copy would destroy it.
    EXPECT_EQ(ReadNative("User/Copy/Keep.bin"), "keep me");
    // A plain fid opens nothing.
    CMwNodRef plain(new CSystemFid());
    EXPECT_FALSE(CSystemFid_CopyContent(static_cast<CSystemFid*>(plain.Get()), existing));
    EXPECT_EQ(ReadNative("User/Copy/Keep.bin"), "keep me");
}

// The dependency check and the save of a nod.

class SystemDependencyTest : public SystemResolveFidNameTest
{
protected:
    // A nod saved into ":user:\Deps\<name>", referring to ref.
    CTestDepNod* Save(const std::string& name, CMwNod* ref)
    {
        // A fid is created instead of looked up, because the file comes into being only with the
        // save below.
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Deps\\" + name).GetView());
        EXPECT_NE(fid, nullptr);
        CTestDepNod* nod = new CTestDepNod();
        // Set before the save, since the reference is written with the nod. The nod referred to
        // must have been saved earlier, so that it has a fid of its own to be named by.
        nod->Ref = ref;
        Nods.push_back(nod);
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, nod, SystemSaveMode_Importer, false)) << name;
        return nod;
    }
    void TearDown() override
    {
        // Nods go in the order they were saved, so one that is referred to goes before those that
        // refer to it. Ref is not counted and this class does nothing with it on deletion. All of
        // them go before the base fixture's teardown.
        for (CMwNod* nod : Nods)
            nod->Delete(1);
        Nods.clear();
        SystemResolveFidNameTest::TearDown();
    }
    static std::vector<std::string> Names(const CFastBuffer<CFastStringInt>& names)
    {
        std::vector<std::string> out;
        for (const CFastStringInt& name : names)
            out.push_back(TestUtf8(name));
        return out;
    }
    std::vector<CMwNod*> Nods;
};

TEST_F(SystemDependencyTest, EveryReferencedFileIsVisitedAndTheMissingOnesNamed)
{
    // Saved from the far end of the chain: A refers to B and B to C, while D refers to C directly.
    CTestDepNod* c = Save("C.Dep.hvk", nullptr);
    CTestDepNod* b = Save("B.Dep.hvk", c);
    CTestDepNod* a = Save("A.Dep.hvk", b);
    CTestDepNod* d = Save("D.Dep.hvk", c);
    (void)d;

    CFastBuffer<CFastStringInt> names;
    CFastBuffer<CSystemFid*> fids;
    EXPECT_TRUE(SystemFid_CollectMissingDependencies(a->Fid, names, &fids));
    EXPECT_EQ(names.Count, 0u);
    // The starting file comes first and the others follow in the order they are reached. D is
    // absent because nothing reached from A refers to it.
    ASSERT_EQ(fids.Count, 3u);
    EXPECT_EQ(fids.Items[0], a->Fid);
    EXPECT_EQ(fids.Items[1], b->Fid);
    EXPECT_EQ(fids.Items[2], c->Fid);
    EXPECT_TRUE(SystemArchiveNod_GetMissingDependencies(TestWide(":user:\\Deps\\A.Dep.hvk").GetView(), names));

    // C goes: A (through B) and D miss it, named once.
    std::remove(NativePath("User/Deps/C.Dep.hvk").c_str());
    // Both lists are emptied by hand, because the collector adds to what they already hold.
    names.Clear();
    fids.Clear();
    EXPECT_FALSE(SystemFid_CollectMissingDependencies(a->Fid, names, &fids));
    EXPECT_EQ(Names(names), std::vector<std::string>{":user:\\Deps\\C.Dep.hvk"});
    // Only A and B are listed: the missing file is given by name and gets no entry among the fids.
    EXPECT_EQ(fids.Count, 2u);
    // The names are deliberately not cleared before this call. C is already in the list, and the
    // count stays at one because it is not added again.
    EXPECT_FALSE(SystemArchiveNod_GetMissingDependencies(TestWide(":user:\\Deps\\D.Dep.hvk").GetView(), names));
    EXPECT_EQ(names.Count, 1u);

    // No fid for a file that is not there; a media file has no references.
    names.Clear();
    EXPECT_FALSE(SystemArchiveNod_GetMissingDependencies(TestWide(":user:\\Deps\\None.Dep.hvk").GetView(), names));
    CSystemFid* media = File(":user:\\Deps\\Rock.tga", "User/Deps/Rock.tga");
    // The list of fids is optional; null asks only for the verdict and the names.
    EXPECT_TRUE(SystemFid_CollectMissingDependencies(media, names, nullptr));
}

TEST_F(SystemDependencyTest, SaveNodWritesIntoTheNodsOwnFid)
{
    CTestDepNod* nod = Save("Saved.Dep.hvk", nullptr);
    ASSERT_TRUE(ExistsNative("User/Deps/Saved.Dep.hvk"));
    // Keeps the bytes of the first save. With the file removed, the second save has to create it
    // anew, and equal bytes show that it wrote the same nod to the same place.
    const std::string first = ReadNative("User/Deps/Saved.Dep.hvk");
    std::remove(NativePath("User/Deps/Saved.Dep.hvk").c_str());
    EXPECT_TRUE(SystemArchiveNod_SaveNod(nod, SystemSaveMode_Importer, true));
    EXPECT_EQ(ReadNative("User/Deps/Saved.Dep.hvk"), first);

    EXPECT_FALSE(SystemArchiveNod_SaveNod(nullptr, SystemSaveMode_Importer, false));
    // Never saved, so there is no file to write to, and the save refuses instead of choosing one.
    CMwNodRef alone(new CTestDepNod());
    EXPECT_FALSE(SystemArchiveNod_SaveNod(alone.Get(), SystemSaveMode_Importer, false)) << "a nod without a fid";
}

} // namespace
