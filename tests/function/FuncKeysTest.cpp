// Key functions: sorted insertion, one value per key whatever adds the key,
// the member writes, translation evaluation, the looping search, and the
// chunks of paths and visuals; a stream whose times and values disagree fails.
#include "FuncKeysPath.h"
#include "FuncKeysReal.h"
#include "FuncKeysTrans.h"
#include "FuncKeysTransQuat.h"
#include "FuncKeysVisual.h"
#include "FuncNoise.h"
#include "FunctionTestSupport.h"
#include "LogTestSupport.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CFunctionTestEnvironment());

// Goes through InsertKey, so the times come out sorted and every key gets a zero translation; a
// test then sets just the components it needs.
void SetTimes(CFuncKeysTrans& keys, std::initializer_list<f32> times)
{
    keys.ClearKeys();
    for (f32 t : times)
        keys.InsertKey(t);
}

TEST(FuncKeys, InsertKeySortedPlacesOrReplaces)
{
    // Index is what InsertKey returns, Count the number of keys afterwards: 3 when an existing key
    // was replaced, 4 when one was added.
    struct
    {
        f32 X;
        u32 Index;
        u32 Count;
    } const cases[] = {
        {1.000005f, 1, 3}, // within 1e-5 of key 1: replaces it
        {1.5f, 2, 4},
        {-1.0f, 0, 4},
        {3.0f, 3, 4},
        {0.000004f, 0, 3},
        {1.999995f, 2, 3},
    };
    for (const auto& c : cases)
    {
        CFuncKeysTrans keys;
        SetTimes(keys, {0.0f, 1.0f, 2.0f});
        keys.Trans[1] = GmVec3{5.0f, 5.0f, 5.0f};
        EXPECT_EQ(keys.InsertKey(c.X), c.Index) << c.X;
        ASSERT_EQ(keys.Xs.Count, c.Count) << c.X;
        // Times and translations are parallel arrays, so their counts must agree after either
        // outcome.
        EXPECT_EQ(keys.Trans.Count, c.Count) << c.X;
        // A replaced key takes the new time: inserting 1.000005 over key 1 leaves 1.000005 and not
        // 1.
        EXPECT_EQ(keys.Xs[c.Index], c.X);
        // Strictly rising, so neither a duplicate nor a misplaced key gets through.
        for (u32 i = 1; i < keys.Xs.Count; i++)
            EXPECT_LT(keys.Xs[i - 1], keys.Xs[i]) << c.X;
    }
    // A single key equal to x is replaced.
    CFuncKeysTrans single;
    SetTimes(single, {4.0f});
    EXPECT_EQ(single.InsertKey(4.0f), 0u);
    EXPECT_EQ(single.Xs.Count, 1u);
}

TEST(FuncKeys, EveryWayOfAddingAKeyGivesItNeutralValues)
{
    // The path carries the most per-key arrays of the types here, and a single AddKey has to grow
    // all of them together.
    CFuncKeysPath path;
    path.AddKey(0.5f);
    ASSERT_EQ(path.Xs.Count, 1u);
    ASSERT_EQ(path.Trans.Count, 1u);
    ASSERT_EQ(path.Quats.Count, 1u);
    ASSERT_EQ(path.KeyVectors.Count, 1u);
    EXPECT_EQ(path.Trans[0].x, 0.0f);
    // The neutral rotation is the identity, w = 1 with the rest zero; an all-zero quaternion would
    // be no rotation at all.
    EXPECT_EQ(path.Quats[0].w, 1.0f);
    EXPECT_EQ(path.Quats[0].x, 0.0f);
    EXPECT_EQ(path.KeyVectors[0].z, 0.0f);

    CFuncKeysVisual visual;
    visual.AddKey(1.0f);
    ASSERT_EQ(visual.Visuals.Count, 1u);
    // A visual key starts without a reference until SetVisual gives it one.
    EXPECT_EQ(visual.Visuals[0], nullptr);

    // The member add without an index is AddKey.
    CFuncKeysTransQuat quat;
    const f32 x = 2.0f;
    CMwParamPath member;
    FuncTest_MakePath(member, CFuncKeysTransQuat::ClassInfo, "Xs");
    EXPECT_EQ(quat.AddParamItem(&member, &x), 0u);
    EXPECT_EQ(quat.Trans.Count, 1u);
    EXPECT_EQ(quat.Quats.Count, 1u);

    // A rotation key on an empty function.
    CFuncKeysTransQuat empty;
    // GmQuat lists w first, so {0, 1, 0, 0} has x = 1, which the last check of this group
    // confirms.
    EXPECT_EQ(empty.InsertKey(1.0f, GmVec3{1, 2, 3}, GmQuat{0, 1, 0, 0}), 0u);
    EXPECT_EQ(empty.Xs.Count, 1u);
    EXPECT_EQ(empty.Trans[0].y, 2.0f);
    EXPECT_EQ(empty.Quats[0].x, 1.0f);
    // A path inserted through its parent's operation keeps its vectors too.
    EXPECT_EQ(path.InsertKey(0.25f, GmVec3{}, GmQuat{1, 0, 0, 0}), 0u);
    EXPECT_EQ(path.KeyVectors.Count, 2u);
}

