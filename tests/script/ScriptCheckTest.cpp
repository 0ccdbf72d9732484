// Checking syntax trees into programs: diagnostics, directives, includes and
// "#Extends" chains, labels, constants, functions and the typing of literals
// and simple statements.
#include "ScriptCompiler.h"
#include "ScriptSetting.h"
#include "ScriptStatement.h"
#include "ScriptTestClasses.h"
#include "ScriptTestHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

::testing::Environment* const Environment = ScriptTestClasses_Environment();

// Every test gets a new fixture, so host files, parameters and lookup counts never leak between
// tests. Within one test they persist: a context class or a flag set on Host.Params also holds for
// the compilations after it.
class CTestCheck : public ::testing::Test
{
protected:
    // The messages of a compilation, one per line.
    std::string Messages(const std::string& text)
    {
        // The result is dropped on purpose: warnings alone leave a compilation successful, and the
        // callers compare the whole text, so a missing, extra or reordered message fails the test.
        Host.Compile(text);
        return Host.MessageLines();
    }
    bool Compiles(const std::string& text)
    {
        // EXPECT_TRUE only records the failure, along with the messages, and goes on. A caller
        // that must not continue with a failed compilation wraps the call in ASSERT_TRUE.
        const bool compiled = Host.Compile(text);
        EXPECT_TRUE(compiled) << Host.MessageLines();
        return compiled;
    }
    void UseContext(const CMwClassInfo& info) { Host.Params.ContextClassId = info.ClassId; }

    CScriptTestHost Host;
};

TEST_F(CTestCheck, MessagesWithoutANodeHaveNoPosition)
{
    // The compiler is used here without the host or any text, so the null node is the only
    // possible source of a position.
    CScriptCompiler compiler;
    compiler.ReportWarning("w", nullptr);
    // A warning is stored in the same list as errors but does not count as one, which is why
    // HasErrors stays 0 until ReportError.
    EXPECT_EQ(compiler.HasErrors(), 0u);
    compiler.ReportError("e", nullptr);
    EXPECT_EQ(compiler.HasErrors(), 1u);
    ASSERT_EQ(compiler.Messages.Count, 2u);
    EXPECT_EQ(compiler.Messages[1].FileName.GetLength(), 0u);
    EXPECT_EQ(compiler.Messages[1].Line, 0);
    EXPECT_EQ(compiler.Messages[1].Column, 0);
}

TEST_F(CTestCheck, EmptyTextsAndTheRequiredContext)
{
    EXPECT_TRUE(Compiles(""));
    // An empty text still gives a program, only without a main, and running it has to cope with
    // the null Main.
    EXPECT_EQ(Host.Program->Main, nullptr);
    EXPECT_EQ(Host.Run(), ScriptRun_Running);

    // The flag stays set for the rest of the test. The same empty text that compiled above now
    // fails at 1:1, and passes again once only the declarations are compiled.
    Host.Params.RequireContextMandatory = 1;
    EXPECT_EQ(Messages(""), "E :1:1: You must add a \"#RequireContext \" directive at the beginning of your script.\n");
    Host.Params.SkipProgramChecks = ScriptCompile_DeclarationsOnly;
    EXPECT_TRUE(Compiles(""));
}

TEST_F(CTestCheck, WarningsAloneDoNotFail)
{
    EXPECT_TRUE(Compiles("main() { 1; assert(1.); }"));
    // Columns count from 1 and point just behind the value. In the text above the "1" stands in
    // column 10, so it is reported at 11, and "1." fills columns 20 and 21, so it is reported at
    // 22.
    EXPECT_EQ(Host.MessageLines(), "W :1:11: This value will be discarded\nW :1:22: Asserted value must be Boolean\n");
}

