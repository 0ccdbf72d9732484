// The text generator over a fixed-advance test font: generated children and
// visuals, word wrapping into child lines with their places and alignment,
// bottom-aligned line limits, the single line shrunk into its clip, and the
// chunks written by hand.
#include "PlugTreeGenText.h"

#include "../geometry/PlugGeometryTestSupport.h"
#include "ChunkStreamTestSupport.h"
#include "PlugBitmap.h"
#include "PlugTestEnvironment.h"
#include "PlugTree.h"
#include "PlugVisualQuads2D.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Every character advances half the height; all but the space have ink,
// whose U0 names the character.
class CFixedFont : public CPlugFont
{
public:
    // Succeeds for any code, so no test here meets a missing glyph. All sizes are fractions of the
    // text height: at Height 0.1 the advance of 0.5 makes each character 0.05 wide, the figure
    // behind the clip lengths below.
    bool GetGlyph(u32 code, SPlugFontGlyph* out) const override
    {
        *out = SPlugFontGlyph{};
        out->Code = code;
        out->Advance = 0.5f;
        // A space keeps the zeroed box but still advances. It therefore takes room in a line
        // without giving a quad, and Lines() does not show it.
        if (code != ' ')
            out->X0 = 0.05f, out->X1 = 0.45f, out->Y0 = 0.f, out->Y1 = 0.7f, out->U0 = f32(code);
        return true;
    }
};

CFastStringInt Wide(const std::u16string& text)
{
    // The length is passed along because the text is counted in 16-bit units, not found by a
    // terminator.
    return CFastStringInt(reinterpret_cast<const u16*>(text.data()), u32(text.size()));
}

class PlugTreeGenTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture keeps no pointer to the font and does not delete it; the generator's
        // reference is what holds it.
        Gen.SetFont(new CFixedFont());
        Gen.Height = 0.1f;
    }

    void Generate(const std::u16string& text)
    {
        // Tree is the same one from call to call, so a second Generate also checks that the
        // earlier generated lines are replaced and not added to.
        Gen.Text = Wide(text);
        Gen.GenerateText(&Tree, nullptr);
    }

    // The characters drawn by each non-rooted child, in order.
    std::vector<std::u16string> Lines() const
    {
        std::vector<std::u16string> lines;
        for (CPlugTree* child : Tree.Childs)
        {
            // Rooted children are not the generator's, so they are no lines of text.
            if (child->IsRoot())
                continue;
            std::u16string line;
            // A quad has four vertices and a texture coordinate is two floats, so vertex i has its
            // U at float 2 * i. Stepping by 4 reads the first vertex of each quad: the second
            // character is vertex 4, float 8. A child without quads still adds an empty string,
            // which keeps the line indexes right.
            if (auto* quads = MwNod_Cast<CPlugVisualQuads2D>(child->Visual))
                for (u32 i = 0; i < quads->GetVertexCount(); i += 4)
                    line += char16_t(reinterpret_cast<const f32*>(quads->GetTexCoordLayerRecord(0)->Data)[2 * i]);
            lines.push_back(line);
        }
        return lines;
    }

    CPlugTreeGenText Gen;
    CPlugTree Tree;
};

using Text = std::vector<std::u16string>;

TEST_F(PlugTreeGenTextTest, WithoutAFontTheGeneratedContentGoes)
{
    CPlugTree* rooted = Tree.AddNewChild(nullptr, nullptr);
    Gen.MaxLine = 0;
    Generate(u"ab cd");
    // The rooted child and one generated line.
    EXPECT_EQ(Tree.Childs.Count, 2u);
    // In single-line mode the quads go on the tree's own Visual instead of on a child.
    Gen.MaxLine = PlugTreeGenText_SingleLine;
    Generate(u"ab");
    EXPECT_NE(Tree.Visual, nullptr);

    // Generating without a font must still clear what the last call made; returning early would
    // leave old text on the tree.
    Gen.SetFont(nullptr);
    Generate(u"ab");
    EXPECT_EQ(Tree.Visual, nullptr);
    ASSERT_EQ(Tree.Childs.Count, 1u) << "generated lines go, rooted children stay";
    EXPECT_EQ(Tree.Childs[0], rooted);
}

