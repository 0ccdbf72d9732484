#include "FastStringInt.h"
#include "TextFormat.h"
#include "TextFormatState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::u16string U(const CFastStringInt& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.GetText()), s.GetLength());
}

// A styled text being read, with what each drawn character looked like.
struct SReading
{
    explicit SReading(const char16_t* text)
        : Source(reinterpret_cast<const u16*>(text), u32(std::char_traits<char16_t>::length(text)))
    {
    }

    // Reads to the end; returns the drawn characters.
    std::u16string ReadAll()
    {
        std::u16string drawn;
        for (u32 c = Next(); c != 0; c = Next())
        {
            drawn += char16_t(c);
            Colours.push_back(State.Colour);
            FlagsSeen.push_back(State.Flags);
        }
        return drawn;
    }
    u32 Next() { return TextFormat_ParseNextCode(Source, &Cursor, State, &Tracking); }

    CFastStringInt Source;
    u32 Cursor = 0;
    CTextFormatState State;
    CFastStringInt Tracking;
    std::vector<u32> Colours;
    std::vector<u32> FlagsSeen;
};

TEST(TextFormatStateTest, ResetPushAndPop)
{
    CTextFormatState state;
    EXPECT_EQ(state.Colour, 0xFFFFFFFFu);
    EXPECT_EQ(state.Flags, TextFormatFlag_Medium);
    EXPECT_EQ(state.StackCount, 1u);
    EXPECT_EQ(state.Depth, 0u);

    // A reset keeps bits 11 and up and the colour when none is given.
    state.Flags = 0xFFFFFFFFu;
    state.WordA = state.WordB = 5;
    state.Reset(nullptr);
    EXPECT_EQ(state.Flags, 0xFFFFF810u);
    EXPECT_EQ(state.Colour, 0xFFFFFFFFu);
    EXPECT_EQ(state.WordA + state.WordB, 0u);
    const u32 red = 0xFFFF0000u;
    state.Reset(&red);
    EXPECT_EQ(state.Stack[0].Colour, red);

    for (u32 i = 0; i < 9; i++)
        state.Push();
    EXPECT_EQ(state.StackCount, 8u); // the ninth push does nothing
    EXPECT_EQ(state.Depth, 7u);
    for (u32 i = 0; i < 9; i++)
        state.Pop();
    EXPECT_EQ(state.StackCount, 1u); // the reset entry stays
    EXPECT_EQ(state.Depth, 0u);

    CTextFormatState copy;
    state.Colour = 0x12345678u;
    state.Push();
    copy.CopyFrom(state);
    EXPECT_EQ(copy.StackCount, 2u);
    EXPECT_EQ(copy.Stack[1].Colour, 0x12345678u);
}

TEST(TextFormatTest, ColourCodesAndRestore)
{
    SReading reading(u"$f00Red$z!");
    EXPECT_EQ(reading.ReadAll(), u"Red!");
    EXPECT_EQ(reading.Colours, (std::vector<u32>{0xFFF00000u, 0xFFF00000u, 0xFFF00000u, 0xFFFFFFFFu}));
    EXPECT_EQ(U(reading.Tracking), u"$f00Red$z!"); // everything read, codes included

    struct Case
    {
        const char16_t* Text;
        u32 Colour;
        std::u16string Drawn;
    };
    const Case cases[] = {
        {u"$f80x", 0xFFF08000u, u"x"},
        {u"$f x", 0xFFF00000u, u" x"}, // a non-digit ends the colour and is read normally
        {u"$F8z", 0xFFF08000u, u"z"},
        {u"$123x", 0xFF102030u, u"x"},
        {u"$1234", 0xFF102030u, u"4"},
        {u"$f00$gx", 0xFFFFFFFFu, u"x"}, // "$g": the colour of the saved style
    };
    for (const Case& c : cases)
    {
        SReading r(c.Text);
        EXPECT_EQ(r.ReadAll(), c.Drawn);
        ASSERT_FALSE(r.Colours.empty());
        EXPECT_EQ(r.Colours.back(), c.Colour) << std::string(c.Text, c.Text + 4);
    }
}

TEST(TextFormatTest, EscapesIgnoredCodesAndFlags)
{
    struct Case
    {
        const char16_t* Text;
        std::u16string Drawn;
        u32 FinalFlags;
    };
    const Case cases[] = {
        {u"$$5", u"$5", TextFormatFlag_Medium},
        {u"$[x$]", u"[x]", TextFormatFlag_Medium},
        {u"$qa", u"a", TextFormatFlag_Medium}, // "$q" draws nothing
        {u"a\r\nb", u"a\nb", TextFormatFlag_Medium},
        {u"$i$O$sx", u"x", TextFormatFlag_Medium | TextFormatFlag_Italic | TextFormatFlag_Outline |
                               TextFormatFlag_Shadow},
        {u"$i$Ix", u"x", TextFormatFlag_Medium},
        {u"$u$tx", u"x", TextFormatFlag_Medium | TextFormatFlag_Underline | TextFormatFlag_Upper},
        {u"$wx", u"x", TextFormatFlag_Wide},
        {u"$w$mx", u"x", TextFormatFlag_Medium},
        {u"$nx", u"x", 0},
        {u"$<$o$>x", u"x", TextFormatFlag_Medium}, // the push saved the flags, the pop restores them
        {u"$>x", u"x", TextFormatFlag_Medium},
        {u"$ox$", u"x", TextFormatFlag_Medium | TextFormatFlag_Outline}, // a final '$' ends the text
    };
    for (const Case& c : cases)
    {
        SReading r(c.Text);
        EXPECT_EQ(r.ReadAll(), c.Drawn);
        EXPECT_EQ(r.State.Flags, c.FinalFlags) << std::string(c.Text, c.Text + 3);
    }
}

