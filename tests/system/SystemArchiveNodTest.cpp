// Object files: hand-written golden files (a leaf with a stored body, the text
// form, versions 3 to 5, a tree with a nod referenced three times, an external
// nod and an external file in sibling folders, with an LZO body) read and
// compared with what the writer makes; a tree saved and loaded back in a fresh
// folder tree with its references resolved; folder records sorted, nested and
// numbered, the use-file word by version, externals named by a resource index;
// saving unchanged bytes writes nothing; refusals of broken and crafted files;
// a load on another thread.
#include "SystemArchiveNod.h"

#include "ClassicLog.h"
#include "ClassicThread.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "CorruptedLoadFromFidException.h"
#include "MwNodFidRef.h"
#include "MwNodRef.h"
#include "StreamBuf.h"
#include "SystemEngineFixture.h"
#include "SystemFidFile.h"
#include "SystemFids.h"
#include "SystemArchiveNodShared.h"
#include "SystemFidsFolder.h"
#include "SystemNodWrapper.h"
#include "SystemObjectFileFormat.h"
#include "PlugFileClassTable.h"
#include "SystemTestObjectNods.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

// A document that describes a wrapper: the wrapper hands over a leaf of value
// 77, with one reference for the taker.
class CTestWrapperNod : public CSystemNodWrapper
{
    MW_DECLARE_CLASS(CTestWrapperNod, CSystemNodWrapper)
public:
    // Live is raised here and lowered in the destructor, so a test can tell whether the loader let
    // the wrapper go.
    CTestWrapperNod() { Live++; }
    ~CTestWrapperNod() override { Live--; }
    CMwNod* TakeWrappedNod() override
    {
        CTestLeafNod* leaf = new CTestLeafNod();
        leaf->Value = 77;
        // This is the taker's reference. The loader has to give it up again without deleting the
        // leaf: AWrapperDocumentLoadsAsTheNodItWraps expects a RefCount of 0 after the load.
        leaf->AddRef();
        return leaf;
    }
};

// A file nod whose import always fails (the class id of the file nods).
class CTestFileNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestFileNod, CMwNod)
public:
    CTestFileNod() { Live++; }
    ~CTestFileNod() override { Live--; }
    // Reads nothing from the fid, so the outcome of a load rests on the fallback function alone.
    bool ImportFromFid(CSystemFid*) override { return false; }
};

// A leaf that, while it is written, saves another tree into its own file (a
// save inside a save).
class CTestSavingLeafNod : public CTestLeafNod
{
    MW_DECLARE_CLASS(CTestSavingLeafNod, CTestLeafNod)
public:
    // The inner save runs to its end before the leaf's own chunk is written, while the outer
    // archive is half done. With InnerFid or Inner null, or while reading, the nod acts as a plain
    // leaf, which lets a test write the same tree with and without the nesting.
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override
    {
        if (archive->IsWriting && InnerFid && Inner)
            InnerSaved = CSystemArchiveNod_SaveNodToFid(InnerFid, Inner, 0, false);
        Super::ArchiveChunk(archive, chunkId);
    }
    // Both pointers are borrowed and hold no reference. Setting InnerFid back to null turns the
    // inner save off.
    CSystemFid* InnerFid = nullptr;
    CMwNod* Inner = nullptr;
    bool InnerSaved = false;
};

} // namespace

// Creatable, because ASaveInsideASaveNumbersBothTablesRight loads a tree that holds this nod, and
// the loader has to make it from its class id.
MW_DEFINE_CLASS(CTestSavingLeafNod, 0x2D073000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestSavingLeafNod);
MW_DEFINE_NO_MEMBERS(CTestSavingLeafNod);
MW_DEFINE_CLASS(CTestWrapperNod, 0x0B0F1000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestWrapperNod);
MW_DEFINE_NO_MEMBERS(CTestWrapperNod);
// Takes the id of the file nods, so a suffix registered with SystemObjectFile_PlugFileClassId
// makes the loader create this class.
MW_DEFINE_CLASS(CTestFileNod, SystemObjectFile_PlugFileClassId, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestFileNod);
MW_DEFINE_NO_MEMBERS(CTestFileNod);

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemEngineEnvironment(
    {&CTestLeafNod::ClassInfo, &CTestTreeNod::ClassInfo, &CTestWrapperNod::ClassInfo, &CTestFileNod::ClassInfo,
     &CTestSavingLeafNod::ClassInfo}));

// Bytes of a file, written by hand.
std::string U32(u32 value)
{
    // Lowest byte first, whatever the machine's own order: 0x2D071000 becomes 00 10 07 2D.
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}
// A four-byte length and then the characters, with no ending zero. Str("A") is 01 00 00 00 41, and
// Str("") is four zero bytes.
std::string Str(const std::string& text)
{
    return U32(u32(text.size())) + text;
}
// Closes the chunks of one nod. In a nested tree each nod has its own marker, the innermost coming
// first.
const std::string EndMarker = U32(0xFACADE01);

// Twelve bytes: the chunk id, the value and the marker. The tests that cut two bytes off a stored
// leaf therefore damage the marker and not the value.
std::string LeafBody(u32 value)
{
    return U32(LeafChunkId) + U32(value) + EndMarker;
}

// One LZO block: plain size, packed size, LZO1X-1 data.
std::string LzoBlock(const std::string& plain)
{
    // EXPECT and not ASSERT, here and below: ASSERT returns without a value, which a function that
    // returns a string cannot do.
    EXPECT_EQ(lzo_init(), LZO_E_OK);
    // Data that does not compress grows a little, so the buffer is larger than the input by LZO's
    // worst case. A 12-byte leaf body gets 12 + 0 + 64 + 3 = 79 bytes.
    std::vector<unsigned char> packed(plain.size() + plain.size() / 16 + 64 + 3);
    // Scratch memory the compressor requires from its caller; nothing in it is kept.
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint packedSize = 0;
    EXPECT_EQ(lzo1x_1_compress(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), packed.data(),
                               &packedSize, work.data()),
              LZO_E_OK);
    // Both sizes go in front of the data, and just packedSize bytes of the buffer are copied, not
    // its unused end.
    return U32(u32(plain.size())) + U32(u32(packedSize)) +
           std::string(reinterpret_cast<const char*>(packed.data()), packedSize);
}

// A file by its parts; the defaults make a version-6 leaf of value 42 with a
// stored body.
struct SFileParts
{
    // The fields stand in the order in which Build writes them.
    std::string Magic = "HVK";
    u16 Version = 6;
    // In the files built here the first letter is B for binary or T for text, and the third is C
    // when the body is an LZO block. Version 3 has three letters; the fourth comes with version 4.
    std::string Letters = "BUUR";
    u32 ClassId = LeafClassId;
    // Starts with the byte length of what follows, so a single 0 is a whole, empty list.
    std::string HeaderList = U32(0);
    // Counts the root, the nods stored in the body and the externals. The root has index 0, so
    // valid indexes run from 0 to NodeCount - 1.
    u32 NodeCount = 1;
    // Starts with the number of externals. With 0 the table ends there: no ancestor level and no
    // folders follow.
    std::string RefTable = U32(0);
    std::string Body = LeafBody(42);
};

// Joins the parts without checking them, so a test can make a broken file by changing one part.
// Sizes and counts inside the parts are the caller's task.
std::string Build(const SFileParts& parts)
{
    std::string bytes = parts.Magic + std::string{char(parts.Version), char(parts.Version >> 8)} + parts.Letters;
    bytes += U32(parts.ClassId);
    // Versions before 6 have no header chunk list, so HeaderList is left out whatever it holds.
    if (parts.Version >= 6)
        bytes += parts.HeaderList;
    return bytes + U32(parts.NodeCount) + parts.RefTable + parts.Body;
}

std::string LogText()
{
    const CFastString& text = ClassicLog_GetMemoryBuffer().GetText();
    // A copy, because the buffer grows as more is logged. Tests take the text before a load and
    // cut that length off the text after it, which leaves the lines the load added.
    return std::string(text.GetText(), text.GetLength());
}

u32 CountOf(const std::string& text, const std::string& what)
{
    u32 count = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        count++;
    return count;
}

