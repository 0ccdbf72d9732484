/*
 * Holds the state of one script run: values, scopes, locals, globals, call frames, registers,
 * limits, messages and line timings. Instructions and expressions are entered through
 * RunInstruction, RunBlock and Evaluate, which check the limits and then call the node with this
 * context. A suspended run is resumed by walking the tree again: RewindPositions sets the depths
 * to zero but keeps the stacks, and a push that finds an entry already stored at its depth reuses
 * it. Depths below the stack counts therefore mean a walk that is still catching up. The first
 * error stops the run, and later ones are kept as warnings. Values are reference counted, and the
 * context gives its references back through Pool.
 */
#include "ScriptExecContext.h"

#include "ClassicPrintf.h"
#include "ClassicTimer.h"
#include "MwClassInfo.h"
#include "MwMemberInfo.h"
#include "MwNod.h"
#include "ScriptBlock.h"
#include "ScriptClassCatalog.h"
#include "ScriptFunction.h"
#include "ScriptNode.h"
#include "ScriptProgram.h"
#include "ScriptStoredValue.h"
#include "ScriptStringTable.h"
#include "ScriptVariable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// GetTextLiteral puts this character in front of the text of a translatable literal.
constexpr u16 TranslatableMark = 0x0092;

// Keeps a limit from turning negative when it becomes signed: 3000000000 gives 2147483647, where a
// plain cast would give a number below zero.
s32 ClampLimit(u32 limit)
{
    return limit > u32(INT_MAX) ? INT_MAX : s32(limit);
}

void AppendAscii(CFastStringInt* out, const char* text)
{
    out->AppendAscii(text, u32(std::strlen(text)));
}

// The payload word holds the bits of the float. They are copied rather than read through a cast
// pointer, which the aliasing rules of C++ do not allow.
f32 WordReal(const CScriptValue* value, u32 word)
{
    f32 real;
    std::memcpy(&real, &value->Payload[word], sizeof(real));
    return real;
}

} // namespace

CScriptExecContext::CScriptExecContext()
{
    RegisterCapacity = 32;
    Registers = new CScriptValue*[RegisterCapacity]();
}

// The references are returned by hand while Pool still exists; deleting the register array alone
// would leave its values counted.
CScriptExecContext::~CScriptExecContext()
{
    for (u32 i = 0; i < RegisterCount; i++)
        Pool.Release(&Registers[i]);
    delete[] Registers;
    Pool.ReleaseHandles(&Literals, &LiteralCount);
    ReleaseVariables();
}

// Binding the same program again keeps the literals but applies its limits anew. Binding null
// leaves the previous limits in place. The list of context members is dropped in either case and
// is built again on the next question.
void CScriptExecContext::BindProgram(CScriptProgram* program)
{
    // Cached literals belong to the string table of the program they came from.
    if (program != Program)
        Pool.ReleaseHandles(&Literals, &LiteralCount);
    Program = program;
    ContextMembersBuilt = false;
    ContextMembers.Free();
    if (program)
        SetLimits(ClampLimit(program->Params.ExecutionLimit1), ClampLimit(program->Params.ExecutionLimit2));
}

void CScriptExecContext::SetLimits(s32 budget, s32 nesting)
{
    Budget = budget;
    MaxNesting = nesting;
}

// Prepares a new walk from the root of the tree. Only the depths go back to zero; the frames,
// scopes and values stay, so a suspended run finds its progress again. Pending is set when the
// context was not running, and RunInstruction clears it after the first instruction that finishes.
void CScriptExecContext::RewindPositions()
{
    CurrentInstruction = nullptr;
    CallDepth = 0;
    ScopeDepth = 0;
    ValueDepth = 0;
    Pending = State != ScriptRun_Running;
}

// Locals hold two references, the value and the object, and both have to go back before the buffer
// is freed.
void CScriptExecContext::ReleaseVariables()
{
    for (ScriptGlobal& global : Globals)
        Pool.Release(&global.Value);
    Globals.Free();
    for (ScriptValueSlot& slot : Values)
        Pool.Release(&slot.Value);
    Values.Free();
    for (ScriptVariable& local : Locals)
    {
        Pool.Release(&local.Value);
        Pool.Release(&local.Object);
    }
    Locals.Free();
}

// Returns the context to the state before a run. Call frames store indexes into the scopes and
// values, so the three are emptied together. Cached literals survive; ResetAndReleaseLiterals
// drops them too, which is needed when the program's strings are about to change.
void CScriptExecContext::Reset()
{
    RewindPositions();
    State = ScriptRun_Running;
    ErrorText.Clear();
    CallFrames.Clear();
    DebugFrames.Clear();
    Scopes.Clear();
    ProfilingStack.Clear();
    ReleaseVariables();
    WarningText.Clear();
    ProfilingSwitch[0] = ProfilingSwitch[1] = 0;
    ProfileCounter[0] = ProfileCounter[1] = 0;
    // The entries are blanked in place rather than removed, so the ranges in LineProfileFiles
    // still point at the right lines.
    for (ScriptLineProfile& entry : LineProfiles)
        entry = ScriptLineProfile();
    LastRunInstructions = 0;
    InstructionCounter = 0;
    Position = nullptr;
    IncludePosition = nullptr;
    PositionInInclude = false;
}

void CScriptExecContext::ResetAndReleaseLiterals()
{
    Reset();
    Pool.ReleaseHandles(&Literals, &LiteralCount);
}

// Counts one step against the budget, and stops the run when it is used up. The test comes before
// the increment: with a budget of 100 the counter may reach 101, so 101 steps pass and the next
// one fails.
bool CScriptExecContext::BudgetStep()
{
    if (Budget != ScriptExec_NoLimit && u32(Budget) < InstructionCounter)
    {
        Error(ScriptExec_ResourceMessage, u32(std::strlen(ScriptExec_ResourceMessage)));
        return false;
    }
    // Steps are counted only while the run is going, so the part of a resumed walk that catches up
    // with State not yet running is not charged.
    if (State == ScriptRun_Running)
        InstructionCounter++;
    return true;
}

