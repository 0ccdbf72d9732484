// The grammar: groupings and node kinds, the implicit main, texts folded
// after the parse, syntax errors with their expected tokens and recovery, and
// the limits on nesting that keep hostile texts from overflowing a stack.
#include "ScriptParseTestSupport.h"
#include "ScriptTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const Environment = ScriptTestEnvironment_Add();

// A tree is written as a kind number followed by its children in parentheses. "_" is an absent
// child and square brackets hold a list, so "(90 _ x)" is a call of x with nothing before the
// name.
struct SGroupingCase
{
    const char* Source;
    const char* Tree; // of the main's first instruction
};

// Empty, but needed: TEST_P and the instantiation below are tied together by this type.
class ScriptGrammarGroupings : public ::testing::TestWithParam<SGroupingCase>
{
};

// Kinds: 87 assignment, 57 +, 58 -, 59 *, 61 %, 55 !, 56 prefix -, 80 <, 82 ==,
// 83 >, 53 ||, 54 &&, 65 is, 41 if, 90 call, 92 member, 93 index, 66 .count.
TEST_P(ScriptGrammarGroupings, GroupsByPrecedence)
{
    CScriptTestText text;
    text.Parse(GetParam().Source);
    // The index into the messages is evaluated only when the expectation fails, so an empty list
    // is never accessed.
    EXPECT_TRUE(text.MessageTexts().empty()) << GetParam().Source << ": " << text.MessageTexts()[0];
    EXPECT_EQ(text.FirstInstruction(), GetParam().Tree) << GetParam().Source;
}

// Several groupings are unlike C. % binds tighter than *, so 2 * 3 % 4 is 2 * (3 % 4), and ==
// binds tighter than <, so a < b == c compares a with (b == c). An else belongs to the nearest if.
// In the case with -2147483648 the digits do not fit a signed 32-bit number and show up wrapped
// below the prefix minus.
INSTANTIATE_TEST_SUITE_P(
    Precedence, ScriptGrammarGroupings,
    ::testing::Values(
        SGroupingCase{"x = 1 + 2 * 3 % 4;", "(87 x (57 1 (59 2 (61 3 4))))"},
        SGroupingCase{"a < b == c;", "(80 a (82 b c))"}, SGroupingCase{"a == b > c;", "(83 (82 a b) c)"},
        SGroupingCase{"a - b - c;", "(58 (58 a b) c)"}, SGroupingCase{"-a % b;", "(61 (56 a) b)"},
        SGroupingCase{"!a == b;", "(82 (55 a) b)"}, SGroupingCase{"a || b && c;", "(53 a (54 b c))"},
        SGroupingCase{"a + b is CScriptSetting;", "(65 (57 a b) CScriptSetting)"},
        SGroupingCase{"a == b is CScriptSetting;", "(65 (82 a b) CScriptSetting)"},
        SGroupingCase{"a is CScriptSetting == b;", "(82 (65 a CScriptSetting) b)"},
        SGroupingCase{"a.b[c].count;", "(66 (93 (92 a b) c))"},
        SGroupingCase{"f(1, g(2));", "(90 _ f [1 (90 _ g [2])])"},
        SGroupingCase{"if (a) if (b) x(); else y();", "(41 a [(41 b [(90 _ x)] [(90 _ y)])])"},
        SGroupingCase{"\"a\" ^ \"b\";", "\"ab\""}, SGroupingCase{"\"a\" ^ \"\" ^ x;", "(63 \"a\" x)"},
        SGroupingCase{"x = \"\"\"Hello {{{\"you\"}}} !\"\"\";", "(87 x \"Hello you !\")"},
        SGroupingCase{"declare persistent Integer X for This = -2147483648;",
                      "(86 (29) X _ (22) (56 -2147483648))"},
        SGroupingCase{"x = <1., 2.> + <3, 4, 5>;", "(87 x (57 (18 1 2) (19 3 4 5)))"}));

TEST(ScriptGrammar, AnEmptyTextIsAnEmptyProgram)
{
    CScriptTestText text;
    // Even an empty text yields a root node. Null is not how the parser says that there was
    // nothing to read.
    const ScriptSyntaxNode* root = text.Parse("");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(text.MessageTexts().empty());
    EXPECT_EQ(text.Tree(root), "(1)");
}

