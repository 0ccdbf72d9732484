// A script with settings through the real compiler: the list follows the
// script's "#Setting" declarations and keeps the values that still match.
#include "../plug/gameplay/support/GameplayDataClassCheck.h"
#include "MemberAccessTestSupport.h"
#include "PlugFileTextScript.h"
#include "PlugScriptWithSettings.h"
#include "ScriptEngine.h"
#include "ScriptSetting.h"

#include <string>

namespace
{

// Compiles short scripts and checks which values survive when the settings list is rebuilt from
// them. A test fills the fixture's one object with old settings, gives it a script and starts the
// rebuild directly, through a member path or by reading a chunk. Old settings must be in the list
// before the rebuild, since they are what the script's declarations are matched against. The
// script classes are registered along with the engine's others because nothing stands in for the
// compiler.
class CScriptSettingsEnvironment : public CEngineTestEnvironment
{
public:
    CScriptSettingsEnvironment()
        : CEngineTestEnvironment({SystemEngine_RegisterClasses, FunctionEngine_RegisterClasses,
                                  PlugEngine_RegisterClasses, ScriptEngine_RegisterClasses},
                                 {})
    {
    }
};

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CScriptSettingsEnvironment());

class PlugScriptWithSettingsTest : public GameplayDataClassTest
{
protected:
    // A script of that text held by the object.
    void UseScript(const char* text)
    {
        // The local reference ends with this function; after that the object's own reference keeps
        // the script alive.
        CMwNodRef script(new CPlugFileTextScript());
        static_cast<CPlugFileTextScript*>(script.Get())->Text.Set(text);
        Object.SetScript(script.Get());
    }
    CScriptSetting* Add(const char* name, u32 type)
    {
        // Nothing checks for a name already in the list, and the test with two settings named B
        // depends on that. Write the value right away: a rebuild may drop the setting behind the
        // returned pointer.
        CScriptSetting* setting = new CScriptSetting();
        setting->Name.Set(name);
        setting->Type = type;
        MwNodBuffer_AddNod(Object.Settings, setting);
        return setting;
    }
    // Callers use the result without a null check, so they assert the list's count first.
    CScriptSetting* At(u32 i) { return MwNod_Cast<CScriptSetting>(Object.Settings[i]); }

    // gtest builds a new fixture for each test, so the list starts empty.
    CPlugScriptWithSettings Object;
};

std::string Utf8(const CFastStringInt& text)
{
    CFastString utf8;
    text.GetUtf8(utf8);
    return utf8.GetText();
}

TEST_F(PlugScriptWithSettingsTest, MatchingSettingsKeepTheirValues)
{
    Add("B", ScriptSetting_Real)->Value.Real = 2.5f;
    Add("C", ScriptSetting_Integer)->Value.Integer = 7;
    UseScript("#Setting A 5\n#Setting B 1.5\n#Setting C \"hello\"\nmain() { log(A); }\n");
    Object.UpdateSettings();
    // The result follows the script's order, not the old list's: A is new and comes first with its
    // default 5, while B keeps 2.5 over the script's 1.5 because name and type both match.
    ASSERT_EQ(Object.Settings.Count, 3u);
    EXPECT_STREQ(At(0)->Name.GetText(), "A");
    EXPECT_EQ(At(0)->Type, u32(ScriptSetting_Integer));
    EXPECT_EQ(At(0)->Value.Integer, 5);
    EXPECT_STREQ(At(1)->Name.GetText(), "B");
    EXPECT_EQ(At(1)->Value.Real, 2.5f);
    // C changed its type: the script's default.
    EXPECT_STREQ(At(2)->Name.GetText(), "C");
    EXPECT_EQ(At(2)->Type, u32(ScriptSetting_String));
    EXPECT_EQ(Utf8(At(2)->Value.Text), "hello");
}

TEST_F(PlugScriptWithSettingsTest, OnlyTheFirstSettingOfANameIsMatched)
{
    Add("B", ScriptSetting_Integer)->Value.Integer = 3;
    Add("B", ScriptSetting_Real)->Value.Real = 2.5f;
    // The script's B is a Real. The first old B is an Integer and does not fit, and the second is
    // not tried although its type would, so the result is the default 1.5 and not 2.5.
    UseScript("#Setting B 1.5\n");
    Object.UpdateSettings();
    ASSERT_EQ(Object.Settings.Count, 1u);
    EXPECT_EQ(At(0)->Type, u32(ScriptSetting_Real));
    EXPECT_EQ(At(0)->Value.Real, 1.5f);
}

