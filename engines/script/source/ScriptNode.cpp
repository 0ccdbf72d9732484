/*
 * Turns syntax nodes into the node objects that the interpreter walks. A factory picks a class
 * from the syntax node's kind, Build allocates it, and Init records its position and unit before
 * calling its Compile. A node without a class gives null, not an exception, and expression types
 * are kept as indices into the type table of the node's unit. The kind tests partly rely on
 * ranges, so the order of the ScriptSyntax values matters here.
 */
#include "ScriptNode.h"

#include "ScriptCompiler.h"
#include "ScriptExecContext.h"
#include "ScriptLiteral.h"
#include "ScriptProgram.h"
#include "ScriptArrayBuiltin.h"
#include "ScriptAssign.h"
#include "ScriptCall.h"
#include "ScriptControl.h"
#include "ScriptOperator.h"
#include "ScriptStatement.h"
#include "ScriptVariable.h"
#include "ScriptSyntaxNode.h"

#include <cstring>

// A function-local static is built on first use, so the reference is valid even when asked for
// during the start-up of other statics.
const CScriptType& ScriptType_GetUnset()
{
    static const CScriptType unset;
    return unset;
}

// Without a compiler the node keeps its default position, has no unit and is not compiled. Line
// statistics go to the main program, while Program is the unit being compiled at that moment.
void CScriptNode::Init(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    CScriptProgram* main = compiler ? compiler->MainProgram : nullptr;
    if (node && main)
    {
        // The greatest line a node was built at, per file.
        while (main->FileWords.Count < main->FileNames.Count)
            main->FileWords.Add(0);
        if (node->FileIndex < main->FileWords.Count && node->Line > main->FileWords.Items[node->FileIndex])
            main->FileWords.Items[node->FileIndex] = node->Line;
        Line = node->Line;
        Column = u16(node->Column);
        FileIndex = u16(node->FileIndex);
    }
    // Set before Compile runs, because GetType answers the unset type for as long as Program is
    // null.
    Program = compiler ? compiler->CurrentUnit() : nullptr;
    if (compiler)
        Compile(node, compiler);
}

// The index has a meaning just in the unit that gave it. GetType looks it up in Program, so call
// this while the unit stored by Init is still the current one.
void CScriptExpression::SetType(CScriptCompiler* compiler, const CScriptType& type)
{
    CScriptUnit* unit = compiler ? compiler->CurrentUnit() : nullptr;
    TypeIndex = unit ? unit->FindOrAddType(type) : -1;
}

const CScriptType& CScriptExpression::GetType() const
{
    // Covers a node set up without a compiler as well as one whose Compile set no type, so that
    // callers can read Kind without a test.
    if (!Program || TypeIndex < 0)
        return ScriptType_GetUnset();
    return Program->GetType(TypeIndex);
}

void ScriptNode_DeleteTree(CScriptNode* node)
{
    if (node)
        node->DeleteTree();
}

namespace {

// Init is called after construction because it calls the virtual Compile, and a base constructor
// would not reach T's override. The node is returned even if Compile reported errors.
template <class T>
T* Build(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    T* built = new T();
    built->Init(node, compiler);
    return built;
}

// Works through the order of the enum: a type kind placed outside TypeVoid to TypeIdent would no
// longer be built as a type expression.
bool IsTypeKind(u32 kind)
{
    return kind >= ScriptSyntax_TypeVoid && kind <= ScriptSyntax_TypeIdent;
}

// The operators, calls, array built-ins and dump.
bool IsOperationKind(u32 kind)
{
    // The range takes in whatever lies between Or and NotEqual in the enum, except 62, which is
    // excluded by number. Renumbering the enum means checking that number again.
    return (kind >= ScriptSyntax_Or && kind <= ScriptSyntax_NotEqual && kind != 62) || kind == ScriptSyntax_Call ||
           kind == ScriptSyntax_Dump;
}

// Says which expressions may stand alone as a statement. Namespace constants and type names are
// missing here although ScriptNode_NewExpression builds them, so as statements they give null.
bool IsExpressionKind(u32 kind)
{
    switch (kind)
    {
        case ScriptSyntax_EnumLiteral:
        case ScriptSyntax_Ident:
        case ScriptSyntax_Integer:
        case ScriptSyntax_Real:
        case ScriptSyntax_True:
        case ScriptSyntax_False:
        case ScriptSyntax_Vector2:
        case ScriptSyntax_Vector3:
        case ScriptSyntax_Null:
        case ScriptSyntax_This:
        case ScriptSyntax_Text:
        case ScriptSyntax_Array:
        case ScriptSyntax_NullId:
        case ScriptSyntax_Member:
        case ScriptSyntax_Index:
            return true;
        default:
            return IsOperationKind(kind);
    }
}

} // namespace

