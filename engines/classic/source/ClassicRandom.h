#pragma once
// Random numbers of the engine.
// - The C-library-style generator (ClassicRandom_Seed / ClassicRandom_Rand):
//   15-bit values, state per thread. The engine's results assume this generator
//   (multiplier 214013, increment 2531011, (state >> 16) & 0x7FFF) rather than
//   the host C library's rand, whose range differs between platforms.
// - GmRandom_Int / GmRandom_Real over a state word the caller owns, advanced by
//   the C standard's example generator: state = (1103515245 x state + 12345)
//   mod 2^31, whose bits 16-30 are the 15-bit value.
// - ClassicRandom_FillBytes: unpredictable bytes for enciphering IVs and
//   instance identifiers, from the operating system's random source.

#include "ClassicTypes.h"

// Seeds the calling thread's C-library-style generator (a thread starts at 1).
void ClassicRandom_Seed(u32 seed);
// The next value of the calling thread's generator, in [0, 32767].
u32 ClassicRandom_Rand();

// 32 bits from four generator values, (value / 128) & 0xFF each, most
// significant byte first.
u32 Classic_RandomNat32();

// Advance *state and map its 15-bit value into [lo, hi].
s32 GmRandom_Int(u32* state, s32 lo, s32 hi);
f32 GmRandom_Real(u32* state, f32 lo, f32 hi);
// The same mappings over ClassicRandom_Rand.
s32 GmRandom_IntC(s32 lo, s32 hi);
f32 GmRandom_RealC(f32 lo, f32 hi);

// length unpredictable bytes from the operating system (getrandom, else
// /dev/urandom). Only when both refuse does it fall back to
// ClassicRandom_FillBytesFromSeed seeded from the high-resolution timer, which
// is predictable.
void ClassicRandom_FillBytes(void* out, u32 length);

// Reproducible bytes from a seed: each step takes 32 generator bytes (bits 23-30
// of successive states of the caller-state generator) and appends their MD5
// digest, the last one cut at length.
void ClassicRandom_FillBytesFromSeed(void* out, u32 length, u32 seed);
