// The language as a whole: operators, variables and declarations, control
// flow, calls of script functions and the array built-ins, each through
// programs that log their results, and the resource limits on programs that
// would never end.
#include "ScriptTestClasses.h"
#include "ScriptTestHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

::testing::Environment* const Environment = ScriptTestClasses_Environment();

const std::string ResourceMessage = ScriptExec_ResourceMessage;

struct SRunCase
{
    const char* Text;
    // Holds the whole output, one line for each log call that ran, so a call that was skipped or
    // made twice shows as a missing or extra line.
    const char* Logs;
};

struct SErrorCase
{
    const char* Text;
    // Compared in full with the first compile message, which comes without line or column; a
    // changed comma or space fails the case.
    const char* Message;
};

// Google Test builds a new fixture for each test, but the cases of one table share a single Host.
// The helpers release it before they compile, so a program does not see the variables or logs of
// the one before.
class CTestLanguage : public ::testing::Test
{
protected:
    // The logs of one run of text, which must compile and end without error.
    std::string Logs(const std::string& text)
    {
        Host.Release();
        // A failure comes back as text with a prefix: it does not equal the expected logs, and the
        // failed comparison then prints the compiler's messages.
        if (!Host.Compile(text))
            return "compile: " + Host.MessageLines();
        // The end state is not looked at here; the tests of yield call Host.Run themselves, where
        // the state matters.
        Host.Run();
        if (!Host.ErrorText().empty())
            return "run: " + Host.ErrorText();
        return Host.Warnings();
    }
    // The run-time error text of text, which must compile.
    std::string RunError(const std::string& text)
    {
        Host.Release();
        if (!Host.Compile(text))
            return "compile: " + Host.MessageLines();
        // This cannot be an ASSERT, which needs a function returning void. After a failure the
        // error text still goes back to the caller.
        EXPECT_EQ(Host.Run(), ScriptRun_Stopped) << text;
        return Host.ErrorText();
    }
    std::string CompileError(const std::string& text)
    {
        Host.Release();
        EXPECT_FALSE(Host.Compile(text)) << text;
        return Host.FirstMessage();
    }
    void ExpectLogs(const SRunCase* cases, size_t count)
    {
        for (size_t i = 0; i < count; i++)
            EXPECT_EQ(Logs(cases[i].Text), cases[i].Logs) << cases[i].Text;
    }
    void ExpectCompileErrors(const SErrorCase* cases, size_t count)
    {
        for (size_t i = 0; i < count; i++)
            EXPECT_EQ(CompileError(cases[i].Text), cases[i].Message) << cases[i].Text;
    }

    // The context class gives the scripts their This and system names such as Speed. It is set
    // once, before the first compile, and has to stay in Params when the helpers release the host.
    CTestLanguage() { Host.Params.ContextClassId = CScriptTestContext::ClassInfo.ClassId; }

    CScriptTestHost Host;
};

TEST_F(CTestLanguage, Arithmetic)
{
    // Modulo is taken before the product on its left: in the first text 3 % 4 is 3, times 2 is 6,
    // plus 1 is 7, while grouping from the left would give 3. Integer division cuts toward zero
    // and the remainder has the sign of the dividend, so -7 / 2 is -3 with -1 left. A Real prints
    // its dot even when whole, which tells 2. from 2 in the logs.
    const SRunCase cases[] = {
        {"main() { log(1 + 2 * 3 % 4); log(7 / 2.); }", "7\n3.5\n"},
        {"log(7 / 2); log(-7 / 2); log(-7 % 2); log(7 % -2);", "3\n-3\n-1\n1\n"},
        // Integers wrap in 32 bits; the one quotient that overflows wraps too.
        {"log(2147483647 + 1); log(-2147483647 - 2); log(65536 * 65536 + 3); log(-(-2147483647 - 1));",
         "-2147483648\n2147483647\n3\n-2147483648\n"},
        {"log((-2147483647 - 1) / -1); log((-2147483647 - 1) % -1);", "-2147483648\n0\n"},
        {"log(-(0.)); log(1 + 0.5); log(3. - 1); log(2 * 1.5);", "-0.\n1.5\n2.\n3.\n"},
        {"log(<1., 2.> + <0.5, 0.5>); log(-<1., 2., 3.>); log(2 * <1, 2, 3>); log(2. * <1, 2, 3>);",
         "<1.5, 2.5>\n<-1., -2., -3.>\n<2, 4, 6>\n<2., 4., 6.>\n"},
    };
    ExpectLogs(cases, std::size(cases));
}