TEST_F(PlugTreeGenTextTest, WrapsWordsIntoChildLines)
{
    // Zero sets no line limit.
    Gen.MaxLine = 0;
    // Room for "ab " (0.15) but not for both words (0.25).
    Gen.ClipLength = 0.2f;
    Generate(u"ab cd");
    EXPECT_EQ(Lines(), (Text{u"ab", u"cd"})) << "the space is in the first line but has no ink";
    ASSERT_EQ(Tree.Childs.Count, 2u);
    EXPECT_FALSE(Tree.Childs[0]->Flags & PlugTreeFlag_IsRooted);
    EXPECT_TRUE(Tree.Childs[1]->Flags & PlugTreeFlag_UseLocation);
    // y points up, so the next line is lower by one height, 0.1.
    EXPECT_FLOAT_EQ(Tree.Childs[1]->Location.trans.y - Tree.Childs[0]->Location.trans.y, -0.1f);

    // Two characters need 0.1; the small excess keeps float rounding from pushing the second one
    // out. There is no space in the text, so the break falls between two ideographs.
    Gen.ClipLength = 0.1001f;
    Generate(u"\u4E00\u4E01\u4E02\u4E03");
    EXPECT_EQ(Lines(), (Text{u"\u4E00\u4E01", u"\u4E02\u4E03"}));

    // The step becomes 2 * 0.1 = 0.2. Each letter fits the clip, so only the line feeds break
    // here.
    Gen.LineSpacing = 2.f;
    Generate(u"a\nb\nc");
    ASSERT_EQ(Tree.Childs.Count, 3u);
    EXPECT_FLOAT_EQ(Tree.Childs[2]->Location.trans.y - Tree.Childs[1]->Location.trans.y, -0.2f);
}

TEST_F(PlugTreeGenTextTest, BottomAlignedTextKeepsItsLastLines)
{
    Gen.MaxLine = 2;
    Gen.AlignVertical = TextAlignV_Bottom;
    Generate(u"a\nb\nc\nd\ne");
    EXPECT_EQ(Lines(), (Text{u"d", u"e"}));
    // The bottom of the text on the origin.
    EXPECT_NEAR(Tree.BoundingBoxCenter.y - Tree.BoundingBoxHalfDiag.y, 0.f, 1e-6f);

    // The same five lines with the limit counted from the start; now the top edge of the box,
    // centre plus half size, is on the origin.
    Gen.AlignVertical = TextAlignV_Top;
    Generate(u"a\nb\nc\nd\ne");
    EXPECT_EQ(Lines(), (Text{u"a", u"b"}));
    EXPECT_NEAR(Tree.BoundingBoxCenter.y + Tree.BoundingBoxHalfDiag.y, 0.f, 1e-6f);
}

TEST_F(PlugTreeGenTextTest, LinesAlignEachOnItsOwnBox)
{
    Gen.MaxLine = 0;
    Gen.AlignHorizontal = TextAlignH_HCenter;
    Generate(u"a\nbbb");
    ASSERT_EQ(Tree.Childs.Count, 2u);
    // The lines are one and three characters wide. Aligned as one block, the short line would be
    // off centre, so each box is checked by itself.
    for (CPlugTree* child : Tree.Childs)
        EXPECT_NEAR(child->BoundingBoxCenter.x, 0.f, 1e-6f);
    Gen.AlignHorizontal = TextAlignH_Right;
    Generate(u"a\nbbb");
    // Right alignment puts the text to the right of the origin: it is the left edge, centre minus
    // half size, that is at 0.
    for (CPlugTree* child : Tree.Childs)
        EXPECT_NEAR(child->BoundingBoxCenter.x - child->BoundingBoxHalfDiag.x, 0.f, 1e-6f);
}

TEST_F(PlugTreeGenTextTest, TheSingleLineShrinksIntoItsClip)
{
    // At height 1 a character is 0.5 wide, so four of them are exactly twice the clip.
    Gen.Height = 1.f;
    Gen.ClipLength = 1.f;
    Generate(u"ABCD"); // 2 wide
    auto* quads = MwNod_Cast<CPlugVisualQuads2D>(Tree.Visual);
    ASSERT_NE(quads, nullptr);
    ASSERT_EQ(quads->GetVertexCount(), 16u) << "drawn up to twice the clip, then shrunk";
    // A's top left, (0.05, 0.7): half as wide, nine tenths as high.
    EXPECT_FLOAT_EQ(quads->Vertices[0].Position.x, 0.025f);
    EXPECT_FLOAT_EQ(quads->Vertices[0].Position.y, 0.63f);
    EXPECT_TRUE(Tree.Childs.Count == 0);

    // No shrinking: the clip cuts what is drawn instead.
    Gen.NoAutoShrink = 1;
    Generate(u"ABCD");
    quads = MwNod_Cast<CPlugVisualQuads2D>(Tree.Visual);
    ASSERT_NE(quads, nullptr);
    // Two quads: A and B fill the clip of 1, and C and D are not drawn.
    EXPECT_EQ(quads->GetVertexCount(), 8u);
    EXPECT_FLOAT_EQ(quads->Vertices[0].Position.x, 0.05f);
}

