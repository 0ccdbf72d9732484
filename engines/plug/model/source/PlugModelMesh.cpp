/*
 * Holds a polygon mesh as shared value stores plus per-corner index lists, and keeps all their
 * counts in step through edits, loading, copying and member access. Polygons are grouped in blocks
 * by corner count, and PolyFormat tells which channels and per-polygon lists exist, so it has to
 * be right before lists are read or polygons added. ArchiveChunk sends the current chunk to
 * ArchiveMeshV2 and older ones to the legacy readers, which turn per-corner values into the same
 * stores. IsTopologyConsistent states the rules that join these lists; it runs after mesh chunks
 * and once more when loading ends, and MakeSafe strips a mesh that breaks them.
 */
#include "PlugModelMesh.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "MwMemberTable.h"
#include "MwNodBufferOwner.h"
#include "MwParam.h"
#include "MwParamNods.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugModelArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

constexpr u32 ChunkMesh = 0x09073014u;
// Version 0 ends after the per-polygon lists. Version 1 adds positions, materials, skin and
// morphs. Version 2 stores index lists per block and the shared corner stores, where the earlier
// versions had values per corner.
constexpr u32 MeshChunkVersion = 2;
// The word written before the material slots; never checked on reading.
constexpr u32 MaterialSlotsTag = 10;

// Channels 0-9: the polygon-format bit that makes each present (0: always or by
// the UV layer count).
constexpr u32 ChannelFlag[PlugMeshChannel_Count] = {0,
                                                    PlugMeshPoly_HasPosition1,
                                                    PlugMeshPoly_IsVertexNormal,
                                                    PlugMeshPoly_HasNormal1,
                                                    0,
                                                    0,
                                                    0,
                                                    PlugMeshPoly_IsVertexColor,
                                                    PlugMeshPoly_IsVertexTangent,
                                                    PlugMeshPoly_HasUvGroup};

// The channels of a stored block, in stored order.
constexpr u32 StoredBlockChannels[] = {PlugMeshChannel_Position, PlugMeshChannel_Normal,   PlugMeshChannel_Color,
                                       PlugMeshChannel_UvLayer0, PlugMeshChannel_UvLayer1, PlugMeshChannel_UvLayer2,
                                       PlugMeshChannel_Tangent};

// Per sprite flag bit, the list it keeps (the vertex list is always kept).
template <class F>
void VisitSpriteLists(CPlugModelMesh& mesh, F&& f)
{
    // The lists have different element types, so the callable must be generic. It is called for
    // every pair whether or not the bit is set; testing the bit is left to the caller.
    f(PlugMeshSprite_IsDiameter, mesh.SpriteDiameters);
    f(PlugMeshSprite_IsColor, mesh.SpriteColors);
    f(PlugMeshSprite_IsRotAngle, mesh.SpriteRotAngles);
    f(PlugMeshSprite_IsXYRatio, mesh.SpriteXYRatios);
    f(PlugMeshSprite_IsTextureAtlas, mesh.SpriteAtlasIndices);
    f(PlugMeshSprite_IsTextureSubId, mesh.SpriteTextureSubIds);
    f(PlugMeshSprite_IsMaterialIndex, mesh.SpriteMaterialIndices);
}

// Resizes a list to n, filling new entries with value.
template <class T>
void ResizeFilled(CFastBuffer<T>& list, u32 n, const T& value)
{
    // Taken before SetCount, since afterwards the first new entry could not be told. When the list
    // shrinks the loop does not run, and when growth fails nothing is written.
    const u32 old = list.Count;
    if (!list.SetCount(n))
        return;
    for (u32 i = old; i < n; i++)
        list.Items[i] = value;
}

// Empties one material slot's references (slots beyond the count keep no nod).
void ResetSlot(SPlugModelMeshMaterialSlot& slot)
{
    // Serves slots that leave the count as well as slots that come into it, so a slot starts empty
    // even when its storage was used before.
    slot.Id = CMwId();
    slot.MaterialUser.Set(nullptr);
    slot.Material.Set(nullptr);
}

void ResetMorph(SPlugModelMeshMorph& morph)
{
    // Like ResetSlot, used on both sides of a count change. The lists are freed, so a dropped
    // morph keeps no storage.
    morph.Id = CMwId();
    morph.MeshId = CMwId();
    morph.Vertices.Free();
    morph.Positions.Free();
}

} // namespace

CPlugModelMesh::CPlugModelMesh()
{
}

CPlugModelMesh::~CPlugModelMesh()
{
    // Gives back the nods of the material slots. Exts holds raw counted pointers and needs its own
    // release.
    SetMaterialCount(0);
    MwNodBuffer_ReleaseAll(Exts);
}

MW_DEFINE_CLASS(CPlugModelMesh, PlugClassId_ModelMesh, MwClass_Creatable);

// The rows marked for writing together make up a saved mesh; the others have reading cases that
// convert or drop their content. A new id needs a row here as well as a case in ArchiveChunk.
MW_DEFINE_CHUNKS(CPlugModelMesh,
    {0x09073000, MwChunk_ReadOnly},
    {0x09073001, MwChunk_ReadOnly},
    {0x09073002, MwChunk_ReadOnly},
    {0x09073003, MwChunk_ReadWrite},
    {0x09073004, MwChunk_ReadOnly},
    {0x09073005, MwChunk_ReadOnly},
    {0x09073006, MwChunk_ReadOnly},
    {0x09073007, MwChunk_ReadOnly},
    {0x09073008, MwChunk_ReadOnly},
    {0x09073009, MwChunk_ReadOnly},
    {0x0907300A, MwChunk_ReadOnly},
    {0x0907300B, MwChunk_ReadWrite},
    {0x0907300C, MwChunk_ReadWrite},
    {0x0907300D, MwChunk_ReadOnly},
    {0x0907300E, MwChunk_ReadOnly},
    {0x0907300F, MwChunk_ReadOnly},
    {0x09073010, MwChunk_ReadWrite},
    {0x09073011, MwChunk_ReadWrite},
    {0x09073012, MwChunk_ReadOnly},
    {0x09073013, MwChunk_ReadWrite},
    {0x09073014, MwChunk_ReadWrite});

void CPlugModelMesh::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x09073003:
            FramePositions.Archive(archive);
            break;
        case 0x0907300B:
        {
            const u32 spheres = PlugModelArchive_Count(archive, Spheres.Count, sizeof(SPlugModelMeshSphere));
            if (!archive->IsWriting)
                Spheres.SetCount(spheres);
            // The loop runs over the list, not over the count read, so it stays inside what
            // SetCount really made. Boxes below follow the same pattern.
            for (u32 i = 0; i < Spheres.Count; i++)
            {
                SPlugModelMeshSphere& s = Spheres[i];
                archive->DoReal(&s.Radius);
                archive->DoReal(&s.Centre.x);
                archive->DoReal(&s.Centre.y);
                archive->DoReal(&s.Centre.z);
                archive->DoNat32(&s.MaterialIndex);
            }
            const u32 boxes = PlugModelArchive_Count(archive, Boxes.Count, sizeof(SPlugModelMeshBox));
            if (!archive->IsWriting)
                Boxes.SetCount(boxes);
            for (u32 i = 0; i < Boxes.Count; i++)
            {
                SPlugModelMeshBox& b = Boxes[i];
                archive->DoReal(&b.Extents.x);
                archive->DoReal(&b.Extents.y);
                archive->DoReal(&b.Extents.z);
                b.Location.Archive(*archive);
                archive->DoNat32(&b.MaterialIndex);
            }
            break;
        }
        case 0x0907300C:
            PlugModelArchive_NodList(archive, Exts);
            break;
        case 0x09073010:
            // The older chunk 0x0907300D holds the same two lists without this word, and leaves
            // FlagsWord as it was.
            archive->DoData(&FlagsWord, 4);
            Lines.Archive(archive);
            LineRecords.Archive(archive);
            break;
        case 0x09073011:
        {
            // Byte lists are not compared with the vertex count here, since positions come in
            // another chunk that may follow. OnArchiveLoaded makes that comparison.
            const u32 count = PlugModelArchive_Count(archive, VertexAttributes.Count, 16);
            if (!archive->IsWriting)
                SetVertexAttributeCount(count);
            for (u32 i = 0; i < VertexAttributes.Count; i++)
            {
                SPlugModelMeshVertexAttribute& a = VertexAttributes[i];
                a.Id.Archive(archive);
                archive->DoNat32(&a.Kind);
                archive->DoNat32(&a.BytesPerVertex);
                a.Bytes.Archive(archive);
            }
            break;
        }
        // Both ids share one layout, with the format first and then the lists. The lists are in
        // the stream whatever the format bits say. The texture sub-identifiers come last because
        // only the newer id has them.
        case 0x09073013:
        case 0x09073009:
            archive->DoData(&SpriteFormat, sizeof(SpriteFormat));
            SpriteVertices.Archive(archive);
            SpriteDiameters.Archive(archive);
            SpriteColors.Archive(archive);
            SpriteRotAngles.Archive(archive);
            SpriteXYRatios.Archive(archive);
            SpriteAtlasIndices.Archive(archive);
            SpriteMaterialIndices.Archive(archive);
            if (chunkId == 0x09073013)
                PlugModelArchive_IdList(archive, SpriteTextureSubIds);
            break;
        case ChunkMesh:
            ArchiveMeshV2(archive, chunkId);
            break;
        case 0x0907300D:
            Lines.Archive(archive);
            LineRecords.Archive(archive);
            break;
        case 0x09073004:
        {
            // Read into a local that is then forgotten, only to move the stream past it.
            CMwId dropped;
            dropped.Archive(archive);
            break;
        }
        case 0x09073006:
        {
            // One word and four reals are consumed and dropped.
            u32 word = 0;
            f32 values[4] = {};
            archive->DoNat32(&word);
            for (f32& v : values)
                archive->DoReal(&v);
            break;
        }
        case 0x09073000:
            ReadOldestChunk(archive);
            break;
        case 0x09073001:
        case 0x09073002:
        case 0x09073005:
        case 0x09073007:
        case 0x09073008:
        case 0x0907300A:
        case 0x0907300E:
        case 0x0907300F:
        case 0x09073012:
            ReadLegacyChunk(archive, chunkId);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