TEST_F(CTestLanguage, DivisionByZeroStopsTheScript)
{
    // A Real divided by zero is refused as such before its infinite result
    // could be reported as an invalid value.
    for (const char* text : {"main() { log(1 / 0); }", "log(1. / 0.);", "log(1 / 0.);", "log(5 % 0);",
                             "log(1. / -0.);", "log(0. / 0.);", "log(-1. / 0);", "log(7 / -0.);"})
    {
        const std::string error = RunError(text);
        EXPECT_EQ(error.find("ERR [1, "), 0u) << text;
        EXPECT_NE(error.find("] Division by zero\n"), std::string::npos) << text << "\n" << error;
        EXPECT_EQ(error.find("invalid"), std::string::npos) << text << "\n" << error;
    }
}

TEST_F(CTestLanguage, ComparisonsAndBooleans)
{
    // Texts compare by character code, so "B" (66) comes before "a" (97), and a text comes before
    // a longer one that starts with it. Vectors are equal within a tolerance: 1.000001 and 1.
    // differ as floats but pass. The operator ^ joins printed forms, so "a", 1 and 1.0 give a11.
    // with the dot of the Real.
    const SRunCase cases[] = {
        {"log(\"B\" < \"a\"); log(\"ab\" < \"abc\"); log(\"abc\" < \"abd\"); log(\"b\" >= \"b\");",
         "True\nTrue\nTrue\nTrue\n"},
        {"log(1 < 1.5); log(2 == 2.); log(3 != 3); log(<1., 1.> == <1.000001, 1.>);", "True\nTrue\nFalse\nTrue\n"},
        {"log(True == True); log(Null == Null); log(This == This); log(!(1 > 2) && 2 >= 2);",
         "True\nTrue\nTrue\nTrue\n"},
        // The right side runs only when the left does not decide.
        {"Boolean F() { log(\"called\"); return True; }\nmain() { log(False && F()); log(True || F()); "
         "log(True && F()); }",
         "False\nTrue\ncalled\nTrue\n"},
        {"log(\"a\" ^ 1 ^ 1.0 ^ True ^ <1, 2>); log(dump(\"Null\"));", "a11.True<1, 2>\n\"Null\"\n"},
        {"log(Null is CScriptTestContext); log(This is CScriptTestDerived); log(cast(CScriptTestContext, Null) "
         "== Null);",
         "True\nTrue\nTrue\n"},
    };
    ExpectLogs(cases, std::size(cases));
}

