// The Mesh command, as a process, over a work folder of many copies of the
// sample crate, in a temporary installation: a first run, which writes the
// outputs of every source into a new folder, and a second run over the
// unchanged outputs, which writes nothing. Two kinds of folder:
// - BM_MeshManySources: "Many\Crate*.dae", each with a parameter file naming
//   a plain library material, no textures (two outputs per source);
// - BM_MeshManySourcesOneFolder: copies of the sample crate whole, each with
//   its own diffuse image beside it and the sample's library material, so that
//   every source also looks its image up in the folder of sources and writes
//   its DDS into the folder of outputs (three outputs per source).
// The floor is a bare listing of the work folder in this process: every name
// read and every entry's status read, as a folder listing of the file layer
// does. Counters of one run: FirstRatio and SecondRatio are the runs' wall
// times over the floor's; Cpu... the same in processor time (user and system)
// of the child, steadier on a shared machine. On the larger folders,
// FirstGrowth and SecondGrowth are the cost per source over that of the
// smallest folder of the same kind: 1 when a run is linear in the number of
// sources.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

struct SMeasure
{
    double Seconds = 0;
    double CpuSeconds = 0;
    int Status = -1;
};

SMeasure RunCommand(const std::string& program, const char* command, const char* source)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (std::FILE* null = std::fopen("/dev/null", "w"))
            dup2(fileno(null), 1);
        execl(program.c_str(), program.c_str(), command, source, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    SMeasure m;
    m.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    m.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    m.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

// The floor: names and status of every entry, the least a listing reads.
SMeasure ListFolder(const fs::path& folder)
{
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    SMeasure m;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    unsigned long long bytes = 0;
    if (dir)
    {
        while (const dirent* entry = readdir(dir))
        {
            struct stat info;
            if (fstatat(fd, entry->d_name, &info, 0) == 0)
                bytes += info.st_size;
        }
        closedir(dir);
        m.Status = bytes ? 0 : 1;
    }
    m.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    getrusage(RUSAGE_SELF, &after);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    m.CpuSeconds = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                   seconds(before.ru_stime);
    return m;
}

// The smallest folder's costs per source of each kind, for the growth of the
// larger ones.
struct SPerSource
{
    double First = 0, Second = 0;
};
SPerSource PlainPerSource, OneFolderPerSource;

// The sources of the installation's work folder Many: the crate under stem,
// its parameter file and, with an image, the crate's image under the stem's
// name, which its parameter file names.
void MakeSource(const fs::path& many, const char* stem, bool withImage)
{
    const fs::path props = fs::path(TORVU_SAMPLE_CRATE).parent_path();
    fs::copy_file(TORVU_SAMPLE_CRATE, many / (std::string(stem) + ".dae"));
    std::ofstream params(many / (std::string(stem) + ".MeshParams.xml"));
    if (!withImage)
    {
        params << "<MeshParams><Material Name=\"Crate\" Link=\"Plain\"/></MeshParams>";
        return;
    }
    fs::copy_file(props / "Crate_D.png", many / (std::string(stem) + "_D.png"));
    params << "<MeshParams><Material Name=\"Crate\" Link=\"CrateWood\" BaseTexture=\"" << stem
           << "\"/></MeshParams>";
}

void RunManySources(benchmark::State& state, bool withImages, SPerSource& perSource)
{
    const int sources = int(state.range(0));
    char pattern[] = "/tmp/TorvuMeshManyBench.XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    const fs::path many = folder / "User" / "Work" / "Many";
    fs::create_directories(many);
    std::ofstream(folder / "Torvu.ini") << "[Quindral]\r\nUserDir={exe}\\User\r\nCommonDir={exe}\\Common\r\n";
    if (withImages)
        fs::copy_file(fs::path(TORVU_SAMPLE_CRATE).parent_path().parent_path() / "TorvuImporterMaterialLib.txt",
                      folder / "User" / "Work" / "TorvuImporterMaterialLib.txt");
    else
        std::ofstream(folder / "User" / "Work" / "TorvuImporterMaterialLib.txt")
            << "DMaterial Plain\nDUvLayer BaseMaterial 0\nDSurfaceId Concrete\n";
    for (int i = 0; i < sources; i++)
    {
        char stem[32];
        std::snprintf(stem, sizeof(stem), "Crate%05d", i);
        MakeSource(many, stem, withImages);
    }
    fs::copy_file(TORVU_IMPORTER_PATH, folder / "TorvuImporter");
    const std::string program = (folder / "TorvuImporter").string();
    for (auto _ : state)
    {
        fs::remove_all(folder / "User" / "Many");
        const SMeasure first = RunCommand(program, "Mesh", "Many\\Crate*.dae");
        const SMeasure second = RunCommand(program, "Mesh", "Many\\Crate*.dae");
        const SMeasure listing = ListFolder(many);
        state.SetIterationTime(first.Seconds);
        state.counters["Sources"] = sources;
        state.counters["FirstExit"] = first.Status;
        state.counters["SecondExit"] = second.Status;
        state.counters["ListingExit"] = listing.Status;
        state.counters["FirstSeconds"] = first.Seconds;
        state.counters["SecondSeconds"] = second.Seconds;
        state.counters["ListingSeconds"] = listing.Seconds;
        state.counters["FirstRatio"] = first.Seconds / listing.Seconds;
        state.counters["SecondRatio"] = second.Seconds / listing.Seconds;
        state.counters["CpuFirstRatio"] = first.CpuSeconds / listing.CpuSeconds;
        state.counters["CpuSecondRatio"] = second.CpuSeconds / listing.CpuSeconds;
        if (perSource.First > 0)
        {
            state.counters["FirstGrowth"] = first.Seconds / sources / perSource.First;
            state.counters["SecondGrowth"] = second.Seconds / sources / perSource.Second;
        }
        else
        {
            perSource.First = first.Seconds / sources;
            perSource.Second = second.Seconds / sources;
        }
    }
    fs::remove_all(folder);
}

void BM_MeshManySources(benchmark::State& state)
{
    RunManySources(state, false, PlainPerSource);
}
BENCHMARK(BM_MeshManySources)->Arg(2500)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MeshManySourcesOneFolder(benchmark::State& state)
{
    RunManySources(state, true, OneFolderPerSource);
}
BENCHMARK(BM_MeshManySourcesOneFolder)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
