/*
 * Holds a decal's bitmaps, its 3-D parts and its groups of placed decal models, and reads and
 * writes them in versioned chunks. Bitmap and svg slots are archived as a path or a nod;
 * LoadResources later turns paths into loaded nods. Instances refer to their models by position in
 * a list, which on saving goes through a SaveIndex kept on each model, set before the indexes are
 * written and cleared afterwards. Angle limits are kept as cosines, while the parameter interface
 * takes and gives degrees.
 */
#include "PlugDecalModel.h"

#include "ClassicArchive.h"
#include "FastStringInt.h"
#include "FileSvg.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugBitmap.h"
#include "PlugFileSvg.h"
#include "PlugModelShading.h"
#include "PlugSolid.h"
#include "RelFileName.h"
#include "SystemFid.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr u32 LoadFlags = 7;
constexpr f32 DegToRad = 3.14159265358979f / 180.0f;

// One hook for all decal models. While it is null, FreeGroups drops render handles without telling
// anyone.
PlugDecalReleaseHandleHook ReleaseHandleHook = nullptr;

// The cosine falls as the angle grows: 0 degrees gives 1, 60 gives 0.5 and 180 gives -1. A larger
// angle limit is therefore a smaller stored number.
f32 CosOfDegrees(f32 degrees)
{
    return std::cos(degrees * DegToRad);
}

// Back to degrees, with the ends pinned where acos is least precise.
f32 DegreesOfCos(f32 cosine)
{
    // These ends also catch values that rounding has pushed slightly outside -1 to 1, for which
    // acos would give NaN.
    if (cosine < -0.999999f)
        return 180.0f;
    if (cosine > 0.999999f)
        return 0.0f;
    return std::acos(cosine) / DegToRad;
}

// A path, or, when the path is empty, the nod itself.
void ArchiveSlot(CClassicArchive* archive, SMwParamDataRef& slot)
{
    // The text goes first because it decides, for writer and reader alike, whether a nod follows.
    // A slot that has both a path and a nod is saved as its path alone.
    archive->DoStringInt(&slot.Text);
    if (slot.Text.GetLength() == 0)
    {
        archive->DoNodRef(slot.Nod);
        return;
    }
    // A nod from before the load must go, or ResolveSlot would see it and never look up the new
    // path.
    if (!archive->IsWriting)
        slot.SetNod(nullptr);
}

// A slot with a path and no nod: the path resolved as a file of the class and
// loaded, kept when it is of that class. Names with a ".." part, a drive or a
// leading backslash never resolve.
void ResolveSlot(SMwParamDataRef& slot, u32 classId, CSystemFids* const* roots, u32 rootCount,
                 CSystemFids* baseFolder)
{
    // A nod already present wins over the path, so repeated calls do not load the file again.
    if (slot.Nod || slot.Text.GetLength() == 0 || !CPlugModelShading::IsSafeFileName(slot.Text.GetView()))
        return;
    CSystemFid* fid =
        RelFileName_FindFid(roots, rootCount, baseFolder, slot.Text.GetView(), classId, true, nullptr, false);
    if (!fid)
        return;
    // If loading fails, the slot keeps its path and stays without a nod, so a later call tries
    // again.
    CMwNodRef loaded;
    if (ArchiveNod_LoadTypedFromFid(loaded, fid, LoadFlags, classId))
        slot.SetNod(loaded.Get());
}

// Nods that did not come from a file are passed over. Duplicates are kept: a file used by two
// slots is listed twice.
void AddFileOf(CFastBuffer<CSystemFid*>& files, const CMwNod* nod)
{
    if (nod && nod->Fid)
        files.Add(nod->Fid);
}

} // namespace

void PlugDecal_SetReleaseHandleHook(PlugDecalReleaseHandleHook hook)
{
    ReleaseHandleHook = hook;
}

// The stored default is the cosine of 85 degrees, about 0.087.
CPlugDecalModel::CPlugDecalModel() : MaxAngleNCos(CosOfDegrees(85.0f))
{
}

