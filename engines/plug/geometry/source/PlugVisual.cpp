/*
 * Implements the geometry base class whose vertex data sits either in up to four counted vertex
 * streams or in the visual's own arrays: texture-coordinate layers, a skin block and whatever
 * GetOwnVertexArray hands out. Queries look at the streams before the arrays. Loading runs in a
 * fixed order, flags, counts, streams, layers, skin, because the size of a later part comes from
 * an earlier one. Changes set a flag bit through MarkChanged or MarkDirty, which call a shared
 * hook. Copies go through a memory archive, so the chunk code serves them too.
 */
#include "PlugVisual.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "ClassicMem.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugBitMembers.h"
#include "PlugGeometryHooks.h"
#include "PlugShaderGeneric.h"
#include "PlugVertexStream.h"
#include "PlugVisual2D.h"
#include "PlugVisual3D.h"
#include "SystemArchiveNod.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Bytes per vertex, indexed by skin kind. Kinds 2 to 4 hold four index bytes followed by one to
// three 4-byte weights, so kind 3 takes 4 + 2 * 4 = 12; kind 5 has the four index bytes alone.
constexpr u32 SkinElementSizes[PlugVisual_SkinKindCount] = {0, 1, 8, 12, 16, 4};
// The version given to chunk 0x0900600F when writing. Reading branches on it: from 3 on the skin
// stores two presence flags, from 4 on its Header, and from 5 on the UV groups follow the raw
// records.
constexpr u32 GeometryVersion = 5;
constexpr u32 RefRecordsVersion = 0;

// Packed flag word bit -> visual flag bit.
constexpr u8 PackedFlagBits[10] = {0, 1, 2, 3, 5, 7, 8, 20, 21, 22};

// Takes a 64-bit size so that the callers' products cannot wrap: 0x40000000 vertices of 16 bytes
// make 2^34, which a cast to u32 would turn into 0. Such a size, like zero, gives null, so callers
// must test the result.
u8* AllocBytes(u64 bytes)
{
    if (bytes == 0 || bytes > 0xFFFFFFFFu)
        return nullptr;
    return static_cast<u8*>(ClassicMem_Alloc(u32(bytes)));
}

// The fewest bytes the rest of a stream stores for each vertex a visual keeps
// itself: a whole 2D vertex, a 3D position, or at least one 4-byte value of a
// texture-coordinate layer.
u32 StoredBytesPerOwnVertex(const CPlugVisual& visual)
{
    if (visual.IsA(PlugClassId_Visual2D))
        return u32(sizeof(SPlugVertex2D));
    if (visual.IsA(PlugClassId_Visual3D))
        return 12;
    return 4;
}

// A u32 read and dropped (written as value).
void DoDroppedNat32(CClassicArchive* archive, u32 value = 0)
{
    archive->DoNat32(&value);
}

} // namespace

// Returns 0 both for kind 0, which stores nothing, and for a kind outside the table;
// CheckSkinKindRead tells the two apart.
u32 PlugVisual_GetSkinElementSize(u32 kind)
{
    return kind < PlugVisual_SkinKindCount ? SkinElementSizes[kind] : 0;
}

// Logs the reason and reports the read failure. The callers here return straight afterwards, so
// nothing more of the chunk is read into a half-filled visual.
void PlugVisual_RefuseChunk(const char* className, const char* why)
{
    ClassicLog_LogLinef("[Plug] %s: bad visual in file (%s)", className, why);
    ClassicArchive_OnReadFailure();
}

void PlugVisual_ApplyMaterialFlags(CPlugVisual* visual, u32 renderFlags, u32 inputMask)
{
    if (!visual)
        return;
    // Bits 19 and 20 of renderFlags decide whether the input mask has a say at all. With bit 19
    // set, an inputMask of 0x200 turns vertex colours on and one of 0 turns them off; with bit 19
    // clear the visual keeps its own setting.
    if (renderFlags & (1u << 19))
        visual->SetUseVertexColor((inputMask >> 9) & 1);
    if (renderFlags & (1u << 20))
        visual->SetUseVertexNormal((inputMask >> 6) & 1);
}

void PlugVisual_ApplyVertexColorMode(CPlugShader* shader)
{
    if (shader && shader->IsA(CPlugShaderGeneric::ClassInfo.ClassId))
        static_cast<CPlugShaderGeneric*>(shader)->SetRenderState(1, nullptr);
}

SPlugVisualRefRecord::~SPlugVisualRefRecord()
{
    // Gives back the reference that DoNodRef left in the record when it was read.
    if (Nod)
        Nod->Release();
}

SPlugVisualSkin::~SPlugVisualSkin()
{
    if (Data)
        ClassicMem_Free(Data);
}

CPlugVisual::CPlugVisual()
{
}

CPlugVisual::~CPlugVisual()
{
    // The hook is handed this visual, so it has to run before the layers, skin and streams below
    // are torn down. A visual without a render handle skips it.
    if (RenderHandle)
        PlugGeometry_GetHook(PlugGeometryHook_VisualDestroyed).Call(this);
    Layers.Free();
    delete Skin;
    SetFuncVisual(nullptr);
    delete FaceCone;
    ClearRefRecords();
    ReleaseStreams();
}

MW_DEFINE_CLASS(CPlugVisual, PlugClassId_Visual, MwClass_Abstract, "Visual.Hvk");

MW_DEFINE_CHUNKS(CPlugVisual,
    {0x09006000, MwChunk_ReadOnly},
    {0x09006001, MwChunk_ReadWrite},
    {0x09006002, MwChunk_ReadOnly},
    {0x09006003, MwChunk_ReadOnly},
    {0x09006004, MwChunk_ReadWrite},
    {0x09006005, MwChunk_ReadWrite},
    {0x09006006, MwChunk_ReadOnly},
    {0x09006007, MwChunk_ReadOnly},
    {0x09006008, MwChunk_ReadOnly},
    {0x09006009, MwChunk_ReadWrite},
    {0x0900600A, MwChunk_ReadOnly},
    {0x0900600B, MwChunk_ReadWrite},
    {0x0900600C, MwChunk_ReadOnly},
    {0x0900600D, MwChunk_ReadOnly},
    {0x0900600E, MwChunk_ReadOnly},
    {0x0900600F, MwChunk_ReadWrite},
    {0x09006010, MwChunk_ReadWrite});

void CPlugVisual::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        // These two chunks are accepted but carry nothing that is read here.
        case 0x09006000:
        case 0x09006002:
            break;
        case 0x09006001:
            Id.Archive(archive);
            break;
        case 0x09006004:
        {
            CMwNod* function = FuncLink ? FuncLink->Function : nullptr;
            if (archive->IsWriting)
            {
                archive->DoNodRef(function);
                break;
            }
            CMwNod* read = nullptr;
            archive->DoNodRef(read);
            // SetFuncVisual takes a reference of its own, so the one that came with the read is
            // released below. A null read removes the link and, with it, the rest copy.
            SetFuncVisual(read);
            if (read)
                read->Release();
            break;
        }
        case 0x09006005:
            VertexRanges.Archive(archive);
            break;
        case 0x09006006:
        {
            u32 on = UsesVertexNormal();
            archive->DoBool(&on);
            SetUseVertexNormal(on != 0);
            break;
        }
        case 0x09006007:
            DoDroppedNat32(archive);
            break;
        case 0x09006009:
        {
            f32 dropped = 0.f;
            archive->DoReal(&dropped);
            break;
        }
        case 0x0900600B:
        {
            u32 count = SubVisuals.Count;
            archive->DoNat32(&count);
            if (!archive->IsWriting)
            {
                SubVisuals.Free();
                // An entry takes 32 bytes, two 4-byte indices and a 24-byte box, so a count of
                // 1000 needs 32000 bytes left in the stream. When the check fails, the break
                // leaves the list empty.
                if (!FastArray_CheckArchivedCount(count) ||
                    (!archive->IsText && !archive->CheckSizeRead(u64(count) * 32)))
                    break;
                if (!SubVisuals.SetCount(count))
                    return PlugVisual_RefuseChunk("CPlugVisual", "no memory for the sub-visuals");
                for (SPlugVisualSubVisual& part : SubVisuals)
                    part = SPlugVisualSubVisual();
            }
            for (SPlugVisualSubVisual& part : SubVisuals)
            {
                archive->DoNat32(&part.FirstIndex);
                archive->DoNat32(&part.FirstVertex);
                part.Box.Archive(archive);
            }
            break;
        }
        case 0x0900600F:
            ArchiveGeometry(archive, chunkId);
            break;
        case 0x09006010:
            ArchiveRefRecords(archive, chunkId);
            break;
        case 0x09006003:
        case 0x09006008:
        case 0x0900600A:
        case 0x0900600C:
        case 0x0900600D:
        case 0x0900600E:
            ArchiveOldGeometry(archive, chunkId);
            break;
        case MwChunk_NoChunk:
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

