// Fonts built into texture pages from a TrueType face (every glyph once, in
// its page, apart from the others, with the ink of its outline), the page
// packer's choice of pages, and the bitmap font's stored form: written by
// hand, read back to the same measures, and refused when damaged.
#include "FontFace.h"
#include "FontPagePacker.h"
#include "PlugBitmap.h"
#include "PlugFontBitmap.h"

#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"
#include "TrueTypeTestFaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

const char* const SansFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<u8> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<u32> Range(u32 first, u32 last)
{
    std::vector<u32> codes;
    for (u32 c = first; c <= last; c++)
        codes.push_back(c);
    return codes;
}

struct SPixelRect
{
    u32 Page, X0, Y0, X1, Y1;
};

SPixelRect PixelRect(const SPlugFontGlyph& g, u32 side)
{
    return {g.Page, u32(g.U0 * f32(side) + 0.5f), u32(g.V0 * f32(side) + 0.5f), u32(g.U1 * f32(side) + 0.5f),
            u32(g.V1 * f32(side) + 0.5f)};
}

class CSansPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FaceBytes = ReadFile(SansFace);
        if (FaceBytes.empty())
            GTEST_SKIP() << "no TrueType face at " << SansFace;
        ASSERT_TRUE(Face.Load(FaceBytes.data(), u32(FaceBytes.size()), 32));
        std::string reason;
        ASSERT_TRUE(Font.BuildWithPages(Face, Range(32, 126), SPlugFontPagesOptions{}, Pages, &reason)) << reason;
    }

    std::vector<u8> FaceBytes;
    CFontFace Face;
    CPlugFontBitmap Font;
    std::vector<SPlugFontPage> Pages;
};

TEST_F(CSansPages, EveryGlyphOnceInItsPageApartFromTheOthers)
{
    ASSERT_EQ(Font.Glyphs.size(), 95u);
    ASSERT_EQ(Pages.size(), 1u) << "95 glyphs of 32 px fit one page";
    const u32 side = Pages[0].Side;
    EXPECT_EQ(side & (side - 1), 0u) << "a power of two";
    EXPECT_LE(side, 512u) << "the smallest page that holds them";
    std::vector<SPixelRect> rects;
    for (u32 i = 0; i < Font.Glyphs.size(); i++)
    {
        const SPlugFontGlyph& g = Font.Glyphs[i];
        EXPECT_EQ(g.Code, 32 + i);
        if (!g.HasInk())
            continue;
        const SPixelRect r = PixelRect(g, side);
        EXPECT_LT(r.Page, Pages.size());
        EXPECT_GE(r.X0, 1u);
        EXPECT_GE(r.Y0, 1u);
        EXPECT_LE(r.X1, side - 1) << "code " << g.Code;
        EXPECT_LE(r.Y1, side - 1) << "code " << g.Code;
        rects.push_back(r);
    }
    for (size_t a = 0; a < rects.size(); a++)
        for (size_t b = a + 1; b < rects.size(); b++)
        {
            const SPixelRect &p = rects[a], &q = rects[b];
            const bool apart = p.X1 + 1 <= q.X0 || q.X1 + 1 <= p.X0 || p.Y1 + 1 <= q.Y0 || q.Y1 + 1 <= p.Y0;
            EXPECT_TRUE(apart) << "rectangles " << a << " and " << b << " overlap or touch";
        }
}

TEST_F(CSansPages, TheCoverageOfAHasTheInkOfItsOutline)
{
    SPlugFontGlyph a;
    ASSERT_TRUE(Font.GetGlyph('A', &a));
    const SPlugFontPage& page = Pages[a.Page];
    const SPixelRect r = PixelRect(a, page.Side);
    auto at = [&](u32 x, u32 y) { return page.Coverage[size_t(r.Y0 + y) * page.Side + r.X0 + x]; };
    const u32 w = r.X1 - r.X0, h = r.Y1 - r.Y0;
    ASSERT_GT(w, 10u);
    ASSERT_GT(h, 15u);
    // The apex at the top middle, both feet at the bottom corners, nothing
    // between the feet, nothing in the top corners.
    EXPECT_GT(at(w / 2, 0) + at(w / 2 - 1, 0), 128);
    EXPECT_GT(at(0, h - 1) + at(1, h - 1), 128);
    EXPECT_GT(at(w - 1, h - 1) + at(w - 2, h - 1), 128);
    EXPECT_EQ(at(w / 2, h - 1), 0);
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(w - 1, 0), 0);
    // Outside its rectangle the page is clear around it.
    for (u32 x = r.X0 - 1; x <= r.X1; x++)
        EXPECT_EQ(page.Coverage[size_t(r.Y0 - 1) * page.Side + x], 0) << "above, x " << x;
}

