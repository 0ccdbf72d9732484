// Throughput of the engine's hash, checksums and radix sort, including the
// radix sorter's early exit on input that is already in its remembered order.

#include "ClassicCrc32.h"
#include "ClassicHash.h"
#include "FastRadixSort.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
std::vector<u8> MakeBytes(u32 count)
{
    std::vector<u8> bytes(count);
    for (u32 i = 0; i < count; ++i)
        bytes[i] = u8(i * 131 + 7);
    return bytes;
}

std::vector<f32> MakeReals(u32 count)
{
    std::vector<f32> keys(count);
    u32 state = 1;
    for (f32& key : keys)
    {
        state = state * 1664525u + 1013904223u;
        key = f32(s32(state)) * 1e-6f;
    }
    return keys;
}

void BM_MurmurHash2(benchmark::State& state)
{
    const std::vector<u8> bytes = MakeBytes(u32(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Classic_MurmurHash2(bytes.data(), u32(bytes.size()), ClassicHash_Seed));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MurmurHash2)->Arg(16)->Arg(256)->Arg(65536);

void BM_Crc32(benchmark::State& state)
{
    const std::vector<u8> bytes = MakeBytes(u32(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ClassicCrc32_Compute(bytes.data(), u32(bytes.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(65536);

// A fresh sorter each time: every pass runs.
void BM_RadixSortRealsCold(benchmark::State& state)
{
    const std::vector<f32> keys = MakeReals(u32(state.range(0)));
    for (auto _ : state)
    {
        CFastRadixSort sorter;
        sorter.SortReals(keys.data(), u32(keys.size()));
        benchmark::DoNotOptimize(sorter.GetRanks());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RadixSortRealsCold)->Arg(1000)->Arg(100000);

// The same keys again: one sweep finds them in the remembered order.
void BM_RadixSortRealsCoherent(benchmark::State& state)
{
    const std::vector<f32> keys = MakeReals(u32(state.range(0)));
    CFastRadixSort sorter;
    sorter.SortReals(keys.data(), u32(keys.size()));
    for (auto _ : state)
    {
        sorter.SortReals(keys.data(), u32(keys.size()));
        benchmark::DoNotOptimize(sorter.GetRanks());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RadixSortRealsCoherent)->Arg(1000)->Arg(100000);
} // namespace