// Stored parts.

bool CPlugVisual::CheckSkinKindRead(u32 kind)
{
    // Kind 0 needs its own test because its element size is 0 as well. Kinds 6 and 7 fit the three
    // stored bits but have no size, and are refused.
    if (kind == 0 || PlugVisual_GetSkinElementSize(kind) != 0)
        return true;
    PlugVisual_RefuseChunk("CPlugVisual", "unknown skin kind");
    return false;
}

// Squeezes ten scattered flag bits into the low bits of one word, following PackedFlagBits. Skin
// kind 3 with flag bits 3 and 7 set gives 3 + (1 << 3) + (1 << 5) = 43, since flag bit 7 stands at
// position 5 of the table.
bool CPlugVisual::ArchivePackedFlags(CClassicArchive* archive)
{
    u32 packed = 0;
    for (u32 i = 0; i < 10; i++)
        if (Flags & (1u << PackedFlagBits[i]))
            packed |= 1u << i;
    archive->DoData(&packed, 4);
    if (archive->IsWriting)
        return true;
    // The kind is checked before Flags is touched, so a refused file leaves the old flags
    // standing.
    if (!CheckSkinKindRead(packed & 7))
        return false;
    for (u32 i = 0; i < 10; i++)
    {
        const u32 bit = 1u << PackedFlagBits[i];
        // Flags outside the table keep their value. The bits are written directly and not through
        // the setters, so loading them calls no change hook.
        Flags = (packed & (1u << i)) ? Flags | bit : Flags & ~bit;
    }
    // Without a skin kind the block of an earlier load must go; with one, the skin is kept for
    // ArchiveSkin or ArchiveRawSkinData to refill.
    if (GetSkinKind() == 0)
    {
        delete Skin;
        Skin = nullptr;
    }
    return true;
}

void CPlugVisual::ReleaseStreams()
{
    for (u32 i = 0; i < StreamCount; i++)
    {
        if (Streams[i])
            Streams[i]->Release();
        Streams[i] = nullptr;
        StreamStates[i] = 0;
    }
    StreamCount = 0;
}

bool CPlugVisual::ArchiveStreamList(CClassicArchive* archive)
{
    u32 count = StreamCount;
    archive->DoNat32(&count);
    if (archive->IsWriting)
    {
        for (u32 i = 0; i < StreamCount; i++)
        {
            CMwNod* stream = Streams[i];
            archive->DoNodRef(stream);
        }
        return true;
    }
    // The old streams are released before the count is judged, so a refused list leaves the visual
    // with no streams, not with the previous ones.
    ReleaseStreams();
    if (count > PlugVisual_MaxStreams)
    {
        PlugVisual_RefuseChunk("CPlugVisual", "more than four vertex streams");
        return false;
    }
    for (u32 i = 0; i < count; i++)
    {
        CMwNod* read = nullptr;
        archive->DoNodRef(read);
        // The class is tested before the cast below. A nod of another class is not stored in a
        // slot, so its reference has to be released here.
        if (read && !read->IsA(PlugClassId_VertexStream))
        {
            read->Release();
            PlugVisual_RefuseChunk("CPlugVisual", "vertex stream of another class");
            return false;
        }
        // The reference taken by the read stays with the slot.
        Streams[StreamCount++] = static_cast<CPlugVertexStream*>(read);
    }
    // A null entry would leave a hole in the list: the slots keep only streams.
    u32 kept = 0;
    for (u32 i = 0; i < StreamCount; i++)
        if (Streams[i])
            Streams[kept++] = Streams[i];
    for (u32 i = kept; i < StreamCount; i++)
        Streams[i] = nullptr;
    StreamCount = kept;
    StreamCountCopy = StreamCount;
    // The states are not part of the file and start again at zero.
    for (u32& state : StreamStates)
        state = 0;
    return true;
}

// Example: a 3D visual claiming 1000000 vertices needs at least 12000000 bytes left in the stream.
// Text archives skip the test because their size in characters does not follow from the binary
// size.
bool CPlugVisual::SetVertexCountRead(CClassicArchive* archive, u32 count)
{
    // The visual, its layers and its skin are sized to the count: a count the
    // rest of the stream cannot hold is refused before any of it is allocated.
    if (!archive->IsText && !archive->CheckSizeRead(u64(count) * StoredBytesPerOwnVertex(*this)))
        return false;
    SetVertexCount(count);
    return true;
}

bool CPlugVisual::ResizeLayersForRead(u32 count)
{
    if (count > PlugVisual_MaxTexCoordLayers)
    {
        PlugVisual_RefuseChunk("CPlugVisual", "more than eight texture-coordinate layers");
        return false;
    }
    // Frees the old layers before setting the new count, then initialises the slots, so that
    // ArchiveLayer starts from empty layers and not from blocks of the previous geometry.
    Layers.Free();
    if (!Layers.SetCount(count))
    {
        PlugVisual_RefuseChunk("CPlugVisual", "no memory for the layers");
        return false;
    }
    for (SPlugVisualTexCoordLayer& layer : Layers)
        layer.InitLayer();
    return true;
}

// Needs Layers already sized by ResizeLayersForRead and the final vertex count. The loop stops at
// the shorter of the stored count and the array, and the first layer that fails ends the whole
// read.
bool CPlugVisual::ArchiveLayerBlocks(CClassicArchive* archive, u32 layerCount, u32 vertexCount)
{
    for (u32 i = 0; i < layerCount && i < Layers.Count; i++)
    {
        if (!Layers[i].ArchiveLayer(archive, vertexCount))
            return false;
        // Every user reads a layer by vertex: a layer is empty or covers them all.
        if (!archive->IsWriting && Layers[i].Count != 0 && Layers[i].Count != vertexCount)
        {
            PlugVisual_RefuseChunk("CPlugVisual", "layer size differs from the vertex count");
            return false;
        }
    }
    return true;
}

// Archives the skin block as plain bytes, vertex count times element size: 100 vertices of kind 4
// make 1600. No size is stored with it, so the skin kind and the vertex count must be final before
// this is called.
bool CPlugVisual::ArchiveRawSkinData(CClassicArchive* archive)
{
    const u32 size = PlugVisual_GetSkinElementSize(GetSkinKind());
    const u64 bytes = u64(GetVertexCount()) * size;
    if (archive->IsWriting)
    {
        if (Skin && Skin->Data && bytes)
            archive->WriteData(Skin->Data, u32(bytes), false);
        else if (bytes)
            archive->Skip(u32(bytes));
        return true;
    }
    SPlugVisualSkin* skin = GetOrCreateSkin();
    if (skin->Data)
        ClassicMem_Free(skin->Data);
    // Cleared at once, because the returns below would otherwise leave a pointer to the freed
    // block.
    skin->Data = nullptr;
    if (bytes == 0)
        return true;
    if (!archive->IsText && !archive->CheckSizeRead(bytes))
        return false;
    skin->Data = AllocBytes(bytes);
    if (!skin->Data)
    {
        PlugVisual_RefuseChunk("CPlugVisual", "no memory for the skin");
        return false;
    }
    archive->ReadData(skin->Data, u32(bytes), false);
    return true;
}

