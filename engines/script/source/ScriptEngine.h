#pragma once
// CScriptEngine: the entry of the script compiler. It turns one script text
// into a CScriptProgram, hands back the positioned messages of the
// compilation, owns the programs it made and can keep a record of every failed
// compilation. The compile road: the string table, then the scanner and the
// parser into a syntax tree, then the program's check of that tree.
//
// The engine is no nod and has no class id. This program never creates one:
// its one global pointer (ScriptEngine_Get) stays null, and callers that find
// no engine compile nothing.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "FastStringView.h"
#include "ScriptCompileParams.h"

class CScriptExecContext;
class CScriptProgram;
class CSystemFid;

struct ScriptCompileFailure
{
    CFastStringInt FileName;
    CFastStringInt Text; // the whole source, decoded from UTF-8
    ScriptCompilerMessages Messages;
};

class CScriptEngine
{
public:
    CScriptEngine() = default;
    // Releases every program still listed.
    ~CScriptEngine();
    CScriptEngine(const CScriptEngine&) = delete;
    CScriptEngine& operator=(const CScriptEngine&) = delete;

    // A checked program, listed in Programs, or null (the program released)
    // when the compilation failed. messages is emptied first.
    CScriptProgram* CompileScript(const char* text, u32 textLength, const SScriptCompileParams* params,
                                  const CFastStringIntView& fileName, ScriptCompilerMessages* messages);
    // The compile road for program; true on success.
    bool Compilation(CScriptProgram* program, const char* text, u32 textLength, const CFastStringIntView& fileName,
                     ScriptCompilerMessages* messages);
    // Removes the program from Programs and releases it; nothing for a program
    // that is not listed.
    void ReleaseProgram(CScriptProgram* program);
    // Resets every context that runs the program, then empties the program.
    void ResetProgramContexts(CScriptProgram* program);
    // Resets and deletes every context that runs the program.
    void DeleteProgramContexts(CScriptProgram* program);
    // The text of an included or extended file: through the parameters'
    // resolver when it has one, else through the data-root lookup. Names that
    // could leave the data roots (a ".." component, a root, a drive or an
    // engine root such as ":user:") are refused before any lookup, since they
    // come from script text.
    bool ResolveScriptFile(const SScriptCompileParams* params, const CFastStringIntView& fileName,
                           CFastString* outText, CSystemFid** outFid);

    // The size the string table is reserved for (characters) for a text.
    static u32 GetStringTableCapacity(const SScriptCompileParams& params, u32 textLength);

    CFastBuffer<CScriptProgram*> Programs;
    // The contexts that run programs; the host adds them, the engine owns them.
    CFastBuffer<CScriptExecContext*> Contexts;
    CFastBuffer<CScriptProgram*> Libraries;
    CFastBuffer<CFastStringView> PredefinedStrings;
    u32 FailureMask = 0;
    CFastBuffer<ScriptCompileFailure> Failures;

private:
    void RecordFailure(const CFastStringIntView& fileName, const char* text, u32 textLength,
                       const ScriptCompilerMessages& messages);
};

// The engine of this program: never created, null.
CScriptEngine* ScriptEngine_Get();

// True when a file name taken from script text stays below the roots it is
// looked up in: no ".." component, no leading separator, no ':' (drives and
// engine roots).
bool ScriptEngine_IsRelativeFileName(const CFastStringIntView& fileName);

// Registers every class of the script engine (engine byte 0x11). The program
// calls it once, before CMwNod::MwNod_StaticInit.
void ScriptEngine_RegisterClasses();
