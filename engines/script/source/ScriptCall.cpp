/*
 * Resolves a call by name and argument types when compiling, and carries it out when the script
 * runs. Compile looks first at the functions of the current unit, then at those of included units,
 * then at the methods of the object's or context's class and last at its actions, and stores the
 * outcome in CallKind. Evaluate branches on CallKind alone. Engine methods get the addresses of
 * temporary records as arguments, and their out-values are copied back from these records after
 * the call. Arguments are evaluated from last to first, so that the first one ends on top of the
 * value stack.
 */
#include "ScriptCall.h"

#include "MwClassInfo.h"
#include "MwId.h"
#include "MwMemberInfo.h"
#include "MwParamPath.h"
#include "ScriptFunction.h"
#include "ScriptNodeHelpers.h"
#include "ScriptProgram.h"
#include "ScriptStringTable.h"
#include "ScriptSyntaxNode.h"

#include <vector>

namespace {

// One argument of an engine method: the storage the method reads its in-value
// from and writes its out-value to.
struct ScriptCallArgument
{
    // Holds plain values and enum numbers; it stays zero for a null argument and for a result.
    u32 Payload[12] = {};
    CMwId Id;
    CMwNod* Nod = nullptr;
    CFastString Text;
    CFastStringInt WideText;
    CFastBuffer<u32> Words;
    CFastBuffer<CFastStringInt> Texts;
    CFastBuffer<CMwId> Ids;
};

// The argument tags of a method invocation (CMwParamPath::PushArgument): the
// kind of storage each argument's address points to.
enum EScriptArgumentTag : u32
{
    ArgumentTag_Bool = 0x10000001,
    ArgumentTag_Nod = 0x10000002,
    ArgumentTag_NaturalArgument = 0x10000003, // an argument of kind MwProcArg_Natural
    ArgumentTag_Vec2 = 0x10000005,
    ArgumentTag_Vec3 = 0x10000006,
    ArgumentTag_Int2 = 0x10000007,
    ArgumentTag_Int3 = 0x10000008,
    ArgumentTag_Nat3 = 0x10000009,
    ArgumentTag_Integer = 0x1000000A,
    ArgumentTag_Natural = 0x1000000B,
    ArgumentTag_Real = 0x1000000C,
    ArgumentTag_String = 0x1000000D,
    ArgumentTag_StringInt = 0x1000000E,
    ArgumentTag_MwId = 0x1000000F,
    ArgumentTag_IntegerArray = 0x10000019,
    ArgumentTag_NaturalArray = 0x1000001A,
    ArgumentTag_StringIntArray = 0x1000001D,
    ArgumentTag_MwIdArray = 0x1000001E,
};

// Ties a parameter's type code to the script element kind it accepts and to the tag passed with
// its storage. Natural and Integer arrays both take script Integers but carry different tags.
struct SArrayCode
{
    u32 Code;
    u32 ElementKind;
    u32 Tag;
};

// The array parameters scripts can pass: Integer words, texts and identifiers.
const SArrayCode ArrayCodes[] = {
    {MwMemberType_FastBufferOf(MwMemberType_Integer), ScriptType_Integer, ArgumentTag_IntegerArray},
    {MwMemberType_FastBufferOf(MwMemberType_Natural), ScriptType_Integer, ArgumentTag_NaturalArray},
    {MwMemberType_FastBufferOf(MwMemberType_MwId), ScriptType_Ident, ArgumentTag_MwIdArray},
    {MwMemberType_FastBufferOf(MwMemberType_StringInt), ScriptType_Text, ArgumentTag_StringIntArray},
};

// Null means that the code is not an array scripts can pass; the callers then go on to the plain
// codes.
const SArrayCode* FindArrayCode(u32 code)
{
    for (const SArrayCode& entry : ArrayCodes)
        if (entry.Code == code)
            return &entry;
    return nullptr;
}

struct SArgumentCode
{
    u32 Code;
    u32 Tag;
    u32 Words;
};

// The plain parameter codes scripts can pass, with their argument tags.
const SArgumentCode ArgumentCodes[] = {
    {MwMemberType_Bool, ArgumentTag_Bool, 1},
    {MwMemberType_Integer, ArgumentTag_Integer, 1},
    {MwMemberType_Natural, ArgumentTag_Natural, 1},
    {MwMemberType_Real, ArgumentTag_Real, 1},
    {MwMemberType_Vec2, ArgumentTag_Vec2, 2},
    {MwMemberType_Vec3, ArgumentTag_Vec3, 3},
    {MwMemberType_Int2, ArgumentTag_Int2, 2},
    {MwMemberType_Int3, ArgumentTag_Int3, 3},
    {MwMemberType_Nat3, ArgumentTag_Nat3, 3},
    {MwMemberType_MwId, ArgumentTag_MwId, 0},
    {MwMemberType_String, ArgumentTag_String, 0},
    {MwMemberType_StringInt, ArgumentTag_StringInt, 0},
};

const SArgumentCode* FindArgumentCode(u32 code)
{
    for (const SArgumentCode& entry : ArgumentCodes)
        if (entry.Code == code)
            return &entry;
    return nullptr;
}

// A method parameter's script type. Parameters of other value codes (the
// array codes 3 and 27 among them, which take no script data) have no row in
// the argument tables: such methods are no candidates.
bool ParameterType(const SMwProcArg& arg, CScriptType* out)
{
    if (arg.ArgKind == MwProcArg_Nod)
    {
        *out = ScriptNode_ClassType(arg.ArgClass ? arg.ArgClass->ClassId : 0);
        // A parameter without a class is given class id 0.
        return true;
    }
    if (arg.ArgKind == MwProcArg_Natural)
    {
        // Without labels there is no descriptor to build the enum type from, so the method cannot
        // be called.
        if (!arg.ArgEnum || !arg.ArgEnum->Labels)
            return false;
        out->Init(ScriptType_Enum);
        out->Descriptor = arg.ArgEnum->Labels;
        return true;
    }
    if (const SArrayCode* array = FindArrayCode(arg.Type))
    {
        out->Init(ScriptType_Array);
        out->GetElementType()->Init(array->ElementKind);
        // A Void key type marks an array without keys of its own.
        out->GetKeyType()->Init(ScriptType_Void);
        return true;
    }
    if (!FindArgumentCode(arg.Type))
        return false;
    out->Init(ScriptType_KindOfMemberCode(arg.Type));
    return true;
}

// Bit 2 of a parameter's flags marks it as written by the method. A method without flags has no
// out-parameters.
bool IsOut(const CMwMemberInfo* method, u32 i)
{
    return method->Tail.Proc.ArgFlags && (method->Tail.Proc.ArgFlags[i] & 2) != 0;
}

// A first parameter whose two low flag bits are exactly 2 is the result and is not passed by the
// script. With 3 the test fails, and the caller must supply an argument for it.
bool HasResultParameter(const CMwMemberInfo* method)
{
    const SMwMemberTailProc& proc = method->Tail.Proc;
    return proc.ArgCount > 0 && proc.ArgFlags && (proc.ArgFlags[0] & 3) == 2;
}

// 0 fits, 1 fits with a result parameter, 2 a non-writable out-argument, 3
// the arguments do not fit.
u32 ScoreMethod(const CMwMemberInfo* method, const CFastBuffer<CScriptExpression*>& arguments)
{
    const SMwMemberTailProc& proc = method->Tail.Proc;
    const u32 first = HasResultParameter(method) ? 1 : 0;
    // With a result parameter, a method of 3 parameters fits a call with 2 arguments.
    if (proc.ArgCount != arguments.Count + first)
        return 3;
    CScriptType type;
    // Every parameter must have a script type, the result included; the second loop relies on this
    // and does not test ParameterType again.
    for (u32 p = 0; p < proc.ArgCount; p++)
        if (!ParameterType(proc.Args[p], &type))
            return 3;
    u32 score = first;
    for (u32 i = 0; i < arguments.Count; i++)
    {
        const CScriptExpression* argument = arguments.Items[i];
        ParameterType(proc.Args[i + first], &type);
        if (!argument || !type.Accepts(argument->GetType()))
            return 3;
        // The loop goes on after this, because a later argument of the wrong type must still turn
        // the score into 3.
        if (IsOut(method, i + first) && !argument->IsWritable())
            score = 2;
    }
    return score;
}

// Gives the pair of length and text that "%.*s" expects.
const char* NameText(CScriptCompiler* compiler, u32 nameId, int* length)
{
    const CFastStringView name = compiler->GetIdent(nameId);
    *length = int(name.Length);
    return name.Text;
}

} // namespace

