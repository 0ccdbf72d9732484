#pragma once
// Callables and global declarations. CScriptFunction is the abstract callable,
// an expression whose static type is its return type; CScriptUserFunction is
// a function written in the script; CScriptGlobalDecl declares one global
// variable of its unit.

#include "FastBuffer.h"
#include "ScriptNode.h"
#include "ScriptType.h"

class CScriptBlock;

class CScriptFunction : public CScriptExpression
{
public:
    // 0 when every given type is accepted at its place, 1 when one is not, 2
    // when the counts differ.
    u32 MatchSignature(const CScriptType* types, u32 count) const;
    // 3 when the name differs, else MatchSignature.
    u32 Match(u32 nameId, const CScriptType* types, u32 count) const;

    u32 NameId = 0;
    CFastBuffer<CScriptType> ParamTypes;
    CScriptUnit* OwnerProgram = nullptr;
};

class CScriptUserFunction : public CScriptFunction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;
    // The main program's body: a block without parameters.
    void CompileMain(const ScriptSyntaxNode* main, CScriptCompiler* compiler);

    CScriptBlock* Body = nullptr; // null when the definition was refused
    bool IsMain = false;
};

class CScriptGlobalDecl : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Execute(CScriptExecContext* context) override;
    void ExecuteForUnit(CScriptExecContext* context, u32 unitKey);

    u32 NameId = 0;
    CScriptType Type;
};

// The name a function goes by in call-stack lines.
const char* ScriptFunction_GetName(const CScriptFunction* function);
