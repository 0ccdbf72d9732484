#pragma once
// CPlugBitmapAddress: one layer of a layered shader: a bitmap sampler with a
// name, the way its texture coordinates are made and the texcoord set it
// reads, and optional texture-coordinate transforms that layer functions
// animate.
//
// Coordinates come either from one of the vertices' texcoord sets (kind 0)
// or are generated (every other kind, texcoord index -1). The coordinate
// kinds sort into five classes (PlugBitmapAddress_CoordClass): 0 the
// vertices' texcoords, 1 made from the position, 2 from the normal, 3 from
// the reflected view, 4 projected (shadow and projector maps).
//
// Chunk 0x09047000: version 0; the name identifier; one packed word
// (automatic name bit 0, coordinate kind bits 1-8, its flag bit 9, the
// texcoord index as a signed five-bit number at bits 10-14). The transforms
// are made at run time and not stored.
//
// Main thread only.

#include "MwId.h"
#include "PlugBitmapSampler.h"

#include <memory>

constexpr u32 PlugClassId_BitmapAddress = 0x09047000u;

// The coordinate kinds that the shaders set by number.
constexpr u8 PlugCoordKind_TexCoord = 0;
constexpr u8 PlugCoordKind_CameraPosition = 2;
constexpr u8 PlugCoordKind_Reflect = 4;
constexpr u8 PlugCoordKind_ShadowProjection = 19;

// The class of a coordinate kind (0 to 4).
u32 PlugBitmapAddress_CoordClass(u32 kind);

class CPlugBitmapAddress : public CPlugBitmapSampler
{
    MW_DECLARE_CLASS(CPlugBitmapAddress, CPlugBitmapSampler)
public:
    CPlugBitmapAddress();
    ~CPlugBitmapAddress() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // A layer of shader (bound to it) with bitmap on texcoord set index.
    void Init(CPlugShader* shader, CMwNod* bitmap, s32 texCoordIndex);
    // Everything of other but its owner.
    void CopyFrom(const CPlugBitmapAddress& other);
    void Bind(CPlugShader* shader) { Owner = shader; }

    const CMwId& GetName() const { return Name; }
    void SetName(const CMwId& name);
    bool HasAutoName() const { return AutoName; }
    void SetAutoName(bool on) { AutoName = on; }

    u8 GetCoordKind() const { return CoordKind; }
    bool GetCoordFlag() const { return CoordFlag; }
    u32 GetCoordClass() const { return PlugBitmapAddress_CoordClass(CoordKind); }
    // A generated kind also sets the texcoord index to -1.
    void SetCoordKind(u8 kind, bool flag);

    // -1 for generated coordinates. The index is a signed five-bit number:
    // values outside -16..15 are held at the nearer end.
    s32 GetTexCoordIndex() const { return TexCoordIndex; }
    void SetTexCoordIndex(s32 index, u32 reserved);

    // The 2-D texture-coordinate transform {m00, m01, m10, m11, tx, ty} and
    // the 4x4 transform (row by row); null while there are none.
    f32* GetTcTransform2D() const { return TcTransform2D.get(); }
    f32* GetTransform4x4() const { return Transform4x4.get(); }
    // Enable: makes both transforms (identity) when absent; off: frees both.
    void SetTcTransformKind(bool enable, bool is2D);

private:
    CMwId Name;
    bool AutoName = true;
    u8 CoordKind = PlugCoordKind_TexCoord;
    bool CoordFlag = false;
    s8 TexCoordIndex = 0;
    std::unique_ptr<f32[]> TcTransform2D;
    std::unique_ptr<f32[]> Transform4x4;
};
