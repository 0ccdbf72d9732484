// Fid folders: lookups and creation by path, names that would leave the tree,
// rescans of a real folder on disk, the searches by stem and by class, merging
// trees, the replacement table, the archived tree and placing fids by path.
#include "SystemFids.h"

#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "GoldenBytesTestSupport.h"
#include "MwId.h"
#include "PlugFileClassTable.h"
#include "SystemEngineClasses.h"
#include "SystemFid.h"
#include "SystemFidFactory.h"
#include "SystemFidFile.h"
#include "SystemFidLoader.h"
#include "SystemFidLoaderFile.h"
#include "SystemFidMemory.h"
#include "SystemFidsDrive.h"
#include "SystemFidsFolder.h"
#include "SystemFidsLeafTable.h"
#include "SystemPath.h"

#include "SystemTestContainerLoader.h"
#include "windows/WinFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

class CTestBitmap : public CMwNod
{
    MW_DECLARE_CLASS(CTestBitmap, CMwNod)
};
class CTestBitmapTga : public CTestBitmap
{
    MW_DECLARE_CLASS(CTestBitmapTga, CTestBitmap)
};
class CTestBitmapDds : public CTestBitmap
{
    MW_DECLARE_CLASS(CTestBitmapDds, CTestBitmap)
};
class CTestMesh : public CMwNod
{
    MW_DECLARE_CLASS(CTestMesh, CMwNod)
};

constexpr u32 TestBitmapId = 0x2D051000;
constexpr u32 TestTgaId = 0x2D052000;
constexpr u32 TestDdsId = 0x2D053000;
constexpr u32 TestMeshId = 0x2D054000;

} // namespace

MW_DEFINE_CLASS(CTestBitmap, TestBitmapId, MwClass_Abstract);
MW_DEFINE_NO_CHUNKS(CTestBitmap);
MW_DEFINE_CLASS(CTestBitmapTga, TestTgaId, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestBitmapTga);
MW_DEFINE_CLASS(CTestBitmapDds, TestDdsId, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestBitmapDds);
MW_DEFINE_CLASS(CTestMesh, TestMeshId, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestMesh);

namespace {

class CSystemFidsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        SystemEngine_RegisterClasses();
        static CMwClassInfo* const testClasses[] = {&CTestBitmap::ClassInfo, &CTestBitmapTga::ClassInfo,
                                                    &CTestBitmapDds::ClassInfo, &CTestMesh::ClassInfo};
        CMwClassInfo_RegisterList(testClasses, 4);
        ASSERT_TRUE(CMwNod::MwNod_StaticInit());
        PlugFile_RegisterFileClass(".tga", TestTgaId);
        PlugFile_RegisterFileClass(".dds", TestDdsId);
        PlugFile_RegisterFileClass(".Mesh.hvk", TestMeshId);
    }
    void TearDown() override
    {
        PlugFile_ClearFileClasses();
        CMwNod_StaticShutdown();
        CMwId::StaticShutdown();
        ClassicMainThread_End();
    }
};
::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemFidsEnvironment);

CFastStringInt Wide(const std::string& text)
{
    return CFastStringInt(text.data(), u32(text.size()));
}

std::string Narrow(const CFastStringInt& text)
{
    CFastString utf8;
    text.GetUtf8(utf8);
    return std::string(utf8.GetText(), utf8.GetLength());
}

std::string NameOf(const CSystemFid* fid)
{
    const CFastStringInt* name = CSystemFid_GetFileName(fid);
    return name ? Narrow(*name) : std::string();
}

std::string NameOf(const CSystemFids* folder)
{
    return folder->IsFolder() ? Narrow(static_cast<const CSystemFidsFolder*>(folder)->DirName) : std::string();
}

std::vector<std::string> LeafNames(const CSystemFids* folder)
{
    std::vector<std::string> names;
    for (const CSystemFid* fid : folder->Leaves)
        names.push_back(NameOf(fid));
    return names;
}

std::vector<std::string> TreeNames(const CSystemFids* folder)
{
    std::vector<std::string> names;
    for (const CSystemFids* sub : folder->Trees)
        names.push_back(NameOf(sub));
    return names;
}

std::string FullName(const CSystemFids* folder)
{
    CFastStringInt name;
    folder->GetFullName(name, false);
    return Narrow(name);
}

// A drive that deletes what it holds.
class CTestDrive
{
public:
    explicit CTestDrive(const std::string& name = "Z:\\nowhere")
    {
        Drive = new CSystemFidsDrive();
        Drive->SetDirName(Wide(name).GetView());
    }
    ~CTestDrive()
    {
        Drive->DeleteContents();
        Drive->Delete(1);
    }
    CSystemFidsDrive* operator->() const { return Drive; }

    CSystemFid* Create(const std::string& path, u32* created = nullptr)
    {
        return Drive->CreateFidByPath(Wide(path).GetView(), created, false);
    }
    CSystemFid* Get(const std::string& path) { return Drive->GetFidByPath(Wide(path).GetView(), false); }
    CSystemFids* Folder(const std::string& path) { return Drive->GetFolderByPath(Wide(path).GetView(), false); }

    CSystemFidsDrive* Drive;
};

} // namespace

// ---------------------------------------------------------------------------
// Lookups and creation by path.