// Builds the arguments and the object, gathers the candidates from each source and only then picks
// one, so that the error can tell an unknown name from wrong arguments. On an error CallKind is
// not set here.
void CScriptCall::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    NameId = node->Child[1] ? node->Child[1]->Word[0] : 0;
    // The type of a call that returns nothing or cannot be resolved; a match below replaces it.
    SetType(compiler, ScriptNode_Kind(ScriptType_Void));
    CFastBuffer<CScriptType> types;
    for (const ScriptSyntaxNode* link = node->Child[2]; link; link = link->Child[0])
    {
        CScriptExpression* argument = ScriptNode_BuildExpression(link->Child[1], node, compiler);
        Arguments.Add(argument);
        // The unset type keeps the type list in step with Arguments when an argument failed to
        // build.
        types.Add(argument ? argument->GetType() : ScriptType_GetUnset());
    }
    int nameLength = 0;
    const char* name = NameText(compiler, NameId, &nameLength);
    const bool isNamespace = node->Word[0] == 1;
    u32 classId = 0;
    // A call through a namespace looks only in included units: class id 0 switches off the member
    // search below.
    if (isNamespace)
        classId = 0;
    else if (node->Child[0])
    {
        Object = ScriptNode_BuildExpression(node->Child[0], node, compiler);
        if (!Object || Object->GetKind() != ScriptType_Class)
            return ScriptNode_ReportError(compiler, node, "%.*s is not a valid method call.", nameLength, name);
        // For a class type, Operand1 carries the class id.
        classId = Object->GetType().Operand1;
    }
    else
        classId = compiler->GetParams().ContextClassId;

    CScriptUnit* unit = compiler->CurrentUnit();
    bool nameExists = false;
    CScriptFunction* function = nullptr;
    // Only a bare name can be a function of the unit itself; a call on an object or through a
    // namespace skips this.
    if (!isNamespace && !node->Child[0] && unit)
        function = unit->FindFunction(NameId, types.Items, types.Count, &nameExists);
    CScriptFunction* included = nullptr;
    s32 includedUnit = -1;
    if (!function && unit && !Object)
    {
        // Id -1 selects the units included without a namespace name, which is where bare names are
        // searched.
        const s32 namespaceId = isNamespace && node->Child[0] ? s32(node->Child[0]->Word[0]) : -1;
        if (isNamespace && !unit->FindNamespace(namespaceId))
        {
            const CFastStringView space = compiler->GetIdent(node->Child[0]);
            return ScriptNode_ReportError(compiler, node, "Namespace %.*s was not found ", int(space.Length),
                                          space.Text);
        }
        for (const ScriptNamespace& entry : unit->Namespaces)
        {
            // The first unit with a matching function wins; once it is found, the others are
            // passed over.
            if (entry.NamespaceId != namespaceId || !entry.Unit || included)
                continue;
            bool exists = false;
            included = entry.Unit->FindFunction(NameId, types.Items, types.Count, &exists);
            // Remembers that the name exists with other parameters, for the choice of error at the
            // end.
            nameExists = nameExists || exists;
            if (included)
                includedUnit = entry.Unit->GetUnitIndex();
        }
    }

    const CMwClassInfo* info = classId ? CMwEngineManager_FindClassInfo(classId) : nullptr;
    const CMwMemberInfo* best = nullptr;
    // One above the worst score, so that even a method whose arguments do not fit is recorded and
    // can be reported as such.
    u32 bestScore = 4;
    const CMwMemberInfo* action = nullptr;
    bool actionWithArguments = false;
    if (info)
    {
        // The name is a view with a length, while the class lookups take plain text without one.
        const CFastString text(name, u32(nameLength));
        CFastBuffer<const CMwMemberInfo*> methods;
        CMwClassInfo_CollectMethodsByName(info, text.GetText(), &methods);
        for (const CMwMemberInfo* method : methods)
        {
            if (!ScriptNode_IsVisible(method, compiler->GetParams()))
                continue;
            const u32 score = ScoreMethod(method, Arguments);
            // A strict comparison: of two methods with equal scores, the one collected first is
            // kept.
            if (score < bestScore)
            {
                bestScore = score;
                best = method;
            }
        }
        // Actions are considered only when no method fits. One called with arguments is not used,
        // but is remembered for its own error message.
        if (bestScore > 1)
        {
            const CMwMemberInfo* member = CMwClassInfo_FindMemberByNameInherited(info, text.GetText());
            if (member && member->Type == MwMemberType_Action && ScriptNode_IsVisible(member, compiler->GetParams()))
            {
                if (Arguments.Count == 0)
                    action = member;
                else
                    actionWithArguments = true;
            }
        }
    }

    const CMwMemberInfo* candidate = best && bestScore < 4 ? best : action;
    if (const char* note = candidate ? ScriptNode_DeprecationNote(classId, candidate) : nullptr)
        ScriptNode_ReportWarning(compiler, node, "Function %.*s is deprecated: %s", nameLength, name, note);

    if (function)
    {
        CallKind = ScriptCall_Function;
        Function = function;
        SetType(compiler, function->GetType());
    }
    else if (included)
    {
        CallKind = ScriptCall_Included;
        Function = included;
        UnitIndex = includedUnit;
        SetType(compiler, included->GetType());
    }
    else if (best && bestScore <= 1)
    {
        // Score 0 is a method without a value and score 1 one with a result parameter, whose type
        // becomes the type of the call.
        CallKind = bestScore == 0 ? ScriptCall_Method : ScriptCall_MethodWithResult;
        Member = best;
        if (bestScore == 1)
        {
            CScriptType result;
            ParameterType(best->Tail.Proc.Args[0], &result);
            SetType(compiler, result);
        }
    }
    else if (action)
    {
        CallKind = ScriptCall_Action;
        Member = action;
    }
    else if (nameExists || (best && bestScore == 3))
        ScriptNode_ReportError(compiler, node, "Incorrect arguments to call the function %.*s", nameLength, name);
    else if (actionWithArguments)
        ScriptNode_ReportError(compiler, node, "The function %.*s takes no arguments", nameLength, name);
    else if (best && bestScore == 2)
        ScriptNode_ReportError(compiler, node,
                               "Some out-arguments used when calling the function %.*s are not writable",
                               nameLength, name);
    else
        ScriptNode_ReportError(compiler, node, "Function %.*s not found", nameLength, name);
}

