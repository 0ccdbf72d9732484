#pragma once
// How a long computation shares its work among threads. A job of count items
// (rows, block rows, mesh pieces) is cut into chunks of a fixed size; threads
// take the chunks one by one. A caller keeps each chunk's result a function of
// its items alone, never of which thread ran it or how many ran, so that no
// file made of them depends on the machine.
//
// The calling thread works too, and between its chunks it gives the
// command-buffer core its turn, as every long computation does.
//
// The helper threads are made once and kept for the whole run: every job after
// the first reuses them, so a run starts at most Plug_ThreadCount(0) - 1 of
// them however many steps it shares out. Each helper carries a thread context
// of its own (ClassicThread_Begin), so that what it logs, an out-of-memory
// report above all, reaches the log. A helper that cannot start (the system
// has no thread left for the process) is logged once; the jobs then run on the
// threads that did start, with the same results. A job started while another
// is running (from inside a chunk, or from a second thread) runs on its
// calling thread alone.

#include "ClassicTypes.h"

#include <functional>

// The most threads a job uses when the caller leaves the choice to it.
constexpr u32 Plug_MaxThreads = 8;

// wanted, or for 0 the processors this process may run on (its affinity, as
// taskset or a container gives it) up to Plug_MaxThreads; at least 1.
u32 Plug_ThreadCount(u32 wanted);

// Runs work(begin, end) over [0, count) in chunks of chunkSize items, on at
// most threadCount threads (Plug_ThreadCount). work must not throw.
void Plug_ParallelFor(u32 count, u32 chunkSize, u32 threadCount, const std::function<void(u32 begin, u32 end)>& work);

// Ends the helper threads (the end of a run); a later job starts them anew.
// Called on the thread that runs the jobs, never from inside one.
void Plug_StopThreads();

// The helper threads running now (for tests).
u32 Plug_GetHelperCount();