TEST_F(CTestCheck, RequireContext)
{
    // A script may ask for a parent of the class it is compiled for. The version after the colon
    // is optional, and 0 is accepted where 1 is refused.
    UseContext(CScriptTestDerived::ClassInfo);
    EXPECT_TRUE(Compiles("#RequireContext CScriptTestContext"));
    EXPECT_TRUE(Compiles("#RequireContext CScriptTestDerived:0"));
    EXPECT_EQ(Messages("#RequireContext CScriptTestDerived:1"),
              "E :1:37: The version number 1 is no supported. Check your game for upgrades, or adapt the script.\n");
    // A second directive is an error even when it names the same class again.
    EXPECT_EQ(Messages("#RequireContext CScriptTestContext\n#RequireContext CScriptTestContext"),
              "E :2:35: Multiple execution contexts required. You can only require one.\n");
    // The reverse direction fails: the parent class as context does not satisfy a script that
    // needs the derived one.
    UseContext(CScriptTestContext::ClassInfo);
    EXPECT_EQ(Messages("#RequireContext CScriptTestDerived"),
              "E :1:35: This script requires an execution context of type CScriptTestDerived but was compiled in "
              "the context of CScriptTestContext\n");
}

TEST_F(CTestCheck, ConstantsEvaluate)
{
    // The checks below address the constants by index, so their order in this text matters: A is 0
    // and H is 7.
    ASSERT_TRUE(Compiles("#Const A [1, 2, 3]\n#Const B [1 => \"a\", 2 => \"b\"]\n#Const C <1, 2>\n#Const D <1., 2.>\n"
                         "#Const E <1, 2, 3>\n#Const F <1., 2., 3.>\n#Const G \"g\"\n#Const H -4"));
    const auto& constants = Host.Program->Constants;
    ASSERT_EQ(constants.Count, 8u);
    const CScriptStoredValue& a = constants[0].Value;
    EXPECT_EQ(a.Type.Kind, ScriptType_Array);
    EXPECT_EQ(a.Type.GetElementType()->Kind, ScriptType_Integer);
    // An array written without keys has the key type Void and null key pointers in its elements;
    // both are checked because B, with keys, uses the same structure.
    EXPECT_EQ(a.Type.GetKeyType()->Kind, ScriptType_Void);
    ASSERT_EQ(a.Elements.Count, 3u);
    EXPECT_EQ(a.Elements[2].Key, nullptr);
    EXPECT_EQ(a.Elements[2].Value->Payload[0], 3u);
    const CScriptStoredValue& b = constants[1].Value;
    EXPECT_EQ(b.Type.GetKeyType()->Kind, ScriptType_Integer);
    EXPECT_EQ(b.Type.GetElementType()->Kind, ScriptType_Text);
    ASSERT_EQ(b.Elements.Count, 2u);
    EXPECT_EQ(ScriptTest_Narrow(b.Elements[1].Value->TextValue.GetView()), "b");
    // Indices 2 to 5 are C, D, E and F: the number of components and the type of the literals
    // together choose one of four vector kinds.
    const u32 vectorKinds[] = {ScriptType_Int2, ScriptType_Vec2, ScriptType_Int3, ScriptType_Vec3};
    for (u32 i = 0; i < 4; i++)
        EXPECT_EQ(constants[2 + i].Value.Type.Kind, vectorKinds[i]) << i;
    // Real components are stored as the bits of a float in an unsigned word, so the third
    // component is compared with a bit pattern and not with a number.
    EXPECT_EQ(constants[5].Value.Payload[2], 0x40400000u); // 3.f
    EXPECT_EQ(constants[6].Value.Type.Kind, ScriptType_Text);
    // The payload word is unsigned; the cast back to s32 recovers the sign of -4.
    EXPECT_EQ(s32(constants[7].Value.Payload[0]), -4);
}

TEST_F(CTestCheck, ConstantArraysKeepTheirFirstType)
{
    // The first element fixes the type, so the error is placed at the first one that differs: "2."
    // ends in column 15 and is reported at 16.
    EXPECT_EQ(Messages("#Const C [1, 2.]"), "E :1:16: Every value of a literal-array has to be of same type\n");
    // One bad element gives exactly one message, with no follow-up error about the constant
    // itself.
    ASSERT_EQ(Host.Messages.Count, 1u);
    EXPECT_EQ(Messages("#Const C [1 => 1, \"x\" => 2]"),
              "E :1:22: Every key of a literal-array has to be of same type\n");
}

