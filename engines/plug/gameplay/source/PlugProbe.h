#pragma once
// CPlugProbe: a light probe's vector and six values, stored as they stand.

#include "Plug.h"

constexpr u32 PlugClassId_Probe = 0x09106000u;

class CPlugProbe : public CPlug
{
    MW_DECLARE_CLASS(CPlugProbe, CPlug)
public:
    CPlugProbe();
    ~CPlugProbe() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    f32 Vector[3] = {0.0f, 0.0f, 0.0f};
    f32 ProbeValues[6] = {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
    u32 RuntimeWord = 0; // not stored
};