TEST(FuncKeys, XsWritesStayInsideTheKeysAndResetEmptiesEverything)
{
    CFuncKeysPath path;
    for (f32 t : {0.0f, 1.0f, 2.0f})
        path.AddKey(t);
    // Larger than every time present, so a write that landed in the wrong place would show.
    const f32 value = 9.0f;
    CMwParamPath member;
    FuncTest_MakePath(member, CFuncKeysPath::ClassInfo, "Xs");
    // Without an index the write reports success and changes nothing.
    EXPECT_EQ(path.SetParam(&member, &value), 0u);
    EXPECT_EQ(path.Xs[0], 0.0f);
    EXPECT_EQ(path.Xs[2], 2.0f);

    FuncTest_MakePath(member, CFuncKeysPath::ClassInfo, "Xs", {1});
    EXPECT_EQ(path.SetParam(&member, &value), 0u);
    // A write by index goes straight into its slot: 9 stays at index 1, ahead of 2, so unlike
    // InsertKey it does not sort.
    EXPECT_EQ(path.Xs[1], 9.0f);
    // 3 is the first index past the three keys, 1000 one far beyond; both are refused with 1 and
    // must not grow the array.
    for (u32 index : {3u, 1000u})
    {
        FuncTest_MakePath(member, CFuncKeysPath::ClassInfo, "Xs", {index});
        EXPECT_EQ(path.SetParam(&member, &value), 1u) << index;
        // Built anew so that the second call starts from an unused path.
        FuncTest_MakePath(member, CFuncKeysPath::ClassInfo, "Xs", {index});
        EXPECT_EQ(path.AddParamItem(&member, &value), 1u) << index;
        EXPECT_EQ(path.Xs.Count, 3u);
    }

    FuncTest_MakePath(member, CFuncKeysPath::ClassInfo, "Reset");
    // Reset is an action and takes no value, hence the null pointer.
    EXPECT_EQ(CMwNod_SetParamByPath(&path, &member, nullptr), 0u);
    EXPECT_EQ(path.Xs.Count, 0u);
    EXPECT_EQ(path.Trans.Count, 0u);
    EXPECT_EQ(path.Quats.Count, 0u);
    EXPECT_EQ(path.KeyVectors.Count, 0u);
}

TEST(FuncKeys, AddTransQuatKeyTakesItsFourArguments)
{
    CFuncKeysTransQuat keys;
    const f32 x = 1.0f;
    const GmVec3 pos{1.0f, 2.0f, 3.0f};
    const GmVec3 dir{0.0f, 0.0f, 1.0f};
    const GmVec3 up{0.0f, 1.0f, 0.0f};
    CMwParamPath path;
    FuncTest_MakePath(path, CFuncKeysTransQuat::ClassInfo, "AddTransQuatKey");
    // The order matters: time, position, direction, up. Each argument carries a kind tag, which
    // the call checks before it adds the key.
    path.PushArgument(&x, FuncKeys_ArgumentKind(MwMemberType_Real));
    path.PushArgument(&pos, FuncKeys_ArgumentKind(MwMemberType_Vec3));
    path.PushArgument(&dir, FuncKeys_ArgumentKind(MwMemberType_Vec3));
    path.PushArgument(&up, FuncKeys_ArgumentKind(MwMemberType_Vec3));
    EXPECT_EQ(CMwNod_SetParamByPath(&keys, &path, nullptr), 0u);
    ASSERT_EQ(keys.Xs.Count, 1u);
    EXPECT_EQ(keys.Trans[0].z, 3.0f);
    // Looking along z with y up is no rotation.
    EXPECT_NEAR(std::fabs(keys.Quats[0].w), 1.0f, 1e-5f);

    // A missing or mistyped argument adds nothing.
    CMwParamPath shortPath;
    FuncTest_MakePath(shortPath, CFuncKeysTransQuat::ClassInfo, "AddTransQuatKey");
    shortPath.PushArgument(&x, FuncKeys_ArgumentKind(MwMemberType_Real));
    shortPath.PushArgument(&pos, FuncKeys_ArgumentKind(MwMemberType_Vec3));
    shortPath.PushArgument(&dir, FuncKeys_ArgumentKind(MwMemberType_Vec3));
    // All four arguments are present, but the last is tagged as a real where a vector is due. The
    // call returns 2 and the key added earlier stays the only one.
    shortPath.PushArgument(&up, FuncKeys_ArgumentKind(MwMemberType_Real));
    EXPECT_EQ(CMwNod_SetParamByPath(&keys, &shortPath, nullptr), 2u);
    EXPECT_EQ(keys.Xs.Count, 1u);
}