// The expected stream, word by word. Only the last chunk takes the version, so the same bytes
// serve for the current version and a later one.
Bytes GenTextChunks(u32 version)
{
    Bytes b;
    Word(b, 0x09051000);
    Word(b, 3); // generator flags
    Word(b, 0x0903F001);
    String(b, "Hi");
    // The colour's four parts, then the height 0.2. The writing test does not set 0.9, so it must
    // come from a newly made generator.
    for (f32 v : {1.f, 0.5f, 0.f, 1.f, 0.2f, 0.9f})
        Real(b, v);
    Word(b, 0);           // retired bool
    Word(b, 0xFFFFFFFFu); // no font
    Word(b, TextAlignV_VCenter);
    Word(b, TextAlignH_Right);
    Word(b, 0x0903F002);
    Real(b, 3.f);
    // MaxLine, ClipLineMin and ClipLineMax, after the clip length of 3.
    for (u32 v : {4u, 1u, 7u})
        Word(b, v);
    Word(b, 0x0903F003);
    // The version is followed by TextStyleFlag and NoAutoShrink.
    for (u32 v : {version, 1u, 1u})
        Word(b, v);
    Word(b, 0xFACADE01);
    return b;
}

TEST(PlugTreeGenTextChunks, WritesAndReadsItsChunks)
{
    CPlugTreeGenText gen;
    EXPECT_EQ(gen.GeneratorFlags, 3u);
    gen.Text = CFastStringInt("Hi", 2);
    gen.Color = {1.f, 0.5f, 0.f, 1.f};
    gen.Height = 0.2f;
    gen.AlignVertical = TextAlignV_VCenter;
    gen.AlignHorizontal = TextAlignH_Right;
    gen.ClipLength = 3.f;
    gen.MaxLine = 4;
    gen.ClipLineMin = 1;
    gen.ClipLineMax = 7;
    gen.TextStyleFlag = 1;
    gen.NoAutoShrink = 1;
    CTestRefArchive out(true);
    ASSERT_EQ(gen.Archive(&out), 0u);
    EXPECT_EQ(out.Content(), GenTextChunks(1));

    CPlugTreeGenText back;
    CTestRefArchive in(false, GenTextChunks(1));
    ASSERT_EQ(back.Archive(&in), 0u);
    EXPECT_EQ(back.Text.Compare(gen.Text), 0);
    EXPECT_EQ(back.Color.y, 0.5f);
    EXPECT_EQ(back.AlignHorizontal, TextAlignH_Right);
    EXPECT_EQ(back.ClipLineMax, 7u);
    EXPECT_EQ(back.NoAutoShrink, 1u);

    // A later version's flags are not taken.
    CPlugTreeGenText newer;
    // The stream does hold 1 for the style flag, so the 0 checked below shows that the value was
    // left out.
    CTestRefArchive later(false, GenTextChunks(2));
    newer.Archive(&later);
    EXPECT_EQ(newer.TextStyleFlag, 0u);
}

TEST(PlugTreeGenTextChunks, TheOldChunkAndAFontThatIsNone)
{
    CPlugBitmap* notAFont = new CPlugBitmap();
    // The test's own reference keeps the bitmap alive when the generator does not take it; the
    // Release at the end gives it back.
    notAFont->AddRef();
    Bytes b;
    Word(b, 0x0903F000);
    String(b, "Old");
    for (f32 v : {0.f, 0.f, 1.f, 1.f, 0.5f, 1.f})
        Real(b, v);
    Word(b, 1); // retired bool
    Word(b, 0); // the nod at index 0
    Word(b, 0xFACADE01);
    CPlugTreeGenText gen;
    CTestRefArchive in(false, b);
    in.Nods = {notAFont};
    ASSERT_EQ(gen.Archive(&in), 0u);
    EXPECT_EQ(gen.Height, 0.5f);
    EXPECT_EQ(gen.Font, nullptr) << "only a font is held";
    // The old chunk has no alignment words, so none is set after the read.
    EXPECT_EQ(gen.AlignVertical, TextAlignV_None);
    notAFont->Release();
}

} // namespace
