// Script settings: the value members answer only for the setting's own type.
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "ScriptSetting.h"
#include "ScriptTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const Environment = ScriptTestEnvironment_Add();

// Reaches the setting through member names and paths, the way the object model does, while the
// tests set up and inspect its fields directly. The comparison of both sides shows whether a get
// was masked or a set ignored.
class CTestSetting : public ::testing::Test
{
protected:
    void Path(CMwParamPath& path, const char* name)
    {
        const CFastString text(name);
        EXPECT_EQ(path.SetFromText(MwClassId_None, &Setting, &text), 0u);
        // The path is put at position 0 before it is handed to the get or set.
        path.Position = 0;
    }
    template <class T>
    T Read(const char* name)
    {
        // T has to be the member's own value type, since the result is read through As<T>()
        // without a conversion. It is returned by value because the holder ends with this
        // function.
        CMwParamPath path;
        Path(path, name);
        CMwParamValue out;
        EXPECT_EQ(CMwNod_GetParamByPath(&Setting, &path, &out), 0u);
        return *out.As<T>();
    }
    // Hands the status back instead of checking it, so each test can state what it expects even of
    // a write that changes nothing.
    u32 Write(const char* name, const void* value)
    {
        CMwParamPath path;
        Path(path, name);
        return CMwNod_SetParamByPath(&Setting, &path, value);
    }

    CScriptSetting Setting;
};

TEST_F(CTestSetting, ValueMembersOfAnotherTypeReadZeroAndIgnoreWrites)
{
    Setting.Type = ScriptSetting_Real;
    Setting.Value.Real = 2.5f;
    // The Real keeps its 2.5 after this store, as the reads below show, so the two values do not
    // share storage.
    Setting.Value.Integer = 7; // not meaningful for a Real
    EXPECT_EQ(Read<s32>("IntegerVal"), 0);
    EXPECT_EQ(Read<u32>("BooleanVal"), 0u);
    EXPECT_EQ(Read<f32>("RealVal"), 2.5f);
    const s32 eight = 8;
    // An ignored write reports 0 just like one that is carried out; only the unchanged 7 tells
    // them apart.
    EXPECT_EQ(Write("IntegerVal", &eight), 0u);
    EXPECT_EQ(Setting.Value.Integer, 7);
    const f32 half = 0.5f;
    EXPECT_EQ(Write("RealVal", &half), 0u);
    EXPECT_EQ(Setting.Value.Real, 0.5f);
    EXPECT_EQ(Read<CFastStringInt>("TextVal").GetLength(), 0u);
}

TEST_F(CTestSetting, TextsAreCopiedForStringSettingsOnly)
{
    Setting.Type = ScriptSetting_String;
    const CFastStringInt text("hello", 5);
    EXPECT_EQ(Write("TextVal", &text), 0u);
    EXPECT_TRUE(Setting.Value.Text.GetView().IsEqual(text.GetText(), 5));
    EXPECT_TRUE(Read<CFastStringInt>("TextVal").GetView().IsEqual(text.GetText(), 5));

    Setting.Type = ScriptSetting_Bool;
    Setting.Value.Boolean = 1;
    // The stored "hello" is still there after the change of type; the member hides it and answers
    // with an empty text.
    EXPECT_EQ(Read<CFastStringInt>("TextVal").GetLength(), 0u);
    EXPECT_EQ(Read<u32>("BooleanVal"), 1u);
    const CFastStringInt other("x", 1);
    EXPECT_EQ(Write("TextVal", &other), 0u);
    // Still the five characters of "hello"; an accepted write of "x" would have left one.
    EXPECT_EQ(Setting.Value.Text.GetLength(), 5u);
}

TEST_F(CTestSetting, TypeAndNameMembersAndAssign)
{
    Setting.Type = ScriptSetting_Integer;
    Setting.Name.Set("Laps");
    // Integer is 1 because the numbering follows the labels, which run from "Bool" at 0 to
    // "String" at 3.
    EXPECT_EQ(Read<u32>("Type"), 1u);
    const CMwMemberInfo* type = CMwClassInfo_FindMemberByName(&CScriptSetting::ClassInfo, "Type");
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->Tail.Enum.ValueCount, 4u);
    EXPECT_STREQ(type->Tail.Enum.Labels[0], "Bool");
    EXPECT_STREQ(type->Tail.Enum.Labels[3], "String");
    EXPECT_TRUE(Read<CFastString>("Name").IsEqual("Laps", 4));

    Setting.DeclKey = 130;
    Setting.Value.Integer = 3;
    // Differs from the current value, so that a copy which mixes up the two would show.
    Setting.Default.Integer = 5;
    Setting.Description.SetAscii("d", 1);
    // Assigning a setting to itself must leave its contents intact.
    Setting.Assign(Setting);
    EXPECT_EQ(Setting.Value.Integer, 3);
    CScriptSetting copy;
    copy.Assign(Setting);
    EXPECT_EQ(copy.DeclKey, 130u);
    EXPECT_EQ(copy.Type, u32(ScriptSetting_Integer));
    EXPECT_EQ(copy.Value.Integer, 3);
    EXPECT_EQ(copy.Default.Integer, 5);
    EXPECT_TRUE(copy.Name.IsEqual("Laps", 4));
    EXPECT_EQ(copy.Description.GetLength(), 1u);
}

} // namespace
