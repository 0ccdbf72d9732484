// The character physics classes: the model's chunks written by hand (current
// and older versions, conversions of older curves), the material merge of old
// files, the material set, recoil model, special property, customisation and
// trigger action.
#include "FuncKeysReal.h"
#include "GmSurfSphere.h"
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

// The cast is unchecked: the caller has to know that the nod is a CFuncKeysReal, as nothing here
// tests its class.
CFuncKeysReal* Keys(CMwNod* nod)
{
    return static_cast<CFuncKeysReal*>(nod);
}

// A curve with the keys, for the reference table (the test holds it).
CMwNodRef NewCurve(std::initializer_list<std::pair<f32, f32>> keys)
{
    // The raw pointers that tests put in a reference table stay valid only while the returned
    // CMwNodRef lives, so a caller keeps it in a local until the model has been checked.
    CFuncKeysReal* curve = new CFuncKeysReal();
    for (const auto& [x, y] : keys)
        curve->AddKeyValue(x, y);
    return CMwNodRef(curve);
}

// An ASSERT in here leaves only this helper. The calling test goes on with its next line, so a
// failed comparison does not stop the checks after it.
void ExpectKeys(CMwNod* nod, std::initializer_list<std::pair<f32, f32>> keys)
{
    ASSERT_NE(nod, nullptr);
    const CFuncKeysReal* curve = Keys(nod);
    // The counts are compared before the loop because Items is indexed by the expected keys. A
    // curve with fewer keys would otherwise be read beyond its end.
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
    // The ids are those of the model, the material, the material set, the recoil model, the
    // special property and the customisation. The trigger action is absent because
    // CMwNod_CreateByClassId returns null for it, as TriggerActionRecordAndCopy checks.
    for (u32 classId : {0x090C9000u, 0x090CA000u, 0x090FB000u, 0x090E0000u, 0x090F2000u, 0x090FC000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugCharPhyTest, TwoSavesOfANewModelAreTheSameBytes)
{
    // Two separate objects are saved, not one object twice: a field left unset by the constructor
    // could hold different bytes in each, and the comparison of the saves would then fail.
    CMwNodRef first(CMwNod_CreateByClassId(PlugClassId_CharPhyModel));
    CMwNodRef second(CMwNod_CreateByClassId(PlugClassId_CharPhyModel));
    auto* model = static_cast<CPlugCharPhyModel*>(first.Get());
    EXPECT_EQ(model->C11Real4, 0.0f);
    EXPECT_EQ(model->C14.Word1, 0u);
    EXPECT_EQ(model->C28.Word1, 0u);
    EXPECT_EQ(SaveToMemory(first.Get()), SaveToMemory(second.Get()));
    // A new model's box is zero until a load or a customisation derives it.
    EXPECT_EQ(model->BoundingBox.HalfSize.y, 0.0f);
    // Loading is what derives the box. The result reaches from y 0 to y 2 (centre 1, half size 1)
    // and 0.4 to each side, which is the default radius and not the cylinder's 0.3.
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
    // Passed to SCOPED_TRACE, so a failure inside Check names its row.
    const char* Name;
    Bytes Chunk;
    // Not owned. A reference in Chunk is a zero-based index into this list, so with {A, B} the
    // word 0 means A and the word 1 means B. The test's CMwNodRef locals keep the nods alive.
    std::vector<CMwNod*> Nods;
    std::function<void(CPlugCharPhyModel&)> Check;
};

// 0x090C900B at version 7: s = 2.5 in its eighth real.
Bytes OldChunk0B()
{
    // W appends 32-bit words and R appends reals. The first W holds the chunk id and then the
    // version, and the values after it carry no tags, so one item too many or too few shifts the
    // rest.
    CChunkBytes bytes;
    bytes.W(0x090C900B, 7).R(0, 0, 0, 0, 0, 0, 0, 2.5f, 3, 4, 5, 6, 0, 0, 0).W(1).R(7, 8, 9).W(0).R(0, 10, 11).W(0);
    bytes.W(1).R(12, 0, 0).W(0);
    // This item is a single byte, pushed straight into the buffer because W would write four. The
    // real after it is therefore not aligned to a word.
    bytes.B.push_back(0);
    bytes.R(0);
    return bytes.B;
}

TEST_F(PlugCharPhyTest, HandWrittenChunksOfEveryKind)
{
    // The values are multiples of 3.6, so a division by 3.6 gives the plain numbers 1 and 2 that
    // the rows on sixth and third curves expect.
    CMwNodRef a = NewCurve({{1.0f, 3.6f}, {2.0f, 7.2f}});
    CMwNodRef b = NewCurve({{10.0f, 1.0f}});
    CMwNodRef empty = NewCurve({});
    // Two keys show which time becomes the count: the expected 12345 comes from the last key's
    // 12345.9 with the fraction cut off, not from the first key's 2.0.
    CMwNodRef longTime = NewCurve({{2.0f, 0.0f}, {12345.9f, 0.0f}});
    // The key time is -5, a negative number and not a NaN. C++ leaves the conversion of a negative
    // real to an unsigned integer undefined, so the 0 its row expects cannot rest on a plain cast.
    CMwNodRef nanTime = NewCurve({{-5.0f, 0.0f}});
    CMwNod* const A = a.Get();
    CMwNod* const B = b.Get();
    CMwNodRef surface(new CPlugSurface());
    // The row for 0x090C9029 reads the shape back through GetGeom and casts it to GmSurfPrimitive
    // without a test, so the surface needs a primitive shape before the rows run.
    static_cast<CPlugSurface*>(surface.Get())->SetGeom(new GmSurfSphere());
    // Each row gives a name, the chunk, the reference table and the check. The chunks are built
    // once, here, while the curves in the tables are shared between rows and get changed by the
    // reads, which is why the loop below resets them.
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
                                     // The check first proves that the field still holds the same
                                     // nod: the key (0, 80) goes into the curve that was read, and
                                     // no new curve replaces it. Then 6 is the last of the six
                                     // stored reals.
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
                                    // The chunk ends with the word 77, yet both counts are
                                    // expected to be 0, so that word is read without ending up in
                                    // either of them. Real1 takes the third real.
                                    EXPECT_EQ(m.C28.Nat1, 0u); EXPECT_EQ(m.C28.Nat2, 0u); EXPECT_EQ(m.C28.Curve1, nullptr); }},
        {"0x090C9007 sets the eyes height from its twelfth real",
         CChunkBytes().W(0x090C9007).R(0, 0, 0, 0, 0, 0, 0, 2, 3, 4, 5, 1.75f, 6).B, {},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.EyesHeight, 1.75f); ExpectKeys(m.C12Curve2, {{0, 2}});
                                    // One run of thirteen reals feeds several groups: the eighth
                                    // (2) and the ninth (3) each become a curve with one key at
                                    // time 0, the eleventh (5) goes to C13Real3 and the twelfth
                                    // (1.75) to the eyes height.
                                    ExpectKeys(m.C13Curve1, {{0, 3}}); EXPECT_FLOAT_EQ(m.C13Real3, 5); }},
        {"0x0A07C021 under the retired id",
         CChunkBytes().W(0x0A07C021, 3).R(0.5f, 1.9f).B, {},
         [](CPlugCharPhyModel& m) { EXPECT_EQ(m.C25Nat1, 3u); EXPECT_FLOAT_EQ(m.Radius, 0.5f); }},
        {"0x090C9010 v0 drops a real",
         CChunkBytes().W(0x090C9010, 0, 0, 1).R(5).B, {A, B},
         [A, B](CPlugCharPhyModel& m) { EXPECT_EQ(m.C10Curve1, A); EXPECT_EQ(m.C10Curve2, B); }},
        {"0x090C9014 v5 makes the fourth curve from one real",
         CChunkBytes().W(0x090C9014, 5).Null().Null().R(1, 2, 3, 4, 0, 5, 6).W(0, 0).R(0).W(1).W(0).R(7, 0, 8).W(1)
             .R(9).R(0).B, {},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.C14.Real1, 3); EXPECT_FLOAT_EQ(m.C14.Real3, 2);
                                    // The stored order is not the order of the field numbers. Of
                                    // the reals 1, 2, 3, 4, 0, 5, 6 the second goes to Real3, the
                                    // third to Real1, the fourth to Real6 and the seventh to
                                    // Real5.
                                    EXPECT_FLOAT_EQ(m.C14.Real6, 4); EXPECT_FLOAT_EQ(m.C14.Real5, 6);
                                    EXPECT_EQ(m.C14.Bool3, 1u); EXPECT_FLOAT_EQ(m.C14.Real8, 8); EXPECT_EQ(m.C14.Bool1, 1u);
                                    ExpectKeys(m.C14.Curve4, {{0, 9}}); EXPECT_FLOAT_EQ(m.C14.Real9, 2); }},
        {"0x090C9015 v0", CChunkBytes().W(0x090C9015, 0, 0).R(2).B, {A},
         [A](CPlugCharPhyModel& m) { EXPECT_EQ(m.C15Curve1, A); ExpectKeys(m.C15Curve2, {{0, 2}}); }},
        {"0x090C9016 v0 keeps the first bool", CChunkBytes().W(0x090C9016, 0).Null().R(3, 0.5f).W(0).B, {},
         [](CPlugCharPhyModel& m) { EXPECT_EQ(m.C16Bool1, 1u); EXPECT_EQ(m.C16Curve1, nullptr);
                                    // Version 0 stores one bool only, the 0 at the end, and it
                                    // belongs to C16Bool2. C16Bool1 keeps the 1 that a new model
                                    // has.
                                    ExpectKeys(m.C16Curve2, {{0, 3}}); EXPECT_FLOAT_EQ(m.C16Real1, 0.5f); EXPECT_EQ(m.C16Bool2, 0u); }},
        {"0x090C9018 v2 drops a real", CChunkBytes().W(0x090C9018, 2, 0, 0).R(1.5f, 9).B, {A},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.C18Real1, 1.5f); EXPECT_EQ(m.C18Nod1, nullptr); }},
        {"0x090C9019 v5", CChunkBytes().W(0x090C9019, 5, 1, 1).R(1, 2, 3, 4, 5).W(0).R(6).W(7, 0).W(8, 0).W(0).B, {A},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.C19Real5, 5); EXPECT_FLOAT_EQ(m.C1CReal17, 6); EXPECT_EQ(m.C1CNat5, 7u);
                                    // Values of this chunk also land outside its own group: the
                                    // real 6 and the word 7 go to C1C fields. The time 180 is
                                    // neither in the chunk nor in A, so C19Curve1 shows what the
                                    // model itself supplies.
                                    EXPECT_EQ(m.C19Nat1, 8u); ExpectKeys(m.C19Curve1, {{0, 1}, {180, 1}}); }},
        {"0x090C901C v12 makes the second curve from one real",
         [] { CChunkBytes b; b.W(0x090C901C, 12); b.B.push_back(0x10); b.B.push_back(0x27);
              // The two bytes pushed after the version are a 16-bit number with the low byte
              // first: 0x10, 0x27 is 0x2710, or 10000, which C1CNat16 has to hold. The real 500
              // then becomes the one key of the second curve.
              b.R(500, 3000).W(0).Null().R(0).R(2000).Null().Null().Null().W(5).R(1, 2, 3, 4, 5, 6, 7, 8).W(2, 4)
                  .R(9, 10, 11, 12);
              // The lambda is called on the spot, because the pushes of single bytes are
              // statements and cannot be part of one chain of W and R calls.
              return b.B; }(),
         {A},
         [A](CPlugCharPhyModel& m) { EXPECT_EQ(m.C1CNat16, 10000u); ExpectKeys(m.C1CCurve2, {{0, 500}}); EXPECT_EQ(m.C1CCurve3, A);
                                     EXPECT_FLOAT_EQ(m.C1CReal15, 2000); EXPECT_EQ(m.C1CNat2, 5u); EXPECT_FLOAT_EQ(m.C1CReal12, 8);
                                     // C1CNat1 takes the first word of the pair 2, 4, and C1CReal4
                                     // takes the last of the four closing reals, 12.
                                     EXPECT_EQ(m.C1CNat1, 2u); EXPECT_FLOAT_EQ(m.C1CReal4, 12); EXPECT_FLOAT_EQ(m.C1CReal13, 1); }},
        {"0x090C901F v1 drops a real", CChunkBytes().W(0x090C901F, 1, 0, 0).R(0).B, {A},
         [](CPlugCharPhyModel& m) { EXPECT_EQ(m.C1FBool1, 1u); ExpectKeys(m.C1FCurve4, {{15, 1}, {25, 0}}); }},
        {"0x090C9020 v1", CChunkBytes().W(0x090C9020, 1).R(5).B, {},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.C1CReal18, 5); EXPECT_EQ(m.C1ABool1, 0u); }},
        {"0x090C9022 v2 takes the radius", CChunkBytes().W(0x090C9022, 2).R(1, 0).W(3).W(0).R(0, 0).W(0).R(4).R(5).W(0).W(6)
             .R(7, 8, 9, 10).B, {A},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.C22Real9, 1); EXPECT_EQ(m.C22Nat2, 3u); EXPECT_FLOAT_EQ(m.C22Real10, 4);
                                    // The last check expects 0.4, the model's default radius,
                                    // although the chunk's closing reals are 7, 8, 9 and 10. The
                                    // value has to come from the model, not from the stream.
                                    EXPECT_EQ(m.C22Nat1, 6u); EXPECT_FLOAT_EQ(m.C22Real3, 9); EXPECT_FLOAT_EQ(m.C22Real4, 0.4f); }},
        {"0x090C9025 v0 keeps the cylinder", CChunkBytes().W(0x090C9025, 0, 2).R(0.5f, 1.9f).B, {},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.Radius, 0.5f); EXPECT_FLOAT_EQ(m.Cylinder.Radius, 0.3f);
                                    // The box follows the model's radius and not the cylinder's:
                                    // 0.5 was read, the cylinder stays at 0.3, and the half size
                                    // becomes 0.5.
                                    EXPECT_FLOAT_EQ(m.BoundingBox.HalfSize.x, 0.5f); }},
        {"0x090C9027 v4", CChunkBytes().W(0x090C9027, 4, 1, 0, 0, 0).R(0).W(0).W(0).R(2).R(3).W(0, 0).B, {A},
         [](CPlugCharPhyModel& m) { EXPECT_FLOAT_EQ(m.C27Real1, 2); EXPECT_FLOAT_EQ(m.C27Real4, 3);
                                    // The times 5 and 50 do not occur in the chunk, so this curve
                                    // too is supplied by the model.
                                    ExpectKeys(m.C27Curve2, {{5, 0}, {50, 10}}); }},
        {"0x090C9029 v0 takes a surface and gives its shape the player material", CChunkBytes().W(0x090C9029, 0, 0, 3).B,
         {surface.Get()},
         [&](CPlugCharPhyModel& m) { EXPECT_EQ(m.Surface, surface.Get()); EXPECT_EQ(m.C29Nat1, 3u); EXPECT_FLOAT_EQ(m.C29Real3, 0.5f);
                                     // The material is written into the surface from the reference
                                     // table itself, not into a private copy, so whoever else
                                     // holds that surface sees the change.
                                     EXPECT_EQ(static_cast<GmSurfPrimitive*>(static_cast<CPlugSurface*>(surface.Get())->GetGeom())->MaterialId,
                                               PlugCharPhy_PlayerMaterial); }},
        {"0x090C900B v7 gives the fifteenth group's curve the first value",
         OldChunk0B(), {},
         [](CPlugCharPhyModel& m) { ExpectKeys(m.C15Curve2, {{0, 2.5f}}); ExpectKeys(m.C12Curve2, {{0, 2.5f}});
                                    // The single 2.5 gives two curves the same key, one in the C12
                                    // group and one in the C15 group. The values 11 and 12 prove
                                    // that the items after it, with their bools between them, are
                                    // read at the right places.
                                    EXPECT_FLOAT_EQ(m.C1AReal3, 11); EXPECT_FLOAT_EQ(m.C19Real1, 12); }},
    };
    for (const SPhyChunkCase& row : cases)
    {
        SCOPED_TRACE(row.Name);
        // Fresh curves for each row, so that conversions do not add up.
        Keys(A)->Ys.Items[0] = 3.6f;
        Keys(A)->Ys.Items[1] = 7.2f;
        // The 0x090C9023 row adds the key (0, 80) to this curve. Without the reset, a 0x090C901B
        // row placed after it would no longer see a curve without keys, which is the case that
        // keeps the count at 100.
        Keys(empty.Get())->ClearKeys();
        // A new model for each row keeps values from one chunk out of the next check, and lets a
        // row test that a field which its version does not store holds its default.
        CPlugCharPhyModel model;
        // A result of 0 means that the chunk was read. On any other result the ASSERT ends the
        // whole test, so the rows after a failing one do not run.
        ASSERT_EQ(RefArchive_ReadChunk(model, row.Chunk, row.Nods), 0u);
        row.Check(model);
    }
}


