#pragma once
// CPlugFileImg: the base of the image files (TGA, DDS, PNG ...): an imported
// image with its size and pixels, and the bitmap made for it when a shader
// slot needs one.
//
// Each image-file class reads one file kind (PlugImageReader.h); importing the
// file reads its pixels, and LoadPixels reads them again from the image's own
// file when they were never read. The base class reads no kind of its own.

#include "MwNodRef.h"
#include "PlugFile.h"
#include "PlugImageReader.h"

constexpr u32 PlugClassId_FileImg = 0x09025000u;

class CPlugFileImg : public CPlugFile
{
    MW_DECLARE_CLASS(CPlugFileImg, CPlugFile)
public:
    CPlugFileImg();
    ~CPlugFileImg() override;

    // Reads the image's pixels from the file's bytes; logs why a file of the
    // class's kind cannot be read.
    bool ImportFromBuffer(CClassicBuffer* buffer) override;
    u32 GetDataSize() override { return Pixels.Bytes.Count; }

    bool HasPixels() const { return Pixels.HasPixels(); }
    // Reads the pixels from the image's file unless they are held already;
    // answers HasPixels.
    bool LoadPixels();
    u32 GetMipCount() const { return Pixels.MipCount; }
    u32 GetFormatWord() const { return Pixels.FormatWord; }
    // The first byte of pixel (x, y) of the top level; null without readable
    // pixels or outside the image.
    const u8* GetPixelAddress(u32 x, u32 y) const;
    // 0xAARRGGBB; 0 when the pixel cannot be had (PlugImage_ReadPixel).
    u32 ReadPixel(u32 x, u32 y, u32 mip) const { return PlugImage_ReadPixel(Pixels, x, y, mip); }

    // Fields after those of CPlugFile.
    u32 Width = 0;
    u32 Height = 0;
    CMwNodRef Bitmap; // the image's own CPlugBitmap, or null
    SPlugImagePixels Pixels;

protected:
    // For the classes that read a file kind.
    explicit CPlugFileImg(EPlugImageFileKind kind);

private:
    bool ReadsKind = false;
    EPlugImageFileKind Kind = EPlugImageFileKind::Tga;
};

// The image-file classes by file kind, with the suffixes they read.
void PlugFileImg_RegisterExtensions();
