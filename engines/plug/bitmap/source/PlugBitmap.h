#pragma once
// CPlugBitmap: a texture as the engine draws it: the image file it comes from
// and how it is sampled and blended.
//
// Stored form: one versioned chunk with the image (a reference to its image
// file) and the three addressing modes, so that a texture made once keeps how
// it is addressed; a second one with its atlas and its sprite parameters
// (version 0, two references, either may be none), which a texture file
// gives the sprites drawn with it. The other fields are worked out when the
// texture is drawn and are not stored.

#include "MwNodRef.h"
#include "Plug.h"

constexpr u32 PlugClassId_Bitmap = 0x09011000u;

// ETexAddress.
constexpr u32 PlugTexAddress_Wrap = 0;
constexpr u32 PlugTexAddress_Mirror = 1;
constexpr u32 PlugTexAddress_Clamp = 2;
constexpr u32 PlugTexAddress_BorderSM3 = 3;

// Render kinds.
constexpr u8 PlugBitmapRender_None = 0;
constexpr u8 PlugBitmapRender_Target = 4;

class CPlugBitmap : public CPlug
{
    MW_DECLARE_CLASS(CPlugBitmap, CPlug)
    MW_MEMBER_TABLE_ACCESS(CPlugBitmap);

public:
    CPlugBitmap();
    ~CPlugBitmap() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // Fields after those of CPlug.
    CSystemFid* ImageFid = nullptr; // the image's file; not counted (the image holds it)
    u8 RenderKind = PlugBitmapRender_None;
    u8 Format = 0;               // the image format
    u8 HasAlpha = 0;
    u8 AlphaBlendFormat = 0;
    u8 NoAlphaBlending = 0;
    u8 WantedFiltering = 0;      // 3 bits
    void* ExtraData = nullptr;   // not owned

    // What the shaders read of the image and the render target: the image's
    // component count, the format flags word (its bit 12 decides how an
    // alpha-blended shader draws it), the render target's kind code, kind and
    // flags, and whether decals are placed on the bitmap.
    u32 GetImageNbComp() const { return ImageNbComp; }
    u32 ImageNbComp = 0;
    u32 FormatFlags = 0;
    u32 RenderTargetCode = 0;
    u32 RenderTargetKind = 0;
    u32 RenderTargetFlags = 0;
    bool HasDecals = false;

    // Holds the image file (counted; null lets it go); the image's file
    // becomes the bitmap's ImageFid.
    void SetImage(CMwNod* image);
    void SetTexAddress(u32 u, u32 v, u32 w)
    {
        TexAddressU = u;
        TexAddressV = v;
        TexAddressW = w;
    }
    // Makes sure the image's pixels are at hand, reading them from the
    // image's file when needed; false without an image or when its pixels
    // cannot be had. A video image counts as available.
    bool ReGenerate();
    // Of the image: its mip levels (0 without pixels) and its format word
    // (PlugImageReader.h).
    u32 GetMipCount() const;
    u32 GetImageFormatWord() const;

    CMwNodRef Image; // a CPlugFileImg
    u32 TexAddressU = PlugTexAddress_Clamp;
    u32 TexAddressV = PlugTexAddress_Clamp;
    u32 TexAddressW = PlugTexAddress_Clamp;
    // The texture's sub-images (a CPlugBitmapAtlas) and the sprite parameters
    // it asks of the sprites drawn with it (a CPlugSpriteParam); both counted,
    // may be null.
    CMwNodRef Atlas;
    CMwNodRef SpriteParam;

private:
    void ArchiveSpriteParts(CClassicArchive* archive);
};

// Pixel (x, y) of mip level mip of the bitmap's image as 0xAARRGGBB; 0 when
// the bitmap has no readable pixels there.
u32 PlugBitmap_ReadPixel(const CPlugBitmap* bitmap, u32 x, u32 y, u32 mip);
