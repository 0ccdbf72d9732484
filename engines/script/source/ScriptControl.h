/*
 * Declares one class per control-flow statement, with the child expressions and blocks it owns.
 * Compile fills the fields from the syntax, Execute reads them without changing them, and
 * DeleteTree frees the children together with the node. One tree can therefore be run repeatedly,
 * as what differs between runs stays in the context.
 */
#pragma once
// The control-flow statements. Each keeps its progress in the resume position
// of the running scope (the branch taken, the iteration index), so that a run
// suspended inside one of its blocks goes on there when resumed.

#include "FastBuffer.h"
#include "ScriptNode.h"

class CScriptBlock;

class CScriptIf : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    CScriptExpression* Condition = nullptr;
    CScriptBlock* Then = nullptr;
    // Null when the statement has no else.
    CScriptBlock* Else = nullptr;
};

class CScriptWhile : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    CScriptExpression* Condition = nullptr;
    CScriptBlock* Body = nullptr;
};

enum EScriptLoopKind : u32
{
    ScriptLoop_Range = 0,
    ScriptLoop_Array = 1,
    ScriptLoop_MemberArray = 2,
};

class CScriptFor : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    // Decides how items are counted and fetched. Begin and End serve a range, Array the other two
    // kinds.
    u32 LoopKind = ScriptLoop_Range;
    CScriptExpression* Begin = nullptr;
    CScriptExpression* End = nullptr;
    CScriptExpression* Array = nullptr;
    CScriptBlock* Body = nullptr;
    u32 ValueId = 0;
    // -1 when the loop has no key variable.
    s32 KeyId = -1;

private:
    // With recount set, a writable array is evaluated again for its present count, to compare with
    // the count taken on entry.
    u64 Count(CScriptExecContext* context, u32 base, bool recount);
};

struct ScriptSwitchCase
{
    CScriptExpression* Value;
    CScriptBlock* Block;
};

class CScriptSwitch : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    CScriptExpression* Expression = nullptr;
    CFastBuffer<ScriptSwitchCase> Cases;
    CScriptBlock* Default = nullptr;
};

struct ScriptSwitchTypeCase
{
    // 0 for a case without a class; such a case is not chosen.
    u32 ClassId;
    CScriptBlock* Block;
};

class CScriptSwitchType : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    CScriptExpression* Expression = nullptr;
    // Identifier of the variable through which the blocks see the object, or -1 without one.
    s32 AliasId = -1;
    CFastBuffer<ScriptSwitchTypeCase> Cases;
    CScriptBlock* Default = nullptr;

private:
    CScriptBlock* BuildBlock(const ScriptSyntaxNode* statements, const CScriptType& aliasType,
                             CScriptCompiler* compiler) const;
};

class CScriptReturn : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    CScriptExpression* Expression = nullptr;
};

// Has no children to free, so unlike the statements above it does not override DeleteTree.
class CScriptBreak : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Execute(CScriptExecContext* context) override;
};

class CScriptContinue : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Execute(CScriptExecContext* context) override;
};
