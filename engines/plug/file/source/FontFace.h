#pragma once
// CFontFace: a TrueType face read through FreeType, at one pixel height: its
// vertical metrics, the metrics of each glyph and the kerning between two.
// Every value is in pixels. The face keeps its own copy of the file's bytes,
// which FreeType reads for as long as the face lives.

#include "ClassicTypes.h"

#include <vector>

struct SFontFaceGlyph
{
    f32 Advance = 0.f;
    f32 Left = 0.f;   // from the pen to the ink's left edge
    f32 Top = 0.f;    // from the baseline up to the ink's top
    f32 Width = 0.f;  // of the ink
    f32 Height = 0.f;
};

struct SFontFaceKerning
{
    u32 Left = 0;
    u32 Right = 0;
    f32 Correction = 0.f;
};

class CFontFace
{
public:
    CFontFace();
    ~CFontFace();
    CFontFace(const CFontFace&) = delete;
    CFontFace& operator=(const CFontFace&) = delete;

    // False, the face left empty, when the bytes are no face FreeType reads
    // or the height cannot be set.
    bool Load(const u8* data, u32 size, u32 pixelHeight);
    bool IsLoaded() const { return Face != nullptr; }

    // Above the baseline (positive) and below it (negative).
    f32 GetAscender() const;
    f32 GetDescender() const;
    // False when the face has no glyph for the character.
    bool GetGlyph(u32 code, SFontFaceGlyph* out) const;
    f32 GetKerning(u32 left, u32 right) const;
    // Every ordered pair of codes that the face kerns (its "kern" table),
    // sorted by left code, then right code: the pairs the table lists are
    // asked of FreeType, not every pair of the set.
    void GetKernings(const std::vector<u32>& codes, std::vector<SFontFaceKerning>& out) const;
    // The glyph rendered with anti-aliasing: its metrics, those of its pixels
    // (Left and Top from the bitmap's corner, Width and Height its size), and
    // its coverage, Width x Height bytes, rows top first. False when the face
    // has no glyph for the character or it cannot be rendered.
    bool RenderGlyph(u32 code, SFontFaceGlyph* out, std::vector<u8>& coverage) const;

private:
    void Unload();

    void* Library = nullptr; // FT_Library
    void* Face = nullptr;    // FT_Face
    std::vector<u8> Bytes;
};