// The current mesh chunk. Bits 6-8 (Position1, Normal1, UvGroup) have no room
// in it: a loaded mesh drops them.
void CPlugModelMesh::ArchiveMeshV2(CClassicArchive* archive, u32 chunkId)
{
    // On writing this sends the current version; on reading it takes the one in the file, and the
    // branches below go by it. When the version is refused, the mesh has not been touched yet.
    u32 version = MeshChunkVersion;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    const bool writing = archive->IsWriting != 0;
    if (!writing)
    {
        // The mesh may already hold content, and the reading below appends for older versions. The
        // polygons go first, then the stores their corners index. The flags of the three channels
        // without room are cleared with their stores, or HasChannel would ask for corner lists
        // that are never loaded.
        ClearPolygons();
        ClearCornerStores();
        for (u32 c : {PlugMeshChannel_Position1, PlugMeshChannel_Normal1, PlugMeshChannel_UvGroup})
            PlugModelMesh_VisitStore(*this, c, [](auto& store) { store.Free(); });
        PolyFormat.Flags &= ~(PlugMeshPoly_HasPosition1 | PlugMeshPoly_HasNormal1 | PlugMeshPoly_HasUvGroup);
    }
    // Format bits 0 to 5 travel as one byte each, of which only the lowest bit counts: a byte of 1
    // for bit 2 sets flag 4. They come before the lists because they decide which lists follow.
    for (u32 bit = 0; bit < 6; bit++)
    {
        u8 byte = (PolyFormat.Flags >> bit) & 1u;
        archive->DoNat8(&byte);
        if (!writing)
            PolyFormat.Flags = (PolyFormat.Flags & ~(1u << bit)) | (u32(byte & 1u) << bit);
    }
    u32 uvCount = PolyFormat.UvLayerCount;
    archive->DoNat32(&uvCount);
    if (!writing)
    {
        // Tested before the count is stored or used, since it is the bound of the loop over
        // UvLayerNames.
        if (uvCount > PlugMeshUvLayer_Max)
        {
            // More layers than a mesh has: the stream is not a mesh of this kind.
            ClassicArchive_OnReadFailure();
            return;
        }
        PolyFormat.UvLayerCount = uvCount;
    }
    for (u32 i = 0; i < uvCount; i++)
        PolyFormat.UvLayerNames[i].Archive(archive);
    const u32 blockCount = PlugModelArchive_Count(archive, Blocks.Count, 4);
    if (version >= 2)
    {
        // The blocks are created before the loop indexes them. A failed resize ends the reading
        // here.
        if (!writing && !Blocks.SetCount(blockCount))
            return;
        for (u32 b = 0; b < blockCount; b++)
        {
            SPlugModelMeshBlock& block = Blocks[b];
            archive->DoNat32(&block.CornerCount);
            // A slot may be a reused one that still has lists. The stream holds seven of the ten
            // channels, so the other three would keep old indices if they were not freed.
            for (u32 c = 0; c < PlugMeshChannel_Count; c++)
                if (!writing)
                    block.Channels[c].Free();
            // All seven lists are stored whatever the format says, so a reader finds the next
            // block without asking HasChannel.
            for (u32 c : StoredBlockChannels)
                block.Channels[c].Archive(archive);
        }
    }
    else if (!writing)
    {
        // Before version 2 a block carried values, not indices. ReadLegacyBlock adds one block per
        // call and appends its values to the stores cleared above.
        for (u32 b = 0; b < blockCount; b++)
            ReadLegacyBlock(archive, sizeof(SPlugModelMeshTangent));
    }
    Polygons.Archive(archive);
    // Present only under its flag, on both sides. The same goes for the smoothing groups, so the
    // flags loaded above steer the rest of the stream.
    if (PolyFormat.Flags & PlugMeshPoly_IsMaterialIndex)
        PolyMaterialIndices.Archive(archive);
    if (PolyFormat.Flags & PlugMeshPoly_IsSmoothingGroup)
        PolySmoothingGroups.Archive(archive);
    // Version 0 has nothing further, so the check has to run here as well as at the end.
    if (version < 1)
    {
        CheckLoadedTopology();
        return;
    }
    // The influence count takes 16 bits. The second word is written as 0 and ignored on reading.
    u16 words[2] = {VertexInfluenceCount, 0};
    archive->DoData(words, 4);
    VertexInfluenceCount = words[0];
    Positions.Archive(archive);
    // For version 1 the corner values already came with the blocks, so there are no stores to read
    // here.
    if (version >= 2)
    {
        Normals.Archive(archive);
        Colors.Archive(archive);
        for (CFastBuffer<GmVec2>& layer : TexCoords)
            layer.Archive(archive);
        Tangents.Archive(archive);
    }
    u32 tag = MaterialSlotsTag;
    archive->DoNat32(&tag);
    const u32 slots = PlugModelArchive_Count(archive, MaterialSlots.Count, 12);
    // Reading resets the slot count first, so that each nod is loaded into a slot that exists.
    if (!writing)
        SetMaterialCount(slots);
    for (u32 i = 0; i < MaterialSlots.Count; i++)
    {
        SPlugModelMeshMaterialSlot& slot = MaterialSlots[i];
        slot.Id.Archive(archive);
        archive->DoNodRef(slot.Material.Nod);
        archive->DoNodRef(slot.MaterialUser.Nod);
    }
    // A mesh without influences stores no skin at all, and the reader decides by the count loaded
    // above. The local list of placements is written empty and dropped on reading, but it has to
    // stay for the layout.
    if (VertexInfluenceCount != 0)
    {
        VertexJoints.Archive(archive);
        VertexWeights.Archive(archive);
        PlugModelArchive_IdList(archive, JointNames);
        CFastBuffer<GmIso4> dropped;
        dropped.Archive(archive);
    }
    const u32 morphs = PlugModelArchive_Count(archive, Morphs.Count, 16);
    if (!writing)
        SetMorphCount(morphs);
    // Vertices and target positions are read as separate lists; the check below refuses a morph
    // whose two counts differ.
    for (u32 i = 0; i < Morphs.Count; i++)
    {
        SPlugModelMeshMorph& morph = Morphs[i];
        morph.Id.Archive(archive);
        morph.MeshId.Archive(archive);
        morph.Vertices.Archive(archive);
        morph.Positions.Archive(archive);
    }
    if (!writing)
        CheckLoadedTopology();
}

// Legacy chunks: every corner of a stored block carries its own values, which
// are appended to the stores; the welds share them again later.

namespace
{

// The per-corner values of one stored list appended to a store; corner k's
// channel entry gets the new index (no value when the list is short).
template <class T>
void AppendCornerValues(CFastBuffer<T>& store, const T* values, u32 valueCount, u32 stride, CFastBuffer<u32>& channel,
                        u32 corners)
{
    // The channel always gets one entry per corner, also when values run out, so that it stays as
    // long as the position channel.
    channel.SetCount(corners);
    for (u32 k = 0; k < corners; k++)
    {
        // Stride serves interleaved values. With two layers, corner 3 of the first layer takes
        // values[6]. The product is formed in 64 bits so that it cannot wrap back below
        // valueCount.
        const u64 at = u64(k) * stride;
        // A value that is missing and one that could not be added end the same way, with
        // PlugMesh_NoValue, which the consistency check accepts.
        if (at < valueCount && store.Add(values[at]))
            channel.Items[k] = store.Count - 1;
        else
            channel.Items[k] = PlugMesh_NoValue;
    }
}

// A record with two joints has one weight, one with three has two and one with four has three: the
// last weight is not stored.
struct SOldSkin2
{
    u8 Joints[2];
    u8 Padding[2];
    f32 Weight;
};
struct SOldSkin3
{
    u8 Joints[3];
    u8 Padding;
    f32 Weights[2];
};
struct SOldSkin4
{
    u8 Joints[4];
    f32 Weights[3];
};
// The lists of these records are read as raw memory, so a changed field or padding would misread
// files. The sizes are fixed here at compile time.
static_assert(sizeof(SOldSkin2) == 8 && sizeof(SOldSkin3) == 12 && sizeof(SOldSkin4) == 16, "old skin records are raw");

// Has no third member, which the current tangent record does have; ReadLegacyBlock supplies 1 for
// it.
struct STangent24
{
    GmVec3 U;
    GmVec3 V;
};
static_assert(sizeof(STangent24) == 24, "old tangent records are stored raw");

// The forms in which older chunks stored materials. ByCopy has a leading word, a count and one nod
// per slot; Direct has an identifier before each nod; ByName is a plain nod list whose slots get
// made-up names. None means that the polygon part contains no materials.
enum : u32
{
    Materials_None = 0,
    Materials_ByCopy,
    Materials_ByName,
    Materials_Direct,
};

enum : u32
{
    Morphs_Positions = 0, // identifier, vertex indices, target positions
    Morphs_CountOnly,     // identifier, vertex indices, the number of positions
    Morphs_TwoIds,        // both identifiers, vertex indices, target positions
};

} // namespace

