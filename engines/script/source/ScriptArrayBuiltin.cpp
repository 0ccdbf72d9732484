/*
 * Checks and runs the dotted built-ins on arrays and the two cloud built-ins on objects. Compile
 * builds the receiver and the optional argument, then CompileChecks reports misuse and sets the
 * result type; the evaluators lean on those checks and do not repeat them. At run time the
 * operands are pushed above the result slot, one of three evaluators writes the result, and the
 * operands are popped again. A stopped context ends this path early and leaves the value stack as
 * it is.
 */
#include "ScriptArrayBuiltin.h"

#include "MwClassInfo.h"
#include "MwMemberInfo.h"
#include "MwNod.h"
#include "ScriptAttributeRecord.h"
#include "ScriptNodeHelpers.h"
#include "ScriptSyntaxNode.h"
#include "ScriptVariable.h"

#include <algorithm>
#include <vector>

namespace {

// The kinds that .sort and .sortkey take. Keep this in step with CompareValues: a kind added here
// without a case there would be compared as text.
bool IsSortable(const CScriptType* type)
{
    return type && (type->Kind == ScriptType_Boolean || type->Kind == ScriptType_Integer ||
                    type->Kind == ScriptType_Real || type->Kind == ScriptType_Text);
}

// An array without keys has either no key type or one of kind Void, so both have to be tested.
bool HasKey(const CScriptType& arrayType)
{
    const CScriptType* key = arrayType.GetKeyType();
    return key && key->Kind != ScriptType_Void;
}

// The key check of .removekey and .existskey on script arrays.
bool AcceptsKey(const CScriptType& arrayType, const CScriptType& key)
{
    // A keyed array takes what its key type accepts. Without keys the position is the key, so an
    // Integer is accepted, and an array of objects can also be asked by Class or Text.
    if (HasKey(arrayType))
        return arrayType.GetKeyType()->Accepts(key);
    const CScriptType* element = arrayType.GetElementType();
    if (element && element->Kind == ScriptType_Class)
        return key.Kind == ScriptType_Integer || key.Kind == ScriptType_Class || key.Kind == ScriptType_Text;
    return key.Kind == ScriptType_Integer;
}

// Orders two values of the same kind as -1, 0 or 1, ascending. A null value counts as false, zero
// or a text of length 0, so entries without a value sort together with those.
s32 CompareValues(const CScriptValue* a, const CScriptValue* b, u32 kind)
{
    switch (kind)
    {
        case ScriptType_Boolean:
        {
            const bool x = a && a->Payload[0] != 0;
            const bool y = b && b->Payload[0] != 0;
            // False comes before true.
            return x == y ? 0 : x ? 1 : -1;
        }
        case ScriptType_Integer:
        {
            const s32 x = a ? a->GetInteger() : 0;
            const s32 y = b ? b->GetInteger() : 0;
            // Compared rather than subtracted, because the difference of two large s32 values of
            // opposite sign would overflow.
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case ScriptType_Real:
        {
            // Values that are not ordered (NaN) count as equal.
            const f32 x = a ? a->GetReal() : 0.0f;
            const f32 y = b ? b->GetReal() : 0.0f;
            return x < y ? -1 : x > y ? 1 : 0;
        }
        // Text, compared by 16-bit code unit and not by language rules: "Z" (90) comes before "a"
        // (97).
        default:
        {
            const u32 xl = a && a->Text ? a->Text->GetLength() : 0;
            const u32 yl = b && b->Text ? b->Text->GetLength() : 0;
            for (u32 i = 0; i < xl && i < yl; i++)
            {
                const u16 x = a->Text->GetText()[i];
                const u16 y = b->Text->GetText()[i];
                if (x != y)
                    return x < y ? -1 : 1;
            }
            // One text is the start of the other, or they are equal; the shorter comes first, as
            // "ab" before "abc".
            return xl < yl ? -1 : xl > yl ? 1 : 0;
        }
    }
}

// Takes one entry out of *array and closes the gap, keeping the order of the rest. The index must
// be below Count; callers pass a position that a search has just found.
void RemoveEntry(ValuePool* pool, CScriptValue** array, u32 index)
{
    // Must come before the entries are reached: the value may be shared with other holders, and
    // this call can put another value in *array.
    pool->MakeUnique(array);
    ScriptArrayEntries& entries = *(*array)->Array;
    pool->Release(&entries.Items[index].Key);
    pool->Release(&entries.Items[index].Value);
    // The pointers move down without any change of counts, since the entries only change place.
    // With Count 4 and index 1, items 2 and 3 move to 1 and 2 and Count becomes 3.
    for (u32 i = index + 1; i < entries.Count; i++)
        entries.Items[i - 1] = entries.Items[i];
    entries.Count--;
}

// SetDefault runs first because the payload is written through *slot, which by then has to point
// at a Boolean value.
void SetBoolean(CScriptExecContext* context, u32 result, bool truth)
{
    CScriptValue** slot = ScriptNode_Slot(context, result);
    context->Pool.SetDefault(slot, ScriptType_Boolean);
    (*slot)->Payload[0] = truth ? 1u : 0u;
}

// The same steps for an Integer. The payload word is unsigned, so the bits are kept as they are:
// -1 is stored as 0xFFFFFFFF.
void SetInteger(CScriptExecContext* context, u32 result, s32 value)
{
    CScriptValue** slot = ScriptNode_Slot(context, result);
    context->Pool.SetDefault(slot, ScriptType_Integer);
    (*slot)->Payload[0] = u32(value);
}

} // namespace

void CScriptArrayBuiltin::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    // The syntax kind is kept as the built-in's number, so the EScriptArrayBuiltin values have to
    // match the kinds of the syntax nodes.
    Builtin = node->Kind;
    Receiver = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    if (node->Child[1])
        Argument = ScriptNode_BuildExpression(node->Child[1], node, compiler);
    // The checks read the types of both operands, so they are skipped when an operand that the
    // syntax has could not be built.
    if (Receiver && (!node->Child[1] || Argument))
        CompileChecks(node, compiler);
}

