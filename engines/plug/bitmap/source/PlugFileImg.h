#pragma once
// CPlugFileImg: the base of the image files (TGA, DDS, PNG ...): an imported
// image with its size, and the bitmap made for it when a shader slot needs one.
// Only the fields the materials and shaders read are here so far.

#include "MwNodRef.h"
#include "PlugFile.h"

constexpr u32 PlugClassId_FileImg = 0x09025000u;

class CPlugFileImg : public CPlugFile
{
    MW_DECLARE_CLASS(CPlugFileImg, CPlugFile)
public:
    CPlugFileImg();
    ~CPlugFileImg() override;

    // Fields after those of CPlugFile.
    u32 Width = 0;
    u32 Height = 0;
    CMwNodRef Bitmap; // the image's own CPlugBitmap, or null
};
