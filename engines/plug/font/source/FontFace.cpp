#include "FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb-ot.h>
#include <hb.h>

#include "dynlib/DynLib.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace
{

// FreeType and HarfBuzz open with the first face loaded: only the fonts read
// faces, and start-up does not pay for mapping and relocating the two (and
// the libraries they bring) in every other run. Their functions keep their
// own names here.
struct SFreeTypeFunctions
{
    decltype(&::FT_Init_FreeType) FT_Init_FreeType = nullptr;
    decltype(&::FT_Done_FreeType) FT_Done_FreeType = nullptr;
    decltype(&::FT_New_Memory_Face) FT_New_Memory_Face = nullptr;
    decltype(&::FT_Done_Face) FT_Done_Face = nullptr;
    decltype(&::FT_Set_Pixel_Sizes) FT_Set_Pixel_Sizes = nullptr;
    decltype(&::FT_Get_Char_Index) FT_Get_Char_Index = nullptr;
    decltype(&::FT_Select_Charmap) FT_Select_Charmap = nullptr;
    decltype(&::FT_Load_Glyph) FT_Load_Glyph = nullptr;
    decltype(&::FT_Load_Sfnt_Table) FT_Load_Sfnt_Table = nullptr;
    decltype(&::FT_Get_Kerning) FT_Get_Kerning = nullptr;
    decltype(&::FT_MulFix) FT_MulFix = nullptr;
    decltype(&::FT_MulDiv) FT_MulDiv = nullptr;
};

struct SHarfBuzzFunctions
{
    decltype(&::hb_blob_create) hb_blob_create = nullptr;
    decltype(&::hb_blob_destroy) hb_blob_destroy = nullptr;
    decltype(&::hb_face_create) hb_face_create = nullptr;
    decltype(&::hb_face_destroy) hb_face_destroy = nullptr;
    decltype(&::hb_font_create) hb_font_create = nullptr;
    decltype(&::hb_font_destroy) hb_font_destroy = nullptr;
    decltype(&::hb_buffer_create) hb_buffer_create = nullptr;
    decltype(&::hb_buffer_destroy) hb_buffer_destroy = nullptr;
    decltype(&::hb_buffer_clear_contents) hb_buffer_clear_contents = nullptr;
    decltype(&::hb_buffer_add_utf32) hb_buffer_add_utf32 = nullptr;
    decltype(&::hb_buffer_set_direction) hb_buffer_set_direction = nullptr;
    decltype(&::hb_buffer_guess_segment_properties) hb_buffer_guess_segment_properties = nullptr;
    decltype(&::hb_shape) hb_shape = nullptr;
    decltype(&::hb_buffer_get_glyph_infos) hb_buffer_get_glyph_infos = nullptr;
    decltype(&::hb_buffer_get_glyph_positions) hb_buffer_get_glyph_positions = nullptr;
    decltype(&::hb_font_get_glyph_h_advance) hb_font_get_glyph_h_advance = nullptr;
    decltype(&::hb_set_create) hb_set_create = nullptr;
    decltype(&::hb_set_destroy) hb_set_destroy = nullptr;
    decltype(&::hb_set_next) hb_set_next = nullptr;
    decltype(&::hb_set_has) hb_set_has = nullptr;
    decltype(&::hb_ot_layout_collect_lookups) hb_ot_layout_collect_lookups = nullptr;
    decltype(&::hb_ot_layout_lookup_collect_glyphs) hb_ot_layout_lookup_collect_glyphs = nullptr;
    decltype(&::hb_ot_layout_has_positioning) hb_ot_layout_has_positioning = nullptr;
};

SFreeTypeFunctions Ft;
SHarfBuzzFunctions Hb;

const SDynLibFunction FreeTypeTable[] = {
    DYNLIB_FUNCTION(Ft, FT_Init_FreeType),
    DYNLIB_FUNCTION(Ft, FT_Done_FreeType),
    DYNLIB_FUNCTION(Ft, FT_New_Memory_Face),
    DYNLIB_FUNCTION(Ft, FT_Done_Face),
    DYNLIB_FUNCTION(Ft, FT_Set_Pixel_Sizes),
    DYNLIB_FUNCTION(Ft, FT_Get_Char_Index),
    DYNLIB_FUNCTION(Ft, FT_Select_Charmap),
    DYNLIB_FUNCTION(Ft, FT_Load_Glyph),
    DYNLIB_FUNCTION(Ft, FT_Load_Sfnt_Table),
    DYNLIB_FUNCTION(Ft, FT_Get_Kerning),
    DYNLIB_FUNCTION(Ft, FT_MulFix),
    DYNLIB_FUNCTION(Ft, FT_MulDiv),
};

const SDynLibFunction HarfBuzzTable[] = {
    DYNLIB_FUNCTION(Hb, hb_blob_create),
    DYNLIB_FUNCTION(Hb, hb_blob_destroy),
    DYNLIB_FUNCTION(Hb, hb_face_create),
    DYNLIB_FUNCTION(Hb, hb_face_destroy),
    DYNLIB_FUNCTION(Hb, hb_font_create),
    DYNLIB_FUNCTION(Hb, hb_font_destroy),
    DYNLIB_FUNCTION(Hb, hb_buffer_create),
    DYNLIB_FUNCTION(Hb, hb_buffer_destroy),
    DYNLIB_FUNCTION(Hb, hb_buffer_clear_contents),
    DYNLIB_FUNCTION(Hb, hb_buffer_add_utf32),
    DYNLIB_FUNCTION(Hb, hb_buffer_set_direction),
    DYNLIB_FUNCTION(Hb, hb_buffer_guess_segment_properties),
    DYNLIB_FUNCTION(Hb, hb_shape),
    DYNLIB_FUNCTION(Hb, hb_buffer_get_glyph_infos),
    DYNLIB_FUNCTION(Hb, hb_buffer_get_glyph_positions),
    DYNLIB_FUNCTION(Hb, hb_font_get_glyph_h_advance),
    DYNLIB_FUNCTION(Hb, hb_set_create),
    DYNLIB_FUNCTION(Hb, hb_set_destroy),
    DYNLIB_FUNCTION(Hb, hb_set_next),
    DYNLIB_FUNCTION(Hb, hb_set_has),
    DYNLIB_FUNCTION(Hb, hb_ot_layout_collect_lookups),
    DYNLIB_FUNCTION(Hb, hb_ot_layout_lookup_collect_glyphs),
    DYNLIB_FUNCTION(Hb, hb_ot_layout_has_positioning),
};

SDynLib FreeTypeLibrary{TORVU_FREETYPE_FILE_NAME, FreeTypeTable, std::size(FreeTypeTable)};
SDynLib HarfBuzzLibrary{TORVU_HARFBUZZ_FILE_NAME, HarfBuzzTable, std::size(HarfBuzzTable)};

// Both libraries, or the loader's reason why not.
bool OpenFontLibraries(std::string* why)
{
    return DynLib_Open(FreeTypeLibrary, why) && DynLib_Open(HarfBuzzLibrary, why);
}

f32 FromFixed(FT_Pos value)
{
    return f32(value) / 64.f;
}

// Older symbol and dingbat faces have only a symbol character map (platform
// 3, encoding 0), which FreeType does not select by itself: they map their
// glyphs at U+F020 to U+F0FF, where the system that made them puts the
// codes 0x20 to 0xFF of text set in such a face.
constexpr u32 SymbolFirstCode = 0x20, SymbolLastCode = 0xFF, SymbolCodeOffset = 0xF000;

// The glyph of a code, 0 for none. With the symbol map, a code of U+0020 to
// U+00FF that the map lacks is looked up at U+F020 to U+F0FF, as HarfBuzz
// does when it shapes the pairs of such a face.
FT_UInt GlyphIndexOf(FT_Face face, u32 code)
{
    const FT_UInt index = Ft.FT_Get_Char_Index(face, code);
    if (index != 0 || !face->charmap || face->charmap->encoding != FT_ENCODING_MS_SYMBOL || code < SymbolFirstCode ||
        code > SymbolLastCode)
        return index;
    return Ft.FT_Get_Char_Index(face, SymbolCodeOffset + code);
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
    if (Face)
        Ft.FT_Done_Face(static_cast<FT_Face>(Face));
    if (Library)
        Ft.FT_Done_FreeType(static_cast<FT_Library>(Library));
    Face = nullptr;
    Library = nullptr;
    Bytes.clear();
}

bool CFontFace::Load(const u8* data, u32 size, u32 pixelHeight, std::string* why)
{
    Unload();
    auto fail = [&](const char* what) {
        Unload();
        if (why)
            *why = what;
        return false;
    };
    if (!data || size == 0 || pixelHeight == 0)
        return fail("is not a font");
    std::string reason;
    if (!OpenFontLibraries(&reason))
        return fail(("cannot be read: the font library cannot be loaded (" + reason + ")").c_str());
    FT_Library library = nullptr;
    if (Ft.FT_Init_FreeType(&library) != 0)
        return fail("is not a font");
    Library = library;
    Bytes.assign(data, data + size);
    FT_Face face = nullptr;
    if (Ft.FT_New_Memory_Face(library, Bytes.data(), FT_Long(Bytes.size()), 0, &face) != 0)
        return fail("is not a font");
    Face = face;
    // FreeType selects a Unicode map when the face has one.
    if (!face->charmap)
        Ft.FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    // Strikes of bitmaps (colour ones too) come in a few sizes and would
    // render in colour or one bit: the pages hold grey coverage of outlines.
    if (!FT_IS_SCALABLE(face))
        return fail("has no scalable outlines (only bitmap or colour glyphs)");
    if (Ft.FT_Set_Pixel_Sizes(face, 0, pixelHeight) != 0 || !face->size)
        return fail("is not a font");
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

bool CFontFace::HasGlyph(u32 code) const
{
    return Face && GlyphIndexOf(static_cast<FT_Face>(Face), code) != 0;
}

bool CFontFace::GetGlyph(u32 code, SFontFaceGlyph* out) const
{
    FT_Face face = static_cast<FT_Face>(Face);
    if (!face)
        return false;
    const FT_UInt index = GlyphIndexOf(face, code);
    if (index == 0 || Ft.FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
        return false;
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    out->Advance = FromFixed(face->glyph->advance.x);
    out->Left = FromFixed(m.horiBearingX);
    out->Top = FromFixed(m.horiBearingY);
    out->Width = FromFixed(m.width);
    out->Height = FromFixed(m.height);
    return true;
}

bool CFontFace::RenderGlyph(u32 code, SFontFaceGlyph* out, std::vector<u8>& coverage, std::string* why) const
{
    FT_Face face = static_cast<FT_Face>(Face);
    coverage.clear();
    if (!face)
        return false;
    const FT_UInt index = GlyphIndexOf(face, code);
    if (index == 0)
        return false;
    if (const FT_Error error = Ft.FT_Load_Glyph(face, index, FT_LOAD_RENDER); error != 0)
    {
        if (why)
            *why = "FreeType error " + std::to_string(error);
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width && bitmap.rows && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        // FT_LOAD_RENDER renders outlines in grey levels: anything else is a bitmap.
        if (why)
            *why = "a bitmap, not an outline";
        return false;
    }
    out->Advance = FromFixed(slot->advance.x);
    out->Left = f32(slot->bitmap_left);
    out->Top = f32(slot->bitmap_top);
    out->Width = f32(bitmap.width);
    out->Height = f32(bitmap.rows);
    coverage.resize(size_t(bitmap.width) * bitmap.rows);
    for (u32 y = 0; y < bitmap.rows; y++)
    {
        const u8* row = bitmap.buffer + (bitmap.pitch >= 0 ? s64(y) : s64(y) - s64(bitmap.rows) + 1) * bitmap.pitch;
        std::copy(row, row + bitmap.width, coverage.begin() + ptrdiff_t(y) * bitmap.width);
    }
    return true;
}

namespace
{

using SGlyphPair = std::pair<FT_UInt, FT_UInt>;
// The correction of each kerned pair of glyphs, in 26.6 pixels.
using CGlyphKernings = std::map<SGlyphPair, FT_Pos>;
// The codes of the set that use each glyph.
using CCodesOfGlyph = std::map<FT_UInt, std::vector<u32>>;

// Without a table to list the pairs, each pair is asked: a large set (whole
// scripts of ideographs, which kerning does not concern) is built without.
constexpr size_t AskEveryPairLimit = 512;

CCodesOfGlyph CodesOfGlyphs(FT_Face face, std::vector<u32> codes)
{
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    CCodesOfGlyph glyphs;
    for (u32 code : codes)
        if (const FT_UInt index = GlyphIndexOf(face, code); index != 0)
            glyphs[index].push_back(code);
    return glyphs;
}

// The glyph pairs that the format-0 subtables of horizontal kerning in the
// face's "kern" table list, so that only those are asked of FreeType, which
// gives their values. False when the table is missing or in another form:
// then every pair is asked. A format-0 subtable is walked by its pair count,
// not its 16-bit length, which large tables overflow.
bool ListKernedPairs(FT_Face face, std::vector<SGlyphPair>& out)
{
    FT_ULong length = 0;
    if (Ft.FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) != 0 || length < 4)
        return false;
    std::vector<u8> table(length);
    if (Ft.FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length) != 0)
        return false;
    auto word = [&](size_t at) { return FT_UInt(table[at]) << 8 | table[at + 1]; };
    if (word(0) != 0)
        return false; // the 32-bit header of another form
    size_t at = 4;
    for (FT_UInt t = 0, count = word(2); t < count; t++)
    {
        if (at + 6 > length)
            return false;
        const FT_UInt coverage = word(at + 4);
        if (coverage >> 8 != 0)
        {
            if (word(at + 2) < 6)
                return false;
            at += word(at + 2);
            continue;
        }
        if (at + 14 > length)
            return false;
        const FT_UInt pairs = word(at + 6);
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

// The pairs of the "kern" table between glyphs of the set, as FreeType gives them.
void AddTableKernings(FT_Face face, const CCodesOfGlyph& glyphs, CGlyphKernings& out)
{
    if (!FT_HAS_KERNING(face))
        return;
    auto add = [&](FT_UInt left, FT_UInt right) {
        FT_Vector delta = {0, 0};
        if (Ft.FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) == 0 && delta.x != 0)
            out.emplace(SGlyphPair{left, right}, delta.x);
    };
    std::vector<SGlyphPair> listed;
    if (ListKernedPairs(face, listed))
    {
        for (const SGlyphPair& pair : listed)
            if (glyphs.count(pair.first) && glyphs.count(pair.second))
                add(pair.first, pair.second);
    }
    else if (glyphs.size() <= AskEveryPairLimit)
        for (const auto& [left, leftCodes] : glyphs)
            for (const auto& [right, rightCodes] : glyphs)
                add(left, right);
}

// A correction in font units at the face's size, scaled and rounded as
// FreeType does those of the "kern" table (FT_KERNING_DEFAULT): damped below
// 25 pixels per em, where rounding would make it too strong, then rounded to
// whole pixels, so that the pairs of both tables agree.
FT_Pos ScaleAsKerning(FT_Face face, FT_Pos units)
{
    const FT_Size_Metrics& metrics = face->size->metrics;
    FT_Pos x = Ft.FT_MulFix(units, metrics.x_scale);
    if (metrics.x_ppem < 25)
        x = Ft.FT_MulDiv(x, metrics.x_ppem, 25);
    return (x + 32) & ~FT_Pos(63);
}

struct SHarfBuzzFont
{
    explicit SHarfBuzzFont(const std::vector<u8>& bytes)
    {
        hb_blob_t* blob = Hb.hb_blob_create(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        Face = Hb.hb_face_create(blob, 0);
        Hb.hb_blob_destroy(blob);
        Font = Hb.hb_font_create(Face);
        Buffer = Hb.hb_buffer_create();
    }
    ~SHarfBuzzFont()
    {
        Hb.hb_buffer_destroy(Buffer);
        Hb.hb_font_destroy(Font);
        Hb.hb_face_destroy(Face);
    }
    SHarfBuzzFont(const SHarfBuzzFont&) = delete;
    SHarfBuzzFont& operator=(const SHarfBuzzFont&) = delete;

    // The change the face's positioning makes to the left glyph's advance
    // when the two codes are shaped alone, in font units; 0 when shaping
    // them gives other glyphs (a ligature, a decomposition).
    hb_position_t Shape(u32 left, FT_UInt leftGlyph, u32 right, FT_UInt rightGlyph)
    {
        // Substitutions that join or swap glyphs by their context are off:
        // only the pair's own glyphs are measured.
        static const hb_feature_t Features[] = {{HB_TAG('k', 'e', 'r', 'n'), 1, 0, ~0u},
                                                {HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
                                                {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u},
                                                {HB_TAG('c', 'a', 'l', 't'), 0, 0, ~0u},
                                                {HB_TAG('r', 'c', 'l', 't'), 0, 0, ~0u}};
        Hb.hb_buffer_clear_contents(Buffer);
        const uint32_t text[2] = {left, right};
        Hb.hb_buffer_add_utf32(Buffer, text, 2, 0, 2);
        Hb.hb_buffer_set_direction(Buffer, HB_DIRECTION_LTR);
        Hb.hb_buffer_guess_segment_properties(Buffer);
        Hb.hb_shape(Font, Buffer, Features, unsigned(std::size(Features)));
        unsigned count = 0;
        const hb_glyph_info_t* infos = Hb.hb_buffer_get_glyph_infos(Buffer, &count);
        const hb_glyph_position_t* positions = Hb.hb_buffer_get_glyph_positions(Buffer, nullptr);
        if (count != 2 || infos[0].codepoint != leftGlyph || infos[1].codepoint != rightGlyph)
            return 0;
        return positions[0].x_advance - Hb.hb_font_get_glyph_h_advance(Font, leftGlyph);
    }

    hb_face_t* Face = nullptr;
    hb_font_t* Font = nullptr;
    hb_buffer_t* Buffer = nullptr;
};

// The glyphs that the lookups of the positioning table's "kern" feature (of
// any script and language) cover: a pair with a glyph outside is not kerned
// there, and is not shaped.
struct SKernedGlyphs
{
    explicit SKernedGlyphs(hb_face_t* face)
    {
        hb_set_t* lookups = Hb.hb_set_create();
        const hb_tag_t features[] = {HB_TAG('k', 'e', 'r', 'n'), HB_TAG_NONE};
        Hb.hb_ot_layout_collect_lookups(face, HB_OT_TAG_GPOS, nullptr, nullptr, features, lookups);
        for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; Hb.hb_set_next(lookups, &lookup);)
            Hb.hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GPOS, lookup, Glyphs, Glyphs, Glyphs, nullptr);
        Hb.hb_set_destroy(lookups);
    }
    ~SKernedGlyphs() { Hb.hb_set_destroy(Glyphs); }
    SKernedGlyphs(const SKernedGlyphs&) = delete;
    SKernedGlyphs& operator=(const SKernedGlyphs&) = delete;

    bool Has(FT_UInt glyph) const { return Hb.hb_set_has(Glyphs, glyph); }

    hb_set_t* Glyphs = Hb.hb_set_create();
};

// The pairs of the "GPOS" table between glyphs of the set, each pair shaped
// alone (HarfBuzz has no list of a face's pairs to give): a pair already
// known from the "kern" table keeps that table's value. Only the glyphs that
// the kerning lookups cover are paired; when they are more than
// FontFace_MaxShapedGlyphs, none is, and their count is the answer: the
// glyphs left unkerned.
u32 AddPositioningKernings(FT_Face face, const std::vector<u8>& bytes, const CCodesOfGlyph& glyphs,
                           CGlyphKernings& out)
{
    SHarfBuzzFont font(bytes);
    if (!Hb.hb_ot_layout_has_positioning(font.Face))
        return 0;
    const SKernedGlyphs kerned(font.Face);
    std::vector<std::pair<FT_UInt, u32>> covered; // each glyph with its first code
    for (const auto& [glyph, codes] : glyphs)
        if (kerned.Has(glyph))
            covered.emplace_back(glyph, codes.front());
    if (covered.size() > FontFace_MaxShapedGlyphs)
        return u32(covered.size());
    for (const auto& [left, leftCode] : covered)
        for (const auto& [right, rightCode] : covered)
            if (const hb_position_t units = font.Shape(leftCode, left, rightCode, right))
                if (const FT_Pos correction = ScaleAsKerning(face, units))
                    out.emplace(SGlyphPair{left, right}, correction);
    return 0;
}

// Each glyph pair for every pair of codes that use its glyphs, within the limit.
bool ToCodePairs(const CGlyphKernings& kernings, const CCodesOfGlyph& glyphs, std::vector<SFontFaceKerning>& out,
                 std::string* why)
{
    u64 total = 0;
    for (const auto& [pair, correction] : kernings)
        total += u64(glyphs.at(pair.first).size()) * glyphs.at(pair.second).size();
    if (total > FontFace_MaxKerningPairs)
    {
        *why = "the characters have " + std::to_string(total) + " kerning pairs, more than a font may store (" +
               std::to_string(FontFace_MaxKerningPairs) + ")";
        return false;
    }
    for (const auto& [pair, correction] : kernings)
        for (u32 l : glyphs.at(pair.first))
            for (u32 r : glyphs.at(pair.second))
                out.push_back({l, r, FromFixed(correction)});
    std::sort(out.begin(), out.end(), [](const SFontFaceKerning& a, const SFontFaceKerning& b) {
        return a.Left != b.Left ? a.Left < b.Left : a.Right < b.Right;
    });
    return true;
}

} // namespace

bool CFontFace::GetKernings(const std::vector<u32>& codes, std::vector<SFontFaceKerning>& out, std::string* why,
                            u32* unkernedGlyphs) const
{
    return CollectKernings(codes, true, out, why, unkernedGlyphs);
}

bool CFontFace::GetPositioningKernings(const std::vector<u32>& codes, std::vector<SFontFaceKerning>& out,
                                       std::string* why, u32* unkernedGlyphs) const
{
    return CollectKernings(codes, false, out, why, unkernedGlyphs);
}

bool CFontFace::CollectKernings(const std::vector<u32>& codes, bool withKernTable,
                                std::vector<SFontFaceKerning>& out, std::string* why, u32* unkernedGlyphs) const
{
    out.clear();
    if (unkernedGlyphs)
        *unkernedGlyphs = 0;
    FT_Face face = static_cast<FT_Face>(Face);
    if (!face)
        return true;
    const CCodesOfGlyph glyphs = CodesOfGlyphs(face, codes);
    CGlyphKernings kernings;
    if (withKernTable)
        AddTableKernings(face, glyphs, kernings);
    const u32 unkerned = AddPositioningKernings(face, Bytes, glyphs, kernings);
    if (unkernedGlyphs)
        *unkernedGlyphs = unkerned;
    return ToCodePairs(kernings, glyphs, out, why);
}

f32 CFontFace::GetKerning(u32 left, u32 right) const
{
    FT_Face face = static_cast<FT_Face>(Face);
    if (!face || !FT_HAS_KERNING(face))
        return 0.f;
    FT_Vector delta = {0, 0};
    if (Ft.FT_Get_Kerning(face, GlyphIndexOf(face, left), GlyphIndexOf(face, right), FT_KERNING_DEFAULT, &delta) != 0)
        return 0.f;
    return FromFixed(delta.x);
}
