/*
 * Compiles script text and tracks the result. CompileScript makes a program, Compilation parses
 * and checks it, and the program joins Programs only on success. Parse messages and check messages
 * end up in one list, and failures can be copied into Failures. Contexts hold plain pointers to
 * programs, so the release and reset methods deal with a program's contexts before the program
 * itself. The free functions test file names and register the engine's classes.
 */
#include "ScriptEngine.h"

#include "ClassicProfiler.h"
#include "MwClassInfo.h"
#include "PlugScriptText.h"
#include "ScriptClassCatalog.h"
#include "ScriptCompiler.h"
#include "ScriptExecContext.h"
#include "ScriptParse.h"
#include "ScriptProgram.h"
#include "ScriptSetting.h"
#include "ScriptSettingsSeam.h"
#include "ScriptStringTable.h"
#include "ScriptSyntaxNode.h"
#include "ScriptTraitsMetadata.h"

#include <algorithm>
#include <cmath>

SScriptCompileParams::SScriptCompileParams() : ClassCatalog(ScriptClassCatalog_GetGlobal())
{
}

CScriptEngine::~CScriptEngine()
{
    // Contexts go before the programs, since a context points at its program and caches literals
    // made from that program's strings.
    for (CScriptExecContext* context : Contexts)
    {
        context->ResetAndReleaseLiterals();
        delete context;
    }
    for (CScriptProgram* program : Programs)
        program->Release();
}

// Without file lookups, a text of 40000 characters reserves 10000, and a text of up to 8000 gets
// the minimum of 2000. With a resolver or a search root, other files can add strings that
// textLength does not count, so the minimum is 2500000.
u32 CScriptEngine::GetStringTableCapacity(const SScriptCompileParams& params, u32 textLength)
{
    const bool lookups = (params.ResolverObject && params.ResolverFunction) || params.SearchRootIndex != -1;
    return std::max(lookups ? 2500000u : 2000u, textLength / 4);
}

CScriptProgram* CScriptEngine::CompileScript(const char* text, u32 textLength, const SScriptCompileParams* params,
                                             const CFastStringIntView& fileName, ScriptCompilerMessages* messages)
{
    CScriptProgram* program = new CScriptProgram();
    program->SetParams(*params);
    if (!fileName.IsEmpty())
        program->SetDebugName(fileName, true);
    if (!Compilation(program, text, textLength, fileName, messages))
    {
        ResetProgramContexts(program);
        // The program has not been added to Programs yet, so releasing it is enough and the list
        // needs no repair.
        program->Release();
        return nullptr;
    }
    if (params->KeepSource)
        program->SourceText.Set(text, textLength);
    else
        program->SourceText.Free();
    Programs.Add(program);
    return program;
}

bool CScriptEngine::Compilation(CScriptProgram* program, const char* text, u32 textLength,
                                const CFastStringIntView& fileName, ScriptCompilerMessages* messages)
{
    CClassicProfilerScope scope("CScriptEngine::Compilation");
    messages->Clear();
    const SScriptCompileParams& params = program->Params;

    const u32 capacity = GetStringTableCapacity(params, textLength);
    CScriptStringTable* strings = new CScriptStringTable();
    // The second size grows with the square root: a capacity of 2000 gives 44 + 200 = 244, one of
    // 2500000 gives 1581 + 200 = 1781.
    strings->Reserve(capacity, u32(std::sqrt(double(capacity))) + 200);
    // Entries below 128 are reserved: the predefined strings first, then empty
    // identifiers; the script's own identifiers come after.
    for (const CFastStringView& predefined : PredefinedStrings)
        strings->InternIdent(predefined.Text, predefined.Length);
    // The same empty text has to fill many places, so it is appended rather than interned. With 30
    // distinct predefined strings this adds 98 entries.
    while (strings->GetIdentCount() < 128)
        strings->AppendIdent("");

    program->ResetFileTable();

    CScriptSyntaxNodePool pool;
    ScriptParseMessages parseMessages;
    const ScriptSyntaxNode* parseRoot =
        ParseScriptText(text, textLength, 0, params.ClassCatalog, strings, &pool, &parseMessages);
    bool failed = false;
    for (const ScriptParseMessage& parsed : parseMessages)
    {
        ScriptCompilerMessage* message = messages->AddSlot();
        if (!message)
            continue;
        message->FileName.Clear();
        message->Line = parsed.Line;
        message->Column = parsed.Column;
        message->Text.Set(parsed.Text);
        message->Kind = parsed.Kind;
        // One message that is not a warning fails the parse; warnings alone let the check go on.
        failed |= parsed.Kind != ScriptMessage_Warning;
    }
    if (failed)
    {
        if ((params.FailureMask & FailureMask) && params.KeepSource)
            RecordFailure(fileName, text, textLength, *messages);
        // The program has not taken the table yet, so it is still owned here. After TakeStrings it
        // belongs to the program, and the later failure path must not delete it.
        delete strings;
        return false;
    }

    bool compiled;
    {
        // The compiler lives only inside this block, so its messages and its error state are read
        // before the block ends.
        CScriptCompiler compiler;
        ScriptIncludeTextCache includeTexts;
        includeTexts.Slots.Reserve(100);
        compiler.MainProgram = program;
        compiler.Strings = strings;
        compiler.SyntaxPool = &pool;
        compiler.Engine = this;
        compiler.IncludeTexts = &includeTexts;
        // This comes before the program takes the new table. Contexts cache literals by text
        // index, so one that kept them would return old text for an index of the new table.
        ResetProgramContexts(program);
        program->TakeStrings(strings);
        compiler.Scopes->Program = program;
        program->Check(parseRoot, &compiler);
        strings->Compact();
        for (const ScriptCompilerMessage& message : compiler.Messages)
            messages->Add(message);
        compiled = !compiler.HasErrors();
    }
    if (!compiled && (params.FailureMask & FailureMask))
        RecordFailure(fileName, text, textLength, *messages);
    return compiled;
}

