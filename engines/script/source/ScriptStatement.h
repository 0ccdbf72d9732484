/*
 * Gives each simple statement its own CScriptInstruction subclass, split into two phases: Compile
 * receives the syntax node and the compiler, while Execute receives only the execution context.
 * Whatever a statement needs from its source at run time therefore has to sit in its fields, which
 * are raw pointers to child expressions or blocks and start null. The classes that hold such
 * pointers also override DeleteTree. None of them declares a destructor, so destroying a statement
 * does not by itself delete its children.
 */
#pragma once
// The simple statements: yield, sleep, wait and meanwhile (which suspend a
// script), assert, log, exec and launch, an expression used as a statement, a
// nested block, and the profiling statements. Statements keep no state
// between runs: wake times, the suspended state and kept values live in the
// execution context.

#include "ScriptNode.h"

// A forward declaration is enough because the statements below hold blocks by pointer only.
class CScriptBlock;

// Has no child pointers, so it needs no DeleteTree override, unlike the statements with operands.
class CScriptYield : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Execute(CScriptExecContext* context) override;
};

class CScriptSleep : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    CScriptExpression* Duration = nullptr;
};

class CScriptWait : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    CScriptExpression* Condition = nullptr;
    CScriptExpression* Timeout = nullptr;
};

// Holds children of two different types, an expression and a block, and both belong to the tree
// that DeleteTree has to cover.
class CScriptMeanwhile : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    CScriptExpression* Condition = nullptr;
    CScriptBlock* Body = nullptr;
};

class CScriptAssert : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    CScriptExpression* Condition = nullptr;
    CScriptExpression* Message = nullptr;
};

class CScriptLog : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    CScriptExpression* Expression = nullptr;
};

class CScriptExec : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    CScriptExpression* Command = nullptr;
    CScriptExpression* Argument = nullptr;
};

class CScriptExprStatement : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    CScriptExpression* Expression = nullptr;
};

class CScriptBlockStatement : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;
    CScriptBlock* Block = nullptr;
};

// Compile is empty because nothing is taken from the syntax node: the statement has no operands,
// and all its work happens in Execute. CScriptTuningEnd has the same shape.
class CScriptTuningStart : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode*, CScriptCompiler*) override {}
    void Execute(CScriptExecContext* context) override;
};

class CScriptTuningEnd : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode*, CScriptCompiler*) override {}
    void Execute(CScriptExecContext* context) override;
};
