#pragma once
// LoaderFile: the default loader of every fid, for files of their own on disk
// (CSystemFidFile). Open makes a buffered disk file (CClassicBufferFile) on the
// fid's full name; Close closes and deletes it.

#include "SystemFidLoader.h"

class CSystemFidLoaderFile : public CSystemFidLoader
{
public:
    constexpr CSystemFidLoaderFile() = default;

    // Open: null for a fid that is not a disk file or whose file cannot be
    // opened. Mode 2 marks the fid opened for writing and writes through a
    // temporary file that replaces the target when the stream is closed.
    // Exists: the disk test of the disk files (false without kind bit 0).
    // RefreshName: CSystemFidFile::RefreshFromDisk on the full name.
    // AsFidFile: the fid itself when it is a disk file.
    SYSTEM_FID_LOADER_OPERATIONS
};

extern CSystemFidLoaderFile LoaderFile;

// Whether CClassicBufferFile::Close answered true for the last stream that
// Close handed back (a failed write or temporary-file move answers false).
bool SystemFidLoaderFile_GetLastCloseResult();
// Why the last stream of this loader failed: the file layer's code
// (WinLastError_Get) taken when its Open or its Close failed, before anything
// else could change it; WinError_Success when it was opened and, once closed,
// closed well. A report line gives it as the write's reason.
u32 SystemFidLoaderFile_GetLastFailure();
