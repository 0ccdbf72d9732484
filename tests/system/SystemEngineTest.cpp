// The System engine object: its start with the engine main, the five roots and
// the splitting of root paths, lookups and creation by path, the links between
// nods and fids, the resource table, canonical fids, memory fids, fid hooks,
// error reports, and the seams of the Plug engine and of parametrization.
#include "SystemEngine.h"

#include "ChildProcessTestSupport.h"
#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "FastMsgArgs.h"
#include "IClassicLog.h"
#include "MwClassInfo.h"
#include "MwMemberInfo.h"
#include "PlugSeams.h"
#include "StreamBuf.h"
#include "SystemEngineFixture.h"
#include "SystemFidFile.h"
#include "SystemFidLoaderMem.h"
#include "SystemFidMemory.h"
#include "SystemFids.h"
#include "SystemFidsDrive.h"
#include "SystemMemoryMonitor.h"
#include "SystemNodWrapper.h"
#include "SystemParametrization.h"
#include "SystemParametrizationStack.h"
#include "SystemUsers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

// A plain nod class of the tests, and a stand-in for a Plug image-file class
// with a subclass (the non-parametrized list names base classes).
class CTestEngineNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestEngineNod, CMwNod)
public:
    CTestEngineNod() = default;
};
class CTestFileImg : public CMwNod
{
    MW_DECLARE_CLASS(CTestFileImg, CMwNod)
public:
    CTestFileImg() = default;
};
class CTestFileTga : public CTestFileImg
{
    MW_DECLARE_CLASS(CTestFileTga, CTestFileImg)
public:
    CTestFileTga() = default;
};
// A subclass of the engine's wrapper, so that the wrapped-class lookup has an ancestor to climb
// to.
class CTestBitmapWrapper : public CSystemNodWrapper
{
    MW_DECLARE_CLASS(CTestBitmapWrapper, CSystemNodWrapper)
public:
    CTestBitmapWrapper() = default;
};

MW_DEFINE_CLASS(CTestEngineNod, 0x2D051000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestEngineNod);
// The two image classes take ids with the Plug engine's byte 0x09, because the non-parametrized
// list is made of fixed ids. The subclass relation of 0x09026000 to 0x09025000 comes from these
// registrations.
MW_DEFINE_CLASS(CTestFileImg, 0x09025000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestFileImg);
MW_DEFINE_CLASS(CTestFileTga, 0x09026000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestFileTga);
MW_DEFINE_CLASS(CTestBitmapWrapper, 0x2D052000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestBitmapWrapper);

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemEngineEnvironment(
    {&CTestEngineNod::ClassInfo, &CTestFileImg::ClassInfo, &CTestFileTga::ClassInfo, &CTestBitmapWrapper::ClassInfo}));

// The result is a temporary. A view taken from it holds until the end of the full expression,
// which is why the tests call GetView inside the argument list and keep a named string when they
// need the view for longer.
CFastStringInt W(const std::string& text)
{
    return TestWide(text);
}

// A fid may have no name, and the placeholder turns that null into a readable failure.
std::string FileName(const CSystemFid* fid)
{
    const CFastStringInt* name = CSystemFid_GetFileName(fid);
    return name ? TestUtf8(*name) : std::string("<no name>");
}

// Gives the virtual name, which starts with the root's name as in ":temp:\Fake\Thing.hvk", so
// expected texts do not depend on where the test folder lies.
std::string FullName(const CSystemFid* fid)
{
    CFastStringInt name;
    fid->GetFullName(name, true, true);
    return TestUtf8(name);
}

class CReportListener : public ISystemErrorReportListener
{
public:
    // The text comes with its length and is copied at once, so the list stays valid after the
    // call.
    void OnErrorReport(const char* text, u32 length) override { Reports.emplace_back(text, length); }
    std::vector<std::string> Reports;
};

class CTextSink : public IClassicLog
{
public:
    void Write(const char* text, u32 len) override { Text.append(text, len); }
    std::string Text;
};

using SystemEngineTest = SystemEngineFixture;

} // namespace

TEST_F(SystemEngineTest, StartsWithTheTempDriveAndItsMemoryFolder)
{
    EXPECT_EQ(SystemEngine_Get(), Engine);
    EXPECT_EQ(Engine->GetClassId(), SystemClassId_Engine);
    EXPECT_EQ(Main->GetEngine(MwEngineId_System), Engine);
    // Temp has the last index, so the loop covers the four roots that SetDiskRoots fills in later.
    for (u32 i = 0; i < SystemFidRoot_Temp; i++)
        EXPECT_EQ(RootOf(i), nullptr) << "root " << i << " is set by the game folders' start-up";

    CSystemFids* temp = RootOf(SystemFidRoot_Temp);
    ASSERT_NE(temp, nullptr);
    EXPECT_TRUE(temp->IsA(SystemClassId_FidsDrive));
    // The temp drive has a placeholder where a disk drive has its path. Fids below it are not
    // files on disk.
    EXPECT_EQ(TestUtf8(static_cast<CSystemFidsDrive*>(temp)->DirName), "<fake>");
    CSystemFids* memory = Engine->GetMemoryFolder();
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->Parent, temp);
    EXPECT_EQ(TestUtf8(static_cast<CSystemFidsFolder*>(memory)->DirName), "MemoryTemp");
    EXPECT_NE(Engine->MemoryMonitor, nullptr);
    EXPECT_TRUE(Engine->SynchUpdateCall);
    // This hook is what clears a fid's link when its nod is destroyed.
    EXPECT_EQ(CMwNod_GetDestroyHookOwner(), Engine);

    // Called by hand, this ends the memory monitor and the per-frame call while the engine object
    // lives on. The fixture still shuts it down afterwards.
    Engine->OnEngineRemoved();
    EXPECT_EQ(Engine->MemoryMonitor, nullptr);
    EXPECT_FALSE(Engine->SynchUpdateCall);
}

