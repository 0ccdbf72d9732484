#include "PlugSurface.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "ClassicThreadContext.h"
#include "FastLinearAllocator.h"
#include "FastStringInt.h"
#include "GmSurf.h"
#include "GmSurfBox.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfSphere.h"
#include "MwMemberTable.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugLibMaterial.h"
#include "PlugMaterial.h"
#include "PlugSkel.h"
#include "PlugSurfaceGeomDeprecated.h"
#include "SystemFid.h"
#include "SystemFidFile.h"

// A list count read from a file: corrupt above the archived-array limit, and
// refused when the stream cannot hold that many entries of itemBytes, so that a
// damaged count never becomes a huge allocation.
static bool PlugSurface_CheckReadCount(CClassicArchive* archive, u32 count, u32 itemBytes)
{
    return FastArray_CheckArchivedCount(count) && FastArray_CheckArchivedBytes(archive, count, itemBytes);
}

// Fails the load of a surface whose material list cannot be trusted: what it
// would write back would not be what it read.
static bool PlugSurface_RefuseChunk(const char* why)
{
    ClassicLog_LogLinef("[Plug] CPlugSurface: bad surface in file (%s)", why);
    ClassicArchive_OnReadFailure();
    return false;
}

CPlugSurface::CPlugSurface() {}

CPlugSurface::~CPlugSurface()
{
    SetGeom(nullptr);
    if (Skel)
        Skel->Release();
    Skel = nullptr;
    ClearMaterials();
}

MW_DEFINE_CLASS(CPlugSurface, 0x0900C000, MwClass_Creatable, "Shape.Hvk");

MW_DEFINE_CHUNKS(CPlugSurface,
    {0x0900C000, MwChunk_ReadOnly},
    {0x0900C001, MwChunk_ReadOnly},
    {0x0900C002, MwChunk_ReadOnly},
    {0x0900C003, MwChunk_ReadWrite});

void CPlugSurface::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0900C000:
        case 0x0900C001:
        case 0x0900C002: ReadOlder(archive, chunkId); break;
        case 0x0900C003: ArchiveCurrent(archive, chunkId); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CPlugSurface::SetDefaultContent()
{
    GmSurfSphere* sphere = new GmSurfSphere();
    sphere->SetDefault();
    sphere->MaterialIndex = 0;
    sphere->MaterialId = 0;
    AddMaterial(PlugMaterial_GetSurfaceDefault(0));
    SetGeom(sphere);
}

void CPlugSurface::SetGeom(GmSurf* shape)
{
    if (shape)
        shape->AddRef();
    if (Geom)
        Geom->Release();
    Geom = shape;
}

void CPlugSurface::AddMaterial(CMwNod* material)
{
    if (material)
        material->AddRef();
    Materials.Add(material);
}

void CPlugSurface::ClearMaterials()
{
    for (u32 i = 0; i < Materials.Count; i++)
        if (Materials[i])
            Materials[i]->Release();
    Materials.Clear();
}

// True when the entry is one of the shared surface defaults, which the file
// stores as a surface id alone.
static bool PlugSurface_IsSurfaceDefault(const CMwNod* material)
{
    if (!material)
        return false;
    const u8 id = static_cast<const CPlugMaterial*>(material)->SurfaceId;
    return PlugMaterial_GetSurfaceDefault(id) == material;
}

// One material file of old content still says "TechWall" where its surfaces
// have long been "ResonantMetal": it is brought up to date as it is read.
static void PlugSurface_RenameRetiredSurface(CMwNod* nod)
{
    constexpr u8 TechWall = 46, ResonantMetal = 22;
    static const char RetiredFile[] = "PlatformDetailsToPlatformPxz.Material.Hvk";
    CPlugMaterial* material = MwNod_Cast<CPlugMaterial>(nod);
    if (!material || material->SurfaceId != TechWall || !material->Fid)
        return;
    const CSystemFid* fid = material->Fid->ResolveAlias();
    const CFastStringInt* name = fid->IsDiskFile() ? CSystemFid_GetFileName(fid) : nullptr;
    CFastStringInt retired;
    retired.SetUtf8(RetiredFile, u32(sizeof(RetiredFile) - 1));
    if (name && name->CompareNoCase(retired) == 0)
        material->SurfaceId = ResonantMetal;
}

