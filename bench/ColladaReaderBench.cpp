// The Collada reader on a generated grid of 708 x 708 quads (1,002,528
// triangles) with positions, normals and one texture-coordinate set, beside
// the floor any reader of the document pays: a bare tinyxml2 parse of the same
// text with every number of it converted. Both report bytes per second; the
// reader should stay within 1.5 times the floor's time. Beside them, one list
// of reals and one of naturals converted on the calling thread and shared
// among threads, by the text's size, for the size where threads pay.

#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "ColladaReader.h"
#include "ColladaTextLists.h"
#include "MeshConsolidateParams.h"
#include "MwId.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "PlugModel.h"

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// A row of n cells has n + 1 vertices, so Side is 709 and the grid has 709 * 709 = 502,681
// vertices for its 501,264 quads.
constexpr u32 Cells = 708;
constexpr u32 Side = Cells + 1;

void StartOnce()
{
    // The benchmark library may call a benchmark function several times while it settles on an
    // iteration count, so the start-up sits in a static's initialiser and runs on the first call
    // alone.
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        return CMwNod::MwNod_StaticInit();
    }();
    (void)started;
}

void AppendReal(std::string& out, f32 v)
{
    // %g writes up to six significant digits, which with sign, exponent and the trailing space
    // stays well under 32 characters. snprintf returns the length written, so the append needs no
    // search for the terminator.
    char text[32];
    out.append(text, std::snprintf(text, sizeof(text), "%g ", double(v)));
}

void AppendArray(std::string& out, const char* id, u32 count, f32 (*value)(u32 vertex, u32 component), u32 stride)
{
    // The count attribute holds numbers, not vertices: 502,681 positions of stride 3 make
    // 1,508,043. The value parameter is a plain function pointer, so the lambdas passed to it
    // cannot capture anything.
    out += "<source id=\"" + std::string(id) + "\"><float_array id=\"" + id + "-array\" count=\"" +
           std::to_string(count * stride) + "\">";
    for (u32 v = 0; v < count; v++)
        for (u32 c = 0; c < stride; c++)
            AppendReal(out, value(v, c));
    out += "</float_array></source>\n";
}

const std::string& GridDocument()
{
    // Built on the first call and kept until the program ends, so both benchmarks read the same
    // bytes and may hold the reference.
    static const std::string text = [] {
        std::string out = "<?xml version=\"1.0\"?>\n<COLLADA><asset><unit meter=\"1\"/></asset>"
                          "<library_geometries><geometry id=\"Grid\"><mesh>\n";
        const u32 vertices = Side * Side;
        // Vertices run row by row: the column is v % Side and the row v / Side. Vertex 710 is
        // column 1, row 1, and so lies at (0.1, 0.1, 0).
        AppendArray(out, "pos", vertices, [](u32 v, u32 c) { return c == 2 ? 0.f : f32(c ? v / Side : v % Side) * 0.1f; }, 3);
        AppendArray(out, "nrm", vertices, [](u32, u32 c) { return c == 2 ? 1.f : 0.f; }, 3);
        // Dividing by Cells, not Side, makes the last column and row land on exactly 1.
        AppendArray(out, "uv", vertices, [](u32 v, u32 c) { return f32(c ? v / Side : v % Side) / f32(Cells); }, 2);
        out += "<vertices id=\"vtx\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>\n"
               "<polylist count=\"" + std::to_string(Cells * Cells) + "\" material=\"Ground\">"
               "<input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/>"
               "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/>"
               "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"2\" set=\"0\"/><vcount>";
        for (u32 q = 0; q < Cells * Cells; q++)
            out += "4 ";
        out += "</vcount><p>";
        for (u32 y = 0; y < Cells; y++)
            for (u32 x = 0; x < Cells; x++)
            {
                const u32 v = y * Side + x;
                // The corners go counter-clockwise as seen from +Z, which agrees with the normals
                // (0, 0, 1). The first quad is 0, 1, 710, 709.
                for (u32 corner : {v, v + 1, v + Side + 1, v + Side})
                {
                    const std::string index = std::to_string(corner) + " ";
                    // One index for each of the three inputs, in the order of their offsets. The
                    // sources all have one entry per vertex in the same order, so the three are
                    // equal: the first quad begins "0 0 0 1 1 1".
                    out += index + index + index;
                }
            }
        out += "</p></polylist></mesh></geometry></library_geometries>\n"
               "<library_visual_scenes><visual_scene id=\"Scene\"><node name=\"Grid\">"
               "<instance_geometry url=\"#Grid\"/></node></visual_scene></library_visual_scenes>"
               "<scene><instance_visual_scene url=\"#Scene\"/></scene></COLLADA>\n";
        return out;
    }();
    return text;
}

