#include "HqDxt.h"

#include <squish.h>

namespace torvuhqdxt
{

namespace
{

int SquishFlags(Format format)
{
    return (format == Format::Dxt1 ? squish::kDxt1 : squish::kDxt5) | squish::kColourIterativeClusterFit;
}

} // namespace

size_t LevelBytes(uint32_t width, uint32_t height, Format format)
{
    const size_t blocks = size_t((width + 3) / 4) * ((height + 3) / 4);
    return blocks * (format == Format::Dxt1 ? 8 : 16);
}

void CompressLevel(const uint8_t* rgba, uint32_t width, uint32_t height, Format format, uint8_t* out)
{
    if (!width || !height)
        return;
    squish::CompressImage(rgba, int(width), int(height), out, SquishFlags(format));
}

} // namespace torvuhqdxt
