/*
 * Runs several material effects as if they were one. The list owns one reference per member, and
 * each operation asks a member's kind mask before it forwards the call. Add refuses nested lists,
 * but reading an archive accepts them, so the loader searches for loops before it takes a member
 * in. TakeFlags empties the list of its flag sets once their bits are merged.
 */
#include "PlugMaterialFxs.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugMaterialFxFlags.h"

namespace
{

// Whether list holds target at any depth (a list that holds itself would
// forward every operation forever).
bool Holds(const CPlugMaterialFxs* list, const CMwNod* target, u32 depth)
{
    if (depth > 64)
        return true; // deeper than any real list: treat as a loop
    for (const CMwNod* member : list->MaterialFxs)
    {
        if (member == target)
            return true;
        if (const CPlugMaterialFxs* inner = MwNod_Cast<CPlugMaterialFxs>(const_cast<CMwNod*>(member)))
            if (Holds(inner, target, depth + 1))
                return true;
    }
    return false;
}

CPlugMaterialFx* AsFx(CMwNod* nod)
{
    return static_cast<CPlugMaterialFx*>(nod);
}

} // namespace

CPlugMaterialFxs::CPlugMaterialFxs()
{
}

CPlugMaterialFxs::~CPlugMaterialFxs()
{
    for (CMwNod* member : MaterialFxs)
        if (member)
            member->Release();
    MaterialFxs.Free();
}

MW_DEFINE_CLASS(CPlugMaterialFxs, 0x0907D000, MwClass_Creatable, "MaterialFx.Hvk");

MW_DEFINE_CHUNKS(CPlugMaterialFxs, {0x0907D000, MwChunk_ReadWrite});

void CPlugMaterialFxs::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x0907D000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // Saving writes the count and then the members, the layout that the loop below reads back.
    if (archive->IsWriting)
    {
        archive->WriteNat32(MaterialFxs.Count);
        for (CMwNod*& member : MaterialFxs)
            archive->DoNodPtr(&member);
        return;
    }
    for (CMwNod* member : MaterialFxs)
        if (member)
            member->Release();
    MaterialFxs.Free();
    u32 count = 0;
    // The old members are already gone, so a refused count leaves an empty list.
    if (!PlugArchive_ReadCount(archive, &count, 4))
        return;
    for (u32 i = 0; i < count; i++)
    {
        // This local reference ends with each turn of the loop, which is why a kept member gets a
        // reference of its own below.
        CMwNodRef read;
        archive->DoNodRef(read.Nod);
        CPlugMaterialFx* fx = MwNod_Cast<CPlugMaterialFx>(read.Get());
        if (!fx)
            continue; // only effects are members
        // If list B was read with A already in it, adding B to A finds A inside B and stops. The
        // members added before that stay in the list.
        const CPlugMaterialFxs* inner = MwNod_Cast<CPlugMaterialFxs>(fx);
        if (fx == this || (inner && Holds(inner, this, 0)))
        {
            ClassicLog_LogLine("[Plug] An effect list holds itself.");
            ClassicArchive_OnReadFailure();
            return;
        }
        fx->AddRef();
        MaterialFxs.Add(fx);
    }
}

u32 CPlugMaterialFxs::GetFxKind() const
{
    u32 kind = 0;
    // A nested list answers the union of its own members, so it passes the mask tests below as
    // soon as one of them implements the operation.
    for (CMwNod* member : MaterialFxs)
        kind |= AsFx(member)->GetFxKind();
    return kind;
}

void CPlugMaterialFxs::ApplyKind1(u32 argument)
{
    for (CMwNod* member : MaterialFxs)
        if (AsFx(member)->GetFxKind() & PlugFxKind_ApplyKind1)
            AsFx(member)->ApplyKind1(argument);
}

void CPlugMaterialFxs::ApplyToTree(const SPlugMaterialTree& tree)
{
    for (CMwNod* member : MaterialFxs)
        if (AsFx(member)->GetFxKind() & PlugFxKind_ApplyToTree)
            AsFx(member)->ApplyToTree(tree);
}

void CPlugMaterialFxs::PrepareTree(const SPlugMaterialTree& tree)
{
    for (CMwNod* member : MaterialFxs)
        if (AsFx(member)->GetFxKind() & PlugFxKind_PrepareTree)
            AsFx(member)->PrepareTree(tree);
}

CPlugMaterialFx* CPlugMaterialFxs::GetDynaFx()
{
    // The first member with the bit wins; later ones are not asked. A nested list searches its own
    // members the same way.
    for (CMwNod* member : MaterialFxs)
        if (AsFx(member)->GetFxKind() & PlugFxKind_DynaFx)
            return AsFx(member)->GetDynaFx();
    return nullptr;
}

bool CPlugMaterialFxs::Add(CPlugMaterialFx* fx)
{
    if (!fx || MwNod_Cast<CPlugMaterialFxs>(fx))
        return false;
    fx->AddRef();
    return MaterialFxs.Add(fx);
}

void CPlugMaterialFxs::Remove(CPlugMaterialFx* fx)
{
    const u32 index = MaterialFxs.IndexOf(fx);
    // An effect that is not in the list must not be released, as the list holds no reference to
    // it.
    if (index == 0xFFFFFFFFu)
        return;
    // Taken out first, because the release may destroy the effect.
    MaterialFxs.RemoveRange(index, 1);
    fx->Release();
}

u32 CPlugMaterialFxs::TakeFlags(u32 renderFlags)
{
    for (u32 i = 0; i < MaterialFxs.Count;)
    {
        CMwNod* member = MaterialFxs[i];
        if (CPlugMaterialFxs* inner = MwNod_Cast<CPlugMaterialFxs>(member))
            renderFlags = inner->TakeFlags(renderFlags);
        // Each merge overwrites the same bits, so the last flag set met decides them. With members
        // A, X, B, where A and B are flag sets, A is merged and removed, then B, and X remains
        // with B's bits in the result.
        if (CPlugMaterialFxFlags* flags = MwNod_Cast<CPlugMaterialFxFlags>(member))
        {
            renderFlags = PlugMaterialFxFlags_Merge(renderFlags, flags->Flags);
            MaterialFxs.RemoveRange(i, 1);
            member->Release();
            // The next member has moved into slot i, so the index must not advance.
            continue;
        }
        i++;
    }
    return renderFlags;
}

MW_BEGIN_MEMBERS(CPlugMaterialFxs)
    MW_MEMBER_NODREF_ARRAY(0, FastArray, "MaterialFxs", MaterialFxs, MwMemberFlags_ReadOnly, "MatFx", CPlugMaterialFx),
MW_END_MEMBERS(CPlugMaterialFxs);