bool CPlugSurface::ArchiveMaterials(CClassicArchive* archive)
{
    u32 count = Materials.Count;
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // Each entry holds at least its own-material flag.
        if (!PlugSurface_CheckReadCount(archive, count, 4))
            return false;
        ClearMaterials();
        for (u32 i = 0; i < count; i++)
            Materials.Add(nullptr);
    }
    for (u32 i = 0; i < count; i++)
    {
        u32 own = archive->IsWriting ? u32(!PlugSurface_IsSurfaceDefault(Materials[i])) : 0;
        archive->DoBool(&own);
        if (own)
        {
            archive->DoNodRef(Materials[i]);
            if (!archive->IsWriting)
                PlugSurface_RenameRetiredSurface(Materials[i]);
            continue;
        }
        u16 id = archive->IsWriting ? static_cast<CPlugMaterial*>(Materials[i])->SurfaceId : 0;
        archive->DoNat16(&id);
        if (!archive->IsWriting)
        {
            // Every surface id in use has its shared default; another one
            // could only be written back as an empty entry.
            Materials[i] = PlugMaterial_GetSurfaceDefault(id);
            if (!Materials[i])
                return PlugSurface_RefuseChunk("a surface id without a shared material");
            Materials[i]->AddRef();
        }
    }
    return true;
}

// The surface id of each material, as it was when written.
bool CPlugSurface::ArchiveSurfaceIds(CClassicArchive* archive, CFastBuffer<u8>& ids)
{
    if (archive->IsWriting)
        for (u32 i = 0; i < Materials.Count; i++)
            ids.Add(Materials[i] ? static_cast<CPlugMaterial*>(Materials[i])->SurfaceId : u8(0));
    u32 count = ids.Count;
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        if (!PlugSurface_CheckReadCount(archive, count, 1))
            return false;
        ids.SetCount(count);
    }
    if (count)
        archive->DoData(ids.Items, count);
    return true;
}

// The list of ids is written from the materials, one id each: a list of
// another length was not written so, and would not be written back as it was
// read. (A list whose ids differ is one saved before a material's id changed:
// the ids written are the materials' own.)
bool CPlugSurface::CheckSurfaceIdsRead(const CFastBuffer<u8>& ids) const
{
    if (ids.Count != Materials.Count)
        return PlugSurface_RefuseChunk("a surface id list of another length than the materials");
    return true;
}

// A material has no chunk of its own for its surface id: one saved inside this
// file (no file of its own) would come back as 0 and take its triangles' ids
// with it. The surface's list of ids, written beside the materials, gives it
// back. Materials of their own files, and the shared defaults, keep theirs.
void CPlugSurface::RestoreEmbeddedSurfaceIds(const CFastBuffer<u8>& ids)
{
    if (ids.Count != Materials.Count)
        return;
    for (u32 i = 0; i < ids.Count; i++)
    {
        CPlugMaterial* material = MwNod_Cast<CPlugMaterial>(Materials[i]);
        if (material && !material->Fid && !PlugSurface_IsSurfaceDefault(material) && ids[i] < PlugSurfaceId_Count)
            material->SurfaceId = ids[i];
    }
}

// A mesh keeps its triangles' ids in its own payload: it needs refreshing only
// when a loaded material no longer carries the id that was saved with it.
static bool PlugSurface_SavedIdsStillHold(const CFastBuffer<CMwNod*>& materials, const CFastBuffer<u8>& ids)
{
    if (ids.Count != materials.Count)
        return false;
    for (u32 i = 0; i < ids.Count; i++)
        if (!materials[i] || static_cast<CPlugMaterial*>(materials[i])->SurfaceId != ids[i])
            return false;
    return true;
}

