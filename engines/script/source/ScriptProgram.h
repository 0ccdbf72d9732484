#pragma once
// CScriptProgram: one compiled script, itself the unit of its main text. It
// holds the units the script is made of (itself first, then its includes and
// the declaration units of its context class), its settings and commands, the
// table of the files its text came from (index 0 is the main text), the
// compilation's string table, its main function and a copy of its compile
// parameters.
//
// Check builds it from a syntax tree: the "#Extends" chain, the directives,
// the labels, the functions and global declarations of every text, then the
// main. Owned by the script engine from CompileScript to ReleaseProgram.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "ScriptCompileParams.h"
#include "ScriptType.h"
#include "ScriptUnit.h"

class CScriptCompiler;
class CScriptSetting;
class CScriptStringTable;
class CScriptUserFunction;
struct SScriptSettingValue;

struct ScriptCommand
{
    CFastString Name;
    CScriptType Type;
    CFastStringInt Description;
};

struct ScriptExtendedText
{
    u32 FileIndex;
    CFastStringInt Name;
};

// How the globals of a program's units are shared.
enum EScriptGlobalSharing : s32
{
    ScriptGlobals_SharedByAll = 0,
    ScriptGlobals_PerProgram = 1,
    ScriptGlobals_PerCallUnit = 2,
};

// Includes nest through LoadInclude, one level per new name: chains deeper
// than this are refused like a text that does not compile.
constexpr u32 ScriptProgram_MaxIncludeDepth = 16;

class CScriptProgram : public CScriptUnit
{
public:
    CScriptProgram() = default;
    ~CScriptProgram() override;

    CScriptProgram* AsProgram() override { return this; }
    void Clear() override;
    void Release() override
    {
        Clear();
        delete this;
    }
    void Check(const ScriptSyntaxNode* root, CScriptCompiler* compiler);

    void SetParams(const SScriptCompileParams& params) { Params = params; }
    // With lookUp and a Text "#Const DebugName", "name (that text)"; else the name.
    void SetDebugName(const CFastStringIntView& fileName, bool lookUp = false);
    // One empty name as file index 0 (the main text) and its word.
    void ResetFileTable();
    // The index of a file name in the file table, added when absent.
    u32 GetFileIndex(const CFastStringIntView& name);
    // Takes ownership of the compilation's string table (the previous one is freed).
    void TakeStrings(CScriptStringTable* strings);
    void AddSetting(u32 declKey, const char* name, u32 nameLength, const CFastStringInt& description,
                    const SScriptSettingValue& value, u32 settingType);
    CScriptSetting* FindSetting(u32 declKey) const;
    void AddCommand(const char* name, u32 length, const CFastStringInt& description, const CScriptType& type);

    // An included text compiled into a unit of its own, or null (an empty unit
    // of that name is kept so that the name is known).
    CScriptUnit* LoadInclude(const CFastStringIntView& fileName, const char* text, u32 length, CScriptUnit* includer,
                             CScriptCompiler* compiler);
    CScriptUnit* FindUnit(const CFastStringIntView& fileName) const;

    CFastStringInt DebugName;
    CFastString SourceText;
    CFastBuffer<CScriptUnit*> Units;
    CFastBuffer<CScriptUnit*> ImplicitUnits;
    CScriptStringTable* Strings = nullptr;
    CFastBuffer<CScriptSetting*> Settings;
    CFastBuffer<ScriptCommand> Commands;
    CFastBuffer<CFastStringInt> FileNames;
    CFastBuffer<u32> FileWords; // per file: the greatest line a node was built at
    CScriptUserFunction* Main = nullptr;
    SScriptCompileParams Params;
    CFastBuffer<ScriptExtendedText> ExtendsList;
    s32 GlobalSharing = ScriptGlobals_PerProgram;

private:
    void CollectExtends(const ScriptSyntaxNode* root, CScriptCompiler* compiler,
                        CFastBuffer<const ScriptSyntaxNode*>* texts, CFastBuffer<class CScriptSyntaxNodePool*>* pools);
    void CompileMain(const CFastBuffer<const ScriptSyntaxNode*>& texts, CScriptCompiler* compiler);
};
