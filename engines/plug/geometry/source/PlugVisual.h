#pragma once
// CPlugVisual: the abstract base of every drawable geometry. It owns what all
// visuals share: the vertex count and where the vertices live (arrays of the
// derived class, or up to four vertex streams), up to eight texture-coordinate
// layers, per-vertex skin data, sub-visuals, the bounding box and the flag word
// whose bits are the class's boolean members.
//
// Loading checks what it is about to use: skin kinds with an element size,
// layer kinds and counts, at most four streams; a bad file fails its load with
// a message, never writes outside the visual's arrays.

#include "FastBuffer.h"
#include "GmBox.h"
#include "MwId.h"
#include "Plug.h"
#include "PlugVertexFormat.h"
#include "PlugVisualTexCoordLayer.h"

class CPlugShader;
class CPlugVertexStream;

constexpr u32 PlugClassId_Visual = 0x09006000u;
constexpr u32 PlugClassId_VisualIndexed = 0x0906A000u;
constexpr u32 PlugVisual_MaxStreams = 4;
constexpr u32 PlugVisual_MaxTexCoordLayers = 8;
constexpr u32 PlugVisual_SkinKindCount = 6;

// Flag bits.
constexpr u32 PlugVisualFlag_SkinKindMask = 0x7;
constexpr u32 PlugVisualFlag_IsGeometryStatic = 1u << 3;
constexpr u32 PlugVisualFlag_GeometryDirty = 1u << 4;
constexpr u32 PlugVisualFlag_IsIndexationStatic = 1u << 5;
constexpr u32 PlugVisualFlag_IndexationInEffect = 1u << 6;
constexpr u32 PlugVisualFlag_UseVertexNormal = 1u << 7;
constexpr u32 PlugVisualFlag_UseVertexColor = 1u << 8;
constexpr u32 PlugVisualFlag_Changed = 1u << 10;
constexpr u32 PlugVisualFlag_OptimizeInVision = 1u << 17;
constexpr u32 PlugVisualFlag_IsGeometryDynaPart = 1u << 18;
constexpr u32 PlugVisualFlag_FaceCullPending = 1u << 19;
constexpr u32 PlugVisualFlag_PackNormals = 1u << 20;
constexpr u32 PlugVisualFlag_PackColors = 1u << 21;
constexpr u32 PlugVisualFlag_SparseVertices = 1u << 22;
constexpr u32 PlugVisualFlag_TangentsExcluded = 1u << 26;
constexpr u32 PlugVisualFlag_Transient = 0xF8000000u;
constexpr u32 PlugVisual_InitialFlags = 0x000804F0u;

// Bytes per vertex of a skin kind; 0 for kind 0 and for kinds that do not exist.
u32 PlugVisual_GetSkinElementSize(u32 kind);

struct SPlugVisualSubVisual
{
    GmBox Box;
    u32 FirstIndex = 0;
    u32 FirstVertex = 0;
    // Run-time values, not saved.
    u16 RunWord = 0;
    f32 RunReal = 0.f;
    s32 RunIndex = -1;
};

struct SPlugVisualMarker
{
    u32 VertexCount;
    u32 Value;
};

// A record kept, copied and saved as it is.
struct SPlugVisualRawRecord
{
    u8 Bytes[20];
};

struct SPlugVisualVertexRange
{
    u32 FirstVertex;
    u32 FirstIndex;
    u32 IndexCount;
};
static_assert(sizeof(SPlugVisualVertexRange) == 12 && sizeof(SPlugVisualRawRecord) == 20, "stored raw");

// One group of morph targets: the vertices it moves, the targets' ids, and a
// stream of per-target offsets (counted).
struct SPlugVisualRefRecord
{
    CFastBuffer<u32> Words;
    CFastBuffer<CMwId> Ids;
    CMwNod* Nod = nullptr;

    SPlugVisualRefRecord() = default;
    ~SPlugVisualRefRecord();
    SPlugVisualRefRecord(const SPlugVisualRefRecord&) = delete;
    SPlugVisualRefRecord& operator=(const SPlugVisualRefRecord&) = delete;
};

struct SPlugVisualSkin
{
    u8 Header[4] = {0, 0, 0, 0};
    u8* Data = nullptr; // vertex count x element size of the skin kind
    CFastBuffer<CMwId> BoneIds;
    CFastBuffer<u32> Bones;

    SPlugVisualSkin() = default;
    ~SPlugVisualSkin();
    SPlugVisualSkin(const SPlugVisualSkin&) = delete;
    SPlugVisualSkin& operator=(const SPlugVisualSkin&) = delete;
};

// The pair of cones from which every face of the visual is seen from behind.
struct SPlugVisualFaceCone
{
    GmVec3 FrontApex, FrontAxis;
    f32 FrontTerm;
    GmVec3 BackApex, BackAxis;
    f32 BackTerm;
};

