#pragma once
// CPlugCharPhyModelCustom: an item's customisation of its character physics.
// EyesHeight, Radius and SpeedCoef are applied to a copy of the archetype's
// model (a value not above 0 keeps the model's own); the other members are
// stored with the item and not applied here.

#include "MwNod.h"

constexpr u32 PlugClassId_CharPhyModelCustom = 0x090FC000u;

class CPlugCharPhyModelCustom : public CMwNod
{
    MW_DECLARE_CLASS(CPlugCharPhyModelCustom, CMwNod)
public:
    CPlugCharPhyModelCustom();
    ~CPlugCharPhyModelCustom() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CMwNod, in order.
    f32 EyesHeight = -1.0f;
    f32 Radius = -1.0f;
    f32 SpeedCoef = -1.0f;
    f32 AggroRadius = 10.0f;
    f32 ShootRadius = 10.0f;
    f32 TargetMinDistance = 4.0f;
    f32 DisengageDistance = 20.0f;
    f32 Accuracy = 1.0f;
    u32 ShootPeriod = 1000;
    u32 Reaction = 100;
    u32 ArmorMax = 200;
    u32 Fov = 120;
};
