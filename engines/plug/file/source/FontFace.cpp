#include "FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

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
