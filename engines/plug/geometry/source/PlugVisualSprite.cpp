/*
 * Stores each sprite as a single vertex: the position is its centre, and the normal carries its
 * size and two packed words instead of a direction. Code that moves, measures or hit-tests sprites
 * has to respect that packing. Drawing options live in the sprite parameter, which reports changes
 * back through a hook, and texture rectangles live in a table filled from a regular grid, a bitmap
 * atlas or the archive. A table of one rectangle counts as having no atlas.
 */
#include "PlugVisualSprite.h"

#include "ClassicArchive.h"
#include "GmIso4.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugBitmapAtlas.h"
#include "PlugShader.h"
#include "PlugVertexStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The context is the sprite that the constructor stored in HookContext, which is what makes the
// cast valid.
void OnParamChanged(void* context, CPlugSpriteParam*)
{
    static_cast<CPlugVisualSprite*>(context)->MarkChanged();
}

// Carries the bit pattern over without converting the number: 1 becomes the float whose bits are
// 0x00000001, not 1.0. Readers must copy the bits back out.
f32 BitsFloat(u32 bits)
{
    f32 f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace

CPlugVisualSprite::CPlugVisualSprite()
{
    Param.HookContext = this;
    Param.HookFunction = &OnParamChanged;
    SetUseVertexColor(true);
    // One cell gives the single rectangle (0, 0, 1, 1), the whole texture.
    SetAtlasGrid(1, 1);
}

CPlugVisualSprite::~CPlugVisualSprite()
{
    MwNod_SetRef(BitmapAtlas, nullptr);
}

MW_DEFINE_CLASS(CPlugVisualSprite, PlugClassId_VisualSprite, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugVisualSprite,
    {0x09010000, MwChunk_ReadOnly}, {0x09010001, MwChunk_ReadOnly}, {0x09010002, MwChunk_ReadOnly},
    {0x09010003, 5}, {0x09010004, 7}, {0x09010005, MwChunk_ReadOnly}, {0x09010006, MwChunk_ReadOnly},
    {0x09010007, MwChunk_ReadOnly}, {0x09010008, MwChunk_ReadWrite}, {0x09010009, MwChunk_ReadWrite});

// Several chunk ids store the same state in different layouts, and their cases all fill
// Param.Flags or the atlas table.
void CPlugVisualSprite::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    u32& flags = Param.Flags;
    switch (chunkId)
    {
        case 0x09010000:
        case 0x09010001:
        {
            u32 mode = 0;
            archive->DoNat32(&mode);
            // The first id carries no sort setting, so that bit keeps its present value; the
            // second id clears it here and sets it from the archive. The mode is masked below so
            // that a large value cannot spill into other flags.
            u32 keep = ~PlugSpriteFlag_RenderModeMask, sort = 0;
            if (chunkId == 0x09010001)
            {
                archive->DoBool(&sort);
                keep &= ~PlugSpriteFlag_SortBackToFront;
            }
            flags = (flags & keep) | (mode & PlugSpriteFlag_RenderModeMask) | (sort ? PlugSpriteFlag_SortBackToFront : 0);
            break;
        }
        case 0x09010002:
            archive->DoData(&flags, 4);
            break;
        // These two ids are accepted but nothing is read for them.
        case 0x09010003:
        case 0x09010004:
            break;
        case 0x09010005:
            archive->DoNat32(&flags);
            for (f32* f : {&Param.GlobalDirection.x, &Param.GlobalDirection.y, &Param.GlobalDirection.z,
                           &Param.PivotPoint.x, &Param.PivotPoint.y})
                archive->DoReal(f);
            break;
        case 0x09010006:
        {
            u16 columns = 0, rows = 0;
            archive->DoNat16(&columns);
            archive->DoNat16(&rows);
            if (!SetAtlasGrid(columns, rows))
                PlugVisual_RefuseChunk("CPlugVisualSprite", "an atlas grid of more than 65536 rectangles");
            break;
        }
        case 0x09010007:
        {
            // The entries are read and dropped so that the archive ends up past them. For binary
            // archives the count is checked against the archive before the loop trusts it.
            u32 count = 0;
            archive->DoNat32(&count);
            if (!archive->IsText && !archive->CheckSizeRead(u64(count) * 8))
                break;
            for (u32 i = 0; i < count; i++)
            {
                u64 dropped = 0;
                archive->DoData(&dropped, 8);
            }
            break;
        }
        case 0x09010008:
            Param.Archive(archive);
            break;
        case 0x09010009:
        {
            u32 count = AtlasRects.Count;
            archive->DoNat32(&count);
            if (!archive->IsWriting)
            {
                // The limit and the size check come before the allocation, so a bad count cannot
                // ask for a huge table. The limit also keeps count * 16 below within 32 bits.
                if (count > PlugVisualSprite_MaxAtlasRects)
                    return PlugVisual_RefuseChunk("CPlugVisualSprite", "more than 65536 atlas rectangles");
                if (!archive->IsText && !archive->CheckSizeRead(u64(count) * 16))
                    break;
                if (!AtlasRects.SetCount(count))
                    return PlugVisual_RefuseChunk("CPlugVisualSprite", "no memory for the atlas");
            }
            if (count)
                archive->DoData(AtlasRects.Items, count * 16);
            break;
        }
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugVisualSprite::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    Param.OnArchiveLoaded();
    // Set whatever the archive held, since the normal carries the sprite's size.
    Flags |= PlugVisualFlag_UseVertexNormal; // without notification
}

// Fills the table row by row. In a grid of 4 columns and 2 rows, index 5 is x = 1, y = 1 and gets
// (0.25, 0.5, 0.5, 1). Counts of 0 are taken as 1.
bool CPlugVisualSprite::SetAtlasGrid(u16 columns, u16 rows)
{
    const u32 c = columns < 2 ? 1 : columns, r = rows < 2 ? 1 : rows;
    // Two 16-bit counts multiply to at most 4294836225, so the product cannot wrap before it is
    // compared.
    if (c * r > PlugVisualSprite_MaxAtlasRects)
        return false;
    // The rectangles now come from the grid, so the former atlas is let go.
    MwNod_SetRef(BitmapAtlas, nullptr);
    if (!AtlasRects.SetCount(c * r))
        return false;
    for (u32 y = 0; y < r; y++)
        for (u32 x = 0; x < c; x++)
            AtlasRects[y * c + x] = {f32(x) / f32(c), f32(y) / f32(r), f32(x + 1) / f32(c), f32(y + 1) / f32(r)};
    return true;
}

// Copies the rectangles, so a later change to the atlas shows only after another call. The
// reference is replaced last, once the table is filled.
bool CPlugVisualSprite::SetBitmapAtlas(CPlugBitmapAtlas* atlas)
{
    if (!atlas || atlas->GetEntryCount() > PlugVisualSprite_MaxAtlasRects)
        return false;
    if (!AtlasRects.SetCount(atlas->GetEntryCount()))
        return false;
    for (u32 i = 0; i < atlas->GetEntryCount(); i++)
    {
        const SPlugBitmapAtlasRect& rect = atlas->Rects[i];
        AtlasRects[i] = {rect.UMin, rect.VMin, rect.UMax, rect.VMax};
    }
    MwNod_SetRef(BitmapAtlas, atlas);
    return true;
}

// An index past the visual's own vertices is ignored; centre and colour must not be null.
void CPlugVisualSprite::SetSprite(u32 index, const GmVec3* centre, f32 size, const GmVec4* colour, u32 value,
                                  u32 scaleBits, u32 atlasIndex)
{
    if (index >= Vertices.Count)
        return;
    // The one texture word means a rectangle index when there is an atlas and the caller's value
    // otherwise, so sprites should be set after the atlas is chosen.
    const u32 texture = AtlasRects.Count > 1 ? atlasIndex : value;
    Vertices[index] = {*centre, {size, BitsFloat(texture), BitsFloat(scaleBits)}, *colour};
    MarkDirty();
}

namespace
{

// Usage 3, "T3 Decal3d", always draws with two layers.
constexpr u32 SpriteUsage_Decal3d = 3;

// The texture-coordinate index the shader's pre-light layer names; -1 when it
// names none or the shader has no such layer.
s32 PreLightTexCoord(const CPlugShader* shader, const CMwNod* layer)
{
    // The layer is matched by identity, not by name.
    for (u32 i = 0; i < shader->GetLayerCount(); i++)
        if (shader->GetLayer(i) == layer)
            return shader->GetLayerTexCoord(i);
    return -1;
}

} // namespace

// Makes layers 0 to count - 1 exist with the right kind. Layers that already match keep their
// contents. A failure part way leaves the layers made so far in place.
bool CPlugVisualSprite::EnsureTexCoordLayers(CPlugShader* shader)
{
    if (!shader)
        return false;
    const u32 usage = (SpriteParam->Flags >> PlugSpriteFlag_UsageShift) & 31u;
    const u32 count = usage == SpriteUsage_Decal3d ? 2 : shader->GetTexCoordCount();
    const CMwNod* preLight = shader->GetPreLightGenLayer();
    if (count == 0 || !preLight)
        return false;
    const s32 preLightIndex = PreLightTexCoord(shader, preLight);
    const u32 vertices = GetVertexCount();
    for (u32 k = 0; k < count; k++)
    {
        // The pre-light layer holds (u, v); the others three floats each.
        const u8 kind = s32(k) == preLightIndex ? 0 : 1;
        const SPlugVisualTexCoordLayer* layer = GetTexCoordLayerRecord(k);
        if (layer && layer->Kind == kind)
            continue;
        SPlugVisualTexCoordLayer fresh;
        if (!fresh.AllocLayerOfKind(kind, vertices))
            return false;
        // Going up from 0 means that a missing layer is appended at index k.
        if (layer)
            SetTexCoordLayer(k, fresh);
        else if (AddTexCoordLayer(fresh) < 0)
            return false; // no vertices to hold, or no room for another layer
    }
    return true;
}

void CPlugVisualSprite::ApplyToShader(CPlugShader* shader)
{
    if (!shader)
        return;
    shader->SetOptionBits4To15(0);
    shader->SetOptionBit12(false);
    PlugVisual_ApplyVertexColorMode(shader);
}

// The first stream takes precedence, then the visual's own array, then the spare count. The result
// can thus be above zero while Vertices is empty, which is why loops over Vertices use its own
// count.
u32 CPlugVisualSprite::GetVertexCount() const
{
    if (StreamCount)
        return Streams[0]->GetVertexCount();
    return Vertices.Count ? Vertices.Count : SpareCount;
}

bool CPlugVisualSprite::HasVertices() const
{
    return Vertices.Count > 0 || SpareCount > 0 || Super::HasVertices();
}

// Sprites have no triangle list to offer.
u32 CPlugVisualSprite::GetTriangleIndices(u16** direct)
{
    if (direct)
        *direct = nullptr;
    return 0;
}

// The records run parallel to the vertices and must be permuted with them. Sources 2, 0 turn
// records A, B, C into C, A; a source past the end gives 0.
void CPlugVisualSprite::ReorderVertices(u32 count, const SPlugVisualVertexRemap* items)
{
    Super::ReorderVertices(count, items);
    if (VertexRecords.Count == 0)
        return;
    CFastBuffer<u64> reordered;
    reordered.SetCount(count);
    for (u32 i = 0; i < count; i++)
        reordered[i] = items[i].Source < VertexRecords.Count ? VertexRecords[items[i].Source] : 0;
    VertexRecords.MoveFrom(reordered);
}

void CPlugVisualSprite::Transform(const GmIso4& m)
{
    // The length of the first column stands for the scale on all axes. A quarter turn about z
    // scaled by 2 has m00 = 0 and m10 = 2, so the scale is 2 and a size of 3 becomes 6.
    const f32 scale = std::sqrt(m.rot.m00 * m.rot.m00 + m.rot.m10 * m.rot.m10 + m.rot.m20 * m.rot.m20);
    for (SPlugVertex3D& v : Vertices)
    {
        v.Position = m.rot.Transform(v.Position) + m.trans;
        // Only x is a length. The other two components hold packed bits, which a rotation or
        // scaling would destroy.
        v.Normal.x *= scale;
    }
    MarkDirty();
}

bool CPlugVisualSprite::RayIntersect(const GmVec3& origin, const GmVec3& direction, bool, f32, f32* tBest,
                                     GmVec3* normalOut, SPlugVisualRayHit* hitOut)
{
    // Without a plane, radii are taken as stored, even with PlugSpriteFlag_RadiusInScreen set.
    return RayIntersectSprites(origin, direction, tBest, normalOut, hitOut, nullptr);
}

// Treats each sprite as a sphere around its centre and stops at the first one, in index order,
// that the line passes through.
bool CPlugVisualSprite::RayIntersectSprites(const GmVec3& origin, const GmVec3& direction, f32* tBest,
                                            GmVec3* normalOut, SPlugVisualRayHit* hitOut, const f32* plane)
{
    const f32 lengthSq = GmVec3_Dot(direction, direction);
    if (lengthSq <= 0.f)
        return false;
    for (u32 i = 0; i < Vertices.Count; i++)
    {
        const SPlugVertex3D& v = Vertices[i];
        // The stored size is a diameter.
        f32 radius = v.Normal.x / 2.f;
        if ((Param.Flags & PlugSpriteFlag_RadiusInScreen) && plane)
            radius *= plane[0] * v.Position.x + plane[1] * v.Position.y + plane[2] * v.Position.z + plane[3];
        // t is the point of the line nearest the centre, in units of direction. From the origin
        // along (0, 0, 2), a sprite of size 2 at (0.5, 0, 6) gives t = 12 / 4 = 3 and a squared
        // gap of 0.25, inside the squared radius of 1.
        const f32 t = GmVec3_Dot(v.Position - origin, direction) / lengthSq;
        const GmVec3 gap = v.Position - (origin + direction * t);
        if (GmVec3_Dot(gap, gap) >= radius * radius)
            continue;
        *tBest = t;
        if (normalOut)
            *normalOut = {0.f, 0.f, -1.f};
        // A sprite has one vertex, so it fills all three corners and both weights are 0.
        if (hitOut)
            *hitOut = {i, u16(i), u16(i), u16(i), 0.f, 0.f};
        return true;
    }
    return false;
}

// Leaves *out untouched when positions or normals cannot be read as three floats.
void CPlugVisualSprite::ComputeBBox(GmBox* out, u32 first, u32 count)
{
    SPlugVertexDataView positions, normals;
    if (!GetVertexAttribute(&positions, PlugVertexUsage_Position, PlugVertexFormat_Float3, nullptr, false) ||
        !GetVertexAttribute(&normals, PlugVertexUsage_Normal, PlugVertexFormat_Float3, nullptr, false))
        return;
    // Clamping count to what remains before adding keeps first + count from wrapping: 10 and
    // 0xFFFFFFFF over 100 vertices end at 100.
    const u32 end = first < positions.Count ? std::min(positions.Count, first + std::min(count, positions.Count - first)) : first;
    if (first >= end)
    {
        out->Center = {0.f, 0.f, 0.f};
        // Negative half sizes mark an empty range, unlike a zero-sized box around a point.
        out->HalfSize = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
        return;
    }
    GmVec3 min, max;
    std::memcpy(&min, positions.Data + size_t(first) * positions.Stride, 12);
    max = min;
    f32 extent = 0.f;
    for (u32 i = first; i < end; i++)
    {
        GmVec3 p, n;
        std::memcpy(&p, positions.Data + size_t(i) * positions.Stride, 12);
        if (i < normals.Count)
        {
            std::memcpy(&n, normals.Data + size_t(i) * normals.Stride, 12);
            // The third component enlarges the size only from 0.999 up: size 2 with 3 counts as 6,
            // with 0.5 as 2.
            extent = std::max(extent, n.z >= 0.999f ? n.x * n.z : n.x);
        }
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    out->Center = (max + min) * 0.5f;
    // The largest extent widens the box on every axis. Centres at x = 0 and x = 10 with size 4
    // give centre 5 and half size 5 + 2 = 7.
    const f32 push = extent / 2.f;
    out->HalfSize = (max - min) * 0.5f + GmVec3{push, push, push};
}

u32 CPlugVisualSprite::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PeekMember();
    // With no member on the path the id is 0, which goes to the base class. The path is popped
    // only for the two ids answered here, so the base class sees it unchanged.
    const u32 id = member ? member->MemberId : 0;
    if (id != 0x09010000 && id != 0x09010001)
        return Super::GetParam(path, out);
    path->PopMember();
    out->SetScratch<u32>(id == 0x09010000 ? AtlasRects.Count > 1 : Layers.Count > 0 && Vertices.Count > 0);
    return MwParam_Ok;
}

// The two virtual members have no field behind them; GetParam works out their values on request.
MW_BEGIN_MEMBERS(CPlugVisualSprite)
    MW_MEMBER_VIRTUAL(0, Bool, "UseTextureAtlas", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(1, Bool, "SpriteIndexTC1", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_NOD(2, "SpriteParam", SpriteParam, MwMemberFlags_ReadOnly, CPlugSpriteParam),
    MW_MEMBER_NOD(3, "BitmapAtlas", BitmapAtlas, MwMemberFlags_ReadOnly, CMwNod),
MW_END_MEMBERS(CPlugVisualSprite);
