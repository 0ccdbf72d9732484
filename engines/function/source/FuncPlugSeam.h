#pragma once
// The Function engine's seam: what the Function classes need of the Plug engine
// (shaders, materials, bitmaps, images, lights, trees and visuals), which
// stands above them. Each function is a virtual of IFuncPlugSeam: the Function
// classes call the installed seam, and the Plug engine installs its own at
// start-up. Until then the defaults answer "nothing there" (no layer, no pass,
// no pixels), so that an apply operation without a Plug engine changes nothing.
//
// Plug objects are nods; the functions take them as CMwNod* and recognise them
// by their class ids (below). Main thread only.

#include "ClassicTypes.h"
#include "FastArray.h"
#include "GmIso4.h"
#include "GmVec.h"
#include "MwId.h"

#include <cstdint>

class CMwNod;

// Class ids of the Plug classes the Function classes test with IsA.
constexpr u32 FuncPlugClassId_Shader = 0x09002000u;
constexpr u32 FuncPlugClassId_Bitmap = 0x09011000u;
constexpr u32 FuncPlugClassId_FileImg = 0x09025000u;
constexpr u32 FuncPlugClassId_Visual3D = 0x0902C000u;
constexpr u32 FuncPlugClassId_Material = 0x09079000u;
constexpr u32 FuncPlugClassId_FogBlender = 0x04008000u;

// A rectangle of a bitmap in pixels {x0, y0, x1, y1}.
struct SFuncBitmapRect
{
    u32 X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    bool operator==(const SFuncBitmapRect&) const = default;
};

// A handle of the Plug engine's bitmap-shader cache; 0 for none.
using FuncBitmapShaderHandle = uintptr_t;

class IFuncPlugSeam
{
public:
    virtual ~IFuncPlugSeam() = default;

    // Shader layers (CPlugShader, CPlugBitmapAddress).
    virtual u32 GetLayerCount(CMwNod* shader) { (void)shader; return 0; }
    // The layer's index, or -1 when no layer has that text.
    virtual s32 FindLayerIndexByText(CMwNod* shader, const char* name) { (void)shader; (void)name; return -1; }
    // The layer's 2-D texture-coordinate transform {m00, m01, m10, m11, tx, ty}
    // and its 4x4 transform (16 reals, row by row); null when absent.
    virtual f32* GetLayerTcTransform2D(CMwNod* shader, u32 layer) { (void)shader; (void)layer; return nullptr; }
    virtual f32* GetLayerTransform4x4(CMwNod* shader, u32 layer) { (void)shader; (void)layer; return nullptr; }
    // Creates the transforms (enable) or frees both.
    virtual void SetLayerTcTransformKind(CMwNod* shader, u32 layer, bool enable, bool is2D)
    {
        (void)shader; (void)layer; (void)enable; (void)is2D;
    }
    virtual CMwNod* GetLayerBitmap(CMwNod* shader, u32 layer) { (void)shader; (void)layer; return nullptr; }
    // The layer's value the enum function resolves (0 for none).
    virtual u32 GetLayerValue(CMwNod* shader, u32 layer) { (void)shader; (void)layer; return 0; }
    // After the layer transforms changed.
    virtual void MarkShaderChanged(CMwNod* shader) { (void)shader; }

