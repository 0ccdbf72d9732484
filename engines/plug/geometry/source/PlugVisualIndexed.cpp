#include "PlugVisualIndexed.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"

CPlugVisualIndexed::CPlugVisualIndexed()
{
    EnsureIndexBuffer();
}

CPlugVisualIndexed::~CPlugVisualIndexed()
{
    if (IndexBuffer)
        IndexBuffer->Release();
}

MW_DEFINE_CLASS(CPlugVisualIndexed, 0x0906A000, "CPlugVisualIndexed", MwClass_Abstract);

// The three oldest ids are the class ids of the concrete indexed classes,
// found as chunk ids in older files of this class.
MW_DEFINE_CHUNKS(CPlugVisualIndexed,
    {0x0906A000, MwChunk_ReadOnly},
    {0x0906A001, MwChunk_ReadWrite},
    {0x09009000, MwChunk_ReadOnly},
    {0x0901E000, MwChunk_ReadOnly},
    {0x0902A000, MwChunk_ReadOnly});

bool CPlugVisualIndexed::EnsureIndexBuffer()
{
    if (!IndexBuffer)
    {
        IndexBuffer = new CPlugIndexBuffer();
        IndexBuffer->AddRef();
    }
    return IndexBuffer != nullptr;
}

void CPlugVisualIndexed::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0906A001:
        {
            u32 has = IndexBuffer != nullptr;
            archive->DoBool(&has);
            if (!has)
            {
                MwNod_SetRef(reinterpret_cast<CMwNod*&>(IndexBuffer), nullptr);
                break;
            }
            EnsureIndexBuffer();
            if (IndexBuffer->Archive(archive) != 0 && !archive->IsWriting)
                PlugVisual_RefuseChunk("CPlugVisualIndexed", "index buffer unreadable");
            break;
        }
        case 0x0906A000:
        case 0x09009000:
        case 0x0901E000:
        case 0x0902A000:
            if (!archive->IsWriting)
                ReadOldIndexList(archive, chunkId);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugVisualIndexed::ReadOldIndexList(CClassicArchive* archive, u32 chunkId)
{
    u32 count = 0;
    archive->ReadNat32(&count);
    if (chunkId == 0x0901E000)
    {
        if (count > 0xFFFFFFFFu / 3)
            return PlugVisual_RefuseChunk("CPlugVisualIndexed", "triangle count too large");
        count *= 3;
    }
    if (!FastArray_CheckArchivedCount(count) || (!archive->IsText && !archive->CheckSizeRead(u64(count) * 2)))
        return;
    EnsureIndexBuffer();
    CFastBuffer<u16>& indices = IndexBuffer->Indices;
    indices.Free();
    if (!indices.SetCount(count))
        return PlugVisual_RefuseChunk("CPlugVisualIndexed", "no memory for the indices");
    indices.Compact();
    if (count)
        archive->ReadData(indices.Items, count * 2, false);
}

bool CPlugVisualIndexed::AreIndicesValid() const
{
    if (!IndexBuffer)
        return true;
    const u32 vertexCount = GetVertexCount();
    for (u16 index : IndexBuffer->Indices)
        if (index >= vertexCount)
            return false;
    return true;
}

void CPlugVisualIndexed::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    // Indices come from the file: a visual that draws them must own each vertex.
    if (!AreIndicesValid())
    {
        ClassicLog_LogLinef("[Plug] %s: bad visual in file (index beyond the %u vertices)", GetClassInfo()->Name,
                            GetVertexCount());
        IndexBuffer->Indices.Free();
        ClassicArchive_OnReadFailure();
    }
}

void CPlugVisualIndexed::Reset(bool freeStorage)
{
    Super::Reset(freeStorage);
    if (!IndexBuffer)
        return;
    if (freeStorage)
        IndexBuffer->Indices.Free();
    else
        IndexBuffer->Indices.Clear();
    IndexBuffer->MarkDirty();
}

void CPlugVisualIndexed::ReorderVertices(u32 count, const SPlugVisualVertexRemap* items)
{
    const u32 old = GetVertexCount();
    Super::ReorderVertices(count, items);
    if (!IndexBuffer)
        return;
    for (u16& index : IndexBuffer->Indices)
        if (index < old)
            index = items[index].NewIndex;
}

bool CPlugVisualIndexed::HasVertices() const
{
    return Super::HasVertices() && GetIndexCount() > 0;
}

void CPlugVisualIndexed::SetStreamBits(u32 value)
{
    Super::SetStreamBits(value);
    if (IndexBuffer)
        IndexBuffer->SetVisualBits(u8(value));
}

void CPlugVisualIndexed::AppendIndicesFrom(CPlugVisualIndexed* other, u32 at, u16 base)
{
    if (!other->IndexBuffer || !EnsureIndexBuffer())
        return;
    IndexBuffer->CopyIndices(other->IndexBuffer->Indices.Items, other->IndexBuffer->GetIndexCount(), at, base);
}

MW_DEFINE_NO_MEMBERS(CPlugVisualIndexed);
