// Fuzz target of the script compiler's front end: any text goes through the
// compile road (scanner, parser, folding). Nothing may crash, hang or read
// outside the text; a compilation succeeds exactly when no error was
// reported; every node of the tree was made after its children, so that no
// tree can loop.
#include "FuzzSupport.h"
#include "ClassicMainThread.h"
#include "MwClassInfo.h"
#include "MwId.h"
#include "MwNod.h"
#include "ScriptClassCatalog.h"
#include "ScriptEngine.h"
#include "ScriptParse.h"
#include "ScriptProgram.h"
#include "ScriptStringTable.h"

#include <cstddef>
#include <cstdint>

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        ScriptEngine_RegisterClasses();
        return CMwNod::MwNod_StaticInit();
    }();
    FuzzCheck(started);
    if (size > 0x10000)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);

    CScriptEngine engine;
    engine.FailureMask = 0xFFFFFFFFu;
    SScriptCompileParams params;
    ScriptCompilerMessages messages;
    CScriptProgram* program = engine.CompileScript(text, u32(size), &params, CFastStringIntView(), &messages);
    bool anyError = false;
    for (const ScriptCompilerMessage& message : messages)
    {
        anyError |= message.Kind != ScriptMessage_Warning;
        FuzzCheck(message.Line >= 1 && message.Column >= 1);
    }
    FuzzCheck((program != nullptr) == !anyError);
    FuzzCheck(engine.Failures.Count == (anyError ? 1u : 0u));
    if (program)
        engine.ReleaseProgram(program);

    // The tree itself.
    CScriptStringTable strings;
    CScriptSyntaxNodePool pool;
    ScriptParseMessages parseMessages;
    ParseScriptText(text, u32(size), 0, ScriptClassCatalog_GetGlobal(), &strings, &pool, &parseMessages);
    for (u32 i = 0; i < pool.GetNodeCount(); i++)
    {
        const ScriptSyntaxNode* node = pool.GetNode(i);
        FuzzCheck(node->PoolIndex == i);
        for (u32 c = 0; c < ScriptSyntax_ChildCount; c++)
        {
            const ScriptSyntaxNode* child = node->Child[c];
            // A list's first link points at its last link, made later.
            if (child && !(node->Kind == ScriptSyntax_List && c != 1))
                FuzzCheck(child->PoolIndex < i);
        }
        if (node->Kind == ScriptSyntax_Text)
            FuzzCheck(node->Word[0] < strings.GetTextCount());
        if (node->Kind == ScriptSyntax_Ident)
            FuzzCheck(node->Word[0] < strings.GetIdentCount());
    }
    return 0;
}
