// The compile road: messages handed back, programs kept or released, the
// string table's sizing and reserved entries, failure records, and the file
// lookups of includes.
#include "FastStringInt.h"
#include "ScriptClassCatalog.h"
#include "ScriptEngine.h"
#include "ScriptProgram.h"
#include "ScriptStringTable.h"
#include "ScriptTestEnvironment.h"

#include "ScriptFunction.h"

#include <gtest/gtest.h>

#include <string>

namespace {

::testing::Environment* const Environment = ScriptTestEnvironment_Add();

// The resolver is a plain function without state of its own, so it counts in a global. Other tests
// call it too: set the counter to 0 before relying on it.
u32 ResolverCalls = 0;
// Answers every name with the same small script and no file object. Returning 1 means found, which
// ResolveScriptFile passes on as true.
u32 CountingResolver(void*, const u32* context, const CFastStringIntView&, CFastString* outText, CSystemFid** outFid)
{
    ResolverCalls++;
    EXPECT_NE(context, nullptr);
    outText->Set("x = 1;");
    *outFid = nullptr;
    return 1;
}

// Each test owns its engine, so the program list, failure records and masks start fresh. Messages
// is filled again by each compilation; copy what is needed before the next one.
class CTestCompile : public ::testing::Test
{
protected:
    // Returns null when the text has errors. The file name only labels the program and its failure
    // record; the messages of the main text carry an empty name.
    CScriptProgram* Compile(const std::string& text, const SScriptCompileParams& params = SScriptCompileParams(),
                            const char* fileName = "")
    {
        const CFastStringInt name(fileName, u32(std::strlen(fileName)));
        // The text is passed as a pointer with a length, so its size does not depend on a
        // terminating zero.
        return Engine.CompileScript(text.data(), u32(text.size()), &params, name.GetView(), &Messages);
    }

    CScriptEngine Engine;
    ScriptCompilerMessages Messages;
};

TEST_F(CTestCompile, ATextThatParsesBecomesAListedProgram)
{
    SScriptCompileParams params;
    // Without this the program would keep a copy of its text; SourceText is expected to be empty
    // below.
    params.KeepSource = 0;
    CScriptProgram* program = Compile("#Const x 1 main() { log(1); }", params, "Test.Script.txt");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(Messages.Count, 0u);
    ASSERT_EQ(Engine.Programs.Count, 1u);
    EXPECT_EQ(program->DebugName.GetLength(), 15u);
    EXPECT_EQ(program->SourceText.GetLength(), 0u);
    // Entry 0 stands for the main text and has no name, although the program has a DebugName.
    ASSERT_EQ(program->FileNames.Count, 1u);
    EXPECT_EQ(program->FileNames[0].GetLength(), 0u);
    // Identifiers of the script start after the 128 reserved entries.
    ASSERT_NE(program->Strings, nullptr);
    // 128 reserved entries plus x make 129, which puts x at index 128. The names main and log add
    // no entry.
    EXPECT_EQ(program->Strings->GetIdentCount(), 129u);
    EXPECT_TRUE(program->Strings->GetIdent(128).IsEqual("x", 1));
    // The kept table has no index left.
    EXPECT_EQ(program->Strings->IdentIndex.Slots.Count, 0u);
    // The main code keeps the position the parser gave it: after its body.
    ASSERT_NE(program->Main, nullptr);
    EXPECT_EQ(program->Main->Line, 1u);
    // The closing brace is character 29 of the text, and the position is the one just behind it.
    EXPECT_EQ(program->Main->Column, 30u);

    Engine.ReleaseProgram(program);
    EXPECT_EQ(Engine.Programs.Count, 0u);
    // A program that is not listed is left alone.
    CScriptProgram stranger;
    // The object lives on the stack, so releasing it as if it were listed would delete memory that
    // was never allocated with new.
    Engine.ReleaseProgram(&stranger);
}

TEST_F(CTestCompile, PredefinedStringsComeFirst)
{
    // Indices follow the order of these calls, not the order in the script: the script uses Now
    // first, yet Owner is 0.
    Engine.PredefinedStrings.Add(CFastStringView("Owner"));
    Engine.PredefinedStrings.Add(CFastStringView("Now"));
    CScriptProgram* program = Compile("#Const Now 1 #Const Owner 2");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->Strings->GetIdent(0).IsEqual("Owner", 5));
    EXPECT_TRUE(program->Strings->GetIdent(1).IsEqual("Now", 3));
    // The script's uses of them find the predefined entries.
    EXPECT_EQ(program->Strings->GetIdentCount(), 128u);
    EXPECT_TRUE(program->SourceText.IsEqual("#Const Now 1 #Const Owner 2", 27));
}