void CPlugSurface::ArchiveCurrent(CClassicArchive* archive, u32 chunkId)
{
    u32 version = PlugSurface_ChunkVersion;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    u32 shapeVersion = PlugSurface_ShapeVersion;
    if (version >= 2)
        archive->DoNat32(&shapeVersion);
    else
        shapeVersion = 0;

    GmSurf* shape = archive->IsWriting ? Geom : nullptr;
    if (!GmSurf_ArchivePtr(archive, shapeVersion, shape))
        return;
    if (!archive->IsWriting && shape)
        SetGeom(shape);
    if (!ArchiveMaterials(archive))
        return;
    CFastBuffer<u8> ids;
    if (!ArchiveSurfaceIds(archive, ids))
        return;
    if (!archive->IsWriting)
    {
        if (!CheckSurfaceIdsRead(ids))
            return;
        RestoreEmbeddedSurfaceIds(ids);
    }
    if (version >= 1)
        archive->DoNodRef(Skel);
    if (archive->IsWriting || !shape)
        return;
    if (!shape->IsMesh() || !PlugSurface_SavedIdsStillHold(Materials, ids))
        CPlugSurface_UpdateSurfMaterialIds(Geom, Materials);
}

// The chunks of older files: only read.
void CPlugSurface::ReadOlder(CClassicArchive* archive, u32 chunkId)
{
    if (archive->IsWriting)
        return;
    GmSurf* shape = nullptr;
    if (chunkId == 0x0900C000)
    {
        // Old files kept the shape in a holder of its own: the surface takes
        // it over before its materials are read.
        CMwNod* legacy = nullptr;
        archive->DoNodRef(legacy);
        TakeLegacyShape(legacy);
        if (legacy)
            legacy->Release();
        shape = Geom;
    }
    else
    {
        if (!GmSurf_ArchivePtr(archive, 0, shape))
            return;
        if (chunkId == 0x0900C001 && shape && shape->IsMesh())
        {
            u16 dropped = 0;
            archive->DoNat16(&dropped);
        }
        if (shape)
            SetGeom(shape);
    }
    if (!ArchiveMaterials(archive) || !shape)
        return;
    if (chunkId != 0x0900C002 || !shape->IsMesh())
        CPlugSurface_UpdateSurfMaterialIds(Geom, Materials);
}

void CPlugSurface::TakeLegacyShape(CMwNod* legacy)
{
    // A node of another class holds no shape to take.
    CPlugSurfaceGeomDeprecated* holder = MwNod_Cast<CPlugSurfaceGeomDeprecated>(legacy);
    GmSurf* shape = holder ? holder->TakeShape() : nullptr;
    if (!shape)
        return;
    SetGeom(shape);
}

void CPlugSurface_UpdateSurfMaterialIds(GmSurf* shape, const CFastBuffer<CMwNod*>& materials)
{
    if (!shape || materials.Count == 0)
        return;
    // The table lives in the thread's scratch block: no heap allocation per
    // refresh. No room: the shape keeps the ids it has.
    CClassicThreadContext* context = ClassicThreadContext_Get();
    if (!context)
        return;
    CFastLinearAllocatorScope scope(context->Scratch);
    u8* ids = static_cast<u8*>(context->Scratch.Alloc(materials.Count));
    if (!ids)
        return;
    for (u32 i = 0; i < materials.Count; i++)
        ids[i] = materials[i] ? static_cast<CPlugMaterial*>(materials[i])->SurfaceId : u8(0);
    shape->UpdateMaterialIds(ids, materials.Count);
}

void CPlugSurface::UpdateSurfMaterialIdsFromMaterialIndexs()
{
    CPlugSurface_UpdateSurfMaterialIds(Geom, Materials);
}

