#include "PlugSurface.h"

#include "ClassicArchive.h"
#include "GmSurf.h"
#include "GmSurfSphere.h"
#include "MwMemberTable.h"
#include "PlugMaterial.h"

// A list count read from a file: corrupt above the archived-array limit, and
// refused when the stream cannot hold that many entries of itemBytes, so that a
// damaged count never becomes a huge allocation.
static bool PlugSurface_CheckReadCount(CClassicArchive* archive, u32 count, u32 itemBytes)
{
    return FastArray_CheckArchivedCount(count) && FastArray_CheckArchivedBytes(archive, count, itemBytes);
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

MW_DEFINE_CLASS(CPlugSurface, 0x0900C000, "CPlugSurface", MwClass_Creatable, "Shape.Hvk");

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
            continue;
        }
        u16 id = archive->IsWriting ? static_cast<CPlugMaterial*>(Materials[i])->SurfaceId : 0;
        archive->DoNat16(&id);
        if (!archive->IsWriting)
        {
            // A surface id without a shared default keeps an empty entry: the
            // shape's index still counts it.
            Materials[i] = PlugMaterial_GetSurfaceDefault(id);
            if (Materials[i])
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
        // The legacy shape holder is not read by this program: the reference
        // is dropped and the surface keeps no shape.
        CMwNod* legacy = nullptr;
        archive->DoNodRef(legacy);
        if (legacy)
            legacy->Release();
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

void CPlugSurface_UpdateSurfMaterialIds(GmSurf* shape, const CFastBuffer<CMwNod*>& materials)
{
    if (!shape || materials.Count == 0)
        return;
    CFastBuffer<u8> ids;
    ids.SetCount(materials.Count);
    for (u32 i = 0; i < materials.Count; i++)
        ids[i] = materials[i] ? static_cast<CPlugMaterial*>(materials[i])->SurfaceId : u8(0);
    shape->UpdateMaterialIds(ids.Items, ids.Count);
}

MW_DEFINE_NO_MEMBERS(CPlugSurface);