TEST_F(SystemEngineTest, ASecondEngineLeavesTheFirstOnesGlobals)
{
    SetDiskRoots();
    // Creation by class id makes a second engine without the engine main. It must not take over
    // the globals, and its deletion must not clear them.
    CMwNod* second = CMwNod_CreateByClassId(SystemClassId_Engine);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SystemEngine_Get(), Engine);
    second->Delete(1);
    EXPECT_EQ(SystemEngine_Get(), Engine);
    EXPECT_NE(SystemUserMgr_Get(), nullptr);
    EXPECT_EQ(CMwNod_GetDestroyHookOwner(), Engine);
    CFastStringInt full;
    // A drive asks the global engine for its root name. The expected name shows that this engine
    // still knows the folder as its user root.
    RootOf(SystemFidRoot_User)->GetFullName(full, true);
    EXPECT_EQ(TestUtf8(full), ":user:\\") << "the folders still ask the first engine";
}

TEST_F(SystemEngineTest, RootNamesOfRootsSubFoldersAndNull)
{
    SetDiskRoots();
    // The names stand in the order of the root indices, since the loop uses one index for both.
    const char* names[] = {":resource:\\", ":shared:\\", ":user:\\", ":data:\\", ":temp:\\"};
    for (u32 i = 0; i < SystemFidRoot_Count; i++)
    {
        EXPECT_STREQ(Engine->GetRootName(RootOf(i)), names[i]);
        CFastStringInt full;
        RootOf(i)->GetFullName(full, true);
        EXPECT_EQ(TestUtf8(full), names[i]) << "a drive's virtual full name is its root name";
    }
    EXPECT_STREQ(Engine->GetRootName(nullptr), ":null:\\");
    CSystemFids* sub = Engine->CreateFolderByPath(nullptr, W(":user:\\Work\\").GetView());
    ASSERT_NE(sub, nullptr);
    // The name belongs to the root folder itself. A sub-folder gets the unknown name even though
    // it lies inside a root.
    EXPECT_STREQ(Engine->GetRootName(sub), ":???:\\");
    // A drive that is in none of the engine's root slots counts as unknown too.
    CSystemFidsDrive stray;
    EXPECT_STREQ(Engine->GetRootName(&stray), ":???:\\");
}

TEST_F(SystemEngineTest, SplitsRootPaths)
{
    SetDiskRoots();
    struct SCase
    {
        std::string Path; // "@" stands for the test folder's disk path
        s32 Root;         // -1: no root
        std::string Rest;
    };
    // Names and disk paths match without regard to case, a slash becomes a backslash, and ".." is
    // resolved before the rest is returned. The root must be followed by its backslash: ":user:"
    // and the bare disk path of User fail, while ":user:\" gives an empty rest. ":users:" shows
    // that a longer name is no match, and the row with 300 letters that an overlong path is
    // refused.
    const SCase cases[] = {
        {":user:\\Work\\a.fbx", SystemFidRoot_User, "Work\\a.fbx"},
        {":USER:\\x", SystemFidRoot_User, "x"},
        {":resource:\\Media\\Font\\Arial.Font.hvk", SystemFidRoot_Resource, "Media\\Font\\Arial.Font.hvk"},
        {":shared:\\a/b\\c.txt", SystemFidRoot_Shared, "a\\b\\c.txt"},
        {":data:\\x\\..\\y.txt", SystemFidRoot_Data, "y.txt"},
        {":temp:\\Fake\\n", SystemFidRoot_Temp, "Fake\\n"},
        {":user:\\", SystemFidRoot_User, ""},
        {"@Resource\\Media\\a.txt", SystemFidRoot_Resource, "Media\\a.txt"},
        {"@User\\Work\\b.fbx", SystemFidRoot_User, "Work\\b.fbx"},
        {"@DATA\\c.txt", SystemFidRoot_Data, "c.txt"},
        {":user:", -1, ""},
        {":users:\\x", -1, ""},
        {":nope:\\x", -1, ""},
        {"Work\\a.fbx", -1, ""},
        {"@Other\\x.txt", -1, ""},
        {"@User", -1, ""},
        {":user:\\" + std::string(300, 'a'), -1, ""},
        {"", -1, ""},
    };
    for (const SCase& c : cases)
    {
        std::string text = c.Path;
        // This Root is the fixture's folder, not the case's field. Its text already ends with a
        // separator, so the rest is simply appended.
        if (!text.empty() && text[0] == '@')
            text = TestUtf8(Root) + text.substr(1);
        // Both outputs start with junk, so a failed split is seen to set the root to null and the
        // rest to empty. The pointer value 1 is compared but not followed.
        CSystemFids* root = reinterpret_cast<CSystemFids*>(1);
        CFastStringInt rest = W("junk");
        const bool found = Engine->SplitRootPath(W(text).GetView(), &root, rest);
        EXPECT_EQ(found, c.Root >= 0) << text;
        EXPECT_EQ(root, c.Root >= 0 ? RootOf(u32(c.Root)) : nullptr) << text;
        EXPECT_EQ(TestUtf8(rest), c.Rest) << text;
    }
}

