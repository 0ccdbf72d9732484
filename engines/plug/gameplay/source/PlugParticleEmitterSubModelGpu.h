#pragma once
// CPlugParticleEmitterSubModelGpu: the older single class that held both GPU
// blocks. Only read: a particle emitter sub-model that meets one in an old
// file copies its blocks into its own spawn and model nods.

#include "MwNod.h"
#include "PlugParticleGpuBlocks.h"

constexpr u32 PlugClassId_ParticleEmitterSubModelGpu = 0x090C4000u;

class CPlugParticleEmitterSubModelGpu : public CMwNod
{
    MW_DECLARE_CLASS(CPlugParticleEmitterSubModelGpu, CMwNod)
public:
    CPlugParticleEmitterSubModelGpu();
    ~CPlugParticleEmitterSubModelGpu() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    SPlugParticleGpuModelBlock Model;
    SPlugParticleGpuSpawnBlock Spawn;

private:
    void ArchiveLook(CClassicArchive* archive);
};
