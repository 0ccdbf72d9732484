/*
 * Compiles and runs a script's branches, loops and switches, and the jumps out of them. Compile
 * builds child expressions and blocks from the syntax node and reports errors through the
 * compiler, whose LoopDepth tells break and continue whether a loop encloses them. Execute
 * evaluates onto the context's value stack, hands a block to RunBlock and then reads State. A jump
 * only sets State; the nearest loop turns Breaking or Continuing back into Running and lets
 * Returning through. A resume position of -1 means nothing is chosen yet, so a statement that ends
 * puts it back to -1.
 */
#include "ScriptControl.h"

#include "MwClassInfo.h"
#include "MwMemberInfo.h"
#include "MwNod.h"
#include "ScriptBlock.h"
#include "ScriptFunction.h"
#include "ScriptNodeHelpers.h"
#include "ScriptSyntaxNode.h"
#include "ScriptVariable.h"

namespace {

// A null expression gives false. Callers test for null first, so that an expression that was not
// built does not draw a type error as well.
bool IsKind(const CScriptExpression* expression, u32 kind)
{
    return expression && expression->GetKind() == kind;
}

// Picks the node that places a message: the child if present, else the statement, so an error
// about an absent child still has a position.
const ScriptSyntaxNode* At(const ScriptSyntaxNode* child, const ScriptSyntaxNode* parent)
{
    return child ? child : parent;
}

// The current scope is looked up at each call, so call this again after RunBlock rather than hold
// the reference across it.
s32& Position(CScriptExecContext* context)
{
    return context->CurrentScope()->ResumePosition;
}

// Reads without popping, so the caller still owes the PopValue. A missing top value counts as
// false.
bool TopIsTrue(CScriptExecContext* context)
{
    const CScriptValue* value = context->TopValue();
    return value && value->Payload[0] != 0;
}

// In these two states a statement leaves with its resume position untouched. After Breaking,
// Continuing or Returning it is finished and resets the position.
bool IsStoppedOrSuspended(const CScriptExecContext* context)
{
    return context->State == ScriptRun_Stopped || context->State == ScriptRun_Suspended;
}

} // namespace

// A condition of the wrong type is reported but does not end the compilation, so errors in both
// blocks are found in the same pass.
void CScriptIf::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Condition = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    if (Condition && !IsKind(Condition, ScriptType_Boolean))
        compiler->ReportError("if statement condition has to be boolean", node);
    if (node->Child[1])
        Then = CScriptBlock_FromSyntax(node->Child[1], compiler);
    if (node->Child[2])
        Else = CScriptBlock_FromSyntax(node->Child[2], compiler);
}

// The children go first and the node last, as no field may be read after delete this.
void CScriptIf::DeleteTree()
{
    ScriptNode_DeleteTree(Condition);
    ScriptNode_DeleteTree(Then);
    ScriptNode_DeleteTree(Else);
    delete this;
}

void CScriptIf::Execute(CScriptExecContext* context)
{
    // A resumed run finds 0 or 1 here and skips the condition, so a variable changed by the block
    // before it was suspended cannot switch the branch midway.
    if (Position(context) == -1)
    {
        if (!context->Evaluate(Condition))
            return;
        // 0 is the then branch and 1 the else branch. The choice is stored before the block runs
        // because a suspension inside the block needs it.
        Position(context) = TopIsTrue(context) ? 0 : 1;
        context->PopValue();
    }
    context->RunBlock(Position(context) == 0 ? Then : Else, nullptr, 0);
    if (!IsStoppedOrSuspended(context))
        Position(context) = -1;
}

void CScriptWhile::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Condition = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    if (Condition && !IsKind(Condition, ScriptType_Boolean))
        compiler->ReportError("while loop condition has to be boolean", node);
    // Only the body is compiled one level deeper, so break and continue pass their check there.
    // With one loop inside another the depth goes 1, 2, 1, 0.
    compiler->LoopDepth++;
    Body = CScriptBlock_FromSyntax(node->Child[1], compiler);
    compiler->LoopDepth--;
}

