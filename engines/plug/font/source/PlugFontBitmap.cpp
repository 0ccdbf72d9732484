/*
 * Fills a font's table of glyphs, kernings and four vertical metrics either from its stored chunk
 * or from a loaded face, and answers look-ups from that table. Both ways yield glyphs in rising
 * code order without duplicates, which the binary search in GetGlyph depends on. The face builders
 * turn pixels into fractions of the line height and end in TakeFaceMetrics, which replaces the
 * table. Reading and building work on locals first, so a failure leaves the font's previous
 * contents in place.
 */
#include "PlugFontBitmap.h"

#include "ClassicLog.h"
#include "FontFace.h"
#include "FontPagePacker.h"
#include "MwMemberTable.h"
#include "PlugBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace
{

// Glyphs lie apart by this many pixels in the texture, so that filtering
// does not blend neighbours.
constexpr f32 AtlasGap = 1.f;

std::vector<u32> UniqueCodes(const std::u16string& characters)
{
    std::vector<u32> codes;
    for (size_t i = 0; i < characters.size(); i++)
    {
        u32 c = characters[i];
        // A surrogate pair becomes one code: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. A surrogate without its partner is kept as its own value.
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

    void Place(f32 w, f32 h, f32* x, f32* y)
    {
        // The test on X keeps a box wider than the atlas from opening another row when it already
        // stands at a row's start. With Width 100, boxes of 60 x 20 and 50 x 30 land at (0, 0) and
        // (0, 21), and Height answers 51.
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

MW_DEFINE_CLASS(CPlugFontBitmap, PlugClassId_FontBitmap, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugFontBitmap, {0x0904E000, MwChunk_ReadWrite});

namespace
{

constexpr u32 StoredChunk = 0x0904E000;
constexpr u32 StoredVersion = 0;
constexpr u32 PageRefBytes = 4;
// Two 32-bit integers and nine floats, as ArchiveGlyph passes them; a field added there changes
// this size too.
constexpr u32 GlyphBytes = 44;
constexpr u32 KerningBytes = 12;

// Logs the reason and reports the failure to the archive code; the constant false lets a reader
// return the call directly.
bool Fail(const char* what)
{
    ClassicLog_LogLinef("[Plug] CPlugFontBitmap: %s in file", what);
    ClassicArchive_OnReadFailure();
    return false;
}

bool IsFinite(std::initializer_list<f32> values)
{
    return std::all_of(values.begin(), values.end(), [](f32 v) { return std::isfinite(v); });
}

// Equal ends are accepted, because a glyph without ink may keep an empty rectangle.
bool IsTextureRange(f32 low, f32 high)
{
    return low >= 0.f && low <= high && high <= 1.f;
}

// A count read from the stream, checked against what the stream still holds
// before anything is made for it.
bool ReadCount(CClassicArchive* archive, u32 itemBytes, u32 limit, u32* count)
{
    *count = 0;
    archive->DoNat32(count);
    // The product is taken in 64 bits so that a large count cannot wrap to a small size. Text
    // archives are held to the limit alone, since their items have no fixed byte size.
    return *count <= limit && (archive->IsText || archive->CheckSizeRead(u64(*count) * itemBytes));
}

// The fields of a glyph in their stored order; the archive reads or writes
// them alike.
void ArchiveGlyph(CClassicArchive* archive, SPlugFontGlyph& g)
{
    archive->DoNat32(&g.Code);
    archive->DoNat32(&g.Page);
    for (f32* v : {&g.Advance, &g.X0, &g.Y0, &g.X1, &g.Y1, &g.U0, &g.V0, &g.U1, &g.V1})
        archive->DoReal(v);
}

// Codes must rise strictly, which rules out duplicates as well as disorder; the first glyph has no
// predecessor to compare with. The page index is checked only for a glyph with ink, so a space
// passes even in a font without pages.
bool ReadGlyph(CClassicArchive* archive, u32 pageCount, const SPlugFontGlyph* previous, SPlugFontGlyph& g)
{
    ArchiveGlyph(archive, g);
    if (g.Code > PlugFontBitmap_MaxCode || (previous && g.Code <= previous->Code))
        return Fail("glyph codes out of order or beyond U+10FFFF");
    if (!IsFinite({g.Advance, g.X0, g.Y0, g.X1, g.Y1, g.U0, g.V0, g.U1, g.V1}))
        return Fail("a glyph number that is not finite");
    if (!IsTextureRange(g.U0, g.U1) || !IsTextureRange(g.V0, g.V1))
        return Fail("a glyph rectangle outside its texture");
    if (g.HasInk() && g.Page >= pageCount)
        return Fail("a glyph in a page the font does not have");
    return true;
}

} // namespace

void CPlugFontBitmap::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != StoredChunk)
        return Super::ArchiveChunk(archive, chunkId);
    if (archive->IsWriting)
        return WriteStoredForm(archive);
    ReadStoredForm(archive);
}

// The order here is the stored format and must match ReadStoredForm: version, four metrics, then
// pages, glyphs and kernings, each list preceded by its count.
void CPlugFontBitmap::WriteStoredForm(CClassicArchive* archive)
{
    u32 version = StoredVersion;
    ArchiveChunkVersion(archive, StoredChunk, &version);
    for (f32& metric : VerticalMetrics)
        archive->DoReal(&metric);
    u32 count = u32(Pages.size());
    archive->DoNat32(&count);
    for (CMwNodRef& page : Pages)
    {
        CMwNod* nod = page.Get();
        archive->DoNodRef(nod);
    }
    count = u32(Glyphs.size());
    archive->DoNat32(&count);
    for (SPlugFontGlyph& g : Glyphs)
        ArchiveGlyph(archive, g);
    count = u32(Kernings.size());
    archive->DoNat32(&count);
    // The map iterates by left code, then right code, which is the strict order the reader
    // demands.
    for (auto& [pair, value] : Kernings)
    {
        u32 left = pair.first, right = pair.second;
        archive->DoNat32(&left);
        archive->DoNat32(&right);
        archive->DoReal(&value);
    }
}

// Everything is read into locals first: the font changes only once the whole
// stream proved sound.
bool CPlugFontBitmap::ReadStoredForm(CClassicArchive* archive)
{
    u32 version = StoredVersion;
    if (!ArchiveChunkVersion(archive, StoredChunk, &version))
        return Fail("a version newer than this program reads");
    f32 metrics[4];
    for (f32& metric : metrics)
        archive->DoReal(&metric);
    if (!IsFinite({metrics[0], metrics[1], metrics[2], metrics[3]}))
        return Fail("a metric that is not finite");
    u32 count = 0;
    if (!ReadCount(archive, PageRefBytes, PlugFontBitmap_MaxPages, &count))
        return Fail("more pages than a font has");
    std::vector<CMwNodRef> pages(count);
    for (CMwNodRef& page : pages)
    {
        // A node of another class leaves an empty slot instead of shortening the list, so the page
        // indices stored in the glyphs still match.
        CMwNod* nod = nullptr;
        archive->DoNodRef(nod);
        // Only a texture can be a page; anything else is let go.
        page.Set(nod && nod->IsA(PlugClassId_Bitmap) ? nod : nullptr);
        MwNod_SetRef(nod, nullptr);
    }
    // Codes run from 0 to the maximum and may not repeat, so a sound file cannot hold more glyphs
    // than this limit.
    if (!ReadCount(archive, GlyphBytes, PlugFontBitmap_MaxCode + 1, &count))
        return Fail("a glyph count beyond the stream");
    std::vector<SPlugFontGlyph> glyphs(count);
    for (u32 i = 0; i < count; i++)
        if (!ReadGlyph(archive, u32(pages.size()), i ? &glyphs[i - 1] : nullptr, glyphs[i]))
            return false;
    if (!ReadCount(archive, KerningBytes, 0xFFFFFFFFu / KerningBytes, &count))
        return Fail("a kerning count beyond the stream");
    std::map<std::pair<u32, u32>, f32> kernings;
    for (u32 i = 0; i < count; i++)
    {
        u32 left = 0, right = 0;
        f32 value = 0.f;
        archive->DoNat32(&left);
        archive->DoNat32(&right);
        archive->DoReal(&value);
        if (!std::isfinite(value))
            return Fail("a kerning that is not finite");
        // Pairs compare by left code first: (65, 86) may follow (65, 84), but a second (65, 84) is
        // refused. The check also makes the end of the map the right insertion hint below.
        if (!kernings.empty() && !(kernings.rbegin()->first < std::pair{left, right}))
            return Fail("kerning pairs out of order");
        kernings.emplace_hint(kernings.end(), std::pair{left, right}, value);
    }
    std::copy(metrics, metrics + 4, VerticalMetrics);
    Pages = std::move(pages);
    Glyphs = std::move(glyphs);
    Kernings = std::move(kernings);
    return true;
}

f32 CPlugFontBitmap::GetAscentRatio()
{
    // The ascender as a fraction of the line height: 12 above and 4 below the baseline give 12 /
    // 16 = 0.75.
    return VerticalMetrics[3];
}

bool CPlugFontBitmap::GetGlyph(u32 code, SPlugFontGlyph* out) const
{
    // Finds the first glyph whose code is not below the one asked for, which may be a higher code,
    // hence the equality test. On false, *out is untouched.
    auto found = std::lower_bound(Glyphs.begin(), Glyphs.end(), code,
                                  [](const SPlugFontGlyph& g, u32 c) { return g.Code < c; });
    if (found == Glyphs.end() || found->Code != code)
        return false;
    *out = *found;
    return true;
}

f32 CPlugFontBitmap::GetKerning(u32 left, u32 right) const
{
    // An unlisted pair means no correction. The value is in line heights, so the text pen
    // multiplies it by the drawing height.
    auto found = Kernings.find({left, right});
    return found == Kernings.end() ? 0.f : found->second;
}

// Lays the glyph boxes out in rows and computes texture coordinates from the face's metrics alone;
// no pixels are rendered here. Characters the face lacks are skipped, and false comes back if none
// remains.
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
        // Ascender 12 and descender -4 make a line height of 16. A glyph with Left 1, Width 7, Top
        // 10 and Height 12 then gets X0 0.0625, X1 0.5, Y0 -0.125 and Y1 0.625; the negative Y0
        // reaches below the baseline.
        g.Advance = m.Advance / lineHeight;
        g.X0 = m.Left / lineHeight;
        g.X1 = (m.Left + m.Width) / lineHeight;
        g.Y0 = (m.Top - m.Height) / lineHeight;
        g.Y1 = m.Top / lineHeight;
        GmVec2 corner = {0.f, 0.f};
        // A glyph without ink, such as a space, takes no room in the rows but keeps its advance.
        if (g.HasInk())
            atlas.Place(m.Width, m.Height, &corner.x, &corner.y);
        g.U1 = m.Width; // pixels until the atlas height is known
        g.V1 = m.Height;
        glyphs.push_back(g);
        corners.push_back(corner);
    }
    if (glyphs.empty())
        return false;
    // The lower bound of 1 avoids a division by zero when no glyph has ink.
    const f32 atlasHeight = std::max(atlas.Height(), 1.f);
    for (size_t i = 0; i < glyphs.size(); i++)
    {
        SPlugFontGlyph& g = glyphs[i];
        // These wait for a second pass because the atlas height is known only after the last glyph
        // is placed. U0 and V0 come from the corner, and U1 and V1 still hold the pixel size added
        // to it.
        g.U0 = corners[i].x / atlas.Width;
        g.V0 = corners[i].y / atlasHeight;
        g.U1 = (corners[i].x + g.U1) / atlas.Width;
        g.V1 = (corners[i].y + g.V1) / atlasHeight;
    }
    std::string why;
    return TakeFaceMetrics(face, std::move(glyphs), &why);
}

