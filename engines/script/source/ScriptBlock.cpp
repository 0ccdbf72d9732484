/*
 * Turns a list of statements into instructions and runs them inside a local scope. Compile opens a
 * scope with default values for the parameters, has CLabelExpander flatten the list and builds one
 * instruction per flat statement while that scope is open. Run opens a scope with the real
 * arguments and steps through Instructions; its position lives in the context's scope record, not
 * in the block. A suspended run leaves that record open, and the next Run goes on from it.
 */
#include "ScriptBlock.h"

#include "ClassicPrintf.h"
#include "ScriptCompiler.h"
#include "ScriptExecContext.h"
#include "ScriptSyntaxNode.h"

namespace {

// Label contents lists being expanded form a chain of ancestors, so that a
// label whose contents insert it again is caught however deep.
struct SExpansion
{
    // Lists are told apart by this pointer, not by the label's name.
    const ScriptSyntaxNode* Head;
    s32 Parent; // index of the enclosing expansion, -1 for the block's own list
};

// One entry of the stack of lists still to walk. Expansion is an index into Expansions, which only
// grows during Flatten, so the index stays good.
struct SPending
{
    const ScriptSyntaxNode* Cursor; // the next list link to walk
    s32 Expansion;
};

// Label expansion may multiply statements (a label inserting another twice,
// and so on): a block that would grow past this is refused.
constexpr u32 MaxFlatStatements = 100000;

// Flattens with an explicit stack instead of recursion. Take the list A, insert L, B, where L
// holds X, Y: A goes out, the rest (B) is pushed, X, Y is pushed above it, and the result is A, X,
// Y, B.
class CLabelExpander
{
public:
    CLabelExpander(CScriptCompiler* compiler) : Compiler(compiler) {}

    // False after an error: the block then builds nothing.
    bool Flatten(const ScriptSyntaxNode* list, CFastBuffer<const ScriptSyntaxNode*>* out)
    {
        Expansions.Add({list, -1});
        Pending.Add({list, 0});
        while (Pending.Count)
        {
            // Copied, because the Add calls below may reuse this slot or move the buffer.
            SPending current = Pending.Items[--Pending.Count];
            for (const ScriptSyntaxNode* link = current.Cursor; link; link = link->Child[0])
            {
                const ScriptSyntaxNode* statement = link->Child[1];
                if (!statement || statement->Kind == ScriptSyntax_TuningMark)
                    continue;
                if (statement->Kind != ScriptSyntax_LabelInsert)
                {
                    // Labels that each insert the next one twice are not recursive, yet 17 levels
                    // of them give 2^17 = 131072 statements.
                    if (out->Count >= MaxFlatStatements)
                    {
                        Compiler->ReportError("Too many statements after label expansion", statement);
                        return false;
                    }
                    out->Add(statement);
                    continue;
                }
                // The rest of this list comes after the label's contents.
                if (link->Child[0])
                    Pending.Add({link->Child[0], current.Expansion});
                if (!PushContents(statement, current.Expansion))
                    return false;
                break;
            }
        }
        return true;
    }

private:
    // True when the list is an ancestor of the insertion or still waits in Pending. A list that
    // has been walked to its end is neither, so inserting the same label twice in a row is
    // accepted.
    bool IsActive(const ScriptSyntaxNode* head, s32 expansion) const
    {
        for (s32 i = expansion; i >= 0; i = Expansions.Items[i].Parent)
            if (Expansions.Items[i].Head == head)
                return true;
        for (const SPending& pending : Pending)
            if (Expansions.Items[pending.Expansion].Head == head)
                return true;
        return false;
    }

    // Pushes every list found for the label. The stack is popped from the end, so the last list
    // found is walked first. A label for which nothing is found adds no statements and is no error
    // here. Too many waiting lists are refused with the same message as recursion.
    bool PushContents(const ScriptSyntaxNode* insertion, s32 expansion)
    {
        const ScriptSyntaxNode* name = insertion->Child[0];
        const u32 labelId = name ? name->Word[0] : 0;
        CFastBuffer<const ScriptSyntaxNode*> contents;
        Compiler->FindLabelContents(labelId, insertion->Word[0] == 1, &contents);
        for (const ScriptSyntaxNode* head : contents)
        {
            if (IsActive(head, expansion) || Pending.Count >= ScriptBlock_MaxPendingLists)
            {
                const CFastStringView label = Compiler->GetIdent(name);
                CFastString message;
                FastString_Format(message, "Recursive Label '%.*s' is not allowed", int(label.Length), label.Text);
                Compiler->ReportError(message.GetText(), message.GetLength(), insertion);
                return false;
            }
            Expansions.Add({head, expansion});
            Pending.Add({head, s32(Expansions.Count - 1)});
        }
        return true;
    }

