#pragma once
// LoaderAlias: the loader of a fid that stands for another one under a second
// name (CSystemFid::AliasTarget). Every operation goes to the target's loader
// with the target as fid.

#include "SystemFidLoader.h"

class CSystemFidLoaderAlias : public CSystemFidLoader
{
public:
    constexpr CSystemFidLoaderAlias() = default;

    // Null for a fid without a target or that is its own target. Mode 2 also
    // marks the alias opened for writing.
    CClassicBuffer* Open(CSystemFid* fid, u32 mode, u32 option) override;
    void Close(CSystemFid* fid, CClassicBuffer* buffer) override;
    bool Exists(CSystemFid* fid) override;
    void UnbindFid(CSystemFid* fid, CSystemFidLoader* newLoader) override;
    void BindFid(CSystemFid* fid, CSystemFidLoader* previous) override;
    // The alias's size and read-only state are read from the target's file
    // (its full name).
    void RefreshName(CSystemFid* fid) override;
    CSystemFidFile* AsFidFile(CSystemFid* fid) override;
    void* GetContainer() override;
};

extern CSystemFidLoaderAlias LoaderAlias;
