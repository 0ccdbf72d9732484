#pragma once
// Capsules against boxes and meshes, through their start sphere and the prism
// each triangle sweeps back along the capsule's axis.

#include "GmPlane.h"
#include "GmSurfQuery.h"

// The capsule of a placement seen in a target's frame.
struct GmCapsuleInFrame {
    GmVec3 Start;      // the start point, target frame
    GmVec3 Axis;       // start to end, target frame
    GmVec3 WorldStart;
    f32 Radius;
    u8 MaterialId;
};

GmCapsuleInFrame GmCapsule_InFrame(const GmSurfPlacement& capsule, const GmIso4& target);

// The start sphere swept against a triangle (target frame), and against its
// prism when the axis points into the triangle's front.
void GmCapsule_SweepTriangle(const GmCapsuleInFrame& capsule, const GmVec3& motion, const GmVec3& motionDir,
                             const GmVec3* v0, const GmVec3* v1, const GmVec3* v2, const GmPlane& plane,
                             u32 triangleFeature, u32 prismFeature, u8 surfaceId, const GmSurfPlacement* target,
                             GmSurfHitQuery* q);

// The start sphere against a triangle (b's frame) and its whole prism, one
// contact per overlap. False once the query is decided (or out of room).
bool GmCapsule_ContactTriangle(const GmCapsuleInFrame& capsule, const GmVec3& v0, const GmVec3& v1,
                               const GmVec3& v2, const GmPlane& plane, u8 surfaceId, GmSurfPlacement* a,
                               GmSurfPlacement* b, GmSurfContactQuery* q);
