/*
 * Answers questions about vertex formats and usages from two constant tables, and packs usages
 * with their formats into a 32-bit mask. Most usages own one bit and have a fixed format.
 * BlendWeight and the texture coordinates own a 2-bit field, where zero means absent and other
 * values name the format, so the mask functions treat these two apart. Codes beyond the tables get
 * a neutral answer instead of an index.
 */
#include "PlugVertexFormat.h"

#include <cmath>

namespace
{

struct SFormatInfo
{
    u8 Bytes;
    u8 Components;
};

// Indexed by EPlugVertexFormat, so rows must follow the order of the enum; the last row is None.
constexpr SFormatInfo Formats[PlugVertexFormat_Count] = {
    {4, 1}, {8, 2}, {12, 3}, {16, 4}, {4, 4}, {4, 4}, {4, 2}, {8, 4}, {4, 4},
    {4, 2}, {8, 4}, {4, 2},  {8, 4},  {4, 3}, {4, 3}, {4, 2}, {8, 4}, {0, 0},
};

struct SUsageInfo
{
    u32 Bits;
    u32 SingleBit;
    u8 Format; // for usages without a field
    u8 Transform;
};

// Indexed by EPlugVertexUsage. The Bits of the rows do not overlap and together fill all 32 bits,
// so a new usage has no free bit. SingleBit differs from Bits only for the 2-bit fields.
constexpr SUsageInfo Usages[PlugVertexUsage_Count] = {
    {0x1, 0x1, PlugVertexFormat_Float3, PlugVertexTransform_Point},
    {0x2, 0x2, PlugVertexFormat_Float3, PlugVertexTransform_Point},
    {0x4, 0x4, PlugVertexFormat_Float4, PlugVertexTransform_Copy},
    {0x18, 0x8, PlugVertexFormat_Float1, PlugVertexTransform_Copy},
    {0x20, 0x20, PlugVertexFormat_UByte4, PlugVertexTransform_Copy},
    {0x40, 0x40, PlugVertexFormat_Float3, PlugVertexTransform_Vector},
    {0x80, 0x80, PlugVertexFormat_Float3, PlugVertexTransform_Vector},
    {0x100, 0x100, PlugVertexFormat_Float1, PlugVertexTransform_Copy},
    {0x200, 0x200, PlugVertexFormat_ColorD3D, PlugVertexTransform_Copy},
    {0x400, 0x400, PlugVertexFormat_ColorD3D, PlugVertexTransform_Copy},
    {0x1800u << 0, 0x800u << 0, PlugVertexFormat_Float2, PlugVertexTransform_Copy},
    {0x1800u << 2, 0x800u << 2, PlugVertexFormat_Float2, PlugVertexTransform_Copy},
    {0x1800u << 4, 0x800u << 4, PlugVertexFormat_Float2, PlugVertexTransform_Copy},
    {0x1800u << 6, 0x800u << 6, PlugVertexFormat_Float2, PlugVertexTransform_Copy},
    {0x1800u << 8, 0x800u << 8, PlugVertexFormat_Float2, PlugVertexTransform_Copy},
    {0x1800u << 10, 0x800u << 10, PlugVertexFormat_Float2, PlugVertexTransform_Copy},
    {0x1800u << 12, 0x800u << 12, PlugVertexFormat_Float2, PlugVertexTransform_Copy},
    {0x1800u << 14, 0x800u << 14, PlugVertexFormat_Float2, PlugVertexTransform_Copy},
    {0x8000000, 0x8000000, PlugVertexFormat_Float3, PlugVertexTransform_Vector},
    {0x10000000, 0x10000000, PlugVertexFormat_Float3, PlugVertexTransform_Vector},
    {0x20000000, 0x20000000, PlugVertexFormat_Float3, PlugVertexTransform_Vector},
    {0x40000000, 0x40000000, PlugVertexFormat_Float3, PlugVertexTransform_Vector},
    {0x80000000, 0x80000000, PlugVertexFormat_ColorD3D, PlugVertexTransform_Copy},
};

bool IsTexCoord(u32 usage)
{
    return usage >= PlugVertexUsage_TexCoord0 && usage < PlugVertexUsage_TexCoord0 + 8;
}

u32 FieldShift(u32 usage)
{
    // Valid only for BlendWeight and texture coordinates; TexCoord3 gives 11 + 2 * 3 = 17. Any
    // smaller usage would wrap the subtraction.
    return usage == PlugVertexUsage_BlendWeight ? 3 : 11 + 2 * (usage - PlugVertexUsage_TexCoord0);
}

u8 ToColourByte(f32 c)
{
    const f32 scaled = c * 255.f;
    const f32 magnitude = std::fabs(scaled) + 0.5f;
    // Beyond 32 bits (or not a number) the byte is not meaningful; kept defined.
    if (!(magnitude < 2147483648.f))
        return 0;
    // Rounding is done on the magnitude and the sign put back afterwards, so halves move away from
    // zero: 0.5 gives 127.5 and then 128. Values out of range wrap: 2.0 gives 510 and then 254.
    s32 value = s32(magnitude);
    if (scaled < 0.f)
        value = -value;
    return u8(u32(value) & 0xFF);
}

} // namespace