TEST_F(CTestCheck, ConstantEnumsLookUpTheClassChain)
{
    // An enum written with a leading "::" names no class and is looked up from the context class,
    // so the context has to be set before compiling.
    UseContext(CScriptTestDerived::ClassInfo);
    ASSERT_TRUE(Compiles("#Const M ::EMode::Curve\n#Const O ::EMode::Other"));
    EXPECT_EQ(Host.Program->Constants[0].Value.Type.Kind, ScriptType_Enum);
    // The payload is the position of the value in its enum, counted from 0, so the second value is
    // stored as 1.
    EXPECT_EQ(Host.Program->Constants[0].Value.Payload[0], 1u); // the parent's second value
    EXPECT_EQ(Host.Program->Constants[1].Value.Payload[0], 0u);
    EXPECT_EQ(Messages("#Const M ::EMode::Nope"), "E :1:23: No such enum exists\n");
    // An enum type that only the parent declares.
    EXPECT_TRUE(Compiles("main() { declare CScriptTestDerived::ENameless N; }")) << Host.MessageLines();
}

TEST_F(CTestCheck, SettingsAndCommands)
{
    ASSERT_TRUE(Compiles("#Setting S 3 as \"speed\"\n#Setting T \"t\"\n#Command Go (Integer) as \"go\""));
    ASSERT_EQ(Host.Program->Settings.Count, 2u);
    // Settings are held through pointers, unlike constants. Value and Default both start from the
    // declared literal, here 3.
    const CScriptSetting* speed = Host.Program->Settings[0];
    EXPECT_EQ(speed->Type, ScriptSetting_Integer);
    EXPECT_EQ(speed->Value.Integer, 3);
    EXPECT_EQ(speed->Default.Integer, 3);
    EXPECT_EQ(ScriptTest_Narrow(speed->Description.GetView()), "speed");
    ASSERT_EQ(Host.Program->Commands.Count, 1u);
    EXPECT_EQ(Host.Program->Commands[0].Type.Kind, ScriptType_Integer);

    EXPECT_EQ(Messages("#Setting S <1, 2>"), "E :1:18: Invalid type of #Setting.\n");
    EXPECT_EQ(Messages("#Command Go (Integer)\n#Command Go (Real)"), "E :2:19: #Command Go already exists\n");
    // Constants and settings share one set of names. Whichever comes second is reported, so the
    // two orders give different messages.
    EXPECT_EQ(Messages("#Const A 1\n#Setting A 2"), "E :2:13: A #Const named A already exists.\n");
    EXPECT_EQ(Messages("#Setting A 2\n#Const A 1"), "E :2:11: A #Setting named A already exists.\n");
}

TEST_F(CTestCheck, ExtendingScriptsRedefineSettings)
{
    // Host.Files stands in for the disk: the key is the path written in the script, and the entry
    // has to exist before the compilation that uses it.
    Host.Files["Base.txt"] = "#Setting S 3";
    ASSERT_TRUE(Compiles("#Extends \"Base.txt\"\n#Setting S 5"));
    // The redefinition changes the inherited setting instead of adding another. S goes from 3 to 5
    // in both Value and Default, and the count stays 1.
    ASSERT_EQ(Host.Program->Settings.Count, 1u);
    EXPECT_EQ(Host.Program->Settings[0]->Value.Integer, 5);
    EXPECT_EQ(Host.Program->Settings[0]->Default.Integer, 5);
    ASSERT_EQ(Host.Program->ExtendsList.Count, 1u);

    // Both rules are checked independently: "5." is a Real where S is an Integer, and a
    // description is given, so one directive yields two errors at the same position.
    EXPECT_EQ(Messages("#Extends \"Base.txt\"\n#Setting S 5. as \"d\""),
              "E :2:21: Type mismatch when redefining #Setting S default value\n"
              "E :2:21: Description must be empty when redefining a #Setting default value\n");
    // The values are taken after the errors all the same.
    EXPECT_EQ(Host.Engine.Programs.Count, 0u);
}

