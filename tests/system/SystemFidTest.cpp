// File identifiers: loaders and the loader stack, aliases, the header chunk list
// (read from hand-written bytes, built and written for a save), header chunk
// lookups, use holders and the loading stack.
#include "SystemFid.h"

#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "GoldenBytesTestSupport.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugFileClassTable.h"
#include "StreamBuf.h"
#include "SystemEngineClasses.h"
#include "SystemEngineFixture.h"
#include "SystemFidFile.h"
#include "SystemFidLoader.h"
#include "SystemFidLoaderAlias.h"
#include "SystemFidLoaderFile.h"
#include "SystemFidLoaderMem.h"
#include "SystemFids.h"
#include "SystemFidsDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A root nod with three header chunks: a light one, a heavy one (it clears the
// keep flag) and one that writes nothing.
class CTestHeaderNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestHeaderNod, CMwNod)
public:
    // The caller must set keep to a non-zero value before the call: the light chunk leaves it
    // untouched and is still expected to be saved as light. Id 0x2D041003 matches neither branch,
    // so the archive stays empty for it.
    void ArchiveHeaderChunk(CClassicArchive* archive, u32* chunkId, u32* keep) override
    {
        if (*chunkId == 0x2D041001)
            archive->WriteNat32(0xAABBCCDD);
        else if (*chunkId == 0x2D041002)
        {
            // Little-endian, the two words come out as the bytes 11 12 13 14 15 16 17 18, the same
            // run that FileWithHeaderList uses as its heavy payload.
            archive->WriteNat32(0x14131211);
            archive->WriteNat32(0x18171615);
            *keep = 0;
        }
    }
};

// A test media class for the file-class table.
class CTestImageNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestImageNod, CMwNod)
};

} // namespace

MW_DEFINE_CLASS(CTestHeaderNod, 0x2D041000, MwClass_Creatable);
// The bytes expected in ASaveBuildsAndWritesTheListThenKeepsTheLightForm have the chunks in this
// order, so reordering the entries means checking that table too.
MW_DEFINE_CHUNKS(CTestHeaderNod, {0x2D041001, MwChunk_HeaderOnly}, {0x2D041002, MwChunk_HeaderOnly},
                 {0x2D041003, MwChunk_HeaderOnly});
MW_DEFINE_CLASS(CTestImageNod, 0x2D042000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestImageNod);

namespace {

class CSystemFidEnvironment : public CSystemEngineEnvironment
{
public:
    // The test classes are handed to the base environment together with CSystemFidFile; the tests
    // look up their class ids and link nods of these types.
    CSystemFidEnvironment()
        : CSystemEngineEnvironment({&CSystemFidFile::ClassInfo, &CTestHeaderNod::ClassInfo, &CTestImageNod::ClassInfo})
    {
    }
    void SetUp() override
    {
        CSystemEngineEnvironment::SetUp();
        // Ties the extension to CTestImageNod's class id.
        // AMediaFileTakesItsClassFromTheFileClassTable depends on this entry, and on .xyz having
        // none.
        PlugFile_RegisterFileClass(".tga", 0x2D042000);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the file-class table goes first, while the base environment is
        // still up.
        PlugFile_ClearFileClasses();
        CSystemEngineEnvironment::TearDown();
    }
};
::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemFidEnvironment);

// Returns a copy, so a caller can keep the text from before an action and use its length to cut
// out what the action logged.
std::string LogText()
{
    const CFastString& text = ClassicLog_GetMemoryBuffer().GetText();
    return std::string(text.GetText(), text.GetLength());
}

CFastStringInt Wide(const char* text)
{
    return CFastStringInt(text, u32(std::char_traits<char>::length(text)));
}

// A container-like loader over a memory buffer kept in LoaderData; it records
// what it is told.
class CTestLoader : public CSystemFidLoader
{
public:
    // Both the open mode and the last argument are ignored, so a write open does not empty the
    // buffer here. Opens goes up even when LoaderData is 0 and null is returned.
    CClassicBuffer* Open(CSystemFid* fid, u32, u32) override
    {
        Opens++;
        auto* buffer = reinterpret_cast<CClassicBufferMemory*>(fid->LoaderData);
        if (buffer)
            buffer->Rewind();
        return buffer;
    }
    // Rewinds instead of deleting, because the buffer belongs to the test that put its address in
    // LoaderData. The count goes up for a null buffer as well.
    void Close(CSystemFid*, CClassicBuffer* buffer) override
    {
        Closes++;
        if (buffer)
            static_cast<CClassicBufferMemory*>(buffer)->Rewind();
    }
    bool Exists(CSystemFid* fid) override { return fid->LoaderData != 0; }
    // Unbound records the loader that takes over from this one, while Bound records the one that
    // was on top before this one came back. After pushing pack over zip and popping it again, both
    // of zip's lists end with pack.
    void UnbindFid(CSystemFid*, CSystemFidLoader* newLoader) override { Unbound.push_back(newLoader); }
    void BindFid(CSystemFid*, CSystemFidLoader* previous) override { Bound.push_back(previous); }
    void RefreshName(CSystemFid*) override { Refreshes++; }
    CSystemFidFile* AsFidFile(CSystemFid*) override { return ContainerFile; }
    void* GetContainer() override { return this; }

