#pragma once
// What a caller hands to the compiler and gets back from it: the compile
// parameters and the positioned messages.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"

class CScriptClassCatalog;
class CSystemFid;

// Finds the text of an included or extended file for the host: (object, the
// address of the parameters' KeepSource, file name, out text, out file) ->
// nonzero when found.
using ScriptResolverFunction = u32 (*)(void* object, const u32* context, const CFastStringIntView& fileName,
                                       CFastString* outText, CSystemFid** outFid);

// Compile modes (SkipProgramChecks).
enum EScriptCompileMode : u32
{
    ScriptCompile_Full = 0,
    ScriptCompile_DeclarationsOnly = 1,
    ScriptCompile_ContextOnly = 2,
    ScriptCompile_IncludesOnly = 3,
};

struct SScriptCompileParams
{
    SScriptCompileParams();

    u32 ContextClassId = 0;    // class of the object the script runs in; 0 = none
    u32 FailureMask = 128;     // the script's category word
    void* ResolverObject = nullptr;
    ScriptResolverFunction ResolverFunction = nullptr;
    u32 SearchRootKinds = 0;   // data-root kinds the fallback lookup searches; 0 = no lookup
    s32 SearchRootIndex = -1;  // the data root of each kind searched; -1 = no lookup
    u32 RequireContextMandatory = 0;
    u32 AllowSuspend = 0;
    u32 KeepSource = 1;
    u32 MetadataWritable = 0;
    u32 AllowedLibraryCount = 0;
    const char* const* AllowedLibraries = nullptr;
    u32 SkipProgramChecks = ScriptCompile_Full; // EScriptCompileMode
    u32 ExecutionLimit1 = 1000000;
    u32 ExecutionLimit2 = 800;
    CScriptClassCatalog* ClassCatalog; // the global catalogue by default

    // True when a resolver is given or the fallback lookup is on.
    bool HasFileLookup() const
    {
        return (ResolverObject && ResolverFunction) || SearchRootIndex != -1;
    }
};

enum EScriptMessageKind : s32
{
    ScriptMessage_Warning = 0,
    ScriptMessage_Error = 1,
};

// A message of the compilation, as the caller receives it.
struct ScriptCompilerMessage
{
    CFastStringInt FileName; // empty for messages of the main text's parse
    s32 Line = 0;            // from 1
    s32 Column = 0;          // from 1
    CFastString Text;
    s32 Kind = ScriptMessage_Error;
};

// The parser's own message record.
struct ScriptParseMessage
{
    s32 Line = 0;
    s32 Column = 0;
    CFastString Text;
    s32 Kind = ScriptMessage_Error;
};

using ScriptCompilerMessages = CFastBuffer<ScriptCompilerMessage>;
using ScriptParseMessages = CFastBuffer<ScriptParseMessage>;
