#pragma once
// Search of animation key times. The times are read through a strided view, so
// they can stay inside the key records: time(i) is the float at
// first + i * strideBytes. They are in increasing order.
//
// A key index of 0xFFFFFFFF (-1) means "no key".

#include "ClassicTypes.h"

struct GmKeyTimes {
    const f32* first; // not owned
    u32 strideBytes;
    u32 count;
};

inline constexpr u32 GmKeyTimes_None = 0xFFFFFFFFu;

// The keys around t: i0 = i1 for a t before the first key (within 1e-5), after
// the last one or on a single key; both -1 without keys (or for a NaN t). *i0
// carries in the previous result as a hint: the search starts at that segment and
// walks forward or backward, so animations that move t a little per call find
// their segment at once.
void GmKeyTimes_FindKeys(const GmKeyTimes& times, f32 t, u32* i0, u32* i1, bool forward);

// GmKeyTimes_FindKeys plus the fraction of t between the two keys (0 when they
// are the same key or less than 1e-5 apart). False without keys and for a t not
// strictly inside (-1e37, 1e37), NaN included.
bool GmKeyTimes_FindSegment(const GmKeyTimes& times, f32 t, u32* i0, u32* i1, f32* frac, bool forward);

// The same for keys that repeat every period: t is wrapped into [0, period), and
// between the last key and the first key of the next period lies the wrap
// segment (i0 = last, i1 = 0). False without keys or when t cannot be wrapped
// (NaN, infinite, or a zero period).
bool GmKeyTimes_FindSegmentLooped(const GmKeyTimes& times, f32 period, f32 t, u32* i0, u32* i1, f32* frac,
                                  bool forward);

// Index of the first key whose time is strictly closer than tolerance to t, or -1.
s32 GmKeyTimes_FindNear(const GmKeyTimes& times, f32 t, f32 tolerance);
