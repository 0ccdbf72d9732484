#pragma once
// How a long computation shares its work among threads. A job of count items
// (rows, block rows, mesh pieces) is cut into chunks of a fixed size; threads
// take the chunks one by one. A caller keeps each chunk's result a function of
// its items alone, never of which thread ran it or how many ran, so that no
// file made of them depends on the machine.
//
// The calling thread works too, and between its chunks it gives the
// command-buffer core its turn, as every long computation does.

#include "ClassicTypes.h"

#include <functional>

// The most threads a job uses when the caller leaves the choice to it.
constexpr u32 Plug_MaxThreads = 8;

// wanted, or for 0 the machine's cores up to Plug_MaxThreads; at least 1.
u32 Plug_ThreadCount(u32 wanted);

// Runs work(begin, end) over [0, count) in chunks of chunkSize items, on at
// most threadCount threads (Plug_ThreadCount). work must not throw.
void Plug_ParallelFor(u32 count, u32 chunkSize, u32 threadCount, const std::function<void(u32 begin, u32 end)>& work);