bool CPlugVisual::ArchiveBones(CClassicArchive* archive)
{
    Skin->Bones.Archive(archive);
    return true;
}

// Archives the skin block and then the bones, in a layout chosen by both the chunk and the
// version. Chunks before 0x0900600F come with version 0. The caller has checked that the skin kind
// is not 0; the skin object is created here when missing.
bool CPlugVisual::ArchiveSkin(CClassicArchive* archive, u32 chunkId, u32 version)
{
    DoDroppedNat32(archive);
    if (!archive->IsWriting && !Skin)
        GetOrCreateSkin();
    if (!Skin)
        GetOrCreateSkin();
    // Versions below 4 have a value in the same place that must still be read past, or what
    // follows would be read four bytes off.
    if (version >= 4)
        archive->DoData(Skin->Header, 4);
    else
        DoDroppedNat32(archive);
    // Below version 3 there are no presence flags and both parts are stored, hence the defaults of
    // 1.
    u32 hasData = 1, hasBoneIds = 1;
    if (version >= 3)
    {
        hasData = Skin->Data != nullptr;
        hasBoneIds = Skin->BoneIds.Count != 0;
        archive->DoBool(&hasData);
        archive->DoBool(&hasBoneIds);
    }
    if (hasData && !ArchiveRawSkinData(archive))
        return false;
    // The ids may be absent while the bones are there, so the count falls back on Bones.
    u32 boneCount = Skin->BoneIds.Count ? Skin->BoneIds.Count : Skin->Bones.Count;
    archive->DoNat32(&boneCount);
    if (!archive->IsWriting)
    {
        // Asks for at least one byte per bone, enough to stop an absurd count before the two
        // arrays are allocated.
        if (!FastArray_CheckArchivedCount(boneCount) || (!archive->IsText && !archive->CheckSizeRead(boneCount)))
            return false;
        Skin->BoneIds.Free();
        Skin->Bones.Free();
        // BoneIds stays empty when the file has no ids, which makes the id loops below run zero
        // times; Bones is sized in either case and zeroed, so layouts without a bone list leave
        // zeros there.
        if ((hasBoneIds && !Skin->BoneIds.SetCount(boneCount)) || !Skin->Bones.SetCount(boneCount))
        {
            PlugVisual_RefuseChunk("CPlugVisual", "no memory for the bones");
            return false;
        }
        for (CMwId& id : Skin->BoneIds)
            id = CMwId();
        for (u32& bone : Skin->Bones)
            bone = 0;
    }
    auto archiveIds = [&]() {
        for (CMwId& id : Skin->BoneIds)
            id.Archive(archive);
    };
    switch (chunkId)
    {
        case 0x0900600F:
            // Version 0 puts a 48-byte transform per bone ahead of the ids, and a box after each
            // id. Reading drops both: with 20 bones it skips 960 bytes first, then reads id and
            // box in turn.
            if (version == 0)
            {
                const u32 bytes = Skin->BoneIds.Count * 48;
                if (archive->IsWriting)
                {
                    GmIso4 identity;
                    identity.SetIdentity();
                    for (u32 i = 0; i < Skin->BoneIds.Count; i++)
                        archive->WriteData(&identity, 48, false);
                }
                else
                    archive->Skip(bytes);
                for (CMwId& id : Skin->BoneIds)
                {
                    id.Archive(archive);
                    GmBox dropped;
                    dropped.Archive(archive);
                }
                return ArchiveBones(archive);
            }
            archiveIds();
            // Version 1 ends after the ids; later versions add the bone list.
            return version == 1 ? true : ArchiveBones(archive);
        case 0x0900600C:
            // This chunk stores the id list twice. Both passes fill the same array, so the second
            // list is the one that stays.
            archiveIds();
            archiveIds();
            return true;
        default:
            archiveIds();
            return true;
    }
}

void CPlugVisual::ArchiveGeometry(CClassicArchive* archive, u32 chunkId)
{
    // While a function is linked, the visual may hold a deformed shape; the rest copy is put back
    // first so that the file gets the rest shape. This changes the visual itself, and the equal
    // class ids are what make the cast valid.
    if (archive->IsWriting && FuncLink && FuncLink->RestCopy && FuncLink->RestCopy->GetClassId() == GetClassId())
        CopyGeometryFrom(static_cast<CPlugVisual*>(FuncLink->RestCopy), nullptr);
    u32 version = GeometryVersion;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    if (!ArchivePackedFlags(archive))
        return;
    u32 layerCount = Layers.Count;
    u32 vertexCount = GetVertexCount();
    archive->DoNat32(&layerCount);
    archive->DoNat32(&vertexCount);
    if (!ArchiveStreamList(archive))
        return;
    if (!archive->IsWriting)
    {
        // With streams, the vertex count comes from them and the stored one merely has to agree.
        // Without streams, the stored count sizes the visual. Either way the count is settled
        // before the layers and the skin, which are measured by it.
        if (StreamCount == 0 && !SetVertexCountRead(archive, vertexCount))
            return;
        if (GetVertexCount() != vertexCount)
            return PlugVisual_RefuseChunk("CPlugVisual", "vertex count differs from the streams");
        if (!ResizeLayersForRead(layerCount))
            return;
    }
    if (!ArchiveLayerBlocks(archive, layerCount, vertexCount))
        return;
    if (GetSkinKind() != 0 && !ArchiveSkin(archive, chunkId, version))
        return;
    BoundingBox.Archive(archive);
    RawRecords.Archive(archive);
    if (version >= 5)
        UvGroups.Archive(archive);
}