class SystemArchiveNodTest : public SystemEngineFixture
{
protected:
    // The order matters: the engine has to exist before it gets its disk roots, and the game data
    // folder lies under ":data:", which is one of them.
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
        Engine->SetGameDataFolder(Engine->CreateFolderByPath(nullptr, TestWide(":data:\\GameData\\").GetView()));
    }

    void TearDown() override
    {
        // The nods go while the engine and its fids still exist. The validity check passes over
        // nods that are already gone, such as a tree the test deleted itself after Load had listed
        // it here.
        for (CMwNod* nod : Owned)
            if (CMwNod_IsValidNod(nod))
                nod->Delete(1);
        Owned.clear();
        SystemEngineFixture::TearDown();
        // Checked after the engine is down, so nods that the engine itself still held have had
        // their chance to go.
        EXPECT_EQ(Live, 0);
        // Reset, so that a leak fails the test that made it and not the ones that follow.
        Live = 0;
    }

    // Deleted at the end of the test (nods that nothing counts).
    template <class T>
    T* Own(T* nod)
    {
        // Takes no reference, so RefCount stays as the test or the loader left it. Duplicates are
        // not filtered out.
        Owned.push_back(nod);
        return nod;
    }

    // Makes the entry in the folder tree when it is missing; the file itself need not exist.
    // Checks that must not create anything call GetFidByPath instead.
    CSystemFid* Fid(const std::string& path) { return Engine->CreateFidByPath(nullptr, TestWide(path).GetView()); }

    // Gives null for a failed load. A loaded nod is listed in Owned, so a test that loads the same
    // nod twice lists it twice.
    CMwNod* Load(const std::string& path)
    {
        CMwNod* nod = nullptr;
        if (!CSystemArchiveNod::LoadFromFileName(TestWide(path).GetView(), &nod, nullptr, SystemLoadMode_Full))
            return nullptr;
        return Own(nod);
    }

    // The ":user:\" tree starts again from the disk: nothing loaded stays.
    void FreshUserTree()
    {
        // The nods are deleted before the root is replaced, because they are tied to fids of the
        // old tree. Files on disk stay, so the next load reads them again. Pointers to fids and
        // folders under ":user:" must not be used after this call.
        for (CMwNod* nod : Owned)
            if (CMwNod_IsValidNod(nod))
                nod->Delete(1);
        Owned.clear();
        Engine->SetRootFolder(SystemFidRoot_User, Path("User").GetView());
    }

    std::vector<CMwNod*> Owned;
};

// Golden files.

TEST_F(SystemArchiveNodTest, LeafWithStoredBodyMatchesTheGoldenBytesBothWays)
{
    // The version goes in with an explicit length of 2, because a plain literal would end at its
    // zero byte.
    const std::string golden = "HVK" + std::string("\x06\x00", 2) + "BUUE" + U32(LeafClassId) + U32(0) + U32(1) +
                               U32(0) + U32(LeafChunkId) + U32(42) + EndMarker;
    CTestLeafNod* leaf = Own(new CTestLeafNod());
    leaf->Value = 42;
    CSystemFid* fid = Fid(":user:\\Out\\a.Leaf.hvk");
    bool written = false;
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, leaf, 0, false, &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadNative("User/Out/a.Leaf.hvk"), golden);

    // The same bytes go under another name. Loading a.Leaf.hvk would give back the nod that was
    // just saved, and nothing would be read.
    WriteNative("User/In/b.Leaf.hvk", golden);
    CMwNod* nod = Load(":user:\\In\\b.Leaf.hvk");
    ASSERT_NE(nod, nullptr);
    ASSERT_TRUE(nod->IsA(LeafClassId));
    EXPECT_EQ(static_cast<CTestLeafNod*>(nod)->Value, 42u);
    EXPECT_EQ(nod->Fid->Nod, nod);
    EXPECT_FALSE(nod->Fid->IsText());
    EXPECT_FALSE(nod->Fid->IsCompressed());
    // Loaded once: the second load gives the same nod without reading.
    EXPECT_EQ(Load(":user:\\In\\b.Leaf.hvk"), nod);
    // The second Load listed the same nod again; the extra entry is dropped so that the nod is
    // listed once.
    Owned.pop_back();
    // The header alone tells a fresh fid its class.
    FreshUserTree();
    // A new fid with no nod behind it, so the class can come only from the file.
    CSystemFid* other = Fid(":user:\\In\\b.Leaf.hvk");
    EXPECT_EQ(other->GetClassIdCached(), LeafClassId);
}

TEST_F(SystemArchiveNodTest, TextFormMatchesTheGoldenBytesBothWays)
{
    // The first nine bytes (magic, version, letters) are the same raw bytes as in a binary file.
    // After them each number is a line ending in CR LF: class and chunk ids in hex without a
    // prefix, counts and values in decimal.
    const std::string golden = "HVK" + std::string("\x06\x00", 2) + "TUUE" + "2d071000\r\n0\r\n1\r\n0\r\n" +
                               "2d071001\r\n42\r\nfacade01\r\n";
    CTestLeafNod* leaf = Own(new CTestLeafNod());
    leaf->Value = 42;
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Out\\t.Leaf.hvk"), leaf, SystemSaveMode_Text, false));
    EXPECT_EQ(ReadNative("User/Out/t.Leaf.hvk"), golden);

    WriteNative("User/In/t.Leaf.hvk", golden);
    CMwNod* nod = Load(":user:\\In\\t.Leaf.hvk");
    ASSERT_NE(nod, nullptr);
    EXPECT_EQ(static_cast<CTestLeafNod*>(nod)->Value, 42u);
    // Save mode 8 keeps the form the file was read in, with the letter 'E'.
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(nod->Fid, nod, SystemSaveMode_FromFid, false));
    EXPECT_EQ(ReadNative("User/In/t.Leaf.hvk"), golden);
}

TEST_F(SystemArchiveNodTest, TextFormKeepsTheHeaderChunkListRaw)
{
    // Only H is a text token; the count, the entries and the payloads after it
    // are the same raw bytes as in a binary file.
    const std::string list = U32(1) + U32(0x2D071002) + U32(8) + U32(0x11223344) + U32(0x55667788);
    // The "20" is the length of the list in bytes: 4 for the count, 8 for the chunk's id and size,
    // and 8 for the payload.
    const std::string file = "HVK" + std::string("\x06\x00", 2) + "TUUE" + "2d071000\r\n" + "20\r\n" + list +
                             "1\r\n0\r\n" + "2d071001\r\n42\r\nfacade01\r\n";
    WriteNative("User/In/h.Leaf.hvk", file);
    CMwNod* nod = Load(":user:\\In\\h.Leaf.hvk");
    ASSERT_NE(nod, nullptr);
    EXPECT_EQ(static_cast<CTestLeafNod*>(nod)->Value, 42u);
    // The chunk is asked for by its id, after the load has read the list. It comes back as an
    // archive of its own that holds the payload, and it has to be released when done.
    CClassicArchive* chunk = nod->Fid->GetHeaderChunk(0x2D071002, false);
    ASSERT_NE(chunk, nullptr);
    u32 first = 0;
    u32 second = 0;
    // Read as raw four-byte numbers although the file is in text form; a text reader would find no
    // digits here.
    EXPECT_TRUE(chunk->ReadNat32(&first));
    EXPECT_TRUE(chunk->ReadNat32(&second));
    CSystemFid::ReleaseHeaderChunk(chunk);
    EXPECT_EQ(first, 0x11223344u);
    EXPECT_EQ(second, 0x55667788u);
}

TEST_F(SystemArchiveNodTest, OlderVersionsAreRead)
{
    struct SCase
    {
        u16 Version;
        std::string Letters;
    };
    // The letters grow with the version: version 3 has no fourth one, and both R and E are read.
    const SCase cases[] = {{3, "BUU"}, {4, "BUUR"}, {5, "BUUE"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Version);
        SFileParts parts;
        parts.Version = c.Version;
        parts.Letters = c.Letters;
        const std::string name = "v" + std::to_string(c.Version) + ".Leaf.hvk";
        WriteNative("User/In/" + name, Build(parts));
        CMwNod* nod = Load(":user:\\In\\" + name);
        ASSERT_NE(nod, nullptr);
        EXPECT_EQ(static_cast<CTestLeafNod*>(nod)->Value, 42u);
        // No header chunk list before version 6: the cache is read and empty.
        EXPECT_EQ(nod->Fid->HeaderCache, SystemFidHeader_Empty);
    }
}

// The tree file ":user:\Out\A\a.Tree.hvk": three references to one inner leaf,
// a link to the nod of ":user:\Out\B\b.Leaf.hvk" and a reference to the file
// ":user:\Out\C\c.txt". The anchor is "Out" (one level up), its sub-folders
// are numbered A 1, B 2, C 3.
std::string TreeGolden()
{
    // The first child gives index 1 and is followed by its class and body; the next two give the
    // index 1 alone and mean the same nod. Then come the link (entry 2), the file (entry 3) and an
    // empty folder path.
    const std::string body = U32(TreeChunkId) + U32(7) + U32(10) + U32(3) + U32(1) + U32(LeafClassId) +
                             LeafBody(5) + U32(1) + U32(1) + U32(2) + U32(3) + Str("") + EndMarker;
    // Two externals, one level up, three folders without sub-folders. The first record is
    // b.Leaf.hvk: entry 2, use-file 0, folder 2 (B). The second is c.txt: entry 3, use-file 1,
    // folder 3 (C).
    const std::string refTable = U32(2) + U32(1) + U32(3) + Str("A") + U32(0) + Str("B") + U32(0) + Str("C") +
                                 U32(0) + U32(1) + Str("b.Leaf.hvk") + U32(2) + U32(0) + U32(2) + U32(1) +
                                 Str("c.txt") + U32(3) + U32(1) + U32(3);
    SFileParts parts;
    parts.Letters = "BUCR";
    parts.ClassId = TreeClassId;
    // The root, the inner leaf and the two externals. The leaf counts once, though three
    // references name it.
    parts.NodeCount = 4;
    parts.RefTable = refTable;
    parts.Body = LzoBlock(body);
    return Build(parts);
}

