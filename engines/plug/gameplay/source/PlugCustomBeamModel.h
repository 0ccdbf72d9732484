#pragma once
// CPlugCustomBeamModel: the compact beam an item's action model keeps. Only
// the action model creates and stores it (Archive, with the version it
// writes in front of its list). The roles of the fields other than Name and
// LaserRadiusDamage are the game's; this program stores them.

#include "FastBuffer.h"
#include "FastString.h"
#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugClassId_CustomBeamModel = 0x09107000u;
constexpr u32 PlugCustomBeam_CurrentVersion = 6;

class CPlugCustomBeamModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugCustomBeamModel, CMwNod)
public:
    CPlugCustomBeamModel();
    ~CPlugCustomBeamModel() override;

    // Reads or writes the fields at version (6 when writing). A version above
    // 6 fails the read, leaving the fields as they were.
    void Archive(CClassicArchive* archive, u32 version);
    void ReleaseLists();

    CFastString Name;
    CFastBuffer<CMwNod*> NodList1; // counted, released by ReleaseLists
    CFastBuffer<CMwNod*> NodList2;
    CMwId Id1;
    CMwId Id2;
    CMwId Id3;
    f32 Real1 = -1.0f;
    f32 Real2 = -1.0f;
    f32 Real3 = -1.0f;
    u32 Flag1 = 1;
    u32 Flag2 = 1;
    u32 Flag3 = 1;
    f32 Real4 = 0.0f;
    f32 Real5 = 0.0f;
    s32 Int1 = 0;
    f32 LaserRadiusDamage = 0.0f;
};
