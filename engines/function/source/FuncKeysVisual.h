#pragma once
// CFuncKeysVisual: keys that each name a visual. The array holds one counted
// reference per non-null visual; removing or clearing keys releases theirs.
//
// Chunk: 0x05012000 the visuals as nod references.

#include "FuncKeys.h"

class CFuncKeysVisual : public CFuncKeys
{
    MW_DECLARE_CLASS(CFuncKeysVisual, CFuncKeys)
public:
    CFuncKeysVisual();
    // Releases every visual.
    ~CFuncKeysVisual() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void ClearKeys() override;
    void RemoveKey(u32 index) override;

    // Stores visual at key index (counted); nothing beyond the keys.
    void SetVisual(u32 index, CMwNod* visual);

    // Fields after those of CFuncKeys.
    CFastArray<CMwNod*> Visuals; // counted

protected:
    bool HasOneValuePerKey() const override { return Visuals.Count == Xs.Count; }
    void InsertNeutralValues(u32 index) override;

private:
    void ReleaseVisuals();
};
