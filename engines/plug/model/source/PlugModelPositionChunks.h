#pragma once
// SPlugModelPositionChunks: a walk over the values of a position channel that
// makes new values of a store (welded attributes, tangents) and gives corners
// their indices, shared among threads.
//
// The positions are cut into chunks of a fixed size. Each chunk appends its
// new values to a store of its own and gives its corners indices into it;
// Join then numbers them as one walk over the positions in order would: the
// values of a chunk follow those of every earlier chunk. A chunk touches only
// the corners that stand on its own positions, so chunks never write the same
// corner, and since every value is made by the same steps in the same order
// within its chunk, the result does not depend on the number of threads.

#include "FastBuffer.h"
#include "PlugModelMesh.h"
#include "PlugModelThreads.h"

#include <algorithm>

template <class T>
struct SPlugModelPositionChunks
{
    // Positions per chunk: enough work to outweigh taking a chunk, small
    // enough that the chunks spread over the threads evenly.
    static constexpr u32 ChunkPositions = 4096;

    u32 PositionCount = 0;
    CFastBuffer<CFastBuffer<T>> Values; // per chunk
    CFastBuffer<u32> Offsets;           // per chunk, after Join

    // About expectedValues new values in all. The chunks' stores are made
    // here, on the calling thread: a block that a helper thread allocates
    // comes from a heap of that thread, whose freed memory the rest of the
    // run cannot use again, so a helper allocates only when a chunk
    // outgrows its share.
    SPlugModelPositionChunks(u32 positionCount, u32 expectedValues) : PositionCount(positionCount)
    {
        Values.SetCount((positionCount + ChunkPositions - 1) / ChunkPositions);
        const f64 perPosition = positionCount ? f64(expectedValues) / f64(positionCount) : 0.0;
        for (u32 c = 0; c < Values.Count; c++)
        {
            const u32 positions = std::min(ChunkPositions, positionCount - c * ChunkPositions);
            const f64 share = perPosition * positions;
            Values[c].ReserveExact(u32(share + share / 8) + 16);
        }
    }

    // work(begin, end, values) for every chunk of positions [begin, end),
    // values being the chunk's own store.
    template <class F>
    void Run(F&& work)
    {
        Plug_ParallelFor(PositionCount, ChunkPositions, PlugModelTools_GetThreadCount(), [&](u32 begin, u32 end) {
            work(begin, end, Values[begin / ChunkPositions]);
        });
    }

    // Appends the chunks' values to store in chunk order, and turns the
    // chunk indices of the corners into indices of store: every corner whose
    // position value lies below the position count and whose value is not
    // PlugMesh_NoValue. blocks(visit) calls visit(positions, values, count)
    // for each list of corners, positions and values side by side.
    template <class Blocks>
    void Join(CFastBuffer<T>& store, Blocks&& blocks)
    {
        Offsets.SetCount(Values.Count);
        u32 total = store.Count;
        for (u32 c = 0; c < Values.Count; c++)
        {
            Offsets[c] = total;
            total += Values[c].Count;
        }
        store.SetCount(total);
        Plug_ParallelFor(Values.Count, 1, PlugModelTools_GetThreadCount(), [&](u32 begin, u32 end) {
            for (u32 c = begin; c < end; c++)
            {
                for (u32 i = 0; i < Values[c].Count; i++)
                    store[Offsets[c] + i] = Values[c][i];
                Values[c].Free();
            }
        });
        blocks([&](const u32* positions, u32* values, u32 count) {
            constexpr u32 ChunkCorners = 1u << 16;
            Plug_ParallelFor(count, ChunkCorners, PlugModelTools_GetThreadCount(), [&](u32 begin, u32 end) {
                for (u32 i = begin; i < end; i++)
                    if (positions[i] < PositionCount && values[i] != PlugMesh_NoValue)
                        values[i] += Offsets[positions[i] / ChunkPositions];
            });
        });
    }
};