// The last step of both builders. The line height must be positive, which both check beforehand,
// and the glyphs must already be sorted by code. It fails only when the kerning pairs cannot be
// collected, and that happens before a member is changed.
bool CPlugFontBitmap::TakeFaceMetrics(const CFontFace& face, std::vector<SPlugFontGlyph>&& glyphs, std::string* why,
                                      u32* unkernedGlyphs)
{
    const f32 ascender = face.GetAscender(), descender = face.GetDescender();
    const f32 lineHeight = ascender - descender;
    std::vector<u32> codes;
    for (const SPlugFontGlyph& g : glyphs)
        codes.push_back(g.Code);
    std::vector<SFontFaceKerning> pairs;
    if (!face.GetKernings(codes, pairs, why, unkernedGlyphs))
        return false;
    Kernings.clear();
    // GetKernings answers its pairs sorted by left, then right code, so each belongs at the end of
    // the map.
    for (const SFontFaceKerning& pair : pairs)
        Kernings.emplace_hint(Kernings.end(), std::pair{pair.Left, pair.Right}, pair.Correction / lineHeight);
    Glyphs = std::move(glyphs);
    SFontFaceGlyph capital;
    // A face without an H gets an estimated capital height of 0.8 of its ascender.
    const f32 capitalTop = face.GetGlyph('H', &capital) ? capital.Top : ascender * 0.8f;
    // Stored from bottom to top: descender, baseline, capital top, ascender. Ascender 12,
    // descender -4 and an H of 9 give -0.25, 0, 0.5625 and 0.75.
    VerticalMetrics[0] = descender / lineHeight;
    VerticalMetrics[1] = 0.f;
    VerticalMetrics[2] = capitalTop / lineHeight;
    VerticalMetrics[3] = ascender / lineHeight;
    return true;
}