// Admits one more level of nested execution. With MaxNesting 10, depths 0 to 10 may enter, which
// makes 11 levels. A refused entry does not raise the depth, so LeaveNesting must be called only
// after this returned true.
bool CScriptExecContext::EnterNesting()
{
    if (MaxNesting != ScriptExec_NoLimit && NestingDepth > u32(MaxNesting))
    {
        Error(ScriptExec_ResourceMessage, u32(std::strlen(ScriptExec_ResourceMessage)));
        return false;
    }
    NestingDepth++;
    return true;
}

void CScriptExecContext::RunBlock(const CScriptBlock* block, CScriptValue* const* arguments, u32 count)
{
    // The budget is tested first, so a missing block still costs a step. RunInstruction tests for
    // null first and charges nothing.
    if (!BudgetStep() || !block)
        return;
    if (!EnterNesting())
        return;
    CurrentInstruction = block;
    block->Run(this, arguments, count);
    LeaveNesting();
}

void CScriptExecContext::RunInstruction(const CScriptInstruction* instruction)
{
    if (!instruction)
        return;
    // Once an error has stopped the run, the instructions that remain in the walk fall through
    // here without being executed.
    if (!BudgetStep() || State == ScriptRun_Stopped)
        return;
    if (!EnterNesting())
        return;
    CurrentInstruction = instruction;
    // Read once, because the instruction itself may switch profiling; the start and the end of the
    // timing must agree on it.
    const bool profiling = IsProfiling();
    if (profiling)
    {
        u64 now = 0;
        ClassicTimer_GetTicks(&now);
        ProfilingStack.Add({now, u32(CallDepth)});
    }
    // The instruction is not const to its own Execute: statements keep their
    // progress in the context, never in themselves.
    const_cast<CScriptInstruction*>(instruction)->Execute(this);
    // The stack is tested as well, since a reset during the instruction would have emptied it.
    if (profiling && ProfilingStack.Count)
        EndProfiling(instruction);
    LeaveNesting();
    Pending = 0;
}

// Books the time of one instruction on its own line and, inside a function, on the line of the
// call. The time is the instruction's own: what nested instructions of the same call used has
// already been taken out by moving its start tick.
void CScriptExecContext::EndProfiling(const CScriptInstruction* instruction)
{
    // Popped before any early return, so that the stack stays in step with RunInstruction.
    const ScriptProfileEntry entry = ProfilingStack.Items[--ProfilingStack.Count];
    if (instruction->Line == 0)
        return;
    u64 now = 0;
    ClassicTimer_GetTicks(&now);
    // A clock that has not moved, or has gone backwards, counts as zero instead of wrapping to a
    // huge unsigned time.
    u64 elapsed = now > entry.StartTick ? now - entry.StartTick : 0;
    // The instructions around this one, in the same call, start later by as
    // much, so that they do not count this time a second time.
    for (ScriptProfileEntry& outer : ProfilingStack)
        if (outer.CallDepth >= entry.CallDepth)
            outer.StartTick += elapsed;
    // This comes after the outer starts were moved: an interrupted or resumed instruction is
    // booked with no time, but its ticks still do not count for the instructions around it.
    if (State != ScriptRun_Running || Pending)
        elapsed = 0;

    const ScriptCallFrame* frame =
        CallDepth > 0 && u32(CallDepth) <= CallFrames.Count ? &CallFrames.Items[CallDepth - 1] : nullptr;
    const s32 frameLine = frame ? frame->Line : 0;
    const u32 frameColumnAndFile = frame ? frame->ColumnAndFile : 0;
    // Adds the time to the total chosen by the last argument: 0 for the line itself, 1 for a line
    // seen as a call site. The call position is stored at the first use of the entry and is not
    // changed by later calls from elsewhere.
    auto account = [&](u32 fileIndex, s32 line, u32 total) {
        ScriptLineProfile* profile = LineProfileFor(fileIndex, line);
        if (!profile)
            return;
        if (!profile->Used)
        {
            profile->Used = 1;
            profile->CallLine = frameLine;
            profile->CallColumnAndFile = frameColumnAndFile;
        }
        profile->Totals[total] += elapsed;
    };
    account(instruction->FileIndex, s32(instruction->Line), 0);
    // The main program runs in no call frame: its time stays on its lines.
    if (frame)
        account(frameColumnAndFile >> 16, frameLine, 1);
}

// Finds the entry of a line, making room for it when needed. All files share one array, and each
// file has a range in it given by its first index and count. The returned pointer is good only
// until the next call, which may move or enlarge the array.
ScriptLineProfile* CScriptExecContext::LineProfileFor(u32 fileIndex, s32 line)
{
    if (line <= 0 || u32(line) > ScriptExec_MaxProfiledLine || fileIndex > 0xFFFFu)
        return nullptr;
    if (fileIndex >= LineProfileFiles.Count)
    {
        // Files without lines get an empty range at the end of the array; their start is moved
        // along when an earlier file grows.
        const u32 end = LineProfiles.Count;
        while (LineProfileFiles.Count <= fileIndex)
            LineProfileFiles.Add({end, 0});
    }
    ScriptLineProfileRange& range = LineProfileFiles.Items[fileIndex];
    const u32 index = u32(line) - 1;
    if (index >= range.Count)
    {
        // The file's lines stay together: the new ones go in after its last,
        // and the files behind it move up.
        const u32 added = index + 1 - range.Count;
        const u32 at = range.First + range.Count;
        const u32 behind = LineProfiles.Count - at;
        // The ranges are not touched until the array has grown, so a failure here leaves them as
        // they were.
        if (!LineProfiles.SetCount(LineProfiles.Count + added))
            return nullptr;
        // Copied from the last entry down, because the old and the new places overlap and a
        // forward copy would overwrite entries not yet moved.
        for (u32 i = behind; i-- > 0;)
            LineProfiles.Items[at + added + i] = LineProfiles.Items[at + i];
        for (u32 i = 0; i < added; i++)
            LineProfiles.Items[at + i] = ScriptLineProfile();
        for (u32 f = fileIndex + 1; f < LineProfileFiles.Count; f++)
            LineProfileFiles.Items[f].First += added;
        range.Count += added;
    }
    return &LineProfiles.Items[range.First + index];
}

