// The scanner: tokens and their values by rule and longest match, comments,
// numbers, texts with escapes and interpolation, sections, lexical errors with
// their messages and positions.
#include "ScriptParseTestSupport.h"
#include "ScriptTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const Environment = ScriptTestEnvironment_Add();

// The tokens as "NAME:value" separated by blanks, without the common prefix.
std::string Tokens(CScriptTestText& text, const std::string& source)
{
    // Joins the scan into one line, so that a whole token list can be compared with a single
    // expected string.
    std::string out;
    for (const SScannedToken& token : text.Scan(source))
    {
        std::string name = token.Name;
        // The start position 0 makes rfind test only the beginning of the name. The prefix is 12
        // characters long; names without it, such as TORVU_LEX_ERROR, keep their full spelling.
        if (name.rfind("ZORVASCRIPT_", 0) == 0)
            name = name.substr(12);
        // An empty value prints no colon, so the text \"\" comes out as plain "STRING", just like
        // a token that has no value. The blank goes before each token but the first.
        out += (out.empty() ? "" : " ") + name + (token.Value.empty() ? "" : ":" + token.Value);
    }
    return out;
}

// Both strings are C literals: a scanned source ends at its first zero byte, and the second member
// is the expected output of the function of the same name.
struct STokenCase
{
    const char* Source;
    const char* Tokens;
};

// Adds nothing to the base class; it binds STokenCase as the parameter type and gives the suite
// its name.
class ScriptScannerTokens : public ::testing::TestWithParam<STokenCase>
{
};

TEST_P(ScriptScannerTokens, GivesTheTokensOfTheRules)
{
    // Each case scans with its own text object, so messages and interned strings of one case
    // cannot reach the next.
    CScriptTestText text;
    EXPECT_EQ(Tokens(text, GetParam().Source), GetParam().Tokens) << GetParam().Source;
    // Warnings count as messages too, so a case passes only when the scan reports nothing at all.
    EXPECT_TRUE(text.MessageTexts().empty()) << GetParam().Source;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ScriptScannerTokens,
    ::testing::Values(
        // Comments.
        STokenCase{"a//b", "IDENT:a"}, STokenCase{"a//b\nc", "IDENT:a IDENT:c"},
        STokenCase{"a/**/b", "IDENT:a IDENT:b"}, STokenCase{"a/* x */b", "IDENT:a IDENT:b"},
        STokenCase{"/** a /* b */ c */ d", "IDENT:d"}, STokenCase{"/* a /* b */ c */", "IDENT:c ASTERISK SLASH"},
        STokenCase{"/** unclosed", ""},
        // Numbers.
        STokenCase{"1.5e-3 .5 5. 1e5", "FLOAT:0.0015 FLOAT:0.5 FLOAT:5 FLOAT:100000"},
        STokenCase{"1e", "NATURAL:1 IDENT:e"}, STokenCase{"0x10", "NATURAL:0 IDENT:x10"},
        STokenCase{"2147483647 2147483648 4294967297", "NATURAL:2147483647 NATURAL:-2147483648 NATURAL:1"},
        // Words are bounded, built-ins and directives are not.
        STokenCase{"iff NULL TrueX True", "IDENT:iff IDENT:NULL IDENT:TrueX TRUE"},
        STokenCase{"a.countx", "IDENT:a DOT_COUNT IDENT:x"},
        STokenCase{"a.counter", "IDENT:a DOT_COUNT IDENT:er"},
        STokenCase{"#Settings", "DIRECTIVE_SETTING IDENT:s"},
        STokenCase{"_ _a __ _(", "UNDERSCORE IDENT:_a IDENT:__ UNDERSCORE BRACKET_ROUND_OP"},
        STokenCase{"C Gx Cab", "IDENT:C IDENT:Gx IDENT:Cab"},
        STokenCase{"CSmPlayer CScriptSetting", "IDENT:CSmPlayer TYPE_CLASS:CScriptSetting"},
        // Longest match among the operators.
        STokenCase{"<=> <= < => == = --- - +++ *** ** ::",
                   "DOUBLE_ARROW LOWER_EQUAL LOWER ARROW DOUBLE_EQUAL EQUAL TRIPLE_MINUS MINUS TRIPLE_PLUS "
                   "TRIPLE_ASTERISK DOUBLE_ASTERISK DOUBLE_COLON"},
        STokenCase{"a||b&&!c", "IDENT:a DOUBLE_BAR IDENT:b DOUBLE_AMPERSAND EXCLAMATION IDENT:c"},
        STokenCase{"declare metadata cloud Integer[Text]",
                   "DECLARE METADATA CLOUDED TYPE_INTEGER BRACKET_SQUARE_OP TYPE_TEXT BRACKET_SQUARE_CL"},
        // Texts.
        STokenCase{"\"a\\n\\t\\\"\\\\b\"", "STRING:a\n\t\"\\b"}, STokenCase{"\"a\\\nb\"", "STRING:a\nb"},
        STokenCase{"\"\" x", "STRING IDENT:x"},
        STokenCase{"\"\"\"Hello {{{Name}}} !\"\"\"",
                   "STRING_AND_CONCAT:Hello  IDENT:Name CONCAT_AND_STRING: !"},
        STokenCase{"\"\"\"a\"b{c\nd\\n\"\"\"", "STRING:a\"b{c\nd\\n"},
        STokenCase{"}}}x{{{", "CONCAT_AND_STRING_AND_CONCAT:x"},
        // Sections keep their body whole, nested sections included.
        STokenCase{"#BeginSection \"S\"line1\nline2#EndSection x", "DIRECTIVE_SECTION:S|line1\nline2 IDENT:x"},
        STokenCase{"#BeginSection\t\r\n \"T\"x#EndSection", "DIRECTIVE_SECTION:T|x"},
        STokenCase{"#BeginSection\n\"A\"x#BeginSection \"B\"y#EndSection z#EndSection",
                   "DIRECTIVE_SECTION:A|x#BeginSection \"B\"y#EndSection z"}));

