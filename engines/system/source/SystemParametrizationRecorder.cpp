#include "SystemParametrizationRecorder.h"

#include "ClassicProfiler.h"
#include "MwNod.h"
#include "SystemFid.h"
#include "SystemParametrizationStack.h"

namespace
{

void AddOnce(CFastBuffer<CSystemFid*>& list, CSystemFid* fid)
{
    if (list.IndexOf(fid) == 0xFFFFFFFFu)
        list.Add(fid);
}

// A fid's set as the record wants it: merged at once when it keeps neutral
// entries (a record itself), else kept for the end of the load.
void TakeFidSet(CSystemParamRecorder& recorder, CSystemFid* fid, u32 classId)
{
    const CSystemParametrization& set = SystemParametrization_OrDefault(fid->ParamSet);
    if (set.KeepNeutral)
        recorder.Set.MergeForClassId(set, classId);
    else
        AddOnce(recorder.PendingFids, fid);
}

} // namespace

CSystemParamRecorder::CSystemParamRecorder() : Set(SystemParametrization_GetDefaultSet())
{
}

CSystemParamRecorder::~CSystemParamRecorder()
{
}

void CSystemParamRecorder::ApplyToNod(CMwNod* nod, const CSystemParametrization& current)
{
    if (!nod)
        return;
    CFastBuffer<SFileDependency> files;
    nod->ApplyParametrization(&current, &Set, &files);
    bool ownListed = false;
    for (const SFileDependency& file : files)
    {
        if (!file.Fid)
            continue;
        if (!file.Resolved)
            TakeFidSet(*this, file.Fid, nod->GetClassId());
        if (file.Fid == nod->Fid)
            ownListed = true;
        else
            AddOnce(UsedFids, file.Fid->ResolveAlias());
    }
    if (ownListed)
        UsedFids.Clear();
}

void CSystemParamRecorder::AddExternal(CSystemFid* fid, bool useFile, u32 rootClassId)
{
    if (!fid)
        return;
    if (useFile)
        AddOnce(UsedFids, fid->ResolveAlias());
    else
        TakeFidSet(*this, fid, rootClassId);
}

void CSystemParamRecorder::Finish(CSystemFid* fid, u32 rootClassId, const CSystemParametrization& current)
{
    CClassicProfilerScope scope("ArchiveNod::Parametrization");
    // The sets of the files whose records were kept: the first fid of kind 0
    // goes first, so that the others, merged after it, win over it.
    for (u32 i = 0; i < PendingFids.Count; i++)
    {
        if (PendingFids.Items[i]->Kind != 0)
            continue;
        CSystemFid* first = PendingFids.Items[i];
        for (u32 j = i; j > 0; j--)
            PendingFids.Items[j] = PendingFids.Items[j - 1];
        PendingFids.Items[0] = first;
        break;
    }
    for (CSystemFid* pending : PendingFids)
        Set.MergeForClassId(SystemParametrization_OrDefault(pending->ParamSet), rootClassId);

    // The files used as they are take the current set's entries for their classes.
    CFastBuffer<CSystemFid*> parametrized;
    for (CSystemFid* used : UsedFids)
        if (!SystemParametrization_IsNonParametrizedClass(used->GetClassIdCached()))
            parametrized.Add(used);
    if (parametrized.Count)
        Set.MergeForClassIds(current, parametrized);

    // A record that lost track of what was looked at keeps the whole current
    // set for the root's class.
    if (!Set.KeepNeutral)
        Set.MergeForClassId(current, rootClassId);
    Set.FilterForClass(rootClassId);
    SystemParametrization_SetFidSet(fid, &Set);
}
