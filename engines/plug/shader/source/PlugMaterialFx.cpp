#include "PlugMaterialFx.h"

#include "MwMemberTable.h"
#include "PlugVisual.h"

CPlugMaterialFx::CPlugMaterialFx()
{
}

CPlugMaterialFx::~CPlugMaterialFx()
{
}

MW_DEFINE_CLASS(CPlugMaterialFx, 0x0907A000, "CPlugMaterialFx", MwClass_Abstract, "MaterialFx.Hvk");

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
    if (!visual)
        return;
    if (renderFlags & (1u << 19))
        visual->SetUseVertexColor((inputMask >> 9) & 1);
    if (renderFlags & (1u << 20))
        visual->SetUseVertexNormal((inputMask >> 6) & 1);
}

MW_DEFINE_NO_MEMBERS(CPlugMaterialFx);
