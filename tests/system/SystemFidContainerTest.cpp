// Fid containers: installing a container's entries as fids (eager and lazy
// entries, hashed names, the container's own file), binding, parking and
// uninstalling, a container built from existing fids, and the small keyed list
// of nods.
#include "SystemFidContainer.h"

#include "ClassicBufferMemory.h"
#include "MwId.h"
#include "NodIdPairs.h"
#include "SystemEngineFixture.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFidLoader.h"
#include "SystemFidLoaderFile.h"
#include "SystemFids.h"
#include "SystemFidsDrive.h"
#include "SystemFidsFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The class has no data of its own. Its id 0x2D053000 is what entries carry as ClassId, and the
// DropFids test attaches an instance of it to a fid.
class CTestContainedNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestContainedNod, CMwNod)
public:
    CTestContainedNod() = default;
};
MW_DEFINE_CLASS(CTestContainedNod, 0x2D053000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestContainedNod);

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CSystemEngineEnvironment({&CTestContainedNod::ClassInfo}));

CFastStringInt W(const std::string& text)
{
    return TestWide(text);
}

// The tests' own container format: the entries' bytes in memory, reached
// through a loader whose data on a fid is the entry index + 1.
class CTestContainerLoader : public CSystemFidLoader
{
public:
    // One Buffer serves all fids of this loader, so only one can be open at a time: a second Open
    // attaches other bytes under the pointer already handed out.
    CClassicBuffer* Open(CSystemFid* fid, u32 mode, u32) override
    {
        // LoaderData 1 means Contents[0]. A value of 0 wraps around to the largest uintptr_t, so
        // the range check below refuses it along with indexes past the end.
        const uintptr_t index = fid->LoaderData - 1;
        if (mode != SystemFidOpen_Read || index >= Contents.size())
            return nullptr;
        // The buffer points straight into the stored string, so Contents must not change between
        // Open and Close. The cast drops const only for AttachData; any mode but read has been
        // refused above.
        Buffer.AttachData(const_cast<char*>(Contents[index].data()), u32(Contents[index].size()));
        return &Buffer;
    }
    void Close(CSystemFid*, CClassicBuffer*) override { Buffer.AttachData(nullptr, 0); }
    bool Exists(CSystemFid*) override { return true; }
    void UnbindFid(CSystemFid*, CSystemFidLoader*) override { Unbinds++; }
    void BindFid(CSystemFid*, CSystemFidLoader*) override { Binds++; }
    // Dropping the pending bits here makes the loader's effect visible: the install test expects
    // them to be 0, while the test without a loader still finds one of them set.
    void RefreshName(CSystemFid* fid) override { fid->Flags &= ~SystemFidFlag_PendingMask; }
    CSystemFidFile* AsFidFile(CSystemFid*) override { return ContainerFile; }
    void* GetContainer() override { return this; }

    std::vector<std::string> Contents;
    CClassicBufferMemory Buffer;
    CSystemFidFile* ContainerFile = nullptr;
    u32 Unbinds = 0;
    u32 Binds = 0;
};

// Reads through whichever loader is on top of the fid at that moment, so the result also shows
// which layer serves it. "<closed>" tells a refused Open from an empty file, which gives "".
std::string ReadAll(CSystemFid* fid)
{
    CClassicBuffer* buffer = fid->Loader->Open(fid, SystemFidOpen_Read, 0);
    if (!buffer)
        return "<closed>";
    // The bytes are copied out before Close, because Close detaches them from the buffer.
    std::string text(buffer->GetSize(), '\0');
    buffer->Read(text.data(), u32(text.size()));
    fid->Loader->Close(fid, buffer);
    return text;
}

class SystemFidContainerTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
        User = RootOf(SystemFidRoot_User);
        Container = new CSystemFidContainer();
        // The container keeps a pointer to a member of the fixture. That works because TearDown
        // deletes the container, and the members are destroyed only after TearDown.
        Container->Loader = &Loader;
    }

    void TearDown() override
    {
        // The container goes first, while the engine that holds its hook and its fids is still up.
        Container->Delete(1);
        SystemEngineFixture::TearDown();
    }

    // A folder record of the container's table.
    void AddFolder(const std::string& path, s16 parent)
    {
        // Parents are named by their index in this same table, with -1 for none. Adding "a\" with
        // -1 and then "b\" with 0 gives records 0 and 1, and record 1 stands for a\b\.
        SSystemContainerFolder* record = Container->Folders.AddSlot();
        *record = SSystemContainerFolder();
        record->Path = W(path);
        record->ParentIndex = parent;
    }

    // An entry of the table (folder 0xFFFF: the install root) with its bytes.
    SPlugFidContainerEntry& AddEntry(const std::string& name, u32 folder, u32 flags, const std::string& content)
    {
        // Assigning a default entry first gives the fields not set here, such as ClassId and
        // Flags2, their default values.
        SPlugFidContainerEntry* entry = Container->Entries.AddSlot();
        *entry = SPlugFidContainerEntry();
        entry->Name = W(name);
        entry->Flags = flags;
        entry->SetFolderIndex(folder);
        entry->Size = u32(content.size());
        // Pushed in step with Entries, so Contents[i] holds the bytes of entry i and the loader
        // finds them from LoaderData i + 1.
        Loader.Contents.push_back(content);
        // The reference points into the Entries table. Callers set further fields before they add
        // the next entry, which may move the items.
        return *entry;
    }

    // A lookup that creates nothing: the tests rely on nullptr for a path that has no fid.
    CSystemFid* Find(const std::string& path) { return Engine->GetFidByPath(nullptr, W(path).GetView(), false); }

    CSystemFids* User = nullptr;
    CTestContainerLoader Loader;
    CSystemFidContainer* Container = nullptr;
    const CFastStringInt Packs = W("Packs\\");
};

} // namespace

TEST_F(SystemFidContainerTest, InstallsEagerEntriesAsFidsWithTheContainersLoader)
{
    AddFolder("a\\", -1);
    AddFolder("b\\", 0);
    AddEntry("root.txt", PlugFidEntry_RootFolder, PlugFidEntry_Eager, "at the root");
    AddEntry("in-a.txt", 0, PlugFidEntry_Eager, "in a");
    SPlugFidContainerEntry& deep = AddEntry("deep.bin", 1, PlugFidEntry_EagerNoHook, "in a\\b");
    deep.ClassId = 0x2D053000;
    // The subfolder is passed as a pointer to a view, and nullptr installs directly in the given
    // root. The view refers to the Packs member, so its text lives as long as the test.
    const CFastStringIntView packs = Packs.GetView();
    Container->InstallFids(User, &packs, false, nullptr);

    EXPECT_EQ(Container->Installed, 1u);
    EXPECT_EQ(Container->InstallRoot, Engine->GetFolderByPath(nullptr, W(":user:\\Packs\\").GetView(), false));
    EXPECT_EQ(Container->FidHook.UserData, nullptr) << "no lazy entry, no hook";
    // Index is the position in Entries, which is the order of the AddEntry calls above.
    const struct
    {
        const char* Path;
        u32 Index;
        const char* Content;
    } expected[] = {
        {":user:\\Packs\\root.txt", 0, "at the root"},
        {":user:\\Packs\\a\\in-a.txt", 1, "in a"},
        {":user:\\Packs\\a\\b\\deep.bin", 2, "in a\\b"},
    };
    for (const auto& e : expected)
    {
        CSystemFid* fid = Find(e.Path);
        ASSERT_NE(fid, nullptr) << e.Path;
        EXPECT_EQ(Container->Entries.Items[e.Index].Fid, fid);
        EXPECT_EQ(fid->Loader, &Loader);
        EXPECT_EQ(fid->LoaderData, uintptr_t(e.Index) + 1);
        EXPECT_TRUE(fid->IsReadOnly());
        EXPECT_EQ(fid->Flags & 0x3u, 0u) << "the pending bits are cleared";
        EXPECT_EQ(static_cast<CSystemFidFile*>(fid)->ByteSize, std::string(e.Content).size());
        EXPECT_EQ(ReadAll(fid), e.Content);
        // With true the fid is looked up as a bound one, with false by its path and name. Both
        // must agree while the entry is bound; after the uninstall below the first gives -1.
        EXPECT_EQ(Container->GetFidIndex(fid, true), s32(e.Index));
        EXPECT_EQ(Container->GetFidIndex(fid, false), s32(e.Index)) << "by path";
        EXPECT_TRUE(fid->Parent->HasForeignFids());
    }
    EXPECT_EQ(Find(":user:\\Packs\\a\\b\\deep.bin")->ClassIdCache, 0x2D053000u);
    EXPECT_EQ(Container->Folders.Items[1].Folder->Parent, Container->Folders.Items[0].Folder);
    EXPECT_EQ(Container->GetFolderIndex(Container->Folders.Items[1].Folder), 1);
    EXPECT_EQ(Container->GetFolderIndex(nullptr), -1);

    // Installing again binds nothing twice.
    Container->InstallFids(User, &packs, false, nullptr);
    CSystemFid* root = Find(":user:\\Packs\\root.txt");
    // The disk loader is not counted in LoaderStack, so a fid with a single container loader has
    // an empty stack. A second push of the same loader would leave one behind here.
    EXPECT_EQ(root->LoaderStack.Count, 0u) << "the loader was pushed once";

    // A full uninstall gives every fid its disk loader back.
    Container->UninstallFids(nullptr);
    // Passing nullptr makes the uninstall a full one, which also clears Installed and InstallRoot.
    // With a list to fill it is partial, and Installed stays 1.
    EXPECT_EQ(Container->Installed, 0u);
    EXPECT_EQ(Container->InstallRoot, nullptr);
    EXPECT_EQ(root->Loader, &LoaderFile);
    EXPECT_EQ(Container->Entries.Items[0].Fid, nullptr);
    EXPECT_EQ(Container->GetFidIndex(root, true), -1);
}

