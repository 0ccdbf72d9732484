/*
 * Loads and stores a vehicle's visual model in three versioned chunks, the first of which also
 * carries the geometry model. The version checks in each method follow the order of the stream, so
 * they cannot be rearranged. A table counts the uses of geometries that several models share:
 * adding counts one use, and a model's destructor takes one away. After loading,
 * VehicleVis_LoadSolid turns the geometry's file name into a flagged copy of the solid, which the
 * model holds.
 */
#include "PlugVehicleVisModel.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwNodFidRef.h"
#include "MwNodRef.h"
#include "PlugGameplayArchive.h"
#include "PlugModelShading.h"
#include "PlugSolid2Model.h"
#include "PlugSolid2ModelLoad.h"
#include "PlugVehicleVisArchive.h"
#include "PlugVehicleVisGeomModel.h"
#include "RelFileName.h"
#include "SystemFid.h"

#include <vector>

namespace
{

constexpr u32 LastOldChunk = 0x0A04D001u;
// Bit 3 of a solid model's flags marks the copy a vehicle visual keeps.
constexpr u32 Solid2ModelFlag_VehicleCopy = 8;
constexpr u32 SolidLoadFlags = 7;

struct SSharedGeometry
{
    u32 Key;
    CPlugVehicleVisGeomModel* Geometry; // counted
    u32 Uses;
};

// Main thread only, as every nod.
std::vector<SSharedGeometry>& SharedGeometries()
{
    static std::vector<SSharedGeometry> table;
    return table;
}

SSharedGeometry* FindShared(const CPlugVehicleVisGeomModel* geometry)
{
    // Entries are matched by geometry pointer, not by key. The result points into the vector's
    // storage, so adding or erasing an entry can make it invalid.
    for (SSharedGeometry& entry : SharedGeometries())
        if (entry.Geometry == geometry)
            return &entry;
    return nullptr;
}

// One use less of a shared geometry; the last use gives the table's
// reference back and removes the entry.
void ReleaseSharedUse(CPlugVehicleVisGeomModel* geometry)
{
    SSharedGeometry* entry = FindShared(geometry);
    // With Uses at 2 this drops to 1 and stops; at 1 it reaches 0 and the entry is removed. A
    // geometry the table does not hold is left alone.
    if (!entry || --entry->Uses > 0)
        return;
    // Cleared before the Release below, which may give back the last reference and destroy the
    // geometry.
    geometry->IsShared = 0;
    std::vector<SSharedGeometry>& table = SharedGeometries();
    table.erase(table.begin() + (entry - table.data()));
    geometry->Release();
}

void SetGeomRef(CPlugVehicleVisGeomModel*& slot, CPlugVehicleVisGeomModel* geometry)
{
    // MwNod_SetRef takes a CMwNod* by reference, which a slot of the derived type cannot bind to.
    // The count changes go through this local and the slot is set afterwards.
    CMwNod* nod = slot;
    MwNod_SetRef(nod, geometry);
    slot = geometry;
}

} // namespace

void VehicleVis_AddSharedGeometry(u32 key, CPlugVehicleVisGeomModel* geometry)
{
    if (!geometry)
        return;
    if (SSharedGeometry* entry = FindShared(geometry))
    {
        // The key of a repeated add is ignored. Two adds of one geometry give one entry with Uses
        // 2 and a single table reference.
        entry->Uses++;
        return;
    }
    geometry->AddRef();
    geometry->IsShared = 1;
    SharedGeometries().push_back({key, geometry, 1});
}

u32 VehicleVis_GetSharedGeometryUses(const CPlugVehicleVisGeomModel* geometry)
{
    // Null gives 0, since a null geometry is never added.
    const SSharedGeometry* entry = FindShared(geometry);
    return entry ? entry->Uses : 0;
}

CPlugVehicleVisModel::CPlugVehicleVisModel()
{
    SetGeomRef(GeomModel, new CPlugVehicleVisGeomModel());
}

