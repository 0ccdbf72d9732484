// The whole Mesh command, as a process, on a generated Collada grid of
// 2 x n x n triangles (positions, normals and one UV set), beside its floor:
// a bare tinyxml2 parse of the same file with every number converted, also a
// process of its own. Each is timed by the wall clock and measured by its peak
// resident memory (getrusage of the child). The aims, printed as counters of
// one run: the command within 2.0 times the floor's time (TimeRatio), under
// 250 MiB at n = 708, some 1,000,000 triangles (PeakAim = peak / 250 MiB), and
// the cost per triangle at n = 1416 within 5% of the median at n = 708
// (GrowthRatio, on the larger grid); CpuTimeRatio and CpuGrowthRatio give the
// same in processor time (user and system) of the children. BM_FlatMesh sets
// the grid flat-shaded beside the same grid smooth.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// A grid of nx by ny squares: (nx + 1)(ny + 1) vertices, each corner of a
// triangle indexing all three inputs with one index. With places, that many
// nodes place the one geometry side by side; without, one node places it.
// Flat, each square has a normal of its own, as a flat-shaded model's faces
// have (its two triangles share it), tilted so that no two neighbours' are
// alike: every square is an island of its own.
void WriteGrid(const fs::path& path, int nx, int ny, int places = 0, bool flat = false)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const int v = (nx + 1) * (ny + 1);
    auto floats = [&](const char* id, int stride, auto value) {
        std::fprintf(file, "<source id=\"%s\"><float_array id=\"%sA\" count=\"%d\">", id, id, v * stride);
        for (int i = 0; i < v; i++)
            for (int k = 0; k < stride; k++)
                std::fprintf(file, "%g ", value(i % (nx + 1), i / (nx + 1), k));
        std::fprintf(file, "</float_array><technique_common><accessor source=\"#%sA\" count=\"%d\" stride=\"%d\"/>"
                           "</technique_common></source>\n",
                     id, v, stride);
    };
    std::fprintf(file, "<?xml version=\"1.0\"?><COLLADA><asset><unit meter=\"1\"/></asset><library_geometries>"
                       "<geometry id=\"G\"><mesh>\n");
    floats("P", 3, [](int x, int y, int k) { return k == 0 ? x * 0.1 : k == 1 ? 0.0 : y * 0.1; });
    if (flat)
    {
        // Tilts of half a degree apart, by the square's place in a tile of 8 x 8.
        std::fprintf(file, "<source id=\"N\"><float_array id=\"NA\" count=\"%d\">", 3 * nx * ny);
        for (int y = 0; y < ny; y++)
            for (int x = 0; x < nx; x++)
            {
                const double tilt = (x % 8 + 8 * (y % 8)) * 0.5 * 3.14159265358979 / 180.0;
                std::fprintf(file, "%g %g 0 ", std::sin(tilt), std::cos(tilt));
            }
        std::fprintf(file, "</float_array><technique_common><accessor source=\"#NA\" count=\"%d\" stride=\"3\"/>"
                           "</technique_common></source>\n",
                     nx * ny);
    }
    else
        floats("N", 3, [](int, int, int k) { return k == 1 ? 1.0 : 0.0; });
    floats("T", 2, [&](int x, int y, int k) { return k ? y / double(ny) : x / double(nx); });
    std::fprintf(file, "<vertices id=\"V\"><input semantic=\"POSITION\" source=\"#P\"/></vertices>"
                       "<triangles count=\"%d\" material=\"Grid\"><input semantic=\"VERTEX\" source=\"#V\" offset=\"0\"/>"
                       "<input semantic=\"NORMAL\" source=\"#N\" offset=\"%d\"/>"
                       "<input semantic=\"TEXCOORD\" source=\"#T\" offset=\"0\" set=\"0\"/><p>",
                 2 * nx * ny, flat ? 1 : 0);
    for (int y = 0; y < ny; y++)
        for (int x = 0; x < nx; x++)
        {
            const int a = y * (nx + 1) + x, b = a + 1, c = a + nx + 1, d = c + 1;
            if (flat)
            {
                const int n = y * nx + x;
                std::fprintf(file, "%d %d %d %d %d %d %d %d %d %d %d %d ", a, n, c, n, b, n, b, n, c, n, d, n);
            }
            else
                std::fprintf(file, "%d %d %d %d %d %d ", a, c, b, b, c, d);
        }
    std::fprintf(file, "</p></triangles></mesh></geometry></library_geometries><library_visual_scenes>"
                       "<visual_scene id=\"S\">");
    if (places == 0)
        std::fprintf(file, "<node name=\"Grid\"><instance_geometry url=\"#G\"/></node>");
    for (int i = 0; i < places; i++)
        std::fprintf(file, "<node name=\"N%d\"><translate>%g 0 %g</translate><instance_geometry url=\"#G\"/></node>", i,
                     (i % 32) * 11.0, (i / 32) * 6.0);
    std::fprintf(file, "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene>"
                       "</COLLADA>\n");
    std::fclose(file);
}

