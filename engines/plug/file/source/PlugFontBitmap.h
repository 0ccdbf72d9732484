#pragma once
// CPlugFontBitmap: a font of glyphs laid out in one texture, each glyph with
// its advance, its ink box and its place in the texture, and the kerning of
// the pairs that have one. Its glyphs are built from a TrueType face
// (CFontFace) at one pixel height, for a given set of characters.
//
// Four vertical metrics, in glyph heights up from the baseline, bottom first:
// the descender (negative), the baseline (0), the top of the capitals and the
// ascender. The glyph height is the face's line height, ascender to
// descender.

#include "PlugFont.h"

#include <map>
#include <utility>
#include <vector>

class CFontFace;

constexpr u32 PlugClassId_FontBitmap = 0x0904E000u;

class CPlugFontBitmap : public CPlugFont
{
    MW_DECLARE_CLASS(CPlugFontBitmap, CPlugFont)
public:
    CPlugFontBitmap();
    ~CPlugFontBitmap() override;

    f32 GetAscentRatio() override;
    bool GetGlyph(u32 code, SPlugFontGlyph* out) const override;
    f32 GetKerning(u32 left, u32 right) const override;

    // The glyphs of characters (each once; those the face lacks are left
    // out), packed in rows into a texture atlasWidth pixels wide. False, the
    // font left as it was, when the face is not loaded or has no glyph at all.
    bool BuildFromFace(const CFontFace& face, const std::u16string& characters, u32 atlasWidth = 1024);
    // The same from the bytes of a TrueType file.
    bool BuildFromTrueType(const u8* data, u32 size, u32 pixelHeight, const std::u16string& characters);

    // The four metrics are ordered when none is below the one before it.
    bool AreMetricsOrdered() const;
    // Halfway between the descender and the top of the capitals, in glyph
    // heights: the line's visual centre.
    f32 GetCenterMetric() const { return (VerticalMetrics[2] + VerticalMetrics[0]) * 0.5f; }

    std::vector<SPlugFontGlyph> Glyphs; // sorted by code
    std::map<std::pair<u32, u32>, f32> Kernings;
    f32 VerticalMetrics[4] = {-0.25f, 0.f, 0.6f, 0.75f};
};
