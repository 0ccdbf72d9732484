#pragma once
// The least concrete generic shader, for tests of the generic-shader family
// (which is abstract): no layers, and it can be made by class id.

#include "MwMemberTable.h"
#include "PlugShaderGeneric.h"

class CTestGenericShader : public CPlugShaderGeneric
{
    MW_DECLARE_CLASS(CTestGenericShader, CPlugShaderGeneric)
public:
    u32 GetLayerCount() const override { return 0; }
    u32 GetInputLayerCount() const override { return 0; }
    void GetLayerNameText(u32, CFastString* out) const override { out->Set(""); }
    CMwNod* GetLayer(u32) const override { return nullptr; }
    void SetLayer(u32, CMwNod*) override {}
    void RemoveAllLayers() override {}
    u32 GetLayerSlotCount() const override { return 0; }
    CMwNod* GetLayerAt(u32) const override { return nullptr; }
    s32 FindLayer(const CMwNod*) const override { return -1; }
    CMwNod* GetLayerAt2(u32) const override { return nullptr; }
};

MW_DEFINE_CLASS(CTestGenericShader, 0x2D0C2000, "CTestGenericShader", MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestGenericShader);
MW_DEFINE_NO_MEMBERS(CTestGenericShader);