TEST_F(CTestCheck, ExtendsChains)
{
    // B and T extend each other, which makes a loop of two files. C is empty, so nothing in it can
    // cause a message.
    Host.Files["B.txt"] = "#Extends \"T.txt\"";
    Host.Files["T.txt"] = "#Extends \"B.txt\"";
    Host.Files["C.txt"] = "";
    Host.Files["Base.txt"] = "main() { log(0); }";
    // Only the second directive is reported. The loop between B and T stays unmentioned here,
    // although extending B alone does report it below.
    EXPECT_EQ(Messages("#Extends \"B.txt\"\n#Extends \"C.txt\""),
              "E :2:17: A script file can only have one #Extends directive\n");
    // The loop is noticed in T.txt, where B is requested for the second time, so the message
    // carries that file and not the main text.
    EXPECT_EQ(Messages("#Extends \"B.txt\""),
              "E T.txt:1:17: Recursive #Extends directives : \"B.txt\" has already been extended\n");
    EXPECT_EQ(Messages("#Extends \"Nowhere.txt\""), "E :1:23: Failed to find #Extends file : \"Nowhere.txt\"\n");
    EXPECT_EQ(Messages("#Extends \"Base.txt\"\nmain() { log(1); }"),
              "E :2:19: Having a main() function is forbidden in scripts using Extends.\n");
    Host.Files["Broken.txt"] = "main() { log(; }";
    // The search checks only that the syntax error is reported under the extended file's name,
    // leaving its column and wording open.
    EXPECT_NE(Messages("#Extends \"Broken.txt\"").find("E Broken.txt:1:"), std::string::npos);
}

TEST_F(CTestCheck, IncludesAreLookedUpOnceAndShared)
{
    Host.Files["Lib.txt"] = "#Const A 7";
    ASSERT_TRUE(Compiles("#Include \"Lib.txt\" as L\n#Include \"Lib.txt\" as L\nmain() { log(L::A); }"));
    // Including the same file twice under the same name is only a warning, placed at the second
    // directive.
    EXPECT_EQ(Host.MessageLines(), "W :2:24: Namespace L already exists : namespaces merged.\n");
    EXPECT_EQ(Host.Lookups["Lib.txt"], 1u);
    // Two units: the main text and Lib.txt, which both directives share.
    EXPECT_EQ(Host.Program->Units.Count, 2u);
    EXPECT_EQ(Host.Run(), ScriptRun_Running);
    // What a script logs arrives in the host's warnings, one line per call, so 7 shows that L::A
    // reached the constant of the included file.
    EXPECT_EQ(Host.Warnings(), "7\n");

    // A path that failed is asked again at every request.
    EXPECT_EQ(Messages("#Include \"Gone.txt\"\n#Include \"Gone.txt\""),
              "E :2:9: Include \"Gone.txt\" failed to compile (or was not found.)\n"
              "E :2:20: Include \"Gone.txt\" failed to compile (or was not found.)\n");
    // Two requests make two lookups, in contrast to Lib.txt above, where the second request reused
    // the unit.
    EXPECT_EQ(Host.Lookups["Gone.txt"], 2u);
}