TEST(FuncKeys, TranslationsInterpolateLinearlyOrAsAClosedSpline)
{
    // The x values are 0, 10 and 4 at times 0, 1 and 2; the tangents of the spline depend on which
    // neighbours a segment gets.
    CFuncKeysTrans keys;
    SetTimes(keys, {0.0f, 1.0f, 2.0f});
    keys.Trans[1].x = 10.0f;
    keys.Trans[2].x = 4.0f;
    // Halfway through a segment the spline is (-a + 9b + 9c - d) / 16. Open at 0.5, the missing
    // neighbour repeats the end key: (0 + 0 + 90 - 4) / 16 = 5.375. Looping, key 1 stands in for
    // it: (-10 + 0 + 90 - 4) / 16 = 4.75.
    struct
    {
        f32 Time;
        u32 Mode;
        u32 Looping;
        f32 X;
    } const cases[] = {
        {0.5f, FuncKeysTrans_Linear, 0, 5.0f},
        {0.5f, FuncKeysTrans_CatmullRom, 0, 5.375f},
        // Closed: key 1 comes before key 0 and after key 2.
        {0.5f, FuncKeysTrans_CatmullRom, 1, 4.75f},
        {1.5f, FuncKeysTrans_CatmullRom, 0, 7.625f},
        {1.5f, FuncKeysTrans_CatmullRom, 1, 7.25f},
        {-1.0f, FuncKeysTrans_CatmullRom, 1, 0.0f},
        {9.0f, FuncKeysTrans_Linear, 0, 4.0f},
    };
    for (const auto& c : cases)
    {
        keys.IsLooping = c.Looping;
        // Filled with -1 so that the zero expected in y proves the call wrote the result.
        GmVec3 out{-1.0f, -1.0f, -1.0f};
        u32 hint = 0;
        ASSERT_TRUE(keys.GetValue(c.Time, &out, &hint, c.Mode));
        EXPECT_NEAR(out.x, c.X, 1e-5f) << c.Time << " mode " << c.Mode << " looping " << c.Looping;
        EXPECT_EQ(out.y, 0.0f);
    }
    GmVec3 out{};
    u32 hint = 0;
    // Mode 2 is neither linear nor spline, so the evaluation reports failure.
    EXPECT_FALSE(keys.GetValue(0.5f, &out, &hint, 2));
    CFuncKeysTrans empty;
    EXPECT_FALSE(empty.GetValue(0.5f, &out, &hint, FuncKeysTrans_Linear));
}

// The keys at 1 and 3 with period 4 leave a wrap segment from 3 to 5, where 5 is key 0 one period
// later.
TEST(FuncKeys, LoopPeriodWrapsTheSearch)
{
    CFuncKeysTrans keys;
    SetTimes(keys, {1.0f, 3.0f});
    keys.LoopPeriod = 4.0f;
    // Times are first brought into the period. 3.5 lies 0.5 into the wrap segment of length 2,
    // giving 0.25; 0.5 counts as 4.5, giving 0.75; -2 counts as 2, halfway between the keys. A
    // time that falls exactly on the first key, 5, returns that key twice with fraction 0.
    struct
    {
        f32 Time;
        u32 I0, I1;
        f32 Frac;
    } const cases[] = {
        {5.0f, 0, 0, 0.0f},
        {3.5f, 1, 0, 0.25f},
        {0.5f, 1, 0, 0.75f},
        {-2.0f, 0, 1, 0.5f},
        {2.0f, 0, 1, 0.5f},
    };
    for (const auto& c : cases)
    {
        u32 i0 = 0, i1 = 0;
        // Starts outside the range of a fraction, so a call that left it unwritten would fail the
        // comparison.
        f32 frac = -1.0f;
        ASSERT_TRUE(keys.FindSegment(c.Time, &i0, &i1, &frac)) << c.Time;
        EXPECT_EQ(i0, c.I0) << c.Time;
        EXPECT_EQ(i1, c.I1) << c.Time;
        EXPECT_NEAR(frac, c.Frac, 1e-6f) << c.Time;
    }
}

