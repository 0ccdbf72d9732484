#pragma once
// CPlugTrafficZoneSquares: a zone of grid squares in which traffic moves, with
// the speeds and angles of what moves in it (not stored: every zone starts
// from the defaults).

#include "FastString.h"
#include "PlugTrafficPathSquares.h"

constexpr u32 PlugClassId_TrafficZoneSquares = 0x090D2000u;

class CPlugTrafficZoneSquares : public CMwNod
{
    MW_DECLARE_CLASS(CPlugTrafficZoneSquares, CMwNod)
public:
    CPlugTrafficZoneSquares();
    ~CPlugTrafficZoneSquares() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;

    CMwId Id;
    CFastBuffer<SPlugTrafficSquare> Squares;
    u32 RuntimeBlock[12] = {};
    f32 Reals[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    u32 RuntimeWord = 0xFFFFFFFFu;
    f32 MinSpeedDistance = 5.0f;
    f32 MaxSpeedDistance = 65.0f;
    f32 MinSpeed = 30.0f;
    f32 MaxSpeed = 100.0f;
    f32 Acceleration = 0.01f;
    f32 CurrentSpeed = 0.0f;
    f32 CurrentYaw = 0.0f;
    f32 CurrentPitch = 0.0f;
    f32 PitchSpeed = 20.0f;
    f32 YawSpeed = 20.0f;

private:
    CFastString NameText;
};
