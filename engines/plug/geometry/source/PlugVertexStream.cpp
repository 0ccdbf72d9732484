/*
 * Keeps per-vertex data as a list of attribute descriptors, each with a usage, a format, a stride,
 * an offset and a pointer into a block of vertices. A block holds one attribute or several
 * interleaved ones; the attribute at offset 0 is its head and stands for the whole block when
 * memory is allocated, grown, moved, written or freed. Static streams reach their blocks through
 * the heads, dynamic ones share a single growable buffer, and a stream with a source borrows the
 * source's memory. Filling goes from a usage mask to sorted descriptors, then to layout and
 * allocation, and last to copying the vertices in. Edits such as inserting, removing or
 * transforming vertices end in MarkDirty, which reports the first change since the dirty flag was
 * cleared.
 */
#include "PlugVertexStream.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "ClassicMem.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugBitMembers.h"
#include "PlugGeometryHooks.h"
#include "PlugVisual.h"

#include <algorithm>
#include <cstring>

namespace
{

// Must stay equal to the id in the MW_DEFINE_CHUNKS list below: ArchiveChunk hands any other id to
// the base class.
constexpr u32 ChunkStream = 0x09056000u;
constexpr u32 ChunkVersion = 0;
constexpr u32 ClassId_VisualSprite = 0x09010000u;

// Fails the load of a stream whose chunk cannot be trusted.
void RefuseChunk(const char* why)
{
    // Logging and reporting do not undo anything, so callers return right after this call.
    ClassicLog_LogLinef("[Plug] CPlugVertexStream: bad vertex stream in file (%s)", why);
    ClassicArchive_OnReadFailure();
}

// Takes a 64-bit size so that callers can multiply count by stride without wrapping and have the
// result tested before it is narrowed. Zero bytes gives null as well, so a stream without vertices
// has attributes without data.
u8* AllocBlock(u64 bytes)
{
    if (bytes == 0 || bytes > 0xFFFFFFFFu)
        return nullptr;
    return static_cast<u8*>(ClassicMem_Alloc(u32(bytes)));
}

} // namespace

CPlugVertexStream::CPlugVertexStream()
{
}

CPlugVertexStream::~CPlugVertexStream()
{
    // The hook runs before FreeData, while the descriptors and their blocks still exist for
    // whoever handles it.
    if (RenderHandle)
        PlugGeometry_GetHook(PlugGeometryHook_StreamDestroyed).Call(this);
    FreeData();
    if (Octree)
        Octree->Delete(1);
    if (Source)
        Source->Release();
}

MW_DEFINE_CLASS(CPlugVertexStream, PlugClassId_VertexStream, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugVertexStream, {0x09056000, MwChunk_ReadWrite});

// Reads or writes the stream as version, vertex count, raw flags and source reference, followed by
// the attributes only when there is no source and the count is above zero. The usage mask is not
// stored; it is rebuilt from the descriptors after reading.
void CPlugVertexStream::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != ChunkStream)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = ChunkVersion;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    u32 count = GetVertexCount();
    archive->DoNat32(&count);
    archive->DoData(&Flags, 4);
    if (archive->IsWriting)
    {
        // A view writes only the reference to its source, since the vertices belong to that other
        // stream. DoNodRef gets a local copy of the pointer, so the member itself is not handed
        // out for change.
        CMwNod* source = Source;
        archive->DoNodRef(source);
        if (!Source && count > 0)
            WriteAttributes(archive, count);
        return;
    }
    // The stream stops being a view before it reads data of its own.
    SetSource(nullptr);
    // Has to follow SetSource(nullptr), because FreeData returns at once while a source is set.
    FreeData();
    Attributes.Free();
    CMwNodRef source;
    {
        CMwNod* read = nullptr;
        // The node read is put in the holder before its own reference is released, so it stays
        // alive through the type check and until SetSource takes a reference.
        archive->DoNodRef(read);
        source.Set(read);
        if (read)
            read->Release();
    }
    // The type is checked before the static_cast below, which checks nothing itself.
    if (source.Get() && !source.Get()->IsA(PlugClassId_VertexStream))
    {
        RefuseChunk("source is not a vertex stream");
        return;
    }
    if (!source.Get() && count > 0)
        ReadAttributes(archive, count);
    if (IsStatic())
        StaticCount = StaticCapacity = count;
    // With no source in the file this returns at once, as Source is already null, and the blocks
    // just read stay. With one, the count and flags set above are replaced by those of the source.
    SetSource(static_cast<CPlugVertexStream*>(source.Get()));
    RecomputeUsageMask();
}

// Writes both descriptor words of each attribute, then either the whole block, for a head, or two
// 16-bit numbers, for an attribute inside a block. Interleaved vertices are thus stored once. With
// three attributes in one block of stride 28 and 100 vertices, the first is followed by 2800 bytes
// and the other two by a head index and a distance each.
void CPlugVertexStream::WriteAttributes(CClassicArchive* archive, u32 count)
{
    archive->WriteNat32(Attributes.Count);
    for (u32 i = 0; i < Attributes.Count; i++)
    {
        const SPlugVertexAttribute& attribute = Attributes[i];
        archive->WriteNat32(attribute.Word1);
        archive->WriteNat32(attribute.Word2);
        const u32 bytes = count * attribute.GetStride();
        if (attribute.GetOffset() != 0)
        {
            // The head is found by address, and the distance is the gap in bytes between the two
            // data pointers. Without a head to be found, index 0 and the attribute's own offset
            // are written.
            const s32 head = FindBlockHead(i);
            const u32 headIndex = head < 0 ? 0 : u32(head);
            const u32 distance = head < 0 ? attribute.GetOffset() : u32(attribute.Data - Attributes[headIndex].Data);
            archive->WriteNat16(u16(headIndex));
            archive->WriteNat16(u16(distance));
        }
        else if (attribute.Data)
            archive->WriteData(attribute.Data, bytes, false);
        else
            // A head never laid out: its bytes are written as zeros so that the
            // stream stays readable.
            archive->Skip(bytes);
    }
}

