// The Mesh command, as a process, over a work folder of many copies of the
// sample crate ("Many\Crate*.dae", each with a parameter file naming a plain
// library material, no textures), in a temporary installation: a first run,
// which writes two outputs per source into a new folder, and a second run over
// the unchanged outputs, which writes nothing. The floor is a bare listing of
// the work folder in this process: every name read and every entry's status
// read, as a folder listing of the file layer does. Counters of one run:
// FirstRatio and SecondRatio are the runs' wall times over the floor's;
// Cpu... the same in processor time (user and system) of the child, steadier
// on a shared machine. On the larger folder, FirstGrowth and SecondGrowth are
// the cost per source over that of the smaller folder: 1 when a run is linear
// in the number of sources.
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

// The first folder's costs per source, for the growth of the next.
double FirstPerSource = 0, SecondPerSource = 0;

void BM_MeshManySources(benchmark::State& state)
{
    const int sources = int(state.range(0));
    char pattern[] = "/tmp/TorvuMeshManyBench.XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    const fs::path many = folder / "User" / "Work" / "Many";
    fs::create_directories(many);
    std::ofstream(folder / "Torvu.ini") << "[Quindral]\r\nUserDir={exe}\\User\r\nCommonDir={exe}\\Common\r\n";
    std::ofstream(folder / "User" / "Work" / "TorvuImporterMaterialLib.txt")
        << "DMaterial Plain\nDUvLayer BaseMaterial 0\nDSurfaceId Concrete\n";
    for (int i = 0; i < sources; i++)
    {
        char stem[32];
        std::snprintf(stem, sizeof(stem), "Crate%05d", i);
        fs::copy_file(TORVU_SAMPLE_CRATE, many / (std::string(stem) + ".dae"));
        std::ofstream(many / (std::string(stem) + ".MeshParams.xml"))
            << "<MeshParams><Material Name=\"Crate\" Link=\"Plain\"/></MeshParams>";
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
        if (FirstPerSource > 0)
        {
            state.counters["FirstGrowth"] = first.Seconds / sources / FirstPerSource;
            state.counters["SecondGrowth"] = second.Seconds / sources / SecondPerSource;
        }
        else
        {
            FirstPerSource = first.Seconds / sources;
            SecondPerSource = second.Seconds / sources;
        }
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_MeshManySources)->Arg(2500)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