TEST_F(SystemFidContainerTest, AFidBoundToAnotherEntryIsUnboundFirst)
{
    AddEntry("same.txt", PlugFidEntry_RootFolder, PlugFidEntry_Eager, "first");
    // The names differ only in case, so both entries resolve to the same fid and the later one
    // wins.
    AddEntry("SAME.TXT", PlugFidEntry_RootFolder, PlugFidEntry_Eager, "second");
    Container->InstallFids(User, nullptr, false, nullptr);
    CSystemFid* fid = Find(":user:\\same.txt");
    ASSERT_NE(fid, nullptr);
    EXPECT_EQ(Container->Entries.Items[0].Fid, nullptr);
    EXPECT_EQ(Container->Entries.Items[1].Fid, fid);
    // Entry index 1 plus 1: the loader data must move with the binding, or the fid would go on
    // reading the bytes of "first".
    EXPECT_EQ(fid->LoaderData, 2u);
    EXPECT_EQ(fid->LoaderStack.Count, 0u) << "popped, then pushed once more";
    EXPECT_EQ(ReadAll(fid), "second");
}

TEST_F(SystemFidContainerTest, LazyEntriesTakeDiskFidsAsTheyAppear)
{
    AddFolder("a\\", -1);
    // Flags of 0 make an entry lazy. Install creates no fid for it and binds only one that exists
    // already or turns up later.
    AddEntry("early.txt", 0, 0, "early content");
    AddEntry("late.txt", 0, 0, "late content");
    AddEntry("eager.txt", 0, PlugFidEntry_Eager, "eager");
    CSystemFid* early = Engine->CreateFidByPath(nullptr, W(":user:\\a\\early.txt").GetView());
    ASSERT_NE(early, nullptr);
    // Has the name of entry 1 but sits in b\, so a match on the name alone would wrongly take it.
    CSystemFid* elsewhere = Engine->CreateFidByPath(nullptr, W(":user:\\b\\late.txt").GetView());

    Container->InstallFids(User, nullptr, false, nullptr);
    EXPECT_EQ(Container->Entries.Items[0].Fid, early) << "a fid that was there is offered at install";
    EXPECT_EQ(ReadAll(early), "early content");
    EXPECT_EQ(Container->Entries.Items[1].Fid, nullptr) << "lazy: no fid is made";
    EXPECT_EQ(Find(":user:\\a\\late.txt"), nullptr);
    // The eager entry needs no hook; the lazy ones in the same table are what cause it to be
    // registered.
    EXPECT_EQ(Container->FidHook.UserData, Container);
    EXPECT_EQ(elsewhere->Loader, &LoaderFile) << "another folder's file of the same name";

    // Creating the fid is all it takes, with no further InstallFids. The different case shows that
    // the lazy match ignores case.
    CSystemFid* late = Engine->CreateFidByPath(nullptr, W(":user:\\a\\LATE.txt").GetView());
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(Container->Entries.Items[1].Fid, late) << "bound as soon as it is added to the tree";
    EXPECT_EQ(late->Loader, &Loader);
    EXPECT_EQ(ReadAll(late), "late content");

    Container->UninstallFids(nullptr);
    // A hook left in the engine would still carry the container as its UserData after TearDown has
    // deleted it.
    EXPECT_EQ(Engine->FidHooks.Count, 0u) << "the hook goes with a full uninstall";
    EXPECT_EQ(late->Loader, &LoaderFile);
}

