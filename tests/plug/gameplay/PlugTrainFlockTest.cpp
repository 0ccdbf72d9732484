// Trains and wagons (and flocks and spawners): their chunks written by hand,
// the wagon's part names, and damaged streams that must fail.
#include "FuncKeysReal.h"
#include "PlugSolid2Model.h"
#include "PlugSurface.h"
#include "PlugTrainModel.h"
#include "PlugTrainWagonModel.h"
#include "PlugTrainWagonModelCustom.h"
#include "support/GameplayDataClassCheck.h"

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

class PlugTrainFlockTest : public GameplayDataClassTest
{
};

TEST_F(PlugTrainFlockTest, EveryClassSurvivesAnObjectFileByteForByte)
{
    for (u32 classId : {0x0911B000u, 0x0911C000u, 0x09121000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugTrainFlockTest, NewWagonNamesItsParts)
{
    CPlugTrainWagonModel wagon;
    EXPECT_STREQ(wagon.Bogies[1].Name.GetText().GetText(), "BogieAV");
    EXPECT_STREQ(wagon.Bogies[1].Wheels[1].GetText().GetText(), "WheelAV02");
    EXPECT_STREQ(wagon.Bogies[0].Wheels[2].GetText().GetText(), "WheelAR03");
    EXPECT_EQ(wagon.BogieCount, 3u);
    EXPECT_EQ(wagon.Bogies[2].WheelCount, 0u);
    EXPECT_TRUE(wagon.Bogies[2].Wheels[0].IsUnassigned());
    EXPECT_TRUE(wagon.Bogies[3].Name.IsUnassigned());
    EXPECT_STREQ(wagon.HookAV.GetText().GetText(), "HookAV");
    EXPECT_FLOAT_EQ(wagon.WagonLength, 0.0f);
}

TEST_F(PlugTrainFlockTest, WagonVersionFourSkipsItsOldBytes)
{
    CMwNodRef mesh(new CPlugSolid2Model());
    CChunkBytes v4;
    v4.W(0x0911C000, 4, 0xAAAAAAAAu, 0xBBBBBBBBu, 0xCCCCCCCCu).Null().W(0).W(1).R(20, 2, 3).Null().Null().Null().Null()
        .W(0xDDDDDDDDu);
    CPlugTrainWagonModel wagon;
    wagon.WagonLength = 7.0f;
    wagon.GenLengthFromShape = 0;
    ASSERT_EQ(RefArchive_ReadChunk(wagon, v4.B, {mesh.Get()}), 0u);
    EXPECT_EQ(wagon.Mesh, mesh.Get());
    EXPECT_EQ(wagon.IsLoco, 1u);
    EXPECT_FLOAT_EQ(wagon.Motion.Speed, 20.0f);
    EXPECT_FLOAT_EQ(wagon.WagonLength, 7.0f);
    EXPECT_EQ(wagon.GenLengthFromShape, 0u);
    EXPECT_EQ(wagon.Motion.AccelCurve, nullptr);

    // Version 1: the skipped bytes, the shape and the mesh only.
    CMwNodRef shape(new CPlugSurface());
    CPlugTrainWagonModel old;
    ASSERT_EQ(RefArchive_ReadChunk(old, CChunkBytes().W(0x0911C000, 1, 1, 2, 3, 0, 1).B, {shape.Get(), mesh.Get()}),
              0u);
    EXPECT_EQ(old.Shape, shape.Get());
    EXPECT_EQ(old.Mesh, mesh.Get());
    EXPECT_FLOAT_EQ(old.Motion.Speed, 15.0f);

    const Bytes current =
        CChunkBytes().W(0x0911C000, 6, 0, 1).W(0).R(15, 1, 1).Null().Null().Null().Null().R(0, 0).W(1).Null().B;
    EXPECT_EQ(RefArchive_WriteChunks(old, {shape.Get(), mesh.Get()}), CatBytes({current, ChunkStreamEnd}));
}

TEST_F(PlugTrainFlockTest, TrainVersionOneDropsItsFourthReal)
{
    CMwNodRef wagon(new CPlugTrainWagonModel());
    const u32 held = wagon->RefCount;
    const Bytes v1 = CChunkBytes().W(0x0911B000, 1).R(30, 2, 3, 4).W(10, 2, 0, 0).B;
    {
        CPlugTrainModel train;
        ASSERT_EQ(RefArchive_ReadChunk(train, v1, {wagon.Get()}), 0u);
        EXPECT_FLOAT_EQ(train.Motion.Speed, 30.0f);
        EXPECT_FLOAT_EQ(train.Motion.Value3, 3.0f);
        ASSERT_EQ(train.Wagons.Count, 2u);
        EXPECT_EQ(wagon->RefCount, held + 2);
        const Bytes v2 = CChunkBytes().W(0x0911B000, 2).R(30, 2, 3).W(10, 2, 0, 0).B;
        EXPECT_EQ(RefArchive_WriteChunks(train, {wagon.Get()}), CatBytes({v2, ChunkStreamEnd}));
    }
    EXPECT_EQ(wagon->RefCount, held);
}

TEST_F(PlugTrainFlockTest, WagonCustomStoresItsThreeReals)
{
    CPlugTrainWagonModelCustom custom;
    custom.Speed = 5.0f;
    EXPECT_EQ(RefArchive_WriteChunks(custom), CatBytes({CChunkBytes().W(0x09121000, 1).R(0, 5, 0).B, ChunkStreamEnd}));
}

TEST_F(PlugTrainFlockTest, DamagedStreamsFailTheirRead)
{
    CMwNodRef curve(new CFuncKeysReal());
    const SDamagedStream wagonRows[] = {
        {"wagon version above current", Words({0x0911C000, 7}), "ChunkId: 0911C000 uses a unknown version 7 (> 6)"},
        {"wagon mesh of another class", Words({0x0911C000, 5, 0xFFFFFFFFu, 0}), "where a 090BB000 is expected",
         {curve.Get()}},
        {"truncated wagon", Words({0x0911C000, 1, 0}), "[CrashInfo]"},
    };
    for (const SDamagedStream& row : wagonRows)
    {
        CPlugTrainWagonModel wagon;
        ExpectDamagedStreamFails(wagon, row);
    }
    CPlugTrainModel train;
    ExpectDamagedStreamFails(train, {"wagon of another class", Words({0x0911B000, 2, 0, 0, 0, 10, 1, 0}),
                                     "where a 0911C000 is expected", {curve.Get()}});
}

} // namespace