TEST_F(CTestCompile, AByteOrderMarkIsSkipped)
{
    // The mark is three bytes. The hex escape ends before the x only because x is not a hex digit;
    // a text starting with a letter from a to f would need a split literal.
    EXPECT_EQ(Compile("\xEF\xBB\xBFx = @;"), nullptr);
    ASSERT_GE(Messages.Count, 1u);
    // Saved now because the next compilation replaces the messages. Equal columns show that the
    // skipped bytes are not counted.
    const s32 column = Messages[0].Column;
    EXPECT_EQ(Compile("x = @;"), nullptr);
    EXPECT_EQ(Messages[0].Column, column);
    // A mark with nothing behind it counts as an empty text, which is a valid program.
    EXPECT_NE(Compile("\xEF\xBB\xBF"), nullptr);
}

TEST_F(CTestCompile, TheStringTableIsSizedByTextAndLookups)
{
    // Two slashes, 39997 letters and a line end make 40000 bytes. It is all comment, so the sizes
    // below come from the length and not from identifiers found.
    const std::string text = "//" + std::string(39997, 'a') + "\n";
    ASSERT_EQ(text.size(), 40000u);
    CScriptProgram* plain = Compile(text);
    ASSERT_NE(plain, nullptr);
    // 10000 is a quarter of the 40000 bytes.
    EXPECT_EQ(plain->Strings->ReservedChars, 10000u);
    EXPECT_EQ(plain->Strings->ReservedEntries, 300u);

    SScriptCompileParams resolved;
    // The resolver ignores this object, so the pointer to the test is just a non-null value.
    resolved.ResolverObject = this;
    resolved.ResolverFunction = CountingResolver;
    CScriptProgram* withResolver = Compile(text, resolved);
    ASSERT_NE(withResolver, nullptr);
    // With a resolver the capacity no longer follows the main text, since included files may add
    // any amount of strings. The 100 byte text below gets the same 2500000.
    EXPECT_EQ(withResolver->Strings->ReservedChars, 2500000u);
    EXPECT_EQ(withResolver->Strings->ReservedEntries, 1781u);

    SScriptCompileParams small;
    // A quarter of 100 would be 25, so 2000 acts as a lower bound for short texts.
    EXPECT_EQ(CScriptEngine::GetStringTableCapacity(small, 100), 2000u);
    // Setting a search root is enough for the large capacity, even without a resolver.
    small.SearchRootIndex = 0;
    EXPECT_EQ(CScriptEngine::GetStringTableCapacity(small, 100), 2500000u);
}

TEST_F(CTestCompile, SyntaxErrorsFailAndMayBeRecorded)
{
    // Failures are kept by the engine only for categories selected in its mask, so it has to be
    // set before compiling.
    Engine.FailureMask = 128;
    EXPECT_EQ(Compile("main() {}", SScriptCompileParams(), "Bad.Script.txt"), nullptr);
    ASSERT_GE(Messages.Count, 1u);
    EXPECT_EQ(Messages[0].Kind, ScriptMessage_Error);
    // The message leaves the file name empty while the failure record below holds all 14
    // characters of it.
    EXPECT_EQ(Messages[0].FileName.GetLength(), 0u);
    EXPECT_EQ(Engine.Programs.Count, 0u);
    ASSERT_EQ(Engine.Failures.Count, 1u);
    EXPECT_EQ(Engine.Failures[0].FileName.GetLength(), 14u);
    EXPECT_EQ(Engine.Failures[0].Text.GetLength(), 9u);
    EXPECT_EQ(Engine.Failures[0].Messages.Count, Messages.Count);

    // Two ways to leave no record: a caller that does not keep sources, and a category that shares
    // no bit with the engine's mask, as 0x4000 and 128 have none in common. The count therefore
    // stays at 1.
    SScriptCompileParams notKept;
    notKept.KeepSource = 0;
    EXPECT_EQ(Compile("main() {}", notKept), nullptr);
    SScriptCompileParams otherCategory;
    otherCategory.FailureMask = 0x4000;
    EXPECT_EQ(Compile("main() {}", otherCategory), nullptr);
    EXPECT_EQ(Engine.Failures.Count, 1u);

    // Warnings alone do not fail.
    const SScriptClassName renames[] = {{"CSettingOfScript", "CScriptSetting"}};
    // The catalog is passed by pointer and must outlive the compilation. The directive uses the
    // second name of the pair, which yields one warning but still a program.
    CScriptClassCatalog catalog(renames, 1);
    SScriptCompileParams withRenames;
    withRenames.ClassCatalog = &catalog;
    withRenames.ContextClassId = CScriptSetting::ClassInfo.ClassId;
    EXPECT_NE(Compile("#RequireContext CScriptSetting", withRenames), nullptr);
    ASSERT_EQ(Messages.Count, 1u);
    EXPECT_EQ(Messages[0].Kind, ScriptMessage_Warning);
}

