#pragma once
// CPlugParticleGpuSpawn: where and how GPU particles are spawned, one spawn
// block. Every particle emitter sub-model owns one.

#include "MwNod.h"
#include "PlugParticleGpuBlocks.h"

constexpr u32 PlugClassId_ParticleGpuSpawn = 0x090C5000u;

class CPlugParticleGpuSpawn : public CMwNod
{
    MW_DECLARE_CLASS(CPlugParticleGpuSpawn, CMwNod)
public:
    CPlugParticleGpuSpawn();
    ~CPlugParticleGpuSpawn() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    SPlugParticleGpuSpawnBlock Spawn;
};