// Applies the rules of the built-in and sets the type of the expression. A case stops at its first
// failed rule, so one misuse gives one error. Several cases set the type before they check, which
// leaves the expression typed even after an error; .keyof, .clear, the contains pair and the cloud
// built-ins set it only once their checks have passed.
void CScriptArrayBuiltin::CompileChecks(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    const CScriptType receiver = Receiver->GetType();
    const CScriptType argument = Argument ? Argument->GetType() : ScriptType_GetUnset();
    // Errors about the argument point at the argument itself, or at the whole expression for
    // built-ins without one.
    const ScriptSyntaxNode* at = node->Child[1] ? node->Child[1] : node;
    const bool script = receiver.Kind == ScriptType_Array;
    const bool engine = receiver.Kind == ScriptType_MemberArray;
    const CMwMemberInfo* member = ScriptType_MemberArrayRecord(receiver);
    // Stays unset when the receiver is no array. Cases must therefore rule that out, or test
    // script or engine, before they use element.
    CScriptType element;
    if (script && receiver.GetElementType())
        element = *receiver.GetElementType();
    else if (engine)
        ScriptType_MemberArrayElement(receiver, &element);
    // Changing an array asks the right an assignment to it asks; a member
    // array must also allow the addition or removal itself.
    const bool writable = Receiver->IsWritable() != 0;
    const auto error = [compiler](const char* message, const ScriptSyntaxNode* place) {
        compiler->ReportError(message, place);
    };
    switch (Builtin)
    {
        case ScriptArray_Count:
            SetType(compiler, ScriptNode_Kind(ScriptType_Integer));
            if (!script && !engine)
                error("Can only get the count of an array", node);
            return;
        case ScriptArray_Add:
            SetType(compiler, ScriptNode_Kind(ScriptType_Void));
            // A keyed array is refused because .add gives a value only and has no key to store it
            // under.
            if (script && HasKey(receiver))
                return error("You can only add values to arrays without keys.", at);
            // Has to precede the Accepts test below, since element is filled in for arrays only.
            if (!script && !engine)
                return error("Can only add elems in an array.", node);
            if (!element.Accepts(argument))
                return error("This array requires another kind of value.", at);
            if (engine && !ScriptNode_CanAdd(member))
                return error("You can not add elements to this array.", node);
            if (!writable)
                error("This array cannot be modified.", node);
            return;
        case ScriptArray_Remove:
            SetType(compiler, ScriptNode_Kind(ScriptType_Boolean));
            // The write right is tested before the kind, so a read-only receiver that is no array
            // gets this message and not the one about arrays.
            if (!writable)
                return error("This array cannot be modified", at);
            if (script && !element.Accepts(argument))
                return error("This array requires another kind of value", at);
            if (engine && !element.Accepts(argument))
                return error("This array has a different type of values.", node);
            // Being writable is not enough for a member array; the member record must also allow
            // removal.
            if (engine && !ScriptNode_CanRemove(member))
                return error("You can not remove elements from this array.", node);
            if (!script && !engine)
                error("Can only remove an elem in an array", node);
            return;
        case ScriptArray_RemoveKey:
            SetType(compiler, ScriptNode_Kind(ScriptType_Boolean));
            if (!writable)
                return error("This array cannot be modified", at);
            if (script && !AcceptsKey(receiver, argument))
                return error("This array requires another kind of key", at);
            // Items of an engine array of objects can be named by position, by object or by
            // identifier; other engine arrays go by position alone, which the next test enforces.
            if (engine && element.Kind == ScriptType_Class && argument.Kind != ScriptType_Integer &&
                argument.Kind != ScriptType_Class && argument.Kind != ScriptType_Ident)
                return error("This array has keys of a different type.", node);
            if (engine && element.Kind != ScriptType_Class && argument.Kind != ScriptType_Integer)
                return error("This array has Integers as keys", node);
            if (engine && !ScriptNode_CanRemove(member))
                return error("You can not remove elements from this array.", node);
            if (!script && !engine)
                error("Can only remove an elem in an array", node);
            return;
        case ScriptArray_Exists:
            SetType(compiler, ScriptNode_Kind(ScriptType_Boolean));
            if (script && !element.Accepts(argument))
                return error("This array requires another kind of element.", at);
            if (engine && !element.Accepts(argument))
                return error("This array has a different type of values.", node);
            if (!script && !engine)
                error("\"exists\" must apply to an array.", node);
            return;
        case ScriptArray_ExistsKey:
            SetType(compiler, ScriptNode_Kind(ScriptType_Boolean));
            if (script && !AcceptsKey(receiver, argument))
                return error("This array requires another kind of key", at);
            // A mere lookup takes Text as well, which .removekey on the same array refuses. No
            // write right is asked for here.
            if (engine && element.Kind == ScriptType_Class && argument.Kind != ScriptType_Integer &&
                argument.Kind != ScriptType_Text && argument.Kind != ScriptType_Ident &&
                argument.Kind != ScriptType_Class)
                return error("This array requires either an Integer or a Text or an Id or a Class as a key", at);
            if (engine && element.Kind != ScriptType_Class && argument.Kind != ScriptType_Integer)
                return error("This array requires an Integer as a key", at);
            if (!script && !engine)
                error("\"existskey\" must apply to an array.", node);
            return;
        case ScriptArray_KeyOf:
            // Without an array there is no element type to match the searched value against, so
            // this test comes first.
            if (!script && !engine)
                return error("Can only find in an array", node);
            if (!element.Accepts(argument))
                return error("Searched value and array type do not match.", node);
            // The type has to agree with what EvaluateScriptArray stores: the key for a keyed
            // array, the position otherwise. A Text-keyed array gives Text, while a keyless one
            // gives Integer.
            SetType(compiler,
                    script && HasKey(receiver) ? *receiver.GetKeyType() : ScriptNode_Kind(ScriptType_Integer));
            return;
        case ScriptArray_Sort:
        case ScriptArray_SortKey:
            // Sorting yields an array, so the result has the receiver's own type, element and key
            // included.
            SetType(compiler, receiver);
            if (!script)
                return error("Can only sort a script array", node);
            // .sortkey on an array without keys fails here too, because a Void or absent key type
            // is not sortable.
            if (!IsSortable(Builtin == ScriptArray_Sort ? receiver.GetElementType() : receiver.GetKeyType()))
                error("Can only get sort arrays with Boolean, Integer, Real, or Text values", node);
            return;
        case ScriptArray_Clear:
            // Clearing a member array removes every item: its remove right too.
            if (!writable || (engine && !ScriptNode_CanRemove(member)))
                return error("This array can not be modified", node);
            if (!script && !engine)
                return error(".clear only applies to arrays", node);
            SetType(compiler, ScriptNode_Kind(ScriptType_Void));
            return;
        case ScriptArray_ContainsOnly:
        case ScriptArray_ContainsOneOf:
        {
            if (!script || argument.Kind != ScriptType_Array)
                return error(".containsonly only applies to arrays", node);
            // Equals is stricter than the Accepts used elsewhere: both arrays must have exactly
            // the same element type, since the evaluator searches one with the values of the other
            // using a single type.
            const CScriptType* other = argument.GetElementType();
            if (!other || !element.Equals(*other))
                return error(".containsonly parameter type must match the array's", node);
            // An array used as element is refused even when both sides have the same type.
            if (element.Kind == ScriptType_Array || element.Kind == ScriptType_MemberArray)
                return error(".containsonly only applies to arrays of simple element (no arrays of arrays)", node);
            SetType(compiler, ScriptNode_Kind(ScriptType_Boolean));
            return;
        }
        default:
        {
            // The cloud built-ins check nothing after an earlier error.
            const bool ready = Builtin == ScriptArray_CloudIsReady;
            if (compiler->HasErrors())
                return;
            if (receiver.Kind != ScriptType_Class)
                return error(ready ? ".cloudisready is only available for classes"
                                   : ".cloudrequestsave() can only be called on objects",
                             node);
            // Operand1 is the class id of the receiver's type; zero is the type of Null, which has
            // no class to ask for support.
            if (!receiver.Operand1)
                return error(ready ? ".cloudisready can not be accessed on Null."
                                   : ".cloudrequestsave() can not be called on Null.",
                             node);
            // 0x20 is the support bit that the storage mode table in ScriptAssign.cpp gives for
            // cloud stored variables.
            if (!(ScriptNode_AttributeSupport(receiver.Operand1) & 0x20))
                return error(ready ? ".cloudisready is only available for classes that support cloud attributes"
                                   : "This object does not support cloud attributes.",
                             node);
            SetType(compiler, ScriptNode_Kind(ready ? ScriptType_Boolean : ScriptType_Void));
            return;
        }
    }
}

