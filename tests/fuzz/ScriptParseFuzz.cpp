// Fuzz target of the script compiler: any text goes through the whole compile
// road (scanner, parser, folding, the check into a program), and a program
// that compiles is run a few times within a small budget. Nothing may crash,
// hang or read outside the text; a compilation succeeds exactly when no error
// was reported; messages have a position or none at all; every node of the
// tree was made after its children, so that no tree can loop.
#include "FuzzSupport.h"
#include "ClassicMainThread.h"
#include "MwClassInfo.h"
#include "MwId.h"
#include "MwNod.h"
#include "ScriptClassCatalog.h"
#include "ScriptBlock.h"
#include "ScriptEngine.h"
#include "ScriptExecContext.h"
#include "ScriptFunction.h"
#include "ScriptParse.h"
#include "ScriptProgram.h"
#include "ScriptStringTable.h"

#include <cstddef>
#include <cstdint>

namespace {

// A few runs of the program's main code, resuming after suspensions.
void RunProgram(CScriptEngine* engine, CScriptProgram* program)
{
    CScriptExecContext* context = new CScriptExecContext();
    engine->Contexts.Add(context);
    context->BindProgram(program);
    context->SetLimits(20000, 800);
    for (u32 run = 0; run < 4 && program->Main; run++)
    {
        context->CurrentTime = run * 1000u;
        context->RewindPositions();
        context->RunBlock(program->Main->Body, nullptr, 0);
        FuzzCheck(context->NestingDepth == 0);
        if (context->State != ScriptRun_Suspended)
            break;
    }
    context->Reset();
}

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
    params.AllowSuspend = 1;
    ScriptCompilerMessages messages;
    CScriptProgram* program = engine.CompileScript(text, u32(size), &params, CFastStringIntView(), &messages);
    bool anyError = false;
    for (const ScriptCompilerMessage& message : messages)
    {
        anyError |= message.Kind != ScriptMessage_Warning;
        FuzzCheck((message.Line >= 1 && message.Column >= 1) || (message.Line == 0 && message.Column == 0));
    }
    FuzzCheck((program != nullptr) == !anyError);
    FuzzCheck(engine.Failures.Count == (anyError ? 1u : 0u));
    if (program)
    {
        RunProgram(&engine, program);
        engine.ReleaseProgram(program);
    }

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