TEST_F(CTestLanguage, VariablesAndAssignments)
{
    // Keys keep the order in which they were added: "b" stays ahead of "a", and setting it to 3
    // changes it in place. remove takes out the first match alone, so [3, 1, 2, 1] becomes [3, 2,
    // 1]. sort returns a sorted copy: after T.sort() logs [B, a], removing key 0 still takes "a"
    // out of T. An empty list passes containsonly and fails containsoneof.
    const SRunCase cases[] = {
        {"declare Integer X; declare Y = 1.5; log(X); log(Y); X += 3; X *= 4; log(X);", "0\n1.5\n12\n"},
        {"declare X = 1; { declare X = \"inner\"; log(X); } log(X);", "inner\n1\n"},
        {"declare V = <1., 2., 3.>; V.X = 5.; V[2] = 7.; log(V); log(V[1]);", "<5., 2., 7.>\n2.\n"},
        {"declare Integer[Text] A; A[\"b\"] = 2; A[\"a\"] = 1; A[\"b\"] = 3; log(A); log(A.sortkey());",
         "[b=>3, a=>1]\n[a=>1, b=>3]\n"},
        {"declare Integer[] L = [3, 1, 2]; L.add(1); log(L.count); log(L.remove(1)); log(L); log(L.sort());"
         " log(L.keyof(2)); log(L.keyof(9)); log(L.exists(3)); L.clear(); log(L.count);",
         "4\nTrue\n[3, 2, 1]\n[1, 2, 3]\n1\n-1\nTrue\n0\n"},
        {"declare Text[] T = [\"a\", \"B\"]; log(T.sort()); log(T.containsonly([\"B\", \"a\", \"c\"])); "
         "log(T.containsoneof([\"c\"])); log(T.removekey(0)); log(T);",
         "[B, a]\nTrue\nFalse\nTrue\n[B]\n"},
        {"declare Integer[] E; log(E.containsonly(E)); log(E.containsoneof(E));", "True\nFalse\n"},
    };
    ExpectLogs(cases, std::size(cases));
    EXPECT_NE(RunError("declare Integer[] L = [1]; L[5] = 2;").find("To add a value to a list, use the \"add\""),
              std::string::npos);
    EXPECT_NE(RunError("declare Integer[] L = [1]; log(L[2]);").find("Out of bounds access at [2]"),
              std::string::npos);
    EXPECT_NE(RunError("declare V = <1., 2.>; log(V[2]);").find("Out of bounds access at [2]"), std::string::npos);
    // A list answers -1 for a value it does not hold, as keyof(9) above; an array with Text keys
    // stops the script instead.
    EXPECT_NE(RunError("declare Integer[Text] A; log(A.keyof(1));")
                  .find("Trying to get key of a value not found in the array."),
              std::string::npos);
}

TEST_F(CTestLanguage, ControlFlow)
{
    // Both bounds belong to a for: 5 to 4 runs no iteration, 4 to 4 runs one. Switch cases do not
    // fall through, so I = 1 logs "one" and then 1. A break inside a switch leaves the loop around
    // it: at I = 2 the for ends, and the default case for 3 is not reached.
    const SRunCase cases[] = {
        {"for (I, 5, 4) { log(I); } for (I, 4, 4) { log(I); }", "4\n"},
        {"declare I = 0; while (I < 5) { I += 1; if (I == 2) { continue; } if (I == 4) { break; } log(I); }",
         "1\n3\n"},
        {"foreach (K => V in [\"a\", \"b\"]) { log(K ^ V); } foreach (K => V in [3 => \"c\"]) { log(K ^ V); }",
         "0a\n1b\n3c\n"},
        {"for (I, 1, 3) { switch (I) { case 1: { log(\"one\"); } case 2: { break; } default: { log(\"other\"); } } "
         "log(I); }",
         "one\n1\n"},
        {"if (1 > 2) { log(1); } else { log(2); }", "2\n"},
    };
    ExpectLogs(cases, std::size(cases));
    EXPECT_NE(RunError("declare Integer[] L = [1, 2]; foreach (V in L) { L.add(V); }")
                  .find("The array used in a foreach loop has changed during the loop."),
              std::string::npos);
}

TEST_F(CTestLanguage, AYieldInAForGoesOnInTheSameIteration)
{
    ASSERT_TRUE(Host.Compile("for (I, 1, 2) { log(I); yield; log(-I); }")) << Host.MessageLines();
    EXPECT_EQ(Host.Run(), ScriptRun_Suspended);
    EXPECT_EQ(Host.Warnings(), "1\n");
    EXPECT_EQ(Host.Run(), ScriptRun_Suspended);
    // The second run finishes iteration 1 with -1 and enters iteration 2 before it suspends again.
    // Nothing releases the host in between, so the logs add up.
    EXPECT_EQ(Host.Warnings(), "1\n-1\n2\n");
    // A run that reaches the end of the program reports ScriptRun_Running, not Suspended.
    EXPECT_EQ(Host.Run(), ScriptRun_Running);
    EXPECT_EQ(Host.Warnings(), "1\n-1\n2\n-2\n");
}

