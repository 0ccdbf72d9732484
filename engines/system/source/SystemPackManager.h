#pragma once
// CSystemPackManager: the one object of the System engine that turns a
// reference into a fid. Content names other content by a path under the
// engine's roots, by a path inside a pack (a CSystemPackDesc), or by a fid's
// address; the manager resolves such names (ResolveFidName, ResolveFid,
// ResolveFolder), keeps the pack descriptions in use, and remembers which nods
// asked for a reference inside a pack (the requests), so that a host can
// resolve them again when the pack arrives.
//
// Reference names are 8-bit texts. A name may hold several alternatives
// separated by ";" (the first that gives a fid wins); a leading "*" accepts a
// fid of a class derived from the wanted one; "." is the pack's own file;
// "@0x" and a hexadecimal address names a fid directly, and is taken only when
// the address is that of a live fid (never read otherwise).
//
// Names come from files (descriptions, redirects): a name that could leave the
// folder it is looked up in ("." or ".." components, empty components, a
// drive inside a pack) is refused and resolves to nothing.
//
// Host hooks: five optional callbacks for a host that downloads or lists
// packs. Nothing in this program installs them; each is null and the steps
// that use one are skipped.
//
// Ownership: the manager holds one reference to every pack of Packs. It is a
// dependant of every requester (once, whatever the number of its requests) and
// holds no reference to it. The System engine creates the manager when it
// starts and deletes it when it stops (SystemPackManager_InstallEngineHooks).
//
// Main thread only; no lock.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "MwNod.h"

class CSystemFid;
class CSystemFids;
class CSystemPackDesc;

constexpr u32 SystemClassId_PackManager = 0x0B014000u;

// One reference resolved inside a pack for a requester.
struct SSystemPackRequest
{
    CSystemPackDesc* Pack = nullptr;
    CFastString Name;
    u32 ClassId = 0xFFFFFFFFu;
    CSystemFid* Fid = nullptr;   // the answer given
    CMwNod* Requester = nullptr; // watched, not counted
    u32 FallbackUsed = 0;        // the answer came from the second, lenient try
};

class CSystemPackManager : public CMwNod
{
    MW_DECLARE_CLASS(CSystemPackManager, CMwNod)
public:
    // The host hooks (see the top).
    using PackReleasedHook = void (*)(CSystemPackDesc* pack);
    // The key of a request: its pack, name and class.
    using RequestDroppedHook = void (*)(CSystemPackDesc* pack, const CFastString& name, u32 classId);
    using PackMissingHook = void (*)(CSystemPackDesc* pack, CSystemFid* fid);
    using ResolveHookFunction = CSystemFid* (*)(void* context, CSystemPackDesc* pack, CMwNod* requester,
                                               CSystemFid* fid);

    CSystemPackManager();
    // Every request from the last to the first (each told to OnRequestDropped),
    // then every pack from the last to the first (OnPackReleased, released).
    ~CSystemPackManager() override;

    // CMwNod: a requester was released or is being destroyed; its requests go.
    void OnDependencyReleased(CMwNod* nod) override;
    void OnDependencyDestroyed(CMwNod* nod) override;

    // The fid a name gives. Without a pack: by address or by path under the
    // roots (by stem and class when classId is not -1). With a pack: inside
    // the pack's location. *outNotFound (may be null) tells that the reference
    // is known to be missing, as opposed to a pack that is not there yet.
    CSystemFid* ResolveFidName(CSystemPackDesc* pack, const CFastString& name, u32 classId, bool* outNotFound,
                               bool strict);
    // The resolution parametrization redirects use: strict first, then the
    // hooks, the blocked packs, a lenient second try when there is a default,
    // and a request recorded for the requester.
    CSystemFid* ResolveFid(CSystemPackDesc* pack, const CFastString& name, u32 classId, CSystemFid* defaultFid,
                           CMwNod* requester);
    // A folder reference: looked up in the pack's installed folder when the
    // pack is given, its checksum set and the name a plain folder path (no
    // "*", not ".", no ";", ending with a backslash); the default otherwise.
    CSystemFids* ResolveFolder(CSystemPackDesc* pack, const CFastString& name, CSystemFids* defaultFolder);

    // The first pack whose Fid is fid, or null.
    CSystemPackDesc* GetPackOf(const CSystemFid* fid) const;
    // Every pack whose Fid is fid loses it and is dropped (last first). True
    // when there was one and every drop succeeded.
    bool ForgetFid(CSystemFid* fid);
    // False for an index out of range, a pack in use, or a pack someone else
    // still references. Otherwise its requests go, its reference is released
    // and the last pack moves into its place; Dirty becomes 1.
    bool DropPack(u32 index);
    // A host's entry point: the pack joins Packs with one reference (nothing
    // when it is listed already); Dirty becomes 1. False for null.
    bool AddPack(CSystemPackDesc* pack);

    // The number of requests naming pack (for IsLoaded and tests).
    u32 CountRequestsOf(const CSystemPackDesc* pack) const;

    // Fields after those of CMwNod, in order.
    PackReleasedHook OnPackReleased = nullptr;
    RequestDroppedHook OnRequestDropped = nullptr;
    u32 Reserved0 = 0;
    PackMissingHook OnPackMissing = nullptr;
    void* ResolveHookContext = nullptr;
    ResolveHookFunction ResolveHook = nullptr;
    CFastBuffer<SSystemPackRequest> Requests;
    // Set: packs whose Blocked flag is set resolve to nothing.
    u32 BlockFlaggedPacks = 0;
    // Where pack containers are installed; null: below the game data folder.
    CSystemFids* InstallFolder = nullptr;
    u32 Reserved1[3] = {};
    CFastBuffer<CSystemPackDesc*> Packs; // one reference each
    // The folder of cached pack files: a broken file there is deleted.
    CSystemFids* PacksFolder = nullptr;
    CFastStringInt Reserved2;
    u32 Reserved3[2] = {};
    // Set whenever a pack is used or dropped (for a host that saves the list).
    u32 Dirty = 0;
    // Packs without a Location are skipped quickly.
    u32 LocationsEnabled = 1;
    u32 Reserved4[8] = {0, 0, 0, 0, 0, 1, 0, 0};

private:
    // Removes request index (the last one moves into its place), telling the
    // hook unless another request keeps its key. With unwatch, the manager
    // stops watching the requester when none of its requests is left.
    void RemoveRequest(u32 index, bool unwatch);
    void RemoveRequestsOf(const CMwNod* requester, bool unwatch);
    void RemoveRequestsOfPack(const CSystemPackDesc* pack);
    bool HasRequestsOf(const CMwNod* requester) const;
    void AddRequest(CSystemPackDesc* pack, const CFastString& name, u32 classId, CSystemFid* fid, CMwNod* requester,
                    bool fallbackUsed);
    // The lookups of ResolveFidName.
    CSystemFid* ResolveWithoutPack(const CFastString& name, u32 classId, bool* notFound);
    CSystemFid* ResolveInFolder(CSystemPackDesc* pack, CSystemFids* folder, const CFastString& name, u32 classId,
                                bool* notFound);
    CSystemFid* ResolvePlainFid(CSystemPackDesc* pack, CSystemFid* fid, const CFastString& name, u32 classId,
                                bool* notFound);
    bool IsReferenceMissing(const CSystemPackDesc* pack, const CFastString& name, u32 classId) const;
};

// Gives the System engine the pack manager's services (creation with the
// engine, the fid a container drops, the names of packs). Called by the
// System engine's registration list.
void SystemPackManager_InstallEngineHooks();