struct SPlugVisualFuncLink
{
    CMwNod* Function = nullptr; // CFuncVisual, counted
    CMwNod* RestCopy = nullptr; // CPlugVisual, counted
};

// The new vertex at a position and the new index of the old vertex there.
struct SPlugVisualVertexRemap
{
    u32 Source;
    u16 NewIndex;
};

class CPlugVisual : public CPlug
{
    MW_DECLARE_CLASS(CPlugVisual, CPlug)
    MW_MEMBER_TABLE_ACCESS(CPlugVisual);

public:
    CPlugVisual();
    ~CPlugVisual() override;

    CMwId* GetIdPtr() override { return &Id; }
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Virtual operations after those of CPlug (the ones this program uses).
    virtual u32 GetVisualKind() const { return 12; }
    // Lets the visual set the shader options its vertex layout needs when a
    // node binds the two; most visuals need none.
    virtual void ApplyToShader(CPlugShader*) {}
    virtual bool GetOwnVertexArray(u8** data, u32* count, bool position, bool normal, bool colour);
    virtual bool GetVertexAttribute(SPlugVertexDataView* view, u32 usage, u32 format, CPlugVertexStream** stream,
                                    bool allowConvert);
    virtual u32 GetVertexCount() const = 0;
    virtual u32 GetIndexCount() const { return 0; }
    // Count of triangle-list indices; *direct receives them when they lie in memory.
    virtual u32 GetTriangleIndices(u16** direct) = 0;
    virtual void FillTriangleIndices(u16* out) = 0;
    virtual void Inverse() = 0;
    virtual u32 GetBytesPerVertex() const;
    virtual void Reset(bool freeStorage);
    virtual void CopyGeometryFrom(const CPlugVisual* source, const u16* remap);
    virtual void ReorderVertices(u32 count, const SPlugVisualVertexRemap* items);
    virtual bool HasVertices() const;
    virtual void Resize(u32 vertexCount);
    virtual void ComputeBBox(GmBox* out, u32 first, u32 count);
    virtual void InitTexCoordLayer(SPlugVisualTexCoordLayer* layer);
    virtual u32* GetUsageMask(u32* out, bool displayed) const;
    u32* GetDisplayedUsageMask(u32* out) const { return GetUsageMask(out, true); }
    virtual void SetStreamBits(u32 value);
    // Frees the derived class's own vertex arrays, the layers and the skin
    // bytes, once a stream has taken them over.
    virtual void ReleaseOwnVertexData();
    // A copy of the visual without its streams, then given the first
    // streamCount of them by reference. Null when the copy cannot be made.
    virtual CPlugVisual* CreateCopy(u32 streamCount);
    // The function link's rest copy becomes a fresh copy of the visual.
    void TakeRestCopy();
    // The function that animates the visual (a CFuncVisual, counted; null
    // drops the link and its rest copy), and the rest copy it deforms from.
    void SetFuncVisual(CMwNod* function);
    CMwNod* GetFuncVisual() const { return FuncLink ? FuncLink->Function : nullptr; }
    CPlugVisual* GetRestCopy() const { return FuncLink ? static_cast<CPlugVisual*>(FuncLink->RestCopy) : nullptr; }
    // Builds a triangle list (strips are not available) with the vertices in
    // the order of first use; null for 2-D kinds, no indices, or a failure.
    CPlugVisual* Stripify(bool asStrips, u32 cacheSize);

    // Flags.
    u32 GetFlags() const { return Flags; }
    u32 GetSkinKind() const { return Flags & PlugVisualFlag_SkinKindMask; }
    bool IsGeometryStatic() const { return Flags & PlugVisualFlag_IsGeometryStatic; }
    bool UsesVertexNormal() const { return Flags & PlugVisualFlag_UseVertexNormal; }
    bool UsesVertexColor() const { return Flags & PlugVisualFlag_UseVertexColor; }
    bool AreTangentsExcluded() const { return Flags & PlugVisualFlag_TangentsExcluded; }
    void SetFlagBit3(bool on);
    void SetIndexationStatic(bool on);
    void SetOptimizeInVision(bool on);
    bool SetUseVertexNormal(bool on);
    void SetUseVertexColor(bool on);
    void SetUseTangents(bool use);
    // Bits 0-2 of bits become the packing flags: normals, colours, sparse vertices.
    void SetPackFlags(u32 bits) { Flags = (Flags & ~(7u << 20)) | ((bits & 7u) << 20); }
    bool SetIndexationStaticInEffect(bool on);
    void MarkChanged();
    void MarkDirty();

    // Skin.
    void SetSkinKind(u32 kind, u8** takeData);
    SPlugVisualSkin* GetOrCreateSkin();
    SPlugVisualSkin* GetSkin() const { return Skin; }
    const u8* GetSkinData() const { return Skin ? Skin->Data : nullptr; }