TEST(SystemFidsPaths, CreationMakesTheMissingFoldersOnceAndLookupsIgnoreCase)
{
    CTestDrive drive;
    u32 created = 0;
    CSystemFid* fid = drive.Create("a\\b\\c.txt", &created);
    ASSERT_NE(fid, nullptr);
    EXPECT_EQ(created, 3u);
    EXPECT_FALSE(fid->IsReadOnly());
    EXPECT_EQ(drive.Create("A\\B\\C.TXT", &created), fid);
    EXPECT_EQ(created, 0u);
    EXPECT_EQ(FullName(fid->Parent), "Z:\\nowhere\\a\\b\\");

    CSystemFid* map = drive.Create("Maps\\x.Map.hvk");
    EXPECT_EQ(drive.Get("Maps\\x.Map.hvk"), map);
    EXPECT_EQ(drive.Get("MAPS\\X.MAP.HVK"), map);
    EXPECT_EQ(drive.Get("Maps\\\\x.Map.hvk"), map); // doubled separators count once
    // No normalisation in fid lookups; folder lookups normalise.
    EXPECT_EQ(drive.Get("Maps/x.Map.hvk"), nullptr);
    EXPECT_EQ(drive.Folder("Maps/"), map->Parent);
    EXPECT_EQ(drive.Folder("maps"), map->Parent);
    EXPECT_EQ(drive.Folder(""), drive.Drive);
    EXPECT_EQ(drive.Folder("Nope\\"), nullptr);

    EXPECT_EQ(drive.Get(""), nullptr);
    EXPECT_EQ(drive.Get("Maps\\"), nullptr);
    EXPECT_EQ(drive.Create(""), nullptr);
    EXPECT_EQ(drive.Get("Maps\\y.txt"), nullptr);

    // "..\" at a drive is nothing; ".\" the folder itself; "..\" the parent.
    EXPECT_EQ(drive->GetChildByName(Wide("..\\").GetView()), nullptr);
    EXPECT_EQ(drive->GetChildByName(Wide(".\\").GetView()), drive.Drive);
    EXPECT_EQ(map->Parent->GetChildByName(Wide("..\\").GetView()), drive.Drive);
    EXPECT_EQ(drive.Get("Maps\\..\\Maps\\x.Map.hvk"), map);
}

TEST(SystemFidsPaths, SetCaseTakesTheGivenSpelling)
{
    CTestDrive drive;
    CSystemFid* fid = drive.Create("Maps\\x.map.hvk");
    u32 created = 1;
    EXPECT_EQ(drive->CreateFidByPath(Wide("MAPS\\X.Map.Hvk").GetView(), &created, true), fid);
    EXPECT_EQ(created, 0u);
    EXPECT_EQ(NameOf(fid), "X.Map.Hvk");
    EXPECT_EQ(NameOf(fid->Parent), "MAPS");
}

TEST(SystemFidsPaths, LookingUpWithCreateKeepsOnlyFilesThatExist)
{
    CTestDrive drive;
    EXPECT_EQ(drive->GetFidByPath(Wide("new.txt").GetView(), true), nullptr);
    EXPECT_TRUE(drive->Leaves.Count == 0);
    // A fid that was there already stays, even when its file is missing.
    CSystemFid* known = drive.Create("known.txt");
    EXPECT_EQ(drive->GetFidByPath(Wide("known.txt").GetView(), true), nullptr);
    EXPECT_EQ(drive.Get("known.txt"), known);
}

TEST(SystemFidsPaths, NamesThatWouldLeaveTheTreeAreRefused)
{
    CTestDrive drive;
    const char* refused[] = {"..\\x.txt", "a\\..\\..\\x.txt", ".\\..\\x.txt", "C:x", "a\\C:\\x.txt", "..", ".",
                             "a\\.", "a\\..", "\\x.txt"};
    for (const char* path : refused)
    {
        u32 created = 0;
        EXPECT_EQ(drive.Create(path, &created), nullptr) << path;
        EXPECT_EQ(drive->GetFidByPath(Wide(path).GetView(), true), nullptr) << path;
    }
    // Every folder made on the way is a plain name.
    std::vector<const CSystemFids*> pending = {drive.Drive};
    while (!pending.empty())
    {
        const CSystemFids* folder = pending.back();
        pending.pop_back();
        for (const CSystemFids* sub : folder->Trees)
        {
            EXPECT_TRUE(SystemPath_IsSafeName(static_cast<const CSystemFidsFolder*>(sub)->DirName.GetView()))
                << NameOf(sub);
            pending.push_back(sub);
        }
        for (const CSystemFid* fid : folder->Leaves)
            EXPECT_TRUE(SystemPath_IsSafeName(CSystemFid_GetFileName(fid)->GetView())) << NameOf(fid);
    }
    // Climbing inside the tree stays allowed.
    CSystemFid* fid = drive.Create("a\\..\\b\\x.txt");
    ASSERT_NE(fid, nullptr);
    EXPECT_EQ(FullName(fid->Parent), "Z:\\nowhere\\b\\");
    // Folder paths are normalised first and never climb above the folder.
    CSystemFids* folder = drive->CreateFolderByPath(Wide("..\\..\\c").GetView(), nullptr, false);
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(drive->IsSameOrParentOf(folder));
}

// ---------------------------------------------------------------------------
// Placing fids named by a path.

TEST(SystemFidsPaths, InsertIntoTreePlacesAFidByItsPath)
{
    CTestDrive drive;
    // A name relative to its parent: the folders are made on the way.
    CSystemFidFile* first = new CSystemFidFile();
    first->FileName = Wide("Media\\Tex\\a.dds");
    first->Parent = drive.Drive;
    first->InsertIntoTree(true);
    EXPECT_EQ(NameOf(first), "a.dds");
    EXPECT_EQ(FullName(first->Parent), "Z:\\nowhere\\Media\\Tex\\");
    EXPECT_EQ(drive.Get("Media\\Tex\\a.dds"), first);

    // Offered to the drive with its full name: the drive takes its own part,
    // the existing folder the next.
    CSystemFidFile* second = new CSystemFidFile();
    second->FileName = Wide("Z:\\NOWHERE\\media\\b.dds");
    EXPECT_TRUE(drive->InsertFid(second, true));
    EXPECT_EQ(NameOf(second), "b.dds");
    EXPECT_EQ(TreeNames(drive.Drive), std::vector<std::string>({"Media"}));
    EXPECT_EQ(drive.Get("Media\\b.dds"), second);

    // Another drive's name is not taken by a folder.
    CSystemFidFile third;
    third.FileName = Wide("Other\\c.dds");
    EXPECT_FALSE(drive->Trees.Items[0]->AcceptFid(&third));
    EXPECT_EQ(NameOf(&third), "Other\\c.dds");
}

// ---------------------------------------------------------------------------
// Rescans of a disk folder.

