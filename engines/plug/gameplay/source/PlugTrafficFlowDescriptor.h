#pragma once
// CPlugTrafficFlowDescriptor: how traffic flows along a spline: its seed,
// offset, spacing, speed, density and driving side.

#include "MwNod.h"

constexpr u32 PlugClassId_TrafficFlowDescriptor = 0x090DE000u;

class CPlugTrafficFlowDescriptor : public CMwNod
{
    MW_DECLARE_CLASS(CPlugTrafficFlowDescriptor, CMwNod)
public:
    CPlugTrafficFlowDescriptor();
    ~CPlugTrafficFlowDescriptor() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 InitialRandSeed = 42;
    f32 InitialOffset = 0.0f;
    f32 MinVehiclesSpacing = 2.0f;
    f32 Speed = 50.0f;
    f32 Density = 0.1f;
    u32 DrivingDirection = 1;
};