    // Vertices and streams.
    void SetVertexCount(u32 count);
    // False when the four slots are taken.
    bool AddVertexStream(CPlugVertexStream* stream, u32 state);
    bool RemoveVertexStream(CPlugVertexStream* stream);
    CPlugVertexStream* FindStreamWithUsage(u32 usage) const;
    u32 GetStreamCount() const { return StreamCount; }
    CPlugVertexStream* GetStream(u32 i) const { return i < StreamCount ? Streams[i] : nullptr; }

    // Texture-coordinate layers.
    s32 AddTexCoordLayer(SPlugVisualTexCoordLayer& layer);
    s32 AddTexCoordLayerData(void* data);
    s32 AddTexCoordLayerScaled(f32 scaleU, f32 scaleV, f32 offsetU, f32 offsetV);
    void SetTexCoordLayer(u32 index, SPlugVisualTexCoordLayer& layer);
    void SetTexCoordLayerData(u32 index, void* data);
    bool GetTexCoordLayer(SPlugVisualTexCoordLayer* out, u32 index, CPlugVertexStream** stream);
    void* GetTexCoordData(u32 index, CPlugVertexStream** stream);
    void ClearTexCoords();
    u32 GetTexCoordLayerCount() const { return Layers.Count; }
    SPlugVisualTexCoordLayer* GetTexCoordLayerRecord(u32 i) { return i < Layers.Count ? &Layers[i] : nullptr; }

    void AddMarker(u32 value);
    void UpdateBBox();
    void SetBoundingBox(const GmBox& box) { BoundingBox = box; }
    const GmBox& GetBoundingBox() const { return BoundingBox; }
    static u32 GetInfluenceCount(u32 word, const u32* usageMask);

    // Fields, in order.
    u32 RenderHandle = 0;
    CMwId Id;
protected:
    u32 Flags = PlugVisual_InitialFlags;
public:
    u8 StreamTag = 0;
    CFastBuffer<SPlugVisualSubVisual> SubVisuals;
    CFastBuffer<SPlugVisualMarker> Markers;
    CFastBuffer<SPlugVisualRawRecord> RawRecords;
    CFastBuffer<SPlugVisualRefRecord*> RefRecords; // owned
    CFastBuffer<u16> UvGroups;
protected:
    GmBox BoundingBox;
public:
    SPlugVisualFaceCone* FaceCone = nullptr; // owned
protected:
    SPlugVisualSkin* Skin = nullptr;         // owned
    CPlugVertexStream* Streams[PlugVisual_MaxStreams] = {};
    u32 StreamCount = 0;
    u32 StreamStates[PlugVisual_MaxStreams] = {};
    u32 StreamCountCopy = 0;
    CFastBuffer<SPlugVisualTexCoordLayer> Layers;
public:
    CFastBuffer<SPlugVisualVertexRange> VertexRanges;
    u8 NotificationsMuted = 0;
protected:
    SPlugVisualFuncLink* FuncLink = nullptr; // owned

    // A new visual of this class with the saved state of this one, through a
    // memory object file (needs the System engine); null when that fails.
    CPlugVisual* Duplicate();

    // Stored parts shared by the geometry chunks. Each answers false when the
    // chunk cannot be read on (its failure already reported).
    bool ArchivePackedFlags(CClassicArchive* archive);
    bool ArchiveStreamList(CClassicArchive* archive);
    bool ArchiveLayerBlocks(CClassicArchive* archive, u32 layerCount, u32 vertexCount);
    bool ArchiveSkin(CClassicArchive* archive, u32 chunkId, u32 version);
    bool ArchiveRawSkinData(CClassicArchive* archive);
    bool ArchiveBones(CClassicArchive* archive);
    // The own vertex count read from a stream, checked against what the
    // stream still holds; false when it cannot hold them.
    bool SetVertexCountRead(CClassicArchive* archive, u32 count);
    bool ResizeLayersForRead(u32 count);
    bool CheckSkinKindRead(u32 kind);
    void ArchiveGeometry(CClassicArchive* archive, u32 chunkId);
    void ArchiveOldGeometry(CClassicArchive* archive, u32 chunkId);
    void ArchiveRefRecords(CClassicArchive* archive, u32 chunkId);
    void ClearRefRecords();
    void ReleaseStreams();
};

// Fails the load of a visual whose chunk cannot be trusted: logs why, then
// goes through the archive's read failure.
void PlugVisual_RefuseChunk(const char* className, const char* why);

// Points, lines and sprites are coloured by their vertices: a generic shader
// takes both colour channels from them (its vertex mode 1). Other shaders are
// left alone.
void PlugVisual_ApplyVertexColorMode(CPlugShader* shader);

// What a material's render flags make of a visual: bit 19 sets its vertex
// colour use (from bit 9 of inputMask), bit 20 its vertex normal use (from bit
// 6). Null is left alone. The materials reach it through PlugVisualSeam.h.
void PlugVisual_ApplyMaterialFlags(CPlugVisual* visual, u32 renderFlags, u32 inputMask);
