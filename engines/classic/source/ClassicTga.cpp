#include "ClassicTga.h"

#include "ClassicBuffer.h"
#include "ClassicImageLayout.h"

// TGA image types and the descriptor value used for grey images.
static const u8 kTgaTypeTrueColor = 2;
static const u8 kTgaTypeGrey = 3;
static const u8 kTgaGreyDescriptor = 8;

static void PutU16(u8* at, u32 value)
{
    at[0] = static_cast<u8>(value);
    at[1] = static_cast<u8>(value >> 8);
}

bool Image_WriteTga(const CClassicImageLayout& layout, CClassicBuffer* buffer)
{
    // The header keeps 16-bit sizes and an 8-bit depth: a larger image would
    // be written with a header that lies about it.
    if (!buffer || layout.Width > 0xFFFF || layout.Height > 0xFFFF || layout.BitsPerPixel > 0xFF)
        return false;
    const u32 rowBytes = layout.Width * layout.BitsPerPixel / 8;
    if (rowBytes != 0 && layout.Height != 0 && !layout.Pixels)
        return false;

    const bool grey = layout.BitsPerPixel == 8;
    u8 header[ClassicTga_HeaderBytes] = {}; // no identifier, no colour map, origin 0, 0
    header[2] = grey ? kTgaTypeGrey : kTgaTypeTrueColor;
    PutU16(&header[12], layout.Width);
    PutU16(&header[14], layout.Height);
    header[16] = static_cast<u8>(layout.BitsPerPixel);
    header[17] = grey ? kTgaGreyDescriptor : 0;
    if (buffer->Write(header, sizeof(header)) != sizeof(header))
        return false;

    if (rowBytes == 0)
        return true;
    for (u32 row = 0; row < layout.Height; ++row) {
        const u8* rowData = layout.Pixels + static_cast<u64>(row) * layout.RowPitch;
        if (buffer->Write(rowData, rowBytes) != rowBytes)
            return false;
    }
    return true;
}
