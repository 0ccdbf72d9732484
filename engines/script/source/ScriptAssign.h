#pragma once
// The two statements that bind values to names: the declaration of a local
// variable (or of an attribute of an object, with a storage mode) and the
// assignment with "=" or the dynamic equivalence "<=>".

#include "ScriptNode.h"

class CScriptValue;

class CScriptDeclare : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;

    u32 NameId = 0;
    CScriptType Type;
    s32 AliasId = -1;
    CScriptExpression* Target = nullptr;
    u32 StorageMode = 0;
    u32 ReadOnly = 0;
    CScriptExpression* InitialValue = nullptr;
    u32 IsDynamic = 0;
    u32 RequireReachable = 0;

private:
    void DeclareAttribute(CScriptExecContext* context, const CScriptValue* object, const CScriptValue* value);
};

class CScriptAssign : public CScriptInstruction
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Execute(CScriptExecContext* context) override;

    CScriptLValue* Target = nullptr;
    CScriptExpression* Value = nullptr;
    u32 IsDynamic = 0;
    u32 RequireReachable = 0;
};

// The object on top of the value stack must still be reachable from the
// context object (hosts whose failure mask asks for it); false after the error.
bool ScriptAssign_CheckReachable(CScriptExecContext* context);