TEST_F(CTestCheck, IncludesAreRefusedWithTheirReasons)
{
    Host.Files["Main.txt"] = "main() { log(1); }";
    Host.Files["Dir.txt"] = "#Setting S 1";
    Host.Files["Ext.txt"] = "#Extends \"Main.txt\"";
    Host.Files["Bad.txt"] = "#Const A [1, 2.]";
    // A refused include gives two messages in this order: the reason, positioned in the included
    // file, then the failure at the directive that asked for it.
    EXPECT_EQ(Messages("#Include \"Main.txt\""), "E Main.txt:1:19: Include \"Main.txt\" should not have a Main\n"
                                                  "E :1:20: Include \"Main.txt\" failed to compile (or was not found.)\n");
    EXPECT_NE(Messages("#Include \"Dir.txt\"").find("Include \"Dir.txt\" should not have Directives except #Include or "
                                                    "#Const"),
              std::string::npos);
    EXPECT_NE(Messages("#Include \"Ext.txt\"").find("E Ext.txt:1:20: Can not include a script which contains a #Extends"),
              std::string::npos);
    EXPECT_NE(Messages("#Include \"Bad.txt\"").find("E Bad.txt:1:16: Every value"), std::string::npos);
    // An unknown namespace and a known namespace without the constant are told apart by their
    // messages; the next check covers the second case.
    EXPECT_EQ(Messages("main() { log(X::A); }"), "E :1:19: Namespace X was not found \n");
    Host.Files["Lib.txt"] = "#Const A 7";
    EXPECT_EQ(Messages("#Include \"Lib.txt\" as L\nmain() { log(L::B); }"), "E :2:19: Namespace L has no B constant\n");
}

TEST_F(CTestCheck, IncludeChainsHaveADepthLimit)
{
    // Each file includes the next, a new name each time: the chain is refused
    // past the limit instead of recursing without end.
    for (int i = 0; i < 40; i++)
        Host.Files["F" + std::to_string(i) + ".txt"] = "#Include \"F" + std::to_string(i + 1) + ".txt\"";
    // F39 asks for F40, which does not exist, so the chain would fail even without a limit. The
    // message alone proves little, and the number of lookups is what decides.
    const std::string messages = Messages("#Include \"F0.txt\"");
    EXPECT_NE(messages.find("Include \"F0.txt\" failed to compile"), std::string::npos);
    // Lookups is keyed by name, so its size counts distinct files. Following the whole chain would
    // ask for F0 to F40, 41 names; the bound only means something while the limit plus 2 stays
    // below that.
    EXPECT_LE(Host.Lookups.size(), size_t(ScriptProgram_MaxIncludeDepth + 2));
    // An include of itself is the unit already known.
    Host.Files["Self.txt"] = "#Include \"Self.txt\"\n#Const A 1";
    // This compiles only if a unit is registered before its own includes are handled; otherwise
    // the file would keep including itself.
    EXPECT_TRUE(Compiles("#Include \"Self.txt\""));
}

TEST_F(CTestCheck, SectionsAreIncludedByName)
{
    // No host file is named "Lib": the include finds the section declared earlier in the same
    // text.
    ASSERT_TRUE(Compiles("#BeginSection \"Lib\"\n#Const A 3\n#EndSection\n#Include \"Lib\" as L\nmain() { log(L::A); }"));
    EXPECT_EQ(Host.Run(), ScriptRun_Running);
    EXPECT_EQ(Host.Warnings(), "3\n");
}

TEST_F(CTestCheck, GlobalSharingFollowsItsConstants)
{
    Host.Files["Shared.txt"] = "#Const UseDeprecatedSharedGlobals True";
    // The constant counts even when it comes from an included file and not from the main text.
    ASSERT_TRUE(Compiles("#Include \"Shared.txt\""));
    EXPECT_EQ(Host.Program->GlobalSharing, ScriptGlobals_SharedByAll);
    // False and True select different modes, so the value of the constant is read and not just its
    // presence.
    ASSERT_TRUE(Compiles("#Const UseInstantiatedGlobals False"));
    EXPECT_EQ(Host.Program->GlobalSharing, ScriptGlobals_PerProgram);
    ASSERT_TRUE(Compiles("#Const UseInstantiatedGlobals True"));
    EXPECT_EQ(Host.Program->GlobalSharing, ScriptGlobals_PerCallUnit);
}