// Rebuilds descriptors and blocks from the file, checking each value before it is used as a size,
// an index or a pointer distance. Needs a count above zero and Flags already read, since IsStatic
// decides where the vertices go.
void CPlugVertexStream::ReadAttributes(CClassicArchive* archive, u32 count)
{
    u32 attributeCount = 0;
    archive->ReadNat32(&attributeCount);
    if (!FastArray_CheckArchivedCount(attributeCount))
        return;
    if (attributeCount > PlugVertexUsage_Count)
        return RefuseChunk("more attributes than usages");
    if (!Attributes.SetCount(attributeCount))
        return RefuseChunk("no memory for the attributes");
    for (u32 i = 0; i < attributeCount; i++)
        Attributes[i] = SPlugVertexAttribute();
    const bool isStatic = IsStatic();
    u32 heads = 0;
    for (u32 i = 0; i < attributeCount; i++)
    {
        SPlugVertexAttribute read;
        archive->ReadNat32(&read.Word1);
        archive->ReadNat32(&read.Word2);
        const u32 usage = read.GetUsage();
        const u32 size = VertexFormat_GetByteSize(read.GetFormat());
        const u32 stride = read.GetStride();
        const u32 offset = read.GetOffset();
        if (usage >= PlugVertexUsage_Count)
            return RefuseChunk("unknown usage");
        if (size == 0)
            return RefuseChunk("unknown format");
        // The element has to fit in one vertex of its block: offset 12 with 12 bytes fits a stride
        // of 24, while offset 16 with 12 bytes would end at 28 and is refused.
        if (stride < size || offset + size > stride)
            return RefuseChunk("attribute outside its stride");
        // FindAttribute and the usage mask both identify an attribute by its usage, so a usage may
        // occur once per stream.
        for (u32 j = 0; j < i; j++)
            if (Attributes[j].GetUsage() == usage)
                return RefuseChunk("usage given twice");
        // Ownership follows from the layout read here, never from the file.
        read.SetOwned(false);
        if (offset != 0)
        {
            u16 headIndex = 0, distance = 0;
            archive->ReadNat16(&headIndex);
            archive->ReadNat16(&distance);
            // The head must come earlier in the file, since its block is what this attribute
            // points into. It must also be a real head, have the same stride, and lie exactly the
            // attribute's offset away.
            if (headIndex >= i || Attributes[headIndex].GetOffset() != 0 ||
                Attributes[headIndex].GetStride() != stride || distance != offset)
                return RefuseChunk("attribute outside its block");
            read.Data = Attributes[headIndex].Data;
            read.Data = read.Data ? read.Data + distance : nullptr;
            Attributes[i] = read;
            continue;
        }
        const u64 bytes = u64(count) * stride;
        if (bytes > 0xFFFFFFFFu)
            return RefuseChunk("block larger than memory");
        // For binary archives the block size is checked against the archive before memory is
        // allocated for it.
        if (!archive->IsText && !archive->CheckSizeRead(bytes))
            return;
        if (isStatic)
        {
            read.Data = AllocBlock(bytes);
            read.SetOwned(read.Data != nullptr);
        }
        else
        {
            // A dynamic stream has one buffer, so one block.
            if (heads > 0)
                return RefuseChunk("dynamic stream with several blocks");
            if (!DynamicData.SetCount(u32(bytes)))
                return RefuseChunk("no memory for the vertices");
            DynamicCount = DynamicCapacity = count;
            read.Data = DynamicData.Items;
        }
        heads++;
        // The descriptor is stored before the vertices are read, so the stream already owns the
        // new block, and FreeData can find it, if the reading goes wrong.
        Attributes[i] = read;
        if (!read.Data)
            return RefuseChunk("no memory for the vertices");
        archive->ReadData(read.Data, u32(bytes), false);
    }
    // Sorting moves descriptors but not the data they point to, and FindBlockHead works by
    // address, so blocks keep their attributes. FindAttribute relies on this order.
    SortAttributes();
    // Attributes are kept and written in usage order, each one of a block
    // naming its head by index: a head must still come before its block's
    // other attributes, or the stream would not read back.
    for (u32 i = 0; i < Attributes.Count; i++)
        if (Attributes[i].GetOffset() != 0 && FindBlockHead(i) >= s32(i))
            return RefuseChunk("an attribute in usage order before the head of its block");
}

// Attributes.

void CPlugVertexStream::SortAttributes()
{
    // Orders by usage, which FindAttribute needs for its early stop. Attributes of equal usage
    // keep their relative order.
    std::stable_sort(Attributes.begin(), Attributes.end(),
                     [](const SPlugVertexAttribute& a, const SPlugVertexAttribute& b) {
                         return a.GetUsage() < b.GetUsage();
                     });
}

SPlugVertexAttribute* CPlugVertexStream::FindAttribute(u32 usage, u32* index)
{
    return const_cast<SPlugVertexAttribute*>(std::as_const(*this).FindAttribute(usage, index));
}

