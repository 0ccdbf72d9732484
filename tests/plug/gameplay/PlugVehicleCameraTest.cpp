// The vehicle cameras: every class through an object file, their chunks
// written by hand (old forms, the swapped words, the third race camera's
// body order) and the defaults that make a new camera save the same bytes.
#include "FuncKeysReal.h"
#include "PlugVehicleCamInternalVisOffset.h"
#include "PlugVehicleCameraHmdExternalModel.h"
#include "PlugVehicleCameraInternalModel.h"
#include "PlugVehicleCameraRace2Model.h"
#include "PlugVehicleCameraRace3Model.h"
#include "PlugVehicleCameraRaceModel.h"
#include "support/GameplayDataClassCheck.h"

#include <algorithm>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// The fixture adds nothing to its base. Reads are checked field by field; writes are compared
// whole where a camera saves little, and otherwise searched with Holds for the one run of bytes
// under test, because a camera also saves chunks that the test does not spell out.
class PlugVehicleCameraTest : public GameplayDataClassTest
{
};

// True when part occurs in bytes as one unbroken run. It matches at any byte offset and does not
// look at chunk borders, so part needs enough distinct values to be found only where it is meant.
bool Holds(const Bytes& bytes, const Bytes& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

TEST_F(PlugVehicleCameraTest, EveryCameraSurvivesAnObjectFileByteForByte)
{
    for (u32 classId : {0x09112000u, 0x090F6000u, 0x090EF000u, 0x090F7000u, 0x09113000u, 0x09110000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugVehicleCameraTest, CamerasButTheHeadMountedOneStartWithAShake)
{
    // The head mounted camera, 0x09113000, is in the list on purpose, to check that its shake is
    // null.
    for (u32 classId : {0x09112000u, 0x090F6000u, 0x090EF000u, 0x090F7000u, 0x09113000u})
    {
        // The trace prints the id in decimal: 0x09113000 appears as 152121344.
        SCOPED_TRACE(classId);
        CMwNodRef nod(CMwNod_CreateByClassId(classId));
        auto* camera = MwNod_Cast<CPlugCamControlModel>(nod.Get());
        ASSERT_NE(camera, nullptr);
        if (classId == 0x09113000u)
            EXPECT_EQ(camera->Shake, nullptr);
        else
        {
            ASSERT_NE(camera->Shake, nullptr);
            EXPECT_TRUE(camera->Shake->IsA(PlugClassId_CamShakeModel));
        }
    }
}

TEST_F(PlugVehicleCameraTest, HeadMountedCameraWritesAnEmptyChunk)
{
    CPlugVehicleCameraHmdExternalModel camera;
    // Chunk 0x0910C000 holds a word 0 and a null reference, in line with the missing shake, and
    // the camera's own chunk is its id alone. The whole stream is compared, so an additional chunk
    // would fail here.
    const Bytes expected = CChunkBytes().W(0x0910C000, 0).Null().W(0x09113000).B;
    EXPECT_EQ(RefArchive_WriteChunks(camera), CatBytes({expected, ChunkStreamEnd}));
}

TEST_F(PlugVehicleCameraTest, NewRaceCameraSavesTheSameBytesTwice)
{
    CPlugVehicleCameraRaceModel first;
    CPlugVehicleCameraRaceModel second;
    const Bytes bytes = RefArchive_WriteChunks(first);
    // Two separate objects are saved because a field that the constructor left unset could differ
    // between them.
    EXPECT_EQ(RefArchive_WriteChunks(second), bytes);
    // The location starts as identity and the flag false.
    const Bytes chunk = CChunkBytes().W(0x09112000).R(0.5).Identity().W(0).R(0.1, 3.5, 4.0, 60.0).B;
    EXPECT_TRUE(Holds(bytes, chunk));
}

TEST_F(PlugVehicleCameraTest, InternalCameraOfVersionTwoTakesItsViewFromThePosition)
{
    CIdBytes ids;
    // Built as plain Bytes because ids.Name appends the name to such a buffer; the reals are
    // joined on behind it.
    Bytes chunk = Words({0x090F7000, 2});
    ids.Name(chunk, "Cockpit");
    Bytes rest = CChunkBytes().R(1, 2, 3).R(70).B;
    chunk.insert(chunk.end(), rest.begin(), rest.end());
    CPlugVehicleCameraInternalModel camera;
    ASSERT_EQ(RefArchive_ReadChunk(camera, chunk), 0u);
    EXPECT_STREQ(camera.CamName.GetName(), "Cockpit");
    // From the stored position (1, 2, 3), y and z reach InternalVec4, and the 70 after it becomes
    // InternalReal. The stream holds nothing for InternalFlag or InternalVec2.
    EXPECT_FLOAT_EQ(camera.InternalVec4.y, 2.0f);
    EXPECT_FLOAT_EQ(camera.InternalVec4.z, 3.0f);
    EXPECT_FLOAT_EQ(camera.InternalReal, 70.0f);
    EXPECT_EQ(camera.InternalFlag, 1u);
    EXPECT_FLOAT_EQ(camera.InternalVec2.x, 0.0f);
}

TEST_F(PlugVehicleCameraTest, SecondRaceCameraStoresItsFirstTwoWordsSwapped)
{
    CPlugVehicleCameraRace2Model camera;
    camera.Race2Nats[0] = 11;
    camera.Race2Nats[1] = 22;
    CChunkBytes words;
    // Race2Nats[1], 22, comes out before Race2Nats[0], 11. The values around them are those of a
    // new camera, so a changed default also fails this test.
    words.R(0.5, 20.0).W(22, 11, 1000, 200, 300, 150).R(2.0, 19.0);
    const Bytes written = RefArchive_WriteChunks(camera);
    EXPECT_TRUE(Holds(written, words.B));

    // The old class id's chunks read as the current ones.
    CPlugVehicleCameraRace2Model old;
    ASSERT_EQ(RefArchive_ReadChunk(old, CChunkBytes().W(0x0A026001, 0).B), 0u);
    EXPECT_EQ(old.Race2Flag, 0u);
}

// A Race3 body whose every stored item is told apart: Race3Reals1 item i is
// 100 + i, the words 200 + i, triple i (value 300 + i, 400 + i, 500 + i), the
// run's reals 600 + i.
CChunkBytes& Race3Body(CChunkBytes& body, u32 firstNat)
{
    // Item 4 is written as the real 104, so a value found in the wrong field tells which item it
    // came from.
    const auto reals = [&](std::initializer_list<u32> items) {
        for (u32 i : items)
            body.R(100.0f + f32(i));
    };
    // Triple 4 becomes the real 304 and the words 404 and 504.
    const auto triples = [&](std::initializer_list<u32> items) {
        for (u32 i : items)
            body.R(300.0f + f32(i)).W(400 + i, 500 + i);
    };
    // The calls from here on follow the stored order, which is not index order: 104, 100, 101,
    // then three words, then 102 and 103. Real 6 and triple 9 are left out because the format has
    // no place for them. The current form is compared with these bytes after saving, so the order
    // must match both reader and writer.
    reals({4, 0, 1});
    body.W(firstNat, 201, 202);
    reals({2, 3});
    triples({0, 1, 2, 3});
    body.R(600);
    triples({4});
    reals({5});
    body.R(601);
    triples({5, 6});
    body.R(602);
    triples({7});
    body.R(603);
    reals({7, 8, 9, 10});
    triples({8, 10, 11, 12, 13, 14, 15, 16});
    return body;
}

// firstNat is the value expected after the read, which for the old form is not the one in the
// stream.
void ExpectRace3Body(const CPlugVehicleCameraRace3Model& camera, u32 firstNat)
{
    for (u32 i : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 10u})
        EXPECT_FLOAT_EQ(camera.Race3Reals1[i], 100.0f + f32(i)) << i;
    EXPECT_FLOAT_EQ(camera.Race3Reals1[6], 10.0f); // never stored
    EXPECT_EQ(camera.Race3Nats[0], firstNat);
    EXPECT_EQ(camera.Race3Nats[2], 202u);
    for (u32 i = 0; i < 17; i++)
    {
        if (i == 9)
            continue;
        // The middle word, 400 + i, is not compared here; for the current form the byte comparison
        // after saving covers it.
        EXPECT_FLOAT_EQ(camera.Race3RunTriples[i].Value, 300.0f + f32(i)) << i;
        EXPECT_EQ(camera.Race3RunTriples[i].Nat2, 500 + i) << i;
    }
    // Not stored either, so the triple keeps the value a new camera has.
    EXPECT_FLOAT_EQ(camera.Race3RunTriples[9].Value, 0.3f);
    for (u32 i = 0; i < 4; i++)
        EXPECT_FLOAT_EQ(camera.Race3RunReals[i], 600.0f + f32(i)) << i;
}

TEST_F(PlugVehicleCameraTest, ThirdRaceCameraBodyInBothForms)
{
    CMwNodRef curve(new CFuncKeysReal());
    {
        SCOPED_TRACE("current");
        CChunkBytes chunk;
        chunk.W(0x090EF005, 1);
        // The first two trailing words are references: index 0 gives Race3Curve1 and 0xFFFFFFFF
        // leaves Race3Curve2 null.
        Race3Body(chunk, 7).W(0, 0xFFFFFFFFu, 0);
        CPlugVehicleCameraRace3Model camera;
        ASSERT_EQ(RefArchive_ReadChunk(camera, chunk.B, {curve.Get()}), 0u);
        ExpectRace3Body(camera, 7);
        EXPECT_EQ(camera.Race3Curve1, curve.Get());
        EXPECT_EQ(camera.Race3Curve2, nullptr);

        // Written back in the same order.
        const Bytes written = RefArchive_WriteChunks(camera, {curve.Get()});
        EXPECT_TRUE(Holds(written, chunk.B));
    }
    {
        SCOPED_TRACE("old");
        CChunkBytes chunk;
        // The old form has no version word; the body starts right after the id.
        chunk.W(0x0A01F000);
        Race3Body(chunk, 7).W(0, 0, 0);
        CPlugVehicleCameraRace3Model camera;
        ASSERT_EQ(RefArchive_ReadChunk(camera, chunk.B, {curve.Get()}), 0u);
        // The stream says 7, but the old form ends up with 100 in Race3Nats[0]; the rest of the
        // body reads as in the current form.
        ExpectRace3Body(camera, 100);
    }
}

TEST_F(PlugVehicleCameraTest, DamagedStreamsFail)
{
    CPlugVehicleCameraInternalModel internal;
    ExpectDamagedStreamFails(internal, {"internal version 5", CChunkBytes().W(0x090F7000, 5).B, "unknown version"});
    CPlugVehicleCamInternalVisOffset offset;
    // Only two reals follow the version, so the read runs out of bytes inside the payload.
    ExpectDamagedStreamFails(offset, {"offset cut short", CChunkBytes().W(0x09110000, 1).R(1, 2).B, "ReadAll"});
    CMwNodRef notACurve(new CPlugVehicleCamInternalVisOffset());
    CPlugVehicleCameraRace3Model race3;
    CChunkBytes wrongCurve;
    wrongCurve.W(0x090EF005, 1);
    // The body has to be complete, since the curve references come after it and a shorter stream
    // would fail earlier for another reason.
    Race3Body(wrongCurve, 1).W(0, 0, 0);
    ExpectDamagedStreamFails(race3, {"a curve of another class", wrongCurve.B, "where a", {notACurve.Get()}});
    CPlugVehicleCameraRace3Model oldId;
    // The old id is accepted for chunk 0 in the test above but not for chunk 5: old ids are known
    // chunk by chunk, not for the class as a whole.
    ExpectDamagedStreamFails(oldId, {"the old id's chunk 5", Words({0x0A01F005, 1}), "Unknown ChunkId"});
}

} // namespace
