#pragma once
// CScriptExecContext: the interpreter's state. It runs the node tree of a
// compiled program by walking it: blocks, instructions and expressions call
// back into it to run their children, push and pop values, open scopes and
// call frames, and report run-time errors. The compiler uses one as its symbol
// table: the scopes, the locals and the variable lookups serve it as well.
//
// Runs are resumable. A suspending statement ends a run in the state Suspended
// with every stack keeping its records; the next run walks the tree again from
// the top, and each node finds its progress in those records (blocks their
// statement index, statements their resume position, expressions their
// evaluated slots).
//
// A run is bounded: an instruction budget per run and a maximum nesting of
// blocks, instructions and expressions. Both default to the compile
// parameters' defaults; a host that binds a program takes the program's own
// limits, and no limit (-1) is only ever set on explicit request, since a
// script that never yields or recurses without end would otherwise run for
// ever or overflow the stack.
//
// Run-time reports: the first error of a run goes to the error text as
// "ERR [line, column] message", every later error and every warning to the
// warning text with "WARN ". Each report is followed by one tab-led line per
// call level.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "ScriptType.h"
#include "ScriptValue.h"

#include <string_view>

class CMwId;
class CMwMemberInfo;
class CMwNod;
class CMwParamPath;
class CMwParamValue;
class CScriptBlock;
class CScriptExpression;
class CScriptFunction;
class CScriptInstruction;
class CScriptNode;
class CScriptProgram;
class CScriptStoredValue;
class CScriptUnit;

enum EScriptRunState : u32
{
    ScriptRun_Running = 0,
    ScriptRun_Stopped = 3,
    ScriptRun_Suspended = 4,
    ScriptRun_Breaking = 5,
    ScriptRun_Continuing = 6,
    ScriptRun_Returning = 7,
};

// The defaults of the two execution limits (the compile parameters carry the same).
constexpr s32 ScriptExec_DefaultBudget = 1000000;
constexpr s32 ScriptExec_DefaultNesting = 800;
constexpr s32 ScriptExec_NoLimit = -1;

constexpr const char* ScriptExec_ResourceMessage =
    "This script is consumming too many ressources. It has been stopped to prevent performance issues. "
    "The script should call yield more often.";

struct ScriptValueSlot
{
    u32 Evaluated;
    CScriptValue* Value;
};

struct ScriptScope
{
    u32 StatementIndex;
    s32 ResumePosition; // -1: the statement has not started
    u32 FirstLocal;
    u32 ValueBase;
    s32 Line;
    u32 ColumnAndFile;
};

struct ScriptCallFrame
{
    const CScriptFunction* Function; // null for the main program
    u32 FirstScope;
    u32 ArgumentBase; // the call's result slot, just below its arguments
    s32 Line;
    u32 ColumnAndFile;
    s32 Unit;
};

struct ScriptDebugFrame
{
    s32 Line;
    u32 ColumnAndFile;               // column in the low 16 bits
    const CScriptFunction* Function; // null: the main program
    const CScriptProgram* Program;
};

struct ScriptVariable
{
    u32 NameId;
    CScriptValue* Value; // null for attributes
    CScriptType Type;
    u32 ReadOnly;
    // Attribute variables live on an engine object: Object holds the path from
    // the context object to it and, as its text, the attribute's name in the
    // object's lists; Mode is the storage mode (0 plain).
    u32 IsAttribute = 0;
    u32 Mode = 0;
    CScriptValue* Object = nullptr;
};

// A variable found by name: its value holder, type and write right.
struct ScriptVariableRef
{
    CScriptValue** Value = nullptr;
    const CScriptType* Type = nullptr;
    u32 ReadOnly = 0;
    ScriptVariable* Attribute = nullptr; // set for attribute variables (Value null)
    explicit operator bool() const { return Value != nullptr || Attribute != nullptr; }
};

struct ScriptGlobal
{
    u32 UnitKey;
    u32 NameId;
    CScriptValue* Value;
    CScriptType Type;
};

