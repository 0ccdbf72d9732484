/*
 * Describes a capsule by a segment and a radius, and gets its bounds by handing the segment's two
 * end points to GmBox_FromSegment.
 */
#include "GmSurfCapsule.h"

#include "ClassicArchive.h"
#include "GmSurfShared.h"

GmSurfCapsule::GmSurfCapsule() : GmSurfPrimitive(GmSurfType_Capsule) {}

GmSurfCapsule::~GmSurfCapsule() {}

void GmSurfCapsule::Archive(CClassicArchive* archive, u32)
{
    GmVec3_Archive(Origin, archive);
    GmVec3_Archive(Direction, archive);
    archive->DoReal(&Length);
    ArchiveMaterialIndex(archive);
    if (!archive->IsWriting)
        Radius = 1.0f; // the default radius, since the stored form has none
}

void GmSurfCapsule::SetDefault()
{
    // The default segment runs from y = 0 to y = 1, so with radius 1 the capsule spans y from -1
    // to 2.
    Origin = {0.0f, 0.0f, 0.0f};
    Direction = {0.0f, 1.0f, 0.0f};
    Radius = 1.0f;
    Length = 1.0f;
}

void GmSurfCapsule::GetLocalBox(GmBox& box) const
{
    box = GmBox_FromSegment(Origin, Origin + Direction * Length, Radius);
}

void GmSurfCapsule::GetBox(const GmIso4& location, GmBox& box) const
{
    // Only the end points are transformed; Radius is passed on as it is, so the location must keep
    // lengths.
    GmVec3 a = Origin;
    GmVec3 b = Origin + Direction * Length;
    GmVec3_TransformByIso4(a, location);
    GmVec3_TransformByIso4(b, location);
    box = GmBox_FromSegment(a, b, Radius);
}