// The node owns both operands and then deletes itself, so it must come from new and must not be
// touched after this call.
void CScriptArrayBuiltin::DeleteTree()
{
    ScriptNode_DeleteTree(Receiver);
    ScriptNode_DeleteTree(Argument);
    delete this;
}

void CScriptArrayBuiltin::Evaluate(CScriptExecContext* context)
{
    // Taken before the operands are evaluated, because they push their values above this slot.
    const u32 result = ScriptNode_ResultIndex(context);
    // The receiver goes first and the argument second. The evaluators count on that order: the
    // receiver is at result + 1 and the argument on top. With result 5 they are in slots 6 and 7.
    if (!context->Evaluate(Receiver) || (Argument && !context->Evaluate(Argument)))
        return;
    const u32 kind = Receiver->GetKind();
    if (Builtin == ScriptArray_CloudIsReady || Builtin == ScriptArray_CloudRequestSave)
        EvaluateCloud(context, result);
    else if (kind == ScriptType_MemberArray)
        EvaluateMemberArray(context, result);
    else
        EvaluateScriptArray(context, result);
    // Once the script has stopped, the operands are left where they are.
    if (context->State == ScriptRun_Stopped)
        return;
    // Popped in reverse order of evaluation, which leaves the result slot on top.
    if (Argument)
        context->PopValue();
    context->PopValue();
}

