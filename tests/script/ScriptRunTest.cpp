// Programs run through a host: logs, the resource limits, suspension by
// yield, sleep, wait and meanwhile across runs, and asserts.
#include "ScriptTestClasses.h"
#include "ScriptTestHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

::testing::Environment* const Environment = ScriptTestClasses_Environment();

const std::string ResourceMessage = ScriptExec_ResourceMessage;

class CTestRun : public ::testing::Test
{
protected:
    bool Compile(const std::string& text)
    {
        const bool compiled = Host.Compile(text);
        EXPECT_TRUE(compiled) << Host.MessageLines();
        return compiled;
    }
    CScriptTestHost Host;
};

TEST_F(CTestRun, LogsPrintEachKindOnALine)
{
    ASSERT_TRUE(Compile("main() { log(7); log(2.5); log(<1., 0.5>); log(True); }"));
    EXPECT_EQ(Host.Run(), ScriptRun_Running);
    EXPECT_EQ(Host.Warnings(), "7\n2.5\n<1., 0.5>\nTrue\n");
    EXPECT_EQ(Host.ErrorText(), "");
}

TEST_F(CTestRun, LiteralsPrintInSourceOrder)
{
    Host.Params.ContextClassId = CScriptTestContext::ClassInfo.ClassId;
    ASSERT_TRUE(Compile("main() { log(3.); log(<1, 2, 3>); log([1, 2, 3]); log([\"a\" => 1, \"b\" => 2]); log(NullId);"
            " log(\"t\"); log(Null); log(::EMode::Curve); log(<1., 2., 3.>); }"));
    EXPECT_EQ(Host.Run(), ScriptRun_Running);
    EXPECT_EQ(Host.Warnings(), "3.\n<1, 2, 3>\n[1, 2, 3]\n[a=>1, b=>2]\nNullId\nt\nNull\n::EMode::Curve\n<1., 2., 3.>\n");
}

TEST_F(CTestRun, DeepNestingStopsWithTheResourceMessage)
{
    std::string text = "main() {";
    for (int i = 0; i < 1000; i++)
        text += " log(1); {";
    text += " log(0);";
    for (int i = 0; i < 1000; i++)
        text += " }";
    text += " }";
    ASSERT_TRUE(Compile(text));
    EXPECT_EQ(Host.Run(), ScriptRun_Stopped);
    EXPECT_EQ(Host.ErrorText().substr(0, 4), "ERR ");
    EXPECT_NE(Host.ErrorText().find(ResourceMessage), std::string::npos);
    // The nesting limit, 800 levels, was met before the 1000th block.
    const std::string warnings = Host.Warnings();
    const size_t logs = std::count(warnings.begin(), warnings.end(), '\n');
    EXPECT_GT(logs, 100u);
    EXPECT_LT(logs, 1000u);
    EXPECT_EQ(Host.Context->NestingDepth, 0u);
}

TEST_F(CTestRun, TheBudgetCountsBlocksAndInstructions)
{
    ASSERT_TRUE(Compile("main() { log(1); log(2); log(3); log(4); log(5); }"));
    // The main block is step 1; with a budget of 3 the fifth step, the fourth
    // log, is refused before it becomes the current instruction: the report
    // stands at the third.
    Host.Context->SetLimits(3, ScriptExec_DefaultNesting);
    EXPECT_EQ(Host.Run(), ScriptRun_Stopped);
    EXPECT_EQ(Host.Warnings(), "1\n2\n3\n");
    EXPECT_EQ(Host.ErrorText(), "ERR [1, 31] " + ResourceMessage + "\n\tTest.Script.txt::Main() [1, 31]\n");

    Host.Reset();
    EXPECT_EQ(Host.Context->State, ScriptRun_Running);
    EXPECT_EQ(Host.ErrorText(), "");
    EXPECT_EQ(Host.Warnings(), "");
    EXPECT_EQ(Host.Context->Values.Count + Host.Context->Scopes.Count + Host.Context->CallFrames.Count, 0u);
}

TEST_F(CTestRun, BindingTakesTheProgramsLimits)
{
    Host.Params.ExecutionLimit1 = 5;
    Host.Params.ExecutionLimit2 = 0xFFFFFFFFu;
    ASSERT_TRUE(Compile("main() { log(1); }"));
    EXPECT_EQ(Host.Context->Budget, 5);
    // A limit too large for the signed field is clamped, never "no limit".
    EXPECT_EQ(Host.Context->MaxNesting, 0x7FFFFFFF);

    CScriptExecContext fresh;
    EXPECT_EQ(fresh.Budget, ScriptExec_DefaultBudget);
    EXPECT_EQ(fresh.MaxNesting, ScriptExec_DefaultNesting);
    EXPECT_EQ(fresh.State, ScriptRun_Running);
}

