#pragma once
// The records of the collision queries between shapes. The caller owns every
// record and buffer; the query routines only fill them.
//
// Conventions: a contact is seen from shape A, its normal unit and pointing from
// B towards A; hit times are fractions of the step in [0, 1].

#include "FastBuffer.h"
#include "GmIso4.h"
#include "GmVec.h"

class GmSurf;

// A shape placed for a test.
struct GmSurfPlacement {
    GmSurf* Surf;
    GmIso4 Location;     // shape frame to world
    u32 UserWords[2];    // the caller's own, read by no routine
    GmVec3 Motion;       // displacement over the step (the mover of a sweep)
};

struct GmSurfContact {
    GmVec3 Penetration;  // Normal * depth: moves A out of B
    GmVec3 Normal;       // unit, from B towards A
    GmVec3 PointA;
    GmVec3 PointB;
    u8 MaterialIdA;      // of the touched triangle when A is a mesh
    u8 MaterialIdB;
    u32 FeatureIndex;    // the triangle for meshes
    GmVec3 FeatureNormal;
    GmSurfPlacement* PlacementA;
    GmSurfPlacement* PlacementB;

    // Seen from the other shape: the vectors negated, A and B exchanged; the
    // feature index stays.
    void Flip();
};

struct GmSurfContactQuery {
    u32 Touching = 0;
    CFastBuffer<GmSurfContact>* Contacts = nullptr; // null: a yes/no question
    u32 Decided = 0;

    // Appends a cleared contact and returns it (null when no room could be had).
    GmSurfContact* NewContact();
    // Touching; with no contact buffer the answer is also decided.
    void SetTouching();
};

struct GmSurfHit {
    f32 T;
    GmVec3 Point;
    GmVec3 Normal;       // of the target at the touch
    u8 MaterialId;       // of the target (its triangle for meshes)
    GmSurfPlacement* Placement;
    u32 FeatureIndex;    // triangle, sub-sphere, or 0
};

struct GmSurfHitQuery {
    u32 NearestOnly = 0; // nonzero: Hits item 0 keeps the nearest, its T the bound
    CFastBuffer<GmSurfHit>* Hits = nullptr;
    u32 AnyHit = 0;
    u32 Pushed = 0;
    GmVec3 Push = {0.0f, 0.0f, 0.0f};

    // The largest T still accepted: item 0's T when nearest only, else 1.00001.
    f32 Bound() const;
    // The record to fill: item 0 when nearest only, else a new one appended (null
    // when no room could be had).
    GmSurfHit* NewHit();
    void AddPush(const GmVec3& v);
};

constexpr f32 GmSurfHitQuery_AllHitsBound = 1.00001f;

// Origin + Delta * T for T in [0, 1].
struct GmSegment {
    GmVec3 Origin;
    GmVec3 Delta;
};

// Centre + Axis * s for s in [-HalfLength, HalfLength]; with a radius, a capsule.
struct GmCapsuleSegment {
    GmVec3 Centre;
    GmVec3 Axis;
    f32 HalfLength;
};

struct GmSurfProximity {
    f32 Distance;        // the gap, 0 when touching
    GmSurfPlacement* Placement;
    GmVec3 PointOnShape;
    GmVec3 PointOnSegment;
};

struct GmSurfProximityQuery {
    CFastBuffer<GmSurfProximity>* All = nullptr;
    GmSurfProximity* Nearest = nullptr;
    u32 Found = 0;

    // A record for All when present, else Nearest replaced when nothing was
    // found yet or the gap is strictly smaller; without either, nothing.
    void Add(f32 gap, const GmSurfPlacement* placement, const GmVec3& pointOnShape, const GmVec3& pointOnSegment);
};

struct GmSurfRayPick {
    f32 T;
    GmVec3 Point;
    u32 VertexIndex;     // the mesh pick only
};

// Adds the push v to acc so that several overlaps resolve together: along acc
// the larger of the two pushes is kept (a push against it is dropped), and v's
// part across acc is added.
void GmVec3_MergePush(GmVec3& acc, const GmVec3& v);
