// Strings: appends grow exactly (no spare room), so building a text piece by piece
// costs a reallocation per append unless it is reserved first; the UTF-8 and
// UTF-16 conversions reserve ahead themselves.

#include "ClassicThread.h"
#include "FastString.h"
#include "FastStringInt.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// A needle at the end of a long text, found by the view's search and by
// std::string::find (the view's should be within a small factor of it).
void BM_FindNeedle(benchmark::State& state)
{
    const u32 length = u32(state.range(0));
    const bool standard = state.range(1) != 0;
    std::string text(length, 'a');
    text.replace(length - 6, 6, "needle");
    CFastString fast(text.c_str());
    for (auto _ : state)
    {
        const u32 at = standard ? u32(text.find("needle")) : fast.Find("needle", 6);
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * length);
}
BENCHMARK(BM_FindNeedle)->ArgsProduct({{64, 16384}, {0, 1}});

// Appending a short piece n times, without and with a reserve first.
void BM_StringAppend(benchmark::State& state)
{
    const u32 n = u32(state.range(0));
    const bool reserveFirst = state.range(1) != 0;
    for (auto _ : state)
    {
        CFastString s;
        if (reserveFirst)
            s.Reserve(n * 8);
        for (u32 i = 0; i < n; ++i)
            s.Append("segment/", 8);
        benchmark::DoNotOptimize(s.GetText());
    }
    state.SetBytesProcessed(state.iterations() * n * 8);
}
BENCHMARK(BM_StringAppend)->ArgsProduct({{16, 256, 4096}, {0, 1}});

void BM_StringIntAppendAscii(benchmark::State& state)
{
    const u32 n = u32(state.range(0));
    for (auto _ : state)
    {
        CFastStringInt s;
        s.Reserve(n * 8);
        for (u32 i = 0; i < n; ++i)
            s.AppendAscii("segment/", 8);
        benchmark::DoNotOptimize(s.GetText());
    }
    state.SetBytesProcessed(state.iterations() * n * 8);
}
BENCHMARK(BM_StringIntAppendAscii)->Arg(256)->Arg(4096);

// A text of n units: ASCII (kind 0), Latin/Greek two-byte forms (1), CJK three-byte
// forms (2) or surrogate pairs (3).
CFastStringInt MakeText(u32 n, int kind)
{
    static const u16 samples[] = {'a', 0x3B1, 0x4E2D};
    CFastStringInt s;
    s.Reserve(n);
    for (u32 i = 0; i < n; ++i)
        s.AppendCodePoint(kind == 3 ? 0x1F600 : samples[kind]);
    return s;
}

void BM_Utf16ToUtf8(benchmark::State& state)
{
    const CFastStringInt text = MakeText(u32(state.range(0)), int(state.range(1)));
    CFastString out;
    for (auto _ : state)
    {
        text.GetUtf8(out, false);
        benchmark::DoNotOptimize(out.GetText());
    }
    state.SetItemsProcessed(state.iterations() * text.GetLength());
}
BENCHMARK(BM_Utf16ToUtf8)->ArgsProduct({{64, 16384}, {0, 1, 2, 3}});

void BM_Utf8ToUtf16(benchmark::State& state)
{
    const CFastStringInt text = MakeText(u32(state.range(0)), int(state.range(1)));
    CFastString utf8;
    text.GetUtf8(utf8, false);
    CFastStringInt out;
    for (auto _ : state)
    {
        out.SetUtf8(utf8.GetText(), utf8.GetLength());
        benchmark::DoNotOptimize(out.GetText());
    }
    state.SetBytesProcessed(state.iterations() * utf8.GetLength());
}
BENCHMARK(BM_Utf8ToUtf16)->ArgsProduct({{64, 16384}, {0, 1, 2, 3}});

// Conversions that borrow the thread's scratch strings.
void BM_UrlEncode(benchmark::State& state)
{
    ClassicThread_Begin("Bench", ClassicThread_MainSettings);
    const CFastStringInt text = MakeText(u32(state.range(0)), 1);
    CFastString out;
    for (auto _ : state)
    {
        text.GetUrlEncoded(out, false);
        benchmark::DoNotOptimize(out.GetText());
    }
    ClassicThread_End();
}
BENCHMARK(BM_UrlEncode)->Arg(1024);

} // namespace