// Reads six older layouts. 0x0900600D and 0x0900600E start with the packed flag word; the other
// four store separate switches and a skin kind. The parts after that differ by chunk, but their
// order matches ArchiveGeometry: streams, layers, skin, then bounds.
void CPlugVisual::ArchiveOldGeometry(CClassicArchive* archive, u32 chunkId)
{
    // Old geometry is only read: the engine writes the current chunk.
    if (archive->IsWriting)
        return;
    const bool packed = chunkId == 0x0900600D || chunkId == 0x0900600E;
    u32 layerCount = 0, vertexCount = 0;
    if (packed)
    {
        if (!ArchivePackedFlags(archive))
            return;
        archive->DoNat32(&layerCount);
        archive->DoNat32(&vertexCount);
    }
    else
    {
        u32 isStatic = 0, indexStatic = 0, skinKind = 0;
        archive->DoBool(&isStatic);
        archive->DoBool(&indexStatic);
        archive->DoNat32(&layerCount);
        archive->DoNat32(&skinKind);
        archive->DoNat32(&vertexCount);
        if (!CheckSkinKindRead(skinKind))
            return;
        SetFlagBit3(isStatic != 0);
        SetIndexationStatic(indexStatic != 0);
        SetSkinKind(skinKind, nullptr);
    }
    // Chunks 0x09006003 and 0x09006008 have no stream list, so nothing may be read for one here.
    if (chunkId != 0x09006003 && chunkId != 0x09006008 && !ArchiveStreamList(archive))
        return;
    if (StreamCount == 0 && !SetVertexCountRead(archive, vertexCount))
        return;
    if (GetVertexCount() != vertexCount)
        return PlugVisual_RefuseChunk("CPlugVisual", "vertex count differs from the streams");
    if (!ResizeLayersForRead(layerCount))
        return;
    if (chunkId == 0x09006003)
    {
        // Two floats per vertex, in layers of the visual's vertex count.
        if (!archive->IsText && !archive->CheckSizeRead(u64(layerCount) * vertexCount * 8))
            return;
        for (SPlugVisualTexCoordLayer& layer : Layers)
        {
            // Kind 0 is two floats, 8 bytes a vertex. This chunk stores the bare values without a
            // header per layer, so kind and size are set here and ArchiveLayer cannot be used.
            if (!layer.AllocLayerOfKind(0, vertexCount))
                return PlugVisual_RefuseChunk("CPlugVisual", "no memory for the layers");
            if (vertexCount)
                archive->ReadData(layer.Data, vertexCount * 8, false);
        }
    }
    else if (!ArchiveLayerBlocks(archive, layerCount, vertexCount))
        return;
    // Three chunks, 0x0900600C to 0x0900600E, hold a full skin with bones; the others have the
    // per-vertex block alone.
    const bool skinBlock = chunkId == 0x0900600C || packed;
    if (GetSkinKind() != 0 && !(skinBlock ? ArchiveSkin(archive, chunkId, 0) : ArchiveRawSkinData(archive)))
        return;
    // The packed word already carried the vertex colour bit, so this switch is stored by the
    // unpacked layouts alone.
    if (!packed)
    {
        u32 useColor = 0;
        archive->DoBool(&useColor);
        Flags = useColor ? Flags | PlugVisualFlag_UseVertexColor : Flags & ~PlugVisualFlag_UseVertexColor;
    }
    if (chunkId == 0x0900600C || packed)
        BoundingBox.Archive(archive);
    else
    {
        // In place of a bounding box, the chunks 0x09006003, 0x09006008 and 0x0900600A have a
        // counted list of 48-byte transforms, which is dropped.
        u32 transforms = 0;
        archive->DoNat32(&transforms);
        if (!FastArray_CheckArchivedCount(transforms))
            return;
        archive->Skip(transforms * 48);
    }
    if (chunkId == 0x0900600E)
        RawRecords.Archive(archive);
    // 0x0900600E is the one old chunk whose stored value of this flag is kept.
    if (chunkId != 0x0900600E)
        Flags &= ~PlugVisualFlag_Transient;
}

// The list owns its records through plain pointers, so they are deleted one by one before the
// array goes. Deleting a record also releases its nod.
void CPlugVisual::ClearRefRecords()
{
    for (SPlugVisualRefRecord* record : RefRecords)
        delete record;
    RefRecords.Free();
}

void CPlugVisual::ArchiveRefRecords(CClassicArchive* archive, u32 chunkId)
{
    u32 version = RefRecordsVersion;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    u32 count = RefRecords.Count;
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        ClearRefRecords();
        if (!FastArray_CheckArchivedCount(count) || (!archive->IsText && !archive->CheckSizeRead(u64(count) * 12)))
            return;
        if (!RefRecords.SetCount(count))
            return PlugVisual_RefuseChunk("CPlugVisual", "no memory for the records");
        // Slots are nulled before the records are created: should an allocation throw part way,
        // the rest are null and ClearRefRecords can still delete the list.
        for (SPlugVisualRefRecord*& record : RefRecords)
            record = nullptr;
        for (SPlugVisualRefRecord*& record : RefRecords)
            record = new SPlugVisualRefRecord();
    }
    for (SPlugVisualRefRecord* record : RefRecords)
    {
        record->Words.Archive(archive);
        u32 ids = record->Ids.Count;
        // The stored order is words, number of ids, nod, then the ids themselves. The nod lies
        // between the count and its ids, so the id array is sized here but filled after the nod.
        archive->DoNat32(&ids);
        if (!archive->IsWriting)
        {
            record->Ids.Free();
            if (!FastArray_CheckArchivedCount(ids) || (!archive->IsText && !archive->CheckSizeRead(ids)))
                return;
            if (!record->Ids.SetCount(ids))
                return PlugVisual_RefuseChunk("CPlugVisual", "no memory for the records");
            for (CMwId& id : record->Ids)
                id = CMwId();
        }
        archive->DoNodRef(record->Nod);
        for (CMwId& id : record->Ids)
            id.Archive(archive);
    }
}

// Flags and notification.

void CPlugVisual::MarkChanged()
{
    // The hook runs once and then not again while the flag stays set. While notifications are
    // muted the flag is not set either, so a change made then is not reported later.
    if ((Flags & PlugVisualFlag_Changed) || NotificationsMuted)
        return;
    Flags |= PlugVisualFlag_Changed;
    PlugGeometry_GetHook(PlugGeometryHook_VisualChanged).Call(this);
}

// Works as MarkChanged does, with a flag of its own. Both call the same hook with nothing but the
// visual, so the flag is what separates a geometry change from a change of settings.
void CPlugVisual::MarkDirty()
{
    if ((Flags & PlugVisualFlag_GeometryDirty) || NotificationsMuted)
        return;
    Flags |= PlugVisualFlag_GeometryDirty;
    PlugGeometry_GetHook(PlugGeometryHook_VisualChanged).Call(this);
}

void CPlugVisual::SetFlagBit3(bool on)
{
    if (IsGeometryStatic() == on)
        return;
    // The test above has shown that the bit differs from on, so flipping it is the same as setting
    // it. The other flag setters rely on the same pattern; dropping the test would make a repeated
    // call undo itself.
    Flags ^= PlugVisualFlag_IsGeometryStatic;
    MarkChanged();
}

void CPlugVisual::SetIndexationStatic(bool on)
{
    if (bool(Flags & PlugVisualFlag_IsIndexationStatic) == on)
        return;
    Flags ^= PlugVisualFlag_IsIndexationStatic;
    MarkChanged();
}

void CPlugVisual::SetOptimizeInVision(bool on)
{
    if (bool(Flags & PlugVisualFlag_OptimizeInVision) == on)
        return;
    Flags ^= PlugVisualFlag_OptimizeInVision;
    MarkChanged();
}

// Returns the former setting, so a caller can put it back after a temporary change.
bool CPlugVisual::SetUseVertexNormal(bool on)
{
    const bool previous = UsesVertexNormal();
    if (previous != on)
    {
        Flags ^= PlugVisualFlag_UseVertexNormal;
        MarkDirty();
    }
    return previous;
}

void CPlugVisual::SetUseVertexColor(bool on)
{
    if (UsesVertexColor() == on)
        return;
    Flags ^= PlugVisualFlag_UseVertexColor;
    MarkDirty();
}

void CPlugVisual::SetUseTangents(bool use)
{
    // The flag is stored the other way round, as an exclusion: use = true must end with the bit
    // clear. The call returns early when the bit already says so.
    if (AreTangentsExcluded() == !use)
        return;
    Flags ^= PlugVisualFlag_TangentsExcluded;
    MarkDirty();
}

// The bit can be on only while IsIndexationStatic is on too. Turning it on calls the hook
// directly, without the Changed flag; turning it off is silent. While muted nothing changes. The
// former value is returned.
bool CPlugVisual::SetIndexationStaticInEffect(bool on)
{
    const bool previous = Flags & PlugVisualFlag_IndexationInEffect;
    const bool value = (Flags & PlugVisualFlag_IsIndexationStatic) && on;
    if (value != previous && !NotificationsMuted)
    {
        Flags ^= PlugVisualFlag_IndexationInEffect;
        if (value)
            PlugGeometry_GetHook(PlugGeometryHook_VisualChanged).Call(this);
    }
    return previous;
}