// Walks the usage-sorted list and stops at the first larger usage. When nothing is found, index
// receives the place where the usage would belong: with usages 0, 5 and 9, asking for 7 returns
// null and index 2. That index can equal Attributes.Count.
const SPlugVertexAttribute* CPlugVertexStream::FindAttribute(u32 usage, u32* index) const
{
    u32 i = 0;
    for (; i < Attributes.Count; i++)
    {
        const u32 here = Attributes[i].GetUsage();
        if (here == usage)
        {
            if (index)
                *index = i;
            return &Attributes[i];
        }
        if (here > usage)
            break;
    }
    if (index)
        *index = i;
    return nullptr;
}

// Returns the index of the attribute at offset 0 whose first vertex contains this attribute, or
// the index itself for a head. With a head at address 1000 and stride 28, an attribute of the same
// stride at 1012 belongs to it, one at 1028 does not. Returns -1 if no block matches, as for an
// attribute whose data is null.
s32 CPlugVertexStream::FindBlockHead(u32 i) const
{
    const SPlugVertexAttribute& attribute = Attributes[i];
    if (attribute.GetOffset() == 0)
        return s32(i);
    for (u32 j = 0; j < Attributes.Count; j++)
    {
        const SPlugVertexAttribute& head = Attributes[j];
        if (j == i || head.GetOffset() != 0 || head.GetStride() != attribute.GetStride() || !head.Data)
            continue;
        if (attribute.Data >= head.Data && attribute.Data < head.Data + head.GetStride())
            return s32(j);
    }
    return -1;
}

// Gives a view straight into the stored bytes. Even when conversion is allowed nothing is
// converted here: the format only has to be readable as the one asked for. On failure the view is
// reset, so the caller does not keep an old pointer.
bool CPlugVertexStream::GetAttributeData(SPlugVertexDataView* out, const SPlugVertexAttribute* attribute, u32 format,
                                         bool allowConversion) const
{
    if (attribute && attribute->Data &&
        (attribute->GetFormat() == format ||
         (allowConversion && VertexFormat_IsFloatReadableAs(format, attribute->GetFormat()))))
    {
        *out = {attribute->Data, attribute->GetStride(), GetVertexCount()};
        return true;
    }
    *out = SPlugVertexDataView();
    return false;
}

void CPlugVertexStream::GetDataView(u8** data, u32* count, const SPlugVertexAttribute* attribute) const
{
    // No attribute given means the first one, which after sorting has the lowest usage. The count
    // is filled in even when the data pointer is null.
    if (!attribute)
        attribute = Attributes.Count ? &Attributes[0] : nullptr;
    *data = attribute ? attribute->Data : nullptr;
    *count = GetVertexCount();
}

u32 CPlugVertexStream::GetVertexCount() const
{
    return IsStatic() ? StaticCount : DynamicCount;
}

u32 CPlugVertexStream::GetVertexCapacity() const
{
    return IsStatic() ? StaticCapacity : DynamicCapacity;
}

// Adds up the strides of the heads only, because a head's stride already covers the attributes
// interleaved with it. One block of stride 28 and another of stride 12 give 40, however many
// attributes they hold.
u32 CPlugVertexStream::GetBytesPerVertex() const
{
    u32 bytes = 0;
    for (const SPlugVertexAttribute& attribute : Attributes)
        if (attribute.GetOffset() == 0)
            bytes += attribute.GetStride();
    return bytes;
}

// Unlike UsageMask, leaves out excluded attributes, which still have their data in the stream.
u32 CPlugVertexStream::GetDisplayedUsageMask() const
{
    u32 mask = 0;
    for (const SPlugVertexAttribute& attribute : Attributes)
        if (!attribute.IsExcluded())
            VertexUsageMask_SetUsageFormat(&mask, attribute.GetUsage(), attribute.GetFormat());
    return mask;
}

void CPlugVertexStream::RecomputeUsageMask()
{
    UsageMask = 0;
    for (const SPlugVertexAttribute& attribute : Attributes)
        VertexUsageMask_SetUsageFormat(&UsageMask, attribute.GetUsage(), attribute.GetFormat());
}

// Layout.

void CPlugVertexStream::FreeData()
{
    // A view borrows its pointers, so freeing them here would take the memory from under the
    // source.
    if (Source)
        return;
    for (SPlugVertexAttribute& attribute : Attributes)
    {
        if (attribute.IsOwned() && attribute.Data)
            ClassicMem_Free(attribute.Data);
        // Interleaved attributes point into the freed blocks too.
        attribute.Data = nullptr;
        attribute.SetOwned(false);
    }
    // The shared block was freed through the attribute at its start, which LayoutAndAllocate marks
    // as owner, so only the pointer is cleared.
    SharedBlock = nullptr;
}