CScriptInstruction* ScriptNode_NewInstruction(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    if (!node)
        return nullptr;
    switch (node->Kind)
    {
        case ScriptSyntax_List: return Build<CScriptBlockStatement>(node, compiler);
        case ScriptSyntax_Exec: return Build<CScriptExec>(node, compiler);
        case ScriptSyntax_Sleep: return Build<CScriptSleep>(node, compiler);
        case ScriptSyntax_Wait: return Build<CScriptWait>(node, compiler);
        case ScriptSyntax_Yield: return Build<CScriptYield>(node, compiler);
        case ScriptSyntax_Meanwhile: return Build<CScriptMeanwhile>(node, compiler);
        case ScriptSyntax_Log: return Build<CScriptLog>(node, compiler);
        case ScriptSyntax_Assert: return Build<CScriptAssert>(node, compiler);
        case ScriptSyntax_TuningStart: return Build<CScriptTuningStart>(node, compiler);
        case ScriptSyntax_TuningEnd: return Build<CScriptTuningEnd>(node, compiler);
        case ScriptSyntax_If: return Build<CScriptIf>(node, compiler);
        case ScriptSyntax_For: return Build<CScriptFor>(node, compiler);
        case ScriptSyntax_While: return Build<CScriptWhile>(node, compiler);
        case ScriptSyntax_Break: return Build<CScriptBreak>(node, compiler);
        case ScriptSyntax_Continue: return Build<CScriptContinue>(node, compiler);
        case ScriptSyntax_Return: return Build<CScriptReturn>(node, compiler);
        case ScriptSyntax_Switch: return Build<CScriptSwitch>(node, compiler);
        case ScriptSyntax_Declare: return Build<CScriptDeclare>(node, compiler);
        case ScriptSyntax_Assign: return Build<CScriptAssign>(node, compiler);
        case ScriptSyntax_SwitchType: return Build<CScriptSwitchType>(node, compiler);
        default:
            // The wrapper is built from this same syntax node and not from a child of it, so
            // statement and expression share one position.
            if (IsExpressionKind(node->Kind))
                return Build<CScriptExprStatement>(node, compiler);
            return nullptr; // namespace constants, type names, anything else
    }
}

