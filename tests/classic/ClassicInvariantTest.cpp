#include "ClassicAssert.h"

#include <gtest/gtest.h>

namespace
{

// Checked in this (Debug) build, where a broken invariant ends the process;
// a Release build never evaluates the condition.
TEST(ClassicInvariant, IsEvaluatedOnlyWithoutNDEBUGAndEndsTheProcessWhenBroken)
{
    int evaluations = 0;
    auto holds = [&evaluations] {
        evaluations++;
        return true;
    };
    CLASSIC_INVARIANT(holds());
#ifdef NDEBUG
    EXPECT_EQ(evaluations, 0);
#else
    EXPECT_EQ(evaluations, 1);
    EXPECT_DEATH(CLASSIC_INVARIANT(evaluations == 2), "invariant broken: evaluations == 2");
#endif
}

} // namespace