// Function and Member are left alone, as only the argument and object expressions belong to this
// node's tree.
void CScriptCall::DeleteTree()
{
    for (CScriptExpression* argument : Arguments)
        ScriptNode_DeleteTree(argument);
    Arguments.Free();
    ScriptNode_DeleteTree(Object);
    delete this;
}

void CScriptCall::Evaluate(CScriptExecContext* context)
{
    switch (CallKind)
    {
        case ScriptCall_Function:
        case ScriptCall_Included: return CallFunction(context);
        case ScriptCall_Action: return CallAction(context);
        case ScriptCall_Method:
        case ScriptCall_MethodWithResult: return CallMethod(context);
        default: return ScriptNode_Error(context, "Invalid expression");
    }
}

// Leaves the arguments on the value stack while the function runs and pops them afterwards. When
// the call suspends or stops, both they and the debug frame are left in place.
void CScriptCall::CallFunction(CScriptExecContext* context)
{
    for (u32 i = Arguments.Count; i > 0; i--)
        if (!context->Evaluate(Arguments.Items[i - 1]))
            return;
    // One debug frame per active call: a resumed call finds its own frame
    // still there from the suspended run.
    const u32 callerDepth = u32(context->CallDepth);
    // With a call depth of 2 and two frames, a third is pushed. If the call suspends and comes
    // back, the count is already 3 and nothing is added.
    if (context->DebugFrames.Count <= callerDepth)
        context->PushDebugFrame(s32(Line), GetColumnAndFile(), Function, context->Program);
    // Sets the unit the function runs in, which must be done before Evaluate: the included unit,
    // else the unit of the calling function, else the program's own at the outermost level.
    if (CallKind == ScriptCall_Included)
        context->NextCallUnit = UnitIndex;
    else if (context->CallDepth > 0)
        context->NextCallUnit = context->CallFrames.Items[context->CallDepth - 1].Unit;
    else
        context->NextCallUnit = Program ? Program->GetUnitIndex() : 0;
    Function->Evaluate(context);
    if (context->State == ScriptRun_Stopped || context->State == ScriptRun_Suspended)
        return;
    // Drops this call's frame and any left above it.
    if (context->DebugFrames.Count > callerDepth)
        context->DebugFrames.Count = callerDepth;
    for (u32 i = 0; i < Arguments.Count; i++)
        context->PopValue();
}

