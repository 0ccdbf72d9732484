#pragma once
// The assignable expressions: a variable named by an identifier, a member
// reached with the dot (a member of an engine object, or a vector component)
// and an element reached with square brackets (of a script array, of an engine
// member array, or a vector component by number).
//
// Engine members are always reached through a member path from the context
// object; a component or an array element is written by assigning the whole
// changed container back through its own Assign.

#include "ScriptExecContext.h"
#include "ScriptNode.h"

class CMwMemberInfo;
class CScriptProgram;

enum EScriptVariableStorage : u32
{
    ScriptVariable_Constant = 0,
    ScriptVariable_Setting = 1,
    ScriptVariable_Declared = 2,
    ScriptVariable_ReadOnly = 3,
};

class CScriptLValueVariable : public CScriptLValue
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Evaluate(CScriptExecContext* context) override;
    void Assign(CScriptExecContext* context, u32 depth) override;
    u32 IsWritable() const override { return Storage == ScriptVariable_Declared; }
    u32 IsLocalClassVariable() const override { return 1; }

    u32 NameId = 0;
    u32 Storage = ScriptVariable_Declared;

private:
    ScriptVariableRef Find(CScriptExecContext* context) const;
    void UndefinedError(CScriptExecContext* context) const;
};

// Accesses of CScriptLValueMember: 0 an engine member, else a vector component.
enum EScriptMemberAccess : u32
{
    ScriptMember_Engine = 0,
    ScriptMember_Int2X = 1,
    ScriptMember_Int2Y = 2,
    ScriptMember_Vec2X = 3,
    ScriptMember_Vec2Y = 4,
    ScriptMember_Vec3X = 5,
    ScriptMember_Vec3Y = 6,
    ScriptMember_Vec3Z = 7,
    ScriptMember_Int3X = 8,
    ScriptMember_Int3Y = 9,
    ScriptMember_Int3Z = 10,
};

class CScriptLValueMember : public CScriptLValue
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;
    void Assign(CScriptExecContext* context, u32 depth) override;
    u32 IsWritable() const override;
    u32 IsLocalClassVariable() const override { return 0; }

    u32 Access = ScriptMember_Engine;
    CScriptExpression* Object = nullptr;
    const CMwMemberInfo* Member = nullptr;

private:
    u32 ComponentWord() const;
    // The object's path extended by the member, in *handle; false after an error.
    bool TakeMemberPath(CScriptExecContext* context, CScriptValue** handle);
};

class CScriptLValueIndex : public CScriptLValue
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;
    void Assign(CScriptExecContext* context, u32 depth) override;
    u32 IsWritable() const override { return ContainerWritable; }
    u32 IsLocalClassVariable() const override { return ContainerLocalClass; }

    CScriptExpression* Container = nullptr;
    CScriptExpression* Index = nullptr;
    u32 ContainerWritable = 0;
    u32 ContainerLocalClass = 0;

private:
    void OutOfBounds(CScriptExecContext* context, const CScriptValue* index) const;
};

// The element type of an engine member array type; false when scripts cannot
// handle its items.
bool ScriptType_MemberArrayElement(const CScriptType& arrayType, CScriptType* out);
// The member record of an engine member array type.
const CMwMemberInfo* ScriptType_MemberArrayRecord(const CScriptType& arrayType);
// Whether an identifier names a variable, a constant or a setting where the
// compiler stands (otherwise it names a member of the context object).
bool ScriptVariable_IsDefined(u32 nameId, CScriptCompiler* compiler);
// Reads a #Setting's current value; false when the program has none of that key.
bool ScriptVariable_GetSettingValue(const CScriptProgram* program, u32 nameId, CScriptType* type,
                                    ValuePool* pool, CScriptValue** value);
