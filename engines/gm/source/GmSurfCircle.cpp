/*
 * Stores a disc that derives from GmSurf directly, so its payload ends without a material index.
 */
#include "GmSurfCircle.h"

#include "ClassicArchive.h"
#include "GmSurfShared.h"

GmSurfCircle::GmSurfCircle() : GmSurf(GmSurfType_Circle) {}

GmSurfCircle::~GmSurfCircle() {}

void GmSurfCircle::Archive(CClassicArchive* archive, u32)
{
    GmVec3_Archive(Centre, archive);
    GmVec3_Archive(Normal, archive);
    archive->DoReal(&Radius);
}

void GmSurfCircle::SetDefault()
{
    Centre = {0.0f, 0.0f, 0.0f};
    Normal = {0.0f, 1.0f, 0.0f};
    Radius = 1.0f;
}

// A caller must give the box a value beforehand.
void GmSurfCircle::GetLocalBox(GmBox&) const {}

void GmSurfCircle::GetBox(const GmIso4&, GmBox&) const {}

bool GmSurfCircle::UpdateMaterialIds(const u8*, u32)
{
    // With no index to check, any list is accepted, even an empty one.
    return true;
}

void GmSurfCircle::SetMaterialId(u8) {}
