/*
 * Stores, loads, bounds and copies an ellipsoid given by its three half-axes.
 */
#include "GmSurfEllipsoid.h"

#include "ClassicArchive.h"
#include "GmSurfShared.h"

GmSurfEllipsoid::GmSurfEllipsoid() : GmSurfPrimitive(GmSurfType_Ellipsoid) {}

GmSurfEllipsoid::~GmSurfEllipsoid() {}

void GmSurfEllipsoid::Archive(CClassicArchive* archive, u32)
{
    GmVec3_Archive(Radii, archive);
    ArchiveMaterialIndex(archive);
}

void GmSurfEllipsoid::SetDefault()
{
    Radii = {2.0f, 1.0f, 1.0f};
}

void GmSurfEllipsoid::GetLocalBox(GmBox& box) const
{
    box = {{0.0f, 0.0f, 0.0f}, Radii};
}

void GmSurfEllipsoid::GetBox(const GmIso4& location, GmBox& box) const
{
    // Bounds the turned local box, not the curved surface, so a rotated ellipsoid gets a roomier
    // box than it needs.
    GetLocalBox(box);
    box.Transform(location);
}

GmSurfEllipsoid* GmSurfEllipsoid::CloneEllipsoid() const
{
    // Fields are copied by hand: a new one must be added here too.
    GmSurfEllipsoid* copy = new GmSurfEllipsoid();
    copy->MaterialId = MaterialId;
    copy->MaterialIndex = MaterialIndex;
    copy->Radii = Radii;
    return copy;
}
