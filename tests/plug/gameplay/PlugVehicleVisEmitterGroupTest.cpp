// The vehicle visual emitters and material groups: their chunks written by
// hand, the placement forms, and the surface mask rebuilt after loading.
#include "PlugVehicleMaterialGroup.h"
#include "PlugVehicleVisEmitterModel.h"
#include "support/GameplayDataClassCheck.h"

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// Both classes are tested through the same base fixture. The chunks are built by hand, so a change
// to a handler's layout shows up even when its reading and writing still agree with each other.
class PlugVehicleVisEmitterGroupTest : public GameplayDataClassTest
{
};

TEST_F(PlugVehicleVisEmitterGroupTest, BothClassesSurviveAnObjectFileByteForByte)
{
    for (u32 classId : {0x090E6000u, 0x090E9000u})
        CheckRoundTrip(classId);
}

// The tail of the placement chunks: EmitterReal1, EmitterVec1, EmitterReal2,
// EmitterVec2 to 4.
CChunkBytes& Tail(CChunkBytes& chunk)
{
    // Appends 14 reals to the caller's builder in place, so the returned reference can be ignored.
    // The values differ, which makes a shifted field visible.
    return chunk.R(2.5).R(1, 2, 3).R(0.5).R(4, 5, 6).R(7, 8, 9).R(10, 11, 12);
}

TEST_F(PlugVehicleVisEmitterGroupTest, OldPlacementKeepsAnIdentityRotationAndOneNodTwice)
{
    CMwNodRef shown(new CPlugVehicleMaterialGroup());
    CChunkBytes chunk;
    // The first zero after 77 refers to the only nod in the list, the 5 becomes EmitterIndex, and
    // 7, 8, 9 are the translation. There is no rotation in this form.
    chunk.W(0x0A010000, 77).W(0).W(1, 2).W(5).W(1).W(1, 0).R(7, 8, 9);
    Tail(chunk);
    CPlugVehicleVisEmitterModel emitter;
    // Set to something other than identity beforehand, so the check for 0 proves that the reader
    // resets the rotation and does not just leave it alone.
    emitter.Location.rot.m01 = 4.0f;
    ASSERT_EQ(RefArchive_ReadChunk(emitter, chunk.B, {shown.Get()}), 0u);
    EXPECT_EQ(emitter.EmitterRefs[0], nullptr);
    EXPECT_EQ(emitter.EmitterRefs[1], shown.Get());
    EXPECT_EQ(emitter.EmitterRefs[2], shown.Get());
    EXPECT_EQ(shown->RefCount, 3u); // the test's holder and the two slots
    EXPECT_FLOAT_EQ(emitter.Location.rot.m01, 0.0f);
    EXPECT_FLOAT_EQ(emitter.Location.rot.m11, 1.0f);
    EXPECT_FLOAT_EQ(emitter.Location.trans.y, 8.0f);
    EXPECT_FLOAT_EQ(emitter.Range[0], 0.0f); // the first form does not start Range
    EXPECT_EQ(emitter.EmitterIndex, 5u);
    EXPECT_EQ(emitter.EmitterFlag1, 1u);
    EXPECT_FLOAT_EQ(emitter.EmitterReal1, 2.5f);
    EXPECT_FLOAT_EQ(emitter.EmitterVec4.z, 12.0f);
}

TEST_F(PlugVehicleVisEmitterGroupTest, SavedPlacementStartsTheRangeWithTheTranslation)
{
    CPlugVehicleVisEmitterModel emitter;
    const f32 range[6] = {1, 2, 3, 4, 5, 6};
    for (u32 i = 0; i < 6; i++)
        emitter.Range[i] = range[i];
    // The translation differs from the first three range values. Chunk 0x090E6003 loads the range
    // as 1 to 6, then 0x090E6004 puts the translation over its start, giving 7, 8, 9, 4, 5, 6.
    // This relies on the two chunks being read in that order.
    emitter.Location.trans = {7, 8, 9};
    emitter.EmitterIndex = 3;
    CChunkBytes expected;
    expected.W(0x090E6002, 0).W(0x090E6003).R(1, 2, 3, 4, 5, 6);
    expected.W(0x090E6004, 0).Null().Null().Null().W(0, 0).W(3).W(0).W(0, 0).R(1, 0, 0, 0, 1, 0, 0, 0, 1).R(7, 8, 9);
    expected.R(1).R(0, 0, 0).R(0).R(0, 0, 0).R(0, 0, 0).R(0, 0, 0);
    expected.W(0x090E6005, 0).W(0x090E6006).Null();
    const Bytes written = RefArchive_WriteChunks(emitter);
    EXPECT_EQ(written, CatBytes({expected.B, ChunkStreamEnd}));

    CPlugVehicleVisEmitterModel back;
    // The end marker is cut off, leaving just the chunks to read.
    Bytes chunks(written.begin(), written.end() - ChunkStreamEnd.size());
    ASSERT_EQ(RefArchive_ReadChunk(back, chunks), 0u);
    const f32 loaded[6] = {7, 8, 9, 4, 5, 6};
    for (u32 i = 0; i < 6; i++)
        EXPECT_FLOAT_EQ(back.Range[i], loaded[i]) << i;
    EXPECT_EQ(back.EmitterIndex, 3u);
}

TEST_F(PlugVehicleVisEmitterGroupTest, MaskMarksEveryListedSurface)
{
    struct SCase
    {
        std::vector<u32> Ids;
        std::vector<u32> Set;
        bool Logged;
    };
    // A repeated id marks its surface once, and an empty list marks none. Id 68 is the last with a
    // mask entry: 69 and 1000 are logged and passed over, while the valid 2 beside them is still
    // marked.
    const SCase cases[] = {
        {{3, 3, 68}, {3, 68}, false},
        {{}, {}, false},
        {{2, 69, 1000}, {2}, true},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.Ids.size());
        CChunkBytes chunk;
        chunk.W(0x0A015000, u32(row.Ids.size()));
        for (u32 id : row.Ids)
            chunk.W(id);
        CPlugVehicleMaterialGroup group;
        // The capture must exist before the read, because the message is logged while the mask is
        // rebuilt.
        CLogCapture log;
        ASSERT_EQ(RefArchive_ReadChunk(group, chunk.B), 0u);
        EXPECT_EQ(group.SurfaceIds.GetCount(), row.Ids.size()); // the stored list is kept
        for (u32 s = 0; s < PlugVehicle_SurfaceCount; s++)
        {
            // Every mask entry is compared, including those that must be 0, so a stray mark fails
            // the test too.
            const bool set = std::find(row.Set.begin(), row.Set.end(), s) != row.Set.end();
            EXPECT_EQ(group.SurfaceMask[s], set ? 1u : 0u) << s;
        }
        EXPECT_EQ(log.Get().find("no mask entry") != std::string::npos, row.Logged) << log.Get();
    }
}

TEST_F(PlugVehicleVisEmitterGroupTest, DamagedStreamsFail)
{
    CPlugVehicleMaterialGroup group;
    // The count promises far more ids than the stream holds, which is none, so the read has to
    // fail and not accept a short list.
    ExpectDamagedStreamFails(group, {"surface count beyond the stream", CChunkBytes().W(0x090E9000, 0x20000000).B,
                                     "ReadAll failed"});
    CPlugVehicleVisEmitterModel emitter;
    // Only the version word follows the id, so the read runs out of bytes at the first field of
    // the placement.
    ExpectDamagedStreamFails(emitter, {"a truncated placement", CChunkBytes().W(0x090E6004, 0).B, "ReadAll failed"});
}

} // namespace
