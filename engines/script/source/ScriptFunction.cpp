/*
 * Compiles and runs script functions and declares the global variables of a unit. Compile reads
 * the signature from the syntax tree, refuses a duplicate, then compiles the body inside a call
 * frame pushed on the compiler's scopes; CompileMain does the same for a body without parameters.
 * Evaluate later copies the arguments from the value stack into registers and runs that body.
 * ValueReturned, LoopDepth and CurrentFunction are state shared with the compiler, so they are set
 * before a body is compiled and cleared after it.
 */
#include "ScriptFunction.h"

#include "ClassicPrintf.h"
#include "ScriptBlock.h"
#include "ScriptCompiler.h"
#include "ScriptExecContext.h"
#include "ScriptProgram.h"
#include "ScriptStringTable.h"
#include "ScriptSyntaxNode.h"

namespace {

// The name goes in by pointer and length between the two fixed texts, so it needs no terminating
// zero.
void ReportNamed(CScriptCompiler* compiler, const char* before, const CFastStringView& name, const char* after,
                 const ScriptSyntaxNode* node, bool warning = false)
{
    CFastString message(before);
    message.Append(name.Text, name.Length);
    message.Append(after);
    if (warning)
        compiler->ReportWarning(message.GetText(), message.GetLength(), node);
    else
        compiler->ReportError(message.GetText(), message.GetLength(), node);
}

} // namespace

const char* ScriptFunction_GetName(const CScriptFunction* function)
{
    // Without the unit's string table no id can be turned into text, so the fallback covers that
    // case as well as a null function.
    if (!function || !function->Program || !function->Program->UnitStrings)
        return "Main";
    const CScriptUserFunction* user = dynamic_cast<const CScriptUserFunction*>(function);
    // Tested before the lookup because CompileMain leaves NameId at 0, which would otherwise be
    // looked up as identifier 0.
    if (user && user->IsMain)
        return "Main";
    const CScriptStringTable* strings = function->Program->UnitStrings;
    return function->NameId < strings->GetIdentCount() ? strings->GetIdent(function->NameId).Text : "?";
}

u32 CScriptFunction::MatchSignature(const CScriptType* types, u32 count) const
{
    // The counts must agree before the loop, which indexes both lists with one counter. With two
    // parameters and one argument the result is 2 and no type is looked at.
    if (count != ParamTypes.Count)
        return 2;
    // The parameter is asked whether it accepts the argument, not the reverse, so the order of the
    // two matters if a conversion is allowed one way only.
    for (u32 i = 0; i < count; i++)
        if (!ParamTypes.Items[i].Accepts(types[i]))
            return 1;
    return 0;
}

u32 CScriptFunction::Match(u32 nameId, const CScriptType* types, u32 count) const
{
    return nameId != NameId ? 3 : MatchSignature(types, count);
}

// Steps depend on each other here: the parameter types must be collected before the duplicate
// check, and that check must pass before a frame is pushed. An early return leaves Body null.
void CScriptUserFunction::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    if (!node || node->Kind != ScriptSyntax_Function)
        return;
    const ScriptSyntaxNode* nameNode = node->Child[1];
    NameId = nameNode ? nameNode->Word[0] : 0;
    const CFastStringView name = compiler->GetIdent(nameNode);
    // Only a warning: compilation goes on and the function is still defined.
    if (compiler->Scopes->IsContextMember(name.Text, name.Length))
        ReportNamed(compiler, "Overriding ", name, ", which is a system variable or function.", nameNode, true);

    CScriptType returnType;
    compiler->TypeFromSyntax(node->Child[0], &returnType);
    SetType(compiler, returnType);

    CFastBuffer<u32> paramIds;
    // The parameters form a chain: Child[0] is the next link, Child[1] the parameter itself. Empty
    // links are skipped for both lists at once, so entry i of paramIds and entry i of ParamTypes
    // belong to the same parameter.
    for (const ScriptSyntaxNode* link = node->Child[2]; link; link = link->Child[0])
    {
        const ScriptSyntaxNode* param = link->Child[1];
        if (!param)
            continue;
        CScriptType type;
        compiler->TypeFromSyntax(param->Child[0], &type);
        ParamTypes.Add(type);
        paramIds.Add(param->Child[1] ? param->Child[1]->Word[0] : 0);
    }

    CScriptUnit* unit = compiler->CurrentUnit();
    const CScriptFunction* found = unit->FindFunction(NameId, ParamTypes.Items, ParamTypes.Count, nullptr);
    // The unit may already hold this very function, so finding itself is not a duplicate.
    if (found && found != this)
    {
        ReportNamed(compiler, "The function ", name, " already exists", nameNode);
        return;
    }

    OwnerProgram = unit;
    // Cleared so that a return or a loop in a function compiled earlier does not count for this
    // one.
    compiler->ValueReturned = 0;
    compiler->LoopDepth = 0;
    compiler->Scopes->PushCallFrame(nullptr, 0, 0, 0, unit->GetUnitIndex());
    compiler->CurrentFunction = this;
    // The block receives ids and types as parallel arrays with one count, taken from paramIds.
    Body = CScriptBlock_FromSyntaxWithParams(node->Child[3], compiler, paramIds.Items, paramIds.Count,
                                             ParamTypes.Items);
    compiler->Scopes->PopCallFrame();
    compiler->CurrentFunction = nullptr;
    compiler->LoopDepth = 0;

    // Still zero here means that compiling the body met nothing that set the flag. Body is kept
    // even so; the reported error alone marks the failure.
    if (returnType.Kind != ScriptType_Void && !compiler->ValueReturned)
        ReportNamed(compiler, "The function ", name, " must return a value", nameNode);
    compiler->ValueReturned = 0;
}

