// Object files on disk: a tree of small nods saved through
// CSystemArchiveNod_SaveNodToFid (body built, LZO-compressed, file written
// through its temporary) or into a memory image, and loaded back through the
// loader into a fresh fid, against bare lzo1x_1_compress and
// lzo1x_decompress_safe calls on the same body bytes.
//
// The tree is as large as one file may be: the reader refuses a node count
// above SystemObjectFile_MaxNodeCount (50,000), and every nod of the tree is
// one entry of the node table, the root included, so the tree has exactly
// 50,000 nods.
//
// The program ends with four figures of the same run, from the median time of
// one operation (each iteration timed on its own): a save into a memory image
// and a save to disk, each against the bare compression of the body; a load
// against the bare decompression of the compressed body; and the spread, the
// largest ratio of the slowest tenth to the fastest tenth of one operation's
// iterations (a bimodal operation shows as a large spread). The aims: 1.5, 2,
// 4 and a spread near 1.

#include "SystemArchiveNod.h"

#include "ClassicBufferMemory.h"
#include "ClassicLzoBlock.h"
#include "ClassicMainThread.h"
#include "FastStringInt.h"
#include "MwEngineMain.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "SystemEngine.h"
#include "SystemEngineClasses.h"
#include "SystemFid.h"

#include "windows/WinFileSystem.h"

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr u32 BenchTreeClassId = 0x2D0C1000;
constexpr u32 BenchTreeChunkId = 0x2D0C1001;

// A small nod: a counter, a position, and the nods it owns.
class CBenchTreeNod : public CMwNod
{
    MW_DECLARE_CLASS(CBenchTreeNod, CMwNod)
public:
    ~CBenchTreeNod() override { MwNodBuffer_ReleaseAll(Children); }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 Value = 0;
    f32 Position[3] = {0.0f, 0.0f, 0.0f};
    CFastBuffer<CMwNod*> Children;
};

} // namespace

MW_DEFINE_CLASS(CBenchTreeNod, BenchTreeClassId, MwClass_Creatable);
MW_DEFINE_CHUNKS(CBenchTreeNod, {BenchTreeChunkId, MwChunk_ReadWrite});

void CBenchTreeNod::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != BenchTreeChunkId)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    archive->DoNat32(&Value);
    for (f32& coordinate : Position)
        archive->DoReal(&coordinate);
    MwNodBuffer_ArchiveNods(Children, archive);
}

MW_DEFINE_NO_MEMBERS(CBenchTreeNod);

namespace {

constexpr u32 TreeNodCount = SystemObjectFile_MaxNodeCount;
static_assert(TreeNodCount == 50000, "the tree is meant to fill one file's node table");

// A stored ("BUUE") file with no header chunks and no externals: magic 3,
// version 2, letters 4, class id 4, header size 4, node count 4, external
// count 4; the body follows.
constexpr u32 StoredBodyOffset = 25;

CFastStringInt Wide(const std::string& text)
{
    CFastStringInt out;
    out.SetUtf8(text.c_str(), u32(text.size()));
    return out;
}

// The engines started once for the whole program, as the System tests start
// them: main thread, identifiers, the System classes and ours, the member
// tables, then a System engine whose ":user:\" root is a temporary folder.
class CBenchSystem
{
public:
    CBenchSystem()
    {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        SystemEngine_RegisterClasses();
        CMwClassInfo_Register(&CBenchTreeNod::ClassInfo);
        Ready = CMwNod::MwNod_StaticInit() && MwMembers_StaticInit() && lzo_init() == LZO_E_OK;

        char pattern[] = "/tmp/TorvuArchiveNodBench.XXXXXX";
        if (mkdtemp(pattern) == nullptr)
        {
            Ready = false;
            return;
        }
        Native = pattern;
        u16 engine[WinPath_MaxLength + 1];
        const u32 length = WinPath_FromNative(Native.c_str(), engine, WinPath_MaxLength + 1);
        if (length == 0)
        {
            Ready = false;
            return;
        }
        UserPath.Set(engine, length);

        Main = new CMwEngineMain();
        Main->AddRef();
        Engine = new CSystemEngine();
        Ready = Ready && Main->AddEngine(MwEngineId_System, Engine);
        FreshUserTree();
        Ready = Ready && Engine->GetRoot(SystemFidRoot_User) != nullptr;
    }