// Looks a line up without creating anything. Lines that merely fill a gap inside a range have an
// entry too, so Used tells whether time was ever booked there.
const ScriptLineProfile* CScriptExecContext::GetLineProfile(u32 fileIndex, s32 line) const
{
    if (line <= 0 || fileIndex >= LineProfileFiles.Count)
        return nullptr;
    const ScriptLineProfileRange& range = LineProfileFiles.Items[fileIndex];
    if (u32(line) > range.Count)
        return nullptr;
    const ScriptLineProfile& profile = LineProfiles.Items[range.First + u32(line) - 1];
    return profile.Used ? &profile : nullptr;
}

// Evaluates an expression into the value slot at the current depth. The depth is raised even when
// the evaluation fails, so the caller's PopValue has something to match. A slot already marked as
// evaluated is left from before a suspension: its value is used again and the expression does not
// run twice.
bool CScriptExecContext::Evaluate(const CScriptExpression* expression)
{
    const u32 depth = u32(ValueDepth);
    if (depth == Values.Count)
        Values.Add({0, nullptr});
    ValueDepth++;
    // The slot is addressed by index here and below, not through a kept reference, because nested
    // evaluations may add slots and move the array.
    if (Values.Items[depth].Evaluated)
        return true;
    if (!expression)
    {
        Error("Invalid expression");
        return false;
    }
    if (!EnterNesting())
        return false;
    if (State == ScriptRun_Stopped)
    {
        LeaveNesting();
        return false;
    }
    CurrentInstruction = expression;
    const_cast<CScriptExpression*>(expression)->Evaluate(this);
    LeaveNesting();
    // A suspended expression leaves its slot unmarked, so the resumed walk evaluates it again.
    if (State != ScriptRun_Running)
        return false;
    CheckResult(expression, Values.Items[depth].Value);
    Values.Items[depth].Evaluated = 1;
    return true;
}

// Reports a result that is infinite or not a number. Kinds other than Real, Vec2 and Vec3 have
// zero components to test and pass. A Vec2 with a finite first part and an infinite second one
// fails at index 1, and one message is given for the whole value.
void CScriptExecContext::CheckResult(const CScriptExpression* expression, const CScriptValue* value)
{
    if (expression->TypeIndex == -1 || !value)
        return;
    const u32 kind = expression->GetKind();
    const u32 components = kind == ScriptType_Real ? 1 : kind == ScriptType_Vec2 ? 2 : kind == ScriptType_Vec3 ? 3 : 0;
    for (u32 i = 0; i < components; i++)
    {
        if (std::isfinite(WordReal(value, i)))
            continue;
        const char* message = kind == ScriptType_Real   ? "Operation returned an invalid Real value."
                              : kind == ScriptType_Vec2 ? "Operation returned an invalid Vec2 value."
                                                        : "Operation returned an invalid Vec3 value.";
        Error(message, u32(std::strlen(message)));
        return;
    }
}

// Puts a ready value on the stack and takes a reference to it. When a slot already exists at this
// depth, the walk is catching up: the stored value stays and the argument is ignored.
void CScriptExecContext::PushValue(CScriptValue* value)
{
    if (u32(ValueDepth) == Values.Count)
    {
        if (value)
            value->RefCount++;
        Values.Add({1, value});
    }
    ValueDepth++;
}

// Drops the top value together with anything stored above it. With a depth of 3 and 5 slots, slots
// 4, 3 and 2 are released, and both the depth and the count end at 2. When the count is already
// below the depth, only the depth goes down.
void CScriptExecContext::PopValue()
{
    if (ValueDepth <= 0 || Values.Count == 0)
        return;
    // Slots above the depth are left from a suspended walk that this one has
    // passed: they go with the top.
    while (Values.Count >= u32(ValueDepth))
    {
        Pool.Release(&Values.Items[Values.Count - 1].Value);
        Values.Count--;
        if (Values.Count < u32(ValueDepth))
            break;
    }
    ValueDepth--;
}

// Stops the walk at a node but keeps the stacks, so that it can be taken up after RewindPositions.
// The step counter starts again from zero, which gives the next stretch the full budget; the steps
// used so far remain in LastRunInstructions.
void CScriptExecContext::Suspend(const CScriptNode* node)
{
    SetPosition(node);
    State = ScriptRun_Suspended;
    LastRunInstructions = InstructionCounter;
    InstructionCounter = 0;
}

// Opens a scope with its prepared locals and returns the depth before it. If a scope is already
// stored at this depth, it is entered again with the locals it has, so their values survive a
// suspension.
s32 CScriptExecContext::OpenScope(const ScriptPreparedLocal* locals, u32 count, s32 line, u32 columnAndFile)
{
    const s32 previous = ScopeDepth;
    if (u32(ScopeDepth) < Scopes.Count)
    {
        ScopeDepth++;
        return previous;
    }
    // The scope notes the number of locals before its own are added; CloseScope cuts the list back
    // to that mark.
    Scopes.Add({0, -1, Locals.Count, Values.Count, line, columnAndFile});
    for (u32 i = 0; i < count; i++)
        AddLocal(locals[i].NameId, locals[i].Value, *locals[i].Type, 0);
    ScopeDepth++;
    return previous;
}

