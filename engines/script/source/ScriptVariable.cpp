/*
 * Compiles, evaluates and assigns the assignable expressions of a script: variables, members
 * reached by a dot or by bare name, and elements in square brackets. Compile resolves a name or an
 * operand type once and records the result type; Evaluate later leaves the value in the node's
 * result slot on the context's stack. Assign reads the new value a given depth below the top of
 * that stack and leaves it there for the caller. A part of a value is assigned by changing a copy
 * of the whole, pushing it and calling the parent's Assign with depth 0, until a variable or an
 * engine member takes it. Handles to shared values are passed around throughout, so a payload may
 * be written only after MakeUnique or SetDefault.
 */
#include "ScriptVariable.h"

#include "MwClassInfo.h"
#include "MwMemberInfo.h"
#include "MwParam.h"
#include "ScriptNodeHelpers.h"
#include "ScriptProgram.h"
#include "ScriptSetting.h"
#include "ScriptStoredValue.h"
#include "ScriptStringTable.h"
#include "ScriptSyntaxNode.h"

namespace {

// Index 0 doubles as the answer for no unit, the same fallback that Find uses at run time, so both
// sides look in the same scope.
u32 UnitIndexOf(const CScriptUnit* unit)
{
    return unit ? u32(unit->GetUnitIndex()) : 0u;
}

// Also true when both pointers are null, so a caller that uses MainProgram afterwards still has to
// test it or pass it to something that accepts null.
bool IsMainUnit(CScriptCompiler* compiler)
{
    return compiler->CurrentUnit() == compiler->MainProgram;
}

void AppendName(CFastStringInt* out, const CFastStringView& name)
{
    out->AppendAscii(name.Text, name.Length);
}

} // namespace

// The result tells only whether the setting exists. The type and the value are filled
// independently: Compile asks for the type alone by passing a null pool, and Evaluate asks for the
// value alone by passing a null type.
bool ScriptVariable_GetSettingValue(const CScriptProgram* program, u32 nameId, CScriptType* type, ValuePool* pool,
                                    CScriptValue** value)
{
    const CScriptSetting* setting = program ? program->FindSetting(nameId) : nullptr;
    if (!setting)
        return false;
    // Indexed by the setting's type number, so the order here must follow that numbering. A number
    // of 4 or more gives Void, and the function then returns true without touching the value.
    static const u32 kinds[] = {ScriptType_Boolean, ScriptType_Integer, ScriptType_Real, ScriptType_Text};
    const u32 kind = setting->Type < 4 ? kinds[setting->Type] : u32(ScriptType_Void);
    if (type)
        type->Init(kind);
    if (!pool || !value || setting->Type >= 4)
        return true;
    // This must come before the payload writes below: the handle may share its value with others,
    // and SetDefault leaves it with one of its own.
    pool->SetDefault(value, kind);
    switch (setting->Type)
    {
        case ScriptSetting_Bool: (*value)->Payload[0] = setting->Value.Boolean ? 1u : 0u; break;
        case ScriptSetting_Integer: (*value)->Payload[0] = u32(setting->Value.Integer); break;
        case ScriptSetting_Real: (*value)->SetReal(setting->Value.Real); break;
        // Only text arrives here, since larger type numbers have already returned.
        default: pool->SetText(value, setting->Value.Text.GetText(), setting->Value.Text.GetLength()); break;
    }
    return true;
}

// Looks in the same places and the same order as the variable's Compile: scopes, then constants of
// the unit, then settings. Keep the two in step, or a name could count as defined and still fail
// to compile. Settings are visible from the main unit only.
bool ScriptVariable_IsDefined(u32 nameId, CScriptCompiler* compiler)
{
    const CScriptUnit* unit = compiler->CurrentUnit();
    if (compiler->Scopes && compiler->Scopes->FindVariable(UnitIndexOf(unit), nameId))
        return true;
    if (unit && unit->FindConstant(nameId))
        return true;
    return IsMainUnit(compiler) && compiler->MainProgram && compiler->MainProgram->FindSetting(nameId);
}

// Descriptor means different things for different kinds; for an Enum it holds the labels. The test
// of Kind is what makes the cast valid.
const CMwMemberInfo* ScriptType_MemberArrayRecord(const CScriptType& arrayType)
{
    return arrayType.Kind == ScriptType_MemberArray ? static_cast<const CMwMemberInfo*>(arrayType.Descriptor)
                                                    : nullptr;
}