TEST_F(CTestLanguage, ScriptFunctions)
{
    // F(1) calls the Integer version although the Real one is defined first, so a Real parameter
    // does not accept an Integer. In the last text C[1] is 2, as positions start at 0, and with S
    // at 5 the log is 7.
    const SRunCase cases[] = {
        {"Integer Fact(Integer N) { if (N <= 1) { return 1; } return N * Fact(N - 1); }\nmain() { log(Fact(10)); }",
         "3628800\n"},
        // The first definition whose parameters accept the arguments is called.
        {"Text F(Real R) { return \"real\"; }\nText F(Integer I) { return \"integer\"; }\nmain() { log(F(1)); "
         "log(F(1.)); }",
         "integer\nreal\n"},
        {"Void P(Text T) { log(T); return; log(\"never\"); }\nmain() { P(\"once\"); }", "once\n"},
        // Globals, constants and settings.
        {"declare Integer G;\nVoid Inc() { G += 1; }\nmain() { Inc(); Inc(); log(G); }", "2\n"},
        {"#Const C [1, 2]\n#Setting S 5\nmain() { log(C[1] + S); declare Count = 1; log(Count); }", "7\n1\n"},
    };
    ExpectLogs(cases, std::size(cases));
}

TEST_F(CTestLanguage, ErrorsInFunctionsListEveryCallLevel)
{
    EXPECT_EQ(RunError("Integer F(Integer I) {\n return 1 / I;\n}\nmain() {\n log(1);\n log(F(0));\n}"),
              "ERR [2, 14] Division by zero\n\tTest.Script.txt::F() [2, 14]\n\tTest.Script.txt::Main() [6, 7]\n");
    // A call that yields and resumes keeps one frame per level, then none.
    ASSERT_TRUE(Host.Compile("Integer G() { yield; return 1; }\nmain() {\n log(G());\n log(1 / 0);\n}"));
    EXPECT_EQ(Host.Run(), ScriptRun_Suspended);
    // The script waits inside G. If this frame outlived the call, the trace compared below would
    // show a level besides Main.
    EXPECT_EQ(Host.Context->DebugFrames.Count, 1u);
    EXPECT_EQ(Host.Run(), ScriptRun_Stopped);
    EXPECT_EQ(Host.Warnings(), "1\n");
    EXPECT_EQ(Host.ErrorText(), "ERR [4, 11] Division by zero\n\tTest.Script.txt::Main() [4, 11]\n");
}

TEST_F(CTestLanguage, DeclarationsOverridingOtherNamesWarn)
{
    ASSERT_TRUE(Host.Compile("#Const C 1\nmain() { declare C = 2; declare Speed = 3; log(C + Speed); }"))
        << Host.MessageLines();
    // The position is the column just past the declaration's semicolon: the first one ends at
    // column 23 and is reported at 24. Warnings do not keep the text from running, and the local 2
    // and 3 then win, giving 5.
    EXPECT_EQ(Host.MessageLines(), "W :2:24: Overriding C, which is a #Const.\n"
                                   "W :2:43: Overriding Speed, which is a system variable or function.\n");
    Host.Run();
    EXPECT_EQ(Host.Warnings(), "5\n");
}

TEST_F(CTestLanguage, ProgramsThatNeverEndStopOnTheirLimits)
{
    // T ^= T doubles a text. In the last case 16 characters doubled 19 times make 16 x 524288 =
    // 8388608; from then on the text keeps its size and the logged output is what grows. If a
    // limit were lost, the test would hang or run very long instead of failing.
    for (const char* text : {"Void F() { F(); }\nmain() { F(); }", "while (True) {}", "for (I, 0, 2147483647) {}",
                             "declare I = 0; while (True) { I += 1; }",
                             // Texts that grow without end stop long before memory does.
                             "declare T = \"ab\"; while (True) { T ^= T; }",
                             "declare T = \"0123456789abcdef\"; for (I, 1, 19) { T ^= T; } while (True) { log(T); }"})
    {
        const std::string error = RunError(text);
        EXPECT_NE(error.find(ResourceMessage), std::string::npos) << text << "\n" << error;
    }
}

