#pragma once
// LoaderFile: the default loader of every fid, for files of their own on disk
// (CSystemFidFile). Open makes a buffered disk file (CClassicBufferFile) on the
// fid's full name; Close closes and deletes it.

#include "SystemFidLoader.h"

class CSystemFidLoaderFile : public CSystemFidLoader
{
public:
    constexpr CSystemFidLoaderFile() = default;

    // Null for a fid that is not a disk file or whose file cannot be opened.
    // Mode 2 marks the fid opened for writing and writes through a temporary
    // file that replaces the target when the stream is closed.
    CClassicBuffer* Open(CSystemFid* fid, u32 mode, u32 option) override;
    void Close(CSystemFid* fid, CClassicBuffer* buffer) override;
    // The disk test of the disk files (false without kind bit 0).
    bool Exists(CSystemFid* fid) override;
    void UnbindFid(CSystemFid* fid, CSystemFidLoader* newLoader) override;
    void BindFid(CSystemFid* fid, CSystemFidLoader* previous) override;
    // CSystemFidFile::RefreshFromDisk on the full name.
    void RefreshName(CSystemFid* fid) override;
    // The fid itself when it is a disk file.
    CSystemFidFile* AsFidFile(CSystemFid* fid) override;
    void* GetContainer() override;
};

extern CSystemFidLoaderFile LoaderFile;

// Whether CClassicBufferFile::Close answered true for the last stream that
// Close handed back (a failed write or temporary-file move answers false).
bool SystemFidLoaderFile_GetLastCloseResult();
