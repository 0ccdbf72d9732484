#pragma once
// How the texture path shares its work among threads. A job of count items
// (rows, block rows) is cut into chunks of a fixed size; threads take the
// chunks one by one. A chunk's result depends only on its items, never on
// which thread ran it or how many ran, so neither does any file made of them.
//
// The calling thread works too, and between its chunks it gives the
// command-buffer core its turn, as every long computation does.

#include "ClassicTypes.h"

#include <functional>

// The most threads a texture uses when the caller leaves the choice to it.
constexpr u32 PlugTexture_MaxThreads = 8;

// Below this many pixels a level's job runs on the calling thread: starting
// threads costs more than they save (bench/TextureBench, BM_SmallTexture: on
// a busy 15-core machine a 128 x 128 image takes 1.8 ms on the threads and
// 1.0 ms on one, a 256 x 256 one breaks even, a 512 x 512 one takes 8 ms on
// the threads and 14 ms on one).
constexpr u64 PlugTexture_MinThreadedPixels = 256 * 256;

// wanted, or for 0 the machine's cores up to PlugTexture_MaxThreads; at least 1.
u32 PlugTexture_ThreadCount(u32 wanted);

// The threads for a job over a level of the given pixels: threadCount, or 1
// below PlugTexture_MinThreadedPixels.
u32 PlugTexture_ThreadsForPixels(u64 pixels, u32 threadCount);

// Runs work(begin, end) over [0, count) in chunks of chunkSize items, on at
// most threadCount threads (PlugTexture_ThreadCount). work must not throw.
void PlugTexture_ParallelFor(u32 count, u32 chunkSize, u32 threadCount,
                             const std::function<void(u32 begin, u32 end)>& work);