    u32 Opens = 0;
    u32 Closes = 0;
    u32 Refreshes = 0;
    std::vector<CSystemFidLoader*> Unbound;
    std::vector<CSystemFidLoader*> Bound;
    // While this is null, a fid under this loader has no file behind its container, and
    // GetContainerFidFile falls back to the fid itself.
    CSystemFidFile* ContainerFile = nullptr;
};

// Packs the buffer's address into the integer form of LoaderData, which CTestLoader::Open casts
// back. Nothing is owned this way, so the buffer must outlive any use through the fid.
uintptr_t DataOf(CClassicBufferMemory& buffer)
{
    return reinterpret_cast<uintptr_t>(&buffer);
}

} // namespace

// ---------------------------------------------------------------------------
// Loaders.

TEST(SystemFidLoaders, ANewFidUsesTheDiskLoaderAndIsCompressed)
{
    CSystemFid fid;
    EXPECT_EQ(fid.Loader, &LoaderFile);
    EXPECT_TRUE(fid.IsCompressed());
    EXPECT_FALSE(fid.IsText());
    EXPECT_EQ(fid.ClassIdCache, MwClassId_None);
    fid.SetCompressed(0);
    EXPECT_FALSE(fid.IsCompressed());
    // Any non-zero value sets the flag; 5 is used to show that the argument is not limited to 0
    // and 1.
    fid.SetText(5);
    EXPECT_TRUE(fid.IsText());
    // A plain fid is no disk file: the disk loader neither opens nor finds it.
    EXPECT_FALSE(fid.Exists());
    EXPECT_EQ(LoaderFile.Open(&fid, SystemFidOpen_Read, 0), nullptr);
}

TEST(SystemFidLoaders, PushAndPopKeepTheStackOfContainerLoaders)
{
    CSystemFidsDrive drive;
    // Allocated on the heap because the drive deletes the fids it holds in DeleteContents at the
    // end of the test.
    CSystemFidFile* fid = new CSystemFidFile();
    drive.AddFid(fid);
    CTestLoader zip;
    CTestLoader pack;
    CClassicBufferMemory first;
    CClassicBufferMemory second;

    // Over the disk loader: no saved pair, the folders learn of foreign content.
    fid->PushLoader(&zip, DataOf(first));
    EXPECT_EQ(fid->Loader, &zip);
    // The disk loader is not saved on the stack; an empty stack already stands for it, as the last
    // pops below show.
    EXPECT_EQ(fid->LoaderStack.Count, 0u);
    EXPECT_TRUE(drive.HasForeignFids());

    // Over a container loader: that one is told and saved. The same loader
    // with other data is other content.
    fid->PushLoader(&zip, DataOf(second));
    // The stack now holds one pair, zip with first, while zip with second is current. Pushing pack
    // saves that second pair too, which gives the count of 2 below.
    EXPECT_EQ(fid->LoaderData, DataOf(second));
    ASSERT_EQ(zip.Unbound.size(), 1u);
    // The 7 is no buffer address, merely a distinct value. CTestLoader would cast it to a pointer,
    // so this fid must not be opened while pack is on top.
    fid->PushLoader(&pack, 7);
    EXPECT_EQ(fid->LoaderStack.Count, 2u);
    EXPECT_EQ(zip.Unbound.size(), 2u);
    EXPECT_EQ(zip.Unbound[1], &pack);

    // Popping restores both halves of the saved pair, loader and data. From pack with 7 the fid
    // goes back to zip with second, and the next pop gives zip with first.
    fid->PopLoader(&pack);
    EXPECT_EQ(fid->Loader, &zip);
    EXPECT_EQ(fid->LoaderData, DataOf(second));
    ASSERT_EQ(zip.Bound.size(), 1u);
    EXPECT_EQ(zip.Bound[0], &pack);
    fid->PopLoader(&zip);
    EXPECT_EQ(fid->LoaderData, DataOf(first));
    // An empty stack gives the disk loader back.
    fid->PopLoader(&zip);
    EXPECT_EQ(fid->Loader, &LoaderFile);
    EXPECT_EQ(fid->LoaderData, 0u);
    // With the disk loader already current there is nothing to pop, and the call leaves it in
    // place.
    fid->PopLoader(nullptr);
    EXPECT_EQ(fid->Loader, &LoaderFile);
    drive.DeleteContents();
}

TEST(SystemFidLoaders, ALoaderChangeDropsTheCachesAndMarksTheFidPending)
{
    // The pending mask is global to all fids, so it is saved here and put back at the end to keep
    // the other tests unaffected.
    const u32 mask = SystemFid_GetPendingMask();
    SystemFid_SetPendingMask(3);
    CSystemFid fid;
    // Plants a stale class id, and the flags are cleared below, so that what is checked after
    // SetLoader can only come from SetLoader.
    fid.ClassIdCache = 0x2D042000;
    fid.ClearHeader();
    fid.Flags &= ~SystemFidFlag_PendingMask;
    CTestLoader loader;
    fid.SetLoader(&loader, 1);
    EXPECT_EQ(fid.ClassIdCache, MwClassId_None);
    EXPECT_EQ(fid.HeaderCache, SystemFidHeader_NotRead);
    EXPECT_EQ(fid.Flags & SystemFidFlag_PendingMask, 3u);
    // CTestLoader::RefreshName just counts and leaves the flags alone, so it is RefreshIfPending
    // itself that clears the pending bits. With the bits gone, the second call does not reach the
    // loader.
    fid.RefreshIfPending();
    EXPECT_EQ(loader.Refreshes, 1u);
    EXPECT_EQ(fid.Flags & SystemFidFlag_PendingMask, 0u);
    fid.RefreshIfPending();
    EXPECT_EQ(loader.Refreshes, 1u);
    // A null loader means the disk loader. It is set back here because loader is declared after
    // fid and is therefore destroyed before it.
    fid.SetLoader(nullptr, 0);
    EXPECT_EQ(fid.Loader, &LoaderFile);
    SystemFid_SetPendingMask(mask);
}