TEST_F(PlugScriptWithSettingsTest, NoScriptEmptiesTheListAndABrokenScriptKeepsIt)
{
    Add("A", ScriptSetting_Integer)->Value.Integer = 4;
    // A declaration without a value does not compile, which is what sets off the log line and
    // leaves the old 4 in place.
    UseScript("#Setting A\n");
    CLogCapture log;
    Object.UpdateSettings();
    ASSERT_EQ(Object.Settings.Count, 1u);
    EXPECT_EQ(At(0)->Value.Integer, 4);
    EXPECT_NE(log.Get().find("does not compile, its settings are kept: "), std::string::npos) << log.Get();
    EXPECT_NE(log.Get().find(":1:"), std::string::npos) << "the compiler's position: " << log.Get();

    // Having no script is a valid state with no settings, unlike a script that fails to compile.
    Object.SetScript(nullptr);
    Object.UpdateSettings();
    EXPECT_EQ(Object.Settings.Count, 0u);
}

TEST_F(PlugScriptWithSettingsTest, SettingTheScriptMemberRebuildsTheList)
{
    CMwNodRef script(new CPlugFileTextScript());
    static_cast<CPlugFileTextScript*>(script.Get())->Text.Set("#Setting A 5\n");
    // Member 0 is the script and member 2 the rebuild action; an answer of 0 means the call was
    // accepted. No UpdateSettings call is needed here.
    EXPECT_EQ(CTestMemberPath(CPlugScriptWithSettings::ClassInfo, 0).Set(&Object, script.Get()), 0u);
    EXPECT_EQ(Object.Script, script.Get());
    ASSERT_EQ(Object.Settings.Count, 1u);
    EXPECT_EQ(At(0)->Value.Integer, 5);

    // The action runs the rebuild on the script as it now stands.
    static_cast<CPlugFileTextScript*>(script.Get())->Text.Set("#Setting A 5\n#Setting B True\n");
    // The text was changed inside the script file, without going through the object, so the list
    // is brought up to date by this action.
    EXPECT_EQ(CTestMemberPath(CPlugScriptWithSettings::ClassInfo, 2).Set(&Object, nullptr), 0u);
    EXPECT_EQ(Object.Settings.Count, 2u);

    // Only a script file can be the script.
    CMwNodRef other(new CPlugScriptWithSettings());
    // The refusal leaves the old script in place; null, further down, is accepted and empties the
    // list.
    EXPECT_EQ(CTestMemberPath(CPlugScriptWithSettings::ClassInfo, 0).Set(&Object, other.Get()), 2u);
    EXPECT_EQ(Object.Script, script.Get());

    EXPECT_EQ(CTestMemberPath(CPlugScriptWithSettings::ClassInfo, 0).Set(&Object, nullptr), 0u);
    EXPECT_EQ(Object.Script, nullptr);
    EXPECT_EQ(Object.Settings.Count, 0u);
}

// The chunk: the script, two settings (an Integer and a String), then the
// list rebuilt from the script keeps both stored values.
Bytes SettingsChunk()
{
    CChunkBytes chunk;
    // The 2 is the number of settings. Each one is then its name, its type and its value: type 1
    // with the integer 9, type 3 with the text "x".
    chunk.W(0x09083000, 0, 2, 0);
    chunk.S("A").W(1, 9);
    chunk.S("T").W(3).S("x");
    return chunk.B;
}

TEST_F(PlugScriptWithSettingsTest, TheChunkReadsTheStoredValuesAndWritesThemBack)
{
    CMwNodRef script(new CPlugFileTextScript());
    // The defaults 5 and "t" differ from the stored 9 and "x", so the checks can tell kept values
    // from ones the rebuild reset.
    static_cast<CPlugFileTextScript*>(script.Get())->Text.Set("#Setting A 5\n#Setting T \"t\"\n");
    CPlugScriptWithSettings read;
    EXPECT_EQ(RefArchive_ReadChunk(read, SettingsChunk(), {script.Get()}), 0u);
    EXPECT_EQ(read.Script, script.Get());
    ASSERT_EQ(read.Settings.Count, 2u);
    const CScriptSetting* a = MwNod_Cast<CScriptSetting>(read.Settings[0]);
    const CScriptSetting* t = MwNod_Cast<CScriptSetting>(read.Settings[1]);
    ASSERT_TRUE(a && t);
    EXPECT_EQ(a->Value.Integer, 9);
    EXPECT_EQ(Utf8(t->Value.Text), "x");
    // SettingsChunk leaves out the end marker because RefArchive_ReadChunk supplies it, so it has
    // to be added for the comparison with the written stream.
    EXPECT_EQ(RefArchive_WriteChunks(read, {script.Get()}), CatBytes({SettingsChunk(), ChunkStreamEnd}));
}

TEST_F(PlugScriptWithSettingsTest, SurvivesAnObjectFileAndRefusesAScriptOfAnotherClass)
{
    CheckRoundTrip(0x09083000);

    CMwNodRef wrong(new CPlugScriptWithSettings());
    // The script reference is index 0, which the nod list resolves to the settings object instead
    // of a script file; the quoted text is what the failure has to report.
    const SDamagedStream row = {"script of another class", Words({0x09083000, 0, 0, 0}),
                                "holds a CPlugScriptWithSettings", {wrong.Get()}};
    CPlugScriptWithSettings object;
    ExpectDamagedStreamFails(object, row);
}

} // namespace
