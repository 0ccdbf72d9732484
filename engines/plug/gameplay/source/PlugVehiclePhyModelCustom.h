#pragma once
// CPlugVehiclePhyModelCustom: three coefficients an item applies to a copy of
// the vehicle physics model it uses, leaving the shared model as it is.
//
// Chunk: 0x0911E000. Members "AccelCoef", "ControlCoef", "GravityCoef".

#include "MwNod.h"

constexpr u32 PlugClassId_VehiclePhyModelCustom = 0x0911E000u;

class CPlugVehiclePhyModelCustom : public CMwNod
{
    MW_DECLARE_CLASS(CPlugVehiclePhyModelCustom, CMwNod)
    MW_MEMBER_TABLE_ACCESS(CPlugVehiclePhyModelCustom);
public:
    CPlugVehiclePhyModelCustom();
    ~CPlugVehiclePhyModelCustom() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CMwNod, in order.
    f32 AccelCoef;
    f32 ControlCoef;
    f32 GravityCoef;
};

// When custom is a CPlugVehiclePhyModelCustom and phyModel a
// CPlugVehiclePhyModel: phyModel (a counted slot) becomes a copy made through
// memory, given the custom coefficients and prepared again. A copy that cannot
// be made leaves the shared model in the slot (logged). True when replaced.
bool PlugVehiclePhyModelCustom_Apply(CMwNod* custom, CMwNod*& phyModel);
