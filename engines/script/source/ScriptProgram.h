#pragma once
// CScriptProgram: one compiled script. It keeps a copy of its compile
// parameters, its debug name, the table of the files its text was made of
// (index 0 is the main text) and, after a successful compilation, the
// compilation's string table and, when asked, its source text.
//
// Owned by the script engine from CompileScript to ReleaseProgram.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "ScriptCompileParams.h"

class CScriptStringTable;

class CScriptProgram
{
public:
    CScriptProgram() = default;
    ~CScriptProgram();
    CScriptProgram(const CScriptProgram&) = delete;
    CScriptProgram& operator=(const CScriptProgram&) = delete;

    void SetParams(const SScriptCompileParams& params) { Params = params; }
    // With no "DebugName" constant in the script, its debug name is its file name.
    void SetDebugName(const CFastStringIntView& fileName) { DebugName.Set(fileName.Text, fileName.Length); }
    // One empty name as file index 0 (the main text) and its word.
    void ResetFileTable();
    // Takes ownership of the compilation's string table (the previous one is freed).
    void TakeStrings(CScriptStringTable* strings);
    // Empties what a compilation built; the parameters and the debug name stay.
    void Clear();
    // Destroys the program.
    void Release() { delete this; }

    SScriptCompileParams Params;
    CFastStringInt DebugName;
    CFastBuffer<CFastStringInt> FileNames;
    CFastBuffer<u32> FileWords;
    CScriptStringTable* Strings = nullptr;
    CFastString SourceText;
};