TEST(SystemFidLoaders, TheMemoryLoaderRewindsOnReadAndEmptiesOnWrite)
{
    CSystemFidFile fid;
    CClassicBufferMemory buffer;
    Fill(buffer, {1, 2, 3, 4, 5});
    fid.SetLoader(&LoaderMem, DataOf(buffer));
    EXPECT_TRUE(fid.Exists()); // a disk-kind fid with a buffer
    // Moves off the start so that the rewind done by a read open can be seen.
    buffer.SetPosition(3);
    CClassicBuffer* stream = LoaderMem.Open(&fid, SystemFidOpen_Read, 0);
    ASSERT_EQ(stream, &buffer);
    EXPECT_EQ(buffer.Position, 0u);
    LoaderMem.Close(&fid, stream);
    // Puts the fid in the opposite state of what RefreshName should leave: pending and read-only.
    // The refresh must clear both and take the size, 5, from the buffer.
    fid.Flags |= SystemFidFlag_PendingMask;
    fid.SetReadOnly(true);
    LoaderMem.RefreshName(&fid);
    EXPECT_EQ(fid.ByteSize, 5u);
    EXPECT_FALSE(fid.IsReadOnly());
    EXPECT_EQ(fid.Flags & SystemFidFlag_PendingMask, 0u);
    EXPECT_EQ(LoaderMem.AsFidFile(&fid), nullptr);
    // The same buffer object comes back for writing, but its five bytes are dropped and the fid is
    // marked as opened for write.
    stream = LoaderMem.Open(&fid, SystemFidOpen_Write, 0);
    ASSERT_EQ(stream, &buffer);
    EXPECT_EQ(buffer.Size, 0u);
    EXPECT_NE(fid.Flags & SystemFidFlag_OpenedForWrite, 0u);

    // Exists needs both a buffer and the file kind bit. This fid has the same loader and data as
    // the one above and lacks just the bit.
    CSystemFid plain;
    plain.SetLoader(&LoaderMem, DataOf(buffer));
    EXPECT_FALSE(plain.Exists()); // no kind bit 0
    plain.SetLoader(nullptr, 0);
    fid.SetLoader(nullptr, 0);
}

TEST(SystemFidLoaders, CompareContentReadsThroughTheLoader)
{
    CSystemFidFile fid;
    CTestLoader loader;
    CClassicBufferMemory content;
    Fill(content, {9, 8, 7});
    fid.SetLoader(&loader, DataOf(content));
    CClassicBufferMemory same;
    Fill(same, {9, 8, 7});
    CClassicBufferMemory other;
    Fill(other, {9, 8});
    EXPECT_TRUE(fid.CompareContent(same));
    EXPECT_FALSE(fid.CompareContent(other));
    // One close for each comparison, so the stream is released on a mismatch as well as on a
    // match.
    EXPECT_EQ(loader.Closes, 2u);
    // With LoaderData 0 the test loader's Open returns null, and the comparison answers false.
    fid.SetLoader(&loader, 0);
    EXPECT_FALSE(fid.CompareContent(same)); // cannot be opened
    fid.SetLoader(nullptr, 0);
}

TEST(SystemFidLoaders, TheContainerFileIsFoundThroughTheLoaders)
{
    CSystemFidsDrive drive;
    CSystemFidFile* pack = new CSystemFidFile();
    CSystemFidFile* entry = new CSystemFidFile();
    drive.AddFid(pack);
    drive.AddFid(entry);
    EXPECT_EQ(entry->GetContainerFidFile(), entry);
    CTestLoader loader;
    loader.ContainerFile = pack;
    // The data value 1 is a placeholder that is no address; nothing here opens the entry.
    entry->PushLoader(&loader, 1);
    EXPECT_EQ(entry->GetContainerFidFile(), pack);
    loader.ContainerFile = nullptr;
    // No file behind the container: the entry itself, a disk-kind fid.
    EXPECT_EQ(entry->GetContainerFidFile(), entry);
    // Popped before the drive deletes its contents, so the entry no longer refers to the loader on
    // this test's stack.
    entry->PopLoader(&loader);
    drive.DeleteContents();
}

