#pragma once
// CSystemPackDesc: the description of one pack, a file that content may name
// references in (Name "Skins.pak", its size, checksum and address). A pack's
// file is either a container (a zip or pack file class, which installs its
// entries as a folder of fids) or a plain file that the references name as a
// whole ("."). The pack manager (SystemPackManager.h) keeps the descriptions
// that are in use and asks each where its content lies (GetLocation).
//
// Ownership:
// - The pack manager holds one reference to each description it lists.
// - Fid is not owned (a folder owns it); the description watches it as a
//   dependant and forgets it when it is destroyed.
// - Container is held (one reference): the container nod loaded from Fid. It
//   is uninstalled and released when the description lets it go.
//
// Containers are Plug file classes (CPlugFileFidContainer, class 0x09035000).
// Their install operations are reached through SystemPackDesc_SetContainerHooks,
// which the Plug engine fills at its start-up; without hooks a container can be
// loaded but never installed, so it offers no folder.
//
// Main thread only, as the folder tree.

#include "FastString.h"
#include "FastStringInt.h"
#include "MwNod.h"
#include "SystemTimeStamp.h"

class CSystemFid;
class CSystemFids;

// The class id is SystemClassId_PackDesc (SystemEngine.h).
// The base of every container file class (zip, pack, scan cache).
constexpr u32 PlugClassId_FileFidContainer = 0x09035000u;

constexpr u32 SystemPackDesc_ChecksumSize = 32;

// What the pack description needs of a container file class.
struct SSystemPackContainerHooks
{
    // The folder the container's entries are installed below; null when it is
    // not installed.
    CSystemFids* (*GetInstallRoot)(CMwNod* container) = nullptr;
    // CPlugFileFidContainer::InstallFids (folder, eager, selectedOnly).
    void (*InstallFids)(CMwNod* container, CSystemFids* folder, u32 eager, u32 selectedOnly) = nullptr;
    // CPlugFileFidContainer::UninstallFids (list or null).
    void (*UninstallFids)(CMwNod* container, CFastBuffer<CSystemFid*>* list) = nullptr;
    // CPlugFileFidContainer::UpdateFids.
    bool (*UpdateFids)(CMwNod* container) = nullptr;
};
void SystemPackDesc_SetContainerHooks(const SSystemPackContainerHooks& hooks);

// A class id names a container file class (it is registered and derives from
// PlugClassId_FileFidContainer). Unknown and unregistered ids are not.
bool SystemPackDesc_IsContainerClass(u32 classId);
// classId is registered and is baseId or derives from it; asks the registry
// without its "not available" log line.
bool SystemPackDesc_ClassDerivesFrom(u32 classId, u32 baseId);

class CSystemPackDesc : public CMwNod
{
    MW_DECLARE_CLASS(CSystemPackDesc, CMwNod)
    MW_MEMBER_TABLE_ACCESS(CSystemPackDesc);
public:
    // No fid, the checksum unset (first byte 1, the rest 0).
    CSystemPackDesc();
    // The container released (uninstalled), the fid no longer watched.
    ~CSystemPackDesc() override;

    // CMwNod: the watched fid is being destroyed; the description forgets it
    // (and its folder) without touching it again.
    void OnDependencyDestroyed(CMwNod* nod) override;
    // A fid is not reference-counted: its release never deletes it here.
    void OnDependencyReleased(CMwNod* nod) override;

    // Nothing when fid is already the fid. Otherwise the container is released
    // (keepContainer: simply dropped; else uninstalled first) and, without
    // keepContainer, the old fid is no longer watched. The new fid is stored,
    // watched and refreshed from the disk; Size and Folder are copied from it
    // (cleared for null).
    void SetFid(CSystemFid* fid, bool keepContainer = false);
    // LastUse becomes the current UTC time; the pack manager becomes dirty.
    void Touch();
    // KeepLoaded, else IsLoaded.
    bool IsInUse();
    // False when the fid (or an alias of it) holds no nod. Otherwise by the
    // location: a folder with a disk fid holding a nod, a fid holding a nod, or,
    // with neither, a request of the pack manager naming this pack. True calls
    // Touch.
    bool IsLoaded();
    // Where the pack's content lies: the installed container's folder, or the
    // pack file itself when it is no container. Loads and installs a container
    // on first use; a file that does not load marks the pack Unavailable and
    // the pack lets go of its fid (the file stays on disk). Both null when
    // the pack has no content.
    void GetLocation(CSystemFids** outFolder, CSystemFid** outFid);

    // The checksum is not the unset value.
    bool IsChecksumSet() const;
    // The first word of Location: the pack has a place to load from.
    bool HasLocation() const { return Location[0] != 0; }

    // Fields after those of CMwNod, in order.
    CSystemTimeStamp LastUse;
    CFastStringInt Name; // member "Name"
    CFastString Url;     // member "Url"
    u64 Size = 0;
    u8 Checksum[SystemPackDesc_ChecksumSize] = {1};
    CSystemFid* Fid = nullptr;     // watched, see the top
    CSystemFids* Folder = nullptr; // the folder of Fid
    u32 KeepLoaded = 0;
    u32 Unavailable = 0;
    u32 AutoUpdate = 0;            // member "AutoUpdate" (a Bool member stores a u32)
    u32 Blocked = 0;
    // A host's record of where the pack comes from: a non-null first word
    // tells that it has a place to load from; a non-zero third word allows the
    // pack manager's missing-pack report.
    uintptr_t Location[3] = {};
    CMwNod* Container = nullptr;   // held, see the top

private:
    // Drops the container; without keep, it is uninstalled first.
    void ReleaseContainer(bool keep);
    // Step 4 and 5 of GetLocation: the container loaded and installed.
    void LoadContainer();
    void ForgetFid();
};