// Empties the stores the legacy readers append to, so that their indices start at 0. Position1,
// Normal1 and UvGroup values are not touched.
void CPlugModelMesh::ClearCornerStores()
{
    Normals.Clear();
    Colors.Clear();
    for (CFastBuffer<GmVec2>& layer : TexCoords)
        layer.Clear();
    Tangents.Clear();
}

// Reads one block whose corners carry their own values. The format flags, UV layer count and
// tangent size must be known first, since they tell which lists follow the positions.
void CPlugModelMesh::ReadLegacyBlock(CClassicArchive* archive, u32 tangentBytes)
{
    u32 cornerCount = 0;
    archive->ReadNat32(&cornerCount);
    CFastBuffer<u32> positions;
    positions.Archive(archive);
    SPlugModelMeshBlock* block = Blocks.AddSlot();
    if (!block)
        return;
    // The slot may have been used by an earlier block, so its lists are freed before the new ones
    // move in.
    for (CFastBuffer<u32>& channel : block->Channels)
        channel.Free();
    block->CornerCount = cornerCount;
    block->Channels[PlugMeshChannel_Position].MoveFrom(positions);
    // The position list sets the number of corners. The other lists are cut or filled up with
    // PlugMesh_NoValue to this length.
    const u32 corners = block->Channels[PlugMeshChannel_Position].Count;
    if (PolyFormat.Flags & PlugMeshPoly_IsVertexNormal)
    {
        CFastBuffer<GmVec3> normals;
        normals.Archive(archive);
        AppendCornerValues(Normals, normals.Items, normals.Count, 1, block->Channels[PlugMeshChannel_Normal], corners);
    }
    if (PolyFormat.Flags & PlugMeshPoly_IsVertexColor)
    {
        CFastBuffer<GmVec4> colors;
        colors.Archive(archive);
        AppendCornerValues(Colors, colors.Items, colors.Count, 1, block->Channels[PlugMeshChannel_Color], corners);
    }
    const u32 layers = PolyFormat.UvLayerCount;
    if (layers)
    {
        // One list holds the coordinates of all layers, corner by corner. With 2 layers, corner 1
        // has its coordinates at 2 and 3.
        CFastBuffer<GmVec2> coords;
        coords.Archive(archive);
        for (u32 i = 0; i < layers; i++)
        {
            // Starts layer i at its own element and steps by the layer count. When the list is
            // shorter than that, the offset stops at its end: with 1 coordinate, layer 2 gets
            // offset 1 and count 0, so its corners have no value.
            const u32 offset = coords.Count > i ? i : coords.Count;
            AppendCornerValues(TexCoords[i], coords.Items + offset, coords.Count - offset, layers,
                               block->Channels[PlugMeshChannel_UvLayer0 + i], corners);
        }
    }
    if (PolyFormat.Flags & PlugMeshPoly_IsVertexTangent)
    {
        CFastBuffer<u32>& channel = block->Channels[PlugMeshChannel_Tangent];
        // The size picks the record: 28 is the current one, 24 lacks the last member. With any
        // other size no tangent list is read, yet the channel is still filled to full length,
        // because the format bit makes it present.
        if (tangentBytes == 28)
        {
            CFastBuffer<SPlugModelMeshTangent> tangents;
            tangents.Archive(archive);
            AppendCornerValues(Tangents, tangents.Items, tangents.Count, 1, channel, corners);
        }
        else if (tangentBytes == 24)
        {
            CFastBuffer<STangent24> old;
            old.Archive(archive);
            CFastBuffer<SPlugModelMeshTangent> tangents;
            tangents.SetCount(old.Count);
            for (u32 i = 0; i < tangents.Count; i++)
                tangents.Items[i] = {old.Items[i].U, old.Items[i].V, 1u};
            AppendCornerValues(Tangents, tangents.Items, tangents.Count, 1, channel, corners);
        }
        else
            ResizeFilled(channel, corners, PlugMesh_NoValue);
    }
}

void CPlugModelMesh::ReadLegacyBlocks(CClassicArchive* archive, u32 tangentBytes)
{
    // Old polygons and stores must go together: the corners of one index the values of the other.
    ClearPolygons();
    ClearCornerStores();
    const u32 count = PlugModelArchive_Count(archive, 0, 8);
    for (u32 b = 0; b < count; b++)
        ReadLegacyBlock(archive, tangentBytes);
}

// Relies on VertexInfluenceCount, which the caller must have read already; 0 means that the stream
// has no skin part. The extra placement list is there only when the caller says so, and it is
// dropped.
void CPlugModelMesh::ReadLegacySkin(CClassicArchive* archive, bool withDroppedIsos)
{
    if (VertexInfluenceCount == 0)
        return;
    VertexJoints.Archive(archive);
    VertexWeights.Archive(archive);
    PlugModelArchive_IdList(archive, JointNames);
    if (withDroppedIsos)
    {
        CFastBuffer<GmIso4> dropped;
        dropped.Archive(archive);
    }
}

void CPlugModelMesh::ReadLegacyVertexPart(CClassicArchive* archive)
{
    Positions.Archive(archive);
    ReadLegacySkin(archive, false);
}

// Needs Positions to be loaded before it, because the form that kept only counts builds its
// targets from them.
void CPlugModelMesh::ReadLegacyMorphs(CClassicArchive* archive, u32 form)
{
    const u32 count = PlugModelArchive_Count(archive, 0, 12);
    SetMorphCount(count);
    for (u32 i = 0; i < Morphs.Count; i++)
    {
        SPlugModelMeshMorph& morph = Morphs[i];
        morph.Id.Archive(archive);
        if (form == Morphs_TwoIds)
            morph.MeshId.Archive(archive);
        morph.Vertices.Archive(archive);
        if (form != Morphs_CountOnly)
        {
            morph.Positions.Archive(archive);
            continue;
        }
        // Only the number of positions was kept: the target starts at the rest
        // position of each of its vertices, so that it moves nothing.
        u32 stored = 0;
        // Read to get past it. The target list takes its length from the vertex list instead,
        // since both must have the same count.
        archive->ReadNat32(&stored);
        morph.Positions.SetCount(morph.Vertices.Count);
        for (u32 k = 0; k < morph.Vertices.Count; k++)
        {
            // An index beyond the positions gets the origin here to avoid reading outside the
            // list; the consistency check later refuses such a morph.
            const u32 v = morph.Vertices.Items[k];
            morph.Positions.Items[k] = v < Positions.Count ? Positions.Items[v] : GmVec3{0.f, 0.f, 0.f};
        }
    }
}

void CPlugModelMesh::ReadLegacyMaterials(CClassicArchive* archive, u32 form)
{
    if (form == Materials_ByName)
    {
        // Holds the references of the loaded list while the slots are filled, and ends with this
        // branch.
        CMwNodBufferOwner owner;
        const CFastBuffer<CMwNod*>& nods = owner.Nods;
        PlugModelArchive_NodList(archive, owner.Nods);
        SetMaterialCount(nods.Count);
        for (u32 i = 0; i < nods.Count; i++)
        {
            // Wide enough for any index: 8 letters, at most 10 digits and the closing zero make 19
            // characters.
            char name[24];
            std::snprintf(name, sizeof(name), "Material%u", i);
            MaterialSlots[i].Id.SetFromName(name);
            SetMaterial(i, nods.Items[i]);
        }
        return;
    }
    // The two remaining forms share this layout: a word that is dropped, a count, then the slots.
    // They differ only in the identifier before each nod.
    u32 dropped = 0;
    archive->ReadNat32(&dropped);
    const u32 count = PlugModelArchive_Count(archive, 0, 4);
    SetMaterialCount(count);
    for (u32 i = 0; i < MaterialSlots.Count; i++)
    {
        if (form == Materials_Direct)
            MaterialSlots[i].Id.Archive(archive);
        // The oldest files kept a material of their own per slot; the slot now
        // holds the loaded material itself.
        archive->DoNodRef(MaterialSlots[i].Material.Nod);
    }
}

// Material data sits between the material indices and the smoothing groups in these chunks, and
// only when the material flag is set. Chunks that store materials elsewhere pass Materials_None.
void CPlugModelMesh::ReadLegacyPolygonPart(CClassicArchive* archive, u32 materialForm)
{
    Polygons.Archive(archive);
    if (PolyFormat.Flags & PlugMeshPoly_IsMaterialIndex)
    {
        PolyMaterialIndices.Archive(archive);
        if (materialForm != Materials_None)
            ReadLegacyMaterials(archive, materialForm);
    }
    if (PolyFormat.Flags & PlugMeshPoly_IsSmoothingGroup)
        PolySmoothingGroups.Archive(archive);
}

