/*
 * Checks the message formatter, which replaces %1 to %9 in a narrow or wide format by the
 * arguments and writes the result to a CFastStringInt. The cases cover missing arguments, dropped
 * control characters, the $< $> fence around arguments and a formatter installed for deferred
 * mode. Many tests pass the destination as an argument or as the format, where the old text must
 * be read before it is overwritten. The fixture sets up a thread context, and the last test works
 * without one.
 */
#include "ClassicThread.h"
#include "FastMsgArgs.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

CFastStringInt W(const char16_t* text)
{
    // The length is counted without the terminator, and the units are passed on as u16.
    return CFastStringInt(reinterpret_cast<const u16*>(text), u32(std::char_traits<char16_t>::length(text)));
}

std::u16string U(const CFastStringInt& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.GetText()), s.GetLength());
}

class FastMsgArgsTest : public ::testing::Test
{
protected:
    void SetUp() override { ClassicThread_Begin("MsgTest", ClassicThreadSettings{0, 0, 1}); }
    void TearDown() override
    {
        // The installed formatter outlives a test, so it is removed here to keep it out of the
        // next one.
        FastMsgArgs_SetDeferredFormatter(nullptr);
        ClassicThread_End();
    }
};

TEST_F(FastMsgArgsTest, NumberedArgumentsMissingAndRepeated)
{
    const CFastStringInt x = W(u"x");
    const CFastStringInt long_arg = W(u"a longer argument");
    struct Case
    {
        const char* Format;
        u32 ArgCount;
        std::u16string Expected;
    };
    const Case cases[] = {
        {"Created %1", 1, u"Created x"},
        {"%2", 1, u"<XXX>"},
        {"%1 %1 %1", 1, u"x x x"},
        {"%2-%1-%2", 2, u"x-a longer argument-x"},
        {"100%% done", 1, u"100% done"},
        {"a%xb", 1, u"ab"},          // '%' and any other character: both dropped
        {"end%", 1, u"end"},
        {"%9%3", 2, u"<XXX><XXX>"},
        {"tab\there\r\n\x01\x7F", 1, u"tab\there\r\n"}, // controls dropped, tab and line ends kept
        {"caf\xE9 %1", 1, u"caf\u00E9 x"},
    };
    for (const Case& c : cases)
    {
        // Old text in the destination shows that formatting replaces it and does not append.
        CFastStringInt out = W(u"previous");
        if (c.ArgCount == 1)
            FastStringInt_Format1(out, CFastMsgArgs(c.Format, x));
        else
            FastStringInt_Format2(out, CFastMsgArgs(c.Format, long_arg, x));
        EXPECT_EQ(U(out), c.Expected) << c.Format;
    }

    // An argument used many times grows the text past the first reservation.
    const std::u16string piece(300, u'p');
    const CFastStringInt big = W(piece.c_str());
    CFastStringInt out;
    FastStringInt_Format1(out, CFastMsgArgs("%1%1%1%1%1%1%1%1%1%1", big, FastMsgMode_WrapArgs));
    // Each copy is 300 units and a fence of 4. The first 305 units are one whole copy and the $
    // that opens the next.
    EXPECT_EQ(out.GetLength(), 10u * 304u);
    EXPECT_EQ(U(out).substr(0, 305), u"$<" + piece + u"$>$");
}

TEST_F(FastMsgArgsTest, ArgumentsLoseControlsAndStopAtZero)
{
    // The literal is split after \x01 because b is a hex digit and would become part of the
    // escape.
    const char16_t raw[] = u"a\x01" u"b\tc\0hidden";
    // 11 units reach past the zero, so it is the zero and not the length that ends the argument.
    const SFastMsgText argument(reinterpret_cast<const u16*>(raw), 11);
    CFastStringInt out;
    FastStringInt_Format1(out, CFastMsgArgs("[%1]", argument));
    EXPECT_EQ(U(out), u"[ab\tc]");
}

TEST_F(FastMsgArgsTest, WrapModeFencesEveryArgument)
{
    CFastStringInt out;
    FastStringInt_Format2(out, CFastMsgArgs("%1 by %2", W(u"$f00Red"), W(u"me"), FastMsgMode_WrapArgs));
    EXPECT_EQ(U(out), u"$<$f00Red$> by $<me$>");
    FastStringInt_Format1(out, CFastMsgArgs("%2", W(u"a"), FastMsgMode_WrapArgs));
    // The mark for a missing argument gets no fence.
    EXPECT_EQ(U(out), u"<XXX>");
}

TEST_F(FastMsgArgsTest, WideFormats)
{
    const CFastStringInt format = W(u"\u00C9 %1/%2\x02");
    CFastStringInt out;
    FastStringInt_Format2W(out, CFastMsgArgs(format, W(u"1"), W(u"2")));
    // The accented letter is kept and the control unit at the end is dropped, as in narrow
    // formats.
    EXPECT_EQ(U(out), u"\u00C9 1/2");
    // Four units are the letter, the space and %1.
    FastStringInt_Format1W(out, CFastMsgArgs(SFastMsgText(format.GetText(), 4), W(u"z")));
    EXPECT_EQ(U(out), u"\u00C9 z"); // only formatLength units are read
    FastStringInt_Format1W(out, CFastMsgArgs(SFastMsgText(format.GetText(), 3), W(u"z")));
    EXPECT_EQ(U(out), u"\u00C9 "); // a '%' cut off by the length ends the format
}