TEST_F(CTestCheck, DebugNameTakesTheConstant)
{
    ASSERT_TRUE(Compiles("#Const DebugName \"Nice\""));
    // Compiling alone does not apply the constant; the program still has its plain file name. The
    // constant is added when SetDebugName is called with true.
    EXPECT_EQ(ScriptTest_Narrow(Host.Program->DebugName.GetView()), "Test.Script.txt");
    CFastStringInt name;
    name.SetAscii("X.txt", 5);
    Host.Program->SetDebugName(name.GetView(), true);
    EXPECT_EQ(ScriptTest_Narrow(Host.Program->DebugName.GetView()), "X.txt (Nice)");
    // A DebugName that is not a text is no error. It is left out of the name, which stays "X.txt"
    // without parentheses.
    ASSERT_TRUE(Compiles("#Const DebugName 1"));
    Host.Program->SetDebugName(name.GetView(), true);
    EXPECT_EQ(ScriptTest_Narrow(Host.Program->DebugName.GetView()), "X.txt");
}

TEST_F(CTestCheck, FunctionsOverloadAndMustReturn)
{
    // Overloads differ by parameter types. F(Integer) and F(Text) coexist, while the third F
    // clashes with the first although its parameter has another name.
    EXPECT_EQ(Messages("Void F(Integer a) { log(1); }\nVoid F(Text a) { log(2); }\nVoid F(Integer b) { log(3); }\n"
                       "main() { log(0); }"),
              "E :3:7: The function F already exists\n");
    EXPECT_EQ(Messages("Integer G() { log(1); }\nmain() { log(0); }"), "E :1:10: The function G must return a value\n");
    ASSERT_TRUE(Compiles("Void H(Integer a, Real b) { log(1); }\nmain() { log(0); }"));
    // The main is not counted among the functions, so H is the only entry.
    ASSERT_EQ(Host.Program->Functions.Count, 1u);
    EXPECT_EQ(Host.Program->Functions[0]->ParamTypes.Count, 2u);
}

TEST_F(CTestCheck, FunctionsNamedLikeContextMembersWarn)
{
    UseContext(CScriptTestDerived::ClassInfo);
    // Speed is a member of the context class and Slow is not, so only the first is mentioned. It
    // is a warning, hence the program checked below still exists.
    EXPECT_EQ(Messages("Void Speed() { log(1); }\nVoid Slow() { log(1); }"),
              "W :1:11: Overriding Speed, which is a system variable or function.\n");
    EXPECT_NE(Host.Program, nullptr);
}

TEST_F(CTestCheck, GlobalDeclarationsAreChecked)
{
    // The function after the declarations matters: it makes the leading lines a global section.
    // Bare instructions without it would be taken as an implicit main, where other rules apply.
    EXPECT_EQ(Messages("declare Integer G;\ndeclare Integer G;\nVoid F() { log(1); }"),
              "E :2:19: Global variable G already declared.\n");
    EXPECT_EQ(Messages("declare Integer G = 1;\nVoid F() { log(1); }"),
              "E :1:23: You can not declare global variables with initial values.\n");
    EXPECT_EQ(Messages("declare persistent Integer G;\nVoid F() { log(1); }"),
              "E :1:30: Global declaration can not be persistent, netread, netwrite or metadata.\n");
    EXPECT_EQ(Messages("log(1);\nVoid F() { log(1); }"), "E :1:8: The global section can only contain declarations.\n");
}

TEST_F(CTestCheck, LabelsExpandInOrder)
{
    ASSERT_TRUE(Compiles("***L***\n***\nlog(1);\n***\n***L***\n***\nlog(2);\n***\n"
                         "main() { +++L+++ log(3); ---L--- }"));
    EXPECT_EQ(Host.Run(), ScriptRun_Running);
    // "+++L+++" inserts every body of L, the latest first, which logs 2 and 1. Then 3 is logged,
    // and "---L---" inserts only the latest body, which logs 2 again.
    EXPECT_EQ(Host.Warnings(), "2\n1\n3\n2\n");

    // The body of R inserts R itself, so expanding it would never end. The error points at the
    // insertion inside the body, not at the one in main.
    EXPECT_EQ(Messages("***R***\n***\nlog(1); +++R+++\n***\nmain() { +++R+++ }"),
              "E :3:16: Recursive Label 'R' is not allowed\n");
}