void CPlugVisual::SetStreamBits(u32 value)
{
    // Replaces the three-bit field at bits 23 to 25 and leaves the rest alone. Higher bits of
    // value are cut off, so 9 is stored as 1.
    Flags = (Flags & ~(7u << 23)) | ((value & 7) << 23);
}

// Skin.

SPlugVisualSkin* CPlugVisual::GetOrCreateSkin()
{
    if (!Skin)
        Skin = new SPlugVisualSkin();
    return Skin;
}

// Changes the kind and replaces the skin block by one of the new size, whose contents the caller
// must fill. With takeData the old block passes to the caller, otherwise it is freed. If the kind
// is unchanged or out of range the call returns before writing *takeData, so the caller should set
// it to null beforehand.
void CPlugVisual::SetSkinKind(u32 kind, u8** takeData)
{
    if (kind == GetSkinKind() || kind >= PlugVisual_SkinKindCount)
        return;
    if (takeData)
    {
        *takeData = Skin ? Skin->Data : nullptr;
        if (Skin)
            Skin->Data = nullptr;
    }
    Flags = (Flags & ~PlugVisualFlag_SkinKindMask) | kind;
    if (kind == 0)
    {
        delete Skin;
        Skin = nullptr;
        return;
    }
    SPlugVisualSkin* skin = GetOrCreateSkin();
    if (skin->Data)
        ClassicMem_Free(skin->Data);
    skin->Data = AllocBytes(u64(GetVertexCount()) * PlugVisual_GetSkinElementSize(kind));
}

// Vertices.

void CPlugVisual::SetVertexCount(u32 count)
{
    // A visual without streams resizes its own arrays. With one stream the call is passed on,
    // except that a static stream can be emptied but not given another size. With two or more
    // streams nothing happens.
    if (StreamCount == 0)
    {
        if (count == GetVertexCount())
            return;
        Resize(count);
        if (IsGeometryStatic())
            MarkDirty();
        if (IsA(PlugClassId_VisualIndexed))
            SetIndexationStaticInEffect(true);
        // Sub-visuals and vertex ranges refer to vertices by index and mean nothing once there are
        // none.
        if (count == 0)
        {
            SubVisuals.Clear();
            VertexRanges.Clear();
        }
        return;
    }
    if (StreamCount == 1)
    {
        if (Streams[0]->IsStatic() && count != 0)
            return;
        Streams[0]->SetVertexCount(count);
    }
}

void CPlugVisual::Resize(u32 count)
{
    // The old count limits the copies below. Growing from 10 to 16 vertices keeps the first 10
    // values of a layer and of the skin block; the other 6 are left for the caller to fill.
    const u32 old = GetVertexCount();
    for (SPlugVisualTexCoordLayer& layer : Layers)
    {
        SPlugVisualTexCoordLayer resized;
        resized.Kind = layer.Kind;
        resized.AllocLayer(count);
        if (layer.Data && resized.Data)
            std::memcpy(resized.Data, layer.Data, size_t(std::min({count, old, layer.Count})) * layer.GetElementSize());
        layer.MoveLayerFrom(resized);
    }
    const u32 kind = GetSkinKind();
    if (kind == 0)
        return;
    // Going down to zero also removes the skin kind, so growing again later does not bring the
    // skin back; SetSkinKind has to be called for that.
    if (count == 0)
    {
        Flags &= ~PlugVisualFlag_SkinKindMask;
        delete Skin;
        Skin = nullptr;
        return;
    }
    const u32 size = PlugVisual_GetSkinElementSize(kind);
    u8* data = AllocBytes(u64(count) * size);
    if (data && Skin && Skin->Data)
        std::memcpy(data, Skin->Data, size_t(std::min(count, old)) * size);
    delete Skin;
    Skin = new SPlugVisualSkin();
    Skin->Data = data;
}

// Keeps streams flagged SkipVision behind the others: adding plain C to the list A, B with B
// flagged gives A, C, B. The visual takes a reference of its own. A null stream or a full list
// returns false and changes nothing.
bool CPlugVisual::AddVertexStream(CPlugVertexStream* stream, u32 state)
{
    if (!stream || StreamCount >= PlugVisual_MaxStreams)
        return false;
    u32 at = StreamCount;
    if (!(stream->GetFlags() & PlugVertexStreamFlag_SkipVision))
        for (u32 i = 0; i < StreamCount; i++)
            if (Streams[i]->GetFlags() & PlugVertexStreamFlag_SkipVision)
            {
                at = i;
                break;
            }
    // Moves the later entries up from the end, so none is overwritten before it is copied; the
    // states move with their streams.
    for (u32 i = StreamCount; i > at; i--)
    {
        Streams[i] = Streams[i - 1];
        StreamStates[i] = StreamStates[i - 1];
    }
    Streams[at] = stream;
    StreamStates[at] = state;
    StreamCount++;
    stream->AddRef();
    MarkChanged();
    return true;
}

bool CPlugVisual::RemoveVertexStream(CPlugVertexStream* stream)
{
    for (u32 i = 0; i < StreamCount; i++)
    {
        if (Streams[i] != stream)
            continue;
        for (u32 j = i + 1; j < StreamCount; j++)
        {
            Streams[j - 1] = Streams[j];
            StreamStates[j - 1] = StreamStates[j];
        }
        // The slot is emptied before the reference is given back, because Release may destroy the
        // stream and the list must not point to it then.
        StreamCount--;
        Streams[StreamCount] = nullptr;
        StreamStates[StreamCount] = 0;
        stream->Release();
        MarkChanged();
        return true;
    }
    return false;
}

// When several streams have the usage, the one nearest the front is returned.
CPlugVertexStream* CPlugVisual::FindStreamWithUsage(u32 usage) const
{
    for (u32 i = 0; i < StreamCount; i++)
        if (VertexUsageMask_Has(Streams[i]->GetUsageMask(), usage))
            return Streams[i];
    return nullptr;
}

bool CPlugVisual::HasVertices() const
{
    return StreamCount > 0 && Streams[0]->GetVertexCount() > 0;
}

// This version has no array to offer and ignores its arguments. A class that keeps positions,
// normals and colours itself answers here, in the 40-byte layout that GetVertexAttribute assumes.
bool CPlugVisual::GetOwnVertexArray(u8**, u32*, bool, bool, bool)
{
    return false;
}

