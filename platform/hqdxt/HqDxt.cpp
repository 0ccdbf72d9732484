#include "HqDxt.h"

#include "dynlib/DynLib.h"

#include <squish.h>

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
// of every Linux compiler) as the overload without a pitch.
using CompressImageFunction = void (*)(const squish::u8* rgba, int width, int height, void* blocks, int flags,
                                       float* metric);
CompressImageFunction CompressImage = nullptr;

const SDynLibFunction SquishTable[] = {
    DynLib_Function("_ZN6squish13CompressImageEPKhiiPviPf", CompressImage),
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

void CompressLevel(const uint8_t* rgba, uint32_t width, uint32_t height, Format format, uint8_t* out)
{
    if (!width || !height || !OpenEncoder(nullptr))
        return;
    CompressImage(rgba, int(width), int(height), out, SquishFlags(format), nullptr);
}

} // namespace torvuhqdxt
