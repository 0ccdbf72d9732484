/*
 * Makes the folder and fid objects of the tree, with two virtual creators as the point where a
 * derived factory can put in other classes. The file fid calls meet in NewFid, which reads bit 0
 * of the kind to choose a disk or a memory fid, then stamps the kind on it. The free functions at
 * the end try the given factory, then the current one, then plain construction.
 */
#include "SystemFidFactory.h"

#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFidsFolder.h"

namespace
{

CSystemFidFactory* CurrentFactory = nullptr;

// The pending mask of fids once a factory exists: size and read-only state.
constexpr u32 FactoryPendingMask = 3;

} // namespace

CSystemFidFactory::CSystemFidFactory()
{
    SystemFid_SetPendingMask(FactoryPendingMask);
    CurrentFactory = this;
}

CSystemFidFactory::~CSystemFidFactory()
{
    // A later factory may have taken the slot, and it must stay current when an older one goes.
    if (CurrentFactory == this)
        CurrentFactory = nullptr;
}

CSystemFids* CSystemFidFactory::CreateFolder()
{
    return new CSystemFidsFolder();
}

CSystemFidFile* CSystemFidFactory::CreateFidFile()
{
    return new CSystemFidFile();
}

CSystemFid* CSystemFidFactory::NewFileFid()
{
    return NewFid(SystemFidKind_File);
}

CSystemFid* CSystemFidFactory::NewFileFidKind5()
{
    return NewFid(SystemFidKind_File | SystemFidKind_Resource);
}

CSystemFid* CSystemFidFactory::NewMemoryFid()
{
    CMwNod* nod = CMwNod_CreateByClassId(SystemClassId_FidMemory);
    if (!nod)
        return nullptr;
    // The cast below is valid only for a CSystemFid, so a nod of another class is deleted here.
    if (!nod->IsA(SystemClassId_Fid))
    {
        nod->Delete(1);
        return nullptr;
    }
    CSystemFid* fid = static_cast<CSystemFid*>(nod);
    fid->Kind = SystemFidKind_Memory;
    return fid;
}

CSystemFid* CSystemFidFactory::NewFid(u16 kind)
{
    if (!(kind & SystemFidKind_File))
        return NewMemoryFid();
    CSystemFid* fid = CreateFidFile();
    if (fid)
        fid->Kind = kind;
    return fid;
}

CSystemFidFactory* SystemFidFactory_GetCurrent()
{
    return CurrentFactory;
}

CSystemFids* SystemFidFactory_CreateFolder(CSystemFidFactory* factory)
{
    if (!factory)
        factory = CurrentFactory;
    return factory ? factory->CreateFolder() : new CSystemFidsFolder();
}

CSystemFid* SystemFidFactory_NewFileFid(CSystemFidFactory* factory)
{
    if (!factory)
        factory = CurrentFactory;
    if (factory)
        return factory->NewFileFid();
    CSystemFid* fid = new CSystemFidFile();
    fid->Kind = SystemFidKind_File;
    return fid;
}