// Gives a view of one usage, from the first stream that has it or else from the visual's own data.
// Nothing is copied, so the view lasts as long as the memory behind it. When own data does not
// match, the call returns false and leaves *view as it was.
bool CPlugVisual::GetVertexAttribute(SPlugVertexDataView* view, u32 usage, u32 format, CPlugVertexStream** stream,
                                     bool allowConvert)
{
    if (CPlugVertexStream* holder = FindStreamWithUsage(usage))
    {
        if (stream)
            *stream = holder;
        return holder->GetAttributeData(view, holder->FindAttribute(usage), format, allowConvert);
    }
    if (stream)
        *stream = nullptr;
    const u32 kind = GetSkinKind();
    const u32 count = GetVertexCount();
    switch (usage)
    {
        case PlugVertexUsage_BlendWeight:
            // The format has to match the number of weights: kind 3 has two, which is format 1.
            // They begin after the four index bytes, and the stride is the full element, here 12.
            if (!Skin || !Skin->Data || kind < 2 || kind > 4 || format != kind - 2)
                return false;
            *view = {Skin->Data + 4, PlugVisual_GetSkinElementSize(kind), count};
            return true;
        case PlugVertexUsage_BlendIndices:
            // Kind 1 stores a single byte per vertex, which cannot be viewed as four index bytes,
            // so it is refused.
            if (!Skin || !Skin->Data || kind < 2 || kind > 5 || format != PlugVertexFormat_UByte4)
                return false;
            *view = {Skin->Data, PlugVisual_GetSkinElementSize(kind), count};
            return true;
        case PlugVertexUsage_Position:
        case PlugVertexUsage_Normal:
        case PlugVertexUsage_Color0:
        {
            const bool ok = usage == PlugVertexUsage_Color0
                                ? format == PlugVertexFormat_Float4
                                : format == PlugVertexFormat_Float3 ||
                                      (allowConvert && VertexFormat_IsFloatReadableAs(format, PlugVertexFormat_Float3));
            u8* data = nullptr;
            u32 own = 0;
            if (!ok || !GetOwnVertexArray(&data, &own, usage == PlugVertexUsage_Position,
                                          usage == PlugVertexUsage_Normal, usage == PlugVertexUsage_Color0))
                return false;
            // An own vertex is three position floats, three normal floats and four colour floats:
            // offsets 0, 12 and 24, and 40 bytes in all. An empty array still returns true, with a
            // null pointer and a count of 0.
            const u32 offset = usage == PlugVertexUsage_Position ? 0 : usage == PlugVertexUsage_Normal ? 12 : 24;
            *view = own ? SPlugVertexDataView{data + offset, 40, own} : SPlugVertexDataView{nullptr, 40, 0};
            return true;
        }
        default:
            break;
    }
    if (usage >= PlugVertexUsage_TexCoord0 && usage < PlugVertexUsage_TexCoord0 + 8)
    {
        const u32 index = usage - PlugVertexUsage_TexCoord0;
        // Layer kind 0 has two floats and matches Float2, kind 1 Float3, kind 2 Float4. The format
        // must fit exactly; allowConvert has no effect on own layers.
        if (index >= Layers.Count || format < PlugVertexFormat_Float2 || format > PlugVertexFormat_Float4 ||
            format != u32(Layers[index].Kind) + 1 || !Layers[index].Data)
            return false;
        *view = {Layers[index].Data, VertexFormat_GetByteSize(format), std::min(count, Layers[index].Count)};
        return true;
    }
    return false;
}

// Collects the usages the visual can supply. With streams it joins their masks, and displayed
// selects which mask each one gives; without streams displayed is ignored and the mask is built
// from flags, layers, ranges and skin kind.
u32* CPlugVisual::GetUsageMask(u32* out, bool displayed) const
{
    if (StreamCount)
    {
        *out = 0;
        for (u32 i = 0; i < StreamCount; i++)
            *out |= displayed ? Streams[i]->GetDisplayedUsageMask() : Streams[i]->GetUsageMask();
        return out;
    }
    u32 mask = PlugVertexMask_Position;
    if (UsesVertexNormal())
        mask |= PlugVertexMask_Normal;
    if (UsesVertexColor())
        mask |= PlugVertexMask_Color0;
    for (u32 k = 0; k < Layers.Count; k++)
        VertexUsageMask_SetUsageFormat(&mask, PlugVertexUsage_TexCoord0 + k, Layers[k].Kind + 1);
    if (VertexRanges.Count)
        mask |= VertexUsageMask_GetSecondUsages(&mask);
    const u32 kind = GetSkinKind();
    if (kind)
    {
        mask |= PlugVertexMask_BlendIndices;
        // Bits 3 and 4 hold the number of weights, one less than the kind: kind 4 puts 3 there,
        // adding 24 to the mask. GetInfluenceCount reads the same two bits.
        if (kind >= 2 && kind <= 4)
            mask = (mask & ~PlugVertexMask_BlendWeightField) | ((kind - 1) << 3);
    }
    *out = mask;
    return out;
}

u32 CPlugVisual::GetBytesPerVertex() const
{
    u32 bytes = 0;
    if (StreamCount)
    {
        for (u32 i = 0; i < StreamCount; i++)
            bytes += Streams[i]->GetBytesPerVertex();
        return bytes;
    }
    // Without streams this sums the layers alone; the skin block is not counted here.
    for (const SPlugVisualTexCoordLayer& layer : Layers)
        bytes += layer.GetElementSize();
    return bytes;
}

void CPlugVisual::Reset(bool)
{
    SetVertexCount(0);
    BoundingBox.SetEmpty();
    Markers.Clear();
}

// Frees the per-vertex memory but keeps the skin object with its bones, and the skin kind in the
// flags. Code that runs later must therefore test Skin->Data and not rely on the kind.
void CPlugVisual::ReleaseOwnVertexData()
{
    Layers.Free();
    if (Skin && Skin->Data)
    {
        ClassicMem_Free(Skin->Data);
        Skin->Data = nullptr;
    }
}

// Copies layers, flags, skin and bounds. A remap needs one entry per source vertex and gives its
// new index, with 0xFFFF dropping it: {1, 0xFFFF, 0} sends vertex 0 to 1 and vertex 2 to 0. The
// size stays that of the source, so places no entry names are not written.
void CPlugVisual::CopyGeometryFrom(const CPlugVisual* source, const u16* remap)
{
    if (source == this)
        return;
    const u32 count = source->GetVertexCount();
    Layers.Free();
    Layers.SetCount(source->Layers.Count);
    for (u32 l = 0; l < Layers.Count; l++)
    {
        const SPlugVisualTexCoordLayer& from = source->Layers[l];
        SPlugVisualTexCoordLayer& to = Layers[l];
        to.InitLayer();
        to.AllocLayerOfKind(from.Kind, count);
        if (!to.Data || !from.Data)
            continue;
        const u32 size = from.GetElementSize();
        const u32 n = std::min(count, from.Count);
        if (!remap)
            std::memcpy(to.Data, from.Data, size_t(n) * size);
        else
            for (u32 j = 0; j < n; j++)
                if (remap[j] != 0xFFFF && remap[j] < count)
                    std::memcpy(to.Data + size_t(remap[j]) * size, from.Data + size_t(j) * size, size);
    }
    // The flags carry the skin kind, so they must be copied before GetSkinKind is asked below.
    Flags = source->Flags;
    delete Skin;
    Skin = nullptr;
    const u32 kind = GetSkinKind();
    if (kind)
    {
        Skin = new SPlugVisualSkin();
        const u32 size = PlugVisual_GetSkinElementSize(kind);
        Skin->Data = AllocBytes(u64(count) * size);
        if (source->Skin)
        {
            if (Skin->Data && source->Skin->Data)
            {
                if (!remap)
                    std::memcpy(Skin->Data, source->Skin->Data, size_t(count) * size);
                else
                    for (u32 j = 0; j < count; j++)
                        if (remap[j] != 0xFFFF && remap[j] < count)
                            std::memcpy(Skin->Data + size_t(remap[j]) * size, source->Skin->Data + size_t(j) * size,
                                        size);
            }
            Skin->BoneIds.Copy(source->Skin->BoneIds);
            Skin->Bones.Copy(source->Skin->Bones);
            std::memcpy(Skin->Header, source->Skin->Header, 4);
        }
    }
    BoundingBox = source->BoundingBox;
    // The flag may have come over set from the source, and MarkDirty would then return without
    // calling the hook.
    Flags &= ~PlugVisualFlag_GeometryDirty;
    MarkDirty();
    SetIndexationStaticInEffect(true);
}