// Works out the static type of one element from the engine's member record. On false, out has not
// been touched.
bool ScriptType_MemberArrayElement(const CScriptType& arrayType, CScriptType* out)
{
    const CMwMemberInfo* member = ScriptType_MemberArrayRecord(arrayType);
    if (!member || !member->IsContainer())
        return false;
    const u32 item = member->Tail.Container.ItemType;
    // A container without an item class gives class id 0, which the member Compile below rejects
    // as the class Null.
    if (item == MwMemberType_Class)
    {
        *out = ScriptNode_ClassType(member->Tail.Container.ItemClass ? member->Tail.Container.ItemClass->ClassId : 0);
        return true;
    }
    if (item == MwMemberType_Enum)
    {
        // The labels become the type's descriptor, so an enum without them cannot be expressed as
        // a script type.
        if (!member->Tail.Container.ItemEnum || !member->Tail.Container.ItemEnum->Labels)
            return false;
        out->Init(ScriptType_Enum);
        out->Descriptor = member->Tail.Container.ItemEnum->Labels;
        return true;
    }
    const u32 kind = ScriptType_KindOfMemberCode(item);
    if (kind == ScriptType_Unset)
        return false;
    out->Init(kind);
    return true;
}

// Variables

void CScriptLValueVariable::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    // The search order decides which name hides which: a scope variable hides a constant, and a
    // constant hides a setting. Storage records where the name was found, so that Evaluate knows
    // where to read it.
    NameId = node ? node->Word[0] : 0;
    CScriptUnit* unit = compiler->CurrentUnit();
    if (const ScriptVariableRef variable = compiler->Scopes->FindVariable(UnitIndexOf(unit), NameId))
    {
        // The difference matters when the variable cannot be found at run time: a read-only one
        // then reads as its default, a declared one raises an error.
        Storage = variable.ReadOnly ? ScriptVariable_ReadOnly : ScriptVariable_Declared;
        SetType(compiler, *variable.Type);
        return;
    }
    if (const ScriptConstant* constant = unit ? unit->FindConstant(NameId) : nullptr)
    {
        Storage = ScriptVariable_Constant;
        SetType(compiler, constant->Value.Type);
        return;
    }
    CScriptType settingType;
    if (IsMainUnit(compiler) &&
        ScriptVariable_GetSettingValue(compiler->MainProgram, NameId, &settingType, nullptr, nullptr))
    {
        Storage = ScriptVariable_Setting;
        SetType(compiler, settingType);
        return;
    }
    // No type is set on this path. Member and index nodes built on this one see a negative
    // TypeIndex and stop without adding a message of their own.
    const CFastStringView name = compiler->GetIdent(NameId);
    CFastString message("Variable ");
    message.Append(name.Text, name.Length);
    message.Append(" has not been defined");
    compiler->ReportError(message.GetText(), message.GetLength(), node);
}

// The variable is looked up by unit and name at each use; no pointer to it is kept in the node
// between runs.
ScriptVariableRef CScriptLValueVariable::Find(CScriptExecContext* context) const
{
    return context->FindVariable(context->GlobalUnitKey(Program ? Program->GetUnitIndex() : 0), NameId);
}

// The name is left out of the message when the program or its string table is not there.
void CScriptLValueVariable::UndefinedError(CScriptExecContext* context) const
{
    CFastStringInt message;
    message.AppendAscii("Variable ");
    if (Program && Program->UnitStrings)
        AppendName(&message, Program->UnitStrings->GetIdent(NameId));
    message.AppendAscii(" has been undefined since its declaration");
    context->ErrorW(message.GetText(), message.GetLength());
}

void CScriptLValueVariable::Evaluate(CScriptExecContext* context)
{
    CScriptValue** slot = ScriptNode_Slot(context, ScriptNode_ResultIndex(context));
    // Constants and settings do not live in the run-time scopes, so they are dealt with before
    // Find.
    if (Storage == ScriptVariable_Constant)
    {
        if (const ScriptConstant* constant = Program ? Program->FindConstant(NameId) : nullptr)
            CScriptValue_FromStored(constant->Value, &context->Pool, slot);
        return;
    }
    if (Storage == ScriptVariable_Setting)
    {
        // Reads from the program of the context, not from the unit that holds this node. A setting
        // that is not found there reads as the default of the compiled type.
        if (!ScriptVariable_GetSettingValue(context->Program, NameId, nullptr, &context->Pool, slot))
            context->Pool.SetDefault(slot, GetKind());
        return;
    }
    const ScriptVariableRef variable = Find(context);
    // The slot takes a count of the variable's value rather than a copy; copy on write keeps later
    // changes apart. The test for a stopped script comes after the attribute read because that
    // read may itself have stopped it, and a second error must not follow.
    if (variable.Value)
        context->Pool.Assign(slot, *variable.Value);
    else if (variable.Attribute && context->ReadAttribute(*variable.Attribute, slot))
        return;
    else if (context->State == ScriptRun_Stopped)
        return;
    else if (Storage == ScriptVariable_ReadOnly)
        context->Pool.SetDefault(slot, GetKind());
    else
        UndefinedError(context);
}