TEST_F(SystemFidContainerTest, TheContainersOwnFileIsNeverAnEntry)
{
    CSystemFid* own = Engine->CreateFidByPath(nullptr, W(":user:\\Packs\\pack.zip").GetView());
    AddEntry("pack.zip", PlugFidEntry_RootFolder, PlugFidEntry_Eager, "eager");
    AddEntry("pack.zip", PlugFidEntry_RootFolder, 0, "lazy");
    const CFastStringIntView packs = Packs.GetView();
    Container->InstallFids(User, &packs, false, own);
    EXPECT_EQ(Container->OwnFid, own);
    EXPECT_EQ(own->Loader, &LoaderFile);
    EXPECT_EQ(Container->Entries.Items[0].Fid, nullptr);
    EXPECT_EQ(Container->Entries.Items[1].Fid, nullptr);
    // Offers the fid directly, as if it had just appeared in the tree; false means the container
    // did not take it.
    EXPECT_FALSE(Container->OnFidAdded(own));
}

TEST_F(SystemFidContainerTest, HashedNamesMatchTheirPlainNameInAnyCase)
{
    CFastStringInt hashed;
    // Upper case goes in and the digest of "abc" comes out, so the name is lowered before hashing.
    // With the digits of each byte swapped, 90 becomes 09 and 3c becomes C3, giving 1 + 32
    // characters here.
    CSystemFidContainer::HashName(W("ABC").GetView(), hashed);
    // Length 3, then MD5("abc") = 90 01 50 98 3c d2 4f b0 d6 96 3f 7d 28 e1 7f 72,
    // every byte low digit first.
    EXPECT_EQ(TestUtf8(hashed), "3009100589C32DF40B6D69F3D7821EF727");
    // The cache keeps the hash of the plain name, so that one name can be compared with many
    // entries and hashed once. It belongs to that name and has to be cleared before another is
    // tried.
    CFastStringInt cache;
    EXPECT_TRUE(CSystemFidContainer::MatchesHashedName(W("abc").GetView(), hashed.GetView(), cache));
    cache.Clear();
    EXPECT_FALSE(CSystemFidContainer::MatchesHashedName(W("abd").GetView(), hashed.GetView(), cache));
    cache.Clear();
    EXPECT_FALSE(CSystemFidContainer::MatchesHashedName(W("abcd").GetView(), hashed.GetView(), cache))
        << "refused by the length digits";
    EXPECT_TRUE(cache.IsEmpty()) << "without hashing the name";
    // The length digit fits "abc", but no digest follows it, so a cut-off name is no match.
    EXPECT_FALSE(CSystemFidContainer::MatchesHashedName(W("abc").GetView(), W("3").GetView(), cache));

    // A hashed entry is never made eagerly, but takes its file when it appears.
    CFastStringInt secret;
    CSystemFidContainer::HashName(W("Secret.bin").GetView(), secret);
    // Eager and hashed together: a fid needs a plain name, which cannot be had from the hash, so
    // install has nothing to create.
    SPlugFidContainerEntry& eager =
        AddEntry("", PlugFidEntry_RootFolder, PlugFidEntry_Eager | PlugFidEntry_HashedName, "e");
    eager.Name = secret;
    SPlugFidContainerEntry& lazy = AddEntry("", PlugFidEntry_RootFolder, PlugFidEntry_HashedName, "hidden");
    lazy.Name = secret;
    Container->InstallFids(User, nullptr, false, nullptr);
    EXPECT_EQ(Find(":user:\\Secret.bin"), nullptr);
    CSystemFid* fid = Engine->CreateFidByPath(nullptr, W(":user:\\SECRET.BIN").GetView());
    // Both entries hold the same hash, and the search by path stops at the first, index 0. That
    // this one is flagged eager does not keep it from taking the fid.
    EXPECT_EQ(Container->GetFidIndex(fid, false), 0) << "the first entry of the name";
    EXPECT_EQ(fid->Loader, &Loader);
}