void CPlugModelMesh::ReadLegacyChunk(CClassicArchive* archive, u32 chunkId)
{
    // Three header forms. Ids up to 0x09073008 have a leading word that is dropped; those and
    // 0x0907300A have three words and the influence count; 0x0907300F and 0x09073012 have the
    // three words alone. 0x0907300E has none of this and reads its influence count in its own
    // case.
    const bool headerA = chunkId <= 0x09073008;
    const bool headerB = headerA || chunkId == 0x0907300A;
    const bool headerC = chunkId == 0x0907300F || chunkId == 0x09073012;
    if (headerA)
    {
        u32 dropped = 0;
        archive->ReadNat32(&dropped);
    }
    if (headerB || headerC)
    {
        u32 words[3] = {};
        for (u32& w : words)
            archive->ReadNat32(&w);
        // The first word gives format bits 0 to 3, the third the bits from 4 on. With words 3 and
        // 1 the result has bits 0, 1 and 4 set, which is 0x13. The later header also takes bit 5,
        // double side, from the third word, while the earlier one leaves that bit as it was.
        PolyFormat.Flags = (PolyFormat.Flags & ~0x1Fu) | (words[0] & 0xFu);
        if (headerB)
            PolyFormat.Flags |= (words[2] & 1u) << 4;
        else
            PolyFormat.Flags = (PolyFormat.Flags & ~0x30u) | ((words[2] & 3u) << 4);
        // Refused before the count is stored: it bounds the loops over TexCoords and the UV
        // channels.
        if (words[1] > PlugMeshUvLayer_Max)
        {
            ClassicArchive_OnReadFailure();
            return;
        }
        PolyFormat.UvLayerCount = words[1];
        // These chunks carry no layer names, so names from earlier content must not stay attached
        // to the new layers.
        for (CMwId& name : PolyFormat.UvLayerNames)
            name = CMwId();
        if (headerB)
        {
            // Only the first of the two 16-bit words is used. It has to be known before the skin
            // part is read.
            u16 skin[2] = {};
            archive->ReadData(skin, 4, false);
            VertexInfluenceCount = skin[0];
        }
    }
    switch (chunkId)
    {
        case 0x09073001:
        case 0x09073002:
        {
            ReadLegacyVertexPart(archive);
            // A list of identifiers, each with a list of four-part vectors, is read and dropped;
            // the blocks follow directly after it.
            const u32 keyed = PlugModelArchive_Count(archive, 0, 8);
            for (u32 i = 0; i < keyed; i++)
            {
                CMwId key;
                key.Archive(archive);
                CFastBuffer<GmVec4> items;
                items.Archive(archive);
            }
            // These chunks have no tangents, hence the size 0.
            ReadLegacyBlocks(archive, 0);
            ReadLegacyPolygonPart(archive, chunkId == 0x09073001 ? Materials_ByCopy : Materials_ByName);
            break;
        }
        case 0x09073005:
        case 0x09073007:
        case 0x09073008:
            ReadLegacyVertexPart(archive);
            // The last of the three ids kept only the number of target positions; it also stores
            // its materials with identifiers.
            ReadLegacyMorphs(archive, chunkId == 0x09073008 ? Morphs_CountOnly : Morphs_Positions);
            ReadLegacyBlocks(archive, chunkId == 0x09073005 ? 0 : 24);
            ReadLegacyPolygonPart(archive, chunkId == 0x09073008 ? Materials_Direct : Materials_ByName);
            break;
        // Holds the same parts in another order: materials come right after the positions, so the
        // polygon part is told to expect none.
        case 0x0907300A:
            Positions.Archive(archive);
            ReadLegacyMaterials(archive, Materials_Direct);
            ReadLegacySkin(archive, false);
            ReadLegacyMorphs(archive, Morphs_Positions);
            ReadLegacyBlocks(archive, 24);
            ReadLegacyPolygonPart(archive, Materials_None);
            break;
        case 0x0907300E:
        {
            // This chunk holds the vertex side only: positions, materials, skin and morphs. It
            // returns without the topology check, because the polygons come in a chunk of their
            // own; OnArchiveLoaded looks at the whole.
            u16 skin[2] = {};
            archive->ReadData(skin, 4, false);
            VertexInfluenceCount = skin[0];
            Positions.Archive(archive);
            ReadLegacyMaterials(archive, Materials_Direct);
            ReadLegacySkin(archive, true);
            ReadLegacyMorphs(archive, Morphs_TwoIds);
            return;
        }
        case 0x0907300F:
        case 0x09073012:
            // The two ids differ in the tangent record, 24 bytes in the older and 28 in the newer.
            ReadLegacyBlocks(archive, chunkId == 0x0907300F ? 24 : 28);
            ReadLegacyPolygonPart(archive, Materials_None);
            break;
        default:
            return;
    }
    // Reached by the cases that loaded polygons; the others have returned.
    CheckLoadedTopology();
}

// The oldest form: polygons listed one by one with a normal, a colour and a
// texture coordinate per corner, and up to four joints per vertex packed in
// fixed records.
void CPlugModelMesh::ReadOldestChunk(CClassicArchive* archive)
{
    ClearPolygons();
    ClearCornerStores();
    // This form always has a material per polygon and a normal and colour per corner, so the flags
    // are forced before AddPolygon, which sizes its lists by them. It has no smoothing groups.
    PolyFormat.Flags = (PolyFormat.Flags | PlugMeshPoly_IsMaterialIndex | PlugMeshPoly_IsVertexNormal |
                        PlugMeshPoly_IsVertexColor) &
                       ~PlugMeshPoly_IsSmoothingGroup;
    PolyFormat.UvLayerCount = 1;
    // With a count of 0, SetVertexCount sizes no skin lists, and SetVertexInfluenceCount below is
    // able to act: it does nothing once a count is set.
    VertexInfluenceCount = 0;
    VertexJoints.Clear();
    VertexWeights.Clear();

    const u32 vertexCount = PlugModelArchive_Count(archive, 0, 12);
    if (!SetVertexCount(vertexCount))
        return;
    for (u32 v = 0; v < vertexCount; v++)
    {
        archive->ReadReal(&Positions[v].x);
        archive->ReadReal(&Positions[v].y);
        archive->ReadReal(&Positions[v].z);
    }
    u32 dropped = 0;
    u32 jointsPerVertex = 0;
    archive->ReadNat32(&dropped);
    archive->ReadNat32(&jointsPerVertex);
    CFastBuffer<u8> joints1;
    CFastBuffer<SOldSkin2> skin2;
    CFastBuffer<SOldSkin3> skin3;
    CFastBuffer<SOldSkin4> skin4;
    // All four lists are in the stream whatever the joint count says, so all are read, and only
    // the one that matches is used.
    joints1.Archive(archive);
    skin2.Archive(archive);
    skin3.Archive(archive);
    skin4.Archive(archive);
    // Up to four joints per vertex had a record form; other counts keep no
    // skin (a larger count is not one this form could hold).
    if (jointsPerVertex >= 1 && jointsPerVertex <= 4)
    {
        // Sizes the joint and weight lists and fills them with zero, so a vertex without a record
        // keeps joint 0 and weight 0.
        SetVertexInfluenceCount(jointsPerVertex);
        for (u32 v = 0; v < vertexCount; v++)
        {
            const u8* joints = nullptr;
            const f32* weights = nullptr;
            if (jointsPerVertex == 1 && v < joints1.Count)
                joints = &joints1.Items[v];
            else if (jointsPerVertex == 2 && v < skin2.Count)
                joints = skin2.Items[v].Joints, weights = &skin2.Items[v].Weight;
            else if (jointsPerVertex == 3 && v < skin3.Count)
                joints = skin3.Items[v].Joints, weights = skin3.Items[v].Weights;
            else if (jointsPerVertex == 4 && v < skin4.Count)
                joints = skin4.Items[v].Joints, weights = skin4.Items[v].Weights;
            // The record list may be shorter than the vertex list; such vertices are skipped and
            // the others still get their skin.
            if (!joints)
                continue;
            for (u32 k = 0; k < jointsPerVertex; k++)
                SetVertexJoint(v, k, joints[k]);
            // There is one weight fewer than joints. A single joint has no weight list, so the
            // null pointer keeps the loop from running.
            for (u32 k = 0; weights && k + 1 < jointsPerVertex; k++)
                SetVertexWeight(v, k, weights[k]);
        }
    }
    PlugModelArchive_IdList(archive, JointNames);

    const u32 polygonCount = PlugModelArchive_Count(archive, 0, 12);
    for (u32 p = 0; p < polygonCount; p++)
    {
        u32 corners = 0;
        // The position index takes 4 bytes, the normal 12 and the colour 16, which leaves 4 for
        // the coordinate list even when it is empty. The product is made in 64 bits so that a huge
        // count cannot wrap to a small one. Text archives are not held to this size.
        archive->ReadNat32(&corners);
        // Each corner takes at least 36 bytes: a longer count is corrupt.
        if (!archive->IsText && !archive->CheckSizeRead(u64(corners) * 36))
            break;
        const u32 poly = AddPolygon(corners);
        u32* position = GetPolygonCorners(poly, PlugMeshChannel_Position);
        for (u32 k = 0; k < corners; k++)
        {
            archive->ReadNat32(&position[k]);
            GmVec3 normal = {};
            GmVec4 color = {};
            archive->ReadReal(&normal.x);
            archive->ReadReal(&normal.y);
            archive->ReadReal(&normal.z);
            archive->ReadReal(&color.x);
            archive->ReadReal(&color.y);
            archive->ReadReal(&color.z);
            archive->ReadReal(&color.w);
            // A corner has a whole list of coordinates, of which the first is kept, as the mesh is
            // set to one UV layer.
            CFastBuffer<GmVec2> coords;
            coords.Archive(archive);
            // Lists are re-fetched: the stores may have moved the block.
            Normals.Add(normal);
            GetPolygonCorners(poly, PlugMeshChannel_Normal)[k] = Normals.Count - 1;
            Colors.Add(color);
            GetPolygonCorners(poly, PlugMeshChannel_Color)[k] = Colors.Count - 1;
            // A corner without a coordinate gets one of its own at the origin.
            TexCoords[0].Add(coords.Count ? coords.Items[0] : GmVec2{0.f, 0.f});
            GetPolygonCorners(poly, PlugMeshChannel_UvLayer0)[k] = TexCoords[0].Count - 1;
            position = GetPolygonCorners(poly, PlugMeshChannel_Position);
        }
        // The polygon's material follows its corners. AddPolygon already made the entry, so it is
        // overwritten and not added.
        u32 material = 0;
        archive->ReadNat32(&material);
        archive->ReadNat32(&dropped);
        PolyMaterialIndices[poly] = material;
    }
    ReadLegacyMaterials(archive, Materials_ByCopy);
    CheckLoadedTopology();
}

