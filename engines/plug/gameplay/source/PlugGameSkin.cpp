/*
 * Reads and writes a skin's list of files and folders, in the older chunk forms and in the current
 * skin data. Body chunks enter through ArchiveChunk and header chunks through ArchiveHeaderChunk;
 * both lead to ArchiveSkinData, which stores entries as references or as paths. The four entry
 * arrays run in parallel, so SetEntryCount sizes them together before an entry is read. Entry
 * pointers change through SetEntryFid, which keeps the dependant links in step; the one exception
 * is a file that is being destroyed.
 */
#include "PlugGameSkin.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastStringInt.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFids.h"
#include "SystemResolveFidName.h"

#include <cstring>

namespace {

// Written as the first byte of skin data. A further field needs a higher number and its own
// version test, or data saved before it would be read out of step.
constexpr u32 SkinDataVersion = 5;
constexpr u32 ClassId_SystemFid = 0x0B008000;
constexpr u32 ClassId_SystemFidFile = 0x0B00A000;
constexpr u32 ClassId_PlugFileImg = 0x09025000;
constexpr u32 ClassId_PlugFileSnd = 0x09030000;

CSystemFids* SkinRootFolder()
{
    // Null while there is no engine; ArchiveEntryPath tests for this before it makes a file or
    // folder.
    CSystemEngine* engine = SystemEngine_Get();
    return engine ? engine->GetGameDataFolder() : nullptr;
}

// A path of skin data names a folder when it is empty, or holds at least two
// characters, ends with "\" and holds no "/".
bool IsFolderPath(const CFastStringInt& path)
{
    const CFastStringIntView view = path.GetView();
    if (view.IsEmpty())
        return true;
    // "Skins\Car\" is a folder, "Skins\Car.dds" is a file, and a lone "\" fails the length test
    // and counts as a file path.
    return view.GetLength() >= 2 && view.EndsWithChar(u16('\\')) && view.Find(u16('/')) == FastString_NotFound;
}

// A single entry's plain name is a pattern: "*" in front of it.
void StarSingleName(CFastString& name)
{
    // "Body" becomes "*Body", while "Body\", "*Body" and the exact name "Icon" stay as they are. A
    // second pass changes nothing, because the star is then already there. The empty name is
    // tested first, since length - 1 would wrap around on it.
    const u32 length = name.GetLength();
    if (length == 0 || name.GetText()[length - 1] == '\\' || name.GetText()[0] == '*')
        return;
    if (length == 4 && std::memcmp(name.GetText(), "Icon", 4) == 0)
        return;
    CFastString starred("*");
    starred.Append(name);
    name.Set(starred);
}

} // namespace

CPlugGameSkin::CPlugGameSkin()
{
}

CPlugGameSkin::~CPlugGameSkin()
{
    // Clearing each entry takes this skin off the dependants of the files it watches, which must
    // happen while the array still holds their pointers.
    for (u32 i = 0; i < Fids.Count; i++)
        SetEntryFid(i, nullptr);
}

MW_DEFINE_CLASS(CPlugGameSkin, 0x090F4000, MwClass_Creatable);
// 0x090F4000 is listed twice because it names two layouts: an old body chunk read by
// ReadOldEntries, and the header chunk in the layout of ArchiveSkinData.
MW_DEFINE_CHUNKS(CPlugGameSkin,
                 {0x090F4000, MwChunk_ReadOnly},
                 {0x090F4001, MwChunk_ReadOnly},
                 {0x090F4002, MwChunk_ReadOnly},
                 {0x090F4003, MwChunk_ReadWrite},
                 {0x090F4004, MwChunk_ReadWrite},
                 {0x03031000, MwChunk_ReadOnly}, // the same chunks under the older numbering
                 {0x03031001, MwChunk_ReadOnly},
                 {0x03031002, MwChunk_ReadOnly},
                 {0x03031003, MwChunk_ReadOnly},
                 {0x03031004, MwChunk_ReadOnly},
                 {0x090F4000, MwChunk_HeaderOnly});