// 0x090C900C at version v, the way its item list lays it out. Curves that
// are kept take the next index of the reference table; dropped nods are null.
Bytes OldChunk0C(u32 v)
{
    CChunkBytes b;
    b.W(0x090C900C, v);
    // Indexes are handed out in the order of the calls to curve(), so which table entry a field
    // gets depends on the version. At version 25 entry 0 is C12Curve1, at version 31 entry 0 is
    // C12Curve2 and C12Curve1 moves to entry 1.
    u32 next = 0;
    auto curve = [&] { b.W(next++); };
    auto byte = [&] { b.B.push_back(0); };
    // Both ends are included. The statements below have to stay in this order, since the stream is
    // a plain sequence in which an item is known only by its position.
    const auto in = [v](u32 low, u32 high) { return v >= low && v <= high; };
    if (v < 41) b.R(0, 0);
    if (v <= 33) b.R(0);
    if (v < 35) b.R(0);
    if (v < 41) b.R(0);
    // Up to version 30 this item is one real, which the reader turns into the key (0, 2.5). From
    // 31 to 34 it is a reference to a curve, and later versions have neither.
    if (v <= 30) b.R(2.5f);
    else if (v <= 34) curve(); // C12Curve2
    if (v < 35) b.R(0.5f);
    if (in(3, 40)) b.R(0, 0);
    if (v == 5) b.W(0).R(0, 0);
    if (in(4, 34)) b.R(0, 0, 0.75f);
    if (v < 41) { b.W(0).R(0, 0, 0); if (v >= 1) b.W(0); }
    if (in(7, 34)) b.R(0, 1.5f);
    if (in(8, 40)) b.R(0);
    // The 4 in the first group of reals is the one that the test expects back as the single key of
    // C13Curve1.
    if (v < 35) b.R(0, 4, 5).W(1).R(0, 6, 7);
    if (in(2, 34)) b.W(0);
    if (v < 35) b.W(1).R(8, 0, 0);
    if (in(2, 40)) b.W(0);
    if (in(9, 34)) b.R(0);
    if (v < 41) b.W(0).R(0);
    if (v < 35) b.R(0, 0);
    // One byte here puts the items that follow off the word boundary, which a reader that takes
    // four bytes would show at once, as the eyes height comes a few items later.
    if (v < 41) byte();
    if (in(5, 40)) b.R(9);
    if (v < 35) b.R(0, 0, 10, 0);
    if (v <= 5) b.W(0).R(0, 0);
    // The first real is the eyes height, 1.7. It is present in the versions below 41, so the test
    // can check it for each version that it builds. The word after the two reals exists only from
    // version 3.
    if (v < 41) { b.R(1.7f, 0); if (v >= 3) b.W(11); }
    if (in(10, 34)) { b.W(0); curve(); }                      // C12Curve1
    if (in(11, 34)) b.Null();
    if (in(12, 34)) { b.Null(); curve(); curve(); curve(); }   // C10Curve1, C16Curve1, C15Curve1
    if (in(13, 34)) { b.R(12); curve(); }                     // C0FCurve1
    if (in(14, 40)) b.R(0);
    if (in(15, 34)) { curve(); b.Null().R(13, 14, 15); byte(); b.R(0, 0); } // C1BCurve1
    if (in(16, 40)) curve();                                  // C22Curve1
    if (in(17, 40)) b.R(16);
    if (in(18, 34)) b.W(1);
    if (in(19, 34)) { curve(); b.R(17, 0, 0); }               // C17Curve1
    if (in(20, 34)) b.R(18, 0, 0);
    if (in(21, 34)) b.R(19, 0).W(0, 0).R(0).W(0).W(1).W(0);
    if (in(22, 34)) b.W(1);
    // Five groups of three words, present from version 23 to 30 only. Versions 25 and 30 contain
    // these 60 bytes and version 31 does not, so the test covers both sides of the upper limit.
    if (in(23, 30)) for (int i = 0; i < 5; i++) b.W(2, 0, 0);
    if (in(24, 34)) { curve(); b.R(0, 20); }                  // C18Curve1
    // Of the seven reals the fourth, 23, is expected in C14.Real1 and the sixth, 24, in C14.Real6.
    if (in(25, 34)) b.Null().Null().R(21, 0, 22, 23, 0, 24, 0);
    if (in(26, 40)) b.R(0, 0);
    if (in(27, 40)) b.Null().Null();
    if (in(28, 34)) b.R(25, 26);
    if (in(29, 39)) b.R(27).W(0).R(0).W(28).R(0, 0);
    if (in(30, 34)) b.R(0);
    if (in(31, 40)) b.Null();
    if (v == 32) b.W(0).Null();
    // The one item whose versions are not a single range: 36, 39 and 40 have it, while 37 and 38
    // do not.
    if (v == 36 || in(39, 40)) b.Null();
    return b.B;
}

