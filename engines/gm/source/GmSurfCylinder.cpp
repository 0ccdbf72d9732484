/*
 * Stores, loads and bounds an upright cylinder given by its half height and radius.
 */
#include "GmSurfCylinder.h"

#include "ClassicArchive.h"

GmSurfCylinder::GmSurfCylinder() : GmSurfPrimitive(GmSurfType_Cylinder) {}

GmSurfCylinder::~GmSurfCylinder() {}

void GmSurfCylinder::Archive(CClassicArchive* archive, u32)
{
    archive->DoReal(&HalfHeight);
    archive->DoReal(&Radius);
    ArchiveMaterialIndex(archive);
}

void GmSurfCylinder::SetDefault()
{
    HalfHeight = 1.0f;
    Radius = 1.0f;
}

void GmSurfCylinder::GetLocalBox(GmBox& box) const
{
    box = {{0.0f, 0.0f, 0.0f}, {Radius, HalfHeight, Radius}};
}

void GmSurfCylinder::GetBox(const GmIso4& location, GmBox& box) const
{
    // Column 1 is local y in the world. An upright cylinder with both sizes 1 gets a half height
    // of 2 here, against 1 in GetLocalBox.
    const GmVec3 axis = location.rot.GetColumn(1) * HalfHeight;
    box = GmBox_FromSegment(location.trans + axis, location.trans - axis, Radius);
}
