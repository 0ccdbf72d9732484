#pragma once
// CPlugParticleGpuModel: how GPU particles move and look, one model block with
// its texture. Every particle emitter sub-model owns one.

#include "MwNod.h"
#include "PlugParticleGpuBlocks.h"

constexpr u32 PlugClassId_ParticleGpuModel = 0x090C6000u;

class CPlugParticleGpuModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugParticleGpuModel, CMwNod)
public:
    CPlugParticleGpuModel();
    ~CPlugParticleGpuModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Older files may hold ratios beyond their bound.
    void OnArchiveLoaded() override;

    SPlugParticleGpuModelBlock Model;

private:
    void ArchiveMotion(CClassicArchive* archive);
    void ArchiveLook(CClassicArchive* archive);
    void ArchiveTexture(CClassicArchive* archive, u32 version);
};

// The texture a stored name gives: the text from its last '?' on is dropped;
// an unsafe name (a ".." part, a leading separator, a root or a drive) is
// refused with one log line. Null without a texture (also while the no-visual
// flag is set).
CMwNod* PlugParticleGpu_LoadTextureByName(const CFastStringInt& storedName);
