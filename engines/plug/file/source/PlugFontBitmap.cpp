/*
 * Turns a loaded face into glyph records, kerning pairs and vertical metrics that can be looked up
 * without the face. A build reduces the text to sorted unique codes, packs the inked boxes into
 * rows, then converts pixels to texture fractions and line-height units. The lookups afterwards
 * read only those stored results, and the glyph search depends on the code order the build leaves
 * behind.
 */
#include "PlugFontBitmap.h"

#include "FontFace.h"
#include "MwMemberTable.h"

#include <algorithm>

namespace
{

// Glyphs lie apart by this many pixels in the texture, so that filtering
// does not blend neighbours.
constexpr f32 AtlasGap = 1.f;
// Kerning tries each ordered pair, so the cost grows with the square: 512 glyphs already mean
// 262,144 queries.
constexpr size_t KerningGlyphLimit = 512;

// Joins UTF-16 surrogate pairs into one code, so D83D DE00 gives 0x1F600; an unpaired surrogate
// stays as its own value. The sorted result is what later allows a binary search.
std::vector<u32> UniqueCodes(const std::u16string& characters)
{
    std::vector<u32> codes;
    for (size_t i = 0; i < characters.size(); i++)
    {
        u32 c = characters[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < characters.size() && characters[i + 1] >= 0xDC00 &&
            characters[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (characters[++i] - 0xDC00);
        codes.push_back(c);
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

// Rows of glyph boxes, left to right, top to bottom, in pixels.
class CAtlasRows
{
public:
    explicit CAtlasRows(f32 width) : Width(width) {}

    // With Width 100, a 60x20 box lands at (0, 0) and a following 50x10 box at (0, 21), since 61 +
    // 50 passes 100. The X > 0 test keeps an over-wide box from leaving an empty row before it.
    void Place(f32 w, f32 h, f32* x, f32* y)
    {
        if (X > 0.f && X + w > Width)
        {
            X = 0.f;
            Y += RowHeight + AtlasGap;
            RowHeight = 0.f;
        }
        *x = X;
        *y = Y;
        X += w + AtlasGap;
        RowHeight = std::max(RowHeight, h);
    }
    f32 Height() const { return Y + RowHeight; }

    f32 Width;

private:
    f32 X = 0.f, Y = 0.f, RowHeight = 0.f;
};

} // namespace

CPlugFontBitmap::CPlugFontBitmap()
{
}

CPlugFontBitmap::~CPlugFontBitmap()
{
}

MW_DEFINE_CLASS(CPlugFontBitmap, 0x0904E000, "CPlugFontBitmap", MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFontBitmap);

f32 CPlugFontBitmap::GetAscentRatio()
{
    return VerticalMetrics[3];
}

// Binary search: Glyphs must stay sorted by Code, also when changed from outside, as the vector is
// public.
bool CPlugFontBitmap::GetGlyph(u32 code, SPlugFontGlyph* out) const
{
    auto found = std::lower_bound(Glyphs.begin(), Glyphs.end(), code,
                                  [](const SPlugFontGlyph& g, u32 c) { return g.Code < c; });
    if (found == Glyphs.end() || found->Code != code)
        return false;
    *out = *found;
    return true;
}

f32 CPlugFontBitmap::GetKerning(u32 left, u32 right) const
{
    auto found = Kernings.find({left, right});
    return found == Kernings.end() ? 0.f : found->second;
}

bool CPlugFontBitmap::BuildFromFace(const CFontFace& face, const std::u16string& characters, u32 atlasWidth)
{
    const f32 ascender = face.GetAscender(), descender = face.GetDescender();
    const f32 lineHeight = ascender - descender;
    if (!face.IsLoaded() || lineHeight <= 0.f || atlasWidth == 0)
        return false;
    std::vector<SPlugFontGlyph> glyphs;
    CAtlasRows atlas{f32(atlasWidth)};
    std::vector<GmVec2> corners; // each glyph's top left in the texture, in pixels
    for (u32 code : UniqueCodes(characters))
    {
        SFontFaceGlyph m;
        if (!face.GetGlyph(code, &m))
            continue;
        SPlugFontGlyph g;
        g.Code = code;
        // Dividing by the line height makes the values independent of pixel size: with ascender 30
        // and descender -10, an advance of 20 becomes 0.5.
        g.Advance = m.Advance / lineHeight;
        g.X0 = m.Left / lineHeight;
        g.X1 = (m.Left + m.Width) / lineHeight;
        g.Y0 = (m.Top - m.Height) / lineHeight;
        g.Y1 = m.Top / lineHeight;
        GmVec2 corner = {0.f, 0.f};
        if (g.HasInk())
            atlas.Place(m.Width, m.Height, &corner.x, &corner.y);
        g.U1 = m.Width; // pixels until the atlas height is known
        g.V1 = m.Height;
        glyphs.push_back(g);
        corners.push_back(corner);
    }
    if (glyphs.empty())
        return false;
    // Known only once all boxes are placed, hence the second pass. The minimum of 1 avoids
    // dividing by zero when no glyph has ink, as with a lone space.
    const f32 atlasHeight = std::max(atlas.Height(), 1.f);
    for (size_t i = 0; i < glyphs.size(); i++)
    {
        SPlugFontGlyph& g = glyphs[i];
        g.U0 = corners[i].x / atlas.Width;
        g.V0 = corners[i].y / atlasHeight;
        g.U1 = (corners[i].x + g.U1) / atlas.Width;
        g.V1 = (corners[i].y + g.V1) / atlasHeight;
    }
    // Pairs are looked up one by one: a large set (whole scripts of
    // ideographs, which kerning does not concern) is built without them.
    Kernings.clear();
    if (glyphs.size() <= KerningGlyphLimit)
        for (const SPlugFontGlyph& left : glyphs)
            for (const SPlugFontGlyph& right : glyphs)
                if (const f32 k = face.GetKerning(left.Code, right.Code); k != 0.f)
                    Kernings[{left.Code, right.Code}] = k / lineHeight;
    Glyphs = std::move(glyphs);
    SFontFaceGlyph capital;
    // Without an H in the face, capitals are taken to reach 80% of the ascender.
    const f32 capitalTop = face.GetGlyph('H', &capital) ? capital.Top : ascender * 0.8f;
    VerticalMetrics[0] = descender / lineHeight;
    VerticalMetrics[1] = 0.f;
    VerticalMetrics[2] = capitalTop / lineHeight;
    VerticalMetrics[3] = ascender / lineHeight;
    return true;
}

bool CPlugFontBitmap::BuildFromTrueType(const u8* data, u32 size, u32 pixelHeight, const std::u16string& characters)
{
    CFontFace face;
    return face.Load(data, size, pixelHeight) && BuildFromFace(face, characters);
}

bool CPlugFontBitmap::AreMetricsOrdered() const
{
    for (u32 i = 1; i < 4; i++)
        if (VerticalMetrics[i] < VerticalMetrics[i - 1])
            return false;
    return true;
}

MW_DEFINE_NO_MEMBERS(CPlugFontBitmap);