// The rules that join the lists, tested without changing anything. Code that walks corners uses
// their indices directly, so a new list with a count tied to vertices or polygons belongs in here
// too.
bool CPlugModelMesh::IsTopologyConsistent() const
{
    const u32 polys = Polygons.Count;
    if ((PolyFormat.Flags & PlugMeshPoly_IsMaterialIndex) && PolyMaterialIndices.Count != polys)
        return false;
    if ((PolyFormat.Flags & PlugMeshPoly_IsSmoothingGroup) && PolySmoothingGroups.Count != polys)
        return false;
    if (PolyFormat.UvLayerCount > PlugMeshUvLayer_Max)
        return false;
    u32 counted = 0;
    for (u32 b = 0; b < Blocks.Count; b++)
    {
        const SPlugModelMeshBlock& block = Blocks[b];
        const u32 corners = block.Channels[0].Count;
        // The corners of a block must make whole polygons: 7 corners in a triangle block fail,
        // since 7 % 3 is 1. A block of corner count 0 has to be empty, and testing that first
        // avoids a division by zero.
        if (block.CornerCount == 0 ? corners != 0 : corners % block.CornerCount != 0)
            return false;
        counted += block.GetPolygonCount();
        for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        {
            const CFastBuffer<u32>& channel = block.Channels[c];
            if (!HasChannel(c))
                continue;
            // Each present channel must be as long as the position channel, because one corner
            // number is used for all of them. Channels the format does not name are not looked at.
            if (channel.Count != corners)
                return false;
            // A corner either has no value or an index below the count of its store.
            const u32 values = GetChannelValueCount(c);
            for (u32 k = 0; k < corners; k++)
                if (channel.Items[k] != PlugMesh_NoValue && channel.Items[k] >= values)
                    return false;
        }
    }
    // The blocks together must hold as many polygons as the list has; each entry must then name an
    // existing block and a polygon inside it.
    if (counted != polys)
        return false;
    for (u32 p = 0; p < polys; p++)
    {
        const SPlugModelMeshPolygon& poly = Polygons[p];
        if (poly.Block >= Blocks.Count || poly.Index >= Blocks[poly.Block].GetPolygonCount())
            return false;
    }
    // The products are 64-bit, so a large vertex count cannot wrap round to a matching number.
    if (VertexJoints.Count != u64(Positions.Count) * VertexInfluenceCount ||
        VertexWeights.Count != u64(Positions.Count) * GetWeightsPerVertex())
        return false;
    for (const SPlugModelMeshVertexAttribute& attribute : VertexAttributes)
        if (attribute.Bytes.Count != u64(Positions.Count) * attribute.BytesPerVertex)
            return false;
    for (const SPlugModelMeshMorph& morph : Morphs)
    {
        // Targets and vertices are read in pairs, and each vertex number must exist.
        if (morph.Positions.Count != morph.Vertices.Count)
            return false;
        for (u32 v : morph.Vertices)
            if (v >= Positions.Count)
                return false;
    }
    return true;
}

void CPlugModelMesh::CheckLoadedTopology()
{
    if (IsTopologyConsistent())
        return;
    ClassicLog_LogLinef("[CrashInfo] CPlugModelMesh: polygons, blocks or values that do not fit together");
    // The mesh is stripped before the failure is reported, so it already fits together if the
    // report ends the load.
    MakeSafe();
    ClassicArchive_OnReadFailure();
}

void CPlugModelMesh::MakeSafe()
{
    // Keeps the positions and drops what refers to them: polygons with their blocks, skin and
    // morphs. With an influence count of 0, empty joint and weight lists are the right length
    // again.
    ClearPolygons();
    VertexInfluenceCount = 0;
    VertexJoints.Clear();
    VertexWeights.Clear();
    SetMorphCount(0);
    for (SPlugModelMeshVertexAttribute& attribute : VertexAttributes)
    {
        // An attribute keeps its identifier and size per vertex, but its bytes are remade as zeros
        // at the length the vertices ask for: 10 vertices of 4 bytes give 40.
        attribute.Bytes.SetCount(Positions.Count * attribute.BytesPerVertex);
        attribute.Bytes.Fill(0);
    }
    if (PolyFormat.UvLayerCount > PlugMeshUvLayer_Max)
        PolyFormat.UvLayerCount = PlugMeshUvLayer_Max;
}

// Chunks may come in any order in a damaged file: what was read in the end
// must still fit together before any tool walks it.
void CPlugModelMesh::OnArchiveLoaded()
{
    // The last look, after the chunks are in. Unlike CheckLoadedTopology it reports no read
    // failure; it logs and leaves the mesh stripped.
    if (IsTopologyConsistent())
        return;
    ClassicLog_LogLinef("[CrashInfo] CPlugModelMesh: polygons, blocks or values that do not fit together");
    MakeSafe();
}

// Vertices and skinning.

bool CPlugModelMesh::SetVertexCount(u32 n)
{
    // Every store grows, or none: a shrink cannot fail, so a failed growth
    // gives the others back their count.
    const u32 old = Positions.Count;
    // Formed in 64 bits so that overflow shows: 0x40000000 vertices with 4 joints make
    // 0x100000000, which is refused, where 32 bits would give 0.
    const u64 joints = u64(n) * VertexInfluenceCount, weights = u64(n) * GetWeightsPerVertex();
    // The chain stops at the first store that cannot grow, and the ones after it keep their old
    // count.
    bool grown = joints <= 0xFFFFFFFFu && weights <= 0xFFFFFFFFu && Positions.SetCount(n) &&
                 VertexJoints.SetCount(u32(joints)) && VertexWeights.SetCount(u32(weights));
    for (SPlugModelMeshVertexAttribute& attribute : VertexAttributes)
        grown = grown && u64(n) * attribute.BytesPerVertex <= 0xFFFFFFFFu &&
                attribute.Bytes.SetCount(n * attribute.BytesPerVertex);
    if (grown)
        return true;
    // Restores all stores alike. For those that never grew, this sets the count they already have.
    Positions.SetCount(old);
    VertexJoints.SetCount(old * u32(VertexInfluenceCount));
    VertexWeights.SetCount(old * GetWeightsPerVertex());
    for (SPlugModelMeshVertexAttribute& attribute : VertexAttributes)
        attribute.Bytes.SetCount(old * attribute.BytesPerVertex);
    return false;
}

u32 CPlugModelMesh::AddVertex()
{
    // The old count is the index of the new vertex. Skin and attribute lists grow with it through
    // SetVertexCount.
    const u32 v = Positions.Count;
    return SetVertexCount(v + 1) ? v : PlugMesh_NoValue;
}

void CPlugModelMesh::SetVertexInfluenceCount(u32 n)
{
    // Works once: a mesh that already has influences ignores the call, as it does 0 and a count
    // beyond 16 bits.
    if (VertexInfluenceCount != 0 || n == 0 || n > 0xFFFFu)
        return;
    VertexInfluenceCount = u16(n);
    // A vertex has n joints but n - 1 weights: 100 vertices with 4 influences have 400 joints and
    // 300 weights. Both start at zero.
    VertexJoints.SetCount(Positions.Count * n);
    VertexJoints.Fill(0);
    VertexWeights.SetCount(Positions.Count * (n - 1));
    VertexWeights.Fill(0.f);
}

void CPlugModelMesh::SetInfluenceCount(u32 n)
{
    // Existing names are wiped as well, so set the count before naming any joint.
    JointNames.SetCount(n);
    JointNames.Fill(CMwId());
}

