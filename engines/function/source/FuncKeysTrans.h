#pragma once
// CFuncKeysTrans: keys of translations, evaluated linearly or as a
// Catmull-Rom spline; IsLooping closes the spline's tangents over the ends.
//
// Chunks: 0x05003000 the translations, 0x05003001 IsLooping.

#include "FuncKeys.h"
#include "GmVec.h"

class CFuncKeysTrans : public CFuncKeys
{
    MW_DECLARE_CLASS(CFuncKeysTrans, CFuncKeys)
    MW_MEMBER_TABLE_ACCESS(CFuncKeysTrans);
public:
    CFuncKeysTrans();
    ~CFuncKeysTrans() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void ClearKeys() override;
    void RemoveKey(u32 index) override;

    // x in order with a zero translation; its index.
    u32 InsertKey(f32 x);

    // The translation at time t: mode 0 linear, mode 1 Catmull-Rom. *hint is
    // the first key of the segment found last time and receives the new one.
    // False, with out unchanged, without keys, for a time the search refuses
    // or for another mode.
    bool GetValue(f32 t, GmVec3* out, u32* hint, u32 mode) const;

    // Fields after those of CFuncKeys.
    CFastArray<GmVec3> Trans;
    u32 IsLooping = 0;

protected:
    bool HasOneValuePerKey() const override { return Trans.Count == Xs.Count; }
    void InsertNeutralValues(u32 index) override;
};

constexpr u32 FuncKeysTrans_Linear = 0;
constexpr u32 FuncKeysTrans_CatmullRom = 1;