TEST_F(SystemFidContainerTest, NamesThatLeaveTheirFolderAreNotInstalled)
{
    AddEntry("..\\escape.txt", PlugFidEntry_RootFolder, PlugFidEntry_Eager, "x");
    AddEntry("C:\\abs.txt", PlugFidEntry_RootFolder, PlugFidEntry_Eager, "x");
    AddEntry("a\\\\b.txt", PlugFidEntry_RootFolder, PlugFidEntry_Eager, "x");
    AddEntry("ok\\fine.txt", PlugFidEntry_RootFolder, PlugFidEntry_Eager, "fine");
    AddEntry("orphan.txt", 7, PlugFidEntry_Eager, "no such folder record");
    const CFastStringIntView packs = Packs.GetView();
    Container->InstallFids(User, &packs, false, nullptr);
    for (u32 i = 0; i < 3; i++)
        EXPECT_EQ(Container->Entries.Items[i].Fid, nullptr) << i;
    EXPECT_EQ(Find(":user:\\escape.txt"), nullptr);
    CSystemFid* fine = Find(":user:\\Packs\\ok\\fine.txt");
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ(ReadAll(fine), "fine");
    // Folder index 7 has no record in this table, and the entry is skipped rather than placed in
    // the root.
    EXPECT_EQ(Container->Entries.Items[4].Fid, nullptr);
}

TEST_F(SystemFidContainerTest, ADestroyedFolderIsSkippedByTheNextInstall)
{
    AddFolder("gone\\", -1);
    AddEntry("x.txt", 0, PlugFidEntry_Eager, "x");
    AddEntry("y.txt", PlugFidEntry_RootFolder, PlugFidEntry_Eager, "y");
    Container->InstallFids(User, nullptr, false, nullptr);
    CFastBuffer<CSystemFid*> unbound;
    // Passing a list makes this a partial uninstall: the container stays installed and its folder
    // records keep their folder pointers, which the next step needs.
    Container->UninstallFids(&unbound);
    EXPECT_EQ(unbound.Count, 2u) << "a partial uninstall hands the fids back";
    EXPECT_EQ(Container->Installed, 1u);

    CSystemFids* gone = Container->Folders.Items[0].Folder;
    ASSERT_NE(gone, nullptr);
    // The folder is emptied before it is deleted, so the fid of x.txt goes with it.
    gone->DeleteContents();
    gone->Delete(1);
    // The container learns of the folder's destruction, drops its pointer and marks the record, so
    // no dangling pointer is left for the next install.
    EXPECT_EQ(Container->Folders.Items[0].Folder, nullptr);
    EXPECT_NE(Container->Folders.Items[0].Flags & SystemContainerFolder_Removed, 0u);

    Container->InstallFids(User, nullptr, false, nullptr);
    EXPECT_EQ(Engine->GetFolderByPath(nullptr, W(":user:\\gone\\").GetView(), false), nullptr)
        << "the folder is not made again";
    EXPECT_EQ(Container->Entries.Items[0].Fid, nullptr);
    // Only the entries of the removed folder are skipped; y.txt in the root is bound again as
    // usual.
    EXPECT_EQ(Container->Entries.Items[1].Fid, Find(":user:\\y.txt"));
}

