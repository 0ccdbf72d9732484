// The keyed curve interface over its four value types: searches, insertion,
// extension, removal and sorting, the neutral values of keys added at the end,
// and nod keys that hold exactly one reference each.
#include "FuncCurveKeys.h"
#include "FuncNoise.h"
#include "FunctionTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CFunctionTestEnvironment());

template <class TValue>
void SetXs(CFuncCurveKeys<TValue>& curve, std::initializer_list<f32> xs)
{
    curve.ClearKeys();
    for (f32 x : xs)
        curve.AppendKey(x);
}

std::vector<f32> XsOf(const IFuncCurve& curve)
{
    std::vector<f32> xs;
    for (u32 i = 0; i < curve.GetKeyCount(); i++)
        xs.push_back(curve.GetKeyX(i));
    return xs;
}

TEST(FuncCurveKeys, FindKeyIndexBoundsAndSegments)
{
    CFuncCurveKeys<u32> curve;
    SetXs(curve, {0, 1, 2});
    struct
    {
        f32 X;
        bool Found;
        u32 Index;
    } const cases[] = {
        {1.5f, true, 1}, {2.000005f, true, 2}, {2.1f, false, 0}, {-0.1f, false, 0}, {0.0f, true, 0},
        {0.999995f, true, 1},
    };
    for (const auto& c : cases)
    {
        u32 index = 77;
        EXPECT_EQ(curve.FindKeyIndex(c.X, &index), c.Found) << c.X;
        if (c.Found)
        {
            EXPECT_EQ(index, c.Index) << c.X;
        }
    }
    u32 i0 = 0, i1 = 0;
    f32 frac = 0;
    ASSERT_TRUE(curve.FindSegment(1.25f, &i0, &i1, &frac, false));
    EXPECT_EQ(i0, 1u);
    EXPECT_EQ(i1, 2u);
    EXPECT_FLOAT_EQ(frac, 0.25f);
    curve.FindBracket(5.0f, &i0, &i1, false);
    EXPECT_EQ(i0, 2u);
    EXPECT_EQ(i1, 2u);

    CFuncCurveKeys<u32> empty;
    u32 index = 0;
    EXPECT_FALSE(empty.FindKeyIndex(0.0f, &index));
    EXPECT_FALSE(empty.FindSegment(0.0f, &i0, &i1, &frac, false));
    empty.FindBracket(0.0f, &i0, &i1, false);
    EXPECT_EQ(i0, GmKeyTimes_None);
    EXPECT_FALSE(empty.ExtendToX(3.0f));
    EXPECT_EQ(empty.RemoveKeyNear(0.0f, 1.0f), -1);
}

TEST(FuncCurveKeys, InsertCopiesTheFollowingValueOrTakesTheNeutralOne)
{
    CFuncCurveKeys<SFuncCurveReal4> curve;
    SetXs(curve, {0, 1});
    curve.SetValue(0, SFuncCurveReal4{{1, 1, 1, 1}});
    curve.SetValue(1, SFuncCurveReal4{{2, 3, 4, 5}});
    bool inserted = false;
    EXPECT_EQ(curve.InsertKey(0.5f, 0.01f, &inserted), 1u);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(XsOf(curve), (std::vector<f32>{0, 0.5f, 1}));
    EXPECT_EQ(curve.GetValue(1).V[3], 5.0f);
    EXPECT_EQ(curve.InsertKey(1.005f, 0.01f, &inserted), 2u);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(curve.GetKeyCount(), 3u);
    // At the end: zeros.
    EXPECT_EQ(curve.InsertKey(4.0f, 0.01f, &inserted), 3u);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(curve.GetValue(3).V[0], 0.0f);
    // With no tolerance, an equal x goes behind the keys it equals.
    EXPECT_EQ(curve.InsertKey(0.5f, 0.0f, &inserted), 2u);

    CFuncCurveKeys<u32> flags;
    SetXs(flags, {0});
    flags.SetValue(0, 1);
    EXPECT_EQ(flags.InsertKey(2.0f, 0.1f, &inserted), 1u);
    EXPECT_EQ(flags.GetValue(1), 0u);

    CFuncCurveKeys<SFuncCurveRotation> rotations;
    EXPECT_EQ(rotations.InsertKey(1.0f, 0.1f, &inserted), 0u);
    EXPECT_EQ(rotations.GetValue(0).Rotation.w, 1.0f);
    EXPECT_EQ(rotations.GetValue(0).Rotation.x, 0.0f);
    EXPECT_EQ(rotations.GetValue(0).V[2], 0.0f);
}

