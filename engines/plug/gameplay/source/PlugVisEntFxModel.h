#pragma once
// CPlugVisEntFxModel: the visual effects of an entity: particle effects for
// deactivation and teleporting, the curves and colour of the elimination
// highlight, and a tactical light.

#include "GmVec.h"
#include "MwNod.h"

constexpr u32 PlugClassId_VisEntFxModel = 0x09115000u;

class CPlugVisEntFxModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugVisEntFxModel, CMwNod)
public:
    // Creates the two curves and the light.
    CPlugVisEntFxModel();
    ~CPlugVisEntFxModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Part_DeactivatedShot, Part_Deactivated, Part_TeleportUnspawn,
    // Part_TeleportSpawn: counted CPlugParticleEmitterModel nods.
    CMwNod* Parts[4] = {};
    CMwNod* EliminatedTeleportIntens = nullptr; // counted CFuncKeysReal
    CMwNod* EliminatedHighlight = nullptr;      // counted CFuncKeysReal
    GmVec3 EliminatedHighlightRgb = {1.0f, 0.8f, 0.4f};
    CMwNod* TacticalLight = nullptr; // counted GxLightBall
};
