/*
 * Loads a file's nod and keeps it only if it is of the class the called function stands for. The
 * public functions differ only in the class id they pass to LoadTyped, which does the work.
 */
#include "PlugGameplayLoaders.h"

#include "MwNodRef.h"
#include "Plug.h"

namespace
{

bool LoadTyped(CMwNod*& ref, CSystemFid* fid, u32 loadMode, u32 classId)
{
    // The load goes into a local reference and ref is changed afterwards, so the old nod stays
    // held until the outcome is known. A null fid skips the load, sets ref to null and returns
    // false.
    CMwNodRef loaded;
    const bool kept = fid && ArchiveNod_LoadTypedFromFid(loaded, fid, loadMode, classId);
    MwNod_SetRef(ref, kept ? loaded.Get() : nullptr);
    return kept;
}

} // namespace

bool CPlugBulletModel_LoadFromFid(CMwNod*& ref, CSystemFid* fid, u32 loadMode)
{
    return LoadTyped(ref, fid, loadMode, 0x090CD000u);
}

bool CPlugSkel_LoadFromFid(CMwNod*& ref, CSystemFid* fid, u32 loadMode)
{
    return LoadTyped(ref, fid, loadMode, 0x090BA000u);
}

bool CPlugSurface_LoadFromFid(CMwNod*& ref, CSystemFid* fid, u32 loadMode)
{
    return LoadTyped(ref, fid, loadMode, 0x0900C000u);
}

bool CPlugVisEntFxModel_LoadFromFid(CMwNod*& ref, CSystemFid* fid, u32 loadMode)
{
    return LoadTyped(ref, fid, loadMode, 0x09115000u);
}

bool CPlugParticleEmitterModel_LoadFromFid(CMwNod*& ref, CSystemFid* fid, u32 loadMode)
{
    return LoadTyped(ref, fid, loadMode, 0x090B3000u);
}

bool CPlugSound_LoadFromFid(CMwNod*& ref, CSystemFid* fid, u32 loadMode)
{
    return LoadTyped(ref, fid, loadMode, 0x0901A000u);
}

bool PlugFileSnd_LoadRef(CMwNod*& ref, CSystemFid* fid, u32 loadMode)
{
    return LoadTyped(ref, fid, loadMode, 0x09030000u);
}
