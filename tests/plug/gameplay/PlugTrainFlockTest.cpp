// Trains and wagons (and flocks and spawners): their chunks written by hand,
// the wagon's part names, and damaged streams that must fail.
#include "FuncKeysReal.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugAnimFile.h"
#include "PlugEntitySpawner.h"
#include "PlugFlockModel.h"
#include "PlugSolid.h"
#include "PlugSolid2Model.h"
#include "PlugSurface.h"
#include "PlugTrainModel.h"
#include "PlugTrainWagonModel.h"
#include "PlugTrainWagonModelCustom.h"
#include "SystemFid.h"
#include "support/GameplayDataClassCheck.h"

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// The fixture adds nothing to its base. The tests spell out chunks with CChunkBytes, where W
// appends words, R reals and Null a null reference, and read them with RefArchive_ReadChunk, which
// gives 0 on success. A stored reference is an index into the list of nodes passed with the bytes.
// What RefArchive_WriteChunks saves ends with ChunkStreamEnd, so expected bytes have it appended.
class PlugTrainFlockTest : public GameplayDataClassTest
{
};

TEST_F(PlugTrainFlockTest, EveryClassSurvivesAnObjectFileByteForByte)
{
    // In order: train, wagon, wagon customisation, flock and spawner.
    for (u32 classId : {0x0911B000u, 0x0911C000u, 0x09121000u, 0x090E5000u, 0x09123000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugTrainFlockTest, NewWagonNamesItsParts)
{
    CPlugTrainWagonModel wagon;
    EXPECT_STREQ(wagon.Bogies[1].Name.GetText().GetText(), "BogieAV");
    // The number in a wheel name counts from one: Wheels[1] of the AV bogie is "WheelAV02" and
    // Wheels[2] of the AR bogie is "WheelAR03".
    EXPECT_STREQ(wagon.Bogies[1].Wheels[1].GetText().GetText(), "WheelAV02");
    EXPECT_STREQ(wagon.Bogies[0].Wheels[2].GetText().GetText(), "WheelAR03");
    // The third bogie is counted although it has no wheels; slot 3 lies past the count and has no
    // name.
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
    // After id and version come three words to skip, a null shape, the mesh as index 0, IsLoco 1,
    // the motion reals and four null references. The filler words differ from each other and from
    // the real values, so one read into a field would show.
    v4.W(0x0911C000, 4, 0xAAAAAAAAu, 0xBBBBBBBBu, 0xCCCCCCCCu).Null().W(0).W(1).R(20, 2, 3).Null().Null().Null().Null()
        .W(0xDDDDDDDDu);
    CPlugTrainWagonModel wagon;
    // Version 4 stores neither of these two. The length of 7 is not the 0 of a new wagon, so a
    // read that reset it would be caught.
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
    // Here 1, 2 and 3 are the skipped words, while 0 and 1 are reference indices: the shape comes
    // before the mesh.
    ASSERT_EQ(RefArchive_ReadChunk(old, CChunkBytes().W(0x0911C000, 1, 1, 2, 3, 0, 1).B, {shape.Get(), mesh.Get()}),
              0u);
    EXPECT_EQ(old.Shape, shape.Get());
    EXPECT_EQ(old.Mesh, mesh.Get());
    EXPECT_FLOAT_EQ(old.Motion.Speed, 15.0f);

    // Saving writes version 6 whatever version was read: the three skipped words are gone, and the
    // fields that version 1 lacked appear with a new wagon's values, such as the speed of 15.
    const Bytes current =
        CChunkBytes().W(0x0911C000, 6, 0, 1).W(0).R(15, 1, 1).Null().Null().Null().Null().R(0, 0).W(1).Null().B;
    EXPECT_EQ(RefArchive_WriteChunks(old, {shape.Get(), mesh.Get()}), CatBytes({current, ChunkStreamEnd}));
}

TEST_F(PlugTrainFlockTest, TrainVersionOneDropsItsFourthReal)
{
    CMwNodRef wagon(new CPlugTrainWagonModel());
    const u32 held = wagon->RefCount;
    // Four reals, a word 10, a count of 2 and twice the index 0, so both entries name the same
    // wagon.
    const Bytes v1 = CChunkBytes().W(0x0911B000, 1).R(30, 2, 3, 4).W(10, 2, 0, 0).B;
    {
        CPlugTrainModel train;
        ASSERT_EQ(RefArchive_ReadChunk(train, v1, {wagon.Get()}), 0u);
        EXPECT_FLOAT_EQ(train.Motion.Speed, 30.0f);
        EXPECT_FLOAT_EQ(train.Motion.Value3, 3.0f);
        ASSERT_EQ(train.Wagons.Count, 2u);
        // The train holds one reference per entry, not one per distinct wagon. The inner scope
        // destroys the train so that the last check can see both given back.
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
    // Speed is the middle one of the three reals; the other two stay at 0.
    EXPECT_EQ(RefArchive_WriteChunks(custom), CatBytes({CChunkBytes().W(0x09121000, 1).R(0, 5, 0).B, ChunkStreamEnd}));
}

// Sets one member through a one-step parameter path and returns the result code, 0 for success.
// The index counts in the class's own member table, so reordering that table changes which field
// the callers set. For the reference members used here, value is the node pointer itself, not the
// address of a pointer.
u32 SetMember(CMwNod& nod, u32 index, const void* value)
{
    CMwParamPath path;
    EXPECT_TRUE(path.PushMember(nod.GetClassInfo()->Members[index]));
    return CMwNod_SetParamByPath(&nod, &path, value);
}

// A nod that stands in a disk file whose root class is given; the file is let
// go before the nod.
struct SNodInFile
{
    SNodInFile(CMwNod* made, u32 rootClassId) : Nod(made)
    {
        Fid.Kind = SystemFidKind_File;
        Fid.ClassIdCache = rootClassId;
        Nod->Fid = &Fid;
    }
    // The link is cut before the members go. Nod is declared after Fid and so is released first,
    // but another holder may keep the node alive, and it would then point at a destroyed Fid.
    ~SNodInFile() { Nod->Fid = nullptr; }

    CSystemFid Fid;
    CMwNodRef Nod;
};

TEST_F(PlugTrainFlockTest, FlockVersionOneKeepsTheLaterValues)
{
    CPlugFlockModel flock;
    flock.SetDefaultContent();
    flock.FlockType = 1;
    flock.DefSpawnCount = 9;
    CSystemFid anim;
    flock.AnimFile = &anim;
    CChunkBytes v1;
    // The values land by position: the first real is Range, the word 7 UpdateFrequency, the eighth
    // of the eleven reals (0.25) Volatility, the tenth (8) kGroundAvoid and the last word
    // StandingDuration. The type, spawn count and animation file set above have no place in
    // version 1.
    v1.W(0x090E5000, 1).R(50, 0, 1, 2).W(7).R(0.5, 1, 2, 3, 4, 5, 6, 0.25, 7, 8, 0).W(100);
    ASSERT_EQ(RefArchive_ReadChunk(flock, v1.B), 0u);
    EXPECT_FLOAT_EQ(flock.Range, 50.0f);
    EXPECT_EQ(flock.UpdateFrequency, 7u);
    EXPECT_FLOAT_EQ(flock.Volatility, 0.25f);
    EXPECT_FLOAT_EQ(flock.kGroundAvoid, 8.0f);
    EXPECT_EQ(flock.StandingDuration, 100u);
    EXPECT_EQ(flock.FlockType, 1u);
    EXPECT_EQ(flock.AnimFile, &anim);
    EXPECT_EQ(flock.DefSpawnCount, 9u);
}

TEST_F(PlugTrainFlockTest, FlockTakesOnlyASolidsFileAsItsModel)
{
    CPlugFlockModel flock;
    SNodInFile solid(new CPlugSolid(), CPlugSolid::ClassInfo.ClassId);
    EXPECT_EQ(SetMember(flock, 2, solid.Nod.Get()), 0u);
    EXPECT_EQ(flock.BirdModelFid, &solid.Fid);
    SNodInFile other(new CPlugTrainWagonModel(), PlugClassId_TrainWagonModel);
    // A file with another root class clears the field, yet the call still returns 0, so the result
    // code does not tell a caller that the model was refused.
    EXPECT_EQ(SetMember(flock, 2, other.Nod.Get()), 0u);
    EXPECT_EQ(flock.BirdModelFid, nullptr);
}

TEST_F(PlugTrainFlockTest, FlockAnimationKeepsItsFileForAFileOfAnotherClass)
{
    CPlugFlockModel flock;
    SNodInFile anim(new CPlugAnimFile(), PlugClassId_AnimFile);
    EXPECT_EQ(SetMember(flock, 3, anim.Nod.Get()), 0u);
    EXPECT_EQ(flock.AnimFile, &anim.Fid);
    SNodInFile mesh(new CPlugSolid2Model(), CPlugSolid2Model::ClassInfo.ClassId);
    // Unlike the bird model, the animation member ignores a file of the wrong class and keeps what
    // it had. A node with no file at all does clear it, as the next step checks.
    EXPECT_EQ(SetMember(flock, 3, mesh.Nod.Get()), 0u);
    EXPECT_EQ(flock.AnimFile, &anim.Fid);
    CMwNodRef loose(new CPlugAnimFile());
    EXPECT_EQ(SetMember(flock, 3, loose.Get()), 0u);
    EXPECT_EQ(flock.AnimFile, nullptr);
}

TEST_F(PlugTrainFlockTest, SpawnerDropsANodOfAnotherFile)
{
    SNodInFile held(new CPlugFlockModel(), PlugClassId_FlockModel);
    CSystemFid other;
    CPlugEntitySpawner spawner;
    spawner.Model.SetNod(held.Nod.Get());
    ASSERT_EQ(spawner.Model.Fid, &held.Fid);
    // The last word is an index into the list of files, the fourth argument of the read: 1 picks
    // the other file.
    const Bytes chunk = CChunkBytes().W(0x09123000, 1, 0).Identity().W(1).B;
    ASSERT_EQ(RefArchive_ReadChunk(spawner, chunk, {}, {&held.Fid, &other}), 0u);
    // A node belongs to the file it came from, so when the read brings a different file the old
    // node must go, or Nod and Fid would disagree.
    EXPECT_EQ(spawner.Model.Fid, &other);
    EXPECT_EQ(spawner.Model.Nod, nullptr);

    // The same file keeps its nod.
    CPlugEntitySpawner same;
    same.Model.SetNod(held.Nod.Get());
    ASSERT_EQ(RefArchive_ReadChunk(same, CChunkBytes().W(0x09123000, 0, 0).Identity().W(0).B, {}, {&held.Fid}), 0u);
    EXPECT_EQ(same.Model.Nod, held.Nod.Get());
    same.Model.SetNod(nullptr);
}

TEST_F(PlugTrainFlockTest, DamagedStreamsFailTheirRead)
{
    CPlugFlockModel flock;
    // The stream stops right after the version, so the expected message also proves that the
    // version is checked before anything else is read.
    ExpectDamagedStreamFails(flock, {"flock version above current", Words({0x090E5000, 5}),
                                     "ChunkId: 090E5000 uses a unknown version 5 (> 4)"});
    CPlugEntitySpawner spawner;
    ExpectDamagedStreamFails(spawner, {"spawner version above current", Words({0x09123000, 2}),
                                       "ChunkId: 09123000 uses a unknown version 2 (> 1)"});
    CMwNodRef curve(new CFuncKeysReal());
    // The mesh row is version 5, which has no words to skip: 0xFFFFFFFF is a null shape and 0
    // refers to the curve, which is no mesh. The truncated row ends after one of version 1's three
    // skipped words.
    const SDamagedStream wagonRows[] = {
        {"wagon version above current", Words({0x0911C000, 7}), "ChunkId: 0911C000 uses a unknown version 7 (> 6)"},
        {"wagon mesh of another class", Words({0x0911C000, 5, 0xFFFFFFFFu, 0}), "where a 090BB000 is expected",
         {curve.Get()}},
        {"truncated wagon", Words({0x0911C000, 1, 0}), "[CrashInfo]"},
    };
    for (const SDamagedStream& row : wagonRows)
    {
        // A new wagon for each row, so that what a failed read leaves behind cannot affect the
        // next one.
        CPlugTrainWagonModel wagon;
        ExpectDamagedStreamFails(wagon, row);
    }
    CPlugTrainModel train;
    ExpectDamagedStreamFails(train, {"wagon of another class", Words({0x0911B000, 2, 0, 0, 0, 10, 1, 0}),
                                     "where a 0911C000 is expected", {curve.Get()}});
}

} // namespace
