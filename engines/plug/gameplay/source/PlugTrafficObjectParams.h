#pragma once
// CPlugTrafficObjectParams: how an item behaves in the game's traffic: its
// speeds, the kind of path it follows and the model of its motion.

#include "GmIso4.h"
#include "MwNod.h"

constexpr u32 PlugClassId_TrafficObjectParams = 0x090D1000u;

// The values older chunks leave to the reader; a fresh nod starts with them too,
// so that two saves of it are the same bytes.
constexpr f32 PlugTraffic_DefaultAcceleration = 15.0f;
constexpr f32 PlugTraffic_DefaultDecceleration = 30.0f;

class CPlugTrafficObjectParams : public CMwNod
{
    MW_DECLARE_CLASS(CPlugTrafficObjectParams, CMwNod)
public:
    CPlugTrafficObjectParams();
    ~CPlugTrafficObjectParams() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    f32 DefaultSpeed = 1.0f;
    f32 DefaultAcceleration = PlugTraffic_DefaultAcceleration;
    f32 DefaultDecceleration = PlugTraffic_DefaultDecceleration;
    u32 TrafficPathType = 0;
    u32 TrafficModel = 0;
    GmIso4 BaseOffset;
    u32 PointDelay = 0;

private:
    void ArchiveCurrent(CClassicArchive* archive, u32 version);
};
