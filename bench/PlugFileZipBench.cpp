// A zip of 10,000 small entries installed as a folder of fids and every entry
// read once through its fid, against a bare minizip loop over the same bytes
// (unzGoToFirstFile / unzOpenCurrentFile / unzReadCurrentFile): the container
// should cost at most about 1.3 times the bare loop (Ratio, of the two run in
// turns). The reads alone (the zip installed once) are measured beside them:
// the install's cost is mostly the folder tree's making of 10,000 fids. Last, a
// zip of 65,535 entries in one folder installed into a fresh folder: each
// entry's fid is looked up among those made before it.

#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "FastStringInt.h"
#include "FidContainerLocks.h"
#include "MwEngineMain.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "PlugEngine.h"
#include "PlugFileZip.h"
#include "PlugZipMemoryIo.h"
#include "SystemEngine.h"
#include "SystemEngineClasses.h"
#include "SystemFidContainer.h"
#include "SystemFidLoader.h"
#include "SystemFids.h"

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Packs generated text files into a zip held in memory and times reading it in two ways: by bare
// minizip calls, and through CPlugFileZip, which installs a fid for each entry and opens it
// through the fid's loader. The container benchmarks share one engine and one parent folder, set
// up on first use by InstallFolder, so each must uninstall its fids before it releases its zip.
// The archives are static, so they are built once however often the library calls a benchmark
// again.
constexpr u32 EntryCount = 10000;

const std::string& Archive()
{
    static const std::string bytes = [] {
        std::vector<SPlugZipWriteEntry> entries;
        for (u32 i = 0; i < EntryCount; i++)
        {
            std::string text;
            // Lengths run from 20 to 69 characters and repeat every 50 entries, 445,000 bytes in
            // all. The letters step by three from a start that depends on i: entry 0 begins
            // "adgj", entry 1 begins "hknq".
            for (u32 k = 0; k < 20 + i % 50; k++)
                text += char('a' + (i * 7 + k * 3) % 26);
            entries.push_back({"Folder" + std::to_string(i % 20) + "/Entry" + std::to_string(i) + ".txt", text});
        }
        std::string out;
        PlugZip_Write(std::move(entries), out, nullptr);
        return out;
    }();
    return bytes;
}

CSystemFids* InstallFolder()
{
    static CSystemFids* const folder = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        SystemEngine_RegisterClasses();
        PlugEngine_RegisterClasses();
        CMwNod::MwNod_StaticInit();
        MwMembers_StaticInit();
        FidContainer_InitDiskHeadLocks();
        CMwEngineMain* main = new CMwEngineMain();
        // This reference is kept for the rest of the run, since the folder returned below is used
        // by every later container benchmark.
        main->AddRef();
        CSystemEngine* engine = new CSystemEngine();
        main->AddEngine(MwEngineId_System, engine);
        CFastStringInt path;
        // The length counts the characters after escaping: six for ":temp:", three for "Zip" and
        // two backslashes make 11.
        path.SetUtf8(":temp:\\Zip\\", 11);
        return engine->CreateFolderByPath(nullptr, path.GetView());
    }();
    return folder;
}

u64 BareMinizipRead(const std::string& bytes, std::vector<char>& buffer)
{
    SPlugZipMemorySource source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr};
    zlib_filefunc64_def functions = PlugZipMemoryIo_Functions();
    // minizip hands its first argument to the open callback, which here gets the memory source in
    // place of a path. The source is a local, so the file must be closed before this function
    // returns.
    unzFile file = unzOpen2_64(&source, &functions);
    u64 total = 0;
    for (int status = unzGoToFirstFile(file); status == UNZ_OK; status = unzGoToNextFile(file))
    {
        unzOpenCurrentFile(file);
        // The callers' buffer of 4096 bytes holds any entry whole, so an entry takes one read that
        // returns its bytes and a second that returns 0 and ends the loop. A negative error code
        // ends it too.
        for (int n; (n = unzReadCurrentFile(file, buffer.data(), unsigned(buffer.size()))) > 0;)
            total += u64(n);
        unzCloseCurrentFile(file);
    }
    unzClose(file);
    return total;
}

u64 ContainerInstallAndRead(const std::string& bytes, CSystemFids* folder)
{
    CPlugFileZip* zip = new CPlugFileZip();
    zip->AddRef();
    zip->ReadArchive(bytes, nullptr);
    zip->InstallFids(folder, 1, 0);
    u64 total = 0;
    CSystemFidContainer& container = *zip->Container;
    for (u32 i = 0; i < container.Entries.Count; i++)
    {
        CSystemFid* fid = container.Entries[i].Fid;
        CClassicBuffer* buffer = fid->Loader->Open(fid, SystemFidOpen_Read, 0);
        // Adds the size the open buffer reports, where the bare loop adds the bytes it copies out.
        total += buffer->GetSize();
        fid->Loader->Close(fid, buffer);
    }
    // Every buffer is closed by now. The fids leave the shared folder while the zip is still
    // alive, and the next pass can install the same names again.
    zip->UninstallFids(nullptr);
    zip->Release();
    return total;
}

