#pragma once
// The least concrete shaders, for tests of shader families that are abstract:
// no layers, and each can be made by class id.

#include "MwMemberTable.h"
#include "PlugShaderGeneric.h"

// TBase (a shader class) with every layer query answering "none".
template <class TBase>
class TTestLayerlessShader : public TBase
{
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

class CTestGenericShader : public TTestLayerlessShader<CPlugShaderGeneric>
{
    MW_DECLARE_CLASS(CTestGenericShader, CPlugShaderGeneric)
};

MW_DEFINE_CLASS(CTestGenericShader, 0x2D0C2000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestGenericShader);
MW_DEFINE_NO_MEMBERS(CTestGenericShader);
