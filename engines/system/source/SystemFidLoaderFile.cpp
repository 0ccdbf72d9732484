/*
 * Reaches disk files through a new CClassicBufferFile per Open, which Close closes and deletes;
 * each opened buffer must therefore come back exactly once and not be used afterwards. AsDiskFile
 * screens the fid before its file is touched. The outcome of the latest stream is kept in two
 * variables shared by all fids, so a caller has to read them before another stream is opened or
 * closed.
 */
#include "SystemFidLoaderFile.h"

#include "ClassicBufferFile.h"
#include "ClassicProfiler.h"
#include "SystemFidFile.h"

#include "windows/WinFileSystem.h"

constinit CSystemFidLoaderFile LoaderFile;

namespace
{

// Open leaves this alone: while a new stream is open it still describes the previous Close.
bool LastCloseResult = true;
u32 LastFailure = WinError_Success;

// The file layer's code of a failure that set none is still a failure.
u32 FailureCode()
{
    const u32 code = WinLastError_Get();
    return code != WinError_Success ? code : WinError_Generic;
}

CSystemFidFile* AsDiskFile(CSystemFid* fid)
{
    // The class test is what makes the cast valid; the kind bit alone does not prove the type.
    return fid && fid->IsDiskFile() && fid->IsA(SystemClassId_FidFile) ? static_cast<CSystemFidFile*>(fid) : nullptr;
}

} // namespace

CClassicBuffer* CSystemFidLoaderFile::Open(CSystemFid* fid, u32 mode, u32)
{
    CClassicProfilerScope scope("LoaderFile::Open");
    // Cleared here so that an earlier stream's failure is not reported for this one; Close only
    // ever sets the code on failure.
    LastFailure = WinError_Success;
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
        // Read before the delete, since destroying the buffer may change the file layer's last
        // error.
        LastFailure = FailureCode();
        delete buffer;
        return nullptr;
    }
    return buffer;
}

void CSystemFidLoaderFile::Close(CSystemFid*, CClassicBuffer* buffer)
{
    if (!buffer)
        return;
    // Closed explicitly because a destructor cannot return a result, and a write's temporary file
    // replaces the target only at this point.
    LastCloseResult = buffer->Close();
    if (!LastCloseResult)
        LastFailure = FailureCode();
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

u32 SystemFidLoaderFile_GetLastFailure()
{
    return LastFailure;
}
