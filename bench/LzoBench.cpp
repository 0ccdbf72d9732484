// LZO compression of a 16 MiB body through the compressed block writer (the
// header, the temporary buffer, the copy into the stream) against calling
// lzo1x_1_compress directly on the same bytes: the writer should cost at most a
// few percent more. Reading the block back is measured beside them.

#include "ClassicBufferMemory.h"
#include "ClassicLzoBlock.h"
#include "ClassicMainThread.h"

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr u32 BodyBytes = 16u << 20;

// Stands in for an object-file body: records of a counter, three slowly moving
// floats and two indices, with a name now and then.
const std::vector<u8>& Body()
{
    static const std::vector<u8> body = [] {
        std::vector<u8> bytes;
        bytes.reserve(BodyBytes);
        u32 state = 1;
        for (u32 record = 0; bytes.size() < BodyBytes; record++)
        {
            state = state * 1664525u + 1013904223u;
            const f32 values[3] = {f32(record % 1000) * 0.25f, f32(state >> 20) * 0.001f, 1.0f};
            const u16 indices[2] = {u16(record), u16(record + 1)};
            const u8* parts[] = {reinterpret_cast<const u8*>(&record), reinterpret_cast<const u8*>(values),
                                 reinterpret_cast<const u8*>(indices)};
            const u32 sizes[] = {4, 12, 4};
            for (int p = 0; p < 3; p++)
                bytes.insert(bytes.end(), parts[p], parts[p] + sizes[p]);
            if (record % 16 == 0)
            {
                static const char name[] = "Material_PlatformTech_Default";
                bytes.insert(bytes.end(), name, name + sizeof(name) - 1);
            }
        }
        bytes.resize(BodyBytes);
        return bytes;
    }();
    return body;
}

// The writer's temporary buffer comes from the main thread's pool, as in the
// importer, so the main thread's context must exist.
void StartMainThread()
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        std::atexit(ClassicMainThread_End);
        return true;
    }();
    (void)started;
}

void BM_LzoBlockWriter(benchmark::State& state)
{
    StartMainThread();
    CClassicBufferMemory body;
    body.AttachData(const_cast<u8*>(Body().data()), BodyBytes);
    CClassicBufferMemory file;
    file.Reserve(ClassicLzoBlock_HeaderBytes + ClassicLzoBlock_WorstCaseBytes(BodyBytes));
    for (auto _ : state)
    {
        file.Reset();
        if (!file.WriteCompressedBlock(body))
            state.SkipWithError("the block writer failed");
        benchmark::DoNotOptimize(file.Data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(s64(state.iterations()) * BodyBytes);
    state.counters["packed"] = f64(file.Size);
}
BENCHMARK(BM_LzoBlockWriter)->Unit(benchmark::kMillisecond);

void BM_LzoDirect(benchmark::State& state)
{
    if (lzo_init() != LZO_E_OK)
        state.SkipWithError("lzo_init failed");
    std::vector<u8> packed(ClassicLzoBlock_WorstCaseBytes(BodyBytes));
    std::vector<u8> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint packedLength = 0;
    for (auto _ : state)
    {
        lzo1x_1_compress(Body().data(), BodyBytes, packed.data(), &packedLength, work.data());
        benchmark::DoNotOptimize(packed.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(s64(state.iterations()) * BodyBytes);
    state.counters["packed"] = f64(packedLength);
}
BENCHMARK(BM_LzoDirect)->Unit(benchmark::kMillisecond);

void BM_LzoBlockReader(benchmark::State& state)
{
    StartMainThread();
    CClassicBufferMemory body;
    body.AttachData(const_cast<u8*>(Body().data()), BodyBytes);
    CClassicBufferMemory file;
    file.WriteCompressedBlock(body);
    CClassicBufferMemory plain;
    plain.Reserve(BodyBytes);
    for (auto _ : state)
    {
        file.Rewind();
        if (!file.ReadCompressedBlock(plain))
            state.SkipWithError("the block reader failed");
        benchmark::DoNotOptimize(plain.Data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(s64(state.iterations()) * BodyBytes);
}
BENCHMARK(BM_LzoBlockReader)->Unit(benchmark::kMillisecond);

} // namespace