// The floor, in the child: parse, then convert every number of every array.
[[noreturn]] void RunFloor(const char* path)
{
    tinyxml2::XMLDocument document;
    if (document.LoadFile(path) != tinyxml2::XML_SUCCESS)
        std::_Exit(1);
    double sum = 0;
    auto convert = [&](const char* text) {
        for (char* end = nullptr; text && *text; text = end)
        {
            sum += std::strtod(text, &end);
            if (end == text)
                break;
        }
    };
    std::function<void(const tinyxml2::XMLElement*)> walk = [&](const tinyxml2::XMLElement* e) {
        for (; e; e = e->NextSiblingElement())
        {
            if (!std::strcmp(e->Name(), "float_array") || !std::strcmp(e->Name(), "p"))
                convert(e->GetText());
            walk(e->FirstChildElement());
        }
    };
    walk(document.RootElement());
    std::_Exit(sum == -1.0 ? 2 : 0);
}

constexpr double PeakAimMiB = 250.0;

// The command's seconds per triangle of each run of the first grid measured;
// the growth of the next grid is taken against their median, so that one slow
// run of the small grid does not set every growth ratio.
int FirstGrid = 0;
std::vector<double> FirstSecondsPerTriangle;
std::vector<double> FirstCpuSecondsPerTriangle;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct SMeasure
{
    double Seconds = 0;
    double CpuSeconds = 0; // user and system time of the child
    double PeakMiB = 0;
    int Status = -1;
};

template <typename Child>
SMeasure Measure(Child child)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        child();
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    SMeasure m;
    m.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.PeakMiB = double(usage.ru_maxrss) / 1024.0;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    m.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    m.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

// A temporary installation: the program, its ini file, a material library
// of one plain material and the parameter file of the source named stem, whose
// one material "Grid" links to it.
fs::path MakeInstallation(const char* prefix, const char* stem)
{
    std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
    const fs::path folder = mkdtemp(pattern.data());
    fs::create_directories(folder / "User" / "Work");
    std::ofstream(folder / "Torvu.ini") << "[Quindral]\r\nUserDir={exe}\\User\r\nCommonDir={exe}\\Common\r\n";
    std::ofstream(folder / "User" / "Work" / "TorvuImporterMaterialLib.txt")
        << "DMaterial Plain\nDUvLayer BaseMaterial 0\nDSurfaceId Concrete\n";
    std::ofstream(folder / "User" / "Work" / (std::string(stem) + ".MeshParams.xml"))
        << "<MeshParams><Material Name=\"Grid\" Link=\"Plain\"/></MeshParams>";
    fs::copy_file(TORVU_IMPORTER_PATH, folder / "TorvuImporter");
    return folder;
}

