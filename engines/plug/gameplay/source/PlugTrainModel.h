#pragma once
// CPlugTrainModel: a train, its motion values and the list of its wagon
// models. STrainMotion is shared with the wagon model.

#include "FastBuffer.h"
#include "MwNod.h"

class CClassicArchive;

constexpr u32 PlugClassId_TrainModel = 0x0911B000u;

struct STrainMotion
{
    // Releases the curve.
    ~STrainMotion();

    // The three reals, in file order.
    void ArchiveReals(CClassicArchive* archive);

    f32 Speed = 15.0f;
    f32 Value2 = 1.0f;
    f32 Value3 = 1.0f;
    CMwNod* AccelCurve = nullptr; // counted CFuncKeysReal
};

class CPlugTrainModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugTrainModel, CMwNod)
public:
    CPlugTrainModel();
    // Releases the wagons and the curve.
    ~CPlugTrainModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    STrainMotion Motion;
    CFastBuffer<CMwNod*> Wagons; // counted CPlugTrainWagonModel
};