// The stream of a path without keys, in one draw mode.
Bytes PathStream(u32 mode, std::initializer_list<f32> params, bool secondBlock)
{
    Bytes bytes;
    Word(bytes, 0x05002001);
    // Every key array is written as a bare count of zero, which leaves the draw settings as the
    // part that differs between cases.
    Word(bytes, 0);
    Word(bytes, 0x05002003);
    UnassignedId(bytes);
    Word(bytes, 0x05003000);
    Word(bytes, 0);
    Word(bytes, 0x05003001);
    Word(bytes, 0);
    Word(bytes, 0x05004000);
    Word(bytes, 0);
    Word(bytes, 0x0500A002);
    Word(bytes, 0);
    Word(bytes, mode);
    // The number of parameters is not stored; a reader has to know it from the mode just before.
    for (f32 p : params)
        Real(bytes, p);
    Word(bytes, 0); // the first block is not set
    // The flag decides whether seven reals follow: a vector, a single real and another vector.
    Word(bytes, secondBlock ? 1 : 0);
    if (secondBlock)
        for (f32 v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f})
            Real(bytes, v);
    Word(bytes, 1); // UseTangentOrientation
    EndMarker(bytes);
    return bytes;
}

TEST(FuncKeys, PathsKeepTheParametersOfTheirDrawMode)
{
    // A line stores no parameter, the tension spline one and the beta spline two.
    struct
    {
        u32 Mode;
        std::initializer_list<f32> Params;
        bool SecondBlock;
    } const cases[] = {
        {CFuncKeysPath::Line, {}, false},
        {CFuncKeysPath::BSplineTension, {-0.5f}, true},
        {CFuncKeysPath::BetaSpline, {-0.5f, 0.75f}, false},
    };
    for (const auto& c : cases)
    {
        CFuncKeysPath path;
        path.DrawMode = c.Mode;
        // Both parameters are set for every mode, so the golden bytes also show that those the
        // mode does not use are left out.
        path.DrawParam0 = -0.5f;
        path.DrawParam1 = 0.75f;
        path.UseTangentOrientation = 1;
        if (c.SecondBlock)
            path.OptionalBlock2 = SFuncKeysPathBlock{1, {1, 2, 3}, 4, {5, 6, 7}};
        const Bytes golden = PathStream(c.Mode, c.Params, c.SecondBlock);
        EXPECT_EQ(FuncTest_Save(&path), golden) << c.Mode;

        CFuncKeysPath read;
        ASSERT_EQ(FuncTest_Load(&read, golden), 0u);
        EXPECT_EQ(read.DrawMode, c.Mode);
        // A parameter missing from the stream stays at what a new path has, 0 for the first and 1
        // for the second.
        EXPECT_EQ(read.DrawParam0, c.Params.size() >= 1 ? -0.5f : 0.0f);
        EXPECT_EQ(read.DrawParam1, c.Params.size() >= 2 ? 0.75f : 1.0f);
        EXPECT_EQ(read.OptionalBlock1.IsSet, 0u);
        EXPECT_EQ(read.OptionalBlock2.IsSet, c.SecondBlock ? 1u : 0u);
        // The last of the seven reals; it comes out right only if the whole block was read in
        // order.
        EXPECT_EQ(read.OptionalBlock2.VecB.z, c.SecondBlock ? 7.0f : 0.0f);
        EXPECT_EQ(read.UseTangentOrientation, 1u);
    }
}

