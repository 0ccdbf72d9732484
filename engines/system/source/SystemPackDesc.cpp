#include "SystemPackDesc.h"

#include "ClassicLog.h"
#include "MwClassInfo.h"
#include "MwMemberTable.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFids.h"
#include "SystemPackManager.h"
#include "SystemPath.h"

namespace
{

SSystemPackContainerHooks ContainerHooks;

CSystemFids* GetInstallRoot(CMwNod* container)
{
    return container && ContainerHooks.GetInstallRoot ? ContainerHooks.GetInstallRoot(container) : nullptr;
}

} // namespace

void SystemPackDesc_SetContainerHooks(const SSystemPackContainerHooks& hooks)
{
    ContainerHooks = hooks;
}

bool SystemPackDesc_ClassDerivesFrom(u32 classId, u32 baseId)
{
    if (classId == MwClassId_None || baseId == MwClassId_None)
        return false;
    const CMwClassInfo* info = MwEngineManager_Get().FindRegisteredClass(classId);
    return info && info->IsA(baseId);
}

bool SystemPackDesc_IsContainerClass(u32 classId)
{
    return SystemPackDesc_ClassDerivesFrom(classId, PlugClassId_FileFidContainer);
}

CSystemPackDesc::CSystemPackDesc() {}

CSystemPackDesc::~CSystemPackDesc()
{
    ReleaseContainer(false);
    if (Fid)
        Fid->RemoveDependantIfPresent(this);
    Fid = nullptr;
}

MW_DEFINE_CLASS(CSystemPackDesc, SystemClassId_PackDesc, MwClass_Abstract);
MW_DEFINE_NO_CHUNKS(CSystemPackDesc);

void CSystemPackDesc::OnDependencyDestroyed(CMwNod* nod)
{
    if (nod != Fid)
        return;
    // The container loaded from the fid goes its own way (its destruction
    // uninstalls it); the tree the fid was in may be going away with it.
    ReleaseContainer(true);
    ForgetFid();
}

void CSystemPackDesc::OnDependencyReleased(CMwNod*) {}

void CSystemPackDesc::ForgetFid()
{
    Fid = nullptr;
    Folder = nullptr;
    Size = 0;
}

void CSystemPackDesc::SetFid(CSystemFid* fid, bool keepContainer)
{
    if (fid == Fid)
        return;
    ReleaseContainer(keepContainer);
    // The old fid is never watched any longer: a description that kept
    // watching a fid it no longer names would be told of it after its own end.
    if (Fid)
        Fid->RemoveDependantIfPresent(this);
    ForgetFid();
    if (!fid)
        return;
    Fid = fid;
    Fid->AddDependant(this);
    Fid->UpdateAfterWrite();
    if (fid->IsA(SystemClassId_FidFile))
        Size = static_cast<CSystemFidFile*>(fid)->ByteSize;
    Folder = fid->Parent;
}

void CSystemPackDesc::Touch()
{
    LastUse.SetNow();
    if (CSystemPackManager* manager = SystemEngine_GetPackManager())
        manager->Dirty = 1;
}

bool CSystemPackDesc::IsInUse()
{
    return KeepLoaded || IsLoaded();
}

bool CSystemPackDesc::IsLoaded()
{
    if (Fid && !Fid->IsNodLoadedAnywhere())
        return false;
    CSystemFids* folder = nullptr;
    CSystemFid* fid = nullptr;
    GetLocation(&folder, &fid);
    bool loaded = false;
    if (folder)
    {
        CFastBuffer<CSystemFid*> fids;
        folder->CollectFids(fids, true);
        for (CSystemFid* item : fids)
            if (item && item->Nod)
            {
                loaded = true;
                break;
            }
    }
    else if (fid)
        loaded = fid->Nod != nullptr;
    else if (const CSystemPackManager* manager = SystemEngine_GetPackManager())
        loaded = manager->CountRequestsOf(this) != 0;
    if (loaded)
        Touch();
    return loaded;
}

bool CSystemPackDesc::IsChecksumSet() const
{
    if (Checksum[0] != 1)
        return true;
    for (u32 i = 1; i < SystemPackDesc_ChecksumSize; i++)
        if (Checksum[i] != 0)
            return true;
    return false;
}

void CSystemPackDesc::GetLocation(CSystemFids** outFolder, CSystemFid** outFid)
{
    *outFolder = nullptr;
    *outFid = nullptr;
    if (!Fid)
        return;
    if (!Container)
    {
        if (!SystemPackDesc_IsContainerClass(Fid->GetClassIdCached()))
        {
            *outFid = Fid;
            return;
        }
        LoadContainer();
        if (!Container)
            return;
    }
    if (!GetInstallRoot(Container) && ContainerHooks.InstallFids)
    {
        CSystemPackManager* manager = SystemEngine_GetPackManager();
        CSystemEngine* engine = SystemEngine_Get();
        CSystemFids* base = manager && manager->InstallFolder ? manager->InstallFolder
                                                              : (engine ? engine->GetGameDataFolder() : nullptr);
        // Installed under the virtual name of the pack file's folder, so that
        // two packs of one name in different folders never share a folder.
        CFastStringInt name;
        if (base && Fid && Fid->Parent)
        {
            Fid->Parent->GetFullName(name, true);
            if (SystemPath_NormalizeFolder(name, true))
            {
                if (CSystemFids* folder = base->CreateFolderByPath(name.GetView(), nullptr, false))
                    ContainerHooks.InstallFids(Container, folder, 1, 0);
            }
        }
    }
    *outFolder = GetInstallRoot(Container);
}

void CSystemPackDesc::LoadContainer()
{
    CSystemArchiveNod archive;
    archive.Fid = Fid;
    archive.LoadMode = SystemLoadMode_Full;
    CMwNod* nod = nullptr;
    if (archive.LoadFromFidIfNeeded(&nod) && nod && nod->IsA(PlugClassId_FileFidContainer))
    {
        nod->AddRef();
        Container = nod;
        return;
    }
    // A file that does not load stays on disk: it may be a download still
    // under way, or a newer format, and deleting what a user placed there
    // loses data. The pack only stops naming it.
    Unavailable = 1;
    CFastStringInt name;
    Fid->GetFullName(name, true, true);
    CFastString utf8;
    name.GetUtf8(utf8);
    ClassicLog_LogLinef("[Sys] pack file \"%s\" is no readable container: the pack is unavailable",
                        utf8.GetText());
    SetFid(nullptr);
}

void CSystemPackDesc::ReleaseContainer(bool keep)
{
    CMwNod* container = Container;
    if (!container)
        return;
    Container = nullptr;
    if (!keep)
    {
        if (ContainerHooks.UpdateFids)
            ContainerHooks.UpdateFids(container);
        if (ContainerHooks.UninstallFids && GetInstallRoot(container))
            ContainerHooks.UninstallFids(container, nullptr);
    }
    container->Release();
}

// The member table. The computed members are served by a host's pack list;
// here they answer "not handled".

MW_BEGIN_MEMBERS(CSystemPackDesc)
    MW_MEMBER(0, StringInt, "Name", Name, MwMemberFlags_ReadWrite),
    MW_MEMBER_VIRTUAL(1, String, "Checksum", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(2, StringInt, "FileName", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(3, String, "Size", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(4, StringInt, "LocatorFileName", MwMemberFlags_ClassReadOnly),
    MW_MEMBER(5, String, "Url", Url, MwMemberFlags_ReadWrite),
    MW_MEMBER(6, Bool, "AutoUpdate", AutoUpdate, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CSystemPackDesc);
