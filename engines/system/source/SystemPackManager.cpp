// CSystemPackManager: its packs and requests, and its place in the System
// engine. The resolution of names (ResolveFidName, ResolveFid, ResolveFolder)
// is in SystemResolveFidName.cpp.
#include "SystemPackManager.h"

#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemPackDesc.h"

CSystemPackManager::CSystemPackManager() {}

CSystemPackManager::~CSystemPackManager()
{
    // Requests go first: OnRequestDropped is handed the pack pointer, and a listed pack still has
    // the manager's reference at that moment.
    while (Requests.Count)
        RemoveRequest(Requests.Count - 1, true);
    while (Packs.Count)
    {
        CSystemPackDesc* pack = Packs.Items[Packs.Count - 1];
        // The count falls before the hook and the release, so the pack is already out of the list
        // when they run.
        Packs.Count--;
        if (!pack)
            continue;
        if (OnPackReleased)
            OnPackReleased(pack);
        pack->Release();
    }
}

MW_DEFINE_CLASS(CSystemPackManager, SystemClassId_PackManager, MwClass_Abstract);
MW_DEFINE_NO_CHUNKS(CSystemPackManager);
MW_DEFINE_NO_MEMBERS(CSystemPackManager);

void CSystemPackManager::OnDependencyReleased(CMwNod* nod)
{
    // Requests never count their requester: its last reference is the end of
    // its requests, and the manager lets it go.
    RemoveRequestsOf(nod, false);
    CMwNod::OnDependencyReleased(nod);
}

void CSystemPackManager::OnDependencyDestroyed(CMwNod* nod)
{
    // The requester is taking its watchers' list down itself.
    RemoveRequestsOf(nod, false);
}

// Requests.

bool CSystemPackManager::HasRequestsOf(const CMwNod* requester) const
{
    for (const SSystemPackRequest& request : Requests)
        if (request.Requester == requester)
            return true;
    return false;
}

u32 CSystemPackManager::CountRequestsOf(const CSystemPackDesc* pack) const
{
    u32 count = 0;
    for (const SSystemPackRequest& request : Requests)
        if (request.Pack == pack)
            count++;
    return count;
}

void CSystemPackManager::AddRequest(CSystemPackDesc* pack, const CFastString& name, u32 classId, CSystemFid* fid,
                                    CMwNod* requester, bool fallbackUsed)
{
    // A requester is watched once, however many references it asked for; a
    // request whose requester cannot be watched would outlive it.
    if (!HasRequestsOf(requester) && !requester->AddDependant(this))
        return;
    SSystemPackRequest* request = Requests.AddSlot();
    if (!request)
    {
        // When no slot could be had, a requester without other requests was put under watch by
        // this very call, so that is undone. One that has earlier requests stays watched, because
        // those still depend on hearing of its end.
        if (!HasRequestsOf(requester))
            requester->RemoveDependantIfPresent(this);
        return;
    }
    request->Pack = pack;
    request->Name.Set(name);
    request->ClassId = classId;
    request->Fid = fid;
    request->Requester = requester;
    request->FallbackUsed = fallbackUsed ? 1 : 0;
}

void CSystemPackManager::RemoveRequest(u32 index, bool unwatch)
{
    if (index >= Requests.Count)
        return;
    // Taken as a copy because the slot is overwritten below, while the requester and the key are
    // still needed for the unwatching and the hook.
    SSystemPackRequest removed = Requests.Items[index];
    const u32 last = Requests.Count - 1;
    if (index != last)
        Requests.Items[index] = Requests.Items[last];
    Requests.Items[last] = SSystemPackRequest();
    Requests.Count = last;

    // The request has left the list by now, so HasRequestsOf looks at the remaining ones. The
    // dependency callbacks pass unwatch as false, since there the notice comes from the requester
    // itself.
    if (unwatch && removed.Requester && !HasRequestsOf(removed.Requester))
        removed.Requester->RemoveDependantIfPresent(this);
    if (!OnRequestDropped)
        return;
    // Two requesters may have asked for the same name and class in one pack. Removing the first
    // request finds the second here and stays silent; removing the second finds no match and
    // reports the key.
    for (const SSystemPackRequest& request : Requests)
        if (request.Pack == removed.Pack && request.ClassId == removed.ClassId && request.Name.IsEqual(removed.Name))
            return;
    OnRequestDropped(removed.Pack, removed.Name, removed.ClassId);
}

void CSystemPackManager::RemoveRequestsOf(const CMwNod* requester, bool unwatch)
{
    // Going backwards suits the way RemoveRequest fills gaps: the entry moved into place i comes
    // from the end and has been checked already. The test against Count is repeated because a hook
    // called during a removal may have shortened the list.
    for (u32 i = Requests.Count; i-- > 0;)
        if (i < Requests.Count && Requests.Items[i].Requester == requester)
            RemoveRequest(i, unwatch);
}