namespace {

class SystemFidsDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/SystemFidsTestXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        u16 engine[300];
        const u32 length = WinPath_FromNative(Root.c_str(), engine, 300);
        ASSERT_GT(length, 0u);
        Drive = new CSystemFidsDrive();
        Drive->SetDirName(CFastStringIntView(engine, length));
    }
    void TearDown() override
    {
        Drive->DeleteContents();
        Drive->Delete(1);
        std::filesystem::remove_all(Root);
    }
    void Write(const std::string& path, const std::string& content)
    {
        std::filesystem::create_directories(std::filesystem::path(Root + "/" + path).parent_path());
        std::ofstream(Root + "/" + path, std::ios::binary) << content;
    }
    void Remove(const std::string& path) { std::filesystem::remove_all(Root + "/" + path); }

    std::string Root;
    CSystemFidsDrive* Drive = nullptr;
};

} // namespace

TEST_F(SystemFidsDisk, ARescanListsFilesAndFoldersSortedIgnoringCase)
{
    Write("b.txt", "bbb");
    Write("A.txt", "a");
    Write("Thumbs.db", "t");
    Write("sub/c.dds", "cccc");
    Write("Other/x", "");
    Drive->Rescan(true);
    EXPECT_EQ(LeafNames(Drive), std::vector<std::string>({"A.txt", "b.txt", "Thumbs.db"}));
    EXPECT_EQ(TreeNames(Drive), std::vector<std::string>({"Other", "sub"}));
    EXPECT_EQ(LeafNames(Drive->Trees.Items[1]), std::vector<std::string>({"c.dds"}));
    EXPECT_EQ(Drive->ByteSize, 3u + 1 + 1 + 4);
    EXPECT_EQ(static_cast<CSystemFidFile*>(Drive->Leaves.Items[1])->ByteSize, 3u);

    // Thumbs.db is listed but skipped by the searches; a longer name is not.
    CFastBuffer<CSystemFid*> all;
    Drive->CollectFids(all, false);
    std::vector<std::string> names;
    for (CSystemFid* fid : all)
        names.push_back(NameOf(fid));
    EXPECT_EQ(names, std::vector<std::string>({"A.txt", "b.txt", "x", "c.dds"}));
    CSystemFidFile other;
    other.FileName = Wide("thumbs.DB");
    EXPECT_TRUE(CSystemFids::IsSkippedFileName(&other));
    other.FileName = Wide("Thumbs.db.bak");
    EXPECT_FALSE(CSystemFids::IsSkippedFileName(&other));
    other.FileName = Wide(".Dummy");
    EXPECT_TRUE(CSystemFids::IsSkippedFileName(&other));
}

TEST_F(SystemFidsDisk, ARescanFollowsAddedAndRemovedFilesAndKeepsWhatIsInUse)
{
    Write("a.txt", "a");
    Write("b.txt", "b");
    Write("gone.txt", "g");
    Write("Used/c.dds", "c");
    Write("Plain/d.dds", "d");
    Drive->Rescan(true);
    CSystemFid* a = Drive->GetFidByPath(Wide("a.txt").GetView(), false);
    ASSERT_NE(a, nullptr);
    CSystemFidUseRef useGone(Drive->GetFidByPath(Wide("gone.txt").GetView(), false));
    CSystemFidUseRef useC(Drive->GetFidByPath(Wide("Used\\c.dds").GetView(), false));
    ASSERT_NE(useGone.Get(), nullptr);
    // A folder holding container fids, which the disk does not know.
    CSystemFid* entry = Drive->CreateFidByPath(Wide("Pack\\e.dds").GetView(), nullptr, false);
    ASSERT_NE(entry, nullptr);
    CTestContainerLoader loader;
    entry->PushLoader(&loader, 1);

    Remove("b.txt");
    Remove("gone.txt");
    Remove("Used");
    Remove("Plain");
    Write("new.txt", "nn");
    Write("New/f.txt", "f");
    chmod((Root + "/a.txt").c_str(), 0444);
    Drive->Rescan(true);
    EXPECT_EQ(LeafNames(Drive), std::vector<std::string>({"a.txt", "gone.txt", "new.txt"}));
    EXPECT_EQ(TreeNames(Drive), std::vector<std::string>({"New", "Pack", "Used"}));
    EXPECT_EQ(Drive->GetFidByPath(Wide("a.txt").GetView(), false), a);
    EXPECT_TRUE(a->IsReadOnly());
    EXPECT_EQ(LeafNames(Drive->Trees.Items[0]), std::vector<std::string>({"f.txt"}));
    EXPECT_EQ(LeafNames(Drive->Trees.Items[1]), std::vector<std::string>({"e.dds"}));
    // The fid in use stays with its folder; the unused one beside it would go.
    EXPECT_EQ(LeafNames(Drive->Trees.Items[2]), std::vector<std::string>({"c.dds"}));
    useGone.Set(nullptr);
    useC.Set(nullptr);
    Drive->Rescan(true);
    EXPECT_EQ(LeafNames(Drive), std::vector<std::string>({"a.txt", "new.txt"}));
    // Pinned folders stay, now empty of disk files.
    EXPECT_EQ(TreeNames(Drive), std::vector<std::string>({"New", "Pack", "Used"}));
    EXPECT_TRUE(Drive->Trees.Items[2]->Leaves.Count == 0);
    entry->PopLoader(&loader);
    chmod((Root + "/a.txt").c_str(), 0644);
}

