#pragma once
// CPlugAnimLocSimple: a steady animation of a location, for spinning or
// bobbing items: a turn about one axis with its period, and an up-and-down
// translation with its period and amplitude. The nod only carries the values;
// the game plays them.

#include "MwNod.h"

constexpr u32 PlugClassId_AnimLocSimple = 0x090F8000u;

class CPlugAnimLocSimple : public CMwNod
{
    MW_DECLARE_CLASS(CPlugAnimLocSimple, CMwNod)

public:
    CPlugAnimLocSimple();
    ~CPlugAnimLocSimple() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // The chunk's body after its version: the inner layout version, then the
    // values. Old item files store such records without a chunk around them.
    void ArchiveValues(CClassicArchive* archive);

    // Periods in milliseconds.
    u32 RotPeriod = 1000;
    u32 RotPeriodMax = 0;
    u32 TransPeriod = 0;
    u32 TransPeriodMax = 0;
    f32 TransY = 0.f;
    u32 Axis = 1;
};
