#pragma once
// CPlugTrafficShapedTrajectory: a trajectory of points, each opening with its
// distance along the way. Nothing of it is stored.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_TrafficShapedTrajectory = 0x090DD000u;

struct SPlugTrajectoryPoint
{
    f32 Distance;
    u32 Words[7];
};

class CPlugTrafficShapedTrajectory : public CMwNod
{
    MW_DECLARE_CLASS(CPlugTrafficShapedTrajectory, CMwNod)
public:
    CPlugTrafficShapedTrajectory();
    ~CPlugTrafficShapedTrajectory() override;

    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;

    // The distance to the last point; a closed trajectory goes on back to the
    // first by as much as its last step.
    f32 GetLength() const;

    u32 Closed = 0;
    CFastBuffer<SPlugTrajectoryPoint> Points;
};