void CScriptExecContext::CloseScope()
{
    if (ScopeDepth <= 0 || Scopes.Count == 0)
        return;
    ScopeDepth--;
    const ScriptScope& scope = Scopes.Items[Scopes.Count - 1];
    // The list is shortened by lowering Count, so what the dropped slots hold is released here
    // first.
    for (u32 i = scope.FirstLocal; i < Locals.Count; i++)
    {
        Pool.Release(&Locals.Items[i].Value);
        Pool.Release(&Locals.Items[i].Object);
        Locals.Items[i].Type.Release();
    }
    if (scope.FirstLocal < Locals.Count)
        Locals.Count = scope.FirstLocal;
    Scopes.Count--;
}

// Adds a local without looking for the same name. A later local hides an earlier one, since
// FindVariable searches from the end.
void CScriptExecContext::AddLocal(u32 nameId, CScriptValue* value, const CScriptType& type, u32 readOnly)
{
    ScriptVariable* local = Locals.AddSlot();
    if (!local)
        return;
    // The reference is taken only once there is a slot to hold it, so a failed AddSlot leaves the
    // count unchanged.
    if (value)
        value->RefCount++;
    local->NameId = nameId;
    local->Value = value;
    local->Type = type;
    local->ReadOnly = readOnly;
    local->IsAttribute = 0;
    local->Mode = 0;
    local->Object = nullptr;
}

void CScriptExecContext::DeclareLocal(u32 nameId, CScriptValue* value, const CScriptType& type, u32 readOnly)
{
    AddLocal(nameId, value, type, readOnly);
}

// The first declaration of a name in a unit wins. Reaching it again, as a resumed walk or a second
// run does, keeps the current value and ignores the one passed in.
void CScriptExecContext::DeclareGlobal(u32 unitKey, u32 nameId, CScriptValue* value, const CScriptType& type)
{
    for (const ScriptGlobal& global : Globals)
        if (global.UnitKey == unitKey && global.NameId == nameId)
            return;
    ScriptGlobal* global = Globals.AddSlot();
    if (!global)
        return;
    if (value)
        value->RefCount++;
    global->UnitKey = unitKey;
    global->NameId = nameId;
    global->Value = value;
    global->Type = type;
}

// Looks at the innermost scope alone, so a name that exists further out may be declared again
// inside. Outside all scopes the whole list of locals is searched.
bool CScriptExecContext::IsDeclaredInScope(u32 nameId) const
{
    const u32 first = ScopeDepth > 0 ? Scopes.Items[ScopeDepth - 1].FirstLocal : 0;
    for (u32 i = first; i < Locals.Count; i++)
        if (Locals.Items[i].NameId == nameId)
            return true;
    return false;
}

// Answers whether FindVariable would find the name, and has to follow the same rules of
// visibility: locals of the current call, then globals of the unit.
bool CScriptExecContext::HasVariable(u32 unitKey, u32 nameId) const
{
    u32 firstLocal = 0;
    if (CallDepth > 0)
    {
        const u32 firstScope = CallFrames.Items[CallDepth - 1].FirstScope;
        // A call that has not opened its first scope yet has no locals. Starting at the end of the
        // list keeps those of the caller hidden.
        firstLocal = firstScope < Scopes.Count ? Scopes.Items[firstScope].FirstLocal : Locals.Count;
    }
    for (u32 i = firstLocal; i < Locals.Count; i++)
        if (Locals.Items[i].NameId == nameId)
            return true;
    for (const ScriptGlobal& global : Globals)
        if (global.UnitKey == unitKey && global.NameId == nameId)
            return true;
    return false;
}

// Tells whether the context class of the program, or one of its parents, has a member of this
// name. The names are collected at the first question and kept until BindProgram. The name is
// compared by length and bytes, so it need not end in a zero.
bool CScriptExecContext::IsContextMember(const char* name, u32 length)
{
    if (!Program || !Program->Params.ContextClassId)
        return false;
    if (!ContextMembersBuilt)
    {
        // Set before the search, so an unknown class gives an empty list that is not looked up
        // again each time.
        ContextMembersBuilt = true;
        for (const CMwClassInfo* info = CMwEngineManager_FindClassInfo(Program->Params.ContextClassId); info;
             info = info->Parent)
            for (u32 i = 0; i < info->MemberCount; i++)
                if (info->Members[i])
                    ContextMembers.Add(CFastString(info->Members[i]->Name));
    }
    for (const CFastString& member : ContextMembers)
        if (member.GetLength() == length && std::memcmp(member.GetText(), name, length) == 0)
            return true;
    return false;
}

// Enters a function call. A frame already stored at this depth belongs to the suspended run and is
// kept, including the base that was worked out when the call was first made.
void CScriptExecContext::PushCallFrame(const CScriptFunction* function, u32 argumentCount, s32 line,
                                       u32 columnAndFile, s32 unit)
{
    if (u32(CallDepth) == CallFrames.Count)
    {
        // The slot for the result lies just below the arguments. With 5 values on the stack and 2
        // arguments the base is 2: slot 2 takes the result, slots 3 and 4 are the arguments. The
        // values must therefore be pushed before the frame.
        const u32 base = Values.Count >= argumentCount + 1 ? Values.Count - argumentCount - 1 : 0;
        CallFrames.Add({function, Scopes.Count, base, line, columnAndFile, unit});
    }
    CallDepth++;
}

void CScriptExecContext::PopCallFrame()
{
    if (CallDepth <= 0 || CallFrames.Count == 0)
        return;
    CallDepth--;
    CallFrames.Count--;
}

// Inside a function this is the unit that owns the function, which can differ from the program
// being run.
const CScriptUnit* CScriptExecContext::CurrentProgram() const
{
    if (CallDepth > 0 && CallFrames.Items[CallDepth - 1].Function)
        return CallFrames.Items[CallDepth - 1].Function->OwnerProgram;
    return Program;
}

// Zero levels up means the current call, one its caller; null means there are not that many calls.
// The pointer leads into the value stack and must not be kept while values are pushed.
CScriptValue** CScriptExecContext::FrameResultSlot(u32 levelsUp)
{
    if (u32(CallDepth) <= levelsUp)
        return nullptr;
    const u32 base = CallFrames.Items[u32(CallDepth) - 1 - levelsUp].ArgumentBase;
    return base < Values.Count ? &Values.Items[base].Value : nullptr;
}

