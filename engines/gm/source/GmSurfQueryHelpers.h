#pragma once
// Small steps shared by the query routines: finiteness guards, the
// normalisation rule of the collision code, and the writing of hits, pushes and
// contacts with the checks every routine needs.

#include "GmPlane.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfQuery.h"

class GmSurf;

bool GmVec3_IsFinite(const GmVec3& v);
bool GmIso4_IsFinite(const GmIso4& l);
// The placement has a shape and a finite location, and a finite motion when
// withMotion.
bool GmSurfPlacement_IsFinite(const GmSurfPlacement& p, bool withMotion);
// The shape's own sizes and points (radii, boxes, corners); meshes pass.
bool GmSurf_SizesAreFinite(const GmSurf& shape);

// The spheres of a sphere or multi-sphere placement in the world: a sphere's
// centre is the translation (its rotation is not read), sub-sphere centres go
// through the full location.
struct GmPlacedSpheres {
    u32 Count = 0;
    GmVec3 Centres[GmSurfMultiSphere_MaxSpheres];
    f32 Radii[GmSurfMultiSphere_MaxSpheres];
};
GmPlacedSpheres GmSurf_PlacedSpheres(const GmSurfPlacement& p);
// The surface id byte of a single-material shape.
u8 GmSurf_MaterialIdOf(const GmSurf* shape);
// Ellipsoid tests divide by the radii: each must exceed 1e-5.
bool GmEllipsoid_RadiiUsable(const GmVec3& radii);

// v / |v| when |v|^2 lies strictly between 1e-10 and the largest float, else v.
GmVec3 GmVec3_NormalizedOrSelf(GmVec3 v);
// Componentwise absolute value.
GmVec3 GmVec3_Abs(const GmVec3& v);

// A null motion pointer reads as no motion.
GmVec3 GmSurfQuery_Motion(const GmVec3* motion);
// The filter word, 0 without one (its TwoSided bit then clear).
u32 GmSurfQuery_Filter(const u32* filter);
// Whether the filter's low byte names this surface id. Without a filter word
// nothing is skipped.
bool GmSurfQuery_Skips(const u32* filter, u8 surfaceId);

// Whether a plane's normal is unit: a zero-area triangle has no plane to touch,
// only edges.
bool GmPlane_HasUnitNormal(const GmPlane& plane);
// The plane of (a, b, c), normal (b - a) x (c - a). A triangle too small for a
// normal (|n|^2 <= 1e-20) keeps the previous plane when there was one (true),
// and is to be skipped when there was none (false): the box and prism splits
// have no plane of their own to offer a first such triangle.
bool GmPlane_FromTriangleOrPrevious(const GmVec3& a, const GmVec3& b, const GmVec3& c, GmPlane& plane,
                                    bool& havePrevious);

// A push reaches the query only when every component is finite and it keeps
// the sum finite (two pushes near the largest float would add up past it), so
// that one bad overlap cannot poison the sum of the others.
void GmSurfHitQuery_AddFinitePush(GmSurfHitQuery* q, const GmVec3& push);
// A time is taken only by a positive test, so that a NaN never passes:
// 0 <= t <= 1 and t strictly below the query's bound.
bool GmSurfHitQuery_Accepts(const GmSurfHitQuery* q, f32 t);
// Fills every field of a hit record; false when the buffer had no room.
bool GmSurfHitQuery_Write(GmSurfHitQuery* q, f32 t, const GmVec3& point, const GmVec3& normal, u8 materialId,
                          const GmSurfPlacement* placement, u32 featureIndex);

// The contact step of the mesh and capsule routines: sets Touching (and
// Decided without a buffer), then returns the record to fill, or null when the
// routine must stop (decided, or no room).
GmSurfContact* GmSurfContactQuery_Begin(GmSurfContactQuery* q);
