#pragma once
// CFuncKeys: a key function, the key times ("Xs") in increasing order with one
// value per key in arrays of the subclasses that run parallel to the times.
// Key functions are evaluated by their owners; the owner may set LoopPeriod to
// make the time line wrap.
//
// Invariant: every value array of a subclass holds exactly as many items as
// Xs. The times and the values travel in separate chunks, so a stream whose
// counts disagree is refused as a whole (Archive) rather than leaving the
// evaluation to read past the shorter array.
//
// Chunks: 0x05002001 the times, 0x05002003 the identifier; 0x05002000 (a
// text) and 0x05002002 (two reals) of older files are read and dropped.

#include "FastArray.h"
#include "Func.h"
#include "GmKeyTimes.h"
#include "MwId.h"

class CFuncKeys : public CFunc
{
    MW_DECLARE_CLASS(CFuncKeys, CFunc)
    MW_MEMBER_TABLE_ACCESS(CFuncKeys);
public:
    CFuncKeys();
    ~CFuncKeys() override;

    CMwId* GetIdPtr() override { return &Id; }
    // The chunk loop, then the check of the invariant on reading: counts that
    // disagree are logged, the keys dropped, and the read fails. A read that
    // the failure path unwinds drops the keys as well.
    u32 Archive(CClassicArchive* archive) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // "Xs" with an index stores that time (1 for an index beyond the keys);
    // without one nothing changes.
    u32 SetParam(CMwParamPath* path, const void* value) override;
    // "Xs" with an index stores as SetParam does; without one AddKey.
    u32 AddParamItem(CMwParamPath* path, const void* value) override;

    // Virtual operations after those of CFunc, in slot order. Each subclass
    // does the same to its value arrays.
    virtual void ClearKeys();
    virtual void RemoveKey(u32 index);
    // Appends a time without sorting, with a neutral value in every value
    // array (InsertNeutralValues).
    virtual void AddKey(f32 x);

    // Places x in order and answers its index; a key within 1e-5 of x is
    // removed first (RemoveKey, with its values), so x replaces it. Only the
    // time is inserted: the subclass inserts the values at the index.
    u32 InsertKeySorted(f32 x);

    u32 GetKeyCount() const { return Xs.Count; }
    // The strided view the key-time searches take.
    GmKeyTimes GetKeyTimes() const { return GmKeyTimes{Xs.Items, u32(sizeof(f32)), Xs.Count}; }
    // The keys around t and the fraction between them: wrapped by LoopPeriod
    // when it is above 1e-12, clamped to the ends otherwise. *i0 comes in as
    // the search's hint. False without keys or for a time the search refuses.
    bool FindSegment(f32 t, u32* i0, u32* i1, f32* frac) const;

    // Fields after those of CFunc.
    CFastArray<f32> Xs;
    f32 LoopPeriod = 0.0f; // set by the owner; neither archived nor a member
    CMwId Id;

protected:
    // True when every value array has one item per time.
    virtual bool HasOneValuePerKey() const { return true; }
    // Inserts a neutral value at index into every value array (zero
    // translations and vectors, identity rotations, no visual, 0.0), so that a
    // time added on its own still has its values. Each class does its own
    // arrays and calls its parent.
    virtual void InsertNeutralValues(u32 index) { (void)index; }
};

// The index that follows the member at the path's position, consumed; false
// when the path holds none.
bool FuncKeys_PopIndex(CMwParamPath* path, u32* index);