TEST_F(PlugCharPhyTest, TheOldestChunkConvertsItsCurves)
{
    // Version 25 covers the old layout with nine kept curves, 30 and 31 lie on either side of the
    // change of C12Curve2 from a real to a curve, and 37 lies beyond 34, where C22Curve1 is the
    // only kept curve left.
    for (u32 v : {25u, 30u, 31u, 37u})
    {
        SCOPED_TRACE(v);
        // This vector owns the curves, while the table holds plain pointers to them. Both are
        // declared before the model and so outlive it.
        std::vector<CMwNodRef> curves;
        std::vector<CMwNod*> table;
        // Ten is what the longest case needs: version 31 uses the nine curves of version 25 and
        // C12Curve2 as well. A separate nod for each index keeps the conversion of one field from
        // showing in another.
        for (int i = 0; i < 10; i++)
        {
            curves.push_back(NewCurve({{1.0f, 2.0f}}));
            table.push_back(curves.back().Get());
        }
        CPlugCharPhyModel m;
        ASSERT_EQ(RefArchive_ReadChunk(m, OldChunk0C(v), table), 0u);
        EXPECT_FLOAT_EQ(m.EyesHeight, 1.7f);
        if (v <= 30)
            ExpectKeys(m.C12Curve2, {{0, 2.5f}});
        else if (v <= 34)
            ExpectKeys(m.C12Curve2, {{3.6f, 2}});
        if (v == 25)
        {
            // These curves have their times multiplied by 3.6 and their values left alone: the key
            // (1, 2) becomes (3.6, 2).
            for (CMwNod* field : {m.C12Curve1, m.C10Curve1, m.C16Curve1, m.C15Curve1, m.C1BCurve1, m.C17Curve1,
                                  m.C18Curve1})
                ExpectKeys(field, {{3.6f, 2}});
            // C0FCurve1 and C22Curve1 come from the same chunk but are not converted at this
            // version, so their key stays (1, 2).
            ExpectKeys(m.C0FCurve1, {{1, 2}});
            ExpectKeys(m.C22Curve1, {{1, 2}});
            ExpectKeys(m.C13Curve1, {{0, 4}});
            EXPECT_FLOAT_EQ(m.C14.Real1, 23);
            EXPECT_FLOAT_EQ(m.C14.Real6, 24);
        }
        // At version 37 the same field is converted the other way round: the time stays 1 and the
        // value is divided by 3.6, which gives about 0.556.
        if (v == 37)
            ExpectKeys(m.C22Curve1, {{1, 2 / 3.6f}});
    }
}

