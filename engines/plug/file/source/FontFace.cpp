/*
 * Wraps one FreeType face, loaded from memory at a fixed pixel height, and answers questions about
 * its metrics, glyph bitmaps and kerning. Load has to succeed first; until then the getters answer
 * 0, false or an empty list. The glyph methods go from character code to glyph index to the face's
 * single glyph slot, and copy the results out before another load overwrites it. Kerning lists
 * come from the font's own pair table when it can be read, and otherwise from asking about each
 * pair of glyphs.
 */
#include "FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace
{

// FreeType gives these sizes in 1/64 pixel: 672 becomes 10.5.
f32 FromFixed(FT_Pos value)
{
    return f32(value) / 64.f;
}

} // namespace

CFontFace::CFontFace()
{
}

CFontFace::~CFontFace()
{
    Unload();
}

void CFontFace::Unload()
{
    // The order matters: the face belongs to the library and reads from Bytes, so it goes first
    // and the bytes last. Nulling the pointers makes a second call harmless.
    if (Face)
        FT_Done_Face(static_cast<FT_Face>(Face));
    if (Library)
        FT_Done_FreeType(static_cast<FT_Library>(Library));
    Face = nullptr;
    Library = nullptr;
    Bytes.clear();
}

bool CFontFace::Load(const u8* data, u32 size, u32 pixelHeight)
{
    // The old face goes even when the new arguments are refused below, so a failed Load leaves
    // nothing loaded.
    Unload();
    if (!data || size == 0 || pixelHeight == 0)
        return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    // Stored at once, so that Unload can free the library if a later step fails.
    Library = library;
    // FreeType does not copy a memory font, so this copy must stay in place and unchanged as long
    // as the face exists.
    Bytes.assign(data, data + size);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, Bytes.data(), FT_Long(Bytes.size()), 0, &face) != 0)
    {
        Unload();
        return false;
    }
    Face = face;
    // A width of 0 tells FreeType to use the same value as the height.
    if (FT_Set_Pixel_Sizes(face, 0, pixelHeight) != 0 || !face->size)
    {
        Unload();
        return false;
    }
    return true;
}

f32 CFontFace::GetAscender() const
{
    return Face ? FromFixed(static_cast<FT_Face>(Face)->size->metrics.ascender) : 0.f;
}

f32 CFontFace::GetDescender() const
{
    return Face ? FromFixed(static_cast<FT_Face>(Face)->size->metrics.descender) : 0.f;
}

bool CFontFace::GetGlyph(u32 code, SFontFaceGlyph* out) const
{
    FT_Face face = static_cast<FT_Face>(Face);
    if (!face)
        return false;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 is the font's missing-glyph shape: a character the font lacks fails here instead of
    // yielding that shape, and out stays untouched.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
        return false;
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    out->Advance = FromFixed(face->glyph->advance.x);
    out->Left = FromFixed(m.horiBearingX);
    out->Top = FromFixed(m.horiBearingY);
    out->Width = FromFixed(m.width);
    out->Height = FromFixed(m.height);
    return true;
}