// Makes handle a path to Member, starting from the object on top of the stack or, without an
// object expression, from a default class value. The caller releases handle whether this succeeds
// or not.
bool CScriptCall::TakeMemberPath(CScriptExecContext* context, CScriptValue** handle)
{
    if (Object)
    {
        // The handle takes the value before the pop drops it from the stack.
        context->Pool.Assign(handle, context->TopValue());
        context->PopValue();
        if (!*handle || (*handle)->Payload[0] != 0)
        {
            ScriptNode_Error(context, "Can not acces to member of Null value.");
            return false;
        }
    }
    else
    {
        // A default class value with payload 0 counts as not null, so the path starts at the
        // context object, whose class Compile searched.
        context->Pool.SetDefault(handle, ScriptType_Class);
        (*handle)->Payload[0] = 0;
    }
    return context->MemberPath(handle, Member);
}

// Wraps the engine's failure text with the name of the call. The callers skip it when the script
// is already stopped, so an earlier error is not followed by a second one.
void CScriptCall::Failed(CScriptExecContext* context, const CFastStringInt& failure)
{
    CFastStringInt message;
    message.AppendAscii("The procedure ");
    const CFastStringView name = Program && Program->UnitStrings ? Program->UnitStrings->GetIdent(NameId)
                                                                 : CFastStringView("");
    message.AppendAscii(name.Text, name.Length);
    message.AppendAscii(" failed to complete : \n\t");
    message.Append(failure);
    context->ErrorW(message.GetText(), message.GetLength());
}

