#pragma once
// CPlugVisualSprite: one camera-facing quad per vertex. Each 3-D vertex is a
// sprite: its position the centre, its normal (size, texture value as u32
// bits, scale), its colour the sprite's. The parameters live inside the
// visual; a texture atlas (a bitmap atlas or a regular grid) gives each
// sprite its rectangle.

#include "PlugSpriteParam.h"
#include "PlugVisual3D.h"

class CPlugBitmapAtlas;

constexpr u32 PlugClassId_VisualSprite = 0x09010000u;
// More rectangles than 16-bit texture values reach are no atlas.
constexpr u32 PlugVisualSprite_MaxAtlasRects = 65536;

struct SPlugSpriteRect
{
    f32 U0, V0, U1, V1;
};
static_assert(sizeof(SPlugSpriteRect) == 16, "stored raw");

class CPlugVisualSprite : public CPlugVisual3D
{
    MW_DECLARE_CLASS(CPlugVisualSprite, CPlugVisual3D)
public:
    CPlugVisualSprite();
    ~CPlugVisualSprite() override;

    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;

    u32 GetVisualKind() const override { return 7; }
    // Sprites carry no texture coordinates of their own: the shader's
    // texture-coordinate field and option bit 12 are cleared.
    void ApplyToShader(CPlugShader* shader) override;
    u32 GetVertexCount() const override;
    u32 GetTriangleIndices(u16** direct) override;
    void FillTriangleIndices(u16*) override {}
    void Inverse() override {}
    void ReorderVertices(u32 count, const SPlugVisualVertexRemap* items) override;
    void Transform(const GmIso4& m) override;
    bool HasVertices() const override;
    bool RayIntersect(const GmVec3& origin, const GmVec3& direction, bool frontOnly, f32 tMin, f32* tBest,
                      GmVec3* normalOut, SPlugVisualRayHit* hitOut) override;
    // plane (a, b, c, d), when given, scales screen-space radii by the sprite's distance to it.
    bool RayIntersectSprites(const GmVec3& origin, const GmVec3& direction, f32* tBest, GmVec3* normalOut,
                             SPlugVisualRayHit* hitOut, const f32* plane);
    void ComputeBBox(GmBox* out, u32 first, u32 count) override;

    void SetSprite(u32 index, const GmVec3* centre, f32 size, const GmVec4* colour, u32 value, u32 scaleBits,
                   u32 atlasIndex);
    // Gives the visual the texture-coordinate layers the shader reads: two
    // for a 3-D decal, else the shader's count; the layer its pre-light layer
    // names holds two floats, every other three. Missing layers are added and
    // layers of the wrong kind replaced. False when the shader reads none or
    // has no pre-light layer (nothing changes), or a layer cannot be had.
    bool EnsureTexCoordLayers(CPlugShader* shader);
    // Counts below 2 become 1; false (nothing changed) beyond the atlas limit.
    bool SetAtlasGrid(u16 columns, u16 rows);
    // Keeps the atlas (counted) and takes one rectangle per element; false
    // (nothing changed) for a null atlas or one beyond the atlas limit.
    bool SetBitmapAtlas(CPlugBitmapAtlas* atlas);

    CPlugSpriteParam Param;
    CPlugSpriteParam* SpriteParam = &Param;
    CMwNod* BitmapAtlas = nullptr; // counted
    CFastBuffer<SPlugSpriteRect> AtlasRects;
    CFastBuffer<u64> VertexRecords;
    CFastBuffer<u8> Spare[3];
    u32 SpareCount = 0;
};
