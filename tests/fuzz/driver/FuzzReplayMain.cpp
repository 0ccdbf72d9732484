// Replays a fuzz target's seed corpus, then a fixed run of pseudo-random inputs
// derived from it, so that every test run exercises the reader on broken data
// without needing libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Under AddressSanitizer a block of more than a gigabyte is an error, as
// libFuzzer's malloc limit makes it: no input of the corpora can justify one,
// so a count read from a damaged stream must be refused, not allocated.
// (ASAN_OPTIONS may still change it.)
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=1024";
}

namespace {

std::vector<std::vector<std::uint8_t>> ReadCorpus(const char* folder)
{
    std::vector<std::vector<std::uint8_t>> inputs;
    std::error_code error;
    if (folder == nullptr || !std::filesystem::is_directory(folder, error))
        return inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return inputs;
}

// A small deterministic generator: the run must be the same on every machine.
std::uint32_t NextRandom(std::uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::vector<std::uint8_t>> corpus = ReadCorpus(argc > 1 ? argv[1] : nullptr);
    for (const auto& input : corpus)
        LLVMFuzzerTestOneInput(input.data(), input.size());

    std::uint32_t state = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> input;
        if (!corpus.empty())
            input = corpus[NextRandom(state) % corpus.size()];
        const std::uint32_t edits = 1 + NextRandom(state) % 8;
        for (std::uint32_t edit = 0; edit < edits; ++edit) {
            const std::uint32_t kind = NextRandom(state) % 3;
            if (kind == 0 || input.empty())
                input.push_back(static_cast<std::uint8_t>(NextRandom(state)));
            else if (kind == 1)
                input[NextRandom(state) % input.size()] = static_cast<std::uint8_t>(NextRandom(state));
            else
                input.resize(NextRandom(state) % input.size());
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("replayed %zu corpus inputs and 2000 mutations\n", corpus.size());
    return 0;
}
