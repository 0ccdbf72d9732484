// A 2048 x 2048 RGBA image to DXT5 with its full mip chain, through the
// texture path (decode, mips, block compression, DDS), against bare loops of
// the encoders over the same levels: stb_compress_dxt_block block by block on
// one thread (aim: within 1.25x), and squish::CompressImage level by level for
// "/HqDds" (aim: within 1.25x). The mip chain alone is measured per source
// pixel (aim: under 30 ns). The texture path runs on its threads (the bare
// stb loop on one); its one-thread figures are printed beside. The last
// benchmark prints the figures.

#include "BenchSeconds.h"
#include "ImageFileTestSupport.h"
#include "PlugDxtEncode.h"
#include "PlugImageMips.h"
#include "PlugTextureConvert.h"

#include <benchmark/benchmark.h>
#include <squish.h>
#include <sys/resource.h>
#include <stb/stb_dxt.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

constexpr u32 Side = 2048;

// Soft colours and alpha, with some detail: what a painted texture holds.
const imagefile::Bytes& SourceRgba()
{
    static const imagefile::Bytes rgba = [] {
        imagefile::Bytes pixels(size_t(Side) * Side * 4);
        for (u32 y = 0; y < Side; y++)
            for (u32 x = 0; x < Side; x++)
            {
                u8* p = &pixels[(size_t(y) * Side + x) * 4];
                p[0] = u8(128 + 100 * std::sin(x * 0.01f + y * 0.003f));
                p[1] = u8(128 + 90 * std::cos(y * 0.013f));
                p[2] = u8((x ^ y) & 0xFF);
                p[3] = u8(128 + 120 * std::sin((x + y) * 0.005f));
            }
        return pixels;
    }();
    return rgba;
}

const imagefile::Bytes& SourceFile()
{
    static const imagefile::Bytes file = imagefile::Tga(Side, Side, SourceRgba(), true);
    return file;
}

const SPlugImagePixels& SourcePixels()
{
    static const SPlugImagePixels pixels = [] {
        SPlugImagePixels image;
        std::string reason;
        PlugImage_Read(EPlugImageFileKind::Tga, SourceFile().data(), u32(SourceFile().size()), image, &reason);
        return image;
    }();
    return pixels;
}

const std::vector<SPlugMipLevel>& Levels()
{
    static const std::vector<SPlugMipLevel> levels = [] {
        std::vector<SPlugMipLevel> made;
        PlugImageMips_Build(SourcePixels(), {}, made);
        return made;
    }();
    return levels;
}

