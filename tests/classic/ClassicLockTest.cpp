/*
 * Checks the critical section, its scope guard and the condition variable with real threads. The
 * fixture sets up one section per test and deletes it afterwards. Whether the section is held is
 * judged from a second thread, since the holding thread could simply enter again. Waiting on the
 * condition variable goes with holding that same section.
 */
#include "ClassicLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

class ClassicLockTest : public testing::Test
{
protected:
    void SetUp() override { ClassicCriticalSection_Init(&Section); }
    void TearDown() override { ClassicCriticalSection_Delete(&Section); }

    // Whether another thread can take the section right now.
    bool OtherThreadCanEnter()
    {
        bool entered = false;
        std::thread other([&]() {
            // Tries without waiting, so a held section gives false and does not block the join
            // below.
            entered = WinCriticalSection_TryEnter(&Section) != 0;
            if (entered)
                ClassicCriticalSection_Leave(&Section);
        });
        // Joining first makes the other thread's write to `entered` visible here.
        other.join();
        return entered;
    }

    CClassicCriticalSection Section = {};
};

} // namespace

TEST_F(ClassicLockTest, CriticalSectionIsRecursive)
{
    ClassicCriticalSection_Enter(&Section);
    ClassicCriticalSection_Enter(&Section); // the same thread may enter again
    EXPECT_FALSE(OtherThreadCanEnter());

    ClassicCriticalSection_Leave(&Section);
    EXPECT_FALSE(OtherThreadCanEnter()); // still held once

    ClassicCriticalSection_Leave(&Section);
    EXPECT_TRUE(OtherThreadCanEnter());
}

TEST_F(ClassicLockTest, ScopeHoldsTheSectionUntilItEnds)
{
    {
        CClassicCriticalSectionScope outer(&Section);
        {
            CClassicCriticalSectionScope inner(&Section);
            EXPECT_FALSE(OtherThreadCanEnter());
        }
        EXPECT_FALSE(OtherThreadCanEnter());
    }
    EXPECT_TRUE(OtherThreadCanEnter());
}

TEST_F(ClassicLockTest, ScopesSerialiseThreads)
{
    // A read-modify-write that is only right when no two threads are inside at once.
    u32 counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&]() {
            for (int i = 0; i < 5000; ++i)
            {
                CClassicCriticalSectionScope scope(&Section);
                const u32 seen = counter;
                // Keeps the compiler from merging the read and the write, so that a missing lock
                // could show as a lost update.
                std::atomic_signal_fence(std::memory_order_seq_cst);
                counter = seen + 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads x 5000 rounds; two threads inside at once could lose a step and end lower.
    EXPECT_EQ(counter, 20000u);
}

TEST_F(ClassicLockTest, ConditionVariableWakesASleeper)
{
    CClassicConditionVariable variable = {};
    ClassicConditionVariable_Init(&variable);
    bool ready = false;
    bool woke = false;

    std::thread sleeper([&]() {
        ClassicCriticalSection_Enter(&Section);
        // Tests the flag in a loop, because a wait may end without a wake. If the waker ran first,
        // the flag is already set and the thread does not sleep.
        while (!ready)
            WinConditionVariable_Sleep(&variable, &Section, WinTimeout_Infinite);
        woke = true;
        ClassicCriticalSection_Leave(&Section);
    });

    ClassicCriticalSection_Enter(&Section);
    // Set while holding the section, so the change cannot fall between the sleeper's test and its
    // sleep, where the wake would be lost.
    ready = true;
    WinConditionVariable_WakeAll(&variable);
    ClassicCriticalSection_Leave(&Section);
    sleeper.join();
    EXPECT_TRUE(woke);

    // Nobody wakes it: the wait ends by its timeout and says so.
    ClassicCriticalSection_Enter(&Section);
    // The section must be held on the call and is held again after the timeout, hence the Leave
    // that follows.
    EXPECT_EQ(WinConditionVariable_Sleep(&variable, &Section, 1), 0u);
    ClassicCriticalSection_Leave(&Section);
    EXPECT_TRUE(OtherThreadCanEnter());

    WinConditionVariable_Delete(&variable);
}

TEST_F(ClassicLockTest, SectionCanBeSetUpAgainAfterDelete)
{
    ClassicCriticalSection_Delete(&Section);
    ClassicCriticalSection_Delete(&Section); // deleting twice is harmless
    // Needed last, because the rest of the test uses the section and TearDown deletes it again.
    ClassicCriticalSection_Init(&Section);
    ClassicCriticalSection_Enter(&Section);
    ClassicCriticalSection_Leave(&Section);
    EXPECT_TRUE(OtherThreadCanEnter());
}