// Gives attributes their offset, stride and memory, interleaving them in list order; sort first,
// so that a head precedes the rest of its block. A static stream lays out only attributes that
// have no data and leaves other blocks alone, which lets MergeFormats add to copied blocks. A
// dynamic stream lays out everything again in its one buffer.
void CPlugVertexStream::LayoutAndAllocate()
{
    if (IsStatic())
    {
        // Offsets are a running sum of element sizes and the final sum is the stride: elements of
        // 12, 12 and 4 bytes get offsets 0, 12 and 24 and a stride of 28. The stride is known only
        // after this pass, hence the second loop.
        u32 total = 0;
        for (SPlugVertexAttribute& attribute : Attributes)
            if (!attribute.Data)
            {
                attribute.SetOffset(total);
                total += VertexFormat_GetByteSize(attribute.GetFormat());
            }
        if (total == 0)
            return;
        // Callers free the data first, so no attribute points into the old block.
        if (SharedBlock)
            ClassicMem_Free(SharedBlock);
        SharedBlock = AllocBlock(u64(total) * StaticCapacity);
        for (SPlugVertexAttribute& attribute : Attributes)
            if (!attribute.Data)
            {
                attribute.SetStride(total);
                attribute.Data = SharedBlock ? SharedBlock + attribute.GetOffset() : nullptr;
                // Just the attribute at offset 0 owns the block. Marking the others too would make
                // FreeData free addresses in the middle of it.
                attribute.SetOwned(attribute.GetOffset() == 0 && SharedBlock);
            }
        Flags &= ~PlugVertexStreamFlag_LayoutPending;
        return;
    }
    u32 total = 0;
    for (SPlugVertexAttribute& attribute : Attributes)
    {
        attribute.Data = nullptr;
        attribute.SetOffset(total);
        total += VertexFormat_GetByteSize(attribute.GetFormat());
    }
    DynamicCapacity = DynamicCount;
    // The size is worked out in 64 bits and clamped, since a plain 32-bit product could wrap:
    // 0x10000000 vertices of 28 bytes would come out as 0xC0000000.
    DynamicData.SetCount(u32(std::min<u64>(u64(DynamicCount) * total, 0xFFFFFFFFu)));
    for (SPlugVertexAttribute& attribute : Attributes)
    {
        attribute.SetOwned(false);
        attribute.SetStride(total);
        // Pointers are taken after SetCount, because resizing may move the buffer.
        attribute.Data = DynamicData.Count ? DynamicData.Items + attribute.GetOffset() : nullptr;
    }
    Flags &= ~PlugVertexStreamFlag_LayoutPending;
}

// Replaces all attributes with one per usage in the mask and lays them out without filling in any
// vertices. A null visibleMask excludes nothing; otherwise usages missing from it still get memory
// but are marked excluded.
void CPlugVertexStream::SetFormat(const u32* usageMask, u32 vertexCount, const u32* visibleMask)
{
    FreeData();
    if (IsStatic())
        StaticCount = StaticCapacity = vertexCount;
    else
        DynamicCount = vertexCount;
    UsageMask = *usageMask;
    u32 present = 0;
    // Usages are counted first so that the list is sized once; the second loop then fills it in
    // ascending usage order.
    for (u32 usage = 0; usage < PlugVertexUsage_Count; usage++)
        if (VertexUsageMask_Has(UsageMask, usage))
            present++;
    Attributes.SetCount(present);
    u32 i = 0;
    for (u32 usage = 0; usage < PlugVertexUsage_Count && i < Attributes.Count; usage++)
    {
        if (!VertexUsageMask_Has(UsageMask, usage))
            continue;
        SPlugVertexAttribute attribute;
        attribute.SetUsage(usage);
        const u32 format = VertexUsageMask_GetUsageFormat(UsageMask, usage);
        attribute.SetFormat(format);
        attribute.SetStride(VertexFormat_GetByteSize(format));
        attribute.SetTransformKind(VertexUsage_GetTransformKind(usage));
        attribute.SetOwned(true);
        attribute.SetExcluded(visibleMask && !VertexUsageMask_Has(*visibleMask, usage));
        Attributes[i++] = attribute;
    }
    // Marks the layout as outstanding until LayoutAndAllocate has given the attributes their
    // memory.
    Flags |= PlugVertexStreamFlag_LayoutPending;
    SortAttributes();
    LayoutAndAllocate();
    MarkDirty();
}

