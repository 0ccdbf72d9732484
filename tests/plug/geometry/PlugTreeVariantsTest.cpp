/*
 * Checks the special kinds of tree node: one that picks a level of detail by distance, one that
 * lays a grid where the view meets a plane, and a locator with a height band. Nodes are set up
 * through their own methods or from hand-written chunks, and the tests then read the resulting
 * fields, tables and vertices. Loads that refer to other nods use a CTestRefArchive table, with
 * the test holding and dropping the loader's references.
 */
#include "PlugGeometryTestSupport.h"
#include "PlugTestEnvironment.h"
#include "PlugTreeFrustum.h"
#include "PlugTreeIterator.h"
#include "PlugTreeVisualMip.h"
#include "PlugViewDepLocator.h"
#include "GmIso4.h"
#include "PlugVisualGrid.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Adds levels in the order given, which need not be ascending. The mip owns each new node.
void AddLevels(CPlugTreeVisualMip& mip, const std::vector<f32>& distances)
{
    for (f32 d : distances)
        mip.AddLevel(new CPlugTree(), d);
}

// A level is used up to its far distance, and the last one also beyond it: with 10, 50 and 200, a
// distance of 30 selects level 1 and 1000 selects level 2. A mip without levels answers -1 and a
// null child.
TEST(PlugTreeVisualMip, SelectsLevelsByDistance)
{
    struct SCase
    {
        f32 Distance;
        s32 Level;
    };
    CPlugTreeVisualMip mip;
    AddLevels(mip, {200.f, 10.f, 50.f}); // kept in ascending order
    EXPECT_EQ(mip.LevelsFarZ[0], 10.f);
    EXPECT_EQ(mip.LevelsFarZ[2], 200.f);
    for (const SCase& c : {SCase{5.f, 0}, SCase{30.f, 1}, SCase{49.f, 1}, SCase{60.f, 2}, SCase{1000.f, 2}})
    {
        SCOPED_TRACE(c.Distance);
        mip.SelectLevel(c.Distance);
        EXPECT_EQ(mip.CurrentLevel, c.Level);
        EXPECT_EQ(mip.GetActiveChild(), mip.LevelsTree[c.Level]);
    }

    CPlugTreeVisualMip five;
    AddLevels(five, {10.f, 20.f, 30.f, 40.f, 50.f});
    // The range runs from the first far distance to the last but one, here 10 to 40. Five equal
    // steps start at 10, 16, 22, 28 and 34, which lie in levels 1, 1, 2, 2 and 3.
    EXPECT_EQ(std::vector<u32>(five.LevelLookup.begin(), five.LevelLookup.end()), (std::vector<u32>{1, 1, 2, 2, 3}));
    EXPECT_FLOAT_EQ(five.LookupInvRange, 1.f / 30.f);

    CPlugTreeVisualMip single;
    AddLevels(single, {10.f});
    single.SelectLevel(500.f);
    EXPECT_EQ(single.CurrentLevel, 0);
    CPlugTreeVisualMip none;
    none.SelectLevel(5.f);
    EXPECT_EQ(none.CurrentLevel, -1);
    EXPECT_EQ(none.GetActiveChild(), nullptr);
}

TEST(PlugTreeVisualMip, EqualDistancesSelectTheFinestLevel)
{
    CPlugTreeVisualMip mip;
    AddLevels(mip, {10.f, 10.f, 10.f, 10.f}); // an empty range: t would be infinite or undefined
    for (f32 distance : {5.f, 10.f, 20.f})
    {
        mip.SelectLevel(distance);
        EXPECT_EQ(mip.CurrentLevel, 0);
    }
}

// A new distance must stay between its neighbours: 300 lies beyond the 200 of the next level and
// is refused, 20 fits between 10 and 200. The lookup then spans 10 to 20, so a stale table would
// still show 1 / 40.
TEST(PlugTreeVisualMip, FarZWritesKeepTheOrder)
{
    CPlugTreeVisualMip mip;
    AddLevels(mip, {10.f, 50.f, 200.f});
    mip.SetLevelFarZ(1, 300.f);
    EXPECT_EQ(mip.LevelsFarZ[1], 50.f);
    mip.SetLevelFarZ(1, 20.f);
    EXPECT_EQ(mip.LevelsFarZ[1], 20.f);
    EXPECT_FLOAT_EQ(mip.LookupInvRange, 1.f / 10.f); // rebuilt
    mip.SetLevelFarZ(7, 20.f);                       // no such level
}

