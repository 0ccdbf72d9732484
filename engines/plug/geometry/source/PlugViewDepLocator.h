#pragma once
// CPlugViewDepLocator: a record of the height band a view-dependent object
// keeps to; it only carries its values.

#include "MwNod.h"

class CPlugViewDepLocator : public CMwNod
{
    MW_DECLARE_CLASS(CPlugViewDepLocator, CMwNod)
public:
    CPlugViewDepLocator();
    ~CPlugViewDepLocator() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    f32 MinY = 0.f;
    f32 MaxY = 0.f;
    u32 UseWaterY = 0;
};