TEST(ScriptGrammar, ProgramShapes)
{
    struct SCase
    {
        const char* Source;
        const char* Tree;
    };
    // The root's children are the directives, the functions, a slot that stays empty in these
    // cases, and the main. Absent children at the end are not printed, so a text without a main
    // stops after its functions. In a #Setting the minus belongs to the literal, whereas an
    // expression gets a prefix node.
    const SCase cases[] = {
        // Bare instructions get an implicit main.
        {"x = 1; y();", "(1 _ _ _ (91 [(87 x 1) (90 _ y)]))"},
        {"main() { x = 1; }", "(1 _ _ _ (91 [(87 x 1)]))"},
        {"#Const C 3\n#Setting S -1.5 as \"d\"\nVoid F() {}\nmain() { F(); }",
         "(1 [(9 C 3) (7 S -1.5 \"d\")] [(2 _ _ (88 (27) F))] _ (91 [(90 _ F)]))"},
        {"Void F() {} Integer[Text] G(Integer A) { return A; }",
         "(1 _ [(2 _ _ (88 (27) F)) (2 _ _ (88 (37 (29) (31)) G [(89 (29) A)] [(46 A)]))])"},
    };
    for (const SCase& c : cases)
    {
        CScriptTestText text;
        text.Parse(c.Source);
        EXPECT_TRUE(text.MessageTexts().empty()) << c.Source;
        EXPECT_EQ(text.Tree(text.Root), c.Tree) << c.Source;
    }
}

// The messages include their position as [line,column], and their order matters because the whole
// lists are compared.
struct SErrorCase
{
    const char* Source;
    std::vector<std::string> Messages;
};

class ScriptGrammarErrors : public ::testing::TestWithParam<SErrorCase>
{
};

TEST_P(ScriptGrammarErrors, ReportsSyntaxErrors)
{
    CScriptTestText text;
    text.Parse(GetParam().Source);
    EXPECT_EQ(text.MessageTexts(true), GetParam().Messages) << GetParam().Source;
    // Recovery messages such as a missing parenthesis are errors as well, never warnings.
    for (const ScriptParseMessage& message : text.Messages)
        EXPECT_EQ(message.Kind, ScriptMessage_Error);
}

// Positions lie just behind the token that was read: "main() {}" has 9 characters and is reported
// at column 10. Where a closing token is missing, the syntax error comes first and the recovery
// adds a second message at the same place. An unknown character is first reported by the lexer and
// then again as an unexpected token.
INSTANTIATE_TEST_SUITE_P(
    Messages, ScriptGrammarErrors,
    ::testing::Values(
        SErrorCase{"main() {}", {"[1,10] syntax error, unexpected ZORVASCRIPT_BRACKET_CURLY_CL"}},
        SErrorCase{"main() { x = 1; } y = 2;",
                   {"[1,20] syntax error, unexpected ZORVASCRIPT_IDENT, expecting $end"}},
        SErrorCase{"declare Integer X = ;", {"[1,22] syntax error, unexpected ZORVASCRIPT_SEMICOLON"}},
        SErrorCase{"x = (1 + 2;",
                   {"[1,12] syntax error, unexpected ZORVASCRIPT_SEMICOLON", "[1,12] Expecting closing parenthesis"}},
        SErrorCase{"main() { x = 1 }",
                   {"[1,17] syntax error, unexpected ZORVASCRIPT_BRACKET_CURLY_CL, expecting ZORVASCRIPT_SEMICOLON"}},
        SErrorCase{"if (a) { x = 1;",
                   {"[1,16] syntax error, unexpected $end", "[1,16] Missing closing brace ZORVASCRIPT_BRACKET_CURLY_CL"}},
        SErrorCase{"x = @;", {"[1,6] Unrecognized character '@'", "[1,6] syntax error, unexpected TORVU_LEX_ERROR"}}));

TEST(ScriptGrammar, ReportsAgainOnlyAfterThreeShiftedTokens)
{
    // After the first error, ";" and "(" are shifted: the error at the second
    // ";" comes too early to be reported, and the parse ends there.
    CScriptTestText close;
    // The only reported error is at the first ";", character 7, hence column 8. The one at
    // character 9 is swallowed.
    close.Parse("x = (1;(;");
    EXPECT_EQ(close.MessageTexts(true),
              (std::vector<std::string>{"[1,8] syntax error, unexpected ZORVASCRIPT_SEMICOLON",
                                        "[1,8] Expecting closing parenthesis"}));
    // Three tokens shifted (";", "(", "2"): the next error is reported, and
    // both inner expressions are kept.
    CScriptTestText apart;
    apart.Parse("x = (1; (2;");
    EXPECT_EQ(apart.MessageTexts(true),
              (std::vector<std::string>{"[1,8] syntax error, unexpected ZORVASCRIPT_SEMICOLON",
                                        "[1,8] Expecting closing parenthesis",
                                        "[1,12] syntax error, unexpected ZORVASCRIPT_SEMICOLON",
                                        "[1,12] Expecting closing parenthesis"}));
    // Recovery closes the first parenthesis at the error, so x = 1 is complete, and "(2" becomes
    // an instruction of its own.
    EXPECT_EQ(apart.Tree(apart.Root), "(1 _ _ _ (91 [(87 x 1) 2]))");
}

TEST(ScriptGrammar, KeepsTheBlockOfAMissingBrace)
{
    CScriptTestText text;
    text.Parse("if (a) { x = 1; y = 2;");
    // Stops the test before Tree would work on a null root. Despite the error the parser has to
    // return a tree, with both assignments inside the if.
    ASSERT_NE(text.Root, nullptr);
    EXPECT_EQ(text.Tree(text.Root), "(1 _ _ _ (91 [(41 a [(87 x 1) (87 y 2)])]))");
}