TEST_F(SystemArchiveNodTest, TreeWithExternalsMatchesTheGoldenAndLoadsBackInAFreshTree)
{
    CTestLeafNod* external = new CTestLeafNod();
    external->Value = 9;
    // Saved before the tree, so the leaf has a file of its own and the tree refers to that file
    // instead of storing the leaf's body.
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Out\\B\\b.Leaf.hvk"), external,
                                               SystemSaveMode_Importer, true));
    CTestTreeNod* tree = Own(new CTestTreeNod());
    tree->Value = 7;
    CTestLeafNod* inner = new CTestLeafNod();
    inner->Value = 5;
    // One nod added three times: three references, but one index in the file.
    for (u32 i = 0; i < 3; i++)
        MwNodBuffer_AddNod(tree->Children, inner);
    // The link holds the external's reference, so the external needs no Own: it goes with the
    // tree.
    MwNod_SetRef(tree->Link, external);
    // No file c.txt is made on disk. A use-file entry gives its fid and does not load what the
    // file holds.
    tree->File.SetFid(Fid(":user:\\Out\\C\\c.txt"));
    bool written = false;
    // This mode with the flag set gives the letters C and R, a packed body. Mode 0 without the
    // flag gives U and E, as in the leaf test.
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Out\\A\\a.Tree.hvk"), tree, SystemSaveMode_Importer,
                                               true, &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadNative("User/Out/A/a.Tree.hvk"), TreeGolden());

    // The hand-written bytes, read in a tree that knows nothing of the files.
    FreshUserTree();
    WriteNative("User/Out/A/a.Tree.hvk", TreeGolden());
    CMwNod* nod = Load(":user:\\Out\\A\\a.Tree.hvk");
    ASSERT_NE(nod, nullptr);
    ASSERT_TRUE(nod->IsA(TreeClassId));
    CTestTreeNod* loaded = static_cast<CTestTreeNod*>(nod);
    EXPECT_EQ(loaded->Value, 7u);
    ASSERT_EQ(loaded->Children.Count, 3u);
    EXPECT_EQ(loaded->Children.Items[0], loaded->Children.Items[1]);
    EXPECT_EQ(loaded->Children.Items[0], loaded->Children.Items[2]);
    ASSERT_TRUE(loaded->Children.Items[0]->IsA(LeafClassId));
    EXPECT_EQ(static_cast<CTestLeafNod*>(loaded->Children.Items[0])->Value, 5u);
    // Exactly the three children. A reference the loader kept for itself would show here as a
    // fourth.
    EXPECT_EQ(loaded->Children.Items[0]->RefCount, 3u);
    // The external nod was loaded from its own file, beside the tree's folder.
    ASSERT_NE(loaded->Link, nullptr);
    ASSERT_TRUE(loaded->Link->IsA(LeafClassId));
    EXPECT_EQ(static_cast<CTestLeafNod*>(loaded->Link)->Value, 9u);
    EXPECT_EQ(loaded->Link->Fid,
              Engine->GetFidByPath(nullptr, TestWide(":user:\\Out\\B\\b.Leaf.hvk").GetView(), false));
    EXPECT_EQ(loaded->File.Fid, Engine->GetFidByPath(nullptr, TestWide(":user:\\Out\\C\\c.txt").GetView(), false));
    ASSERT_NE(loaded->File.Fid, nullptr);
    // Both grandparents are the anchor folder "Out", so the table's folders were hung into the
    // existing tree and not into a second one.
    EXPECT_EQ(loaded->Link->Fid->Parent->Parent, nod->Fid->Parent->Parent);
}

TEST_F(SystemArchiveNodTest, FoldersTravelAsPathsAndBecomeTheDependencyList)
{
    // The payload of the header chunk: a count and the path, 4 + 4 + 9 = 17 bytes.
    const std::string dependencies = U32(1) + Str("Sub\\Deep\\");
    SFileParts parts;
    parts.Letters = "BUUE";
    parts.ClassId = TreeClassId;
    // The list length is 4 for the count, 8 for the chunk's id and size, and the 17 bytes of
    // payload: 29.
    parts.HeaderList = U32(4 + 8 + u32(dependencies.size())) + U32(1) + U32(0x01001000) +
                      U32(u32(dependencies.size())) + dependencies;
    // 0xFFFFFFFF is the null reference, here for both the link and the file. A folder is stored as
    // a path in the body and takes no index, so NodeCount stays 1.
    parts.Body = U32(TreeChunkId) + U32(0) + U32(10) + U32(0) + U32(0xFFFFFFFF) + U32(0xFFFFFFFF) +
                Str("Sub\\Deep\\") + EndMarker;
    CTestTreeNod* tree = Own(new CTestTreeNod());
    // Lies under the game data folder, and the stored path is relative to that folder:
    // "Sub\Deep\".
    tree->Folder = Engine->CreateFolderByPath(nullptr, TestWide(":data:\\GameData\\Sub\\Deep\\").GetView());
    ASSERT_NE(tree->Folder, nullptr);
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Out\\d.Tree.hvk"), tree, 0, false));
    EXPECT_EQ(ReadNative("User/Out/d.Tree.hvk"), Build(parts));

    // Read back, a path names its folder under the game data folder, made in
    // the tree when missing; a path that climbs out of it is refused.
    parts.Body = U32(TreeChunkId) + U32(0) + U32(10) + U32(0) + U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + Str("New\\") +
                EndMarker;
    WriteNative("User/In/n.Tree.hvk", Build(parts));
    CMwNod* nod = Load(":user:\\In\\n.Tree.hvk");
    ASSERT_NE(nod, nullptr);
    // Looked up without creating, so the folder found here was made by the load.
    EXPECT_EQ(static_cast<CTestTreeNod*>(nod)->Folder,
              Engine->GetFolderByPath(nullptr, TestWide(":data:\\GameData\\New\\").GetView(), false));
    EXPECT_NE(static_cast<CTestTreeNod*>(nod)->Folder, nullptr);
    parts.Body = U32(TreeChunkId) + U32(0) + U32(10) + U32(0) + U32(0xFFFFFFFF) + U32(0xFFFFFFFF) +
                Str("..\\Evil\\") + EndMarker;
    WriteNative("User/In/e.Tree.hvk", Build(parts));
    EXPECT_EQ(Load(":user:\\In\\e.Tree.hvk"), nullptr);
    // From GameData the path "..\Evil\" would lead to ":data:\Evil\". The refusal must come before
    // any folder is made there.
    EXPECT_EQ(Engine->GetFolderByPath(nullptr, TestWide(":data:\\Evil\\").GetView(), false), nullptr);
}

// Saving.

TEST_F(SystemArchiveNodTest, SavingUnchangedBytesWritesNothingAndKeepsTheTimeStamp)
{
    CTestLeafNod* leaf = Own(new CTestLeafNod());
    leaf->Value = 1;
    CSystemFid* fid = Fid(":user:\\Out\\same.Leaf.hvk");
    bool written = false;
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, leaf, SystemSaveMode_Importer, true, &written));
    EXPECT_TRUE(written);
    const std::string path = NativePath("User/Out/same.Leaf.hvk");
    // A time stamp far in the past. Without it a second write in the same second as the first
    // would leave st_mtime as it was and go unseen.
    const utimbuf old = {946684800, 946684800};
    ASSERT_EQ(utime(path.c_str(), &old), 0);

    // The save succeeds although nothing is written: the return value reports the save, and
    // written reports the change on disk.
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, leaf, SystemSaveMode_Importer, true, &written));
    EXPECT_FALSE(written);
    struct stat info = {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, old.modtime);

    // A changed value changes the bytes, so now the file has to be replaced and its stamp moves
    // on.
    leaf->Value = 2;
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, leaf, SystemSaveMode_Importer, true, &written));
    EXPECT_TRUE(written);
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_NE(info.st_mtime, old.modtime);
}

TEST_F(SystemArchiveNodTest, FailedSavesWriteNothing)
{
    // The move over the target fails (a folder stands there): the target stays,
    // and no temporary file is left.
    WriteNative("User/Out/dir.Leaf.hvk/keep.txt", "keep");
    CTestLeafNod* leaf = Own(new CTestLeafNod());
    // Starts as true, so the check below shows that a failing save sets it to false.
    bool written = true;
    EXPECT_FALSE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Out\\dir.Leaf.hvk"), leaf, SystemSaveMode_Importer,
                                                true, &written));
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadNative("User/Out/dir.Leaf.hvk/keep.txt"), "keep");
    // The folder is the one name left in Out; a leftover temporary file would be a second.
    EXPECT_EQ(NativeNames("User/Out"), std::vector<std::string>{"dir.Leaf.hvk"});

    // A reference to a file under another root cannot be written into a file.
    CTestLeafNod* elsewhere = new CTestLeafNod();
    // The leaf gets its file under ":data:", while the tree goes under ":user:". The table names
    // folders by climbing from the tree's own folder, which does not lead to another root.
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":data:\\GameData\\x.Leaf.hvk"), elsewhere, 0, false));
    CTestTreeNod* tree = Own(new CTestTreeNod());
    MwNod_SetRef(tree->Link, elsewhere);
    EXPECT_FALSE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Out\\t.Tree.hvk"), tree, SystemSaveMode_Importer, true));
    EXPECT_FALSE(ExistsNative("User/Out/t.Tree.hvk"));
    // A failed save must not tie the tree to the target fid either.
    EXPECT_EQ(tree->Fid, nullptr);
}