// Pairs a faulty source with the full text of the first message it must give.
struct SErrorCase
{
    const char* Source;
    const char* Message; // with its position
};

class ScriptScannerErrors : public ::testing::TestWithParam<SErrorCase>
{
};

TEST_P(ScriptScannerErrors, ReportsALexicalErrorAndItsToken)
{
    CScriptTestText text;
    bool sawError = false;
    // The error token may stand anywhere in the result, so the loop gathers over the whole list
    // instead of looking at one index.
    for (const SScannedToken& token : text.Scan(GetParam().Source))
        sawError |= token.Name == "TORVU_LEX_ERROR";
    EXPECT_TRUE(sawError) << GetParam().Source;
    // Passing true puts the "[line,column] " prefix before each text; without it the bare message
    // comes back. The assertion stops the test here because the next two lines index element 0.
    ASSERT_FALSE(text.MessageTexts(true).empty()) << GetParam().Source;
    // Only the first message is compared; a source may report more after it.
    EXPECT_EQ(text.MessageTexts(true)[0], GetParam().Message);
    EXPECT_EQ(text.Messages[0].Kind, ScriptMessage_Error);
}

// Positions lie after the text consumed so far, not at its start. In "ab @" the '@' is in column 4
// and the report says 5; in "x\n  \"abc" the second line holds six characters and the report says
// 7. A newline inside a plain string is consumed before the report, hence [2,1]. The value 1e39
// lies beyond the largest 32-bit float, about 3.4e38, and ends in the float error as well.
INSTANTIATE_TEST_SUITE_P(
    Messages, ScriptScannerErrors,
    ::testing::Values(
        SErrorCase{"ab @", "[1,5] Unrecognized character '@'"},
        SErrorCase{"\"a\\qb\"", "[1,5] Incorrect escape sequence in string"},
        SErrorCase{"\"abc\nx\"", "[2,1] Unfinished string (use \\n if you want multilined strings)"},
        SErrorCase{"x\n  \"abc", "[2,7] Unfinished string (a '\"' is probably missing)"},
        SErrorCase{"/* x", "[1,5] Unfinished comment (a '*/' is probably missing)"},
        SErrorCase{"\"\"\"abc", "[1,7] Unfinished multilined string (a '\"\"\"' is probably missing)"},
        SErrorCase{"}}}abc", "[1,7] Unfinished multilined string (a '\"\"\"' is probably missing)"},
        SErrorCase{"#BeginSection \"S\" a\nb", "[2,2] Unfinished section (a '#EndSection' is probably missing)"},
        SErrorCase{"#BeginSection x \"S\"", "[1,16] Unrecognized character 'x'"},
        SErrorCase{"1e39", "[1,5] Denormal float"}));

// The three literals are properly closed, so the reports come from their length of 70000
// characters and not from a missing end. Each kind of literal has its own message.
TEST(ScriptScanner, OverlongLiteralsAreErrors)
{
    CScriptTestText text;
    text.Scan("\"" + std::string(70000, 'a') + "\"");
    ASSERT_FALSE(text.MessageTexts().empty());
    EXPECT_EQ(text.MessageTexts()[0], "The string is too long (a '\"' is probably missing)");

    // A new text object, so that message 0 can only come from this scan.
    CScriptTestText section;
    section.Scan("#BeginSection \"S\"" + std::string(70000, 'a') + "#EndSection");
    ASSERT_FALSE(section.MessageTexts().empty());
    EXPECT_EQ(section.MessageTexts()[0], "The section is too long (a '#EndSection' is probably missing)");

    CScriptTestText triple;
    triple.Scan("\"\"\"" + std::string(70000, 'a') + "\"\"\"");
    ASSERT_FALSE(triple.MessageTexts().empty());
    EXPECT_EQ(triple.MessageTexts()[0], "The multilined string is too long (a '\"\"\"' is probably missing)");
}

