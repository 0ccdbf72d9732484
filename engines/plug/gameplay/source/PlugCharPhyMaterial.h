#pragma once
// CPlugCharPhyMaterial: one physics material of a character: the surface it
// stands for, numbers (two of them angles kept with their cosines) and flags.
// The game reads them; this program stores, compares and merges them.

#include "MwNod.h"

constexpr u32 PlugClassId_CharPhyMaterial = 0x090CA000u;

class CPlugCharPhyMaterial : public CMwNod
{
    MW_DECLARE_CLASS(CPlugCharPhyMaterial, CMwNod)
public:
    CPlugCharPhyMaterial();
    ~CPlugCharPhyMaterial() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // The cosines follow the angles read.
    void OnArchiveLoaded() override;

    // Angle1Cos and Angle2Cos from the angles in degrees.
    void ComputeCosines();
    // The equality that merges an old material list: every stored value but
    // the surface, the newest real (Real8) and the derived cosines; reals by
    // value, so a NaN never matches. Real8 is left out by choice: the material
    // set's merge rule leaves it out, and the set is what the merge builds.
    bool SameValuesAs(const CPlugCharPhyMaterial& other) const;

    // Fields after those of CMwNod, in order.
    u8 MaterialIndex = 0; // the surface identifier the material stands for
    f32 Real1 = 1.0f;
    f32 Real2 = -1.0f;
    f32 Real3 = -1.0f;
    f32 Real4 = 1.0f;
    f32 Real5 = 1.0f;
    f32 Angle1 = 60.0f; // degrees
    f32 Angle1Cos = 0.0f;
    f32 Angle2 = 60.0f; // degrees
    f32 Angle2Cos = 0.0f;
    f32 Real6 = 1.0f;
    f32 Real7 = 1.0f;
    f32 Real8 = 1.0f;
    u32 Bool1 = 0;
    u32 Bool2 = 0;
    u32 Bool3 = 0;
    u32 Word1 = 0; // never stored
    u32 Bool4 = 0;
    u32 Bool5 = 0;
    u32 Bool6 = 0;
};
