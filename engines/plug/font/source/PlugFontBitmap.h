#pragma once
// CPlugFontBitmap: a font of glyphs laid out in textures (one or more
// pages), each glyph with its advance, its ink box, its page and its place in
// that page, and the kerning of the pairs that have one. Its glyphs are built
// from a TrueType face (CFontFace) at one pixel height, for a given set of
// characters: by their outlines' metrics in one texture (BuildFromFace), or
// rendered into pages whose pixels the caller stores (BuildWithPages).
//
// Four vertical metrics, in glyph heights up from the baseline, bottom first:
// the descender (negative), the baseline (0), the top of the capitals and the
// ascender. The glyph height is the face's line height, ascender to
// descender.
//
// Stored form: one versioned chunk (version 0), not skippable, since a font
// without its glyphs would draw nothing: the four metrics; the page count
// (at most PlugFontBitmap_MaxPages) and a reference to each page's texture
// (CPlugBitmap); the glyph count and each glyph, sorted by code (code, page,
// advance, ink box X0 Y0 X1 Y1, texture rectangle U0 V0 U1 V1: u32, u32, nine
// f32); the kerning count and each pair, sorted (left code, right code, the
// correction: u32, u32, f32). A stream whose counts run past its end, whose
// codes are out of order or beyond U+10FFFF, whose numbers are not finite,
// whose rectangles leave the texture or whose glyph names a page the font
// does not have fails the read, the font left as it was.

#include "MwNodRef.h"
#include "PlugFont.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class CFontFace;

constexpr u32 PlugClassId_FontBitmap = 0x0904E000u;
constexpr u32 PlugFontBitmap_MaxPages = 16;
constexpr u32 PlugFontBitmap_MaxCode = 0x10FFFF;

// A texture page of a built font: its coverage, Side x Side bytes, rows top
// first.
struct SPlugFontPage
{
    u32 Side = 0;
    std::vector<u8> Coverage;
};

struct SPlugFontPagesOptions
{
    u32 Padding = 1;   // pixels between glyphs and from the page's edges
    u32 MaxSide = 1024; // a power of two
    u32 MaxPages = PlugFontBitmap_MaxPages;
};


class CPlugFontBitmap : public CPlugFont
{
    MW_DECLARE_CLASS(CPlugFontBitmap, CPlugFont)
public:
    CPlugFontBitmap();
    ~CPlugFontBitmap() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    f32 GetAscentRatio() override;
    bool GetGlyph(u32 code, SPlugFontGlyph* out) const override;
    f32 GetKerning(u32 left, u32 right) const override;

    // The glyphs of characters (each once; those the face lacks are left
    // out), packed in rows into a texture atlasWidth pixels wide. False, the
    // font left as it was, when the face is not loaded, has no glyph at all
    // or its kerning pairs are more than a font stores.
    bool BuildFromFace(const CFontFace& face, const std::u16string& characters, u32 atlasWidth = 1024);
    // The glyphs of codes rendered by the face (anti-aliased coverage) and
    // packed in square pages (FontPagePacker.h), whose pixels pages receives;
    // Pages is left for the caller to fill with their textures. Codes the
    // face lacks are left out. False, with *why set and the font left as it
    // was, when the face is not loaded, has none of the glyphs, has a glyph
    // it cannot render (then *faceFault, when given, is set: the fault lies
    // in the face, not in what was asked of it), a glyph is larger than a
    // page, the glyphs do not fit the pages or their kerning pairs are more
    // than a font stores. *unkernedGlyphs (when given) counts the glyphs
    // whose positioning pairs were left out (CFontFace::GetKernings).
    bool BuildWithPages(const CFontFace& face, const std::vector<u32>& codes, const SPlugFontPagesOptions& options,
                        std::vector<SPlugFontPage>& pages, std::string* why, bool* faceFault = nullptr,
                        u32* unkernedGlyphs = nullptr);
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
    // The textures the glyphs lie in (CPlugBitmap, counted; a page whose file
    // could not be had is null), indexed by SPlugFontGlyph::Page.
    std::vector<CMwNodRef> Pages;

private:
    // The metrics and the kerning of the face, once the glyphs are known;
    // false, the font left as it was, when the kerning is more than a font stores.
    bool TakeFaceMetrics(const CFontFace& face, std::vector<SPlugFontGlyph>&& glyphs, std::string* why,
                         u32* unkernedGlyphs = nullptr);
    bool ReadStoredForm(CClassicArchive* archive);
    void WriteStoredForm(CClassicArchive* archive);
};
