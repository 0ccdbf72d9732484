/*
 * Stores three coefficients and applies them to a copy of a vehicle physics model. Applying checks
 * both classes, clones the model, sets the coefficients, prepares the copy and only then puts it
 * in the caller's slot. A failure on the way returns before the slot is touched.
 */
#include "PlugVehiclePhyModelCustom.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugVehiclePhyModel.h"
#include "SystemArchiveNod.h"

CPlugVehiclePhyModelCustom::CPlugVehiclePhyModelCustom()
    : AccelCoef(VehiclePhy_DefaultCoefs.AccelCoef), ControlCoef(VehiclePhy_DefaultCoefs.ControlCoef),
      GravityCoef(VehiclePhy_DefaultCoefs.GravityCoef)
{
}

CPlugVehiclePhyModelCustom::~CPlugVehiclePhyModelCustom()
{
}

MW_DEFINE_CLASS(CPlugVehiclePhyModelCustom, PlugClassId_VehiclePhyModelCustom, MwClass_Creatable,
                "VehiclePhyModelCustom.Hvk");

MW_DEFINE_CHUNKS(CPlugVehiclePhyModelCustom,
    {0x0911E000, MwChunk_ReadWrite});

void CPlugVehiclePhyModelCustom::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x0911E000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 1;
    // On a refused version the coefficients keep the values they had.
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoReal(&AccelCoef);
    archive->DoReal(&ControlCoef);
    archive->DoReal(&GravityCoef);
}

bool PlugVehiclePhyModelCustom_Apply(CMwNod* custom, CMwNod*& phyModel)
{
    const CPlugVehiclePhyModelCustom* coefs = MwNod_Cast<CPlugVehiclePhyModelCustom>(custom);
    if (!coefs || !MwNod_Cast<CPlugVehiclePhyModel>(phyModel))
        return false;
    CMwNod* copy = phyModel;
    // The clone call swaps the pointer it is given, so a pointer still equal to the shared model
    // means no copy was made.
    if (!SystemArchiveNod_CloneThroughMemory(&copy, false) || !copy || copy == phyModel)
    {
        ClassicLog_LogLine("[Vehicle] the physics model could not be copied: the shared model is kept, "
                           "without its customisation");
        return false;
    }
    // Holds the copy through the checks below, so an early return lets go of it.
    CMwNodRef held(copy);
    CPlugVehiclePhyModel* model = MwNod_Cast<CPlugVehiclePhyModel>(copy);
    if (!model)
    {
        ClassicLog_LogLine("[Vehicle] the physics model's copy is of another class: the shared model is kept");
        return false;
    }
    // Assigned, not multiplied, so applying again does not pile up. The model's chunks store
    // neither the coefficients nor the derived state, so the copy gets both here.
    model->Coefs = {coefs->AccelCoef, coefs->ControlCoef, coefs->GravityCoef};
    model->Prepare();
    MwNod_SetRef(phyModel, copy);
    return true;
}

MW_BEGIN_MEMBERS(CPlugVehiclePhyModelCustom)
    MW_MEMBER(0, Real, "AccelCoef", AccelCoef, MwMemberFlags_ReadWrite, 0, "AccelCoef"),
    MW_MEMBER(1, Real, "ControlCoef", ControlCoef, MwMemberFlags_ReadWrite, 0, "ControlCoef"),
    MW_MEMBER(2, Real, "GravityCoef", GravityCoef, MwMemberFlags_ReadWrite, 0, "GravityCoef"),
MW_END_MEMBERS(CPlugVehiclePhyModelCustom);
