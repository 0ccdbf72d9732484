#include "SystemFidLoaderFile.h"

#include "ClassicBufferFile.h"
#include "ClassicProfiler.h"
#include "SystemFidFile.h"

constinit CSystemFidLoaderFile LoaderFile;

namespace
{

bool LastCloseResult = true;

CSystemFidFile* AsDiskFile(CSystemFid* fid)
{
    return fid && fid->IsDiskFile() && fid->IsA(SystemClassId_FidFile) ? static_cast<CSystemFidFile*>(fid) : nullptr;
}

} // namespace

CClassicBuffer* CSystemFidLoaderFile::Open(CSystemFid* fid, u32 mode, u32)
{
    CClassicProfilerScope scope("LoaderFile::Open");
    CSystemFidFile* file = AsDiskFile(fid);
    if (!file)
        return nullptr;
    CFastStringInt fullName;
    file->GetFullName(fullName, false, false);
    const bool writing = mode == SystemFidOpen_Write;
    if (writing)
        fid->Flags |= SystemFidFlag_OpenedForWrite;
    CClassicBufferFile* buffer = new CClassicBufferFile();
    // A write goes to a temporary file that replaces the target only once it is
    // complete, so that a failed save never leaves half a file.
    if (!buffer->Open(fullName.GetView(), writing ? ClassicBufferMode_Write : ClassicBufferMode_Read, writing,
                      writing))
    {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

void CSystemFidLoaderFile::Close(CSystemFid*, CClassicBuffer* buffer)
{
    if (!buffer)
        return;
    LastCloseResult = buffer->Close();
    delete buffer;
}

bool CSystemFidLoaderFile::Exists(CSystemFid* fid)
{
    CSystemFidFile* file = AsDiskFile(fid);
    return file && file->ExistsOnDisk();
}

void CSystemFidLoaderFile::UnbindFid(CSystemFid*, CSystemFidLoader*)
{
}

void CSystemFidLoaderFile::BindFid(CSystemFid*, CSystemFidLoader*)
{
}

void CSystemFidLoaderFile::RefreshName(CSystemFid* fid)
{
    CSystemFidFile* file = AsDiskFile(fid);
    if (!file)
        return;
    CFastStringInt fullName;
    file->GetFullName(fullName, false, false);
    file->RefreshFromDisk(fullName);
}

CSystemFidFile* CSystemFidLoaderFile::AsFidFile(CSystemFid* fid)
{
    return AsDiskFile(fid);
}

void* CSystemFidLoaderFile::GetContainer()
{
    return nullptr;
}

bool SystemFidLoaderFile_GetLastCloseResult()
{
    return LastCloseResult;
}
