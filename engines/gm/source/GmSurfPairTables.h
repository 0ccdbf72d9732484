#pragma once
// The tables of collision query routines, indexed by shape kind: two of 17 x 17
// entries for queries between two shapes, and five of 17 for queries between a
// shape and a probe. A caller looks up the entry of its kinds and calls it with
// the records of GmSurfQuery.h; a pair without a routine reaches a routine that
// does nothing.
//
// The tables are filled once at start-up (GmSurf_InitPairTables, run by the
// surface statics) and only read afterwards.

#include "GmSurf.h"
#include "GmSurfQuery.h"

typedef void (*GmSurfContactFn)(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
typedef void (*GmSurfSweepFn)(const u32* filter, const GmSurfPlacement* mover, const GmSurfPlacement* target,
                              const GmVec3* targetMotion, GmSurfHitQuery* q);
typedef void (*GmSurfSegmentCastFn)(const u32* filter, const GmSegment* segment, const GmSurfPlacement* target,
                                    const GmVec3* targetMotion, GmSurfHitQuery* q);
// The fourth per-kind table has no routine of any kind: its entries take nothing.
typedef void (*GmSurfSpareFn)();
typedef void (*GmSurfPointDistanceFn)(const GmVec3* point, const GmSurfPlacement* shape, f32* outDistance,
                                      GmVec3* outDirection);
typedef void (*GmSurfCapsuleProximityFn)(const u32* filter, const GmCapsuleSegment* segment, f32 radius,
                                         const GmSurfPlacement* shape, GmSurfProximityQuery* q);
typedef void (*GmSurfRayPickFn)(const GmVec3* origin, const GmVec3* direction, const GmSurf* surf,
                                const GmIso4* location, GmSurfRayPick* out);

// The filter word's low byte is a surface id to ignore; this bit lets mesh
// triangles be hit from both sides.
constexpr u32 GmSurfFilter_TwoSided = 0x100;

// [kindA * 17 + kindB]
extern GmSurfContactFn GmSurf_ContactTable[GmSurfType_Count * GmSurfType_Count];
// [moverKind * 17 + targetKind]
extern GmSurfSweepFn GmSurf_SweepTable[GmSurfType_Count * GmSurfType_Count];
extern GmSurfSegmentCastFn GmSurf_SegmentCastTable[GmSurfType_Count];
extern GmSurfSpareFn GmSurf_SpareTable[GmSurfType_Count];
extern GmSurfPointDistanceFn GmSurf_PointDistanceTable[GmSurfType_Count];
extern GmSurfCapsuleProximityFn GmSurf_CapsuleProximityTable[GmSurfType_Count];
extern GmSurfRayPickFn GmSurf_RayPickTable[GmSurfType_Count];

// Fills all seven tables; calling it again gives the same tables.
void GmSurf_InitPairTables();

// The contact entry of a pair that has a routine only in the other order: runs
// it with the shapes exchanged and flips the contacts it added, so that they are
// seen from a again.
void GmSurf_ContactSwapped(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q);