TEST_F(SystemArchiveNodTest, CloneThroughMemoryCopiesTheTreeAndItsReferences)
{
    CTestLeafNod* external = new CTestLeafNod();
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Out\\B\\b.Leaf.hvk"), external, 0, false));
    CTestTreeNod* tree = Own(new CTestTreeNod());
    tree->Value = 3;
    MwNod_SetRef(tree->Link, external);
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Out\\A\\a.Tree.hvk"), tree, 0, false));
    // The pointer goes both ways: the source on the call, the clone on return. tree keeps the
    // source for the comparisons.
    CMwNod* copy = tree;
    ASSERT_TRUE(SystemArchiveNod_CloneThroughMemory(&copy, false));
    ASSERT_NE(copy, tree);
    Own(copy);
    ASSERT_TRUE(copy->IsA(TreeClassId));
    EXPECT_EQ(static_cast<CTestTreeNod*>(copy)->Value, 3u);
    // The external is not cloned. The copy links the same nod, as the file form would name it by
    // reference.
    EXPECT_EQ(static_cast<CTestTreeNod*>(copy)->Link, external);
    // The clone belongs to no file, and the source keeps its own.
    EXPECT_EQ(copy->Fid, nullptr);
    EXPECT_EQ(tree->Fid, Engine->GetFidByPath(nullptr, TestWide(":user:\\Out\\A\\a.Tree.hvk").GetView(), false));
    // The file in memory that carried the bytes is gone again.
    EXPECT_EQ(Engine->GetMemoryFolder()->Leaves.Count, 0u);
}

// Refusals: each file fails its load, and nothing it built stays (no nod of
// the tests' classes, none attached to the fid).

std::string TreeBodyWithFileRef(u32 fileIndex)
{
    // Value 1, no children, a null link, the given file index and no folder.
    return U32(TreeChunkId) + U32(1) + U32(10) + U32(0) + U32(0xFFFFFFFF) + U32(fileIndex) + Str("") + EndMarker;
}

// A reference table of one use-file record for "x.txt" in folder 1 below the
// anchor (the file's own folder, level 0).
std::string OneFileRefTable(const std::string& folderName, const std::string& fileName, u32 nodeIndex,
                            u32 folderIndex)
{
    // In order: one external, level 0, one folder without sub-folders, then the record: flags 1,
    // the name, the entry, use-file 1 and the folder number. Folder numbers start at 1, so
    // folderIndex 1 means folderName.
    return U32(1) + U32(0) + U32(1) + Str(folderName) + U32(0) + U32(1) + Str(fileName) + U32(nodeIndex) + U32(1) +
           U32(folderIndex);
}

SFileParts TreeParts(const std::string& refTable, const std::string& body)
{
    SFileParts parts;
    parts.ClassId = TreeClassId;
    // The root and one external. Callers with another number of externals set it again.
    parts.NodeCount = 2;
    parts.RefTable = refTable;
    parts.Body = body;
    return parts;
}

TEST_F(SystemArchiveNodTest, BrokenAndCraftedFilesFailTheirLoad)
{
    const std::string leaf = Build(SFileParts());
    const std::string lzoLeaf = [] {
        SFileParts parts;
        parts.Letters = "BUCR";
        parts.Body = LzoBlock(LeafBody(42));
        return Build(parts);
    }();
    struct SCase
    {
        const char* Name;
        std::string Bytes;
    };
    std::vector<SCase> cases;
    // Starts from a valid leaf file and changes the named part, so a refusal can be traced to that
    // change.
    auto with = [](auto change) {
        SFileParts parts;
        change(parts);
        return Build(parts);
    };
    cases.push_back({"version 2", with([](SFileParts& s) { s.Version = 2; })});
    cases.push_back({"version 7", with([](SFileParts& s) { s.Version = 7; })});
    cases.push_back({"bad letter", with([](SFileParts& s) { s.Letters = "BXUR"; })});
    cases.push_back({"header list too long", with([](SFileParts& s) { s.HeaderList = U32(0x200000); })});
    // The length is right, 4 + 8 * 50 = 404 bytes, and the chunks are empty, so the number of
    // chunks is what has to be refused.
    cases.push_back({"50 header chunks", with([](SFileParts& s) {
                         s.HeaderList = U32(4 + 8 * 50) + U32(50);
                         for (u32 i = 0; i < 50; i++)
                             s.HeaderList += U32(0x2D071000 + i) + U32(0);
                     })});
    // The length says 17 bytes, but the count, the entry and its 4-byte payload make 16. One byte
    // is left over.
    cases.push_back({"header list of the wrong size", with([](SFileParts& s) {
                         s.HeaderList = U32(4 + 8 + 5) + U32(1) + U32(0x2D071001) + U32(4) + "abcde";
                     })});
    cases.push_back({"no node", with([](SFileParts& s) { s.NodeCount = 0; })});
    // One more than the 50000 that LimitsAreAcceptedAtTheirBounds loads. The level and the folder
    // count below are likewise one past the 99 and 9999 accepted there.
    cases.push_back({"50001 nodes", with([](SFileParts& s) { s.NodeCount = 50001; })});
    cases.push_back({"50000 externals", with([](SFileParts& s) { s.RefTable = U32(50000); })});
    cases.push_back({"ancestor level 100", with([](SFileParts& s) { s.RefTable = U32(1) + U32(100); })});
    cases.push_back({"10000 folders", with([](SFileParts& s) { s.RefTable = U32(1) + U32(0) + U32(10000); })});
    // Half of the end marker is missing, after the value was read well.
    cases.push_back({"stored body cut short", leaf.substr(0, leaf.size() - 2)});
    cases.push_back({"compressed body cut short", lzoLeaf.substr(0, lzoLeaf.size() - 3)});
    // Keeps the length and both sizes and changes one byte near the end of the packed data.
    cases.push_back({"compressed body broken", [&] {
                         std::string bytes = lzoLeaf;
                         bytes[bytes.size() - 4] ^= 0x5A;
                         return bytes;
                     }()});
    // The child gives an index in range, but its class is not among those registered for these
    // tests.
    cases.push_back({"unknown class in the body", with([](SFileParts& s) {
                         s.ClassId = TreeClassId;
                         s.NodeCount = 2;
                         s.Body = U32(TreeChunkId) + U32(1) + U32(10) + U32(1) + U32(1) + U32(0x2D0FF000) + EndMarker;
                     })});
    // With two nodes the valid indexes are 0 and 1; the child asks for 2.
    cases.push_back({"nod index beyond the table", with([](SFileParts& s) {
                         s.ClassId = TreeClassId;
                         s.NodeCount = 2;
                         s.Body = U32(TreeChunkId) + U32(1) + U32(10) + U32(1) + U32(2) + EndMarker;
                     })});
    // Index 0 is the root, a nod of this file, and no external that could give a fid.
    cases.push_back({"file index that is no file",
                     Build(TreeParts(U32(0), U32(TreeChunkId) + U32(1) + U32(10) + U32(0) + U32(0xFFFFFFFF) + U32(0) +
                                              EndMarker))});
    // Entry 1 is a use-file record, which gives a fid and no nod. The link asks it for a nod.
    cases.push_back({"nod reference to a file entry",
                     Build(TreeParts(OneFileRefTable("D", "x.txt", 1, 1),
                                    U32(TreeChunkId) + U32(1) + U32(10) + U32(0) + U32(1) + U32(1) + Str("") +
                                        EndMarker))});
    // Index 0 is taken by the root, so an external cannot have it.
    cases.push_back({"external node index 0", Build(TreeParts(OneFileRefTable("D", "x.txt", 0, 1),
                                                             TreeBodyWithFileRef(1)))});
    cases.push_back({"external node index beyond the table",
                     Build(TreeParts(OneFileRefTable("D", "x.txt", 2, 1), TreeBodyWithFileRef(1)))});
    // The table lists one folder, so 0 (the anchor) and 1 are valid and 2 is not.
    cases.push_back({"folder number beyond the folders read",
                     Build(TreeParts(OneFileRefTable("D", "x.txt", 1, 2), TreeBodyWithFileRef(1)))});
    cases.push_back({"folder of the running process",
                     Build(TreeParts(U32(1) + U32(0) + U32(0) + U32(1) + Str("x.txt") + U32(1) + U32(1) +
                                        U32(0xFFFFFFFF) + std::string(8, '\x11'),
                                    TreeBodyWithFileRef(1)))});
    cases.push_back({"external of a memory file",
                     Build(TreeParts(U32(1) + U32(0) + U32(0) + U32(8) + U32(1) + U32(1) + U32(0),
                                    TreeBodyWithFileRef(1)))});
    // Names that are not one plain entry of a folder: the parent or the folder itself, a
    // separator, a drive, or dots mixed with control characters. Each is tried both as a file name
    // and as a folder name.
    for (const char* name : {"..", ".", "a\\b", "a/b", "C:", "C:x", "\t..", "\r..", "\n..", ".\t."})
    {
        cases.push_back({"file name", Build(TreeParts(OneFileRefTable("D", name, 1, 1), TreeBodyWithFileRef(1)))});
        cases.push_back({"folder name", Build(TreeParts(OneFileRefTable(name, "x.txt", 1, 1), TreeBodyWithFileRef(1)))});
    }

    // The crafted files differ from this one in one field each.
    WriteNative("User/Bad/control.Tree.hvk",
                Build(TreeParts(OneFileRefTable("D", "x.txt", 1, 1), TreeBodyWithFileRef(1))));
    // Shows that the table and body used above load when nothing is changed, so the refusals do
    // not come from the helpers.
    ASSERT_NE(Load(":user:\\Bad\\control.Tree.hvk"), nullptr);
    // Forgets the folder D and the x.txt entry that the control file brought in, which would blur
    // the checks on the tree below.
    FreshUserTree();

    for (u32 i = 0; i < cases.size(); i++)
    {
        SCOPED_TRACE(std::string(cases[i].Name) + " #" + std::to_string(i));
        // A name of its own per case, so no case meets the fid of an earlier one.
        const std::string file = "b" + std::to_string(i) + ".Leaf.hvk";
        WriteNative("User/Bad/" + file, cases[i].Bytes);
        EXPECT_EQ(Load(":user:\\Bad\\" + file), nullptr);
        CSystemFid* fid = Engine->GetFidByPath(nullptr, TestWide(":user:\\Bad\\" + file).GetView(), false);
        // The fid may stay in the tree after a refusal, but without a nod.
        EXPECT_TRUE(!fid || !fid->Nod);
        EXPECT_EQ(Live, 0);
    }
    // Whatever the root: a cut file under the game data folder fails as well.
    WriteNative("Data/GameData/cut.Leaf.hvk", leaf.substr(0, leaf.size() - 2));
    EXPECT_EQ(Load(":data:\\GameData\\cut.Leaf.hvk"), nullptr);
    EXPECT_EQ(Live, 0);
    // No name read from a file reached outside the folder it was listed in.
    CSystemFids* user = Engine->GetRoot(SystemFidRoot_User);
    ASSERT_NE(user, nullptr);
    // Any folder here besides "Bad" would have been made from a name in one of the files.
    for (const CSystemFids* folder : user->Trees)
        EXPECT_EQ(TestUtf8(static_cast<const CSystemFidsFolder*>(folder)->DirName), "Bad");
    // A folder named ".." taken at its word would have put x.txt here, one level above Bad.
    EXPECT_EQ(Engine->GetFidByPath(nullptr, TestWide(":user:\\x.txt").GetView(), false), nullptr);
}

