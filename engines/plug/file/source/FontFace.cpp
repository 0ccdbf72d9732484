#include "FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace
{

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
    Unload();
    if (!data || size == 0 || pixelHeight == 0)
        return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    Library = library;
    Bytes.assign(data, data + size);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, Bytes.data(), FT_Long(Bytes.size()), 0, &face) != 0)
    {
        Unload();
        return false;
    }
    Face = face;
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
        const u8* row = bitmap.buffer + (bitmap.pitch >= 0 ? s64(y) : s64(y) - s64(bitmap.rows) + 1) * bitmap.pitch;
        std::copy(row, row + bitmap.width, coverage.begin() + ptrdiff_t(y) * bitmap.width);
    }
    return true;
}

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