// Works the other way round from the remap of CopyGeometryFrom: items[i].Source names the old
// vertex that becomes vertex i, so sources {2, 2, 0} repeat old vertex 2. GetVertexCount is taken
// as the old size, so this must run before the visual's own count changes.
void CPlugVisual::ReorderVertices(u32 count, const SPlugVisualVertexRemap* items)
{
    const u32 old = GetVertexCount();
    for (SPlugVisualTexCoordLayer& layer : Layers)
    {
        SPlugVisualTexCoordLayer reordered;
        reordered.Kind = layer.Kind;
        reordered.AllocLayer(count);
        const u32 size = layer.GetElementSize();
        if (reordered.Data && layer.Data)
            for (u32 i = 0; i < count; i++)
                if (items[i].Source < std::min(old, layer.Count))
                    std::memcpy(reordered.Data + size_t(i) * size, layer.Data + size_t(items[i].Source) * size, size);
        layer.MoveLayerFrom(reordered);
    }
    if (Skin && Skin->Data)
    {
        const u32 size = PlugVisual_GetSkinElementSize(GetSkinKind());
        u8* data = AllocBytes(u64(count) * size);
        if (data)
            for (u32 i = 0; i < count; i++)
                if (items[i].Source < old)
                    std::memcpy(data + size_t(i) * size, Skin->Data + size_t(items[i].Source) * size, size);
        ClassicMem_Free(Skin->Data);
        Skin->Data = data;
    }
    MarkDirty();
    SetIndexationStaticInEffect(true);
}

// Does nothing in this class, so UpdateBBox leaves the box of a visual that has vertices unchanged
// unless a derived class computes it.
void CPlugVisual::ComputeBBox(GmBox*, u32, u32)
{
}

void CPlugVisual::UpdateBBox()
{
    if (GetVertexCount() != 0)
        ComputeBBox(&BoundingBox, 0, GetVertexCount());
    else
        BoundingBox.SetEmpty();
}

// Texture-coordinate layers.

void CPlugVisual::InitTexCoordLayer(SPlugVisualTexCoordLayer* layer)
{
    const u32 count = GetVertexCount();
    layer->AllocLayer(count);
    if (!layer->Data)
        return;
    // A new layer begins as a copy of layer 0 when that has the same kind. Failing that, layers of
    // three or four floats are zeroed and two-float layers get the generated values below.
    if (Layers.Count && Layers[0].Kind == layer->Kind && Layers[0].Data)
    {
        layer->CopyLayerRange(0, Layers[0], 0, count);
        return;
    }
    if (layer->Kind != 0)
    {
        std::memset(layer->Data, 0, size_t(count) * layer->GetElementSize());
        return;
    }
    u32 n = u32(std::sqrt(f32(count)));
    // At least 2, so that n - 1 can be divided by; a count of 3 would otherwise give 1. With 9
    // vertices n is 3, and vertex 4 gets 4 / 2 = 2 and 4 / 8 = 0.5.
    n = std::max(n, 2u);
    f32* uv = reinterpret_cast<f32*>(layer->Data);
    for (u32 i = 0; i < count; i++)
    {
        uv[2 * i] = f32(i) / f32(n - 1);
        uv[2 * i + 1] = count > 1 ? f32(i) / f32(count - 1) : 0.f;
    }
}

// Moves the layer's block into a new slot and returns its index. On -1 the block stays with the
// layer passed in.
s32 CPlugVisual::AddTexCoordLayer(SPlugVisualTexCoordLayer& layer)
{
    if (!layer.Data || Layers.Count >= PlugVisual_MaxTexCoordLayers)
        return -1;
    for (u32 i = 0; i < Layers.Count; i++)
        if (Layers[i].Data == layer.Data)
        {
            layer.ForgetLayerData();
            return s32(i);
        }
    SPlugVisualTexCoordLayer* slot = Layers.AddSlot();
    if (!slot)
        return -1;
    slot->InitLayer();
    slot->MoveLayerFrom(layer);
    MarkChanged();
    return s32(Layers.Count - 1);
}

// The block must hold one entry per vertex of the visual. It belongs to the visual once an index
// is returned.
s32 CPlugVisual::AddTexCoordLayerData(void* data)
{
    SPlugVisualTexCoordLayer layer;
    layer.SetLayerData(GetVertexCount(), static_cast<u8*>(data), true);
    const s32 index = AddTexCoordLayer(layer);
    if (index < 0)
        layer.ForgetLayerData(); // the caller keeps a block that was not taken
    return index;
}

s32 CPlugVisual::AddTexCoordLayerScaled(f32 scaleU, f32 scaleV, f32 offsetU, f32 offsetV)
{
    if (Layers.Count >= PlugVisual_MaxTexCoordLayers)
        return -1;
    SPlugVisualTexCoordLayer layer;
    InitTexCoordLayer(&layer);
    // Compares with a tolerance of one part in 100000, so 1.000005 counts as 1 and 1.0001 does
    // not.
    auto isOne = [](f32 s) { return std::fabs(s - 1.f) <= std::max(std::fabs(s), 1.f) * 1e-5f; };
    if (!(isOne(scaleU) && isOne(scaleV)) && layer.Kind == 0 && layer.Data)
        layer.TransformLayer2(0, layer, layer.Count, scaleU, scaleV, offsetU, offsetV);
    SPlugVisualTexCoordLayer* slot = Layers.AddSlot();
    if (!slot)
        return -1;
    slot->InitLayer();
    slot->MoveLayerFrom(layer);
    MarkChanged();
    return s32(Layers.Count - 1);
}

// Takes the block out of the layer passed in and replaces the one at index. For an index past the
// end, the argument keeps its block.
void CPlugVisual::SetTexCoordLayer(u32 index, SPlugVisualTexCoordLayer& layer)
{
    if (index >= Layers.Count)
        return;
    Layers[index].MoveLayerFrom(layer);
    MarkChanged();
}

// Check the index against the layer count before calling: a block offered for a missing layer
// stays with the caller, and nothing is returned to say so.
void CPlugVisual::SetTexCoordLayerData(u32 index, void* data)
{
    if (index >= Layers.Count)
        return;
    Layers[index].SetLayerData(GetVertexCount(), static_cast<u8*>(data), true);
}

// Fills out with a view that does not own its memory. With streams, the visual's own layers are
// not looked at. A true result may still come with null data, when the stream's stride is not 8
// and the values cannot be read as packed pairs.
bool CPlugVisual::GetTexCoordLayer(SPlugVisualTexCoordLayer* out, u32 index, CPlugVertexStream** stream)
{
    if (stream)
        *stream = nullptr;
    if (StreamCount)
    {
        CPlugVertexStream* holder = FindStreamWithUsage(PlugVertexUsage_TexCoord0 + index);
        if (!holder)
            return false;
        const SPlugVertexAttribute* attribute = holder->FindAttribute(PlugVertexUsage_TexCoord0 + index);
        out->SetLayerData(holder->GetVertexCount(), attribute && attribute->GetStride() == 8 ? attribute->Data : nullptr,
                          false);
        if (stream)
            *stream = holder;
        return true;
    }
    if (index >= Layers.Count)
        return false;
    out->ShareLayerFrom(Layers[index]);
    return true;
}

void* CPlugVisual::GetTexCoordData(u32 index, CPlugVertexStream** stream)
{
    SPlugVisualTexCoordLayer layer;
    if (!GetTexCoordLayer(&layer, index, stream))
        return nullptr;
    void* data = layer.Data;
    // The local layer merely borrowed the block; it is made to forget it before it goes out of
    // scope, and the caller does not own the returned pointer.
    layer.ForgetLayerData();
    return data;
}

void CPlugVisual::ClearTexCoords()
{
    Layers.Free();
}

// Notes the number of vertices reached so far with the value: at 24 vertices the marker is {24,
// value}. Reset clears the markers.
void CPlugVisual::AddMarker(u32 value)
{
    Markers.Add({GetVertexCount(), value});
}

// Works out the bones per vertex from the n weights in the mask, lowered by the low two bits k of
// word. For n = 3, k = 0 and k = 1 give 4, k = 2 gives 3 and k = 3 gives 2. Without blend indices
// the result is 0, and with indices but no weights it is 1.
u32 CPlugVisual::GetInfluenceCount(u32 word, const u32* usageMask)
{
    if (!(*usageMask & PlugVertexMask_BlendIndices))
        return 0;
    const u32 n = (*usageMask >> 3) & 3;
    const u32 k = word & 3;
    return n && k ? n + 2 - k : n + 1;
}

