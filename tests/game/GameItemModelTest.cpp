// The item model's members and its clip shapes.
#include "GameItemModel.h"
#include "MwClassInfo.h"

#include "ChunkStreamTestSupport.h"
#include "GameActionModel.h"
#include "GameItemClipShape.h"
#include "GoldenBytesTestSupport.h"
#include "RefArchiveTestSupport.h"
#include "GameItemPlacementParam.h"
#include "GameTestEnvironment.h"
#include "MemberAccessTestSupport.h"
#include "MwNodRef.h"
#include "MwParamInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

// Members are reached through this table by index, as an editor would do it, not through the C++
// fields. The table also supplies the names in the failure messages.
const CMwClassInfo& Info = CGameItemModel::ClassInfo;

// These are positions in Info.Members, not member ids. Inserting or moving a member in the class's
// table shifts the ones after it, and the values here must then follow.
enum : u32
{
    Member_VisModel = 0x06,
    Member_VisModelCustom = 0x07,
    Member_DefaultSkinFileRef = 0x08,
    Member_ArchetypeRef = 0x09,
    Member_PhyModel = 0x0A,
    Member_PhyModelCustom = 0x0B,
    Member_HasPath = 0x0C,
    Member_CanFly = 0x0D,
    Member_Cameras = 0x12,
    Member_TorvuSkinsFids = 0x15,
    Member_ItemClipsModels = 0x1E,
    Member_ItemClipsDataRefs = 0x1F,
    Member_ItemClipsLocs = 0x20,
    Member_ItemClipShapePoints = 0x22,
    Member_MoveUp = 0x25,
    Member_MoveDown = 0x26,
    Member_PolyGenEdgeCount = 0x28,
    Member_Generate = 0x2B,
};

// The global generator settings are restored after each test.
class GameItemModelTest : public ::testing::Test
{
protected:
    // The settings are one object shared by all items. The edge count of 2 left by the polygon
    // test would otherwise keep a later Generate from making an outline.
    void TearDown() override { GameItemPolyGen_Settings() = SGameItemPolyGen(); }

    // An action has no value, so it is run by setting its member to null. The result is the member
    // access code, 0 for success.
    u32 Action(CGameItemModel& item, u32 index)
    {
        CTestMemberPath path(Info, index);
        return path.Set(&item, nullptr);
    }
};

TEST_F(GameItemModelTest, HasPathAndCanFlyAreThePlacementsBits)
{
    CGameItemModel item;
    CGameItemPlacementParam* placement = item.GetPlacement();
    ASSERT_NE(placement, nullptr);
    EXPECT_EQ(TestMember_GetWord(&item, Info, Member_HasPath), 0u);
    EXPECT_EQ(TestMember_SetWord(&item, Info, Member_HasPath, 1), 0u);
    EXPECT_TRUE(placement->HasFlag(GameItemPlacement_HasPath));
    EXPECT_EQ(TestMember_GetWord(&item, Info, Member_HasPath), 1u);

    EXPECT_EQ(TestMember_GetWord(&item, Info, Member_CanFly), 0u);
    // CanFly has no storage of its own; it stands for a vertical fly step other than zero. Setting
    // 7 counts as true and gives a step of 1, not 7.
    EXPECT_EQ(TestMember_SetWord(&item, Info, Member_CanFly, 7), 0u);
    EXPECT_EQ(placement->FlyVStep, 1.f);
    // A step below 1 must still read as true: 0.25 gives 1, not a value cut down to 0.
    placement->FlyVStep = 0.25f;
    EXPECT_EQ(TestMember_GetWord(&item, Info, Member_CanFly), 1u);
    EXPECT_EQ(TestMember_SetWord(&item, Info, Member_CanFly, 0), 0u);
    EXPECT_EQ(placement->FlyVStep, 0.f);
}

