/*
 * Keeps a growable list of 16-bit indices with a flag word, archives both in one chunk, and
 * reports changes and destruction through the geometry hooks. Filling the list does not mark it
 * dirty: whoever calls CopyIndices must also call MarkDirty for the change to be announced.
 */
#include "PlugIndexBuffer.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugBitMembers.h"
#include "PlugGeometryHooks.h"

CPlugIndexBuffer::CPlugIndexBuffer()
{
}

CPlugIndexBuffer::~CPlugIndexBuffer()
{
    // The hook is called only when a render handle was set, and while the members still exist.
    if (RenderHandle)
        PlugGeometry_GetHook(PlugGeometryHook_IndexBufferDestroyed).Call(this);
}

MW_DEFINE_CLASS(CPlugIndexBuffer, PlugClassId_IndexBuffer, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugIndexBuffer, {0x09057000, MwChunk_ReadWrite});

void CPlugIndexBuffer::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x09057000u)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    archive->DoData(&Flags, 4);
    Indices.Archive(archive);
    // Loading is the only time the array is compacted.
    if (!archive->IsWriting)
        Indices.Compact();
}

// An answer of 0 means failure, or that count was 0. Base is added modulo 65536: source 5 with
// base 65534 gives 3.
u32 CPlugIndexBuffer::CopyIndices(const u16* source, u32 count, u32 at, u16 base)
{
    // The sum is tested in 64 bits, because at + count could wrap in 32 bits and pass the size
    // check below.
    if (u64(at) + count > 0xFFFFFFFFu)
        return 0;
    if (Indices.Count < at + count && !Indices.SetCount(at + count))
        return 0;
    for (u32 i = 0; i < count; i++)
        Indices[at + i] = u16(source[i] + base);
    return count;
}

void CPlugIndexBuffer::SetVisualBits(u8 value)
{
    // Value 5 sets the field to 0x50; higher bits of value are dropped and the other flags stay.
    Flags = (Flags & ~0x70u) | (u32(value & 7) << 4);
}

void CPlugIndexBuffer::MarkDirty()
{
    // A new buffer starts with this bit set, so no call is made until something has cleared it.
    if (Flags & 2)
        return;
    Flags |= 2;
    PlugGeometry_GetHook(PlugGeometryHook_IndexBufferChanged).Call(this);
}

namespace
{

CPlugIndexBuffer* AsBuffer(CMwNod* nod)
{
    return static_cast<CPlugIndexBuffer*>(nod);
}

const SPlugBitMember IndexBufferMembers[] = {
    {0x09057000, [](CMwNod* n) -> u32 { return AsBuffer(n)->Flags & 1; }, nullptr},
    {0x09057001, [](CMwNod* n) -> u32 { return (AsBuffer(n)->Flags >> 2) & 3; }, nullptr},
    {0x09057002, [](CMwNod* n) -> u32 { return AsBuffer(n)->GetIndexCount(); }, nullptr},
};

const char* const IndexTypeNames[] = {"16b", "32b"};
constexpr SMwEnumRecord IndexTypeEnum = {"EIndexType", 2, IndexTypeNames};

} // namespace

u32 CPlugIndexBuffer::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    u32 result = 0;
    if (PlugBitMember_GetParam(IndexBufferMembers, 3, this, path, out, &result))
        return result;
    return Super::GetParam(path, out);
}

MW_BEGIN_MEMBERS(CPlugIndexBuffer)
    MW_MEMBER_VIRTUAL(0, Bool, "IsStatic", MwMemberFlags_ClassReadOnly),
    MwMember_Enum(1, 0, "IndexType", MwMemberFlags_ClassReadOnly, IndexTypeEnum),
    MW_MEMBER_VIRTUAL(2, Natural, "IndexCount", MwMemberFlags_ClassReadOnly),
MW_END_MEMBERS(CPlugIndexBuffer);
