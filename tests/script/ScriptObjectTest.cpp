// Scripts against an engine object: members read and written through their
// records (ranges, read-only and hidden members, write rights), vector
// components, engine arrays, actions and methods, and the run-time errors of
// each.
#include "ScriptTestHost.h"
#include "ScriptTestObjects.h"
#include "MwTestEnvironment.h"
#include "RefArchiveTestSupport.h"
#include "ScriptSetting.h"
#include "ScriptTraitsMetadata.h"

#include <gtest/gtest.h>

#include <string>

namespace {

::testing::Environment* MakeEnvironment()
{
    const std::vector<CMwClassInfo*> objects = ScriptTestObjects_ClassInfos();
    // Google Test owns the environment from here on and sets it up before the first test.
    // Registering it from a static initializer puts that ahead of RUN_ALL_TESTS.
    return ::testing::AddGlobalTestEnvironment(
        new CMwTestEnvironment({&CScriptSetting::ClassInfo, &CScriptTraitsMetadata::ClassInfo, objects[0], objects[1],
                                objects[2], objects[3]}));
}

::testing::Environment* const Environment = MakeEnvironment();

class CTestObject : public ::testing::Test
{
protected:
    // Makes the members of the test object, such as Count, bare names in the scripts.
    CTestObject() { Host.Params.ContextClassId = ScriptTestObjects::ObjectClassId; }

    bool Compile(const std::string& text)
    {
        const bool compiled = Host.Compile(text);
        EXPECT_TRUE(compiled) << Host.MessageLines();
        if (compiled)
            Host.Context->ContextObject = &Object;
        // Run turns a false into ScriptRun_Stopped, so tests that expect a stop also check the
        // error text.
        return compiled;
    }
    // Compiles and runs text once; the run's end state.
    u32 Run(const std::string& text) { return Compile(text) ? Host.Run() : u32(ScriptRun_Stopped); }
    // The first compile error of text, which must not compile.
    std::string CompileError(const std::string& text)
    {
        // Uses the host directly, as Compile above expects success. Warnings are passed over, and
        // without an error the result is an empty text, which matches none of the expected
        // messages.
        EXPECT_FALSE(Host.Compile(text)) << text;
        for (const ScriptCompilerMessage& message : Host.Messages)
            if (message.Kind == ScriptMessage_Error)
                return message.Text.GetText();
        return "";
    }

