#pragma once
// How far shapes lie from a point (point distances) and from a probe capsule
// (capsule proximity), with the closest points.

#include "GmSurfQuery.h"

// Whether a sphere (centre c, radius rho) lies within r of the probe's
// segment: then the gap (0 when the segment enters it), the sphere's point
// facing the segment and the segment's point nearest to the centre.
bool GmCapsuleSegment_ProximityToSphere(const GmCapsuleSegment& probe, f32 r, const GmVec3& c, f32 rho, f32& gap,
                                        GmVec3& pointOnSphere, GmVec3& pointOnSegment);
