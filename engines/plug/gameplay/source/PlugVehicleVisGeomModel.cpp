/*
 * Archives a vehicle's geometry as one fixed sequence inside a chunk of the visual model:
 * references, four slots, five meshes, then reals that are dropped. Slots and meshes follow each
 * other without gaps, so each one relies on the earlier ones having been read whole. The solid's
 * name or reference is handled by a separate call.
 */
#include "PlugVehicleVisGeomModel.h"

#include "ClassicArchive.h"
#include "GmSurf.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugVehicleVisArchive.h"

#include <numbers>

SVehicleVisPartBody::SVehicleVisPartBody()
{
    BodyMatrix.SetIdentity();
    BodyMatrix.Scale(3.0f / (4.0f * std::numbers::pi_v<f32> * 1.0f) / Mass);
}

void SVehicleVisPartBody::Archive(CClassicArchive* archive)
{
    archive->DoReal(&Mass);
    archive->DoReal(&BodyReal);
    PlugVehicleVis_DoVec3(archive, BodyVec);
    BodyMatrix.Archive(*archive);
    archive->DoReal(&BodyFar);
}

void SVehicleVisMesh::Archive(CClassicArchive* archive)
{
    FastArray_ArchiveRaw(Indices, archive);
    FastArray_ArchiveRaw(Positions, archive);
    MeshId1.Archive(archive);
    MeshId2.Archive(archive);
    // The view holds raw pointers into the two buffers, so it is set after both are filled.
    // Resizing either buffer later can leave it pointing at old storage.
    if (!archive->IsWriting)
        MeshView = {Positions.Items, u32(sizeof(GmVec3)), Positions.GetCount(), Indices.Items, Indices.GetCount()};
}

CPlugVehicleVisGeomModel::CPlugVehicleVisGeomModel()
{
}

CPlugVehicleVisGeomModel::~CPlugVehicleVisGeomModel()
{
    for (GmSurf*& shape : SlotSurfaces)
        GmSurf_SetRef(shape, nullptr);
    for (CMwNod*& visual : SlotVisuals)
        MwNod_SetRef(visual, nullptr);
    MwNod_SetRef(GeomRef, nullptr);
    MwNod_SetRef(GeomSolid, nullptr);
}

MW_DEFINE_CLASS(CPlugVehicleVisGeomModel, PlugClassId_VehicleVisGeomModel, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugVehicleVisGeomModel);

void CPlugVehicleVisGeomModel::ArchiveGeometry(CClassicArchive* archive)
{
    archive->DoNodRef(GeomRef);
    archive->DoBool(&GeomFlag);
    // Only a change from this count matters, so failures counted earlier do not stop this read.
    const u32 failures = ClassicArchive_GetReadFailureCount();
    for (u32 i = 0; i < 4; i++)
    {
        archive->DoNodRef(SlotVisuals[i]);
        u32 unused = 0;
        archive->DoNat32(&unused);
        SlotBodies[i].Archive(archive);
        if (archive->IsWriting)
            GmSurf_ArchivePtr(archive, 0, SlotSurfaces[i]);
        else
        {
            // The shape is read into an empty local and then swapped in, so that the slot's former
            // shape is released.
            GmSurf* shape = nullptr;
            GmSurf_ArchivePtr(archive, 0, shape);
            GmSurf_SetRef(SlotSurfaces[i], shape);
        }
        // A shape that did not read whole leaves the stream where nothing
        // further can be read.
        if (ClassicArchive_GetReadFailureCount() != failures)
            return;
    }
    for (SVehicleVisMesh& mesh : Meshes)
        mesh.Archive(archive);
    // 27 reals that no field takes; they must still be passed over, since the solid's name can
    // follow.
    PlugVehicleVis_DropReals(archive, 9 * 3);
}

void CPlugVehicleVisGeomModel::ArchiveSolidName(CClassicArchive* archive)
{
    // The reference is in the stream only after an empty name, so reading and writing make the
    // same choice from FileName.
    archive->DoStringInt(&FileName);
    if (FileName.IsEmpty())
        archive->DoNodRef(GeomSolid);
}

MW_DEFINE_NO_MEMBERS(CPlugVehicleVisGeomModel);