TEST_F(GameItemModelTest, MemberInformationShowsWhatTheItemTypeUses)
{
    struct SCase
    {
        u32 Member;
        u32 ItemType;
        bool WithModels;
        bool Shown;
    };
    // Some members depend on the type alone, others on the type and on a model being there. An
    // ornament shows its visual model when it has one, but a vehicle hides its physics model even
    // when it is set.
    const SCase cases[] = {
        {Member_HasPath, GameItemType_Character, false, true},
        {Member_HasPath, GameItemType_Vehicle, false, false},
        {Member_CanFly, GameItemType_Character, false, true},
        {Member_CanFly, GameItemType_Ornament, false, false},
        {Member_VisModel, GameItemType_Ornament, true, true},
        {Member_VisModel, GameItemType_Ornament, false, false},
        {Member_PhyModel, GameItemType_Vehicle, true, false},
        {Member_PhyModel, GameItemType_Spot, true, true},
        {Member_VisModelCustom, GameItemType_Vehicle, false, true},
        {Member_DefaultSkinFileRef, GameItemType_Character, false, true},
        {Member_ArchetypeRef, GameItemType_Ornament, false, false},
        {Member_PhyModelCustom, GameItemType_Block, false, false},
    };
    for (const SCase& c : cases)
    {
        CGameItemModel item;
        item.ItemType = c.ItemType;
        // Any node will do as the model, since the rule looks at whether the reference is set. The
        // same node therefore serves both references.
        CMwNodRef model(new CGameItemPlacementParam());
        if (c.WithModels)
        {
            MwNod_SetRef(item.VisModel, model.Get());
            MwNod_SetRef(item.PhyModel, model.Get());
        }
        CTestMemberPath path(Info, c.Member);
        CMwParamInfo info;
        item.GetParamInfo(&path.Path, &info, 0);
        // Bit 2 of the first information word says that the member is shown. It is turned into a
        // bool so that it compares with the table.
        EXPECT_EQ((info.Words[0] & 0x4) != 0, c.Shown) << Info.Members[c.Member]->Name << " type " << c.ItemType;
    }
}

TEST_F(GameItemModelTest, ClipModelsAreAddedOnlyToItemsThatAreNoClip)
{
    CGameItemModel item;
    CMwNodRef other(new CGameItemModel());
    CTestMemberPath add(Info, Member_ItemClipsModels);
    EXPECT_EQ(add.Add(&item, other.Get()), 0u);
    ASSERT_EQ(item.ItemClips.Count, 1u);
    EXPECT_EQ(item.ItemClips[0].Model.Nod, other.Get());

    // A clip type other than the initial one makes this item a clip itself, and clips do not take
    // clips of their own.
    item.ItemClipType = 4;
    CTestMemberPath again(Info, Member_ItemClipsModels);
    // The refused addition still returns 0, so the code does not tell a caller that nothing was
    // added. The count has to be looked at.
    EXPECT_EQ(again.Add(&item, other.Get()), 0u);
    EXPECT_EQ(item.ItemClips.Count, 1u) << "a clip item's list stays as it is";

    // Removing a clip that holds a model only clears it; an empty one goes.
    CTestMemberPath remove(Info, Member_ItemClipsModels, 0);
    // The first removal leaves the slot in place, so the count stays 1 and later clips would keep
    // their indexes. The second finds the slot empty and takes it out.
    EXPECT_EQ(remove.Remove(&item), 0u);
    ASSERT_EQ(item.ItemClips.Count, 1u);
    EXPECT_TRUE(item.ItemClips[0].Model.IsEmpty());
    CTestMemberPath removeEmpty(Info, Member_ItemClipsModels, 0);
    EXPECT_EQ(removeEmpty.Remove(&item), 0u);
    EXPECT_EQ(item.ItemClips.Count, 0u);
}

