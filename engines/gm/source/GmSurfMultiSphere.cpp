/*
 * Stores, reads and bounds a shape made of a few spheres kept in fixed slots. Archive and
 * AddSphere both hold SphereCount within the slots, and the two box methods rely on that, as they
 * loop without a check of their own.
 */
#include "GmSurfMultiSphere.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "GmSurfShared.h"

GmSurfMultiSphere::GmSurfMultiSphere() : GmSurfPrimitive(GmSurfType_MultiSphere) {}

GmSurfMultiSphere::~GmSurfMultiSphere() {}

void GmSurfMultiSphere::Archive(CClassicArchive* archive, u32)
{
    // Goes through a local, so that a count too large never reaches the member that bounds the
    // loops.
    u32 count = SphereCount;
    archive->DoNat32(&count);
    if (count > GmSurfMultiSphere_MaxSpheres)
    {
        // Only ever read: the slots cannot hold more, and the rest of the
        // payload cannot be told apart from what follows it.
        ClassicLog_LogLinef("[Gm] A multi-sphere of %u spheres (at most %u).", count, GmSurfMultiSphere_MaxSpheres);
        ClassicArchive_OnReadFailure();
        SphereCount = 0;
        return;
    }
    SphereCount = count;
    for (u32 i = 0; i < SphereCount; i++)
    {
        archive->DoReal(&Spheres[i].Radius);
        GmVec3_Archive(Spheres[i].Centre, archive);
    }
    ArchiveMaterialIndex(archive);
}

void GmSurfMultiSphere::SetDefault()
{
    AddSphere({0.0f, 0.0f, 0.0f}, 1.0f);
}

bool GmSurfMultiSphere::AddSphere(const GmVec3& centre, f32 radius)
{
    if (SphereCount >= GmSurfMultiSphere_MaxSpheres)
        return false;
    Spheres[SphereCount++] = {centre, radius};
    return true;
}

void GmSurfMultiSphere::GetLocalBox(GmBox& box) const
{
    box.SetEmpty();
    for (u32 i = 0; i < SphereCount; i++)
    {
        const f32 r = Spheres[i].Radius;
        box.AddBox({Spheres[i].Centre, {r, r, r}});
    }
}

void GmSurfMultiSphere::GetBox(const GmIso4& location, GmBox& box) const
{
    // Only the centres are transformed: a sphere looks the same from all sides, so a rotation
    // leaves its half size r. This gives a tighter box than rotating the local one would.
    box.SetEmpty();
    for (u32 i = 0; i < SphereCount; i++)
    {
        const f32 r = Spheres[i].Radius;
        GmVec3 centre = Spheres[i].Centre;
        GmVec3_TransformByIso4(centre, location);
        box.AddBox({centre, {r, r, r}});
    }
}
