#pragma once
// CScriptCall: every call of the language, resolved at compile time against,
// in order, the unit's own functions, the functions of included units, the
// methods of the object's class and its actions. Engine methods and actions
// are reached through a member path and only when visible to the script.

#include "FastBuffer.h"
#include "ScriptNode.h"

class CMwMemberInfo;
class CScriptValue;
class CScriptFunction;

enum EScriptCallKind : u32
{
    ScriptCall_Function = 0,
    ScriptCall_Included = 1,
    ScriptCall_Method = 2,
    ScriptCall_MethodWithResult = 3,
    ScriptCall_Action = 4,
    ScriptCall_Unresolved = 5,
};

class CScriptCall : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;

    u32 NameId = 0;
    CFastBuffer<CScriptExpression*> Arguments;
    u32 CallKind = ScriptCall_Unresolved;
    CScriptFunction* Function = nullptr;
    CScriptExpression* Object = nullptr;
    const CMwMemberInfo* Member = nullptr;
    s32 UnitIndex = -1;

private:
    void CallFunction(CScriptExecContext* context);
    void CallAction(CScriptExecContext* context);
    void CallMethod(CScriptExecContext* context);
    // The member path of the object (or the context object) and the member.
    bool TakeMemberPath(CScriptExecContext* context, CScriptValue** handle);
    void Failed(CScriptExecContext* context, const CFastStringInt& failure);
};