TEST(FuncCurveKeys, ExtendRemoveShiftAndSort)
{
    CFuncCurveKeys<u32> curve;
    SetXs(curve, {0, 1});
    curve.SetValue(1, 9);
    EXPECT_TRUE(curve.ExtendToX(3.0f));
    EXPECT_EQ(XsOf(curve), (std::vector<f32>{0, 1, 3}));
    EXPECT_EQ(curve.GetValue(2), 9u);
    EXPECT_FALSE(curve.ExtendToX(0.5f));
    EXPECT_EQ(curve.GetKeyCount(), 3u);

    EXPECT_EQ(curve.RemoveKeyNear(2.0f, 0.5f), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3u);
    EXPECT_EQ(curve.RemoveKeyNear(1.2f, 0.5f), 1);
    EXPECT_EQ(XsOf(curve), (std::vector<f32>{0, 3}));
    EXPECT_EQ(curve.GetValue(1), 9u);

    curve.ShiftKeysX(1, -5.0f);
    curve.ShiftKeysX(9, 1.0f);
    EXPECT_EQ(XsOf(curve), (std::vector<f32>{0, -2}));
    curve.SortKeys();
    EXPECT_EQ(XsOf(curve), (std::vector<f32>{-2, 0}));
    EXPECT_EQ(curve.GetValue(0), 9u);
    curve.CopyKeyValue(0, 1);
    EXPECT_EQ(curve.GetValue(1), 9u);
    EXPECT_EQ(curve.GetFirstX(), -2.0f);
    EXPECT_EQ(curve.GetLastX(), 0.0f);
    const GmKeyTimes view = curve.GetKeyXs();
    EXPECT_EQ(view.count, 2u);
    EXPECT_EQ(view.strideBytes, sizeof(SFuncCurveKey<u32>));
}

TEST(FuncCurveKeys, NodKeysHoldOneReferenceEachAndDropThemAtOnce)
{
    CMwNodRef a(new CFuncNoise());
    CMwNodRef b(new CFuncNoise());
    {
        CFuncCurveNodKeys curve;
        SetXs(curve, {0, 1});
        curve.SetValue(0, a.Get());
        curve.SetValue(1, b.Get());
        EXPECT_EQ(a.Get()->RefCount, 2u);

        bool inserted = false;
        curve.InsertKey(0.5f, 0.01f, &inserted); // copies b
        EXPECT_EQ(b.Get()->RefCount, 3u);
        EXPECT_TRUE(curve.ExtendToX(2.0f)); // copies b again
        EXPECT_EQ(b.Get()->RefCount, 4u);
        curve.CopyKeyValue(0, 1); // a over b
        EXPECT_EQ(a.Get()->RefCount, 3u);
        EXPECT_EQ(b.Get()->RefCount, 3u);

        curve.RemoveKey(0);
        EXPECT_EQ(a.Get()->RefCount, 2u);
        // The vacated slot beyond the count holds nothing.
        EXPECT_EQ(curve.Keys.Items[curve.GetKeyCount()].Value, nullptr);
        EXPECT_EQ(curve.RemoveKeyNear(1.0f, 0.01f), 1);
        EXPECT_EQ(b.Get()->RefCount, 2u);
        curve.ClearKeys();
        EXPECT_EQ(a.Get()->RefCount, 1u);
        EXPECT_EQ(b.Get()->RefCount, 1u);
        // Storage left by earlier keys is never released again.
        curve.AppendKey(5.0f);
        curve.SetValue(0, a.Get());
    }
    EXPECT_EQ(a.Get()->RefCount, 1u);
    EXPECT_EQ(b.Get()->RefCount, 1u);
}

} // namespace