// Checks that line and column describe the point just behind a token, which is what the error
// messages above show as well.
TEST(ScriptScanner, TokensCarryThePositionAfterThem)
{
    CScriptTestText text;
    // A tab and each byte of a UTF-8 character take one column; a carriage
    // return takes none.
    const std::vector<SScannedToken> tokens = text.Scan("\tx\n\"\xC3\xA9\" y\r\nzz");
    // The four tokens are x, the text, y and zz; the indexes below rely on this count.
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].Line, 1);
    // The tab fills column 1 and x column 2, so the scan stands at 3.
    EXPECT_EQ(tokens[0].Column, 3); // x begins at column 2
    EXPECT_EQ(tokens[1].Line, 2);
    // The quote, the two bytes of the character and the closing quote fill columns 1 to 4.
    EXPECT_EQ(tokens[1].Column, 5);
    // The blank is column 5 and y is column 6.
    EXPECT_EQ(tokens[2].Column, 7);
    EXPECT_EQ(tokens[3].Line, 3);
    EXPECT_EQ(tokens[3].Column, 3);
    // Nor within a line.
    const std::vector<SScannedToken> inLine = text.Scan("a\rb");
    // The carriage return still separates the two names, although it adds no column.
    ASSERT_EQ(inLine.size(), 2u);
    // With a in column 1 and b in column 2, the position after b is 3; a counted carriage return
    // would give 4.
    EXPECT_EQ(inLine[1].Column, 3);
}

TEST(ScriptScanner, TextsAreInternedUpToEightyCharacters)
{
    // Escaped control characters stay in the value.
    CScriptTestText controls;
    // The doubled backslashes leave the scanner to resolve \b and \f itself; it sees a backslash
    // and a letter, not the control character.
    controls.Scan("\"a\\bb\\f\"");
    // The single text scanned here sits at index 1, not at 0.
    const CFastStringIntView escaped = controls.Strings.GetText(1);
    // The four units are 'a', 8, 'b' and 12: each escape sequence shrinks to one character.
    ASSERT_EQ(escaped.Length, 4u);
    EXPECT_EQ(escaped.Text[1], 8u);
    EXPECT_EQ(escaped.Text[3], 12u);

    CScriptTestText text;
    // The limit counts the characters between the quotes: 80 is the longest text that is shared,
    // and 81 the shortest that gets a new entry each time.
    const std::string shortText = "\"" + std::string(80, 'a') + "\"";
    const std::string longText = "\"" + std::string(81, 'a') + "\"";
    text.Scan(shortText + shortText + longText + longText + "\"\"");
    // The empty text, one short text, two long ones.
    EXPECT_EQ(text.Strings.GetTextCount(), 4u);
    text.Scan("abc abc abd");
    // The repeated "abc" is counted once, and names are counted apart from texts.
    EXPECT_EQ(text.Strings.GetIdentCount(), 2u);
}

TEST(ScriptScanner, DeprecatedEngineNamesWarnAndStillNameTheClass)
{
    // The first name of a pair is the one scripts should use, the second the engine's own class
    // name.
    const SScriptClassName renames[] = {{"CSettingOfScript", "CScriptSetting"}};
    // The catalogue is declared before the text that receives its address, so it is destroyed
    // after it.
    CScriptClassCatalog catalog(renames, 1);
    CScriptTestText text(&catalog);
    EXPECT_EQ(Tokens(text, "CScriptSetting CSettingOfScript"),
              "TYPE_CLASS:CScriptSetting TYPE_CLASS:CScriptSetting");
    // Both spellings give the same token value, but just the engine's name warns, hence one
    // message for two tokens.
    ASSERT_EQ(text.MessageTexts().size(), 1u);
    EXPECT_EQ(text.MessageTexts()[0], "This class name is deprecated, please use CSettingOfScript instead");
    EXPECT_EQ(text.Messages[0].Kind, ScriptMessage_Warning);
    EXPECT_STREQ(catalog.GetScriptName("CScriptSetting"), "CSettingOfScript");
}

// The numbers are written out on purpose: a token inserted or removed among them shifts the later
// names and fails here. A number past the table still gives a printable string.
TEST(ScriptScanner, TokenNamesOutsideTheRangeAreUndefined)
{
    EXPECT_STREQ(ScriptGrammar_GetTokenName(0), "$end");
    EXPECT_STREQ(ScriptGrammar_GetTokenName(258), "TORVU_LEX_ERROR");
    EXPECT_STREQ(ScriptGrammar_GetTokenName(259), "ZORVASCRIPT_MAIN");
    EXPECT_STREQ(ScriptGrammar_GetTokenName(372), "ZORVASCRIPT_DIRECTIVE_EXTENDS");
    EXPECT_STREQ(ScriptGrammar_GetTokenName(377), "IF_PREC");
    EXPECT_STREQ(ScriptGrammar_GetTokenName(5000), "$undefined");
}

} // namespace
