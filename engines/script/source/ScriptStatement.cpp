#include "ScriptStatement.h"

#include "ScriptBlock.h"
#include "ScriptCompiler.h"
#include "ScriptExecContext.h"
#include "ScriptOperator.h"
#include "ScriptSyntaxNode.h"

#include <cstring>

namespace {

bool IsKind(const CScriptExpression* expression, u32 kind)
{
    return expression && expression->GetKind() == kind;
}

// The node a message about a child is placed at.
const ScriptSyntaxNode* At(const ScriptSyntaxNode* child, const ScriptSyntaxNode* parent)
{
    return child ? child : parent;
}

void CheckSuspendAllowed(const ScriptSyntaxNode* node, CScriptCompiler* compiler, const char* message)
{
    if (!compiler->GetParams().AllowSuspend)
        compiler->ReportError(message, node);
}

constexpr const char* SleepWaitMessage = "'sleep' and 'wait' are not allowed in this script.";

// Sleep and wait durations are signed: a negative one counts as 0, and the
// wake time saturates rather than wrapping past the end of the clock.
u32 WakeTimeAfter(u32 now, s32 duration)
{
    const u64 wake = u64(now) + u64(duration > 0 ? duration : 0);
    return wake > 0xFFFFFFFFull ? 0xFFFFFFFFu : u32(wake);
}

s32 TopInteger(CScriptExecContext* context)
{
    const CScriptValue* value = context->TopValue();
    return value ? value->GetInteger() : 0;
}

bool TopIsTrue(CScriptExecContext* context)
{
    const CScriptValue* value = context->TopValue();
    return value && value->Payload[0] != 0;
}

} // namespace

void CScriptYield::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    CheckSuspendAllowed(node, compiler, "'yield'is not allowed in this script.");
}

void CScriptYield::Execute(CScriptExecContext* context)
{
    if (context->State == ScriptRun_Running)
        context->Suspend(this);
    else if (context->State == ScriptRun_Suspended)
        context->State = ScriptRun_Running;
}

void CScriptSleep::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Duration = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    CheckSuspendAllowed(node, compiler, SleepWaitMessage);
    if (Duration && !IsKind(Duration, ScriptType_Integer))
        compiler->ReportError("sleep duration has to be integer", At(node->Child[0], node));
}

void CScriptSleep::DeleteTree()
{
    ScriptNode_DeleteTree(Duration);
    delete this;
}

void CScriptSleep::Execute(CScriptExecContext* context)
{
    if (!context->Evaluate(Duration))
        return;
    if (context->State == ScriptRun_Running)
    {
        context->WakeTime = WakeTimeAfter(context->CurrentTime, TopInteger(context));
        context->Suspend(this);
    }
    else if (context->State == ScriptRun_Suspended && context->CurrentTime >= context->WakeTime)
    {
        context->WakeTime = 0;
        context->State = ScriptRun_Running;
        context->PopValue();
    }
}

void CScriptWait::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Condition = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    CheckSuspendAllowed(node, compiler, SleepWaitMessage);
    if (Condition && !IsKind(Condition, ScriptType_Boolean))
        compiler->ReportError("wait condition has to be Boolean", At(node->Child[0], node));
    if (node->Child[1])
    {
        Timeout = ScriptNode_BuildExpression(node->Child[1], node, compiler);
        if (Timeout && !IsKind(Timeout, ScriptType_Integer))
            compiler->ReportError("wait timeout has to be Integer", node->Child[1]);
    }
}

void CScriptWait::DeleteTree()
{
    ScriptNode_DeleteTree(Condition);
    ScriptNode_DeleteTree(Timeout);
    delete this;
}

