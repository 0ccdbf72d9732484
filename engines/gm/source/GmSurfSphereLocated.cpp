/*
 * A sphere with its own centre, which the location moves while the half sizes stay the radius
 * under rotation.
 */
#include "GmSurfSphereLocated.h"

#include "ClassicArchive.h"
#include "GmSurfShared.h"

GmSurfSphereLocated::GmSurfSphereLocated() : GmSurfPrimitive(GmSurfType_SphereLocated) {}

GmSurfSphereLocated::~GmSurfSphereLocated() {}

void GmSurfSphereLocated::Archive(CClassicArchive* archive, u32)
{
    GmVec3_Archive(Centre, archive);
    archive->DoReal(&Radius);
    ArchiveMaterialIndex(archive);
}

void GmSurfSphereLocated::SetDefault()
{
    Centre = {0.0f, 0.0f, 0.0f};
    Radius = 1.0f;
}

void GmSurfSphereLocated::GetLocalBox(GmBox& box) const
{
    box = {Centre, {Radius, Radius, Radius}};
}

void GmSurfSphereLocated::GetBox(const GmIso4& location, GmBox& box) const
{
    // Works on a copy, since the transform changes its argument in place and the stored centre
    // must stay local.
    GmVec3 centre = Centre;
    GmVec3_TransformByIso4(centre, location);
    box = {centre, {Radius, Radius, Radius}};
}