TEST_F(PlugCharPhyTest, ANullCurveWhereAConversionStandsIsLeftNull)
{
    // Version 12 of 0x090C9012 divides the sixth curve's values: a file that
    // leaves it null keeps it null.
    CPlugCharPhyModel m;
    // The items are those of the version 12 row in HandWrittenChunksOfEveryKind, with the curve
    // references set to null. The conversion therefore has to test for null before it goes through
    // the keys.
    const Bytes chunk = CChunkBytes().W(0x090C9012, 12).Null().Null().R(0).R(5).W(0).W(0).W(3).Null().Null().Null()
                            .Null().Null().W(4).Null().Null().Null().Null().Null().B;
    ASSERT_EQ(RefArchive_ReadChunk(m, chunk), 0u);
    EXPECT_EQ(m.C12Curve6, nullptr);
}

// A list of old materials, as old files hold it.
CMwNodRef OldList(std::initializer_list<CPlugCharPhyMaterial*> materials)
{
    // The list gets bare pointers to new materials, so once it is built the materials are reached
    // through it. The returned reference has to live until the test has compared the pointers.
    CMwRefBuffer* list = new CMwRefBuffer();
    for (CPlugCharPhyMaterial* material : materials)
        list->AddNod(material);
    return CMwNodRef(list);
}