TEST_F(FastMsgArgsTest, AppendingToTheDestination)
{
    // "%1" first with the destination as first argument: the old text stays in
    // place and the rest of the format goes behind it.
    CFastStringInt out = W(u"Line one");
    // Gives room for the added text, since a growing block could move and spoil the pointer check
    // below.
    out.Reserve(64);
    const u16* block = out.GetText();
    FastStringInt_Format1(out, CFastMsgArgs("%1, line two", out));
    EXPECT_EQ(U(out), u"Line one, line two");
    EXPECT_EQ(out.GetText(), block); // nothing copied, nothing moved

    // "%1" again later: the old text is copied first and serves every "%1".
    CFastStringInt twice = W(u"ab");
    // The text before the dash is the old content left in place; what is appended changes the
    // destination, so the second %1 needs the copy.
    FastStringInt_Format1(twice, CFastMsgArgs("%1-%1", twice));
    EXPECT_EQ(U(twice), u"ab-ab");

    // The destination as another argument, or not at the start.
    CFastStringInt other = W(u"me");
    // Here the result starts with other text, so the destination's old content cannot stay where
    // it is.
    FastStringInt_Format2(other, CFastMsgArgs("<%2|%1>", W(u"first"), other));
    EXPECT_EQ(U(other), u"<me|first>");
    CFastStringInt behind = W(u"old");
    FastStringInt_Format1(behind, CFastMsgArgs("new %1", behind));
    EXPECT_EQ(U(behind), u"new old");
}

TEST_F(FastMsgArgsTest, FormatInsideTheDestinationIsReadBeforeItIsCleared)
{
    CFastStringInt out = W(u"%1 and %1");
    // The format's units lie in the very block the result is written to.
    FastStringInt_Format1W(out, CFastMsgArgs(SFastMsgText(out), W(u"x")));
    EXPECT_EQ(U(out), u"x and x");
}

// Stands in for a deferred formatter and writes down what it was given: both numbers as single
// digits, so they must stay below 10, then the first two characters of the format.
void RecordDeferred(CFastStringInt& out, u32 formatLength, const u16*, const char* format8, const SFastMsgText* const*,
                    u32 argCount)
{
    out.SetAscii("deferred", 8);
    out.AppendCodePoint('0' + formatLength);
    out.AppendCodePoint('0' + argCount);
    out.AppendAscii(format8, 2);
}

TEST_F(FastMsgArgsTest, DeferredModeGoesToTheInstalledFormatter)
{
    CFastStringInt out;
    FastStringInt_Format1(out, CFastMsgArgs("%1!", W(u"v"), FastMsgMode_Deferred));
    EXPECT_EQ(U(out), u"v!"); // none installed: plain
    FastMsgArgs_SetDeferredFormatter(RecordDeferred);
    FastStringInt_Format2(out, CFastMsgArgs("%1!", W(u"v"), W(u"w"), FastMsgMode_Deferred));
    // Format length 3, argument count 2, then the unprocessed %1: the text was not formatted on
    // the way.
    EXPECT_EQ(U(out), u"deferred32%1");
}

TEST_F(FastMsgArgsTest, FormatArgsTakesUpToNineArguments)
{
    CFastStringInt texts[9];
    // The formatter takes an array of pointers to the arguments, so args must stay in place until
    // the calls are done.
    const SFastMsgText* pointers[9];
    SFastMsgText args[9];
    for (u32 i = 0; i < 9; i++)
    {
        texts[i].AppendCodePoint('a' + i);
        args[i] = SFastMsgText(texts[i]);
        pointers[i] = &args[i];
    }
    CFastStringInt out;
    const char format[] = "%9%8%7%6%5%4%3%2%1";
    // sizeof counts the terminator, which is not part of the format.
    FastStringInt_FormatArgs(out, sizeof(format) - 1, false, nullptr, format, pointers, 9);
    EXPECT_EQ(U(out), u"ihgfedcba");
    // Four units hold just %9%8, so the rest of the format is not read.
    FastStringInt_FormatArgs(out, 4, false, nullptr, format, pointers, 9);
    EXPECT_EQ(U(out), u"ih");
}

// Uses no fixture, so ClassicThread_Begin is not called for it. Repeating the destination as %1
// also makes the formatter copy the old text, which must work without the context.
TEST(FastMsgArgsNoContextTest, WorksWithoutAThreadContext)
{
    CFastStringInt out = W(u"x");
    FastStringInt_Format1(out, CFastMsgArgs("%1%1", out));
    EXPECT_EQ(U(out), u"xx");
}

} // namespace
