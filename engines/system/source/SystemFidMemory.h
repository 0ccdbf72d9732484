#pragma once
// CSystemFidMemory: the fid whose content is a block of memory (a
// CClassicBufferMemory) instead of a file. Object files are written into and
// read from memory through one, for in-process copies and comparisons; the
// System engine keeps them in its ":temp:\MemoryTemp\" folder.
//
// MemoryKey identifies the content: two memory fids of one folder are the same
// file when their keys are equal. The fid reaches its bytes through LoaderMem
// once a buffer is attached (AttachBuffer); the buffer is not owned by the fid
// and must outlive it or be detached first.

#include "SystemFid.h"

class CClassicBufferMemory;

class CSystemFidMemory : public CSystemFid
{
    MW_DECLARE_CLASS(CSystemFidMemory, CSystemFid)
public:
    // Kind 8 (memory file), no buffer, no key.
    CSystemFidMemory();
    ~CSystemFidMemory() override;

    // Virtual operations of CSystemFid.
    // Another memory fid with the same key, and the base test.
    bool IsSameAs(const CSystemFid* other) const override;
    // The base copy, then the key (of a memory fid).
    void CopyFrom(CSystemFid* other) override;

    // The buffer becomes the content (LoaderMem) and the key; null gives the fid
    // the default loader back and clears the key.
    void AttachBuffer(CClassicBufferMemory* buffer);
    // The attached buffer, or null.
    CClassicBufferMemory* GetBuffer() const;

    // Fields after those of CSystemFid.
    const void* MemoryKey = nullptr; // not owned
};