// The pairs the kern table lists are every pair FreeType kerns, in order.
TEST_F(CSansPages, TheKernedPairsAreThoseOfEveryPairAsked)
{
    const std::vector<u32> codes = Range(32, 126);
    std::vector<SFontFaceKerning> listed;
    std::string why;
    ASSERT_TRUE(Face.GetKernings(codes, listed, &why)) << why;
    std::vector<SFontFaceKerning> asked;
    for (u32 left : codes)
        for (u32 right : codes)
            if (const f32 k = Face.GetKerning(left, right); k != 0.f)
                asked.push_back({left, right, k});
    ASSERT_GT(asked.size(), 100u) << "DejaVu Sans kerns many pairs";
    ASSERT_EQ(listed.size(), asked.size());
    for (size_t i = 0; i < asked.size(); i++)
    {
        EXPECT_EQ(listed[i].Left, asked[i].Left);
        EXPECT_EQ(listed[i].Right, asked[i].Right);
        EXPECT_EQ(listed[i].Correction, asked[i].Correction);
    }
}

// DejaVu Sans holds its kerning in both tables: the pairs shaped from its
// positioning table are those FreeType reads from its "kern" table.
TEST_F(CSansPages, ThePositioningPairsAgreeWithTheKernTable)
{
    const std::vector<u32> codes = Range(32, 126);
    std::vector<SFontFaceKerning> positioned;
    std::string why;
    ASSERT_TRUE(Face.GetPositioningKernings(codes, positioned, &why)) << why;
    ASSERT_GT(positioned.size(), 100u);
    size_t inKernTable = 0;
    for (const SFontFaceKerning& pair : positioned)
        if (const f32 k = Face.GetKerning(pair.Left, pair.Right); k != 0.f)
        {
            inKernTable++;
            EXPECT_EQ(pair.Correction, k) << pair.Left << " " << pair.Right;
        }
    EXPECT_GT(inKernTable, positioned.size() * 9 / 10) << inKernTable << " of " << positioned.size();
}