// A null node gives null without a message; ScriptNode_BuildExpression is the variant that reports
// it.
CScriptExpression* ScriptNode_NewExpression(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    if (!node)
        return nullptr;
    switch (node->Kind)
    {
        case ScriptSyntax_Ident:
        case ScriptSyntax_Member:
        case ScriptSyntax_Index:
            // Reading and assigning use the same node classes for names, members and indices. With
            // these three kinds the error at the end of ScriptNode_NewLValue is not reached.
            return ScriptNode_NewLValue(node, compiler);
        case ScriptSyntax_EnumLiteral: return Build<CScriptLiteralEnum>(node, compiler);
        case ScriptSyntax_Integer: return Build<CScriptLiteralInteger>(node, compiler);
        case ScriptSyntax_Real: return Build<CScriptLiteralReal>(node, compiler);
        case ScriptSyntax_True:
        case ScriptSyntax_False:
            return Build<CScriptLiteralBoolean>(node, compiler);
        case ScriptSyntax_Text: return Build<CScriptLiteralText>(node, compiler);
        case ScriptSyntax_NullId: return Build<CScriptLiteralNullId>(node, compiler);
        case ScriptSyntax_Vector2: return Build<CScriptLiteralVec2>(node, compiler);
        case ScriptSyntax_Vector3: return Build<CScriptLiteralVec3>(node, compiler);
        case ScriptSyntax_LibConstant: return Build<CScriptNamespaceConstant>(node, compiler);
        case ScriptSyntax_Null: return Build<CScriptLiteralNull>(node, compiler);
        case ScriptSyntax_This: return Build<CScriptLiteralThis>(node, compiler);
        case ScriptSyntax_Array: return Build<CScriptLiteralArray>(node, compiler);
        case ScriptSyntax_Negate:
        case ScriptSyntax_Add:
        case ScriptSyntax_Sub:
        case ScriptSyntax_Mul:
        case ScriptSyntax_Div:
        case ScriptSyntax_Mod:
            return Build<CScriptOpArithmetic>(node, compiler);
        case ScriptSyntax_Lower:
        case ScriptSyntax_LowerEqual:
        case ScriptSyntax_Equal:
        case ScriptSyntax_Greater:
        case ScriptSyntax_GreaterEqual:
        case ScriptSyntax_NotEqual:
            return Build<CScriptOpComparison>(node, compiler);
        case ScriptSyntax_Or:
        case ScriptSyntax_And:
        case ScriptSyntax_Not:
            return Build<CScriptOpBoolean>(node, compiler);
        case ScriptSyntax_Cast: return Build<CScriptOpCast>(node, compiler);
        case ScriptSyntax_Is: return Build<CScriptOpIs>(node, compiler);
        case ScriptSyntax_Concat: return Build<CScriptOpConcat>(node, compiler);
        case ScriptSyntax_Dump: return Build<CScriptOpDump>(node, compiler);
        case ScriptSyntax_Call: return Build<CScriptCall>(node, compiler);
        default:
            // Tested after the cases above, by enum range again: a new array built-in has to lie
            // between DotCount and DotCloudRequestSave to be found.
            if (node->Kind >= ScriptSyntax_DotCount && node->Kind <= ScriptSyntax_DotCloudRequestSave)
                return Build<CScriptArrayBuiltin>(node, compiler);
            if (IsTypeKind(node->Kind))
                return Build<CScriptTypeExpression>(node, compiler);
            return nullptr;
    }
}

// Needs a compiler, unlike Init, both for looking up names and for the error. A null node is
// reported like one of the wrong kind.
CScriptLValue* ScriptNode_NewLValue(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    if (node && node->Kind == ScriptSyntax_Ident)
    {
        // The lookup sees the variables known at this point of the compilation. A defined variable
        // hides a member of the same name, and an unknown name is taken as a member, whose own
        // Compile has to judge it.
        if (ScriptVariable_IsDefined(node->Word[0], compiler))
            return Build<CScriptLValueVariable>(node, compiler);
        return Build<CScriptLValueMember>(node, compiler);
    }
    if (node && node->Kind == ScriptSyntax_Member)
        return Build<CScriptLValueMember>(node, compiler);
    if (node && node->Kind == ScriptSyntax_Index)
        return Build<CScriptLValueIndex>(node, compiler);
    compiler->ReportError("Assigned expression has to be an LValue.", node);
    return nullptr;
}

CScriptExpression* ScriptNode_BuildExpression(const ScriptSyntaxNode* node, const ScriptSyntaxNode* parent,
                                              CScriptCompiler* compiler)
{
    CScriptExpression* expression = ScriptNode_NewExpression(node, compiler);
    if (!expression)
        compiler->ReportError("Invalid expression", node ? node : parent);
    return expression;
}
