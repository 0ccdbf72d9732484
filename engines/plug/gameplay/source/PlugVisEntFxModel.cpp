/*
 * Sets up, stores and exposes the effect references of an entity. The constructor fills in two
 * default curves and a light but leaves the four Parts null; ArchiveChunk moves all the fields
 * through one chunk, and the member table offers the same fields by name. References are counted,
 * so the constructor and destructor change them through MwNod_SetRef.
 */
#include "PlugVisEntFxModel.h"

#include "ClassicArchive.h"
#include "FuncKeysReal.h"
#include "GxLightBall.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugGameplayArchive.h"
#include "PlugParticleEmitterModel.h"

namespace
{

constexpr u32 FuncKeysRealClassId = 0x0501A000u;
constexpr u32 LightBallClassId = 0x04002000u;

struct SKey
{
    f32 Time;
    f32 Value;
};

// No reference is taken here: the caller hands the new curve to MwNod_SetRef, as the constructor
// does.
CMwNod* NewCurve(std::initializer_list<SKey> keys, u32 interp)
{
    auto* curve = new CFuncKeysReal();
    curve->RealInterp = interp;
    for (const SKey& key : keys)
        curve->SetKeyValue(key.Time, key.Value);
    return curve;
}

} // namespace

CPlugVisEntFxModel::CPlugVisEntFxModel()
{
    MwNod_SetRef(EliminatedTeleportIntens, NewCurve({{0.0f, 1.0f}, {1.0f, 1.0f}, {2.7f, 0.0f}}, RealInterp_SmoothStep));
    // Linear, so halfway between the keys at 0.12 and 0.3, at 0.21, the value is 0.625.
    MwNod_SetRef(EliminatedHighlight, NewCurve({{0.0f, 0.0f}, {0.01f, 6.0f}, {0.05f, 6.0f}, {0.12f, 1.0f},
                                                {0.3f, 0.25f}, {2.5f, 0.0f}},
                                               RealInterp_Linear));
    auto* light = new GxLightBall();
    light->SetRadius(10.0f, 1.0f);
    light->SetAttenuationType(2);
    MwNod_SetRef(TacticalLight, light);
}

CPlugVisEntFxModel::~CPlugVisEntFxModel()
{
    // Taken by reference, so that the member itself is released and not a copy of the pointer.
    for (CMwNod*& part : Parts)
        MwNod_SetRef(part, nullptr);
    MwNod_SetRef(EliminatedTeleportIntens, nullptr);
    MwNod_SetRef(EliminatedHighlight, nullptr);
    MwNod_SetRef(TacticalLight, nullptr);
}

MW_DEFINE_CLASS(CPlugVisEntFxModel, PlugClassId_VisEntFxModel, MwClass_Creatable, "VisEntFx.Hvk");

MW_DEFINE_CHUNKS(CPlugVisEntFxModel,
    {0x09115000, MwChunk_ReadWrite});

void CPlugVisEntFxModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x09115000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // Parts go in array order, then the curves, the colour and the light. This order is the stored
    // layout, so changing it would misread existing files.
    for (CMwNod*& part : Parts)
        PlugGameplay_DoClassRef(archive, part, PlugClassId_ParticleEmitterModel, chunkId);
    PlugGameplay_DoClassRef(archive, EliminatedTeleportIntens, FuncKeysRealClassId, chunkId);
    PlugGameplay_DoClassRef(archive, EliminatedHighlight, FuncKeysRealClassId, chunkId);
    archive->DoReal(&EliminatedHighlightRgb.x);
    archive->DoReal(&EliminatedHighlightRgb.y);
    archive->DoReal(&EliminatedHighlightRgb.z);
    PlugGameplay_DoClassRef(archive, TacticalLight, LightBallClassId, chunkId);
}

namespace
{
constexpr u32 RW = MwMemberFlags_ReadWrite;
} // namespace

// The first four entries swap neighbours: index 0 is Parts[1] and index 1 is Parts[0], so a member
// index is not a Parts index.
MW_BEGIN_MEMBERS(CPlugVisEntFxModel)
    MW_MEMBER_NODREF(0, "Part_Deactivated", Parts[1], RW, CPlugParticleEmitterModel, 0x2DA8),
    MW_MEMBER_NODREF(1, "Part_DeactivatedShot", Parts[0], RW, CPlugParticleEmitterModel, 0x2DA8),
    MW_MEMBER_NODREF(2, "Part_TeleportSpawn", Parts[3], RW, CPlugParticleEmitterModel, 0x2DA8),
    MW_MEMBER_NODREF(3, "Part_TeleportUnspawn", Parts[2], RW, CPlugParticleEmitterModel, 0x2DA8),
    MW_MEMBER_NODREF(4, "EliminatedTeleportIntens", EliminatedTeleportIntens, RW, CFuncKeysReal, 0x2DA8),
    MW_MEMBER_NODREF(5, "EliminatedHighlight", EliminatedHighlight, RW, CFuncKeysReal, 0x2DA8),
    MW_MEMBER(6, Vec3, "EliminatedHighlightRgb", EliminatedHighlightRgb, RW, 0x2DA8),
    MW_MEMBER_NODREF(7, "TacticalLight", TacticalLight, RW, GxLightBall, 0x2DA8),
MW_END_MEMBERS(CPlugVisEntFxModel);