TEST_F(CTestCompile, IncludeNamesMustStayBelowTheRoots)
{
    struct SCase
    {
        const char* Name;
        bool Relative;
    };
    // Only a whole ".." component is refused, wherever it stands, so "a..b" passes while "a/.."
    // does not. Both slashes separate components, and a leading slash, a drive, a leading colon or
    // an empty name is refused as well.
    const SCase cases[] = {
        {"Libs/Tools.Script.txt", true}, {"a..b/c.Script.txt", true},   {"../x.Script.txt", false},
        {"a/../../x.Script.txt", false}, {"a\\..\\x.Script.txt", false}, {"a/..", false},
        {"/etc/passwd", false},          {"\\x.Script.txt", false},     {"C:\\x.Script.txt", false},
        {":user:\\x.Script.txt", false}, {"", false},
    };
    for (const SCase& c : cases)
    {
        const CFastStringInt name(c.Name, u32(std::strlen(c.Name)));
        EXPECT_EQ(ScriptEngine_IsRelativeFileName(name.GetView()), c.Relative) << c.Name;
    }

    // With the lookup on, a refused name is not looked up and not found; a
    // resolver of the host sees every name.
    SScriptCompileParams lookup;
    lookup.SearchRootKinds = 15;
    lookup.SearchRootIndex = 0;
    // Starts with content so that the check after the refused lookup can tell a cleared text from
    // one never touched.
    CFastString text("left over");
    CSystemFid* fid = nullptr;
    const CFastStringInt escaping("../x.Script.txt", 15);
    EXPECT_FALSE(Engine.ResolveScriptFile(&lookup, escaping.GetView(), &text, &fid));
    EXPECT_EQ(text.GetLength(), 0u);
    SScriptCompileParams resolved;
    resolved.ResolverObject = this;
    resolved.ResolverFunction = CountingResolver;
    ResolverCalls = 0;
    // The name refused above is accepted here, because a resolver decides for itself which names
    // it serves.
    EXPECT_TRUE(Engine.ResolveScriptFile(&resolved, escaping.GetView(), &text, &fid));
    EXPECT_EQ(ResolverCalls, 1u);
    // Without a resolver nor a lookup nothing is found.
    EXPECT_FALSE(Engine.ResolveScriptFile(&lookup, CFastStringInt("a.Script.txt", 12).GetView(), &text, &fid));
}

// Works on a bare table without reserved entries, so the first identifier gets index 0 and each
// new one the next.
TEST(ScriptStringTable, InternsAcrossIndexRebuilds)
{
    CScriptStringTable table;
    table.Reserve(10, 2);
    // Far more entries than the index was first built for: it is rebuilt on
    // the way, and every entry is still found again.
    for (u32 i = 0; i < 20000; i++)
    {
        const std::string name = "id" + std::to_string(i);
        ASSERT_EQ(table.InternIdent(name.data(), u32(name.size())), i);
    }
    for (u32 i = 0; i < 20000; i += 97)
    {
        const std::string name = "id" + std::to_string(i);
        // Interning a known name returns its old index. The step of 97 samples the whole range
        // without repeating every lookup.
        EXPECT_EQ(table.InternIdent(name.data(), u32(name.size())), i);
    }
    // Still 20000: none of the repeated lookups added a duplicate.
    EXPECT_EQ(table.GetIdentCount(), 20000u);
    // The empty text has the fixed index 0, and equal texts share one index, as the two calls with
    // "abc" show.
    EXPECT_EQ(table.InternText("", 0), 0u);
    const u32 text = table.InternText("abc", 3);
    EXPECT_EQ(table.InternText("abc", 3), text);
    table.Compact();
    // Reading by index must still work after Compact, including for the last entry added.
    EXPECT_TRUE(table.GetIdent(19999).IsEqual("id19999", 7));
}

} // namespace
