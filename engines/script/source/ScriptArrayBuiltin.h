#pragma once
// The built-ins written after an array with a dot (.count, .add, .remove and
// the others) and the cloud built-ins of objects. Built-ins that change a
// script array change a copy and store it back through the receiver's Assign;
// on an engine member array they go through the member's own operations.

#include "ScriptNode.h"

class CScriptValue;

enum EScriptArrayBuiltin : u32
{
    ScriptArray_Count = 66,
    ScriptArray_Add = 67,
    ScriptArray_Remove = 68,
    ScriptArray_RemoveKey = 69,
    ScriptArray_Exists = 70,
    ScriptArray_ExistsKey = 71,
    ScriptArray_Sort = 72,
    ScriptArray_SortKey = 73,
    ScriptArray_KeyOf = 74,
    ScriptArray_Clear = 75,
    ScriptArray_ContainsOnly = 76,
    ScriptArray_ContainsOneOf = 77,
    ScriptArray_CloudIsReady = 78,
    ScriptArray_CloudRequestSave = 79,
};

// One node class serves every built-in: the built-in is its syntax kind.
class CScriptArrayBuiltin : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;

    u32 Builtin = ScriptArray_Count;
    CScriptExpression* Receiver = nullptr;
    CScriptExpression* Argument = nullptr;

private:
    void CompileChecks(const ScriptSyntaxNode* node, CScriptCompiler* compiler);
    // Stores the changed copy back through the receiver; the slots above the
    // result are the receiver's and the argument's.
    void StoreBack(CScriptExecContext* context, CScriptValue* copy);
    void EvaluateScriptArray(CScriptExecContext* context, u32 result);
    void EvaluateMemberArray(CScriptExecContext* context, u32 result);
    void EvaluateCloud(CScriptExecContext* context, u32 result);
};
