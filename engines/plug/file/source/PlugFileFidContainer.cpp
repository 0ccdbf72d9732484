/*
 * Forwards install, uninstall and update to the owned CSystemFidContainer and offers them to the
 * pack manager as callbacks. The callbacks receive a plain CMwNod, check its class, then call the
 * virtual methods, so a subclass's override is reached.
 */
#include "PlugFileFidContainer.h"

#include "MwMemberTable.h"
#include "SystemFidContainer.h"

CPlugFileFidContainer::CPlugFileFidContainer() : Container(new CSystemFidContainer())
{
}

CPlugFileFidContainer::~CPlugFileFidContainer()
{
    // Subclass members are already destroyed here. One that supplies its own loader as a member,
    // like CPlugFileZip, has to uninstall in its own destructor first.
    Container->UninstallFids(nullptr);
    Container->Delete(1);
}

MW_DEFINE_CLASS(CPlugFileFidContainer, 0x09035000, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugFileFidContainer);

void CPlugFileFidContainer::InstallFids(CSystemFids* folder, u32 eager, u32 selectedOnly)
{
    for (u32 i = 0; i < Container->Entries.Count; i++)
    {
        SPlugFidContainerEntry& entry = Container->Entries[i];
        // Both flags are cleared first, so an earlier install leaves nothing behind: eager 0 ends
        // with neither flag, any other value with PlugFidEntry_Eager alone.
        entry.Flags &= ~(PlugFidEntry_Eager | PlugFidEntry_EagerNoHook);
        if (eager)
            entry.Flags |= PlugFidEntry_Eager;
    }
    Container->InstallFids(folder, nullptr, selectedOnly != 0, Container->OwnFid);
}

void CPlugFileFidContainer::UninstallFids(CFastBuffer<CSystemFid*>* list)
{
    if (Container->InstallRoot)
        Container->UninstallFids(list);
}

bool CPlugFileFidContainer::UpdateFids()
{
    // Sampled before the uninstall, so that the choice to drop the fids does not depend on what
    // uninstalling does to InstallRoot.
    const bool hadFolder = Container->InstallRoot != nullptr;
    CFastBuffer<CSystemFid*> fids;
    UninstallFids(&fids);
    if (hadFolder)
        Container->DropFids(fids);
    return true;
}

CSystemFids* CPlugFileFidContainer::GetInstallRoot() const
{
    return Container->InstallRoot;
}

namespace
{

CPlugFileFidContainer* AsContainer(CMwNod* nod)
{
    // The class check has to come first, since static_cast verifies nothing at run time.
    return nod && nod->IsA(PlugClassId_FileFidContainer) ? static_cast<CPlugFileFidContainer*>(nod) : nullptr;
}

} // namespace

void PlugFileFidContainer_InstallPackHooks()
{
    SSystemPackContainerHooks hooks;
    hooks.GetInstallRoot = [](CMwNod* nod) -> CSystemFids* {
        CPlugFileFidContainer* container = AsContainer(nod);
        return container ? container->GetInstallRoot() : nullptr;
    };
    hooks.InstallFids = [](CMwNod* nod, CSystemFids* folder, u32 eager, u32 selectedOnly) {
        if (CPlugFileFidContainer* container = AsContainer(nod))
            container->InstallFids(folder, eager, selectedOnly);
    };
    hooks.UninstallFids = [](CMwNod* nod, CFastBuffer<CSystemFid*>* list) {
        if (CPlugFileFidContainer* container = AsContainer(nod))
            container->UninstallFids(list);
    };
    hooks.UpdateFids = [](CMwNod* nod) {
        CPlugFileFidContainer* container = AsContainer(nod);
        // A null nod or one of another class answers false.
        return container && container->UpdateFids();
    };
    SystemPackDesc_SetContainerHooks(hooks);
}

MW_DEFINE_NO_MEMBERS(CPlugFileFidContainer);
