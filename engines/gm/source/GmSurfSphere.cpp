/*
 * A sphere centred on its origin: its boxes take the radius as half size on each axis, so a
 * location's rotation has no effect.
 */
#include "GmSurfSphere.h"

#include "ClassicArchive.h"

GmSurfSphere::GmSurfSphere() : GmSurfPrimitive(GmSurfType_Sphere) {}

GmSurfSphere::~GmSurfSphere() {}

void GmSurfSphere::Archive(CClassicArchive* archive, u32)
{
    archive->DoReal(&Radius);
    ArchiveMaterialIndex(archive);
}

void GmSurfSphere::SetDefault()
{
    Radius = 1.0f;
}

void GmSurfSphere::GetLocalBox(GmBox& box) const
{
    box = {{0.0f, 0.0f, 0.0f}, {Radius, Radius, Radius}};
}

void GmSurfSphere::GetBox(const GmIso4& location, GmBox& box) const
{
    box = {location.trans, {Radius, Radius, Radius}};
}

GmSurfSphere* GmSurfSphere::CloneSphere() const
{
    GmSurfSphere* copy = new GmSurfSphere();
    // Construction passes on only the shape type, so the fields are copied one by one. The caller
    // owns the copy.
    copy->MaterialId = MaterialId;
    copy->MaterialIndex = MaterialIndex;
    copy->Radius = Radius;
    return copy;
}