// Builds a static layout from the attributes of several streams plus bare usage and format
// entries. Blocks are allocated for vertexCount vertices, but no vertex values are copied.
// Attributes taken from a stream keep their block structure, while bare entries are interleaved
// together in the shared block.
void CPlugVertexStream::MergeFormats(const SPlugVertexStreamMergeEntry* entries, u32 entryCount, u32 vertexCount,
                                     bool visibleOnly)
{
    FreeData();
    StaticCount = StaticCapacity = vertexCount;
    UsageMask = 0;
    // This count has to follow the same rules as the two filling loops below, since they store at
    // Attributes[n++] without a bound check.
    u32 total = 0;
    for (u32 e = 0; e < entryCount; e++)
    {
        const CPlugVertexStream* stream = entries[e].Stream;
        if (!stream)
            total++;
        else
            for (const SPlugVertexAttribute& attribute : stream->Attributes)
                if (!visibleOnly || !attribute.IsExcluded())
                    total++;
    }
    Attributes.SetCount(total);
    u32 n = 0;
    for (u32 e = 0; e < entryCount; e++)
    {
        const CPlugVertexStream* stream = entries[e].Stream;
        if (!stream)
            continue;
        // The flags are overwritten for each stream, so those of the last one remain. The static
        // flag is forced on after the loops for that reason.
        Flags = stream->Flags;
        UsageMask |= visibleOnly ? stream->GetDisplayedUsageMask() : stream->UsageMask;
        for (u32 a = 0; a < stream->Attributes.Count; a++)
        {
            const SPlugVertexAttribute& from = stream->Attributes[a];
            if (visibleOnly && from.IsExcluded())
                continue;
            SPlugVertexAttribute copy = from;
            // The copied descriptor still points at the other stream's memory; pointer and
            // ownership are dropped before it gets a place here.
            copy.Data = nullptr;
            copy.SetOwned(false);
            const s32 head = stream->FindBlockHead(a);
            if (from.GetOffset() == 0 || head < 0)
            {
                // A head, or an attribute without a head, starts a block of its own. The source
                // stride is kept, so interleaved neighbours fit in at their old distances.
                copy.SetOffset(0);
                copy.Data = AllocBlock(u64(vertexCount) * copy.GetStride());
                copy.SetOwned(copy.Data != nullptr);
            }
            else
            {
                // Pointed into the copy of its head at the same distance.
                const u32 headUsage = stream->Attributes[u32(head)].GetUsage();
                const u32 distance = u32(from.Data - stream->Attributes[u32(head)].Data);
                // There is no early exit, so the last match wins. If an earlier stream had the
                // same usage, the attribute is still tied to the head copied from its own stream.
                for (u32 k = 0; k < n; k++)
                    if (Attributes[k].GetUsage() == headUsage && Attributes[k].Data)
                        copy.Data = Attributes[k].Data + distance;
            }
            Attributes[n++] = copy;
        }
    }
    // Bare entries have no data yet, which is how LayoutAndAllocate picks them out from the copied
    // attributes.
    for (u32 e = 0; e < entryCount; e++)
    {
        if (entries[e].Stream)
            continue;
        SPlugVertexAttribute bare;
        bare.SetUsage(entries[e].Usage);
        bare.SetFormat(entries[e].Format);
        bare.SetStride(VertexFormat_GetByteSize(entries[e].Format));
        bare.SetTransformKind(VertexUsage_GetTransformKind(entries[e].Usage));
        bare.SetOwned(true);
        Attributes[n++] = bare;
        UsageMask |= VertexUsage_GetSingleBit(entries[e].Usage);
        Flags |= PlugVertexStreamFlag_LayoutPending;
    }
    Flags |= PlugVertexStreamFlag_IsStatic;
    SortAttributes();
    if (Flags & PlugVertexStreamFlag_LayoutPending)
        LayoutAndAllocate();
    MarkDirty();
}

// Filling from a visual.

void CPlugVertexStream::InitFromVisual(CPlugVisual* visual, const u32* wantedMask)
{
    FreeData();
    if (wantedMask && *wantedMask && (*wantedMask & PlugVertexMask_Color0) && !visual->UsesVertexColor())
        visual->SetUseVertexColor(true);
    const bool sprite = visual->IsA(ClassId_VisualSprite);
    if (sprite)
        visual->SetUseVertexNormal(true);
    SetIsStatic(visual->IsGeometryStatic());
    SetVisualByte(visual->StreamTag);
    u32 full = 0, displayed = 0;
    visual->GetUsageMask(&full, false);
    visual->GetDisplayedUsageMask(&displayed);
    SetFormat(&full, visual->GetVertexCount(), &displayed);
    // Sprite normals are to be copied unchanged by TransformAttribute rather than treated by the
    // default kind for their usage. This has to come after SetFormat, which creates the attributes
    // with default kinds.
    if (sprite)
        SetAttributeTransformKind(PlugVertexUsage_Normal, PlugVertexTransform_Copy);
    CopyVertexDataFromVisual(visual, 0);
    visual->ReleaseOwnVertexData();
    if (visual->AreTangentsExcluded())
    {
        SetAttributeExcluded(PlugVertexUsage_TangentU, true);
        SetAttributeExcluded(PlugVertexUsage_TangentV, true);
    }
    MarkDirty();
}

// Writes the visual's vertices into the stream starting at vertex first, and cuts off what does
// not fit: with 100 vertices here, first 80 and a visual of 50, 20 are copied. Attributes the
// visual cannot supply keep the bytes they had.
void CPlugVertexStream::CopyVertexDataFromVisual(CPlugVisual* visual, u32 first)
{
    const u32 vertexCount = GetVertexCount();
    const u32 count = visual->GetVertexCount();
    if (first >= vertexCount)
        return;
    const u32 n = std::min(count, vertexCount - first);
    for (SPlugVertexAttribute& attribute : Attributes)
    {
        if (!attribute.Data)
            continue;
        const u32 format = attribute.GetFormat();
        const u32 stride = attribute.GetStride();
        u8* target = attribute.Data + u64(first) * stride;
        SPlugVertexDataView view;
        CPlugVertexStream* stream = nullptr;
        if (format == PlugVertexFormat_ColorD3D)
        {
            // Packed colours are requested from the visual as four floats and converted one vertex
            // at a time.
            if (!visual->GetVertexAttribute(&view, attribute.GetUsage(), PlugVertexFormat_Float4, &stream, false))
                continue;
            for (u32 i = 0; i < n && i < view.Count; i++)
            {
                f32 colour[4];
                std::memcpy(colour, view.Data + u64(i) * view.Stride, sizeof(colour));
                VertexColor_ToColorD3D(target + u64(i) * stride, colour);
            }
            continue;
        }
        // Here the skin data holds one byte per vertex. It becomes the first of four indices and
        // the other three are set to zero.
        if (attribute.GetUsage() == PlugVertexUsage_BlendIndices && visual->GetSkinKind() == 1 && visual->GetSkinData())
        {
            const u8* bones = visual->GetSkinData();
            for (u32 i = 0; i < n; i++)
            {
                u8* out = target + u64(i) * stride;
                out[0] = bones[i];
                out[1] = out[2] = out[3] = 0;
            }
            continue;
        }
        if (!visual->GetVertexAttribute(&view, attribute.GetUsage(), format, &stream, false))
            continue;
        const u32 size = VertexFormat_GetByteSize(format);
        // Each copy is limited to the smaller of element size and source stride, and the loop to
        // the vertices the view really has.
        for (u32 i = 0; i < n && i < view.Count; i++)
            std::memcpy(target + u64(i) * stride, view.Data + u64(i) * view.Stride, std::min(size, view.Stride));
    }
}