    // Declared before Host and therefore destroyed after it: the host's context holds a pointer to
    // this object.
    CScriptTestObject Object;
    CScriptTestHost Host;
};

TEST_F(CTestObject, MembersAreWrittenWithinTheirRanges)
{
    // Count starts at 100. The first two assignments take effect before the third stops the run:
    // 1.5 is out of range, and ScreenSizeYMax keeps its 0.05.
    EXPECT_EQ(Run("main() {\n Count = Count + 1;\n Intens_Min = 0.25;\n ScreenSizeYMax = 1.5;\n}"),
              ScriptRun_Stopped);
    EXPECT_EQ(Object.Count, 101u);
    EXPECT_EQ(Object.IntensMin, 0.25f);
    EXPECT_EQ(Object.ScreenSizeYMax, 0.05f);
    EXPECT_EQ(Host.ErrorText(), "ERR [4, 22] Real out of range for param : ScreenSizeYMax\n"
                                 "\tTest.Script.txt::Main() [4, 22]\n");

    // The values written are the object's own: they survive a save and a reload.
    CTestRefArchive writer(true);
    Object.ArchiveChunk(&writer, ScriptTestObjects::ChunkId);
    CTestRefArchive reader(false, writer.Content());
    // A fresh object, whose Count starts at 100 like that of the first, so the 101 below has to
    // come from the stream.
    CScriptTestObject loaded;
    loaded.ArchiveChunk(&reader, ScriptTestObjects::ChunkId);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(loaded.Count, 101u);
    EXPECT_EQ(loaded.IntensMin, 0.25f);
    EXPECT_EQ(loaded.ScreenSizeYMax, 0.05f);
}

TEST_F(CTestObject, ComponentsAndLoopsWriteTheWholeMemberBack)
{
    // Center.Y changes one component of a member that is written back as a whole, so x and z must
    // come through as they were. GravityCoef starts at 1, and 1 + 3 x 0.25 is 1.75.
    EXPECT_EQ(Run("Center.Y = 1.5; for (I, 1, 3) { GravityCoef = GravityCoef + 0.25; }"), ScriptRun_Running)
        << Host.ErrorText();
    EXPECT_EQ(Object.Center.x, 0.0f);
    EXPECT_EQ(Object.Center.y, 1.5f);
    EXPECT_EQ(Object.Center.z, 0.0f);
    EXPECT_EQ(Object.GravityCoef, 1.75f);
}

TEST_F(CTestObject, CompileChecksOfMembersAndCalls)
{
    struct SCase
    {
        const char* Text;
        const char* Message;
    };
    // A hidden member gives the same message as one that does not exist. The cast to the derived
    // class compiles; it is the unknown member after it that is refused.
    const SCase cases[] = {
        {"Count = 1.5;", "Trying to set a value with an incompatible type"},
        {"Version = 4;", "Trying to set a read-only value"},
        // A member that only allows adding is no member to assign.
        {"AddOnly = AddOnly;", "Trying to set a read-only value"},
        {"log(Hidden);", "The member or variable Hidden does not exist."},
        {"Fid.CopyToFileRelative();", "Function CopyToFileRelative not found"},
        {"ResetCount(1);", "The function ResetCount takes no arguments"},
        {"Twice(1, 2);", "Incorrect arguments to call the function Twice"},
        {"log(Center.W);", "Vectors only have .X .Y and .Z members"},
        {"log(Count.X);", "The dot operator '.' must be applied to a class or a vector"},
        {"log(Null.Count);", "The class Null has no members."},
        {"log((This as CScriptTestObjectDerived).Nothing);", "The member or variable Nothing does not exist."},
        {"log(Undefined);", "The member or variable Undefined does not exist."},
    };
    for (const SCase& test : cases)
        EXPECT_EQ(CompileError(test.Text), test.Message) << test.Text;

    // Without a context class a bare name cannot be a member, and the message changes. This comes
    // last because it alters Params for the rest of the test.
    Host.Params.ContextClassId = 0;
    EXPECT_EQ(CompileError("log(Undefined);"), "Unknown variable Undefined.");
}

TEST_F(CTestObject, DeprecatedMembersAndMethodsWarn)
{
    ASSERT_TRUE(Compile("log(Version); log(Twice(1)); log(GravityCoef);"));
    // The columns stand just after the deprecated name: Version ends at column 11 and is reported
    // at 12. Reading GravityCoef adds no warning.
    EXPECT_EQ(Host.MessageLines(), "W :1:12: Use of member Version is deprecated: read the chunk version\n"
                                   "W :1:24: Function Twice is deprecated: double it yourself\n");
}

TEST_F(CTestObject, TheMessageOfCountIsOnItsLine)
{
    EXPECT_FALSE(Host.Compile("\nCount = 1.5;"));
    EXPECT_EQ(Host.MessageLines(), "E :2:13: Trying to set a value with an incompatible type\n");
}

TEST_F(CTestObject, RunTimeAccessErrors)
{
    struct SCase
    {
        const char* Text;
        const char* Error;
    };
    // These texts compile and fail when they run. Values is empty in this test, so index 3 is past
    // its end, and the message names the element along with the member.
    const SCase cases[] = {
        // The context object is no derived object: the derived member's path
        // cannot be followed.
        {"log((This as CScriptTestObjectDerived).Extra);",
         "Invalid access to parameter (Null object or elem not found in array) : Extra"},
        {"log(Values[3]);", "Invalid access to parameter (Null object or elem not found in array) : Values[3]"},
        // An array has no value conversion: writing it whole is refused.
        {"Values = Values;", "Invalid access to parameter (Object is read-only) : Values"},
        {"declare CScriptTestObject O = Null; log(O.Count);", "Can not acces to member of Null value."},
    };
    for (const SCase& test : cases)
    {
        EXPECT_EQ(Run(test.Text), ScriptRun_Stopped) << test.Text;
        EXPECT_NE(Host.ErrorText().find(test.Error), std::string::npos) << test.Text << "\n" << Host.ErrorText();
    }
}

TEST_F(CTestObject, ActionsMethodsAndArrays)
{
    Object.Values.Add(4);
    Object.Values.Add(9);
    ASSERT_EQ(Run("log(Twice(21)); ResetCount(); log(Count); log(Values[1]); Values[0] = 5;\n"
                  "log(Fid == Null); log(Values.count);\n"
                  "log(Sum([1, 2, 3])); declare Text[] N = [\"a\"]; AddName(N); log(N);\n"
                  "foreach (V in Values) { log(V); }"),
              ScriptRun_Running)
        << Host.ErrorText();
    // ResetCount takes Count from 100 to 0. AddName changes the script's own array, so N logs as
    // [a, x] after the call, and the 5 assigned to Values[0] shows in the loop as well as in the
    // object.
    EXPECT_EQ(Host.Warnings(), "42\n0\n9\nTrue\n2\n6\n[a, x]\n5\n9\n");
    EXPECT_EQ(Object.Resets, 1u);
    EXPECT_EQ(Object.Values.Items[0], 5);
}

TEST_F(CTestObject, AScriptFunctionIsCalledBeforeAMethodOfTheSameName)
{
    ASSERT_EQ(Run("Integer Twice(Integer I) { return I + 1; }\nmain() { log(Twice(21)); }"), ScriptRun_Running)
        << Host.ErrorText();
    // 21 + 1 from the script's function; the engine's method would give 42.
    EXPECT_EQ(Host.Warnings(), "22\n");
}

TEST_F(CTestObject, EngineArrayBuiltins)
{
    Object.Values.Add(4);
    // After the two adds the array is [4, 7, 7]. keyof gives the first match, 1, and -1 for a
    // missing value; remove takes out one 7 and leaves [4, 7]. removekey(5) is past the end and
    // gives False without stopping the script. Of the keys 1 and 2 the first alone still exists.
    ASSERT_EQ(Run("Values.add(7); Values.add(7); log(Values.count); log(Values.exists(7));\n"
                  "log(Values.keyof(7)); log(Values.keyof(8)); log(Values.remove(7)); log(Values.removekey(5));\n"
                  "log(Values.existskey(1)); log(Values.existskey(2)); Values.clear(); log(Values.count);"),
              ScriptRun_Running)
        << Host.ErrorText();
    EXPECT_EQ(Host.Warnings(), "3\nTrue\n1\n-1\nTrue\nFalse\nTrue\nFalse\n0\n");

    // Identifier items reach the array as identifiers.
    ASSERT_EQ(Run("declare Ident I; Ids.add(I); log(Ids.count); log(Ids[0]);"), ScriptRun_Running)
        << Host.ErrorText();
    // A declared Ident starts unassigned and prints as NullId.
    EXPECT_EQ(Host.Warnings(), "1\nNullId\n");
    ASSERT_EQ(Object.Ids.Count, 1u);
    EXPECT_EQ(Object.Ids.Items[0].Value, CMwId_Unassigned);
    EXPECT_EQ(CompileError("Values.add(1.5);"), "This array requires another kind of value.");
    EXPECT_EQ(CompileError("log(Values.sort());"), "Can only sort a script array");
}

// An engine array prints its items as a script array does, each read through
// the array's path; an empty one prints as an empty list.
TEST_F(CTestObject, EngineArraysPrintTheirItems)
{
    Object.Values.Add(4);
    Object.Values.Add(-9);
    Object.Ids.Add(CMwId(CMwId_Unassigned));
    CMwId bob(CMwId_Unassigned);
    bob.SetFromName("Bob");
    Object.Ids.Add(bob);
    ASSERT_EQ(Run("log(Values); log(Ids); log(AddOnly); log(\"V=\" ^ Values);"), ScriptRun_Running)
        << Host.ErrorText();
    EXPECT_EQ(Host.Warnings(), "[4, -9]\n[NullId, Bob]\n[]\nV=[4, -9]\n");
    EXPECT_EQ(Host.ErrorText(), "");
}

// The first item is an item like any other: found at position 0, removed
// there, and the later items move down one place.
TEST_F(CTestObject, EngineArrayRemovesItsFirstItem)
{
    for (const s32 value : {4, 9, 6})
        Object.Values.Add(value);
    // [4, 9, 6] becomes [9, 6] and then [6]; the last remove looks for the 4 that is already gone
    // and gives False.
    ASSERT_EQ(Run("log(Values.remove(4)); log(Values[0]); log(Values.removekey(0)); log(Values[0]);\n"
                  "log(Values.count); log(Values.remove(4));"),
              ScriptRun_Running)
        << Host.ErrorText();
    EXPECT_EQ(Host.Warnings(), "True\n9\nTrue\n6\n1\nFalse\n");
    ASSERT_EQ(Object.Values.Count, 1u);
    EXPECT_EQ(Object.Values.Items[0], 6);
}

// A member array changes only with the right an assignment to it needs: an
// add or remove right of its own is not enough. Clearing also needs the
// remove right.
TEST_F(CTestObject, EngineArrayChangesNeedTheWriteRight)
{
    struct SCase {
        const char* Text;
        const char* Error;
    };
    // The wording differs between the built-ins, down to the full stop, and is compared as it
    // stands. In the last text Values[0] = 1 is accepted, so the first error is the one about
    // AddOnly.
    const SCase cases[] = {
        {"AddOnly.add(1);", "This array cannot be modified."},
        {"AddOnly.remove(1);", "This array cannot be modified"},
        {"AddOnly.removekey(0);", "This array cannot be modified"},
        {"AddOnly.clear();", "This array can not be modified"},
        // The same right an element assignment asks.
        {"Values[0] = 1; AddOnly[0] = 1;", "Trying to set a read-only value"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CompileError(c.Text), c.Error) << c.Text;
    EXPECT_EQ(Object.AddOnly.Count, 0u);
    // Reading it stays allowed.
    ASSERT_EQ(Run("log(AddOnly.count); log(AddOnly.exists(1));"), ScriptRun_Running) << Host.ErrorText();
    EXPECT_EQ(Host.Warnings(), "0\nFalse\n");
    EXPECT_EQ(CompileError("Values.add(1.5);"), "This array requires another kind of value.");
    EXPECT_EQ(CompileError("log(Values.sort());"), "Can only sort a script array");
}

TEST_F(CTestObject, SwitchTypeTakesTheFirstClassTheObjectBelongsTo)
{
    // The object is no derived one, so the first case is passed over, and in the second the alias
    // O logs its Count of 100. A Null goes to the default, although an is test on Null gives True.
    ASSERT_EQ(Run("switchtype (This as O) { case CScriptTestObjectDerived: { log(1); } case CScriptTestObject: "
                  "{ log(O.Count); } }\n"
                  "declare CScriptTestObject N = Null; switchtype (N) { case CScriptTestObject: { log(2); } "
                  "default: { log(3); } }"),
              ScriptRun_Running)
        << Host.ErrorText();
    EXPECT_EQ(Host.Warnings(), "100\n3\n");
    EXPECT_EQ(CompileError("switchtype (1) { case CScriptTestObject: { log(1); } }"),
              "switchtype requires a Class object");
}

TEST_F(CTestObject, AttributesLiveOnTheObject)
{
    // A plain attribute lands in the object's Record, a persistent one in its Persistent list. The
    // value after the equals sign is used when the attribute is first added.
    ASSERT_EQ(Run("declare Integer Level for This = 5; log(Level); Level = 6; log(Level);\n"
                  "declare persistent Integer Score = 3; Score = 8; Score = 8;"),
              ScriptRun_Running)
        << Host.ErrorText();
    EXPECT_EQ(Host.Warnings(), "5\n6\n");
    ASSERT_NE(Object.Record.Plain, nullptr);
    ASSERT_NE(Object.Record.Plain->Find("Level", 5), nullptr);
    EXPECT_EQ(Object.Record.Plain->Find("Level", 5)->Payload[0], 6u);
    ASSERT_NE(Object.Persistent.List.Find("Score", 5), nullptr);
    // Added, then changed once: writing the same value again changes nothing.
    EXPECT_EQ(Object.Persistent.ChangeCount, 2u);

    // A second script finds the values already there.
    ASSERT_EQ(Run("declare persistent Integer Score = 3; log(Score);"), ScriptRun_Running) << Host.ErrorText();
    // 8 and not 3: the initial value is ignored for an attribute that exists.
    EXPECT_EQ(Host.Warnings(), "8\n");
    // What the object already holds is known when the script runs, so the clash of types stops the
    // run instead of the compile.
    EXPECT_EQ(Run("declare persistent Real Score = 3.;"), ScriptRun_Stopped);
    EXPECT_NE(Host.ErrorText().find("A trait named Score already exists with a different type."), std::string::npos);
    EXPECT_EQ(Run("declare CScriptTestObject O = Null; declare Integer A for O = 1;"), ScriptRun_Stopped);
    EXPECT_NE(Host.ErrorText().find("Null does not support declaration of attribute A."), std::string::npos);
}

TEST_F(CTestObject, MetadataStaysWithinItsBudget)
{
    // 16 x 2^13 = 131072 characters: with its name and type the value passes
    // the metadata list's budget of 131072 bytes.
    EXPECT_EQ(Run("declare T = \"0123456789abcdef\"; for (I, 1, 13) { T = T ^ T; }\n"
                  "declare metadata Text Small for This = \"x\"; declare metadata Text Big for This = T;"),
              ScriptRun_Stopped);
    EXPECT_NE(Host.ErrorText().find("Persistent storage limit reached."), std::string::npos) << Host.ErrorText();
    // The refused Big leaves no entry behind, and Small, declared before it, stays.
    EXPECT_EQ(Object.Metadata.Traits.List.GetCount(), 1u);
    EXPECT_EQ(Object.Metadata.Traits.List.Find("Big", 3), nullptr);
}

TEST_F(CTestObject, AttributeDeclarationChecks)
{
    // A metadata declaration may carry an initial value, as in the budget test, but assigning to M
    // afterwards is refused. The for clause takes an object, so 1 fails at once, while Fid is an
    // object whose class does not support attributes.
    const struct
    {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"declare persistent Ident P;", "Variables of this type are not allowed as persistent."},
        {"declare netread Integer P;", "This object does not support network read variables."},
        {"declare metadata Integer M for This; M = 2;", "Trying to set a read-only value"},
        {"declare Integer A for 1;", "Declare requires an object"},
        {"declare Integer A for Fid;", "This object does not support attribute declaration."},
        {"declare Integer A as B;", "You can not use an alias for local variables."},
        {"log(This.cloudisready);", ".cloudisready is only available for classes that support cloud attributes"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(CompileError(test.Text), test.Message) << test.Text;
}

TEST_F(CTestObject, ObjectsPrintTheirIdentifierOrNullWhenTheyCannotBeReached)
{
    CScriptTestObjectDerived named;
    // The class printed is the one the script knows the expression by: This shows as
    // CScriptTestObject although the object is a derived one.
    ASSERT_TRUE(Compile("main() { log(This); log(Fid); log((This as CScriptTestObjectDerived)); }"));
    // Compile has put the fixture's Object in place, so the derived object has to be set after it.
    Host.Context->ContextObject = &named;
    EXPECT_EQ(Host.Run(), ScriptRun_Running);
    EXPECT_EQ(Host.Warnings(), "(CScriptTestObject*)???\n(CSystemFidFile*)Null\n(CScriptTestObjectDerived*)???\n")
        << "an object without a name";
    EXPECT_EQ(Host.ErrorText(), "");

    named.Id.SetFromName("Bob");
    // Reset lets the compiled program start again with the same context object, and the logs of
    // the first run are gone.
    Host.Reset();
    EXPECT_EQ(Host.Run(), ScriptRun_Running);
    EXPECT_EQ(Host.Warnings(), "(CScriptTestObject*)Bob\n(CSystemFidFile*)Null\n(CScriptTestObjectDerived*)Bob\n");
    EXPECT_EQ(Host.ErrorText(), "");
}

} // namespace
