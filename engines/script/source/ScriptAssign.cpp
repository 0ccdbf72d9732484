/*
 * Compiles and runs variable declarations and assignments. Both nodes build their operands and
 * check types and rights in Compile; Execute then puts the value on the context's stack, hands it
 * to the declaration or the target, and pops it. They share one run-time rule: under certain
 * compile settings an object stored with "=" must be reachable from the context object, which
 * ScriptAssign_CheckReachable tests on the top value. A stopped context makes Execute return at
 * once without popping.
 */
#include "ScriptAssign.h"

#include "MwClassInfo.h"
#include "MwNod.h"
#include "ScriptNodeHelpers.h"
#include "ScriptProgram.h"
#include "ScriptStringTable.h"
#include "ScriptSyntaxNode.h"
#include "ScriptVariable.h"

namespace {

// What a storage mode asks of a class, and the word that names the mode in errors.
struct SStorageMode
{
    // The bit that must be set in the class's attribute support mask.
    u32 SupportBit;
    const char* Word;
};

// Indexed by storage mode (0: none).
const SStorageMode StorageModes[] = {
    {0, ""},           {0x02, "persistent"}, {0x08, "network read"},
    {0x04, "network write"}, {0x10, "metadata"}, {0x20, "cloud stored"},
};
// Taken from the table, so a new row also widens the range that CScriptDeclare::Compile accepts.
constexpr u32 StorageModeCount = u32(sizeof(StorageModes) / sizeof(StorageModes[0]));

// Objects are left out, so a variable of class type cannot have a storage mode.
bool IsStorableScalar(u32 kind)
{
    switch (kind)
    {
        case ScriptType_Boolean:
        case ScriptType_Integer:
        case ScriptType_Real:
        case ScriptType_Text:
        case ScriptType_Vec2:
        case ScriptType_Vec3:
        case ScriptType_Int3:
        case ScriptType_Int2: return true;
        default: return false;
    }
}

// Follows nested arrays down to their scalars. An Integer array with Text keys passes, and so does
// an array of such arrays; an array of objects fails at its element. A Void key means an array
// without keys.
bool IsStorable(const CScriptType& type)
{
    if (type.Kind != ScriptType_Array)
        return IsStorableScalar(type.Kind);
    const CScriptType* element = type.GetElementType();
    const CScriptType* key = type.GetKeyType();
    return element && key && IsStorable(*element) && (key->Kind == ScriptType_Void || IsStorable(*key));
}

// The hosts that compile with these failure masks ask that stored objects stay
// reachable from the context object.
bool RequiresReachable(const SScriptCompileParams& params)
{
    return params.FailureMask == 0x4000 || params.FailureMask == 0x8000;
}

} // namespace

// Tests the object on top of the stack, which must hold at least one value. On false the script
// has been stopped or given an error, and the callers return without storing anything.
bool ScriptAssign_CheckReachable(CScriptExecContext* context)
{
    CScriptValue** top = &context->GetSlot(u32(context->ValueDepth) - 1).Value;
    if (!*top)
        return true;
    // The path is written into the value below, so it must not be shared with other holders.
    context->Pool.MakeUnique(top);
    if (!(*top)->Path)
        (*top)->Path = context->Pool.TakePath();
    if (context->RefreshObjectPath((*top)->Path))
        return true;
    // The refresh may already have stopped the script; a second error is not raised then.
    if (context->State != ScriptRun_Stopped)
        ScriptNode_Error(context, "This object can not be stored in a variable. Try to use \"<=>\" to create a "
                                  "dynamic equivalence instead.");
    return false;
}

