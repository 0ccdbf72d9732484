// Growth of the engine's arrays: CFastBuffer grows by the growth rule (a half,
// a quarter, an eighth), CFastArray reallocates on every change.

#include "FastArray.h"
#include "FastBuffer.h"

#include <benchmark/benchmark.h>

namespace {

struct Vec3
{
    f32 X, Y, Z;
};

// Item by item from empty: the amortised cost of the growth rule.
template <class T>
void BM_BufferAdd(benchmark::State& state)
{
    const u32 n = u32(state.range(0));
    for (auto _ : state)
    {
        CFastBuffer<T> buffer;
        for (u32 i = 0; i < n; i++)
            buffer.Add(T{});
        benchmark::DoNotOptimize(buffer.Items);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * n * sizeof(T));
}
BENCHMARK_TEMPLATE(BM_BufferAdd, u32)->RangeMultiplier(16)->Range(16, 1 << 22);
BENCHMARK_TEMPLATE(BM_BufferAdd, Vec3)->RangeMultiplier(16)->Range(16, 1 << 20);

// A search for the last item of a buffer of pointers, as lists of nods and
// fids are searched.
void BM_BufferIndexOf(benchmark::State& state)
{
    const u32 n = u32(state.range(0));
    CFastBuffer<const void*> buffer;
    static const char storage[1] = {};
    for (u32 i = 0; i < n; i++)
        buffer.Add(storage + (i == n - 1 ? 1 : 0));
    const void* wanted = storage + 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(buffer.IndexOf(wanted));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BufferIndexOf)->Arg(16)->Arg(1024)->Arg(65536);

// Growing through SetCount in steps, as readers that append records do.
void BM_BufferSetCountSteps(benchmark::State& state)
{
    const u32 n = u32(state.range(0));
    for (auto _ : state)
    {
        CFastBuffer<u32> buffer;
        for (u32 count = 64; count <= n; count += 64)
            buffer.SetCount(count);
        benchmark::DoNotOptimize(buffer.Items);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BufferSetCountSteps)->RangeMultiplier(16)->Range(1 << 10, 1 << 22);

// The exact-size array pays a reallocation per Add: fine only for short arrays.
void BM_ArrayAdd(benchmark::State& state)
{
    const u32 n = u32(state.range(0));
    for (auto _ : state)
    {
        CFastArray<u32> array;
        for (u32 i = 0; i < n; i++)
            array.Add(i);
        benchmark::DoNotOptimize(array.Items);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ArrayAdd)->RangeMultiplier(4)->Range(4, 1024);

} // namespace