namespace
{

enum EPlugSurfaceMember : u32
{
    Member_Materials = 0,
    Member_Skel,
    Member_UpdateSurfMaterialIds,
    Member_GmSurfType,
    Member_Radius,
    Member_Radii,
    Member_AABBCenter,
    Member_AABBHalfSize,
    Member_Count,
};

u32 MemberIndex(const CMwParamPath* path)
{
    const CMwMemberInfo* member = path->PeekMember();
    return member && (member->MemberId & 0xFFFFF000u) == 0x0900C000u ? member->MemberId & 0xFFFu : Member_Count;
}

template <class TShape>
TShape* ShapeOf(GmSurf* shape, u32 kind)
{
    return shape && shape->Type == kind ? static_cast<TShape*>(shape) : nullptr;
}

// The three reals of a computed member, whole or the component the path names.
u32 ServeVec3(CMwParamPath* path, CMwParamValue* out, const GmVec3& value)
{
    GmVec3* stored = out->SetScratch<GmVec3>(value);
    u32 index = 0;
    if (!MwParam_TakeIndex(path, &index))
        return MwParam_Ok;
    if (index >= 3)
        return MwParam_BadPath;
    out->Value = &(&stored->x)[index];
    return MwParam_Ok;
}

// A write to a dimension the shape's kind lacks is dropped, the path consumed.
u32 DropWrite(CMwParamPath* path, const void* value)
{
    u32 index = 0;
    if (MwParam_TakeIndex(path, &index) && index >= 3)
        return MwParam_BadPath;
    return value ? MwParam_Ok : MwParam_BadPath;
}

// The material slot the path names after the member, or null.
CMwNod** MaterialSlot(CFastBuffer<CMwNod*>& materials, CMwParamPath* path)
{
    return CMwParamPath_GetNodArrayItemPtr(materials.Items, materials.Count, path);
}

} // namespace

u32 CPlugSurface::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const u32 index = MemberIndex(path);
    if (index < Member_GmSurfType || index >= Member_Count)
        return Super::GetParam(path, out);
    path->PopMember();
    const GmVec3 ones = {1.f, 1.f, 1.f}, zeros = {0.f, 0.f, 0.f};
    const GmSurfBox* box = ShapeOf<GmSurfBox>(Geom, GmSurfType_Box);
    switch (index)
    {
        case Member_GmSurfType: out->SetScratch<u32>(Geom ? Geom->Type : PlugSurface_NoGeomType); return MwParam_Ok;
        case Member_Radius:
        {
            const GmSurfSphere* sphere = ShapeOf<GmSurfSphere>(Geom, GmSurfType_Sphere);
            out->SetScratch<f32>(sphere ? sphere->Radius : 1.f);
            return MwParam_Ok;
        }
        case Member_Radii:
        {
            const GmSurfEllipsoid* ellipsoid = ShapeOf<GmSurfEllipsoid>(Geom, GmSurfType_Ellipsoid);
            return ServeVec3(path, out, ellipsoid ? ellipsoid->Radii : ones);
        }
        case Member_AABBCenter: return ServeVec3(path, out, box ? box->Box.Center : zeros);
        default: return ServeVec3(path, out, box ? box->Box.HalfSize : zeros);
    }
}

// A new shape of the kind, unless the surface already has one of it; a kind
// without a shape leaves the surface without one. New dimensions are the
// kind's defaults.
u32 CPlugSurface::SetGeomType(u32 kind)
{
    if (Geom && Geom->Type == kind)
        return MwParam_Ok;
    GmSurf* shape = GmSurf_CreateByType(kind);
    if (shape)
        shape->SetDefault();
    SetGeom(shape);
    return MwParam_Ok;
}