// Unlike GetGlyph, whose sizes can be fractions of a pixel, this gives the box of the rendered
// bitmap in whole pixels, with one coverage byte per pixel, top row first.
bool CFontFace::RenderGlyph(u32 code, SFontFaceGlyph* out, std::vector<u8>& coverage) const
{
    FT_Face face = static_cast<FT_Face>(Face);
    coverage.clear();
    if (!face)
        return false;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph without pixels, such as a space, passes this test and returns its advance with an
    // empty coverage.
    if (bitmap.width && bitmap.rows && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false; // FT_LOAD_RENDER renders in grey levels: anything else is a bitmap-only face
    out->Advance = FromFixed(slot->advance.x);
    out->Left = f32(slot->bitmap_left);
    out->Top = f32(slot->bitmap_top);
    out->Width = f32(bitmap.width);
    out->Height = f32(bitmap.rows);
    coverage.resize(size_t(bitmap.width) * bitmap.rows);
    for (u32 y = 0; y < bitmap.rows; y++)
    {
        // With a negative pitch the buffer starts at the bottom row. For 3 rows and pitch -4, y =
        // 0 gives (0 - 3 + 1) * -4 = 8, the top row, and y = 2 gives 0.
        const u8* row = bitmap.buffer + (bitmap.pitch >= 0 ? s64(y) : s64(y) - s64(bitmap.rows) + 1) * bitmap.pitch;
        // Only width bytes of each row are copied, so any padding up to the pitch is dropped and
        // the rows lie end to end.
        std::copy(row, row + bitmap.width, coverage.begin() + ptrdiff_t(y) * bitmap.width);
    }
    return true;
}

namespace
{

using SGlyphPair = std::pair<FT_UInt, FT_UInt>;
// Without a table to list the pairs, each pair is asked: a large set (whole
// scripts of ideographs, which kerning does not concern) is built without.
constexpr size_t AskEveryPairLimit = 512;

// The glyph pairs that the format-0 subtables of horizontal kerning in the
// face's "kern" table list, so that only those are asked of FreeType, which
// gives their values. False when the table is missing or in another form:
// then every pair is asked. A format-0 subtable is walked by its pair count,
// not its 16-bit length, which large tables overflow.
bool ListKernedPairs(FT_Face face, std::vector<SGlyphPair>& out)
{
    // With a null buffer the first call only reports the table's length; the second fills the
    // buffer.
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) != 0 || length < 4)
        return false;
    std::vector<u8> table(length);
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length) != 0)
        return false;
    // Font tables are big-endian: bytes 0x01 0x02 read as 0x0102. The lambda checks no bounds, so
    // each use needs a length test before it.
    auto word = [&](size_t at) { return FT_UInt(table[at]) << 8 | table[at + 1]; };
    if (word(0) != 0)
        return false; // the 32-bit header of another form
    size_t at = 4;
    for (FT_UInt t = 0, count = word(2); t < count; t++)
    {
        if (at + 6 > length)
            return false;
        const FT_UInt coverage = word(at + 4);
        // The high byte of the coverage word is the subtable's format. Other formats are stepped
        // over by their stated length, which must cover at least the 6-byte header already read.
        if (coverage >> 8 != 0)
        {
            if (word(at + 2) < 6)
                return false;
            at += word(at + 2);
            continue;
        }
        // The 14 bytes are the 6-byte subtable header and the 8-byte format-0 header, whose first
        // word is the pair count.
        if (at + 14 > length)
            return false;
        const FT_UInt pairs = word(at + 6);
        // Each pair takes 6 bytes: left glyph, right glyph and a value that is not read here.
        // Three pairs in a subtable at 4 end at 4 + 14 + 18 = 36.
        if (at + 14 + size_t(pairs) * 6 > length)
            return false;
        // Horizontal (bit 0), neither minimum values (bit 1) nor cross-stream (bit 2).
        if ((coverage & 7) == 1)
            for (FT_UInt p = 0; p < pairs; p++)
                out.push_back({word(at + 14 + p * 6), word(at + 16 + p * 6)});
        at += 14 + size_t(pairs) * 6;
    }
    return true;
}

} // namespace

void CFontFace::GetKernings(const std::vector<u32>& codes, std::vector<SFontFaceKerning>& out) const
{
    out.clear();
    FT_Face face = static_cast<FT_Face>(Face);
    if (!face || !FT_HAS_KERNING(face))
        return;
    // Several codes can share a glyph, so kerning is looked up per glyph and then spread over the
    // codes.
    std::unordered_map<FT_UInt, std::vector<u32>> codesOfGlyph;
    std::vector<FT_UInt> indices(codes.size());
    for (size_t i = 0; i < codes.size(); i++)
        if ((indices[i] = FT_Get_Char_Index(face, codes[i])) != 0)
            codesOfGlyph[indices[i]].push_back(codes[i]);
    // Adds one entry per combination of codes: 2 codes on the left glyph and 3 on the right give
    // 6. Both glyphs must already be keys, because operator[] would insert a missing one, even
    // while the loops below walk the map.
    auto add = [&](FT_UInt left, FT_UInt right) {
        FT_Vector delta = {0, 0};
        if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) != 0 || delta.x == 0)
            return;
        for (u32 l : codesOfGlyph[left])
            for (u32 r : codesOfGlyph[right])
                out.push_back({l, r, FromFixed(delta.x)});
    };
    std::vector<SGlyphPair> listed;
    // Pairs gathered before a false return are ignored. The fallback then asks about at most 512 *
    // 512 = 262144 glyph pairs, and a larger set gets no kerning.
    if (ListKernedPairs(face, listed))
    {
        for (const SGlyphPair& pair : listed)
            if (codesOfGlyph.count(pair.first) && codesOfGlyph.count(pair.second))
                add(pair.first, pair.second);
    }
    else if (codesOfGlyph.size() <= AskEveryPairLimit)
        for (const auto& [left, leftCodes] : codesOfGlyph)
            for (const auto& [right, rightCodes] : codesOfGlyph)
                add(left, right);
    // Sorting by code removes the map's unspecified order from the result and brings duplicates
    // together, as std::unique needs.
    std::sort(out.begin(), out.end(), [](const SFontFaceKerning& a, const SFontFaceKerning& b) {
        return a.Left != b.Left ? a.Left < b.Left : a.Right < b.Right;
    });
    // Duplicates arise when a code is passed twice or when two subtables list the same pair. Their
    // values are equal, since FreeType was asked the same question.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const SFontFaceKerning& a, const SFontFaceKerning& b) {
                              return a.Left == b.Left && a.Right == b.Right;
                          }),
              out.end());
}

// An answer of 0 can mean no face, no kerning data, a failed lookup or a pair that is simply not
// kerned.
f32 CFontFace::GetKerning(u32 left, u32 right) const
{
    FT_Face face = static_cast<FT_Face>(Face);
    if (!face || !FT_HAS_KERNING(face))
        return 0.f;
    FT_Vector delta = {0, 0};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT,
                       &delta) != 0)
        return 0.f;
    return FromFixed(delta.x);
}
