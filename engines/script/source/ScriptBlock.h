#pragma once
// CScriptBlock: a statement block. It opens a local scope (holding its
// parameters, for function bodies and loops with a loop variable), expands
// label insertions, and builds one instruction per statement. Running it
// continues at the statement a suspended run stopped at.

#include "FastBuffer.h"
#include "ScriptNode.h"
#include "ScriptType.h"

class CScriptValue;

// Label insertions and nested blocks are expanded into one statement list,
// this many pending lists at most: deeper label chains are refused.
constexpr u32 ScriptBlock_MaxPendingLists = 4096;

class CScriptBlock : public CScriptNode
{
public:
    ~CScriptBlock() override = default;

    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Run(CScriptExecContext* context, CScriptValue* const* arguments, u32 count) const;

    CFastBuffer<CScriptInstruction*> Instructions;
    CFastBuffer<u32> ParamIds;
    CFastBuffer<CScriptType> ParamTypes;
};

CScriptBlock* CScriptBlock_FromSyntax(const ScriptSyntaxNode* statements, CScriptCompiler* compiler);
CScriptBlock* CScriptBlock_FromSyntaxWithParams(const ScriptSyntaxNode* statements, CScriptCompiler* compiler,
                                                const u32* paramIds, u32 count, const CScriptType* paramTypes);
