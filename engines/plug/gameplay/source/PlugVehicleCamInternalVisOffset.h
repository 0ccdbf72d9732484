/*
 * Holds three vectors that start from the defaults given here and are replaced when the chunk is
 * loaded; the first two start equal, the third at zero.
 */
#pragma once
// CPlugVehicleCamInternalVisOffset: offsets of the in-car view (not a camera).

#include "GmVec.h"
#include "MwNod.h"

class CPlugVehicleCamInternalVisOffset : public CMwNod
{
    MW_DECLARE_CLASS(CPlugVehicleCamInternalVisOffset, CMwNod)
public:
    CPlugVehicleCamInternalVisOffset();
    ~CPlugVehicleCamInternalVisOffset() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    GmVec3 OffsetVec1 = {0.0f, 1.5f, 0.7f};
    GmVec3 OffsetVec2 = {0.0f, 1.5f, 0.7f};
    GmVec3 OffsetVec3 = {0, 0, 0};
};
