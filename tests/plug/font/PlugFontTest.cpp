// Fonts: measuring and drawing over a glyph table (advances, kerning, "$"
// codes, the length limit, line feeds, link rectangles), and glyph tables
// built from a TrueType face through FreeType.
#include "FontFace.h"
#include "PlugFont.h"
#include "PlugFontBitmap.h"

#include "PlugTestEnvironment.h"
#include "PlugTree.h"
#include "PlugVisualQuads2D.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Capitals and the space, half a height apart; "AV" kerned by a tenth.
class CCapitalsFont : public CPlugFont
{
public:
    // Codes outside the space and A to Z are refused before anything is written to out. The
    // measuring test relies on this: "ab" has no width until a code turns it into capitals.
    bool GetGlyph(u32 code, SPlugFontGlyph* out) const override
    {
        if (code != ' ' && (code < 'A' || code > 'Z'))
            return false;
        *out = SPlugFontGlyph{};
        out->Code = code;
        out->Advance = 0.5f;
        if (code != ' ')
        {
            // The box lies inside the 0.5 advance, with a margin of 0.05 on each side, so a quad's
            // left edge differs from the pen position and the drawing test can tell the two apart.
            out->X0 = 0.05f, out->X1 = 0.45f, out->Y0 = 0.f, out->Y1 = 0.7f;
            out->U0 = f32(code) / 256.f;
        }
        return true;
    }
    // The order of the pair counts: "AV" is kerned, "VA" is not.
    f32 GetKerning(u32 left, u32 right) const override { return left == 'A' && right == 'V' ? -0.1f : 0.f; }
};

CPlugVisualQuads2D* Quads(CPlugTree& tree)
{
    return MwNod_Cast<CPlugVisualQuads2D>(tree.Visual);
}

TEST(PlugFont, MeasuresAdvancesKerningAndCodes)
{
    CCapitalsFont font;
    const CTextFormatState state;
    EXPECT_FLOAT_EQ(font.MeasureText(u"AB", 2.f, state), 2.f);
    EXPECT_FLOAT_EQ(font.MeasureText(u"$f00A$iB", 2.f, state), 2.f) << "codes take no room";
    // Kerning scales with the height as advances do: (0.5 + 0.5 - 0.1) * 2 = 1.8.
    EXPECT_FLOAT_EQ(font.MeasureText(u"AV", 2.f, state), 1.8f);
    EXPECT_FLOAT_EQ(font.MeasureText(u"ab", 2.f, state), 0.f) << "no glyphs";
    EXPECT_FLOAT_EQ(font.MeasureText(u"$tab", 2.f, state), 2.f) << "upper case under $t";
}

TEST(PlugFont, DrawsOneQuadPerInkedGlyphWithinTheLimit)
{
    CCapitalsFont font;
    CPlugTree node;
    CTextFormatState state = TextFormat_StartState({1.f, 1.f, 1.f, 0.5f}, 0);
    f32 x = -1.f;
    // The pen ends at 0.5 after A, 1.0 after the space and 1.5 after B. Ending exactly on the
    // limit is allowed; C would end at 2.0 and is dropped. The codes take no part in the sum.
    const f32 width =
        font.RenderText(&node, u"A $f00BCD", 1.f, {1.f, 1.f, 1.f, 0.5f}, 1.5f, &x, nullptr, state, nullptr, 0, 0);
    EXPECT_FLOAT_EQ(width, 1.5f) << "D would end past the limit";
    EXPECT_FLOAT_EQ(x, 1.5f);
    ASSERT_NE(Quads(node), nullptr);
    ASSERT_EQ(Quads(node)->GetVertexCount(), 8u) << "A and B; the space has no ink";
    // Each glyph has four vertices, so index 4 is the first of B. It is the upper left corner: pen
    // 1.0 + X0 0.05 = 1.05, and Y1 = 0.7 above the baseline.
    const SPlugVertex2D& b = Quads(node)->Vertices[4];
    EXPECT_FLOAT_EQ(b.Position.x, 1.05f);
    EXPECT_FLOAT_EQ(b.Position.y, 0.7f);
    // A colour digit fills only the high half of its byte: f gives 0xF0, which is 240 and not 255.
    EXPECT_FLOAT_EQ(b.Color.x, 240.f / 255.f) << "red from $f00";
    EXPECT_FLOAT_EQ(b.Color.y, 0.f);
    EXPECT_FLOAT_EQ(b.Color.w, 0.5f) << "alpha from the colour";
    EXPECT_EQ(state.Colour, 0xFFF00000u) << "the state follows the line's codes";

    // A line without ink leaves the node without a visual.
    font.RenderText(&node, u"  ", 1.f, {1.f, 1.f, 1.f, 1.f}, -1.f, nullptr, nullptr, state, nullptr, 0, 0);
    // The node still held the quads of the line above, so this also checks that an old visual is
    // removed.
    EXPECT_EQ(node.Visual, nullptr);
}