void CScriptExecContext::PushDebugFrame(s32 line, u32 columnAndFile, const CScriptFunction* function,
                                        const CScriptProgram* program)
{
    DebugFrames.Add({line, columnAndFile, function, program});
}

void CScriptExecContext::PopDebugFrame()
{
    if (DebugFrames.Count)
        DebugFrames.Count--;
}

// Reserves n registers, all null, and returns the index of the new frame. Growing moves the array,
// so pointers obtained from GetRegisterFrame before this call must be fetched again.
u32 CScriptExecContext::PushRegisters(u32 n)
{
    RegisterFrames.Add(n);
    if (RegisterCount + n > RegisterCapacity)
    {
        // Grows by half, or further if that is not enough: from 32, a need of 40 gives 48 and a
        // need of 60 gives 60.
        const u32 capacity = std::max(RegisterCount + n, RegisterCapacity * 3 / 2);
        CScriptValue** grown = new CScriptValue*[capacity]();
        std::memcpy(grown, Registers, RegisterCount * sizeof(CScriptValue*));
        delete[] Registers;
        Registers = grown;
        RegisterCapacity = capacity;
    }
    for (u32 i = 0; i < n; i++)
        Registers[RegisterCount + i] = nullptr;
    RegisterCount += n;
    return RegisterFrames.Count - 1;
}

CScriptValue** CScriptExecContext::GetRegisterFrame(u32 frame, u32* n)
{
    *n = frame < RegisterFrames.Count ? RegisterFrames.Items[frame] : 0;
    // The start is counted back from the end of the registers in use, so the frame asked for has
    // to be the newest one. An unknown frame gives a size of 0.
    return Registers + (RegisterCount - *n);
}

// Releases the registers of the newest frame from the top down. Frames must be popped in the
// reverse order of their pushes.
void CScriptExecContext::PopRegisters()
{
    if (!RegisterFrames.Count)
        return;
    const u32 n = RegisterFrames.Items[--RegisterFrames.Count];
    for (u32 i = 0; i < n && RegisterCount > 0; i++)
        Pool.Release(&Registers[--RegisterCount]);
}

// Remembers where the run is, for messages. Nodes without a line leave the last known position in
// place. File 0 is the main text; its position is kept apart, so entering an included file does
// not overwrite it.
void CScriptExecContext::SetPosition(const CScriptNode* node)
{
    if (!node || node->Line == 0)
        return;
    if (node->FileIndex == 0)
    {
        Position = node;
        PositionInInclude = false;
    }
    else
    {
        IncludePosition = node;
        PositionInInclude = true;
    }
}

// Records the error that stops the run. If there is one already, the message goes to the warnings,
// so ErrorText keeps the first cause and not one of its consequences.
void CScriptExecContext::Error(const char* message, u32 length)
{
    if (!ErrorText.IsEmpty())
    {
        Warning(message, length);
        return;
    }
    // The position has to be brought up to date before the text is built, because FormatMessage
    // reads it.
    SetPosition(CurrentInstruction);
    FormatMessage(nullptr, 0, message, length, "ERR ", &ErrorText);
    State = ScriptRun_Stopped;
}

// The same as Error for 16-bit text; both share ErrorText, so whichever comes first is kept.
void CScriptExecContext::ErrorW(const u16* message, u32 length)
{
    if (!ErrorText.IsEmpty())
    {
        WarningW(message, length);
        return;
    }
    SetPosition(CurrentInstruction);
    FormatMessage(message, length, nullptr, 0, "ERR ", &ErrorText);
    State = ScriptRun_Stopped;
}

// Adds a message to WarningText and lets the run go on; State is not changed.
void CScriptExecContext::Warning(const char* message, u32 length)
{
    SetPosition(CurrentInstruction);
    // FormatMessage empties its output, so the text is built apart and then appended; writing to
    // WarningText directly would lose the earlier warnings.
    CFastStringInt line;
    FormatMessage(nullptr, 0, message, length, "WARN ", &line);
    // The call stack already ends in a line break, so this one leaves an empty line between two
    // warnings.
    line.AppendAscii("\n");
    WarningText.Append(line);
}

void CScriptExecContext::WarningW(const u16* message, u32 length)
{
    SetPosition(CurrentInstruction);
    CFastStringInt line;
    FormatMessage(message, length, nullptr, 0, "WARN ", &line);
    line.AppendAscii("\n");
    WarningText.Append(line);
}

static const CFastStringInt* ProgramFileName(const CScriptProgram* program, u32 fileIndex)
{
    if (program && fileIndex < program->FileNames.Count)
        return &program->FileNames.Items[fileIndex];
    return nullptr;
}

// Builds the prefix, the position, the message and the call stack. The main text gives "ERR [12,
// 5] ", while an included file named "a.txt" gives "ERR [a.txt: 12, 5] ". One of wide and narrow
// is null, and the other carries the message.
void CScriptExecContext::FormatMessage(const u16* wide, u32 wideLength, const char* narrow, u32 narrowLength,
                                       const char* prefix, CFastStringInt* out)
{
    out->Clear();
    AppendAscii(out, prefix);
    if (PositionInInclude && IncludePosition)
    {
        AppendAscii(out, "[");
        if (const CFastStringInt* name = ProgramFileName(Program, IncludePosition->FileIndex))
            out->Append(*name);
        FastStringInt_AppendFormat(*out, ": %d, %d] ", s32(IncludePosition->Line), s32(IncludePosition->Column));
    }
    else
    {
        FastStringInt_AppendFormat(*out, "[%d, %d] ", Position ? s32(Position->Line) : 0,
                                   Position ? s32(Position->Column) : 0);
    }
    if (wide)
        out->Append(wide, wideLength);
    if (narrow)
        out->AppendAscii(narrow, narrowLength);
    out->AppendAscii("\n");
    DescribeCallStack(out);
}

