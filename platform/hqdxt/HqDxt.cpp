#include "HqDxt.h"

#include "dynlib/DynLib.h"

#include <squish.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace torvuhqdxt
{

namespace
{

int SquishFlags(Format format)
{
    return (format == Format::Dxt1 ? squish::kDxt1 : squish::kDxt5) | squish::kColourIterativeClusterFit;
}

// libsquish opens at the first high-quality texture ("/HqDds" is rare), so
// start-up does not pay for mapping it and the OpenMP runtime it brings. Its
// one function is a C++ one: it is found by its mangled name (the Itanium ABI
// of every Linux compiler). It fits one block, of which mask names the pixels
// that lie inside the image: the call that the library's whole-image one makes
// for each block.
using CompressMaskedFunction = void (*)(const squish::u8* rgba, int mask, void* block, int flags, float* metric);
CompressMaskedFunction CompressMasked = nullptr;

const SDynLibFunction SquishTable[] = {
    DynLib_Function("_ZN6squish14CompressMaskedEPKhiPviPf", CompressMasked),
};

SDynLib SquishLibrary{TORVU_SQUISH_FILE_NAME, SquishTable, std::size(SquishTable)};

} // namespace

bool OpenEncoder(std::string* why)
{
    return DynLib_Open(SquishLibrary, why);
}

size_t LevelBytes(uint32_t width, uint32_t height, Format format)
{
    const size_t blocks = size_t((width + 3) / 4) * ((height + 3) / 4);
    return blocks * (format == Format::Dxt1 ? 8 : 16);
}

void CompressBlockRows(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t firstRow, uint32_t endRow,
                       Format format, uint8_t* out)
{
    if (!width || !height || !OpenEncoder(nullptr))
        return;
    const uint32_t blocksAcross = (width + 3) / 4;
    const size_t blockBytes = format == Format::Dxt1 ? 8 : 16;
    endRow = std::min(endRow, (height + 3) / 4);
    for (uint32_t by = firstRow; by < endRow; by++)
        for (uint32_t bx = 0; bx < blocksAcross; bx++, out += blockBytes)
        {
            uint8_t block[64] = {};
            int mask = 0;
            for (uint32_t py = 0; py < 4; py++)
                for (uint32_t px = 0; px < 4; px++)
                {
                    const uint32_t x = bx * 4 + px, y = by * 4 + py;
                    if (x >= width || y >= height)
                        continue;
                    std::memcpy(block + (py * 4 + px) * 4, rgba + (size_t(y) * width + x) * 4, 4);
                    mask |= 1 << (py * 4 + px);
                }
            CompressMasked(block, mask, out, SquishFlags(format), nullptr);
        }
}

} // namespace torvuhqdxt
