// The rectangle packer: placements of a few rectangles laid out from the corner
// of the largest, the margin, and inputs with nothing to lay out.
#include "GmRectPacker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void Pack(GmRectPacker& packer, std::initializer_list<GmRect> rects, f32 margin = 0)
{
    for (const GmRect& r : rects)
        packer.Rects.Add(r);
    packer.Margin = margin;
}

bool IsIdentity(const GmIso3& p)
{
    return p.rot.m00 == 1 && p.rot.m01 == 0 && p.rot.m10 == 0 && p.rot.m11 == 1 && p.trans.x == 0 && p.trans.y == 0;
}

} // namespace

TEST(GmRectPacker, OneRectangleStaysWhereItIs)
{
    GmRectPacker packer;
    Pack(packer, {{3, 4, 5, 5}});
    EXPECT_TRUE(packer.Pack());
    ASSERT_EQ(packer.Placements.Count, 1u);
    EXPECT_TRUE(IsIdentity(packer.Placements[0]));
    EXPECT_EQ(packer.Nodes, nullptr) << "the region tree lives only while packing";
}

TEST(GmRectPacker, TwoUnitSquaresSideBySide)
{
    // The container starts at side sqrt(2) and grows until it is 2 wide; the
    // second square then lands right of the first.
    for (f32 margin : {0.0f, 0.1f})
    {
        GmRectPacker packer;
        Pack(packer, {{10, 10, 11, 11}, {0, 0, 1, 1}}, margin);
        EXPECT_TRUE(packer.Pack());
        ASSERT_EQ(packer.Placements.Count, 2u);
        // Equal areas go in the reverse of the sort's order: the second square is
        // the largest, so it stays and the first moves next to it.
        EXPECT_TRUE(IsIdentity(packer.Placements[1]));
        const GmIso3& moved = packer.Placements[0];
        EXPECT_EQ(moved.rot.m00, 1);
        EXPECT_FLOAT_EQ(moved.trans.x, 1 - 10 + margin) << "margin " << margin;
        EXPECT_FLOAT_EQ(moved.trans.y, -10) << "margin " << margin;
    }
}

TEST(GmRectPacker, NoMarginBeforeTheFirstColumnOrRow)
{
    // Unit squares around a 2 x 2 square at the origin: each lands at 0 (no
    // margin before it) or at least one square further (after a margin).
    GmRectPacker packer;
    Pack(packer, {{0, 0, 2, 2}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}}, 0.1f);
    ASSERT_TRUE(packer.Pack());
    u32 firstColumn = 0, firstRow = 0;
    for (u32 i = 1; i < packer.Placements.Count; i++)
    {
        const GmVec2& at = packer.Placements[i].trans;
        EXPECT_TRUE(at.x == 0 || at.x >= 1) << i << ": " << at.x;
        EXPECT_TRUE(at.y == 0 || at.y >= 1) << i << ": " << at.y;
        firstColumn += at.x == 0;
        firstRow += at.y == 0;
    }
    EXPECT_GE(firstColumn, 1u);
    EXPECT_GE(firstRow, 1u);
}

TEST(GmRectPacker, PlacedRectanglesDoNotOverlap)
{
    GmRectPacker packer;
    Pack(packer, {{0, 0, 4, 2}, {0, 0, 1, 1}, {0, 0, 2, 3}, {5, 5, 6, 8}, {0, 0, 0.5f, 0.5f}}, 0.05f);
    ASSERT_TRUE(packer.Pack());
    std::vector<GmRect> placed;
    for (u32 i = 0; i < packer.Rects.Count; i++)
    {
        const GmRect& r = packer.Rects[i];
        const GmVec2 t = packer.Placements[i].trans;
        placed.push_back({r.MinX + t.x, r.MinY + t.y, r.MaxX + t.x, r.MaxY + t.y});
    }
    for (u32 i = 0; i < placed.size(); i++)
        for (u32 j = i + 1; j < placed.size(); j++)
        {
            const bool apart = placed[i].MaxX <= placed[j].MinX || placed[j].MaxX <= placed[i].MinX
                            || placed[i].MaxY <= placed[j].MinY || placed[j].MaxY <= placed[i].MinY;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
}

TEST(GmRectPacker, NothingToLayOut)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const struct {
        const char* What;
        std::vector<GmRect> Rects;
    } cases[] = {
        {"no rectangle", {}},
        {"rectangles without area", {{1, 1, 1, 1}, {0, 0, 0, 0}}},
        {"a size that is not a number", {{0, 0, 1, 1}, {0, 0, nan, 1}}},
        {"an infinite size", {{0, 0, 1, 1}, {0, 0, std::numeric_limits<f32>::infinity(), 1}}},
    };
    for (const auto& c : cases)
    {
        GmRectPacker packer;
        for (const GmRect& r : c.Rects)
            packer.Rects.Add(r);
        EXPECT_FALSE(packer.Pack()) << c.What;
        ASSERT_EQ(packer.Placements.Count, c.Rects.size()) << c.What;
        for (const GmIso3& p : packer.Placements)
            EXPECT_TRUE(IsIdentity(p)) << c.What;
    }
}

// Insert takes the first free region in the tree's order that holds the
// rectangle, passing over the regions already full: 6 x 4 and 4 x 4 fill
// the top strip of a 10 x 10 region, so 3 x 3 goes below them, and 4 x 6
// then beside it, in the rest of the lower part.
TEST(GmRectPacker, InsertTakesTheFirstRegionThatHolds)
{
    GmRectPacker packer;
    packer.Nodes = new CFastBuffer<GmRectPackerNode>();
    GmRectPackerNode* root = packer.Nodes->AddSlot();
    *root = GmRectPackerNode{};
    root->W = root->H = 10.0f;
    const struct
    {
        GmVec2 Size;
        f32 X, Y;
    } Steps[] = {{{6, 4}, 0, 0}, {{4, 4}, 6, 0}, {{3, 3}, 0, 4}, {{4, 6}, 3, 4}, {{3, 3}, 0, 7}, {{4, 4}, -1, -1}};
    for (const auto& step : Steps)
    {
        const s32 leaf = packer.Insert(0, &step.Size);
        if (step.X < 0)
        {
            EXPECT_EQ(leaf, -1) << "no region left holds " << step.Size.x << " x " << step.Size.y;
            continue;
        }
        ASSERT_GE(leaf, 0) << step.Size.x << " x " << step.Size.y;
        GmRectPackerNode& node = (*packer.Nodes)[leaf];
        node.RectIndex = 0;
        EXPECT_EQ(node.X, step.X);
        EXPECT_EQ(node.Y, step.Y);
    }
}