// Groups go before SubModels, because their instances hold plain pointers to models that SubModels
// keeps referenced.
CPlugDecalModel::~CPlugDecalModel()
{
    FreeGroups();
    MwNodBuffer_ReleaseAll(SubModels);
    MwNod_SetRef(Icon, nullptr);
    MwNod_SetRef(Solid, nullptr);
    MwNod_SetRef(_3dSpriteBitmap, nullptr);
    MwNod_SetRef(SvgVisual, nullptr);
}

MW_DEFINE_CLASS(CPlugDecalModel, PlugClassId_DecalModel, MwClass_Creatable, "Decal.Hvk");

MW_DEFINE_CHUNKS(CPlugDecalModel,
    {0x090A7000, MwChunk_ReadOnly},
    {0x090A7001, MwChunk_ReadOnly},
    {0x090A7002, MwChunk_ReadWrite},
    {0x090A7003, MwChunk_ReadWrite},
    {0x090A7004, MwChunk_ReadWrite},
    {0x090A7005, MwChunk_ReadOnly},
    {0x090A7006, MwChunk_ReadWrite});

// Serves both loading and saving, so the order of calls under each id is the file layout. Ids not
// handled here go to the parent class.
void CPlugDecalModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // The version offered when writing the two small chunks below; their field is left untouched
    // when the version call fails.
    u32 version = 0;
    switch (chunkId)
    {
        // Chunk 0x090A7002 also carries these two nods, and chunk 0x090A7004 also carries the
        // solid of the next case.
        case 0x090A7000:
            archive->DoNodRef(DiffuseA.Nod);
            archive->DoNodRef(Normal.Nod);
            break;
        case 0x090A7001: archive->DoNodRef(Solid); break;
        case 0x090A7002: ArchiveBitmaps(archive); break;
        case 0x090A7003: archive->DoNodRef(Icon); break;
        case 0x090A7004: Archive3d(archive); break;
        case 0x090A7005:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                archive->DoReal(&ImpactSize);
            break;
        case 0x090A7006:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                archive->DoNat32(&Flags);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

// Fields a version lacks keep the value they had. Version 4, for example, holds two nods,
// TexelByMeter, FadeNormalAndZ, MaxAngleNCos and the Specular nod, while version 5 holds the three
// numbers and then three slots.
void CPlugDecalModel::ArchiveBitmaps(CClassicArchive* archive)
{
    u32 version = 5;
    if (!ArchiveChunkVersion(archive, 0x090A7002, &version))
        return;
    if (version < 5)
    {
        archive->DoNodRef(DiffuseA.Nod);
        archive->DoNodRef(Normal.Nod);
    }
    if (version >= 1)
        archive->DoReal(&TexelByMeter);
    if (version >= 2)
        archive->DoBool(&FadeNormalAndZ);
    if (version >= 3)
        archive->DoReal(&MaxAngleNCos);
    // Tests for exactly 4: Specular does not exist before it and is a slot from 5 on.
    if (version == 4)
        archive->DoNodRef(Specular.Nod);
    if (version >= 5)
    {
        ArchiveSlot(archive, DiffuseA);
        ArchiveSlot(archive, Normal);
        ArchiveSlot(archive, Specular);
    }
}

void CPlugDecalModel::Archive3d(CClassicArchive* archive)
{
    // The version being written. Fields are ordered by the version that has them, so a new one
    // needs a higher number here and its own test at the end; changing the order would misread
    // existing files.
    u32 version = 8;
    if (!ArchiveChunkVersion(archive, 0x090A7004, &version))
        return;
    archive->DoNodRef(Solid);
    archive->DoBool(&RandomInstances);
    if (version >= 2)
        archive->DoReal(&MaxAngleN3dCos);
    if (version >= 3)
    {
        archive->DoNodRef(_3dSpriteBitmap);
        _3dSpriteGroupId.Archive(archive);
    }
    if (version >= 4)
        ArchiveSlot(archive, Svg);
    if (version >= 5)
        archive->DoReal(&SvgSize);
    if (version >= 6)
        archive->DoReal(&SvgAlpha);
    if (version >= 7)
    {
        archive->DoNat32(&MinAngleN3d);
        // Only the degrees are in the file, so the cosine must be rebuilt on loading. The small
        // addition matches SetMinAngleN3d: 0 degrees gives 1.00001, just above any real cosine.
        if (!archive->IsWriting)
            MinAngleN3dCos = CosOfDegrees(f32(MinAngleN3d)) + 0.00001f;
    }
    if (version >= 8)
        ArchiveLists(archive);
}

// Layout: the models, then the groups, each with its instances. Models come first because an
// instance stores only an index into them.
void CPlugDecalModel::ArchiveLists(CClassicArchive* archive)
{
    if (archive->IsWriting)
    {
        // Brings the list in line with the instances before its count is written, so each model in
        // use has one place.
        RebuildSubModels();
        archive->WriteNat32(SubModels.Count);
        for (CMwNod*& model : SubModels)
            archive->DoNodRef(model);
        // From here until the clearing below, each listed model knows its position: an instance of
        // the second model writes 1.
        PlugDecalModels_SetSaveIndexes(SubModels.Items, SubModels.Count);
        archive->WriteNat32(Groups.Count);
        for (SPlugDecalGroup* group : Groups)
        {
            group->Name.Archive(archive);
            group->Box.Archive(archive);
            archive->WriteNat32(group->Instances.Count);
            for (SPlugDecalInstance& instance : group->Instances)
            {
                PlugDecalModel_ArchiveIndex(archive, instance.Model, SubModels.Items, SubModels.Count);
                instance.Name.Archive(archive);
                for (f32& v : instance.Values)
                    archive->DoReal(&v);
            }
        }
        // An index left behind would be written by a later save that uses another list, where it
        // could point at a different model.
        PlugDecalModels_ClearSaveIndexes(SubModels.Items, SubModels.Count);
        return;
    }
    // The old instances point into the old models, so groups are freed first here too.
    FreeGroups();
    MwNodBuffer_ReleaseAll(SubModels);
    SubModels.Free();
    u32 count = 0;
    if (!PlugArchive_ReadCount(archive, &count, 4) || !SubModels.SetCount(count))
        return;
    // A model of another class leaves a null in its place and is not removed, which keeps later
    // indexes aligned. An instance that names such a place fails in PlugDecalModel_ArchiveIndex.
    for (CMwNod*& model : SubModels)
    {
        model = nullptr;
        archive->DoNodRef(model);
        // Only decal models may be placed.
        if (model && !model->IsA(PlugClassId_DecalModel))
            MwNod_SetRef(model, nullptr);
    }
    u32 groupCount = 0;
    if (!PlugArchive_ReadCount(archive, &groupCount, 32))
        return;
    for (u32 g = 0; g < groupCount; g++)
    {
        SPlugDecalGroup* group = new SPlugDecalGroup();
        // Added before its contents are read, so that a group cut short by a failed read is still
        // owned and freed by FreeGroups.
        Groups.Add(group);
        group->Name.Archive(archive);
        group->Box.Archive(archive);
        u32 instanceCount = 0;
        if (!PlugArchive_ReadCount(archive, &instanceCount, 20) || !group->Instances.SetCount(instanceCount))
            return;
        for (SPlugDecalInstance& instance : group->Instances)
        {
            instance = SPlugDecalInstance();
            // A bad index ends the whole load, since what follows can no longer be relied on;
            // groups read so far stay.
            if (!PlugDecalModel_ArchiveIndex(archive, instance.Model, SubModels.Items, SubModels.Count))
                return;
            instance.Name.Archive(archive);
            for (f32& v : instance.Values)
                archive->DoReal(&v);
        }
    }
}

void CPlugDecalModel::FreeGroups()
{
    for (SPlugDecalGroup* group : Groups)
    {
        // The handle is stored in the group, so it must be handed over before the delete.
        if (group->RenderHandle != PlugDecal_NoHandle && ReleaseHandleHook)
            ReleaseHandleHook(group->RenderHandle);
        delete group;
    }
    Groups.Free();
}

// Leaves SubModels with each placed model once, in order of first use: instances of A, B, A give
// the list A, B. Instances without a model add nothing.
void CPlugDecalModel::RebuildSubModels()
{
    // The old list keeps its models alive while the new one is built.
    CFastBuffer<CMwNod*> old;
    // Moving also empties SubModels, so the search below sees only models added in this pass.
    old.MoveFrom(SubModels);
    for (SPlugDecalGroup* group : Groups)
        for (const SPlugDecalInstance& instance : group->Instances)
        {
            CMwNod* model = instance.Model;
            if (!model || std::find(SubModels.begin(), SubModels.end(), model) != SubModels.end())
                continue;
            // The new list takes its own reference. A model still placed loses just the old list's
            // reference below, and one no longer placed is let go.
            model->AddRef();
            SubModels.Add(model);
        }
    MwNodBuffer_ReleaseAll(old);
}

// Does not limit the angle itself; SetParam clamps to 0 to 90 before calling.
void CPlugDecalModel::SetMaxAngleN(f32 degrees)
{
    MaxAngleNCos = CosOfDegrees(degrees);
}

f32 CPlugDecalModel::GetMaxAngleN() const
{
    return DegreesOfCos(MaxAngleNCos);
}

void CPlugDecalModel::SetMaxAngleN3d(f32 degrees)
{
    MaxAngleN3dCos = CosOfDegrees(degrees);
}

f32 CPlugDecalModel::GetMaxAngleN3d() const
{
    return DegreesOfCos(MaxAngleN3dCos);
}

// The degrees and their cosine must change together, so the field should be set through here. An
// input of 200 is stored as 180.
void CPlugDecalModel::SetMinAngleN3d(u32 degrees)
{
    MinAngleN3d = std::min(degrees, 180u);
    MinAngleN3dCos = CosOfDegrees(f32(MinAngleN3d)) + 0.00001f;
}

// Returns 1 even when a slot could not be resolved. A reload drops the svg and its visual only;
// bitmaps already held stay as they are.
u32 CPlugDecalModel::LoadResources(CSystemFids* const* roots, u32 rootCount, CSystemFids* baseFolder, u32 reload)
{
    if (reload)
    {
        MwNod_SetRef(SvgVisual, nullptr);
        Svg.SetNod(nullptr);
    }
    ResolveSlot(Svg, PlugClassId_FileSvg, roots, rootCount, baseFolder);
    // The svg must be resolved first, as the visual is built from it. While an svg is held, the
    // visual is rebuilt on each call, which picks up changes to SvgSize and SvgAlpha.
    if (auto* svg = MwNod_Cast<CPlugFileSvg>(Svg.Nod))
    {
        CMwNodRef visual = FileSvg::SvgToDecalVisual(svg, SvgSize, SvgAlpha);
        MwNod_SetRef(SvgVisual, visual.Get());
    }
    ResolveSlot(DiffuseA, PlugClassId_Bitmap, roots, rootCount, baseFolder);
    ResolveSlot(Normal, PlugClassId_Bitmap, roots, rootCount, baseFolder);
    ResolveSlot(Specular, PlugClassId_Bitmap, roots, rootCount, baseFolder);
    return 1;
}

// Covers the four slots only: Icon, Solid, the sprite bitmap and the placed sub-models are not
// included. Slots with an unresolved path add nothing.
void CPlugDecalModel::CollectFiles(CFastBuffer<CSystemFid*>& files) const
{
    AddFileOf(files, Svg.Nod);
    AddFileOf(files, DiffuseA.Nod);
    AddFileOf(files, Specular.Nod);
    AddFileOf(files, Normal.Nod);
}

// The index lives on the model itself, so two lists that share a model cannot be saved at
// overlapping times. Entries must be null or decal models, because the cast is not checked.
void PlugDecalModels_SetSaveIndexes(CMwNod* const* models, u32 count)
{
    for (u32 i = 0; i < count; i++)
        if (models[i])
            static_cast<CPlugDecalModel*>(models[i])->SaveIndex = i;
}

void PlugDecalModels_ClearSaveIndexes(CMwNod* const* models, u32 count)
{
    for (u32 i = 0; i < count; i++)
        if (models[i])
            static_cast<CPlugDecalModel*>(models[i])->SaveIndex = PlugDecal_NoIndex;
}

// Writing needs PlugDecalModels_SetSaveIndexes to have run on the same list. Returns false only
// when reading an index that leads to no model.
bool PlugDecalModel_ArchiveIndex(CClassicArchive* archive, CPlugDecalModel*& model, CMwNod* const* models,
                                 u32 count)
{
    // A null model is written as PlugDecal_NoIndex, and so is one whose save index has been
    // cleared.
    u32 index = archive->IsWriting && model ? model->SaveIndex : PlugDecal_NoIndex;
    archive->DoNat32(&index);
    if (archive->IsWriting)
        return true;
    // Cleared first, so a failed read leaves null and not an earlier pointer.
    model = nullptr;
    if (index == PlugDecal_NoIndex)
        return true;
    // With a count of 3, indexes 0 to 2 pass if their entry is not null, and 3 fails.
    if (index >= count || !models[index])
    {
        ClassicArchive_OnReadFailure();
        return false;
    }
    model = static_cast<CPlugDecalModel*>(models[index]);
    return true;
}

// The caller sets and clears the save indexes around a write, and supplies the container's
// version, since placements store none of their own.
bool PlugDecalPlacements_Archive(CClassicArchive* archive, CFastBuffer<SPlugDecalPlacement>& placements,
                                 CMwNod* const* models, u32 count, u32 containerVersion)
{
    u32 placementCount = placements.Count;
    if (archive->IsWriting)
        archive->WriteNat32(placementCount);
    else
    {
        placements.Free();
        if (!PlugArchive_ReadCount(archive, &placementCount, 64) || !placements.SetCount(placementCount))
            return false;
        for (SPlugDecalPlacement& p : placements)
            p = SPlugDecalPlacement();
    }
    for (SPlugDecalPlacement& p : placements)
    {
        if (!PlugDecalModel_ArchiveIndex(archive, p.Model, models, count))
        {
            // A failed read leaves an empty list, never a partly filled one.
            placements.Free();
            return false;
        }
        p.Name.Archive(archive);
        for (f32& v : p.Values)
            archive->DoReal(&v);
        archive->DoReal(&p.Pos[0]);
        archive->DoReal(&p.Pos[1]);
        p.Rotation.Archive(*archive);
        // Containers of version 0 and 1 have no such field, so Flag keeps its default there.
        if (containerVersion > 1)
            archive->DoBool(&p.Flag);
        if (!archive->IsWriting && containerVersion == 0)
        {
            // The first files had the Y and Z axes swapped and X mirrored.
            const GmMat3 swapYZ = {1, 0, 0, 0, 0, 1, 0, 1, 0};
            // Both matrices swap Y and Z, and this one also negates X. The two swaps cancel for an
            // unrotated placement, so a stored identity ends up as the diagonal -1, 1, 1.
            const GmMat3 mirrorX = {-1, 0, 0, 0, 0, 1, 0, 1, 0};
            p.Rotation.MultiplyRight(swapYZ);
            GmMat3 converted;
            converted.SetProduct(p.Rotation, mirrorX);
            p.Rotation = converted;
        }
    }
    return true;
}

// Answers for members whose value differs from what is stored. The path is popped only after a
// member was handled, because the parent class needs it intact.
u32 CPlugDecalModel::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!member)
        return Super::GetParam(path, out);
    // Ids are the class id plus the number in the member table, in hexadecimal: 0x090A7010 is
    // member 16, MaxAngleN3d. They look like chunk ids but are a separate numbering.
    switch (member->MemberId)
    {
        case 0x090A7000: out->SetScratch<u32>((Flags & PlugDecalFlag_IsObsolete) ? 1u : 0u); break;
        case 0x090A7003: out->SetScratch<f32>(GetMaxAngleN()); break;
        case 0x090A7010: out->SetScratch<f32>(GetMaxAngleN3d()); break;
        default: return Super::GetParam(path, out);
    }
    path->PopMember();
    return MwParam_Ok;
}

