#pragma once
// The axis-aligned box shared by the collision shapes and the geometry: a
// centre and a half size. A negative half size marks the empty box, written
// as centre (0, 0, 0), half size (-1, -1, -1). Also the plane and line records
// and the intersection line of two planes.

#include "GmIso4.h"
#include "GmVec.h"

class CClassicArchive;

struct GmBox
{
    GmVec3 Center = {0.f, 0.f, 0.f};
    GmVec3 HalfSize = {-1.f, -1.f, -1.f};

    bool IsEmpty() const { return HalfSize.x < 0.f; }
    void SetEmpty();
    // Centre and half size of the box from min to max.
    void SetMinMax(const GmVec3& min, const GmVec3& max);
    GmVec3 GetMin() const { return Center - HalfSize; }
    GmVec3 GetMax() const { return Center + HalfSize; }
    // The box that holds box under location: centre R c + t, half size |R| h.
    void SetTransformed(const GmBox& box, const GmIso4& location);
    void Transform(const GmIso4& location);
    // Union with other (GmBoxAligned::AddBox): an empty this takes other, an
    // empty other changes nothing (only the x half sizes are looked at).
    void AddBox(const GmBox& other);
    // Six floats: centre x, y, z, then half size x, y, z.
    void Archive(CClassicArchive* archive);
    // Six floats: min x, y, z, then max x, y, z.
    void ArchiveMinMax(CClassicArchive* archive);
};
static_assert(sizeof(GmBox) == 24, "GmBox is 6 raw floats");

// Points X with Normal . X + Offset = 0.
struct GmPlane
{
    GmVec3 Normal;
    f32 Offset;
};

struct GmLine
{
    GmVec3 Point;
    GmVec3 Direction; // unit
};

// The line where the planes meet: false for parallel planes (the squared length
// of the normals' cross product not in (1e-10, FLT_MAX)); the line is then left
// as it was.
bool GmPlane_IntersectPlanes(const GmPlane& a, const GmPlane& b, GmLine* line);