// Most current faces kern only in their positioning table.
TEST(FontFaceKerning, AFaceWithOnlyAPositioningTableKernsItsPairs)
{
    const std::vector<u8> bytes = ReadFile("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
    if (bytes.empty())
        GTEST_SKIP() << "no Noto Sans (fonts-noto-core)";
    CFontFace face;
    ASSERT_TRUE(face.Load(bytes.data(), u32(bytes.size()), 32));
    std::vector<SFontFaceKerning> pairs;
    std::string why;
    ASSERT_TRUE(face.GetKernings(Range(32, 126), pairs, &why)) << why;
    EXPECT_GT(pairs.size(), 100u);
    auto correction = [&](u32 left, u32 right) {
        for (const SFontFaceKerning& pair : pairs)
            if (pair.Left == left && pair.Right == right)
                return pair.Correction;
        return 0.f;
    };
    EXPECT_LT(correction('A', 'V'), 0.f);
    EXPECT_LT(correction('T', 'o'), 0.f);
    EXPECT_EQ(correction('H', 'H'), 0.f);
}

// A face mapping every code to one glyph kerned with itself: each pair of
// codes is a pair, and the font stores at most FontFace_MaxKerningPairs.
TEST(FontFaceKerning, PairsOfCodesThatShareGlyphsAreBounded)
{
    STestFaceOptions options;
    options.OneGlyph = true;
    options.LastCode = 20000;
    options.KernPairs = {{1, 1, -100}};
    const std::vector<u8> bytes = TestFace_Build(options);
    CFontFace face;
    ASSERT_TRUE(face.Load(bytes.data(), u32(bytes.size()), 32));
    const struct
    {
        u32 Last;
        bool Stored;
        const char* Why;
    } Cases[] = {
        {250, true, ""},
        {300, false, "the characters have 72361 kerning pairs, more than a font may store (65536)"},
        {20000, false, "the characters have 398760961 kerning pairs, more than a font may store (65536)"},
    };
    for (const auto& c : Cases)
    {
        std::vector<SFontFaceKerning> pairs;
        std::string why;
        EXPECT_EQ(face.GetKernings(Range(32, c.Last), pairs, &why), c.Stored) << c.Last;
        EXPECT_EQ(why, c.Why);
        EXPECT_EQ(pairs.size(), c.Stored ? size_t(c.Last - 31) * (c.Last - 31) : 0u) << c.Last;
        if (!pairs.empty())
        {
            EXPECT_EQ(pairs.front().Correction, -3.f) << "-100 of 1000 units at 32 pixels, rounded";
        }
    }
}

// The positioning pairs are shaped between the glyphs that the kerning
// lookups cover, however many characters the set holds: a set of 600 codes
// (code c on glyph c - 31: "A" glyph 34, "V" glyph 55) kerns the pair its
// lookup names. When the lookups cover more glyphs of the set than are
// shaped, their pairs are left out and counted; the "kern" table's stay.
TEST(FontFaceKerning, TheShapedGlyphsAreThoseThePositioningTableKerns)
{
    std::vector<std::array<s32, 3>> chain; // every glyph of the set kerned with the next
    for (s32 g = 1; g < 600; g++)
        chain.push_back({g, g + 1, -50});
    const struct
    {
        const char* Name;
        std::vector<std::array<s32, 3>> Gpos, Kern;
        u32 Unkerned;
        f32 AV;
    } Cases[] = {
        {"one pair of a set of 600", {{34, 55, -100}}, {}, 0, -3.f},
        {"600 glyphs kerned", chain, {}, 600, 0.f},
        {"600 glyphs kerned, and one pair of a kern table", chain, {{34, 55, -100}}, 600, -3.f},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        STestFaceOptions options;
        options.LastCode = 631;
        options.GposPairs = c.Gpos;
        options.KernPairs = c.Kern;
        const std::vector<u8> bytes = TestFace_Build(options);
        CFontFace face;
        ASSERT_TRUE(face.Load(bytes.data(), u32(bytes.size()), 32));
        std::vector<SFontFaceKerning> pairs;
        std::string why;
        u32 unkerned = 12345;
        ASSERT_TRUE(face.GetKernings(Range(32, 631), pairs, &why, &unkerned)) << why;
        EXPECT_EQ(unkerned, c.Unkerned);
        ASSERT_EQ(pairs.size(), c.AV != 0.f ? 1u : 0u);
        if (!pairs.empty())
        {
            EXPECT_EQ(pairs[0].Left, u32('A'));
            EXPECT_EQ(pairs[0].Right, u32('V'));
            EXPECT_EQ(pairs[0].Correction, c.AV) << "-100 of 1000 units at 32 pixels, rounded";
        }
    }
}

// Noto Sans kerns in its positioning table alone; with Latin, Greek and
// Cyrillic its set passes 512 glyphs, of which its lookups cover fewer.
TEST(FontFaceKerning, ALargeSetOfARealFaceKeepsItsPairs)
{
    const std::vector<u8> bytes = ReadFile("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
    if (bytes.empty())
        GTEST_SKIP() << "no Noto Sans (fonts-noto-core)";
    CFontFace face;
    ASSERT_TRUE(face.Load(bytes.data(), u32(bytes.size()), 32));
    std::vector<u32> codes = Range(32, 126);
    for (const auto& [first, last] : {std::pair{160u, 383u}, {880u, 1023u}, {1024u, 1119u}})
        for (u32 c = first; c <= last; c++)
            codes.push_back(c);
    std::vector<SFontFaceKerning> latin, all;
    std::string why;
    u32 unkerned = 1;
    ASSERT_TRUE(face.GetKernings(Range(32, 126), latin, &why)) << why;
    ASSERT_TRUE(face.GetKernings(codes, all, &why, &unkerned)) << why;
    EXPECT_EQ(unkerned, 0u);
    EXPECT_GT(all.size(), latin.size());
    for (const SFontFaceKerning& pair : latin)
    {
        const auto found = std::find_if(all.begin(), all.end(), [&](const SFontFaceKerning& p) {
            return p.Left == pair.Left && p.Right == pair.Right;
        });
        ASSERT_NE(found, all.end()) << pair.Left << " " << pair.Right;
        EXPECT_EQ(found->Correction, pair.Correction);
    }
}

// A face with only a symbol map (platform 3, encoding 0) over U+F020 to
// U+F07E: the codes 0x20 to 0x7E take those glyphs, as their own codes do.
TEST(FontFaceSymbolMap, TheCodesOfTextTakeTheSymbolGlyphs)
{
    STestFaceOptions options;
    options.SymbolMap = true;
    options.FirstCode = 0xF020;
    options.LastCode = 0xF07E;
    const std::vector<u8> bytes = TestFace_Build(options);
    CFontFace face;
    ASSERT_TRUE(face.Load(bytes.data(), u32(bytes.size()), 32));
    for (const u32 code : {0x20u, 0x41u, 0x7Eu, 0xF020u, 0xF041u, 0xF07Eu})
        EXPECT_TRUE(face.HasGlyph(code)) << std::hex << code;
    for (const u32 code : {0x1Fu, 0x7Fu, 0xFFu, 0x141u, 0xF07Fu})
        EXPECT_FALSE(face.HasGlyph(code)) << std::hex << code;
    SFontFaceGlyph a, symbol;
    ASSERT_TRUE(face.GetGlyph('A', &a));
    ASSERT_TRUE(face.GetGlyph(0xF041, &symbol));
    EXPECT_EQ(a.Advance, symbol.Advance);
    EXPECT_GT(a.Height, 0.f);

    CPlugFontBitmap font;
    std::vector<SPlugFontPage> pages;
    std::string why;
    ASSERT_TRUE(font.BuildWithPages(face, Range(32, 126), SPlugFontPagesOptions{}, pages, &why)) << why;
    ASSERT_EQ(font.Glyphs.size(), 95u);
    SPlugFontGlyph stored;
    ASSERT_TRUE(font.GetGlyph('A', &stored));
    EXPECT_TRUE(stored.HasInk());
}

// Pages as a texture would reference them: empty textures.
std::vector<CMwNodRef> Textures(u32 count)
{
    std::vector<CMwNodRef> pages;
    for (u32 i = 0; i < count; i++)
        pages.emplace_back(new CPlugBitmap());
    return pages;
}

std::vector<CMwNod*> Nods(const std::vector<CMwNodRef>& refs)
{
    std::vector<CMwNod*> nods;
    for (const CMwNodRef& ref : refs)
        nods.push_back(ref.Get());
    return nods;
}

TEST_F(CSansPages, TheStoredFontMeasuresAsTheBuiltOne)
{
    Font.Pages = Textures(1);
    const Bytes stored = RefArchive_WriteChunks(Font, Nods(Font.Pages));
    CPlugFontBitmap back;
    EXPECT_EQ(RefArchive_ReadChunk(back, Bytes(stored.begin(), stored.end() - 4), Nods(Font.Pages)), 0u);
    ASSERT_EQ(back.Glyphs.size(), Font.Glyphs.size());
    ASSERT_EQ(back.Pages.size(), 1u);
    EXPECT_EQ(back.Pages[0].Get(), Font.Pages[0].Get());
    EXPECT_EQ(back.Kernings, Font.Kernings);
    const CTextFormatState state;
    for (const std::u16string text : {u"Hello, World", u"AV", u"Typography"})
        EXPECT_EQ(back.MeasureText(text, 32.f, state), Font.MeasureText(text, 32.f, state));
    EXPECT_LT(Font.MeasureText(u"AV", 32.f, state),
              Font.MeasureText(u"A", 32.f, state) + Font.MeasureText(u"V", 32.f, state))
        << "the face kerns AV";
    for (u32 i = 0; i < 4; i++)
        EXPECT_EQ(back.VerticalMetrics[i], Font.VerticalMetrics[i]);
    EXPECT_EQ(RefArchive_WriteChunks(back, Nods(Font.Pages)), stored);
}

// A font of one page and the glyphs "A" (inked, in page pageOfA) and " ",
// and the kerning of "AA", as the format spells it.
Bytes FontChunk(u32 version, u32 glyphCount, u32 pageOfA, u32 kerningCount = 1)
{
    Bytes b;
    Word(b, 0x0904E000);
    Word(b, version);
    for (f32 metric : {-0.25f, 0.f, 0.6f, 0.75f})
        Real(b, metric);
    Word(b, 1); // one page, the first nod of the table
    Word(b, 0);
    Word(b, glyphCount);
    Word(b, ' ');
    Word(b, 0);
    for (f32 v : {0.3f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f})
        Real(b, v);
    Word(b, 'A');
    Word(b, pageOfA);
    for (f32 v : {0.6f, 0.f, 0.f, 0.5f, 0.7f, 0.25f, 0.f, 0.5f, 0.5f})
        Real(b, v);
    Word(b, kerningCount);
    Word(b, 'A');
    Word(b, 'A');
    Real(b, -0.125f);
    return b;
}

TEST(PlugFontBitmapStore, ReadsTheChunkAsTheFormatSpellsIt)
{
    std::vector<CMwNodRef> pages = Textures(1);
    CPlugFontBitmap font;
    const u32 failures = ClassicArchive_GetReadFailureCount();
    EXPECT_EQ(RefArchive_ReadChunk(font, FontChunk(0, 2, 0), Nods(pages)), 0u);
    EXPECT_EQ(ClassicArchive_GetReadFailureCount(), failures);
    ASSERT_EQ(font.Glyphs.size(), 2u);
    SPlugFontGlyph a;
    ASSERT_TRUE(font.GetGlyph('A', &a));
    EXPECT_EQ(a.U0, 0.25f);
    EXPECT_EQ(a.Y1, 0.7f);
    EXPECT_EQ(font.GetKerning('A', 'A'), -0.125f);
    EXPECT_FLOAT_EQ(font.MeasureText(u"AA A", 10.f, CTextFormatState{}), 6.f + 6.f - 1.25f + 3.f + 6.f);
    ASSERT_EQ(font.Pages.size(), 1u);
    EXPECT_EQ(font.Pages[0].Get(), pages[0].Get());
    Bytes written = FontChunk(0, 2, 0);
    written.insert(written.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    EXPECT_EQ(RefArchive_WriteChunks(font, Nods(pages)), written);
}

TEST(PlugFontBitmapStore, DamagedFontsFailTheirRead)
{
    const Bytes whole = FontChunk(0, 2, 0);
    const struct
    {
        const char* Name;
        Bytes Chunk;
    } Cases[] = {
        {"truncated", Bytes(whole.begin(), whole.begin() + 60)},
        {"a glyph count beyond the stream", FontChunk(0, 1000000, 0)},
        {"a page index beyond the pages", FontChunk(0, 2, 1)},
        {"a version above the current one", FontChunk(1, 2, 0)},
        {"a kerning count beyond the stream", FontChunk(0, 2, 0, 5000)},
    };
    std::vector<CMwNodRef> pages = Textures(1);
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        CPlugFontBitmap font;
        const u32 failures = ClassicArchive_GetReadFailureCount();
        const u32 answer = RefArchive_ReadChunk(font, c.Chunk, Nods(pages));
        EXPECT_TRUE(answer != 0 || ClassicArchive_GetReadFailureCount() > failures);
        EXPECT_TRUE(font.Glyphs.empty()) << "the font is left as it was";
        EXPECT_TRUE(font.Pages.empty());
    }
}

TEST(FontPagePacker, FillsAsFewPagesAsHoldTheBoxes)
{
    std::string reason;
    SFontPageLayout layout;
    // Sixteen 30 x 30 boxes with a padding of 1 fit 128 x 128 (4 x 31 + 1).
    ASSERT_TRUE(FontPages_Pack(std::vector<SFontPageBox>(16, {30, 30}), 1, 1024, 16, layout, &reason));
    EXPECT_EQ(layout.Sides, std::vector<u32>({128}));
    // Eight 100 x 100 boxes in pages of 256 hold four each.
    ASSERT_TRUE(FontPages_Pack(std::vector<SFontPageBox>(8, {100, 100}), 1, 256, 16, layout, &reason));
    EXPECT_EQ(layout.Sides, std::vector<u32>({256, 256}));
    EXPECT_EQ(layout.Places[7].Page, 1u);
    // Boxes without area take no room.
    ASSERT_TRUE(FontPages_Pack({{0, 0}, {5, 5}}, 1, 64, 1, layout, &reason));
    EXPECT_EQ(layout.Sides, std::vector<u32>({16}));
    EXPECT_FALSE(FontPages_Pack(std::vector<SFontPageBox>(65, {100, 100}), 1, 256, 16, layout, &reason));
    EXPECT_EQ(reason, "the characters need more texture pages than a font may have");
    EXPECT_FALSE(FontPages_Pack({{300, 10}}, 1, 256, 16, layout, &reason)) << reason;
    EXPECT_EQ(reason, "a glyph is larger than the largest texture");
    // Without a place for the reason the refusal is the same.
    EXPECT_FALSE(FontPages_Pack({{300, 10}}, 1, 256, 16, layout, nullptr));
}

} // namespace
