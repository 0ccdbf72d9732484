/*
 * Works out a shield angle from two lengths on construction, and streams one reference behind a
 * version word.
 */
#include "PlugShieldEmitterModel.h"

#include "ClassicArchive.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugGameplayArchive.h"

#include <algorithm>
#include <cmath>

CPlugShieldEmitterModel::CPlugShieldEmitterModel()
{
    // Caps B at A, which keeps the ratio at 1 or below. The defaults give 1.0 / 2.0 = 0.5, and
    // asin makes that about 0.5236 radians, or 30 degrees.
    ShieldLengthB = std::min(ShieldLengthB, ShieldLengthA);
    const f32 ratio = ShieldLengthB / ShieldLengthA;
    // Close to -1 or 1 the quarter turn is set directly, so asin is not given a value outside its
    // range.
    if (ratio < -0.999999f)
        ShieldAngle = -1.5707964f;
    else if (ratio > 0.999999f)
        ShieldAngle = 1.5707964f;
    else
        ShieldAngle = std::asin(ratio);
}

CPlugShieldEmitterModel::~CPlugShieldEmitterModel()
{
    MwNod_SetRef(ShieldRef, nullptr);
}

MW_DEFINE_CLASS(CPlugShieldEmitterModel, PlugClassId_ShieldEmitterModel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugShieldEmitterModel,
    {0x090CC000, MwChunk_ReadWrite});

void CPlugShieldEmitterModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090CC000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    PlugGameplay_DoClassRef(archive, ShieldRef, MwClassId_None, chunkId);
}

MW_DEFINE_NO_MEMBERS(CPlugShieldEmitterModel);
