#pragma once
// CPlugParticleGpuVortex: the settings of a GPU vortex. Never stored: a nod
// holds its defaults.

#include "MwNod.h"
#include "PlugParticleGpuBlocks.h"

constexpr u32 PlugClassId_ParticleGpuVortex = 0x090F3000u;
constexpr u32 PlugGpuVortex_WordCount = 32;

class CPlugParticleGpuVortex : public CMwNod
{
    MW_DECLARE_CLASS(CPlugParticleGpuVortex, CMwNod)
public:
    CPlugParticleGpuVortex();
    ~CPlugParticleGpuVortex() override;

    SPlugGpuWords<PlugGpuVortex_WordCount> Vortex;
};
