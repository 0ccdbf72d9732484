// The time model: periods and phases as set, the phase at a time from the
// clock or a predefined input, and the chunks old and new.
#include "FuncPlug.h"
#include "FuncShader.h"
#include "FunctionTestSupport.h"
#include "MwParamByPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CFunctionTestEnvironment());

// The smallest concrete time function: it remembers the phase it was given.
class CTestShaderFunc : public CFuncShader
{
public:
    // The 7 is a marker: the ApplyAtTime test below expects the same number back, which shows that
    // the result of this call is handed through to the caller.
    u32 ApplyPhase(f32 phase, CMwNod*, CFuncShaderState**) override
    {
        Applied = phase;
        return 7;
    }
    // Starts outside the range 0 to 1 of a phase, so a function that was never applied can't be
    // mistaken for one applied at phase 0.
    f32 Applied = -1.0f;
};

TEST(FuncPlug, PhaseFollowsThePeriodInWholeMilliseconds)
{
    // The phase is the remainder of the time over the period, divided by the period. 1.5 s is 1500
    // ms, and 2250 leaves 750, which gives 0.5. In the last case 4294967295 leaves 1295 of 2000
    // ms, which gives 0.6475, so the largest u32 time has to pass through without losing its low
    // digits.
    struct
    {
        f32 Period;
        u32 TimeMs;
        f32 Phase;
    } const cases[] = {
        {1.5f, 750, 0.5f},
        {1.5f, 1500, 0.0f},
        {1.5f, 2250, 0.5f},
        {0.0004f, 123, 0.0f}, // truncates to 0 ms
        {0.0f, 500, 0.0f},
        {2.0f, 4294967295u, 0.6475f},
    };
    for (const auto& c : cases)
    {
        CTestShaderFunc func;
        func.SetPeriod(c.Period);
        EXPECT_NEAR(func.GetPhase(c.TimeMs), c.Phase, 1e-4f) << c.Period << " at " << c.TimeMs;
    }
}

// NaN, infinities, negative values and 1e30 give 0 ms, and a zero period must yield phase 0 rather
// than a division by zero. A finite period just past 32 bits is not turned into 0 but wraps:
// 4294968000 - 4294967296 = 704. That needs a product wider than f32, whose steps at this size are
// 512.
TEST(FuncPlug, PeriodsWithoutAMillisecondCountGivePhaseZero)
{
    // Read from a file, a period is stored as it stands.
    const f32 periods[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                           -std::numeric_limits<f32>::infinity(), 1e30f, -3.0f};
    for (f32 period : periods)
    {
        EXPECT_EQ(FuncPlug_PeriodToMs(period), 0u) << period;
        CTestShaderFunc func;
        Bytes bytes;
        Word(bytes, 0x0500B000);
        Real(bytes, period);
        EndMarker(bytes);
        // Loading is the way round SetPeriod, which would replace a negative period by 0. GetPhase
        // therefore has to cope with whatever value is stored.
        ASSERT_EQ(FuncTest_Load(&func, bytes), 0u);
        EXPECT_EQ(func.GetPhase(1234), 0.0f) << period;
        // NaN compares unequal to itself, so the equality check below would fail for it even when
        // the period was kept.
        if (!std::isnan(period))
        {
            EXPECT_EQ(func.GetPeriod(), period);
        }
    }
    // 4294968000 ms keeps its low 32 bits.
    EXPECT_EQ(FuncPlug_PeriodToMs(4294968.0f), 704u);
}

TEST(FuncPlug, SettersKeepPeriodAndPhaseInRange)
{
    CTestShaderFunc func;
    func.SetPeriod(-2.0f);
    EXPECT_EQ(func.GetPeriod(), 0.0f);
    EXPECT_EQ(func.GetPhase(300), 0.0f);
    // Pairs of the value set and the value kept: too large becomes 1, negative becomes 0, and NaN,
    // which passes no range comparison, becomes 0 as well.
    const f32 phases[][2] = {{1.7f, 1.0f}, {-2.0f, 0.0f}, {0.25f, 0.25f}, {NAN, 0.0f}};
    for (const auto& p : phases)
    {
        func.SetPhase(p[0]);
        EXPECT_EQ(func.GetPhaseValue(), p[1]);
    }
    // Through the members, the same setters.
    CMwParamPath path;
    const f32 negative = -5.0f;
    FuncTest_MakePath(path, CFuncPlug::ClassInfo, "Period");
    EXPECT_EQ(CMwNod_SetParamByPath(&func, &path, &negative), 0u);
    EXPECT_EQ(func.GetPeriod(), 0.0f);
    const f32 big = 3.0f;
    FuncTest_MakePath(path, CFuncPlug::ClassInfo, "Phase");
    EXPECT_EQ(CMwNod_SetParamByPath(&func, &path, &big), 0u);
    EXPECT_EQ(func.GetPhaseValue(), 1.0f);
}

