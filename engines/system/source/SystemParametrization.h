#pragma once
// CSystemParametrization: a parametrization set, a sorted collection of typed
// entries (SystemParametrizationEntry.h) that changes what a load produces:
// file redirects and folder redirects make a load use other files, switches
// let nods pick their own variant. Loads run under the current set, the top of
// a stack of sets (SystemParametrizationStack.h); every file loaded under a set
// with active entries gets a variant fid of its own, so that one file loaded
// under two sets gives two nods.
//
// Layout: Entries is ordered by kind, then by Key (ascending, unsigned);
// Buckets[k] gives the run of kind k in Entries. ActiveCount counts the
// entries that are not neutral. KeepNeutral = 1 keeps neutral entries when
// entries are merged in (a record of what was looked at) and tolerates a
// missing partner when such a set is matched against; ordinary sets have 0.
//
// Ownership: a set counts every entry it holds (entries are shared; copying a
// set copies pointers and raises the counts, destroying it lowers them). Sets
// themselves are owned by value, in arrays, or by the fid whose ParamSet they
// are. A fid's null ParamSet stands for the default set (empty, KeepNeutral 1).
//
// Main thread only: matching answers true off the main thread, so that worker
// threads always load under the base set.

#include "FastBuffer.h"
#include "FastString.h"
#include "SystemParametrizationEntry.h"

class CMwNod;
class CSystemFid;
class CSystemFids;

// One file a nod depends on, as ApplyParametrization lists it: the fid and
// whether the nod resolved it itself.
struct SFileDependency
{
    CSystemFid* Fid;
    bool Resolved;
};

// The run of one kind in Entries.
struct SSystemParamBucket
{
    u16 First;
    u16 Count;
};

// A set holds at most this many entries (the runs are counted in 16 bits).
constexpr u32 SystemParam_MaxEntries = 0xFFFFu;
// A set of applied entries stops recording neutral entries at this size.
constexpr u32 SystemParam_MaxRecordedEntries = 128;
// Redirects that lead on to further redirects are followed this many times at
// most: a cycle of redirects (a to b, b to a) ends there.
constexpr u32 SystemParam_MaxRedirectSteps = 32;

class CSystemParametrization
{
public:
    explicit CSystemParametrization(u32 keepNeutral = 0);
    CSystemParametrization(const CSystemParametrization& other);
    CSystemParametrization& operator=(const CSystemParametrization& other);
    // Releases every entry.
    virtual ~CSystemParametrization();

    // Inserts the entry in its kind's run, after the entries of its key. False,
    // changing nothing, when the set holds this very entry or one about the
    // same thing with an equal value (or is full); an entry about the same
    // thing with another value is replaced. An entry with count 0 is cloned,
    // any other is stored itself; either way the set counts it.
    bool AddEntry(CSystemParametrizationEntry* entry);
    // The entry of the probe's kind and key about the same thing: the probe
    // takes its content (CopyFrom) and the answer is true.
    bool FindEntry(CSystemParametrizationEntry& probe) const;
    // KeepNeutral becomes the AND of both flags; each entry of other is added
    // unless it is neutral while KeepNeutral is 0, or applies to none of the
    // classes (a null or empty list: every entry applies). True when anything
    // was added.
    bool MergeFrom(const CSystemParametrization& other, const u32* classIds, u32 classCount);
    // MergeFrom with one class (MwClassId_None: no list).
    bool MergeForClassId(const CSystemParametrization& other, u32 classId);
    // MergeFrom with the cached root class ids of the fids.
    bool MergeForClassIds(const CSystemParametrization& other, const CFastBuffer<CSystemFid*>& fids);
    // A class whose nods take no parametrization empties the set (KeepNeutral
    // 1); otherwise the entries that are neutral (while KeepNeutral is 0) or do
    // not apply to the class are removed.
    void FilterForClass(u32 classId);
    // This set (the wanted one) matches other (a fid's ParamSet) for classId:
    // every active entry of this set that applies to the class has a partner
    // of equal value in other (unless other keeps neutral entries); partners
    // must agree; unless allowExtra, other holds no active entry without a
    // partner here.
    bool Matches(const CSystemParametrization& other, u32 classId, bool allowExtra) const;

    // The fid a load of fid uses under this set, in *outFid (fid itself when
    // nothing redirects it). The entries used, and neutral entries recording
    // what was looked at when applied keeps neutral entries, are added to
    // applied (may be null). A replacement named by path is turned into a fid
    // by the pack manager (nothing without one), and the resolution starts
    // again on that fid. option is the caller's load option; the resolution
    // of this program has no use for it.
    void ResolveFileRedirect(CSystemFid* fid, CSystemFid** outFid, CSystemParametrization* applied,
                             u32 option) const;
    // The same for a folder reference, with folder redirects only.
    void ResolveFolderRedirect(CSystemFids* folder, CSystemFids** outFolder, CSystemParametrization* applied,
                               u32 option) const;

    // Releases every entry; KeepNeutral stays.
    void Clear();
    bool HasActiveEntries() const { return ActiveCount != 0; }
    u32 GetEntryCount() const { return Entries.Count; }
    u32 GetKindCount(u32 kind) const { return kind < SystemParamKind_Count ? Buckets[kind].Count : 0; }
    // Entry index of kind's run (null beyond the run).
    CSystemParametrizationEntry* GetKindEntry(u32 kind, u32 index) const;

    // Fields after the virtual table, in order.
    u32 KeepNeutral;
    u32 ActiveCount = 0;
    SSystemParamBucket Buckets[SystemParamKind_Count] = {};
    CFastBuffer<CSystemParametrizationEntry*> Entries;

private:
    // The entry of entry's kind and key that is about the same thing, with
    // *equal telling whether the values agree; null when there is none.
    const CSystemParametrizationEntry* FindPartner(const CSystemParametrizationEntry& entry, bool* equal) const;
    // The first index of kind's run whose key is not below key.
    u32 LowerBound(u32 kind, uintptr_t key) const;
    void InsertAt(u32 index, u32 kind, CSystemParametrizationEntry* entry);
    // Keeps the entries for which keep answers true, in order; rebuilds the
    // runs and ActiveCount.
    template <class TKeep>
    void KeepOnly(TKeep keep);
    void ReleaseAll();
};

// The set a fid's null ParamSet stands for: the default set.
const CSystemParametrization& SystemParametrization_OrDefault(const CSystemParametrization* set);
