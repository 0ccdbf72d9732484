// The text generator's line layout over a fixed-advance test font: wrapping
// at break characters, CJK pairs, bottom alignment, the last line's ellipsis
// within its clip, clipped lines, and "$" codes that take no room.
#include "PlugFont.h"
#include "TextLineLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Every visible character advances half the glyph height.
class CTestFont : public CPlugFont
{
public:
    f32 MeasureText(const std::u16string& text, f32 height, const CTextFormatState&) override
    {
        return f32(TextFormat_VisibleLength(text)) * height * 0.5f;
    }
};

std::vector<std::u16string> Lines(const std::u16string& text, const STextLayoutParams& params)
{
    CTestFont font;
    std::vector<std::u16string> out;
    for (const STextLayoutLine& line : TextLayout_BreakLines(text, font, params, CTextFormatState{}))
        out.push_back(line.Text);
    return out;
}

// Height 0.1: each character is 0.05 wide.
STextLayoutParams Clip(f32 characters, u32 maxLine = 0)
{
    STextLayoutParams p;
    p.ClipLength = characters * 0.05f + 0.001f;
    p.MaxLine = maxLine;
    return p;
}

using Text = std::vector<std::u16string>;

TEST(TextLineLayout, WrapsAtBreakCharacters)
{
    EXPECT_EQ(Lines(u"Hello World", Clip(8)), (Text{u"Hello ", u"World"}));
    EXPECT_EQ(Lines(u"Hello World", Clip(11)), (Text{u"Hello World"}));
    // A word longer than the clip still goes on an empty line.
    EXPECT_EQ(Lines(u"a Unbreakable b", Clip(4)), (Text{u"a ", u"Unbreakable ", u"b"}));
    EXPECT_EQ(Lines(u"one,two-three", Clip(5)), (Text{u"one,", u"two-", u"three"}));
    // Line feeds end lines and are dropped; no clip: no wrapping.
    EXPECT_EQ(Lines(u"ab cd\nef", STextLayoutParams{}), (Text{u"ab cd", u"ef"}));
    EXPECT_EQ(Lines(u"\u4E00\u4E01\u4E02\u4E03", Clip(2)), (Text{u"\u4E00\u4E01", u"\u4E02\u4E03"}));
}

TEST(TextLineLayout, LineLimits)
{
    STextLayoutParams bottom;
    bottom.MaxLine = 2;
    bottom.AlignVertical = TextAlignVertical_Bottom;
    EXPECT_EQ(Lines(u"a\nb\nc\nd\ne", bottom), (Text{u"d", u"e"}));
    // Without bottom alignment the layout stops at the limit.
    STextLayoutParams top = bottom;
    top.AlignVertical = 0;
    EXPECT_EQ(Lines(u"a\nb\nc\nd\ne", top), (Text{u"a", u"b"}));

    STextLayoutParams noWrap = Clip(3, 1);
    noWrap.NoWrapOnLastLine = 1;
    EXPECT_EQ(Lines(u"aa bb cc", noWrap), (Text{u"aa bb cc"}));

    CTestFont font;
    STextLayoutParams clipped;
    clipped.ClipLineMin = 1;
    clipped.ClipLineMax = 2;
    const auto lines = TextLayout_BreakLines(u"a\nb\nc\nd", font, clipped, CTextFormatState{});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].Drawn);
    EXPECT_TRUE(lines[1].Drawn);
}

TEST(TextLineLayout, EllipsisKeepsTheLastLineWithinItsClip)
{
    CTestFont font;
    for (f32 clip : {10.f, 6.f, 7.f})
    {
        SCOPED_TRACE(clip);
        STextLayoutParams p = Clip(clip, 1);
        p.EllipsisOnLastLine = 1;
        const auto lines = TextLayout_BreakLines(u"Hi abcdefghijkl more", font, p, CTextFormatState{});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_LE(lines[0].Width, p.ClipLength);
        EXPECT_EQ(lines[0].Text.substr(lines[0].Text.size() - 5), u"$z...");
    }
    STextLayoutParams p = Clip(10, 1);
    p.EllipsisOnLastLine = 1;
    EXPECT_EQ(Lines(u"Hi abcdefghijkl", p), (Text{u"Hi abcd$z..."}));
    // No room for a single letter: the ellipsis alone.
    p = Clip(6, 1);
    p.EllipsisOnLastLine = 1;
    EXPECT_EQ(Lines(u"Hi abcdefghijkl", p), (Text{u"Hi $z..."}));
}

TEST(TextLineLayout, CodesTakeNoRoomAndCarryOn)
{
    CTestFont font;
    const auto lines = TextLayout_BreakLines(u"$f00Red words$$ here", font, Clip(6), CTextFormatState{});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Text, u"$f00Red ");
    EXPECT_FLOAT_EQ(lines[0].Width, 0.2f);
    EXPECT_EQ(lines[1].Text, u"words$$ ");
    EXPECT_EQ(lines[1].Start.Colour, 0xFFF00000u); // the colour goes on into the next line
    EXPECT_EQ(TextFormat_CutAfter(u"a$zbc", 1), u"a");
    EXPECT_EQ(TextFormat_CutAfter(u"a$zbc", 2), u"a$zb");
    EXPECT_EQ(TextFormat_VisibleLength(u"$$x$1"), 2u);
}

} // namespace