    // Shader passes and GPU programs.
    virtual u32 GetPassCount(CMwNod* shader) { (void)shader; return 0; }
    virtual CMwNod* GetPassProgram(CMwNod* shader, u32 pass) { (void)shader; (void)pass; return nullptr; }
    // The pass's four-real constants and their count.
    virtual GmVec4* GetPassConstants(CMwNod* shader, u32 pass, u32* count)
    {
        (void)shader; (void)pass;
        *count = 0;
        return nullptr;
    }
    virtual u32 GetProgramDefine(CMwNod* program, const char* name, u32 defaultValue)
    {
        (void)program; (void)name;
        return defaultValue;
    }
    virtual void SetProgramDefine(CMwNod* program, const char* name, u32 value)
    {
        (void)program; (void)name; (void)value;
    }
    virtual void UpdateProgram(CMwNod* program) { (void)program; }
    // CPlugFileGPU::FindParam: false when the program has no such parameter.
    virtual bool FindProgramParam(CMwNod* program, CMwId name, u32* firstRegister)
    {
        (void)program; (void)name; (void)firstRegister;
        return false;
    }
    // CPlugShader::FindGpuParamValue: the value (one real, or three for colours).
    virtual f32* FindGpuParamValue(CMwNod* shader, CMwId name) { (void)shader; (void)name; return nullptr; }
    // The shader option setters the enum function clears.
    virtual void SetShaderOptionBits4To15(CMwNod* shader, u32 value) { (void)shader; (void)value; }
    virtual void SetShaderOptionBit12(CMwNod* shader, bool value) { (void)shader; (void)value; }
    virtual void SetShaderOptionBits13And14(CMwNod* shader, bool bit13, bool bit14)
    {
        (void)shader; (void)bit13; (void)bit14;
    }
    // A new material (uncounted) that draws the bitmap as wind puffs, or as
    // lulls, the way the oldest puff-lull files describe them; null when it
    // cannot be made.
    virtual CMwNod* MakeWindMaterialFromBitmap(CMwNod* bitmap, bool lull)
    {
        (void)bitmap; (void)lull;
        return nullptr;
    }
    // CPlugMaterial::GetShaderForQuality (may be null).
    virtual CMwNod* GetMaterialShaderForQuality(CMwNod* material) { (void)material; return nullptr; }
    // The bitmap-shader cache: a handle for (bitmap, 1, 0, 4, none), and its
    // release.
    virtual FuncBitmapShaderHandle AcquireBitmapShader(CMwNod* bitmap) { (void)bitmap; return 0; }
    virtual void ReleaseBitmapShader(FuncBitmapShaderHandle handle) { (void)handle; }

    // Bitmaps (CPlugBitmap).
    virtual u32 GetBitmapValue(CMwNod* bitmap) { (void)bitmap; return 0; }
    virtual u32 GetBitmapImageWidth(CMwNod* bitmap) { (void)bitmap; return 0; }
    virtual u32 GetBitmapImageHeight(CMwNod* bitmap) { (void)bitmap; return 0; }
    virtual u32 GetBitmapImageNbComp(CMwNod* bitmap) { (void)bitmap; return 0; }
    virtual bool GetBitmapUsesMipMapping(CMwNod* bitmap) { (void)bitmap; return false; }
    // Configures a copy target of the size, mip flag and source.
    virtual void ConfigureBitmapCopy(CMwNod* bitmap, u32 width, u32 height, bool mip, CMwNod* source)
    {
        (void)bitmap; (void)width; (void)height; (void)mip; (void)source;
    }
    // The render-target set-up; the bitmap redoes it only when one of the
    // values differs from its own.
    virtual void SetupBitmapRenderTarget(CMwNod* bitmap, u32 width, u32 height, u32 nbComp, bool mip)
    {
        (void)bitmap; (void)width; (void)height; (void)nbComp; (void)mip;
    }
    // 1 copy, 2 blend.
    virtual void SetBitmapSourceKind(CMwNod* bitmap, u32 kind) { (void)bitmap; (void)kind; }
    virtual bool GetBitmapNeedsUpdate(CMwNod* bitmap) { (void)bitmap; return false; }
    // The copy record's single region; false when it has none.
    virtual bool GetBitmapCopyRegion(CMwNod* bitmap, SFuncBitmapRect* region)
    {
        (void)bitmap; (void)region;
        return false;
    }
    virtual void SetBitmapCopyRegion(CMwNod* bitmap, const SFuncBitmapRect& region, CMwNod* source)
    {
        (void)bitmap; (void)region; (void)source;
    }
    virtual void SetBitmapBlend(CMwNod* bitmap, CMwNod* source, const SFuncBitmapRect& current,
                                const SFuncBitmapRect& next, f32 weight)
    {
        (void)bitmap; (void)source; (void)current; (void)next; (void)weight;
    }

