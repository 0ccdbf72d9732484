/*
 * Chooses the fid a loaded nod is attached to, and runs loads whose file the current set may
 * redirect. An existing variant is preferred; a new one is built from the alias target and entered
 * both in its alias list and in its folder. The replacement load wraps the ordinary redirecting
 * load in a push and pop of a temporary set.
 */
#include "SystemParametrizationLoad.h"

#include "FastMsgArgs.h"
#include "FastStringFormat.h"
#include "SystemArchiveNod.h"
#include "SystemFid.h"
#include "SystemFidFactory.h"
#include "SystemFidFile.h"
#include "SystemFidLoaderAlias.h"
#include "SystemFids.h"
#include "SystemParametrization.h"
#include "SystemParametrizationRedirect.h"
#include "SystemParametrizationStack.h"

#include <cstdio>
#include <cstring>

CSystemFid* SystemParametrization_GetFidForLoad(CSystemFid* fid, u32 nodClassId, bool* outRecord)
{
    if (outRecord)
        *outRecord = false;
    if (!fid || fid->Kind != SystemFidKind_File || SystemParametrization_IsNonParametrizedClass(nodClassId))
        return fid;
    if (outRecord)
        *outRecord = true;
    const CSystemParametrization& current = *CSystemParametrization_GetCurrent();
    if (CSystemFid* variant = fid->FindVariant(&current))
        return variant;
    CSystemFid* variant = SystemParametrization_CreateVariant(fid, current);
    // When no variant can be made, for instance because the target has no folder or no file name,
    // the load falls back on fid itself, with *outRecord still true.
    return variant ? variant : fid;
}

CSystemFid* SystemParametrization_CreateVariant(CSystemFid* base, const CSystemParametrization& set)
{
    if (!base)
        return nullptr;
    CSystemFid* target = base->ResolveAlias();
    const CFastStringInt* baseName = CSystemFid_GetFileName(target);
    if (!target->Parent || !baseName)
        return nullptr;
    CSystemFid* fid = SystemFidFactory_NewFileFid(nullptr);
    CSystemFidFile* variant = fid && fid->IsA(SystemClassId_FidFile) ? static_cast<CSystemFidFile*>(fid) : nullptr;
    if (!variant)
    {
        if (fid)
            fid->Delete(1);
        return nullptr;
    }

    // "Rock.Mesh.hvk?0": set as it is, since the question mark is no character
    // a disk name may hold (the variant never reaches the disk under it).
    char number[16];
    // A 32-bit number has at most 10 digits, so 16 characters hold it and the terminator.
    std::snprintf(number, sizeof(number), "%u", SystemParametrization_TakeVariantNumber());
    CFastStringInt numberText;
    numberText.SetAscii(number, u32(std::strlen(number)));
    CFastStringInt name;
    FastStringInt_Format2(name, CFastMsgArgs("%1?%2", *baseName, numberText));
    variant->FileName.MoveFrom(name);
    variant->OnFileNameChanged();

    variant->SetLoader(&LoaderAlias, 0);
    const u32 classId = target->GetClassIdCached();
    variant->ClassIdCache = classId;
    // Filters a copy, because set may be the current set, which other loads still need whole.
    CSystemParametrization filtered(set);
    filtered.FilterForClass(classId);
    SystemParametrization_SetFidSet(variant, &filtered);
    // The variant is entered in the alias list and the folder last, once its name, loader, class
    // and set are in place, so a lookup finds it complete.
    target->AddAlias(variant);
    target->Parent->AddFid(variant);
    return variant;
}

bool CSystemArchiveNod_LoadFromFidWithParams(CMwNod** out, CSystemFid* fid, u32 option)
{
    if (!out)
        return false;
    *out = nullptr;
    if (!fid)
        return false;
    CSystemFid* target = fid;
    // Built with KeepNeutral 0 and dropped on return; the load below does not receive it.
    CSystemParametrization applied;
    CSystemParametrization_GetCurrent()->ResolveFileRedirect(fid, &target, &applied, option);
    CSystemArchiveNod archive;
    archive.Fid = target;
    archive.LoadMode = SystemLoadMode_Full;
    return archive.LoadFromFidIfNeeded(out);
}

bool SystemArchiveNod_LoadWithReplacement(CMwNod** out, CSystemFid* fid, CSystemFid* redirected, CSystemFid* source)
{
    // Starts from the base set, so redirects found just in the current set have no effect on this
    // load.
    CSystemParametrization set(SystemParametrization_GetBaseSet());
    CSystemParamFileRedirect redirect;
    redirect.SetTarget(redirected);
    if (source)
    {
        CFastStringInt fullName;
        source->GetFullName(fullName, true, true);
        CFastString utf8;
        fullName.GetUtf8(utf8);
        redirect.SetName(utf8);
    }
    // The local redirect has count 0, so the set stores a clone; its target and name must
    // therefore be filled in before this call.
    set.AddEntry(&redirect);
    CSystemParametrization_PushCurrent(&set, true);
    const bool loaded = CSystemArchiveNod_LoadFromFidWithParams(out, fid, 0);
    CSystemParametrization_PopCurrent();
    return loaded && out && *out;
}