TEST(SystemFidLoaders, TheFlagMembersSetAndClearTheirBits)
{
    CSystemFidsDrive drive;
    CSystemFidFile* fid = new CSystemFidFile();
    drive.AddFid(fid);
    // The result has two meanings. With set given, it is the status of the write, where 0 is
    // success; without it, it is the value read, or 0xDEAD if the read failed.
    auto access = [&](CMwNod* nod, u32 memberId, const u32* set) {
        CMwParamPath path;
        path.PushMember(CMwClassInfo_GetMemberById(memberId));
        if (set)
            return CMwNod_SetParamByPath(nod, &path, set);
        CMwParamValue value;
        const u32 result = CMwNod_GetParamByPath(nod, &path, &value);
        return result == 0 ? *static_cast<const u32*>(value.Value) : 0xDEADu;
    };
    const u32 zero = 0;
    const u32 seven = 7;
    EXPECT_EQ(access(fid, 0x0B008002, nullptr), 1u); // "Compressed"
    EXPECT_EQ(access(fid, 0x0B008002, &zero), 0u);
    EXPECT_FALSE(fid->IsCompressed());
    // The member is a single bit behind a u32: 7 is written here and 1 is read back two lines
    // below.
    EXPECT_EQ(access(fid, 0x0B008001, &seven), 0u); // "Text"
    EXPECT_TRUE(fid->IsText());
    EXPECT_EQ(access(fid, 0x0B008001, nullptr), 1u);
    CTestImageNod nod;
    fid->LinkNod(&nod);
    CMwParamPath path;
    path.PushMember(CMwClassInfo_GetMemberById(0x0B008000)); // "Nod"
    CMwParamValue value;
    ASSERT_EQ(CMwNod_GetParamByPath(fid, &path, &value), 0u);
    // For this member Value is the nod pointer itself, whereas for the u32 members above it points
    // at the number.
    EXPECT_EQ(value.Value, static_cast<void*>(&nod));
    fid->UnlinkNod(&nod);

    // 5 * 1024 + 1 is 5121 bytes, and the member reads 5, so a started KiB is not counted.
    static_cast<CSystemFidsFolder&>(drive).ByteSize = 5 * 1024 + 1;
    EXPECT_EQ(access(&drive, 0x0B00B000, nullptr), 5u); // "ByteSize" in KiB
    drive.DeleteContents();
}

// ---------------------------------------------------------------------------
// Aliases and nods.

TEST(SystemFidAliases, AnAliasStandsForItsResolvedTarget)
{
    CSystemFidsDrive drive;
    CSystemFidFile* target = new CSystemFidFile();
    CSystemFidFile* alias = new CSystemFidFile();
    CSystemFidFile* second = new CSystemFidFile();
    drive.AddFid(target);
    drive.AddFid(alias);
    drive.AddFid(second);
    // AddAlias sets the alias's AliasTarget and lists it in the target's Aliases. Since an alias
    // of an alias is attached to the resolved fid, second ends up directly under target and no
    // chain forms.
    target->AddAlias(alias);
    // Aliasing an alias adds to the resolved fid.
    alias->AddAlias(second);
    EXPECT_EQ(alias->ResolveAlias(), target);
    EXPECT_EQ(second->AliasTarget, target);
    EXPECT_EQ(target->Aliases.Count, 2u);

    CTestLoader loader;
    CClassicBufferMemory content;
    Fill(content, {1, 2});
    target->SetLoader(&loader, DataOf(content));
    // The alias loader gets no data of its own. It goes through AliasTarget and opens with the
    // target's loader, which is why the open below returns content.
    alias->SetLoader(&LoaderAlias, 0);
    EXPECT_TRUE(alias->Exists());
    EXPECT_EQ(LoaderAlias.Open(alias, SystemFidOpen_Write, 0), &content);
    // The write mark lands on the alias, the fid that was opened.
    EXPECT_NE(alias->Flags & SystemFidFlag_OpenedForWrite, 0u);

    CTestHeaderNod nod;
    EXPECT_FALSE(target->IsNodLoadedAnywhere());
    // The nod is linked to one alias, and the question is put to the target: IsNodLoadedAnywhere
    // has to look through the aliases as well as the fid itself.
    second->LinkNod(&nod);
    EXPECT_TRUE(target->IsNodLoadedAnywhere());
    EXPECT_EQ(nod.Fid, second);
    EXPECT_EQ(second->ClassIdCache, 0x2D041000u);
    // The class of an alias is its target's.
    CTestImageNod image;
    target->LinkNod(&image);
    EXPECT_EQ(alias->GetClassIdCached(), 0x2D042000u);
    target->UnlinkNod(&image);
    EXPECT_EQ(image.Fid, nullptr);

    // A deleted alias leaves its target's list; a deleted target leaves no
    // alias pointing at it.
    second->Delete(1);
    // The nod outlives the fid here, so deleting the fid has to clear the nod's back pointer.
    EXPECT_EQ(nod.Fid, nullptr);
    EXPECT_EQ(target->Aliases.Count, 1u);
    // Takes the target off the test loader before it is deleted; the alias keeps the alias loader,
    // which then has no target to follow.
    target->SetLoader(nullptr, 0);
    target->Delete(1);
    EXPECT_EQ(alias->AliasTarget, nullptr);
    EXPECT_EQ(LoaderAlias.Open(alias, SystemFidOpen_Read, 0), nullptr);
    alias->SetLoader(nullptr, 0);
    drive.DeleteContents();
}

TEST(SystemFidAliases, AFidThatIsItsOwnTargetOpensNothing)
{
    CSystemFidFile fid;
    // Set by hand, not through AddAlias, to build a loop of one. Following the target without a
    // check would come back to the same fid endlessly, so both Open and Exists must stop.
    fid.AliasTarget = &fid;
    fid.SetLoader(&LoaderAlias, 0);
    EXPECT_EQ(LoaderAlias.Open(&fid, SystemFidOpen_Read, 0), nullptr);
    EXPECT_FALSE(fid.Exists());
    fid.SetLoader(nullptr, 0);
    fid.AliasTarget = nullptr;
}

