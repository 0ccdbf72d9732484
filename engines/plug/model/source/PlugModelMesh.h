#pragma once
// CPlugModelMesh: the importer's editable mesh. Topology and values are kept
// apart: polygons are grouped in blocks by corner count, and each block holds,
// per corner channel, one u32 per corner that indexes the channel's value
// store. Two corners may share a position and differ in normal or texture
// coordinate, and welding only has to compare indices.
//
// Every reader fills one of these, every mesh tool (PlugModelTools.h) reads and
// rewrites it, and a CPlugModelTree places it. Channels 1 (Position1), 3
// (Normal1) and 9 (UvGroup) live in memory only: the chunk form has no room for
// them, so a loaded mesh never has them.

#include "FastBuffer.h"
#include "GmIso4.h"
#include "MwId.h"
#include "MwNod.h"
#include "MwNodRef.h"

constexpr u32 PlugClassId_ModelMesh = 0x09073000u;

// Corner channels.
enum EPlugModelMeshChannel : u32
{
    PlugMeshChannel_Position = 0,
    PlugMeshChannel_Position1 = 1,
    PlugMeshChannel_Normal = 2,
    PlugMeshChannel_Normal1 = 3,
    PlugMeshChannel_UvLayer0 = 4,
    PlugMeshChannel_UvLayer1 = 5,
    PlugMeshChannel_UvLayer2 = 6,
    PlugMeshChannel_Color = 7,
    PlugMeshChannel_Tangent = 8,
    PlugMeshChannel_UvGroup = 9,
};
constexpr u32 PlugMeshChannel_Count = 10;
constexpr u32 PlugMeshUvLayer_Max = 3;
// A corner without a value in a channel.
constexpr u32 PlugMesh_NoValue = 0xFFFFFFFFu;

// Polygon-format flag bits.
enum : u32
{
    PlugMeshPoly_IsMaterialIndex = 1u << 0,
    PlugMeshPoly_IsSmoothingGroup = 1u << 1,
    PlugMeshPoly_IsVertexNormal = 1u << 2,
    PlugMeshPoly_IsVertexColor = 1u << 3,
    PlugMeshPoly_IsVertexTangent = 1u << 4,
    PlugMeshPoly_IsDoubleSide = 1u << 5,
    PlugMeshPoly_HasPosition1 = 1u << 6,
    PlugMeshPoly_HasNormal1 = 1u << 7,
    PlugMeshPoly_HasUvGroup = 1u << 8,
    PlugMeshPoly_KnownBits = 0x1FFu,
};

// Sprite-format flag bits that name a per-sprite list.
enum : u32
{
    PlugMeshSprite_IsMaterialIndex = 1u << 6,
    PlugMeshSprite_IsDiameter = 1u << 7,
    PlugMeshSprite_IsColor = 1u << 8,
    PlugMeshSprite_IsRotAngle = 1u << 9,
    PlugMeshSprite_IsXYRatio = 1u << 10,
    PlugMeshSprite_IsTextureAtlas = 1u << 11,
    PlugMeshSprite_IsTextureSubId = 1u << 12,
};

struct CPlugModelMeshPolyFormat
{
    u32 Flags = 0;
    CMwId UvLayerNames[4];
    u32 UvLayerCount = 0;

    // Flag bits 0-8, the counts and the first count names equal.
    bool IsEqual(const CPlugModelMeshPolyFormat& other) const;
    // Flag bits 0-8 (the others kept), the four names and the count.
    void Assign(const CPlugModelMeshPolyFormat& other);
};

// Stored raw (28 bytes). Bits 0-5 of the flags and the vector, pair and u16
// values are stored and copied without meaning here.
struct CPlugModelMeshSpriteFormat
{
    u32 Flags = 1;
    GmVec3 Axis = {0.f, 1.f, 0.f};
    GmVec2 Pair = {0.f, 0.f};
    u16 CountA = 1;
    u16 CountB = 1;

    // Flag bits 3-12 equal, the vector within 1e-5 relative, the pair within a
    // squared distance of 1e-10, both u16 equal.
    bool IsEqual(const CPlugModelMeshSpriteFormat& other) const;
};
static_assert(sizeof(CPlugModelMeshSpriteFormat) == 28, "the sprite format is stored raw");