TEST_F(SystemEngineTest, SplittingSkipsUnsetRootsAndPrefersTheLowerIndex)
{
    CFastStringInt rest;
    CSystemFids* root = nullptr;
    // The name is a known one, but its slot is empty, so the split fails just as for an unknown
    // name.
    EXPECT_FALSE(Engine->SplitRootPath(W(":user:\\x").GetView(), &root, rest)) << "the root is not set";
    Engine->SetRootFolder(SystemFidRoot_Shared, Path("Same").GetView());
    Engine->SetRootFolder(SystemFidRoot_User, Path("Same").GetView());
    // Two roots on the same folder both fit this disk path. The slots are tried from the lowest
    // index, and Shared comes before User.
    ASSERT_TRUE(Engine->SplitRootPath(Path("Same\\x.txt").GetView(), &root, rest));
    EXPECT_EQ(root, RootOf(SystemFidRoot_Shared));
    EXPECT_EQ(TestUtf8(rest), "x.txt");
    ASSERT_TRUE(Engine->SplitRootPath(W(":user:\\x.txt").GetView(), &root, rest));
    EXPECT_EQ(root, RootOf(SystemFidRoot_User)) << "by name each root is its own";
}

TEST_F(SystemEngineTest, LooksUpAndCreatesByRootPath)
{
    SetDiskRoots();
    u32 created = 0;
    // Creating by path makes the missing folders as well and needs no file on disk.
    CSystemFid* fid = Engine->CreateFidByPath(nullptr, W(":user:\\Work\\sub\\a.fbx").GetView(), &created);
    ASSERT_NE(fid, nullptr);
    EXPECT_EQ(created, 3u) << "two folders and the fid";
    EXPECT_EQ(FileName(fid), "a.fbx");
    // A second call finds the same fid. The counter is set anew and not added to, so it drops from
    // 3 to 0.
    EXPECT_EQ(Engine->CreateFidByPath(nullptr, W(":user:\\Work\\sub\\a.fbx").GetView(), &created), fid);
    EXPECT_EQ(created, 0u);

    EXPECT_EQ(Engine->GetFidByPath(nullptr, W(":USER:\\work\\SUB\\A.FBX").GetView(), false), fid);
    EXPECT_EQ(Engine->GetFidByPath(nullptr, Path("User\\Work\\sub\\a.fbx").GetView(), false), fid)
        << "a disk path inside the user folder";
    EXPECT_EQ(Engine->GetFidByPath(RootOf(SystemFidRoot_User), W("Work\\sub\\a.fbx").GetView(), false), fid)
        << "relative to a folder";
    // A relative path means nothing without a start folder, even though the same file can be
    // reached through its root.
    EXPECT_EQ(Engine->GetFidByPath(nullptr, W("Work\\sub\\a.fbx").GetView(), false), nullptr) << "no root";
    EXPECT_EQ(Engine->GetFidByPath(nullptr, W(":data:\\Work\\sub\\a.fbx").GetView(), false), nullptr);
    EXPECT_EQ(Engine->GetFolderByPath(nullptr, W(":user:\\Work\\sub\\").GetView(), false), fid->Parent);
    EXPECT_EQ(Engine->GetFolderByPath(nullptr, W(":user:\\Missing\\").GetView(), false), nullptr);
    CSystemFids* made = Engine->CreateFolderByPath(nullptr, W(":data:\\x\\y\\").GetView(), &created);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(created, 2u);
    EXPECT_EQ(Engine->GetFolderByPath(RootOf(SystemFidRoot_Data), W("x\\y\\").GetView(), false), made);
    // Starting from true shows that the search writes the flag even when there is a single match.
    bool ambiguous = true;
    EXPECT_EQ(Engine->FindFidByStem(nullptr, W(":user:\\Work\\sub\\a").GetView(), MwClassId_None, &ambiguous), fid);
    EXPECT_FALSE(ambiguous);

    // With create, a fid is kept only for a file that exists on disk.
    EXPECT_EQ(Engine->GetFidByPath(nullptr, W(":user:\\Work\\missing.txt").GetView(), true), nullptr);
    // The failed call above must not leave a fid behind in the tree, or this plain lookup would
    // find it.
    EXPECT_EQ(Engine->GetFidByPath(nullptr, W(":user:\\Work\\missing.txt").GetView(), false), nullptr);
    WriteNative("User/Work/real.txt", "bytes");
    CSystemFid* real = Engine->GetFidByPath(nullptr, W(":user:\\Work\\real.txt").GetView(), true);
    ASSERT_NE(real, nullptr);
    // The fid of an existing file joins the folder that is already in the tree, so there is no
    // second "Work" beside it.
    EXPECT_EQ(real->Parent, Engine->GetFolderByPath(nullptr, W(":user:\\Work\\").GetView(), false));
}

