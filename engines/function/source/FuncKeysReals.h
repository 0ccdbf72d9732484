#pragma once
// CFuncKeysReals: N reals per key time, interpolated linearly; key k's values
// are Values[N k] to Values[N k + N - 1].
//
// Invariant (checked when a file is read, kept by every key operation):
// Values holds exactly N values per key.
//
// Chunk: 0x0502A000, N then the values.

#include "FastArray.h"
#include "FuncKeySegmentCache.h"
#include "FuncKeys.h"

class CFuncKeysReals : public CFuncKeys
{
    MW_DECLARE_CLASS(CFuncKeysReals, CFuncKeys)
public:
    CFuncKeysReals();
    ~CFuncKeysReals() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void ClearKeys() override;
    void RemoveKey(u32 index) override;

    // out gets exactly N values: those at time t, or zeros (and false) when no
    // segment is found. fromCached starts the search at the cached segment.
    bool GetValues(f32 t, CFastArray<f32>* out, u32 unused, bool fromCached, SFuncKeySegmentCache** cache) const;

    u32 N = 0;
    CFastArray<f32> Values;

protected:
    bool HasOneValuePerKey() const override { return u64(Values.Count) == u64(N) * Xs.Count; }
    void InsertNeutralValues(u32 index) override;
};