// The result is a bare new object that no reference holds yet, so the caller has to hand it to an
// owner. The tests here put each one into OldList. A different real1 is what makes two materials
// differ for the merge.
CPlugCharPhyMaterial* Material(u8 surface, f32 real1)
{
    CPlugCharPhyMaterial* material = new CPlugCharPhyMaterial();
    material->MaterialIndex = surface;
    material->Real1 = real1;
    return material;
}

TEST_F(PlugCharPhyTest, AnOldMaterialListMergesIntoASet)
{
    CPlugCharPhyMaterial* a = Material(3, 1.0f);
    CPlugCharPhyMaterial* b = Material(5, 2.0f);
    CPlugCharPhyMaterial* aAgain = Material(7, 1.0f);
    // Differs from A only in the values the merge leaves out.
    aAgain->Real8 = 9.0f;
    aAgain->Angle1Cos = 0.25f;
    // Surface 80 lies beyond the 69 entries of the remap table, so the merge must not write an
    // entry for it. Its Real1 equals that of b, so it adds no third material either.
    CPlugCharPhyMaterial* beyond = Material(80, 2.0f);
    CMwNodRef list = OldList({a, b, aAgain, beyond});
    // An empty slot at the end of the list: the merge has to step over it, and the set still gets
    // exactly two materials.
    static_cast<CMwRefBuffer*>(list.Get())->Nods.Add(nullptr);

    CPlugCharPhyModel model;
    // At version 0 the chunk's reference names an old list. Reading it ends with the merge, after
    // which the list is released and only the set remains.
    ASSERT_EQ(RefArchive_ReadChunk(model, CChunkBytes().W(0x090C9024, 0, 0).B, {list.Get()}), 0u);
    EXPECT_EQ(model.OldMaterials, nullptr);
    ASSERT_NE(model.Materials, nullptr);
    const auto* set = static_cast<CPlugCharPhyMaterials*>(model.Materials);
    ASSERT_EQ(set->Materials.Count, 2u);
    // The set takes over the nods of the list themselves, and of two equal materials it keeps the
    // one that came first.
    EXPECT_EQ(set->Materials[0], a);
    EXPECT_EQ(set->Materials[1], b);
    // Entries hold surfaces, not positions in the set.
    EXPECT_EQ(set->SurfaceRemap[3], 3u);
    EXPECT_EQ(set->SurfaceRemap[5], 5u);
    // Surface 7 belonged to aAgain, which merged into a, so its entry names a's surface, 3. A
    // position in the set would have been 0, and without the merge the entry would be 7.
    EXPECT_EQ(set->SurfaceRemap[7], 3u);
    EXPECT_EQ(set->SurfaceRemap[0], 0u);
    EXPECT_FLOAT_EQ(model.BoundingBox.HalfSize.x, 0.4f);
}

TEST_F(PlugCharPhyTest, AModelWithASetKeepsItsOldListUntouched)
{
    CMwNodRef list = OldList({Material(3, 1.0f)});
    CMwNodRef set(new CPlugCharPhyMaterials());
    CPlugCharPhyModel model;
    MwNod_SetRef(model.OldMaterials, list.Get());
    MwNod_SetRef(model.Materials, set.Get());
    // Called directly, without any stream, to reach the step after loading with both fields
    // filled. The merge has to leave an existing set alone, while the box is derived all the same.
    model.OnArchiveLoaded();
    EXPECT_EQ(model.Materials, set.Get());
    EXPECT_EQ(model.OldMaterials, list.Get());
    EXPECT_FLOAT_EQ(model.BoundingBox.Center.y, 1.0f);
}

