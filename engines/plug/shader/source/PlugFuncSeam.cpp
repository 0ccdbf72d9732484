#include "PlugFuncSeam.h"

#include "MwNod.h"
#include "PlugBitmap.h"
#include "PlugMaterial.h"
#include "PlugShaderApply.h"

namespace
{

CPlugFuncSeam Seam;
IFuncPlugSeam* Previous = nullptr;
bool Installed = false;

// "1-SrcColor": the puff's destination factor, so that the bitmap darkens.
constexpr u32 GxBlend_InvSrcColor = 3;

} // namespace

CMwNod* CPlugFuncSeam::MakeWindMaterialFromBitmap(CMwNod* bitmap, bool lull)
{
    if (!bitmap || !bitmap->IsA(PlugClassId_Bitmap))
        return nullptr;
    CPlugShaderApply* shader = new CPlugShaderApply();
    // Both channels off the vertices, one layer of the bitmap on the first
    // texture coordinates.
    shader->SetRenderState(1, nullptr);
    shader->SetOptionBits4To15(0);
    shader->SetOptionBit12(false);
    shader->SetOptionGroup18To29(true, 0, 5, false, false);
    shader->AddBitmapLayer(bitmap, 0);
    if (lull)
        shader->ApplyPreset(2);
    else
    {
        shader->SetBlendOperation(0);
        shader->SetBlendFactors(GxBlend_Zero, GxBlend_InvSrcColor);
    }
    return new CPlugMaterial(shader);
}

void PlugFuncSeam_Install()
{
    if (Installed)
        return;
    Previous = FuncPlugSeam_Install(&Seam);
    Installed = true;
}

void PlugFuncSeam_Uninstall()
{
    if (!Installed)
        return;
    FuncPlugSeam_Install(Previous);
    Previous = nullptr;
    Installed = false;
}
