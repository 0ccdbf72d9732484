/*
 * Stores and loads the shake reference that the vehicle cameras share, and supplies helpers for
 * their tuning items, curves and raw word blocks. Derived cameras call CreateShake to start with a
 * default shake; loading chunk 0x0910C000 goes through the same counted field, and the destructor
 * releases it.
 */
#include "PlugCamControlModel.h"

#include "ClassicArchive.h"
#include "FuncKeysReal.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugCamShakeModel.h"
#include "PlugGameplayArchive.h"

#include <cstring>

void PlugCam_DoTuning(CClassicArchive* archive, SPlugCamTuning& tuning)
{
    archive->DoReal(&tuning.Value);
    archive->DoNat32(&tuning.Nat1);
    archive->DoNat32(&tuning.Nat2);
}

void PlugCam_DoCurve(CClassicArchive* archive, CMwNod*& curve, u32 chunkId)
{
    PlugGameplay_DoClassRef(archive, curve, CFuncKeysReal::ClassInfo.ClassId, chunkId);
}

void PlugCam_SetNewCurve(CMwNod*& curve, std::initializer_list<f32> keys)
{
    auto* made = new CFuncKeysReal();
    // Takes the keys two at a time, so a trailing x without its y is ignored: {0, 1, 5} adds the
    // key (0, 1) and stops.
    for (const f32* key = keys.begin(); key + 1 < keys.end(); key += 2)
        made->AddKeyValue(key[0], key[1]);
    MwNod_SetRef(curve, made);
}

void SPlugCamTuningBlock::SetReal(u32 index, f32 value)
{
    // Copies the bits instead of converting: 1.0f is stored as 0x3F800000, not as the integer 1.
    // GetReal must read the word back the same way.
    std::memcpy(&Words[index], &value, sizeof(value));
}

f32 SPlugCamTuningBlock::GetReal(u32 index) const
{
    f32 value;
    std::memcpy(&value, &Words[index], sizeof(value));
    return value;
}

CPlugCamControlModel::CPlugCamControlModel()
{
}

CPlugCamControlModel::~CPlugCamControlModel()
{
    // Setting the reference to null gives up this camera's count on the shake.
    MwNod_SetRef(Shake, nullptr);
}

void CPlugCamControlModel::CreateShake()
{
    MwNod_SetRef(Shake, CMwNod_CreateByClassId(PlugClassId_CamShakeModel));
}

MW_DEFINE_CLASS(CPlugCamControlModel, PlugClassId_CamControlModel, MwClass_Abstract);

MW_DEFINE_CHUNKS(CPlugCamControlModel,
    {0x0910C000, MwChunk_ReadWrite});

void CPlugCamControlModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x0910C000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    PlugGameplay_DoClassRef(archive, Shake, PlugClassId_CamShakeModel, chunkId);
}

MW_BEGIN_MEMBERS(CPlugCamControlModel)
    MwMember_Nod(0, MW_FIELD_OFFSET(Shake), "Shake", MwMemberFlags_ReadWrite, &CPlugCamShakeModel::ClassInfo, true),
MW_END_MEMBERS(CPlugCamControlModel);