// Accepts a null node, in which case the block is built from null. The return type is Void, so no
// returned value is demanded afterwards.
void CScriptUserFunction::CompileMain(const ScriptSyntaxNode* main, CScriptCompiler* compiler)
{
    IsMain = true;
    CScriptUnit* unit = compiler->CurrentUnit();
    Program = unit;
    OwnerProgram = unit;
    CScriptType voidType;
    voidType.Init(ScriptType_Void);
    SetType(compiler, voidType);
    compiler->ValueReturned = 0;
    compiler->LoopDepth = 0;
    compiler->Scopes->PushCallFrame(nullptr, 0, 0, 0, unit->GetUnitIndex());
    compiler->CurrentFunction = this;
    Body = CScriptBlock_FromSyntax(main ? main->Child[0] : nullptr, compiler);
    compiler->Scopes->PopCallFrame();
    compiler->CurrentFunction = nullptr;
    compiler->ValueReturned = 0;
}

void CScriptUserFunction::DeleteTree()
{
    // The body goes first, while the member can still be read; after the next line the pointer
    // held by the caller is dead.
    ScriptNode_DeleteTree(Body);
    delete this;
}

// Expects the caller to have put the arguments on the value stack. They are copied, not popped, so
// removing them is left to the caller.
void CScriptUserFunction::Evaluate(CScriptExecContext* context)
{
    const u32 n = ParamTypes.Count;
    const u32 frame = context->PushRegisters(n);
    u32 count = 0;
    CScriptValue** registers = context->GetRegisterFrame(frame, &count);
    // The arguments lie below the top of the value stack, the first topmost.
    for (u32 i = 0; i < count && i < u32(context->ValueDepth); i++)
        context->Pool.Assign(&registers[i], context->GetSlot(u32(context->ValueDepth) - 1 - i).Value);
    context->PushCallFrame(this, n, s32(Line), GetColumnAndFile(), context->NextCallUnit);
    context->RunBlock(Body, registers, count);
    // A return ends at the function it leaves: without this reset the caller would go on returning
    // too.
    if (context->State == ScriptRun_Returning)
        context->State = ScriptRun_Running;
    // A stopped or suspended run keeps its call frame on the stack.
    if (context->State != ScriptRun_Stopped && context->State != ScriptRun_Suspended)
        context->PopCallFrame();
    // The unit chosen for this call was consumed by PushCallFrame and must not carry over to a
    // call made after it.
    context->NextCallUnit = -1;
    context->PopRegisters();
}

// Refusals come first and return before NameId or Type is set, so a refused declaration adds
// nothing to the scopes.
void CScriptGlobalDecl::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    if (!node || node->Kind != ScriptSyntax_Declare)
    {
        compiler->ReportError("The global section can only contain declarations.", node);
        return;
    }
    if (node->Child[2] || node->Child[3])
    {
        compiler->ReportError("You can not declare traits as global variables.", node);
        return;
    }
    if (node->Child[4])
    {
        compiler->ReportError("You can not declare global variables with initial values.", node);
        return;
    }
    const u32 nameId = node->Child[1] ? node->Child[1]->Word[0] : 0;
    const u32 unitKey = u32(compiler->CurrentUnit()->GetUnitIndex());
    // The key is the unit index together with the name id, so the same name in another unit does
    // not clash.
    if (compiler->Scopes->HasVariable(unitKey, nameId))
    {
        const CFastStringView name = compiler->GetIdent(node->Child[1]);
        CFastString message;
        FastString_Format(message, "Global variable %.*s already declared.", int(name.Length), name.Text);
        compiler->ReportError(message.GetText(), message.GetLength(), node);
        return;
    }
    if (!node->Child[0])
    {
        compiler->ReportError("Global declaration must specify a type.", node);
        return;
    }
    if (node->Word[0] != 0)
    {
        compiler->ReportError("Global declaration can not be persistent, netread, netwrite or metadata.", node);
        return;
    }
    NameId = nameId;
    compiler->TypeFromSyntax(node->Child[0], &Type);
    // Declaring it in the compiler's scopes is what lets the check above find a second declaration
    // of the name.
    ExecuteForUnit(compiler->Scopes, unitKey);
}

void CScriptGlobalDecl::Execute(CScriptExecContext* context)
{
    // At run time the unit index is first mapped by the context, whereas Compile uses it as it is.
    // Without a program index 0 is mapped.
    ExecuteForUnit(context, context->GlobalUnitKey(Program ? Program->GetUnitIndex() : 0));
}

void CScriptGlobalDecl::ExecuteForUnit(CScriptExecContext* context, u32 unitKey)
{
    CScriptValue* value = nullptr;
    context->Pool.SetDefault(&value, Type.Kind);
    context->DeclareGlobal(unitKey, NameId, value, Type);
    // Gives up the local hold; the default value lives on only as far as DeclareGlobal has kept
    // it.
    context->Pool.Release(&value);
}
