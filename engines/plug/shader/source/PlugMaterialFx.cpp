/*
 * Gives the four effect operations do-nothing defaults, so that a derived effect overrides just
 * what it needs, and passes a material's visual flags on to the visual services.
 */
#include "PlugMaterialFx.h"

#include "MwMemberTable.h"
#include "PlugVisualServices.h"

CPlugMaterialFx::CPlugMaterialFx()
{
}

CPlugMaterialFx::~CPlugMaterialFx()
{
}

MW_DEFINE_CLASS(CPlugMaterialFx, 0x0907A000, MwClass_Abstract, "MaterialFx.Hvk");

MW_DEFINE_NO_CHUNKS(CPlugMaterialFx);

void CPlugMaterialFx::ApplyKind1(u32)
{
}

void CPlugMaterialFx::ApplyToTree(const SPlugMaterialTree&)
{
}

void CPlugMaterialFx::PrepareTree(const SPlugMaterialTree&)
{
}

CPlugMaterialFx* CPlugMaterialFx::GetDynaFx()
{
    return nullptr;
}

void PlugMaterialFx_ApplyVisualFlags(CPlugVisual* visual, u32 renderFlags, u32 inputMask)
{
    // With no function registered the visual is left untouched.
    if (const auto apply = PlugVisualServices_Get().ApplyMaterialFlags)
        apply(visual, renderFlags, inputMask);
}

MW_DEFINE_NO_MEMBERS(CPlugMaterialFx);