// Ordinary children are walked before the levels, whatever is chosen. The last argument of Start
// takes all levels (0), the first (1) or the last (2), without regard to the selected one.
TEST(PlugTreeVisualMip, WalksSeeTheLevelWhichSelects)
{
    CPlugTreeVisualMip mip;
    CPlugTree* child = mip.AddNewChild(nullptr, nullptr);
    AddLevels(mip, {10.f, 50.f, 200.f});
    struct SCase
    {
        u32 Which;
        std::vector<CPlugTree*> Expected;
    };
    const SCase cases[] = {
        {0, {&mip, child, mip.LevelsTree[0], mip.LevelsTree[1], mip.LevelsTree[2]}},
        {1, {&mip, child, mip.LevelsTree[0]}},
        {2, {&mip, child, mip.LevelsTree[2]}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Which);
        CPlugTreeIterator walk;
        walk.Start(&mip, 0, c.Which);
        std::vector<CPlugTree*> seen;
        while (CPlugTree* node = walk.Next())
            seen.push_back(node);
        EXPECT_EQ(seen, c.Expected);
    }
    // Removing the selected level moves the selection down.
    mip.CurrentLevel = 2;
    // Child indices run on from the ordinary children into the levels, so Childs.Count + 2 is the
    // third level. The removed node has no owner any more and must be deleted by the caller.
    CPlugTree* removed = mip.RemoveChildAt(mip.Childs.Count + 2);
    EXPECT_EQ(mip.CurrentLevel, 1);
    EXPECT_EQ(removed->Parent, nullptr);
    removed->Delete(1);
}

// The chunk holds a count and then pairs of distance and reference. Naming the same node twice
// must fail the load and adopt neither entry, although the first is valid by itself.
TEST(PlugTreeVisualMip, LevelChunkAdoptsCheckedLevels)
{
    for (bool twice : {false, true})
    {
        SCOPED_TRACE(twice);
        CPlugTree* a = new CPlugTree();
        CPlugTree* b = new CPlugTree();
        a->AddRef(); // the loader's hold
        b->AddRef();
        Bytes bytes;
        Word(bytes, 0x09015002);
        Word(bytes, 2);
        Real(bytes, 10.f);
        Word(bytes, 0);
        Real(bytes, 50.f);
        Word(bytes, twice ? 0 : 1);
        CTestRefArchive archive(false, CatBytes({bytes, ChunkStreamEnd}));
        archive.Nods = {a, b};
        CPlugTreeVisualMip* mip = new CPlugTreeVisualMip();
        EXPECT_EQ(mip->Archive(&archive) == 0, !twice);
        EXPECT_EQ(mip->LevelsTree.Count, twice ? 0u : 2u);
        if (!twice)
        {
            EXPECT_EQ(b->Parent, mip);
            EXPECT_EQ(mip->CurrentLevel, 0);
            // The mip owns both levels now, so only the loader's hold is taken off; after a failed
            // load the release below frees them instead.
            a->RefCount--;
            b->RefCount--;
        }
        else
        {
            a->Release();
            b->Release();
        }
        mip->Delete(1);
    }
}

// Cells are divided among the visuals and the remainder is dropped: 50 / 3 gives 16 each and 48 in
// all, 50 / 2 gives 25 and 50. A visual has one point more than cells per side, hence 17 and 26.
TEST(PlugTreeFrustum, RebuildGridSharesTheCells)
{
    CPlugTreeFrustum frustum;
    EXPECT_FALSE(frustum.Flags & PlugTreeFlag_TestBBoxVisibility);
    frustum.RebuildGrid(3, 2, 50, 50);
    EXPECT_EQ(frustum.Childs.Count, 6u);
    EXPECT_EQ(frustum.NbPointX, 48u);
    EXPECT_EQ(frustum.NbPointZ, 50u);
    ASSERT_NE(frustum.Childs[0]->Visual, nullptr);
    const CPlugVisualGrid* grid = static_cast<const CPlugVisualGrid*>(static_cast<CPlugVisual*>(frustum.Childs[0]->Visual));
    EXPECT_EQ(grid->NbPointX, 17u); // 16 cells
    EXPECT_EQ(grid->NbPointZ, 26u); // 25 cells

    frustum.RebuildGrid(0, 0, 50, 50); // no visual across would divide by zero
    EXPECT_EQ(frustum.NbVisualX, 1u);
    EXPECT_EQ(frustum.Childs.Count, 0u);
    // A single visual sits on the frustum node itself, so there are no children.
    EXPECT_NE(frustum.Visual, nullptr);
}

