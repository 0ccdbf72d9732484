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
    return ::testing::AddGlobalTestEnvironment(
        new CMwTestEnvironment({&CScriptSetting::ClassInfo, &CScriptTraitsMetadata::ClassInfo, objects[0], objects[1],
                                objects[2], objects[3]}));
}

::testing::Environment* const Environment = MakeEnvironment();

class CTestObject : public ::testing::Test
{
protected:
    CTestObject() { Host.Params.ContextClassId = ScriptTestObjects::ObjectClassId; }

    bool Compile(const std::string& text)
    {
        const bool compiled = Host.Compile(text);
        EXPECT_TRUE(compiled) << Host.MessageLines();
        if (compiled)
            Host.Context->ContextObject = &Object;
        return compiled;
    }
    // Compiles and runs text once; the run's end state.
    u32 Run(const std::string& text) { return Compile(text) ? Host.Run() : u32(ScriptRun_Stopped); }
    // The first compile error of text, which must not compile.
    std::string CompileError(const std::string& text)
    {
        EXPECT_FALSE(Host.Compile(text)) << text;
        return Host.FirstMessage();
    }

    CScriptTestObject Object;
    CScriptTestHost Host;
};

TEST_F(CTestObject, MembersAreWrittenWithinTheirRanges)
{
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
    CScriptTestObject loaded;
    loaded.ArchiveChunk(&reader, ScriptTestObjects::ChunkId);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(loaded.Count, 101u);
    EXPECT_EQ(loaded.IntensMin, 0.25f);
    EXPECT_EQ(loaded.ScreenSizeYMax, 0.05f);
}

TEST_F(CTestObject, ComponentsAndLoopsWriteTheWholeMemberBack)
{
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

    Host.Params.ContextClassId = 0;
    EXPECT_EQ(CompileError("log(Undefined);"), "Unknown variable Undefined.");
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
                  "foreach (V in Values) { log(V); }"),
              ScriptRun_Running)
        << Host.ErrorText();
    EXPECT_EQ(Host.Warnings(), "42\n0\n9\nTrue\n2\n5\n9\n");
    EXPECT_EQ(Object.Resets, 1u);
    EXPECT_EQ(Object.Values.Items[0], 5);
}

TEST_F(CTestObject, SwitchTypeTakesTheFirstClassTheObjectBelongsTo)
{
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

} // namespace