TEST_F(SystemEngineTest, BuildsTheResourceTableWithTheResourceRoot)
{
    // A resource code is the bit 0x40000000 plus an index, so this one asks for slot 2.
    EXPECT_EQ(Engine->GetResourceFid(0x40000002), nullptr) << "no table before the root";
    SetDiskRoots();
    ASSERT_EQ(Engine->ResourceFids.Count, SystemEngine_ResourceCount);
    struct SNamed
    {
        u32 Index;
        const char* Path;
    };
    // Seven slots have a file, and the others have none. The loop below reaches each of them by
    // code and by path and must get the same fid both ways.
    const SNamed named[] = {
        {2, "Media\\Texture\\HotGrid.Texture.hvk"},    {3, "Media\\Texture\\MeshDefault.Texture.hvk"},
        {4, "Media\\Texture\\NoBitmap.Texture.hvk"},   {5, "Media\\Font\\Arial.Font.hvk"},
        {6, "Media\\Texture\\Light.Texture.hvk"},      {24, "Media\\Texture\\Arial.Texture.hvk"},
        {25, "Media\\Texture\\WhiteFlare1.Texture.hvk"},
    };
    u32 namedCount = 0;
    for (const SNamed& entry : named)
    {
        CSystemFid* fid = Engine->GetResourceFid(SystemEngine_ResourceCodeBit | entry.Index);
        ASSERT_NE(fid, nullptr) << entry.Path;
        EXPECT_EQ(fid->Kind, SystemFidKind_File | SystemFidKind_Resource);
        EXPECT_EQ(static_cast<CSystemFidFile*>(fid)->ResourceIndex, entry.Index);
        EXPECT_EQ(FullName(fid), std::string(":resource:\\") + entry.Path) << "placed in the tree by its path";
        EXPECT_EQ(Engine->GetFidByPath(nullptr, W(std::string(":resource:\\") + entry.Path).GetView(), false), fid);
        EXPECT_EQ(Engine->GetResourceFidOf(fid), fid);
        EXPECT_EQ(Engine->FindCanonicalFid(fid), fid);
        namedCount++;
    }
    u32 filled = 0;
    for (CSystemFid* fid : Engine->ResourceFids)
        filled += fid ? 1 : 0;
    // The loop has counted the named entries, so this fails if a slot outside the list is filled.
    EXPECT_EQ(filled, namedCount) << "unnamed slots stay empty";
    EXPECT_EQ(Engine->GetResourceFid(0x40000007), nullptr);
    // The count is the first index past the end. The next check has the same bit with a far larger
    // index, and the one after it an index in range without the bit.
    EXPECT_EQ(Engine->GetResourceFid(0x40000000 | SystemEngine_ResourceCount), nullptr) << "beyond the table";
    EXPECT_EQ(Engine->GetResourceFid(0x7FFFFFFF), nullptr);
    EXPECT_EQ(Engine->GetResourceFid(2), nullptr) << "a code needs its resource bit";

    CSystemFid* hotGrid = Engine->GetResourceFid(0x40000002);
    CTestEngineNod* nod = new CTestEngineNod();
    // A resource's nod is reached through its fid. When the nod is deleted the fid loses it, and
    // the lookup by code gives null again.
    Engine->AttachNodToFid(nod, hotGrid);
    EXPECT_EQ(Engine->GetResourceNod(0x40000002), nod);
    nod->Delete(1);
    EXPECT_EQ(Engine->GetResourceNod(0x40000002), nullptr);

    // A resource fid that the tree deletes (a rescan) leaves an empty slot.
    hotGrid->Delete(1);
    // The slot has to be cleared when its fid is deleted, or the lookup would return a dangling
    // pointer.
    EXPECT_EQ(Engine->GetResourceFid(0x40000002), nullptr);

    // A new resource root gets a table of its own.
    CSystemFid* oldFont = Engine->GetResourceFid(0x40000005);
    // Setting the root again rebuilds the table. The fid in slot 5 must then lie below the new
    // folder.
    Engine->SetRootFolder(SystemFidRoot_Resource, Path("Resource2").GetView());
    CSystemFid* newFont = Engine->GetResourceFid(0x40000005);
    ASSERT_NE(newFont, nullptr);
    EXPECT_EQ(newFont->Parent->GetRootFolder(), RootOf(SystemFidRoot_Resource));
    (void)oldFont;
}

TEST_F(SystemEngineTest, KeepsNodsAndFidsLinkedBothWays)
{
    SetDiskRoots();
    CSystemFid* a = Engine->CreateFidByPath(nullptr, W(":user:\\a.txt").GetView());
    CSystemFid* b = Engine->CreateFidByPath(nullptr, W(":user:\\b.txt").GetView());
    CTestEngineNod* first = new CTestEngineNod();
    CTestEngineNod* second = new CTestEngineNod();

    // Attaching sets both pointers and also notes the nod's class id in the fid.
    Engine->AttachNodToFid(first, a);
    EXPECT_EQ(first->Fid, a);
    EXPECT_EQ(a->Nod, first);
    EXPECT_EQ(a->ClassIdCache, 0x2D051000u);
    EXPECT_EQ(Engine->GetNodFid(first), a);

    // The nod already has a fid, so the old link must be undone first. Otherwise two fids would
    // name the same nod, and deleting it could leave one of them dangling.
    Engine->AttachNodToFid(first, b);
    EXPECT_EQ(a->Nod, nullptr) << "the first fid no longer holds the nod";
    EXPECT_EQ(b->Nod, first);
    EXPECT_EQ(first->Fid, b);

    Engine->AttachNodToFid(second, b);
    EXPECT_EQ(b->Nod, second);
    EXPECT_EQ(first->Fid, nullptr) << "a fid holds one nod; the one it held loses its fid";

    // Unlike AttachNodToFid, this one does not push out a nod that is already there. It refuses
    // and leaves both sides as they were.
    EXPECT_FALSE(Engine->AttachNodToFreeFid(first, b)) << "b holds a nod";
    EXPECT_EQ(b->Nod, second);
    EXPECT_EQ(first->Fid, nullptr);

    // A free fid that its folder does not list yet joins it.
    CSystemFid* loose = Engine->CreateFidByPath(nullptr, W(":user:\\loose.txt").GetView());
    CSystemFids* user = loose->Parent;
    user->RemoveFid(loose);
    // RemoveFid takes the fid out of the folder's list. Setting the parent by hand gives a fid
    // that names a folder which does not know it.
    loose->Parent = user;
    EXPECT_TRUE(Engine->AttachNodToFreeFid(first, loose));
    EXPECT_EQ(first->Fid, loose);
    // 0xFFFFFFFF is the answer for an item that is not in the list.
    EXPECT_NE(user->Leaves.IndexOf(loose), 0xFFFFFFFFu);

    // Detaching returns the nod and does not delete it, so the test can attach it again further
    // down.
    EXPECT_EQ(Engine->DetachNodFromFid(first, loose), first);
    EXPECT_EQ(first->Fid, nullptr);
    EXPECT_EQ(loose->Nod, nullptr);
    EXPECT_EQ(Engine->DetachNodFromItsFid(second), second);
    EXPECT_EQ(b->Nod, nullptr);

    // Null arguments change nothing.
    Engine->AttachNodToFid(nullptr, a);
    // A null on either side must leave the other one unlinked, as the check on a's nod shows.
    Engine->AttachNodToFid(first, nullptr);
    EXPECT_EQ(Engine->DetachNodFromFid(nullptr, a), nullptr);
    EXPECT_EQ(Engine->DetachNodFromItsFid(nullptr), nullptr);
    EXPECT_EQ(a->Nod, nullptr);

    // Destroying either side clears the other.
    Engine->AttachNodToFid(first, a);
    first->Delete(1);
    EXPECT_EQ(a->Nod, nullptr) << "the nod-destruction hook";
    Engine->AttachNodToFid(second, b);
    // The fid goes but the nod stays, without a fid. The test still has to delete it.
    b->Delete(1);
    EXPECT_EQ(second->Fid, nullptr);
    second->Delete(1);
}

