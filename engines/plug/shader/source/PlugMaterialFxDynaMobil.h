#pragma once
// CPlugMaterialFxDynaMobil: marks the trees of a material as dynamic
// objects; it has no values.

#include "PlugMaterialFx.h"

class CPlugMaterialFxDynaMobil : public CPlugMaterialFx
{
    MW_DECLARE_CLASS(CPlugMaterialFxDynaMobil, CPlugMaterialFx)
public:
    CPlugMaterialFxDynaMobil();
    ~CPlugMaterialFxDynaMobil() override;

    u32 GetFxKind() const override { return PlugFxKind_DynaFx; }
    CPlugMaterialFx* GetDynaFx() override { return this; }
};
