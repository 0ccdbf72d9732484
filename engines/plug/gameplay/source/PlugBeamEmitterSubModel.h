#pragma once
// CPlugBeamEmitterSubModel: one layer of a beam drawn between two points: its
// display type, materials, the shape of each display type, the laser colours
// and the sharp and bloom glows. Files of the older single beam class
// (chunks 0x0800D000, 0x0800D001) read as this class.
//
// Materials are stored as nods, or from chunk version 10 on by file name
// (MaterialsByName); a name read from a file is loaded only when it stays
// below the data folder.

#include "FastBuffer.h"
#include "GmVec.h"
#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugClassId_BeamEmitterSubModel = 0x09105000u;

// The sharp and the bloom glow.
struct SPlugBeamGlow
{
    f32 Intensity = 3.0f;
    f32 Energy = 0.5f;
    u32 Enabled = 0;
    u32 FadeOut = 1;
    u32 ShrinkOverLife = 0;
    f32 Scale = 1.0f;
    f32 FadeEndAtEndLife = 25.0f;
    f32 StartOffset = 0.0f;
};

class CPlugBeamEmitterSubModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugBeamEmitterSubModel, CMwNod)
public:
    CPlugBeamEmitterSubModel();
    ~CPlugBeamEmitterSubModel() override;

    CMwId* GetIdPtr() override { return &Id; }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Steps 1 to 4 of chunk 0x09105001 at version (the older beam model's
    // chunk 0x090B4001 holds them for its first sub-model).
    void ArchiveShape(CClassicArchive* archive, u32 version, u32 chunkId);

    CMwId Id;
    CMwNod* Material = nullptr; // counted CPlugMaterial
    CFastBuffer<CMwNod*> AdditionalMaterials; // counted CPlugMaterial
    u32 DisplayType = 0;
    f32 Radius = 0.1f;
    f32 UVScale = 1.0f;
    u32 CylinderSideCount = 5;
    u32 Duration = 300;
    f32 USpeed = 0.0f;
    f32 VSpeed = 0.0f;
    u32 BackFace = 0;
    u32 MaterialsByName = 0;
    u32 Helix_VerticesCountPerTurn = 40;
    f32 Helix_TurnLength = 0.2f;
    f32 Helix_OutterRadius = 0.07f;
    f32 Helix_InnerRadius = 0.05f;
    u32 Helix_ClockWise = 1; // not stored
    f32 Helix_DistLOD = 42.0f;
    f32 Helix_CoeffLowDef = 0.0f;
    u32 Helix_MaxHelixCount = 5;
    f32 DoubleHelix_StartAngle = 3.1415927f;
    u32 DoubleHelix_ClockWise = 1;
    u32 BeamWithCylinders_NbSubDiv = 20;
    f32 BeamWithCylinders_StepSize = 0.7f;
    f32 BeamWithCylinders_InnerRadius = 0.03f;
    f32 BeamWithCylinders_OutterRadius = 0.04f;
    f32 BeamWithCylinders_HalfWidth = 0.005f;
    f32 BeamWithCylinders_FadeSpeed = 0.5f;
    f32 BeamWithCylinders_TimeStartFade = 0.25f;
    f32 BeamWithCylinders_DistLOD = 42.0f;    // not stored
    f32 BeamWithCylinders_CoeffLowDef = 0.0f; // not stored
    u32 BeamExtraNat = 6;
    u32 BeamWithSpheres_NbVerticalSubDiv = 6;
    u32 BeamWithSpheres_NbSpheresPerMeter = 0;
    f32 BeamWithSpheres_Radius = 0.005f;
    f32 BeamWithSpheres_StartDistance = 0.07f;
    f32 BeamWithSpheres_EndDistance = 0.1f;
    f32 BeamWithSpheres_DistLOD = 42.0f;             // not stored
    u32 BeamWithSpheres_MaxDetailedRailsCount = 5;   // not stored
    f32 BeamExtraReal = 0.0f;
    f32 BeamWithSpheres_Speed = 12.0f;
    u32 LightningBeamCount = 1;
    f32 LightningDistStep = 1.0f;
    // Above its member range (0 to 1): files hold it, so it is kept.
    f32 LightningMaxJitterDistPerStep = 2.0f;
    f32 LightningJitterRadius = 1.0f;
    f32 LightningLenMax = -1.0f;
    f32 FadeTimeOffset = 0.0f;
    f32 FadeTimeScale = 1.0f;
    GmVec3 TriColorCenter = {1.0f, 1.0f, 1.0f};
    f32 TriColorLerpPow = 5.0f;
    f32 TriColorCenterMultiplier = 2.0f;
    f32 TriColorBorderMultiplier = 20.0f;
    GmVec3 TriColorBorder = {1.0f, 0.0f, 0.0f};
    f32 TriLaserRadius = 0.1f;
    GmVec3 ColorCenter = {1.0f, 1.0f, 1.0f};
    f32 ColorLerpPow = 5.0f;
    f32 ColorCenterMultiplier = 2.0f;
    f32 ColorBorderMultiplier = 20.0f;
    GmVec3 ColorBorder = {1.0f, 0.0f, 0.0f};
    f32 LaserRadius = 0.1f;
    f32 StartOffsetAtEndLife = 30.0f;
    u32 EnableTriLaser = 0;
    u32 EnableCenterLaser = 1;
    SPlugBeamGlow Sharp = {3.0f, 0.5f, 1, 1, 0, 1.0f, 25.0f, 0.0f};
    SPlugBeamGlow Bloom = {3.0f, 0.5f, 0, 1, 0, 1.0f, 25.0f, 0.0f};
    u32 EdVisible = 1; // not stored

private:
    void ArchiveLightning(CClassicArchive* archive);
    void ArchiveShapes11(CClassicArchive* archive);
    void ArchiveColors(CClassicArchive* archive, u32 version);
    void ArchiveGlows(CClassicArchive* archive, u32 version);
    void ArchiveMaterial(CClassicArchive* archive, CMwNod*& material, bool byName, u32 chunkId);
    bool ArchiveAdditionalMaterials(CClassicArchive* archive, bool byName, u32 chunkId);
};
