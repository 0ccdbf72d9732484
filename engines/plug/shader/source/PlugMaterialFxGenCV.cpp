/*
 * Holds two reals and a list of counted materials, reachable as members but not saved in a chunk;
 * its PrepareTree does nothing.
 */
#include "PlugMaterialFxGenCV.h"

#include "MwMemberTable.h"
#include "PlugMaterial.h"

CPlugMaterialFxGenCV::CPlugMaterialFxGenCV()
{
}

CPlugMaterialFxGenCV::~CPlugMaterialFxGenCV()
{
    // Each non-null entry holds a reference that must be given back here, since freeing the array
    // drops just the pointers.
    for (CMwNod* material : MaterialToRayCasts)
        if (material)
            material->Release();
    MaterialToRayCasts.Free();
}

MW_DEFINE_CLASS(CPlugMaterialFxGenCV, 0x0908C000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugMaterialFxGenCV);

void CPlugMaterialFxGenCV::PrepareTree(const SPlugMaterialTree&)
{
}

MW_BEGIN_MEMBERS(CPlugMaterialFxGenCV)
    MW_MEMBER(0, Real, "DeltaYMax", DeltaYMax, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Real, "DeltaYMin", DeltaYMin, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF_ARRAY(2, FastArray, "MaterialToRayCasts", MaterialToRayCasts, MwMemberFlags_ReadOnly,
                           "MaterialToRayCast", CPlugMaterial),
MW_END_MEMBERS(CPlugMaterialFxGenCV);
