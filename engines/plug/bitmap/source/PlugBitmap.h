#pragma once
// CPlugBitmap: a texture as the engine draws it: the image file it comes from
// and how it is sampled and blended. Only the fields the materials and shaders
// read are here so far.

#include "MwNodRef.h"
#include "Plug.h"

constexpr u32 PlugClassId_Bitmap = 0x09011000u;

constexpr u32 PlugTexAddress_Wrap = 0;
constexpr u32 PlugTexAddress_Clamp = 2;

// Render kinds.
constexpr u8 PlugBitmapRender_None = 0;
constexpr u8 PlugBitmapRender_Target = 4;

class CPlugBitmap : public CPlug
{
    MW_DECLARE_CLASS(CPlugBitmap, CPlug)
public:
    CPlugBitmap();
    ~CPlugBitmap() override;

    // Fields after those of CPlug.
    CSystemFid* ImageFid = nullptr; // the image file; not counted
    u8 RenderKind = PlugBitmapRender_None;
    u8 Format = 0;               // the image format
    u8 HasAlpha = 0;
    u8 AlphaBlendFormat = 0;
    u8 NoAlphaBlending = 0;
    u8 WantedFiltering = 0;      // 3 bits
    void* ExtraData = nullptr;   // not owned

    // The image the texture is made from (counted), and its addressing
    // (ETexAddress: 0 Wrap, 1 Mirror, 2 Clamp, 3 BorderSM3).
    void SetImage(CMwNod* image) { Image.Set(image); }
    void SetTexAddress(u32 u, u32 v, u32 w)
    {
        TexAddressU = u;
        TexAddressV = v;
        TexAddressW = w;
    }
    CMwNodRef Image;
    u32 TexAddressU = PlugTexAddress_Clamp;
    u32 TexAddressV = PlugTexAddress_Clamp;
    u32 TexAddressW = PlugTexAddress_Clamp;
    // The texture's sub-images (a CPlugBitmapAtlas) and the sprite parameters
    // it asks of the sprites drawn with it (a CPlugSpriteParam); both counted,
    // may be null.
    CMwNodRef Atlas;
    CMwNodRef SpriteParam;
};