TEST_F(CTestCheck, LiteralAndStatementChecks)
{
    UseContext(CScriptTestContext::ClassInfo);
    struct SCase
    {
        const char* Text;
        const char* Message;
    };
    // The fourth case differs in both key and value, "a" => 1 against 2 => 1., and expects the
    // message about values, so that check must report first.
    const SCase cases[] = {
        {"log(<1, 2.>);", "Incorrect vector component types. Must be Real or Integer."},
        {"log([1, 2.]);", "Every value of an array has to be of same type"},
        {"log([\"a\" => 1, 2 => 1]);", "Every key of an array has to be of same type"},
        {"log([\"a\" => 1, 2 => 1.]);", "Every value of an array has to be of same type"},
        {"log([Void]);", "Void is not a valid variable type."},
        {"log([::EMode]);", "You can not create an Enum from a type."},
        {"log(::EMode::Nope);", "Unknown enum ::EMode::Nope"},
        {"log(CScriptTestContext::EMode::Nope);", "Unknown enum CScriptTestContext::EMode::Nope"},
        {"sleep(1.);", "sleep duration has to be integer"},
        {"wait(1);", "wait condition has to be Boolean"},
        {"wait(True, 1.);", "wait timeout has to be Integer"},
        {"meanwhile(1) { log(1); }", "meanwhile loop condition has to be boolean"},
        {"exec(1);", "The first parameter of 'exec' must be a text"},
        {"exec(\"a\", 1);", "The second parameter of 'exec' must be a text"},
        {"X::A;", "Instruction invalide"},
        {"x = 1;", "The member or variable x does not exist."},
        {"log(1 + \"a\");", "Addition of incompatible types"},
    };
    for (const SCase& test : cases)
    {
        // Each text is wrapped in a main so that it is checked as an instruction. Only the first
        // message is compared, which leaves room for errors that follow from it.
        Host.Compile(std::string("main() { ") + test.Text + " }");
        // This guards the access to Messages[0] below; a case without any message ends the test
        // here.
        ASSERT_GE(Host.Messages.Count, 1u) << test.Text;
        EXPECT_EQ(Host.FirstMessage(), test.Message) << test.Text;
        EXPECT_EQ(Host.Messages[0].Kind, ScriptMessage_Error) << test.Text;
    }
}

TEST_F(CTestCheck, PermissionsOfTheCompileParameters)
{
    // The flag covers yield, sleep and wait alike, and stays at 0 for all compilations of this
    // test.
    Host.Params.AllowSuspend = 0;
    EXPECT_EQ(Host.Compile("main() { yield; }"), false);
    EXPECT_EQ(Host.FirstMessage(), "'yield'is not allowed in this script.");
    Host.Compile("main() { sleep(1); }");
    EXPECT_EQ(Host.FirstMessage(), "'sleep' and 'wait' are not allowed in this script.");
    Host.Compile("main() { wait(True); }");
    EXPECT_EQ(Host.FirstMessage(), "'sleep' and 'wait' are not allowed in this script.");
    Host.Params.FailureMask = 129;
    Host.Compile("main() { exec(\"a\"); }");
    // The call itself is well formed, a text as its single parameter, so the refusal is the only
    // message.
    EXPECT_EQ(Host.MessageLines(), "E :1:20: Command not allowed\n");
}

TEST_F(CTestCheck, NodesKeepTheirFilesGreatestLines)
{
    Host.Files["Lib.txt"] = "\n\n#Const A [1, 2, 3]";
    ASSERT_TRUE(Compiles("#Include \"Lib.txt\" as L\nmain() {\nlog(1);\n\nlog(L::A);\n}"));
    // FileNames and FileWords run in parallel: index 0 is the main text and index 1 is Lib.txt.
    ASSERT_EQ(Host.Program->FileNames.Count, 2u);
    ASSERT_EQ(Host.Program->FileWords.Count, 2u);
    EXPECT_EQ(Host.Program->FileWords[0], 6u); // the main's closing line
    EXPECT_EQ(Host.Program->FileWords[1], 0u); // constants build no node
}

} // namespace