// Children of the node: 0 the type, 1 the name, 2 the alias, 3 the object, 4 the initial value;
// only the name is expected in every declaration. The variable enters the scope as the last step,
// so its initial value cannot refer to it.
void CScriptDeclare::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    const ScriptSyntaxNode* nameNode = node->Child[1];
    NameId = nameNode ? nameNode->Word[0] : 0;
    const CFastStringView name = compiler->GetIdent(nameNode);
    CScriptUnit* unit = compiler->CurrentUnit();
    // Hiding a system name, a constant or a setting is allowed and gives only a warning.
    if (compiler->Scopes->IsContextMember(name.Text, name.Length))
        ScriptNode_ReportWarning(compiler, node, "Overriding %.*s, which is a system variable or function.",
                                 int(name.Length), name.Text);
    if (unit && unit->FindConstant(NameId))
        ScriptNode_ReportWarning(compiler, node, "Overriding %.*s, which is a #Const.", int(name.Length), name.Text);
    if (unit == compiler->MainProgram && compiler->MainProgram && compiler->MainProgram->FindSetting(NameId))
        ScriptNode_ReportWarning(compiler, node, "Overriding %.*s, which is a #Setting.", int(name.Length),
                                 name.Text);

    if (node->Child[0])
    {
        if (!compiler->TypeFromSyntax(node->Child[0], &Type))
            return;
        if (node->Child[4])
        {
            InitialValue = ScriptNode_BuildExpression(node->Child[4], node, compiler);
            if (!InitialValue || !Type.Accepts(InitialValue->GetType()))
                return compiler->ReportError("Initial value is incompatible with the type of the declaration.",
                                             node->Child[4]);
        }
    }
    else
    {
        if (!node->Child[4])
            return compiler->ReportError("Declaration must specify either a type or an initial value.", node);
        InitialValue = ScriptNode_BuildExpression(node->Child[4], node, compiler);
        // An initial value without a type cannot give one to the variable; compilation of this
        // node ends without a further error.
        if (!InitialValue || InitialValue->TypeIndex < 0)
            return;
        Type = InitialValue->GetType();
    }
    // Tested after both branches, so a type taken from the initial value is caught as well as a
    // written one.
    if (Type.Kind == ScriptType_MemberArray)
        return compiler->ReportError("You can not declare a variable by copying an API array (Instead you can loop "
                                     "over the array to copy elements one by one).",
                                     node);
    if (Type.Kind == ScriptType_Void)
        return compiler->ReportError("You can not declare a variable of type Void.", node);

    // Without an object, the storage mode is checked against the class of the context object.
    u32 classId = compiler->GetParams().ContextClassId;
    if (node->Child[3])
    {
        Target = ScriptNode_BuildExpression(node->Child[3], node, compiler);
        if (!Target || Target->GetKind() != ScriptType_Class)
            return compiler->ReportError("Declare requires an object", node->Child[3]);
        classId = Target->GetType().Operand1;
        if (!classId)
            return compiler->ReportError("Null object does not support attribute declaration.", node->Child[3]);
        if (!ScriptNode_AttributeSupport(classId))
            return compiler->ReportError("This object does not support attribute declaration.", node->Child[3]);
    }
    // A mode outside the table is treated as none, which keeps the lookup below within bounds.
    StorageMode = node->Word[0] < StorageModeCount ? node->Word[0] : 0;
    if (StorageMode)
    {
        const SStorageMode& mode = StorageModes[StorageMode];
        if (!CMwEngineManager_FindClassInfo(classId))
            return compiler->ReportError("You can not use special modes for this object.", node);
        if (!IsStorable(Type))
            return ScriptNode_ReportError(compiler, node, "Variables of this type are not allowed as %s.", mode.Word);
        // Mode 5, for example, is "cloud stored" and needs bit 0x20 in the class's mask.
        if (!(ScriptNode_AttributeSupport(classId) & mode.SupportBit))
            return ScriptNode_ReportError(compiler, node, "This object does not support %s variables.", mode.Word);
    }
    // Network read variables cannot be written by the script, and metadata only if the compile
    // parameters allow it.
    ReadOnly = StorageMode == 2 || (StorageMode == 4 && !compiler->GetParams().MetadataWritable);
    IsDynamic = node->Word[1];
    if (IsDynamic && InitialValue && Type.Kind != ScriptType_Class)
        return compiler->ReportError(
            "The declared value has to be directly affected. You must use \"=\" instead of \"<=>\"", node);
    if (node->Child[2] && !Target)
        return compiler->ReportError("You can not use an alias for local variables.", node->Child[2]);
    // The alias is the name the script uses from here on, while NameId stays the name of the
    // attribute on the object. With name id 12 and alias id 30, the scope gets 30. Without an
    // alias (-1) both are 12.
    AliasId = node->Child[2] ? s32(node->Child[2]->Word[0]) : -1;
    const u32 declared = AliasId >= 0 ? u32(AliasId) : NameId;
    if (compiler->Scopes->IsDeclaredInScope(declared))
    {
        const CFastStringView shown = compiler->GetIdent(declared);
        return ScriptNode_ReportError(compiler, node, "The variable %.*s has already been declared in the same bloc.",
                                      int(shown.Length), shown.Text);
    }
    RequireReachable = RequiresReachable(compiler->GetParams());
    // The scope is given a default value of the right kind; the local reference is released once
    // it has been declared.
    CScriptValue* value = nullptr;
    compiler->Scopes->Pool.SetDefault(&value, Type.Kind);
    compiler->Scopes->DeclareLocal(declared, value, Type, ReadOnly);
    compiler->Scopes->Pool.Release(&value);
}

