// The character physics classes: the model's chunks written by hand (current
// and older versions, conversions of older curves), the material merge of old
// files, the material set, recoil model, special property, customisation and
// trigger action.
#include "FuncKeysReal.h"
#include "MwRefBuffer.h"
#include "PlugCharPhyMaterial.h"
#include "PlugCharPhyMaterials.h"
#include "PlugCharPhyModel.h"
#include "PlugCharPhyModelCustom.h"
#include "PlugCharPhyRecoilModel.h"
#include "PlugCharPhySpecialProperty.h"
#include "PlugSurface.h"
#include "PlugTriggerAction.h"
#include "support/GameplayDataClassCheck.h"

#include <functional>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

class PlugCharPhyTest : public GameplayDataClassTest
{
};

CFuncKeysReal* Keys(CMwNod* nod)
{
    return static_cast<CFuncKeysReal*>(nod);
}

// A curve with the keys, for the reference table (the test holds it).
CMwNodRef NewCurve(std::initializer_list<std::pair<f32, f32>> keys)
{
    CFuncKeysReal* curve = new CFuncKeysReal();
    for (const auto& [x, y] : keys)
        curve->AddKeyValue(x, y);
    return CMwNodRef(curve);
}

void ExpectKeys(CMwNod* nod, std::initializer_list<std::pair<f32, f32>> keys)
{
    ASSERT_NE(nod, nullptr);
    const CFuncKeysReal* curve = Keys(nod);
    ASSERT_EQ(curve->Xs.Count, keys.size());
    u32 i = 0;
    for (const auto& [x, y] : keys)
    {
        EXPECT_FLOAT_EQ(curve->Xs.Items[i], x) << i;
        EXPECT_FLOAT_EQ(curve->Ys.Items[i], y) << i;
        i++;
    }
}

