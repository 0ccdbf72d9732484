#pragma once
// Closest points involving a segment in centre-axis-extent form (a capsule's
// core): to a point, to another segment, and to a ray. The proximity queries
// and the capsule ray pick are built on them. Axes and ray directions are
// assumed unit.

#include "GmSurfQuery.h"

// The point of the segment nearest to point.
void GmCapsuleSegment_ClosestPoint(const GmCapsuleSegment& seg, const GmVec3& point, GmVec3& out);
f32 GmCapsuleSegment_PointDistanceSq(const GmCapsuleSegment& seg, const GmVec3& point);
// The squared distance between the segments, never below 0. s0 and s1, when
// given, receive the parameters of the two closest points. Nearly parallel
// segments (|1 - (D0 . D1)^2| < 1e-5) share the overlap evenly.
f32 GmCapsuleSegment_SegmentDistanceSq(const GmCapsuleSegment& seg0, const GmCapsuleSegment& seg1, f32* s0, f32* s1);
// The ray parameter s >= 0 of the ray's point nearest to the segment, and the
// segment's closest point q. A ray parallel to the segment takes the segment end
// that lies ahead along the ray.
void GmRay_ClosestToCapsuleSegment(const GmVec3& origin, const GmVec3& direction, const GmCapsuleSegment& seg, f32& s,
                                   GmVec3& q);