void CPlugModelMesh::SetVertexAttributeCount(u32 n)
{
    // Entries about to leave are replaced by empty ones while still in reach, which lets go of
    // their byte lists. Entries that come in are emptied after the resize for the same reason.
    for (u32 i = n; i < VertexAttributes.Count; i++)
        VertexAttributes[i] = SPlugModelMeshVertexAttribute();
    const u32 old = VertexAttributes.Count;
    VertexAttributes.SetCount(n);
    for (u32 i = old; i < n; i++)
        VertexAttributes[i] = SPlugModelMeshVertexAttribute();
}

// Polygons.

u32 CPlugModelMesh::FindOrAddBlock(u32 cornerCount)
{
    // Polygons with the same number of corners share a block, and the first match is taken.
    for (u32 b = 0; b < Blocks.Count; b++)
        if (Blocks[b].CornerCount == cornerCount)
            return b;
    SPlugModelMeshBlock* block = Blocks.AddSlot();
    if (!block)
        return PlugMesh_NoValue;
    // A reused slot still holds what a cleared block had.
    for (CFastBuffer<u32>& channel : block->Channels)
        channel.Free();
    block->CornerCount = cornerCount;
    return Blocks.Count - 1;
}

u32 CPlugModelMesh::AddPolygon(u32 cornerCount)
{
    const u32 b = FindOrAddBlock(cornerCount);
    SPlugModelMeshPolygon* poly = Polygons.AddSlot();
    if (b == PlugMesh_NoValue || !poly)
        return PlugMesh_NoValue;
    if (PolyFormat.Flags & PlugMeshPoly_IsSmoothingGroup)
        PolySmoothingGroups.Add(0);
    if (PolyFormat.Flags & PlugMeshPoly_IsMaterialIndex)
        PolyMaterialIndices.Add(0);
    SPlugModelMeshBlock& block = Blocks[b];
    poly->Block = b;
    // The polygon's place in its block, worked out before the channels grow. A triangle block with
    // 9 corners holds polygons 0 to 2, so the new one gets index 3.
    poly->Index = cornerCount ? block.Channels[0].Count / cornerCount : 0;
    // Every present channel grows by the same number of entries. They are given no value here: the
    // caller fills them, as ReadOldestChunk does through GetPolygonCorners.
    for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        if (HasChannel(c))
            block.Channels[c].SetCount(block.Channels[c].Count + cornerCount);
    return Polygons.Count - 1;
}

void CPlugModelMesh::ReservePolygons(u32 count, u32 cornerCount)
{
    // Only makes room; no count changes and no block is created. A total beyond 32 bits is left
    // alone, and the polygons can still be added one by one.
    const u64 polygons = u64(Polygons.Count) + count;
    if (polygons > 0xFFFFFFFFu)
        return;
    Polygons.Reserve(u32(polygons));
    if (PolyFormat.Flags & PlugMeshPoly_IsSmoothingGroup)
        PolySmoothingGroups.Reserve(u32(polygons));
    if (PolyFormat.Flags & PlugMeshPoly_IsMaterialIndex)
        PolyMaterialIndices.Reserve(u32(polygons));
    for (SPlugModelMeshBlock& block : Blocks)
    {
        // Without a block of this corner count, only the per-polygon lists get room.
        if (block.CornerCount != cornerCount)
            continue;
        const u64 corners = u64(block.Channels[0].Count) + u64(count) * cornerCount;
        if (corners > 0xFFFFFFFFu)
            return;
        for (u32 c = 0; c < PlugMeshChannel_Count; c++)
            if (HasChannel(c))
                block.Channels[c].Reserve(u32(corners));
    }
}

u32 CPlugModelMesh::AddPolygons(u32 count, u32 cornerCount)
{
    // Nothing to add: answers the index the next polygon would take and creates no block.
    if (!count)
        return Polygons.Count;
    const u64 polygons = u64(Polygons.Count) + count;
    if (polygons > 0xFFFFFFFFu)
        return PlugMesh_NoValue;
    const u32 b = FindOrAddBlock(cornerCount);
    if (b == PlugMesh_NoValue)
        return PlugMesh_NoValue;
    SPlugModelMeshBlock& block = Blocks[b];
    // Both totals, polygons and corners, are tested in 64 bits before anything is reserved.
    const u64 corners = u64(block.Channels[0].Count) + u64(count) * cornerCount;
    if (corners > 0xFFFFFFFFu)
        return PlugMesh_NoValue;
    // Every list grows before any is counted, so that a failure adds nothing.
    const bool smoothing = (PolyFormat.Flags & PlugMeshPoly_IsSmoothingGroup) != 0;
    const bool material = (PolyFormat.Flags & PlugMeshPoly_IsMaterialIndex) != 0;
    bool room = Polygons.Reserve(u32(polygons)) && (!smoothing || PolySmoothingGroups.Reserve(u32(polygons))) &&
                (!material || PolyMaterialIndices.Reserve(u32(polygons)));
    // Stops at the first channel that gets no room. Reserving leaves the counts as they are, so
    // giving up here leaves the lists unchanged in length.
    for (u32 c = 0; c < PlugMeshChannel_Count && room; c++)
        room = !HasChannel(c) || block.Channels[c].Reserve(u32(corners));
    if (!room)
        return PlugMesh_NoValue;
    const u32 first = Polygons.Count;
    // Must be read before the channel counts are raised below. A quad block with 8 corners gives
    // 2, so three new quads get the indices 2, 3 and 4.
    const u32 firstIndex = cornerCount ? block.Channels[0].Count / cornerCount : 0;
    // Written into reserved space beyond the current count, and counted only afterwards. Polygons
    // without corners all get index 0.
    for (u32 i = 0; i < count; i++)
        Polygons.Items[first + i] = {b, cornerCount ? firstIndex + i : 0};
    Polygons.SetCountRaw(u32(polygons));
    // Gives the new polygons material and smoothing group 0, as AddPolygon does one at a time.
    const auto addZeros = [polygons](CFastBuffer<u32>& perPolygon) {
        std::fill(perPolygon.Items + perPolygon.Count, perPolygon.Items + polygons, 0u);
        perPolygon.SetCountRaw(u32(polygons));
    };
    if (smoothing)
        addZeros(PolySmoothingGroups);
    if (material)
        addZeros(PolyMaterialIndices);
    // Corner entries are only counted, not written; the caller must fill every one before the mesh
    // is used.
    for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        if (HasChannel(c))
            block.Channels[c].SetCountRaw(u32(corners));
    return first;
}

u32 CPlugModelMesh::GetPolygonCountByCornerCount(u32 n) const
{
    // Answered before the search, since a block without corners would lead to a division by zero.
    if (n == 0)
        return 0;
    for (const SPlugModelMeshBlock& block : Blocks)
        if (block.CornerCount == n)
            return block.Channels[0].Count / n;
    return 0;
}

void CPlugModelMesh::ClearPolygons()
{
    Polygons.Clear();
    PolyMaterialIndices.Clear();
    PolySmoothingGroups.Clear();
    // Cleared blocks stay in the buffer as slots for later use. Their lists and corner count are
    // emptied first, because the loop cannot reach them once Blocks is cleared.
    for (SPlugModelMeshBlock& block : Blocks)
    {
        for (CFastBuffer<u32>& channel : block.Channels)
            channel.Clear();
        block.CornerCount = 0;
    }
    Blocks.Clear();
}

// Channels and format.

bool CPlugModelMesh::HasChannel(u32 channel) const
{
    // Positions come first because their entry in ChannelFlag is 0 and would read as absent. The
    // bound is tested before the table is indexed, and UV layers go by count: with 2 layers, the
    // first two channels are present.
    if (channel == PlugMeshChannel_Position)
        return true;
    if (channel >= PlugMeshChannel_Count)
        return false;
    if (channel >= PlugMeshChannel_UvLayer0 && channel <= PlugMeshChannel_UvLayer2)
        return channel - PlugMeshChannel_UvLayer0 < PolyFormat.UvLayerCount;
    return (PolyFormat.Flags & ChannelFlag[channel]) != 0;
}

void CPlugModelMesh::SetChannelPresent(u32 channel, bool present)
{
    // A channel already in the wanted state is left alone, so asking again does not wipe its
    // corners. Positions cannot be removed.
    if (channel == PlugMeshChannel_Position || channel >= PlugMeshChannel_Count || HasChannel(channel) == present)
        return;
    // UV layers have no flag. Their presence is the layer count, which SetUvLayerCount changes
    // itself.
    if (ChannelFlag[channel])
    {
        if (present)
            PolyFormat.Flags |= ChannelFlag[channel];
        else
            PolyFormat.Flags &= ~ChannelFlag[channel];
    }
    for (SPlugModelMeshBlock& block : Blocks)
    {
        CFastBuffer<u32>& list = block.Channels[channel];
        if (!present)
        {
            list.Clear();
            continue;
        }
        const CFastBuffer<u32>& positions = block.Channels[PlugMeshChannel_Position];
        // Colour corners begin with the same indices as the positions, so corners at one vertex
        // share a colour. The channels that are not copied start with no value.
        if (channel == PlugMeshChannel_Position1 || channel == PlugMeshChannel_Color)
            list.Copy(positions);
        else
        {
            list.SetCount(positions.Count);
            list.Fill(PlugMesh_NoValue);
        }
    }
    if (channel == PlugMeshChannel_Color)
    {
        // Each corner starts with the colour of its position: white.
        Colors.SetCount(present ? Positions.Count : 0);
        // One white colour per vertex matches the copied position indices. When the channel is
        // removed the store is empty and this writes nothing.
        Colors.Fill(GmVec4{1.f, 1.f, 1.f, 1.f});
    }
}