TEST_F(GameItemModelTest, ElementIndexesBeyondTheirArrayAreBadPaths)
{
    CGameItemModel item;
    // One clip and one point make 1 the first index outside and 0 the last one inside, so the loop
    // below tests both sides of the limit.
    item.ItemClips.AddSlot();
    item.ItemClipShapePoints.Add(GmVec2{1.f, 2.f});
    CFastStringInt path16;
    // The length is passed by hand: "Items\A.Item.hvk" has 16 characters, and the same 16 is
    // checked after the path has been set.
    path16.SetAscii("Items\\A.Item.hvk", 16);
    GmIso4 loc;
    loc.SetIdentity();
    const GmVec2 point{3.f, 4.f};
    struct SCase
    {
        u32 Member;
        u32 Element;
        const void* Value;
    };
    const SCase cases[] = {
        {Member_TorvuSkinsFids, GameItemModel_SkinFidCount, nullptr},
        {Member_ItemClipsModels, 1, nullptr},
        {Member_ItemClipsDataRefs, 1, &path16},
        {Member_ItemClipsLocs, 1, &loc},
        {Member_ItemClipShapePoints, 1, &point},
    };
    for (const SCase& c : cases)
    {
        CTestMemberPath set(Info, c.Member, c.Element);
        // Code 2 marks a path whose element index lies outside the array. It has to come back
        // before the value is used, whatever kind of value the member takes.
        EXPECT_EQ(set.Set(&item, c.Value), 2u) << Info.Members[c.Member]->Name;
        CTestMemberPath inside(Info, c.Member, c.Element - 1);
        EXPECT_EQ(inside.Set(&item, c.Value), 0u) << Info.Members[c.Member]->Name;
    }
    EXPECT_EQ(item.ItemClips[0].Model.Text.GetLength(), 16u);
    // The point began as 1, 2. The 3 comes from the write to element 0; the refused write to
    // element 1 neither changed it nor made the array longer.
    EXPECT_EQ(item.ItemClipShapePoints[0].x, 3.f);
    struct SRead
    {
        u32 Member;
        u32 Element;
    };
    // Reading has to check the index as well, not just writing.
    for (const SRead& r : {SRead{Member_ItemClipsModels, 1}, SRead{Member_ItemClipsLocs, 1},
                           SRead{Member_TorvuSkinsFids, GameItemModel_SkinFidCount}})
    {
        CTestMemberPath get(Info, r.Member, r.Element);
        CMwParamValue out;
        EXPECT_EQ(get.Get(&item, &out), 2u) << Info.Members[r.Member]->Name;
    }
    // Index 5 lies beyond the arrays filled above. The casts give the list a single element type,
    // since enum values and a plain u32 together could not be deduced.
    for (u32 member : {u32(Member_Cameras), u32(Member_ItemClipShapePoints), u32(Member_ItemClipsModels), 0x01u})
    {
        CTestMemberPath remove(Info, member, 5);
        EXPECT_EQ(remove.Remove(&item), 2u) << Info.Members[member]->Name;
    }
    // The skin files are an array of fixed size: the refused accesses must not have changed its
    // length.
    EXPECT_EQ(item.TorvuSkinsFids.Count, GameItemModel_SkinFidCount);
}

TEST_F(GameItemModelTest, ActionsStepOverTheirSkippableChunkUnderBothIds)
{
    // A version the action does not know: the chunk loop goes on after the frame.
    Bytes stream;
    // Two frames in a row, one under each id. The second is reached only if the first was stepped
    // over by exactly its size.
    for (u32 id : {0x2E008000u, 0x03004000u})
    {
        Word(stream, id);
        Word(stream, 0x534B4950); // "PIKS"
        // The size in bytes of what follows: the version 27 and one word of content, 4 + 4 = 8.
        // With a wrong size, the loop would take one of those words for a chunk id.
        Word(stream, 8);
        Word(stream, 27);
        Word(stream, 7);
    }
    // This word ends the chunk list, so the read returns 0 only when both skips arrive exactly
    // here.
    Word(stream, 0xFACADE01);
    CMwNodRef action(CMwNod_CreateByClassId(0x2E008000));
    ASSERT_NE(action.Get(), nullptr);
    EXPECT_EQ(ReadChunkStream(*action.Get(), stream), 0u);
}

