// Fuzz target of the monitor name reader: any bytes are read as an EDID block.
// Nothing may crash or read outside the block, and a name never runs past its
// 18-byte descriptor.
#include "FuzzSupport.h"
#include "FastString.h"
#include "SystemDisplay.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<u8> edid(data, data + size);
    CFastString name;
    if (SystemDisplay_GetMonitorNameFromEdid(edid.data(), u32(edid.size()), name))
        FuzzCheck(name.GetLength() <= 14);
    return 0;
}