void CScriptEngine::RecordFailure(const CFastStringIntView& fileName, const char* text, u32 textLength,
                                  const ScriptCompilerMessages& messages)
{
    ScriptCompileFailure* failure = Failures.AddSlot();
    if (!failure)
        return;
    failure->FileName.Set(fileName.Text, fileName.Length);
    failure->Text.SetUtf8(text, textLength);
    failure->Messages.Copy(messages);
}

void CScriptEngine::ReleaseProgram(CScriptProgram* program)
{
    DeleteProgramContexts(program);
    const u32 index = Programs.IndexOf(program);
    if (index >= Programs.Count)
        return;
    // Moves the later programs down one place, which keeps their order.
    for (u32 i = index + 1; i < Programs.Count; i++)
        Programs.Items[i - 1] = Programs.Items[i];
    Programs.Count--;
    program->Release();
}

// Unlike DeleteProgramContexts, this leaves the contexts listed and bound to the program; they
// lose their run state and their cached literals.
void CScriptEngine::ResetProgramContexts(CScriptProgram* program)
{
    for (CScriptExecContext* context : Contexts)
        if (context->Program == program)
            context->ResetAndReleaseLiterals();
    program->Clear();
}

void CScriptEngine::DeleteProgramContexts(CScriptProgram* program)
{
    // The index stays put after a removal, because the next context has moved into its place. With
    // A, B, C and B removed at 1, C is tested at 1 next.
    for (u32 i = 0; i < Contexts.Count;)
    {
        CScriptExecContext* context = Contexts.Items[i];
        if (context->Program != program)
        {
            i++;
            continue;
        }
        context->ResetAndReleaseLiterals();
        delete context;
        for (u32 j = i + 1; j < Contexts.Count; j++)
            Contexts.Items[j - 1] = Contexts.Items[j];
        Contexts.Count--;
    }
}

bool ScriptEngine_IsRelativeFileName(const CFastStringIntView& fileName)
{
    const u16* text = fileName.Text;
    const u32 length = fileName.Length;
    if (length == 0 || text[0] == '/' || text[0] == '\\')
        return false;
    u32 componentStart = 0;
    // The loop runs one step past the end so that the last component is closed like the others. In
    // "a/../b" the component starting at 2 ends at 4, has length 2 and is refused; a name such as
    // "..." has length 3 and passes.
    for (u32 i = 0; i <= length; i++)
    {
        if (i < length && text[i] == ':')
            return false;
        if (i == length || text[i] == '/' || text[i] == '\\')
        {
            if (i - componentStart == 2 && text[componentStart] == '.' && text[componentStart + 1] == '.')
                return false;
            componentStart = i + 1;
        }
    }
    return true;
}

bool CScriptEngine::ResolveScriptFile(const SScriptCompileParams* params, const CFastStringIntView& fileName,
                                      CFastString* outText, CSystemFid** outFid)
{
    // A resolver decides alone: when there is one, the lookup below is not tried, even if the
    // resolver reports failure.
    if (params->ResolverObject && params->ResolverFunction)
        return params->ResolverFunction(params->ResolverObject, &params->KeepSource, fileName, outText, outFid) != 0;
    const bool lookup = params->SearchRootIndex != -1 && params->SearchRootKinds != 0;
    if (lookup && !ScriptEngine_IsRelativeFileName(fileName))
    {
        // Both outputs are emptied so that a refused name cannot leave the caller with the text or
        // file of an earlier call.
        outText->Clear();
        if (outFid)
            *outFid = nullptr;
        return false;
    }
    return PlugScript_LoadText(params->SearchRootKinds, params->SearchRootIndex, fileName, &params->KeepSource,
                               outText, outFid);
}

CScriptEngine* ScriptEngine_Get()
{
    return nullptr;
}

void ScriptEngine_RegisterClasses()
{
    static CMwClassInfo* const Classes[] = {
        &CScriptSetting::ClassInfo,        // 0x11000000
        &CScriptTraitsMetadata::ClassInfo, // 0x11002000
    };
    CMwClassInfo_RegisterList(Classes, u32(sizeof(Classes) / sizeof(Classes[0])));
    ScriptSettingsSeam_Install();
}
