/*
 * Archives a four-key curve with an optional wave on top and evaluates it at a position.
 * CFuncEnvelope_EvalAt clamps the position, picks one of three straight segments by comparing it
 * with the two inner key positions, then adds the modulation. It only reads the envelope, so
 * evaluations leave no state behind.
 */
#include "FuncEnvelope.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

#include <cmath>

CFuncEnvelope::CFuncEnvelope()
{
}

CFuncEnvelope::~CFuncEnvelope()
{
}

MW_DEFINE_CLASS(CFuncEnvelope, 0x05036000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncEnvelope,
    {0x05036000, MwChunk_ReadWrite});

void CFuncEnvelope::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05036000:
            for (f32& value : KeyFrameValue)
                archive->DoReal(&value);
            archive->DoReal(&KeyFramePos1);
            archive->DoReal(&KeyFramePos2);
            archive->DoReal(&Frequency);
            archive->DoReal(&Amplitude);
            archive->DoNat32(&ModFunc);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

namespace {

// v0 + (v1 - v0) * (x - x0) / (x1 - x0); a segment of no width holds v0
// rather than dividing zero by zero.
f32 Segment(f32 v0, f32 v1, f32 x, f32 x0, f32 x1)
{
    const f32 width = x1 - x0;
    if (width == 0.0f)
        return v0;
    return v0 + (v1 - v0) * ((x - x0) / width);
}

} // namespace

f32 CFuncEnvelope_EvalAt(const CFuncEnvelope* envelope, f32 x)
{
    // The explicit test is needed because a NaN fails both range comparisons and would otherwise
    // pass through unclamped.
    if (std::isnan(x) || x < 0.0f)
        x = 0.0f;
    else if (x > 1.0f)
        x = 1.0f;
    const f32* v = envelope->KeyFrameValue;
    const f32 a = envelope->KeyFramePos1;
    const f32 b = envelope->KeyFramePos2;
    f32 value;
    // x is at least 0 here, so x < a implies a > 0 and the division is defined. With a at 0.2 and
    // keys 0 and 1, x = 0.1 gives 0.5. If a lies above b, the middle segment is never reached.
    if (x < a)
        value = v[0] + (v[1] - v[0]) * (x / a);
    else if (x < b)
        value = Segment(v[1], v[2], x, a, b);
    else
        value = Segment(v[2], v[3], x, b, 1.0f);
    if (std::fabs(envelope->Amplitude) > 1e-5f)
    {
        // Frequency counts whole waves over [0, 1]: at x = 0.25 with Frequency 2, theta is pi, so
        // the cosine branch subtracts Amplitude. The sum is not clamped afterwards.
        const f32 theta = ((x * f32(M_PI)) * 2.0f) * envelope->Frequency;
        const f32 m = envelope->ModFunc == CFuncEnvelope::Cos ? f32(std::sin(double(theta)))
                                                              : f32(std::cos(double(theta)));
        value += envelope->Amplitude * m;
    }
    return value;
}

namespace {
// The position of a label is the ModFunc value it stands for, so the order must follow
// EModulation.
constexpr const char* ModulationLabels[] = {"Cos", "Sin"};
constexpr SMwEnumRecord ModulationEnum = {"Modulation", 2, ModulationLabels};
} // namespace

MW_BEGIN_MEMBERS(CFuncEnvelope)
    MW_MEMBER(0, Real, "KeyFrameValue0", KeyFrameValue[0], MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Real, "KeyFrameValue1", KeyFrameValue[1], MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Real, "KeyFrameValue2", KeyFrameValue[2], MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Real, "KeyFrameValue3", KeyFrameValue[3], MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Real, "KeyFramePos1", KeyFramePos1, MwMemberFlags_ReadWrite),
    MW_MEMBER(5, Real, "KeyFramePos2", KeyFramePos2, MwMemberFlags_ReadWrite),
    MW_MEMBER(6, Real, "Frequency", Frequency, MwMemberFlags_ReadWrite),
    MW_MEMBER(7, Real, "Amplitude", Amplitude, MwMemberFlags_ReadWrite),
    MW_MEMBER_ENUM(8, "ModFunc", ModFunc, MwMemberFlags_ReadWrite, ModulationEnum),
MW_END_MEMBERS(CFuncEnvelope);