// 28 bytes, also in files.
struct SPlugModelMeshTangent
{
    GmVec3 U;
    GmVec3 V;
    u32 UvOrientation; // 1 when the triangle's texture-space winding is not negative
};
static_assert(sizeof(SPlugModelMeshTangent) == 28, "tangent records are stored raw");

struct SPlugModelMeshPolygon
{
    u32 Block;
    u32 Index;
};
static_assert(sizeof(SPlugModelMeshPolygon) == 8, "polygons are stored raw");

struct SPlugModelMeshLine
{
    u32 Vertex0;
    u32 Vertex1;
};
static_assert(sizeof(SPlugModelMeshLine) == 8, "lines are stored raw");

// Stored and copied unchanged.
struct SPlugModelMeshLineRecord
{
    u8 Bytes[32];
};
static_assert(sizeof(SPlugModelMeshLineRecord) == 32, "line records are stored raw");

struct SPlugModelMeshSphere
{
    f32 Radius = 1.f;
    GmVec3 Centre = {0.f, 0.f, 0.f};
    u32 MaterialIndex = PlugMesh_NoValue;
};

struct SPlugModelMeshBox
{
    GmVec3 Extents = {1.f, 1.f, 1.f};
    GmIso4 Location = {{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}, {0.f, 0.f, 0.f}};
    u32 MaterialIndex = PlugMesh_NoValue;
};

struct SPlugModelMeshBlock
{
    u32 CornerCount = 0;
    CFastBuffer<u32> Channels[PlugMeshChannel_Count];

    // Polygons in the block.
    u32 GetPolygonCount() const { return CornerCount ? Channels[0].Count / CornerCount : 0; }
};

struct SPlugModelMeshMaterialSlot
{
    CMwId Id;
    CMwNodRef MaterialUser;
    CMwNodRef Material; // a CPlugMaterial, may be null
};

struct SPlugModelMeshMorph
{
    CMwId Id;
    CMwId MeshId; // the node the target came from; the export groups targets by it
    CFastBuffer<u32> Vertices;
    CFastBuffer<GmVec3> Positions; // the vertex's whole position in the target
};

struct SPlugModelMeshVertexAttribute
{
    CMwId Id;
    u32 Kind = 0;
    u32 BytesPerVertex = 0;
    CFastBuffer<u8> Bytes;
    CFastBuffer<u8> Extra; // carried by Clone, never sized or stored
};