TEST(TextFormatTest, StyleRestoreWithZ)
{
    SReading r(u"$<$f00$o$zx");
    EXPECT_EQ(r.ReadAll(), u"x");
    EXPECT_EQ(r.Colours.back(), 0xFFFFFFFFu);
    EXPECT_EQ(r.FlagsSeen.back(), TextFormatFlag_Medium);
    EXPECT_EQ(r.State.StackCount, 2u); // "$z" does not pop
}

TEST(TextFormatTest, Links)
{
    {
        SReading r(u"$l[target]text$l.");
        EXPECT_EQ(r.Next(), u't');
        EXPECT_NE(r.State.Flags & TextFormatFlag_InLink, 0u);
        EXPECT_EQ((r.State.Flags & TextFormatFlag_LinkKindMask) >> TextFormatFlag_LinkKindShift, 0u);
        ASSERT_EQ(r.State.LinkTargetLength, 6u);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(r.State.LinkTarget), 6), u"target");
        EXPECT_EQ(r.ReadAll(), u"ext.");
        EXPECT_EQ(r.FlagsSeen.back() & TextFormatFlag_InLink, 0u); // the closing "$l"
    }
    {
        SReading r(u"$hpage$h");
        EXPECT_EQ(r.ReadAll(), u"page");
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(r.State.LinkTarget), r.State.LinkTargetLength),
                  u"page");
        EXPECT_EQ((r.State.Flags & TextFormatFlag_LinkKindMask) >> TextFormatFlag_LinkKindShift, 1u);
    }
    struct Case
    {
        const char16_t* Text;
        std::u16string Target;
        u32 Kind;
        std::u16string Drawn;
    };
    const Case cases[] = {
        {u"$Pa$$b$Lc", u"a$$b", 2, u"a$bc"}, // another code inside counts as its two characters
        {u"$Hx$oy$H", u"x$oy", 2, u"xy"},
        {u"$pto end", u"to end", 1, u"to end"},
        {u"$l[open", u"open", 0, u"open"}, // no ']': the target runs to the end, reading goes on after '['
    };
    for (const Case& c : cases)
    {
        SReading r(c.Text);
        EXPECT_EQ(r.ReadAll(), c.Drawn);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(r.State.LinkTarget), r.State.LinkTargetLength),
                  c.Target);
        EXPECT_EQ((r.State.Flags & TextFormatFlag_LinkKindMask) >> TextFormatFlag_LinkKindShift, c.Kind);
    }
}

TEST(TextFormatTest, SurrogatePairsAndLoneHighSurrogate)
{
    SReading r(u"\U0001F600$o\xD83D");
    EXPECT_EQ(r.Next(), 0x1F600u);
    EXPECT_EQ(r.Cursor, 2u);
    EXPECT_EQ(r.Next(), 0xD83Du); // the last unit stands alone
    EXPECT_EQ(r.Next(), 0u);
    EXPECT_EQ(r.Cursor, 5u);
}

TEST(TextFormatTest, CutToLengthKeepsCodesWithTheirCharacter)
{
    struct Case
    {
        const char16_t* Text;
        u32 Max;
        std::u16string Expected;
    };
    const Case cases[] = {
        {u"ab$oc", 3, u"ab"}, // the code goes with the character after it
        {u"ab$oc", 4, u"ab"},
        {u"ab$oc", 5, u"ab$oc"},
        {u"ab$$c", 4, u"ab$$"},
        {u"ab$$c", 3, u"ab"}, // "$$" is never split
        {u"abcdef", 0, u""},
        {u"abcdef", 4, u"abcd"},
        {u"a\U0001F600b", 2, u"a"}, // a surrogate pair is never split
        {u"a\U0001F600b", 3, u"a\U0001F600"},
        {u"$f80abc", 5, u"$f80a"},
        {u"$f80abc", 3, u""}, // a colour code is not cut either
        {u"x$l[target]text", 12, u"x$l[target]t"},
    };
    for (const Case& c : cases)
    {
        CFastStringInt text(reinterpret_cast<const u16*>(c.Text), u32(std::char_traits<char16_t>::length(c.Text)));
        TextFormat_CutToLength(text, c.Max);
        EXPECT_EQ(U(text), c.Expected) << "max " << c.Max;
    }
}

TEST(TextFormatTest, HexDigitValue)
{
    u32 value = 99;
    EXPECT_TRUE(Text_HexDigitValue('7', &value));
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(Text_HexDigitValue('b', &value));
    EXPECT_EQ(value, 11u);
    EXPECT_TRUE(Text_HexDigitValue('F', &value));
    EXPECT_EQ(value, 15u);
    EXPECT_FALSE(Text_HexDigitValue('g', &value));
    EXPECT_FALSE(Text_HexDigitValue(0x10030, &value));
    EXPECT_EQ(value, 15u);
}

} // namespace