void BM_TextureStb(benchmark::State& state)
{
    Levels();
    Measure(state, "stb", [] {
        CFastBuffer<u8> dds;
        std::string reason;
        PlugTexture_Convert(EPlugImageFileKind::Tga, SourceFile().data(), u32(SourceFile().size()), {}, dds, &reason);
        benchmark::DoNotOptimize(dds.Items);
    });
}
BENCHMARK(BM_TextureStb)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same on one thread: what the threads are worth.
void BM_TextureStbOneThread(benchmark::State& state)
{
    Levels();
    SPlugTextureOptions options;
    options.ThreadCount = 1;
    Measure(state, "stb one thread", [&] {
        CFastBuffer<u8> dds;
        std::string reason;
        PlugTexture_Convert(EPlugImageFileKind::Tga, SourceFile().data(), u32(SourceFile().size()), options, dds,
                            &reason);
        benchmark::DoNotOptimize(dds.Items);
    });
}
BENCHMARK(BM_TextureStbOneThread)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BareStbLoop(benchmark::State& state)
{
    std::vector<u8> out(size_t(Side) * Side * 2);
    Measure(state, "bare stb", [&] {
        for (const SPlugMipLevel& level : Levels())
        {
            u8 block[64];
            u8* to = out.data();
            for (u32 by = 0; by < (level.Height + 3) / 4; by++)
                for (u32 bx = 0; bx < (level.Width + 3) / 4; bx++, to += 16)
                {
                    for (u32 y = 0; y < 4; y++)
                        for (u32 x = 0; x < 4; x++)
                        {
                            const u32 sx = std::min(bx * 4 + x, level.Width - 1);
                            const u32 sy = std::min(by * 4 + y, level.Height - 1);
                            std::memcpy(block + (y * 4 + x) * 4, &level.Rgba8[(size_t(sy) * level.Width + sx) * 4], 4);
                        }
                    stb_compress_dxt_block(to, block, 1, STB_DXT_HIGHQUAL);
                }
        }
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_BareStbLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// The CPU time of every thread of the process, in seconds.
f64 ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return f64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           f64(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// "/HqDds" on the machine's threads (0) and on one; "cores" is the CPU time
// of the process over the wall time: how many cores the encoder kept busy.
void BM_TextureHq(benchmark::State& state)
{
    Levels();
    SPlugTextureOptions options;
    options.HighQuality = true;
    options.ThreadCount = u32(state.range(0));
    const f64 cpuBefore = ProcessCpuSeconds();
    const char* name = options.ThreadCount == 1 ? "hq one thread" : "hq";
    Measure(state, name, [&] {
        CFastBuffer<u8> dds;
        std::string reason;
        PlugTexture_Convert(EPlugImageFileKind::Tga, SourceFile().data(), u32(SourceFile().size()), options, dds,
                            &reason);
        benchmark::DoNotOptimize(dds.Items);
    });
    state.counters["cores"] = (ProcessCpuSeconds() - cpuBefore) / (Seconds()[name] * f64(state.iterations()));
}
BENCHMARK(BM_TextureHq)->Arg(0)->Arg(1)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareSquishLoop(benchmark::State& state)
{
    std::vector<u8> out(size_t(Side) * Side * 2);
    Measure(state, "bare squish", [&] {
        for (const SPlugMipLevel& level : Levels())
            squish::CompressImage(level.Rgba8.data(), int(level.Width), int(level.Height), out.data(),
                                  squish::kDxt5 | squish::kColourIterativeClusterFit);
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_BareSquishLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MipChain(benchmark::State& state)
{
    SourcePixels();
    Measure(state, "mips", [] {
        std::vector<SPlugMipLevel> levels;
        PlugImageMips_Build(SourcePixels(), {}, levels);
        benchmark::DoNotOptimize(levels.data());
    });
    state.counters["ns_per_pixel"] = Seconds()["mips"] * 1e9 / (f64(Side) * Side);
}
BENCHMARK(BM_MipChain)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MipChainOneThread(benchmark::State& state)
{
    SourcePixels();
    Measure(state, "mips one thread", [] {
        std::vector<SPlugMipLevel> levels;
        PlugImageMips_Build(SourcePixels(), {EPlugMipKind::Colour, 0, 1}, levels);
        benchmark::DoNotOptimize(levels.data());
    });
}
BENCHMARK(BM_MipChainOneThread)->Unit(benchmark::kMillisecond)->Iterations(2);

// The conversion of the top-left side x side pixels of the source, on the
// state's second argument as thread count.
void RunSmallTexture(benchmark::State& state, bool highQuality)
{
    const u32 side = u32(state.range(0));
    imagefile::Bytes rgba(size_t(side) * side * 4);
    for (u32 y = 0; y < side; y++)
        std::memcpy(&rgba[size_t(y) * side * 4], &SourceRgba()[size_t(y) * Side * 4], size_t(side) * 4);
    const imagefile::Bytes file = imagefile::Tga(side, side, rgba, true);
    SPlugTextureOptions options;
    options.HighQuality = highQuality;
    options.ThreadCount = u32(state.range(1));
    for (auto _ : state)
    {
        CFastBuffer<u8> dds;
        std::string reason;
        PlugTexture_Convert(EPlugImageFileKind::Tga, file.data(), u32(file.size()), options, dds, &reason);
        benchmark::DoNotOptimize(dds.Items);
    }
}

// Small images, on the machine's threads (0) and on one: below which side the
// threads cost more than they save (PlugTexture_MinThreadedPixels).
void BM_SmallTexture(benchmark::State& state)
{
    RunSmallTexture(state, false);
}
BENCHMARK(BM_SmallTexture)
    ->ArgsProduct({{32, 64, 128, 256, 512}, {0, 1}})
    ->ArgNames({"side", "threads"})
    ->Unit(benchmark::kMicrosecond);

// The same for "/HqDds": below which side its threads cost more than they
// save (HighQualityMinThreadedPixels in PlugDxtEncode.cpp).
void BM_SmallTextureHq(benchmark::State& state)
{
    RunSmallTexture(state, true);
}
BENCHMARK(BM_SmallTextureHq)
    ->ArgsProduct({{16, 32, 64, 128}, {0, 1}})
    ->ArgNames({"side", "threads"})
    ->Unit(benchmark::kMicrosecond);

// Runs last: the figures of the benchmarks above, side by side.
void BM_Ratios(benchmark::State& state)
{
    for (auto _ : state)
    {
    }
    std::map<std::string, f64>& s = Seconds();
    state.counters["stb_ratio"] = s["stb"] / s["bare stb"];
    state.counters["hq_ratio"] = s["hq"] / s["bare squish"];
    state.counters["mip_ns_per_pixel"] = s["mips"] * 1e9 / (f64(Side) * Side);
    std::printf("texture path / bare stb loop: %.2fx (aim 1.25x); on one thread %.2fx\n", s["stb"] / s["bare stb"],
                s["stb one thread"] / s["bare stb"]);
    std::printf("texture path /HqDds / bare squish loop: %.2fx (aim 1.25x)\n", s["hq"] / s["bare squish"]);
    std::printf("mip chain: %.1f ns a source pixel (aim 30 ns); on one thread %.1f ns\n",
                s["mips"] * 1e9 / (f64(Side) * Side), s["mips one thread"] * 1e9 / (f64(Side) * Side));
}
BENCHMARK(BM_Ratios)->Iterations(1);

} // namespace
