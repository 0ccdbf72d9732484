#pragma once
// CPlugFileFidContainer: the base of the file classes that hold other files
// (zips; packs and the scan cache would be more). Each instance owns one
// CSystemFidContainer, which keeps the entry table the subclass fills when it
// reads its file; installed under a folder, the entries become fids of the
// tree whose content the subclass's loader reads out of the container.
//
// The System engine knows a container by its class (IsA 0x09035000) and by the
// InstallRoot of its CSystemFidContainer (null: not installed). The pack
// manager reaches the three operations below through the container hooks that
// PlugFileFidContainer_InstallPackHooks registers at the Plug engine's
// start-up.
//
// Ownership: Container belongs to this nod; it is uninstalled fully before the
// nod goes. Main thread only (the entries' reads are the subclass's).

#include "FastBuffer.h"
#include "PlugFile.h"
#include "SystemPackDesc.h" // PlugClassId_FileFidContainer

class CSystemFid;
class CSystemFidContainer;
class CSystemFids;

class CPlugFileFidContainer : public CPlugFile
{
    MW_DECLARE_CLASS(CPlugFileFidContainer, CPlugFile)
public:
    CPlugFileFidContainer();
    ~CPlugFileFidContainer() override;

    // Virtual operations after those of CPlugFile, in slot order.
    // The fids of the entries below folder; eager 0 installs every entry
    // lazily (a fid of its path that appears later gets the content).
    virtual void InstallFids(CSystemFids* folder, u32 eager, u32 selectedOnly);
    // A full uninstall without a list; with one, the entries that are not
    // selected are unbound and their fids appended to it.
    virtual void UninstallFids(CFastBuffer<CSystemFid*>* list);
    // The fids are taken off the entries and, when the container was installed
    // under a folder, those that stand for nothing any more are dropped.
    virtual bool UpdateFids();

    // The folder the entries are installed below, null when not installed.
    CSystemFids* GetInstallRoot() const;

    CSystemFidContainer* Container = nullptr; // owned
};

// Registers the container operations with the pack manager.
void PlugFileFidContainer_InstallPackHooks();