const char* CScriptExecContext::GetCurrentFileName() const
{
    if (!Name.IsEmpty())
        return Name.GetText();
    return "?";
}

// Writes one line of the call stack, in the form "name::function() [12, 5]".
void CScriptExecContext::AppendPositionLine(CFastStringInt* out, const char* separator, s32 line, u32 column,
                                            u32 fileIndex, const CScriptFunction* function)
{
    AppendAscii(out, separator);
    if (fileIndex == 0)
    {
        // For the main text, the context's own name comes first, then the debug name of the
        // program, and "?" when both are empty.
        if (!Name.IsEmpty() || !Program || Program->DebugName.IsEmpty())
            AppendAscii(out, GetCurrentFileName());
        else
            out->Append(Program->DebugName);
    }
    else if (const CFastStringInt* name = ProgramFileName(Program, fileIndex))
        out->Append(*name);
    else
        AppendAscii(out, "xxx");
    FastStringInt_AppendFormat(*out, "::%s() [%d, %d]\n", ScriptFunction_GetName(function), line, s32(column));
}

void CScriptExecContext::DescribeCallStack(CFastStringInt* out, const char* separator)
{
    const CScriptNode* current = PositionInInclude && IncludePosition ? IncludePosition : Position;
    // Each line names the function the position lies in: the innermost
    // frame's callee first, then each caller outwards.
    const auto functionAt = [this](u32 frame) -> const CScriptFunction* {
        return frame < DebugFrames.Count ? DebugFrames.Items[frame].Function : nullptr;
    };
    const u32 frames = DebugFrames.Count;
    AppendPositionLine(out, separator, current ? s32(current->Line) : 0, current ? current->Column : 0,
                       current ? current->FileIndex : 0, frames ? functionAt(frames - 1) : nullptr);
    for (u32 i = frames; i-- > 0;)
    {
        const ScriptDebugFrame& frame = DebugFrames.Items[i];
        AppendPositionLine(out, separator, frame.Line, frame.ColumnAndFile & 0xFFFFu, frame.ColumnAndFile >> 16,
                           i > 0 ? functionAt(i - 1) : nullptr);
    }
}

// Prints an enum value as "::Name::Label". The type carries only the address of its label table,
// so the name is found by searching the registered classes for an enum that uses the same table.
void ScriptEnum_AppendValueText(const void* labels, u32 index, CFastStringInt* out)
{
    const SMwClassEnum* found = nullptr;
    for (const CMwClassInfo* info = CMwClassInfo_GetRegistryHead(); info && !found; info = info->NextInRegistry)
        for (u32 i = 0; i < info->EnumCount; i++)
            if (info->Enums[i].Labels == labels)
            {
                found = &info->Enums[i];
                break;
            }
    AppendAscii(out, "::");
    if (!found || found->ValueCount == 0 || !found->Labels)
    {
        // An enum without value names has nothing to print for any index.
        if (found)
            AppendAscii(out, found->Name);
        AppendAscii(out, "::???");
        return;
    }
    AppendAscii(out, found->Name);
    AppendAscii(out, "::");
    // An index past the last value falls back to the first label: index 7 of an enum with 3 values
    // prints label 0.
    AppendAscii(out, found->Labels[index < found->ValueCount ? index : 0]);
}

// An engine member array holds no items of its own: each is reached through
// the array's path plus its index, an object as an object value, anything else
// read into a value first. An item whose read fails prints nothing.
void CScriptExecContext::AppendMemberArrayText(const CScriptValue* array, const CScriptType& type,
                                               CFastStringInt* out, bool quote)
{
    AppendAscii(out, "[");
    CScriptType element;
    const CMwMemberInfo* member = ScriptType_MemberArrayRecord(type);
    // A null array, or a type whose element cannot be worked out, counts as empty and prints "[]".
    const u32 count = array && ScriptType_MemberArrayElement(type, &element) ? GetArrayItemCount(array) : 0;
    // Reading an item can raise an error, so the state is tested before each one and the list is
    // cut short once the run has stopped.
    for (u32 i = 0; i < count && State != ScriptRun_Stopped; i++)
    {
        if (i > 0)
            AppendAscii(out, ", ");
        CScriptValue* item = nullptr;
        Pool.Assign(&item, const_cast<CScriptValue*>(array));
        Pool.PathAppendIndex(&item, i);
        // In an object value a non-zero first word means Null, as ValuesEqual reads it too.
        // Clearing it makes the item count by its path.
        item->Payload[0] = 0;
        if (element.Kind == ScriptType_Class)
            AppendValueText(item, element, out, quote);
        else
        {
            CScriptValue* read = nullptr;
            Pool.SetDefault(&read, element.Kind);
            if (ReadMember(&read, member ? member->Tail.Container.ItemType : 0, item->Path))
                AppendValueText(read, element, out, quote);
            Pool.Release(&read);
        }
        Pool.Release(&item);
    }
    AppendAscii(out, "]");
}