u32 CPlugSurface::SetParam(CMwParamPath* path, const void* value)
{
    const u32 index = MemberIndex(path);
    if (index != Member_Materials && (index < Member_GmSurfType || index >= Member_Count))
        return Super::SetParam(path, value);
    path->PopMember();
    if (index == Member_Materials)
    {
        if (!path->HasMore())
            return MwParam_Ok;
        CMwNod** slot = MaterialSlot(Materials, path);
        if (!slot)
            return MwParam_BadPath;
        // Into the element's own members, or the element itself (counted).
        if (path->HasMore())
            return *slot ? CMwNod_SetParamByPath(*slot, path, value) : MwParam_BadPath;
        return CMwParamNodRef_SetByPath(slot, path, value);
    }
    if (index == Member_GmSurfType)
        return value ? SetGeomType(*static_cast<const u32*>(value)) : MwParam_BadPath;
    if (index == Member_Radius)
    {
        GmSurfSphere* sphere = ShapeOf<GmSurfSphere>(Geom, GmSurfType_Sphere);
        if (sphere && value)
            sphere->Radius = *static_cast<const f32*>(value);
        return value ? MwParam_Ok : MwParam_BadPath;
    }
    GmSurfEllipsoid* ellipsoid = ShapeOf<GmSurfEllipsoid>(Geom, GmSurfType_Ellipsoid);
    GmSurfBox* box = ShapeOf<GmSurfBox>(Geom, GmSurfType_Box);
    GmVec3* target = index == Member_Radii ? (ellipsoid ? &ellipsoid->Radii : nullptr)
                     : box ? (index == Member_AABBCenter ? &box->Box.Center : &box->Box.HalfSize)
                           : nullptr;
    return target ? MwParam_SetVec3(target, path, value) : DropWrite(path, value);
}

u32 CPlugSurface::AddParamItem(CMwParamPath* path, const void* value)
{
    if (MemberIndex(path) != Member_Materials)
        return Super::AddParamItem(path, value);
    path->PopMember();
    if (path->HasMore())
        return MwParamNodArray_ForwardToItem(MaterialSlot(Materials, path), path, value, true);
    AddMaterial(static_cast<CMwNod*>(const_cast<void*>(value)));
    return MwParam_Ok;
}

// Ending at the list, the value is the index of the entry to remove.
u32 CPlugSurface::RemoveParamItem(CMwParamPath* path, const void* value)
{
    if (MemberIndex(path) != Member_Materials)
        return Super::RemoveParamItem(path, value);
    path->PopMember();
    if (path->HasMore())
        return MwParamNodArray_ForwardToItem(MaterialSlot(Materials, path), path, value, false);
    if (!value || *static_cast<const u32*>(value) >= Materials.Count)
        return MwParam_BadPath;
    const u32 at = *static_cast<const u32*>(value);
    if (Materials[at])
        Materials[at]->Release();
    for (u32 k = at; k + 1 < Materials.Count; k++)
        Materials[k] = Materials[k + 1];
    Materials[Materials.Count - 1] = nullptr;
    Materials.SetCount(Materials.Count - 1);
    return MwParam_Ok;
}

namespace
{
constexpr SMwEnumRecord GmSurfTypeEnum = {"GmSurfType::", GmSurfType_Count, GmSurfType_Names};
} // namespace

MW_BEGIN_MEMBERS(CPlugSurface)
    MW_MEMBER_NODREF_ARRAY(0, FastBuffer, "Materials", Materials, 0xEF, "SurfaceMaterial", CPlugMaterial),
    MW_MEMBER_NODREF(1, "Skel", Skel, MwMemberFlags_ReadWrite, CPlugSkel),
    MW_MEMBER_ACTION(2, "UpdateSurfMaterialIdsFromMaterialIndexs", UpdateSurfMaterialIdsFromMaterialIndexs),
    MwMember_Enum(3, 0, "GmSurfType", MwMemberFlags_ClassReadWrite, GmSurfTypeEnum),
    MW_MEMBER_VIRTUAL(4, Real, "Radius", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(5, Vec3, "Radii", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(6, Vec3, "AABBCenter", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(7, Vec3, "AABBHalfSize", MwMemberFlags_ClassReadWrite),
MW_END_MEMBERS(CPlugSurface);
