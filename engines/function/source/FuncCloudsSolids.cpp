/*
 * Archives a list of file identifiers and a grid size, and lets a by-path add put the file of a
 * given nod on that list. ArchiveChunk picks the handler by chunk id and AddParamItem by member,
 * and both leave what they don't know to the parent class. The list and the add work on SolidFids,
 * whose entries are plain pointers that nothing here counts or releases.
 */
#include "FuncCloudsSolids.h"

#include "ClassicArchive.h"
#include "FuncArchive.h"
#include "FuncKeys.h"
#include "FuncMembers.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "SystemFid.h"

CFuncCloudsSolids::CFuncCloudsSolids()
{
}

CFuncCloudsSolids::~CFuncCloudsSolids()
{
}

MW_DEFINE_CLASS(CFuncCloudsSolids, 0x05047000, MwClass_Creatable, "FuncCloudsSolids.Hvk");

MW_DEFINE_CHUNKS(CFuncCloudsSolids,
    {0x05047000, MwChunk_ReadWrite},
    {0x05047001, MwChunk_ReadWrite});

void CFuncCloudsSolids::ArchiveSolidFids(CClassicArchive* archive)
{
    // The local count is the list's length when writing and the stored length when reading, so one
    // loop at the end serves both directions.
    u32 count = SolidFids.Count;
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // The old entries go first, and the count is checked before memory is sized by it: 10
        // entries need at least 40 bytes of stream.
        SolidFids.Free();
        // A fid reference takes at least one word.
        if (!FastArray_CheckArchivedCount(count) || !FastArray_CheckArchivedBytes(archive, count, 4) ||
            !SolidFids.SetCount(count))
        {
            SolidFids.Free();
            return;
        }
        for (CSystemFid*& fid : SolidFids)
            fid = nullptr;
    }
    for (u32 i = 0; i < count; i++)
        archive->DoFid(&SolidFids[i]);
}

void CFuncCloudsSolids::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05047000: ArchiveSolidFids(archive); break;
        case 0x05047001: FuncArchive_DoVec2(archive, GridSizeXZ); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

u32 CFuncCloudsSolids::AddParamItem(CMwParamPath* path, const void* value)
{
    // Index 1 is the place of "SolidFids" in the member table below; the two must stay in step.
    if (!MwMember_Is(path->PeekMember(), ClassInfo, 1))
        return Super::AddParamItem(path, value);
    return FuncMember_Serve(path, [&]() -> u32 {
        if (path->HasMore())
        {
            u32 index = 0;
            if (!FuncKeys_PopIndex(path, &index) || index >= SolidFids.Count)
                return MwParam_BadPath;
            // The by-path call gets the address of a local pointer, so the list slot itself is not
            // rewritten.
            CMwNod* fid = SolidFids[index];
            return CMwParamNodRef_AddByPath(&fid, path, value);
        }
        // Only the file is kept; the nod is not counted (a count taken and
        // given back here would free a nod its caller holds uncounted).
        const CMwNod* nod = FuncMember_Nod(value);
        // A null nod, or one whose file is missing or not loaded, adds nothing and still answers
        // MwParam_Ok. The same nod given twice makes two entries.
        if (nod && nod->Fid && nod->Fid->IsNodLoadedAnywhere())
            SolidFids.Add(nod->Fid);
        return MwParam_Ok;
    });
}

MW_BEGIN_MEMBERS(CFuncCloudsSolids)
    MW_MEMBER(0, Vec2, "GridSizeXZ", GridSizeXZ, MwMemberFlags_ReadWrite),
    MW_MEMBER_NOD_ARRAY(1, FastBuffer, "SolidFids", SolidFids,
                        MwMemberFlag_Read | MwMemberFlag_Add | MwMemberFlag_ClassAdd, "Solid", CMwNod),
MW_END_MEMBERS(CFuncCloudsSolids);