void CScriptWhile::DeleteTree()
{
    ScriptNode_DeleteTree(Condition);
    ScriptNode_DeleteTree(Body);
    delete this;
}

// The position is -1 before a test, 1 while the body is due or running, and 0 once the condition
// was false. A resumed run finds 1 and enters the body without a new test.
void CScriptWhile::Execute(CScriptExecContext* context)
{
    while (true)
    {
        if (Position(context) == -1)
        {
            if (!context->Evaluate(Condition))
                return;
            Position(context) = TopIsTrue(context) ? 1 : 0;
            context->PopValue();
        }
        if (Position(context) == 0)
            break;
        context->RunBlock(Body, nullptr, 0);
        const u32 state = context->State;
        // Breaking ends at this loop. State goes back to Running so that the statements after the
        // loop run and an outer loop is not broken too.
        if (state == ScriptRun_Breaking)
        {
            context->State = ScriptRun_Running;
            break;
        }
        // State stays Returning for the enclosing statements, but the position is still reset
        // below.
        if (state == ScriptRun_Returning)
            break;
        if (state == ScriptRun_Stopped || state == ScriptRun_Suspended)
            return;
        // Covers Continuing as well as a body that ran to its end; the -1 then asks for a new
        // test.
        context->State = ScriptRun_Running;
        Position(context) = -1;
    }
    Position(context) = -1;
}

// Word[0] selects the form: 0 is a range, the others loop over an array, and 2 and 4 have a key
// too. With a key, Child[0] is the key and Child[1] the value; without one, Child[0] is the value.
// An early return leaves Body null.
void CScriptFor::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    const u32 form = node->Word[0];
    const bool withKey = form == 2 || form == 4;
    CScriptType valueType = ScriptNode_Kind(ScriptType_Integer);
    CScriptType keyType = ScriptNode_Kind(ScriptType_Integer);
    const ScriptSyntaxNode* valueNode = withKey ? node->Child[1] : node->Child[0];
    ValueId = valueNode ? valueNode->Word[0] : 0;
    // -1 marks a loop without a key; the KeyId tests below and in Execute rest on it.
    KeyId = withKey && node->Child[0] ? s32(node->Child[0]->Word[0]) : -1;
    if (form == 0)
    {
        LoopKind = ScriptLoop_Range;
        Begin = ScriptNode_BuildExpression(node->Child[1], node, compiler);
        End = ScriptNode_BuildExpression(node->Child[2], node, compiler);
        if (Begin && !IsKind(Begin, ScriptType_Integer))
            compiler->ReportError("for loop begin has to be integer", At(node->Child[1], node));
        if (End && !IsKind(End, ScriptType_Integer))
            compiler->ReportError("for loop end has to be integer", At(node->Child[2], node));
        // The grammar admits a third expression after the bounds; a range loop
        // has no step, so the form is refused rather than run without it.
        if (node->Child[3])
            compiler->ReportError("for loop takes a begin and an end only", node->Child[3]);
    }
    else
    {
        Array = ScriptNode_BuildExpression(node->Child[2], node, compiler);
        if (!Array)
            return;
        const CScriptType arrayType = Array->GetType();
        if (arrayType.Kind == ScriptType_Array)
        {
            LoopKind = ScriptLoop_Array;
            if (const CScriptType* element = arrayType.GetElementType())
                valueType = *element;
            // Without a key type, or with Void, the key stays an Integer. That fits the index
            // which Execute hands out for items that have no key.
            const CScriptType* key = arrayType.GetKeyType();
            if (key && key->Kind != ScriptType_Void)
                keyType = *key;
        }
        else if (arrayType.Kind == ScriptType_MemberArray)
        {
            LoopKind = ScriptLoop_MemberArray;
            if (!ScriptType_MemberArrayElement(arrayType, &valueType))
                return compiler->ReportError("Unable to loop on this kind of param array ", At(node->Child[2], node));
        }
        else
            return compiler->ReportError("foreach loop requires an array", At(node->Child[2], node));
    }
    // The loop variables are the parameters of the body block, value first and key second. Execute
    // has to fill its values in the same order.
    const u32 ids[2] = {ValueId, KeyId >= 0 ? u32(KeyId) : 0u};
    const CScriptType types[2] = {valueType, keyType};
    compiler->LoopDepth++;
    Body = CScriptBlock_FromSyntaxWithParams(node->Child[4], compiler, ids, KeyId >= 0 ? 2 : 1, types);
    compiler->LoopDepth--;
}