TEST_F(PlugCharPhyTest, MaterialSetRemapCounts)
{
    CPlugCharPhyMaterials set;
    // The table is filled with 99 so that entries which the chunk does not store can be seen to
    // become 0, and not merely to have been 0 already.
    for (u32& entry : set.SurfaceRemap)
        entry = 99;
    CChunkBytes ten;
    ten.W(0x090FB000, 10);
    for (u32 i = 0; i < 10; i++)
        ten.W(i + 1);
    // The nod array follows the entries: its version, 10, and then its count, 0.
    ten.W(10, 0);
    ASSERT_EQ(RefArchive_ReadChunk(set, ten.B), 0u);
    EXPECT_EQ(set.SurfaceRemap[9], 10u);
    EXPECT_EQ(set.SurfaceRemap[10], 0u);
    EXPECT_EQ(set.SurfaceRemap[68], 0u);

    // More entries than surfaces: the table's are read, the rest stepped over.
    CChunkBytes seventy;
    seventy.W(0x090FB000, 70);
    for (u32 i = 0; i < 70; i++)
        seventy.W(i + 100);
    // The reader can find this array only if it steps over the entry that does not fit, 169. If it
    // stopped after 69 entries, it would take 169 for the array's version.
    seventy.W(10, 1, 0);
    CMwNodRef material(new CPlugCharPhyMaterial());
    // Created before the read, so that the message about the extra entry is caught. The surplus is
    // only logged, and the read still returns 0.
    CLogCapture log;
    ASSERT_EQ(RefArchive_ReadChunk(set, seventy.B, {material.Get()}), 0u);
    EXPECT_EQ(set.SurfaceRemap[68], 168u);
    ASSERT_EQ(set.Materials.Count, 1u);
    EXPECT_EQ(set.Materials[0], material.Get());
    EXPECT_NE(log.Get().find("70 surface remap entries"), std::string::npos) << log.Get();

    // Written back: 69 entries, the nod array's version 10.
    CChunkBytes written;
    written.W(0x090FB000, 69);
    for (u32 i = 0; i < 69; i++)
        written.W(i + 100);
    written.W(10, 1, 0);
    // Writing stores the size of the table, 69, and not the 70 that the file claimed, so a set
    // read from such a file does not save back to the same bytes.
    EXPECT_EQ(RefArchive_WriteChunks(set, {material.Get()}), CatBytes({written.B, ChunkStreamEnd}));
}

// The recoil model's and the special property's current chunks written by
// hand from their layouts, a distinct value in every field and every bool a
// full word: saving gives these bytes and reading them gives each field back.
TEST_F(PlugCharPhyTest, RecoilAndSpecialPropertyStoreEveryFieldInItsPlace)
{
    CIdBytes ids;
    CChunkBytes recoilBytes;
    // No version word follows the id here: the name comes directly after it, unlike in the special
    // property's chunk below, where 4 is the version.
    recoilBytes.W(0x090E0000);
    ids.Name(recoilBytes.B, "Kick");
    recoilBytes.W(77).R(1.25, -2.5);
    CPlugCharPhyRecoilModel recoil;
    recoil.Id.SetFromName("Kick");
    recoil.NatParam = 77;
    recoil.RealParamA = 1.25f;
    recoil.RealParamB = -2.5f;
    EXPECT_EQ(RefArchive_WriteChunks(recoil), CatBytes({recoilBytes.B, ChunkStreamEnd}));
    CPlugCharPhyRecoilModel recoilBack;
    ASSERT_EQ(RefArchive_ReadChunk(recoilBack, recoilBytes.B), 0u);
    EXPECT_STREQ(recoilBack.Id.GetName(), "Kick");
    EXPECT_EQ(recoilBack.NatParam, 77u);
    // The reals are compared exactly, which works because 1.25 and -2.5 have an exact binary form
    // and pass through the stream unchanged.
    EXPECT_EQ(recoilBack.RealParamA, 1.25f);
    EXPECT_EQ(recoilBack.RealParamB, -2.5f);

    // Bool1 set and Bool2 clear, against their defaults.
    const Bytes propertyBytes =
        CChunkBytes().W(0x090F2000, 4, 11).W(1, 12).R(13).W(14).R(15).W(16).R(17, 18, 19, 20).W(21).W(0).B;
    // The field numbers do not follow the stored order: Real1, for example, comes after Vec1 as
    // the fourth real of the run 17, 18, 19, 20. Different values in neighbouring fields make a
    // swap of two of them visible.
    CPlugCharPhySpecialProperty property;
    property.Nat1 = 11;
    property.Bool1 = 1;
    property.Nat2 = 12;
    property.Real2 = 13;
    property.Nat3 = 14;
    property.Real3 = 15;
    property.Nat4 = 16;
    property.Vec1 = {17, 18, 19};
    property.Real1 = 20;
    property.Nat5 = 21;
    property.Bool2 = 0;
    EXPECT_EQ(RefArchive_WriteChunks(property), CatBytes({propertyBytes, ChunkStreamEnd}));
    CPlugCharPhySpecialProperty back;
    ASSERT_EQ(RefArchive_ReadChunk(back, propertyBytes), 0u);
    // Listed in stored order, in step with the array below. The loops use the literal lengths 7
    // and 6, so a new field needs an entry in both arrays and a longer loop.
    const u32 words[] = {back.Nat1, back.Bool1, back.Nat2, back.Nat3, back.Nat4, back.Nat5, back.Bool2};
    const u32 storedWords[] = {11, 1, 12, 14, 16, 21, 0};
    for (u32 i = 0; i < 7; i++)
        EXPECT_EQ(words[i], storedWords[i]) << i;
    const f32 reals[] = {back.Real2, back.Real3, back.Vec1.x, back.Vec1.y, back.Vec1.z, back.Real1};
    const f32 storedReals[] = {13, 15, 17, 18, 19, 20};
    for (u32 i = 0; i < 6; i++)
        EXPECT_EQ(reals[i], storedReals[i]) << i;
}