TEST_F(SystemFidContainerTest, SelectedEntriesAndParkedFids)
{
    SPlugFidContainerEntry& kept = AddEntry("kept.txt", PlugFidEntry_RootFolder, PlugFidEntry_Eager, "k");
    kept.Flags2 = PlugFidEntry_Selected;
    AddEntry("other.txt", PlugFidEntry_RootFolder, PlugFidEntry_Eager, "o");
    // The third argument makes the install selective. The second install below passes false and
    // adds the remaining entry without disturbing the first.
    Container->InstallFids(User, nullptr, true, nullptr);
    EXPECT_NE(Container->Entries.Items[0].Fid, nullptr);
    EXPECT_EQ(Container->Entries.Items[1].Fid, nullptr) << "a selective install takes selected entries only";
    Container->InstallFids(User, nullptr, false, nullptr);
    CSystemFid* keptFid = Container->Entries.Items[0].Fid;
    CSystemFid* otherFid = Container->Entries.Items[1].Fid;
    ASSERT_NE(otherFid, nullptr);

    CFastBuffer<CSystemFid*> unbound;
    Container->UninstallFids(&unbound);
    ASSERT_EQ(unbound.Count, 1u);
    EXPECT_EQ(unbound.Items[0], otherFid);
    // A partial uninstall leaves out selected entries, so of the two bound fids only one is in the
    // list.
    EXPECT_EQ(Container->Entries.Items[0].Fid, keptFid) << "selected entries stay";

    // Parked while the table is rebuilt: the loader stays on the fid.
    Container->UnbindEntry(Container->Entries.Items[0], 0, keptFid, true);
    // ParkedFids runs parallel to Entries: the fid of entry i waits in slot i, with a null slot
    // where nothing is parked.
    ASSERT_EQ(Container->ParkedFids.Count, Container->Entries.Count);
    EXPECT_EQ(Container->ParkedFids.Items[0], keptFid);
    EXPECT_EQ(keptFid->Loader, &Loader);
    EXPECT_TRUE(Container->OnFidAdded(keptFid)) << "a parked fid is the container's";
    // The last argument matches the parked unbind above: the fid is taken out of its slot and, as
    // its loader never left, none is pushed.
    Container->BindFid(Container->Entries.Items[0], 0, keptFid, true);
    EXPECT_EQ(Container->ParkedFids.Items[0], nullptr);
    EXPECT_EQ(keptFid->LoaderStack.Count, 0u) << "back from the park, not pushed again";

    Container->UnbindEntry(Container->Entries.Items[0], 0, keptFid, true);
    // Ends the parking without an entry taking the fid back: the container's loader comes off and
    // the slot is emptied.
    Container->ReleaseParkedFid(0);
    EXPECT_EQ(keptFid->Loader, &LoaderFile);
    EXPECT_EQ(Container->ParkedFids.Items[0], nullptr);
}

TEST_F(SystemFidContainerTest, UnbindingTakesOnlyTheContainersLayer)
{
    AddEntry("x.txt", PlugFidEntry_RootFolder, PlugFidEntry_Eager, "x");
    Container->InstallFids(User, nullptr, false, nullptr);
    CSystemFid* fid = Find(":user:\\x.txt");
    CTestContainerLoader over;
    fid->PushLoader(&over, 1); // a second container over the first
    // The push over it calls UnbindFid on the loader that gets covered, even though it stays on
    // the fid below the new one.
    EXPECT_EQ(Loader.Unbinds, 1u);
    // The container's loader now lies under another, so it has to be taken out of the middle of
    // the layers instead of popped from the top.
    Container->UninstallFids(nullptr);
    EXPECT_EQ(fid->Loader, &over) << "the other container keeps the fid";
    EXPECT_EQ(fid->LoaderStack.Count, 0u);
    // over is a local object, so it must leave the fid before the test ends and the fixture tears
    // the engine down.
    fid->PopLoader(&over);
    EXPECT_EQ(fid->Loader, &LoaderFile);
}

