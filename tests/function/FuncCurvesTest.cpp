// Curve families: their keys saved and read back (golden bytes), refused
// curves of the wrong class, the members with their index checks, and curves
// released exactly once.
#include "FuncCurves2Real.h"
#include "FuncCurvesReal.h"
#include "FuncKeysReal.h"
#include "FuncNoise.h"
#include "FunctionTestSupport.h"
#include "LogTestSupport.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CFunctionTestEnvironment());

// A family with keys at the given xs, each holding a new curve (counted by
// the family only).
void Fill(CFuncCurvesReal& family, std::initializer_list<f32> xs)
{
    for (f32 x : xs)
    {
        family.Keys.AppendKey(x);
        family.Keys.SetValue(family.Keys.GetKeyCount() - 1, new CFuncKeysReal());
    }
}

Bytes FamilyStream(u32 classId, std::initializer_list<std::pair<f32, u32>> keys)
{
    Bytes bytes;
    Word(bytes, classId);
    Word(bytes, u32(keys.size()));
    for (const auto& key : keys)
    {
        Real(bytes, key.first);
        Word(bytes, key.second);
    }
    Word(bytes, classId + 1);
    UnassignedId(bytes);
    EndMarker(bytes);
    return bytes;
}

TEST(FuncCurves, KeysMatchTheGoldenBytesAndReadBackCounted)
{
    CFuncCurvesReal family;
    Fill(family, {0.0f, 1.0f});
    std::vector<CMwNod*> nods;
    const Bytes golden = FamilyStream(0x05042000, {{0.0f, 1}, {1.0f, 2}});
    EXPECT_EQ(FuncTest_Save(&family, &nods), golden);
    ASSERT_EQ(nods.size(), 2u);
    EXPECT_EQ(nods[0], family.Keys.GetValue(0));

    {
        CFuncCurvesReal read;
        ASSERT_EQ(FuncTest_Load(&read, golden, nods), 0u);
        ASSERT_EQ(read.Keys.GetKeyCount(), 2u);
        EXPECT_EQ(read.Keys.GetKeyX(1), 1.0f);
        EXPECT_EQ(read.Keys.GetValue(0), nods[0]);
        EXPECT_EQ(nods[0]->RefCount, 2u);
        // Reading again replaces the keys: the old references go.
        ASSERT_EQ(FuncTest_Load(&read, golden, nods), 0u);
        EXPECT_EQ(nods[1]->RefCount, 2u);
    }
    EXPECT_EQ(nods[0]->RefCount, 1u);
    EXPECT_EQ(nods[1]->RefCount, 1u);
}

TEST(FuncCurves, CurvesOfTheWrongClassFailTheRead)
{
    CMwNodRef noise(new CFuncNoise());
    CMwNodRef real(new CFuncKeysReal());
    struct
    {
        CMwNod* Family;
        u32 ClassId;
        CMwNod* Wrong;
    } const cases[] = {
        {new CFuncCurvesReal(), 0x05042000, noise.Get()},
        {new CFuncCurves2Real(), 0x05043000, real.Get()},
    };
    for (const auto& c : cases)
    {
        CMwNodRef family(c.Family);
        CReadFailureCounter failures;
        CLogCapture log;
        EXPECT_EQ(FuncTest_Load(c.Family, FamilyStream(c.ClassId, {{0.0f, 1}}), {c.Wrong}), 1u);
        EXPECT_GE(failures.Calls(), 1u);
        EXPECT_EQ(c.Wrong->RefCount, 1u);
        EXPECT_NE(log.Get().find("where a"), std::string::npos) << log.Get();
    }
    auto* family2 = new CFuncCurves2Real();
    CMwNodRef hold(family2);
    ASSERT_EQ(FuncTest_Load(family2, FamilyStream(0x05043000, {{0.0f, 1}}), {new CFuncCurvesReal()}), 0u);
    EXPECT_EQ(family2->Keys.GetValue(0)->GetClassId(), 0x05042000u);
}

TEST(FuncCurves, CorruptKeyCountsLeaveNoKeys)
{
    for (u32 count : {0x10000001u, 1000u})
    {
        Bytes bytes;
        Word(bytes, 0x05042000);
        Word(bytes, count);
        Real(bytes, 0.0f);
        EndMarker(bytes);
        CReadFailureCounter failures;
        CFuncCurvesReal family;
        Fill(family, {3.0f});
        EXPECT_EQ(FuncTest_Load(&family, bytes), 1u) << count;
        EXPECT_GE(failures.Calls(), 1u);
        EXPECT_EQ(family.Keys.GetKeyCount(), 0u);
    }
}

class FuncCurvesMembers : public ::testing::Test
{
protected:
    void SetUp() override { Fill(Family, {0.0f, 1.0f}); }

