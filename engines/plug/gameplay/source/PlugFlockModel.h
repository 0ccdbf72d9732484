#pragma once
// CPlugFlockModel: a flock of birds or other animals: its behaviour values,
// the model and animation files it shows, and its sounds. Nothing here
// simulates it. Every field is a member; the two files are set through the
// class's own rules (a solid's file for the model, an animation file for the
// animation).

#include "MwNod.h"

class CSystemFid;

constexpr u32 PlugClassId_FlockModel = 0x090E5000u;

class CPlugFlockModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugFlockModel, CMwNod)
public:
    CPlugFlockModel();
    // Releases the sounds.
    ~CPlugFlockModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void SetDefaultContent() override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                              CFastBuffer<SFileDependency>* dependencies) override;

    // "BirdModelFid": the file of a solid; anything else clears it.
    void SetBirdModel(CMwNod* nod);
    // "AnimFile": the file of nod when it holds an animation; left as it was
    // for a file of another class; cleared when nod has no file.
    void SetAnimFile(CMwNod* nod);

    // Fields in order. Those the constructor leaves to SetDefaultContent
    // start at 0, so that two saves of a fresh nod are the same bytes.
    u32 FlockType = 0;
    u32 DefSpawnCount = 1;
    f32 Range = 0.0f;
    f32 CosViewAngle = 0.0f;
    f32 MinSpeed = 0.0f;
    f32 MaxSpeed = 0.0f;
    u32 UpdateFrequency = 0;
    f32 Variance = 0.0f;
    f32 Volatility = 0.0f;
    f32 vAvoidance = 0.0f;
    f32 kAvoidance = 0.0f;
    f32 vGrouping = 0.0f;
    f32 kGrouping = 0.0f;
    f32 vMatching = 0.0f;
    f32 kMatching = 0.0f;
    f32 vGroundAvoid = 0.0f;
    f32 kGroundAvoid = 0.0f;
    u32 StandingDuration = 0;
    u32 AnimPeriod = 0;
    CSystemFid* BirdModelFid = nullptr; // not counted
    CSystemFid* AnimFile = nullptr;     // not counted
    u32 Anim[6] = {0, 1, 2, 3, 4, 17};  // the "Anim_" values in member order
    CMwNod* SoundLoop = nullptr;         // counted sound
    CMwNod* SoundEventTakeOff = nullptr; // counted sound

private:
    void ArchiveBehaviour(CClassicArchive* archive, u32 version);
};
