/*
 * Computes the phase that drives the functions and keeps the table of inputs that can replace the
 * clock. SetInputId looks an identifier up once and stores its index, from which GetPhase later
 * picks the input's value or the clock. The lookup needs filled identifiers, so
 * FuncPlug_InstallInputs must have run and the identifier table must stand before an identifier is
 * set or read. One set earlier gets index 0, the clock, and keeps it until it is set again.
 */
#include "FuncPlug.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"

#include <cmath>

SFuncPlugInput FuncPlug_Inputs[FuncPlug_InputCount] = {
    {"GameTime", CMwId(), 0.0f},
    {"LocalDayTime", CMwId(), 0.0f},
    {"ChallengeStartLight", CMwId(), 0.0f},
    {"ChallengeStartLight5", CMwId(), 0.0f},
    {"TurboRoulette", CMwId(), 0.0f},
};

namespace {

SMwIdStaticInitHook InputsHook;

void OnIdentifierTable(s32 start)
{
    for (SFuncPlugInput& input : FuncPlug_Inputs)
    {
        // Cleared on a stop as well as a start, so that no identifier outlives its table. Value is
        // reset on a start only.
        input.Id = CMwId();
        if (start)
        {
            input.Id.SetFromName(input.Name);
            input.Value = 0.0f;
        }
    }
}

} // namespace

void FuncPlug_InstallInputs()
{
    // A hook that already has its callback is left alone, so a repeated call does not reset the
    // input values.
    if (InputsHook.Callback)
        return;
    CMwId_AddStaticInitHook(&InputsHook, OnIdentifierTable);
    // The program entry starts the identifier table before the engines' lists
    // run, so the hook has missed that start.
    if (CMwId_GetPagesMade() != 0)
        OnIdentifierTable(1);
}

u32 FuncPlug_FindInput(CMwId id)
{
    for (u32 i = 0; i < FuncPlug_InputCount; i++)
        if (!FuncPlug_Inputs[i].Id.IsUnassigned() && FuncPlug_Inputs[i].Id == id)
            return i;
    // "GameTime" and an unknown identifier share this answer, so an unknown input falls back to
    // the clock.
    return 0;
}

u32 FuncPlug_PeriodToMs(f32 periodSeconds)
{
    // Cut, not rounded: 0.0025 s gives 2 ms, and 0.0005 s gives 0, which GetPhase treats as no
    // period.
    const double ms = std::trunc(double(periodSeconds) * 1000.0);
    // The conversion to 64 bits is only defined inside its range; a period
    // read from a file may be anything.
    if (!(ms >= 0.0) || ms >= 9223372036854775808.0)
        return 0;
    // Only the low 32 bits are kept: 4294967.5 s is 4294967500 ms and comes back as 204.
    return u32(u64(ms));
}

CFuncPlug::CFuncPlug()
{
}

CFuncPlug::~CFuncPlug()
{
}

MW_DEFINE_CLASS(CFuncPlug, 0x0500B000, MwClass_Abstract);

MW_DEFINE_CHUNKS(CFuncPlug,
    {0x0500B000, MwChunk_ReadOnly},
    {0x0500B001, MwChunk_ReadOnly},
    {0x0500B002, MwChunk_ReadOnly},
    {0x0500B003, MwChunk_ReadOnly},
    {0x0500B004, MwChunk_ReadOnly},
    {0x0500B005, MwChunk_ReadWrite});

void CFuncPlug::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0500B000: ArchiveFields(archive, 1, false); break;
        case 0x0500B001: ArchiveFields(archive, 1, true); break;
        case 0x0500B002: ArchiveFields(archive, 2, false); break;
        case 0x0500B003: ArchiveFields(archive, 3, false); break;
        case 0x0500B004: ArchiveFields(archive, 4, false); break;
        case 0x0500B005:
            ArchiveFields(archive, 5, false);
            // Reading fills InputValId directly, so its index has to be derived here; the older
            // chunks hold no identifier to keep and leave the index alone.
            if (!archive->IsWriting)
                SetInputId(InputValId);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncPlug::ArchiveFields(CClassicArchive* archive, u32 fieldCount, bool droppedId)
{
    archive->DoReal(&Period);
    if (droppedId)
    {
        CMwId dropped;
        dropped.Archive(archive);
    }
    // The tests follow the order of the fields in the file. A count of 3 handles Period, Phase and
    // AutoCreateMotion, and the other two keep their values.
    if (fieldCount >= 2)
        archive->DoReal(&Phase);
    if (fieldCount >= 3)
        archive->DoBool(&AutoCreateMotion);
    if (fieldCount >= 4)
        archive->DoBool(&RandomizePhase);
    if (fieldCount >= 5)
        InputValId.Archive(archive);
}

void CFuncPlug::SetPeriod(f32 value)
{
    // Not a number fails the comparison too, and so is stored as 0.
    Period = value > 0.0f ? value : 0.0f;
}

void CFuncPlug::SetPhase(f32 value)
{
    // Not a number would fail both comparisons below and be stored as it is, so it is replaced
    // first.
    if (std::isnan(value))
        value = 0.0f;
    Phase = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

void CFuncPlug::SetInputId(CMwId id)
{
    InputValId = id;
    InputIndex = FuncPlug_FindInput(id);
}

f32 CFuncPlug::GetPhase(u32 timeMs) const
{
    // The input's value is returned as it stands, without wrapping or clamping to the clock's
    // range.
    if (InputIndex != 0 && InputIndex < FuncPlug_InputCount)
        return FuncPlug_Inputs[InputIndex].Value;
    const u32 period = FuncPlug_PeriodToMs(Period);
    if (period == 0)
        return 0.0f;
    // With a period of 2 s, a time of 2750 ms leaves 750 of 2000 and gives 0.375.
    const f32 phase = f32(double(timeMs % period) / double(period));
    // A period beyond float precision could round up to a whole cycle.
    return phase < 1.0f ? phase : 0x1.fffffep-1f;
}

// Members

namespace {

enum : u32
{
    MemberPeriod = 0,
    MemberPhase = 1,
    MemberAutoCreateMotion = 2,
    MemberRandomizePhase = 3,
    MemberInputValId = 4,
};

} // namespace

u32 CFuncPlug::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    const bool period = MwMember_Is(member, ClassInfo, MemberPeriod);
    const bool phase = MwMember_Is(member, ClassInfo, MemberPhase);
    const bool input = MwMember_Is(member, ClassInfo, MemberInputValId);
    // These three have a range to keep or an index to derive, which a plain store would skip;
    // other members go to the base class.
    if (!period && !phase && !input)
        return Super::SetParam(path, value);
    // Tested before the member is popped, so a refused write leaves the path where it stood.
    if (!value)
        return MwParam_BadPath;
    path->PopMember();
    if (period)
        SetPeriod(*static_cast<const f32*>(value));
    else if (phase)
        SetPhase(*static_cast<const f32*>(value));
    else
        SetInputId(*static_cast<const CMwId*>(value));
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CFuncPlug)
    MW_MEMBER(0, Real, "Period", Period, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet),
    MW_MEMBER(1, Real, "Phase", Phase, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet),
    MW_MEMBER(2, Bool, "AutoCreateMotion", AutoCreateMotion, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Bool, "RandomizePhase", RandomizePhase, MwMemberFlags_ReadWrite),
    MW_MEMBER(4, MwId, "InputValId", InputValId, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet),
MW_END_MEMBERS(CFuncPlug);