TEST_F(SystemEngineTest, NodFidOfAHolderAndFakeFids)
{
    SetDiskRoots();
    CTestEngineNod* nod = new CTestEngineNod();
    CSystemFid* fake = Engine->CreateFakeFid(nod, W("Thing.hvk").GetView());
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(FullName(fake), ":temp:\\Fake\\Thing.hvk");
    EXPECT_EQ(fake->Nod, nod);
    EXPECT_EQ(fake->ClassIdCache, 0x2D051000u);
    // Without a nod no fake fid is made, whatever the name.
    EXPECT_EQ(Engine->CreateFakeFid(nullptr, W("x").GetView()), nullptr);

    // The junk pointer shows that the call writes its output in both cases, also when the holder
    // is empty.
    CSystemFid* out = reinterpret_cast<CSystemFid*>(1);
    CMwNodRef holder(nod);
    CSystemFid_OfNod(out, holder);
    EXPECT_EQ(out, fake);
    // The one reference left is the holder's.
    EXPECT_EQ(nod->RefCount, 1u) << "the reference taken for the call is given back";
    CMwNodRef empty;
    CSystemFid_OfNod(out, empty);
    EXPECT_EQ(out, nullptr);
    // The nod is not deleted by hand because giving up the last reference does it. The hook then
    // clears the fake fid.
    holder.Set(nullptr); // the last reference: the nod goes
    EXPECT_EQ(fake->Nod, nullptr);
}

TEST_F(SystemEngineTest, FindsTheCanonicalFid)
{
    SetDiskRoots();
    CSystemFid* listed = Engine->CreateFidByPath(nullptr, W(":user:\\Work\\a.txt").GetView());
    // The twin has the listed fid's folder and its name in capitals. The search goes by folder and
    // name, so it gets from the copy to the fid in the tree.
    CSystemFidFile* twin = new CSystemFidFile();
    twin->SetFileName(W("A.TXT").GetView());
    twin->Parent = listed->Parent; // the same file, not listed
    EXPECT_EQ(Engine->FindCanonicalFid(twin), listed);
    twin->SetFileName(W("b.txt").GetView());
    EXPECT_EQ(Engine->FindCanonicalFid(twin), nullptr);
    twin->Parent = nullptr;
    EXPECT_EQ(Engine->FindCanonicalFid(twin), nullptr) << "no folder";
    EXPECT_EQ(Engine->FindCanonicalFid(nullptr), nullptr);
    twin->Delete(1);

    // A resource fid is found by its number, wherever it is.
    CSystemFidFile* resource = new CSystemFidFile();
    // This fid has neither a folder nor a name, so its number is all that the search can use.
    resource->Kind = SystemFidKind_File | SystemFidKind_Resource;
    resource->ResourceIndex = 4;
    EXPECT_EQ(Engine->FindCanonicalFid(resource), Engine->GetResourceFid(0x40000004));
    // A number beyond the table gives null and must not read past its end.
    resource->ResourceIndex = 1000;
    EXPECT_EQ(Engine->FindCanonicalFid(resource), nullptr);
    resource->Delete(1);
}

