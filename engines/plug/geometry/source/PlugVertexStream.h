#pragma once
// CPlugVertexStream: interleaved vertex attributes (positions, normals,
// colours, texture coordinates, tangents, skin weights and indices), each
// described by a usage, an element format and its place inside a block of
// vertex memory.
//
// A static stream keeps its vertices in one shared block laid out by SetFormat
// (a loaded one: one block per block head); a dynamic stream keeps them in its
// dynamic buffer. A stream with a source is a view of the source's memory and
// owns none. Attributes are kept sorted by usage, at most one per usage; an
// attribute with offset 0 starts a block (its head), the others lie inside
// the block of the head whose data they follow, with the head's stride.
//
// Loading checks every descriptor before it is used (usage, format, stride,
// offset, block head, one block for a dynamic stream); a bad one fails the
// load with a message.

#include "GmBox.h"
#include "Plug.h"
#include "PlugVertexFormat.h"

class CPlugVisual;

constexpr u32 PlugClassId_VertexStream = 0x09056000u;

// Flag bits.
constexpr u32 PlugVertexStreamFlag_IsStatic = 1u << 0;
constexpr u32 PlugVertexStreamFlag_DirtyVision = 1u << 1;
constexpr u32 PlugVertexStreamFlag_LayoutPending = 1u << 2;
constexpr u32 PlugVertexStreamFlag_SkipVision = 1u << 3;
constexpr u32 PlugVertexStreamFlag_Muted = 1u << 4;

class CPlugVertexStream;

// One entry of MergeFormats: the attributes of a stream, or a bare usage with
// its format when Stream is null.
struct SPlugVertexStreamMergeEntry
{
    CPlugVertexStream* Stream;
    u32 Usage;
    u32 Format;
};

class CPlugVertexStream : public CPlug
{
    MW_DECLARE_CLASS(CPlugVertexStream, CPlug)
    MW_MEMBER_TABLE_ACCESS(CPlugVertexStream);

public:
    CPlugVertexStream();
    ~CPlugVertexStream() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // Rebuilds the attributes for a usage mask in one interleaved block, in
    // usage order; usages absent from visibleMask (when given) are excluded.
    void SetFormat(const u32* usageMask, u32 vertexCount, const u32* visibleMask);
    // Rebuilds the attributes from other streams (their blocks copied with
    // fresh, unfilled allocations) and bare usages (laid out in a new block).
    void MergeFormats(const SPlugVertexStreamMergeEntry* entries, u32 entryCount, u32 vertexCount, bool visibleOnly);
    // Takes over the vertices of a visual that keeps arrays of its own, then
    // releases those arrays.
    void InitFromVisual(CPlugVisual* visual, const u32* wantedMask);
    // Every attribute from the visual's own arrays, from vertex first on.
    void CopyVertexDataFromVisual(CPlugVisual* visual, u32 first);

    // The attribute of the usage, or null; *index (when given) receives its
    // index, or where the search stopped.
    SPlugVertexAttribute* FindAttribute(u32 usage, u32* index = nullptr);
    const SPlugVertexAttribute* FindAttribute(u32 usage, u32* index = nullptr) const;
    // A view of the attribute in format (or, with conversion, a float format it
    // is readable as); false and a zeroed view otherwise.
    bool GetAttributeData(SPlugVertexDataView* out, const SPlugVertexAttribute* attribute, u32 format,
                          bool allowConversion) const;
    // The attribute's data (null: the first attribute's) and the vertex count.
    void GetDataView(u8** data, u32* count, const SPlugVertexAttribute* attribute = nullptr) const;

    u32 GetVertexCount() const;
    u32 GetVertexCapacity() const;
    // The sum of the strides of the block heads.
    u32 GetBytesPerVertex() const;

    void SetVertexCount(u32 count);
    void InsertVertices(u32 at, u32 count);
    void RemoveVertices(u32 at, u32 count);
    void MoveVertices(u32 to, u32 from, u32 count);

    // Fills every attribute from the first source that has its usage, from
    // vertex first on, transformed by location; box (when given) grows by the
    // written positions. blendIndices (when given) replaces BlendIndices.
    void CopyTransformedFrom(u32 first, CPlugVertexStream* const* sources, u32 sourceCount, const GmIso4* location,
                             GmBox* box, const u32* blendIndices);
    void TransformAttribute(SPlugVertexAttribute* target, u32 first, const SPlugVertexAttribute* source, u32 count,
                            const GmIso4* location, GmBox* box);

    void SetIsStatic(bool on);
    void SetDirtyVision(bool on);
    void SetVisualByte(u8 value);
    void SetAttributeExcluded(u32 usage, bool on);
    void SetAttributeTransformKind(u32 usage, u32 kind);
    void SetSource(CPlugVertexStream* source);
    void RefreshFromSource();
    void FreeData();
    void RecomputeUsageMask();
    u32 GetDisplayedUsageMask() const;
    void MarkDirty();

    bool IsStatic() const { return Flags & PlugVertexStreamFlag_IsStatic; }
    u32 GetUsageMask() const { return UsageMask; }
    u32 GetFlags() const { return Flags; }
    u32 GetAttributeCount() const { return Attributes.Count; }
    SPlugVertexAttribute* GetAttributes() { return Attributes.Items; }
    CPlugVertexStream* GetSource() const { return Source; }

    // Fields, in order.
    u32 RenderHandle = 0;
    CMwNod* Octree = nullptr; // owned; nothing of this program creates one
private:
    CPlugVertexStream* Source = nullptr; // counted
    u32 StaticCount = 0;
    u32 StaticCapacity = 0;
    u32 Flags = PlugVertexStreamFlag_IsStatic | PlugVertexStreamFlag_DirtyVision;
    u32 UsageMask = 0;
    CFastBuffer<SPlugVertexAttribute> Attributes;
    u8* SharedBlock = nullptr;
    CFastBuffer<u8> DynamicData;
    u32 DynamicCount = 0;
    u32 DynamicCapacity = 0;

    void SortAttributes();
    void LayoutAndAllocate();
    // The head of the block that attribute i lies in (itself for a head), or
    // -1 when none holds it.
    s32 FindBlockHead(u32 i) const;
    // Static streams: every block of oldCount vertices grows to capacity
    // vertices, its first keep vertices kept at their place, the others moved
    // on by gap. Blocks loaded from a file (one per head) grow the same way.
    void GrowStaticBlocks(u32 capacity, u32 oldCount, u32 keep, u32 gap);
    void ReadAttributes(CClassicArchive* archive, u32 count);
    void WriteAttributes(CClassicArchive* archive, u32 count);
};