TEST_F(PlugCharPhyTest, EveryClassSurvivesAnObjectFileByteForByte)
{
    for (u32 classId : {0x090C9000u, 0x090CA000u, 0x090FB000u, 0x090E0000u, 0x090F2000u, 0x090FC000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugCharPhyTest, TwoSavesOfANewModelAreTheSameBytes)
{
    CMwNodRef first(CMwNod_CreateByClassId(PlugClassId_CharPhyModel));
    CMwNodRef second(CMwNod_CreateByClassId(PlugClassId_CharPhyModel));
    auto* model = static_cast<CPlugCharPhyModel*>(first.Get());
    EXPECT_EQ(model->C11Real4, 0.0f);
    EXPECT_EQ(model->C14.Word1, 0u);
    EXPECT_EQ(model->C28.Word1, 0u);
    EXPECT_EQ(SaveToMemory(first.Get()), SaveToMemory(second.Get()));
    // A new model's box is zero until a load or a customisation derives it.
    EXPECT_EQ(model->BoundingBox.HalfSize.y, 0.0f);
    CMwNodRef back = LoadFromMemory(SaveToMemory(first.Get()));
    auto* loaded = static_cast<CPlugCharPhyModel*>(back.Get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->BoundingBox.Center.y, 1.0f);
    EXPECT_FLOAT_EQ(loaded->BoundingBox.HalfSize.x, 0.4f);
    EXPECT_FLOAT_EQ(loaded->BoundingBox.HalfSize.y, 1.0f);
    EXPECT_FLOAT_EQ(loaded->BoundingBox.HalfSize.z, 0.4f);
    ExpectKeys(loaded->C1CCurve1, {{0.0f, 0.33f}, {1.0f, 1.0f}});
    ExpectKeys(loaded->C12Curve10, {{0.0f, 1.0f}, {0.1f, 0.7f}, {0.6f, 0.7f}, {1.0f, 0.4f}});
    EXPECT_EQ(loaded->Polyhedron.Vertices.Count, 16u);
    EXPECT_EQ(loaded->Cylinder.MaterialId, PlugCharPhy_PlayerMaterial);
    ASSERT_NE(loaded->Materials, nullptr);
    EXPECT_EQ(static_cast<CPlugCharPhyMaterials*>(loaded->Materials)->Materials.Count, 1u);
}

// One hand-written chunk read into a new model: the nods its references index
// and what the model then holds.
struct SPhyChunkCase
{
    const char* Name;
    Bytes Chunk;
    std::vector<CMwNod*> Nods;
    std::function<void(CPlugCharPhyModel&)> Check;
};

// 0x090C900B at version 7: s = 2.5 in its eighth real.
Bytes OldChunk0B()
{
    CChunkBytes bytes;
    bytes.W(0x090C900B, 7).R(0, 0, 0, 0, 0, 0, 0, 2.5f, 3, 4, 5, 6, 0, 0, 0).W(1).R(7, 8, 9).W(0).R(0, 10, 11).W(0);
    bytes.W(1).R(12, 0, 0).W(0);
    bytes.B.push_back(0);
    bytes.R(0);
    return bytes.B;
}

TEST_F(PlugCharPhyTest, HandWrittenChunksOfEveryKind)
{
    CMwNodRef a = NewCurve({{1.0f, 3.6f}, {2.0f, 7.2f}});
    CMwNodRef b = NewCurve({{10.0f, 1.0f}});
    CMwNodRef empty = NewCurve({});
    CMwNodRef longTime = NewCurve({{2.0f, 0.0f}, {12345.9f, 0.0f}});
    CMwNodRef nanTime = NewCurve({{-5.0f, 0.0f}});
    CMwNod* const A = a.Get();
    CMwNod* const B = b.Get();
    const std::vector<SPhyChunkCase> cases = {
        {"0x090C900D v2",
         CChunkBytes().W(0x090C900D, 2).R(1, 2, 3, 4, 5, 6).W(1).B, {},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.C0DReal6, 6); EXPECT_EQ(m.C0DBool1, 1u); }},
        {"0x090C900D v1 keeps the bool",
         CChunkBytes().W(0x090C900D, 1).R(1, 2, 3, 4, 5, 6).B, {},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.C0DReal1, 1); EXPECT_EQ(m.C0DBool1, 0u); }},
        {"0x090C900F v2 drops a nod and a real",
         CChunkBytes().W(0x090C900F, 2).W(0, 1).Null().R(9).R(7, 8).W(0, 0, 0, 0).B, {A, B},
         [A](CPlugCharPhyModel& m) { EXPECT_EQ(m.C0FCurve1, A); EXPECT_FLOAT_EQ(m.C0FReal2, 8); EXPECT_EQ(m.C0FCurve7, A); }},
        {"0x090C9011 v3 sets three fields from the mode",
         CChunkBytes().W(0x090C9011, 3).Null().R(2).W(2).B, {},
         [](CPlugCharPhyModel& m) { EXPECT_EQ(m.C0FBool1, 0u); EXPECT_EQ(m.C1BNat8, 2u); EXPECT_EQ(m.C1CNat1, 2u); }},
        {"0x090C9012 v12 divides the values of its sixth curve by 3.6",
         CChunkBytes().W(0x090C9012, 12).W(1, 1).R(0).R(5).W(0).W(0).W(3, 1).W(1).W(1, 1).W(1).W(4, 1, 1).W(1)
             .W(0).Null().B, {A, B},
         [A](CPlugCharPhyModel& m) { EXPECT_EQ(m.C12Curve6, A); ExpectKeys(A, {{1.0f, 1.0f}, {2.0f, 2.0f}}); EXPECT_EQ(m.C12Nat2, 4u); }},
        {"0x090C9013 v0 makes one key",
         CChunkBytes().W(0x090C9013, 0).Null().R(4.5).R(3).B, {},
         [](CPlugCharPhyModel& m) { ExpectKeys(m.C13Curve1, {{0, 4.5f}}); EXPECT_FLOAT_EQ(m.C13Real3, 3); }},
        {"0x090C9017 v3 divides the values of its third curve by 3.6",
         CChunkBytes().W(0x090C9017, 3).W(1, 1).R(0).R(4, 5).W(0).B, {A, B},
         [A](CPlugCharPhyModel& m) { EXPECT_EQ(m.C17Curve3, A); ExpectKeys(A, {{1.0f, 1.0f}, {2.0f, 2.0f}}); }},
        {"0x090C901B v13 turns 1.2 into 1.44",
         CChunkBytes().W(0x090C901B, 13).W(1, 1).R(15).W(3, 4).R(1.2f, 1000).W(1).R(0.2f).W(1).R(0.8f).W(1).W(1, 1).B,
         {B},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.C1BReal1, 1.44f); EXPECT_EQ(m.C1BNat8, 3u); EXPECT_EQ(m.C1CNat4, 4u); }},
        {"0x090C901B v14 keeps 1.2 and takes a count from a key time",
         CChunkBytes().W(0x090C901B, 14).W(1, 1).R(15).W(3, 4).R(1.2f, 1000).W(1).R(0.2f).W(1).R(0.8f).W(1).W(1, 1).W(1).W(1).B,
         {B, longTime.Get(), empty.Get()},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.C1BReal1, 1.2f); EXPECT_EQ(m.C1BNat1, 12345u); }},
        {"0x090C901B v15 with a curve without keys leaves the count",
         CChunkBytes().W(0x090C901B, 15).W(1, 1).R(15).W(3, 4).R(1.2f, 1000).W(1).R(0.2f).W(1).R(0.8f).W(1).W(1, 1).W(1).W(2).W(1).B,
         {B, longTime.Get(), empty.Get()},
         [](CPlugCharPhyModel& m) { EXPECT_EQ(m.C1BNat1, 100u); }},
        {"0x090C901B v15 with a negative key time gives 0",
         CChunkBytes().W(0x090C901B, 15).W(0, 0).R(15).W(3, 4).R(1.2f, 1000).W(0).R(0.2f).W(0).R(0.8f).W(1).W(0, 0).W(1).W(1).W(0).B,
         {B, nanTime.Get()},
         [](CPlugCharPhyModel& m) { EXPECT_EQ(m.C1BNat1, 0u); }},
        {"0x090C901D v1 makes two one-key curves",
         CChunkBytes().W(0x090C901D, 1).Null().Null().Null().R(3, 4).B, {},
         [](CPlugCharPhyModel& m) { ExpectKeys(m.C1DCurve5, {{0, 3}}); ExpectKeys(m.C1DCurve4, {{0, 4}}); }},
        {"0x090C9023 v3 with an empty curve gets the key (0, 80)",
         CChunkBytes().W(0x090C9023, 3).R(1.7f).W(0).Null().Null().W(0).W(0).R(1, 2, 3, 4, 5, 6).W(1, 7).R(0.25f).B,
         {empty.Get()},
         [&](CPlugCharPhyModel& m) { EXPECT_EQ(m.C23Curve1, empty.Get()); ExpectKeys(m.C23Curve1, {{0, 80}});
                                     EXPECT_FLOAT_EQ(m.C23Range2[2], 6); EXPECT_EQ(m.C23Nat1, 7u); }},
        {"0x090C9023 v0 with a null curve gets a new one",
         CChunkBytes().W(0x090C9023, 0).R(1.7f).Null().Null().Null().B, {},
         [](CPlugCharPhyModel& m) { ExpectKeys(m.C23Curve1, {{0, 80}}); EXPECT_EQ(m.C23Curve2, nullptr); }},
        {"0x090C9026 v1 takes the old defaults",
         CChunkBytes().W(0x090C9026, 1).W(1).Null().R(3).B, {},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.C26Real1, 0.6f); ExpectKeys(m.C26Curve1, {{0, 0}, {50, 8}}); }},
        {"0x090C9028 v2 sets both counts to 0",
         CChunkBytes().W(0x090C9028, 2).R(1, 2, 3, 4, 5, 6).W(1).R(7, 8).W(1).R(9).Null().W(1, 1).Null().R(10).Null().W(77).B,
         {},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.C28.Real1, 3); EXPECT_FLOAT_EQ(m.C28.Real11, 10);
                                    EXPECT_EQ(m.C28.Nat1, 0u); EXPECT_EQ(m.C28.Nat2, 0u); EXPECT_EQ(m.C28.Curve1, nullptr); }},
        {"0x090C9007 sets the eyes height from its twelfth real",
         CChunkBytes().W(0x090C9007).R(0, 0, 0, 0, 0, 0, 0, 2, 3, 4, 5, 1.75f, 6).B, {},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.EyesHeight, 1.75f); ExpectKeys(m.C12Curve2, {{0, 2}});
                                    ExpectKeys(m.C13Curve1, {{0, 3}}); EXPECT_FLOAT_EQ(m.C13Real3, 5); }},
        {"0x0A07C021 under the retired id",
         CChunkBytes().W(0x0A07C021, 3).R(0.5f, 1.9f).B, {},
         [](CPlugCharPhyModel& m) { EXPECT_EQ(m.C25Nat1, 3u); EXPECT_FLOAT_EQ(m.Radius, 0.5f); }},
        {"0x090C900B v7 gives the fifteenth group's curve the first value",
         OldChunk0B(), {},
         [](CPlugCharPhyModel& m) { ExpectKeys(m.C15Curve2, {{0, 2.5f}}); ExpectKeys(m.C12Curve2, {{0, 2.5f}});
                                    EXPECT_FLOAT_EQ(m.C1AReal3, 11); EXPECT_FLOAT_EQ(m.C19Real1, 12); }},
    };
    for (const SPhyChunkCase& row : cases)
    {
        SCOPED_TRACE(row.Name);
        // Fresh curves for each row, so that conversions do not add up.
        Keys(A)->Ys.Items[0] = 3.6f;
        Keys(A)->Ys.Items[1] = 7.2f;
        Keys(empty.Get())->ClearKeys();
        CPlugCharPhyModel model;
        ASSERT_EQ(RefArchive_ReadChunk(model, row.Chunk, row.Nods), 0u);
        row.Check(model);
    }
}

} // namespace
