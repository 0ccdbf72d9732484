#pragma once
// The vocabulary of all vertex data: usages (what an attribute means), element
// formats (how one element is stored), usage masks (which usages a set of
// vertices has, with the formats of the blend weights and texture
// coordinates in their 2-bit fields), and the attribute descriptor of a vertex
// stream. Colours in ColorD3D format are four bytes B, G, R, A.

#include "ClassicTypes.h"

enum EPlugVertexUsage : u32
{
    PlugVertexUsage_Position = 0,
    PlugVertexUsage_Position1 = 1,
    PlugVertexUsage_Unused0 = 2,
    PlugVertexUsage_BlendWeight = 3,
    PlugVertexUsage_BlendIndices = 4,
    PlugVertexUsage_Normal = 5,
    PlugVertexUsage_Normal1 = 6,
    PlugVertexUsage_PointSize = 7,
    PlugVertexUsage_Color0 = 8,
    PlugVertexUsage_Color1 = 9,
    PlugVertexUsage_TexCoord0 = 10, // TexCoordk = 10 + k, k < 8
    PlugVertexUsage_TangentU = 18,
    PlugVertexUsage_TangentU1 = 19,
    PlugVertexUsage_TangentV = 20,
    PlugVertexUsage_TangentV1 = 21,
    PlugVertexUsage_Color2 = 22,
    PlugVertexUsage_Count = 23,
};

enum EPlugVertexFormat : u32
{
    PlugVertexFormat_Float1 = 0,
    PlugVertexFormat_Float2 = 1,
    PlugVertexFormat_Float3 = 2,
    PlugVertexFormat_Float4 = 3,
    PlugVertexFormat_ColorD3D = 4,
    PlugVertexFormat_UByte4 = 5,
    PlugVertexFormat_Short2 = 6,
    PlugVertexFormat_Short4 = 7,
    PlugVertexFormat_UByte4N = 8,
    PlugVertexFormat_Short2N = 9,
    PlugVertexFormat_Short4N = 10,
    PlugVertexFormat_UShort2N = 11,
    PlugVertexFormat_UShort4N = 12,
    PlugVertexFormat_UDec3 = 13,
    PlugVertexFormat_Dec3N = 14,
    PlugVertexFormat_Half2 = 15,
    PlugVertexFormat_Half4 = 16,
    PlugVertexFormat_None = 17,
    PlugVertexFormat_Count = 18,
};

// How a transform treats an attribute.
enum EPlugVertexTransform : u32
{
    PlugVertexTransform_Point = 0,  // rotated and translated
    PlugVertexTransform_Vector = 1, // rotated only
    PlugVertexTransform_Copy = 2,   // taken over (colours converted)
};

constexpr u32 PlugVertexMask_Position = 0x1;
constexpr u32 PlugVertexMask_BlendWeightField = 0x18;
constexpr u32 PlugVertexMask_BlendIndices = 0x20;
constexpr u32 PlugVertexMask_Normal = 0x40;
constexpr u32 PlugVertexMask_Color0 = 0x200;
constexpr u32 PlugVertexMask_TangentU = 0x8000000;
constexpr u32 PlugVertexMask_TangentV = 0x20000000;
// The 2-bit field of TexCoordk.
constexpr u32 PlugVertexMask_TexCoordField(u32 k)
{
    return 0x1800u << (2 * k);
}

// Bytes of one element (0 for None and for codes beyond the table).
u32 VertexFormat_GetByteSize(u32 format);
u32 VertexFormat_GetComponentCount(u32 format);
// Both formats are Float1..Float4 and stored has at least wanted's components.
bool VertexFormat_IsFloatReadableAs(u32 wanted, u32 stored);

// The bits a usage owns in a mask (a 2-bit field for BlendWeight and TexCoordk).
u32 VertexUsage_GetMaskBits(u32 usage);
// The bit a bare usage sets (one blend weight, two-float texture coordinates).
u32 VertexUsage_GetSingleBit(u32 usage);
EPlugVertexTransform VertexUsage_GetTransformKind(u32 usage);
bool VertexUsageMask_Has(u32 mask, u32 usage);
// The format the mask implies for the usage.
u32 VertexUsageMask_GetUsageFormat(u32 mask, u32 usage);
// Writes the usage with its format into the mask.
void VertexUsageMask_SetUsageFormat(u32* mask, u32 usage, u32 format);
// Position1 for Position, Normal1 for Normal, Color1 for Color0, TexCoord4-7
// equal to TexCoord0-3, TangentU1 and TangentV1 for TangentU and TangentV.
u32 VertexUsageMask_GetSecondUsages(const u32* mask);

// A float colour {R, G, B, A} as ColorD3D bytes: each component c becomes the
// integer nearest to c * 255, halves away from zero, kept modulo 256 (no clamp).
void VertexColor_ToColorD3D(u8 out[4], const f32 colour[4]);

// One attribute of a vertex stream. The two words are stored as they are in
// the stream chunk:
// word 1: bits 0-8 usage, 9-17 format, 18-27 stride, 28-31 transform kind;
// word 2: bit 0 owned (data starts a block the stream frees), bit 1 excluded
//         (left out of the displayed mask), bits 2-11 offset inside the block.
struct SPlugVertexAttribute
{
    u8* Data = nullptr;
    u32 Word1 = 0;
    u32 Word2 = 0;

    u32 GetUsage() const { return Word1 & 0x1FF; }
    u32 GetFormat() const { return (Word1 >> 9) & 0x1FF; }
    u32 GetStride() const { return (Word1 >> 18) & 0x3FF; }
    u32 GetTransformKind() const { return Word1 >> 28; }
    bool IsOwned() const { return Word2 & 1; }
    bool IsExcluded() const { return (Word2 >> 1) & 1; }
    u32 GetOffset() const { return (Word2 >> 2) & 0x3FF; }

    void SetUsage(u32 v) { Word1 = (Word1 & ~0x1FFu) | (v & 0x1FF); }
    void SetFormat(u32 v) { Word1 = (Word1 & ~(0x1FFu << 9)) | ((v & 0x1FF) << 9); }
    void SetStride(u32 v) { Word1 = (Word1 & ~(0x3FFu << 18)) | ((v & 0x3FF) << 18); }
    void SetTransformKind(u32 v) { Word1 = (Word1 & 0x0FFFFFFFu) | (v << 28); }
    void SetOwned(bool on) { Word2 = (Word2 & ~1u) | (on ? 1u : 0u); }
    void SetExcluded(bool on) { Word2 = (Word2 & ~2u) | (on ? 2u : 0u); }
    void SetOffset(u32 v) { Word2 = (Word2 & ~(0x3FFu << 2)) | ((v & 0x3FF) << 2); }
};

// A strided view: element i at Data + i * Stride.
struct SPlugVertexDataView
{
    u8* Data = nullptr;
    u32 Stride = 0;
    u32 Count = 0;
};
