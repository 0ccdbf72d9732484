#pragma once
// CGameItemPlacementParam: how the game's editor places an item: grid and
// levitation steps and offsets, the snap distance to pivots, the pivots'
// positions and rotations, a placement cube and seven switches kept as bits of
// PlacementFlags (the other nine bits are kept as they are).
//
// Chunks, both skippable:
//   0x2E020000 (version 0): u16 PlacementFlags, Cube_Center (3 f32), then the
//              f32 Cube_Size, GridSnap_HStep, GridSnap_VStep, GridSnap_HOffset,
//              GridSnap_VOffset, FlyVStep, FlyVOffset, PivotSnap_Distance;
//   0x2E020001 (no version): the positions (u32 count, 12 bytes each), then
//              the rotations (u32 count, 16 bytes each, w first).

#include "FastBuffer.h"
#include "GmQuat.h"
#include "GmVec.h"
#include "MwNod.h"

// Bits of PlacementFlags.
constexpr u16 GameItemPlacement_IsFreelyAnchorable = 0x0001;
constexpr u16 GameItemPlacement_YawOnly = 0x0002;
constexpr u16 GameItemPlacement_NotOnObject = 0x0004;
constexpr u16 GameItemPlacement_AutoRotation = 0x0008;
constexpr u16 GameItemPlacement_SwitchPivotManually = 0x0010;
constexpr u16 GameItemPlacement_GhostMode = 0x0020;
constexpr u16 GameItemPlacement_HasPath = 0x0040;

class CGameItemPlacementParam : public CMwNod
{
    MW_DECLARE_CLASS(CGameItemPlacementParam, CMwNod)
public:
    CGameItemPlacementParam();
    ~CGameItemPlacementParam() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    bool HasFlag(u16 bit) const { return (PlacementFlags & bit) != 0; }
    void SetFlag(u16 bit, bool on) { PlacementFlags = on ? u16(PlacementFlags | bit) : u16(PlacementFlags & ~bit); }

    // The member actions.
    void AddPivotPosition();
    void AddPivotRotation();
    void RemoveLastPivotPosition();
    void RemoveLastPivotRotation();

    CFastBuffer<GmVec3> Pivots_Positions;
    CFastBuffer<GmQuat> PivotRotations;
    u16 PlacementFlags = GameItemPlacement_IsFreelyAnchorable;
    GmVec3 Cube_Center = {0.f, 0.f, 0.f};
    f32 Cube_Size = 0.f;
    f32 GridSnap_HStep = 0.f;
    f32 GridSnap_VStep = 0.f;
    f32 GridSnap_HOffset = 0.f;
    f32 GridSnap_VOffset = 0.f;
    f32 FlyVStep = 0.f;
    f32 FlyVOffset = 0.f;
    f32 PivotSnap_Distance = -1.f;

private:
    void ArchiveValues(CClassicArchive* archive);
    void ArchivePivots(CClassicArchive* archive);
};
