/*
 * Saves and loads a list of counted objects followed by two size words, and loads file references
 * on first use. The two public loaders share one routine and differ just in the class they ask
 * for. A loaded nod stays in the reference, so later calls return at once.
 */
#include "PlugMaterialPack.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugBitmap.h"
#include "PlugFileSvg.h"
#include "RelFileName.h"

namespace
{

constexpr u32 LoadFlags = 7;

} // namespace

CPlugMaterialPack::CPlugMaterialPack()
{
}

CPlugMaterialPack::~CPlugMaterialPack()
{
    MwNodBuffer_ReleaseAll(Items);
}

MW_DEFINE_CLASS(CPlugMaterialPack, PlugClassId_MaterialPack, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugMaterialPack, {0x090DC000, MwChunk_ReadWrite});

void CPlugMaterialPack::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090DC000u)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    if (archive->IsWriting)
    {
        archive->WriteNat32(Items.Count);
        for (CMwNod*& item : Items)
            archive->DoNodRef(item);
    }
    else
    {
        // Reading replaces the list: the old references are given back before their storage goes.
        MwNodBuffer_ReleaseAll(Items);
        Items.Free();
        u32 count = 0;
        if (!PlugArchive_ReadCount(archive, &count, 4) || !Items.SetCount(count))
            return;
        // The slots are cleared before the archive fills them, so that none holds a stray pointer
        // that a later release would follow.
        for (u32 i = 0; i < count; i++)
            Items.Items[i] = nullptr;
        for (CMwNod*& item : Items)
            archive->DoNodRef(item);
    }
    archive->DoNat32(&Width);
    archive->DoNat32(&Height);
}

namespace
{

// Both loaders: the name resolved as a file of the class and loaded, kept
// only when it is of that class.
u32 LoadLazyRef(CSystemFids* const* roots, u32 rootCount, CSystemFids* baseFolder, SPlugLazyFileRef& ref,
                u32 classId)
{
    // A result of 1 does not promise a nod: a reference without a name also answers 1 and stays
    // empty.
    if (ref.Nod.Get() || ref.Name.GetLength() == 0)
        return 1;
    CSystemFid* fid =
        RelFileName_FindFid(roots, rootCount, baseFolder, ref.Name.GetView(), classId, true, nullptr, false);
    // The reference is left empty with its name intact, so the next call tries again.
    if (!fid)
        return 0;
    return ArchiveNod_LoadTypedFromFid(ref.Nod, fid, LoadFlags, classId) ? 1 : 0;
}

} // namespace

u32 PlugLazyFileRef_LoadBitmap(CSystemFids* const* roots, u32 rootCount, CSystemFids* baseFolder,
                               SPlugLazyFileRef& ref)
{
    return LoadLazyRef(roots, rootCount, baseFolder, ref, PlugClassId_Bitmap);
}

u32 PlugLazyFileRef_LoadVectorImage(CSystemFids* const* roots, u32 rootCount, CSystemFids* baseFolder,
                                    SPlugLazyFileRef& ref)
{
    return LoadLazyRef(roots, rootCount, baseFolder, ref, PlugClassId_FileSvg);
}

MW_DEFINE_NO_MEMBERS(CPlugMaterialPack);
