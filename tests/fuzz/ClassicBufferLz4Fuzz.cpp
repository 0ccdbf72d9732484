// The LZ4 filter's reader on arbitrary bytes as a stream of blocks, read in
// uneven steps; whatever it decodes must come back the same after compressing
// it again (with the compressor the first byte picks).
#include "ClassicBufferLz4.h"
#include "ClassicBufferMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// One filter for the whole run: it holds its ring and state (about 330 KiB),
// and opening it again starts afresh.
CClassicBufferLz4& Filter()
{
    static const std::unique_ptr<CClassicBufferLz4> filter = std::make_unique<CClassicBufferLz4>();
    return *filter;
}

std::vector<u8> ReadAll(CClassicBufferLz4& lz4, u32 firstStep)
{
    std::vector<u8> plain;
    u8 step[5000];
    for (u32 ask = firstStep;; ask = (ask * 7 + 13) % u32(sizeof(step)) + 1)
    {
        const u32 got = lz4.ReadSome(step, ask);
        if (got == 0)
            break;
        plain.insert(plain.end(), step, step + got);
    }
    return plain;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    CClassicBufferLz4& lz4 = Filter();

    CClassicBufferMemory inner;
    inner.AttachData(const_cast<std::uint8_t*>(data), u32(size));
    lz4.OpenForRead(&inner, u32(size));
    const std::vector<u8> plain = ReadAll(lz4, size > 0 ? 1 + data[0] % 64 : 1);
    lz4.Close();

    CClassicBufferMemory packed;
    const s32 kinds[] = {ClassicLz4Kind_Fast, ClassicLz4Kind_HighDefault, -1};
    lz4.OpenForWrite(&packed, kinds[size > 0 ? data[0] % 3 : 0]);
    if (lz4.Write(plain.data(), u32(plain.size())) != plain.size() || lz4.Finish() != plain.size())
        std::abort();
    lz4.Close();

    packed.Rewind();
    lz4.OpenForRead(&packed, u32(plain.size()));
    const std::vector<u8> back = ReadAll(lz4, 4096);
    lz4.Close();
    if (back != plain)
        std::abort();
    return 0;
}