// Stores the value found depth entries below the top and does not pop it. A depth of 0 is the top
// itself, which is how member and index nodes hand over a changed copy.
void CScriptLValueVariable::Assign(CScriptExecContext* context, u32 depth)
{
    const ScriptVariableRef variable = Find(context);
    // An attribute is written through the context instead of a value handle. If the write fails
    // because the script stopped, no further error is raised.
    if (variable.Attribute)
    {
        if (!context->WriteAttribute(*variable.Attribute, ScriptNode_ValueBelowTop(context, depth)) &&
            context->State != ScriptRun_Stopped)
            UndefinedError(context);
        return;
    }
    if (!variable || variable.ReadOnly)
        return UndefinedError(context);
    // Variable and stack now share one value. That holds only as long as whoever changes either of
    // them calls MakeUnique first.
    context->Pool.Assign(variable.Value, ScriptNode_ValueBelowTop(context, depth));
}

// Members

namespace {

// One row ties a vector kind and a component letter to the access code that the node stores.
struct SComponentName
{
    u32 Kind;
    char Name;
    u32 Access;
};

// The letters are upper case and compared exactly, so .x is refused. The two-component kinds have
// no Z row, which makes .Z on a Vec2 a compile error.
const SComponentName ComponentNames[] = {
    {ScriptType_Int2, 'X', ScriptMember_Int2X}, {ScriptType_Int2, 'Y', ScriptMember_Int2Y},
    {ScriptType_Vec2, 'X', ScriptMember_Vec2X}, {ScriptType_Vec2, 'Y', ScriptMember_Vec2Y},
    {ScriptType_Vec3, 'X', ScriptMember_Vec3X}, {ScriptType_Vec3, 'Y', ScriptMember_Vec3Y},
    {ScriptType_Vec3, 'Z', ScriptMember_Vec3Z}, {ScriptType_Int3, 'X', ScriptMember_Int3X},
    {ScriptType_Int3, 'Y', ScriptMember_Int3Y}, {ScriptType_Int3, 'Z', ScriptMember_Int3Z},
};

bool IsVectorKind(u32 kind)
{
    return kind == ScriptType_Int2 || kind == ScriptType_Vec2 || kind == ScriptType_Vec3 || kind == ScriptType_Int3;
}

} // namespace

