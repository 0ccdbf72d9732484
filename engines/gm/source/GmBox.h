#pragma once
// Axis-aligned and oriented boxes of the collision and the plug geometry.
//
// GmBox is {centre; half size}. A negative half size marks the empty box, kept
// as centre (0, 0, 0), half size (-1, -1, -1); only the x half size is looked at
// to tell it. Two stored forms exist: centre and half size (Archive, used by
// visuals and surfaces) and the two corners (ArchiveMinMax, used by the box
// shape): both are six f32 through CClassicArchive::DoReal.

#include "GmIso4.h"
#include "GmVec.h"

class CClassicArchive;

struct GmBox {
    // A box starts empty.
    GmVec3 Center = {0.0f, 0.0f, 0.0f};
    GmVec3 HalfSize = {-1.0f, -1.0f, -1.0f};

    static GmBox Empty() { return {{0.0f, 0.0f, 0.0f}, {-1.0f, -1.0f, -1.0f}}; }
    void SetEmpty() { *this = Empty(); }
    bool IsEmpty() const { return HalfSize.x < 0.0f; }

    // The box of two corners: centre = max * 0.5 + min * 0.5, half size =
    // (max - min) * 0.5.
    void SetMinMax(const GmVec3& min, const GmVec3& max);
    GmVec3 GetMin() const { return Center - HalfSize; }
    GmVec3 GetMax() const { return Center + HalfSize; }

    // Centre x, y, z, then half size x, y, z.
    void Archive(CClassicArchive* archive);
    // The corners min x, y, z then max x, y, z; in both directions the box is then
    // rebuilt from those six values, so a written box equals a read one.
    void ArchiveMinMax(CClassicArchive* archive);

    // The axis-aligned box that holds box b placed by l: centre R c + t, half
    // size |R| h.
    void SetTransformed(const GmBox& b, const GmIso4& l);
    void Transform(const GmIso4& l) { SetTransformed(*this, l); }

    // Union with other, into this box. An empty side gives the other one.
    void AddBox(const GmBox& other);
};

// The union operation is named after the aligned box in the callers.
using GmBoxAligned = GmBox;

static_assert(sizeof(GmBox) == 24, "GmBox is 6 raw floats");

// A box of the given half size around the origin of its location.
struct GmBoxOriented {
    GmIso4 Location;
    GmVec3 HalfSize;

    void SetFromBox(const GmBox& b);
    // Location = l applied after Location.
    void Transform(const GmIso4& l) { Location.PreMultiply(l); }
};

// The box of the segment a-b grown by radius on every axis (capsules and
// cylinders).
GmBox GmBox_FromSegment(const GmVec3& a, const GmVec3& b, f32 radius);
