#pragma once
// CPlugMaterialFx: the abstract base of the material effects, small nods that
// add behaviour to the trees drawn with a material. A kind mask says which of
// the four operations an effect implements; a list (CPlugMaterialFxs)
// forwards each operation to its members.

#include "Plug.h"
#include "PlugMaterial.h"

// GetFxKind bits.
constexpr u32 PlugFxKind_ApplyKind1 = 1u << 0;
constexpr u32 PlugFxKind_ApplyToTree = 1u << 1;
constexpr u32 PlugFxKind_PrepareTree = 1u << 2;
constexpr u32 PlugFxKind_DynaFx = 1u << 3;

class CPlugMaterialFx : public CPlug
{
    MW_DECLARE_CLASS(CPlugMaterialFx, CPlug)
public:
    CPlugMaterialFx();
    ~CPlugMaterialFx() override;

    // Virtual operations after those of CPlug, in slot order.
    virtual u32 GetFxKind() const = 0;
    virtual void ApplyKind1(u32 argument);
    virtual void ApplyToTree(const SPlugMaterialTree& tree);
    virtual void PrepareTree(const SPlugMaterialTree& tree);
    virtual CPlugMaterialFx* GetDynaFx();
};

// The visual flags a render-flags word enables: bit 19 the vertex colour
// (from bit 9 of inputMask), bit 20 the vertex normal (from bit 6). The
// visuals do it (PlugVisualSeam.h).
void PlugMaterialFx_ApplyVisualFlags(class CPlugVisual* visual, u32 renderFlags, u32 inputMask);