TEST_F(GameItemModelTest, ChunksOfTheOldestClassIdAreReadAndDropped)
{
    Bytes stream;
    // The three values of this chunk have to be consumed although the item keeps none of them;
    // otherwise the id of the next chunk would be read from the wrong place.
    Word(stream, 0x030FB000);
    String(stream, "Old");
    Word(stream, 0xFFFFFFFF); // no nod
    Word(stream, 0xFFFFFFFF); // no file
    Word(stream, 0x030FB001);
    Word(stream, 6);
    CGameItemModel item;
    EXPECT_EQ(RefArchive_ReadChunk(item, stream), 0u);
    EXPECT_EQ(item.ItemType, GameItemType_Undefined) << "type 6 of older files";
    const Bytes written = RefArchive_WriteChunks(item);
    // The first four bytes of the stream are the id 0x030FB000, so the search asks whether that id
    // occurs anywhere in the written item.
    EXPECT_EQ(std::search(written.begin(), written.end(), stream.begin(), stream.begin() + 4), written.end())
        << "old chunks are not written";
}

// Clip shapes

struct SShapeCase
{
    // Symmetry is the number of turns that map the outline onto itself, and Polar holds the
    // corners of one such sector as distance and angle in radians. A shape that cannot be used has
    // 0 and an empty list.
    const char* What;
    std::vector<GmVec2> Outline;
    u32 Symmetry;
    std::vector<GmVec2> Polar;
};