void CPlugGameSkin::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // Old ids are mapped to the current ones by their index, so 0x03031002 becomes 0x090F4000 | 2
    // = 0x090F4002 and the cases below need one numbering. The base class still gets the id as it
    // came.
    const u32 current = MwClassId_GetClass(chunkId) == 0x03031000 ? 0x090F4000 | MwClassId_GetIndex(chunkId) : chunkId;
    switch (current)
    {
        case 0x090F4000:
        case 0x090F4001:
        case 0x090F4002: ReadOldEntries(archive, current); break;
        case 0x090F4003:
            archive->DoString(&Text1);
            archive->DoString(&Text2);
            break;
        case 0x090F4004: ArchiveSkinData(archive, false); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CPlugGameSkin::ArchiveHeaderChunk(CClassicArchive* archive, u32* chunkId, u32* isHeavy)
{
    if (*chunkId == 0x090F4000)
        ArchiveSkinData(archive, true);
    else
        Super::ArchiveHeaderChunk(archive, chunkId, isHeavy);
}

void CPlugGameSkin::OnDependencyDestroyed(CMwNod* nod)
{
    // The pointer is cleared directly, not through SetEntryFid, which would call IsA on the dying
    // nod and edit its dependants. The loop does not stop at the first match, as several entries
    // may hold the same file.
    for (u32 i = 0; i < Fids.Count; i++)
        if (Fids[i] == nod)
            Fids[i] = nullptr;
    Super::OnDependencyDestroyed(nod);
}

void CPlugGameSkin::SetEntryFid(u32 i, CMwNod* fid)
{
    CMwNod* old = Fids[i];
    if (old == fid)
        return;
    // The old file is unlinked before the slot is overwritten, since the slot is the only place
    // its pointer is kept. Folders and null fail the test and get no link.
    if (old && old->IsA(ClassId_SystemFid))
        old->RemoveDependantIfPresent(this);
    Fids[i] = fid;
    if (fid && fid->IsA(ClassId_SystemFid))
        fid->AddDependant(this);
}

bool CPlugGameSkin::SetEntryCount(u32 count)
{
    // Entries about to be cut off are unlinked first; once the array shrinks their pointers can no
    // longer be reached.
    for (u32 i = count; i < Fids.Count; i++)
        SetEntryFid(i, nullptr);
    const u32 before = Fids.Count;
    if (!Fids.SetCount(count) || !Names.SetCount(count) || !ClassIds.SetCount(count) || !EntryFlags.SetCount(count))
        return false;
    // SetEntryFid reads the slot's previous pointer and calls IsA on it, so a new slot has to be
    // null before its first use.
    for (u32 i = before; i < count; i++)
    {
        Fids[i] = nullptr;
        ClassIds[i] = 0;
        EntryFlags[i] = 0;
    }
    return true;
}

// The three oldest forms: the counts first, which well-formed files keep
// equal. Entries are read by one count into arrays sized by another, so a
// chunk whose counts disagree cannot be read and fails the stream.
void CPlugGameSkin::ReadOldEntries(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId == 0x090F4002)
        archive->DoString(&DirName);
    u32 fidCount = 0;
    u32 nameCount = 0;
    u32 classCount = 0;
    archive->DoNat32(&fidCount);
    archive->DoNat32(&nameCount);
    // The two older forms store no class count; taking the name count lets them pass the
    // comparison below.
    if (chunkId == 0x090F4002)
        archive->DoNat32(&classCount);
    else
        classCount = nameCount;
    if (fidCount != nameCount || classCount != nameCount)
    {
        ClassicLog_LogLinef("[Plug] ChunkId: %08X holds %u files, %u names and %u class ids: the counts disagree",
                            chunkId, fidCount, nameCount, classCount);
        ClassicArchive_OnReadFailure();
        return;
    }
    // The count comes from the stream, so it is checked before the arrays are sized by it.
    if (!FastArray_CheckArchivedCount(fidCount) || !FastArray_CheckArchivedBytes(archive, fidCount, 8))
        return;
    // 0x090F4001 appends sounds to what the skin holds; the others replace it.
    const u32 first = chunkId == 0x090F4001 ? Fids.Count : 0;
    // With 3 entries held and 2 read, 0x090F4001 sizes the arrays to 5 and fills slots 3 and 4.
    // The other forms size them to 2 and overwrite slots 0 and 1, whose former files SetEntryFid
    // unlinks.
    if (!SetEntryCount(first + fidCount))
        return;
    for (u32 i = first; i < first + fidCount; i++)
    {
        CSystemFid* fid = nullptr;
        archive->DoFid(&fid);
        SetEntryFid(i, fid);
        archive->DoString(&Names[i]);
        if (chunkId == 0x090F4002)
            archive->DoNatHex(&ClassIds[i]);
        else
            ClassIds[i] = chunkId == 0x090F4000 ? ClassId_PlugFileImg : ClassId_PlugFileSnd;
        // These forms store no flag, and a reused slot may still hold one from earlier data.
        EntryFlags[i] = 0;
    }
    if (chunkId == 0x090F4002)
        LoadState = 0;
}

// More entries than the one-byte count holds: the skin stores none and the
// save fails, rather than a file whose count leaves entries out.
bool CPlugGameSkin::RefuseOversizedWrite(CClassicArchive* archive) const
{
    // Without this test the cast to u8 in ArchiveSkinData would store 300 entries as 44.
    if (!archive->IsWriting || Fids.Count <= PlugGameSkin_MaxEntries)
        return false;
    ClassicLog_LogLinef("[Plug] skin \"%s\" holds %u entries, more than the %u a skin can store: the save fails",
                        DirName.GetText(), Fids.Count, PlugGameSkin_MaxEntries);
    if (CSystemArchiveNod* nodArchive = dynamic_cast<CSystemArchiveNod*>(archive))
        nodArchive->FailWrite();
    return true;
}

