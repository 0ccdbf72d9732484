/*
 * Loads a file's nod through a reader that lives for one call, and can keep the result in a
 * counted reference when it is a material.
 */
#include "FuncNodFromFid.h"

#include "MwNodRef.h"
#include "SystemArchiveNod.h"

u32 SystemArchiveNod_LoadNodFromFid(CMwNod** out, CSystemFid* fid, u32 flags)
{
    CSystemArchiveNod archive;
    archive.Fid = fid;
    archive.LoadMode = flags;
    return archive.LoadFromFidIfNeeded(out) ? 1u : 0u;
}

u32 CFunc_SetNodRefFromFid(CMwNod** ref, CSystemFid* fid, u32 flags)
{
    CMwNod* nod = nullptr;
    u32 result = SystemArchiveNod_LoadNodFromFid(&nod, fid, flags);
    // A load that answers 1 with a null nod skips this test: *ref is emptied and the answer stays
    // 1.
    if (result && nod && !nod->IsA(FuncClassId_PlugMaterial))
    {
        // One reference and its release: the nod goes unless someone else
        // holds it.
        nod->AddRef();
        nod->Release();
        nod = nullptr;
        result = 0;
    }
    if (!result)
        nod = nullptr;
    MwNod_SetRef(*ref, nod);
    return result;
}