TEST_F(SystemEngineTest, MemoryFidsAreWrittenReadAndReleased)
{
    // The buffer belongs to the test and the fid shows it without a copy. It therefore has to be
    // released from the engine before it goes out of scope.
    CClassicBufferMemory buffer;
    CSystemFid* fid = Engine->CreateMemoryFid(&buffer);
    ASSERT_NE(fid, nullptr);
    EXPECT_TRUE(fid->IsA(SystemClassId_FidMemory));
    EXPECT_TRUE(fid->IsMemoryFile());
    EXPECT_EQ(fid->Parent, Engine->GetMemoryFolder());
    // The buffer's address is the key under which the fid is found and released.
    EXPECT_EQ(Engine->FindMemoryFid(&buffer), fid);
    EXPECT_EQ(Engine->GetNodFid(nullptr), nullptr);
    CFastStringInt full;
    fid->GetFullName(full, false, false);
    // Searching backwards from position 0 tests for a prefix.
    EXPECT_EQ(TestUtf8(full).rfind("<virtual>", 0), 0u);

    // Opening returns the attached buffer itself, and closing must leave it usable, as it is
    // opened again below.
    CClassicBuffer* out = fid->Loader->Open(fid, SystemFidOpen_Write, 0);
    ASSERT_EQ(out, &buffer);
    EXPECT_EQ(out->Write("hello", 5), 5u);
    fid->Loader->Close(fid, out);
    // The flag stays after closing, so it records that the fid was written at some time.
    EXPECT_NE(fid->Flags & SystemFidFlag_OpenedForWrite, 0u);
    CClassicBuffer* in = fid->Loader->Open(fid, SystemFidOpen_Read, 0);
    ASSERT_EQ(in, &buffer);
    char text[8] = {};
    // Eight bytes are asked for and five are there. The read starts at the beginning again, and
    // the zeroed array ends the text.
    EXPECT_EQ(in->Read(text, 8), 5u);
    EXPECT_STREQ(text, "hello");
    fid->Loader->Close(fid, in);
    // Writing again starts over.
    out = fid->Loader->Open(fid, SystemFidOpen_Write, 0);
    out->Write("ab", 2);
    fid->Loader->Close(fid, out);
    // The size is 2, not 5: opening for writing empties the buffer instead of overwriting its
    // first bytes.
    EXPECT_EQ(buffer.GetSize(), 2u);

    // Two memory fids are the same file when they show the same content.
    CSystemFidMemory other;
    // The parent is set by hand, so the folder does not list this fid. The search from it leads to
    // the listed fid with the same buffer.
    other.Parent = fid->Parent;
    other.AttachBuffer(&buffer);
    EXPECT_TRUE(other.IsSameAs(fid));
    EXPECT_EQ(Engine->FindCanonicalFid(&other), fid);
    CClassicBufferMemory second;
    other.AttachBuffer(&second);
    EXPECT_FALSE(other.IsSameAs(fid));
    // This object lives on the stack and was not added to the folder, so the hand-made link is
    // taken back before the folder changes.
    other.Parent = nullptr;

    CTestEngineNod* nod = new CTestEngineNod();
    Engine->AttachNodToFid(nod, fid);
    // The nod is linked to the memory fid, yet this lookup answers null for it.
    EXPECT_EQ(Engine->GetNodFid(nod), nullptr) << "not a disk file";
    // Releasing unlinks the nod and takes the fid out of the memory folder. The nod itself
    // survives and is deleted at the end.
    EXPECT_TRUE(Engine->ReleaseMemoryFid(&buffer));
    EXPECT_EQ(nod->Fid, nullptr);
    EXPECT_EQ(Engine->GetMemoryFolder()->Leaves.Count, 0u);
    EXPECT_FALSE(Engine->ReleaseMemoryFid(&buffer)) << "nothing left to release";
    EXPECT_EQ(Engine->CreateMemoryFid(nullptr), nullptr);
    nod->Delete(1);
}

TEST_F(SystemEngineTest, ConfigFidsLiveInTheUsersConfigFolder)
{
    const CFastStringInt name = W("Settings.Hvk");
    EXPECT_EQ(Engine->GetConfigFid(name.GetView(), SystemConfigFid_Create, false), nullptr) << "no user folder";
    SetDiskRoots();
    Engine->SetGameDataFolder(Engine->CreateFolderByPath(nullptr, W(":data:\\GameData\\").GetView()));
    // Find looks without creating. The call after it creates the fid although no file exists yet.
    EXPECT_EQ(Engine->GetConfigFid(name.GetView(), SystemConfigFid_Find, false), nullptr);
    CSystemFid* created = Engine->GetConfigFid(name.GetView(), SystemConfigFid_Create, false);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(FullName(created), ":user:\\Config\\Settings.Hvk");
    EXPECT_EQ(Engine->GetConfigFid(name.GetView(), SystemConfigFid_Find, false), created);
    EXPECT_EQ(Engine->GetConfigFid(name.GetView(), SystemConfigFid_Find, true), nullptr)
        << "the shared folder's own file";

    // The newer of the user's and the game data's copies.
    WriteNative("User/Config/Settings.Hvk", "user");
    WriteNative("Data/GameData/Settings.Hvk", "data");
    CSystemFid* shipped = Engine->CreateFidByPath(Engine->GetGameDataFolder(), name.GetView());
    const std::string older = NativePath("Data/GameData/Settings.Hvk");
    // The two entries are the access and the modification time in seconds since 1970. One million
    // lies far before the time of a file written just now.
    struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, older.c_str(), times, 0), 0);
    // The game data's copy is now old and the user's was just written, so the user's fid wins.
    EXPECT_EQ(Engine->GetConfigFid(name.GetView(), SystemConfigFid_Newer, false), created);
    // Now the user's copy gets 1000000 and the game data's 2000000, which reverses the order. Both
    // times are set by hand, so the result does not depend on how fast the test runs.
    ASSERT_EQ(utimensat(AT_FDCWD, NativePath("User/Config/Settings.Hvk").c_str(), times, 0), 0);
    struct timespec newer[2] = {{2000000, 0}, {2000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, older.c_str(), newer, 0), 0);
    EXPECT_EQ(Engine->GetConfigFid(name.GetView(), SystemConfigFid_Newer, false), shipped);
}