void CPlugModelMesh::SetUvLayerCount(u32 n)
{
    if (n > PlugMeshUvLayer_Max || n == PolyFormat.UvLayerCount)
        return;
    // Lowering empties the dropped layers' corners while the old count still
    // makes them present.
    for (u32 i = PolyFormat.UvLayerCount; i > n; i--)
        SetChannelPresent(PlugMeshChannel_UvLayer0 + i - 1, false);
    PolyFormat.UvLayerCount = n;
}

void CPlugModelMesh::SetPolyFormat(const CPlugModelMeshPolyFormat& format)
{
    // Goes through the setters so that the corner lists of the blocks follow the format; Assign
    // copies the format alone. The per-polygon flags and double side are not taken over.
    SetChannelPresent(PlugMeshChannel_Normal, (format.Flags & PlugMeshPoly_IsVertexNormal) != 0);
    SetChannelPresent(PlugMeshChannel_Color, (format.Flags & PlugMeshPoly_IsVertexColor) != 0);
    SetChannelPresent(PlugMeshChannel_Tangent, (format.Flags & PlugMeshPoly_IsVertexTangent) != 0);
    SetUvLayerCount(format.UvLayerCount);
    // All four names are copied, used or not.
    for (u32 i = 0; i < 4; i++)
        PolyFormat.UvLayerNames[i] = format.UvLayerNames[i];
}

// Sources count from 1 and 0 means an empty layer. With sources 2 and 0, layer 0 gets what layer 1
// had and layer 1 gets no values.
void CPlugModelMesh::RemapUvLayers(const u32* sources, u32 count)
{
    if (count > PlugMeshUvLayer_Max)
        count = PlugMeshUvLayer_Max;
    CMwId names[PlugMeshUvLayer_Max];
    // The old layers are moved aside first. Layers may be swapped or used twice, and writing in
    // place would overwrite a source before it is read.
    CFastBuffer<GmVec2> stores[PlugMeshUvLayer_Max];
    const u32 oldCount = PolyFormat.UvLayerCount;
    for (u32 i = 0; i < oldCount; i++)
    {
        names[i] = PolyFormat.UvLayerNames[i];
        stores[i].MoveFrom(TexCoords[i]);
    }
    CFastBuffer<u32> corners[PlugMeshUvLayer_Max];
    for (SPlugModelMeshBlock& block : Blocks)
    {
        for (u32 i = 0; i < oldCount; i++)
            corners[i].MoveFrom(block.Channels[PlugMeshChannel_UvLayer0 + i]);
        for (u32 i = 0; i < count; i++)
        {
            // A source of 0 wraps to 0xFFFFFFFF, so the single test against oldCount covers both
            // an empty layer and one that does not exist.
            const u32 from = sources[i] - 1;
            CFastBuffer<u32>& to = block.Channels[PlugMeshChannel_UvLayer0 + i];
            // Copied and not moved, since another new layer may name the same source.
            if (from < oldCount)
                to.Copy(corners[from]);
            else
            {
                // A layer the mesh does not have: its corners have no value.
                to.SetCount(block.Channels[0].Count);
                to.Fill(PlugMesh_NoValue);
            }
        }
    }
    for (u32 i = 0; i < count; i++)
    {
        const u32 from = sources[i] - 1;
        PolyFormat.UvLayerNames[i] = from < oldCount ? names[from] : CMwId();
        if (from < oldCount)
            TexCoords[i].Copy(stores[from]);
        else
            TexCoords[i].Clear();
    }
    // The count is set last: every kept layer's corners are already filled.
    if (count < oldCount)
    {
        // Layers beyond the new count are emptied in every block and in the stores, so nothing
        // remains behind channels that are no longer present.
        for (SPlugModelMeshBlock& block : Blocks)
            for (u32 i = count; i < oldCount; i++)
                block.Channels[PlugMeshChannel_UvLayer0 + i].Clear();
        for (u32 i = count; i < oldCount; i++)
            TexCoords[i].Clear();
    }
    PolyFormat.UvLayerCount = count;
}

u32 CPlugModelMesh::GetChannelValueCount(u32 channel) const
{
    if (channel == PlugMeshChannel_Position)
        return Positions.Count;
    u32 count = 0;
    // The visitor takes a mesh it may change, hence the cast; the callable only reads the count. A
    // channel for which no store is visited answers 0.
    PlugModelMesh_VisitStore(const_cast<CPlugModelMesh&>(*this), channel, [&](auto& store) { count = store.Count; });
    return count;
}

bool CPlugModelMesh::SetChannelValueCount(u32 channel, u32 n)
{
    // Positions cannot be resized alone: SetVertexCount takes the skin and attribute lists along.
    if (channel == PlugMeshChannel_Position)
        return SetVertexCount(n);
    bool set = true;
    PlugModelMesh_VisitStore(*this, channel, [&](auto& store) { set = store.SetCount(n); });
    return set;
}

void CPlugModelMesh::SetPolyListFlag(u32 bit, bool on)
{
    // Only the two bits with a list per polygon are served; for another bit the call does nothing.
    CFastBuffer<u32>* list = bit == PlugMeshPoly_IsMaterialIndex    ? &PolyMaterialIndices
                             : bit == PlugMeshPoly_IsSmoothingGroup ? &PolySmoothingGroups
                                                                    : nullptr;
    if (!list)
        return;
    if (!on)
    {
        PolyFormat.Flags &= ~bit;
        list->Clear();
        return;
    }
    // A flag that is already on keeps its values. Turned on anew, the list gets one 0 for each
    // existing polygon, as the consistency check demands.
    if (!(PolyFormat.Flags & bit))
    {
        PolyFormat.Flags |= bit;
        list->SetCount(Polygons.Count);
        list->Fill(0);
    }
}

// Materials, morphs, frames, sprites, lines.

void CPlugModelMesh::SetMaterialCount(u32 n)
{
    // Slots that leave are emptied before the shrink, or their materials would stay referenced by
    // storage outside the count.
    for (u32 i = n; i < MaterialSlots.Count; i++)
        ResetSlot(MaterialSlots[i]);
    const u32 old = MaterialSlots.Count;
    MaterialSlots.SetCount(n);
    for (u32 i = old; i < n; i++)
        ResetSlot(MaterialSlots[i]);
}

void CPlugModelMesh::SetMorphCount(u32 n)
{
    // Same pattern as the material slots: empty what leaves, resize, then empty what comes in.
    for (u32 i = n; i < Morphs.Count; i++)
        ResetMorph(Morphs[i]);
    const u32 old = Morphs.Count;
    Morphs.SetCount(n);
    for (u32 i = old; i < n; i++)
        ResetMorph(Morphs[i]);
}

void CPlugModelMesh::SetMorphVertexCount(u32 i, u32 n)
{
    // The two lists are pairs of vertex and target, so they are resized together.
    Morphs[i].Vertices.SetCount(n);
    Morphs[i].Positions.SetCount(n);
}

void CPlugModelMesh::SetFrameCount(u32 n)
{
    if (Positions.Count == 0)
        return;
    // Frames lie one after another in one list: 3 frames of 10 vertices take 30 positions. Without
    // vertices a frame has no size, and the call is ignored.
    FramePositions.SetCount(n * Positions.Count);
}

void CPlugModelMesh::SetSpriteCount(u32 n)
{
    SpriteVertices.SetCount(n);
    // Only the lists whose bit is set follow the vertex list, so the sprite format has to be set
    // before the count.
    VisitSpriteLists(*this, [&](u32 bit, auto& list) {
        if (SpriteFormat.Flags & bit)
            list.SetCount(n);
    });
}

void CPlugModelMesh::SetLineCount(u32 n)
{
    // Each line has a record at the same index, so both counts change together.
    Lines.SetCount(n);
    LineRecords.SetCount(n);
}

// Copy.

CPlugModelMesh* CPlugModelMesh::Clone() const
{
    // Copies field by field, so a new field of the mesh needs a line here too. The caller gets the
    // new object.
    CPlugModelMesh* copy = new CPlugModelMesh();
    copy->Id = Id;
    copy->VertexInfluenceCount = VertexInfluenceCount;
    copy->Positions = Positions;
    copy->VertexJoints = VertexJoints;
    copy->VertexWeights = VertexWeights;
    copy->VertexAttributes = VertexAttributes;
    copy->Position1Values = Position1Values;
    copy->Normals = Normals;
    copy->Normal1Values = Normal1Values;
    copy->Colors = Colors;
    for (u32 i = 0; i < PlugMeshUvLayer_Max; i++)
        copy->TexCoords[i] = TexCoords[i];
    copy->UvGroupValues = UvGroupValues;
    copy->Tangents = Tangents;
    copy->JointNames = JointNames;
    copy->Morphs = Morphs;
    copy->FramePositions = FramePositions;
    copy->MaterialSlots = MaterialSlots;
    copy->PolyFormat = PolyFormat;
    copy->Polygons = Polygons;
    copy->PolyMaterialIndices = PolyMaterialIndices;
    copy->PolySmoothingGroups = PolySmoothingGroups;
    copy->Blocks = Blocks;
    copy->SpriteFormat = SpriteFormat;
    copy->SpriteVertices = SpriteVertices;
    copy->SpriteDiameters = SpriteDiameters;
    copy->SpriteColors = SpriteColors;
    copy->SpriteRotAngles = SpriteRotAngles;
    copy->SpriteXYRatios = SpriteXYRatios;
    copy->SpriteAtlasIndices = SpriteAtlasIndices;
    copy->SpriteTextureSubIds = SpriteTextureSubIds;
    copy->SpriteMaterialIndices = SpriteMaterialIndices;
    copy->FlagsWord = FlagsWord;
    copy->Lines = Lines;
    copy->LineRecords = LineRecords;
    copy->Spheres = Spheres;
    copy->Boxes = Boxes;
    // Exts holds bare pointers; this call goes through the nod buffer helper, since a plain copy
    // of the list would add no references and both meshes would release them.
    MwNodBuffer_Copy(copy->Exts, Exts);
    return copy;
}