TEST_F(GameItemModelTest, OptimisedClipShapes)
{
    // The distance of the corner (2, 2) from the origin: the square root of 4 + 4, about 2.83.
    const f32 root8 = std::sqrt(8.f);
    // A square repeats four times, so one corner at 45 degrees is enough, whichever corner the
    // outline starts with. The rectangle repeats after half a turn and keeps two: (2, 1) at
    // atan(1/2) = 0.4636 and (-2, 1) at pi - 0.4636 = 2.6779. The point (0.5, 0.5) lies inside the
    // hull and does not break the symmetry of the square.
    const SShapeCase cases[] = {
        {"square", {{2, 2}, {-2, 2}, {-2, -2}, {2, -2}}, 4, {{root8, 0.78539819f}}},
        {"square from another corner", {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, 4, {{root8, 0.78539819f}}},
        {"rectangle 4 x 2", {{2, 1}, {-2, 1}, {-2, -1}, {2, -1}}, 2, {{std::sqrt(5.f), 0.46364760f}, {std::sqrt(5.f), 2.6779451f}}},
        {"origin outside", {{2, 1}, {3, 1}, {3, 2}, {2, 2}}, 0, {}},
        {"two points", {{2, 1}, {-2, 1}}, 0, {}},
        {"a point inside the hull", {{2, 2}, {0.5f, 0.5f}, {-2, 2}, {-2, -2}, {2, -2}}, 4, {{root8, 0.78539819f}}},
    };
    for (const SShapeCase& c : cases)
    {
        CGameItemModel item;
        for (const GmVec2& p : c.Outline)
            item.ItemClipShapePoints.Add(p);
        item.ComputeItemClipShapeOptimized();
        EXPECT_EQ(item.ItemClipShapeOptimized_Symmetry, c.Symmetry) << c.What;
        // The count is asserted before the loop, which indexes the result by the size of the
        // expected list.
        ASSERT_EQ(item.ItemClipShapeOptimized_PolarCoords.Count, c.Polar.size()) << c.What;
        for (u32 i = 0; i < c.Polar.size(); i++)
        {
            EXPECT_NEAR(item.ItemClipShapeOptimized_PolarCoords[i].x, c.Polar[i].x, 1e-5) << c.What;
            EXPECT_NEAR(item.ItemClipShapeOptimized_PolarCoords[i].y, c.Polar[i].y, 1e-5) << c.What;
        }
    }
}

TEST_F(GameItemModelTest, GeneratedPolygonOfTheInitialSettings)
{
    CGameItemModel item;
    // Generate both replaces the outline and computes the optimised shape; the test makes no
    // separate call for the second step.
    EXPECT_EQ(Action(item, Member_Generate), 0u);
    ASSERT_EQ(item.ItemClipShapePoints.Count, 12u);
    EXPECT_EQ(item.ItemClipShapePoints[0].x, 8.f);
    EXPECT_EQ(item.ItemClipShapePoints[0].y, 0.f);
    // Twelve corners at equal steps on a circle of radius 8 repeat twelve times, so a single polar
    // point, distance 8 at angle 0, describes them all.
    EXPECT_EQ(item.ItemClipShapeOptimized_Symmetry, 12u);
    ASSERT_EQ(item.ItemClipShapeOptimized_PolarCoords.Count, 1u);
    EXPECT_NEAR(item.ItemClipShapeOptimized_PolarCoords[0].x, 8.f, 1e-5);
    EXPECT_NEAR(item.ItemClipShapeOptimized_PolarCoords[0].y, 0.f, 1e-5);

    // Two edges make no polygon, and nothing is recomputed.
    EXPECT_EQ(TestMember_SetWord(&item, Info, Member_PolyGenEdgeCount, 2), 0u);
    EXPECT_EQ(GameItemPolyGen_Settings().EdgeCount, 2u);
    // A value no computation here would give: if it is still 99 afterwards, the optimised shape
    // was left alone along with the twelve points.
    item.ItemClipShapeOptimized_Symmetry = 99;
    EXPECT_EQ(Action(item, Member_Generate), 0u);
    EXPECT_EQ(item.ItemClipShapePoints.Count, 12u);
    EXPECT_EQ(item.ItemClipShapeOptimized_Symmetry, 99u);
}

TEST_F(GameItemModelTest, MoveUpAndMoveDownTurnTheOutline)
{
    CGameItemModel item;
    for (f32 x : {1.f, 2.f, 3.f})
        item.ItemClipShapePoints.Add(GmVec2{x, 0.f});
    // The whole outline turns by one place and the last point comes round to the front: 1, 2, 3
    // becomes 3, 1, 2. The cyclic order of the corners, and with it the polygon, stays the same.
    EXPECT_EQ(Action(item, Member_MoveUp), 0u);
    EXPECT_EQ(item.ItemClipShapePoints[0].x, 3.f);
    EXPECT_EQ(item.ItemClipShapePoints[1].x, 1.f);
    EXPECT_EQ(item.ItemClipShapePoints[2].x, 2.f);
    EXPECT_EQ(Action(item, Member_MoveDown), 0u);
    // The first step down undoes the step up and gives 1, 2, 3. The second goes one further and
    // gives 2, 3, 1, so the turn is also tested from the original order.
    EXPECT_EQ(Action(item, Member_MoveDown), 0u);
    EXPECT_EQ(item.ItemClipShapePoints[0].x, 2.f);
    EXPECT_EQ(item.ItemClipShapePoints[1].x, 3.f);
    EXPECT_EQ(item.ItemClipShapePoints[2].x, 1.f);

    // With no points there is no last one to bring forward, and the action must succeed without
    // touching the list.
    CGameItemModel empty;
    EXPECT_EQ(Action(empty, Member_MoveUp), 0u);
    EXPECT_EQ(empty.ItemClipShapePoints.Count, 0u);
}

// The item's members stand in the six groups an editor shows.
TEST(GameItemModelGroups, MembersAreGrouped)
{
    const SMwMemberGroupTable* groups = CGameItemModel::ClassInfo.MemberGroups;
    ASSERT_NE(groups, nullptr);
    // Asserted before groups 2 and 5 are read, as 5 is the last valid index of six.
    ASSERT_EQ(groups->Count, 6u);
    EXPECT_STREQ(groups->Groups[2].Name, "Map editor options");
    // A group is bounded by the ids of its first and last members, not by the table positions used
    // in the enum above.
    EXPECT_EQ(groups->Groups[2].FirstMemberId, 0x2E002002u);
    EXPECT_EQ(groups->Groups[2].LastMemberId, 0x2E002004u);
    EXPECT_STREQ(groups->Groups[5].Name, "Bot options");
    EXPECT_EQ(groups->Groups[5].LastMemberId, 0x2E00200Du);
}

} // namespace