// Assigns a changed array to the receiver. Callers must check the state afterwards before they
// write a result, since the assignment can stop the script.
void CScriptArrayBuiltin::StoreBack(CScriptExecContext* context, CScriptValue* copy)
{
    // A receiver that is not an assignable node has nowhere to store the change, so the copy is
    // dropped.
    CScriptLValue* target = dynamic_cast<CScriptLValue*>(Receiver);
    if (!target)
        return;
    // Assign takes its value from the stack, so the copy is pushed for the length of the call and
    // popped if the script still runs.
    context->PushValue(copy);
    target->Assign(context, 0);
    if (context->State != ScriptRun_Stopped)
        context->PopValue();
}

// Runs a built-in on a script array. The cases end in break rather than return, also after an
// error, so that the copy is released at the end.
void CScriptArrayBuiltin::EvaluateScriptArray(CScriptExecContext* context, u32 result)
{
    const CScriptType& type = Receiver->GetType();
    const CScriptType* elementType = type.GetElementType();
    const CScriptType* keyType = type.GetKeyType();
    CScriptValue* array = context->GetSlot(result + 1).Value;
    CScriptValue* argument = Argument ? context->TopValue() : nullptr;
    // A null value, or one without entries, counts as an empty array.
    const u32 count = array && array->Array ? array->Array->Count : 0;
    CScriptValue* copy = nullptr;
    // This holds the array a second time; code that changes entries through copy has to make it
    // unique first, as RemoveEntry and the sort do.
    context->Pool.Assign(&copy, array);
    switch (Builtin)
    {
        case ScriptArray_Count: SetInteger(context, result, s32(count)); break;
        case ScriptArray_Add:
            context->Pool.ArrayAppend(&copy, argument);
            StoreBack(context, copy);
            break;
        case ScriptArray_Remove:
        case ScriptArray_RemoveKey:
        {
            // The search runs on the operand but the position is used on the copy, which still has
            // the same entries in the same order.
            const s32 found = Builtin == ScriptArray_Remove ? context->FindValue(array, argument, *elementType)
                                                            : context->FindKey(array, type, argument,
                                                                               Argument->GetType());
            // Without a match nothing is assigned; the script only gets false.
            if (found >= 0)
            {
                RemoveEntry(&context->Pool, &copy, u32(found));
                StoreBack(context, copy);
            }
            if (context->State != ScriptRun_Stopped)
                SetBoolean(context, result, found >= 0);
            break;
        }
        case ScriptArray_Exists:
            SetBoolean(context, result, context->FindValue(array, argument, *elementType) >= 0);
            break;
        case ScriptArray_ExistsKey:
            SetBoolean(context, result, context->FindKey(array, type, argument, Argument->GetType()) >= 0);
            break;
        case ScriptArray_KeyOf:
        {
            // On a keyless array the result is the position, or a negative number when the value
            // is missing. A keyed array has no key that could mean "not found", so there the same
            // case is a script error.
            const s32 found = context->FindValue(array, argument, *elementType);
            if (!HasKey(type))
                SetInteger(context, result, found);
            else if (found < 0)
                ScriptNode_Error(context, "Trying to get key of a value not found in the array.");
            else
                context->Pool.Assign(ScriptNode_Slot(context, result), array->Array->Items[found].Key);
            break;
        }
        case ScriptArray_Sort:
        case ScriptArray_SortKey:
        {
            const bool byKey = Builtin == ScriptArray_SortKey;
            const u32 sortKind = byKey ? keyType->Kind : elementType->Kind;
            // An empty array skips the sort and is returned as it is. That also keeps copy->Array
            // from being read when it may be null.
            if (count)
            {
                context->Pool.MakeUnique(&copy);
                ScriptArrayEntries& entries = *copy->Array;
                std::vector<ScriptArrayEntry> sorted(entries.Items, entries.Items + entries.Count);
                // Whole entries are moved, so a key stays with its value. The sort is stable:
                // entries that compare equal keep their order, as when {b: 1, a: 1} is sorted by
                // value.
                std::stable_sort(sorted.begin(), sorted.end(),
                                 [byKey, sortKind](const ScriptArrayEntry& a, const ScriptArrayEntry& b) {
                                     return CompareValues(byKey ? a.Key : a.Value, byKey ? b.Key : b.Value,
                                                          sortKind) < 0;
                                 });
                std::copy(sorted.begin(), sorted.end(), entries.Items);
            }
            // The sorted array is only the result of the expression; it is not stored back, so the
            // receiver keeps its order.
            context->Pool.Assign(ScriptNode_Slot(context, result), copy);
            break;
        }
        case ScriptArray_Clear:
        {
            // Clearing assigns a new empty array instead of removing entries one at a time. The
            // local reference is released after the assignment.
            CScriptValue* empty = nullptr;
            context->Pool.SetDefault(&empty, ScriptType_Array);
            StoreBack(context, empty);
            context->Pool.Release(&empty);
            break;
        }
        case ScriptArray_ContainsOnly:
        case ScriptArray_ContainsOneOf:
        {
            const bool only = Builtin == ScriptArray_ContainsOnly;
            // .containsonly starts true and stops at the first value missing from the argument;
            // .containsoneof starts false and stops at the first one found. [1, 4] against [1, 2]
            // gives false for the former (4 is missing) and true for the latter (1 is there). An
            // empty receiver skips the loop and gives true and false.
            bool truth = only;
            for (u32 i = 0; i < count && truth == only; i++)
            {
                const bool found = context->FindValue(argument, array->Array->Items[i].Value, *elementType) >= 0;
                truth = only ? found : found;
            }
            SetBoolean(context, result, truth);
            break;
        }
        default: break;
    }
    context->Pool.Release(&copy);
}

