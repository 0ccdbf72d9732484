/*
 * Narrows a time interval axis by axis: each update raises the latest entry, lowers the earliest
 * exit and tracks the shallowest overlap.
 */
#include "GmSweepAxis.h"

#include <cmath>

namespace {

// Slower rates count as standing still, which keeps the divisions below from blowing up.
constexpr f32 StillRate = 1e-5f;

// A new entry time from this axis; 0 when it comes after the exit.
u32 Enter(GmSweepState* state, f32 tIn, const GmVec3& normal, const GmVec3& point)
{
    // An equal entry keeps the earlier axis's normal. An exit already lowered below the entry is
    // caught later by GmSweepState_HasEntry.
    if (!(tIn > state->TEnter))
        return 1;
    state->TEnter = tIn;
    state->Normal = normal;
    state->Point = point;
    return state->TEnter > state->TExit ? 0 : 1;
}

void ExitBy(GmSweepState* state, f32 tOut)
{
    if (tOut < state->TExit)
        state->TExit = tOut;
}

} // namespace

u32 GmSweepAxis_Update(const GmSweepAxis* axis, GmSweepState* state)
{
    const f32 v = axis->Rate;
    if (axis->BMin >= axis->AMax)
    {
        // A below B.
        state->Overlapping = 0;
        if (!(v >= StillRate))
            return 0;
        // The exit goes first because Enter compares against it. A at [0, 1], B at [3, 5] and rate
        // 4 give exit 1.25 and entry 0.5.
        ExitBy(state, (axis->BMax - axis->AMin) / v);
        return Enter(state, (axis->BMin - axis->AMax) / v, -axis->Axis, axis->AMaxPoint);
    }
    if (axis->AMin >= axis->BMax)
    {
        // A above B.
        state->Overlapping = 0;
        if (!(v <= -StillRate))
            return 0;
        ExitBy(state, (axis->BMin - axis->AMax) / v);
        return Enter(state, (axis->BMax - axis->AMin) / v, axis->Axis, axis->AMinPoint);
    }

    const f32 down = axis->AMax - axis->BMin; // resolved by moving A towards -Axis
    const f32 up = axis->BMax - axis->AMin;
    const bool downSmaller = up > down;
    const f32 depth = downSmaller ? down : up;
    if (depth < state->MinDepth)
    {
        state->MinDepth = depth;
        state->PushAxis = downSmaller ? -axis->Axis : axis->Axis;
    }
    if (std::fabs(v) < StillRate)
        return 1;
    ExitBy(state, (v > 0.0f ? up : down) / std::fabs(v));
    // The first moving overlapped axis sets entry 0, and only a later entry replaces it.
    if (state->TEnter < 0.0f)
    {
        state->TEnter = 0.0f;
        state->Normal = downSmaller ? -axis->Axis : axis->Axis;
        state->Point = downSmaller ? axis->AMaxPoint : axis->AMinPoint;
        if (state->TEnter > state->TExit)
            return 0;
    }
    return 1;
}

bool GmSweepState_HasEntry(const GmSweepState& state, f32 bound)
{
    // The initial entry is hugely negative, so a state that no axis gave an entry fails here.
    return state.TEnter <= state.TExit && state.TEnter >= 0.0f && state.TEnter <= 1.0f && state.TEnter < bound;
}
