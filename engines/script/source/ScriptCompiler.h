#pragma once
// CScriptCompiler: the state of one compilation, handed to every node's
// Compile. The main text has one; every included text gets one more, which
// shares the main one's include-text cache and hands its messages over.
// Symbols live in an execution context (Scopes) that the compiler owns as its
// symbol table.
//
// No check throws: each failing check reports an error or a warning with the
// position of its syntax node, and only the error flag fails the compilation.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "ScriptCompileParams.h"
#include "ScriptType.h"

class CScriptEngine;
class CScriptExecContext;
class CScriptFunction;
class CScriptProgram;
class CScriptStoredValue;
class CScriptStringTable;
class CScriptSyntaxNodePool;
class CScriptUnit;
struct SMwClassEnum;
struct ScriptSyntaxNode;

struct ScriptIncludeTextSlot
{
    CFastString Path;
    CFastString Text;
    u32 FileIndex = 0;
    s32 Link = -1; // next free slot, -1 at the end of the free list, -2 in use
};

// Texts of included and extended files, looked up once per path.
class ScriptIncludeTextCache
{
public:
    // The slot whose path is path, or null.
    ScriptIncludeTextSlot* Find(const CFastStringView& path);
    ScriptIncludeTextSlot* Take();
    void GiveBack(ScriptIncludeTextSlot* slot);
    u32 GetUsedCount() const { return Used; }

    CFastBuffer<ScriptIncludeTextSlot> Slots;
    s32 FreeHead = -1;
    u32 Used = 0;

private:
    void Resize(u32 count);
};

struct ScriptLabel
{
    u32 LabelId;
    const ScriptSyntaxNode* Statements;
};

class CScriptCompiler : public IScriptTypeReport
{
public:
    CScriptCompiler();
    ~CScriptCompiler() override;
    CScriptCompiler(const CScriptCompiler&) = delete;
    CScriptCompiler& operator=(const CScriptCompiler&) = delete;

    // Diagnostics. Without a node the message has no file and line 0, column 0.
    void ReportError(const char* text, u32 length, const ScriptSyntaxNode* node);
    void ReportError(const char* text, const ScriptSyntaxNode* node);
    void ReportWarning(const char* text, u32 length, const ScriptSyntaxNode* node);
    void ReportWarning(const char* text, const ScriptSyntaxNode* node);
    void AddMessage(const CFastStringIntView& fileName, s32 line, s32 column, const char* text, s32 kind);
    void CopyMessage(const ScriptCompilerMessage& message);
    u32 HasErrors() const { return HasError; }
    void ReportTypeError(const ScriptSyntaxNode* node, const char* message) override { ReportError(message, node); }

    void SetRequiredContext(u32 classId)
    {
        HasRequiredContextFlag = 1;
        RequiredContextClassId = classId;
    }
    u32 HasRequiredContext() const { return HasRequiredContextFlag; }
    void SetContextVersion(s32 version) { ContextVersion = version; }
    bool HasContextVersion() const { return ContextVersion != -1; }

    CScriptUnit* CurrentUnit() const;
    const SScriptCompileParams& GetParams() const;
    // The identifier text of a syntax identifier node.
    CFastStringView GetIdent(const ScriptSyntaxNode* node) const;
    CFastStringView GetIdent(u32 entry) const;
    // The text of a syntax text node as UTF-8.
    void GetTextUtf8(const ScriptSyntaxNode* node, CFastString* out) const;
    CFastStringIntView GetText(const ScriptSyntaxNode* node) const;

    bool GetIncludeText(const CFastStringView& path, const CFastString** outText, u32* outFileIndex);
    void AddLabel(u32 labelId, const ScriptSyntaxNode* statements);
    void FindLabelContents(u32 labelId, bool lastOnly, CFastBuffer<const ScriptSyntaxNode*>* out) const;
    s32 FindEnumValue(const ScriptSyntaxNode* node, const SMwClassEnum** outEnum);
    void EvalConstant(const ScriptSyntaxNode* node, CScriptStoredValue* out);
    // A type written in the text (reported when unknown); false then.
    bool TypeFromSyntax(const ScriptSyntaxNode* node, CScriptType* out);

    // The directive handler: one directive, filtered by the compile mode.
    void CompileDirective(const ScriptSyntaxNode* directive);

    CScriptProgram* MainProgram = nullptr;
    CScriptStringTable* Strings = nullptr;
    CScriptSyntaxNodePool* SyntaxPool = nullptr;
    CScriptUnit* IncludedUnit = nullptr;
    CScriptEngine* Engine = nullptr;
    CScriptExecContext* Scopes = nullptr;
    CScriptFunction* CurrentFunction = nullptr;
    s32 ValueReturned = 0;
    s32 LoopDepth = 0;
    ScriptIncludeTextCache* IncludeTexts = nullptr;
    u32 HasError = 0;
    ScriptCompilerMessages Messages;
    u32 HasRequiredContextFlag = 0;
    u32 RequiredContextClassId = 0;
    s32 ContextVersion = -1;
    CFastBuffer<ScriptLabel> Labels;
    // How deep this compiler's text is included (0 for the main text).
    u32 IncludeDepth = 0;

private:
    void EvalArray(const ScriptSyntaxNode* node, CScriptStoredValue* out);
    void AddNodeMessage(const char* text, u32 length, const ScriptSyntaxNode* node, s32 kind);
};

// One handler per directive (ScriptDirectives.cpp).
bool ScriptDirective_CheckConstName(const ScriptSyntaxNode* node, CScriptCompiler* compiler, u32 nameId);
bool ScriptDirective_CheckSettingName(const ScriptSyntaxNode* node, CScriptCompiler* compiler, u32 nameId);
void ScriptDirective_RequireContext(const ScriptSyntaxNode* node, CScriptCompiler* compiler);
void ScriptDirective_Setting(const ScriptSyntaxNode* node, CScriptCompiler* compiler);
void ScriptDirective_Command(const ScriptSyntaxNode* node, CScriptCompiler* compiler);
void ScriptDirective_Const(const ScriptSyntaxNode* node, CScriptCompiler* compiler);
void ScriptDirective_Include(const ScriptSyntaxNode* node, CScriptCompiler* compiler);
void ScriptDirective_Section(const ScriptSyntaxNode* node, CScriptCompiler* compiler);