// Vertex counts and moves.

void CPlugVertexStream::GrowStaticBlocks(u32 capacity, u32 oldCount, u32 keep, u32 gap)
{
    for (u32 i = 0; i < Attributes.Count; i++)
    {
        SPlugVertexAttribute& head = Attributes[i];
        if (head.GetOffset() != 0)
            continue;
        const u32 stride = head.GetStride();
        u8* block = AllocBlock(u64(capacity) * stride);
        if (!block)
            continue;
        if (head.Data)
        {
            const u32 front = std::min(keep, oldCount);
            std::memcpy(block, head.Data, size_t(front) * stride);
            if (oldCount > front)
                std::memcpy(block + size_t(front + gap) * stride, head.Data + size_t(front) * stride,
                            size_t(oldCount - front) * stride);
        }
        u8* old = head.Data;
        // Interleaved attributes of this block follow it to the new block.
        for (u32 j = 0; j < Attributes.Count; j++)
            if (j != i && old && FindBlockHead(j) == s32(i))
                Attributes[j].Data = block + (Attributes[j].Data - old);
        if (old && head.IsOwned())
            ClassicMem_Free(old);
        // SharedBlock follows the move, otherwise it would go on naming memory that was just
        // freed.
        if (old == SharedBlock)
            SharedBlock = block;
        head.Data = block;
        head.SetOwned(true);
    }
    StaticCapacity = capacity;
}

// Lowering the count frees nothing, and raising it again within the capacity needs no allocation.
// Vertices added at the end are not initialised here.
void CPlugVertexStream::SetVertexCount(u32 count)
{
    if (!IsStatic())
    {
        DynamicCount = count;
        if (DynamicCapacity < count)
        {
            // The dynamic buffer keeps its contents as it grows.
            const u32 total = GetBytesPerVertex();
            DynamicCapacity = count;
            DynamicData.SetCount(u32(std::min<u64>(u64(count) * total, 0xFFFFFFFFu)));
            for (SPlugVertexAttribute& attribute : Attributes)
                attribute.Data = DynamicData.Count ? DynamicData.Items + attribute.GetOffset() : nullptr;
        }
        return;
    }
    // A static view takes its count from its source and does not resize memory it does not own.
    if (Source)
        return;
    const u32 old = StaticCount;
    StaticCount = count;
    // Keeping all old vertices with a gap of 0 makes this a plain extension at the end.
    if (StaticCapacity < count)
        GrowStaticBlocks(count, old, old, 0);
    // A block that could not grow leaves the stream with what it holds.
    if (StaticCapacity < count)
        StaticCount = std::min(old, StaticCapacity);
    MarkDirty();
}

// Opens room for count vertices at the given position, which is clamped to the end; the caller
// fills them in. Without spare capacity the gap is made during the copy to larger blocks, so
// nothing is moved twice. Otherwise the tail is shifted: with 10 vertices, 3 inserted at 4 move
// the last 6 from 4 to 7.
void CPlugVertexStream::InsertVertices(u32 at, u32 count)
{
    if (Source || !IsStatic())
        return;
    const u32 old = StaticCount;
    at = std::min(at, old);
    StaticCount = old + count;
    if (StaticCapacity < StaticCount)
    {
        GrowStaticBlocks(StaticCount, old, at, count);
        if (StaticCapacity < StaticCount)
            StaticCount = old;
    }
    else if (at != old)
        MoveVertices(at + count, at, old - at);
    MarkDirty();
}

// Closes the hole by moving the tail down: removing 3 of 10 vertices at 4 moves the 3 vertices
// from 7 to 4 and leaves 7. A count reaching past the end is cut, so 5 at position 8 removes 2.
// The capacity does not change.
void CPlugVertexStream::RemoveVertices(u32 at, u32 count)
{
    if (!IsStatic())
        return;
    RefreshFromSource();
    const u32 old = StaticCount;
    if (at >= old)
        return;
    count = std::min(count, old - at);
    // When the removed range reaches the end there is no tail, and lowering the count is enough.
    if (at + count < old)
        MoveVertices(at, at + count, old - at - count);
    StaticCount = old - count;
    MarkDirty();
}

void CPlugVertexStream::MoveVertices(u32 to, u32 from, u32 count)
{
    RefreshFromSource();
    // Limits are taken from the capacity, not the count, so vertices can be moved into spare room
    // at the end.
    const u32 capacity = GetVertexCapacity();
    if (from >= capacity || to >= capacity)
        return;
    count = std::min({count, capacity - from, capacity - to});
    // Moving the heads' blocks carries the interleaved attributes along; handling those too would
    // shift the same bytes twice. The ranges may overlap, hence memmove.
    for (SPlugVertexAttribute& head : Attributes)
        if (head.GetOffset() == 0 && head.Data)
            std::memmove(head.Data + size_t(to) * head.GetStride(), head.Data + size_t(from) * head.GetStride(),
                         size_t(count) * head.GetStride());
    MarkDirty();
}

// Transforms.

