/*
 * Registers a creatable material effect with no chunks or member table entries, whose PrepareTree
 * leaves the tree alone and whose destructor gives back the materials it lists.
 */
#include "PlugMaterialFxGenCV.h"

#include "MwMemberTable.h"

CPlugMaterialFxGenCV::CPlugMaterialFxGenCV()
{
}

CPlugMaterialFxGenCV::~CPlugMaterialFxGenCV()
{
    // The array holds raw pointers to counted nods, so freeing it alone would leak their
    // references.
    for (CMwNod* material : MaterialToRayCasts)
        if (material)
            material->Release();
    MaterialToRayCasts.Free();
}

MW_DEFINE_CLASS(CPlugMaterialFxGenCV, 0x0908C000, "CPlugMaterialFxGenCV", MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugMaterialFxGenCV);

void CPlugMaterialFxGenCV::PrepareTree(const SPlugMaterialTree&)
{
}

MW_DEFINE_NO_MEMBERS(CPlugMaterialFxGenCV);