class CPlugModelMesh : public CMwNod
{
    MW_DECLARE_CLASS(CPlugModelMesh, CMwNod)
    MW_MEMBER_TABLE_ACCESS(CPlugModelMesh);

public:
    CPlugModelMesh();
    ~CPlugModelMesh() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;
    CMwId* GetIdPtr() override { return &Id; }
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    u32 AddParamItem(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;

    // Vertices and skinning.
    u32 GetVertexCount() const { return Positions.Count; }
    // Positions, joint and weight slots and vertex-attribute bytes follow n; new
    // values are unset. False when memory ran out: then every store keeps the
    // count it had, and the caller has failed.
    bool SetVertexCount(u32 n);
    // The new vertex's index, or PlugMesh_NoValue when memory ran out.
    u32 AddVertex();
    void SetPosition(u32 v, const GmVec3& position) { Positions[v] = position; }
    // Only while it is 0: joints and weights zero-filled for n per vertex.
    void SetVertexInfluenceCount(u32 n);
    void SetVertexJoint(u32 v, u32 k, u32 joint) { VertexJoints[v * VertexInfluenceCount + k] = joint; }
    void SetVertexWeight(u32 v, u32 k, f32 weight) { VertexWeights[v * (VertexInfluenceCount - 1) + k] = weight; }
    u32 GetWeightsPerVertex() const { return VertexInfluenceCount ? VertexInfluenceCount - 1u : 0u; }
    // Every name, old ones included, becomes unassigned.
    void SetInfluenceCount(u32 n);
    void SetInfluenceId(u32 i, CMwId id) { JointNames[i] = id; }
    void SetVertexAttributeCount(u32 n);

    // Polygons.
    u32 GetPolyCount() const { return Polygons.Count; }
    u32 AddPolygon(u32 cornerCount);
    // Room for count more polygons of cornerCount corners in the block that
    // already holds such polygons (and in the polygon lists), so that a large
    // mesh built polygon by polygon grows its arrays once.
    void ReservePolygons(u32 count, u32 cornerCount);
    // count polygons of cornerCount corners at once, with material index and
    // smoothing group 0 and their corners still to be set (consecutive in
    // their block, from the first one's GetPolygonCorners on). The first
    // one's index (the polygon count when count is 0, no block made), or
    // PlugMesh_NoValue when memory ran out (then no polygon is added).
    u32 AddPolygons(u32 count, u32 cornerCount);
    void SetPolygonMaterialIndex(u32 p, u32 slot) { PolyMaterialIndices[p] = slot; }
    void SetPolygonSmoothingGroup(u32 p, u32 bits) { PolySmoothingGroups[p] = bits; }
    u32 GetPolygonCountByCornerCount(u32 n) const;
    void ClearPolygons();
    u32 GetPolygonCornerCount(u32 p) const { return Blocks[Polygons[p].Block].CornerCount; }
    // The channel's corner values of polygon p (corner count entries).
    // Inline: the mesh tools call it once per polygon and channel.
    u32* GetPolygonCorners(u32 p, u32 channel)
    {
        const SPlugModelMeshPolygon& poly = Polygons[p];
        SPlugModelMeshBlock& block = Blocks[poly.Block];
        return block.Channels[channel].Items + poly.Index * block.CornerCount;
    }
    const u32* GetPolygonCorners(u32 p, u32 channel) const
    {
        return const_cast<CPlugModelMesh*>(this)->GetPolygonCorners(p, channel);
    }

    // Channels and format.
    bool HasChannel(u32 channel) const;
    void SetChannelPresent(u32 channel, bool present);
    void SetUvLayerCount(u32 n);
    void SetPolyFormat(const CPlugModelMeshPolyFormat& format);
    void RemapUvLayers(const u32* sources, u32 count);
    u32 GetChannelValueCount(u32 channel) const;
    bool SetChannelValueCount(u32 channel, u32 n);
    bool HasPolyFlag(u32 bit) const { return (PolyFormat.Flags & bit) != 0; }
    // Sets or clears a polygon-format bit that has a per-polygon list
    // (material index, smoothing group), sizing the list (new entries 0).
    void SetPolyListFlag(u32 bit, bool on);

    // Materials, morphs, frames, sprites, lines.
    u32 GetMaterialCount() const { return MaterialSlots.Count; }
    void SetMaterialCount(u32 n);
    void SetMaterialId(u32 slot, CMwId id) { MaterialSlots[slot].Id = id; }
    void SetMaterialUser(u32 slot, CMwNod* user) { MaterialSlots[slot].MaterialUser.Set(user); }
    void SetMaterial(u32 slot, CMwNod* material) { MaterialSlots[slot].Material.Set(material); }
    void SetMorphCount(u32 n);
    void SetMorphId(u32 i, CMwId id) { Morphs[i].Id = id; }
    void SetMorphMeshId(u32 i, CMwId id) { Morphs[i].MeshId = id; }
    void SetMorphVertexCount(u32 i, u32 n);
    u32 GetFrameCount() const { return Positions.Count ? FramePositions.Count / Positions.Count : 0; }
    void SetFrameCount(u32 n);
    void SetFramePosition(u32 frame, u32 v, const GmVec3& p) { FramePositions[v + frame * Positions.Count] = p; }
    u32 GetSpriteCount() const { return SpriteVertices.Count; }
    void SetSpriteCount(u32 n);
    void SetLineCount(u32 n);

    // A deep copy (material references and Exts shared, counted).
    CPlugModelMesh* Clone() const;

    // Fields, in order.
    CMwId Id;
    u16 VertexInfluenceCount = 0;
    CFastBuffer<GmVec3> Positions;
    CFastBuffer<u32> VertexJoints;
    CFastBuffer<f32> VertexWeights;
    CFastBuffer<SPlugModelMeshVertexAttribute> VertexAttributes;
    CFastBuffer<GmVec3> Position1Values;
    CFastBuffer<GmVec3> Normals;
    CFastBuffer<GmVec3> Normal1Values;
    CFastBuffer<GmVec4> Colors;
    CFastBuffer<GmVec2> TexCoords[PlugMeshUvLayer_Max];
    CFastBuffer<u16> UvGroupValues;
    CFastBuffer<SPlugModelMeshTangent> Tangents;
    CFastBuffer<CMwId> JointNames;
    CFastBuffer<SPlugModelMeshMorph> Morphs;
    CFastBuffer<GmVec3> FramePositions;
    CFastBuffer<SPlugModelMeshMaterialSlot> MaterialSlots;
    CPlugModelMeshPolyFormat PolyFormat;
    CFastBuffer<SPlugModelMeshPolygon> Polygons;
    CFastBuffer<u32> PolyMaterialIndices;
    CFastBuffer<u32> PolySmoothingGroups;
    CFastBuffer<SPlugModelMeshBlock> Blocks;
    CPlugModelMeshSpriteFormat SpriteFormat;
    CFastBuffer<u32> SpriteVertices;
    CFastBuffer<f32> SpriteDiameters;
    CFastBuffer<GmVec4> SpriteColors;
    CFastBuffer<f32> SpriteRotAngles;
    CFastBuffer<f32> SpriteXYRatios;
    CFastBuffer<u32> SpriteAtlasIndices;
    CFastBuffer<CMwId> SpriteTextureSubIds;
    CFastBuffer<u32> SpriteMaterialIndices;
    u32 FlagsWord = 0;
    CFastBuffer<SPlugModelMeshLine> Lines;
    CFastBuffer<SPlugModelMeshLineRecord> LineRecords;
    CFastBuffer<SPlugModelMeshSphere> Spheres;
    CFastBuffer<SPlugModelMeshBox> Boxes;
    CFastBuffer<CMwNod*> Exts;

private:
    u32 FindOrAddBlock(u32 cornerCount);
    void ArchiveMeshV2(CClassicArchive* archive, u32 chunkId);
    void ReadLegacyChunk(CClassicArchive* archive, u32 chunkId);
    void ReadOldestChunk(CClassicArchive* archive);
    // Older forms: one block whose corners carry their own values (tangent
    // records of tangentBytes 0 (none stored), 24 or 28), the block list, the
    // vertex part, the morph targets, the material slots and the polygon part.
    void ReadLegacyBlock(CClassicArchive* archive, u32 tangentBytes);
    void ReadLegacyBlocks(CClassicArchive* archive, u32 tangentBytes);
    void ReadLegacyVertexPart(CClassicArchive* archive);
    void ReadLegacySkin(CClassicArchive* archive, bool withDroppedIsos);
    void ReadLegacyMorphs(CClassicArchive* archive, u32 form);
    void ReadLegacyMaterials(CClassicArchive* archive, u32 form);
    void ReadLegacyPolygonPart(CClassicArchive* archive, u32 materialForm);
    // After a read that set polygons: a mesh whose polygons, blocks or corner
    // values do not fit together goes through the read-failure path and is left
    // without polygons, so that no tool indexes outside a store.
    void CheckLoadedTopology();
    // Drops what does not fit together: polygons, skin, morph targets; vertex
    // attributes sized to the vertices.
    void MakeSafe();
    // Empties the stores that the stored blocks fill (normals, colours, texture
    // coordinates, tangents).
    void ClearCornerStores();

public:
    // True when every polygon, block and corner value fits its stores.
    bool IsTopologyConsistent() const;
};

// Calls f with the value store of a channel other than 0 (a CFastBuffer of
// the channel's element type); nothing for channel 0 or beyond 9.
template <class F>
void PlugModelMesh_VisitStore(CPlugModelMesh& mesh, u32 channel, F&& f)
{
    switch (channel)
    {
        case PlugMeshChannel_Position1: f(mesh.Position1Values); break;
        case PlugMeshChannel_Normal: f(mesh.Normals); break;
        case PlugMeshChannel_Normal1: f(mesh.Normal1Values); break;
        case PlugMeshChannel_UvLayer0:
        case PlugMeshChannel_UvLayer1:
        case PlugMeshChannel_UvLayer2: f(mesh.TexCoords[channel - PlugMeshChannel_UvLayer0]); break;
        case PlugMeshChannel_Color: f(mesh.Colors); break;
        case PlugMeshChannel_Tangent: f(mesh.Tangents); break;
        case PlugMeshChannel_UvGroup: f(mesh.UvGroupValues); break;
        default: break;
    }
}