TEST_F(SystemArchiveNodTest, WrongMagicIsLoggedOnce)
{
    SFileParts parts;
    parts.Magic = "HVX";
    WriteNative("User/Bad/m.Leaf.hvk", Build(parts));
    const std::string before = LogText();
    EXPECT_EQ(Load(":user:\\Bad\\m.Leaf.hvk"), nullptr);
    const std::string added = LogText().substr(before.size());
    EXPECT_EQ(CountOf(added, "[Sys] Wrong .Hvk format : "), 1u);
    EXPECT_NE(added.find(TestUtf8(Path("User\\Bad\\m.Leaf.hvk"))), std::string::npos);
    // One line end in the added text, so the refusal logs no second line of another kind.
    EXPECT_EQ(CountOf(added, "\r\n"), 1u);
}

TEST_F(SystemArchiveNodTest, LimitsAreAcceptedAtTheirBounds)
{
    SFileParts nodes;
    // The largest count accepted. The file still holds one nod: the count bounds the indexes and
    // need not be used up.
    nodes.NodeCount = 50000;
    WriteNative("User/Ok/n.Leaf.hvk", Build(nodes));
    EXPECT_NE(Load(":user:\\Ok\\n.Leaf.hvk"), nullptr);

    // A level that climbs past the top falls back to the root of the tree.
    WriteNative("User/Ok/l.Tree.hvk",
                Build(TreeParts(U32(1) + U32(99) + U32(0) + U32(1) + Str("x.txt") + U32(1) + U32(1) + U32(0),
                               TreeBodyWithFileRef(1))));
    CMwNod* tree = Load(":user:\\Ok\\l.Tree.hvk");
    ASSERT_NE(tree, nullptr);
    // The file lies in Ok, one level below the root. The other 98 steps have nowhere to go, and
    // folder 0, the anchor, becomes the root itself.
    EXPECT_EQ(static_cast<CTestTreeNod*>(tree)->File.Fid,
              Engine->GetFidByPath(nullptr, TestWide(":user:\\x.txt").GetView(), false));

    // Records of one name merge into one folder, whatever their number.
    std::string folders = U32(1) + U32(0) + U32(9999);
    // 9998 records are named "F" and the last is named "f", so the merge must also ignore letter
    // case.
    for (u32 i = 0; i < 9999; i++)
        folders += Str(i == 9998 ? "f" : "F") + U32(0);
    // The file is in folder 9999, the "f" record. The numbers count records, not merged folders,
    // and it still resolves to F.
    folders += U32(1) + Str("x.txt") + U32(1) + U32(1) + U32(9999);
    WriteNative("User/Ok/f.Tree.hvk", Build(TreeParts(folders, TreeBodyWithFileRef(1))));
    tree = Load(":user:\\Ok\\f.Tree.hvk");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(static_cast<CTestTreeNod*>(tree)->File.Fid,
              Engine->GetFidByPath(nullptr, TestWide(":user:\\Ok\\F\\x.txt").GetView(), false));
}

TEST_F(SystemArchiveNodTest, DeepNestingIsRefusedNotFollowedOffTheStack)
{
    // Each tree holds the next as its only child, far deeper than any reader
    // follows.
    constexpr u32 depth = 100000;
    std::string body;
    // Six numbers of four bytes per level, 2.4 million bytes in all, set aside once.
    body.reserve(depth * 24);
    for (u32 i = 0; i < depth; i++)
        body += U32(TreeChunkId) + U32(i) + U32(10) + U32(1) + U32(i + 1) + U32(TreeClassId);
    SFileParts parts = TreeParts(U32(0), body);
    // The largest count accepted, so child indexes up to 49999 are in range and the depth itself
    // is put to the test before an index could be refused.
    parts.NodeCount = 50000;
    WriteNative("User/Bad/deep.Tree.hvk", Build(parts));
    EXPECT_EQ(Load(":user:\\Bad\\deep.Tree.hvk"), nullptr);
    // The nods built on the way down must go as well.
    EXPECT_EQ(Live, 0);
}

TEST_F(SystemArchiveNodTest, ReferencesDroppedWhileLoadingFreeNothingTooEarly)
{
    // The child first counts the root, then its chunk comes again and drops
    // that reference: the root, which nothing else counts yet, must live on.
    auto treeChunk = [](u32 value, const std::string& children) {
        // One tree chunk without the end marker, so that several can follow each other in one nod.
        // The children argument brings its own count and entries.
        return U32(TreeChunkId) + U32(value) + U32(10) + children + U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + Str("");
    };
    // The first chunk has one child, index 0, which is the root. The second has the same id and no
    // children, so reading it empties the list again and lets the root go.
    const std::string child = treeChunk(2, U32(1) + U32(0)) + treeChunk(3, U32(0)) + EndMarker;
    // The root's one child is entry 1, written in place. While it is read the root's count goes
    // from 0 to 1 and back to 0, and that drop must not delete it.
    const std::string body = treeChunk(1, U32(1) + U32(1) + U32(TreeClassId) + child) + EndMarker;
    SFileParts parts = TreeParts(U32(0), body);
    WriteNative("User/In/r.Tree.hvk", Build(parts));
    CMwNod* nod = Load(":user:\\In\\r.Tree.hvk");
    ASSERT_NE(nod, nullptr);
    CTestTreeNod* root = static_cast<CTestTreeNod*>(nod);
    // Nothing refers to the root, and the loader keeps no reference either.
    EXPECT_EQ(root->RefCount, 0u);
    ASSERT_EQ(root->Children.Count, 1u);
    // Value 3 comes from the second chunk, so both were read and the later one counts.
    EXPECT_EQ(static_cast<CTestTreeNod*>(root->Children.Items[0])->Value, 3u);
    EXPECT_EQ(static_cast<CTestTreeNod*>(root->Children.Items[0])->Children.Count, 0u);

    // The same file cut short fails, and what it built goes.
    parts.Body = body.substr(0, body.size() - 2);
    WriteNative("User/In/c.Tree.hvk", Build(parts));
    // Not 0: the tree of the first load is still alive and owned by the fixture.
    const s32 before = Live;
    EXPECT_EQ(Load(":user:\\In\\c.Tree.hvk"), nullptr);
    EXPECT_EQ(Live, before);
}

// Threads.

TEST_F(SystemArchiveNodTest, ALoadOnAnotherThreadLogsTheDangerLineAndLoads)
{
    WriteNative("User/In/w.Leaf.hvk", Build(SFileParts()));
    const std::string before = LogText();
    CMwNod* nod = nullptr;
    bool loaded = false;
    std::thread worker([&] {
        // Begin and End enclose the load, which gives this thread the engine's own per-thread
        // state while it runs.
        ClassicThread_Begin("Loader", ClassicThreadSettings{0, 0, 0});
        loaded = CSystemArchiveNod::LoadFromFileName(TestWide(":user:\\In\\w.Leaf.hvk").GetView(), &nod, nullptr,
                                                     SystemLoadMode_Full);
        ClassicThread_End();
    });
    // Joined before loaded and nod are read, so the two threads do not touch them at the same
    // time.
    worker.join();
    ASSERT_TRUE(loaded);
    // The nod goes into Owned from the test's thread, as the vector has no lock.
    Own(nod);
    EXPECT_EQ(static_cast<CTestLeafNod*>(nod)->Value, 42u);
    const std::string added = LogText().substr(before.size());
    EXPECT_EQ(CountOf(added, "[Sys] Danger: CSystemArchiveNod::DoLoadFromFid(Hvk) called outside MainThread for "
                             "\"w.Leaf.hvk\"\r\n"),
              1u);
}

