/*
 * Registers an effect with neither chunks nor members of its own; its kind and GetDynaFx carry all
 * it says.
 */
#include "PlugMaterialFxDynaMobil.h"

#include "MwMemberTable.h"

CPlugMaterialFxDynaMobil::CPlugMaterialFxDynaMobil()
{
}

CPlugMaterialFxDynaMobil::~CPlugMaterialFxDynaMobil()
{
}

MW_DEFINE_CLASS(CPlugMaterialFxDynaMobil, 0x09082000, MwClass_Creatable,
                "MaterialFx.Hvk");

MW_DEFINE_NO_CHUNKS(CPlugMaterialFxDynaMobil);

MW_DEFINE_NO_MEMBERS(CPlugMaterialFxDynaMobil);