TEST_F(CTestRun, YieldSuspendsOnceAndGoesOn)
{
    ASSERT_TRUE(Compile("main() { log(1); yield; log(2); }"));
    EXPECT_EQ(Host.Run(), ScriptRun_Suspended);
    EXPECT_EQ(Host.Warnings(), "1\n");
    EXPECT_EQ(Host.Run(), ScriptRun_Running);
    EXPECT_EQ(Host.Warnings(), "1\n2\n");
}

TEST_F(CTestRun, SleepWaitsForTheCurrentTime)
{
    ASSERT_TRUE(Compile("main() { sleep(0); log(1); sleep(50); log(2); }"));
    EXPECT_EQ(Host.Run(10), ScriptRun_Suspended);
    EXPECT_EQ(Host.Run(10), ScriptRun_Suspended); // at sleep(50), waking at 60
    EXPECT_EQ(Host.Warnings(), "1\n");
    EXPECT_EQ(Host.Context->WakeTime, 60u);
    EXPECT_EQ(Host.Run(59), ScriptRun_Suspended);
    EXPECT_EQ(Host.Run(60), ScriptRun_Running);
    EXPECT_EQ(Host.Warnings(), "1\n2\n");
}

TEST_F(CTestRun, SleepNearTheEndOfTheClockSaturates)
{
    ASSERT_TRUE(Compile("main() { sleep(100); log(1); }"));
    EXPECT_EQ(Host.Run(0xFFFFFFF0u), ScriptRun_Suspended);
    EXPECT_EQ(Host.Context->WakeTime, 0xFFFFFFFFu);
    EXPECT_EQ(Host.Run(0xFFFFFFFEu), ScriptRun_Suspended);
    EXPECT_EQ(Host.Run(0xFFFFFFFFu), ScriptRun_Running);
}

TEST_F(CTestRun, WaitEndsOnItsConditionOrItsTimeout)
{
    ASSERT_TRUE(Compile("main() { wait(True); log(1); wait(False, 100); log(2); }"));
    EXPECT_EQ(Host.Run(1000), ScriptRun_Suspended);
    EXPECT_EQ(Host.Warnings(), "1\n");
    EXPECT_EQ(Host.Run(1050), ScriptRun_Suspended);
    EXPECT_EQ(Host.Run(1099), ScriptRun_Suspended);
    EXPECT_EQ(Host.Run(1100), ScriptRun_Running);
    EXPECT_EQ(Host.Warnings(), "1\n2\n");
}

TEST_F(CTestRun, MeanwhileRunsItsBodyOncePerRun)
{
    ASSERT_TRUE(Compile("main() { meanwhile(True) { log(1); } }"));
    EXPECT_EQ(Host.Run(), ScriptRun_Suspended);
    EXPECT_EQ(Host.Run(), ScriptRun_Suspended);
    EXPECT_EQ(Host.Run(), ScriptRun_Suspended);
    EXPECT_EQ(Host.Warnings(), "1\n1\n1\n");

    // A body that suspends ends the run there; the next run resumes it.
    ASSERT_TRUE(Compile("main() { meanwhile(True) { log(1); yield; log(2); } }"));
    EXPECT_EQ(Host.Run(), ScriptRun_Suspended);
    EXPECT_EQ(Host.Warnings(), "1\n");
    EXPECT_EQ(Host.Run(), ScriptRun_Suspended);
    EXPECT_EQ(Host.Warnings(), "1\n2\n");
    EXPECT_EQ(Host.ErrorText(), "");

    ASSERT_TRUE(Compile("main() { meanwhile(False) { log(1); } log(2); }"));
    EXPECT_EQ(Host.Run(), ScriptRun_Running);
    EXPECT_EQ(Host.Warnings(), "2\n");
}