TEST_F(SystemFidContainerTest, DropsFidsThatAreNoEntrys)
{
    AddEntry("x.txt", PlugFidEntry_RootFolder, PlugFidEntry_Eager, "x");
    Container->InstallFids(User, nullptr, false, nullptr);
    CSystemFid* entryFid = Find(":user:\\x.txt");
    CSystemFid* missing = Engine->CreateFidByPath(nullptr, W(":user:\\missing.txt").GetView());
    WriteNative("User/present.txt", "on disk");
    CSystemFid* present = Engine->CreateFidByPath(nullptr, W(":user:\\present.txt").GetView());
    CTestContainedNod* nod = new CTestContainedNod();
    // Gives the kept fid a nod, to show that dropping detaches it even when the fid itself
    // survives.
    Engine->AttachNodToFid(nod, present);

    CFastBuffer<CSystemFid*> list;
    list.Add(missing);
    // The entry's fid stands between the two that go, so the list has to shrink correctly while it
    // is being walked.
    list.Add(entryFid);
    list.Add(present);
    Container->DropFids(list);
    ASSERT_EQ(list.Count, 1u);
    EXPECT_EQ(list.Items[0], entryFid);
    EXPECT_EQ(Find(":user:\\missing.txt"), nullptr) << "deleted: no file behind it";
    EXPECT_EQ(Find(":user:\\present.txt"), present) << "kept: its file exists";
    EXPECT_EQ(nod->Fid, nullptr);
    // Once detached, the nod belongs to the test again.
    nod->Delete(1);
}

TEST_F(SystemFidContainerTest, BuildsATableFromExistingFids)
{
    Container->Loader = nullptr; // writing a zip: the fids keep their disk loader
    CSystemFids* zipRoot = Engine->CreateFolderByPath(nullptr, W(":user:\\Zip\\").GetView());
    Container->Reset(zipRoot, nullptr);
    CSystemFid* top = Engine->CreateFidByPath(nullptr, W(":user:\\Zip\\top.txt").GetView());
    CSystemFid* deep = Engine->CreateFidByPath(nullptr, W(":user:\\Zip\\a\\b\\deep.txt").GetView());
    deep->ClassIdCache = 0x2D053000;
    // Sets both pending bits, so that 0x3 turning into 0x1 below shows exactly which one is
    // cleared.
    deep->Flags |= 0x3u;

    SPlugFidContainerEntry* topEntry = Container->AddEntryForFid(top, nullptr);
    ASSERT_NE(topEntry, nullptr);
    EXPECT_EQ(topEntry->GetFolderIndex(), PlugFidEntry_RootFolder);
    // Adding one fid also adds the folder records missing between it and the root, parent before
    // child, so ParentIndex 0 refers to a record that already exists.
    SPlugFidContainerEntry* deepEntry = Container->AddEntryForFid(deep, deep->Parent);
    ASSERT_NE(deepEntry, nullptr);
    ASSERT_EQ(Container->Folders.Count, 2u) << "a\\ then a\\b\\";
    EXPECT_EQ(TestUtf8(Container->Folders.Items[0].Path), "a\\");
    EXPECT_EQ(TestUtf8(Container->Folders.Items[1].Path), "b\\");
    EXPECT_EQ(Container->Folders.Items[1].ParentIndex, 0);
    EXPECT_EQ(deepEntry->GetFolderIndex(), 1u);
    EXPECT_EQ(deepEntry->ClassId, 0x2D053000);
    EXPECT_EQ(deep->Flags & 0x3u, 0x1u) << "without a loader only the write bit is cleared";
    EXPECT_EQ(deep->Loader, &LoaderFile);
    // A fid that is in the table already gives back its entry, so adding it twice makes no
    // duplicate.
    EXPECT_EQ(Container->AddEntryForFid(deep, deep->Parent), &Container->Entries.Items[1]) << "found again";
    EXPECT_EQ(Container->AddEntryForFid(nullptr, nullptr), nullptr);

    Container->InstallFids(zipRoot, nullptr, false, nullptr);
    Container->RefreshEntryNames();
    EXPECT_EQ(TestUtf8(Container->Entries.Items[0].Name), "top.txt");
    EXPECT_EQ(TestUtf8(Container->Entries.Items[1].Name), "deep.txt");
    EXPECT_EQ(Container->GetFidIndex(deep, false), 1) << "the index follows the new names";
    // The flag decides the form of the stored name: the next refresh writes the hash of the fid's
    // name in place of the plain one.
    Container->Entries.Items[0].Flags |= PlugFidEntry_HashedName;
    Container->RefreshEntryNames();
    CFastStringInt hashed;
    CSystemFidContainer::HashName(W("top.txt").GetView(), hashed);
    EXPECT_EQ(TestUtf8(Container->Entries.Items[0].Name), TestUtf8(hashed));
    Container->UninstallFids(nullptr);
}

