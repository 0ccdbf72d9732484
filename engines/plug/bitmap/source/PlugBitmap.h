#pragma once
// CPlugBitmap: a texture as the engine draws it: the image file it comes from
// and how it is sampled and blended. Only the fields the materials and shaders
// read are here so far.

#include "Plug.h"

constexpr u32 PlugClassId_Bitmap = 0x09011000u;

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
};
