/*
 * Keeps a counted node pointer per key and balances the references whenever keys are read,
 * cleared, removed or replaced. Pointers leave the array before their reference is released, so
 * that code run by a release does not find them there.
 */
#include "FuncKeysVisual.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"

CFuncKeysVisual::CFuncKeysVisual()
{
}

CFuncKeysVisual::~CFuncKeysVisual()
{
    ReleaseVisuals();
}

MW_DEFINE_CLASS(CFuncKeysVisual, 0x05012000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncKeysVisual,
    {0x05012000, MwChunk_ReadWrite});

void CFuncKeysVisual::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05012000:
            // The old references must go before the read replaces the pointers, or they could no
            // longer be released.
            if (!archive->IsWriting)
                ReleaseVisuals();
            // The array read holds the archive's pointers uncounted; each then
            // gets this function's own reference.
            MwNodArray_Archive(Visuals, archive);
            if (!archive->IsWriting)
                for (CMwNod* visual : Visuals)
                    if (visual)
                        visual->AddRef();
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncKeysVisual::ReleaseVisuals()
{
    for (CMwNod*& visual : Visuals)
    {
        // The slot is emptied before Release, which may destroy the node.
        CMwNod* old = visual;
        visual = nullptr;
        if (old)
            old->Release();
    }
    Visuals.Free();
}

void CFuncKeysVisual::ClearKeys()
{
    Super::ClearKeys();
    ReleaseVisuals();
}

void CFuncKeysVisual::RemoveKey(u32 index)
{
    Super::RemoveKey(index);
    // The key itself is already gone here; a missing visual just means there is no reference to
    // give back.
    if (index >= Visuals.Count)
        return;
    CMwNod* old = Visuals[index];
    Visuals.RemoveRange(index, 1);
    if (old)
        old->Release();
}

void CFuncKeysVisual::InsertNeutralValues(u32 index)
{
    Super::InsertNeutralValues(index);
    // A null entry holds no reference, so nothing is counted until SetVisual fills it.
    Visuals.InsertAt(index, nullptr);
}

void CFuncKeysVisual::SetVisual(u32 index, CMwNod* visual)
{
    if (index < Visuals.Count)
        MwNod_SetRef(Visuals[index], visual);
}

MW_DEFINE_NO_MEMBERS(CFuncKeysVisual);