void CScriptLValueMember::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    // Two forms arrive here. A dot node has the object in Child[0] and the name in Child[1]; any
    // other node is itself a bare name, taken as a member of the context object's class.
    const ScriptSyntaxNode* nameNode = node && node->Kind == ScriptSyntax_Member ? node->Child[1] : node;
    const CFastStringView name = compiler->GetIdent(nameNode);
    u32 classId = 0;
    if (!node || node->Kind != ScriptSyntax_Member)
    {
        classId = compiler->GetParams().ContextClassId;
        if (!classId)
            return ScriptNode_ReportError(compiler, node, "Unknown variable %.*s.", int(name.Length), name.Text);
    }
    else
    {
        Object = ScriptNode_BuildExpression(node->Child[0], node, compiler);
        // The object has no usable type, so there is nothing to look the name up in; compilation
        // of this node ends quietly.
        if (!Object || Object->TypeIndex < 0)
            return;
        const CScriptType& objectType = Object->GetType();
        if (objectType.Kind == ScriptType_Class)
        {
            classId = objectType.Operand1;
            if (!classId)
                return compiler->ReportError("The class Null has no members.", node->Child[0]);
        }
        else if (IsVectorKind(objectType.Kind))
        {
            for (const SComponentName& component : ComponentNames)
                if (component.Kind == objectType.Kind && name.Length == 1 && name.Text[0] == component.Name)
                    Access = component.Access;
            // Access still being ScriptMember_Engine means that no row matched, which includes
            // names longer than one letter.
            if (Access == ScriptMember_Engine)
                return compiler->ReportError("Vectors only have .X .Y and .Z members", node->Child[0]);
            // Relies on the order of the access codes: Int2 first, the Vec kinds between, Int3
            // last. For example, Vec3Z lies above Int2Y and below Int3X, so it is Real, while
            // Int3X itself is Integer. A new code has to be placed with this in mind.
            const bool integer = Access <= ScriptMember_Int2Y || Access >= ScriptMember_Int3X;
            SetType(compiler, ScriptNode_Kind(integer ? ScriptType_Integer : ScriptType_Real));
            return;
        }
        else
            return compiler->ReportError("The dot operator '.' must be applied to a class or a vector", node->Child[0]);
    }
    const CFastString memberName(name.Text, name.Length);
    const CMwMemberInfo* member =
        CMwClassInfo_FindMemberByNameInherited(CMwEngineManager_FindClassInfo(classId), memberName.GetText());
    // A member that exists but is not visible under the current parameters gets the same message
    // as one that does not exist.
    if (!member || !ScriptNode_IsVisible(member, compiler->GetParams()))
        return ScriptNode_ReportError(compiler, nameNode, "The member or variable %.*s does not exist.",
                                      int(name.Length), name.Text);
    Member = member;
    // Deprecation is only a warning; the member still gets its type and can be used.
    if (const char* note = ScriptNode_DeprecationNote(classId, member))
        ScriptNode_ReportWarning(compiler, nameNode, "Use of member %.*s is deprecated: %s", int(name.Length),
                                 name.Text, note);
    CScriptType type;
    if (!type.FromMember(member))
        return ScriptNode_ReportError(compiler, nameNode, "The parameter %.*s cannot be handled by scripts.",
                                      int(name.Length), name.Text);
    SetType(compiler, type);
}

// The child goes first, then the node deletes itself, so the caller must not use its pointer
// afterwards.
void CScriptLValueMember::DeleteTree()
{
    ScriptNode_DeleteTree(Object);
    delete this;
}

// A component is as writable as the vector it belongs to, because assigning it writes the whole
// vector back. An engine member answers for itself, whatever its object is.
u32 CScriptLValueMember::IsWritable() const
{
    if (Access != ScriptMember_Engine)
        return Object ? Object->IsWritable() : 0;
    return ScriptNode_CanWrite(Member) ? 1 : 0;
}

// The Y components share the default case. ScriptMember_Engine would land there too, so callers
// test Access first.
u32 CScriptLValueMember::ComponentWord() const
{
    switch (Access)
    {
        case ScriptMember_Int2X:
        case ScriptMember_Vec2X:
        case ScriptMember_Vec3X:
        case ScriptMember_Int3X: return 0;
        case ScriptMember_Vec3Z:
        case ScriptMember_Int3Z: return 2;
        default: return 1;
    }
}

// Builds in handle the path of Member, starting from the object on top of the stack, or from the
// context object for a bare name. The caller passes a null handle: on success it owns one count
// and must release it, on failure there is nothing to release. The object stays on the stack
// either way.
bool CScriptLValueMember::TakeMemberPath(CScriptExecContext* context, CScriptValue** handle)
{
    if (Object)
    {
        CScriptValue* object = context->TopValue();
        // Word 0 of a Class value is its Null flag, so any non-zero value there means there is no
        // object to go through.
        if (!object || object->Payload[0] != 0)
        {
            ScriptNode_Error(context, "Can not acces to member of Null value.");
            return false;
        }
        context->Pool.Assign(handle, object);
    }
    else
    {
        // Clearing the Null flag while the path is empty turns the default into a reference to the
        // context object, the starting point for a bare name.
        context->Pool.SetDefault(handle, ScriptType_Class);
        (*handle)->Payload[0] = 0;
    }
    if (context->MemberPath(handle, Member))
        return true;
    context->Pool.Release(handle);
    return false;
}

