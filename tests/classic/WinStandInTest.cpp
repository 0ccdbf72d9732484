// The platform stand-ins behave as the engine expects of the Windows services.
#include "windows/WinStandIn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <string>
#include <thread>

TEST(WinStandIn, ThreadLocalSlotsArePerThread)
{
    const std::uint32_t slot = WinTls_Alloc();
    ASSERT_NE(slot, WinTls_OutOfIndexes);
    int mine = 1;
    int theirs = 2;
    EXPECT_EQ(WinTls_GetValue(slot), nullptr);
    ASSERT_EQ(WinTls_SetValue(slot, &mine), 1u);

    void* seenByOther = &mine;
    void* otherAfterSet = nullptr;
    std::thread other([&]() {
        seenByOther = WinTls_GetValue(slot);
        WinTls_SetValue(slot, &theirs);
        otherAfterSet = WinTls_GetValue(slot);
    });
    other.join();

    EXPECT_EQ(seenByOther, nullptr);
    EXPECT_EQ(otherAfterSet, &theirs);
    EXPECT_EQ(WinTls_GetValue(slot), &mine);
    WinTls_Free(slot);
}

TEST(WinStandIn, ThreadExitCodeIsKnownOnlyAfterItReturns)
{
    static std::atomic<bool> release{false};
    static std::uint32_t code42 = 42;
    release = false;
    WinThread* thread = WinThread_Create(
        [](void* argument) -> std::uint32_t {
            while (!release)
                std::this_thread::yield();
            return *static_cast<std::uint32_t*>(argument);
        },
        &code42);
    ASSERT_NE(thread, nullptr);

    std::uint32_t code = 0;
    EXPECT_EQ(WinThread_GetExitCode(thread, &code), 0u); // still waiting for release
    release = true;
    WinThread_Wait(thread);
    ASSERT_EQ(WinThread_GetExitCode(thread, &code), 1u);
    EXPECT_EQ(code, 42u);
    WinThread_Close(thread);
}

TEST(WinStandIn, PerformanceCounterIsMonotonicAt1GHz)
{
    std::int64_t frequency = 0;
    ASSERT_EQ(WinPerformanceCounter_QueryFrequency(&frequency), 1u);
    EXPECT_EQ(frequency, 1000000000);
    std::int64_t first = 0;
    std::int64_t second = 0;
    ASSERT_EQ(WinPerformanceCounter_Query(&first), 1u);
    ASSERT_EQ(WinPerformanceCounter_Query(&second), 1u);
    EXPECT_GE(second, first);
}

TEST(WinStandIn, LocalTimeFieldsAreInRange)
{
    WinSystemTime time = {};
    WinLocalTime_Get(&time);
    EXPECT_GE(time.Year, 1970);
    EXPECT_GE(time.Month, 1);
    EXPECT_LE(time.Month, 12);
    EXPECT_GE(time.Day, 1);
    EXPECT_LE(time.Day, 31);
    EXPECT_LE(time.DayOfWeek, 6);
    EXPECT_LE(time.Hour, 23);
    EXPECT_LE(time.Minute, 59);
    EXPECT_LE(time.Second, 60); // leap second
    EXPECT_LE(time.Milliseconds, 999);
}

TEST(WinStandIn, FpuRoundingReachesTheHardware)
{
    const std::uint32_t saved = WinFpu_GetControlWord();
    struct Case
    {
        std::uint32_t Rounding;
        int Mode;
    };
    const Case cases[] = {
        {WinFpu_RoundUp, FE_UPWARD},
        {WinFpu_RoundDown, FE_DOWNWARD},
        {WinFpu_RoundChop, FE_TOWARDZERO},
        {WinFpu_RoundNear, FE_TONEAREST},
    };
    for (const Case& c : cases)
    {
        const std::uint32_t word = WinFpu_SetControlWord(c.Rounding, WinFpu_RoundingControl);
        EXPECT_EQ(word & WinFpu_RoundingControl, c.Rounding);
        EXPECT_EQ(std::fegetround(), c.Mode);
    }
    WinFpu_Reset();
    EXPECT_EQ(WinFpu_GetControlWord() & WinFpu_ExceptionMasks, WinFpu_ExceptionMasks);
    EXPECT_EQ(WinFpu_GetControlWord() & WinFpu_RoundingControl, WinFpu_RoundNear);
    WinFpu_SetControlWord(saved, 0xFFFFFFFFu);
    EXPECT_EQ(WinFpu_GetControlWord(), saved);
}

TEST(WinStandIn, MessageBoxAndDebugOutputAreLinesOnStandardError)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMessageBox_Show("Failed to read build info", "TorvuImporter", WinMessageBox_Ok),
              WinMessageBoxResult_Ok);
    WinDebugOutput_Write("no new line");
    WinDebugOutput_Write("has its own\n");
    WinDebugOutput_Write(nullptr);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "TorvuImporter: Failed to read build info\nno new line\nhas its own\n\n");
}