// The loader with a report.

TEST_F(SystemArchiveNodTest, LoadWithReportChecksTheDependenciesFirst)
{
    // No Own for the leaf or the tree: the tree holds the leaf, and both are deleted below, before
    // the load.
    CTestLeafNod* leaf = new CTestLeafNod();
    leaf->Value = 7;
    CSystemFid* leafFid = Fid(":data:\\GameData\\Parts\\Leaf.hvk");
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(leafFid, leaf, 8, false));
    CTestTreeNod* tree = new CTestTreeNod();
    MwNod_SetRef(tree->Link, leaf);
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":data:\\GameData\\Tree.hvk"), tree, 8, false));
    // Detached first, so the fid does not keep naming a deleted nod. The load then has to read the
    // file.
    Engine->DetachNodFromItsFid(tree);
    tree->Delete(1); // takes the leaf along

    // A reference to this thread's line buffer, not a copy, so the checks below see what the
    // loader appends.
    CFastString& pending = ClassicThreadContext_Get()->Info->Line;
    pending.Clear();
    CMwNod* nod = nullptr;
    // The name has no root: it is looked up under the game data folder, where the tree was saved.
    ASSERT_TRUE(SystemArchiveNod_LoadWithReport(TestWide("Tree.hvk").GetView(), &nod, TreeClassId));
    Own(nod);
    ASSERT_NE(static_cast<CTestTreeNod*>(nod)->Link, nullptr);
    EXPECT_EQ(static_cast<CTestLeafNod*>(static_cast<CTestTreeNod*>(nod)->Link)->Value, 7u);
    EXPECT_EQ(pending.GetLength(), 0u) << pending.GetText();
    // Used here to delete the loaded tree. It renews the ":user:" root alone, so leafFid under
    // ":data:" can still be asked for its name below.
    FreshUserTree();

    // Tree.hvk stays and still names the leaf, so the missing file shows up as a dependency.
    ASSERT_TRUE(std::filesystem::remove(NativePath("Data/GameData/Parts/Leaf.hvk")));
    CFastStringInt leafName;
    leafFid->GetFullName(leafName, true, true);
    // Built from the fid's full name, so the expected line does not depend on where the test
    // folder lies.
    CFastString expected("file not found : ");
    expected.AppendStringInt(leafName);
    expected.Append("\r\n");
    nod = nullptr;
    EXPECT_FALSE(SystemArchiveNod_LoadWithReport(TestWide("Tree.hvk").GetView(), &nod, TreeClassId));
    EXPECT_EQ(nod, nullptr);
    EXPECT_EQ(std::string(pending.GetText(), pending.GetLength()),
              std::string(expected.GetText(), expected.GetLength()))
        << "one line for the missing file, and no load";
    // The buffer belongs to the thread and outlives the test, so the line is taken out again.
    pending.Clear();
}

} // namespace

// Folder records of the reference table, written by hand.

namespace
{

// Paths on disk are written with "/", fid paths with "\". The cases hold the first form and get
// the second from here.
std::string Backslashed(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// A tree with a link to the nod of "b.Leaf.hvk" (entry 1) and a reference to
// the file "c.txt" (entry 2), in the given folders below ":user:\".
struct SExternalsCase
{
    // RefTable serves twice: as the bytes the writer must make, and as the file that is read back.
    const char* What;
    std::string TreeFolder;
    std::string LinkFolder;
    std::string FileFolder;
    std::string RefTable;
};

std::string TwoExternalsBody()
{
    // Value 0, no children, link entry 1, file entry 2 and no folder.
    return U32(TreeChunkId) + U32(0) + U32(10) + U32(0) + U32(1) + U32(2) + Str("") + EndMarker;
}

std::string LeafFile(u32 value)
{
    SFileParts parts;
    parts.Body = LeafBody(value);
    return Build(parts);
}

} // namespace

TEST_F(SystemArchiveNodTest, FolderRecordsAreSortedNestedAndNumberedDepthFirst)
{
    // A table gives the number of externals, the level, the folder records and then the externals.
    // In "sorted" the level is 1, since the tree's folder and the other two are siblings in Sort.
    // The numbers are a 1, B 2 and Z 3, so b.Leaf.hvk is in folder 1 and c.txt in folder 2.
    const SExternalsCase cases[] = {
        // Met in the order Z (the tree's own), a, B; written sorted without
        // regard to letter case.
        {"sorted", "Sort/Z", "Sort/a", "Sort/B",
         U32(2) + U32(1) + U32(3) + Str("a") + U32(0) + Str("B") + U32(0) + Str("Z") + U32(0) + U32(1) +
             Str("b.Leaf.hvk") + U32(1) + U32(0) + U32(1) + U32(1) + Str("c.txt") + U32(2) + U32(1) + U32(2)},
        // A{A1}, B: a folder before its sub-folders, A 1, A1 2, B 3.
        {"nested", "Nest/B", "Nest/A/A1", "Nest/B",
         U32(2) + U32(1) + U32(2) + Str("A") + U32(1) + Str("A1") + U32(0) + Str("B") + U32(0) + U32(1) +
             Str("b.Leaf.hvk") + U32(1) + U32(0) + U32(2) + U32(1) + Str("c.txt") + U32(2) + U32(1) + U32(3)},
        // The tree's own folder is the anchor (level 0); a file in it has
        // folder number 0.
        {"anchor", "Anchor", "Anchor/S", "Anchor",
         U32(2) + U32(0) + U32(1) + Str("S") + U32(0) + U32(1) + Str("b.Leaf.hvk") + U32(1) + U32(0) + U32(1) +
             U32(1) + Str("c.txt") + U32(2) + U32(1) + U32(0)},
    };
    for (const SExternalsCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        SFileParts parts = TreeParts(c.RefTable, TwoExternalsBody());
        parts.Letters = "BUUE";
        // TreeParts counts one external and there are two here. The letter is set above because a
        // save in mode 0 writes E.
        parts.NodeCount = 3;
        const std::string golden = Build(parts);
        const std::string treePath = c.TreeFolder + "/t.Tree.hvk";
        const std::string linkPath = c.LinkFolder + "/b.Leaf.hvk";
        const std::string filePath = c.FileFolder + "/c.txt";

        CTestLeafNod* external = new CTestLeafNod();
        external->Value = 9;
        // The leaf gets its file first, so the tree writes it as an external and not into its own
        // body.
        ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\" + Backslashed(linkPath)), external, 0, false));
        CTestTreeNod* tree = Own(new CTestTreeNod());
        MwNod_SetRef(tree->Link, external);
        tree->File.SetFid(Fid(":user:\\" + Backslashed(filePath)));
        ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\" + Backslashed(treePath)), tree, 0, false));
        EXPECT_EQ(ReadNative("User/" + treePath), golden);

        // The hand-written bytes, read in a tree that knows nothing of the files.
        FreshUserTree();
        WriteNative("User/" + treePath, golden);
        // Written again with the letter R that LeafFile uses; the reader takes both letters.
        WriteNative("User/" + linkPath, LeafFile(9));
        CMwNod* nod = Load(":user:\\" + Backslashed(treePath));
        ASSERT_NE(nod, nullptr);
        CTestTreeNod* loaded = static_cast<CTestTreeNod*>(nod);
        ASSERT_NE(loaded->Link, nullptr);
        ASSERT_TRUE(loaded->Link->IsA(LeafClassId));
        EXPECT_EQ(static_cast<CTestLeafNod*>(loaded->Link)->Value, 9u);
        EXPECT_EQ(loaded->Link->Fid,
                  Engine->GetFidByPath(nullptr, TestWide(":user:\\" + Backslashed(linkPath)).GetView(), false));
        ASSERT_NE(loaded->File.Fid, nullptr);
        EXPECT_EQ(loaded->File.Fid,
                  Engine->GetFidByPath(nullptr, TestWide(":user:\\" + Backslashed(filePath)).GetView(), false));
        // Leaves the next case without the nods, fids and folders of this one.
        FreshUserTree();
    }
}

TEST_F(SystemArchiveNodTest, TheUseFileWordIsReadFromVersionFiveOn)
{
    struct SCase
    {
        u16 Version;
        std::string Letters;
        u32 UseFile; // 0: the link takes the nod; 1: the file reference takes the fid
    };
    // Versions 3 and 4 have no such word, so their external is a nod. Version 5 is tried with both
    // values.
    const SCase cases[] = {{3, "BUU", 0}, {4, "BUUR", 0}, {5, "BUUE", 0}, {5, "BUUE", 1}};
    WriteNative("User/Ver/D/b.Leaf.hvk", LeafFile(9));
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.Version) + " use-file " + std::to_string(c.UseFile));
        // Left out entirely below version 5. A reader that expected it there would take the folder
        // number for it and run out of step.
        const std::string useFileWord = c.Version >= 5 ? U32(c.UseFile) : "";
        // The external goes to either the link or the file, and the other is null, in line with
        // what the use-file word says.
        const u32 link = c.UseFile ? 0xFFFFFFFF : 1;
        const u32 file = c.UseFile ? 1 : 0xFFFFFFFF;
        SFileParts parts =
            TreeParts(U32(1) + U32(0) + U32(1) + Str("D") + U32(0) + U32(1) + Str("b.Leaf.hvk") + U32(1) +
                          useFileWord + U32(1),
                      U32(TreeChunkId) + U32(c.Version) + U32(10) + U32(0) + U32(link) + U32(file) + Str("") +
                          EndMarker);
        parts.Version = c.Version;
        parts.Letters = c.Letters;
        const std::string name = "v" + std::to_string(c.Version) + "u" + std::to_string(c.UseFile) + ".Tree.hvk";
        WriteNative("User/Ver/" + name, Build(parts));
        CMwNod* nod = Load(":user:\\Ver\\" + name);
        ASSERT_NE(nod, nullptr);
        CTestTreeNod* loaded = static_cast<CTestTreeNod*>(nod);
        // The version doubles as the tree's value, so a table read one word too far or too short
        // would show here too.
        EXPECT_EQ(loaded->Value, u32(c.Version));
        CSystemFid* leafFid = Engine->GetFidByPath(nullptr, TestWide(":user:\\Ver\\D\\b.Leaf.hvk").GetView(), false);
        ASSERT_NE(leafFid, nullptr);
        if (c.UseFile)
        {
            EXPECT_EQ(loaded->Link, nullptr);
            EXPECT_EQ(loaded->File.Fid, leafFid);
        }
        else
        {
            ASSERT_NE(loaded->Link, nullptr);
            ASSERT_TRUE(loaded->Link->IsA(LeafClassId));
            EXPECT_EQ(static_cast<CTestLeafNod*>(loaded->Link)->Value, 9u);
            EXPECT_EQ(loaded->Link->Fid, leafFid);
            EXPECT_EQ(loaded->File.Fid, nullptr);
        }
        // All cases name the same leaf file. Its nod has to go, so that the next case loads it for
        // itself.
        FreshUserTree();
    }
}

