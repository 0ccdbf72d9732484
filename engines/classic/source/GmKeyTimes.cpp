#include "GmKeyTimes.h"

#include "GmVec.h"

#include <cmath>
#include <cstring>

// Times are read with memcpy: a stride into packed key records need not keep
// the floats aligned.
static f32 TimeAt(const GmKeyTimes& times, u32 i)
{
    f32 time;
    std::memcpy(&time, reinterpret_cast<const u8*>(times.first) + static_cast<u64>(i) * times.strideBytes,
                sizeof(time));
    return time;
}

static bool SegmentContains(const GmKeyTimes& times, u32 segment, f32 t)
{
    return TimeAt(times, segment) - GmTol_Relative <= t && t <= TimeAt(times, segment + 1) + GmTol_Relative;
}

void GmKeyTimes_FindKeys(const GmKeyTimes& times, f32 t, u32* i0, u32* i1, bool forward)
{
    if (times.count == 0) {
        *i0 = *i1 = GmKeyTimes_None;
        return;
    }
    const u32 last = times.count - 1;
    if (times.count == 1 || t < TimeAt(times, 0) + GmTol_Relative) {
        *i0 = *i1 = 0;
        return;
    }
    if (t > TimeAt(times, last) - GmTol_Relative) {
        *i0 = *i1 = last;
        return;
    }

    // Segments are 0 .. last - 1; a hint that starts none starts the walk at
    // the end it walks away from.
    const u32 segmentCount = last;
    u32 segment = *i0;
    if (segment >= segmentCount)
        segment = forward ? 0 : segmentCount - 1;
    for (u32 tried = 0; tried < times.count; ++tried) {
        if (SegmentContains(times, segment, t)) {
            *i0 = segment;
            *i1 = segment + 1;
            return;
        }
        if (forward)
            segment = segment + 1 == segmentCount ? 0 : segment + 1;
        else
            segment = segment == 0 ? segmentCount - 1 : segment - 1;
    }
    // Only a NaN t (or times out of order) gets here.
    *i0 = *i1 = GmKeyTimes_None;
}

bool GmKeyTimes_FindSegment(const GmKeyTimes& times, f32 t, u32* i0, u32* i1, f32* frac, bool forward)
{
    if (!(t > -1e37f && t < 1e37f))
        return false;
    GmKeyTimes_FindKeys(times, t, i0, i1, forward);
    if (*i0 == GmKeyTimes_None)
        return false;
    *frac = 0.0f;
    if (*i0 != *i1) {
        const f32 t0 = TimeAt(times, *i0);
        const f32 t1 = TimeAt(times, *i1);
        if (std::fabs(t1 - t0) >= GmTol_Relative)
            *frac = (t - t0) / (t1 - t0);
    }
    return true;
}

bool GmKeyTimes_FindSegmentLooped(const GmKeyTimes& times, f32 period, f32 t, u32* i0, u32* i1, f32* frac,
                                  bool forward)
{
    if (times.count == 0)
        return false;
    if (t < 0.0f || t >= period) {
        t = std::fmod(t, period);
        if (t < 0.0f)
            t += period;
    }
    // A zero or NaN period and an infinite t leave no time to look up: say so
    // instead of handing back a NaN fraction.
    if (std::isnan(t))
        return false;
    const f32 firstTime = TimeAt(times, 0);
    const u32 last = times.count - 1;
    const f32 lastTime = TimeAt(times, last);
    if (t < firstTime)
        t += period;
    if (t <= lastTime)
        return GmKeyTimes_FindSegment(times, t, i0, i1, frac, forward);
    *i0 = last;
    *i1 = 0;
    *frac = (t - lastTime) / (firstTime + period - lastTime);
    return true;
}

s32 GmKeyTimes_FindNear(const GmKeyTimes& times, f32 t, f32 tolerance)
{
    for (u32 i = 0; i < times.count; ++i)
        if (std::fabs(TimeAt(times, i) - t) < tolerance)
            return static_cast<s32>(i);
    return -1;
}
