#pragma once
// CFontFace: a TrueType face read through FreeType, at one pixel height: its
// vertical metrics, the metrics of each glyph and the kerning between two.
// Every value is in pixels. The face keeps its own copy of the file's bytes,
// which FreeType reads for as long as the face lives.
//
// Kerning comes from both of a face's tables: the old "kern" table, read
// through FreeType, and the pair positioning of the "GPOS" table, which most
// current faces carry alone, read by shaping each pair through HarfBuzz. A
// pair both tables hold keeps the "kern" table's value.

#include "ClassicTypes.h"

#include <string>
#include <vector>

// The kerning pairs a font stores at most: each glyph pair a table lists is
// stored for every pair of codes that use the two glyphs, which a face that
// maps many codes to one glyph multiplies without bound.
constexpr u32 FontFace_MaxKerningPairs = 65536;
// The glyphs of a set that the positioning table's kerning lookups cover,
// whose every pair is shaped for its positioning kerning (some 260,000 pairs
// at most, a quarter of a second): above it only the "kern" table's pairs
// are read, and the glyphs are counted as left unkerned.
constexpr u32 FontFace_MaxShapedGlyphs = 512;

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

    // False, the face left empty, when the bytes are no face FreeType reads,
    // the face has no outlines to scale (bitmap or colour strikes only) or
    // the height cannot be set; *why (when given) then completes "<file> ...".
    bool Load(const u8* data, u32 size, u32 pixelHeight, std::string* why = nullptr);
    bool IsLoaded() const { return Face != nullptr; }

    // Above the baseline (positive) and below it (negative).
    f32 GetAscender() const;
    f32 GetDescender() const;
    // Whether the face maps the character to a glyph of its own. A face with
    // only a symbol map (platform 3, encoding 0) maps U+0020 to U+00FF to its
    // glyphs of U+F020 to U+F0FF too.
    bool HasGlyph(u32 code) const;
    // False when the face has no glyph for the character.
    bool GetGlyph(u32 code, SFontFaceGlyph* out) const;
    f32 GetKerning(u32 left, u32 right) const;
    // Every ordered pair of codes that the face kerns, of both its tables,
    // sorted by left code, then right code: the pairs the "kern" table lists
    // are asked of FreeType, not every pair of the set. False, with *why,
    // when they are more than FontFace_MaxKerningPairs. *unkernedGlyphs
    // (when given) is the count of the set's glyphs whose positioning pairs
    // were left out: all those the positioning table kerns when they are
    // more than FontFace_MaxShapedGlyphs, else 0.
    bool GetKernings(const std::vector<u32>& codes, std::vector<SFontFaceKerning>& out, std::string* why,
                     u32* unkernedGlyphs = nullptr) const;
    // The pairs of the positioning table alone, rounded to whole pixels as
    // FreeType rounds those of the "kern" table; none for a face without one
    // or a set of which that table kerns more than FontFace_MaxShapedGlyphs
    // glyphs.
    bool GetPositioningKernings(const std::vector<u32>& codes, std::vector<SFontFaceKerning>& out, std::string* why,
                                u32* unkernedGlyphs = nullptr) const;
    // The glyph rendered with anti-aliasing: its metrics, those of its pixels
    // (Left and Top from the bitmap's corner, Width and Height its size), and
    // its coverage, Width x Height bytes, rows top first. False when the face
    // has no glyph for the character, or, with *why (when given), when
    // FreeType cannot load or render the glyph it has.
    bool RenderGlyph(u32 code, SFontFaceGlyph* out, std::vector<u8>& coverage, std::string* why = nullptr) const;

private:
    void Unload();
    // The pairs of the positioning table, and of the "kern" table when asked.
    bool CollectKernings(const std::vector<u32>& codes, bool withKernTable, std::vector<SFontFaceKerning>& out,
                         std::string* why, u32* unkernedGlyphs) const;

    void* Library = nullptr; // FT_Library
    void* Face = nullptr;    // FT_Face
    std::vector<u8> Bytes;
};
