#pragma once
// CPlugCamControlModel: the base of the vehicle cameras; it carries the
// camera's shake model. The cameras are plain data: no camera motion is
// computed in this program.

#include "GmIso4.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugCamShakeModel.h"

#include <initializer_list>

constexpr u32 PlugClassId_CamControlModel = 0x0910C000u;

// One tuning item of the cameras: a value and two times, stored in that order.
struct SPlugCamTuning
{
    f32 Value = 1.0f;
    u32 Nat1 = 1000;
    u32 Nat2 = 1000;
};

void PlugCam_DoTuning(CClassicArchive* archive, SPlugCamTuning& tuning);
// A counted CFuncKeysReal reference (a nod of another class fails the load).
void PlugCam_DoCurve(CClassicArchive* archive, CMwNod*& curve, u32 chunkId);
// A curve the camera owns, made with its keys (x, y pairs).
void PlugCam_SetNewCurve(CMwNod*& curve, std::initializer_list<f32> keys);

// The 41-word tuning block two cameras carry (never stored): words are reals
// unless the camera's defaults say otherwise.
struct SPlugCamTuningBlock
{
    u32 Words[41] = {};
    void SetReal(u32 index, f32 value);
    f32 GetReal(u32 index) const;
};

class CPlugCamControlModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugCamControlModel, CMwNod)
    MW_MEMBER_TABLE_ACCESS(CPlugCamControlModel);
public:
    CPlugCamControlModel();
    ~CPlugCamControlModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CMwNod* Shake = nullptr; // counted CPlugCamShakeModel

protected:
    // The derived cameras but the head-mounted one start with a shake model of
    // that class's defaults.
    void CreateShake();
};
