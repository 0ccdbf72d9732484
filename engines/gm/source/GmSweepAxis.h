#pragma once
// The per-axis step of the separating-axis sweeps: on each candidate axis the
// projections of a moving shape A and a target B narrow the interval of times
// in which they can overlap. The latest entry over all axes is the first touch;
// the smallest overlap at time 0 is the push-out when they start overlapping.

#include "GmVec.h"

struct GmSweepAxis {
    f32 AMin, AMax;     // A on the axis at time 0
    f32 BMin, BMax;     // B on the axis at time 0
    f32 Rate;           // displacement of A relative to B along the axis over the step
    GmVec3 AMinPoint;   // the point of A where its projection is smallest
    GmVec3 AMaxPoint;   // and largest
    GmVec3 Axis;        // unit
};

struct GmSweepState {
    u32 Overlapping = 1;          // cleared by the first axis apart at time 0
    f32 MinDepth = 3.4028235e38f; // smallest overlap at time 0
    GmVec3 PushAxis = {0.0f, 0.0f, 0.0f};
    f32 TEnter = -3.4028235e38f;  // latest entry time
    GmVec3 Normal = {0.0f, 0.0f, 0.0f}; // of the axis that set TEnter, from B towards A
    GmVec3 Point = {0.0f, 0.0f, 0.0f};  // on A at time 0, of that axis
    f32 TExit = 3.4028235e38f;    // earliest exit time
};

// 0 when this axis proves that the shapes never touch during the step, else 1.
u32 GmSweepAxis_Update(const GmSweepAxis* axis, GmSweepState* state);

// Whether the state holds a first touch the query may take: entry no later
// than exit, within the step, below the bound. Positive tests only, so that a
// NaN time is refused.
bool GmSweepState_HasEntry(const GmSweepState& state, f32 bound);