// A host that runs the script every rate time units from 0 to until (or
// until it ends) and traces each logged line as "time:text"; the run that
// ends the script adds "end@time", one that stops it "stop@time".
std::string RunEvery(CScriptTestHost& host, u32 rate, u32 until)
{
    std::string trace;
    size_t seen = 0;
    for (u32 now = 0; now <= until; now += rate)
    {
        const u32 state = host.Run(now);
        const std::string warnings = host.Warnings();
        for (size_t end; (end = warnings.find('\n', seen)) != std::string::npos; seen = end + 1)
            trace += std::to_string(now) + ":" + warnings.substr(seen, end - seen) + " ";
        if (state != ScriptRun_Suspended)
            return trace + (state == ScriptRun_Running ? "end@" : "stop@") + std::to_string(now);
    }
    return trace.empty() ? trace : trace.substr(0, trace.size() - 1);
}

struct SRateCase
{
    const char* Script; // the main body, after a function C() that logs "c" and answers True
    u32 Rate;
    u32 Until;
    const char* Trace;
};

// Each pass of a meanwhile body runs once per resumption, with its condition
// evaluated where a pass begins; a body that suspends is resumed where it
// stopped, so its sleeps and waits end at the wake time they set.
TEST_F(CTestRun, MeanwhilePassesAcrossRunsAtSeveralRates)
{
    const SRateCase cases[] = {
        {"meanwhile (True) { sleep(100); log(1); }", 10, 400, "100:1 210:1 320:1"},
        {"meanwhile (True) { sleep(100); log(1); }", 30, 400, "120:1 270:1"},
        {"meanwhile (True) { sleep(100); log(1); }", 1, 400, "100:1 201:1 302:1"},
        {"while (True) { sleep(100); log(1); }", 10, 400, "100:1 200:1 300:1 400:1"},
        {"while (True) { sleep(100); log(1); }", 30, 400, "120:1 240:1 360:1"},
        {"meanwhile (True) { wait(False, 100); log(1); }", 10, 400, "100:1 210:1 320:1"},
        {"meanwhile (True) { wait(False, 100); log(1); }", 30, 400, "120:1 270:1"},
        {"meanwhile (True) { sleep(0); log(1); }", 10, 40, "10:1 30:1"},
        {"meanwhile (C()) { log(1); yield; log(2); yield; log(3); }", 10, 50,
         "0:c 0:1 10:2 20:3 30:c 30:1 40:2 50:3"},
        {"meanwhile (C()) { log(1); yield; log(2); yield; log(3); }", 7, 35,
         "0:c 0:1 7:2 14:3 21:c 21:1 28:2 35:3"},
        {"meanwhile (C()) { yield; log(1); }", 10, 50, "0:c 10:1 20:c 30:1 40:c 50:1"},
        {"meanwhile (C()) { log(1); }", 25, 50, "0:c 0:1 25:c 25:1 50:c 50:1"},
        // The condition is evaluated where a pass begins, never inside one.
        {"declare N = 0; meanwhile (N < 2) { N += 1; log(N); yield; } log(9);", 10, 100, "0:1 20:2 40:9 end@40"},
        {"meanwhile (False) { log(1); } log(2);", 10, 100, "0:2 end@0"},
        // Break leaves the meanwhile in the same run, also after a resumption.
        {"meanwhile (C()) { log(1); break; } log(2);", 10, 100, "0:c 0:1 0:2 end@0"},
        {"meanwhile (C()) { log(1); yield; break; } log(2);", 10, 100, "0:c 0:1 10:2 end@10"},
        {"while (True) { meanwhile (True) { break; } log(1); break; } log(2);", 10, 100, "0:1 0:2 end@0"},
        {"meanwhile (True) { while (True) { break; } log(1); break; } log(2);", 10, 100, "0:1 0:2 end@0"},
        // Continue runs the next pass at once, its condition first.
        {"declare Again = True; meanwhile (C()) { if (Again) { Again = False; log(1); continue; } Again = True; log(2); }",
         10, 10, "0:c 0:1 0:c 0:2 10:c 10:1 10:c 10:2"},
    };
    for (const SRateCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.Script) + " every " + std::to_string(c.Rate));
        ASSERT_TRUE(Compile(std::string("Boolean C() { log(\"c\"); return True; }\nmain() { ") + c.Script + " }"));
        EXPECT_EQ(RunEvery(Host, c.Rate, c.Until), c.Trace);
        EXPECT_EQ(Host.ErrorText(), "");
    }
}

TEST_F(CTestRun, AssertsStopWithTheirMessage)
{
    ASSERT_TRUE(Compile("main() {\n  assert(True);\n  assert(False, \"broken\");\n}"));
    EXPECT_EQ(Host.Run(), ScriptRun_Stopped);
    EXPECT_EQ(Host.ErrorText(), "ERR [3, 25] broken\n\tTest.Script.txt::Main() [3, 25]\n");

    ASSERT_TRUE(Compile("main() { assert(False); log(1); }"));
    EXPECT_EQ(Host.Run(), ScriptRun_Stopped);
    EXPECT_EQ(Host.ErrorText().substr(0, 26), "ERR [1, 22] Assertion fail");
    EXPECT_EQ(Host.Warnings(), "");
}

