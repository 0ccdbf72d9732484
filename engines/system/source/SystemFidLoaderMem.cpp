/*
 * Serves a fid's content from the memory buffer whose pointer sits in LoaderData. Open hands out
 * that same buffer rather than a new stream, so two opens of one fid share a single position, and
 * opening for write empties what a reader still holds. Close only rewinds, which keeps written
 * content for the next read.
 */
#include "SystemFidLoaderMem.h"

#include "ClassicBufferMemory.h"
#include "ClassicProfiler.h"
#include "SystemFidFile.h"

constinit CSystemFidLoaderMem LoaderMem;

CClassicBufferMemory* SystemFidLoaderMem_GetBuffer(const CSystemFid* fid)
{
    // LoaderData belongs to the fid's current loader, so the cast is valid only while that is
    // LoaderMem.
    if (!fid || fid->Loader != &LoaderMem)
        return nullptr;
    return reinterpret_cast<CClassicBufferMemory*>(fid->LoaderData);
}

CClassicBuffer* CSystemFidLoaderMem::Open(CSystemFid* fid, u32 mode, u32)
{
    CClassicProfilerScope scope("LoaderMem::Open");
    CClassicBufferMemory* buffer = SystemFidLoaderMem_GetBuffer(fid);
    if (!buffer)
        return nullptr;
    if (mode == SystemFidOpen_Write)
    {
        fid->Flags |= SystemFidFlag_OpenedForWrite;
        buffer->Reset();
    }
    else
        buffer->Rewind();
    return buffer;
}

void CSystemFidLoaderMem::Close(CSystemFid*, CClassicBuffer* buffer)
{
    if (buffer && buffer->IsMemory)
        static_cast<CClassicBufferMemory*>(buffer)->Rewind();
}

bool CSystemFidLoaderMem::Exists(CSystemFid* fid)
{
    return fid && fid->IsDiskFile() && SystemFidLoaderMem_GetBuffer(fid);
}

void CSystemFidLoaderMem::UnbindFid(CSystemFid*, CSystemFidLoader*)
{
}

void CSystemFidLoaderMem::BindFid(CSystemFid*, CSystemFidLoader*)
{
}

void CSystemFidLoaderMem::RefreshName(CSystemFid* fid)
{
    if (!fid)
        return;
    CClassicBufferMemory* buffer = SystemFidLoaderMem_GetBuffer(fid);
    // ByteSize exists only in CSystemFidFile; fids of other classes just get their flags cleared.
    if (buffer && fid->IsA(SystemClassId_FidFile))
        static_cast<CSystemFidFile*>(fid)->ByteSize = buffer->Size;
    fid->SetReadOnly(false);
    fid->Flags &= ~SystemFidFlag_PendingMask;
}

CSystemFidFile* CSystemFidLoaderMem::AsFidFile(CSystemFid*)
{
    return nullptr;
}

void* CSystemFidLoaderMem::GetContainer()
{
    return nullptr;
}