// A local handed to OpenScope: {identifier, value, type}.
struct ScriptPreparedLocal
{
    u32 NameId;
    CScriptValue* Value;
    const CScriptType* Type;
};

struct ScriptProfileEntry
{
    u64 StartTick;
    u32 CallDepth;
};

// The time spent on one source line while profiling is on, in
// performance-counter ticks: Totals[0] in the instructions of the line itself,
// Totals[1] in the instructions of the function declared on it. The line
// keeps the position of the call frame it was first timed in.
struct ScriptLineProfile
{
    u64 Totals[2] = {0, 0};
    s32 CallLine = 0;
    u32 CallColumnAndFile = 0;
    u32 Used = 0;
};

// The lines of one file in the line-profile table.
struct ScriptLineProfileRange
{
    u32 First = 0;
    u32 Count = 0;
};

// Lines beyond this one are not profiled (no text of a program is that long).
constexpr u32 ScriptExec_MaxProfiledLine = 1u << 20;

class CScriptExecContext
{
public:
    CScriptExecContext();
    ~CScriptExecContext();
    CScriptExecContext(const CScriptExecContext&) = delete;
    CScriptExecContext& operator=(const CScriptExecContext&) = delete;

    // Host set-up: the program to run and its two limits (a limit that does
    // not fit the signed field is clamped, never read as "no limit").
    void BindProgram(CScriptProgram* program);
    // Explicit limits; ScriptExec_NoLimit lifts one.
    void SetLimits(s32 budget, s32 nesting);

    void Reset();
    void ResetAndReleaseLiterals();
    // The profile of a line of a file, or null while that line was never timed.
    const ScriptLineProfile* GetLineProfile(u32 fileIndex, s32 line) const;
    void RewindPositions();

    // Running.
    void RunBlock(const CScriptBlock* block, CScriptValue* const* arguments, u32 count);
    void RunInstruction(const CScriptInstruction* instruction);
    bool Evaluate(const CScriptExpression* expression);
    void PushValue(CScriptValue* value);
    void PopValue();
    // The slot at index (0 = bottom) and the top slot's value handle.
    ScriptValueSlot& GetSlot(u32 index) { return Values.Items[index]; }
    CScriptValue* TopValue() const { return ValueDepth > 0 ? Values.Items[ValueDepth - 1].Value : nullptr; }
    // Suspends at node (yield, sleep, wait, meanwhile).
    void Suspend(const CScriptNode* node);

    s32 OpenScope(const ScriptPreparedLocal* locals, u32 count, s32 line, u32 columnAndFile);
    void CloseScope();
    ScriptScope* CurrentScope() { return ScopeDepth > 0 ? &Scopes.Items[ScopeDepth - 1] : nullptr; }

    void PushCallFrame(const CScriptFunction* function, u32 argumentCount, s32 line, u32 columnAndFile, s32 unit);
    void PopCallFrame();
    const CScriptUnit* CurrentProgram() const;
    CScriptValue** FrameResultSlot(u32 levelsUp);
    void PushDebugFrame(s32 line, u32 columnAndFile, const CScriptFunction* function, const CScriptProgram* program);
    void PopDebugFrame();

    u32 PushRegisters(u32 n);
    CScriptValue** GetRegisterFrame(u32 frame, u32* n);
    void PopRegisters();

    // Symbols (also the compiler's).
    void AddLocal(u32 nameId, CScriptValue* value, const CScriptType& type, u32 readOnly);
    void DeclareLocal(u32 nameId, CScriptValue* value, const CScriptType& type, u32 readOnly);
    // A global the context already has keeps its value.
    void DeclareGlobal(u32 unitKey, u32 nameId, CScriptValue* value, const CScriptType& type);
    bool IsDeclaredInScope(u32 nameId) const;
    // A local of the current call frame or a global of the unit.
    bool HasVariable(u32 unitKey, u32 nameId) const;
    bool IsContextMember(const char* name, u32 length);