// An action has no arguments and no value: the path to the member is all the engine needs.
void CScriptCall::CallAction(CScriptExecContext* context)
{
    if (Object && !context->Evaluate(Object))
        return;
    CScriptValue* path = nullptr;
    if (TakeMemberPath(context, &path) && context->State != ScriptRun_Stopped)
    {
        CFastStringInt failure;
        if (!context->CallAction(path->Path, &failure) && context->State != ScriptRun_Stopped)
            Failed(context, failure);
    }
    // Reached after a failure too, because the handle may already hold a value by then.
    context->Pool.Release(&path);
}

// Works in four steps: evaluate, copy the stack values into records, invoke with the records'
// addresses, and copy the out-values back. For o.F(a, b) the stack holds o, b, a from bottom to
// top, so the records are filled in parameter order and o comes up last for TakeMemberPath.
void CScriptCall::CallMethod(CScriptExecContext* context)
{
    // Taken before anything is pushed, and kept as an index so that the slot can be found again
    // after the stack has changed.
    const u32 result = ScriptNode_ResultIndex(context);
    if (Object && !context->Evaluate(Object))
        return;
    for (u32 i = Arguments.Count; i > 0; i--)
        if (!context->Evaluate(Arguments.Items[i - 1]))
            return;
    const SMwMemberTailProc& proc = Member->Tail.Proc;
    // Offset between parameters and script arguments: with a result, parameter 2 is argument 1.
    const u32 first = CallKind == ScriptCall_MethodWithResult ? 1 : 0;
    // The records hold texts: a container that constructs its elements.
    std::vector<ScriptCallArgument> records(proc.ArgCount);
    for (u32 p = 0; p < proc.ArgCount; p++)
    {
        ScriptCallArgument* record = &records[p];
        if (p < first)
            continue; // the result: its storage starts empty
        const CScriptValue* value = context->TopValue();
        const SMwProcArg& arg = proc.Args[p];
        if (arg.ArgKind == MwProcArg_Nod)
            record->Nod = context->GetObject(value);
        else if (value && arg.Type == MwMemberType_MwId)
            record->Id = CMwId(value->Payload[0]);
        else if (value && arg.Type == MwMemberType_String && value->Text)
            value->Text->GetUtf8(record->Text);
        else if (value && arg.Type == MwMemberType_StringInt && value->Text)
            record->WideText.Set(*value->Text);
        else if (const SArrayCode* array = FindArrayCode(arg.Type))
        {
            // A null array counts as empty. A null element inside an array becomes an empty text,
            // an unassigned identifier or 0, which keeps the positions of the others.
            const u32 count = value && value->Array ? value->Array->Count : 0;
            for (u32 i = 0; i < count; i++)
            {
                const CScriptValue* element = value->Array->Items[i].Value;
                if (array->ElementKind == ScriptType_Text)
                    record->Texts.Add(element && element->Text ? *element->Text : CFastStringInt());
                else if (array->ElementKind == ScriptType_Ident)
                    record->Ids.Add(CMwId(element ? element->Payload[0] : CMwId_Unassigned));
                else
                    record->Words.Add(element ? element->Payload[0] : 0u);
            }
        }
        else if (value)
            std::memcpy(record->Payload, value->Payload, sizeof(record->Payload));
        // Popped only now, as value points at the stack entry that was being copied.
        context->PopValue();
        // Turning a value into an object can stop the script; nothing has been invoked at this
        // point.
        if (context->State == ScriptRun_Stopped)
            return;
    }
    CScriptValue* path = nullptr;
    // The object lies on top now that the arguments are popped. The handle is released on failure
    // as well.
    if (!TakeMemberPath(context, &path))
        return context->Pool.Release(&path);
    CMwParamPath invocation;
    // The invocation takes its own copy of the path, so the handle can go at once.
    invocation.CopyFrom(*path->Path, proc.ArgCount);
    context->Pool.Release(&path);
    // Arguments are pushed from last to first. The invocation receives addresses inside records,
    // so that vector must keep its size and outlive the call.
    for (u32 p = proc.ArgCount; p > 0; p--)
    {
        // The tests below follow the order used to fill the record, so each address points at the
        // member that was filled.
        ScriptCallArgument& record = records[p - 1];
        const SMwProcArg& arg = proc.Args[p - 1];
        if (arg.ArgKind == MwProcArg_Nod)
            invocation.PushArgument(&record.Nod, ArgumentTag_Nod);
        else if (arg.ArgKind == MwProcArg_Natural)
            invocation.PushArgument(record.Payload, ArgumentTag_NaturalArgument);
        else if (arg.Type == MwMemberType_MwId)
            invocation.PushArgument(&record.Id, ArgumentTag_MwId);
        else if (arg.Type == MwMemberType_String)
            invocation.PushArgument(&record.Text, ArgumentTag_String);
        else if (arg.Type == MwMemberType_StringInt)
            invocation.PushArgument(&record.WideText, ArgumentTag_StringInt);
        else if (const SArrayCode* array = FindArrayCode(arg.Type))
        {
            // Picks the buffer that was filled above for this element kind; Integer and Natural
            // arrays share Words and differ by tag.
            const void* storage = array->ElementKind == ScriptType_Text    ? static_cast<const void*>(&record.Texts)
                                  : array->ElementKind == ScriptType_Ident ? static_cast<const void*>(&record.Ids)
                                                                           : static_cast<const void*>(&record.Words);
            invocation.PushArgument(storage, array->Tag);
        }
        else if (const SArgumentCode* code = FindArgumentCode(arg.Type))
            invocation.PushArgument(record.Payload, code->Tag);
    }
    CFastStringInt failure;
    if (!context->CallAction(&invocation, &failure))
    {
        if (context->State != ScriptRun_Stopped)
            Failed(context, failure);
        // After a failure no out-value is copied back: the arguments and the result slot stay as
        // they were.
        return;
    }
    // Out-parameters come back in parameter order; the result parameter is
    // the call's value, the others are assigned to their arguments.
    for (u32 p = 0; p < proc.ArgCount && context->State != ScriptRun_Stopped; p++)
    {
        if (!IsOut(Member, p))
            continue;
        const ScriptCallArgument& record = records[p];
        const SMwProcArg& arg = proc.Args[p];
        CScriptType type;
        ParameterType(arg, &type);
        CScriptValue* value = nullptr;
        context->Pool.SetDefault(&value, type.Kind);
        if (arg.ArgKind == MwProcArg_Nod)
        {
            // Starts as Null and becomes an object only when the method returned one and a path to
            // it could be built.
            value->Payload[0] = 1;
            if (record.Nod && context->RebuildPath(record.Nod, value->Path))
                value->Payload[0] = 0;
        }
        else if (arg.Type == MwMemberType_MwId)
            value->Payload[0] = record.Id.Value;
        else if (arg.Type == MwMemberType_String)
            context->Pool.SetTextUtf8(&value, record.Text.GetText(), record.Text.GetLength());
        else if (arg.Type == MwMemberType_StringInt)
            context->Pool.SetText(&value, record.WideText.GetText(), record.WideText.GetLength());
        else if (const SArrayCode* array = FindArrayCode(arg.Type))
        {
            // Identifier and text arrays come back; word arrays do not.
            if (array->ElementKind == ScriptType_Integer)
            {
                // The value is dropped before any assignment, so the script's argument keeps its
                // contents.
                context->Pool.Release(&value);
                continue;
            }
            const u32 count = array->ElementKind == ScriptType_Text ? record.Texts.Count : record.Ids.Count;
            for (u32 i = 0; i < count; i++)
            {
                CScriptValue* element = nullptr;
                context->Pool.SetDefault(&element, array->ElementKind);
                if (array->ElementKind == ScriptType_Text)
                    context->Pool.SetText(&element, record.Texts.Items[i].GetText(), record.Texts.Items[i].GetLength());
                else
                    element->Payload[0] = record.Ids.Items[i].Value;
                context->Pool.ArrayAppend(&value, element);
                // Gives up this loop's own reference once the element has been appended.
                context->Pool.Release(&element);
            }
        }
        else
            std::memcpy(value->Payload, record.Payload, 3 * sizeof(u32));
        // Three words are enough for the copy above, since the widest plain types have three
        // components. The result then goes to the slot reserved at the start and not to an
        // argument.
        if (p < first)
            context->Pool.Assign(ScriptNode_Slot(context, result), value);
        else if (CScriptLValue* target = dynamic_cast<CScriptLValue*>(Arguments.Items[p - first]))
        {
            // Assign works on the value on top of the stack and leaves it there, so it is popped
            // here unless the script was stopped.
            context->PushValue(value);
            target->Assign(context, 0);
            if (context->State != ScriptRun_Stopped)
                context->PopValue();
        }
        context->Pool.Release(&value);
    }
}
