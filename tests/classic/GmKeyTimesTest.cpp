#include "GmKeyTimes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Key records with the time in the middle, so the view has to honour the stride.
struct Key {
    u32 before;
    f32 time;
    u16 after;
};

struct Keys {
    explicit Keys(std::initializer_list<f32> times)
    {
        for (f32 t : times)
            records[count++] = {0xDEADBEEF, t, 0xABCD};
    }
    GmKeyTimes View() const { return {&records[0].time, sizeof(Key), count}; }
    Key records[8] = {};
    u32 count = 0;
};

const u32 kNone = GmKeyTimes_None;

} // namespace

TEST(GmKeyTimes, FindSegment)
{
    const Keys keys{0, 1, 2};
    struct Case { f32 t; bool ok; u32 i0, i1; f32 frac; };
    const Case cases[] = {
        {0.5f, true, 0, 1, 0.5f},
        {1.5f, true, 1, 2, 0.5f},
        {-3.0f, true, 0, 0, 0.0f},
        {0.000001f, true, 0, 0, 0.0f},   // within 1e-5 of the first key
        {2.000001f, true, 2, 2, 0.0f},
        {1.999995f, true, 2, 2, 0.0f},   // within 1e-5 of the last key
        {1.0f, true, 0, 1, 1.0f},        // a key time: the first segment that holds it
        {1e37f, false, 0, 0, 0.0f},
        {-1e37f, false, 0, 0, 0.0f},
        {NAN, false, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        u32 i0 = 0, i1 = 77;
        f32 frac = -1;
        EXPECT_EQ(GmKeyTimes_FindSegment(keys.View(), c.t, &i0, &i1, &frac, true), c.ok) << c.t;
        if (!c.ok)
            continue;
        EXPECT_EQ(i0, c.i0) << c.t;
        EXPECT_EQ(i1, c.i1) << c.t;
        EXPECT_FLOAT_EQ(frac, c.frac) << c.t;
    }
}

TEST(GmKeyTimes, FindKeysEdges)
{
    u32 i0 = 5, i1 = 5;
    GmKeyTimes_FindKeys(Keys{}.View(), 1.0f, &i0, &i1, true);
    EXPECT_EQ(i0, kNone);
    EXPECT_EQ(i1, kNone);
    f32 frac = -1;
    EXPECT_FALSE(GmKeyTimes_FindSegment(Keys{}.View(), 1.0f, &i0, &i1, &frac, true));

    i0 = 3;
    GmKeyTimes_FindKeys(Keys{4}.View(), 9.0f, &i0, &i1, false);
    EXPECT_EQ(i0, 0u);
    EXPECT_EQ(i1, 0u);

    // Two keys closer than 1e-5: the same segment, fraction 0.
    const Keys close{0, 1, 1.000001f, 2};
    i0 = 1;
    ASSERT_TRUE(GmKeyTimes_FindSegment(close.View(), 1.0000005f, &i0, &i1, &frac, true));
    EXPECT_EQ(i0, 1u);
    EXPECT_EQ(frac, 0.0f);

    // A NaN time finds no segment rather than a wrong one.
    const Keys three{0, 1, 2};
    i0 = 0;
    GmKeyTimes_FindKeys(three.View(), NAN, &i0, &i1, true);
    EXPECT_EQ(i0, kNone);
}

TEST(GmKeyTimes, HintAndDirection)
{
    const Keys keys{0, 1, 2, 3, 4, 5};
    // Whatever the hint and the direction, the segment holding t is found.
    for (u32 hint : {0u, 2u, 4u, 5u, 9u, kNone}) {
        for (bool forward : {true, false}) {
            for (f32 t : {0.5f, 2.5f, 4.5f}) {
                u32 i0 = hint, i1 = 0;
                GmKeyTimes_FindKeys(keys.View(), t, &i0, &i1, forward);
                EXPECT_EQ(i0, static_cast<u32>(t)) << hint << " " << forward << " " << t;
                EXPECT_EQ(i1, i0 + 1);
            }
        }
    }
    // On a key time two segments qualify: the walk's first one wins.
    u32 i0 = 2, i1 = 0;
    GmKeyTimes_FindKeys(keys.View(), 2.0f, &i0, &i1, true);
    EXPECT_EQ(i0, 2u);
    i0 = 2;
    GmKeyTimes_FindKeys(keys.View(), 3.0f, &i0, &i1, false);
    EXPECT_EQ(i0, 2u);
    i0 = 3;
    GmKeyTimes_FindKeys(keys.View(), 3.0f, &i0, &i1, false);
    EXPECT_EQ(i0, 3u);
    i0 = kNone; // backward from the last segment
    GmKeyTimes_FindKeys(keys.View(), 3.0f, &i0, &i1, false);
    EXPECT_EQ(i0, 3u);
    i0 = kNone; // forward from segment 0
    GmKeyTimes_FindKeys(keys.View(), 3.0f, &i0, &i1, true);
    EXPECT_EQ(i0, 2u);
}

TEST(GmKeyTimes, Looped)
{
    const Keys keys{0, 1, 2};
    struct Case { f32 period, t; bool ok; u32 i0, i1; f32 frac; };
    const Case cases[] = {
        {3, 2.5f, true, 2, 0, 0.5f},
        {3, 4.5f, true, 1, 2, 0.5f},
        {3, -0.5f, true, 2, 0, 0.5f},
        {3, 0.5f, true, 0, 1, 0.5f},
        {3, 3.0f, true, 0, 0, 0.0f},   // a whole period wraps to the first key
        {0, 1.0f, false, 0, 0, 0.0f},  // no period to wrap into
        {3, NAN, false, 0, 0, 0.0f},
        {3, INFINITY, false, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        u32 i0 = 0, i1 = 0;
        f32 frac = -1;
        EXPECT_EQ(GmKeyTimes_FindSegmentLooped(keys.View(), c.period, c.t, &i0, &i1, &frac, true), c.ok) << c.t;
        if (!c.ok)
            continue;
        EXPECT_EQ(i0, c.i0) << c.t;
        EXPECT_EQ(i1, c.i1) << c.t;
        EXPECT_FLOAT_EQ(frac, c.frac) << c.t;
    }

    // Keys that start after 0: a t before the first key lies on the wrap segment.
    const Keys late{1, 2};
    u32 i0 = 0, i1 = 0;
    f32 frac = -1;
    ASSERT_TRUE(GmKeyTimes_FindSegmentLooped(late.View(), 4, 0.5f, &i0, &i1, &frac, true));
    EXPECT_EQ(i0, 1u);
    EXPECT_EQ(i1, 0u);
    EXPECT_FLOAT_EQ(frac, (4.5f - 2) / (1 + 4 - 2));

    EXPECT_FALSE(GmKeyTimes_FindSegmentLooped(Keys{}.View(), 3, 1, &i0, &i1, &frac, true));
}

TEST(GmKeyTimes, FindNear)
{
    const Keys keys{0, 1, 1.05f, 2};
    EXPECT_EQ(GmKeyTimes_FindNear(keys.View(), 1.04f, 0.1f), 1);
    EXPECT_EQ(GmKeyTimes_FindNear(keys.View(), 0.5f, 0.5f), -1); // strictly closer only
    EXPECT_EQ(GmKeyTimes_FindNear(keys.View(), 2.0f, 0.01f), 3);
    EXPECT_EQ(GmKeyTimes_FindNear(Keys{}.View(), 0, 1), -1);
}
