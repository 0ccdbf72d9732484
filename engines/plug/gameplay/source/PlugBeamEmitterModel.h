#pragma once
// CPlugBeamEmitterModel: a beam as a list of sub-models (layers). Files of the
// older single beam class read as a model of one sub-model.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_BeamEmitterModel = 0x090B4000u;

class CPlugBeamEmitterModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugBeamEmitterModel, CMwNod)
public:
    CPlugBeamEmitterModel();
    ~CPlugBeamEmitterModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Changes to SubModels through a member path set SubModelsChanged.
    u32 SetParam(CMwParamPath* path, const void* value) override;
    u32 AddParamItem(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;
    // MaxSubModelDuration from the sub-models.
    void OnArchiveLoaded() override;

    // The largest Duration of the sub-models (0 without any).
    u32 ComputeMaxSubModelDuration() const;

    CFastBuffer<CMwNod*> SubModels; // counted CPlugBeamEmitterSubModel
    u32 MaxSubModelDuration = 0;
    u32 SubModelsChanged = 0;

private:
    enum class ESubModelsChange
    {
        Set,
        Add,
        Remove,
    };
    u32 ChangeSubModels(CMwParamPath* path, const void* value, ESubModelsChange change);
};
