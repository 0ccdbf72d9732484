/*
 * Checks how a thread's context is set up and torn down, for worker threads and for the main
 * thread. RunWorker starts WorkerThread, which calls Begin, records what it finds in a
 * ThreadObservation, calls End and records what is left; the test judges that record after the
 * join. Tests that call Begin on the test's own thread must call End as well, because the context
 * belongs to the thread and other tests assert that none is present when they start.
 */
#include "ClassicMainThread.h"
#include "ClassicRandom.h"
#include "ClassicStringScratch.h"
#include "ClassicThread.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// What a thread saw of its own context, read back on the test's thread.
struct ThreadObservation
{
    ClassicThreadSettings Settings = {};
    // Starts at the value the tests reject, like HadContextAfterEnd and the two 99s, so a worker
    // that stopped early cannot pass these checks by default.
    bool HadContextBeforeBegin = true;
    bool HadContext = false;
    char Name[32] = {};
    u32 IsMainThread = 99;
    u32 IsProfiled = 99;
    u32 LineCapacity = 0;
    u32 ScratchCapacity = 0;
    bool ScratchAllocWorked = false;
    u32 StringScratchCapacity = 0;
    bool CurrentWideIsWide2 = false;
    bool HadContextAfterEnd = true;
    bool InfoClearedAtEnd = false;
    bool ScratchClearedAtEnd = false;
    bool ModuleDataClearedAtEnd = false;
};

// Written on the worker and read after the join, which orders the two accesses, so a plain integer
// is enough.
u32 FreedFormatBuffers = 0;
void FreeFormatBuffers(void* data)
{
    ++FreedFormatBuffers;
    std::free(data);
}

u32 WorkerThread(void* argument)
{
    ThreadObservation& seen = *static_cast<ThreadObservation*>(argument);
    seen.HadContextBeforeBegin = ClassicThreadContext_Get() != nullptr;

    ClassicThread_Begin("Worker", seen.Settings);
    CClassicThreadContext* context = ClassicThreadContext_Get();
    seen.HadContext = context != nullptr;
    if (!context)
        return 1;
    // The text is copied because End releases the info that holds the name.
    std::snprintf(seen.Name, sizeof(seen.Name), "%s", context->Info->Name.GetText());
    seen.IsMainThread = context->Info->IsMainThread;
    seen.IsProfiled = context->Info->IsProfiled;
    seen.LineCapacity = context->Info->Line.GetCapacity();
    seen.ScratchCapacity = context->Scratch.GetCapacity();
    // The capacity test comes first, so a thread with no scratch block records false without
    // calling Alloc.
    seen.ScratchAllocWorked = seen.ScratchCapacity >= 16 && context->Scratch.Alloc(16) != nullptr;
    seen.StringScratchCapacity = context->StringScratch ? context->StringScratch->Text.GetCapacity() : 0;
    seen.CurrentWideIsWide2 = context->StringScratch && context->CurrentWideScratch == &context->StringScratch->Wide2;

    // A module's lazily made per-thread data, freed by End.
    context->FormatBuffers = std::malloc(64);
    // End has to call this function on FormatBuffers; the counter then shows that it ran exactly
    // once.
    context->FormatBuffersFree = FreeFormatBuffers;

    ClassicThread_End();
    // After End, Get returns null, so the cleared fields are read through the thread's storage,
    // which stays reachable.
    CClassicThreadContext* storage = ClassicThreadContext_GetStorage();
    seen.HadContextAfterEnd = ClassicThreadContext_Get() != nullptr;
    seen.InfoClearedAtEnd = storage->Info == nullptr;
    seen.ScratchClearedAtEnd = storage->Scratch.GetBlock() == nullptr && storage->Scratch.GetCapacity() == 0;
    seen.ModuleDataClearedAtEnd = storage->FormatBuffers == nullptr && storage->FormatBuffersFree == nullptr &&
                                  storage->StringScratch == nullptr && storage->CurrentWideScratch == nullptr;
    // Differs from the early return of 1, so the join tells whether the worker got to the end.
    return 7;
}

ThreadObservation RunWorker(const ClassicThreadSettings& settings)
{
    ThreadObservation seen;
    seen.Settings = settings;
    // The worker writes into this stack frame, so the join below must finish before the function
    // returns.
    WinThread* thread = WinThread_Create(WorkerThread, &seen);
    // EXPECT rather than ASSERT, because gtest's fatal macros need a function that returns void.
    EXPECT_NE(thread, nullptr);
    if (thread)
    {
        EXPECT_EQ(ClassicThread_Join(thread), 7u);
    }
    return seen;
}

} // namespace

TEST(ClassicThread, SecondThreadGetsItsOwnSmallContext)
{
    FreedFormatBuffers = 0;
    const ThreadObservation seen = RunWorker({4096, 0, 0});

    EXPECT_FALSE(seen.HadContextBeforeBegin);
    ASSERT_TRUE(seen.HadContext);
    EXPECT_STREQ(seen.Name, "Worker");
    EXPECT_EQ(seen.IsMainThread, 0u);
    EXPECT_EQ(seen.IsProfiled, 0u);
    EXPECT_GE(seen.LineCapacity, 4000u);
    EXPECT_EQ(seen.ScratchCapacity, 4096u);
    EXPECT_TRUE(seen.ScratchAllocWorked);
    EXPECT_EQ(seen.StringScratchCapacity, ClassicStringScratch_OtherThreadUnits);
    EXPECT_TRUE(seen.CurrentWideIsWide2);

    // End released everything (leak detection checks the info and its strings).
    EXPECT_FALSE(seen.HadContextAfterEnd);
    EXPECT_TRUE(seen.InfoClearedAtEnd);
    EXPECT_TRUE(seen.ScratchClearedAtEnd);
    EXPECT_TRUE(seen.ModuleDataClearedAtEnd);
    EXPECT_EQ(FreedFormatBuffers, 1u);
}