TEST(FuncKeys, StreamsWhoseTimesAndValuesDisagreeFailTheirRead)
{
    // Two times but a single translation, each chunk well formed by itself; only comparing the two
    // counts reveals the mismatch.
    Bytes bytes;
    Word(bytes, 0x05002001);
    Word(bytes, 2);
    Real(bytes, 0.0f);
    Real(bytes, 1.0f);
    Word(bytes, 0x05003000);
    Word(bytes, 1);
    for (f32 v : {1.0f, 2.0f, 3.0f})
        Real(bytes, v);
    EndMarker(bytes);

    // Both the counter and the log capture have to exist before the load they observe.
    CReadFailureCounter failures;
    CLogCapture log;
    CFuncKeysTrans keys;
    EXPECT_EQ(FuncTest_Load(&keys, bytes), 1u);
    EXPECT_GE(failures.Calls(), 1u);
    // Both arrays are emptied, so the times that were read without trouble do not remain without
    // values.
    EXPECT_EQ(keys.Xs.Count, 0u);
    EXPECT_EQ(keys.Trans.Count, 0u);
    EXPECT_NE(log.Get().find("CFuncKeysTrans: 2 key times without one value each"), std::string::npos)
        << log.Get();
}

// The failure path of object files throws: a read it cuts short between the
// times and the values leaves no keys behind either.
struct SThrownRead
{
};
// The return type is there to fit the hook; the function leaves only by throwing.
u32 ThrowOnReadFailure()
{
    throw SThrownRead();
}

TEST(FuncKeys, ReadsCutShortByTheFailurePathLeaveNoKeys)
{
    Bytes bytes;
    Word(bytes, 0x05002001);
    Word(bytes, 2);
    Real(bytes, 0.0f);
    Real(bytes, 1.0f);
    Word(bytes, 0x0501A002);
    // Two values are announced and one follows, with no end marker, so the read fails after the
    // times are already in place.
    Word(bytes, 2);
    Real(bytes, 5.0f); // the stream ends inside the values
    // The hook outlives this test unless it is put back, and later tests would then throw on a
    // failed read. EXPECT_THROW does not stop the test when it fails, so the restoring line is
    // reached either way.
    const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook(ThrowOnReadFailure);
    CFuncKeysReal curve;
    // A key from before the load, so the zero counts at the end also show that old keys do not
    // survive the cut.
    curve.AddKeyValue(3.0f, 3.0f);
    EXPECT_THROW(FuncTest_Load(&curve, bytes), SThrownRead);
    ClassicArchive_SetReadFailureHook(previous);
    EXPECT_EQ(curve.Xs.Count, 0u);
    EXPECT_EQ(curve.Ys.Count, 0u);
}

TEST(FuncKeys, VisualKeysHoldOneReferenceEach)
{
    // Each reference here accounts for one count, which is the baseline for the numbers below.
    CMwNodRef a(new CFuncNoise());
    CMwNodRef b(new CFuncNoise());
    {
        CFuncKeysVisual keys;
        keys.AddKey(0.0f);
        keys.AddKey(1.0f);
        keys.SetVisual(0, a.Get());
        keys.SetVisual(1, b.Get());
        // There is no key 5: the call does nothing, and b stays at 2, one for the local reference
        // and one for its key.
        keys.SetVisual(5, b.Get());
        EXPECT_EQ(a.Get()->RefCount, 2u);
        EXPECT_EQ(b.Get()->RefCount, 2u);

        // The stream refers to nodes through this list, so the load needs the same one. It holds
        // plain pointers and adds nothing to the counts.
        std::vector<CMwNod*> nods;
        const Bytes bytes = FuncTest_Save(&keys, &nods);
        CFuncKeysVisual read;
        ASSERT_EQ(FuncTest_Load(&read, bytes, nods), 0u);
        ASSERT_EQ(read.Visuals.Count, 2u);
        EXPECT_EQ(read.Visuals[0], a.Get());
        // Three holders now: the local reference, keys and read.
        EXPECT_EQ(a.Get()->RefCount, 3u);
        // Reading again releases what the keys held before.
        ASSERT_EQ(FuncTest_Load(&read, bytes, nods), 0u);
        // Still 3: a load that took new references without dropping the old ones would give 4.
        EXPECT_EQ(a.Get()->RefCount, 3u);

        // Removing the key drops its reference to a and moves b down to index 0.
        keys.RemoveKey(0);
        EXPECT_EQ(a.Get()->RefCount, 2u);
        EXPECT_EQ(keys.Visuals[0], b.Get());
        read.ClearKeys();
        // Clearing read leaves a with its local reference alone, while b is still held by keys.
        EXPECT_EQ(a.Get()->RefCount, 1u);
        EXPECT_EQ(b.Get()->RefCount, 2u);
    }
    // With both key functions destroyed at the end of the scope, only the local references remain;
    // a higher count would mean a leaked one.
    EXPECT_EQ(a.Get()->RefCount, 1u);
    EXPECT_EQ(b.Get()->RefCount, 1u);
}

} // namespace
