#include "MwRefBufferSelect.h"

#include "ClassicArchive.h"
#include "MwNodRef.h"

CMwRefBufferSelect::CMwRefBufferSelect()
{
}

CMwRefBufferSelect::~CMwRefBufferSelect()
{
    MwNodBuffer_ReleaseAll(Nods);
}

MW_DEFINE_CLASS(CMwRefBufferSelect, 0x010C1000, "", MwClass_Creatable);

MW_DEFINE_CHUNKS(CMwRefBufferSelect,
    {0x010C1000, MwChunk_ReadWrite},
    {0x010C1001, MwChunk_ReadWrite});

void CMwRefBufferSelect::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x010C1000:
            MwNodBuffer_ArchiveNods(Nods, archive);
            archive->DoNat32(&Cur);
            break;
        case 0x010C1001:
            Name.Archive(archive);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

bool CMwRefBufferSelect::AddNod(CMwNod* nod)
{
    if (!nod || !nod->IsA(NodClassId))
        return false;
    return MwNodBuffer_AddNod(Nods, nod);
}

bool CMwRefBufferSelect::SetNodAt(u32 index, CMwNod* nod)
{
    if (index >= Nods.Count)
        return false;
    MwNod_SetRef(Nods.Items[index], nod);
    return true;
}

void CMwRefBufferSelect::RemoveAt(u32 index)
{
    if (index >= Nods.Count)
        return;
    MwNodBuffer_RemoveNodRange(Nods, index, 1);
    if (Cur != 0 && Cur >= Nods.Count)
        Cur--;
}

CMwNod* CMwRefBufferSelect::GetCur() const
{
    return Cur < Nods.Count ? Nods.Items[Cur] : nullptr;
}

u32 CMwRefBufferSelect::Select(const char* name)
{
    if (!name)
        return 2;
    CMwId id;
    id.SetFromName(name);
    const u32 index = Nods.IndexOfId(id);
    if (index != 0xFFFFFFFFu)
        Cur = index;
    return 0;
}
