/*
 * Checks box union, rotation and archiving, and the line shared by two planes, against values
 * worked out by hand. Boxes are held as centre and half size, so the tests enter through one form
 * and read back the other. The inputs are exactly representable floats, which is why most results
 * are compared with EXPECT_EQ.
 */
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "GmBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(GmBox, UnionSkipsEmptyBoxes)
{
    GmBox empty, box;
    box.SetMinMax({0.f, 0.f, 0.f}, {2.f, 2.f, 2.f});
    GmBox a = empty;
    a.AddBox(box);
    EXPECT_EQ(a.HalfSize.x, 1.f);
    GmBox b = box;
    b.AddBox(empty);
    EXPECT_EQ(b.Center.x, 1.f);
    GmBox other;
    // Flat in z (1 to 1), yet it must still widen the union: x down to -2, y up to 3.
    other.SetMinMax({-2.f, 1.f, 1.f}, {0.f, 3.f, 1.f});
    b.AddBox(other);
    EXPECT_EQ(b.GetMin().x, -2.f);
    EXPECT_EQ(b.GetMax().y, 3.f);
}

TEST(GmBox, QuarterTurnSwapsHalfSizes)
{
    GmBox box;
    box.Center = {1.f, 0.f, 0.f};
    box.HalfSize = {1.f, 2.f, 3.f};
    GmIso4 turn;
    turn.SetIdentity();
    turn.rot.m00 = 0.f;
    turn.rot.m01 = -1.f;
    turn.rot.m10 = 1.f;
    turn.rot.m11 = 0.f;
    // The turn maps x to y and y to -x: the centre (1, 0, 0) lands on (0, 1, 0), and half x
    // becomes 0*1 + 1*2 = 2.
    box.Transform(turn);
    EXPECT_EQ(box.HalfSize.x, 2.f);
    EXPECT_EQ(box.HalfSize.y, 1.f);
    EXPECT_EQ(box.HalfSize.z, 3.f);
    EXPECT_EQ(box.Center.y, 1.f);
}

TEST(GmBox, MinMaxArchiveRoundTrips)
{
    GmBox box;
    box.Center = {1.f, 2.f, 3.f};
    box.HalfSize = {0.5f, 0.25f, 2.f};
    CClassicBufferMemory memory;
    CClassicArchive writer;
    writer.AttachBuffer(&memory);
    writer.IsWriting = 1;
    box.ArchiveMinMax(&writer);
    // Six floats of four bytes.
    EXPECT_EQ(memory.Size, 24u);
    memory.Rewind();
    CClassicArchive reader;
    reader.AttachBuffer(&memory);
    GmBox back;
    back.ArchiveMinMax(&reader);
    EXPECT_EQ(back.Center.z, 3.f);
    EXPECT_EQ(back.HalfSize.y, 0.25f);
}

TEST(GmPlane, IntersectionLineOfTwoPlanes)
{
    GmLine line = {{5.f, 5.f, 5.f}, {0.f, 0.f, 0.f}};
    // x = 1 and y = 2.
    ASSERT_TRUE(GmPlane_IntersectPlanes({{1.f, 0.f, 0.f}, -1.f}, {{0.f, 1.f, 0.f}, -2.f}, &line));
    EXPECT_EQ(std::fabs(line.Direction.z), 1.f);
    EXPECT_EQ(line.Point.x, 1.f);
    EXPECT_EQ(line.Point.y, 2.f);
    EXPECT_EQ(line.Point.z, 0.f);
    // x = 1 and x = -3 are parallel, so they share no line.
    EXPECT_FALSE(GmPlane_IntersectPlanes({{1.f, 0.f, 0.f}, -1.f}, {{1.f, 0.f, 0.f}, 3.f}, &line));
}

} // namespace
