/*
 * Keeps a Fid and the Nod that goes with it in step: changing Fid drops a Nod belonging to
 * another, and SystemFid_LoadNod fills Nod on demand.
 */
#include "MwNodFidRef.h"

#include "ClassicArchive.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "SystemArchiveNod.h"
#include "SystemFid.h"

CMwNodFidRef::~CMwNodFidRef()
{
    MwNod_SetRef(Nod, nullptr);
}

void CMwNodFidRef::SetNod(CMwNod* nod)
{
    Fid = nod ? nod->Fid : nullptr;
    MwNod_SetRef(Nod, nod);
}

void CMwNodFidRef::SetFid(CSystemFid* fid)
{
    Fid = fid;
    // A null fid drops even a nod whose own Fid is null, which the comparison alone would keep.
    if (Nod && (!fid || Nod->Fid != fid))
        MwNod_SetRef(Nod, nullptr);
}

void CMwNodFidRef::Archive(CClassicArchive* archive)
{
    archive->DoFid(&Fid);
    if (!archive->IsWriting && Nod && (!Fid || Nod->Fid != Fid))
        MwNod_SetRef(Nod, nullptr);
}

u32 CMwNodFidRef::SetParam(CMwParamPath* path, const void* value)
{
    if (path && path->HasMore())
    {
        // The rest of the path applies to the fid's nod, not this Nod; nothing is loaded, so
        // without one the answer is 2.
        CMwNod* target = Fid ? Fid->Nod : nullptr;
        return target ? CMwNod_SetParamByPath(target, path, value) : 2;
    }
    SetNod(value ? *static_cast<CMwNod* const*>(value) : nullptr);
    return 0;
}

CMwNod* SystemFid_LoadNod(CMwNodFidRef& ref)
{
    if (!ref.Fid)
        return nullptr;
    if (ref.Nod && ref.Nod->Fid == ref.Fid)
        return ref.Nod;
    CSystemArchiveNod archive;
    archive.Fid = ref.Fid;
    archive.LoadMode = SystemLoadMode_Full;
    CMwNod* nod = nullptr;
    if (!archive.LoadFromFidIfNeeded(&nod))
        nod = nullptr;
    // After a failed load Nod is null but Fid stays, so the next call tries again.
    MwNod_SetRef(ref.Nod, nod);
    return nod;
}
