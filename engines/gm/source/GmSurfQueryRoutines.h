/*
 * Declares the free functions that answer collision queries for one pair of shape kinds, grouped
 * so that the functions of a group share one parameter list and can sit in the same table. They
 * return nothing: results go into the query record or through out pointers, and an untouched
 * record means no result. The longer parameter lists are macros, undefined right after their group
 * so that they do not leak into including files. Bodies are spread over several sources, some of
 * them empty ones in GmSurfQueryPlaceholders.cpp.
 */
#pragma once
// The query routines that the pair tables hold, by table. Each has the
// signature of its table (GmSurfPairTables.h).

#include "GmSurfPairTables.h"

// Contact table.
void GmSurf_ContactSphereSphere(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
// The contact routines take their placements as non-const pointers, unlike the sweeps below, so
// the signatures cannot be interchanged.
void GmSurf_ContactSphereMultiSphere(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
void GmSurf_ContactBoxBox(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
void GmSurf_ContactSphereEllipsoid(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
void GmSurf_ContactSphereBox(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
void GmSurf_ContactSphereMesh(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
void GmSurf_ContactMultiSphereMesh(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
void GmSurf_ContactEllipsoidMesh(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
void GmSurf_ContactEllipsoidEllipsoid(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
void GmSurf_ContactBoxMesh(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
void GmSurf_ContactConvexPolyhedronMesh(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
void GmSurf_ContactVCylinderVCylinder(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
void GmSurf_ContactSphereCylinder(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
void GmSurf_ContactCapsuleMesh(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
void GmSurf_ContactCapsuleBox(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);

// Sweep table.
#define GM_SWEEP_ARGS const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target, \
                      const GmVec3* targetMotion, GmSurfHitQuery* q
// The mover carries its own motion in its placement, while the target's motion is a separate
// pointer, which the cylinder sweeps accept as null for a target at rest.
void GmSurf_SweepSphereSphere(GM_SWEEP_ARGS);
void GmSurf_SweepSphereMultiSphere(GM_SWEEP_ARGS);
void GmSurf_SweepSphereCylinder(GM_SWEEP_ARGS);
void GmSurf_SweepSphereMesh(GM_SWEEP_ARGS);
void GmSurf_SweepSphereBox(GM_SWEEP_ARGS);
void GmSurf_SweepSphereEllipsoid(GM_SWEEP_ARGS);
void GmSurf_SweepMultiSphereSphere(GM_SWEEP_ARGS);
void GmSurf_SweepMultiSphereMultiSphere(GM_SWEEP_ARGS);
void GmSurf_SweepMultiSphereBox(GM_SWEEP_ARGS);
void GmSurf_SweepMultiSphereMesh(GM_SWEEP_ARGS);
void GmSurf_SweepMultiSphereCylinder(GM_SWEEP_ARGS);
void GmSurf_SweepSphereLocatedMesh(GM_SWEEP_ARGS);
void GmSurf_SweepBoxMesh(GM_SWEEP_ARGS);
void GmSurf_SweepConvexPolyhedronMesh(GM_SWEEP_ARGS);
void GmSurf_SweepCapsuleMesh(GM_SWEEP_ARGS);
void GmSurf_SweepCapsuleBox(GM_SWEEP_ARGS);
// Reads only the translations of the two placements. Its hits carry feature index 0.
void GmSurf_SweepVCylinderVCylinder(GM_SWEEP_ARGS);
// Casts the mover's shape to the cylinder and the target's to the mesh without checking, so
// swapped placements would be read as the wrong type. Its hits carry the triangle index.
void GmSurf_SweepVCylinderMesh(GM_SWEEP_ARGS);
void GmSurf_SweepConvexPolyhedronConvexPolyhedron(GM_SWEEP_ARGS);
#undef GM_SWEEP_ARGS

// Segment-cast table.
#define GM_SEGMENT_ARGS const u32* filter, const GmSegment* segment, const GmSurfPlacement* target, \
                        const GmVec3* targetMotion, GmSurfHitQuery* q
// A segment takes the place of the moving placement, so the only motion passed is the target's.
void GmSurf_SegmentCastSphere(GM_SEGMENT_ARGS);
void GmSurf_SegmentCastMultiSphere(GM_SEGMENT_ARGS);
void GmSurf_SegmentCastEllipsoid(GM_SEGMENT_ARGS);
void GmSurf_SegmentCastMesh(GM_SEGMENT_ARGS);
void GmSurf_SegmentCastCylinder(GM_SEGMENT_ARGS);
void GmSurf_SegmentCastBox(GM_SEGMENT_ARGS);
#undef GM_SEGMENT_ARGS

// Point-distance table.
void GmSurf_PointDistanceSphere(const GmVec3* point, const GmSurfPlacement* shape, f32* outDistance,
                                GmVec3* outDirection);
// There is no filter and no query record in this group, so a surface id cannot be skipped here.
void GmSurf_PointDistanceMultiSphere(const GmVec3* point, const GmSurfPlacement* shape, f32* outDistance,
                                     GmVec3* outDirection);

// Capsule-proximity table.
#define GM_PROXIMITY_ARGS const u32* filter, const GmCapsuleSegment* segment, f32 radius, \
                          const GmSurfPlacement* shape, GmSurfProximityQuery* q
// The radius travels beside the segment.
void GmSurf_CapsuleProximitySphere(GM_PROXIMITY_ARGS);
void GmSurf_CapsuleProximityMultiSphere(GM_PROXIMITY_ARGS);
void GmSurf_CapsuleProximityCapsule(GM_PROXIMITY_ARGS);
void GmSurf_CapsuleProximityCylinder(GM_PROXIMITY_ARGS);
#undef GM_PROXIMITY_ARGS

// Ray-pick table.
#define GM_RAYPICK_ARGS const GmVec3* origin, const GmVec3* direction, const GmSurf* surf, const GmIso4* location, \
                        GmSurfRayPick* out
// No filter and no motion are passed.
void GmSurf_RayPickCircle(GM_RAYPICK_ARGS);
void GmSurf_RayPickSphere(GM_RAYPICK_ARGS);
void GmSurf_RayPickCapsule(GM_RAYPICK_ARGS);
void GmSurf_RayPickMesh(GM_RAYPICK_ARGS);
#undef GM_RAYPICK_ARGS