TEST_F(CTestLanguage, CompileChecks)
{
    // At compile time This has the context class as its type, so it cannot go into a
    // CScriptTestDerived variable, although the object passes an is test for that class at run
    // time. A switch is no loop: continue inside one needs a loop around it. Integer vectors can
    // be multiplied by a number but not added.
    const SErrorCase cases[] = {
        {"log(<1, 2> + <1, 2>);", "Addition of incompatible types"},
        {"log(\"a\" + \"b\");", "Addition of incompatible types"},
        {"log(1 % 2.);", "Types are not compatible with modulo"},
        {"log(-True);", "Type is not compatible with negation (unary minus)"},
        {"log(1 < \"a\");", "Comparison '<' of incompatible types"},
        {"log(True < False);", "Comparison '<' of incompatible types"},
        {"log(1 && True);", "Boolean operation requires a boolean."},
        {"log(cast(CScriptTestDerived, 1));", "Cannot convert something that's not a class"},
        {"log(1 is CScriptTestContext);", "The 'is' operator only applies to classes"},
        {"declare X;", "Declaration must specify either a type or an initial value."},
        {"declare X = 1; declare X = 2;", "The variable X has already been declared in the same bloc."},
        {"declare Integer X = 1.5;", "Initial value is incompatible with the type of the declaration."},
        {"declare Integer X <=> 1;",
         "The declared value has to be directly affected. You must use \"=\" instead of \"<=>\""},
        {"declare X = 1; X <=> 2;", "Dynamic equivalence only applies to objects. Did you mean to use \"=\" instead ?"},
        {"declare X = 1; X = \"a\";", "Trying to set a value with an incompatible type"},
        {"declare CScriptTestDerived D; D = This;", "Trying to set a value with an incompatible type"},
        {"log(Y);", "The member or variable Y does not exist."},
        {"break;", "break instruction outside any loop structure"},
        {"switch (1) { case 1: { continue; } }", "continue instruction outside any loop structure"},
        {"main() { return 1; }", "Invalid return in main() : must return nothing"},
        {"Integer F() { return; }\nmain() { log(1); }",
         "Invalid return : the function is not of type Void, thus awaiting a returned expression"},
        {"Integer F() { return \"a\"; }\nmain() { log(1); }", "Return is not matching the function type"},
        {"if (1) {}", "if statement condition has to be boolean"},
        {"while (1) {}", "while loop condition has to be boolean"},
        {"for (I, 0, 1.) {}", "for loop end has to be integer"},
        {"foreach (I in 3) {}", "foreach loop requires an array"},
        {"switch (1) { case \"a\": {} }", "switch case value has a different type"},
        {"declare V = <1, 2>; log(V[0]);", "Square brackets '[]' must apply to an array or a vector"},
        {"declare V = <1., 2.>; log(V.Z);", "Vectors only have .X .Y and .Z members"},
        {"declare Integer[] L; log(L[\"a\"]);",
         "The index between square brackets '[]' is not valid : Lists require Integer or Idents or Class"},
        {"declare Integer[Text] A; A.add(1);", "You can only add values to arrays without keys."},
        {"declare Integer[] L; L.add(\"a\");", "This array requires another kind of value."},
        {"declare Integer[] L; log(L.sortkey());",
         "Can only get sort arrays with Boolean, Integer, Real, or Text values"},
        {"declare I = 3; log(I.count);", "Can only get the count of an array"},
        {"Integer F(Integer I) { return I; }\nmain() { log(F(1.)); }", "Incorrect arguments to call the function F"},
        {"log(G());", "Function G not found"},
        {"declare I = 1; log(I.G());", "G is not a valid method call."},
        {"log(Nowhere::G());", "Namespace Nowhere was not found "},
    };
    ExpectCompileErrors(cases, std::size(cases));
}

} // namespace
