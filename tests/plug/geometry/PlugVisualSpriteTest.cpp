/*
 * Checks a sprite visual and its parameter block by loading hand-written chunk bytes, comparing
 * saved bytes and calling the geometry methods directly. ParamChunk builds one chunk, Stream
 * closes it with the end marker, and a read result of 0 means the load succeeded. A sprite keeps
 * integers and floats side by side in its vertex fields, so Bits and memcpy move bit patterns
 * where a cast would change the value.
 */
#include "GmIso4.h"
#include "PlugGeometryTestSupport.h"
#include "PlugTestEnvironment.h"
#include "PlugVisualSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

Bytes Stream(const Bytes& chunks)
{
    return CatBytes({chunks, ChunkStreamEnd});
}

// SetSprite takes its scale as a u32 holding the float's bits. A cast would turn 0.5f into 0,
// while the copy keeps the pattern 0x3F000000.
u32 Bits(f32 f)
{
    u32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// The parameters' current chunk: version, flags, direction and pivot, tilt,
// texture height, then the two fade values.
Bytes ParamChunk(f32 tilt, f32 maxDist, f32 minHeight)
{
    Bytes b;
    Word(b, 0x090AC001);
    Word(b, 1);
    Word(b, 0x3C1); // render mode 1 and bits 6-9, cleared by the load
    for (f32 f : {0.f, 1.f, 0.f, 0.f, 0.f, tilt, 0.f, maxDist, minHeight})
        Real(b, f);
    return b;
}

TEST(PlugSpriteParam, LoadNormalisesTiltAndFades)
{
    struct SCase
    {
        f32 MaxDist, MinHeight;
        f32 ExpectedMaxDist, ExpectedMinHeight;
    };
    // The minimum heights 0.005 and -1 load as 0.0075, while 0.01 passes unchanged; a maximum
    // distance of 100 comes back as -1. The tilt in the stream is 0.2 for each row and must load
    // as 0.75.
    for (const SCase& c : {SCase{-1.f, 0.005f, -1.f, 0.0075f}, SCase{100.f, -1.f, -1.f, 0.0075f},
                           SCase{-1.f, 0.01f, -1.f, 0.01f}})
    {
        CPlugSpriteParam param;
        param.ZBiasFactor = 0.4f;
        ASSERT_EQ(ReadGeometryStream(param, Stream(ParamChunk(0.2f, c.MaxDist, c.MinHeight))), 0u);
        EXPECT_EQ(param.GlobalDirTiltFactor, 0.75f);
        EXPECT_EQ(param.Flags, 1u);
        EXPECT_EQ(param.VisibleMaxDistAtFov90, c.ExpectedMaxDist);
        EXPECT_EQ(param.VisibleMinScreenHeight01, c.ExpectedMinHeight);
        EXPECT_EQ(param.ZBiasFactor, 0.4f); // not stored
    }
    CPlugSpriteParam fresh;
    Bytes expected = ParamChunk(0.75f, -1.f, -1.f);
    // Bytes 0 to 3 hold the chunk id and 4 to 7 the version, so the flags start at byte 8.
    // ParamChunk wrote 0x3C1 there, low byte first, as C1 03.
    expected[8] = 1; // flags 1
    expected[9] = 0;
    EXPECT_EQ(WriteGeometryStream(fresh), Stream(expected));

    Bytes newer = ParamChunk(0.75f, -1.f, -1.f);
    newer[4] = 2; // a version this program does not know
    CPlugSpriteParam refused;
    EXPECT_NE(ReadGeometryStream(refused, Stream(newer)), 0u);
}

TEST(PlugVisualSprite, AtlasGrids)
{
    CPlugVisualSprite sprite;
    ASSERT_EQ(sprite.AtlasRects.Count, 1u);
    ASSERT_TRUE(sprite.SetAtlasGrid(0, 3));
    ASSERT_EQ(sprite.AtlasRects.Count, 3u);
    EXPECT_FLOAT_EQ(sprite.AtlasRects[1].V0, 1.f / 3.f);
    EXPECT_FLOAT_EQ(sprite.AtlasRects[2].V1, 1.f);
    EXPECT_EQ(sprite.AtlasRects[2].U1, 1.f);

    // A file's grid of 65535 x 65535 rectangles fails the load.
    Bytes b;
    Word(b, 0x09010006);
    b.push_back(0xFF);
    b.push_back(0xFF);
    b.push_back(0xFF);
    b.push_back(0xFF);
    CPlugVisualSprite loaded;
    EXPECT_NE(ReadGeometryStream(loaded, Stream(b)), 0u);
    EXPECT_EQ(loaded.AtlasRects.Count, 1u);
}

TEST(PlugVisualSprite, BoxesTransformsAndPicks)
{
    struct SCase
    {
        f32 Scale;
        f32 Widening;
    };
    // A size of 2 gives a half size of 1 before scaling. A scale of 3 widens that to 3, but 0.5
    // leaves it at 1, so a scale below 1 does not shrink the box.
    for (const SCase& c : {SCase{3.f, 3.f}, SCase{0.5f, 1.f}})
    {
        CPlugVisualSprite sprite;
        sprite.SetVertexCount(1);
        const GmVec3 centre = {1.f, 2.f, 3.f};
        const GmVec4 white = {1.f, 1.f, 1.f, 1.f};
        sprite.SetSprite(0, &centre, 2.f, &white, 0, Bits(c.Scale), 0);
        GmBox box;
        sprite.ComputeBBox(&box, 0, 1);
        EXPECT_FLOAT_EQ(box.HalfSize.x, c.Widening);
        EXPECT_FLOAT_EQ(box.Center.z, 3.f);
    }

    CPlugVisualSprite sprite;
    sprite.SetVertexCount(1);
    const GmVec3 centre = {0.f, 0.f, 5.f};
    const GmVec4 white = {1.f, 1.f, 1.f, 1.f};
    sprite.SetSprite(0, &centre, 2.f, &white, 7, Bits(1.f), 0);
    u32 texture;
    std::memcpy(&texture, &sprite.Vertices[0].Normal.y, 4);
    EXPECT_EQ(texture, 7u); // one atlas rectangle: the caller's value
    // The size in Normal.x doubles from 2 to 4, which makes the radius 2, and the centre (0, 0, 5)
    // moves to (1, 0, 10). The rays below pass it at distances 1.5 and 2.5: one hit and one miss.
    GmIso4 scale;
    scale.SetScaleTranslation({2.f, 2.f, 2.f}, {1.f, 0.f, 0.f});
    sprite.Transform(scale);
    EXPECT_EQ(sprite.Vertices[0].Normal.x, 4.f);
    EXPECT_EQ(sprite.Vertices[0].Position.x, 1.f);
    EXPECT_EQ(sprite.Vertices[0].Position.z, 10.f);

    f32 t = 0.f;
    SPlugVisualRayHit hit{};
    EXPECT_TRUE(sprite.RayIntersect({2.5f, 0.f, 0.f}, {0.f, 0.f, 1.f}, false, 0.f, &t, nullptr, &hit)); // radius 2
    EXPECT_FLOAT_EQ(t, 10.f);
    EXPECT_FALSE(sprite.RayIntersect({3.5f, 0.f, 0.f}, {0.f, 0.f, 1.f}, false, 0.f, &t, nullptr, &hit));
    EXPECT_EQ(sprite.GetTriangleIndices(nullptr), 0u);
}

TEST(PlugVisualSprite, ParametersTravelInsideTheVisual)
{
    CPlugVisualSprite sprite;
    sprite.Param.TextureHeightInWorld = 4.f;
    sprite.SetAtlasGrid(2, 1);
    CPlugVisualSprite loaded;
    ASSERT_EQ(ReadGeometryStream(loaded, WriteGeometryStream(sprite)), 0u);
    EXPECT_EQ(loaded.Param.TextureHeightInWorld, 4.f);
    EXPECT_EQ(loaded.AtlasRects.Count, 2u);
    EXPECT_EQ(loaded.AtlasRects[1].U0, 0.5f);
    EXPECT_TRUE(loaded.UsesVertexNormal());
    EXPECT_EQ(loaded.GetChunkCount(), 33u);
}

} // namespace