void BM_ColladaReader(benchmark::State& state)
{
    StartOnce();
    const std::string& text = GridDocument();
    const SMeshConsolidateParams& params = MeshConsolidateParams_GetDefault();
    for (auto _ : state)
    {
        CClassicBufferMemory memory;
        // The cast is there because AttachData takes a mutable pointer. The text is a const object
        // shared by all iterations and by the floor benchmark, so nothing may write through it.
        memory.AttachData(const_cast<char*>(text.data()), u32(text.size()));
        SColladaImportOptions options;
        // The model and the memory go out of scope inside the iteration, so tearing them down
        // counts in the measured time.
        CMwNodRef model(CPlugFileModelCollada_CreateModel(memory, options, nullptr, &params));
        if (!model.Nod)
            state.SkipWithError("the grid did not read");
        benchmark::DoNotOptimize(model.Nod);
    }
    state.SetBytesProcessed(s64(state.iterations()) * s64(text.size()));
}

// Every number of an element's text, as a reader must take it.
template <class F>
void ConvertText(const tinyxml2::XMLElement* elem, F&& convert, double& sink)
{
    // An element that is absent or has no text adds nothing to the sum.
    const char* text = elem ? elem->GetText() : nullptr;
    if (!text)
        return;
    char* end = nullptr;
    for (const char* p = text;; p = end)
    {
        const double value = convert(p, &end);
        // The strto functions leave end at p when they find no number. That ends the walk at the
        // trailing space of "4 4 " as well as at any text that is not a number.
        if (end == p)
            return;
        sink += value;
    }
}

void BM_BareParseAndConvert(benchmark::State& state)
{
    const std::string& text = GridDocument();
    for (auto _ : state)
    {
        tinyxml2::XMLDocument doc;
        doc.Parse(text.data(), text.size());
        // Each converted value is added to sink, which is handed to DoNotOptimize, so the compiler
        // can't drop the conversions.
        double sink = 0.0;
        // This path has to follow the nesting that GridDocument writes; an element renamed or
        // moved there must be changed here too.
        const tinyxml2::XMLElement* mesh =
            doc.RootElement()->FirstChildElement("library_geometries")->FirstChildElement("geometry")->FirstChildElement("mesh");
        for (const tinyxml2::XMLElement* s = mesh->FirstChildElement("source"); s; s = s->NextSiblingElement("source"))
            ConvertText(s->FirstChildElement("float_array"), [](const char* p, char** e) { return double(std::strtof(p, e)); }, sink);
        const tinyxml2::XMLElement* list = mesh->FirstChildElement("polylist");
        const auto natural = [](const char* p, char** e) { return double(std::strtoul(p, e, 10)); };
        ConvertText(list->FirstChildElement("vcount"), natural, sink);
        ConvertText(list->FirstChildElement("p"), natural, sink);
        benchmark::DoNotOptimize(sink);
    }
    state.SetBytesProcessed(s64(state.iterations()) * s64(text.size()));
}

// A list of values a grid's sources and index lists hold, of about bytes.
std::string ListText(bool reals, s64 bytes)
{
    std::string text;
    // Whole items are added until the size is reached, so the text can run a few bytes over. Reals
    // are cut to five characters: i = 12 gives "1.200". Naturals are scattered below 500,000: i =
    // 64 gives 506,816 % 500,000 = 6816, and a product that wraps past 32 bits still ends in that
    // range.
    for (u32 i = 0; s64(text.size()) < bytes; i++)
        text += (reals ? std::to_string(float(i % Side) * 0.1f).substr(0, 5) : std::to_string(i * 7919u % 500000u)) + " ";
    return text;
}

// Args: the text's bytes, the threads (1: the calling thread alone, 0: the
// machine's), reals (1) or naturals (0).
void BM_ColladaTextList(benchmark::State& state)
{
    const bool reals = state.range(2) != 0;
    const std::string text = ListText(reals, state.range(0));
    // The first field takes one of two extremes, the largest u64 for one thread and 0 otherwise,
    // while the chunk size stays at its default. Runs of the same text thus differ in that field
    // and the thread count alone.
    const SColladaTextSplit split = {state.range(1) == 1 ? ~u64(0) : 0, ColladaText_DefaultSplit.ChunkBytes,
                                     u32(state.range(1))};
    u32 count = 0;
    // ListText puts one space after each item, so the number of spaces is the number of values.
    // Counting happens before the timed loop.
    for (const char* p = text.c_str(); *p; p++)
        count += *p == ' ';
    // Both buffers outlive the loop, so an iteration does not begin by constructing them; the one
    // of the kind not under test stays empty.
    CFastBuffer<f32> outReals;
    CFastBuffer<u32> outNaturals;
    for (auto _ : state)
    {
        if (reals)
            ColladaText_ReadReals(text.c_str(), count, outReals, split);
        else
            ColladaText_ReadNaturals(text.c_str(), count, outNaturals, split);
        benchmark::DoNotOptimize(outReals.Items);
        benchmark::DoNotOptimize(outNaturals.Items);
    }
    state.SetBytesProcessed(s64(state.iterations()) * s64(text.size()));
}

} // namespace

BENCHMARK(BM_ColladaTextList)
    ->ArgsProduct({{32 << 10, 64 << 10, 128 << 10, 256 << 10, 1 << 20, 4 << 20, 16 << 20}, {1, 0}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareParseAndConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColladaReader)->Unit(benchmark::kMillisecond);
