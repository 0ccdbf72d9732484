#pragma once
// CPlugShieldEmitterModel: the settings of a shield emitter. Only ShieldRef is
// stored; every other field keeps the constructor's values, and ShieldAngle is
// derived from the two lengths when the nod is made.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_ShieldEmitterModel = 0x090CC000u;

class CPlugShieldEmitterModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugShieldEmitterModel, CMwNod)
public:
    CPlugShieldEmitterModel();
    ~CPlugShieldEmitterModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CMwNod* ShieldRef = nullptr; // counted
    f32 ShieldLengthA = 2.0f;
    f32 ShieldLengthB = 1.0f;
    f32 ShieldAngle = 0.0f; // radians
    u32 ShieldNat0 = 4;
    u32 ShieldNat1 = 4;
    f32 ShieldReal2 = 10.0f;
    u32 ShieldNat2 = 0;
    u32 ShieldNat3 = 1000;
    CFastBuffer<u32> ShieldList; // never filled by this program
};