void CPlugVertexStream::CopyTransformedFrom(u32 first, CPlugVertexStream* const* sources, u32 sourceCount,
                                            const GmIso4* location, GmBox* box, const u32* blendIndices)
{
    RefreshFromSource();
    if (sourceCount == 0 || !sources[0])
        return;
    const u32 vertexCount = GetVertexCount();
    if (first >= vertexCount)
        return;
    const u32 count = std::min(sources[0]->GetVertexCount(), vertexCount - first);
    for (SPlugVertexAttribute& attribute : Attributes)
    {
        if (!attribute.Data)
            continue;
        if (blendIndices && attribute.GetUsage() == PlugVertexUsage_BlendIndices)
        {
            // The same four index bytes go to every copied vertex, in place of indices from the
            // sources.
            for (u32 i = 0; i < count; i++)
                std::memcpy(attribute.Data + size_t(first + i) * attribute.GetStride(), blendIndices, 4);
            continue;
        }
        for (u32 s = 0; s < sourceCount; s++)
        {
            const SPlugVertexAttribute* from = sources[s] ? sources[s]->FindAttribute(attribute.GetUsage()) : nullptr;
            if (!from || !from->Data)
                continue;
            TransformAttribute(&attribute, first, from, std::min(count, sources[s]->GetVertexCount()), location, box);
            break;
        }
    }
    MarkDirty();
}

// The kind of the target decides: points are rotated and translated, vectors only rotated, copies
// transferred as they are, and other kinds left untouched. Source and target ranges must not
// overlap, because the copies use memcpy.
void CPlugVertexStream::TransformAttribute(SPlugVertexAttribute* target, u32 first, const SPlugVertexAttribute* source,
                                           u32 count, const GmIso4* location, GmBox* box)
{
    const u32 kind = target->GetTransformKind();
    const u32 targetStride = target->GetStride();
    const u32 sourceStride = source->GetStride();
    u8* out = target->Data + size_t(first) * targetStride;
    const u8* in = source->Data;
    if (kind == PlugVertexTransform_Point || kind == PlugVertexTransform_Vector)
    {
        // Both elements must hold three floats.
        if (VertexFormat_GetComponentCount(source->GetFormat()) < 3 || source->GetFormat() > PlugVertexFormat_Float4 ||
            VertexFormat_GetComponentCount(target->GetFormat()) < 3 || target->GetFormat() > PlugVertexFormat_Float4)
            return;
        const bool point = kind == PlugVertexTransform_Point;
        GmVec3 min = {GmReal_Max, GmReal_Max, GmReal_Max};
        GmVec3 max = {-GmReal_Max, -GmReal_Max, -GmReal_Max};
        // Starting from a box that is not empty lets several calls build up one box: x from 0 to 2
        // and a new point at 5 give 0 to 5. For an empty box the extreme start values give way to
        // the first point.
        if (point && box && !box->IsEmpty())
        {
            min = box->GetMin();
            max = box->GetMax();
        }
        for (u32 i = 0; i < count; i++)
        {
            GmVec3 v;
            std::memcpy(&v, in + size_t(i) * sourceStride, sizeof(v));
            GmVec3 w = location->rot.Transform(v);
            if (point)
                w = w + location->trans;
            // Only three floats are written, so a fourth component in the target keeps its value.
            std::memcpy(out + size_t(i) * targetStride, &w, sizeof(w));
            if (point && box)
            {
                min = {std::min(min.x, w.x), std::min(min.y, w.y), std::min(min.z, w.z)};
                max = {std::max(max.x, w.x), std::max(max.y, w.y), std::max(max.z, w.z)};
            }
        }
        if (point && box)
            box->SetMinMax(min, max);
        return;
    }
    if (kind != PlugVertexTransform_Copy)
        return;
    if (source->GetFormat() == PlugVertexFormat_Float4 && target->GetFormat() == PlugVertexFormat_ColorD3D)
    {
        for (u32 i = 0; i < count; i++)
        {
            f32 colour[4];
            std::memcpy(colour, in + size_t(i) * sourceStride, sizeof(colour));
            VertexColor_ToColorD3D(out + size_t(i) * targetStride, colour);
        }
        return;
    }
    const u32 size = VertexFormat_GetByteSize(target->GetFormat());
    // If both sides are tightly packed, the whole range is one run of bytes and a single copy
    // does.
    if (size == targetStride && size == sourceStride)
    {
        std::memcpy(out, in, size_t(count) * size);
        return;
    }
    const u32 copied = std::min(size, sourceStride);
    for (u32 i = 0; i < count; i++)
        std::memcpy(out + size_t(i) * targetStride, in + size_t(i) * sourceStride, copied);
}

// Flags and source.

void CPlugVertexStream::MarkDirty()
{
    if (Flags & PlugVertexStreamFlag_DirtyVision)
        return;
    Flags |= PlugVertexStreamFlag_DirtyVision;
    if (!(Flags & PlugVertexStreamFlag_Muted))
        PlugGeometry_GetHook(PlugGeometryHook_StreamChanged).Call(this);
}

// Flips the flag only; no vertices move between the static blocks and the dynamic buffer.
// InitFromVisual therefore calls SetFormat afterwards to build the matching memory.
void CPlugVertexStream::SetIsStatic(bool on)
{
    if (IsStatic() == on)
        return;
    Flags ^= PlugVertexStreamFlag_IsStatic;
    MarkDirty();
}

