#pragma once
// The loader a container puts on the fids of its entries, as the tests need it:
// their content lies in the container's own disk file (Pack, null unless the
// test sets it), every entry exists, and nothing is ever opened.

#include "SystemFidLoader.h"

class CTestContainerLoader : public CSystemFidLoader
{
public:
    CClassicBuffer* Open(CSystemFid*, u32, u32) override { return nullptr; }
    void Close(CSystemFid*, CClassicBuffer*) override {}
    bool Exists(CSystemFid*) override { return true; }
    void UnbindFid(CSystemFid*, CSystemFidLoader*) override {}
    void BindFid(CSystemFid*, CSystemFidLoader*) override {}
    void RefreshName(CSystemFid*) override {}
    CSystemFidFile* AsFidFile(CSystemFid*) override { return Pack; }
    void* GetContainer() override { return this; }

    CSystemFidFile* Pack = nullptr; // not owned
};
