/*
 * Keeps a set of reference-counted parametrization entries, merges, filters and compares such
 * sets, and follows the file and folder redirects among them. The entries lie in one array,
 * grouped by kind and sorted by key within a kind; Buckets holds where each kind starts and how
 * many it has, and ActiveCount the number of entries that are not neutral. Whatever changes the
 * array must keep both in step, because lookups trust the buckets and Matches trusts the count.
 * The redirect methods search this set, hand replacement paths to the pack manager, and note in an
 * optional second set what they applied or looked at. Matches can later compare such a record with
 * another set.
 */
#include "SystemParametrization.h"

#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "MwClassId.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFids.h"
#include "SystemPackDesc.h"
#include "SystemPackManager.h"
#include "SystemParametrizationRedirect.h"
#include "SystemParametrizationStack.h"

#include <cstring>

namespace
{

bool IsMainThread()
{
    const CClassicThreadContext* context = ClassicThreadContext_Get();
    // A thread without a context, or whose context has no Info, counts as not being the main
    // thread.
    return context && context->Info && context->Info->IsMainThread;
}

CSystemParametrizationEntry* StoredFormOf(CSystemParametrizationEntry* entry)
{
    // An entry with RefCount 0 may be a local variable of the caller, as the redirect probes below
    // are, so the set stores a clone of it. A counted entry is shared. Either way the result
    // carries one new reference, which the set must release.
    CSystemParametrizationEntry* stored = entry->RefCount ? entry : entry->Clone();
    stored->AddRef();
    return stored;
}

} // namespace

CSystemParametrization::CSystemParametrization(u32 keepNeutral) : KeepNeutral(keepNeutral)
{
}

CSystemParametrization::CSystemParametrization(const CSystemParametrization& other)
    : KeepNeutral(other.KeepNeutral)
{
    *this = other;
}

CSystemParametrization& CSystemParametrization::operator=(const CSystemParametrization& other)
{
    if (&other == this)
        return *this;
    // Counted first, so that entries shared by both sets never reach 0 here.
    for (CSystemParametrizationEntry* entry : other.Entries)
        entry->AddRef();
    ReleaseAll();
    if (!Entries.Copy(other.Entries))
    {
        // Out of memory: an empty set rather than a set with uncounted entries.
        for (CSystemParametrizationEntry* entry : other.Entries)
            entry->Release();
        // The references taken at the start were just given back, so the array is emptied without
        // another release.
        Entries.Clear();
        KeepNeutral = other.KeepNeutral;
        ActiveCount = 0;
        std::memset(Buckets, 0, sizeof(Buckets));
        return *this;
    }
    KeepNeutral = other.KeepNeutral;
    ActiveCount = other.ActiveCount;
    // The copied array has the same order as the source, so its buckets hold here unchanged.
    std::memcpy(Buckets, other.Buckets, sizeof(Buckets));
    return *this;
}

CSystemParametrization::~CSystemParametrization()
{
    ReleaseAll();
}

// Entries.