// Runs a built-in on an engine array through the context, which works on the array itself, so
// there is no copy to store back. CompileChecks has already refused the sort and contains
// built-ins for these arrays.
void CScriptArrayBuiltin::EvaluateMemberArray(CScriptExecContext* context, u32 result)
{
    const CScriptValue* array = context->GetSlot(result + 1).Value;
    const CScriptValue* argument = Argument ? context->TopValue() : nullptr;
    const CMwMemberInfo* member = ScriptType_MemberArrayRecord(Receiver->GetType());
    const CScriptType argumentType = Argument ? Argument->GetType() : ScriptType_GetUnset();
    switch (Builtin)
    {
        case ScriptArray_Count: SetInteger(context, result, s32(context->GetArrayItemCount(array))); break;
        // .add and .clear are of type Void and write nothing to the result slot.
        case ScriptArray_Add: context->AddArrayItem(array, member, argument); break;
        case ScriptArray_Remove:
        case ScriptArray_RemoveKey:
        {
            const s32 found = Builtin == ScriptArray_Remove ? context->FindArrayItemByValue(array, argument, member)
                                                            : context->FindArrayItemByKey(array, argument,
                                                                                          argumentType);
            // True needs both a match and a removal that went through; an item that was found but
            // could not be removed gives false.
            const bool removed = found >= 0 && context->RemoveArrayItem(array, u32(found));
            // The removal may have stopped the script, in which case no result is written.
            if (context->State != ScriptRun_Stopped)
                SetBoolean(context, result, removed);
            break;
        }
        case ScriptArray_Exists:
            SetBoolean(context, result, context->FindArrayItemByValue(array, argument, member) >= 0);
            break;
        case ScriptArray_ExistsKey:
            SetBoolean(context, result, context->FindArrayItemByKey(array, argument, argumentType) >= 0);
            break;
        case ScriptArray_KeyOf:
            // The position, or a negative number when no item has the value.
            SetInteger(context, result, context->FindArrayItemByValue(array, argument, member));
            break;
        case ScriptArray_Clear: context->ClearArrayItems(array); break;
        default: break;
    }
}