void CScriptLValueMember::Evaluate(CScriptExecContext* context)
{
    // Taken before the object is evaluated, because that puts another value on the stack and the
    // index has to be the one for this node's own result.
    const u32 result = ScriptNode_ResultIndex(context);
    if (Object && !context->Evaluate(Object))
        return;
    if (Access != ScriptMember_Engine)
    {
        // The word is read before the pop, since the stack's handle is what keeps the vector
        // alive. The bits move unchanged, so the same code serves Integer and Real components.
        const u32 word = context->TopValue() ? context->TopValue()->Payload[ComponentWord()] : 0;
        CScriptValue** slot = ScriptNode_Slot(context, result);
        context->Pool.SetDefault(slot, GetKind());
        (*slot)->Payload[0] = word;
        context->PopValue();
        return;
    }
    if (!Member)
        return ScriptNode_Error(context, "Invalid expression");
    CScriptValue* path = nullptr;
    if (!TakeMemberPath(context, &path))
        return;
    CScriptValue** slot = ScriptNode_Slot(context, result);
    // Objects and engine arrays are not read here: their script value is the path itself, and the
    // engine is consulted when something further is done with it. The other members are read at
    // once into the slot.
    const bool byReference = Member->Type == MwMemberType_Class ||
                             (Member->Handler && (Member->Handler->IsFastArray() || Member->Handler->IsFastBuffer()));
    if (byReference)
        context->Pool.Assign(slot, path);
    else
    {
        context->Pool.SetDefault(slot, GetKind());
        context->ReadMember(slot, Member->Type, path->Path);
    }
    context->Pool.Release(&path);
    // Nothing is popped once the script has stopped.
    if (Object && context->State != ScriptRun_Stopped)
        context->PopValue();
}

void CScriptLValueMember::Assign(CScriptExecContext* context, u32 depth)
{
    // Keeps a count of its own, because evaluating the object moves the top of the stack and depth
    // would then point at another entry.
    CScriptValue* value = nullptr;
    context->Pool.Assign(&value, ScriptNode_ValueBelowTop(context, depth));
    if (Object && !context->Evaluate(Object))
        return context->Pool.Release(&value);
    if (Access != ScriptMember_Engine)
    {
        CScriptLValue* target = dynamic_cast<CScriptLValue*>(Object);
        CScriptValue* vector = nullptr;
        context->Pool.Assign(&vector, context->TopValue());
        // The vector is still shared with the stack, and possibly with the variable it came from.
        // Without a copy the write below would show up in all of them.
        context->Pool.MakeUnique(&vector);
        // Setting .Y of the Vec3 (1, 2, 3) to 5 writes word 1 and gives (1, 5, 3). The other
        // components survive because the whole vector was read first.
        vector->Payload[ComponentWord()] = value ? value->Payload[0] : 0;
        // The parent's Assign finds its value on the stack, so the changed copy is pushed and
        // passed as depth 0. The two pops below take off this copy and then the vector that was
        // evaluated.
        context->PushValue(vector);
        context->Pool.Release(&vector);
        if (target)
            target->Assign(context, 0);
        context->PopValue();
        context->PopValue();
        return context->Pool.Release(&value);
    }
    CScriptValue* path = nullptr;
    if (Member && TakeMemberPath(context, &path))
    {
        // The object can go now: path holds its own count and already contains the full member
        // path.
        if (Object)
            context->PopValue();
        context->WriteMember(value, Member->Type, path->Path, Member);
        context->Pool.Release(&path);
    }
    context->Pool.Release(&value);
}

// Indexing

