/*
 * Forwards fid operations to the loader of the fid's AliasTarget, passing the target in place of
 * the alias. TargetOf is the gate for these calls; when it yields null, the operation does nothing
 * or answers null or false. Nothing is remembered between calls, so a buffer gets back to the
 * loader that opened it only while AliasTarget and the target's loader stay the same until Close.
 */
#include "SystemFidLoaderAlias.h"

#include "SystemFidFile.h"

constinit CSystemFidLoaderAlias LoaderAlias;

namespace
{

// The target whose loader does the work; null for a fid without a usable one
// (none, itself, or a target that is an alias with this loader again, which
// would never end).
CSystemFid* TargetOf(CSystemFid* fid)
{
    CSystemFid* target = fid ? fid->AliasTarget : nullptr;
    // Aliases are followed one step only: if A targets B and B also uses LoaderAlias, A resolves
    // to null even when B's own target is a disk file.
    if (!target || target == fid || !target->Loader || target->Loader == &LoaderAlias)
        return nullptr;
    return target;
}

} // namespace

CClassicBuffer* CSystemFidLoaderAlias::Open(CSystemFid* fid, u32 mode, u32 option)
{
    CSystemFid* target = TargetOf(fid);
    if (!target)
        return nullptr;
    // Marks the alias itself, before the target is tried, so the flag stays set when the open
    // fails.
    if (mode == SystemFidOpen_Write)
        fid->Flags |= SystemFidFlag_OpenedForWrite;
    return target->Loader->Open(target, mode, option);
}

void CSystemFidLoaderAlias::Close(CSystemFid* fid, CClassicBuffer* buffer)
{
    if (CSystemFid* target = TargetOf(fid))
        target->Loader->Close(target, buffer);
}

bool CSystemFidLoaderAlias::Exists(CSystemFid* fid)
{
    CSystemFid* target = TargetOf(fid);
    return target && target->Loader->Exists(target);
}

void CSystemFidLoaderAlias::UnbindFid(CSystemFid* fid, CSystemFidLoader* newLoader)
{
    if (CSystemFid* target = TargetOf(fid))
        target->Loader->UnbindFid(target, newLoader);
}

void CSystemFidLoaderAlias::BindFid(CSystemFid* fid, CSystemFidLoader* previous)
{
    if (CSystemFid* target = TargetOf(fid))
        target->Loader->BindFid(target, previous);
}

void CSystemFidLoaderAlias::RefreshName(CSystemFid* fid)
{
    CSystemFid* target = TargetOf(fid);
    if (!target || !fid->IsA(SystemClassId_FidFile))
        return;
    CFastStringInt fullName;
    // The target supplies the name, but the size and read-only state land in the alias, whose own
    // pending bits decide whether the disk is read.
    target->GetFullName(fullName, false, false);
    static_cast<CSystemFidFile*>(fid)->RefreshFromDisk(fullName);
}

CSystemFidFile* CSystemFidLoaderAlias::AsFidFile(CSystemFid* fid)
{
    CSystemFid* target = TargetOf(fid);
    return target ? target->Loader->AsFidFile(target) : nullptr;
}

void* CSystemFidLoaderAlias::GetContainer()
{
    return nullptr;
}