    // Images (CPlugFileImg).
    virtual bool ImageHasPixels(CMwNod* image) { (void)image; return false; }
    virtual void ImageLoadPixels(CMwNod* image) { (void)image; }
    virtual u32 GetImageWidth(CMwNod* image) { (void)image; return 0; }
    virtual u32 GetImageHeight(CMwNod* image) { (void)image; return 0; }
    // Bits 2 to 4: the pixel kind (3 or 4 bytes a pixel).
    virtual u32 GetImageFormatFlags(CMwNod* image) { (void)image; return 0; }
    virtual const u8* GetImagePixelAddress(CMwNod* image, u32 x, u32 y)
    {
        (void)image; (void)x; (void)y;
        return nullptr;
    }

    // Lights (GxLight).
    virtual void SetLightColor(CMwNod* light, f32 r, f32 g, f32 b) { (void)light; (void)r; (void)g; (void)b; }
    virtual void SetLightIntensity(CMwNod* light, f32 intensity) { (void)light; (void)intensity; }

    // Scene trees (CPlugTree).
    virtual void SetTreeLocationRotation(CMwNod* tree, const GmMat3& rotation) { (void)tree; (void)rotation; }
    virtual void SetTreeLocationTrans(CMwNod* tree, const GmVec3& trans) { (void)tree; (void)trans; }
    virtual void SetTreeLocation(CMwNod* tree, const GmIso4& location) { (void)tree; (void)location; }
    virtual void SetTreeUseLocation(CMwNod* tree, bool use) { (void)tree; (void)use; }
    virtual bool GetTreeUsesLocation(CMwNod* tree) { (void)tree; return false; }
    virtual GmIso4 GetTreeLocation(CMwNod* tree)
    {
        (void)tree;
        GmIso4 identity;
        identity.SetIdentity();
        return identity;
    }
    // The 32-bit sub-visual selection word.
    virtual void SetTreeSubVisualSelection(CMwNod* tree, u32 word) { (void)tree; (void)word; }

    // Visuals (CPlugVisual, CPlugVisual3D): vertices of ten reals, position
    // then normal.
    virtual f32* GetVisualVertices(CMwNod* visual, u32* count)
    {
        (void)visual;
        *count = 0;
        return nullptr;
    }
    // The animation record's frame stamp; false while the visual has none.
    virtual bool GetVisualAnimStamp(CMwNod* visual, u32* stamp) { (void)visual; (void)stamp; return false; }
    virtual void SetVisualAnimStamp(CMwNod* visual, u32 stamp) { (void)visual; (void)stamp; }
    virtual void AddVisualAnimUser(CMwNod* visual, CMwNod* function) { (void)visual; (void)function; }
    virtual void MakeVisualRestCopy(CMwNod* visual) { (void)visual; }
    virtual CMwNod* GetVisualRestCopy(CMwNod* visual) { (void)visual; return nullptr; }
    virtual void SetVisualFlagBit3(CMwNod* visual, bool value) { (void)visual; (void)value; }
    // The blend-shape set's weights; null when the visual has no set.
    virtual CFastArray<f32>* GetBlendShapeWeights(CMwNod* visual) { (void)visual; return nullptr; }
    virtual void SetBlendShapesChanged(CMwNod* visual) { (void)visual; }
    virtual u32 ApplyBlendShapes(CMwNod* visual) { (void)visual; return 0; }
    // The global frame counter the visual shiver is gated by. The host
    // advances it; nothing in this program does.
    virtual u32 GetFrameCounter() { return 0; }
};

// The installed seam (the do-nothing defaults when none is).
IFuncPlugSeam& FuncPlugSeam_Get();
// Installs a seam (null: the defaults again); returns the previous one.
IFuncPlugSeam* FuncPlugSeam_Install(IFuncPlugSeam* seam);
