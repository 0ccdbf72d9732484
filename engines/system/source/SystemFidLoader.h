#pragma once
// CSystemFidLoader: the exchangeable object through which a file identifier's
// bytes are reached. A fid holds one loader and one pointer-sized value that
// belongs to that loader (CSystemFid::LoaderData); containers push their own
// loader over a fid's current one when they install their entries and pop it
// when they uninstall them (CSystemFid::PushLoader / PopLoader).
//
// Three loaders are process-wide objects without state, one per kind of
// content:
//   LoaderFile   disk files (the default of every fid), SystemFidLoaderFile.h
//   LoaderAlias  a fid that stands for another one, SystemFidLoaderAlias.h
//   LoaderMem    memory files (LoaderData is the CClassicBufferMemory*),
//                SystemFidLoaderMem.h
// Container loaders (zip and pack entries) belong to the container classes.
//
// A loader never owns the fid; a buffer returned by Open belongs to the loader
// until it is handed back to Close.

#include "ClassicTypes.h"

class CClassicBuffer;
class CSystemFid;
class CSystemFidFile;

// Open modes.
constexpr u32 SystemFidOpen_Read = 1;
constexpr u32 SystemFidOpen_Write = 2;

class CSystemFidLoader
{
public:
    constexpr CSystemFidLoader() = default;
    virtual ~CSystemFidLoader() = default;

    CSystemFidLoader(const CSystemFidLoader&) = delete;
    CSystemFidLoader& operator=(const CSystemFidLoader&) = delete;

    // Operations, in slot order.
    // A stream over the fid's content (mode SystemFidOpen_Read or _Write), or
    // null when the content cannot be opened. option: loader-specific, 0 by
    // default.
    virtual CClassicBuffer* Open(CSystemFid* fid, u32 mode, u32 option) = 0;
    // Hands back a stream of Open.
    virtual void Close(CSystemFid* fid, CClassicBuffer* buffer) = 0;
    virtual bool Exists(CSystemFid* fid) = 0;
    // Another loader (newLoader) is being pushed over this one on fid.
    virtual void UnbindFid(CSystemFid* fid, CSystemFidLoader* newLoader) = 0;
    // This loader becomes fid's loader again; previous is the one popped.
    virtual void BindFid(CSystemFid* fid, CSystemFidLoader* previous) = 0;
    // Brings the fid's cached name, size and read-only state up to date.
    virtual void RefreshName(CSystemFid* fid) = 0;
    // The disk file that holds the fid's content, or null.
    virtual CSystemFidFile* AsFidFile(CSystemFid* fid) = 0;
    // The container object behind the loader; null for the three static loaders.
    virtual void* GetContainer() = 0;
};

// The declarations of every operation, for the loaders that override them all
// (each loader's header says what its operations do).
#define SYSTEM_FID_LOADER_OPERATIONS                                        \
    CClassicBuffer* Open(CSystemFid* fid, u32 mode, u32 option) override;  \
    void Close(CSystemFid* fid, CClassicBuffer* buffer) override;          \
    bool Exists(CSystemFid* fid) override;                                 \
    void UnbindFid(CSystemFid* fid, CSystemFidLoader* newLoader) override; \
    void BindFid(CSystemFid* fid, CSystemFidLoader* previous) override;    \
    void RefreshName(CSystemFid* fid) override;                            \
    CSystemFidFile* AsFidFile(CSystemFid* fid) override;                   \
    void* GetContainer() override;