// A path that goes deeper than this member, or a null value, is left to the parent class.
u32 CPlugDecalModel::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!member || !value || path->GetRemaining() > 1)
        return Super::SetParam(path, value);
    // The type behind value depends on the member, so both readings are prepared and each case
    // uses the one that fits.
    const f32 real = *static_cast<const f32*>(value);
    const u32 natural = *static_cast<const u32*>(value);
    switch (member->MemberId)
    {
        case 0x090A7000:
            Flags = natural ? (Flags | PlugDecalFlag_IsObsolete) : (Flags & ~PlugDecalFlag_IsObsolete);
            break;
        case 0x090A7003: SetMaxAngleN(std::clamp(real, 0.0f, 90.0f)); break;
        case 0x090A7010: SetMaxAngleN3d(std::clamp(real, 0.0f, 180.0f)); break;
        // Needs no clamp here, as the setter limits the value to 180 itself.
        case 0x090A7011: SetMinAngleN3d(natural); break;
        default: return Super::SetParam(path, value);
    }
    path->PopMember();
    return MwParam_Ok;
}

namespace
{
// For MinAngleN3d, which is stored in degrees: GetParam has no case for it, while writes go
// through SetParam so that its cosine follows.
constexpr u32 ClassSet = MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_ClassSet;
} // namespace