CPlugVehicleVisModel::~CPlugVehicleVisModel()
{
    // The use is given back while this model still holds its own reference, so the geometry
    // outlives the table's Release.
    if (GeomModel && GeomModel->IsShared)
        ReleaseSharedUse(GeomModel);
    SetGeomRef(GeomModel, nullptr);
    for (CMwNod** ref : {&MainRef, &Solid, &VisRef4})
        MwNod_SetRef(*ref, nullptr);
    for (CMwNod*& ref : VisRefs1)
        MwNod_SetRef(ref, nullptr);
    for (CMwNod*& ref : VisRefs2)
        MwNod_SetRef(ref, nullptr);
    for (CMwNod*& ref : VisRefs3)
        MwNod_SetRef(ref, nullptr);
}

// Files of the class's retired id 0x0A04D000 are read through its first two
// chunks.
MW_DEFINE_CLASS(CPlugVehicleVisModel, PlugClassId_VehicleVisModel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugVehicleVisModel,
    {0x090E7000, MwChunk_ReadWrite},
    {0x090E7001, MwChunk_ReadWrite},
    {0x090E7002, MwChunk_ReadWrite});

u32 CPlugVehicleVisModel::GetChunkFlags(u32 chunkId) const
{
    u32 flags = 0;
    return PlugVehicleVis_IsUnreadOldChunk(chunkId, LastOldChunk, &flags) ? flags : Super::GetChunkFlags(chunkId);
}

void CPlugVehicleVisModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090E7000: ArchiveMain(archive, chunkId); break;
        case 0x090E7001: ArchiveVisRefs3(archive, chunkId); break;
        case 0x090E7002: ArchiveTuning(archive, chunkId); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CPlugVehicleVisModel::ArchiveMain(CClassicArchive* archive, u32 chunkId)
{
    u32 version = 7;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNodRef(MainRef);
    // Three file references of nodes nothing uses any more.
    for (u32 i = 0; i < 3; i++)
    {
        CMwNodFidRef dropped;
        dropped.Archive(archive);
    }
    if (version >= 5)
    {
        // From version 5 on a number stands here that no field takes; it is written as 1.
        u32 one = 1;
        archive->DoNat32(&one);
    }
    PlugVehicleVis_DoRefs(archive, VisRefs2, 11);
    // The last two slots come with versions 2 and 6: version 4 stores twelve references, version 7
    // all thirteen. Slots that are not stored keep their value.
    if (version >= 2)
        archive->DoNodRef(VisRefs2[11]);
    if (version >= 6)
        archive->DoNodRef(VisRefs2[12]);
    if (version >= 1)
    {
        archive->DoReal(&VisReal5);
        archive->DoReal(&VisReal6);
    }
    // Such a file holds no geometry, so the model keeps the one it already has.
    if (version < 3)
        return;
    if (!GeomModel)
        SetGeomRef(GeomModel, new CPlugVehicleVisGeomModel());
    const u32 failures = ClassicArchive_GetReadFailureCount();
    GeomModel->ArchiveGeometry(archive);
    // After a failed geometry read the stream position means nothing, so no name is read from it.
    if (version >= 7 && ClassicArchive_GetReadFailureCount() == failures)
        GeomModel->ArchiveSolidName(archive);
}

void CPlugVehicleVisModel::ArchiveVisRefs3(CClassicArchive* archive, u32 chunkId)
{
    u32 version = 6;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNodRef(VisRefs3[0]);
    // One more slot per version: version 2 stores slots 0, 1 and 2.
    for (u32 i = 1; i <= 3; i++)
        if (version >= i)
            archive->DoNodRef(VisRefs3[i]);
    // Below version 4, reading gives slot 4 the nod of slot 3. At version 2 slot 3 was not read
    // either, so slot 4 takes its earlier value, null in a new model.
    if (version >= 4)
        PlugVehicleVis_DoRefs(archive, &VisRefs3[4], 3);
    else if (!archive->IsWriting)
        MwNod_SetRef(VisRefs3[4], VisRefs3[3]);
    if (version >= 5)
        PlugVehicleVis_DoRefs(archive, &VisRefs3[7], 2);
    if (version >= 6)
        PlugVehicleVis_DoRefs(archive, &VisRefs3[9], 2);
}

