#pragma once
// When the texture path shares a level's work among threads
// (Plug_ParallelFor).

#include "PlugParallelFor.h"

// Below this many pixels a level's job runs on the calling thread: starting
// threads costs more than they save (bench/TextureBench, BM_SmallTexture: on
// a busy 15-core machine a 128 x 128 image takes 1.8 ms on the threads and
// 1.0 ms on one, a 256 x 256 one breaks even, a 512 x 512 one takes 8 ms on
// the threads and 14 ms on one).
constexpr u64 PlugTexture_MinThreadedPixels = 256 * 256;

// The threads for a job over a level of the given pixels: threadCount, or 1
// below PlugTexture_MinThreadedPixels.
u32 PlugTexture_ThreadsForPixels(u64 pixels, u32 threadCount);