void BM_BareMinizipLoop(benchmark::State& state)
{
    const std::string& bytes = Archive();
    std::vector<char> buffer(4096);
    for (auto _ : state)
        benchmark::DoNotOptimize(BareMinizipRead(bytes, buffer));
    state.SetItemsProcessed(state.iterations() * EntryCount);
}
BENCHMARK(BM_BareMinizipLoop)->Unit(benchmark::kMillisecond);

void BM_ContainerInstallAndReadEach(benchmark::State& state)
{
    const std::string& bytes = Archive();
    CSystemFids* folder = InstallFolder();
    for (auto _ : state)
        benchmark::DoNotOptimize(ContainerInstallAndRead(bytes, folder));
    state.SetItemsProcessed(state.iterations() * EntryCount);
}
BENCHMARK(BM_ContainerInstallAndReadEach)->Unit(benchmark::kMillisecond);

// The container's install and read beside the bare loop, run in turns so that
// both see the same machine: Ratio is their time over the bare loop's (aim 1.3).
void BM_InstallAndReadRatio(benchmark::State& state)
{
    const std::string& bytes = Archive();
    CSystemFids* folder = InstallFolder();
    std::vector<char> buffer(4096);
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        Clock::duration bare{}, container{};
        // Twenty short turns spread a slow spell of the machine over both sides. The time point
        // middle ends one span and starts the other, so no work falls between them.
        for (int turn = 0; turn < 20; turn++)
        {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(BareMinizipRead(bytes, buffer));
            const Clock::time_point middle = Clock::now();
            benchmark::DoNotOptimize(ContainerInstallAndRead(bytes, folder));
            bare += middle - start;
            container += Clock::now() - middle;
        }
        // A ratio of the summed times, not a mean of twenty ratios: 40 ms bare against 50 ms for
        // the container gives 1.25.
        state.counters["Ratio"] = std::chrono::duration<double>(container) / std::chrono::duration<double>(bare);
    }
}
// One iteration already holds all the turns, and a further one would only overwrite the counter.
// The time reported beside it covers both sides together.
BENCHMARK(BM_InstallAndReadRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ContainerReadEachInstalled(benchmark::State& state)
{
    CSystemFids* folder = InstallFolder();
    CPlugFileZip* zip = new CPlugFileZip();
    zip->AddRef();
    zip->ReadArchive(Archive(), nullptr);
    zip->InstallFids(folder, 1, 0);
    // The reference points into the zip, so it is good only until the release after the loop.
    CSystemFidContainer& container = *zip->Container;
    for (auto _ : state)
    {
        u64 total = 0;
        for (u32 i = 0; i < container.Entries.Count; i++)
        {
            CSystemFid* fid = container.Entries[i].Fid;
            CClassicBuffer* buffer = fid->Loader->Open(fid, SystemFidOpen_Read, 0);
            total += buffer->GetSize();
            fid->Loader->Close(fid, buffer);
        }
        benchmark::DoNotOptimize(total);
    }
    zip->UninstallFids(nullptr);
    zip->Release();
    state.SetItemsProcessed(state.iterations() * EntryCount);
}
BENCHMARK(BM_ContainerReadEachInstalled)->Unit(benchmark::kMillisecond);

void BM_ContainerInstallOneFolderOfMaxEntries(benchmark::State& state)
{
    static const std::string bytes = [] {
        std::vector<SPlugZipWriteEntry> entries;
        for (u32 i = 0; i < PlugFileZip_MaxEntries; i++)
            entries.push_back({"Flat/Entry" + std::to_string(i) + ".txt", "x", true});
        std::string out;
        PlugZip_Write(std::move(entries), out, nullptr);
        return out;
    }();
    CSystemFids* root = InstallFolder();
    // Starts again at 0 on each call of the benchmark. The names can be reused because every round
    // deletes its folder.
    u32 round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        CFastStringInt name;
        // A folder of its own for each round, "Round0\", "Round1\" and so on, keeps the lookups
        // among this round's fids alone.
        const std::string text = "Round" + std::to_string(round++) + "\\";
        name.SetUtf8(text.c_str(), u32(text.size()));
        CSystemFids* folder = root->CreateFolderByPath(name.GetView(), nullptr, false);
        CPlugFileZip* zip = new CPlugFileZip();
        zip->AddRef();
        zip->ReadArchive(bytes, nullptr);
        state.ResumeTiming();
        zip->InstallFids(folder, 1, 0);
        // Only InstallFids is timed; parsing the zip and the clean-up are not. The clean-up goes
        // inwards out: fids, zip, what is left in the folder, then the folder.
        state.PauseTiming();
        zip->UninstallFids(nullptr);
        zip->Release();
        folder->DeleteContents();
        folder->Delete(1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * PlugFileZip_MaxEntries);
}
BENCHMARK(BM_ContainerInstallOneFolderOfMaxEntries)->Unit(benchmark::kMillisecond);

} // namespace
