#pragma once
// CPlugTrainWagonModel: one wagon of a train: its mesh and collision shape,
// its sounds, its motion, its length, and the names of the parts of its mesh
// that the game moves (two bogies of three wheels, a plain bogie, the couplers
// and hooks at both ends). The part names are not stored: every wagon model
// has them from its constructor.

#include "MwId.h"
#include "MwNod.h"
#include "PlugTrainModel.h"

constexpr u32 PlugClassId_TrainWagonModel = 0x0911C000u;
constexpr u32 PlugTrain_BogieSlots = 5;
constexpr u32 PlugTrain_WheelSlots = 5;

struct STrainBogie
{
    CMwId Name;
    CMwId Wheels[PlugTrain_WheelSlots];
    u32 WheelCount = 0;
};

// The embedded dynamic-point record, built with its own defaults; nothing here
// reads it.
struct STrainPointRecord
{
    f32 Mass = 1.0f;
    f32 Friction = 0.3f;
    f32 MaxDistance = 10000.0f;
};

class CPlugTrainWagonModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugTrainWagonModel, CMwNod)
public:
    // Names the parts.
    CPlugTrainWagonModel();
    // Releases the sounds, the mesh, the shape and the curve.
    ~CPlugTrainWagonModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 IsLoco = 0;
    STrainMotion Motion;
    CMwNod* Shape = nullptr; // counted CPlugSurface
    CMwNod* Mesh = nullptr;  // counted CPlugSolid2Model
    u32 GenLengthFromShape = 1;
    f32 WagonLength = 0.0f;
    f32 WagonColOffset = 0.0f;
    STrainBogie Bogies[PlugTrain_BogieSlots];
    u32 BogieCount = 0;
    CMwId CouplerAV;
    CMwId HookAV;
    CMwId CouplerAR;
    CMwId HookAR;
    STrainPointRecord PointRecord;
    CMwNod* Engine = nullptr;      // counted sound
    CMwNod* Brake = nullptr;       // counted sound
    CMwNod* RailContact = nullptr; // counted sound
    CMwNod* Collision = nullptr;   // counted sound

private:
    void NameParts();
};