void CScriptDeclare::DeleteTree()
{
    ScriptNode_DeleteTree(Target);
    ScriptNode_DeleteTree(InitialValue);
    delete this;
}

// Passes on both names: the id under which the script knows the variable, and the text of NameId
// for the attribute. Object is null for a persistent variable declared without one.
void CScriptDeclare::DeclareAttribute(CScriptExecContext* context, const CScriptValue* object,
                                      const CScriptValue* value)
{
    const CFastStringView text = Program && Program->UnitStrings ? Program->UnitStrings->GetIdent(NameId)
                                                                 : CFastStringView("");
    const u32 declared = AliasId >= 0 ? u32(AliasId) : NameId;
    context->DeclareAttribute(declared, text, object, StorageMode, ReadOnly, value, Type);
}

void CScriptDeclare::Execute(CScriptExecContext* context)
{
    if (InitialValue)
    {
        if (!context->Evaluate(InitialValue))
            return;
        // Only "=" is held to this; "<=>" is the way to keep an object that cannot be reached.
        if (!IsDynamic && RequireReachable && Type.Kind == ScriptType_Class && !ScriptAssign_CheckReachable(context))
            return;
    }
    else
    {
        CScriptValue* value = nullptr;
        context->Pool.SetDefault(&value, Type.Kind);
        context->PushValue(value);
        context->Pool.Release(&value);
    }
    if (Target)
    {
        if (!context->Evaluate(Target))
            return;
        // The object was evaluated after the value, so it is on top and the value is one below it.
        // Swapping the two evaluations would swap these operands.
        DeclareAttribute(context, context->TopValue(), ScriptNode_ValueBelowTop(context, 1));
        if (context->State == ScriptRun_Stopped)
            return;
        context->PopValue();
    }
    else if (StorageMode == 1)
    {
        DeclareAttribute(context, nullptr, context->TopValue());
        if (context->State == ScriptRun_Stopped)
            return;
    }
    else
        context->DeclareLocal(NameId, context->TopValue(), Type, 0);
    context->PopValue();
}

void CScriptAssign::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    // Noted before the operands are built. They are built even after earlier errors, so their own
    // errors are still reported, but the checks below are skipped.
    const u32 hadErrors = compiler->HasErrors();
    if (node->Child[2])
    {
        // A compound assignment: the operator applied to the target and the
        // right side, the target built a second time as the assignable node.
        ScriptSyntaxNode operation = *node->Child[2];
        // The operands are put into a local copy, so the syntax tree stays unchanged. "X += 2" is
        // built as "X = X + 2".
        operation.Child[0] = node->Child[0];
        operation.Child[1] = node->Child[1];
        Value = ScriptNode_BuildExpression(&operation, node, compiler);
    }
    else
        Value = ScriptNode_BuildExpression(node->Child[1], node, compiler);
    Target = ScriptNode_NewLValue(node->Child[0], compiler);
    IsDynamic = node->Word[0];
    RequireReachable = RequiresReachable(compiler->GetParams());
    if (hadErrors || compiler->HasErrors() || !Target || !Value)
        return;
    if (!Target->IsWritable())
        return compiler->ReportError("Trying to set a read-only value", node);
    if (!Target->GetType().Accepts(Value->GetType()))
        return compiler->ReportError("Trying to set a value with an incompatible type", node);
    if (IsDynamic)
    {
        // "<=>" binds a local variable to an object, so attributes and array elements are refused
        // as targets.
        if (!Target->IsLocalClassVariable())
            return compiler->ReportError("Dynamic equivalence only applies to a local class variable. Did you mean to "
                                         "use \"=\" instead ?",
                                         node);
        if (Target->GetKind() != ScriptType_Class)
            return compiler->ReportError(
                "Dynamic equivalence only applies to objects. Did you mean to use \"=\" instead ?", node);
    }
}

void CScriptAssign::DeleteTree()
{
    ScriptNode_DeleteTree(Target);
    ScriptNode_DeleteTree(Value);
    delete this;
}

// Evaluates the right side first and leaves it on the stack for Assign. The reachability test
// comes between the two, so an object that fails it is not stored.
void CScriptAssign::Execute(CScriptExecContext* context)
{
    if (!Target || !context->Evaluate(Value))
        return;
    if (!IsDynamic && RequireReachable && Target->IsLocalClassVariable() && Target->GetKind() == ScriptType_Class &&
        !ScriptAssign_CheckReachable(context))
        return;
    Target->Assign(context, 0);
    if (context->State == ScriptRun_Stopped)
        return;
    context->PopValue();
}