void CScriptLValueIndex::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    // Both operands are compiled before either is checked, so errors in the index are reported
    // even when the container is faulty.
    Container = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    Index = ScriptNode_BuildExpression(node->Child[1], node, compiler);
    if (!Container || !Index || Container->TypeIndex < 0)
        return;
    const CScriptType containerType = Container->GetType();
    const CScriptType& indexType = Index->GetType();
    const ScriptSyntaxNode* at = node->Child[1] ? node->Child[1] : node;
    switch (containerType.Kind)
    {
        case ScriptType_Array:
        {
            const CScriptType* key = containerType.GetKeyType();
            const CScriptType* element = containerType.GetElementType();
            // An array with a key type accepts whatever that key type accepts. One without is a
            // list and takes an Integer; a list of Class elements also takes a Class or an Ident,
            // so a list of Integer indexed by an Ident is an error.
            if (key && key->Kind != ScriptType_Void)
            {
                if (!key->Accepts(indexType))
                    compiler->ReportError("The index between square brackets '[]' is not valid", at);
            }
            else
            {
                const bool classes = element && element->Kind == ScriptType_Class;
                const u32 k = indexType.Kind;
                if (!(k == ScriptType_Integer || (classes && (k == ScriptType_Class || k == ScriptType_Ident))))
                    compiler->ReportError("The index between square brackets '[]' is not valid : Lists require "
                                          "Integer or Idents or Class",
                                          at);
            }
            // The element type is set even after a bad index, so that the enclosing expression can
            // still be checked.
            if (element)
                SetType(compiler, *element);
            break;
        }
        case ScriptType_MemberArray:
        {
            const u32 k = indexType.Kind;
            if (k != ScriptType_Integer && k != ScriptType_Class && k != ScriptType_Ident)
                compiler->ReportError("The index between square brackets '[]' is not valid : ParamArrays require "
                                      "Integer or Ident or Class",
                                      at);
            CScriptType element;
            // Without an element type the node stays untyped, and the writable and local-class
            // fields below are not filled in.
            if (!ScriptType_MemberArrayElement(containerType, &element))
                return compiler->ReportError("Can not access this kind of parameter array.", node);
            SetType(compiler, element);
            break;
        }
        // Int2 is absent and falls to the default case, in agreement with VectorSize.
        case ScriptType_Vec2:
        case ScriptType_Vec3:
        case ScriptType_Int3:
            if (indexType.Kind != ScriptType_Integer)
                compiler->ReportError("The index between square brackets '[]' is not valid : Vectors require Integer",
                                      at);
            SetType(compiler, ScriptNode_Kind(containerType.Kind == ScriptType_Int3 ? ScriptType_Integer
                                                                                     : ScriptType_Real));
            break;
        default:
            return compiler->ReportError("Square brackets '[]' must apply to an array or a vector",
                                         node->Child[0] ? node->Child[0] : node);
    }
    // Read only after the container has compiled with a type that can be indexed.
    ContainerWritable = Container->IsWritable();
    ContainerLocalClass = Container->IsLocalClassVariable();
}

void CScriptLValueIndex::DeleteTree()
{
    ScriptNode_DeleteTree(Container);
    ScriptNode_DeleteTree(Index);
    delete this;
}

// The index value does not know its own kind, so the static type of the index expression is needed
// to print it.
void CScriptLValueIndex::OutOfBounds(CScriptExecContext* context, const CScriptValue* index) const
{
    CFastStringInt message;
    message.AppendAscii("Out of bounds access at [");
    context->AppendValueText(index, Index->GetType(), &message, false);
    message.AppendAscii("]");
    context->ErrorW(message.GetText(), message.GetLength());
}

// Zero means not a vector; Evaluate and Assign use it to choose their branch as well as to check
// the range.
static u32 VectorSize(u32 kind)
{
    return kind == ScriptType_Vec2 ? 2 : (kind == ScriptType_Vec3 || kind == ScriptType_Int3) ? 3 : 0;
}

void CScriptLValueIndex::Evaluate(CScriptExecContext* context)
{
    const u32 result = ScriptNode_ResultIndex(context);
    if (!context->Evaluate(Container) || !context->Evaluate(Index))
        return;
    const CScriptType& containerType = Container->GetType();
    // Evaluation order fixes the layout: the index is on top and the container one below. Both
    // pointers are borrowed from the stack and must not be used after the pops.
    CScriptValue* container = ScriptNode_ValueBelowTop(context, 1);
    CScriptValue* index = context->TopValue();
    if (!container)
        return ScriptNode_Error(context, "Invalid expression");
    if (const u32 size = VectorSize(containerType.Kind))
    {
        // A null index becomes -1 and fails the range test. For a Vec2, 0 and 1 pass and 2 is out
        // of bounds. The sign is tested before the cast to unsigned.
        const s32 i = index ? index->GetInteger() : -1;
        if (i < 0 || u32(i) >= size)
            return OutOfBounds(context, index);
        CScriptValue** slot = ScriptNode_Slot(context, result);
        context->Pool.SetDefault(slot, GetKind());
        (*slot)->Payload[0] = container->Payload[i];
    }
    else if (containerType.Kind == ScriptType_MemberArray)
    {
        CScriptValue* path = nullptr;
        // Starts from the container's path and extends it by the index; the container's own handle
        // on the stack is left in place.
        context->Pool.Assign(&path, container);
        if (!context->IndexPath(&path, index, Index->GetType()))
            return context->Pool.Release(&path);
        CScriptValue** slot = ScriptNode_Slot(context, result);
        // An object element is returned as its path, while elements of other kinds are read from
        // the engine now.
        if (GetKind() == ScriptType_Class)
            context->Pool.Assign(slot, path);
        else
        {
            const CMwMemberInfo* member = ScriptType_MemberArrayRecord(containerType);
            context->Pool.SetDefault(slot, GetKind());
            context->ReadMember(slot, member ? member->Tail.Container.ItemType : 0, path->Path);
        }
        context->Pool.Release(&path);
        if (context->State == ScriptRun_Stopped)
            return;
    }
    else
    {
        // Lists and keyed arrays both go through FindKey, which gives a position among the
        // entries, or a negative number when there is no match.
        const s32 position = context->FindKey(container, containerType, index, Index->GetType());
        if (position < 0)
            return OutOfBounds(context, index);
        // The slot shares the element's value. It must take its count before the pops, which could
        // drop the last handle to the array.
        context->Pool.Assign(ScriptNode_Slot(context, result), container->Array->Items[position].Value);
    }
    context->PopValue();
    context->PopValue();
}

