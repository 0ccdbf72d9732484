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

    // Open: the memory buffer, rewound; mode 2 marks the fid opened for writing
    // and empties the buffer. Null without a buffer.
    // Close: rewinds the buffer.
    // Exists: kind bit 0 set and a buffer present.
    // RefreshName: the buffer's size becomes the fid's byte size; read-only and
    // pending bits clear.
    // AsFidFile: null.
    SYSTEM_FID_LOADER_OPERATIONS
};

extern CSystemFidLoaderMem LoaderMem;

// The memory buffer of a fid with LoaderMem, or null.
CClassicBufferMemory* SystemFidLoaderMem_GetBuffer(const CSystemFid* fid);
