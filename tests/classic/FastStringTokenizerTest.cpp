/*
 * Checks the tokenizers that cut a text at the characters of a separator set, one for 8-bit and
 * one for 16-bit strings. The caller loops on a function that advances a position kept in the
 * tokenizer and fills its Token. After the last token that function returns false and resets the
 * state, so the same object can start again.
 */
#include "FastStringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> Tokens(const char* text, const char* separators, bool merge)
{
    CFastStringTokenizer tokenizer(separators, merge);
    const CFastString source(text);
    std::vector<std::string> tokens;
    while (FastString_NextToken(source, tokenizer))
    {
        tokens.emplace_back(tokenizer.Token.GetText(), tokenizer.Token.GetLength());
        // Because the state resets at the end, a missed false would repeat the text forever.
        // Stopping at 21 tokens turns that into a failed comparison.
        if (tokens.size() > 20)
            break;
    }
    return tokens;
}

using List = std::vector<std::string>;

TEST(FastStringTokenizerTest, TokensWithAndWithoutMergedRuns)
{
    struct Case
    {
        const char* Text;
        const char* Separators;
        bool Merge;
        List Expected;
    };
    // Without merging, each separator ends a token, hence the empty one in "a,,b". With merging a
    // run counts as one, and runs at the start and the end give nothing. Each character of the set
    // separates on its own, and an empty set leaves the text whole.
    const Case cases[] = {
        {"a,,b", ",", false, {"a", "", "b"}},
        {"a,,b", ",", true, {"a", "b"}},
        {"a,", ",", false, {"a"}}, // no empty token after a final separator
        {",a", ",", false, {"", "a"}},
        {",,a,,", ",", true, {"a"}},
        {",,,", ",", true, {}},
        {"", ",", false, {}},
        {"one two\tthree", " \t", false, {"one", "two", "three"}},
        {"abc", "", false, {"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.Text, c.Separators, c.Merge), c.Expected) << '"' << c.Text << '"';
}

TEST(FastStringTokenizerTest, StateAndResetAfterTheLastToken)
{
    const CFastString text("ab cd");
    CFastStringTokenizer tokenizer(" ", false);
    EXPECT_EQ(tokenizer.TokenStart, -1);

    ASSERT_TRUE(FastString_NextToken(text, tokenizer));
    EXPECT_EQ(tokenizer.TokenStart, 0);
    EXPECT_EQ(tokenizer.Count, 1u);
    // The separator at 2 is already passed, so this is where the next token begins.
    EXPECT_EQ(tokenizer.Pos, 3u);
    EXPECT_EQ(tokenizer.Flags & FastStringTokenizer_AtEnd, 0u);

    ASSERT_TRUE(FastString_NextToken(text, tokenizer));
    EXPECT_EQ(tokenizer.TokenStart, 3);
    EXPECT_EQ(tokenizer.Count, 2u);
    // Set together with the last token, so a caller can recognise it before the call that returns
    // false.
    EXPECT_NE(tokenizer.Flags & FastStringTokenizer_AtEnd, 0u);

    // After the last token: false, and the tokenizer starts over.
    EXPECT_FALSE(FastString_NextToken(text, tokenizer));
    EXPECT_EQ(tokenizer.TokenStart, -1);
    EXPECT_EQ(tokenizer.Count, 0u);
    EXPECT_EQ(tokenizer.Pos, 0u);
    EXPECT_EQ(tokenizer.Token.GetLength(), 0u);
    EXPECT_EQ(tokenizer.Flags, 0u);
    ASSERT_TRUE(FastString_NextToken(text, tokenizer));
    // The call after the false one begins again at the first token, so a loop must stop at false.
    EXPECT_STREQ(tokenizer.Token.GetText(), "ab");

    // A position beyond a (shorter) text resets as well.
    tokenizer.Pos = 50;
    EXPECT_FALSE(FastString_NextToken(text, tokenizer));
    EXPECT_EQ(tokenizer.Pos, 0u);
}

std::u16string Wide(const CFastStringInt& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.GetText()), s.GetLength());
}

TEST(FastStringTokenizerTest, WideTwinKeepsLeadingSeparatorsAndDropsControls)
{
    // The literal is split so that the b is not read as another digit of the hex escape.
    const std::u16string source = u";;a\x01" u"b;;c";
    const CFastStringInt text(reinterpret_cast<const u16*>(source.data()), u32(source.size()));
    CFastStringIntTokenizer tokenizer(true);
    tokenizer.Separators.SetAscii(";", 1);
    std::vector<std::u16string> tokens;
    while (FastStringInt_NextToken(text, tokenizer) && tokens.size() < 10)
        tokens.push_back(Wide(tokenizer.Token));
    // No skip of the leading separators: an empty first token, then merged runs.
    EXPECT_EQ(tokens, (std::vector<std::u16string>{u"", u"ab", u"c"}));
    // A count of 0 shows that the loop ended with the false result and its reset, not with the
    // limit of ten tokens.
    EXPECT_EQ(tokenizer.Count, 0u);

    CFastStringIntTokenizer plain(false);
    plain.Separators.SetAscii(",", 1);
    const CFastStringInt csv("x,,y,", 5);
    tokens.clear();
    while (FastStringInt_NextToken(csv, plain) && tokens.size() < 10)
        tokens.push_back(Wide(plain.Token));
    // As in the 8-bit form, an empty token appears between two separators but not after the last
    // one.
    EXPECT_EQ(tokens, (std::vector<std::u16string>{u"x", u"", u"y"}));
}

} // namespace