void CPlugVehicleVisModel::ArchiveTuning(CClassicArchive* archive, u32 chunkId)
{
    u32 version = 5;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // The fourth real is stored before the third. A first real of 32 in a version 4 file becomes
    // 32 * 3.6 = 115.2, the field's default; version 5 values are taken as they are.
    for (f32* real : {&TuneReal1, &TuneReal2, &TuneReal4, &TuneReal3})
        archive->DoReal(real);
    // Older files stored these in other units.
    if (!archive->IsWriting && version < 5)
        for (f32* real : {&TuneReal1, &TuneReal2, &TuneReal3, &TuneReal4})
            *real *= 3.6f;
    // Version 1 holds one dropped reference here, versions 2 and 3 hold two, and the others none.
    if (version >= 1 && version <= 3)
    {
        PlugGameplay_DoDroppedRef(archive);
        if (version >= 2)
            PlugGameplay_DoDroppedRef(archive);
    }
    if (version >= 3)
        archive->DoNodRef(VisRef4);
    if (version >= 4)
    {
        PlugVehicleVis_DoVec3(archive, VisVec1);
        PlugVehicleVis_DoVec3(archive, VisVec2);
    }
}

void VehicleVis_LoadSolid(CSystemFid* location, CPlugVehicleVisModel* model, CMwNodFidRef* materialLibrary)
{
    CPlugVehicleVisGeomModel* geometry = model ? model->GeomModel : nullptr;
    if (!geometry || geometry->FileName.IsEmpty())
        return;
    // The name comes from a file: it must stay below the folders it is read
    // against before anything is looked up.
    if (!PlugGameplay_IsSafeRelativeName(geometry->FileName))
    {
        CFastString name;
        geometry->FileName.GetUtf8(name);
        ClassicLog_LogLinef("[Plug] Vehicle visual: refused solid file name '%s'", name.GetText());
        return;
    }
    CSystemFids* folder = location ? location->Parent : nullptr;
    CSystemFid* fid = RelFileName_FindFid(nullptr, 0, folder, geometry->FileName.GetView(), PlugClassId_Solid2Model,
                                          true, nullptr, false);
    if (!fid)
        return;
    // The geometry keeps the loaded nod itself. If that is no solid model, the function stops with
    // model->Solid unchanged.
    CPlugSolid2Model_SetNodRefFromFid(&geometry->GeomSolid, fid, SolidLoadFlags);
    auto* loaded = MwNod_Cast<CPlugSolid2Model>(geometry->GeomSolid);
    if (!loaded)
        return;
    // The flag and the shading go onto a copy rather than the loaded nod. This local reference
    // keeps the copy alive until model->Solid takes its own.
    CMwNodRef copy(new CPlugSolid2Model());
    auto* solid = static_cast<CPlugSolid2Model*>(copy.Get());
    solid->CopyFrom(*loaded);
    solid->FlagsWord |= Solid2ModelFlag_VehicleCopy;
    if (materialLibrary)
    {
        // A library nod that is no CPlugModelShading leaves the copy unshaded, and the model still
        // gets it.
        CMwNod* library = SystemFid_LoadNod(*materialLibrary);
        if (auto* shading = MwNod_Cast<CPlugModelShading>(library))
            CPlugModelShading::ShadeModelTree(shading, nullptr, 0, fid->Parent, solid);
    }
    MwNod_SetRef(model->Solid, solid);
}

MW_DEFINE_NO_MEMBERS(CPlugVehicleVisModel);
