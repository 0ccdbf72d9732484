// Run-time values: copy on write, releases through the pool, text forms,
// equality, conversions to stored values and the pool report; and the
// execution context's run-time reports.
#include "ScriptExecContext.h"
#include "ScriptLiteral.h"
#include "ScriptProgram.h"
#include "ScriptStatement.h"
#include "ScriptStoredValue.h"
#include "ScriptTestClasses.h"
#include "ScriptTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

::testing::Environment* const Environment = ScriptTestClasses_Environment();

CScriptType TypeOf(u32 kind)
{
    CScriptType type;
    type.Init(kind);
    return type;
}

// Without a second argument the key is Void, which gives an array indexed by position.
CScriptType ArrayOf(u32 element, u32 key = ScriptType_Void)
{
    CScriptType type = TypeOf(ScriptType_Array);
    *type.GetElementType() = TypeOf(element);
    *type.GetKeyType() = TypeOf(key);
    return type;
}

// Payload words hold reals as bit patterns; memcpy moves the bits without converting the number.
u32 RealBits(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Owns one execution context and up to 16 handles into its pool. Tests that take a handle from the
// array need not release it; local handles are released by the test itself.
class CTestValues : public ::testing::Test
{
protected:
    ~CTestValues() override
    {
        // Entries that were not used are null and pass through Release as well. The body runs
        // before the members are destroyed, so the pool still exists at this point.
        for (CScriptValue*& handle : Handles)
            Pool().Release(&handle);
    }
    ValuePool& Pool() { return Context.Pool; }
    CScriptValue** NewInteger(s32 value)
    {
        // Takes the next free entry; a test must not use more than the 16 there are.
        CScriptValue** handle = &Handles[Used++];
        // The value is new and has no other holder, so its payload can be written directly in the
        // next step.
        Pool().SetDefault(handle, ScriptType_Integer);
        (*handle)->Payload[0] = u32(value);
        return handle;
    }
    std::string Text(const CScriptValue* value, const CScriptType& type)
    {
        CFastStringInt out;
        Context.AppendValueText(value, type, &out, false);
        return ScriptTest_Narrow(out.GetView());
    }

    CScriptExecContext Context;
    CScriptValue* Handles[16] = {};
    u32 Used = 0;
};

TEST_F(CTestValues, SharedArraysAreCopiedOnWrite)
{
    CScriptValue** a = &Handles[Used++];
    // Clearing a null handle creates an empty array, so no separate creation step is needed.
    Pool().ArrayClear(a);
    Pool().ArrayAppend(a, *NewInteger(1));
    CScriptValue** b = &Handles[Used++];
    Pool().Assign(b, *a);
    // Assigning shares the record: both handles hold the same pointer and the count rises to 2.
    EXPECT_EQ(*a, *b);
    EXPECT_EQ((*a)->RefCount, 2u);

    Pool().ArrayAppend(b, *NewInteger(2));
    // The append first gave b an array of its own, so a keeps its single element.
    EXPECT_NE(*a, *b);
    EXPECT_EQ((*a)->Array->Count, 1u);
    EXPECT_EQ((*b)->Array->Count, 2u);
    // The first element is shared until one of them changes it.
    EXPECT_EQ((*a)->Array->Items[0].Value, (*b)->Array->Items[0].Value);
    EXPECT_EQ(Text(*a, ArrayOf(ScriptType_Integer)), "[1]");
    EXPECT_EQ(Text(*b, ArrayOf(ScriptType_Integer)), "[1, 2]");

    // A value held once is changed in place.
    CScriptValue* before = *b;
    // The count of b is 1 again after the split, so there is nothing to copy and the pointer must
    // not change.
    Pool().MakeUnique(b);
    EXPECT_EQ(*b, before);
}

TEST_F(CTestValues, ReleasingAnArrayReleasesItsElements)
{
    // Kept outside the Handles array, since the test releases it itself and then checks that the
    // handle is null.
    CScriptValue* array = nullptr;
    Pool().ArrayClear(&array);
    CScriptValue* key = nullptr;
    Pool().SetTextUtf8(&key, "k", 1);
    Pool().ArrayAppendKeyed(&array, key, *NewInteger(5));
    Pool().Release(&key);
    // Drops the handle that NewInteger took in entry 0. From here on the array holds the last
    // references to its key and its element.
    Pool().Release(&Handles[0]);
    Used = 0;
    const u32 free = Pool().GetFreeValueCount();
    Pool().Release(&array);
    EXPECT_EQ(array, nullptr);
    // Three records come back: the array, its key "k" and the integer 5.
    EXPECT_EQ(Pool().GetFreeValueCount(), free + 3);
    // Equal counts mean that no record is in use any more.
    EXPECT_EQ(Pool().GetFreeValueCount(), Pool().GetValueCount());
}

TEST_F(CTestValues, TextForms)
{
    // A plain local, not taken from the pool; the forms below need no more than its payload words.
    CScriptValue value;
    struct SCase
    {
        u32 Kind;
        u32 Words[3];
        const char* Text;
    };
    // A whole Real keeps a trailing point, so 3.0 prints as "3." and cannot be mistaken for an
    // Integer; with an exponent there is none. Integers are stored as unsigned words and print
    // with their sign. Words not given are zero.
    const SCase cases[] = {
        {ScriptType_Real, {RealBits(3.0f)}, "3."},
        {ScriptType_Real, {RealBits(0.5f)}, "0.5"},
        {ScriptType_Real, {RealBits(1e20f)}, "1e+20"},
        {ScriptType_Vec2, {RealBits(1.0f), RealBits(0.5f)}, "<1., 0.5>"},
        {ScriptType_Int3, {1, 2, 3}, "<1, 2, 3>"},
        {ScriptType_Int2, {u32(-1), 2}, "<-1, 2>"},
        {ScriptType_Integer, {u32(-7)}, "-7"},
        {ScriptType_Boolean, {0}, "False"},
        {ScriptType_Ident, {CMwId_Unassigned}, "NullId"},
        {ScriptType_Void, {}, "*Void*"},
        {ScriptType_Iso4, {}, "*UNPRINTABLE DATA*"},
        {ScriptType_Unset, {}, "*UNPRINTABLE DATA*"},
    };
    for (const SCase& test : cases)
    {
        std::memcpy(value.Payload, test.Words, sizeof(test.Words));
        EXPECT_EQ(Text(&value, TypeOf(test.Kind)), test.Text) << test.Text;
    }
}

TEST_F(CTestValues, EnumAndObjectTextForms)
{
    CScriptValue value;
    CScriptType mode = TypeOf(ScriptType_Enum);
    // An enum type finds its names through the descriptor, which points to the table of labels.
    mode.Descriptor = ScriptTestClasses::ContextModes;
    value.Payload[0] = 1;
    EXPECT_EQ(Text(&value, mode), "::EMode::Curve");
    // Past the count: the first name.
    value.Payload[0] = 9;
    EXPECT_EQ(Text(&value, mode), "::EMode::Line");
    // An enum without names has no name to print for any value.
    CScriptType nameless = TypeOf(ScriptType_Enum);
    nameless.Descriptor = ScriptTestClasses::ContextEnums[1].Labels;
    EXPECT_EQ(Text(&value, nameless), "::ENameless::???");

    CScriptType object = TypeOf(ScriptType_Class);
    object.Operand1 = CScriptSetting::ClassInfo.ClassId;
    CScriptValue* null = nullptr;
    Pool().SetDefault(&null, ScriptType_Class);
    // The class in front of Null comes from the static type, since a null value has no object to
    // ask; with the id 0 it disappears.
    EXPECT_EQ(Text(null, object), "(CScriptSetting*)Null");
    object.Operand1 = 0;
    EXPECT_EQ(Text(null, object), "Null");
    Pool().Release(&null);
}

TEST_F(CTestValues, Equality)
{
    CScriptValue a;
    CScriptValue b;
    // Varies x alone and zeroes the other two, so the outcome depends on one component.
    const auto vec3 = [](CScriptValue* value, f32 x) {
        value->Payload[0] = RealBits(x);
        value->Payload[1] = value->Payload[2] = 0;
    };
    struct SCase
    {
        f32 A;
        f32 B;
        bool Equal;
    };
    // The tolerance grows with the size of the numbers: a difference of 0.005 passes at 1000,
    // while 0.00002 is too much at 1. Near zero a small fixed margin applies, so 0.000009 still
    // equals 0.
    const SCase cases[] = {{1000.0f, 1000.005f, true}, {1.0f, 1.00002f, false}, {0.0f, 0.000009f, true}};
    for (const SCase& test : cases)
    {
        vec3(&a, test.A);
        vec3(&b, test.B);
        EXPECT_EQ(CScriptValue_Equal(&a, &b, TypeOf(ScriptType_Vec3)), test.Equal) << test.A << " " << test.B;
    }
    a.Payload[0] = b.Payload[0] = RealBits(std::nanf(""));
    // Both sides hold the same bits, yet NaN is not equal to itself, so the comparison cannot be
    // one of plain words.
    EXPECT_FALSE(CScriptValue_Equal(&a, &b, TypeOf(ScriptType_Real)));
    CScriptValue* null1 = nullptr;
    CScriptValue* null2 = nullptr;
    Pool().SetDefault(&null1, ScriptType_Class);
    Pool().SetDefault(&null2, ScriptType_Class);
    EXPECT_TRUE(Context.ValuesEqual(null1, null2, TypeOf(ScriptType_Class)));
    // The same two nulls are equal through the context but not through the free function, so
    // objects have to be compared through the context.
    EXPECT_FALSE(CScriptValue_Equal(null1, null2, TypeOf(ScriptType_Class)));
    Pool().Release(&null1);
    Pool().Release(&null2);
}

TEST_F(CTestValues, StoredFormsRoundTrip)
{
    CScriptValue* array = nullptr;
    Pool().ArrayClear(&array);
    CScriptValue* element = nullptr;
    Pool().SetDefault(&element, ScriptType_Iso4);
    element->Payload[9] = RealBits(5.0f); // a translation the stored form does not keep
    Pool().ArrayAppend(&array, element);
    // The array holds its own reference, so the element lives on after this release.
    Pool().Release(&element);
    CScriptStoredValue stored;
    CScriptValue_ToStored(&Pool(), array, ArrayOf(ScriptType_Iso4), &stored);
    ASSERT_EQ(stored.Elements.Count, 1u);
    EXPECT_EQ(stored.Elements[0].Value->Payload[9], 0u);
    // The rotation survives, shown by the 1.0 at the start of the diagonal, while word 9 above has
    // gone back to 0.
    EXPECT_EQ(stored.Elements[0].Value->Payload[0], RealBits(1.0f));
    Pool().Release(&array);

    CScriptStoredValue texts;
    texts.SetDefault(ArrayOf(ScriptType_Text, ScriptType_Integer));
    // The array type has to be set before this call, because it decides the types of the new key
    // and value.
    SScriptStoredPair* pair = texts.AddElement();
    pair->Key->Payload[0] = 4;
    pair->Value->TextValue.SetAscii("four", 4);
    CScriptValue* back = nullptr;
    CScriptValue_FromStored(texts, &Pool(), &back);
    EXPECT_EQ(Text(back, ArrayOf(ScriptType_Text, ScriptType_Integer)), "[4=>four]");
    EXPECT_TRUE(Context.ValueEqualsStored(back, texts));
    Pool().Release(&back);
}

TEST_F(CTestValues, TheEmptyPoolReport)
{
    // A new pool and not the one of the context, so that the figures are zero.
    ValuePool pool;
    CFastStringInt report;
    EXPECT_EQ(pool.Statistics(&report), 0u);
    const std::string text = ScriptTest_Narrow(report.GetView());
    const size_t firstLine = text.find('\n');
    ASSERT_NE(firstLine, std::string::npos);
    // What lies between this start and the end of the line is not compared; the lines that follow
    // are checked in full.
    EXPECT_EQ(text.substr(0, 10), "ValuePool@");
    // Six characters before the line break plus the break itself make the seven taken here.
    EXPECT_EQ(text.substr(firstLine - 6, 7), ": 0Ko.\n");
    // With nothing allocated the live usage reads 100%, so the empty pool needs a result that does
    // not divide by zero.
    EXPECT_EQ(text.substr(firstLine + 1), "    values : 0 (0Ko.)\n"
                                          "    stacks : 0 (0Ko.)\n"
                                          "    strings: 0 (0Ko.)   live usage: 100%\n"
                                          "    arrays : 0 (0Ko.)   live usage: 100%\n");
}

TEST_F(CTestValues, PurgeDropsTheFreeRecords)
{
    CScriptValue* text = nullptr;
    Pool().SetTextUtf8(&text, "abc", 3);
    Pool().Release(&text);
    // Release does not give the record back to the system: it stays counted, ready for reuse,
    // until Purge.
    EXPECT_EQ(Pool().GetValueCount(), 1u);
    Pool().Purge();
    EXPECT_EQ(Pool().GetValueCount(), 0u);
    EXPECT_EQ(Pool().GetFreeValueCount(), 0u);
}

// Run-time reports.

class CTestReports : public ::testing::Test
{
protected:
    CTestReports()
    {
        Program.ResetFileTable();
        CFastStringInt name;
        name.SetAscii("Lib.Script.txt", 14);
        // Called for its effect: it enters the name in the file table, where it becomes index 1.
        // Index 0 stands for the main script, which is shown under DebugName.
        Program.GetFileIndex(name.GetView());
        Program.DebugName.SetAscii("Main.Script.txt", 15);
        Context.Program = &Program;
    }
    std::string ErrorText() const { return ScriptTest_Narrow(Context.ErrorText.GetView()); }
    std::string Warnings() const { return ScriptTest_Narrow(Context.WarningText.GetView()); }

    CScriptProgram Program;
    CScriptExecContext Context;
};

TEST_F(CTestReports, TheFirstErrorStopsLaterOnesWarn)
{
    CScriptLiteralInteger node;
    node.Line = 4;
    node.Column = 2;
    Context.CurrentInstruction = &node;
    Context.Error("first", 5);
    // The state is already Stopped, so this goes to the warnings and the first error remains the
    // one that is reported.
    Context.Error("second", 6);
    EXPECT_EQ(Context.State, ScriptRun_Stopped);
    EXPECT_EQ(ErrorText(), "ERR [4, 2] first\n\tMain.Script.txt::Main() [4, 2]\n");
    EXPECT_EQ(Warnings(), "WARN [4, 2] second\n\tMain.Script.txt::Main() [4, 2]\n\n");

    // Clears the state as well as both texts, so the context can run again.
    Context.Reset();
    EXPECT_EQ(Context.State, ScriptRun_Running);
    EXPECT_EQ(ErrorText(), "");
    EXPECT_EQ(Warnings(), "");
}

TEST_F(CTestReports, AnIncludedPositionNamesItsFile)
{
    CScriptLiteralInteger node;
    node.Line = 7;
    node.Column = 3;
    // The file name appears in the brackets as well as in the call stack line; with index 0 the
    // brackets hold the position alone.
    node.FileIndex = 1;
    Context.CurrentInstruction = &node;
    Context.Error("bad", 3);
    EXPECT_EQ(ErrorText(), "ERR [Lib.Script.txt: 7, 3] bad\n\tLib.Script.txt::Main() [7, 3]\n");
}

TEST_F(CTestReports, CallStackLinesStartWithATab)
{
    CScriptLiteralInteger node;
    node.Line = 2;
    node.Column = 5;
    Context.SetPosition(&node);
    // The second argument packs two numbers: the column 1 in the low 16 bits and the file index 2
    // above them. Index 2 is not in the table, so the frame prints "xxx".
    Context.PushDebugFrame(9, 1u | (2u << 16), nullptr, &Program);
    CFastStringInt out;
    Context.DescribeCallStack(&out);
    // The current position comes first, followed by the pushed frame of the caller.
    EXPECT_EQ(ScriptTest_Narrow(out.GetView()), "\tMain.Script.txt::Main() [2, 5]\n\txxx::Main() [9, 1]\n");
    Context.Name.Set("Own.txt");
    out.Clear();
    Context.DescribeCallStack(&out, "> ");
    // The first line is 25 characters with its break, so the 26th shows that the given prefix
    // starts the second line too.
    EXPECT_EQ(ScriptTest_Narrow(out.GetView()).substr(0, 26), "> Own.txt::Main() [2, 5]\n>");
}

TEST_F(CTestReports, InvalidRealsStopTheScript)
{
    CScriptLiteralReal infinite;
    infinite.Bits = RealBits(INFINITY);
    CScriptType real = TypeOf(ScriptType_Real);
    // The literal finds its type by index in the program's table; this is entry 0, matching
    // TypeIndex below.
    Program.Types.Add(real);
    infinite.Program = &Program;
    infinite.TypeIndex = 0;
    // The result still tests true, so a caller has to look at the state to notice the stop.
    EXPECT_TRUE(Context.Evaluate(&infinite));
    EXPECT_EQ(Context.State, ScriptRun_Stopped);
    EXPECT_NE(ErrorText().find("Operation returned an invalid Real value."), std::string::npos);
    Context.Reset();
    Program.Types.Free();
}

TEST_F(CTestReports, NegativeSleepsWakeAtOnce)
{
    Program.Types.Add(TypeOf(ScriptType_Integer));
    CScriptLiteralInteger duration;
    duration.Value = -5;
    duration.Program = &Program;
    duration.TypeIndex = 0;
    CScriptSleep sleep;
    sleep.Duration = &duration;
    Context.CurrentTime = 100;
    sleep.Execute(&Context);
    EXPECT_EQ(Context.State, ScriptRun_Suspended);
    EXPECT_EQ(Context.WakeTime, 100u); // not 95, nor a wrapped time
    // Lets the same statement run again from the start. The time is still 100 and has thus reached
    // WakeTime, so the second run goes on instead of suspending once more.
    Context.RewindPositions();
    sleep.Execute(&Context);
    EXPECT_EQ(Context.State, ScriptRun_Running);
    // The finished sleep must leave none of its values behind in the context.
    EXPECT_EQ(Context.Values.Count, 0u);
    // The duration is a local of this test, so it is detached before the statement is destroyed.
    sleep.Duration = nullptr;
    Program.Types.Free();
}

} // namespace
