#pragma once
// CFuncPlug: the time model of the functions that animate a Plug object
// (shaders, lights, trees, visuals). A function turns a time in milliseconds
// into a phase in [0, 1): from its period in seconds, or, when it names one of
// the five predefined inputs, from that input's value, which replaces the
// clock. Phase and RandomizePhase are kept and archived for the owners; the
// phase computed here adds neither.
//
// Chunks: 0x0500B005 is written; 0x0500B000 to 0x0500B004 are the shorter
// prefixes of the same fields in older files, still read.

#include "Func.h"
#include "MwId.h"

// The predefined inputs, in this order; index 0 ("GameTime") means the clock.
struct SFuncPlugInput
{
    const char* Name;
    CMwId Id;
    f32 Value;
};
constexpr u32 FuncPlug_InputCount = 5;
// Filled by the identifier table's hook: names interned and values 0.0 when
// the table starts, identifiers unassigned when it stops. Nothing in the
// importer writes the values afterwards; a host that drives the functions does.
extern SFuncPlugInput FuncPlug_Inputs[FuncPlug_InputCount];
// Installs the hook (once). When the identifier table already stands, the
// inputs are filled at once.
void FuncPlug_InstallInputs();
// The index of id among the predefined inputs; 0 when it is none of them.
u32 FuncPlug_FindInput(CMwId id);

class CFuncPlug : public CFunc
{
    MW_DECLARE_CLASS(CFuncPlug, CFunc)
    MW_MEMBER_TABLE_ACCESS(CFuncPlug);
public:
    CFuncPlug();
    ~CFuncPlug() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // "Period", "Phase" and "InputValId" go through their setters.
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // Stores a positive value, otherwise 0.
    void SetPeriod(f32 value);
    // Stores the value clamped to [0, 1]; not a number stores 0.
    void SetPhase(f32 value);
    // Stores id and derives InputIndex from it.
    void SetInputId(CMwId id);

    // The phase at timeMs: the predefined input's value when InputIndex is not
    // 0, otherwise (timeMs mod P) / P with P the period in whole milliseconds;
    // 0 when P is 0. A period read from a file that has no millisecond count
    // (not a number, infinite, negative or beyond 64 bits) gives 0 as well.
    f32 GetPhase(u32 timeMs) const;

    f32 GetPeriod() const { return Period; }
    f32 GetPhaseValue() const { return Phase; }
    CMwId GetInputId() const { return InputValId; }
    u32 GetInputIndex() const { return InputIndex; }

    // Fields after those of CFunc.
    u32 AutoCreateMotion = 1; // kept for the owners; nothing here reads it
    u32 RandomizePhase = 0;   // kept for the owners; nothing here reads it

private:
    // The chunk payloads: the first fieldCount of Period, Phase,
    // AutoCreateMotion, RandomizePhase, InputValId; with droppedId, an
    // identifier that older files kept after the period is read and dropped.
    void ArchiveFields(CClassicArchive* archive, u32 fieldCount, bool droppedId);

    CMwId InputValId;
    u32 InputIndex = 0;
    f32 Period = 1.0f;
    f32 Phase = 0.0f;
};

// The whole milliseconds of a period in seconds, as the low 32 bits of the
// 64-bit truncation; 0 for a value that has no such count.
u32 FuncPlug_PeriodToMs(f32 periodSeconds);
