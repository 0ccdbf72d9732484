// The query routines whose geometry is still to come. Each answers "no contact"
// or "no hit" by touching no record, as a pair without a routine does; a
// routine leaves this list when its own source arrives.
#include "GmSurfQueryRoutines.h"

// The parameters have no names because the empty body reads none of them. The types must match the
// declarations in GmSurfQueryRoutines.h exactly: with a differing type the macro would define an
// overload, and the declared function would stay undefined at link time.
#define GM_CONTACT_PLACEHOLDER(name) \
    void name(GmSurfPlacement*, GmSurfPlacement*, GmSurfContactQuery*) {}
// The hit query keeps the bound, hits and push sum it came with, so other shapes tested with the
// same query are unaffected.
#define GM_SWEEP_PLACEHOLDER(name) \
    void name(const u32*, const GmSurfPlacement*, const GmSurfPlacement*, const GmVec3*, GmSurfHitQuery*) {}
#define GM_SEGMENT_PLACEHOLDER(name) \
    void name(const u32*, const GmSegment*, const GmSurfPlacement*, const GmVec3*, GmSurfHitQuery*) {}
// Neither output is written, so a caller must set the distance and the direction before the call
// if it reads them afterwards.
#define GM_POINT_DISTANCE_PLACEHOLDER(name) \
    void name(const GmVec3*, const GmSurfPlacement*, f32*, GmVec3*) {}
#define GM_PROXIMITY_PLACEHOLDER(name) \
    void name(const u32*, const GmCapsuleSegment*, f32, const GmSurfPlacement*, GmSurfProximityQuery*) {}
// The surface and its location come as two pointers here, not as one placement.
#define GM_RAYPICK_PLACEHOLDER(name) \
    void name(const GmVec3*, const GmVec3*, const GmSurf*, const GmIso4*, GmSurfRayPick*) {}

// Each line is a complete function definition. It has to go when a real body is added elsewhere,
// as two definitions of one function fail to link. GmSurf_SweepVCylinderVCylinder, defined in
// GmVCylinderSweep.cpp, therefore has no line here.
GM_CONTACT_PLACEHOLDER(GmSurf_ContactSphereSphere)
GM_CONTACT_PLACEHOLDER(GmSurf_ContactSphereMultiSphere)
GM_CONTACT_PLACEHOLDER(GmSurf_ContactSphereEllipsoid)
GM_CONTACT_PLACEHOLDER(GmSurf_ContactSphereBox)
GM_CONTACT_PLACEHOLDER(GmSurf_ContactEllipsoidEllipsoid)
GM_CONTACT_PLACEHOLDER(GmSurf_ContactVCylinderVCylinder)
GM_CONTACT_PLACEHOLDER(GmSurf_ContactSphereCylinder)

GM_SWEEP_PLACEHOLDER(GmSurf_SweepSphereSphere)
GM_SWEEP_PLACEHOLDER(GmSurf_SweepSphereMultiSphere)
GM_SWEEP_PLACEHOLDER(GmSurf_SweepSphereCylinder)
GM_SWEEP_PLACEHOLDER(GmSurf_SweepSphereEllipsoid)
GM_SWEEP_PLACEHOLDER(GmSurf_SweepMultiSphereSphere)
GM_SWEEP_PLACEHOLDER(GmSurf_SweepMultiSphereMultiSphere)
GM_SWEEP_PLACEHOLDER(GmSurf_SweepMultiSphereCylinder)
GM_SWEEP_PLACEHOLDER(GmSurf_SweepConvexPolyhedronConvexPolyhedron)

GM_SEGMENT_PLACEHOLDER(GmSurf_SegmentCastSphere)
GM_SEGMENT_PLACEHOLDER(GmSurf_SegmentCastMultiSphere)
GM_SEGMENT_PLACEHOLDER(GmSurf_SegmentCastEllipsoid)
GM_SEGMENT_PLACEHOLDER(GmSurf_SegmentCastCylinder)

GM_POINT_DISTANCE_PLACEHOLDER(GmSurf_PointDistanceSphere)
GM_POINT_DISTANCE_PLACEHOLDER(GmSurf_PointDistanceMultiSphere)

GM_PROXIMITY_PLACEHOLDER(GmSurf_CapsuleProximitySphere)
GM_PROXIMITY_PLACEHOLDER(GmSurf_CapsuleProximityMultiSphere)
GM_PROXIMITY_PLACEHOLDER(GmSurf_CapsuleProximityCapsule)
GM_PROXIMITY_PLACEHOLDER(GmSurf_CapsuleProximityCylinder)

GM_RAYPICK_PLACEHOLDER(GmSurf_RayPickCircle)
GM_RAYPICK_PLACEHOLDER(GmSurf_RayPickSphere)
GM_RAYPICK_PLACEHOLDER(GmSurf_RayPickCapsule)
GM_RAYPICK_PLACEHOLDER(GmSurf_RayPickMesh)