    ~CBenchSystem()
    {
        if (Main != nullptr)
        {
            Main->Shutdown();
            Main->Release();
        }
        MwMembers_StaticShutdown();
        CMwNod_StaticShutdown();
        CMwId::StaticShutdown();
        ClassicMainThread_End();
        std::error_code ignored;
        if (!Native.empty())
            std::filesystem::remove_all(Native, ignored);
    }

    CBenchSystem(const CBenchSystem&) = delete;
    CBenchSystem& operator=(const CBenchSystem&) = delete;

    // The ":user:\" tree starts again from the disk: no fid, no loaded nod.
    void FreshUserTree() { Engine->SetRootFolder(SystemFidRoot_User, UserPath.GetView()); }

    CSystemFid* Fid(const std::string& path) { return Engine->CreateFidByPath(nullptr, Wide(path).GetView()); }

    std::string ReadNative(const std::string& relative) const
    {
        std::ifstream file(Native + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    bool Ready = false;
    std::string Native;
    CFastStringInt UserPath; // engine path of the temporary folder, no trailing separator
    CMwEngineMain* Main = nullptr;
    CSystemEngine* Engine = nullptr;
};

CBenchSystem& System()
{
    static CBenchSystem system;
    return system;
}

// A tree of count nods, eight children per nod, breadth first (six levels, far
// from the nesting limit). The root carries one reference, held by the caller.
CBenchTreeNod* MakeTree(u32 count)
{
    CBenchTreeNod* root = new CBenchTreeNod;
    root->AddRef();
    CFastBuffer<CBenchTreeNod*> open;
    open.Add(root);
    u32 made = 1;
    for (u32 next = 0; made < count; next++)
    {
        CBenchTreeNod* parent = open[next];
        for (u32 i = 0; i < 8 && made < count; i++, made++)
        {
            CBenchTreeNod* child = new CBenchTreeNod;
            child->Value = made;
            child->Position[0] = f32(made % 1000) * 0.25f;
            child->Position[1] = f32(made / 1000) * 0.5f;
            child->Position[2] = 1.0f;
            MwNodBuffer_AddNod(parent->Children, child);
            open.Add(child);
        }
    }
    return root;
}

// The body bytes the saves compress: the tree saved once stored, its header
// and (empty) reference table cut off.
const std::string& TreeBody()
{
    static const std::string body = [] {
        CBenchSystem& system = System();
        CBenchTreeNod* tree = MakeTree(TreeNodCount);
        std::string file;
        if (CSystemArchiveNod_SaveNodToFid(system.Fid(":user:\\Stored.BenchTree.hvk"), tree, 0, false))
            file = system.ReadNative("Stored.BenchTree.hvk");
        system.Engine->DetachNodFromItsFid(tree);
        tree->Release();
        u32 nodeCount = 0;
        u32 externalCount = 1;
        if (file.size() > StoredBodyOffset && file.compare(0, 3, "HVK") == 0 && file[7] == 'U')
        {
            std::memcpy(&nodeCount, file.data() + 17, 4);
            std::memcpy(&externalCount, file.data() + 21, 4);
        }
        if (nodeCount != TreeNodCount || externalCount != 0)
            return std::string();
        return file.substr(StoredBodyOffset);
    }();
    return body;
}

// Each timed operation's iteration times, in seconds, by operation.
std::map<std::string, std::vector<f64>>& Samples()
{
    static std::map<std::string, std::vector<f64>> samples;
    return samples;
}

// Times one call of operation and keeps the time under name.
template <class Operation>
bool Timed(const char* name, Operation&& operation)
{
    const auto begin = std::chrono::steady_clock::now();
    const bool ok = operation();
    const auto end = std::chrono::steady_clock::now();
    Samples()[name].push_back(std::chrono::duration<f64>(end - begin).count());
    return ok;
}

void BM_SaveTreeToDisk(benchmark::State& state)
{
    CBenchSystem& system = System();
    if (!system.Ready)
    {
        state.SkipWithError("the engines did not start");
        return;
    }
    CBenchTreeNod* tree = MakeTree(TreeNodCount);
    CSystemFid* fid = system.Fid(":user:\\Saved.BenchTree.hvk");
    for (auto _ : state)
    {
        bool written = false;
        if (!Timed("save to disk",
                   [&] { return CSystemArchiveNod_SaveNodToFid(fid, tree, SystemSaveMode_Importer, false, &written); }) ||
            !written)
        {
            state.SkipWithError("the save failed");
            break;
        }
    }
    const std::string file = system.ReadNative("Saved.BenchTree.hvk");
    state.counters["file"] = f64(file.size());
    state.counters["body"] = f64(TreeBody().size());
    state.SetItemsProcessed(s64(state.iterations()) * TreeNodCount);
    state.SetBytesProcessed(s64(state.iterations()) * s64(TreeBody().size()));
    system.Engine->DetachNodFromItsFid(tree);
    tree->Release();
}
BENCHMARK(BM_SaveTreeToDisk)->Unit(benchmark::kMillisecond);

void BM_LoadTreeFromDisk(benchmark::State& state)
{
    CBenchSystem& system = System();
    if (!system.Ready)
    {
        state.SkipWithError("the engines did not start");
        return;
    }
    {
        CBenchTreeNod* tree = MakeTree(TreeNodCount);
        const bool saved = CSystemArchiveNod_SaveNodToFid(system.Fid(":user:\\Loaded.BenchTree.hvk"), tree,
                                                          SystemSaveMode_Importer, false);
        system.Engine->DetachNodFromItsFid(tree);
        tree->Release();
        if (!saved)
        {
            state.SkipWithError("the file to load could not be saved");
            return;
        }
    }
    for (auto _ : state)
    {
        // A fresh folder tree each time: the fid knows nothing of the file.
        state.PauseTiming();
        system.FreshUserTree();
        CSystemFid* fid = system.Fid(":user:\\Loaded.BenchTree.hvk");
        state.ResumeTiming();

        CMwNod* nod = nullptr;
        {
            CSystemArchiveNod archive;
            archive.Fid = fid;
            if (!Timed("load", [&] { return archive.LoadFromFidIfNeeded(&nod); }) || nod == nullptr ||
                !nod->IsA(BenchTreeClassId) ||
                static_cast<CBenchTreeNod*>(nod)->Children.Count != 8)
            {
                state.SkipWithError("the load failed");
                break;
            }
        }

        state.PauseTiming();
        system.Engine->DetachNodFromItsFid(nod);
        nod->Delete(1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(s64(state.iterations()) * TreeNodCount);
    state.SetBytesProcessed(s64(state.iterations()) * s64(TreeBody().size()));
}
BENCHMARK(BM_LoadTreeFromDisk)->Unit(benchmark::kMillisecond);

void BM_LzoTreeBodyDirect(benchmark::State& state)
{
    CBenchSystem& system = System();
    const std::string& body = TreeBody();
    if (!system.Ready || body.empty())
    {
        state.SkipWithError("the body could not be made");
        return;
    }
    const u32 bodySize = u32(body.size());
    std::vector<u8> packed(ClassicLzoBlock_WorstCaseBytes(bodySize));
    std::vector<u8> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint packedLength = 0;
    for (auto _ : state)
    {
        Timed("compress", [&] {
            return lzo1x_1_compress(reinterpret_cast<const u8*>(body.data()), bodySize, packed.data(), &packedLength,
                                    work.data()) == LZO_E_OK;
        });
        benchmark::DoNotOptimize(packed.data());
        benchmark::ClobberMemory();
    }
    state.counters["body"] = f64(bodySize);
    state.counters["packed"] = f64(packedLength);
    state.SetItemsProcessed(s64(state.iterations()) * TreeNodCount);
    state.SetBytesProcessed(s64(state.iterations()) * s64(bodySize));
}
BENCHMARK(BM_LzoTreeBodyDirect)->Unit(benchmark::kMillisecond);

// The save into a memory image, as a save that only writes when the bytes
// changed builds it: the tree's whole file in memory, compressed.
void BM_SaveTreeToMemory(benchmark::State& state)
{
    CBenchSystem& system = System();
    if (!system.Ready)
    {
        state.SkipWithError("the engines did not start");
        return;
    }
    CBenchTreeNod* tree = MakeTree(TreeNodCount);
    CSystemFid* fid = system.Fid(":user:\\Memory.BenchTree.hvk");
    system.Engine->AttachNodToFid(tree, fid);
    CClassicBufferMemory image;
    for (auto _ : state)
    {
        image.Reset();
        bool saved = false;
        {
            CSystemArchiveNod archive;
            saved = Timed("save to memory", [&] { return archive.SaveToMemory(image, tree, SystemSaveMode_Importer); });
        }
        system.Engine->ReleaseMemoryFid(&image);
        system.Engine->AttachNodToFid(tree, fid);
        if (!saved)
        {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.counters["image"] = f64(image.Size);
    state.SetItemsProcessed(s64(state.iterations()) * TreeNodCount);
    system.Engine->DetachNodFromItsFid(tree);
    tree->Release();
}
BENCHMARK(BM_SaveTreeToMemory)->Unit(benchmark::kMillisecond);

void BM_LzoTreeBodyDecompress(benchmark::State& state)
{
    CBenchSystem& system = System();
    const std::string& body = TreeBody();
    if (!system.Ready || body.empty())
    {
        state.SkipWithError("the body could not be made");
        return;
    }
    const u32 bodySize = u32(body.size());
    std::vector<u8> packed(ClassicLzoBlock_WorstCaseBytes(bodySize));
    std::vector<u8> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint packedLength = 0;
    lzo1x_1_compress(reinterpret_cast<const u8*>(body.data()), bodySize, packed.data(), &packedLength, work.data());
    std::vector<u8> plain(bodySize);
    for (auto _ : state)
    {
        lzo_uint plainLength = bodySize;
        Timed("decompress", [&] {
            return lzo1x_decompress_safe(packed.data(), packedLength, plain.data(), &plainLength, nullptr) == LZO_E_OK;
        });
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(s64(state.iterations()) * TreeNodCount);
    state.SetBytesProcessed(s64(state.iterations()) * s64(bodySize));
}
BENCHMARK(BM_LzoTreeBodyDecompress)->Unit(benchmark::kMillisecond);

f64 Percentile(std::vector<f64> times, f64 fraction)
{
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, size_t(fraction * f64(times.size() - 1) + 0.5))];
}

void PrintRatios()
{
    std::map<std::string, std::vector<f64>>& samples = Samples();
    auto median = [&](const char* name) { return samples[name].empty() ? 0.0 : Percentile(samples[name], 0.5); };
    auto ratio = [&](const char* name, const char* base, f64 aim) {
        const f64 a = median(name);
        const f64 b = median(base);
        if (a <= 0.0 || b <= 0.0)
            return;
        std::printf("%-34s %6.2f  (aim %.1f; %.3f ms / %.3f ms)\n", (std::string(name) + " / " + base).c_str(), a / b,
                    aim, a * 1e3, b * 1e3);
    };
    std::printf("\nRatios of median times\n");
    ratio("save to memory", "compress", 1.5);
    ratio("save to disk", "compress", 2.0);
    ratio("load", "decompress", 4.0);
    f64 spread = 0.0;
    std::string widest;
    for (const auto& [name, times] : samples)
    {
        if (times.size() < 10)
            continue;
        const f64 low = Percentile(times, 0.1);
        const f64 s = low > 0.0 ? Percentile(times, 0.9) / low : 0.0;
        std::printf("spread of %-24s %6.2f  (90th / 10th percentile of %zu)\n", name.c_str(), s, times.size());
        if (s > spread)
        {
            spread = s;
            widest = name;
        }
    }
    if (!widest.empty())
        std::printf("%-34s %6.2f  (%s)\n", "spread", spread, widest.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
