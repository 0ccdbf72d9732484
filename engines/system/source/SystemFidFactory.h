#pragma once
// CSystemFidFactory: the small factory through which folders and disk fids are
// created, so that the System engine decides their classes. The engine creates
// one at construction and keeps it (it is a plain nod: its class is CMwNod's,
// so it declares no class record of its own).
//
// The factory that exists is the current one (SystemFidFactory_GetCurrent); the
// folder code creates through it, or, with none, makes the same classes
// directly. Constructing a factory sets the process-wide pending mask of fids
// to 3 (SystemFid_SetPendingMask), so that new and reloaded fids refresh their
// cached name, size and read-only state on first use.
//
// The fids and folders it returns belong to the caller (until added to a
// folder).

#include "MwNod.h"

class CSystemFid;
class CSystemFidFile;
class CSystemFids;

class CSystemFidFactory : public CMwNod
{
public:
    // Becomes the current factory.
    CSystemFidFactory();
    // Stops being the current one.
    ~CSystemFidFactory() override;

    // Virtual operations after those of CMwNod, in slot order.
    // A new, empty CSystemFidsFolder.
    virtual CSystemFids* CreateFolder();
    // A new CSystemFidFile.
    virtual CSystemFidFile* CreateFidFile();

    // A file fid of kind 1.
    CSystemFid* NewFileFid();
    // A file fid of kind 5 (a disk file named by a resource number).
    CSystemFid* NewFileFidKind5();
    // A new memory fid (class CSystemFidMemory, created by class id) of kind 8;
    // null while that class is not registered.
    CSystemFid* NewMemoryFid();
    // A file fid of that kind when bit 0 is set, else a memory fid.
    CSystemFid* NewFid(u16 kind);
};

// The factory that exists, or null.
CSystemFidFactory* SystemFidFactory_GetCurrent();

// Through the current factory, or directly when there is none.
CSystemFids* SystemFidFactory_CreateFolder(CSystemFidFactory* factory);
CSystemFid* SystemFidFactory_NewFileFid(CSystemFidFactory* factory);