// Runs the cloud built-ins, which take no argument, so the object is the top value. Only its class
// was checked while compiling; whether there is an object with cloud state is known only here.
void CScriptArrayBuiltin::EvaluateCloud(CScriptExecContext* context, u32 result)
{
    const bool ready = Builtin == ScriptArray_CloudIsReady;
    CMwNod* object = context->GetObject(context->TopValue());
    // Looking up the object can stop the script, so its result is not used before this test.
    if (context->State == ScriptRun_Stopped)
        return;
    const SScriptAttributeRecord* record =
        object ? static_cast<const SScriptAttributeRecord*>(object->GetCloudAttributes()) : nullptr;
    // A null object, one without a record and a record without cloud state all end as a null state
    // and share one error.
    SScriptCloudState* state = record ? record->Cloud : nullptr;
    if (!state)
        return ScriptNode_Error(context, ready ? "Could not evaluate .cloudisready : Object is Null or does not "
                                                 "support cloud attributes"
                                               : "Could not execute .cloudrequestsave() : Object is Null or does "
                                                 "not support cloud attributes");
    // .cloudrequestsave only raises a flag in the object's cloud state. Nothing is saved in this
    // call, and no result is written.
    if (ready)
        SetBoolean(context, result, state->Ready != 0);
    else
        state->SaveRequest = 1;
}
