#pragma once
// CPlugParticleEmitterModel: a complete particle effect: an ordered list of
// particle emitter sub-models, an optional vortex emitter and a few global
// settings. Item descriptions name effects by file ("ParticleModel.Hvk").
//
// Files written before the class moved carry the ids under 0x0805B000; the
// chunk loop reads them as the current ids.

#include "FastBuffer.h"
#include "GmBox.h"
#include "MwId.h"
#include "MwNod.h"

class CMwNodRef;

constexpr u32 PlugClassId_ParticleEmitterModel = 0x090B3000u;

// The vortex emitter's settings.
struct SPlugParticleVortexEmitter
{
    f32 Radius = 0.5f;
    u32 VortexCountPerCircle = 8;
    f32 Strength = 4.0f;
    u32 LifeTime = 10000;
    f32 Coef = 1.0f;
    f32 Randomness = 0.2f;
    u32 IsRelativeToEmitter = 0;
    u32 EmitPeriod = 500;
};

class CPlugParticleEmitterModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugParticleEmitterModel, CMwNod)
public:
    CPlugParticleEmitterModel();
    ~CPlugParticleEmitterModel() override;

    CMwId* GetIdPtr() override { return &Id; }
    // The solo rule on a sub-model's IsSolo, then the set as for any member.
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Solo editing: with solo, only sub-model index is active and solo; without,
    // every sub-model is active and none solo. Null sub-models are skipped.
    void ApplySolo(u32 index, bool solo);

    // Fields after those of CMwNod, in order.
    u32 IsSplashMode = 0;
    CFastBuffer<CMwNod*> ParticleEmitterSubModels; // counted CPlugParticleEmitterSubModel
    // Plain values whose meaning is not this program's: stored and copied.
    CFastBuffer<u32> ParticleEmitterSubModelsInLibrary;
    f32 ShadowMapTexelSize = 0.0f;
    u32 EnableVortexEmitter = 0;
    SPlugParticleVortexEmitter Vortex;
    CMwId Id;

    // The union of the GPU spawn shapes' boxes over the sub-models, in order;
    // the empty box without any. Null sub-models and spawn nods are skipped.
    static void GetGpuSpawnBox(const CPlugParticleEmitterModel* model, GmBox* out);

private:
    void ArchiveSubModels(CClassicArchive* archive);
    void ArchiveSettings(CClassicArchive* archive);
    void ArchiveVortex(CClassicArchive* archive);
};

// The vortex settings every new model starts with, filled once.
const SPlugParticleVortexEmitter& PlugParticleEmitterModel_GetVortexDefaults();

// ref holds a copy of its nod made through a memory archive (add-ref of the
// copy, release of the nod it held). False, ref unchanged, when no copy could
// be made.
bool CMwNodRef_ReplaceByClone(CMwNodRef& ref);
// A copy of the referenced model whose sub-models each get GPU spawn and model
// nods of their own (sub-models of the original may share them). False when
// the model could not be copied; sub-models or GPU nods that could not be
// copied keep the nods the copy shares.
bool ParticleEmitterModel_CloneWithGpu(CMwNodRef& ref);