void CSystemPackManager::RemoveRequestsOfPack(const CSystemPackDesc* pack)
{
    for (u32 i = Requests.Count; i-- > 0;)
        if (i < Requests.Count && Requests.Items[i].Pack == pack)
            RemoveRequest(i, true);
}

// Packs.

bool CSystemPackManager::AddPack(CSystemPackDesc* pack)
{
    if (!pack)
        return false;
    if (Packs.IndexOf(pack) != 0xFFFFFFFFu)
        return true;
    // The reference is taken after the list has accepted the pack, so a failed Add leaves the
    // pack's count as it was.
    if (!Packs.Add(pack))
        return false;
    pack->AddRef();
    Dirty = 1;
    return true;
}

CSystemPackDesc* CSystemPackManager::GetPackOf(const CSystemFid* fid) const
{
    // Packs without a file have a null Fid, so a null argument would otherwise match the first of
    // them.
    if (!fid)
        return nullptr;
    for (CSystemPackDesc* pack : Packs)
        if (pack && pack->Fid == fid)
            return pack;
    return nullptr;
}

bool CSystemPackManager::ForgetFid(CSystemFid* fid)
{
    if (!fid)
        return false;
    bool found = false;
    bool dropped = true;
    // From the last to the first: a drop moves the last pack into its place,
    // which has been looked at already.
    for (u32 i = Packs.Count; i-- > 0;)
    {
        CSystemPackDesc* pack = i < Packs.Count ? Packs.Items[i] : nullptr;
        if (!pack || pack->Fid != fid)
            continue;
        found = true;
        // The fid is taken away even if the drop below is refused. Without a fid, IsInUse depends
        // on KeepLoaded and on open requests, so a pack with a request left stays listed and makes
        // the result false.
        pack->SetFid(nullptr);
        if (!DropPack(i))
            dropped = false;
    }
    return found && dropped;
}

bool CSystemPackManager::DropPack(u32 index)
{
    if (index >= Packs.Count)
        return false;
    CSystemPackDesc* pack = Packs.Items[index];
    if (!pack || pack->IsInUse())
        return false;
    // The hook runs before the reference count is read, so a reference the host gives up inside it
    // no longer blocks the drop. It has therefore been called even when the next test refuses.
    if (OnPackReleased)
        OnPackReleased(pack);
    // A count of 1 is the list's own reference; a higher one means that somebody else still holds
    // the pack.
    if (pack->RefCount != 1)
        return false;
    // Requests hold the pack as a bare pointer, so they must be gone before the release below can
    // delete it.
    RemoveRequestsOfPack(pack);
    const u32 last = Packs.Count - 1;
    Packs.Items[index] = Packs.Items[last];
    Packs.Items[last] = nullptr;
    Packs.Count = last;
    pack->Release();
    Dirty = 1;
    return true;
}

// The System engine's view of the manager.

namespace
{

CSystemPackManager* Hook_Create()
{
    return new CSystemPackManager();
}

void Hook_Destroy(CSystemPackManager* manager)
{
    if (manager)
        manager->Delete(1);
}

void Hook_ForgetFid(CSystemPackManager* manager, CSystemFid* fid)
{
    manager->ForgetFid(fid);
}

bool Hook_GetKnownName(CSystemPackManager* manager, const CSystemFid* fid, CFastStringInt& out)
{
    const CSystemPackDesc* pack = manager->GetPackOf(fid);
    // On false, out keeps what the caller had in it, unlike Hook_GetPackDescName, which clears it
    // for a nod of another class.
    if (!pack || pack->Name.IsEmpty())
        return false;
    out = pack->Name;
    return true;
}

CSystemFid* Hook_GetPackDescFid(CMwNod* packDesc)
{
    return packDesc && packDesc->IsA(SystemClassId_PackDesc) ? static_cast<CSystemPackDesc*>(packDesc)->Fid
                                                             : nullptr;
}

void Hook_GetPackDescName(CMwNod* packDesc, CFastStringInt& out)
{
    if (packDesc && packDesc->IsA(SystemClassId_PackDesc))
        out = static_cast<CSystemPackDesc*>(packDesc)->Name;
    else
        out.Clear();
}

} // namespace

void SystemPackManager_InstallEngineHooks()
{
    SSystemPackManagerHooks hooks;
    hooks.Create = &Hook_Create;
    hooks.Destroy = &Hook_Destroy;
    hooks.ForgetFid = &Hook_ForgetFid;
    hooks.GetKnownName = &Hook_GetKnownName;
    hooks.GetPackDescFid = &Hook_GetPackDescFid;
    hooks.GetPackDescName = &Hook_GetPackDescName;
    SystemEngine_SetPackManagerHooks(hooks);
}