TEST(SystemFidAliases, CopyFromTakesTheNodAwayFromTheOtherFid)
{
    CSystemFidsDrive drive;
    CSystemFidFile* from = new CSystemFidFile();
    CSystemFidFile* to = new CSystemFidFile();
    drive.AddFid(from);
    CTestImageNod nod;
    from->LinkNod(&nod);
    // The nod is moved, not shared: a nod has one Fid pointer, so the old fid has to let go of it.
    // The class id cache and the parent come along.
    to->CopyFrom(from);
    EXPECT_EQ(to->Nod, &nod);
    EXPECT_EQ(nod.Fid, to);
    EXPECT_EQ(from->Nod, nullptr);
    EXPECT_EQ(to->ClassIdCache, 0x2D042000u);
    EXPECT_EQ(to->Parent, &drive);
    // Deleting the old fid leaves the new link alone.
    from->Delete(1);
    EXPECT_EQ(nod.Fid, to);
    to->UnlinkNod(&nod);
    // CopyFrom set the Parent, but the drive has not been told to list this fid. Adding it lets
    // DeleteContents free it.
    drive.AddFid(to);
    drive.DeleteContents();
}

TEST(SystemFidAliases, VariantsOfTheEmptySetAreTheFidItself)
{
    CSystemFid target;
    CSystemFid alias;
    target.AddAlias(&alias);
    // A null set counts as the empty one, and the alias is resolved first, so the target is
    // returned and not the alias.
    EXPECT_EQ(alias.FindVariant(nullptr), &target);
    EXPECT_EQ(alias.FindVariantNod(nullptr), nullptr);
    CTestImageNod nod;
    target.LinkNod(&nod);
    EXPECT_EQ(alias.FindVariantNod(nullptr), &nod);
    EXPECT_EQ(alias.GetNodForSet(nullptr), &nod);
    target.UnlinkNod(&nod);
}

// ---------------------------------------------------------------------------
// Use holders.

TEST(SystemFidUse, AHolderCountsOneUseAndPinsTheFolders)
{
    CSystemFidsDrive drive;
    CSystemFids* folder = drive.CreateFolderByPath(Wide("a\\b").GetView(), nullptr, false);
    ASSERT_NE(folder, nullptr);
    CSystemFidFile* first = new CSystemFidFile();
    CSystemFidFile* second = new CSystemFidFile();
    folder->AddFid(first);
    drive.AddFid(second);
    {
        // One use on a fid two folders down pins its folder and the drive above it.
        CSystemFidUseRef use(first);
        EXPECT_EQ(first->UseCount, 1);
        EXPECT_TRUE(folder->IsPinned());
        EXPECT_TRUE(drive.IsPinned());
        // Moving the holder releases the old fid and counts the new one. Setting the same fid
        // again must leave the count at 1, not raise it to 2.
        use.Set(second);
        EXPECT_EQ(first->UseCount, 0);
        EXPECT_EQ(second->UseCount, 1);
        use.Set(second);
        EXPECT_EQ(second->UseCount, 1);
    }
    EXPECT_EQ(second->UseCount, 0);
    drive.DeleteContents();
}

// ---------------------------------------------------------------------------
// The header chunk list.

namespace {

// 13 bytes before the list (so that its count N lies at 17, as in an object
// file), then a list with a light chunk, a heavy one and a second light one:
//   0x2D041001 light "A1A2A3A4", 0x2D041002 heavy 8 bytes, 0x03004001 light "B1B2B3B4"
std::vector<u8> FileWithHeaderList()
{
    std::vector<u8> bytes(13, 0xEE);
    // H counts everything after itself: 4 for N, 24 for the entries and 16 for the payloads, 44 in
    // all.
    Word(bytes, 4 + 3 * 8 + 16); // H
    Word(bytes, 3);              // N
    Word(bytes, 0x2D041001);
    Word(bytes, 4);
    Word(bytes, 0x2D041002);
    // The top bit marks the chunk as heavy and the remaining bits are its size, here 8.
    Word(bytes, 0x80000008);
    Word(bytes, 0x03004001); // a legacy class id (now 0x2E008000)
    Word(bytes, 4);
    for (u8 b : {0xA1, 0xA2, 0xA3, 0xA4, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0xB1, 0xB2, 0xB3, 0xB4})
        bytes.push_back(b);
    return bytes;
}

// Starts at offset 13, where H lies, so file needs 13 bytes in front of the list. The buffer is
// gone after the return; a cache the fid keeps must hold its own copy.
bool ReadList(CSystemFid& fid, const std::vector<u8>& file)
{
    CClassicBufferMemory memory;
    Fill(memory, file);
    memory.SetPosition(13);
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    return fid.ReadHeaderChunkList(&archive);
}

u32 ReadChunkWord(CClassicArchive* archive)
{
    u32 value = 0;
    archive->ReadNat32(&value);
    return value;
}

} // namespace

