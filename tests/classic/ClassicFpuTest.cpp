/*
 * Disturbs the floating-point control word and checks that ClassicFpu_Check puts the expected bits
 * back. The fixture runs that check before and after each test, so a changed control word does not
 * leak into the next one. A check that names a place adds to the repair count when it had to
 * repair; a check given null repairs without counting.
 */
#include "ClassicFpu.h"

#include "windows/WinStandIn.h"

#include <gtest/gtest.h>

namespace
{

u32 EngineBits()
{
    return WinFpu_GetControlWord() & ClassicFpu_ControlMask;
}

class ClassicFpuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ClassicFpu_Check(nullptr);
        ASSERT_EQ(EngineBits(), ClassicFpu_ControlExpected);
    }
    void TearDown() override { ClassicFpu_Check(nullptr); }
};

} // namespace

TEST_F(ClassicFpuTest, RestoresSinglePrecisionAfterACallee)
{
    // The count is not reset between tests, so the expectations are relative to its value here.
    const u32 repairs = ClassicFpu_GetRepairCount();

    // A callee switches the unit to 53-bit precision.
    WinFpu_SetControlWord(WinFpu_Precision53, WinFpu_PrecisionControl);
    ASSERT_EQ(WinFpu_GetControlWord() & WinFpu_PrecisionControl, WinFpu_Precision53);

    ClassicFpu_Check("HighFreq");
    EXPECT_EQ(WinFpu_GetControlWord() & WinFpu_PrecisionControl, WinFpu_Precision24);
    EXPECT_EQ(EngineBits(), ClassicFpu_ControlExpected);
    EXPECT_EQ(ClassicFpu_GetRepairCount(), repairs + 1);

    // Already right: nothing changes, nothing is counted.
    ClassicFpu_Check("HighFreq");
    EXPECT_EQ(EngineBits(), ClassicFpu_ControlExpected);
    EXPECT_EQ(ClassicFpu_GetRepairCount(), repairs + 1);
}

TEST_F(ClassicFpuTest, RepairsRoundingAndUnmaskedExceptions)
{
    const u32 repairs = ClassicFpu_GetRepairCount();
    struct Change
    {
        // Bits selected by Mask take their value from Value; a zero Value therefore clears them.
        u32 Value;
        u32 Mask;
    };
    const Change changes[] = {
        {WinFpu_RoundUp, WinFpu_RoundingControl},
        {WinFpu_RoundChop, WinFpu_RoundingControl},
        {0, WinFpu_MaskZeroDivide}, // unmasks one exception
        {WinFpu_Precision64, WinFpu_PrecisionControl},
    };
    for (const Change& change : changes)
    {
        WinFpu_SetControlWord(change.Value, change.Mask);
        // Shows that the change reached the control word; otherwise the check below could pass
        // with nothing to repair.
        ASSERT_NE(EngineBits(), ClassicFpu_ControlExpected);
        ClassicFpu_Check(nullptr); // no place named: repaired but not counted
        EXPECT_EQ(EngineBits(), ClassicFpu_ControlExpected) << std::hex << change.Mask;
    }
    EXPECT_EQ(ClassicFpu_GetRepairCount(), repairs);
}
