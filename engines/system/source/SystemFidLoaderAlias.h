#pragma once
// LoaderAlias: the loader of a fid that stands for another one under a second
// name (CSystemFid::AliasTarget). Every operation goes to the target's loader
// with the target as fid.

#include "SystemFidLoader.h"

class CSystemFidLoaderAlias : public CSystemFidLoader
{
public:
    constexpr CSystemFidLoaderAlias() = default;

    // Open: null for a fid without a target or that is its own target; mode 2
    // also marks the alias opened for writing.
    // RefreshName: the alias's size and read-only state are read from the
    // target's file (its full name).
    SYSTEM_FID_LOADER_OPERATIONS
};

extern CSystemFidLoaderAlias LoaderAlias;
