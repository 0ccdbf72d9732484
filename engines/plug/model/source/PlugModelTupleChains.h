#pragma once
// SPlugModelTupleChains: the distinct tuples of corner values met so far (one
// value per channel), for the mesh tools that number or count them.
//
// Tuples are chained by their first value: the tuples of one vertex are few
// and were mostly met just before, so a look-up stays in the cache. First
// values beyond their channel (a damaged mesh) are chained by a hash of the
// whole tuple instead. The chains only find tuples: indices are given in order
// of first use.

#include "ClassicHash.h"
#include "FastBuffer.h"
#include "PlugModelMesh.h"

struct SPlugModelTupleChains
{
    static constexpr u32 Seed = 0x57489862u;

    u32 Words = 0;
    u32 KeyCount = 0;
    u32 StrayMask = 0;
    CFastBuffer<u32> Heads; // KeyCount chains by first value, then the stray ones
    CFastBuffer<u32> Next;  // per tuple
    CFastBuffer<u32> Tuples;

    // Tuples of words values, first values below keyCount, about strays
    // tuples whose first value is not. False when no room could be had.
    bool Start(u32 words, u32 keyCount, u32 strays)
    {
        u32 strayBuckets = 1;
        while (strayBuckets < 2 * u64(strays) && strayBuckets < 0x40000000u)
            strayBuckets *= 2;
        if (u64(keyCount) + strayBuckets > 0xFFFFFFFFu || !Heads.SetCount(keyCount + strayBuckets))
            return false;
        Heads.Fill(PlugMesh_NoValue);
        Words = words;
        KeyCount = keyCount;
        StrayMask = strayBuckets - 1;
        return true;
    }
    u32 GetCount() const { return Next.Count; }
    // The index of the tuple, added as the next one when new.
    u32 FindOrAdd(const u32* tuple)
    {
        const u32 chain = ChainOf(tuple);
        for (u32 index = Heads[chain]; index != PlugMesh_NoValue; index = Next[index])
            if (Equal(index, tuple))
                return index;
        const u32 index = Next.Count;
        Next.Add(Heads[chain]);
        Heads[chain] = index;
        for (u32 w = 0; w < Words; w++)
            Tuples.Add(tuple[w]);
        return index;
    }
    // Forgets every tuple, touching only the chains they were in.
    void Clear()
    {
        for (u32 i = 0; i < Next.Count; i++)
            Heads[ChainOf(Tuples.Items + u64(i) * Words)] = PlugMesh_NoValue;
        Next.Clear();
        Tuples.Clear();
    }

private:
    u32 ChainOf(const u32* tuple) const
    {
        return tuple[0] < KeyCount ? tuple[0] : KeyCount + (Classic_MurmurHash2(tuple, Words * 4, Seed) & StrayMask);
    }
    bool Equal(u32 index, const u32* tuple) const
    {
        const u32* stored = Tuples.Items + u64(index) * Words;
        for (u32 w = 0; w < Words; w++)
            if (stored[w] != tuple[w])
                return false;
        return true;
    }
};
