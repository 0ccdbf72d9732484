/*
 * Checks a nanosecond timer: its fixed frequency, that its ticks do not go back, and how a tick
 * difference turns into whole milliseconds or into seconds. Negative differences are covered as
 * well.
 */
#include "ClassicTimer.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ClassicTimer, CountsNanosecondsOfTheMonotonicClock)
{
    EXPECT_EQ(ClassicTimer_GetFrequency(), 1000000000u);
    EXPECT_EQ(ClassicTimer_GetFrequency(), ClassicTimer_GetFrequency());
    EXPECT_DOUBLE_EQ(ClassicTimer_GetMsPerTick(), 1000.0 / 1000000000.0);
}

TEST(ClassicTimer, TicksNeverGoBackwards)
{
    u64 previous = 0;
    ClassicTimer_GetTicks(&previous);
    const u64 first = previous;
    for (int i = 0; i < 10000; ++i)
    {
        u64 now = 0;
        ClassicTimer_GetTicks(&now);
        // Equal readings are allowed, since two calls can fall on the same tick; the sleep below
        // is long enough to demand a strict increase.
        ASSERT_GE(now, previous);
        previous = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    u64 later = 0;
    ClassicTimer_GetTicks(&later);
    EXPECT_GT(later, first);
}

TEST(ClassicTimer, TicksToMsTruncatesTowardZeroToLow32Bits)
{
    struct Case
    {
        s64 Ticks;
        u32 Ms;
    };
    // Rounding down instead would turn -1.5 ms into -2, which is 0xFFFFFFFE.
    const Case cases[] = {
        {0, 0},
        {999999, 0},           // just under 1 ms
        {1500000, 1},          // 1.5 ms
        {-1500000, 0xFFFFFFFFu}, // -1.5 ms truncates to -1
        {4294967301500000, 5}, // 2^32 + 5.5 ms keeps the low 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassicTimer_TicksToMs(c.Ticks), c.Ms) << c.Ticks;
}

TEST(ClassicTimer, TicksToSeconds)
{
    EXPECT_FLOAT_EQ(ClassicTimer_TicksToSeconds(2500000000), 2.5f);
    EXPECT_FLOAT_EQ(ClassicTimer_TicksToSeconds(0), 0.0f);
    EXPECT_FLOAT_EQ(ClassicTimer_TicksToSeconds(-1000000), -0.001f);
}
