/*
 * Keeps the lifetime of collision shapes and turns stored shapes into objects. GmSurf_ArchivePtr
 * reads a kind word, has GmSurf_CreateByType build the object, and lets that object read its own
 * payload. A finished shape leaves with count 0, so the holder stores it through GmSurf_SetRef or
 * calls AddRef itself, and resolves its material ids in a separate step after the load. RefCount
 * and UseCount are independent: Release does not look at UseCount.
 */
#include "GmSurf.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "GmSurfBox.h"
#include "GmSurfCapsule.h"
#include "GmSurfCircle.h"
#include "GmSurfCompound.h"
#include "GmSurfCompoundInstance.h"
#include "GmSurfConvexPolyhedron.h"
#include "GmSurfCylinder.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfMesh.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfSphere.h"
#include "GmSurfSphereLocated.h"
#include "GmSurfVCylinder.h"

#include <memory>

GmSurf::~GmSurf() {}

void GmSurf::BeginUse()
{
    // The hook runs while UseCount is still 0, so a hook that throws leaves the shape unused. Two
    // calls take the count 0, 1, 2 and run the hook once.
    if (UseCount == 0)
        OnFirstUse();
    UseCount++;
}

void GmSurf::EndUse()
{
    if (UseCount == 1)
        OnLastUse();
    // UseCount is unsigned: without this test an EndUse too many would wrap it to 0xFFFFFFFF, and
    // the next BeginUse would skip OnFirstUse.
    if (UseCount > 0)
        UseCount--;
}

u32 GmSurf::IsMesh() const
{
    return 0;
}

void GmSurf::Transform(const GmIso4&) {}

u32 GmSurf::IsPrimitive() const
{
    return 0;
}

void GmSurf::OnFirstUse() {}

void GmSurf::OnLastUse() {}

void GmSurf::Release()
{
    // Needs an earlier AddRef: from 0 the count would go to -1 and the shape would not be deleted.
    if (--RefCount == 0)
        delete this;
}

GmSurf* GmSurf::Clone() const
{
    // The casts are unchecked and rely on Type, set by the constructor, naming the real class.
    switch (Type)
    {
        case GmSurfType_Sphere: return static_cast<const GmSurfSphere*>(this)->CloneSphere();
        case GmSurfType_Ellipsoid: return static_cast<const GmSurfEllipsoid*>(this)->CloneEllipsoid();
        case GmSurfType_Mesh: return static_cast<const GmSurfMesh*>(this)->CloneMesh();
        case GmSurfType_Compound: return static_cast<const GmSurfCompound*>(this)->CloneCompound();
        default: return nullptr;
    }
}

// GmSurfPrimitive

u32 GmSurfPrimitive::IsPrimitive() const
{
    return 1;
}

bool GmSurfPrimitive::UpdateMaterialIds(const u8* idByIndex, u32 count)
{
    // The index is zero-based: with a list of 3, index 2 is the last accepted and 3 fails.
    if (MaterialIndex >= count)
    {
        ClassicLog_LogLinef("[Gm] The collision shape uses material %u of a list of %u.", MaterialIndex, count);
        MaterialId = 0;
        return false;
    }
    MaterialId = idByIndex[MaterialIndex];
    return true;
}

void GmSurfPrimitive::SetMaterialId(u8 id)
{
    MaterialId = id;
}

void GmSurfPrimitive::ArchiveMaterialIndex(CClassicArchive* archive)
{
    archive->DoNat16(&MaterialIndex);
}

// Creation and the shape pointer

const char* const GmSurfType_Names[GmSurfType_Count] = {
    "Sphere",    "Ellipsoid",   "Plane",            "QuadHeight", "TriangleHeight", "Polygon",
    "Box",       "Mesh",        "VCylinder",        "MultiSphere", "ConvexPolyhedron", "Capsule",
    "Circle",    "Compound",    "SphereLocated",    "CompoundInstance", "Cylinder",
};

namespace {

// A shape being read that nothing holds yet: freed when the read fails, also
// when the loader's read-failure hook throws out of it.
struct CShapeDeleter {
    // Deletes directly because the shape still has count 0, where Release would not free it.
    void operator()(GmSurf* shape) const { delete shape; }
};
using CShapeBeingRead = std::unique_ptr<GmSurf, CShapeDeleter>;

} // namespace

const char* GmSurfType_GetName(u32 kind)
{
    return kind < GmSurfType_Count ? GmSurfType_Names[kind] : nullptr;
}

GmSurf* GmSurf_CreateByType(u32 kind)
{
    // SetDefault is not called here: fields without an initialiser, such as a capsule's Radius,
    // hold no value until SetDefault or Archive runs.
    switch (kind)
    {
        case GmSurfType_Sphere: return new GmSurfSphere();
        case GmSurfType_Ellipsoid: return new GmSurfEllipsoid();
        case GmSurfType_Box: return new GmSurfBox();
        case GmSurfType_Mesh: return new GmSurfMesh();
        case GmSurfType_VCylinder: return new GmSurfVCylinder();
        case GmSurfType_MultiSphere: return new GmSurfMultiSphere();
        case GmSurfType_ConvexPolyhedron: return new GmSurfConvexPolyhedron();
        case GmSurfType_Capsule: return new GmSurfCapsule();
        case GmSurfType_Circle: return new GmSurfCircle();
        case GmSurfType_Compound: return new GmSurfCompound();
        case GmSurfType_SphereLocated: return new GmSurfSphereLocated();
        case GmSurfType_CompoundInstance: return new GmSurfCompoundInstance();
        case GmSurfType_Cylinder: return new GmSurfCylinder();
        default: return nullptr;
    }
}

bool GmSurf_ArchivePtr(CClassicArchive* archive, u32 version, GmSurf*& p)
{
    if (archive->IsWriting)
    {
        u32 kind = p ? p->Type : GmSurfType_None;
        archive->DoNat32(&kind);
        if (p)
            p->Archive(archive, version);
        return true;
    }

    p = nullptr;
    // Archive returns nothing, so a failure is noticed by the global count having moved since this
    // point.
    const u32 failuresBefore = ClassicArchive_GetReadFailureCount();
    u32 kind = GmSurfType_None;
    archive->DoNat32(&kind);
    if (ClassicArchive_GetReadFailureCount() != failuresBefore)
        return false;
    if (kind == GmSurfType_None)
        return true;

    CShapeBeingRead shape(GmSurf_CreateByType(kind));
    if (!shape)
    {
        // Its payload cannot be passed over: what follows in the chunk would
        // be read as something else.
        ClassicLog_LogLinef("[Gm] Unknown collision shape kind %u.", kind);
        ClassicArchive_OnReadFailure();
        return false;
    }
    shape->Archive(archive, version);
    // On this return the unique_ptr frees the half-read shape, and p stays null.
    if (ClassicArchive_GetReadFailureCount() != failuresBefore)
        return false;
    p = shape.release();
    return true;
}

bool GmSurf_UpdateMaterialIdsAfterLoad(GmSurf* shape, const u8* idByIndex, u32 count)
{
    if (shape->UpdateMaterialIds(idByIndex, count))
        return true;
    ClassicArchive_OnReadFailure();
    return false;
}

void GmSurf_SetRef(GmSurf*& slot, GmSurf* shape)
{
    // The order matters when slot already holds this shape with count 1: it goes 1, 2, 1.
    // Releasing first would delete it before the AddRef.
    if (shape)
        shape->AddRef();
    if (slot)
        slot->Release();
    slot = shape;
}
