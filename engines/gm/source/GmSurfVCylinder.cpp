/*
 * An upright cylinder whose world box is its local box moved by the translation.
 */
#include "GmSurfVCylinder.h"

#include "ClassicArchive.h"

GmSurfVCylinder::GmSurfVCylinder() : GmSurfPrimitive(GmSurfType_VCylinder) {}

GmSurfVCylinder::~GmSurfVCylinder() {}

void GmSurfVCylinder::Archive(CClassicArchive* archive, u32)
{
    archive->DoReal(&Radius);
    archive->DoReal(&Height);
    ArchiveMaterialIndex(archive);
}

void GmSurfVCylinder::SetDefault()
{
    Height = 2.0f;
    Radius = 1.0f;
}

void GmSurfVCylinder::GetLocalBox(GmBox& box) const
{
    const f32 halfHeight = Height / 2.0f;
    // The centre sits at half height because the base is at y = 0: Height 2 and Radius 1 give
    // centre (0, 1, 0) and half sizes (1, 1, 1).
    box = {{0.0f, halfHeight, 0.0f}, {Radius, halfHeight, Radius}};
}

void GmSurfVCylinder::GetBox(const GmIso4& location, GmBox& box) const
{
    GetLocalBox(box);
    box.Center = box.Center + location.trans;
}