TEST_F(SystemFidsDisk, TheClassSearchUsesLocPlaceholdersAtTheTopOnly)
{
    Write("Tree.Mesh.hvk.loc", "");
    Write("Rock.Mesh.hvk.loc", "");
    Write("Rock.Mesh.hvk", "x");
    Write("a.tga", "");
    Write("Thumbs.db", "");
    Write("Sub/Bush.Mesh.hvk.loc", "");
    Write("Sub/b.dds", "");
    Drive->Rescan(true);
    CFastBuffer<CSystemFid*> found;
    Drive->GetFidsOfClass(found, TestMeshId, nullptr, false, true, false);
    ASSERT_EQ(found.Count, 1u);
    EXPECT_EQ(NameOf(found.Items[0]), "Tree.Mesh.hvk.loc");

    found.Clear();
    Drive->GetFidsOfClass(found, TestBitmapId, nullptr, false, false, false);
    std::vector<std::string> names;
    for (CSystemFid* fid : found)
        names.push_back(NameOf(fid));
    EXPECT_EQ(names, std::vector<std::string>({"a.tga", "b.dds"}));

    found.Clear();
    CFastBuffer<u32> extra;
    extra.Add(MwClassId_None);
    extra.Add(TestDdsId);
    Drive->GetFidsOfClass(found, TestMeshId, &extra, false, false, false);
    ASSERT_EQ(found.Count, 1u);
    EXPECT_EQ(NameOf(found.Items[0]), "b.dds");

    found.Clear();
    Drive->GetFidsOfClass(found, MwClassId_None, nullptr, false, false, false);
    EXPECT_EQ(found.Count, 6u); // every file but Thumbs.db
}

