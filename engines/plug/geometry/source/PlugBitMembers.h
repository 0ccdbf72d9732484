#pragma once
// Members of the geometry classes that live in bits of a flag word (or are
// answered by a query): read through the class's GetParam, written through a
// setter that also marks the change. One table per class keeps GetParam and
// SetParam to a look-up.

#include "MwNod.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

struct SPlugBitMember
{
    u32 MemberId;
    u32 (*Get)(CMwNod* nod);
    void (*Set)(CMwNod* nod, bool on); // null: read only
};

// The table entry for the path's member, or null.
inline const SPlugBitMember* PlugBitMember_Find(const SPlugBitMember* table, u32 count, CMwParamPath* path)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!member)
        return nullptr;
    for (u32 i = 0; i < count; i++)
        if (table[i].MemberId == member->MemberId)
            return &table[i];
    return nullptr;
}

// True when the table served the read (*result holds the answer).
inline bool PlugBitMember_GetParam(const SPlugBitMember* table, u32 count, CMwNod* nod, CMwParamPath* path,
                                   CMwParamValue* out, u32* result)
{
    const SPlugBitMember* entry = PlugBitMember_Find(table, count, path);
    if (!entry)
        return false;
    out->SetScratch<u32>(entry->Get(nod));
    path->Position++;
    *result = MwParam_Ok;
    return true;
}

inline bool PlugBitMember_SetParam(const SPlugBitMember* table, u32 count, CMwNod* nod, CMwParamPath* path,
                                   const void* value, u32* result)
{
    const SPlugBitMember* entry = PlugBitMember_Find(table, count, path);
    if (!entry || !entry->Set)
        return false;
    entry->Set(nod, value && *static_cast<const u32*>(value) != 0);
    path->Position++;
    *result = MwParam_Ok;
    return true;
}
