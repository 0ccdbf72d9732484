#include "ClassicPixel.h"

#include <bit>

static void ComputeShifts(u32 mask, u8* expandShift, u8* rightShift, u8* byteIndex)
{
    if (mask == 0) {
        *rightShift = 32;
        *expandShift = 8;
        *byteIndex = 255;
        return;
    }
    const u32 low = static_cast<u32>(std::countr_zero(mask));
    const u32 width = static_cast<u32>(std::countr_one(mask >> low));
    *rightShift = static_cast<u8>(low);
    // Channels wider than 8 bits keep the wrapped difference; the image code
    // only hands in channels of at most 8 bits.
    *expandShift = static_cast<u8>(8 - width);
    *byteIndex = width == 8 ? static_cast<u8>(low / 8) : 255;
}

void Image_ComputeChannelShifts(CClassicImageLayout& layout)
{
    const u32 masks[4] = {layout.BlueMask, layout.GreenMask, layout.RedMask, layout.AlphaMask};
    for (u32 c = 0; c < 4; ++c)
        ComputeShifts(masks[c], &layout.ExpandShift[c], &layout.RightShift[c], &layout.ByteIndex[c]);
}