// The two words after the distance are read but not kept: 7 and 9 go in, and both counts end at
// 20.
TEST(PlugTreeFrustum, OldChunkEndsWithTwentyCells)
{
    Bytes b;
    Word(b, 0x0906B001);
    Real(b, 500.f);
    Word(b, 7);
    Word(b, 9);
    CPlugTreeFrustum frustum;
    ASSERT_EQ(ReadGeometryStream(frustum, CatBytes({b, ChunkStreamEnd})), 0u);
    EXPECT_EQ(frustum.FarZ, 500.f);
    EXPECT_EQ(frustum.NbPointX, 20u);
    EXPECT_EQ(frustum.NbPointZ, 20u);
    EXPECT_TRUE(frustum.Flags & PlugTreeFlag_UseRenderBefore);
}

} // namespace

namespace
{

// At height 10 a 90 degree view reaches 10 units to each side of the point below the camera. The
// expected corner (-10.2, 12) lies slightly outside that, so the grid overlaps the edge of the
// view.
TEST(PlugTreeFrustum, LaysTheGridWhereTheViewMeetsThePlane)
{
    CPlugTreeFrustum frustum;
    frustum.RebuildGrid(1, 1, 2, 2); // one visual of 3 x 3 points
    GmProjection view;
    view.SetPerspectiveFov(90.f, 1.f, 1.f, 100.f);
    GmIso4 camera; // at height 10 looking straight down (view z = world -y)
    camera.rot = {1.f, 0.f, 0.f, 0.f, 0.f, -1.f, 0.f, 1.f, 0.f};
    camera.trans = {0.f, 10.f, 0.f};
    u32 visible = 1;
    frustum.UpdateForView(view, camera, &visible);
    EXPECT_EQ(visible, 1u);
    const CPlugVisualGrid* grid = static_cast<const CPlugVisualGrid*>(static_cast<CPlugVisual*>(frustum.Visual));
    // Row 0 runs along the top edge: (left, top) is x = -10.2, z = 12.
    EXPECT_NEAR(grid->Vertices[0].Position.x, -10.2f, 1e-3f);
    EXPECT_NEAR(grid->Vertices[0].Position.y, 0.f, 1e-4f);
    EXPECT_NEAR(grid->Vertices[0].Position.z, 12.f, 1e-3f);
    // Vertices are stored row by row, three to a row, so index 4 is row 1, column 1.
    EXPECT_NEAR(grid->Vertices[4].Position.x, 0.f, 1e-4f); // the middle point under the camera
    EXPECT_NEAR(grid->Vertices[4].Position.z, 0.f, 1e-4f);

    // Looking up, away from the plane: nothing to show.
    camera.rot = {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, -1.f, 0.f};
    frustum.UpdateForView(view, camera, &visible);
    EXPECT_EQ(visible, 0u);
}

// The locator writes both of its chunks, so its band stands twice in a file;
// the older chunk alone still reads.
TEST(PlugViewDepLocator, WritesBothChunksAndReadsEither)
{
    Bytes expected;
    Word(expected, 0x090A0000);
    Real(expected, -2.5f);
    Real(expected, 8.f);
    Word(expected, 0x090A0001);
    Word(expected, 1);
    Real(expected, -2.5f);
    Real(expected, 8.f);
    expected = CatBytes({expected, ChunkStreamEnd});
    CPlugViewDepLocator locator;
    locator.MinY = -2.5f;
    locator.MaxY = 8.f;
    locator.UseWaterY = 1;
    EXPECT_EQ(WriteGeometryStream(locator), expected);

    Bytes older;
    Word(older, 0x090A0000);
    Real(older, 3.f);
    Real(older, 4.f);
    CPlugViewDepLocator read;
    // The older chunk has no water word, so the flag must stay at 0.
    ASSERT_EQ(ReadGeometryStream(read, CatBytes({older, ChunkStreamEnd})), 0u);
    EXPECT_EQ(read.MinY, 3.f);
    EXPECT_EQ(read.MaxY, 4.f);
    EXPECT_EQ(read.UseWaterY, 0u);
}

} // namespace