TEST_F(SystemEngineTest, AsksFidHooksFromTheLastRegistered)
{
    SetDiskRoots();
    std::string calls;
    struct SHookData
    {
        std::string* Calls;
        char Name;
        bool Takes;
    };
    // The lambda captures nothing, so it can serve as a plain function pointer. What it needs
    // comes through the user data.
    auto callback = [](void* userData, CSystemFid*) {
        SHookData* data = static_cast<SHookData*>(userData);
        *data->Calls += data->Name;
        return data->Takes;
    };
    SHookData a{&calls, 'a', false};
    SHookData b{&calls, 'b', true};
    SHookData c{&calls, 'c', false};
    // The hooks are registered as a, b, c and asked from the end. c declines and b takes the fid,
    // so a is not asked.
    Engine->AddFidHook({callback, &a});
    Engine->AddFidHook({callback, &b});
    Engine->AddFidHook({callback, &c});
    // The callback reads its user data without a test for null, so the engine has to skip this
    // entry.
    Engine->AddFidHook({callback, nullptr}); // no user data: never asked

    CSystemFid* fid = Engine->CreateFidByPath(nullptr, W(":user:\\x.txt").GetView());
    ASSERT_NE(fid, nullptr);
    EXPECT_EQ(calls, "cb") << "adding a fid to a folder asks the hooks, last first, until one takes it";

    calls.clear();
    // Adding a known hook moves it instead of listing it twice. The order is now b, c, a, so the
    // calls come as a, c, b.
    Engine->AddFidHook({callback, &a}); // moves to the end
    EXPECT_TRUE(Engine->AskFidHooks(fid));
    EXPECT_EQ(calls, "acb");

    calls.clear();
    // The callback is the same for every hook, so the user data has to count in finding the one to
    // remove.
    Engine->RemoveFidHook({callback, &b});
    EXPECT_FALSE(Engine->AskFidHooks(fid));
    EXPECT_EQ(calls, "ac");
    // The three left are c, a and the entry without user data, which is stored even though it is
    // skipped.
    EXPECT_EQ(Engine->FidHooks.Count, 3u);
}

TEST_F(SystemEngineTest, ReportsNodErrorsOnceWithTheirFile)
{
    CReportListener listener;
    SystemEngine_SetErrorReportListener(&listener);
    SetDiskRoots();
    CSystemFid* fid = Engine->CreateFidByPath(nullptr, W(":user:\\Work\\a.Mesh.hvk").GetView());
    CTestEngineNod* nod = new CTestEngineNod();
    Engine->AttachNodToFid(nod, fid);

    Engine->ReportNodError(nod, "bad mesh", "[Plug]", true);
    EXPECT_TRUE(listener.Reports.empty()) << "reports are off by default";

    Engine->ReportErrors = 1;
    Engine->ReportNodError(nod, "bad mesh", "[Plug]", true);
    Engine->ReportNodError(nod, "bad mesh", "[Plug]", true);
    // Without a nod the report has no file part, and %1 is replaced by the argument.
    Engine->ReportNodErrorF(nullptr, CFastMsgArgs("no %1 here", W("file")), nullptr, false);
    Engine->DoReportNodError("Context", fid, "text", nullptr, false);
    // A report that passes true as its last argument ends with a line break, the others do not.
    // The prefix comes before the file and the context after it. Files in the user folder are
    // named relative to it.
    const std::vector<std::string> expected = {
        "[Plug] \"Work\\a.Mesh.hvk\": bad mesh\r\n",
        "no file here",
        "\"Work\\a.Mesh.hvk\": Context: text",
    };
    EXPECT_EQ(listener.Reports, expected) << "the repeated report is dropped";
    EXPECT_EQ(std::string(SystemEngine_GetLastErrorReport().GetText()), expected.back());

    // Outside the user folder a file is named by its full name.
    CSystemFid* data = Engine->CreateFidByPath(nullptr, W(":data:\\d.txt").GetView());
    // A fid can be passed as the nod. It has no fid of its own, so the report names the fid
    // itself.
    Engine->ReportNodError(data, "x", nullptr, false);
    EXPECT_EQ(listener.Reports.back(), "\":data:\\d.txt\": x");
    // The listener is a local variable and the engine's pointer to it is global, so it has to be
    // withdrawn before the test returns.
    SystemEngine_SetErrorReportListener(nullptr);
    nod->Delete(1);
}

TEST_F(SystemEngineTest, WritesFolderNames)
{
    SetDiskRoots();
    CTextSink sink;
    Engine->WriteFolderName(&sink, Engine->CreateFolderByPath(nullptr, W(":user:\\Work\\").GetView()));
    // The folder is written as its disk path with a closing backslash, not by its virtual name.
    EXPECT_EQ(sink.Text, TestUtf8(Path("User\\Work\\")));
}

TEST_F(SystemEngineTest, TheRetiredClassIdSlotIsAFatalAssertion)
{
    // The report ends the process: it runs in a fork, its log in the test folder.
    const int exitCode = RunInFork([&] {
        // The log is redirected in the child process, so the parent's log stays as it is.
        ClassicLog_Get()->SetFile(Path(""), W("TorvuImporterLog.txt"), true);
        CMwNod* out = nullptr;
        Engine->CreateByClassId(0x0B008000, &out);
    });
    EXPECT_EQ(exitCode, 1);
    std::string crashLog;
    // Part of the crash log's name is not fixed, so the file is found by its prefix. If there is
    // none the text stays empty and the searches below fail.
    for (const auto& entry : std::filesystem::directory_iterator(Native))
        if (entry.path().filename().string().rfind("LogCrash_", 0) == 0)
            crashLog = ReadNative(entry.path().filename().string());
    EXPECT_NE(crashLog.find("Assert Failed in source\\SystemEngine Line "), std::string::npos) << crashLog;
    EXPECT_NE(crashLog.find("\r\n\t=> dead code (2015-09-25) still in use...\r\n"), std::string::npos);
    EXPECT_NE(crashLog.find("Win32 Exception : Access violation"), std::string::npos);
}