// Appends the printed form of a value to out, which keeps what it already holds. Arrays call this
// again for their keys and values, and quote is passed down, so texts inside an array are quoted
// like a single one.
void CScriptExecContext::AppendValueText(const CScriptValue* value, const CScriptType& type, CFastStringInt* out,
                                         bool quote)
{
    // This is only a reservation to save growing; the 2 extra characters leave room for the
    // quotes.
    u32 room = 10;
    if (type.Kind == ScriptType_Text && value && value->Text)
        room = std::max(room, value->Text->GetLength() + 2);
    out->Reserve(out->GetLength() + room);
    switch (type.Kind)
    {
        case ScriptType_Void:
            AppendAscii(out, "*Void*");
            return;
        case ScriptType_Iso4:
            AppendAscii(out, "*UNPRINTABLE DATA*");
            return;
        case ScriptType_Class:
        {
            // A typed object gets its class in front, such as "(Name*)Null"; without a class in
            // the type, only the object itself is printed. The script name of the class is
            // preferred to the engine's name where the catalog has one.
            if (type.Operand1 != 0 && type.Operand1 != ScriptType_NoOperand)
            {
                const CMwClassInfo* info = CMwEngineManager_FindClassInfo(type.Operand1);
                const char* name = info ? info->Name : "?";
                const CScriptClassCatalog* catalog =
                    Program && Program->Params.ClassCatalog ? Program->Params.ClassCatalog : ScriptClassCatalog_GetGlobal();
                if (const char* scriptName = catalog->GetScriptName(name))
                    name = scriptName;
                FastStringInt_AppendFormat(*out, "(%s*)", name);
            }
            // Objects are reached through their member path at each use; a
            // Null value, or one whose path leads nowhere now, prints "Null",
            // an object with an identifier its identifier.
            CMwNod* object = FindObjectQuietly(value);
            const CMwId* id = object ? object->GetIdPtr() : nullptr;
            if (!object)
                AppendAscii(out, "Null");
            else if (id && !id->IsUnassigned())
                ScriptText_AppendIdent(out, id->Value);
            else
                AppendAscii(out, "???");
            return;
        }
        case ScriptType_Enum:
            ScriptEnum_AppendValueText(type.Descriptor, value ? value->Payload[0] : 0, out);
            return;
        case ScriptType_Array:
        {
            AppendAscii(out, "[");
            const CScriptType* keyType = type.GetKeyType();
            const CScriptType* elementType = type.GetElementType();
            // A Void key type marks a plain list, printed as "[1, 2]"; with keys it becomes
            // "[5=>1, 8=>2]".
            const bool keyed = keyType && keyType->Kind != ScriptType_Void;
            if (value && value->Array && elementType)
            {
                for (u32 i = 0; i < value->Array->Count; i++)
                {
                    const ScriptArrayEntry& entry = value->Array->Items[i];
                    if (i > 0)
                        AppendAscii(out, ", ");
                    if (keyed)
                    {
                        AppendValueText(entry.Key, *keyType, out, quote);
                        AppendAscii(out, "=>");
                    }
                    AppendValueText(entry.Value, *elementType, out, quote);
                }
            }
            AppendAscii(out, "]");
            return;
        }
        case ScriptType_MemberArray:
            AppendMemberArrayText(value, type, out, quote);
            return;
        default:
            // The kinds are compared by their order in the enumeration. A kind placed after
            // ScriptType_Int2 prints as unprintable unless it gets a case above.
            if (type.Kind > ScriptType_Int2)
            {
                AppendAscii(out, "*UNPRINTABLE DATA*");
                return;
            }
            AppendScalarText(value, type, out, quote);
            return;
    }
}

void CScriptExecContext::AppendScalarText(const CScriptValue* value, const CScriptType& type, CFastStringInt* out,
                                          bool quote)
{
    // A null value is replaced by one shared default value, so the cases below can read it without
    // a test of their own. A Text value may still have no string, which prints as empty.
    static const CScriptValue zero;
    if (!value)
        value = &zero;
    switch (type.Kind)
    {
        case ScriptType_Boolean:
            ScriptText_AppendBoolean(out, value->Payload[0] != 0);
            break;
        case ScriptType_Integer:
            ScriptText_AppendInteger(out, s32(value->Payload[0]));
            break;
        case ScriptType_Real:
            ScriptText_AppendReal(out, WordReal(value, 0));
            break;
        case ScriptType_Text:
            if (quote)
                AppendAscii(out, "\"");
            if (value->Text)
                out->Append(*value->Text);
            if (quote)
                AppendAscii(out, "\"");
            break;
        case ScriptType_Vec2:
        case ScriptType_Vec3:
        {
            const u32 n = type.Kind == ScriptType_Vec2 ? 2 : 3;
            AppendAscii(out, "<");
            for (u32 i = 0; i < n; i++)
            {
                if (i > 0)
                    AppendAscii(out, ", ");
                ScriptText_AppendReal(out, WordReal(value, i));
            }
            AppendAscii(out, ">");
            break;
        }
        case ScriptType_Int2:
        case ScriptType_Int3:
        {
            const u32 n = type.Kind == ScriptType_Int2 ? 2 : 3;
            AppendAscii(out, "<");
            for (u32 i = 0; i < n; i++)
            {
                if (i > 0)
                    AppendAscii(out, ", ");
                // Components are joined in order, so an Int2 of 3 and 4 prints "<3, 4>".
                ScriptText_AppendInteger(out, s32(value->Payload[i]));
            }
            AppendAscii(out, ">");
            break;
        }
        case ScriptType_Ident:
            ScriptText_AppendIdent(out, value->Payload[0]);
            break;
        default:
            AppendAscii(out, "???");
            break;
    }
}

// Compares two values of one type. An object counts as Null when the pointer is null, its first
// word is set or the context has no object; two Nulls are equal, and a Null differs from anything
// else. For other kinds, a null pointer equals only another null pointer.
bool CScriptExecContext::ValuesEqual(const CScriptValue* a, const CScriptValue* b, const CScriptType& type)
{
    if (type.Kind == ScriptType_Class || type.Kind == ScriptType_MemberArray)
    {
        // Resolved objects: only Null is reachable without an object tree.
        const bool nullA = !a || a->Payload[0] || !ContextObject;
        const bool nullB = !b || b->Payload[0] || !ContextObject;
        if (nullA || nullB)
            return nullA && nullB;
        const u32 lengthA = a->Path ? a->Path->Count : 0;
        const u32 lengthB = b->Path ? b->Path->Count : 0;
        return lengthA == 0 && lengthB == 0;
    }
    if (!a || !b)
        return a == b;
    return CScriptValue_Equal(a, b, type);
}

