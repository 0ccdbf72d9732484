#pragma once
// CFuncKeysNatural: one natural per key time, given as the pair around a time
// with the fraction between them.
//
// Invariant (checked when a file is read, kept by every key operation):
// Naturals holds one natural per key.
//
// Chunk: 0x05030000, the naturals.

#include "FastArray.h"
#include "FuncKeySegmentCache.h"
#include "FuncKeys.h"

class CFuncKeysNatural : public CFuncKeys
{
    MW_DECLARE_CLASS(CFuncKeysNatural, CFuncKeys)
    MW_MEMBER_TABLE_ACCESS(CFuncKeysNatural);
public:
    CFuncKeysNatural();
    ~CFuncKeysNatural() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void ClearKeys() override;
    void RemoveKey(u32 index) override;

    // The naturals of the segment at t and the fraction between them; false,
    // with the outputs unchanged, when no segment is found.
    bool GetNaturals(f32 t, u32* a, u32* b, f32* frac, SFuncKeySegmentCache** cache) const;

    CFastArray<u32> Naturals;

protected:
    bool HasOneValuePerKey() const override { return Naturals.Count == Xs.Count; }
    void InsertNeutralValues(u32 index) override;
};