    CMwParamPath& Path(const char* member, std::initializer_list<u32> indexes = {})
    {
        FuncTest_MakePath(PathStorage, CFuncCurvesReal::ClassInfo, member, indexes);
        return PathStorage;
    }

    CFuncCurvesReal Family;
    CMwParamPath PathStorage;
};

TEST_F(FuncCurvesMembers, XsAddAppendsSetDoesNotSort)
{
    const f32 x = 2.5f;
    EXPECT_EQ(CMwNod_AddParamItemByPath(&Family, &Path("Xs"), &x), 0u);
    ASSERT_EQ(Family.Keys.GetKeyCount(), 3u);
    EXPECT_EQ(Family.Keys.GetValue(2), nullptr);
    const f32 five = 5.0f;
    EXPECT_EQ(Family.SetParam(&Path("Xs", {0}), &five), 0u);
    EXPECT_EQ(Family.Keys.GetKeyX(0), 5.0f);
    EXPECT_EQ(Family.Keys.GetKeyX(1), 1.0f);
    EXPECT_EQ(Family.Keys.GetKeyX(2), 2.5f);
    Family.Keys.SortKeys();
    EXPECT_EQ(Family.Keys.GetKeyX(0), 1.0f);
    // Add with an index moves the key.
    EXPECT_EQ(Family.AddParamItem(&Path("Xs", {0}), &five), 0u);
    EXPECT_EQ(Family.Keys.GetKeyX(0), 6.0f);

    CMwParamValue value;
    EXPECT_EQ(Family.GetParam(&Path("Xs", {2}), &value), 0u);
    EXPECT_EQ(*value.As<f32>(), 5.0f);
}

TEST_F(FuncCurvesMembers, IndexesBeyondTheKeysAndWholeReadsAnswerOne)
{
    const f32 x = 1.0f;
    CMwParamValue value;
    EXPECT_EQ(Family.GetParam(&Path("Xs"), &value), 1u);
    EXPECT_EQ(Family.GetParam(&Path("Xs", {2}), &value), 1u);
    EXPECT_EQ(Family.SetParam(&Path("Xs", {2}), &x), 1u);
    EXPECT_EQ(Family.AddParamItem(&Path("Xs", {9}), &x), 1u);
    EXPECT_EQ(Family.GetParam(&Path("Curves", {2}), &value), 1u);
    const u32 index = 2;
    EXPECT_EQ(Family.RemoveParamItem(&Path("Xs"), &index), 1u);
    EXPECT_EQ(Family.Keys.GetKeyCount(), 2u);
    // Nor does the by-path layer reach the key storage as if it held reals.
    EXPECT_NE(CMwNod_GetParamByPath(&Family, &Path("Xs", {5}), &value), 0u);
}

TEST_F(FuncCurvesMembers, CurvesAreCountedAndOfTheirClass)
{
    CMwNodRef curve(new CFuncKeysReal());
    CMwNodRef noise(new CFuncNoise());
    CMwNod* old = Family.Keys.GetValue(0);
    old->AddRef();
    EXPECT_EQ(Family.SetParam(&Path("Curves", {0}), noise.Get()), 1u);
    EXPECT_EQ(Family.Keys.GetValue(0), old);
    EXPECT_EQ(Family.SetParam(&Path("Curves", {0}), curve.Get()), 0u);
    EXPECT_EQ(Family.Keys.GetValue(0), curve.Get());
    EXPECT_EQ(curve.Get()->RefCount, 2u);
    EXPECT_EQ(old->RefCount, 1u);
    old->Release();

    CMwParamValue value;
    EXPECT_EQ(Family.GetParam(&Path("Curves", {0}), &value), 0u);
    EXPECT_EQ(value.Value, curve.Get());

    // A longer path goes on inside the key's curve.
    CMwParamPath inside;
    inside.PushMember(FuncTest_Member(CFuncCurvesReal::ClassInfo, "Curves"));
    inside.PushIndex(0);
    inside.PushMember(FuncTest_Member(CFuncKeysReal::ClassInfo, "RealInterp"));
    inside.Position = 0;
    const u32 kind = RealInterp_Hermite;
    EXPECT_EQ(Family.SetParam(&inside, &kind), 0u);
    EXPECT_EQ(static_cast<CFuncKeysReal*>(curve.Get())->RealInterp, RealInterp_Hermite);

    const u32 first = 0;
    EXPECT_EQ(Family.RemoveParamItem(&Path("Xs"), &first), 0u);
    EXPECT_EQ(curve.Get()->RefCount, 1u);
    EXPECT_EQ(Family.Keys.GetKeyCount(), 1u);
}

} // namespace