TEST(FuncPlug, PredefinedInputsReplaceTheClock)
{
    CTestShaderFunc func;
    func.SetPeriod(1.0f);
    CMwId id;
    id.SetFromName("LocalDayTime");
    CMwParamPath path;
    FuncTest_MakePath(path, CFuncPlug::ClassInfo, "InputValId");
    EXPECT_EQ(CMwNod_SetParamByPath(&func, &path, &id), 0u);
    EXPECT_EQ(func.GetInputIndex(), 1u);
    // The input still holds 0 here. The clock would give 250 / 1000 = 0.25, so a phase of 0 shows
    // that the input has taken its place.
    EXPECT_EQ(func.GetPhase(250), 0.0f);
    FuncPlug_Inputs[1].Value = 0.75f;
    EXPECT_EQ(func.GetPhase(250), 0.75f);
    // The input table is shared by the whole program, so the value is put back for the tests that
    // run after this one.
    FuncPlug_Inputs[1].Value = 0.0f;

    // An unknown name ends at index 0 just as "GameTime" does, and index 0 means the clock.
    for (const char* name : {"GameTime", "NotAnInput"})
    {
        id.SetFromName(name);
        func.SetInputId(id);
        EXPECT_EQ(func.GetInputIndex(), 0u) << name;
        EXPECT_EQ(func.GetPhase(250), 0.25f) << name;
    }
}

TEST(FuncPlug, ApplyAtTimeMakesTheStateOnceAndAppliesThePhase)
{
    CTestShaderFunc func;
    func.SetPeriod(2.0f);
    CFuncShaderState* state = nullptr;
    EXPECT_EQ(func.ApplyAtTime(500, nullptr, &state), 7u);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetKind(), FuncShaderState_Base);
    EXPECT_EQ(func.Applied, 0.25f);
    // The second call must find the state made by the first and reuse it. The state belongs to the
    // caller, who deletes it at the end.
    CFuncShaderState* first = state;
    func.ApplyAtTime(1000, nullptr, &state);
    EXPECT_EQ(state, first);
    EXPECT_EQ(func.Applied, 0.5f);
    delete state;
}

TEST(FuncPlug, CurrentChunkIsWrittenAndDerivesTheInputIndexWhenRead)
{
    CTestShaderFunc func;
    func.SetPeriod(2.0f);
    func.SetPhase(0.5f);
    func.RandomizePhase = 1;
    CMwId turbo;
    turbo.SetFromName("TurboRoulette");
    func.SetInputId(turbo);

    // The stream carries the input's name but not its index. Reading has to look the name up
    // again, which gives index 4 for "TurboRoulette".
    Bytes golden;
    Word(golden, 0x0500B005);
    Real(golden, 2.0f);
    Real(golden, 0.5f);
    Word(golden, 1);
    Word(golden, 1);
    Word(golden, 3);
    Word(golden, 0x40000000);
    String(golden, "TurboRoulette");
    EndMarker(golden);
    EXPECT_EQ(FuncTest_Save(&func), golden);

    CTestShaderFunc read;
    ASSERT_EQ(FuncTest_Load(&read, golden), 0u);
    EXPECT_EQ(read.GetInputIndex(), 4u);
    EXPECT_EQ(read.GetInputId(), turbo);
    EXPECT_EQ(read.GetPeriod(), 2.0f);
    EXPECT_EQ(read.RandomizePhase, 1u);
}

TEST(FuncPlug, LegacyChunkDropsTheIdentifierBehindThePeriod)
{
    CTestShaderFunc func;
    Bytes bytes;
    NodChunk(bytes);
    // This chunk's identifier is read past and not kept. It must still be consumed in full, or the
    // next chunk would be read from the wrong place. The later chunk then replaces the period 3 by
    // 4.
    Word(bytes, 0x0500B001);
    Real(bytes, 3.0f);
    Word(bytes, 3);
    Word(bytes, 0x40000000);
    String(bytes, "LocalDayTime");
    Word(bytes, 0x0500B004);
    Real(bytes, 4.0f);
    Real(bytes, 0.25f);
    // Unlike the current chunk's test, the two flags differ here, so AutoCreateMotion and
    // RandomizePhase can't be swapped unnoticed.
    Word(bytes, 0);
    Word(bytes, 1);
    EndMarker(bytes);
    ASSERT_EQ(FuncTest_Load(&func, bytes), 0u);
    EXPECT_TRUE(func.GetInputId().IsUnassigned());
    EXPECT_EQ(func.GetInputIndex(), 0u);
    EXPECT_EQ(func.GetPeriod(), 4.0f);
    EXPECT_EQ(func.GetPhaseValue(), 0.25f);
    EXPECT_EQ(func.AutoCreateMotion, 0u);
    EXPECT_EQ(func.RandomizePhase, 1u);
}

} // namespace