TEST(SystemFidHeader, LightChunksComeFromTheCacheAndHeavyOnesFromTheFile)
{
    const std::vector<u8> file = FileWithHeaderList();
    CSystemFid fid;
    ASSERT_TRUE(ReadList(fid, file));
    ASSERT_GT(fid.HeaderCache, SystemFidHeader_Empty);
    const void* block = nullptr;
    u32 size = 0;
    fid.GetHeaderCacheSize(&block, &size);
    // 36 bytes: the count, three entries of 8 and two light payloads of 4. The heavy chunk keeps
    // its entry, so that it can be located, but not its 8 payload bytes.
    EXPECT_EQ(size, 4u + 24 + 8); // light payloads only

    CTestLoader loader;
    CClassicBufferMemory content;
    Fill(content, file);
    // Assigned directly because SetLoader would drop the header cache this test is about.
    fid.LoaderData = DataOf(content);
    fid.Loader = &loader; // the cache stays

    // The second light chunk lies right after the first in the cache.
    CClassicArchive* archive = fid.GetHeaderChunk(0x2E008001, true);
    ASSERT_NE(archive, nullptr);
    // The payload bytes B1 B2 B3 B4 read as a little-endian word.
    EXPECT_EQ(ReadChunkWord(archive), 0xB4B3B2B1u);
    // For a cached chunk the end is relative to its own payload, 4 for 4 bytes. For a chunk read
    // from the file it is a position in the file, as checked for the heavy one below.
    EXPECT_EQ(CSystemFid::GetHeaderChunkEnd(), 4u);
    CSystemFid::ReleaseHeaderChunk(archive);
    EXPECT_EQ(loader.Opens, 0u);
    // Without the legacy mapping the old id is the one that matches.
    EXPECT_EQ(fid.GetHeaderChunk(0x2E008001, false), nullptr);
    archive = fid.GetHeaderChunk(0x03004001, false);
    ASSERT_NE(archive, nullptr);
    CSystemFid::ReleaseHeaderChunk(archive);

    // The heavy chunk is read at 17 + 4 + 8N + the sizes before it.
    archive = fid.GetHeaderChunk(0x2D041002, false);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(loader.Opens, 1u);
    EXPECT_EQ(ReadChunkWord(archive), 0x14131211u);
    // The payload starts at 17 + 4 + 24 + 4 = 49, after the first light chunk, and its 8 bytes end
    // at 57.
    EXPECT_EQ(CSystemFid::GetHeaderChunkEnd(), 17u + 4 + 24 + 4 + 8);
    CSystemFid::ReleaseHeaderChunk(archive);
    // Releasing the archive closes the file that the heavy lookup opened, so each successful
    // lookup needs its ReleaseHeaderChunk.
    EXPECT_EQ(loader.Closes, 1u);

    EXPECT_EQ(fid.GetHeaderChunk(0x2D041009, false), nullptr);
    // A file too short for the heavy chunk fails the lookup and closes it.
    std::vector<u8> shortFile = file;
    // 55 bytes, 2 short of the end at 57. The cached entry still promises 8 bytes, so the shortage
    // shows when the file is read.
    shortFile.resize(17 + 4 + 24 + 4 + 6);
    Fill(content, shortFile);
    EXPECT_EQ(fid.GetHeaderChunk(0x2D041002, false), nullptr);
    EXPECT_EQ(loader.Closes, 2u);
    fid.Loader = &LoaderFile;
}

TEST(SystemFidHeader, AnEmptyListCachesNothingAndOpensNothingLater)
{
    std::vector<u8> file(13, 0);
    // H is 0 and no N follows: this single word is the whole form of an empty list, and also what
    // a save without chunks writes.
    Word(file, 0);
    CSystemFid fid;
    ASSERT_TRUE(ReadList(fid, file));
    EXPECT_EQ(fid.HeaderCache, SystemFidHeader_Empty);
    CTestLoader loader;
    fid.Loader = &loader;
    EXPECT_EQ(fid.GetHeaderChunk(0x2D041001, false), nullptr);
    // The Empty state is an answer in itself, so the lookup fails without going to the loader.
    EXPECT_EQ(loader.Opens, 0u);
    fid.Loader = &LoaderFile;
}

TEST(SystemFidHeader, AListKnownAlreadyIsSkippedAndMustAgreeWithTheCache)
{
    const std::vector<u8> file = FileWithHeaderList();
    CSystemFid fid;
    ASSERT_TRUE(ReadList(fid, file));
    const uintptr_t block = fid.HeaderCache;
    ASSERT_TRUE(ReadList(fid, file));
    EXPECT_EQ(fid.HeaderCache, block);
    // Another list size than the cache's entries add up to.
    std::vector<u8> other = file;
    // Changes the low byte of H from 44 to 40. The cached entries still add up to 4 + 24 + 16 =
    // 44, so the list is refused and the cache dropped with it.
    other[13] = 4 + 24 + 12;
    EXPECT_FALSE(ReadList(fid, other));
    EXPECT_EQ(fid.HeaderCache, SystemFidHeader_NotRead);
}