TEST_F(PlugCharPhyTest, SpecialPropertyVersionOne)
{
    CPlugCharPhySpecialProperty property;
    ASSERT_EQ(RefArchive_ReadChunk(property, CChunkBytes().W(0x090F2000, 1, 5).R(1, 2, 3).W(1, 6).R(7).W(8).R(9).W(10).B),
              0u);
    EXPECT_EQ(property.Nat1, 5u);
    EXPECT_EQ(property.Bool1, 1u);
    EXPECT_EQ(property.Nat2, 6u);
    EXPECT_FLOAT_EQ(property.Real3, 9);
    EXPECT_EQ(property.Nat4, 10u);
    // Version 1 ends after Nat4, so the values from here on are not in the chunk. The reals 1, 2
    // and 3 near its start do not go to Vec1 either, since y is 5 and not 2.
    EXPECT_FLOAT_EQ(property.Vec1.y, 5);
    EXPECT_FLOAT_EQ(property.Real1, 0.5f);
    EXPECT_EQ(property.Nat5, 0u);
    EXPECT_EQ(property.Bool2, 1u);
}

TEST_F(PlugCharPhyTest, MaterialVersionThreeKeepsTheSecondAngle)
{
    CChunkBytes chunk;
    chunk.W(0x090CA001, 3);
    // The material's index is one byte, so the real after it starts off the word boundary.
    chunk.B.push_back(12);
    chunk.R(0.5f).W(1, 0, 1, 0).R(45, 2);
    CPlugCharPhyMaterial material;
    ASSERT_EQ(RefArchive_ReadChunk(material, chunk.B), 0u);
    EXPECT_EQ(material.MaterialIndex, 12u);
    EXPECT_FLOAT_EQ(material.Angle1, 45);
    EXPECT_FLOAT_EQ(material.Real1, 2);
    // Version 3 stores only one angle, 45, so 60 is the default of a new material. Both cosines
    // are derived after the read: cos 60 is 0.5 and cos 45 is about 0.7071.
    EXPECT_FLOAT_EQ(material.Angle2, 60);
    EXPECT_NEAR(material.Angle2Cos, 0.5f, 1e-6);
    EXPECT_NEAR(material.Angle1Cos, 0.70710677f, 1e-6);

    CPlugCharPhyMaterial changed;
    // Set before the read to show that the second angle is kept and not reset to 60, and that its
    // cosine is computed anew from the kept angle: cos 90 is 0, up to rounding.
    changed.Angle2 = 90.0f;
    ASSERT_EQ(RefArchive_ReadChunk(changed, chunk.B), 0u);
    EXPECT_FLOAT_EQ(changed.Angle2, 90);
    EXPECT_NEAR(changed.Angle2Cos, 0.0f, 1e-6);
}

TEST_F(PlugCharPhyTest, TriggerActionRecordAndCopy)
{
    CMwNodRef made(PlugGameplay_CreateByClassId(PlugClassId_TriggerAction));
    ASSERT_NE(made.Get(), nullptr);
    EXPECT_EQ(made->GetClassId(), PlugClassId_TriggerAction);
    // The general factory does not know this class, so code that needs a trigger action has to use
    // PlugGameplay_CreateByClassId.
    EXPECT_EQ(CMwNod_CreateByClassId(PlugClassId_TriggerAction), nullptr);

    // A bare record without chunk id or version: the caller passes the version to Archive. The
    // four words 5, 6, 7, 8 go to Nat4, Nat3, Nat1 and Nat2, in that order.
    Bytes v4 = CChunkBytes().R(1, 2, 3, 4).W(5, 6, 7, 8).R(0.5f, 1, 2, 3, 4, 5).B;
    CIdBytes ids;
    ids.Unassigned(v4);
    CPlugTriggerAction action;
    {
        CTestRefArchive reader(false, v4);
        action.Archive(&reader, 4);
        // Checks that the record is consumed to its last byte, since a reader that stops early
        // would leave the stream out of step for whatever follows the record.
        EXPECT_TRUE(reader.AtEnd());
    }
    EXPECT_EQ(action.Nat5, 1u);
    EXPECT_FLOAT_EQ(action.Real4, 4);
    EXPECT_EQ(action.Nat4, 5u);
    EXPECT_EQ(action.Nat3, 6u);
    EXPECT_EQ(action.Nat1, 7u);
    EXPECT_EQ(action.Nat2, 8u);
    EXPECT_FLOAT_EQ(action.StartYaw, 0.5f);
    EXPECT_FLOAT_EQ(action.Scale2, 5);

    CPlugTriggerAction old;
    old.Nat5 = 9;
    old.Nat1 = 3;
    {
        // The stream is empty, so version -1 must not read anything. Nat5 still changes from 9 to
        // 1 while Nat1 keeps its 3, so the call is not without effect.
        CTestRefArchive reader(false, {});
        old.Archive(&reader, -1);
    }
    EXPECT_EQ(old.Nat5, 1u);
    EXPECT_EQ(old.Nat1, 3u);

    CPlugTriggerAction copy;
    // Nat6 and Id2 are given values of their own because CopyFrom leaves them out: 42 and "Kept"
    // have to survive the copy, while Id is taken over.
    copy.Nat6 = 42;
    copy.Id2.SetName("Kept", 4);
    action.Id.SetName("Copied", 6);
    copy.CopyFrom(action);
    EXPECT_EQ(copy.Nat4, 5u);
    EXPECT_EQ(copy.Nat5, 1u);
    EXPECT_FLOAT_EQ(copy.Scale2, 5);
    EXPECT_EQ(copy.Id, action.Id);
    EXPECT_EQ(copy.Nat6, 42u);
    EXPECT_FALSE(copy.Id2 == action.Id2);
}