TEST_F(SystemArchiveNodTest, ResourceExternalsAreNamedByIndexWithoutAFolder)
{
    // Resource number 2, the index that stands in the records below in place of a file name.
    CSystemFid* resource = Engine->GetResourceFid(SystemEngine_ResourceCodeBit | 2);
    ASSERT_NE(resource, nullptr);

    // Written: flags 5 (a disk file named by a number), the index, the entry,
    // use-file; no folder word. The tree's own folder is the anchor.
    CTestTreeNod* tree = Own(new CTestTreeNod());
    tree->Value = 1;
    tree->File.SetFid(resource);
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Res\\w.Tree.hvk"), tree, 0, false));
    SFileParts written =
        TreeParts(U32(1) + U32(0) + U32(0) + U32(5) + U32(2) + U32(1) + U32(1), TreeBodyWithFileRef(1));
    written.Letters = "BUUE";
    EXPECT_EQ(ReadNative("User/Res/w.Tree.hvk"), Build(written));

    // Read: the resource record, then a disk record that starts right after
    // its use-file word.
    WriteNative("User/Res/D/b.Leaf.hvk", LeafFile(9));
    // Two externals, level 0 and the folder D. The resource record is flags 5, index 2, entry 2,
    // use-file 1. The disk record follows at once: flags 1, the name, entry 1, use-file 0, folder
    // 1. A folder word read for the resource would swallow the next record's flags.
    SFileParts parts = TreeParts(U32(2) + U32(0) + U32(1) + Str("D") + U32(0) + U32(5) + U32(2) + U32(2) + U32(1) +
                                     U32(1) + Str("b.Leaf.hvk") + U32(1) + U32(0) + U32(1),
                                 TwoExternalsBody());
    parts.NodeCount = 3;
    WriteNative("User/Res/r.Tree.hvk", Build(parts));
    CMwNod* nod = Load(":user:\\Res\\r.Tree.hvk");
    ASSERT_NE(nod, nullptr);
    CTestTreeNod* loaded = static_cast<CTestTreeNod*>(nod);
    EXPECT_EQ(loaded->File.Fid, resource);
    ASSERT_NE(loaded->Link, nullptr);
    ASSERT_TRUE(loaded->Link->IsA(LeafClassId));
    EXPECT_EQ(static_cast<CTestLeafNod*>(loaded->Link)->Value, 9u);
}

// The load road's hooks and what a failed load leaves.

namespace
{

// A tree linking the nod of "B/b.Leaf.hvk" (entry 1), beside the tree's
// folder (anchor one level up); body as given.
std::string TreeLinkingLeafB(const std::string& body)
{
    // One external, level 1, the folder B, and the leaf as entry 1 with use-file 0 in folder 1.
    // The tree must lie in a folder beside B, such as Ext/A.
    SFileParts parts = TreeParts(U32(1) + U32(1) + U32(1) + Str("B") + U32(0) + U32(1) + Str("b.Leaf.hvk") + U32(1) +
                                     U32(0) + U32(1),
                                 body);
    return Build(parts);
}

// Value 0, no children, the link to entry 1 and no file.
const std::string LinkBody = U32(TreeChunkId) + U32(0) + U32(10) + U32(0) + U32(1) + U32(0xFFFFFFFF) + Str("") + EndMarker;

// A global, because the hook is a plain function and takes no argument to carry a counter.
u32 CallerHookCalls = 0;
u32 CallerHook()
{
    CallerHookCalls++;
    return 0;
}

SSystemArchiveNodXmlHooks SavedXmlHooks;

// Ignores the fid, so the document's text does not matter. The wrapper is handed over with no
// reference taken.
bool LoadWrapper(CSystemFid*, CMwNod** out)
{
    *out = new CTestWrapperNod();
    return true;
}

} // namespace

TEST_F(SystemArchiveNodTest, AFailedLoadReleasesTheExternalsItLoaded)
{
    WriteNative("User/Ext/B/b.Leaf.hvk", LeafFile(9));
    // The second external's file is missing: the first one was loaded by then.
    SFileParts parts = TreeParts(U32(2) + U32(1) + U32(1) + Str("B") + U32(0) + U32(1) + Str("b.Leaf.hvk") + U32(1) +
                                     U32(0) + U32(1) + U32(1) + Str("c.Leaf.hvk") + U32(2) + U32(0) + U32(1),
                                 LinkBody);
    parts.NodeCount = 3;
    WriteNative("User/Ext/A/missing.Tree.hvk", Build(parts));
    // Here the external is fine and the tree's own body is cut, so the failure comes after all
    // externals were loaded.
    WriteNative("User/Ext/A/cut.Tree.hvk", TreeLinkingLeafB(LinkBody.substr(0, LinkBody.size() - 2)));
    for (const char* name : {"missing", "cut"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Load(":user:\\Ext\\A\\" + std::string(name) + ".Tree.hvk"), nullptr);
        // Nothing but the failed load held the leaf, so it has to go with it.
        EXPECT_EQ(Live, 0) << "the external leaf stayed alive";
        CSystemFid* leafFid =
            Engine->GetFidByPath(nullptr, TestWide(":user:\\Ext\\B\\b.Leaf.hvk").GetView(), false);
        EXPECT_TRUE(!leafFid || !leafFid->Nod);
    }

    // A whole tree takes its external along when it goes.
    WriteNative("User/Ext/A/whole.Tree.hvk", TreeLinkingLeafB(LinkBody));
    CMwNod* tree = Load(":user:\\Ext\\A\\whole.Tree.hvk");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(static_cast<CTestTreeNod*>(tree)->Link, nullptr);
    // The tree and its external leaf.
    EXPECT_EQ(Live, 2);
    SystemArchiveNod_DetachNod(tree);
    // Deleting the tree releases its link, the leaf's one reference, so both go. Load had listed
    // the tree in Owned; TearDown finds it no longer valid and passes over it.
    tree->Delete(1);
    EXPECT_EQ(Live, 0);
}

TEST_F(SystemArchiveNodTest, AnExternalNoReferenceTookIsReleasedAfterAWholeLoad)
{
    // The table names b.Leaf.hvk, which is loaded; the body's link is null.
    WriteNative("User/Ext/B/b.Leaf.hvk", LeafFile(9));
    // The same body as LinkBody but for the link, which is null.
    const std::string unlinked =
        U32(TreeChunkId) + U32(0) + U32(10) + U32(0) + U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + Str("") + EndMarker;
    WriteNative("User/Ext/A/unlinked.Tree.hvk", TreeLinkingLeafB(unlinked));
    CMwNod* tree = Load(":user:\\Ext\\A\\unlinked.Tree.hvk");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(static_cast<CTestTreeNod*>(tree)->Link, nullptr);
    // Only the tree is left. The load held the leaf while reading and has to drop it at the end,
    // as nothing in the body took it.
    EXPECT_EQ(Live, 1) << "the external leaf stayed alive without an owner";
    CSystemFid* leafFid = Engine->GetFidByPath(nullptr, TestWide(":user:\\Ext\\B\\b.Leaf.hvk").GetView(), false);
    EXPECT_TRUE(!leafFid || !leafFid->Nod);
    SystemArchiveNod_DetachNod(tree);
    tree->Delete(1);
    EXPECT_EQ(Live, 0);
}

