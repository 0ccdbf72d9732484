#pragma once
// LoaderMem: the loader of memory files. The fid's LoaderData is the
// CClassicBufferMemory* that holds the content (owned by whoever attached it,
// the memory fid).

#include "SystemFidLoader.h"

class CClassicBufferMemory;

class CSystemFidLoaderMem : public CSystemFidLoader
{
public:
    constexpr CSystemFidLoaderMem() = default;

    // The memory buffer, rewound; mode 2 marks the fid opened for writing and
    // empties the buffer. Null without a buffer.
    CClassicBuffer* Open(CSystemFid* fid, u32 mode, u32 option) override;
    // Rewinds the buffer.
    void Close(CSystemFid* fid, CClassicBuffer* buffer) override;
    // Kind bit 0 set and a buffer present.
    bool Exists(CSystemFid* fid) override;
    void UnbindFid(CSystemFid* fid, CSystemFidLoader* newLoader) override;
    void BindFid(CSystemFid* fid, CSystemFidLoader* previous) override;
    // The buffer's size becomes the fid's byte size; read-only and pending
    // bits clear.
    void RefreshName(CSystemFid* fid) override;
    // Null.
    CSystemFidFile* AsFidFile(CSystemFid* fid) override;
    void* GetContainer() override;
};

extern CSystemFidLoaderMem LoaderMem;

// The memory buffer of a fid with LoaderMem, or null.
CClassicBufferMemory* SystemFidLoaderMem_GetBuffer(const CSystemFid* fid);
