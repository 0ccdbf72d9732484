// The chunk stream on a tree of 100,000 small nods: each nod writes a plain
// chunk, a versioned chunk, a small skippable chunk, and its children's streams
// nested in a chunk of its own (as classes embed the streams of nods they own).
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwNod.h"
#include "MwNodRef.h"

#include <benchmark/benchmark.h>

namespace {

// Builds a tree of nods in memory and times its chunk stream in both directions. Archive hands
// each nod's chunks to ArchiveChunk, whose last chunk calls Archive again on every child, so one
// call on the root covers the whole tree. The archive's IsWriting flag picks the direction, and
// one switch serves both. StartOnce comes before the first nod is made.
class CBenchNod : public CMwNod
{
    MW_DECLARE_CLASS(CBenchNod, CMwNod)
public:
    // Releasing the root frees the tree from here, one step of recursion per level: 100,000 nods
    // at eight children each make only seven levels.
    ~CBenchNod() override { MwNodBuffer_ReleaseAll(Children); }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 A = 1;
    u32 B = 2;
    u32 C = 3;
    CFastBuffer<CMwNod*> Children;
};

} // namespace

MW_DEFINE_CLASS(CBenchNod, 0x2D0B0000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CBenchNod,
                 {0x2D0B0000, MwChunk_ReadWrite},
                 {0x2D0B0001, MwChunk_ReadWrite},
                 {0x2D0B0002, MwChunk_SkippableReadWrite},
                 {0x2D0B0003, MwChunk_ReadWrite});

void CBenchNod::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x2D0B0000:
            archive->DoNat32(&A);
            break;
        case 0x2D0B0001:
        {
            u32 version = 1;
            if (ArchiveChunkVersion(archive, chunkId, &version))
                archive->DoNat32(&B);
            break;
        }
        case 0x2D0B0002:
            archive->DoNat32(&C);
            break;
        case 0x2D0B0003:
        {
            u32 count = Children.Count;
            archive->DoNat32(&count);
            if (!archive->IsWriting)
            {
                // A nod that already has children drops them first, so the stream replaces them
                // instead of adding to them.
                MwNodBuffer_ReleaseAll(Children);
                // Each child is taken to need at least four bytes of stream, so a count the rest
                // cannot hold ends the chunk before any child is made: with 40 bytes left, 11 is
                // refused and the nod stays without children.
                if (count > archive->GetBytesLeft() / 4)
                    break;
                for (u32 i = 0; i < count; i++)
                    MwNodBuffer_AddNod(Children, new CBenchNod);
            }
            for (CMwNod* child : Children)
                child->Archive(archive);
            break;
        }
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

namespace {

constexpr u32 NodCount = 100000;

void StartOnce()
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        CMwClassInfo_Register(&CBenchNod::ClassInfo);
        return CMwNod::MwNod_StaticInit();
    }();
    (void)started;
}

// A tree of count nods, eight children per nod, breadth first.
CBenchNod* MakeTree(u32 count)
{
    CBenchNod* root = new CBenchNod;
    root->AddRef();
    CFastBuffer<CBenchNod*> open;
    open.Add(root);
    u32 made = 1;
    // The list grows as it is walked. Each parent takes at least one child while nods are still
    // due, so next stays inside it. For a count of 10 the root takes eight and its first child
    // one.
    for (u32 next = 0; made < count; next++)
    {
        CBenchNod* parent = open[next];
        for (u32 i = 0; i < 8 && made < count; i++, made++)
        {
            CBenchNod* child = new CBenchNod;
            child->A = made;
            MwNodBuffer_AddNod(parent->Children, child);
            open.Add(child);
        }
    }
    return root;
}

void WriteTree(CMwNod* root, CClassicBufferMemory& memory)
{
    memory.Reset();
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    root->Archive(&archive);
}

void BM_ChunkStreamWriteTree(benchmark::State& state)
{
    StartOnce();
    CBenchNod* root = MakeTree(NodCount);
    CClassicBufferMemory memory;
    for (auto _ : state)
    {
        WriteTree(root, memory);
        benchmark::DoNotOptimize(memory.Data);
    }
    state.SetItemsProcessed(state.iterations() * NodCount);
    // WriteTree resets the memory on each pass, so memory.Size is the stream of one tree here, not
    // of all passes.
    state.SetBytesProcessed(state.iterations() * memory.Size);
    root->Release();
}
BENCHMARK(BM_ChunkStreamWriteTree)->Unit(benchmark::kMillisecond);

void BM_ChunkStreamReadTree(benchmark::State& state)
{
    StartOnce();
    CBenchNod* source = MakeTree(NodCount);
    CClassicBufferMemory memory;
    WriteTree(source, memory);
    source->Release();
    for (auto _ : state)
    {
        memory.Rewind();
        CClassicArchive archive;
        archive.AttachBuffer(&memory);
        CBenchNod* root = new CBenchNod;
        root->AddRef();
        if (root->Archive(&archive) != 0)
            state.SkipWithError("the tree did not read back");
        state.PauseTiming();
        root->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * NodCount);
    state.SetBytesProcessed(state.iterations() * memory.Size);
}
BENCHMARK(BM_ChunkStreamReadTree)->Unit(benchmark::kMillisecond);

} // namespace