void CPlugVertexStream::SetDirtyVision(bool on)
{
    if (bool(Flags & PlugVertexStreamFlag_DirtyVision) == on)
        return;
    Flags ^= PlugVertexStreamFlag_DirtyVision;
    if (on && !(Flags & PlugVertexStreamFlag_Muted))
        PlugGeometry_GetHook(PlugGeometryHook_StreamChanged).Call(this);
}

void CPlugVertexStream::SetVisualByte(u8 value)
{
    // The byte sits in bits 9 to 16 of Flags, so a value of 3 is stored as 0x600. The old bits are
    // cleared before the new ones are put in.
    if (((Flags >> 9) & 0xFF) == value)
        return;
    Flags = (Flags & ~(0xFFu << 9)) | (u32(value) << 9);
    MarkDirty();
}

// An excluded attribute keeps its memory and its place in UsageMask, but drops out of
// GetDisplayedUsageMask and of merges limited to visible attributes.
void CPlugVertexStream::SetAttributeExcluded(u32 usage, bool on)
{
    SPlugVertexAttribute* attribute = FindAttribute(usage);
    if (!attribute || attribute->IsExcluded() == on)
        return;
    attribute->SetExcluded(on);
    MarkDirty();
}

void CPlugVertexStream::SetAttributeTransformKind(u32 usage, u32 kind)
{
    SPlugVertexAttribute* attribute = FindAttribute(usage);
    if (!attribute || attribute->GetTransformKind() == kind)
        return;
    attribute->SetTransformKind(kind);
    MarkDirty();
}

// Turns the stream into a view of another one, or back into a stream of its own when given null.
// The descriptors, flags and mask are copied at this moment; RefreshFromSource later renews only
// the data pointers.
void CPlugVertexStream::SetSource(CPlugVertexStream* source)
{
    if (source == Source)
        return;
    // A stream never views itself or a view of itself.
    for (CPlugVertexStream* s = source; s; s = s->Source)
        if (s == this)
            return;
    // The new source is referenced before the old one is released, in case the old one was all
    // that kept it alive, as when a view of a view is switched to the underlying stream.
    if (source)
        source->AddRef();
    // Own memory must go before Source is assigned, because FreeData does nothing once a source is
    // set.
    if (!Source)
        FreeData();
    CPlugVertexStream* old = Source;
    Source = source;
    if (old)
        old->Release();
    if (!source)
    {
        // No longer a view: the descriptors pointed into the source's memory.
        for (SPlugVertexAttribute& attribute : Attributes)
            attribute.Data = nullptr;
        return;
    }
    StaticCount = StaticCapacity = source->GetVertexCount();
    Flags = source->Flags;
    UsageMask = source->UsageMask;
    Attributes.SetCount(source->Attributes.Count);
    for (u32 i = 0; i < Attributes.Count; i++)
    {
        Attributes[i] = source->Attributes[i];
        // The copied pointers stay the property of the source, so this stream must not free them.
        Attributes[i].SetOwned(false);
    }
    SharedBlock = nullptr;
}

// The source may have moved its blocks since the view was made, for example by growing. Pointers
// are looked up again by usage, and one whose usage is gone from the source becomes null.
void CPlugVertexStream::RefreshFromSource()
{
    if (!Source)
        return;
    for (SPlugVertexAttribute& attribute : Attributes)
    {
        const SPlugVertexAttribute* from = Source->FindAttribute(attribute.GetUsage());
        attribute.Data = from ? from->Data : nullptr;
    }
}

// Members.

namespace
{

CPlugVertexStream* AsStream(CMwNod* nod)
{
    return static_cast<CPlugVertexStream*>(nod);
}

// Each entry pairs an id with a getter and a setter for one bit of Flags. The setters go through
// the stream's methods, not the raw bit, so that the change hook is called; a null setter goes
// with the member declared read-only below.
const SPlugBitMember StreamMembers[] = {
    {0x09056000, [](CMwNod* n) -> u32 { return AsStream(n)->GetFlags() & 1; },
     [](CMwNod* n, bool on) { AsStream(n)->SetIsStatic(on); }},
    {0x09056001, [](CMwNod* n) -> u32 { return (AsStream(n)->GetFlags() >> 3) & 1; }, nullptr},
    {0x09056002, [](CMwNod* n) -> u32 { return (AsStream(n)->GetFlags() >> 1) & 1; },
     [](CMwNod* n, bool on) { AsStream(n)->SetDirtyVision(on); }},
};

} // namespace

u32 CPlugVertexStream::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    u32 result = 0;
    // The 3 is the number of entries in StreamMembers and has to change with it, here and in
    // SetParam. Paths the table does not handle go on to the base class.
    if (PlugBitMember_GetParam(StreamMembers, 3, this, path, out, &result))
        return result;
    return Super::GetParam(path, out);
}

u32 CPlugVertexStream::SetParam(CMwParamPath* path, const void* value)
{
    u32 result = 0;
    if (PlugBitMember_SetParam(StreamMembers, 3, this, path, value, &result))
        return result;
    return Super::SetParam(path, value);
}

// The first three numbers match the low digits of the ids in StreamMembers, where these virtual
// members get their values. Octree is bound directly to its field instead.
MW_BEGIN_MEMBERS(CPlugVertexStream)
    MW_MEMBER_VIRTUAL(0, Bool, "IsStatic", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(1, Bool, "SkipVision", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(2, Bool, "DirtyVision", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_NOD(3, "Octree", Octree, MwMemberFlags_ReadOnly, CMwNod),
MW_END_MEMBERS(CPlugVertexStream);