TEST_F(SystemArchiveNodTest, ACallersReadFailureHookStaysAndTheLoadStillFails)
{
    const std::string leaf = LeafFile(42);
    WriteNative("User/Hook/cut.Leaf.hvk", leaf.substr(0, leaf.size() - 2));
    CallerHookCalls = 0;
    ClassicArchive_SetReadFailureHook(&CallerHook);
    EXPECT_EQ(Load(":user:\\Hook\\cut.Leaf.hvk"), nullptr);
    // The load must notice the failure by itself and still let the caller's hook run.
    EXPECT_GT(CallerHookCalls, 0u) << "the load replaced the caller's hook";
    EXPECT_EQ(ClassicArchive_GetReadFailureHook(), &CallerHook);
    // The hook is global, so it is taken out before other tests read archives.
    ClassicArchive_SetReadFailureHook(nullptr);
    EXPECT_EQ(Live, 0);
}

TEST_F(SystemArchiveNodTest, AWrapperDocumentLoadsAsTheNodItWraps)
{
    SavedXmlHooks = SystemArchiveNod_GetXmlHooks();
    // A copy with one function replaced, so the other hooks stay as they were.
    SSystemArchiveNodXmlHooks hooks = SavedXmlHooks;
    hooks.Load = &LoadWrapper;
    SystemArchiveNod_SetXmlHooks(hooks);
    WriteNative("User/Wrapped.hvk.xml", "<CTestWrapperNod/>");
    CMwNod* nod = Load(":user:\\Wrapped.hvk.xml");
    // Put back before the first ASSERT: a failing ASSERT leaves the test at once and would leave
    // LoadWrapper in place for the tests after it.
    SystemArchiveNod_SetXmlHooks(SavedXmlHooks);
    ASSERT_NE(nod, nullptr);
    ASSERT_TRUE(nod->IsA(LeafClassId));
    EXPECT_EQ(static_cast<CTestLeafNod*>(nod)->Value, 77u);
    // The reference that TakeWrappedNod added was given up without deleting the leaf.
    EXPECT_EQ(nod->RefCount, 0u);
    // The leaf takes the wrapper's place at the document's fid.
    EXPECT_EQ(nod->Fid, Engine->GetFidByPath(nullptr, TestWide(":user:\\Wrapped.hvk.xml").GetView(), false));
    EXPECT_EQ(Live, 1) << "the wrapper stayed";
}

TEST_F(SystemArchiveNodTest, AFileNodsFallbackContentKeepsItAfterAFailedImport)
{
    // Gives ".tfn" names the class of CTestFileNod, whose import fails.
    ASSERT_TRUE(PlugFile_RegisterFileClass(".tfn", SystemObjectFile_PlugFileClassId));
    WriteNative("User/Media/a.tfn", "not what the class reads");
    WriteNative("User/Media/b.tfn", "not what the class reads");
    EXPECT_EQ(Load(":user:\\Media\\a.tfn"), nullptr);
    EXPECT_EQ(Live, 0);

    // Accepts any nod as having content, so the failed import no longer costs the nod its life.
    PlugFile_SetFallbackFunction([](CMwNod*) { return true; });
    // A second file, so this load starts from a fid that the failed one did not touch.
    CMwNod* nod = Load(":user:\\Media\\b.tfn");
    // The function and the class table are global. Both are reset before the ASSERT that could
    // leave the test early.
    PlugFile_SetFallbackFunction(nullptr);
    PlugFile_ClearFileClasses();
    ASSERT_NE(nod, nullptr);
    EXPECT_TRUE(nod->IsA(SystemObjectFile_PlugFileClassId));
    EXPECT_EQ(nod->Fid, Engine->GetFidByPath(nullptr, TestWide(":user:\\Media\\b.tfn").GetView(), false));
}

TEST_F(SystemArchiveNodTest, ADamagedNumberOfTheTextFormFailsTheLoad)
{
    // A whole text file in which just the leaf's value varies. The value goes in as written, so it
    // need not be a number.
    auto leafWith = [](const std::string& value) {
        return "HVK" + std::string("\x06\x00", 2) + "TUUE" + "2d071000\r\n0\r\n1\r\n0\r\n" + "2d071001\r\n" + value +
               "\r\nfacade01\r\n";
    };
    // The largest 32-bit value, with blanks around it: both are accepted.
    WriteNative("User/Text/good.Leaf.hvk", leafWith(" 4294967295 "));
    CMwNod* good = Load(":user:\\Text\\good.Leaf.hvk");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(static_cast<CTestLeafNod*>(good)->Value, 4294967295u);
    // No digits, an empty line, a sign, one more than the largest value, far more than it, digits
    // with letters after them, and a hex prefix.
    const char* const damaged[] = {"abc", "", "-1", "4294967296", "99999999999999999999", "12abc", "0x10"};
    for (u32 i = 0; i < std::size(damaged); i++)
    {
        SCOPED_TRACE(damaged[i]);
        const std::string name = "d" + std::to_string(i) + ".Leaf.hvk";
        WriteNative("User/Text/" + name, leafWith(damaged[i]));
        EXPECT_EQ(Load(":user:\\Text\\" + name), nullptr);
        // The good leaf is still loaded and counts as 1; the damaged file must add nothing.
        EXPECT_EQ(Live, 1);
    }
    // A damaged count in the header fails as well.
    WriteNative("User/Text/count.Leaf.hvk", "HVK" + std::string("\x06\x00", 2) + "TUUE" + "2d071000\r\n0\r\n1x\r\n0\r\n" +
                                                "2d071001\r\n1\r\nfacade01\r\n");
    EXPECT_EQ(Load(":user:\\Text\\count.Leaf.hvk"), nullptr);
}

TEST_F(SystemArchiveNodTest, ASaveInsideASaveNumbersBothTablesRight)
{
    // Two trees sharing a leaf, each naming it twice; the first tree's saving
    // leaf saves the second tree while the first is being written.
    CTestLeafNod* shared = new CTestLeafNod();
    shared->Value = 5;
    // The children are shared, then extra if there is one, then shared again. Each entry takes its
    // own reference, so shared lives as long as one of the trees does.
    auto makeTree = [&](u32 value, CMwNod* extra) {
        CTestTreeNod* tree = Own(new CTestTreeNod());
        tree->Value = value;
        MwNodBuffer_AddNod(tree->Children, shared);
        if (extra)
            MwNodBuffer_AddNod(tree->Children, extra);
        MwNodBuffer_AddNod(tree->Children, shared);
        return tree;
    };
    // In the inner tree the shared leaf has another index than in the outer.
    CTestTreeNod* inner = makeTree(2, nullptr);
    CTestLeafNod* first = new CTestLeafNod();
    // Swaps the inner tree's first child by hand: one reference for the slot's new nod, and the
    // old nod's reference released. The second slot still holds shared, so it survives the
    // release.
    first->AddRef();
    inner->Children.Items[0]->Release();
    inner->Children.Items[0] = first;
    CTestSavingLeafNod* saving = new CTestSavingLeafNod();
    // The outer tree numbers shared 1 and saving 2, while the inner one numbers first 1 and shared
    // 2. An index kept on the nod and not per save would therefore come out wrong in one of the
    // files.
    CTestTreeNod* outer = makeTree(1, saving);

    // InnerFid is still null, so these two saves do not nest. Their bytes are the measure for the
    // nested ones.
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Nest\\alone.Tree.hvk"), outer, 0, false));
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Nest\\inner-alone.Tree.hvk"), inner, 0, false));
    saving->InnerFid = Fid(":user:\\Nest\\inner.Tree.hvk");
    saving->Inner = inner;
    // Halfway through this save the saving leaf writes the inner tree, after shared got its index
    // in the outer table and before it is named the second time.
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Nest\\nested.Tree.hvk"), outer, 0, false));
    EXPECT_TRUE(saving->InnerSaved);
    // From here on a save of the outer tree no longer starts the inner one.
    saving->InnerFid = nullptr;
    EXPECT_EQ(ReadNative("User/Nest/nested.Tree.hvk"), ReadNative("User/Nest/alone.Tree.hvk"));
    EXPECT_EQ(ReadNative("User/Nest/inner.Tree.hvk"), ReadNative("User/Nest/inner-alone.Tree.hvk"));
    // Read back, the shared leaf is one nod named twice.
    FreshUserTree();
    CMwNod* nod = Load(":user:\\Nest\\nested.Tree.hvk");
    ASSERT_NE(nod, nullptr);
    const CTestTreeNod* loaded = static_cast<const CTestTreeNod*>(nod);
    ASSERT_EQ(loaded->Children.Count, 3u);
    EXPECT_EQ(loaded->Children.Items[0], loaded->Children.Items[2]);
    // The middle child is the saving leaf, a nod of its own and not another reference to the
    // shared one.
    EXPECT_NE(loaded->Children.Items[0], loaded->Children.Items[1]);
}
