// The placement parameters: defaults, the switches as bits, the actions and
// both chunks against hand-written bytes.
#include "GameItemPlacementParam.h"

#include "ChunkStreamTestSupport.h"
#include "GameTestEnvironment.h"
#include "GoldenBytesTestSupport.h"
#include "MemberAccessTestSupport.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

// The bytes spell PIKS in ASCII; read as a little-endian word they are the marker that sets a
// skippable chunk apart from a plain one.
const Bytes Piks = {0x50, 0x49, 0x4B, 0x53};
const CMwClassInfo& Info = CGameItemPlacementParam::ClassInfo;

// The switch members: index and bit.
struct SSwitch
{
    u32 Index;
    u16 Bit;
};
constexpr SSwitch Switches[] = {
    {0x01, GameItemPlacement_SwitchPivotManually}, {0x04, GameItemPlacement_GhostMode},
    {0x0A, GameItemPlacement_YawOnly},             {0x0B, GameItemPlacement_NotOnObject},
    {0x0C, GameItemPlacement_AutoRotation},        {0x14, GameItemPlacement_HasPath},
    {0x15, GameItemPlacement_IsFreelyAnchorable},
};

// Id, marker, payload size, payload. The size is what lets a reader step over a body it cannot
// read, so it counts the payload alone and not the twelve bytes ahead of it.
Bytes SkippableChunk(u32 id, const Bytes& payload)
{
    Bytes bytes;
    Word(bytes, id);
    bytes.insert(bytes.end(), Piks.begin(), Piks.end());
    Word(bytes, u32(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Offsets matter to callers that patch the result: the version fills bytes 0 to 3, the flags bytes
// 4 and 5 with the low byte first, and the eleven reals follow from byte 6, 50 bytes in all.
Bytes NewValuesPayload()
{
    Bytes payload;
    Word(payload, 0); // version
    payload.push_back(0x01);
    payload.push_back(0x00); // the flags: freely anchorable
    for (u32 i = 0; i < 3 + 8; i++)
        Real(payload, i == 10 ? -1.f : 0.f); // the cube centre, then the eight reals, the last -1
    return payload;
}

TEST(GameItemPlacementParam, NewObjectHasOnlyFreeAnchoringAndSavesItsTwoChunks)
{
    CGameItemPlacementParam nod;
    for (const SSwitch& s : Switches)
        EXPECT_EQ(TestMember_GetWord(&nod, Info, s.Index), s.Bit == GameItemPlacement_IsFreelyAnchorable ? 1u : 0u)
            << Info.Members[s.Index]->Name;
    EXPECT_EQ(nod.PivotSnap_Distance, -1.f);

    // Two zero words: the count of positions and the count of rotations, neither followed by
    // elements.
    Bytes pivots;
    Word(pivots, 0);
    Word(pivots, 0);
    EXPECT_EQ(WriteChunkStream(nod), CatBytes({SkippableChunk(0x2E020000, NewValuesPayload()),
                                               SkippableChunk(0x2E020001, pivots), ChunkStreamEnd}));
}

TEST(GameItemPlacementParam, SwitchesAreBitsOfTheFlagsAndOtherBitsStay)
{
    CGameItemPlacementParam nod;
    // Bit 0 belongs to a switch and bit 15 to none of them. Each switch ends the loop cleared, so
    // 0x8001 must come out as 0x8000.
    nod.PlacementFlags = 0x8001;
    for (const SSwitch& s : Switches)
    {
        // Any non-zero word sets the bit, and reading it back gives 1, not the 5 that was written.
        EXPECT_EQ(TestMember_SetWord(&nod, Info, s.Index, 5), 0u);
        EXPECT_TRUE(nod.PlacementFlags & s.Bit);
        EXPECT_EQ(TestMember_GetWord(&nod, Info, s.Index), 1u);
        EXPECT_EQ(TestMember_SetWord(&nod, Info, s.Index, 0), 0u);
        EXPECT_FALSE(nod.PlacementFlags & s.Bit);
    }
    EXPECT_EQ(nod.PlacementFlags, 0x8000u);
}

TEST(GameItemPlacementParam, PivotActionsAndThePivotChunk)
{
    CGameItemPlacementParam nod;
    CTestMemberPath removePosition(Info, 0x12);
    // Removing from an empty array is accepted and leaves the count at zero.
    EXPECT_EQ(removePosition.Set(&nod, nullptr), 0u);
    EXPECT_EQ(nod.Pivots_Positions.Count, 0u);
    for (u32 i = 0; i < 2; i++)
    {
        CTestMemberPath add(Info, 0x11);
        EXPECT_EQ(add.Set(&nod, nullptr), 0u);
    }
    // The two actions added rotations, not positions: the count of positions stays 0, then come
    // two identity quaternions with w stored first.
    Bytes pivots;
    Word(pivots, 0);
    Word(pivots, 2);
    for (u32 i = 0; i < 2; i++)
        for (f32 v : {1.f, 0.f, 0.f, 0.f})
            Real(pivots, v);
    const Bytes chunk = SkippableChunk(0x2E020001, pivots);
    // Twelve bytes of header, then two counts (8 bytes) and two quaternions of four reals (32
    // bytes).
    ASSERT_EQ(chunk.size(), 12u + 40u);
    EXPECT_EQ(WriteChunkStream(nod), CatBytes({SkippableChunk(0x2E020000, NewValuesPayload()), chunk, ChunkStreamEnd}));

    CGameItemPlacementParam back;
    // This position is put in beforehand so that the read has something to replace.
    back.Pivots_Positions.Add(GmVec3{1.f, 2.f, 3.f});
    EXPECT_EQ(ReadChunkStream(back, CatBytes({chunk, ChunkStreamEnd})), 0u);
    EXPECT_EQ(back.Pivots_Positions.Count, 0u) << "reading replaces the arrays";
    ASSERT_EQ(back.PivotRotations.Count, 2u);
    EXPECT_EQ(back.PivotRotations[1].w, 1.f);
}

TEST(GameItemPlacementParam, NewerValuesAreSkippedAndTheStreamGoesOn)
{
    Bytes newer = NewValuesPayload();
    // Version 1 is newer than the class reads, so its chunk must be skipped by size. The altered
    // flag byte would show up in PlacementFlags if the body were read after all.
    newer[0] = 1;
    newer[4] = 0x7F;
    Bytes pivots;
    Word(pivots, 1);
    for (f32 v : {4.f, 5.f, 6.f})
        Real(pivots, v);
    Word(pivots, 0);
    CGameItemPlacementParam nod;
    EXPECT_EQ(ReadChunkStream(nod, CatBytes({SkippableChunk(0x2E020000, newer), SkippableChunk(0x2E020001, pivots),
                                             ChunkStreamEnd})),
              0u);
    // Still the value of a new object, while the pivot chunk behind the skipped one was read.
    EXPECT_EQ(nod.PlacementFlags, 0x0001u);
    ASSERT_EQ(nod.Pivots_Positions.Count, 1u);
    EXPECT_EQ(nod.Pivots_Positions[0].z, 6.f);
}

} // namespace