// Formats.

bool CPlugModelMeshPolyFormat::IsEqual(const CPlugModelMeshPolyFormat& other) const
{
    // Bits outside the known ones make no difference, and only the names of layers in use are
    // compared.
    if ((Flags & PlugMeshPoly_KnownBits) != (other.Flags & PlugMeshPoly_KnownBits) ||
        UvLayerCount != other.UvLayerCount)
        return false;
    for (u32 i = 0; i < UvLayerCount && i < 4; i++)
        if (UvLayerNames[i] != other.UvLayerNames[i])
            return false;
    return true;
}

void CPlugModelMeshPolyFormat::Assign(const CPlugModelMeshPolyFormat& other)
{
    // Unknown bits of the target stay as they are. Only the format changes; no corner list is
    // resized.
    Flags = (Flags & ~PlugMeshPoly_KnownBits) | (other.Flags & PlugMeshPoly_KnownBits);
    for (u32 i = 0; i < 4; i++)
        UvLayerNames[i] = other.UvLayerNames[i];
    UvLayerCount = other.UvLayerCount;
}

bool CPlugModelMeshSpriteFormat::IsEqual(const CPlugModelMeshSpriteFormat& other) const
{
    // Bits 0 to 2 and those above 12 do not make two formats differ.
    constexpr u32 ComparedBits = 0x1FF8u; // bits 3-12
    const GmVec2 d = Pair - other.Pair;
    // Axis and Pair are compared with a tolerance, the pair by its squared distance, so no root is
    // needed; the counts must match exactly.
    return (Flags & ComparedBits) == (other.Flags & ComparedBits) && Axis.IsNearEqual(other.Axis) &&
           d.x * d.x + d.y * d.y < GmTol_LengthSqMin && CountA == other.CountA && CountB == other.CountB;
}

// Members.

namespace
{

// Row numbers of the member table at the end. Their order carries meaning, as GetParam works out
// flag bits from it.
enum : u32
{
    Member_VertexCount = 0,
    Member_InfluenceCount,
    Member_MorphCount,
    Member_FrameCount,
    Member_VertexInfluenceCount,
    Member_PolyCount,
    Member_TriCount,
    Member_QuadCount,
    Member_PolyIsMaterialIndex,
    Member_PolyIsSmoothingGroup,
    Member_PolyIsVertexNormal,
    Member_PolyIsVertexColor,
    Member_PolyVertexUvLayerCount,
    Member_PolyIsVertexTangent,
    Member_PolyIsDoubleSide,
    Member_SpriteCount,
    Member_SpriteIsMaterialIndex, // then the six sprite bits after it
    Member_Exts = 23,
};

} // namespace

u32 CPlugModelMesh::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const u32 index = PlugModel_MemberIndex(path->PeekMember(), ClassInfo);
    u32 value = 0;
    switch (index)
    {
        case Member_VertexCount: value = Positions.Count; break;
        case Member_InfluenceCount: value = JointNames.Count; break;
        case Member_MorphCount: value = Morphs.Count; break;
        case Member_FrameCount: value = GetFrameCount(); break;
        case Member_VertexInfluenceCount: value = VertexInfluenceCount; break;
        case Member_PolyCount: value = Polygons.Count; break;
        case Member_TriCount: value = GetPolygonCountByCornerCount(3); break;
        case Member_QuadCount: value = GetPolygonCountByCornerCount(4); break;
        // These four rows run in the order of format bits 0 to 3, so the distance from the first
        // is the shift: PolyIsVertexNormal is row 10, which gives bit 2.
        case Member_PolyIsMaterialIndex:
        case Member_PolyIsSmoothingGroup:
        case Member_PolyIsVertexNormal:
        case Member_PolyIsVertexColor: value = (PolyFormat.Flags >> (index - Member_PolyIsMaterialIndex)) & 1u; break;
        case Member_PolyVertexUvLayerCount: value = PolyFormat.UvLayerCount; break;
        case Member_PolyIsVertexTangent: value = (PolyFormat.Flags >> 4) & 1u; break;
        case Member_PolyIsDoubleSide: value = (PolyFormat.Flags >> 5) & 1u; break;
        case Member_SpriteCount: value = SpriteVertices.Count; break;
        default:
            if (index >= Member_SpriteIsMaterialIndex && index < Member_Exts)
            {
                // Rows 16 to 22 answer sprite bits 6 to 12. Row 18, SpriteIsColor, gives 6 + 18 -
                // 16 = 8.
                value = (SpriteFormat.Flags >> (6 + index - Member_SpriteIsMaterialIndex)) & 1u;
                break;
            }
            return Super::GetParam(path, out);
    }
    // Reached only when a case above has answered; other members leave through the base class with
    // the path unpopped.
    path->PopMember();
    out->SetScratch<u32>(value);
    return MwParam_Ok;
}

u32 CPlugModelMesh::SetParam(CMwParamPath* path, const void* value)
{
    // Double side is the one member set here, since it has no list that would have to follow it. A
    // null value goes to the base class.
    if (PlugModel_MemberIndex(path->PeekMember(), ClassInfo) != Member_PolyIsDoubleSide || !value)
        return Super::SetParam(path, value);
    path->PopMember();
    if (*static_cast<const u32*>(value))
        PolyFormat.Flags |= PlugMeshPoly_IsDoubleSide;
    else
        PolyFormat.Flags &= ~PlugMeshPoly_IsDoubleSide;
    return MwParam_Ok;
}

u32 CPlugModelMesh::AddParamItem(CMwParamPath* path, const void* value)
{
    if (PlugModel_MemberIndex(path->PeekMember(), ClassInfo) != Member_Exts)
        return Super::AddParamItem(path, value);
    path->PopMember();
    CMwNod* nod = static_cast<CMwNod*>(const_cast<void*>(value));
    // A nod is listed once. Null and a nod already present change nothing and still answer
    // MwParam_Ok.
    if (nod && Exts.IndexOf(nod) == 0xFFFFFFFFu)
        MwNodBuffer_AddNod(Exts, nod);
    return MwParam_Ok;
}

u32 CPlugModelMesh::RemoveParamItem(CMwParamPath* path, const void* value)
{
    if (PlugModel_MemberIndex(path->PeekMember(), ClassInfo) != Member_Exts)
        return Super::RemoveParamItem(path, value);
    path->PopMember();
    // Here the value points to an index, where AddParamItem gets the nod itself. Null or an index
    // beyond the list answers MwParam_BadPath and removes nothing.
    if (!value || *static_cast<const u32*>(value) >= Exts.Count)
        return MwParam_BadPath;
    MwNodBuffer_RemoveNodRange(Exts, *static_cast<const u32*>(value), 1);
    return MwParam_Ok;
}

// The virtual rows are counts and flags worked out in GetParam, read-only except PolyIsDoubleSide.
// Row numbers must match the Member_ values, above all 8 to 11 and 16 to 22, which are turned into
// bit positions.
MW_BEGIN_MEMBERS(CPlugModelMesh)
    MW_MEMBER_VIRTUAL(0, Natural, "VertexCount", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(1, Natural, "InfluenceCount", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(2, Natural, "MorphCount", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(3, Natural, "FrameCount", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(4, Natural, "VertexInfluenceCount", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(5, Natural, "PolyCount", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(6, Natural, "TriCount", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(7, Natural, "QuadCount", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(8, Bool, "PolyIsMaterialIndex", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(9, Bool, "PolyIsSmoothingGroup", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(10, Bool, "PolyIsVertexNormal", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(11, Bool, "PolyIsVertexColor", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(12, Natural, "PolyVertexUvLayerCount", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(13, Bool, "PolyIsVertexTangent", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(14, Bool, "PolyIsDoubleSide", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(15, Natural, "SpriteCount", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(16, Bool, "SpriteIsMaterialIndex", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(17, Bool, "SpriteIsDiameter", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(18, Bool, "SpriteIsColor", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(19, Bool, "SpriteIsRotAngle", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(20, Bool, "SpriteIsXYRatio", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(21, Bool, "SpriteIsTextureAtlas", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(22, Bool, "SpriteIsTextureSubId", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_NODREF_ARRAY(23, FastBuffer, "Exts", Exts, MwMemberFlags_Array, "Ext", CMwNod),
MW_END_MEMBERS(CPlugModelMesh);
