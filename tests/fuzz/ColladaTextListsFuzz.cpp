// Fuzz target of the number lists of Collada texts: the input's first byte
// picks a cut (chunk size and threads) and a count, the rest is the text.
// Whatever the text, the cut read gives exactly the one-thread read: the same
// values, the same count of values beyond the asked count, the same finding of
// a value that is not finite. And every token in the plain decimal form reads
// as strtod reads it.
#include "FuzzSupport.h"
#include "ColladaTextLists.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

constexpr SColladaTextSplit Serial = {~u64(0), 1, 1};

template <class T>
bool SameValues(const CFastBuffer<T>& a, const CFastBuffer<T>& b)
{
    return a.Count == b.Count && (a.Count == 0 || std::memcmp(a.Items, b.Items, a.Count * sizeof(T)) == 0);
}

// A token from_chars reads whole (no decimal comma, no other form) reads as
// strtod reads it: beyond the float range an infinity, too small for a float
// unwritten.
void CheckPlainToken(const char* token, const char* end)
{
    const char* first = *token == '-' ? token + 1 : token;
    double value = 0.0;
    if (first == end || !((*first >= '0' && *first <= '9') || *first == '.'))
        return;
    const std::from_chars_result read = std::from_chars(token, end, value);
    if (read.ec != std::errc() || read.ptr != end)
        return;
    const std::string copy(token, end);
    value = std::strtod(copy.c_str(), nullptr);
    const f32 expected = value > FLT_MAX ? HUGE_VALF : value < -FLT_MAX ? -HUGE_VALF : f32(value);
    f32 got = 0.f;
    const bool written = ColladaText_ParseReal(token, end, &got);
    FuzzCheck(written == (expected != 0.f || value == 0.0));
    FuzzCheck(!written || std::memcmp(&got, &expected, sizeof(f32)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 0x100000)
        return 0;
    const u8 pick = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const SColladaTextSplit split = {0, 1u + (pick & 0x1F), 1u + (pick >> 7) * 3u};

    // The count is the text's token count, off by what the pick says.
    u32 tokens = 0;
    ColladaText_ForEachToken(text.c_str(), [&tokens](const char* token, const char* end) {
        tokens++;
        CheckPlainToken(token, end);
    });
    const u32 count = u32(std::max<s64>(0, s64(tokens) + ((pick >> 5) & 3) - 1));

    CFastBuffer<f32> realsSerial, realsCut;
    const SColladaTextReals serial = ColladaText_ReadReals(text.c_str(), count, realsSerial, Serial);
    const SColladaTextReals cut = ColladaText_ReadReals(text.c_str(), count, realsCut, split);
    FuzzCheck(SameValues(realsSerial, realsCut));
    FuzzCheck(serial.Extra == cut.Extra && serial.Finite == cut.Finite);

    CFastBuffer<u32> naturalsSerial, naturalsCut;
    ColladaText_ReadNaturals(text.c_str(), count, naturalsSerial, Serial);
    ColladaText_ReadNaturals(text.c_str(), count, naturalsCut, split);
    FuzzCheck(SameValues(naturalsSerial, naturalsCut));
    return 0;
}