TEST(ScriptGrammar, ParenthesesNestedBeyondTheStackAreTooDeeplyNested)
{
    for (const u32 depth : {10000u, 10001u})
    {
        CScriptTestText text;
        // The parentheses are balanced and the expression is valid, so the depth is the only
        // possible cause of a message.
        text.Parse("x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + ";");
        // Exactly one message is expected: giving up on the depth must not be followed by syntax
        // errors for the rest of the text.
        EXPECT_EQ(text.MessageTexts(), std::vector<std::string>{ScriptParse_DepthMessage}) << depth;
    }
}

TEST(ScriptGrammar, ChainsDeeperThanTheLimitAreRefused)
{
    // The sum groups to the left, 1+1+1 being ((1+1)+1), so each "+1" adds a level to the tree
    // although the text contains no parentheses.
    std::string sum = "x = 1";
    for (int i = 1; i < 100000; i++)
        sum += "+1";
    CScriptTestText text;
    text.Parse(sum + ";");
    EXPECT_EQ(text.MessageTexts(), std::vector<std::string>{ScriptParse_DepthMessage});

    // Nesting well above the usual limits of scripts still parses.
    std::string nested = "x = ";
    // 800 rounds of "-(" nest 800 minus signs and 800 parentheses inside each other, and this has
    // to pass without a message.
    for (int i = 0; i < 800; i++)
        nested += "-(";
    nested += "1" + std::string(800, ')') + ";";
    CScriptTestText ok;
    ok.Parse(nested);
    EXPECT_TRUE(ok.MessageTexts().empty());
}

TEST(ScriptGrammar, FoldsATextChainOnceIntoItsFinalText)
{
    std::string chain = "x = \"ab\"";
    for (int i = 1; i < 3000; i++)
        chain += " ^ \"ab\"";
    CScriptTestText text;
    text.Parse(chain + ";");
    ASSERT_TRUE(text.MessageTexts().empty());
    // Child[3] of the root is the main, its Child[0] the first link of the instruction list, and
    // Child[1] of a link the instruction itself. Child[1] of the assignment is then its right
    // side.
    const ScriptSyntaxNode* assign = text.Root->Child[3]->Child[0]->Child[1];
    ASSERT_EQ(assign->Child[1]->Kind, u32(ScriptSyntax_Text));
    // 3000 copies of "ab" give 6000 characters. Word[0] of a text node is the index into the text
    // pool.
    EXPECT_EQ(text.Strings.GetText(assign->Child[1]->Word[0]).Length, 6000u);
    // The pool holds the final text once, not every step towards it.
    EXPECT_LT(text.Strings.Texts.Chars.Count, 7000u);
}

TEST(ScriptGrammar, TranslatedTextsAreMarkedUntilFolded)
{
    CScriptTestText text;
    text.Parse("x = _(\"a\"); y = _(\"a\") ^ \"b\";");
    ASSERT_TRUE(text.MessageTexts().empty());
    const ScriptSyntaxNode* first = text.Root->Child[3]->Child[0]->Child[1];
    // Child[0] of a link leads to the next one, so a further Child[0] reaches the second
    // instruction.
    const ScriptSyntaxNode* second = text.Root->Child[3]->Child[0]->Child[0]->Child[1];
    // Word[1] marks a text as translated. Joining it with "b" makes a new plain text, so the
    // second node has lost the mark.
    EXPECT_EQ(first->Child[1]->Word[1], 1u);
    EXPECT_EQ(second->Child[1]->Word[1], 0u);
}

TEST(ScriptGrammar, NodesTakeTheirPositions)
{
    CScriptTestText text;
    // The line break puts the two operands on different lines, which tells apart nodes placed at
    // their left operand from those placed where the parser had arrived.
    text.Parse("x = a +\n  b.c;");
    ASSERT_TRUE(text.MessageTexts().empty());
    const ScriptSyntaxNode* assign = text.Root->Child[3]->Child[0]->Child[1];
    const ScriptSyntaxNode* sum = assign->Child[1];
    // A binary operator at its left operand (after "a"), a member at its name.
    EXPECT_EQ(sum->Line, 1u);
    // The a is character 5, so the position behind it is 6. On the second line c is character 5
    // too, which gives the same column for the member.
    EXPECT_EQ(sum->Column, 6u);
    EXPECT_EQ(sum->Child[1]->Line, 2u);
    EXPECT_EQ(sum->Child[1]->Column, 6u);
    // The assignment at the position reached when it was reduced.
    EXPECT_EQ(assign->Line, 2u);
    // The ";" had to be read before the assignment could be completed. It is character 6 of the
    // second line, so the position is 7.
    EXPECT_EQ(assign->Column, 7u);
}

} // namespace
