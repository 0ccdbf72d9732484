// Latin-1 (the 224 characters from 32 to 255) of DejaVu Sans at 32 px:
// the font path (the face read, every glyph rendered, packed into its page,
// the kerning looked up, the page written as a DDS) against a bare FreeType
// loop that only renders the same characters with FT_Load_Char
// (FT_LOAD_RENDER). Aim: within 1.5x for the rendering and packing; the
// kerning of the positioning table, each pair of kerned glyphs shaped alone,
// comes on top (BM_ShapeEveryPair measures it). The last benchmark prints
// the ratio.

#include "BenchSeconds.h"
#include "FontFace.h"
#include "FontPagePacker.h"
#include "PlugDdsWriter.h"
#include "PlugFontBitmap.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

constexpr u32 PixelHeight = 32;
constexpr u32 First = 32, Last = 255;

const std::vector<u8>& Face()
{
    static const std::vector<u8> bytes = [] {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

// Measure, unless the face is missing.
template <class F>
void MeasureWithFace(benchmark::State& state, const char* name, F&& body)
{
    if (Face().empty())
        return state.SkipWithError("no DejaVu Sans (fonts-dejavu-core)");
    Measure(state, name, body);
}

void BM_FontPath(benchmark::State& state)
{
    std::vector<u32> codes;
    for (u32 c = First; c <= Last; c++)
        codes.push_back(c);
    MeasureWithFace(state, "font", [&] {
        CFontFace face;
        face.Load(Face().data(), u32(Face().size()), PixelHeight);
        CPlugFontBitmap font;
        std::vector<SPlugFontPage> pages;
        std::string reason;
        font.BuildWithPages(face, codes, SPlugFontPagesOptions{}, pages, &reason);
        for (const SPlugFontPage& page : pages)
        {
            CFastBuffer<u8> dds;
            PlugDds_Write(EPlugDdsFormat::A8, page.Side, page.Side, 1, page.Coverage.data(), page.Coverage.size(),
                          dds);
            benchmark::DoNotOptimize(dds.Items);
        }
        benchmark::DoNotOptimize(font.Glyphs.data());
    });
}
BENCHMARK(BM_FontPath)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BareFreeType(benchmark::State& state)
{
    MeasureWithFace(state, "bare", [] {
        FT_Library library = nullptr;
        FT_Init_FreeType(&library);
        FT_Face face = nullptr;
        FT_New_Memory_Face(library, Face().data(), FT_Long(Face().size()), 0, &face);
        FT_Set_Pixel_Sizes(face, 0, PixelHeight);
        for (u32 c = First; c <= Last; c++)
            if (FT_Load_Char(face, c, FT_LOAD_RENDER) == 0)
                benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    });
}
BENCHMARK(BM_BareFreeType)->Unit(benchmark::kMillisecond)->Iterations(20);

// 45,000 glyph boxes (a font of whole scripts at a small size: 6 to 17
// pixels wide, 8 to 21 tall) packed into pages of 1024, as the glyphs of a
// face are, and half as many: the time about doubles with the count, where
// walking the whole free-region tree for each box made it grow fourfold.
void BM_PackGlyphs(benchmark::State& state)
{
    std::vector<SFontPageBox> boxes;
    u32 seed = 12345;
    auto next = [&](u32 range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 16) % range;
    };
    for (s64 i = 0; i < state.range(0); i++)
        boxes.push_back({6 + next(12), 8 + next(14)});
    u32 pages = 0;
    for (auto _ : state)
    {
        SFontPageLayout layout;
        std::string reason;
        if (!FontPages_Pack(boxes, 1, 1024, 16, layout, &reason))
            return state.SkipWithError(reason.c_str());
        pages = u32(layout.Sides.size());
        benchmark::DoNotOptimize(layout.Places.data());
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PackGlyphs)->Arg(22500)->Arg(45000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The positioning kerning of DejaVu Sans, every pair of the set shaped
// alone: Latin-1 (224 codes) and FontFace_MaxShapedGlyphs codes, the most
// that are shaped.
void BM_ShapeEveryPair(benchmark::State& state)
{
    std::vector<u32> codes;
    for (u32 c = First; codes.size() < u32(state.range(0)); c++)
        codes.push_back(c);
    CFontFace face;
    if (Face().empty() || !face.Load(Face().data(), u32(Face().size()), PixelHeight))
        return state.SkipWithError("no DejaVu Sans (fonts-dejavu-core)");
    size_t pairs = 0;
    for (auto _ : state)
    {
        std::vector<SFontFaceKerning> out;
        std::string why;
        face.GetPositioningKernings(codes, out, &why);
        pairs = out.size();
    }
    state.counters["pairs"] = f64(pairs);
}
BENCHMARK(BM_ShapeEveryPair)->Arg(224)->Arg(FontFace_MaxShapedGlyphs)->Unit(benchmark::kMillisecond)->Iterations(5);

// Runs last: the ratio of the two above.
void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state)
    {
    }
    std::map<std::string, f64>& s = Seconds();
    if (!s.count("bare") || !(s["bare"] > 0))
        return;
    state.counters["font_ratio"] = s["font"] / s["bare"];
    std::printf("font path / bare FreeType loop: %.2fx (aim 1.5x)\n", s["font"] / s["bare"]);
}
BENCHMARK(BM_Ratio)->Iterations(1);

} // namespace