TEST_F(PlugCharPhyTest, CustomVersionTwoTakesTheShootRadiusFromTheAggroRadius)
{
    CPlugCharPhyModelCustom custom;
    // Version 2 stores neither of these two fields, so the values set here must come through the
    // read unchanged.
    custom.TargetMinDistance = 7;
    custom.ArmorMax = 9;
    ASSERT_EQ(RefArchive_ReadChunk(custom, CChunkBytes().W(0x090FC000, 2).R(1.5f, 0.5f, 2).R(30, 40, 0.5f).W(200, 2000).B),
              0u);
    EXPECT_FLOAT_EQ(custom.EyesHeight, 1.5f);
    // The stream has a single 30 for both radii, and the shoot radius has to receive it.
    EXPECT_FLOAT_EQ(custom.ShootRadius, 30);
    EXPECT_FLOAT_EQ(custom.DisengageDistance, 40);
    EXPECT_EQ(custom.Reaction, 200u);
    EXPECT_EQ(custom.ShootPeriod, 2000u);
    EXPECT_FLOAT_EQ(custom.TargetMinDistance, 7);
    EXPECT_EQ(custom.ArmorMax, 9u);
    EXPECT_EQ(custom.Fov, 120u);
}

TEST_F(PlugCharPhyTest, CustomisationScalesACopyOfTheModel)
{
    struct SCase
    {
        // The inputs. A custom value of 0 or below means that nothing is set, as the second row
        // shows with 0 and -1.
        f32 ModelEyes, ModelRadius, CustomEyes, CustomRadius;
        // The expected results. In the first row eyes 1.6 to 3.2 is a factor of 2, so the
        // cylinder's height goes from 2 to 4, and radius 0.4 to 0.8 takes the cylinder's radius
        // from 0.3 to 0.6. In the third row there is no factor, so the cylinder keeps 2 and 0.3.
        f32 Eyes, Height, Radius, CylinderRadius;
    };
    const SCase cases[] = {
        {1.6f, 0.4f, 3.2f, 0.8f, 3.2f, 4.0f, 0.8f, 0.6f},
        // Nothing in the custom: the model keeps its values.
        {1.6f, 0.4f, 0.0f, -1.0f, 1.6f, 2.0f, 0.4f, 0.3f},
        // A model value of 0 cannot be divided by: it takes the custom's.
        {0.0f, 0.0f, 1.8f, 0.5f, 1.8f, 2.0f, 0.5f, 0.3f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.CustomEyes);
        CPlugCharPhyModel model;
        model.EyesHeight = c.ModelEyes;
        model.Radius = c.ModelRadius;
        // A surface and a count other than 1 are set so that the checks can show ApplyCustom
        // resetting both, even in the row where the custom changes no size.
        MwNod_SetRef(model.Surface, new CPlugSurface());
        model.C29Nat1 = 7;
        CPlugCharPhyModelCustom custom;
        custom.EyesHeight = c.CustomEyes;
        custom.Radius = c.CustomRadius;
        custom.SpeedCoef = 1.5f;
        // ApplyCustom changes the model it is called on, so a caller that still needs the unscaled
        // model has to copy it first.
        model.ApplyCustom(custom);
        EXPECT_FLOAT_EQ(model.EyesHeight, c.Eyes);
        EXPECT_FLOAT_EQ(model.Cylinder.Height, c.Height);
        EXPECT_FLOAT_EQ(model.Radius, c.Radius);
        EXPECT_FLOAT_EQ(model.Cylinder.Radius, c.CylinderRadius);
        EXPECT_FLOAT_EQ(model.SpeedCoef, 1.5f);
        EXPECT_EQ(model.Surface, nullptr);
        EXPECT_EQ(model.C29Nat1, 1u);
        // The box has to be derived again from the new cylinder height: 4 gives a half size of 2.
        EXPECT_FLOAT_EQ(model.BoundingBox.HalfSize.y, c.Height / 2);
    }
}

TEST_F(PlugCharPhyTest, DamagedStreamsFailWithAMessage)
{
    CMwNodRef surface(new CPlugSurface());
    CMwNodRef curve = NewCurve({{0, 1}});
    // Each row gives a name, the bytes, a part of the expected message and the reference table. In
    // the first two rows both indexes exist and only the class of the nod is wrong. The third uses
    // version 1 of 0x090C9024, which expects a material set where version 0 expects an old list.
    const SDamagedStream modelRows[] = {
        {"a curve holding a surface", CChunkBytes().W(0x090C9010, 1, 0, 1).B, "holds a CPlugSurface",
         {surface.Get(), curve.Get()}},
        {"a surface holding a curve", CChunkBytes().W(0x090C9029, 1, 1, 1).R(0, 0, 0, 0).B, "where a 0900C000 is expected",
         {surface.Get(), curve.Get()}},
        {"materials of the wrong class", CChunkBytes().W(0x090C9024, 1, 0).B, "where a 090FB000 is expected",
         {surface.Get()}},
        {"0x090C9012 at version 26", CChunkBytes().W(0x090C9012, 26).B, "uses a unknown version 26 (> 25)"},
    };
    for (const SDamagedStream& row : modelRows)
    {
        // A failed read may leave a model partly filled, so each row starts with a new one.
        CPlugCharPhyModel model;
        ExpectDamagedStreamFails(model, row);
    }
    CPlugCharPhySpecialProperty property;
    ExpectDamagedStreamFails(property, {"special property v5", CChunkBytes().W(0x090F2000, 5, 0).B,
                                        "uses a unknown version 5 (> 4)"});
}
} // namespace