    void SetPosition(const CScriptNode* node);

    // Reporting.
    void Error(const char* message, u32 length);
    void Error(std::string_view message) { Error(message.data(), u32(message.size())); }
    void ErrorW(const u16* message, u32 length);
    void Warning(const char* message, u32 length);
    void WarningW(const u16* message, u32 length);
    void FormatMessage(const u16* wide, u32 wideLength, const char* narrow, u32 narrowLength, const char* prefix,
                       CFastStringInt* out);
    void DescribeCallStack(CFastStringInt* out, const char* separator = "\t");
    const char* GetCurrentFileName() const;

    // Values as text and equality.
    void AppendValueText(const CScriptValue* value, const CScriptType& type, CFastStringInt* out, bool quote);
    void AppendScalarText(const CScriptValue* value, const CScriptType& type, CFastStringInt* out, bool quote);
    void AppendMemberArrayText(const CScriptValue* array, const CScriptType& type, CFastStringInt* out, bool quote);
    bool ValuesEqual(const CScriptValue* a, const CScriptValue* b, const CScriptType& type);
    bool ValueEqualsStored(const CScriptValue* value, const CScriptStoredValue& stored);

    // The shared value of text literal index of the program's string table
    // (translatable: U+0092 first); null for an index outside the table.
    CScriptValue* GetTextLiteral(u32 index, bool translatable);
    // Drops the cached literal values (values still in use keep theirs).
    void ReleaseLiteralCache() { Pool.ReleaseHandles(&Literals, &LiteralCount); }

    // Variables by name key: the locals of the current call, then the globals
    // of the unit key. Null when neither has the name.
    ScriptVariableRef FindVariable(u32 unitKey, u32 nameId);
    // The unit key of the globals that code of unit (a unit index) names,
    // after the program's global-sharing mode.
    u32 GlobalUnitKey(s32 unit) const;

    // Engine objects, reached only through member paths from the context
    // object (ScriptObjectAccess.cpp). No object pointer outlives a call.
    CMwNod* GetObject(const CScriptValue* value);
    // The same without a run-time error or access report: null for a Null
    // value and for a path that cannot be followed (printing an object).
    CMwNod* FindObjectQuietly(const CScriptValue* value);
    CMwNod* GetObjectByPath(CMwParamPath* path);
    bool CheckPath(CMwParamPath* path);
    u32 GetParam(CMwParamPath* path, CMwParamValue* out);
    void SetParam(CMwParamPath* path, const void* value);
    // False when the member could not be read (the handle is left as it was).
    bool ReadMember(CScriptValue** handle, u32 code, CMwParamPath* path);
    void WriteMember(const CScriptValue* value, u32 code, CMwParamPath* path, const CMwMemberInfo* member);
    void AppendKeyToPath(CScriptValue** handle, const CScriptValue* key, const CScriptType& keyType);
    bool IndexPath(CScriptValue** handle, const CScriptValue* key, const CScriptType& keyType);
    bool MemberPath(CScriptValue** handle, const CMwMemberInfo* member);
    bool RefreshObjectPath(CMwParamPath* path);
    bool RebuildPath(CMwNod* object, CMwParamPath* path);
    u32 GetArrayItemCount(const CScriptValue* array);
    bool AddArrayItem(const CScriptValue* array, const CMwMemberInfo* member, const CScriptValue* item);
    bool RemoveArrayItem(const CScriptValue* array, u32 index);
    void ClearArrayItems(const CScriptValue* array);
    s32 FindArrayItemByKey(const CScriptValue* array, const CScriptValue* key, const CScriptType& keyType);
    s32 FindArrayItemByValue(const CScriptValue* array, const CScriptValue* value, const CMwMemberInfo* member);
    s32 FindKey(const CScriptValue* array, const CScriptType& arrayType, const CScriptValue* key,
                const CScriptType& keyType);
    s32 FindValue(const CScriptValue* array, const CScriptValue* value, const CScriptType& elementType);
    void KeyToId(const CScriptValue* key, const CScriptType& keyType, CMwId* out);
    bool CallAction(CMwParamPath* path, CFastStringInt* failure);