namespace
{

// Holds a glyph's pixels between rendering and packing, because its place is unknown until the
// sizes of the whole set are.
struct SRenderedGlyph
{
    u32 Code = 0;
    SFontFaceGlyph Metrics;
    std::vector<u8> Coverage;
};

std::string PagesExceeded(const SPlugFontPagesOptions& options)
{
    return "the characters need more texture pages than a font may have (at most " +
           std::to_string(options.MaxPages) + " pages of " + std::to_string(options.MaxSide) + " pixels)";
}

// Copies the coverage row by row, as glyph and page have different row lengths. On a page of side
// 64, row 1 of a glyph placed at (5, 2) starts at byte 3 * 64 + 5 = 197. The page's buffer must
// already have its full size.
void Blit(const SRenderedGlyph& glyph, const SFontPagePlace& place, SPlugFontPage& page)
{
    const u32 width = u32(glyph.Metrics.Width), height = u32(glyph.Metrics.Height);
    for (u32 y = 0; y < height; y++)
        std::copy_n(glyph.Coverage.begin() + ptrdiff_t(y) * width, width,
                    page.Coverage.begin() + ptrdiff_t(place.Y + y) * page.Side + place.X);
}

} // namespace

namespace
{

std::string CodeName(u32 code)
{
    char text[16];
    // Pads to four digits at least: U+0041, but U+1F600. Eight hex digits, the most a u32 needs,
    // fit the buffer.
    std::snprintf(text, sizeof text, "U+%04X", code);
    return text;
}

// The glyphs of the codes the face has, each rendered once; false, with
// *why, at a glyph the face cannot render, one larger than a page, or once
// their area is beyond every page, before the rest is rendered for nothing.
bool RenderGlyphs(const CFontFace& face, const std::vector<u32>& codes, const SPlugFontPagesOptions& options,
                  std::vector<SRenderedGlyph>& rendered, std::string* why, bool* faceFault)
{
    // Widened before multiplying, since the product of three 32-bit options can exceed 32 bits.
    const u64 pageArea = u64(options.MaxPages) * options.MaxSide * options.MaxSide;
    u64 area = 0;
    for (u32 code : codes)
    {
        // A character the face lacks is skipped without an error; only a glyph it has but cannot
        // render stops the build.
        if (!face.HasGlyph(code))
            continue;
        SRenderedGlyph glyph;
        glyph.Code = code;
        std::string failure;
        if (!face.RenderGlyph(code, &glyph.Metrics, glyph.Coverage, &failure))
        {
            *why = "cannot render the glyph of " + CodeName(code) + " (" + failure + ")";
            *faceFault = true;
            return false;
        }
        const u32 width = u32(glyph.Metrics.Width), height = u32(glyph.Metrics.Height);
        // Padding is needed on both sides of the box, the same condition the packer sets, but here
        // the message can name the character.
        if (width && height && std::max(width, height) + 2 * u64(options.Padding) > options.MaxSide)
        {
            *why = "the glyph of " + CodeName(code) + " is " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels, larger with its padding than the largest texture page (" +
                   std::to_string(options.MaxSide) + " pixels)";
            return false;
        }
        // Counts a box with one padding per axis, as the packer does. Boxes without ink add a
        // little here too, though the packer leaves them out.
        area += u64(width + options.Padding) * (height + options.Padding);
        if (area > pageArea)
        {
            *why = PagesExceeded(options);
            return false;
        }
        rendered.push_back(std::move(glyph));
    }
    return true;
}

} // namespace

// Renders the glyphs, packs them and copies their pixels into pages for the caller. *faceFault
// separates a face that cannot be used from a request that fails for other reasons, such as page
// limits, absent characters or too many kerning pairs. why must not be null, while faceFault and
// unkernedGlyphs may be.
bool CPlugFontBitmap::BuildWithPages(const CFontFace& face, const std::vector<u32>& codes,
                                     const SPlugFontPagesOptions& options, std::vector<SPlugFontPage>& pages,
                                     std::string* why, bool* faceFault, u32* unkernedGlyphs)
{
    bool faceFaultHere = false;
    // A local stands in for a null pointer, so the code below can write through faceFault without
    // testing it.
    if (!faceFault)
        faceFault = &faceFaultHere;
    *faceFault = false;
    pages.clear();
    const f32 lineHeight = face.GetAscender() - face.GetDescender();
    // Written as a negated comparison so that a NaN line height is refused too.
    if (!face.IsLoaded() || !(lineHeight > 0.f))
    {
        *why = "the face has no line height";
        *faceFault = true;
        return false;
    }
    std::vector<u32> unique = codes;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    // The pixels of every glyph are needed before they can be packed.
    std::vector<SRenderedGlyph> rendered;
    if (!RenderGlyphs(face, unique, options, rendered, why, faceFault))
        return false;
    if (rendered.empty())
    {
        *why = "the face has none of the characters";
        return false;
    }
    std::vector<SFontPageBox> boxes;
    // Boxes without ink are included, so that one index serves rendered, boxes and layout.Places
    // alike.
    for (const SRenderedGlyph& glyph : rendered)
        boxes.push_back({u32(glyph.Metrics.Width), u32(glyph.Metrics.Height)});
    SFontPageLayout layout;
    // The options' own line says more than the packer's reason.
    if (!FontPages_Pack(boxes, options.Padding, options.MaxSide, options.MaxPages, layout, nullptr))
    {
        *why = PagesExceeded(options);
        return false;
    }
    pages.resize(layout.Sides.size());
    for (size_t p = 0; p < pages.size(); p++)
    {
        pages[p].Side = layout.Sides[p];
        // Zero coverage leaves the padding and unused areas blank; Blit writes only the glyph
        // boxes.
        pages[p].Coverage.assign(size_t(pages[p].Side) * pages[p].Side, 0);
    }
    std::vector<SPlugFontGlyph> glyphs;
    for (size_t i = 0; i < rendered.size(); i++)
    {
        const SFontFaceGlyph& m = rendered[i].Metrics;
        const SFontPagePlace& place = layout.Places[i];
        SPlugFontGlyph g;
        g.Code = rendered[i].Code;
        g.Advance = m.Advance / lineHeight;
        // A glyph without ink keeps only its code and advance; its zero box makes HasInk false, so
        // no quad is drawn for it.
        if (m.Width > 0.f && m.Height > 0.f)
        {
            // Coordinates are fractions of the glyph's own page: at X 16 on a side of 64, a width
            // of 8 gives U0 0.25 and U1 0.375.
            const f32 side = f32(pages[place.Page].Side);
            Blit(rendered[i], place, pages[place.Page]);
            g.Page = place.Page;
            g.X0 = m.Left / lineHeight;
            g.X1 = (m.Left + m.Width) / lineHeight;
            g.Y0 = (m.Top - m.Height) / lineHeight;
            g.Y1 = m.Top / lineHeight;
            g.U0 = f32(place.X) / side;
            g.V0 = f32(place.Y) / side;
            g.U1 = (f32(place.X) + m.Width) / side;
            g.V1 = (f32(place.Y) + m.Height) / side;
        }
        glyphs.push_back(g);
    }
    if (!TakeFaceMetrics(face, std::move(glyphs), why, unkernedGlyphs))
    {
        // The pages are already filled at this point, so they are emptied to leave the caller none
        // after a failure.
        pages.clear();
        return false;
    }
    // The new glyphs index the pages handed to the caller, so the font's former page nodes no
    // longer belong to them.
    Pages.clear();
    return true;
}

// The face lives only for this call; what the font needs from it is copied into the table. A
// failed load skips the build.
bool CPlugFontBitmap::BuildFromTrueType(const u8* data, u32 size, u32 pixelHeight, const std::u16string& characters)
{
    CFontFace face;
    return face.Load(data, size, pixelHeight) && BuildFromFace(face, characters);
}

// Checks that the four metrics do not fall from descender to ascender; equal neighbours pass.
bool CPlugFontBitmap::AreMetricsOrdered() const
{
    for (u32 i = 1; i < 4; i++)
        if (VerticalMetrics[i] < VerticalMetrics[i - 1])
            return false;
    return true;
}

MW_DEFINE_NO_MEMBERS(CPlugFontBitmap);
