/*
 * Loads into a local pointer and checks the class there, so *ref keeps its old nod until the
 * outcome is settled.
 */
#include "PlugSolid2ModelLoad.h"

#include "MwNodRef.h"
#include "SystemArchiveNod.h"

u32 CPlugSolid2Model_SetNodRefFromFid(CMwNod** ref, CSystemFid* fid, u32 loadFlags)
{
    CMwNod* nod = nullptr;
    u32 result;
    {
        CSystemArchiveNod archive;
        archive.Fid = fid;
        archive.LoadMode = loadFlags;
        // A null fid skips the load and counts as a failure.
        result = fid && archive.LoadFromFidIfNeeded(&nod) ? 1u : 0u;
    }
    // A load that succeeds with a null nod passes by here and still answers 1.
    if (result && nod && !nod->IsA(PlugClassId_Solid2Model))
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
