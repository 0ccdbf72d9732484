// An entity recording of one million items: loaded from its chunk and freed,
// against a plain copy of the same bytes. The recording carves its nodes and
// runs from a few large blocks, so the load should cost a small multiple of
// the copy and a handful of allocations (reported as "blocks").
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugEntRecordData.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr u32 ItemCount = 1000000;

void StartOnce()
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        CMwClassInfo_Register(&CPlugEntRecordData::ClassInfo);
        return CMwNod::MwNod_StaticInit();
    }();
    (void)started;
}

void Put(std::vector<u8>& bytes, const void* data, size_t size)
{
    const u8* p = static_cast<const u8*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

void PutWord(std::vector<u8>& bytes, u32 word)
{
    Put(bytes, &word, 4);
}

// The chunk stream of a recording at version 4: one block of ItemCount items,
// each with a key and a four-byte run.
const std::vector<u8>& RecordingBytes()
{
    static const std::vector<u8> bytes = [] {
        std::vector<u8> out;
        out.reserve(size_t(ItemCount) * 13 + 64);
        for (u32 word : {0x0911F000u, 4u, 0u, 0u, 0u, 0u})
            PutWord(out, word);
        out.push_back(1);
        for (u32 word : {0u, 0u, 0u, 0u})
            PutWord(out, word);
        for (u32 i = 0; i < ItemCount; i++)
        {
            out.push_back(1);
            PutWord(out, i);
            PutWord(out, 4);
            PutWord(out, i * 7);
        }
        for (int i = 0; i < 4; i++)
            out.push_back(0);
        PutWord(out, 0xFACADE01u);
        return out;
    }();
    return bytes;
}

void BM_EntRecordLoadAndFree(benchmark::State& state)
{
    StartOnce();
    const std::vector<u8>& bytes = RecordingBytes();
    std::vector<u8> copy = bytes;
    u32 blocks = 0;
    for (auto _ : state)
    {
        CClassicBufferMemory memory;
        memory.AttachData(copy.data(), u32(copy.size()));
        CClassicArchive archive;
        archive.AttachBuffer(&memory);
        CPlugEntRecordData* record = new CPlugEntRecordData();
        record->AddRef();
        benchmark::DoNotOptimize(record->Archive(&archive));
        blocks = record->Allocator.Blocks.Count;
        record->Release();
        archive.DetachBuffer(true);
    }
    state.counters["blocks"] = blocks;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_EntRecordLoadAndFree)->Unit(benchmark::kMillisecond);

void BM_PlainCopyOfTheBytes(benchmark::State& state)
{
    const std::vector<u8>& bytes = RecordingBytes();
    for (auto _ : state)
    {
        std::vector<u8> copy(bytes.size());
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainCopyOfTheBytes)->Unit(benchmark::kMillisecond);

} // namespace