// Null drops the function, the rest copy and the link together. Replacing one function by another
// keeps the rest copy that was taken earlier.
void CPlugVisual::SetFuncVisual(CMwNod* function)
{
    if (!function)
    {
        if (FuncLink)
        {
            if (FuncLink->Function)
                FuncLink->Function->Release();
            if (FuncLink->RestCopy)
                FuncLink->RestCopy->Release();
            delete FuncLink;
            FuncLink = nullptr;
        }
        return;
    }
    if (!FuncLink)
        FuncLink = new SPlugVisualFuncLink();
    MwNod_SetRef(FuncLink->Function, function);
}

CPlugVisual* CPlugVisual::CreateCopy(u32 streamCount)
{
    // The streams stay out of the copied state: the copy takes them by reference.
    CPlugVertexStream* streams[PlugVisual_MaxStreams];
    u32 states[PlugVisual_MaxStreams];
    const u32 count = StreamCount;
    std::copy(Streams, Streams + PlugVisual_MaxStreams, streams);
    std::copy(StreamStates, StreamStates + PlugVisual_MaxStreams, states);
    // With the count at 0 the archive writes an empty stream list. The arrays are set aside
    // without touching reference counts and put back before the result is tested, so a failed copy
    // leaves this visual as it was.
    StreamCount = 0;
    CPlugVisual* copy = Duplicate();
    StreamCount = count;
    std::copy(streams, streams + PlugVisual_MaxStreams, Streams);
    std::copy(states, states + PlugVisual_MaxStreams, StreamStates);
    if (!copy)
        return nullptr;
    // The copy shares the first streamCount streams, and AddVertexStream counts a reference for
    // each; passing 0 gives a copy with none.
    for (u32 i = 0; i < std::min(streamCount, StreamCount); i++)
        copy->AddVertexStream(Streams[i], StreamStates[i]);
    copy->BoundingBox = BoundingBox;
    return copy;
}

void CPlugVisual::TakeRestCopy()
{
    if (!FuncLink)
        return;
    // The rest copy is the geometry as it is now, without the link itself.
    SPlugVisualFuncLink* link = FuncLink;
    // Detaching the link has a second effect: with it in place, writing would first restore the
    // previous rest copy in ArchiveGeometry, and the current geometry would be lost. If
    // duplication fails, the former rest copy stays.
    FuncLink = nullptr;
    CPlugVisual* copy = Duplicate();
    FuncLink = link;
    if (copy)
        MwNod_SetRef(FuncLink->RestCopy, copy);
}

CPlugVisual* CPlugVisual::Duplicate()
{
    // Through an object-file image, so that the nods the visual refers to (its
    // function, its blend shapes) come with the copy; an archive of the chunks
    // alone would drop them.
    CMwNod* copy = this;
    if (!SystemArchiveNod_CloneThroughMemory(&copy, false) || !copy || copy == this)
        return nullptr;
    // The cast below needs the same class; a copy of another class is deleted and reported as a
    // failure.
    if (copy->GetClassId() != GetClassId())
    {
        copy->Delete(1);
        return nullptr;
    }
    return static_cast<CPlugVisual*>(copy);
}

// Members.

namespace
{

// Member ids and chunk ids are separate series with the same prefix: 0x09006008 is the function
// here but an old geometry chunk in ArchiveChunk.
constexpr u32 MemberFuncVisual = 0x09006008u;

CPlugVisual* AsVisual(CMwNod* nod)
{
    return static_cast<CPlugVisual*>(nod);
}

u32 FlagBit(CMwNod* nod, u32 bit)
{
    return (AsVisual(nod)->GetFlags() >> bit) & 1;
}

// Pairs a member id with its getter and, where the value may be set, a setter. The bit numbers are
// positions in the visual's flag word. Writing goes through the public setters, so the change hook
// is called as for a direct call.
const SPlugBitMember VisualMembers[] = {
    {0x09006001, [](CMwNod* n) { return FlagBit(n, 3); }, [](CMwNod* n, bool on) { AsVisual(n)->SetFlagBit3(on); }},
    {0x09006002, [](CMwNod* n) { return FlagBit(n, 18); }, nullptr},
    {0x09006003, [](CMwNod* n) { return FlagBit(n, 5); },
     [](CMwNod* n, bool on) { AsVisual(n)->SetIndexationStatic(on); }},
    {0x09006004, [](CMwNod* n) { return FlagBit(n, 17); },
     [](CMwNod* n, bool on) { AsVisual(n)->SetOptimizeInVision(on); }},
    {0x09006005, [](CMwNod* n) { return FlagBit(n, 7); },
     [](CMwNod* n, bool on) { AsVisual(n)->SetUseVertexNormal(on); }},
    {0x09006006, [](CMwNod* n) { return FlagBit(n, 8); },
     [](CMwNod* n, bool on) { AsVisual(n)->SetUseVertexColor(on); }},
    {0x09006007, [](CMwNod* n) -> u32 { return AsVisual(n)->UvGroups.Count != 0; }, nullptr},
    {0x09006009, [](CMwNod* n) -> u32 { return AsVisual(n)->GetSkin() ? AsVisual(n)->GetSkin()->Bones.Count : 0; },
     nullptr},
};

} // namespace

u32 CPlugVisual::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    // The function is handled apart from the table because a path may continue inside it. The
    // position moves past this member first, so that the function sees the rest of the path.
    const CMwMemberInfo* member = path->PeekMember();
    if (member && member->MemberId == MemberFuncVisual)
    {
        CMwNod* function = FuncLink ? FuncLink->Function : nullptr;
        path->Position++;
        // A longer path goes on inside the function.
        if (path->GetRemaining() && function)
            return function->GetParam(path, out);
        out->Value = function;
        return MwParam_Ok;
    }
    u32 result = 0;
    if (PlugBitMember_GetParam(VisualMembers, u32(std::size(VisualMembers)), this, path, out, &result))
        return result;
    return Super::GetParam(path, out);
}

u32 CPlugVisual::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (member && member->MemberId == MemberFuncVisual)
    {
        CMwNod* function = FuncLink ? FuncLink->Function : nullptr;
        path->Position++;
        // A longer path addresses a member of the function, which is an error when none is set. A
        // path that ends here replaces the function itself; value points to a nod pointer, and
        // null removes the function.
        if (path->GetRemaining())
            return function ? function->SetParam(path, value) : MwParam_UnknownMember;
        SetFuncVisual(value ? *static_cast<CMwNod* const*>(value) : nullptr);
        return MwParam_Ok;
    }
    u32 result = 0;
    if (PlugBitMember_SetParam(VisualMembers, u32(std::size(VisualMembers)), this, path, value, &result))
        return result;
    return Super::SetParam(path, value);
}

// An entry's index is the low part of the member id tested above: 8 is 0x09006008. Indices,
// VisualMembers and MemberFuncVisual must therefore be changed together.
MW_BEGIN_MEMBERS(CPlugVisual)
    MW_MEMBER_ACTION(0, "Inverse", Inverse),
    MW_MEMBER_VIRTUAL(1, Bool, "IsGeometryStatic", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(2, Bool, "IsGeometryDynaPart", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(3, Bool, "IsIndexationStatic", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(4, Bool, "OptimizeInVision", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(5, Bool, "UseVertexNormal", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(6, Bool, "UseVertexColor", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(7, Bool, "UseUvGroup", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(8, Class, "FuncVisual", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(9, Natural, "cBone", MwMemberFlags_ClassReadOnly),
MW_END_MEMBERS(CPlugVisual);