void CPlugGameSkin::ArchiveSkinData(CClassicArchive* archive, bool pathForm)
{
    // Writing starts from the current version and so takes each version branch below; reading
    // replaces it with the stored one. Fields a lower version lacks keep the value they had,
    // except the entry flag, which is set to 0.
    u8 version = SkinDataVersion;
    // A newer version is read with the rules of the current one, so that a
    // skin saved by a later game still loads.
    archive->DoNat8(&version);
    archive->DoString(&DirName);
    if (version >= 1)
    {
        archive->DoString(&Text1);
        archive->DoString(&Text2);
    }
    LoadState = 0;
    // A refused write still stores a count of 0 and the fields after the entries, so the layout
    // stays whole. When reading, the value set here is replaced by the stored count.
    u8 count = RefuseOversizedWrite(archive) ? 0 : u8(Fids.Count);
    archive->DoNat8(&count);
    if (!archive->IsWriting && !SetEntryCount(count))
        return;
    for (u32 i = 0; i < count; i++)
    {
        archive->DoNatHex(&ClassIds[i]);
        archive->DoString(&Names[i]);
        ArchiveEntryRef(archive, i, version, pathForm);
        if (version >= 2)
            archive->DoBool(&EntryFlags[i]);
        else
            EntryFlags[i] = 0;
    }
    if (version >= 4)
        archive->DoString(&Text3);
    // Applied on reading only, and only to a skin with exactly one entry; with two or more, the
    // names stay as stored.
    if (!archive->IsWriting && count == 1)
        StarSingleName(Names[0]);
    if (version >= 5)
        archive->DoBool(&SkinFlag);
}

void CPlugGameSkin::ArchiveEntryRef(CClassicArchive* archive, u32 i, u32 version, bool pathForm)
{
    if (pathForm || version < 3)
    {
        ArchiveEntryPath(archive, i);
        return;
    }
    // This value matters when writing; reading replaces it with the stored flag. A null entry is
    // written as 0 followed by a null folder.
    u32 isFile = Fids[i] && Fids[i]->IsA(ClassId_SystemFidFile) ? 1 : 0;
    archive->DoBool(&isFile);
    if (isFile)
    {
        // The file is read into a local and then handed to SetEntryFid. Reading straight into the
        // slot would leave the old file linked and the new one unwatched.
        CSystemFid* fid = static_cast<CSystemFid*>(archive->IsWriting ? Fids[i] : nullptr);
        archive->DoFid(&fid);
        if (!archive->IsWriting)
            SetEntryFid(i, fid);
        return;
    }
    CSystemFids* folder = archive->IsWriting ? MwNod_Cast<CSystemFids>(Fids[i]) : nullptr;
    archive->DoFolderByPath(&folder, 0, 0, 0);
    if (!archive->IsWriting)
        SetEntryFid(i, folder);
}

// Paths are relative to the System engine's game data folder. Read paths come
// from files: one that could leave that folder names nothing.
void CPlugGameSkin::ArchiveEntryPath(CClassicArchive* archive, u32 i)
{
    CSystemFids* root = SkinRootFolder();
    CFastStringInt path;
    if (archive->IsWriting)
    {
        // An entry that is neither a file nor a folder, null included, leaves the path empty.
        if (CSystemFid* fid = MwNod_Cast<CSystemFid>(Fids[i]))
            fid->GetRelativeName(path, root);
        else if (CSystemFids* folder = MwNod_Cast<CSystemFids>(Fids[i]))
            folder->GetRelativeName(path, root);
        archive->DoStringInt(&path);
        return;
    }
    // The string is read before any test can return, so the stream stands at the next field
    // whatever becomes of this path. The entry is cleared next, which makes null the result of
    // each early return.
    archive->DoStringInt(&path);
    SetEntryFid(i, nullptr);
    CSystemEngine* engine = SystemEngine_Get();
    const bool folderForm = IsFolderPath(path);
    if (!engine || !root)
        return;
    if (!SystemPackName_IsSafeRelativePath(path.GetView(), folderForm))
    {
        CFastString utf8;
        path.GetUtf8(utf8);
        ClassicLog_LogLinef("[Plug] the skin path \"%s\" is refused: it may leave the game data folder",
                            utf8.GetText());
        // The refusal does not fail the load: the remaining entries are still read.
        return;
    }
    if (folderForm)
        SetEntryFid(i, engine->CreateFolderByPath(root, path.GetView()));
    else
        SetEntryFid(i, engine->CreateFidByPath(root, path.GetView()));
}

void PlugGameSkin_ReadHeaderSkin(CPlugGameSkin** skin, CClassicArchive* archive)
{
    // A skin passed in is reused and its entries are replaced. A new one is counted and stored in
    // *skin before the read, so the caller holds it even when the read stops early.
    if (!*skin)
    {
        *skin = new CPlugGameSkin();
        (*skin)->AddRef();
    }
    (*skin)->ArchiveSkinData(archive, true);
}

MW_DEFINE_NO_MEMBERS(CPlugGameSkin);