// Compares a live value with a stored copy, using the type kept in the copy. Object, member array,
// Iso4 and unset kinds are reported as different whatever they hold, while Void is reported as
// equal.
bool CScriptExecContext::ValueEqualsStored(const CScriptValue* value, const CScriptStoredValue& stored)
{
    const CScriptType& type = stored.Type;
    switch (type.Kind)
    {
        case ScriptType_Void:
            return true;
        case ScriptType_Class:
        case ScriptType_MemberArray:
        case ScriptType_Iso4:
        case ScriptType_Unset:
            return false;
        case ScriptType_Array:
        {
            // A missing array counts as an empty one, so it equals a stored array without
            // elements.
            const u32 count = value && value->Array ? value->Array->Count : 0;
            if (count != stored.Elements.Count)
                return false;
            // Elements are matched by place, so the same entries in another order are different.
            // The keys are compared after all the values, and only for an array that has a key
            // type.
            for (u32 i = 0; i < count; i++)
                if (!stored.Elements.Items[i].Value ||
                    !ValueEqualsStored(value->Array->Items[i].Value, *stored.Elements.Items[i].Value))
                    return false;
            const CScriptType* keyType = type.GetKeyType();
            if (keyType && keyType->Kind != ScriptType_Void)
                for (u32 i = 0; i < count; i++)
                    if (!stored.Elements.Items[i].Key ||
                        !ValueEqualsStored(value->Array->Items[i].Key, *stored.Elements.Items[i].Key))
                        return false;
            return true;
        }
        default:
        {
            if (!value)
                return false;
            // The stored value is put into a temporary one so that CScriptValue_Equal can be used
            // for both sides.
            CScriptValue other;
            std::memcpy(other.Payload, stored.Payload, sizeof(other.Payload));
            CFastStringInt text(stored.TextValue);
            other.Text = &text;
            const bool equal = CScriptValue_Equal(value, &other, type);
            // The text is a local object that the temporary value only borrows. It is taken out
            // again before the two are destroyed, the text being the first to go.
            other.Text = nullptr;
            return equal;
        }
    }
}

// Returns the value of a text literal, built at its first use and then shared. The cache keeps the
// reference, so a caller that stores the value has to take its own. Null means there is no
// program, no string table or no text with this index.
CScriptValue* CScriptExecContext::GetTextLiteral(u32 index, bool translatable)
{
    const CScriptStringTable* strings = Program ? Program->Strings : nullptr;
    if (!strings || index >= strings->GetTextCount())
        return nullptr;
    // Each text has two slots, so text 3 uses slot 6 as it stands and slot 7 with the translatable
    // mark.
    const u32 slot = index * 2u + (translatable ? 1u : 0u);
    if (slot >= LiteralCount)
    {
        // Room is made for all texts of the table at once: 10 texts give 20 slots. New slots start
        // as null, which marks a literal not built yet.
        const u32 count = std::max(slot + 1, strings->GetTextCount() * 2u);
        CScriptValue** grown = new CScriptValue*[count]();
        if (Literals)
            std::memcpy(grown, Literals, LiteralCount * sizeof(CScriptValue*));
        delete[] Literals;
        Literals = grown;
        LiteralCount = count;
    }
    if (!Literals[slot])
    {
        const CFastStringIntView text = strings->GetText(index);
        Pool.MakeUnique(&Literals[slot]);
        CScriptValue* value = Literals[slot];
        std::memset(value->Payload, 0, sizeof(value->Payload));
        value->Text = Pool.TakeText();
        value->Text->Clear();
        if (translatable)
            value->Text->Append(&TranslatableMark, 1);
        value->Text->Append(text.Text, text.Length);
    }
    return Literals[slot];
}

// Finds a variable by name: first the locals of the current call, then the globals of the unit.
// When nothing matches, both Value and Attribute stay unset. The pointers lead into the buffers of
// the context and must not be kept while variables are declared.
ScriptVariableRef CScriptExecContext::FindVariable(u32 unitKey, u32 nameId)
{
    ScriptVariableRef found;
    u32 firstLocal = 0;
    if (CallDepth > 0)
    {
        const u32 firstScope = CallFrames.Items[CallDepth - 1].FirstScope;
        firstLocal = firstScope < Scopes.Count ? Scopes.Items[firstScope].FirstLocal : Locals.Count;
    }
    // Searched from the newest local back, so that the innermost declaration hides those further
    // out.
    for (u32 i = Locals.Count; i > firstLocal; i--)
    {
        ScriptVariable& local = Locals.Items[i - 1];
        if (local.NameId == nameId)
        {
            // An attribute is handed back as the whole local rather than as a value slot, so
            // callers have to handle the two cases apart.
            if (local.IsAttribute)
                found.Attribute = &local;
            else
                found.Value = &local.Value;
            found.Type = &local.Type;
            found.ReadOnly = local.ReadOnly;
            return found;
        }
    }
    for (ScriptGlobal& global : Globals)
        if (global.UnitKey == unitKey && global.NameId == nameId)
        {
            found.Value = &global.Value;
            found.Type = &global.Type;
            return found;
        }
    return found;
}

// Gives the key under which a global is declared and found; DeclareGlobal and FindVariable compare
// it exactly, so both need the key from the same rule. A negative unit becomes 0.
u32 CScriptExecContext::GlobalUnitKey(s32 unit) const
{
    if (!Program || Program->GlobalSharing == ScriptGlobals_PerProgram)
        return unit < 0 ? 0u : u32(unit);
    // With one key for all units, globals of the same name are one variable.
    if (Program->GlobalSharing == ScriptGlobals_SharedByAll)
        return 0;
    // In the remaining mode the unit of the current call goes before the one passed in: with unit
    // 2 and a frame of unit 5 the key is 5, and outside a call it is 2.
    if (CallDepth > 0 && CallFrames.Items[CallDepth - 1].Unit >= 0)
        return u32(CallFrames.Items[CallDepth - 1].Unit);
    return unit < 0 ? 0u : u32(unit);
}
