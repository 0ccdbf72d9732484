// Fuzz target of the number lists of Collada texts: the input's first byte
// picks a cut (chunk size and threads) and a count, the rest is the text.
// Whatever the text, the cut read gives exactly the one-thread read: the same
// values, the same count of values beyond the asked count, the same finding of
// a value that is not finite.
#include "FuzzSupport.h"
#include "ColladaTextLists.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    ColladaText_ForEachToken(text.c_str(), [&tokens](const char*, const char*) { tokens++; });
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