TEST_F(SystemEngineTest, HasItsSynchUpdateAction)
{
    ASSERT_EQ(CSystemEngine::ClassInfo.MemberCount, 1u);
    const CMwMemberInfo* member = CSystemEngine::ClassInfo.Members[0];
    EXPECT_STREQ(member->Name, "SynchUpdate");
    EXPECT_EQ(member->MemberId, 0x0B000000u);
    EXPECT_EQ(member->Type, u32(MwMemberType_Action));
    EXPECT_EQ(member->Flags, 0x2u);
    // The action is called through the member table as any user of the table would do it, which
    // also proves that the pointer is set.
    member->Tail.Action.Action(Engine); // one turn of the per-frame update
}

TEST(SystemEngineStandaloneTest, TheConstructorAppliesTheGpuSummaryToTheMaterials)
{
    // The engine is given pointers to these two, and its constructor reads through them. They have
    // to outlive every engine built here.
    u16 shaderModel = 0x0500;
    u8 minor = 1;
    SystemEngine_SetDisplayGpuFields(&shaderModel, &minor);
    SPlugMaterialQuality& quality = PlugMaterial_GetQuality();
    // The quality is global and may have been applied before, so the test counts from the present
    // value.
    const u32 applied = quality.ApplyCount;
    CSystemEngine* engine = new CSystemEngine();
    EXPECT_EQ(quality.ApplyCount, applied + 1);
    EXPECT_EQ(quality.AppliedLevel, 0x0500u);
    // The summary is packed as the minor version from bit 8 and the shader model in the upper
    // half, here 0x05000104 in all.
    EXPECT_EQ(quality.PreviousPacked, 4u | (1u << 8) | (0x0500u << 16));
    EXPECT_EQ(shaderModel, 0x0500u);
    EXPECT_EQ(minor, 1u);
    engine->Delete(1);
    EXPECT_EQ(SystemEngine_Get(), nullptr);

    // The same summary again changes nothing; a limit below it takes the
    // configured level.
    engine = new CSystemEngine();
    // The packed summary equals the stored one, so this construction applies nothing.
    EXPECT_EQ(quality.ApplyCount, applied + 1);
    engine->Delete(1);
    shaderModel = 0x0600;
    // The model 0x0600 is above the limit 0x10, so the configured level 7 is applied in its place.
    // The changed model also makes the summary differ from the stored one, without which nothing
    // would be applied.
    quality.ConfiguredLimit = 0x10;
    quality.ConfiguredLevel = 7;
    engine = new CSystemEngine();
    EXPECT_EQ(quality.AppliedLevel, 7u);
    engine->Delete(1);
    // The limit goes back to the largest value, which no model exceeds. The pointers to the locals
    // are withdrawn, so that a later engine does not read through them.
    quality.ConfiguredLimit = 0xFFFFFFFFu;
    quality.ConfiguredLevel = 0;
    SystemEngine_SetDisplayGpuFields(nullptr, nullptr);
    EXPECT_EQ(PlugDevice_Kind, 1u);
}

TEST(SystemEngineStandaloneTest, NonParametrizedClassesIncludeTheirSubclasses)
{
    // The list is global. Clearing it first makes the count below exact, and clearing it at the
    // end keeps it from other tests.
    SystemParametrization_ClearNonParametrizedClasses();
    const CSystemParametrization* current = CSystemParametrization_GetCurrent();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->ActiveCount, 0u) << "nothing pushed: the empty base set";
    EXPECT_FALSE(SystemParametrization_IsNonParametrizedClass(0x09025000));
    PlugEngine_AddNonParametrizedClasses();
    // The second call must add nothing, as the count of 7 shows.
    PlugEngine_AddNonParametrizedClasses();
    EXPECT_EQ(SystemParametrization_GetNonParametrizedClassCount(), 7u) << "each class once";
    EXPECT_TRUE(SystemParametrization_IsNonParametrizedClass(0x09025000));
    EXPECT_TRUE(SystemParametrization_IsNonParametrizedClass(0x09026000)) << "a subclass of an image file";
    // This id has no registered class, so the lookup has to compare the id itself and cannot rely
    // on the ancestry alone.
    EXPECT_TRUE(SystemParametrization_IsNonParametrizedClass(0x09035000)) << "listed, not registered";
    EXPECT_FALSE(SystemParametrization_IsNonParametrizedClass(0x2D051000));
    EXPECT_FALSE(SystemParametrization_IsNonParametrizedClass(MwClassId_None));
    SystemParametrization_ClearNonParametrizedClasses();
}

TEST(SystemEngineStandaloneTest, NodWrappersAnswerTheirWrappedClass)
{
    CSystemNodWrapper wrapper;
    EXPECT_EQ(wrapper.GetWrappedNod(), nullptr);
    EXPECT_EQ(wrapper.TakeWrappedNod(), nullptr);
    // With no entry for the class or its ancestors, the answer is the id that was asked for.
    EXPECT_EQ(SystemNodWrapper_GetWrappedClassId(0x2D052000), 0x2D052000u) << "nothing recorded";
    // 0x0B017000 is the base wrapper class, so the entry holds for the test wrapper derived from
    // it.
    SystemNodWrapper_SetWrappedClass(0x0B017000, 0x2D051000);
    EXPECT_EQ(SystemNodWrapper_GetWrappedClassId(0x2D052000), 0x2D051000u) << "from the nearest ancestor";
    // An entry for the class itself goes before the one of its base.
    SystemNodWrapper_SetWrappedClass(0x2D052000, 0x09025000);
    EXPECT_EQ(SystemNodWrapper_GetWrappedClassId(0x2D052000), 0x09025000u);
    EXPECT_EQ(SystemNodWrapper_GetWrappedClassId(0x2D051000), 0x2D051000u) << "not a wrapper";
    // The entries are global and would change the answers in later tests.
    SystemNodWrapper_ClearWrappedClasses();
}