TEST(SystemFidHeader, ListsBreakingALimitAreRefusedAndLeaveNoCache)
{
    struct SCase
    {
        const char* name;
        std::vector<u8> list; // from H on
    };
    auto list = [](std::initializer_list<u32> words) {
        std::vector<u8> bytes;
        for (u32 w : words)
            Word(bytes, w);
        return bytes;
    };
    // H is 404 and the entries are all zero, so the sizes add up exactly. That leaves the number
    // of chunks as the reason for the refusal.
    std::vector<u8> fiftyChunks = list({4 + 50 * 8, 50});
    fiftyChunks.resize(4 + 4 + 50 * 8, 0);
    // In "entries beyond H", H is 12 and holds one entry, but N is 2 and needs 20. The next two
    // cases leave 4 payload bytes and declare 2 or 8. In the last, 0xFFFFFFFC has the heavy bit
    // set and a size of 0x7FFFFFFC against 4 bytes left; added to the first size as a raw 32-bit
    // word, it would wrap to 0.
    const std::vector<SCase> cases = {
        {"H at the limit", list({0x200000, 0})},
        {"H below the count", list({2, 0})},
        {"50 chunks", fiftyChunks},
        {"entries beyond H", list({4 + 8, 2, 1, 0, 2, 0})},
        {"sizes short of H", list({4 + 8 + 4, 1, 0x2D041001, 2, 0xAAAAAAAA})},
        {"sizes beyond H", list({4 + 8 + 4, 1, 0x2D041001, 8, 0xAAAAAAAA, 0xBBBBBBBB})},
        {"light sizes beyond H", list({4 + 16 + 4, 2, 0x2D041001, 4, 0x2D041002, 0xFFFFFFFC, 0})},
    };
    for (const SCase& c : cases)
    {
        std::vector<u8> file(13, 0);
        file.insert(file.end(), c.list.begin(), c.list.end());
        CSystemFid fid;
        EXPECT_FALSE(ReadList(fid, file)) << c.name;
        // NotRead and not Empty: a refused list must not pass for one known to have no chunks.
        EXPECT_EQ(fid.HeaderCache, SystemFidHeader_NotRead) << c.name;
    }
    // 49 chunks are accepted.
    std::vector<u8> file(13, 0);
    // H is 4 + 49 * 8 = 396, and the 49 entries added below have size 0, so count and sizes agree.
    std::vector<u8> fortyNine = list({4 + 49 * 8, 49});
    for (u32 i = 0; i < 49; i++)
    {
        Word(fortyNine, 0x2D041000 + i);
        Word(fortyNine, 0);
    }
    file.insert(file.end(), fortyNine.begin(), fortyNine.end());
    CSystemFid fid;
    EXPECT_TRUE(ReadList(fid, file));
}

TEST(SystemFidHeader, ASaveBuildsAndWritesTheListThenKeepsTheLightForm)
{
    CSystemFidFile fid;
    CTestHeaderNod nod;
    // The link comes before the build: for a fid without a nod the list is written as empty, as
    // the next test shows.
    fid.LinkNod(&nod);
    // What this callback writes becomes the payload of the first entry, id 0x01001000, ahead of
    // the nod's own chunks.
    auto writeDependencies = [](CClassicArchive* archive, void*) {
        archive->WriteNat32(7);
        return true;
    };
    fid.BuildHeaderCacheForWrite(&nod, 0, writeDependencies, nullptr);
    CClassicBufferMemory out;
    CClassicArchive archive;
    archive.AttachBuffer(&out);
    archive.IsWriting = 1;
    // Writing uses what BuildHeaderCacheForWrite prepared, so the build has to come first.
    // Afterwards the heavy payload is dropped from memory, and 36 bytes of the 48 written remain
    // cached.
    fid.WriteHeaderChunkList(&archive);
    const std::vector<u8> expected = {
        0x2C, 0x00, 0x00, 0x00,                         // H = 4 + 24 + 16
        0x03, 0x00, 0x00, 0x00,                         // N
        0x00, 0x10, 0x00, 0x01, 0x04, 0x00, 0x00, 0x00, // the dependency list, light
        0x01, 0x10, 0x04, 0x2D, 0x04, 0x00, 0x00, 0x00, // light
        0x02, 0x10, 0x04, 0x2D, 0x08, 0x00, 0x00, 0x80, // heavy
        0x07, 0x00, 0x00, 0x00,                         // payloads in entry order
        0xDD, 0xCC, 0xBB, 0xAA,                         //
        0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, // (the chunk that wrote nothing has no entry)
    };
    ASSERT_EQ(out.Size, expected.size());
    EXPECT_EQ(std::vector<u8>(out.Data, out.Data + out.Size), expected);

    const void* block = nullptr;
    u32 size = 0;
    fid.GetHeaderCacheSize(&block, &size);
    EXPECT_EQ(size, 4u + 24 + 8);
    CClassicArchive* chunk = fid.GetHeaderChunk(0x2D041001, false);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(ReadChunkWord(chunk), 0xAABBCCDDu);
    CSystemFid::ReleaseHeaderChunk(chunk);

    // The cache copies into a fresh fid only while that one has none.
    CSystemFid copy;
    copy.SetHeaderCache(block, size);
    ASSERT_GT(copy.HeaderCache, SystemFidHeader_Empty);
    chunk = copy.GetHeaderChunk(0x01001000, false);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(ReadChunkWord(chunk), 7u);
    CSystemFid::ReleaseHeaderChunk(chunk);
    const uintptr_t kept = copy.HeaderCache;
    // The Empty state is passed as if it were a block address, with size 0. A fid that has a cache
    // ignores it; the fresh one below takes it over.
    copy.SetHeaderCache(reinterpret_cast<const void*>(SystemFidHeader_Empty), 0);
    EXPECT_EQ(copy.HeaderCache, kept);
    CSystemFid empty;
    empty.SetHeaderCache(reinterpret_cast<const void*>(SystemFidHeader_Empty), 0);
    EXPECT_EQ(empty.HeaderCache, SystemFidHeader_Empty);
    fid.UnlinkNod(&nod);
}