void CScriptLValueIndex::Assign(CScriptExecContext* context, u32 depth)
{
    // Held separately for the same reason as in the member's Assign: two operands are about to be
    // pushed above it.
    CScriptValue* value = nullptr;
    context->Pool.Assign(&value, ScriptNode_ValueBelowTop(context, depth));
    CScriptLValue* target = dynamic_cast<CScriptLValue*>(Container);
    if (!context->Evaluate(Container) || !context->Evaluate(Index))
        return context->Pool.Release(&value);
    const CScriptType& containerType = Container->GetType();
    CScriptValue* index = context->TopValue();
    CScriptValue* copy = nullptr;
    // Despite its name this is still the container's shared value; it becomes a copy only at
    // MakeUnique.
    context->Pool.Assign(&copy, ScriptNode_ValueBelowTop(context, 1));
    if (!copy)
    {
        ScriptNode_Error(context, "Invalid expression");
        return context->Pool.Release(&value);
    }
    if (const u32 size = VectorSize(containerType.Kind))
    {
        const s32 i = index ? index->GetInteger() : -1;
        if (i < 0 || u32(i) >= size)
        {
            OutOfBounds(context, index);
            context->PopValue();
            context->PopValue();
        }
        else
        {
            context->Pool.MakeUnique(&copy);
            copy->Payload[i] = value ? value->Payload[0] : 0;
            // The stack now holds container, index and changed vector, hence three pops after the
            // parent has stored it.
            context->PushValue(copy);
            if (target)
                target->Assign(context, 0);
            context->PopValue();
            context->PopValue();
            context->PopValue();
        }
    }
    else if (containerType.Kind == ScriptType_MemberArray)
    {
        // An engine array is changed through its path directly, so the parent's Assign is not
        // called and no copy is pushed.
        const CMwMemberInfo* member = ScriptType_MemberArrayRecord(containerType);
        if (context->IndexPath(&copy, index, Index->GetType()))
            context->WriteMember(value, member ? member->Tail.Container.ItemType : 0, copy->Path, nullptr);
        if (context->State != ScriptRun_Stopped)
        {
            context->PopValue();
            context->PopValue();
        }
    }
    else
    {
        const s32 position = context->FindKey(copy, containerType, index, Index->GetType());
        const CScriptType* key = containerType.GetKeyType();
        const bool keyed = key && key->Kind != ScriptType_Void;
        // Assigning to a missing key adds an entry, but a list never grows by assignment.
        if (position < 0 && !keyed)
            ScriptNode_Error(context, "Out of bounds access. To add a value to a list, use the \"add\" keyword.");
        else
        {
            // The position was found before this copy and is used after it, so MakeUnique has to
            // keep the entries in their order.
            context->Pool.MakeUnique(&copy);
            if (position < 0)
                context->Pool.ArrayAppendKeyed(&copy, index, value);
            else
                context->Pool.Assign(&copy->Array->Items[position].Value, value);
            // For a[2].X = 5, the member node changes a copy of the element and calls this method;
            // here a and 2 are evaluated, entry 2 of a copied array receives the element, and the
            // variable's Assign then stores that array in a.
            context->PushValue(copy);
            if (target)
                target->Assign(context, 0);
            context->PopValue();
            context->PopValue();
            context->PopValue();
        }
    }
    // The stack and the variable hold their own counts by now, so these releases give up only the
    // local ones.
    context->Pool.Release(&copy);
    context->Pool.Release(&value);
}