void CScriptFor::DeleteTree()
{
    ScriptNode_DeleteTree(Begin);
    ScriptNode_DeleteTree(End);
    ScriptNode_DeleteTree(Array);
    ScriptNode_DeleteTree(Body);
    delete this;
}

// The iteration count, in 64 bits: a range up to INT_MAX has 2^31 values and
// more, and the budget bounds such a run.
u64 CScriptFor::Count(CScriptExecContext* context, u32 base, bool recount)
{
    if (LoopKind == ScriptLoop_Range)
    {
        const s64 begin = context->GetSlot(base).Value ? context->GetSlot(base).Value->GetInteger() : 0;
        const s64 end = context->GetSlot(base + 1).Value ? context->GetSlot(base + 1).Value->GetInteger() : 0;
        // Both ends are included: 3 to 5 gives 3, 4 to 4 gives 1 and 5 to 3 gives 0. In 64 bits
        // the subtraction cannot overflow.
        return end < begin ? 0 : u64(end - begin + 1);
    }
    const CScriptValue* array = context->GetSlot(base).Value;
    if (LoopKind == ScriptLoop_Array && recount && Array->IsWritable())
    {
        // The loop runs over the value the array had when it started: a
        // variable or member is read again to see whether the body changed it.
        // Other expressions are not evaluated twice.
        if (!context->Evaluate(Array))
            return 0;
        const CScriptValue* now = context->TopValue();
        const u64 count = now && now->Array ? now->Array->Count : 0;
        context->PopValue();
        return count;
    }
    if (LoopKind == ScriptLoop_Array)
        return array && array->Array ? array->Array->Count : 0;
    // A member array is counted through the context on every call, whether recount is set or not.
    return context->GetArrayItemCount(array);
}