    // Attribute variables (ScriptAttributeAccess.cpp). Declaring appends the
    // local and creates the attribute on the object (the context object when
    // object is null) unless it exists with the same type. Reads and writes
    // answer false when the attribute cannot be reached.
    void DeclareAttribute(u32 nameKey, const CFastStringView& text, const CScriptValue* object, u32 mode, u32 readOnly,
                          const CScriptValue* value, const CScriptType& type);
    bool ReadAttribute(const ScriptVariable& variable, CScriptValue** out);
    bool WriteAttribute(const ScriptVariable& variable, const CScriptValue* value);

    // Fields.
    CMwNod* ContextObject = nullptr;
    u32 CurrentTime = 0;
    CScriptProgram* Program = nullptr;
    CFastString Name;
    u32 State = ScriptRun_Running;
    u32 ProfilingSwitch[2] = {0, 0};
    u32 ProfileCounter[2] = {0, 0};
    // The line profile: per file index the range of its lines in LineProfiles,
    // grown as lines are first timed.
    CFastBuffer<ScriptLineProfileRange> LineProfileFiles;
    CFastBuffer<ScriptLineProfile> LineProfiles;
    CFastBuffer<ScriptProfileEntry> ProfilingStack;
    u32 WakeTime = 0;
    CFastStringInt ErrorText;
    u32 NestingDepth = 0;
    s32 MaxNesting = ScriptExec_DefaultNesting;
    s32 Budget = ScriptExec_DefaultBudget;
    const CScriptNode* Position = nullptr;
    bool PositionInInclude = false;
    const CScriptNode* IncludePosition = nullptr;
    CFastStringInt WarningText;
    u32 LastRunInstructions = 0;
    ValuePool Pool;
    s32 NextCallUnit = -1;
    u32 InstructionCounter = 0;
    CFastBuffer<ScriptCallFrame> CallFrames;
    CFastBuffer<ScriptScope> Scopes;
    CFastBuffer<ScriptValueSlot> Values;
    CFastBuffer<ScriptVariable> Locals;
    CFastBuffer<ScriptGlobal> Globals;
    const CScriptNode* CurrentInstruction = nullptr;
    s32 CallDepth = 0;
    s32 ScopeDepth = 0;
    s32 ValueDepth = 0;
    u32 Pending = 0;
    CFastBuffer<ScriptDebugFrame> DebugFrames;

private:
    bool BudgetStep();
    bool EnterNesting();
    void LeaveNesting() { NestingDepth--; }
    bool IsProfiling() const { return ProfilingSwitch[0] || ProfilingSwitch[1]; }
    // Pops the instruction's profiling entry and adds its time to the lines.
    void EndProfiling(const CScriptInstruction* instruction);
    // The entry of the line, made when missing; null for line 0 or a line
    // beyond the profiled ones.
    ScriptLineProfile* LineProfileFor(u32 fileIndex, s32 line);
    void ReleaseVariables();
    void CheckResult(const CScriptExpression* expression, const CScriptValue* value);
    void AppendPositionLine(CFastStringInt* out, const char* separator, s32 line, u32 column, u32 fileIndex,
                            const CScriptFunction* function);

    CScriptValue** Registers = nullptr;
    u32 RegisterCount = 0;
    u32 RegisterCapacity = 0;
    CFastBuffer<u32> RegisterFrames;
    CFastBuffer<CFastString> ContextMembers;
    bool ContextMembersBuilt = false;
    // Two handles per text of the program's string table (plain, then
    // translatable), grown on demand.
    CScriptValue** Literals = nullptr;
    u32 LiteralCount = 0;
};

// The text a run-time value of an engine enum prints: "::Enum::Value"; a value
// past the count prints the first name, an enum without names "???".
void ScriptEnum_AppendValueText(const void* labels, u32 index, CFastStringInt* out);
