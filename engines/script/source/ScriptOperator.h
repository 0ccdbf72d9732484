#pragma once
// The operator expressions: arithmetic and unary minus, comparisons, the
// Boolean operators, concatenation, cast, is and dump. Compile picks an
// operation code from the operand types; Evaluate computes in the result slot.

#include "FastBuffer.h"
#include "ScriptNode.h"

class CMwClassInfo;

// The longest text a concatenation makes, in UTF-16 units (32 MiB).
constexpr u32 ScriptText_MaxLength = 0x1000000;

class CScriptOpArithmetic : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;
    CScriptExpression* Left = nullptr;
    CScriptExpression* Right = nullptr; // null for unary minus
    u32 Operation = 0;
};

class CScriptOpComparison : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;
    CScriptExpression* Left = nullptr;
    CScriptExpression* Right = nullptr;
    u32 Operation = 0;
};

class CScriptOpBoolean : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;
    CScriptExpression* Left = nullptr;
    CScriptExpression* Right = nullptr;
    u32 Operation = 0; // 0 and, 1 or, 2 not
};

class CScriptOpCast : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;
    CScriptExpression* Operand = nullptr;
};

class CScriptOpIs : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;
    CScriptExpression* Operand = nullptr;
    const CMwClassInfo* TestedClass = nullptr;
};

class CScriptOpConcat : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;
    CFastBuffer<CScriptExpression*> Operands;
};

class CScriptOpDump : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;
    CScriptExpression* Operand = nullptr;
};