TEST(SystemFidHeader, CopiesAndFidsWithoutANodWriteNoList)
{
    CSystemFidFile fid;
    CTestHeaderNod nod;
    // Runs a full build and write and returns the raw bytes. Four zero bytes mean H is 0, with no
    // count after it.
    auto check = [&](u32 copyMode) {
        fid.BuildHeaderCacheForWrite(&nod, copyMode, nullptr, nullptr);
        CClassicBufferMemory out;
        CClassicArchive archive;
        archive.AttachBuffer(&out);
        archive.IsWriting = 1;
        fid.WriteHeaderChunkList(&archive);
        return std::vector<u8>(out.Data, out.Data + out.Size);
    };
    EXPECT_EQ(check(0), std::vector<u8>({0, 0, 0, 0})); // no nod on the fid
    fid.LinkNod(&nod);
    EXPECT_EQ(check(2), std::vector<u8>({0, 0, 0, 0})); // an in-process copy
    fid.UnlinkNod(&nod);
    // A nod without header chunks leaves "read, nothing cached".
    CTestImageNod image;
    fid.LinkNod(&image);
    fid.BuildHeaderCacheForWrite(&image, 0, nullptr, nullptr);
    EXPECT_EQ(fid.HeaderCache, SystemFidHeader_Empty);
    fid.UnlinkNod(&image);
}

TEST(SystemFidHeader, AMediaFileTakesItsClassFromTheFileClassTable)
{
    CSystemFidFile fid;
    // The table was filled with ".tga", so this name also checks that the extension is matched
    // without regard to case.
    fid.SetFileName(Wide("Rock.TGA").GetView());
    EXPECT_EQ(fid.GetClassIdCached(), 0x2D042000u);
    EXPECT_EQ(fid.HeaderCache, SystemFidHeader_Empty);
    CSystemFidFile unknown;
    unknown.SetFileName(Wide("Rock.xyz").GetView());
    EXPECT_EQ(unknown.GetClassIdCached(), MwClassId_None);
    // Read once: an unknown class is not asked again.
    EXPECT_EQ(unknown.HeaderCache, SystemFidHeader_Empty);
    // Dropping the header returns the fid to NotRead, the state from which the class can be asked
    // for again.
    unknown.DropHeader();
    EXPECT_EQ(unknown.HeaderCache, SystemFidHeader_NotRead);
}

// ---------------------------------------------------------------------------
// The loading stack.

TEST(SystemFidLoadingStack, NestedLoadsOfOneFileArePushedOnce)
{
    CSystemFid outer;
    CSystemFid inner;
    // A reference to the live stack, so the counts checked below follow the scopes as they open
    // and close.
    const CFastBuffer<CSystemFid*>& stack = SystemFidLoadingStack_Get();
    {
        CSystemFidLoadingScope first(&outer);
        EXPECT_EQ(first.Depth, 0);
        {
            CSystemFidLoadingScope again(&outer);
            // Depth is the index of the pushed entry, and -1 marks a scope that pushed nothing.
            // Such a scope must not pop when it ends: after the inner block, outer is still
            // listed.
            EXPECT_EQ(again.Depth, -1);
            CSystemFidLoadingScope other(&inner);
            EXPECT_EQ(other.Depth, 1);
            EXPECT_EQ(stack.Count, 2u);
            CSystemFidLoadingScope none(nullptr);
            EXPECT_EQ(none.Depth, -1);
        }
        EXPECT_EQ(stack.Count, 1u);
        EXPECT_EQ(stack.Items[0], &outer);
    }
    EXPECT_EQ(stack.Count, 0u);
}

TEST(SystemFidLoadingStack, TheCrashReportListsTheFilesAndSkipsDeadOnes)
{
    CSystemFidsDrive drive;
    drive.SetDirName(Wide("Z:\\nowhere").GetView());
    // The folder does not exist on disk, and creation is in memory. The fid is then looked up
    // again, which also proves that it is reachable by its path.
    CSystemFidFile* fid = drive.CreateFidByPath(Wide("a\\b.Mesh.hvk").GetView(), nullptr, false)
                              ? static_cast<CSystemFidFile*>(drive.GetFidByPath(Wide("a\\b.Mesh.hvk").GetView(), false))
                              : nullptr;
    ASSERT_NE(fid, nullptr);
    CSystemFidFile* dead = new CSystemFidFile();
    {
        CSystemFidLoadingScope first(fid);
        CSystemFidLoadingScope second(dead);
        // Deleted while its scope is still open, so the stack keeps an entry without a live fid.
        // The report has to print the corrupted line for it instead of a name.
        dead->Delete(1);
        const std::string before = LogText();
        SystemFidLoadingStack_Report();
        // Cuts off what was logged before the call, so that the match can only come from this
        // report.
        const std::string text = LogText().substr(before.size());
        EXPECT_NE(text.find("Loading callstack:\r\n\tZ:\\nowhere\\a\\b.Mesh.hvk\r\n[Sys] Corrupted CSystemFid\r\n"),
                  std::string::npos)
            << text;
    }
    drive.DeleteContents();
}
