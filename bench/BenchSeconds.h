#pragma once
// Seconds per iteration of each named benchmark of one program, kept so that
// a last benchmark can print the ratios between them.
#include "ClassicTypes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

inline std::map<std::string, f64>& Seconds()
{
    static std::map<std::string, f64> seconds;
    return seconds;
}

// Runs body once an iteration and keeps its mean wall time under name; only
// the body is timed, not the benchmark's own loop.
template <class F>
void Measure(benchmark::State& state, const char* name, F&& body)
{
    f64 total = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
    }
    Seconds()[name] = total / f64(state.iterations());
}