u32 CSystemParametrization::LowerBound(u32 kind, uintptr_t key) const
{
    // Binary search inside one bucket for the first entry whose key is not below the wanted one;
    // the bucket's end when there is none. With First 3 and the keys 10, 20, 20, 30, a search for
    // 20 tries index 5, then 4, then 3, and returns 4, the first of the equal keys. Callers walk
    // on from there.
    u32 low = Buckets[kind].First;
    u32 high = low + Buckets[kind].Count;
    while (low < high)
    {
        const u32 middle = low + (high - low) / 2;
        if (Entries.Items[middle]->Key < key)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The caller must have reserved room for one more entry and must give an index that keeps the kind
// sorted. The kind is needed besides the index, because the end of one bucket is also the start of
// the next. If kind 0 holds two entries and kind 1 starts at 2, inserting into kind 0 at index 2
// moves the start of kind 1 to 3.
void CSystemParametrization::InsertAt(u32 index, u32 kind, CSystemParametrizationEntry* entry)
{
    const u32 tail = Entries.Count - index;
    Entries.Count++;
    std::memmove(Entries.Items + index + 1, Entries.Items + index, size_t(tail) * sizeof(entry));
    Entries.Items[index] = entry;
    Buckets[kind].Count++;
    for (u32 later = kind + 1; later < SystemParamKind_Count; later++)
        Buckets[later].First++;
}

// True means that the set changed. An entry that Compare calls neither different nor equal has the
// same subject with another value and takes the old one's place; an equal one is left out; a
// different one is passed over even if it has the same key. The kind is checked first because it
// indexes Buckets.
bool CSystemParametrization::AddEntry(CSystemParametrizationEntry* entry)
{
    if (!entry || entry->EntryKind >= SystemParamKind_Count)
        return false;
    const u32 kind = entry->EntryKind;
    const u32 end = Buckets[kind].First + Buckets[kind].Count;
    u32 index = LowerBound(kind, entry->Key);
    for (; index < end && Entries.Items[index]->Key == entry->Key; index++)
    {
        CSystemParametrizationEntry* old = Entries.Items[index];
        if (old == entry)
            return false;
        bool equal = false;
        bool different = false;
        entry->Compare(*old, &equal, &different);
        if (different)
            continue;
        if (equal)
            return false;
        // The new entry gets its reference before the old one loses its own. ActiveCount is
        // corrected for both: replacing a neutral entry by an active one adds 1, the reverse takes
        // 1 away, and two of the same sort leave it alone.
        CSystemParametrizationEntry* stored = StoredFormOf(entry);
        if (!old->IsNeutral())
            ActiveCount--;
        if (!stored->IsNeutral())
            ActiveCount++;
        Entries.Items[index] = stored;
        old->Release();
        return true;
    }
    // The limit concerns growth alone, so a full set can still have an entry replaced above. Room
    // is reserved before a reference is taken, so a failure has nothing to undo.
    if (Entries.Count >= SystemParam_MaxEntries || !Entries.Reserve(Entries.Count + 1))
        return false;
    CSystemParametrizationEntry* stored = StoredFormOf(entry);
    // The loop stopped behind the last entry with this key, so the order by key holds and entries
    // with equal keys stay in the order of their arrival.
    InsertAt(index, kind, stored);
    if (!stored->IsNeutral())
        ActiveCount++;
    return true;
}

bool CSystemParametrization::FindEntry(CSystemParametrizationEntry& probe) const
{
    bool equal = false;
    // Whether the values are equal does not matter here: a partner is enough, and its content then
    // overwrites the probe. Without one, the probe is left as it was.
    const CSystemParametrizationEntry* found = FindPartner(probe, &equal);
    if (!found)
        return false;
    probe.CopyFrom(*found);
    return true;
}

CSystemParametrizationEntry* CSystemParametrization::GetKindEntry(u32 kind, u32 index) const
{
    if (kind >= SystemParamKind_Count || index >= Buckets[kind].Count)
        return nullptr;
    // The index counts within the kind, and the entry is returned without a new reference.
    return Entries.Items[Buckets[kind].First + index];
}

// KeepNeutral is left alone, so an emptied set still treats neutral entries as before.
void CSystemParametrization::ReleaseAll()
{
    for (CSystemParametrizationEntry* entry : Entries)
        entry->Release();
    Entries.Clear();
    ActiveCount = 0;
    std::memset(Buckets, 0, sizeof(Buckets));
}

void CSystemParametrization::Clear()
{
    ReleaseAll();
}

// Closes the gaps in one pass over the array. Writing never overtakes reading, since kept is at
// most index, so no unread entry is lost. With three entries of kind 0 and two of kind 1, refusing
// one of each leaves the buckets at start 0 with 2 entries and start 2 with 1 entry.
template <class TKeep>
void CSystemParametrization::KeepOnly(TKeep keep)
{
    u32 kept = 0;
    u32 index = 0;
    ActiveCount = 0;
    for (u32 kind = 0; kind < SystemParamKind_Count; kind++)
    {
        const u32 first = kept;
        // The end is worked out from the old count, which is overwritten once the kind is done.
        // The index runs on from kind to kind because the buckets lie next to each other.
        for (u32 end = index + Buckets[kind].Count; index < end; index++)
        {
            CSystemParametrizationEntry* entry = Entries.Items[index];
            if (!keep(*entry))
            {
                entry->Release();
                continue;
            }
            if (!entry->IsNeutral())
                ActiveCount++;
            Entries.Items[kept++] = entry;
        }
        Buckets[kind].First = u16(first);
        Buckets[kind].Count = u16(kept - first);
    }
    // The slots beyond kept hold pointers that were moved or released already, so the count is
    // simply lowered and nothing is released again.
    Entries.Count = kept;
}

// Merging and filtering.

bool CSystemParametrization::MergeFrom(const CSystemParametrization& other, const u32* classIds, u32 classCount)
{
    // Neutral entries go on being kept only if both sets keep them. The merged flag decides below
    // which entries of other are taken; neutral entries already in this set are not removed by it.
    KeepNeutral = (KeepNeutral && other.KeepNeutral) ? 1 : 0;
    if (&other == this)
        return false;
    bool added = false;
    for (CSystemParametrizationEntry* entry : other.Entries)
    {
        if (!KeepNeutral && entry->IsNeutral())
            continue;
        if (!entry->AppliesToAnyClass(classIds, classCount))
            continue;
        // On a conflict the incoming value wins, because AddEntry replaces an entry of the same
        // subject.
        if (AddEntry(entry))
            added = true;
    }
    return added;
}

bool CSystemParametrization::MergeForClassId(const CSystemParametrization& other, u32 classId)
{
    // No class is expressed as an empty list, not as an id to be matched.
    if (classId == MwClassId_None)
        return MergeFrom(other, nullptr, 0);
    return MergeFrom(other, &classId, 1);
}

bool CSystemParametrization::MergeForClassIds(const CSystemParametrization& other, const CFastBuffer<CSystemFid*>& fids)
{
    CFastBuffer<u32> classIds;
    // A list without fids, or with nothing but nulls, ends as a count of 0, the same as
    // MwClassId_None gives in MergeForClassId.
    for (CSystemFid* fid : fids)
        if (fid)
            classIds.Add(fid->GetClassIdCached());
    return MergeFrom(other, classIds.Items, classIds.Count);
}

void CSystemParametrization::FilterForClass(u32 classId)
{
    if (SystemParametrization_IsNonParametrizedClass(classId))
    {
        ReleaseAll();
        // An empty set with this flag passes as other in Matches against whatever is wanted: it
        // has no partner that could differ, and the flag excuses the missing ones.
        KeepNeutral = 1;
        return;
    }
    const bool dropNeutral = KeepNeutral == 0;
    KeepOnly([&](const CSystemParametrizationEntry& entry) {
        return !(dropNeutral && entry.IsNeutral()) && entry.AppliesToClass(classId);
    });
}

// Matching.

bool CSystemParametrization::Matches(const CSystemParametrization& other, u32 classId, bool allowExtra) const
{
    // True is also the answer off the main thread, where nothing is compared, and when neither set
    // has an active entry. It is therefore no proof that the sets are equal.
    if (!IsMainThread() || (ActiveCount == 0 && other.ActiveCount == 0))
        return true;
    // Every wanted entry against its partner in other.
    for (CSystemParametrizationEntry* wanted : Entries)
    {
        // A partner with another value fails at once, whatever the class. A missing partner fails
        // only if other does not keep neutral entries and the wanted entry is active and applies
        // to the class. A set that keeps them also records what was merely looked at, so an
        // absence there means that the entry played no part.
        bool equal = false;
        if (other.FindPartner(*wanted, &equal))
        {
            if (!equal)
                return false;
        }
        else if (!other.KeepNeutral && !wanted->IsNeutral() && wanted->AppliesToClass(classId))
            return false;
    }
    if (allowExtra)
        return true;
    // Active entries of other that nothing here asked for.
    for (CSystemParametrizationEntry* extra : other.Entries)
    {
        // The value of equal is not read here; what counts is whether this set has a partner at
        // all.
        bool equal = false;
        if (!extra->IsNeutral() && !FindPartner(*extra, &equal))
            return false;
    }
    return true;
}

const CSystemParametrizationEntry* CSystemParametrization::FindPartner(const CSystemParametrizationEntry& entry,
                                                                       bool* equal) const
{
    const u32 kind = entry.EntryKind;
    if (kind >= SystemParamKind_Count)
        return nullptr;
    const u32 end = Buckets[kind].First + Buckets[kind].Count;
    // Entries with the same key may still differ in subject, so the run of equal keys is walked
    // until Compare no longer says different. If nothing is compared, equal keeps the caller's
    // value, which is why callers set it to false beforehand.
    for (u32 index = LowerBound(kind, entry.Key); index < end && Entries.Items[index]->Key == entry.Key; index++)
    {
        bool different = false;
        entry.Compare(*Entries.Items[index], equal, &different);
        if (!different)
            return Entries.Items[index];
    }
    return nullptr;
}

// Redirects.

namespace
{

void RecordApplied(CSystemParametrization* applied, CSystemParametrizationEntry& entry)
{
    if (!applied)
        return;
    applied->AddEntry(&entry);
    // From this size on the record can no longer list everything that was looked at. Clearing the
    // flag makes Matches treat an entry missing from it as a real difference again.
    if (applied->GetEntryCount() >= SystemParam_MaxRecordedEntries)
        applied->KeepNeutral = 0;
}

// A neutral record of something looked at, while applied keeps them.
void RecordNeutral(CSystemParametrization* applied, CSystemParametrizationEntry& probe)
{
    // Neutral records stop at this limit, while applied redirects are still added by
    // RecordApplied.
    if (!applied || !applied->KeepNeutral || applied->GetEntryCount() >= SystemParam_MaxRecordedEntries)
        return;
    RecordApplied(applied, probe);
}

void RecordNeutralFolders(CSystemParametrization* applied, CSystemFids* folder)
{
    if (!folder)
        return;
    // Both probes are locals; AddEntry clones them if they are uncounted, so the record does not
    // point into this stack frame.
    CSystemParamFolderRedirect here(folder, nullptr);
    RecordNeutral(applied, here);
    CSystemFids* above = folder->Parent;
    if (above && above->Parent) // the folder above, unless it is a drive
    {
        CSystemParamFolderRedirect up(above, nullptr);
        RecordNeutral(applied, up);
    }
}

// The replacement's path followed by the path below the redirected folder
// (taken from the tree, so already in its normal form), as UTF-8. The name is
// left as it is: a root name (":user:\") would not survive the normaliser,
// and the lookups normalise what follows the root themselves.
void JoinReplacementPath(const CFastString& name, const CFastStringInt& relative, CFastString& out)
{
    out.Set(name);
    // "Skins\New" with "Cars\a.dds" gives "Skins\New\Cars\a.dds", and a name that already ends
    // with a separator gets no second one. With an empty relative path the result still ends with
    // a backslash, which ResolveFolder asks of a folder path inside a pack.
    if (!out.IsEmpty() && out.GetText()[out.GetLength() - 1] != '\\' && out.GetText()[out.GetLength() - 1] != '/')
        out.AppendChar('\\');
    CFastString relative8;
    relative.GetUtf8(relative8);
    out.Append(relative8);
}

// A replacement named by path: the pack manager gives the fid (the fid being
// redirected when the path leads nowhere). A redirect's Replacement that is a
// pack description names the pack the path lies in.
CSystemPackDesc* PackOf(CMwNod* replacement)
{
    return replacement && replacement->IsA(SystemClassId_PackDesc) ? static_cast<CSystemPackDesc*>(replacement)
                                                                   : nullptr;
}

CSystemFid* ResolveFidPath(const CFastString& path, CMwNod* replacement, u32 classId, CSystemFid* fid)
{
    CSystemPackManager* manager = SystemEngine_GetPackManager();
    if (path.IsEmpty() || !manager)
        return nullptr;
    // The fid being redirected goes in as the default, so getting it back tells the caller that
    // the path led nowhere.
    return manager->ResolveFid(PackOf(replacement), path, classId, fid, nullptr);
}

CSystemFids* ResolveFolderPath(const CFastString& path, CMwNod* replacement, CSystemFids* folder)
{
    CSystemPackManager* manager = SystemEngine_GetPackManager();
    if (path.IsEmpty() || !manager)
        return nullptr;
    return manager->ResolveFolder(PackOf(replacement), path, folder);
}

// What one redirect step found: a fid handed back (done), or a path for the
// pack manager, or nothing.
struct SRedirectStep
{
    CSystemFid* Handed = nullptr;
    CFastString Path;
    // Kept beside Handed because a pack description hands back nothing itself but says where Path
    // is to be looked up.
    CMwNod* Replacement = nullptr;
    u32 ClassId = MwClassId_None;
    // May be true with nothing handed back, for instance when a replacement folder has no such
    // file. Such a redirect still ends the search for others.
    bool Applied = false;
};

// A redirect's Replacement as what its kind hands back: a fid, or a folder.
// Anything else (a pack description) only qualifies the path.
CSystemFid* AsFid(CMwNod* replacement)
{
    return replacement && replacement->IsA(SystemClassId_Fid) ? static_cast<CSystemFid*>(replacement) : nullptr;
}

CSystemFids* AsFolder(CMwNod* replacement)
{
    return replacement && replacement->IsA(SystemClassId_Fids) ? static_cast<CSystemFids*>(replacement) : nullptr;
}

bool ClassFits(CSystemFid* fid, u32 classId)
{
    // A redirect without a class fits every fid.
    return classId == MwClassId_None || CMwClassId_IsA(fid->GetClassIdCached(), classId);
}

} // namespace

void CSystemParametrization::ResolveFileRedirect(CSystemFid* fid, CSystemFid** outFid, CSystemParametrization* applied,
                                                 u32 /*option*/) const
{
    *outFid = fid;
    CSystemFid* current = fid;
    // The step limit ends circles: if a path leads from one fid to a second and another path leads
    // back, the loop stops after the last step and the caller gets the fid found by then.
    for (u32 step = 0; current && step < SystemParam_MaxRedirectSteps; step++)
    {
        // Redirects are matched against what an alias stands for, while current itself stays the
        // default for the pack manager.
        CSystemFid* resolved = current->ResolveAlias();
        SRedirectStep found;

        // 1. A file redirect of this very fid.
        CSystemParamFileRedirect probe;
        // The probe supplies the key for the search and serves afterwards as the neutral record if
        // no redirect of this fid is found.
        probe.SetTarget(resolved);
        const u32 end = Buckets[SystemParamKind_FileRedirect].First + Buckets[SystemParamKind_FileRedirect].Count;
        for (u32 index = LowerBound(SystemParamKind_FileRedirect, probe.Key);
             index < end && Entries.Items[index]->Key == probe.Key && !found.Applied; index++)
        {
            CSystemParamRedirect& redirect = static_cast<CSystemParamRedirect&>(*Entries.Items[index]);
            // An equal key is not enough; the target must be this very object.
            if (redirect.Target != resolved)
                continue;
            found.Applied = true;
            found.Replacement = redirect.Replacement;
            found.Handed = AsFid(redirect.Replacement);
            found.Path = redirect.Name;
            found.ClassId = redirect.ClassId;
            RecordApplied(applied, redirect);
        }
        if (!found.Applied)
            RecordNeutral(applied, probe);

        // 2. The first folder redirect of a folder above the fid.
        if (!found.Applied)
        {
            // Folder redirects are tried in the order of their keys, not by depth, so for nested
            // folders the first fitting key decides. The class is tested here, whereas a file
            // redirect merely passes its class on to the pack manager.
            for (u32 index = 0; index < Buckets[SystemParamKind_FolderRedirect].Count && !found.Applied; index++)
            {
                CSystemParamRedirect& redirect = *static_cast<CSystemParamRedirect*>(
                    GetKindEntry(SystemParamKind_FolderRedirect, index));
                CFastStringInt relative;
                const CSystemFids* target = static_cast<const CSystemFids*>(redirect.Target);
                if (!target || !resolved->GetRelativeName(relative, target) || !ClassFits(resolved, redirect.ClassId))
                    continue;
                found.Applied = true;
                found.Replacement = redirect.Replacement;
                found.ClassId = redirect.ClassId;
                if (CSystemFids* replacementFolder = AsFolder(redirect.Replacement))
                    found.Handed = replacementFolder->GetFidByPath(relative.GetView(), true);
                else if (!redirect.Name.IsEmpty())
                    JoinReplacementPath(redirect.Name, relative, found.Path);
                RecordApplied(applied, redirect);
            }
            if (!found.Applied)
                RecordNeutralFolders(applied, resolved->Parent);
        }

        // 3. A replacement handed back ends the resolution; a path goes to the
        // pack manager and the resolution starts again on what it gives.
        if (found.Handed)
        {
            *outFid = found.Handed;
            return;
        }
        // A fid or folder that handed nothing back ends here too; its Name is not tried as a path.
        // The caller then keeps the result of the step before, or the original fid.
        if (!found.Applied || AsFid(found.Replacement) || AsFolder(found.Replacement) || found.Path.IsEmpty())
            return;
        CSystemFid* next = ResolveFidPath(found.Path, found.Replacement, found.ClassId, current);
        if (!next || next == current)
            return;
        *outFid = next;
        // The next round looks for redirects of the new fid, and applied goes on collecting across
        // the rounds.
        current = next;
    }
}

// Follows the same rounds as ResolveFileRedirect, but with folder redirects alone and without
// looking at their class.
void CSystemParametrization::ResolveFolderRedirect(CSystemFids* folder, CSystemFids** outFolder,
                                                   CSystemParametrization* applied, u32 /*option*/) const
{
    *outFolder = folder;
    CSystemFids* current = folder;
    for (u32 step = 0; current && step < SystemParam_MaxRedirectSteps; step++)
    {
        bool appliedOne = false;
        CSystemFids* handed = nullptr;
        CMwNod* replacement = nullptr;
        CFastString path;
        for (u32 index = 0; index < Buckets[SystemParamKind_FolderRedirect].Count && !appliedOne; index++)
        {
            CSystemParamRedirect& redirect =
                *static_cast<CSystemParamRedirect*>(GetKindEntry(SystemParamKind_FolderRedirect, index));
            CFastStringInt relative;
            const CSystemFids* target = static_cast<const CSystemFids*>(redirect.Target);
            if (!target || !current->GetRelativeName(relative, target))
                continue;
            appliedOne = true;
            replacement = redirect.Replacement;
            // An empty relative path means that the folder is the redirected one itself, so the
            // replacement is used directly. Otherwise the same path is looked up below the
            // replacement.
            if (CSystemFids* replacementFolder = AsFolder(replacement))
                handed = relative.IsEmpty() ? replacementFolder
                                            : replacementFolder->GetFolderByPath(relative.GetView(), false);
            else if (!redirect.Name.IsEmpty())
                JoinReplacementPath(redirect.Name, relative, path);
            RecordApplied(applied, redirect);
        }
        if (!appliedOne)
            RecordNeutralFolders(applied, current);
        if (handed)
        {
            *outFolder = handed;
            return;
        }
        if (!appliedOne || AsFolder(replacement) || path.IsEmpty())
            return;
        CSystemFids* next = ResolveFolderPath(path, replacement, current);
        // Null or the same folder means that the path gave nothing new, so the last result stands.
        if (!next || next == current)
            return;
        *outFolder = next;
        current = next;
    }
}

// Process-wide.

const CSystemParametrization& SystemParametrization_OrDefault(const CSystemParametrization* set)
{
    // Lets callers pass null for no set and still work with a reference.
    return set ? *set : SystemParametrization_GetDefaultSet();
}