TEST(PlugFont, DrawsAWholeTextLineByLineAndRecordsLinks)
{
    CCapitalsFont font;
    CPlugTree tree;
    CFastBuffer<SPlugFontRect> rects;
    f32 width = 0.f, height = 0.f;
    // A negative limit means no limit. The first line holds four advances (A, B, space, C), so
    // 2.0; "DEF" takes 1.5, and the wider line gives the width. Six inked letters make the 24
    // vertices.
    EXPECT_FLOAT_EQ(font.RenderTextBgra(&tree, u"$l[go]AB$l C\nDEF", 1.f, {1.f, 1.f, 1.f, 1.f}, 0, -1.f, &width,
                                        &height, &rects, 0, 0),
                    2.f);
    EXPECT_FLOAT_EQ(width, 2.f);
    EXPECT_FLOAT_EQ(height, 2.f);
    ASSERT_NE(Quads(tree), nullptr);
    ASSERT_EQ(Quads(tree)->GetVertexCount(), 24u);
    // D is the fourth inked glyph, and its vertex 2 lies on the lower edge. Y0 is 0 in this font,
    // so that vertex shows the baseline itself, one height below the first.
    EXPECT_FLOAT_EQ(Quads(tree)->Vertices[3 * 4 + 2].Position.y, -1.f) << "D sits on the second baseline";
    ASSERT_EQ(rects.Count, 1u);
    EXPECT_FLOAT_EQ(rects[0].X0, 0.f);
    // The link closes before the space, so its rectangle spans just A and B: 2 * 0.5.
    EXPECT_FLOAT_EQ(rects[0].X1, 1.f);
    EXPECT_EQ(rects[0].Node, &tree);
    EXPECT_EQ(rects[0].State.LinkTargetLength, 2u);
}

// A file that can't be opened gives an empty vector, which the caller takes as the sign to skip
// its test.
std::vector<u8> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* const MonoFace = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

TEST(PlugFontBitmap, BuildsItsGlyphsFromATrueTypeFace)
{
    const std::vector<u8> bytes = ReadFile(MonoFace);
    if (bytes.empty())
        GTEST_SKIP() << "no TrueType face at " << MonoFace;
    CPlugFontBitmap font;
    ASSERT_TRUE(font.BuildFromTrueType(bytes.data(), u32(bytes.size()), 32, u"HAy AH \u4E00"));
    ASSERT_EQ(font.Glyphs.size(), 4u) << "space, A, H, y once each; the face has no ideograph";
    SPlugFontGlyph a, y, space, other;
    ASSERT_TRUE(font.GetGlyph('A', &a));
    ASSERT_TRUE(font.GetGlyph('y', &y));
    ASSERT_TRUE(font.GetGlyph(' ', &space));
    EXPECT_FALSE(font.GetGlyph('B', &other));
    EXPECT_GT(a.Advance, 0.f);
    EXPECT_FLOAT_EQ(a.Advance, y.Advance) << "a monospaced face";
    EXPECT_TRUE(a.HasInk());
    EXPECT_FALSE(space.HasInk());
    EXPECT_LT(y.Y0, 0.f) << "y goes below the baseline";
    EXPECT_LT(a.U0, a.U1);
    EXPECT_LE(a.U1, 1.f);
    EXPECT_LE(y.V1, 1.f);
    EXPECT_TRUE(font.AreMetricsOrdered());
    EXPECT_GT(font.GetAscentRatio(), 0.5f);
    EXPECT_LT(font.GetAscentRatio(), 1.f);
    // Two equal advances at height 2 make four times the advance, which holds only while the face
    // does not kern "AH".
    EXPECT_FLOAT_EQ(font.MeasureText(u"AH", 2.f, CTextFormatState{}), 4.f * a.Advance);
}

TEST(PlugFontBitmap, RefusesWhatIsNoFace)
{
    CPlugFontBitmap font;
    const u8 junk[64] = {0x00, 0x01, 0x00, 0x00, 0x7F};
    EXPECT_FALSE(font.BuildFromTrueType(junk, sizeof(junk), 32, u"A"));
    EXPECT_FALSE(font.BuildFromTrueType(nullptr, 0, 32, u"A"));
    EXPECT_TRUE(font.Glyphs.empty());
    CFontFace face;
    EXPECT_FALSE(face.Load(junk, sizeof(junk), 32));
    // The face is passed on after its failed load, so building must refuse a face that holds
    // nothing.
    EXPECT_FALSE(font.BuildFromFace(face, u"A"));
}

} // namespace