TEST_F(SystemFidsDisk, TheDiskLoaderReadsAndReplacesFilesWhole)
{
    Write("Out/a.bin", "old");
    Drive->Rescan(true);
    CSystemFid* fid = Drive->GetFidByPath(Wide("Out\\a.bin").GetView(), true);
    ASSERT_NE(fid, nullptr);
    EXPECT_TRUE(fid->Exists());
    CClassicBuffer* stream = fid->Loader->Open(fid, SystemFidOpen_Read, 0);
    ASSERT_NE(stream, nullptr);
    char text[4] = {};
    EXPECT_EQ(stream->Read(text, 3), 3u);
    EXPECT_EQ(std::string(text), "old");
    fid->Loader->Close(fid, stream);

    stream = fid->Loader->Open(fid, SystemFidOpen_Write, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(fid->Flags & SystemFidFlag_OpenedForWrite, 0u);
    stream->Write("newer", 5);
    fid->Loader->Close(fid, stream);
    EXPECT_TRUE(SystemFidLoaderFile_GetLastCloseResult());
    std::ifstream in(Root + "/Out/a.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "newer");
    // The rename left nothing beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Root + "/Out"), {}), 1);

    // A fid whose file is gone opens nothing.
    CSystemFid* missing = Drive->CreateFidByPath(Wide("Out\\none.bin").GetView(), nullptr, false);
    EXPECT_FALSE(missing->Exists());
    EXPECT_EQ(missing->Loader->Open(missing, SystemFidOpen_Read, 0), nullptr);
}

TEST_F(SystemFidsDisk, AFolderMadeInMemoryIsCreatedOnDiskWhenAsked)
{
    CSystemFids* folder = Drive->CreateFolderByPath(Wide("Made\\Here").GetView(), nullptr, false);
    ASSERT_NE(folder, nullptr);
    auto* disk = static_cast<CSystemFidsFolder*>(folder);
    EXPECT_FALSE(disk->ExistsOnDisk(nullptr));
    EXPECT_TRUE(disk->CreateOnDisk(true));
    EXPECT_TRUE(disk->ExistsOnDisk(nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(Root + "/Made/Here"));
    // A file where the folder should be cannot be passed.
    Write("Blocked", "");
    CSystemFids* blocked = Drive->CreateFolderByPath(Wide("Blocked\\In").GetView(), nullptr, false);
    EXPECT_FALSE(static_cast<CSystemFidsFolder*>(blocked)->CreateOnDisk(false));
}

namespace {

// The object-file header reader as far as these tests need it: 13 bytes
// before the header chunk list.
bool ReadTestHeader(CSystemFid* fid, CClassicBuffer* buffer)
{
    if (buffer->Skip(13) != 13)
        return false;
    CClassicArchive archive;
    archive.AttachBuffer(buffer);
    fid->ClassIdCache = TestMeshId;
    return fid->ReadHeaderChunkList(&archive);
}

std::string HeaderFile(u32 heavyWord, u32 padding)
{
    std::string bytes(13, '\x01');
    auto add = [&](u32 value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
    add(4 + 16 + 8);
    add(2);
    add(0x2D041001);
    add(4);
    add(0x2D041002);
    add(0x80000004);
    add(0xAAAAAAAA);
    add(heavyWord);
    bytes.append(padding, '\0');
    return bytes;
}

} // namespace

TEST_F(SystemFidsDisk, AHeavyChunkOfAFileRewrittenMeanwhileIsReadAfresh)
{
    Write("x.Mesh.hvk", HeaderFile(0x11111111, 0));
    Drive->Rescan(true);
    CSystemFid* fid = Drive->GetFidByPath(Wide("x.Mesh.hvk").GetView(), false);
    ASSERT_NE(fid, nullptr);
    SystemFid_SetObjectHeaderReader(ReadTestHeader);
    // With the engine's factory, a refresh after a write reads the size again.
    const u32 mask = SystemFid_GetPendingMask();
    CSystemFidFactory factory;
    EXPECT_EQ(fid->GetClassIdCached(), TestMeshId);
    auto heavyWord = [&]() {
        CClassicArchive* archive = fid->GetHeaderChunk(0x2D041002, false);
        u32 value = 0;
        if (archive)
            archive->ReadNat32(&value);
        CSystemFid::ReleaseHeaderChunk(archive);
        return value;
    };
    fid->Flags &= ~SystemFidFlag_PendingMask; // the size from the rescan is known
    EXPECT_EQ(heavyWord(), 0x11111111u);
    // Rewritten, longer, behind the fid's back.
    Write("x.Mesh.hvk", HeaderFile(0x22222222, 8));
    EXPECT_EQ(heavyWord(), 0x22222222u);
    EXPECT_EQ(static_cast<CSystemFidFile*>(fid)->ByteSize, 13u + 4 + 28 + 8);
    SystemFid_SetObjectHeaderReader(nullptr);
    SystemFid_SetPendingMask(mask);
}

// ---------------------------------------------------------------------------
// Searches.

TEST(SystemFidsSearch, FindByStemPrefersTheDdsOfSeveralAndSaysSo)
{
    CTestDrive drive;
    CSystemFid* tga = drive.Create("Tex\\Rock.tga");
    drive.Create("Tex\\Rocky.tga");
    CSystemFid* dds = drive.Create("Tex\\Rock.Texture.dds");
    CSystemFid* stone = drive.Create("Tex\\Stone.tga");
    bool ambiguous = false;
    EXPECT_EQ(drive->FindFidByStem(Wide("Tex\\Rock").GetView(), TestBitmapId, &ambiguous), dds);
    EXPECT_TRUE(ambiguous);
    EXPECT_EQ(drive->FindFidByStem(Wide("tex\\STONE").GetView(), TestBitmapId, &ambiguous), stone);
    EXPECT_FALSE(ambiguous);
    // Without a class the first name that begins so is taken.
    EXPECT_EQ(drive->FindFidByStem(Wide("Tex\\Rock").GetView(), MwClassId_None, &ambiguous), tga);
    EXPECT_EQ(drive->FindFidByStem(Wide("Tex\\Rock").GetView(), TestMeshId, &ambiguous), nullptr);
    EXPECT_EQ(drive->FindFidByStem(Wide("Nope\\Rock").GetView(), TestBitmapId, &ambiguous), nullptr);
}

// ---------------------------------------------------------------------------
// Ancestry and list edits.

TEST(SystemFidsTree, AncestryStaysInsideOneOwner)
{
    CTestDrive drive;
    CSystemFids* c = drive->CreateFolderByPath(Wide("a\\b\\c").GetView(), nullptr, false);
    CSystemFids* a = drive.Folder("a");
    CSystemFids* b = drive.Folder("a\\b");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Owner, drive.Drive);
    EXPECT_EQ(c->GetRootFolder(), drive.Drive);
    EXPECT_EQ(c->GetAncestor(0), c);
    EXPECT_EQ(c->GetAncestor(2), a);
    EXPECT_EQ(c->GetAncestor(4), nullptr);
    EXPECT_EQ(c->GetLevelsUpTo(&a->Trees), 2u);
    CFastBuffer<CSystemFids*> chain;
    ASSERT_TRUE(c->GetChainTo(a, chain));
    ASSERT_EQ(chain.Count, 2u);
    EXPECT_EQ(chain.Items[0], c);
    EXPECT_EQ(chain.Items[1], b);
    EXPECT_TRUE(a->IsSameOrParentOf(c));
    EXPECT_TRUE(c->IsSameOrParentOf(c));
    EXPECT_FALSE(c->IsSameOrParentOf(a));

    CTestDrive other;
    CSystemFids* elsewhere = other->CreateFolderByPath(Wide("a").GetView(), nullptr, false);
    EXPECT_FALSE(drive->IsSameOrParentOf(elsewhere));
    EXPECT_FALSE(c->GetChainTo(elsewhere, chain));
    EXPECT_EQ(chain.Count, 0u);
    EXPECT_FALSE(c->GetChainTo(c->Trees.Count ? c->Trees.Items[0] : nullptr, chain));

    CFastStringInt relative;
    ASSERT_TRUE(c->GetRelativeName(relative, a));
    EXPECT_EQ(Narrow(relative), "b\\c\\");
    EXPECT_FALSE(a->GetRelativeName(relative, c));

    // Flags go up and stop where they were set already.
    c->MarkForeignFids(1);
    EXPECT_TRUE(drive->HasForeignFids());
    EXPECT_FALSE(drive->IsPinned());
    b->MarkPinned(0);
    EXPECT_FALSE(b->IsPinned());
    u32 image1 = 0, image2 = 0;
    a->GetImageIndices(&image1, &image2);
    EXPECT_EQ(image1, 277u);
    drive->GetImageIndices(&image1, &image2);
    EXPECT_EQ(image2, 16u);
}

TEST(SystemFidsTree, RemovingKeepsTheOrderAndDeletingClearsParents)
{
    CTestDrive drive;
    CSystemFid* x = drive.Create("x");
    CSystemFid* y = drive.Create("y");
    CSystemFid* z = drive.Create("z");
    drive->RemoveFid(y);
    EXPECT_EQ(y->Parent, nullptr);
    EXPECT_EQ(LeafNames(drive.Drive), std::vector<std::string>({"x", "z"}));
    drive->RemoveFid(y); // not listed: nothing
    drive->AddFidIfAbsent(x);
    EXPECT_EQ(drive->Leaves.Count, 2u);
    y->Delete(1);
    // A fid deleted on its own leaves its folder.
    z->Delete(1);
    EXPECT_EQ(LeafNames(drive.Drive), std::vector<std::string>({"x"}));
    // A folder deleted on its own leaves its parent and orphans its contents.
    CSystemFids* folder = drive->CreateFolderByPath(Wide("f").GetView(), nullptr, false);
    CSystemFid* inside = drive.Create("f\\i");
    folder->Delete(1);
    EXPECT_TRUE(drive->Trees.Count == 0);
    EXPECT_EQ(inside->Parent, nullptr);
    inside->Delete(1);
}

// A folder large enough to look its leaves up by name answers as a walk of
// its list: ignoring case, the first of one name, following removals, renames
// and a fid that stops being a disk file.
TEST(SystemFidsTree, ALargeFolderFindsItsLeavesAsAWalkOfTheListWould)
{
    CTestDrive drive;
    std::vector<CSystemFid*> fids;
    for (u32 i = 0; i < 3 * CSystemFidsLeafTable_MinLeaves; i++)
        fids.push_back(drive.Create("Big\\f" + std::to_string(i) + ".txt"));
    CSystemFids* big = fids[0]->Parent;
    for (u32 i = 0; i < fids.size(); i++)
        EXPECT_EQ(drive.Get("BIG\\F" + std::to_string(i) + ".TXT"), fids[i]) << i;
    EXPECT_EQ(drive.Get("Big\\f1.tx"), nullptr);

    // A second fid of one name is listed after the first: the first is found
    // until it goes.
    CSystemFid* twin = SystemFidFactory_NewFileFid(nullptr);
    ASSERT_TRUE(static_cast<CSystemFidFile*>(twin)->SetFileName(Wide("F3.txt").GetView()));
    big->AddFid(twin);
    EXPECT_EQ(drive.Get("Big\\f3.txt"), fids[3]);
    big->RemoveFid(fids[3]);
    EXPECT_EQ(drive.Get("Big\\f3.txt"), twin);
    big->AddFid(fids[3]);
    EXPECT_EQ(drive.Get("Big\\f3.txt"), twin);

    // Renamed, a fid is found by its new name only; a fid that is no disk
    // file any more is passed over.
    ASSERT_TRUE(static_cast<CSystemFidFile*>(fids[5])->SetFileName(Wide("g5.txt").GetView()));
    EXPECT_EQ(drive.Get("Big\\g5.txt"), fids[5]);
    EXPECT_EQ(drive.Get("Big\\f5.txt"), nullptr);
    CSystemFid* again = drive.Create("Big\\f5.txt");
    EXPECT_NE(again, fids[5]);
    EXPECT_EQ(drive.Get("Big\\f5.txt"), again);
    fids[7]->Kind = u16(fids[7]->Kind & ~SystemFidKind_File);
    EXPECT_EQ(drive.Get("Big\\f7.txt"), nullptr);
    fids[7]->Kind = u16(fids[7]->Kind | SystemFidKind_File);
    fids[9]->Delete(1);
    EXPECT_EQ(drive.Get("Big\\f9.txt"), nullptr);
    EXPECT_EQ(drive.Get("Big\\f10.txt"), fids[10]);
}

// The listed fid that is the same file as a probe (a fid of the folder that
// a load holds, not listed itself) is found alike in a small folder, which is
// walked, and in a large one, which looks names up: ignoring the case of ASCII
// letters only, the first listed of one name, a memory fid passed over, and a
// plain fid (the same as any probe of its folder) in its place in the list.
TEST(SystemFidsTree, TheSameFileAsAProbeIsFoundAlikeInSmallAndLargeFolders)
{
    const u16 upperE[] = {0xC9, '.', 't', 'x', 't'}; // "É.txt"
    const u16 lowerE[] = {0xE9, '.', 't', 'x', 't'}; // "é.txt"
    struct SCase
    {
        CFastStringInt probe;
        int expected; // index of the listed fid, -1 for none
    };
    for (const u32 files : {3u, 3 * CSystemFidsLeafTable_MinLeaves})
    {
        CTestDrive drive;
        std::vector<CSystemFid*> listed;
        for (u32 i = 0; i < files; i++)
            listed.push_back(drive.Create("Dir\\f" + std::to_string(i) + ".txt"));
        CSystemFids* folder = listed[0]->Parent;
        for (const CFastStringInt& name : {CFastStringInt(upperE, 5), Wide("F1.TXT")})
        {
            CSystemFid* fid = SystemFidFactory_NewFileFid(nullptr);
            ASSERT_TRUE(static_cast<CSystemFidFile*>(fid)->SetFileName(name.GetView()));
            folder->AddFid(fid);
            listed.push_back(fid);
        }
        folder->AddFid(new CSystemFidMemory());
        const int eAcute = int(files), plain = int(files) + 2;

        std::vector<SCase> cases;
        cases.push_back({Wide("f0.txt"), 0});
        cases.push_back({Wide("F2.TXT"), 2});
        cases.push_back({Wide("f1.txt"), 1});
        cases.push_back({Wide("f0.tx"), -1});
        cases.push_back({CFastStringInt(upperE, 5), eAcute});
        cases.push_back({CFastStringInt(lowerE, 5), -1});
        auto check = [&](const char* when) {
            for (const SCase& c : cases)
            {
                CSystemFidFile probe;
                probe.SetFileName(c.probe.GetView());
                probe.Parent = folder;
                CSystemFid* expected = c.expected < 0 ? nullptr : listed[c.expected];
                EXPECT_EQ(folder->FindSameLeaf(&probe), expected) << files << " " << when << " " << Narrow(c.probe);
                probe.Parent = nullptr;
            }
        };
        check("files");

        // A plain fid listed last is the same as every probe no file before it
        // matches.
        CSystemFid* any = new CSystemFid();
        folder->AddFid(any);
        listed.push_back(any);
        for (SCase& c : cases)
            if (c.expected < 0)
                c.expected = plain;
        check("plain");
    }
}

// A tree deeper than the call stack holds frames is collected all the same,
// in the order of a depth-first walk.
TEST(SystemFidsTree, CollectingTheFidsOfAVeryDeepTreeKeepsTheirOrder)
{
    CTestDrive drive;
    CSystemFid* top = drive.Create("top.txt");
    CSystemFid* side = drive.Create("a\\side.txt");
    std::vector<CSystemFids*> chain{drive.Drive};
    for (u32 i = 0; i < 200000; i++)
        chain.push_back(chain.back()->GetOrCreateChild(Wide("d\\").GetView(), nullptr, false));
    CSystemFid* deep = SystemFidFactory_NewFileFid(nullptr);
    ASSERT_TRUE(static_cast<CSystemFidFile*>(deep)->SetFileName(Wide("deep.txt").GetView()));
    chain.back()->AddFid(deep);
    CSystemFid* last = drive.Create("z\\last.txt");

    CFastBuffer<CSystemFid*> all;
    drive->CollectFids(all, true);
    ASSERT_EQ(all.Count, 4u);
    EXPECT_EQ(all.Items[0], top);
    EXPECT_EQ(all.Items[1], side);
    EXPECT_EQ(all.Items[2], deep);
    EXPECT_EQ(all.Items[3], last);

    // Taken apart from the bottom: deleting the tree whole would recurse too.
    deep->Delete(1);
    while (chain.size() > 1)
    {
        chain.back()->Delete(1);
        chain.pop_back();
    }
}

// ---------------------------------------------------------------------------
// Merging trees and the replacement table.

TEST(SystemFidsMerge, MatchingFoldersAreReplacedAndTheOthersAdopted)
{
    CTestDrive drive;
    CSystemFids* existingA = drive->CreateFolderByPath(Wide("A\\B").GetView(), nullptr, false)->Parent;
    // Folders as an object file's reference table brings them, below a
    // temporary anchor.
    CSystemFidsFolder* anchor = new CSystemFidsFolder();
    CSystemFids* readA = anchor->CreateFolderByPath(Wide("a\\C\\E").GetView(), nullptr, false)->Parent->Parent;
    CSystemFids* readB = anchor->CreateFolderByPath(Wide("a\\b").GetView(), nullptr, false);
    CSystemFids* readD = anchor->CreateFolderByPath(Wide("D").GetView(), nullptr, false);
    CSystemFids* readC = readA->GetFolderByPath(Wide("C").GetView(), false);
    // A stale replacement of an adopted folder must go.
    CSystemFids_SetReplacement(readC, existingA);

    drive->MergeTrees(anchor->Trees);
    EXPECT_EQ(TreeNames(drive.Drive), std::vector<std::string>({"A", "D"}));
    EXPECT_EQ(TreeNames(existingA), std::vector<std::string>({"B", "C"}));
    EXPECT_EQ(CSystemFids_GetReplacement(readA), existingA);
    EXPECT_EQ(CSystemFids_GetReplacement(readB), existingA->Trees.Items[0]);
    EXPECT_EQ(CSystemFids_GetReplacement(readC), nullptr);
    EXPECT_EQ(CSystemFids_GetReplacement(readD), nullptr);
    // The adopted folders belong to the drive's tree, all the way down.
    EXPECT_EQ(readD->Parent, drive.Drive);
    EXPECT_EQ(readC->Parent, existingA);
    EXPECT_TRUE(drive->IsSameOrParentOf(readC->Trees.Items[0]));
    EXPECT_EQ(FullName(readC->Trees.Items[0]), "Z:\\nowhere\\A\\C\\E\\");
    // The replaced folders stay with the caller, who deletes them.
    EXPECT_EQ(TreeNames(anchor), std::vector<std::string>({"a"}));
    anchor->DeleteContents();
    anchor->Delete(1);
    EXPECT_EQ(CSystemFids_GetReplacement(readA), nullptr);
    EXPECT_EQ(CSystemFids_GetReplacementCount(), 0u);
}

TEST(SystemFidsMerge, TheReplacementTableKeepsEveryProbeRunWhenKeysGo)
{
    std::vector<CSystemFidsFolder*> keys;
    CSystemFidsFolder target;
    for (u32 i = 0; i < 300; i++)
        keys.push_back(new CSystemFidsFolder());
    for (CSystemFidsFolder* key : keys)
        CSystemFids_SetReplacement(key, &target);
    EXPECT_EQ(CSystemFids_GetReplacementCount(), 300u);
    for (u32 i = 0; i < keys.size(); i += 2)
        CSystemFids_SetReplacement(keys[i], nullptr);
    for (u32 i = 0; i < keys.size(); i++)
        EXPECT_EQ(CSystemFids_GetReplacement(keys[i]), i % 2 ? &target : nullptr) << i;
    // Setting a key again replaces its value.
    CSystemFids_SetReplacement(keys[1], keys[3]);
    EXPECT_EQ(CSystemFids_GetReplacement(keys[1]), keys[3]);
    EXPECT_EQ(CSystemFids_GetReplacementCount(), 150u);
    // Deleted keys leave the table.
    for (CSystemFidsFolder* key : keys)
        key->Delete(1);
    EXPECT_EQ(CSystemFids_GetReplacementCount(), 0u);
}

TEST(SystemFidsMerge, ForgettingBelowAFolderTakesItsFidsAndFolders)
{
    CTestDrive drive;
    CSystemFid* inside = drive.Create("a\\b\\x.txt");
    CSystemFid* outside = drive.Create("c\\y.txt");
    CSystemFids* a = drive.Folder("a");
    CSystemFids* b = drive.Folder("a\\b");
    CSystemFids_SetReplacement(inside, outside);
    CSystemFids_SetReplacement(b, a);
    CSystemFids_SetReplacement(outside, inside);
    CSystemFids_ForgetReplacementsBelow(a);
    EXPECT_EQ(CSystemFids_GetReplacement(inside), nullptr);
    EXPECT_EQ(CSystemFids_GetReplacement(b), nullptr);
    EXPECT_EQ(CSystemFids_GetReplacement(outside), inside);
    outside->Delete(1);
    EXPECT_EQ(CSystemFids_GetReplacementCount(), 0u);
}

// ---------------------------------------------------------------------------
// The archived tree.

namespace {

// A folder record: the name as a wide string (u32 length, UTF-8), then the count.
void AppendRecord(std::vector<u8>& bytes, const std::string& name, u32 count)
{
    Word(bytes, u32(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    Word(bytes, count);
}

// Reads the sub-folder records of a fresh anchor from bytes.
bool ReadTree(CSystemFidsFolder& anchor, const std::vector<u8>& bytes)
{
    CClassicBufferMemory memory;
    memory.AttachData(const_cast<u8*>(bytes.data()), u32(bytes.size()));
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    return anchor.CSystemFids::ArchiveTree(&archive, nullptr);
}

} // namespace

TEST(SystemFidsArchive, TheTreeIsWrittenDepthFirstAndReadBack)
{
    CTestDrive drive;
    drive->CreateFolderByPath(Wide("Media\\Tex").GetView(), nullptr, false);
    drive->CreateFolderByPath(Wide("Media\\Snd").GetView(), nullptr, false);
    drive->CreateFolderByPath(Wide("Items").GetView(), nullptr, false);
    std::vector<u8> expected;
    Word(expected, 2);
    AppendRecord(expected, "Media", 2);
    AppendRecord(expected, "Tex", 0);
    AppendRecord(expected, "Snd", 0);
    AppendRecord(expected, "Items", 0);

    CClassicBufferMemory memory;
    CClassicArchive writer;
    writer.AttachBuffer(&memory);
    writer.IsWriting = 1;
    EXPECT_TRUE(drive->CSystemFids::ArchiveTree(&writer, nullptr));
    EXPECT_EQ(std::vector<u8>(memory.Data, memory.Data + memory.Size), expected);

    CSystemFidsFolder anchor;
    ASSERT_TRUE(ReadTree(anchor, expected));
    EXPECT_EQ(TreeNames(&anchor), std::vector<std::string>({"Media", "Items"}));
    EXPECT_EQ(TreeNames(anchor.Trees.Items[0]), std::vector<std::string>({"Tex", "Snd"}));
    EXPECT_EQ(anchor.Trees.Items[0]->Trees.Items[1]->Parent, anchor.Trees.Items[0]);
    anchor.DeleteContents();
}

TEST(SystemFidsArchive, RecordsNamedOutsideTheirFolderAreRefused)
{
    const char* refused[] = {".", "..", "a\\b", "a/b", "C:x", ""};
    for (const char* name : refused)
    {
        std::vector<u8> bytes;
        Word(bytes, 2);
        AppendRecord(bytes, "ok", 0);
        AppendRecord(bytes, name, 0);
        CSystemFidsFolder anchor;
        EXPECT_FALSE(ReadTree(anchor, bytes)) << name;
        // The refused record's folder stays unnamed, for the caller to delete.
        ASSERT_EQ(anchor.Trees.Count, 2u) << name;
        EXPECT_EQ(NameOf(anchor.Trees.Items[1]), "") << name;
        anchor.DeleteContents();
    }
}

TEST(SystemFidsArchive, CountsTheStreamCannotHoldAndDeepNestingAreRefused)
{
    std::vector<u8> huge;
    Word(huge, 0x10000000);
    AppendRecord(huge, "a", 0);
    CSystemFidsFolder anchor;
    EXPECT_FALSE(ReadTree(anchor, huge));
    EXPECT_TRUE(anchor.Trees.Count == 0);

    std::vector<u8> truncated;
    Word(truncated, 1);
    AppendRecord(truncated, "a", 1);
    EXPECT_FALSE(ReadTree(anchor, truncated));
    anchor.DeleteContents();

    // A chain of nested records deeper than any real path.
    std::vector<u8> deep;
    Word(deep, 1);
    for (u32 i = 0; i < SystemFids_MaxArchivedDepth + 5; i++)
        AppendRecord(deep, "d", 1);
    AppendRecord(deep, "d", 0);
    EXPECT_FALSE(ReadTree(anchor, deep));
    anchor.DeleteContents();

    std::vector<u8> deepest;
    Word(deepest, 1);
    for (u32 i = 0; i + 1 < SystemFids_MaxArchivedDepth; i++)
        AppendRecord(deepest, "d", 1);
    AppendRecord(deepest, "d", 0);
    EXPECT_TRUE(ReadTree(anchor, deepest));
    anchor.DeleteContents();
}

// ---------------------------------------------------------------------------
// Names and the factory.

TEST(SystemFidsNames, FullNamesOfFoldersAndDrives)
{
    CTestDrive drive("Z:\\data");
    CSystemFids* folder = drive->CreateFolderByPath(Wide("Maps\\Sub").GetView(), nullptr, false);
    EXPECT_EQ(FullName(folder), "Z:\\data\\Maps\\Sub\\");
    EXPECT_EQ(Narrow(static_cast<CSystemFidsFolder*>(folder)->GetFullDirName()), "Z:\\data\\Maps\\Sub\\");
    // With the engine's root names, the virtual form names the root.
    SSystemFidsEngineHooks hooks;
    hooks.GetRootName = [](void*, const CSystemFids*, CFastStringInt& out) { out = Wide(":data:\\"); };
    SystemFids_SetEngineHooks(hooks);
    CFastStringInt name;
    folder->GetFullName(name, true);
    EXPECT_EQ(Narrow(name), ":data:\\Maps\\Sub\\");
    SystemFids_SetEngineHooks(SSystemFidsEngineHooks());
    static_cast<CSystemFidsFolder*>(folder)->SetDirName(Wide("Other\\/").GetView());
    EXPECT_EQ(NameOf(folder), "Other");
}

TEST(SystemFidsNames, TheFactoryMakesTheKindsAndSetsThePendingMask)
{
    const u32 mask = SystemFid_GetPendingMask();
    {
        CSystemFidFactory factory;
        EXPECT_EQ(SystemFidFactory_GetCurrent(), &factory);
        EXPECT_EQ(SystemFid_GetPendingMask(), 3u);
        CSystemFid* file = factory.NewFileFid();
        EXPECT_EQ(file->Kind, SystemFidKind_File);
        EXPECT_TRUE(file->IsA(SystemClassId_FidFile));
        CSystemFid* resource = factory.NewFileFidKind5();
        EXPECT_EQ(resource->Kind, 5u);
        CSystemFids* folder = factory.CreateFolder();
        EXPECT_TRUE(folder->IsA(SystemClassId_FidsFolder));
        EXPECT_FALSE(folder->IsA(SystemClassId_FidsDrive));
        CSystemFids* same = folder->CreateSameClass();
        EXPECT_EQ(same->GetClassId(), SystemClassId_FidsFolder);
        CSystemFidsDrive drive;
        CSystemFids* driveCopy = drive.CreateSameClass();
        EXPECT_EQ(driveCopy->GetClassId(), SystemClassId_FidsDrive);
        EXPECT_TRUE(driveCopy->IsA(SystemClassId_Fids));
        file->Delete(1);
        resource->Delete(1);
        folder->Delete(1);
        same->Delete(1);
        driveCopy->Delete(1);
    }
    EXPECT_EQ(SystemFidFactory_GetCurrent(), nullptr);
    SystemFid_SetPendingMask(mask);
    // The abstract folder class is not created by id.
    EXPECT_EQ(CMwNod_CreateByClassId(SystemClassId_Fids), nullptr);
}