void CScriptWait::Execute(CScriptExecContext* context)
{
    if (Timeout && context->State == ScriptRun_Running)
    {
        if (!context->Evaluate(Timeout))
            return;
        context->WakeTime = WakeTimeAfter(context->CurrentTime, TopInteger(context));
        context->PopValue();
    }
    context->State = ScriptRun_Running;
    if (!context->Evaluate(Condition))
        return;
    const bool over = TopIsTrue(context) || (Timeout && context->CurrentTime >= context->WakeTime);
    context->PopValue();
    if (!over)
    {
        context->Suspend(this);
        return;
    }
    context->State = ScriptRun_Running;
    context->WakeTime = 0;
}

void CScriptMeanwhile::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    // The body is a loop body: break and continue in it refer to the meanwhile.
    compiler->LoopDepth++;
    Body = CScriptBlock_FromSyntax(node->Child[1], compiler);
    compiler->LoopDepth--;
    if (node->Child[0])
    {
        Condition = ScriptNode_BuildExpression(node->Child[0], node, compiler);
        if (Condition && !IsKind(Condition, ScriptType_Boolean))
            compiler->ReportError("meanwhile loop condition has to be boolean", node->Child[0]);
    }
}

void CScriptMeanwhile::DeleteTree()
{
    ScriptNode_DeleteTree(Condition);
    ScriptNode_DeleteTree(Body);
    delete this;
}

namespace {

// Where a meanwhile stands, in its scope's resume position: between two
// passes (also before the first), inside a pass of the body, or suspended at
// itself after a pass ended.
constexpr s32 MeanwhileBetweenPasses = -1;
constexpr s32 MeanwhileInPass = 0;
constexpr s32 MeanwhilePassEnded = 1;

s32& ResumePosition(CScriptExecContext* context)
{
    return context->CurrentScope()->ResumePosition;
}

} // namespace

// A pass of the body runs once per resumption: the condition is evaluated
// when a pass is to begin, a body that suspends is resumed where it stopped
// (its sleeps and waits keep their wake times while they are waited for), and
// a pass that ends suspends the script at the meanwhile until the next run.
void CScriptMeanwhile::Execute(CScriptExecContext* context)
{
    if (ResumePosition(context) == MeanwhilePassEnded)
    {
        context->State = ScriptRun_Running;
        ResumePosition(context) = MeanwhileBetweenPasses;
    }
    while (true)
    {
        if (ResumePosition(context) == MeanwhileBetweenPasses)
        {
            if (Condition)
            {
                if (!context->Evaluate(Condition))
                    return;
                const bool holds = TopIsTrue(context);
                context->PopValue();
                if (!holds)
                    return;
            }
            ResumePosition(context) = MeanwhileInPass;
        }
        context->RunBlock(Body, nullptr, 0);
        switch (context->State)
        {
            case ScriptRun_Running:
                ResumePosition(context) = MeanwhilePassEnded;
                context->Suspend(this);
                return;
            case ScriptRun_Continuing:
                context->State = ScriptRun_Running;
                ResumePosition(context) = MeanwhileBetweenPasses;
                break;
            case ScriptRun_Breaking:
                context->State = ScriptRun_Running;
                ResumePosition(context) = MeanwhileBetweenPasses;
                return;
            default:
                return; // Suspended inside the body (its scope is still open), Returning, Stopped
        }
    }
}

void CScriptAssert::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Condition = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    if (Condition && !IsKind(Condition, ScriptType_Boolean))
        compiler->ReportWarning("Asserted value must be Boolean", At(node->Child[0], node));
    if (node->Child[1])
        Message = ScriptNode_BuildExpression(node->Child[1], node, compiler);
}

void CScriptAssert::DeleteTree()
{
    ScriptNode_DeleteTree(Condition);
    ScriptNode_DeleteTree(Message);
    delete this;
}