// The bounds or the array are evaluated on every entry, a resumed one included, and stay on the
// value stack while the loop runs. Begin lies at base and End at base + 1, or the array at base,
// which is where Count looks for them.
void CScriptFor::Execute(CScriptExecContext* context)
{
    const u32 base = u32(context->ValueDepth);
    if (LoopKind == ScriptLoop_Range)
    {
        if (!context->Evaluate(Begin) || !context->Evaluate(End))
            return;
    }
    else if (!context->Evaluate(Array))
        return;
    const u64 count = Count(context, base, false);
    if (context->State == ScriptRun_Stopped)
        return;
    // Only a fresh start sets the index to 0; a resumed run keeps its own. The loop test below
    // does not compare the index while State is other than Running.
    if (Position(context) == -1)
        Position(context) = 0;
    // The index lives in the resume position (a signed 32-bit word); the
    // range loop's values come from the begin value and the index.
    while (context->State != ScriptRun_Running || u64(u32(Position(context))) < count)
    {
        const u32 i = u32(Position(context));
        CScriptValue* values[2] = {nullptr, nullptr};
        const CScriptValue* array = context->GetSlot(base).Value;
        if (LoopKind == ScriptLoop_Range)
        {
            context->Pool.SetDefault(&values[0], ScriptType_Integer);
            // The sum is unsigned and wraps to the right signed value: begin -2 is 0xFFFFFFFE, and
            // with i = 3 the payload becomes 1.
            values[0]->Payload[0] = (array ? array->Payload[0] : 0u) + i;
        }
        else if (LoopKind == ScriptLoop_Array)
        {
            // The index is tested again because the loop test can let it through unchecked.
            // Leaving by break still reaches the pops at the end.
            if (!array || !array->Array || i >= array->Array->Count)
                break;
            context->Pool.Assign(&values[0], array->Array->Items[i].Value);
            if (KeyId >= 0)
            {
                if (array->Array->Items[i].Key)
                    context->Pool.Assign(&values[1], array->Array->Items[i].Key);
                else
                {
                    // An item without a stored key gets its index as the key, so a plain list
                    // yields 0, 1, 2.
                    context->Pool.SetDefault(&values[1], ScriptType_Integer);
                    values[1]->Payload[0] = i;
                }
            }
        }
        else
        {
            const CMwMemberInfo* member = ScriptType_MemberArrayRecord(Array->GetType());
            const CScriptType& valueType = Body->ParamTypes.Items[0];
            // The item starts as the array's value with index i appended to its path. A Class
            // element goes to the body in that form; any other kind is read through the path into
            // a new value, which then takes its place.
            context->Pool.Assign(&values[0], const_cast<CScriptValue*>(array));
            context->Pool.PathAppendIndex(&values[0], i);
            values[0]->Payload[0] = 0;
            if (valueType.Kind != ScriptType_Class)
            {
                CScriptValue* item = nullptr;
                context->Pool.SetDefault(&item, valueType.Kind);
                context->ReadMember(&item, member ? member->Tail.Container.ItemType : 0, values[0]->Path);
                context->Pool.Release(&values[0]);
                values[0] = item;
            }
            if (KeyId >= 0)
            {
                context->Pool.SetDefault(&values[1], ScriptType_Integer);
                values[1]->Payload[0] = i;
            }
            // A stop while reading the member shows only in State. Both values belong to this
            // iteration and are released before leaving.
            if (context->State == ScriptRun_Stopped)
            {
                context->Pool.Release(&values[0]);
                context->Pool.Release(&values[1]);
                return;
            }
        }
        context->RunBlock(Body, values, KeyId >= 0 ? 2 : 1);
        // Released before State is looked at, so that each way out of the iteration below is
        // covered.
        context->Pool.Release(&values[0]);
        context->Pool.Release(&values[1]);
        const u32 state = context->State;
        if (state == ScriptRun_Breaking)
        {
            context->State = ScriptRun_Running;
            break;
        }
        // The position still holds i, so a resumed run enters iteration i again instead of moving
        // on to the next.
        if (state == ScriptRun_Stopped || state == ScriptRun_Suspended)
            return;
        if (state == ScriptRun_Returning)
            break;
        context->State = ScriptRun_Running;
        // Finds a body that added or removed items: a loop that began with 4 and now counts 5 ends
        // in the error below. Replacing an item leaves the count alone and goes unnoticed.
        const u64 now = Count(context, base, true);
        if (context->State == ScriptRun_Stopped)
            return;
        if (now != count)
            return ScriptNode_Error(context, "The array used in a foreach loop has changed during the loop. Do not "
                                             "remove or add elems inside foreach loops!");
        Position(context) = s32(i + 1);
    }
    // A finished loop, a break and a return all come through here. The pops match the entry: one
    // value for an array, two for a range.
    Position(context) = -1;
    context->PopValue();
    if (LoopKind == ScriptLoop_Range)
        context->PopValue();
}

// The cases are a linked list: Child[0] of a link is the next link and Child[1] the case, which
// holds its value and statements. LoopDepth is not raised, so a break in a case needs a loop
// around the switch and acts on that loop.
void CScriptSwitch::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Expression = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    if (!node->Child[1] && !node->Child[2])
        return compiler->ReportError("switch requires either a case or a default", node);
    for (const ScriptSyntaxNode* link = node->Child[1]; link; link = link->Child[0])
    {
        const ScriptSyntaxNode* item = link->Child[1];
        if (!item)
            continue;
        ScriptSwitchCase entry{ScriptNode_BuildExpression(item->Child[0], item, compiler), nullptr};
        if (entry.Value && Expression && !Expression->GetType().Accepts(entry.Value->GetType()))
            compiler->ReportError("switch case value has a different type", At(item->Child[0], item));
        entry.Block = CScriptBlock_FromSyntax(item->Child[1], compiler);
        Cases.Add(entry);
    }
    if (node->Child[2])
        Default = CScriptBlock_FromSyntax(node->Child[2]->Child[0], compiler);
}