TEST_F(CTestRun, ExecEvaluatesItsOperandsOnly)
{
    ASSERT_TRUE(Compile("main() { exec(\"rm\", \"-rf\"); launch(\"x\"); log(1); }"));
    EXPECT_EQ(Host.Run(), ScriptRun_Running);
    EXPECT_EQ(Host.Warnings(), "1\n");
}

TEST_F(CTestRun, TextLiteralsShareOneValue)
{
    ASSERT_TRUE(Compile("main() { log(\"same\"); log(_(\"said\")); }"));
    EXPECT_EQ(Host.Run(), ScriptRun_Running);
    CScriptExecContext* context = Host.Context;
    const u32 index = 1; // the first text after the empty one
    CScriptValue* first = context->GetTextLiteral(index, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(context->GetTextLiteral(index, false), first);
    EXPECT_GE(first->RefCount, 1u);
    // A translatable form starts with U+0092.
    CScriptValue* translated = context->GetTextLiteral(index + 1, true);
    ASSERT_NE(translated, nullptr);
    ASSERT_GE(translated->Text->GetLength(), 1u);
    EXPECT_EQ(translated->Text->GetText()[0], 0x0092);
    // Indexes outside the program's texts have no value.
    EXPECT_EQ(context->GetTextLiteral(1000, false), nullptr);
    // A holder that changes its copy leaves the literal alone.
    CScriptValue* copy = nullptr;
    context->Pool.Assign(&copy, first);
    const u16 x = 'x';
    context->Pool.SetText(&copy, &x, 1);
    EXPECT_NE(copy, first);
    EXPECT_EQ(ScriptTest_Narrow(first->Text->GetView()), "same");
    context->Pool.Release(&copy);
}

} // namespace

namespace {

TEST_F(CTestRun, ProfiledLinesKeepTheirTimeAndTheCallTheyRanIn)
{
    ASSERT_TRUE(Compile("Void F() {\n"  // 1
                        "  log(1);\n"   // 2
                        "}\n"           // 3
                        "main() {\n"    // 4
                        "  log(0);\n"   // 5
                        "  tuningstart();\n"
                        "  log(2);\n"   // 7
                        "  F();\n"      // 8
                        "  tuningend();\n"
                        "  log(3);\n"   // 10
                        "}\n"));
    EXPECT_EQ(Host.Run(), ScriptRun_Running);
    EXPECT_EQ(Host.Warnings(), "0\n2\n1\n3\n");
    CScriptExecContext* context = Host.Context;
    EXPECT_EQ(context->GetLineProfile(0, 5), nullptr) << "before profiling was on";
    EXPECT_EQ(context->GetLineProfile(0, 6), nullptr) << "the statement that turns it on";
    EXPECT_EQ(context->GetLineProfile(0, 10), nullptr) << "after it was off";
    EXPECT_EQ(context->GetLineProfile(0, 4000), nullptr);

    const ScriptLineProfile* main = context->GetLineProfile(0, 7);
    ASSERT_NE(main, nullptr);
    EXPECT_GT(main->Totals[0], 0u);
    EXPECT_EQ(main->CallLine, 0) << "the main program runs in no call frame";
    const ScriptLineProfile* call = context->GetLineProfile(0, 8);
    ASSERT_NE(call, nullptr);
    const ScriptLineProfile* inside = context->GetLineProfile(0, 2);
    ASSERT_NE(inside, nullptr);
    EXPECT_GT(inside->CallLine, 0) << "timed in the frame of F, at F's own line";
    EXPECT_GE(call->Totals[0], inside->Totals[0]) << "a call counts the time of what it calls";
    const ScriptLineProfile* declaration = context->GetLineProfile(0, inside->CallLine);
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(declaration->Totals[1], inside->Totals[0]) << "the function's line sums its instructions";
    EXPECT_NE(context->GetLineProfile(0, 9), nullptr) << "the statement that turns it off is timed";

    Host.Reset();
    EXPECT_EQ(context->GetLineProfile(0, 7), nullptr);
    EXPECT_EQ(context->GetLineProfile(0, 2), nullptr);
}

} // namespace
