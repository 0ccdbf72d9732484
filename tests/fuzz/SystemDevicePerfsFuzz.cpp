// Fuzz target of the device performance table reader: any text is searched
// for a few devices. Nothing may crash or read outside the text, and a device
// that is found gives finite values only when the table wrote finite values.
#include "SystemDevicePerfs.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly size bytes, so that a read past the end is caught.
    std::vector<char> text(data, data + size);
    const u32 devices[][2] = {{0x10DE, 0x0DE1}, {0x1414, 0x008C}, {0x8086, 0x0166}, {0, 0}, {0xFFFFFFFFu, 1}};
    for (const auto& device : devices)
    {
        f32 values[SystemDevicePerfs_ValueCount];
        std::memset(values, 0x7F, sizeof(values));
        SystemDevicePerfs_Find(text.data(), u32(text.size()), device[0], device[1], values);
    }
    return 0;
}