TEST(SystemFidContainerFolders, AddFolderUniqueKeepsTheTopmostFolders)
{
    CSystemFidsDrive drive;
    CSystemFids* a = drive.CreateFolderByPath(W("a\\").GetView(), nullptr, false);
    CSystemFids* ab = drive.CreateFolderByPath(W("a\\b\\").GetView(), nullptr, false);
    CSystemFids* c = drive.CreateFolderByPath(W("c\\").GetView(), nullptr, false);
    CFastBuffer<CSystemFids*> list;
    CSystemFidContainer_AddFolderUnique(ab, list);
    CSystemFidContainer_AddFolderUnique(c, list);
    CSystemFidContainer_AddFolderUnique(a, list);
    ASSERT_EQ(list.Count, 2u);
    EXPECT_EQ(list.Items[0], c);
    EXPECT_EQ(list.Items[1], a) << "a\\b\\ gave way to a\\";
    CSystemFidContainer_AddFolderUnique(ab, list);
    EXPECT_EQ(list.Count, 2u) << "below a listed folder";
    // The drive is a local object, and its folders are deleted before it goes out of scope.
    drive.DeleteContents();
}

TEST(NodIdPairsTest, FindsAndRemovesByIdentifier)
{
    CMwId one;
    one.SetFromName("One");
    CMwId two;
    two.SetFromName("Two");
    // Made-up addresses that are only compared and never dereferenced, so no nods are needed.
    CMwNod* a = reinterpret_cast<CMwNod*>(0x10);
    CMwNod* b = reinterpret_cast<CMwNod*>(0x20);
    CMwNod* c = reinterpret_cast<CMwNod*>(0x30);
    CFastBuffer<SNodIdPair> pairs;
    pairs.Add({one.Value, a});
    pairs.Add({two.Value, b});
    pairs.Add({one.Value, c});
    EXPECT_EQ(NodIdPairs_Find(pairs.Items, pairs.Count, one.Value), a) << "the first pair of the key";
    EXPECT_EQ(NodIdPairs_Find(pairs.Items, pairs.Count, 12345), nullptr);
    // Removes just the first pair of the key. The last pair moves into its place, so [a, b, c]
    // becomes [c, b] and the order is not kept.
    EXPECT_TRUE(NodIdPairs_RemoveByName(pairs, "One"));
    ASSERT_EQ(pairs.Count, 2u);
    EXPECT_EQ(pairs.Items[0].Value, c) << "the last pair fills the gap";
    EXPECT_FALSE(NodIdPairs_RemoveByName(pairs, "Three"));
    // The range starts at index 1 and reaches past the two pairs left, so only the second is
    // removed.
    NodIdPairs_RemoveRange(pairs, 1, 5);
    EXPECT_EQ(pairs.Count, 1u) << "a range beyond the end is cut";
}