void CScriptAssert::Execute(CScriptExecContext* context)
{
    if (!context->Evaluate(Condition))
        return;
    if (TopIsTrue(context))
    {
        context->PopValue();
        return;
    }
    if (!Message)
    {
        static const u16 failed[] = {'A', 's', 's', 'e', 'r', 't', 'i', 'o', 'n', ' ', 'f', 'a', 'i', 'l', 'e', 'd'};
        context->ErrorW(failed, u32(sizeof(failed) / sizeof(failed[0])));
    }
    else
    {
        if (!context->Evaluate(Message))
            return;
        CFastStringInt text;
        context->AppendValueText(context->TopValue(), Message->GetType(), &text, false);
        context->ErrorW(text.GetText(), text.GetLength());
        context->PopValue();
    }
    context->PopValue();
}

void CScriptLog::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Expression = ScriptNode_BuildExpression(node->Child[0], node, compiler);
}

void CScriptLog::DeleteTree()
{
    ScriptNode_DeleteTree(Expression);
    delete this;
}

void CScriptLog::Execute(CScriptExecContext* context)
{
    if (!context->Evaluate(Expression) || context->State != ScriptRun_Running)
        return;
    // One buffer per thread: contexts on other threads never share it.
    thread_local CFastStringInt line;
    line.Clear();
    context->AppendValueText(context->TopValue(), Expression->GetType(), &line, false);
    line.AppendAscii("\n");
    // Logs of long texts in a loop would take all memory before the budget
    // ends the script: the log stops at the longest text a script makes.
    if (u64(context->WarningText.GetLength()) + line.GetLength() > ScriptText_MaxLength)
    {
        context->Error(ScriptExec_ResourceMessage, u32(std::strlen(ScriptExec_ResourceMessage)));
        return;
    }
    context->WarningText.Append(line);
    context->PopValue();
}

void CScriptExec::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    if (compiler->GetParams().FailureMask != 128)
    {
        compiler->ReportError("Command not allowed", node);
        return;
    }
    Command = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    if (Command && !IsKind(Command, ScriptType_Text))
    {
        compiler->ReportError("The first parameter of 'exec' must be a text", At(node->Child[0], node));
        return;
    }
    if (node->Child[1])
    {
        Argument = ScriptNode_BuildExpression(node->Child[1], node, compiler);
        if (Argument && !IsKind(Argument, ScriptType_Text))
            compiler->ReportError("The second parameter of 'exec' must be a text", node->Child[1]);
    }
}

void CScriptExec::DeleteTree()
{
    ScriptNode_DeleteTree(Command);
    ScriptNode_DeleteTree(Argument);
    delete this;
}

void CScriptExec::Execute(CScriptExecContext* context)
{
    // The operands are evaluated for their effects; no command is ever run
    // from script text.
    if (Argument && !context->Evaluate(Argument))
        return;
    if (!context->Evaluate(Command))
        return;
    context->PopValue();
    if (Argument)
        context->PopValue();
}

void CScriptExprStatement::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Expression = ScriptNode_BuildExpression(node, node, compiler);
    // An expression whose check failed has no type to warn about.
    if (Expression && Expression->TypeIndex != -1 && Expression->GetKind() != ScriptType_Void)
        compiler->ReportWarning("This value will be discarded", node);
}

void CScriptExprStatement::DeleteTree()
{
    ScriptNode_DeleteTree(Expression);
    delete this;
}

void CScriptExprStatement::Execute(CScriptExecContext* context)
{
    if (context->Evaluate(Expression))
        context->PopValue();
}

void CScriptBlockStatement::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Block = CScriptBlock_FromSyntax(node, compiler);
}

void CScriptBlockStatement::DeleteTree()
{
    ScriptNode_DeleteTree(Block);
    delete this;
}

void CScriptBlockStatement::Execute(CScriptExecContext* context)
{
    context->RunBlock(Block, nullptr, 0);
}

void CScriptTuningStart::Execute(CScriptExecContext* context)
{
    context->ProfilingSwitch[0] = 1;
    if (context->ProfileCounter[0] != 0)
    {
        context->ProfileCounter[1]++;
        context->ProfileCounter[0] = 0;
    }
}

void CScriptTuningEnd::Execute(CScriptExecContext* context)
{
    context->ProfilingSwitch[0] = 0;
}