void BM_MeshCommand(benchmark::State& state)
{
    const int n = int(state.range(0));
    const fs::path folder = MakeInstallation("TorvuMeshBench", "Grid");
    const fs::path source = folder / "User" / "Work" / "Grid.dae";
    WriteGrid(source, n, n);
    const std::string program = (folder / "TorvuImporter").string();
    for (auto _ : state)
    {
        const SMeasure floor = Measure([&] { RunFloor(source.c_str()); });
        const SMeasure command = Measure([&] {
            if (std::FILE* null = std::fopen("/dev/null", "w"))
                dup2(fileno(null), 1);
            execl(program.c_str(), program.c_str(), "Mesh", "Grid.dae", static_cast<char*>(nullptr));
            std::_Exit(127);
        });
        state.SetIterationTime(command.Seconds);
        state.counters["Triangles"] = 2.0 * n * n;
        state.counters["CommandExit"] = command.Status;
        state.counters["CommandPeakMiB"] = command.PeakMiB;
        state.counters["FloorSeconds"] = floor.Seconds;
        state.counters["FloorPeakMiB"] = floor.PeakMiB;
        state.counters["TimeRatio"] = command.Seconds / floor.Seconds;
        // The same ratios in processor time, steadier than the wall clock on a
        // shared machine.
        state.counters["CpuTimeRatio"] = command.CpuSeconds / floor.CpuSeconds;
        // The peak aim is the smaller grid's, the growth the larger's.
        const double perTriangle = command.Seconds / (2.0 * n * n);
        const double cpuPerTriangle = command.CpuSeconds / (2.0 * n * n);
        if (FirstGrid == 0)
            FirstGrid = n;
        if (n != FirstGrid)
        {
            state.counters["GrowthRatio"] = perTriangle / Median(FirstSecondsPerTriangle);
            state.counters["CpuGrowthRatio"] = cpuPerTriangle / Median(FirstCpuSecondsPerTriangle);
        }
        else
        {
            FirstSecondsPerTriangle.push_back(perTriangle);
            FirstCpuSecondsPerTriangle.push_back(cpuPerTriangle);
            state.counters["PeakAim"] = command.PeakMiB / PeakAimMiB;
        }
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_MeshCommand)->Arg(708)->Arg(1416)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The grid of BM_MeshCommand flat-shaded (each square its own normal) beside
// the same grid smooth, 2 x 362 x 362 = 262,088 triangles each: every square
// an island of its own must cost no more than the smooth grid's order of its
// triangles. The aim: the flat import within 1.3 times the smooth one
// (FlatRatio, and FlatAim = FlatRatio / 1.3), in wall and processor time.
void BM_FlatMesh(benchmark::State& state)
{
    const int n = int(state.range(0));
    const fs::path folder = MakeInstallation("TorvuFlatBench", "Grid");
    const fs::path source = folder / "User" / "Work" / "Grid.dae";
    const std::string program = (folder / "TorvuImporter").string();
    const auto run = [&](bool flat) {
        WriteGrid(source, n, n, 0, flat);
        fs::remove(folder / "User" / "Grid.Mesh.hvk");
        return Measure([&] {
            if (std::FILE* null = std::fopen("/dev/null", "w"))
                dup2(fileno(null), 1);
            execl(program.c_str(), program.c_str(), "Mesh", "Grid.dae", static_cast<char*>(nullptr));
            std::_Exit(127);
        });
    };
    for (auto _ : state)
    {
        const SMeasure smooth = run(false);
        const SMeasure flat = run(true);
        state.SetIterationTime(flat.Seconds);
        state.counters["Triangles"] = 2.0 * n * n;
        state.counters["CommandExit"] = smooth.Status * 256 + flat.Status;
        state.counters["SmoothSeconds"] = smooth.Seconds;
        state.counters["FlatSeconds"] = flat.Seconds;
        state.counters["FlatRatio"] = flat.Seconds / smooth.Seconds;
        state.counters["CpuFlatRatio"] = flat.CpuSeconds / smooth.CpuSeconds;
        state.counters["FlatAim"] = flat.Seconds / smooth.Seconds / 1.3;
        state.counters["FlatPeakMiB"] = flat.PeakMiB;
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_FlatMesh)->Arg(362)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// One grid of 100 x 50 cells (10,000 triangles) placed by 1,000 nodes of a
// Collada scene: the export runs for the mesh once and copies its visuals for
// the other places. Timed by the wall clock, with the peak resident memory
// and the size written; the aims, 2 s and 600 MiB. Argument 1 measures a run
// again over the file of a first run, which keeps that file's creation time.
void BM_PlacedMesh(benchmark::State& state)
{
    const fs::path folder = MakeInstallation("TorvuPlacedBench", "Placed");
    WriteGrid(folder / "User" / "Work" / "Placed.dae", 100, 50, 1000);
    const std::string program = (folder / "TorvuImporter").string();
    const auto run = [&] {
        return Measure([&] {
            if (std::FILE* null = std::fopen("/dev/null", "w"))
                dup2(fileno(null), 1);
            execl(program.c_str(), program.c_str(), "Mesh", "Placed.dae", static_cast<char*>(nullptr));
            std::_Exit(127);
        });
    };
    const bool again = state.range(0) != 0;
    for (auto _ : state)
    {
        fs::remove(folder / "User" / "Placed.Mesh.hvk");
        if (again)
            run();
        const SMeasure command = run();
        state.SetIterationTime(command.Seconds);
        state.counters["CommandExit"] = command.Status;
        state.counters["PeakMiB"] = command.PeakMiB;
        std::error_code error;
        state.counters["WrittenMiB"] = double(fs::file_size(folder / "User" / "Placed.Mesh.hvk", error)) / 1048576.0;
        state.counters["TimeAim"] = command.Seconds / 2.0;
        state.counters["PeakAim"] = command.PeakMiB / 600.0;
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_PlacedMesh)->Arg(0)->Arg(1)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The sample's crate imported by a copy of the sample installation, beside
// /bin/true: the cost of a small import is the program's start-up and
// shut-down, which should stay within some milliseconds of a bare process.
void BM_SampleCrate(benchmark::State& state)
{
    char pattern[] = "/tmp/TorvuCrateBench.XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    fs::copy(fs::path(TORVU_SAMPLE_PATH) / "Torvu.ini", folder / "Torvu.ini");
    fs::create_directories(folder / "User" / "Work" / "Props");
    fs::copy(fs::path(TORVU_SAMPLE_PATH) / "User" / "Work" / "TorvuImporterMaterialLib.txt",
             folder / "User" / "Work" / "TorvuImporterMaterialLib.txt");
    fs::copy(fs::path(TORVU_SAMPLE_PATH) / "User" / "Work" / "Props", folder / "User" / "Work" / "Props");
    fs::copy_file(TORVU_IMPORTER_PATH, folder / "TorvuImporter");
    const std::string program = (folder / "TorvuImporter").string();
    for (auto _ : state)
    {
        const SMeasure bare = Measure([] {
            execl("/bin/true", "/bin/true", static_cast<char*>(nullptr));
            std::_Exit(127);
        });
        const SMeasure command = Measure([&] {
            if (std::FILE* null = std::fopen("/dev/null", "w"))
                dup2(fileno(null), 1);
            if (chdir(folder.c_str()) != 0)
                std::_Exit(126);
            execl(program.c_str(), program.c_str(), "Mesh", "Props\\Crate.dae", static_cast<char*>(nullptr));
            std::_Exit(127);
        });
        state.SetIterationTime(command.Seconds);
        state.counters["CommandExit"] = command.Status;
        state.counters["BareMs"] = bare.Seconds * 1000.0;
        state.counters["OverBareMs"] = (command.Seconds - bare.Seconds) * 1000.0;
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_SampleCrate)->Iterations(1)->Repetitions(9)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