u32 VertexFormat_GetByteSize(u32 format)
{
    return format < PlugVertexFormat_Count ? Formats[format].Bytes : 0;
}

u32 VertexFormat_GetComponentCount(u32 format)
{
    return format < PlugVertexFormat_Count ? Formats[format].Components : 0;
}

bool VertexFormat_IsFloatReadableAs(u32 wanted, u32 stored)
{
    // Float1 to Float4 have the codes 0 to 3, so comparing codes compares component counts.
    return wanted <= PlugVertexFormat_Float4 && stored <= PlugVertexFormat_Float4 && stored >= wanted;
}

u32 VertexUsage_GetMaskBits(u32 usage)
{
    return usage < PlugVertexUsage_Count ? Usages[usage].Bits : 0;
}

u32 VertexUsage_GetSingleBit(u32 usage)
{
    return usage < PlugVertexUsage_Count ? Usages[usage].SingleBit : 0;
}

EPlugVertexTransform VertexUsage_GetTransformKind(u32 usage)
{
    return usage < PlugVertexUsage_Count ? EPlugVertexTransform(Usages[usage].Transform) : PlugVertexTransform_Copy;
}

bool VertexUsageMask_Has(u32 mask, u32 usage)
{
    return (mask & VertexUsage_GetMaskBits(usage)) != 0;
}

u32 VertexUsageMask_GetUsageFormat(u32 mask, u32 usage)
{
    if (usage >= PlugVertexUsage_Count)
        return PlugVertexFormat_None;
    if (usage == PlugVertexUsage_BlendWeight)
    {
        // The field holds the number of weights, one more than the format code: 2 means Float2,
        // whose code is 1. An absent field reads as Float1.
        const u32 n = (mask >> 3) & 3;
        return n ? n - 1 : PlugVertexFormat_Float1;
    }
    if (IsTexCoord(usage))
    {
        // Here the field is the format code itself, 1 to 3 for Float2 to Float4. Zero means
        // absent, so Float1 cannot be stored.
        const u32 v = (mask >> FieldShift(usage)) & 3;
        return v ? v : PlugVertexFormat_Float2;
    }
    return Usages[usage].Format;
}

void VertexUsageMask_SetUsageFormat(u32* mask, u32 usage, u32 format)
{
    if (usage >= PlugVertexUsage_Count)
        return;
    // The old field is cleared first, so a new format replaces the old one: TexCoord1 as Float3
    // writes 2 at bit 13, which is 0x4000. Two bits hold Float1 to Float3 for weights and Float2
    // to Float4 for texture coordinates. Other usages ignore format.
    if (usage == PlugVertexUsage_BlendWeight || IsTexCoord(usage))
    {
        const u32 shift = FieldShift(usage);
        const u32 value = usage == PlugVertexUsage_BlendWeight ? format + 1 : format;
        *mask = (*mask & ~(3u << shift)) | ((value & 3) << shift);
        return;
    }
    *mask |= Usages[usage].Bits;
}

u32 VertexUsageMask_GetSecondUsages(const u32* mask)
{
    // The result holds the second usages alone, without the bits of mask. Shifting whole fields
    // keeps their formats: TexCoord0 as Float3 is 0x1000 and becomes 0x100000, Float3 in
    // TexCoord4.
    const u32 m = *mask;
    u32 second = 0;
    if (m & 0x1)
        second |= 0x2;
    if (m & 0x40)
        second |= 0x80;
    if (m & 0x200)
        second |= 0x400;
    // TexCoord0-3 fields (bits 11-18) repeated as TexCoord4-7 (bits 19-26).
    second |= (m & 0x7F800) << 8;
    if (m & PlugVertexMask_TangentU)
        second |= 0x10000000;
    if (m & PlugVertexMask_TangentV)
        second |= 0x40000000;
    return second;
}

void VertexColor_ToColorD3D(u8 out[4], const f32 colour[4])
{
    // Red and blue change places: {1, 0.5, 0, 1} becomes the bytes 0, 128, 255, 255.
    out[2] = ToColourByte(colour[0]);
    out[1] = ToColourByte(colour[1]);
    out[0] = ToColourByte(colour[2]);
    out[3] = ToColourByte(colour[3]);
}