// The blocks and values are deleted through the entries, so this has to come before Cases is
// freed.
void CScriptSwitch::DeleteTree()
{
    ScriptNode_DeleteTree(Expression);
    for (ScriptSwitchCase& entry : Cases)
    {
        ScriptNode_DeleteTree(entry.Value);
        ScriptNode_DeleteTree(entry.Block);
    }
    Cases.Free();
    ScriptNode_DeleteTree(Default);
    delete this;
}

void CScriptSwitch::Execute(CScriptExecContext* context)
{
    if (Position(context) == -1)
    {
        if (!context->Evaluate(Expression))
            return;
        // Cases.Count stands for no match: with 3 cases, positions 0 to 2 are cases and 3 is
        // Default. This keeps Default apart from -1, the undecided switch.
        u32 chosen = Cases.Count;
        // The first match ends the search, so later case values are not evaluated and a duplicate
        // case does not run.
        for (u32 i = 0; i < Cases.Count && chosen == Cases.Count; i++)
        {
            if (!context->Evaluate(Cases.Items[i].Value))
                return;
            // The case value is on top and the switch value one below. Popping each case value
            // before the next keeps that offset right.
            if (context->ValuesEqual(ScriptNode_ValueBelowTop(context, 1), context->TopValue(),
                                     Expression->GetType()))
                chosen = i;
            context->PopValue();
        }
        context->PopValue();
        Position(context) = s32(chosen);
    }
    const u32 chosen = u32(Position(context));
    context->RunBlock(chosen < Cases.Count ? Cases.Items[chosen].Block : Default, nullptr, 0);
    if (!IsStoppedOrSuspended(context))
        Position(context) = -1;
}

// With an alias the block takes one parameter of aliasType, so each case can see the object as its
// own class.
CScriptBlock* CScriptSwitchType::BuildBlock(const ScriptSyntaxNode* statements, const CScriptType& aliasType,
                                           CScriptCompiler* compiler) const
{
    if (AliasId < 0)
        return CScriptBlock_FromSyntax(statements, compiler);
    const u32 id = u32(AliasId);
    return CScriptBlock_FromSyntaxWithParams(statements, compiler, &id, 1, &aliasType);
}

void CScriptSwitchType::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Expression = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    // Has to be set before the blocks are built, as BuildBlock reads it.
    AliasId = node->Child[3] ? s32(node->Child[3]->Word[0]) : -1;
    if (!node->Child[1] && !node->Child[2])
        return compiler->ReportError("switchtype requires either a case or a default", node);
    if (!Expression || Expression->GetKind() != ScriptType_Class)
        return compiler->ReportError("switchtype requires a Class object", node);
    for (const ScriptSyntaxNode* link = node->Child[1]; link; link = link->Child[0])
    {
        const ScriptSyntaxNode* item = link->Child[1];
        if (!item)
            continue;
        const CMwClassInfo* info = item->Child[0] ? item->Child[0]->Class : nullptr;
        // A case without a class gets id 0, which Execute does not match; its block is compiled
        // all the same.
        const u32 classId = info ? info->ClassId : 0;
        Cases.Add({classId, BuildBlock(item->Child[1], ScriptNode_ClassType(classId), compiler)});
    }
    // Default names no class of its own, so its alias has the type of the switch expression.
    if (node->Child[2])
        Default = BuildBlock(node->Child[2]->Child[0], Expression->GetType(), compiler);
}