    CScriptCompiler* Compiler;
    CFastBuffer<SExpansion> Expansions;
    CFastBuffer<SPending> Pending;
};

} // namespace

void CScriptBlock::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    if (!node)
        return;
    CScriptExecContext* scopes = compiler->Scopes;
    CFastBuffer<ScriptPreparedLocal> locals;
    for (u32 i = 0; i < ParamIds.Count; i++)
    {
        CScriptValue* value = nullptr;
        // Only the kind matters while compiling; Run supplies the real values.
        scopes->Pool.SetDefault(&value, ParamTypes.Items[i].Kind);
        locals.Add({ParamIds.Items[i], value, &ParamTypes.Items[i]});
    }
    scopes->OpenScope(locals.Items, locals.Count, s32(Line), GetColumnAndFile());

    CFastBuffer<const ScriptSyntaxNode*> statements;
    CLabelExpander expander(compiler);
    if (expander.Flatten(node, &statements))
    {
        for (const ScriptSyntaxNode* statement : statements)
        {
            CScriptInstruction* instruction = ScriptNode_NewInstruction(statement, compiler);
            if (!instruction)
            {
                compiler->ReportError("Instruction invalide", node);
                break;
            }
            Instructions.Add(instruction);
        }
    }

    // Also reached after a failed expansion or statement, so the scope opened above is closed on
    // every path.
    scopes->CloseScope();
    for (ScriptPreparedLocal& local : locals)
        scopes->Pool.Release(&local.Value);
}

void CScriptBlock::DeleteTree()
{
    for (CScriptInstruction* instruction : Instructions)
        ScriptNode_DeleteTree(instruction);
    Instructions.Free();
    delete this;
}

// Runs until the statements end or the state changes. After a break, continue or return the scope
// is closed and the state is left for the caller to act on.
void CScriptBlock::Run(CScriptExecContext* context, CScriptValue* const* arguments, u32 count) const
{
    if (Instructions.Count == 0)
        return;
    CFastBuffer<ScriptPreparedLocal> locals;
    for (u32 i = 0; i < ParamIds.Count; i++)
    {
        // A parameter without a matching argument gets a null value.
        CScriptValue* value = i < count ? arguments[i] : nullptr;
        // This reference belongs to the local list and is given back by the Release at the end, on
        // a suspended run too.
        if (value)
            value->RefCount++;
        locals.Add({ParamIds.Items[i], value, &ParamTypes.Items[i]});
    }
    const s32 depth = context->OpenScope(locals.Items, locals.Count, s32(Line), GetColumnAndFile());
    // The scope at this depth: a fresh one, or the record of a suspended run.
    while (true)
    {
        ScriptScope& scope = context->Scopes.Items[depth];
        if (scope.StatementIndex >= Instructions.Count)
        {
            context->CloseScope();
            break;
        }
        context->RunInstruction(Instructions.Items[scope.StatementIndex]);
        const u32 state = context->State;
        if (state == ScriptRun_Breaking || state == ScriptRun_Continuing || state == ScriptRun_Returning)
        {
            context->CloseScope();
            break;
        }
        // The scope stays open and the index does not advance, so a resumed run executes this same
        // statement again.
        if (state == ScriptRun_Stopped || state == ScriptRun_Suspended)
            break;
        // The record may have moved while the instruction ran.
        ScriptScope& after = context->Scopes.Items[depth];
        after.StatementIndex++;
        // Clears the resume position, so the next statement does not take over that of the one
        // just finished.
        after.ResumePosition = -1;
    }
    for (ScriptPreparedLocal& local : locals)
        context->Pool.Release(&local.Value);
}

// Compile reads the parameters to open its scope, so they are filled in before Init. The scope
// records also get pointers into ParamTypes, which must not grow afterwards.
static CScriptBlock* BuildBlock(const ScriptSyntaxNode* statements, CScriptCompiler* compiler, const u32* paramIds,
                                u32 count, const CScriptType* paramTypes)
{
    CScriptBlock* block = new CScriptBlock();
    for (u32 i = 0; i < count; i++)
    {
        block->ParamIds.Add(paramIds[i]);
        block->ParamTypes.Add(paramTypes[i]);
    }
    block->Init(statements, compiler);
    return block;
}

CScriptBlock* CScriptBlock_FromSyntax(const ScriptSyntaxNode* statements, CScriptCompiler* compiler)
{
    return BuildBlock(statements, compiler, nullptr, 0, nullptr);
}

CScriptBlock* CScriptBlock_FromSyntaxWithParams(const ScriptSyntaxNode* statements, CScriptCompiler* compiler,
                                                const u32* paramIds, u32 count, const CScriptType* paramTypes)
{
    return BuildBlock(statements, compiler, paramIds, count, paramTypes);
}