// The slots' nods and the 3-D references are counted: their members add and
// release references like the chunks do.
MW_BEGIN_MEMBERS(CPlugDecalModel)
    MW_MEMBER_VIRTUAL(0, Bool, "IsObsolete", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_NODREF(1, "Icon", Icon, MwMemberFlags_ReadWrite, CPlugBitmap),
    MW_MEMBER(2, Real, "TexelByMeter", TexelByMeter, MwMemberFlags_ReadWrite),
    MW_MEMBER_REAL_RANGE(3, "MaxAngleN", MaxAngleNCos, MwMemberFlags_ClassReadWrite, 0.0f, 90.0f),
    MW_MEMBER(4, Bool, "FadeNormalAndZ", FadeNormalAndZ, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(5, "DiffuseA", DiffuseA.Nod, MwMemberFlags_ReadWrite, CPlugBitmap),
    MW_MEMBER_NODREF(6, "Specular", Specular.Nod, MwMemberFlags_ReadWrite, CPlugBitmap),
    MW_MEMBER_NODREF(7, "Normal", Normal.Nod, MwMemberFlags_ReadWrite, CPlugBitmap),
    MW_MEMBER(8, Real, "ImpactSize", ImpactSize, MwMemberFlags_ReadWrite),
    MW_MEMBER(9, DataRef, "Svg", Svg, MwMemberFlags_ReadWrite),
    MW_MEMBER(10, Real, "SvgSize", SvgSize, MwMemberFlags_ReadWrite),
    MW_MEMBER(11, Real, "SvgAlpha", SvgAlpha, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(12, "Solid", Solid, MwMemberFlags_ReadWrite, CPlugSolid),
    MW_MEMBER_NODREF(13, "_3dSpriteBitmap", _3dSpriteBitmap, MwMemberFlags_ReadWrite, CPlugBitmap),
    MW_MEMBER(14, MwId, "_3dSpriteGroupId", _3dSpriteGroupId, MwMemberFlags_ReadWrite),
    MW_MEMBER(15, Bool, "RandomInstances", RandomInstances, MwMemberFlags_ReadWrite),
    MW_MEMBER_REAL_RANGE(16, "MaxAngleN3d", MaxAngleN3dCos, MwMemberFlags_ClassReadWrite, 0.0f, 180.0f),
    MW_MEMBER_NATURAL_RANGE(17, "MinAngleN3d", MinAngleN3d, ClassSet, 0, 180),
MW_END_MEMBERS(CPlugDecalModel);