void CScriptSwitchType::DeleteTree()
{
    ScriptNode_DeleteTree(Expression);
    for (ScriptSwitchTypeCase& entry : Cases)
        ScriptNode_DeleteTree(entry.Block);
    Cases.Free();
    ScriptNode_DeleteTree(Default);
    delete this;
}

void CScriptSwitchType::Execute(CScriptExecContext* context)
{
    if (Position(context) == -1)
    {
        if (!context->Evaluate(Expression))
            return;
        CMwNod* object = context->GetObject(context->TopValue());
        if (context->State == ScriptRun_Stopped)
            return;
        u32 chosen = Cases.Count;
        // A null object skips the search and takes Default. If the object passes IsA for two
        // cases, the earlier one runs, so the order in the script matters.
        for (u32 i = 0; object && i < Cases.Count && chosen == Cases.Count; i++)
            if (Cases.Items[i].ClassId && object->IsA(Cases.Items[i].ClassId))
                chosen = i;
        context->PopValue();
        Position(context) = s32(chosen);
    }
    const u32 chosen = u32(Position(context));
    CScriptBlock* block = chosen < Cases.Count ? Cases.Items[chosen].Block : Default;
    if (AliasId < 0)
        context->RunBlock(block, nullptr, 0);
    else
    {
        // The alias value is evaluated anew on each entry, a resumed one included, while the
        // chosen case is kept from the first. It stays on the stack until the block has ended.
        if (!context->Evaluate(Expression))
            return;
        CScriptValue* alias = context->TopValue();
        context->RunBlock(block, &alias, 1);
        if (IsStoppedOrSuspended(context))
            return;
        context->PopValue();
    }
    if (!IsStoppedOrSuspended(context))
        Position(context) = -1;
}

void CScriptReturn::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    const CScriptUserFunction* function = static_cast<const CScriptUserFunction*>(compiler->CurrentFunction);
    // Without a current function the code counts as main, so the null test has to come before
    // IsMain is read.
    const bool inMain = !function || function->IsMain;
    if (inMain)
    {
        if (node->Child[0])
            compiler->ReportError("Invalid return in main() : must return nothing", node);
        return;
    }
    if (node->Child[0])
    {
        Expression = ScriptNode_BuildExpression(node->Child[0], node, compiler);
        if (Expression && !function->GetType().Accepts(Expression->GetType()))
            compiler->ReportError("Return is not matching the function type", node);
        // Only a value returned at scope depth 1 sets the flag; a return at another depth leaves
        // it as it was.
        if (compiler->Scopes->ScopeDepth == 1)
            compiler->ValueReturned = 1;
    }
    else if (function->GetKind() != ScriptType_Void)
        compiler->ReportError("Invalid return : the function is not of type Void, thus awaiting a returned expression",
                              node);
}

void CScriptReturn::DeleteTree()
{
    ScriptNode_DeleteTree(Expression);
    delete this;
}

void CScriptReturn::Execute(CScriptExecContext* context)
{
    if (Expression)
    {
        if (!context->Evaluate(Expression))
            return;
        // The value is assigned while it is still on top of the stack, before the pop. Without a
        // result slot it is dropped.
        if (CScriptValue** result = context->FrameResultSlot(0))
            context->Pool.Assign(result, context->TopValue());
        context->PopValue();
    }
    // Loops leave on this state without clearing it.
    context->State = ScriptRun_Returning;
}

// LoopDepth is raised only around loop bodies, so a break inside an if or a switch passes when a
// loop encloses that statement.
void CScriptBreak::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    if (compiler->LoopDepth == 0)
        compiler->ReportError("break instruction outside any loop structure", node);
}

void CScriptBreak::Execute(CScriptExecContext* context)
{
    context->State = ScriptRun_Breaking;
}

void CScriptContinue::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    if (compiler->LoopDepth == 0)
        compiler->ReportError("continue instruction outside any loop structure", node);
}

// The loop treats this like a body that ended: a while goes to its next test, a for to its next
// index.
void CScriptContinue::Execute(CScriptExecContext* context)
{
    context->State = ScriptRun_Continuing;
}