TEST(ClassicThread, NoScratchBlockWhenNoneAskedFor)
{
    const ThreadObservation seen = RunWorker({0, 1, 0});
    ASSERT_TRUE(seen.HadContext);
    EXPECT_EQ(seen.IsProfiled, 1u);
    EXPECT_EQ(seen.ScratchCapacity, 0u);
    EXPECT_FALSE(seen.ScratchAllocWorked);
}

TEST(ClassicThread, EndWithoutBeginDoesNothing)
{
    ASSERT_EQ(ClassicThreadContext_Get(), nullptr);
    ClassicThread_End();
    EXPECT_EQ(ClassicThreadContext_Get(), nullptr);
    // The storage can be reached even while the thread has no context.
    EXPECT_EQ(ClassicThreadContext_GetStorage()->Info, nullptr);
}

TEST(ClassicThread, SecondBeginKeepsTheFirstContext)
{
    ClassicThread_Begin("First", {256, 0, 0});
    CClassicThreadInfo* first = ClassicThreadContext_Get()->Info;
    // The second call is ignored as a whole: the name stays First, the capacity stays 256 rather
    // than 512, and one End undoes both calls.
    ClassicThread_Begin("Second", {512, 0, 0});
    EXPECT_EQ(ClassicThreadContext_Get()->Info, first);
    EXPECT_STREQ(first->Name.GetText(), "First");
    EXPECT_EQ(ClassicThreadContext_Get()->Scratch.GetCapacity(), 256u);
    ClassicThread_End();
    EXPECT_EQ(ClassicThreadContext_Get(), nullptr);
}

TEST(ClassicThread, JoinReturnsTheExitCodeOfAThreadWithoutContext)
{
    // The value has its top bit set, so all 32 bits must come back unchanged.
    WinThread* thread = WinThread_Create([](void*) -> u32 { return 0xDEADBEEF; }, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(ClassicThread_Join(thread), 0xDEADBEEFu);
    EXPECT_EQ(ClassicThread_Join(nullptr), 0u);
}

TEST(ClassicMainThread, BeginAndEnd)
{
    ASSERT_EQ(ClassicThreadContext_Get(), nullptr);
    // uselocale with null queries the calling thread's locale without changing it;
    // LC_GLOBAL_LOCALE means that the thread has none of its own.
    ASSERT_EQ(uselocale(static_cast<locale_t>(nullptr)), LC_GLOBAL_LOCALE);

    ClassicMainThread_Begin(0);
    CClassicThreadContext* context = ClassicThreadContext_Get();
    ASSERT_NE(context, nullptr);
    EXPECT_STREQ(context->Info->Name.GetText(), "MainThread");
    EXPECT_EQ(context->Info->IsMainThread, 1u);
    EXPECT_EQ(context->Info->IsProfiled, 0u);
    EXPECT_EQ(context->Scratch.GetCapacity(), 0x100000u);
    EXPECT_EQ(context->ProfilerRecord, nullptr);
    ASSERT_NE(context->StringScratch, nullptr);
    EXPECT_EQ(context->StringScratch->Wide.GetCapacity(), ClassicStringScratch_MainThreadUnits);

    // The main thread runs under the engine's "C" locale object.
    locale_t locale = ClassicMainThread_GetCLocale();
    ASSERT_NE(locale, static_cast<locale_t>(nullptr));
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), locale);
    char text[16];
    // The decimal separator comes from the locale in force, so a comma here would mean that the
    // thread is not under the "C" locale.
    std::snprintf(text, sizeof(text), "%.2f", 1.25);
    EXPECT_STREQ(text, "1.25");

    // A second start while running changes nothing.
    ClassicMainThread_Begin(0);
    EXPECT_EQ(ClassicThreadContext_Get()->Info, context->Info);
    EXPECT_EQ(ClassicMainThread_GetCLocale(), locale);

    ClassicMainThread_End();
    EXPECT_EQ(ClassicThreadContext_Get(), nullptr);
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), LC_GLOBAL_LOCALE);

    // A second end does nothing.
    ClassicMainThread_End();
    EXPECT_EQ(ClassicThreadContext_Get(), nullptr);
}

TEST(ClassicMainThread, GivenSeedMakesTheRandomSequenceRepeatable)
{
    // A Begin while the main thread is already running changes nothing, so each run must End
    // before the next one can apply its seed.
    auto firstNumbers = [](u64 seed) {
        ClassicMainThread_Begin(seed);
        int numbers[4];
        for (int& number : numbers)
            number = int(ClassicRandom_Rand());
        ClassicMainThread_End();
        return std::vector<int>(numbers, numbers + 4);
    };
    const std::vector<int> first = firstNumbers(42);
    EXPECT_EQ(firstNumbers(42), first);
    EXPECT_NE(firstNumbers(43), first);
}
