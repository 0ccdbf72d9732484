// The visual of a decal drawing: triangles that cover exactly the filled
// area (holes, fill rules, transforms), turned towards +z, placed and scaled
// by the drawing's frame, with each shape's colour and the decal's alpha; and
// the drawings that give no visual.
#include "FileSvg.h"
#include "PlugFileSvg.h"
#include "PlugVertexStream.h"
#include "PlugVisualIndexedTriangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

struct STriangle
{
    GmVec3 Corner[3];
    u8 Color[4]; // of the first corner, B G R A
};

// The triangles of the visual of the drawing text, or none.
struct SVisualRead
{
    bool HasVisual = false;
    std::vector<STriangle> Triangles;
    GmBox Box;
};

SVisualRead Convert(const std::string& body, f32 size = 1.0f, f32 alpha = 1.0f,
                    const char* root = "viewBox=\"0 0 10 10\"")
{
    const std::string text = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + root + ">" + body + "</svg>";
    CPlugFileSvg svg;
    std::string why;
    EXPECT_TRUE(PlugSvg_Read(reinterpret_cast<const u8*>(text.data()), u32(text.size()), svg.Drawing, &why)) << why;
    SVisualRead out;
    const CMwNodRef visualRef = FileSvg::SvgToDecalVisual(&svg, size, alpha);
    auto* visual = MwNod_Cast<CPlugVisualIndexedTriangles>(visualRef.Get());
    if (!visual)
    {
        EXPECT_EQ(visualRef.Get(), nullptr);
        return out;
    }
    out.HasVisual = true;
    out.Box = visual->GetBoundingBox();
    CPlugVertexStream* stream = visual->FindStreamWithUsage(PlugVertexUsage_Position);
    EXPECT_NE(stream, nullptr);
    if (!stream)
        return out;
    EXPECT_EQ(stream->GetUsageMask(), PlugVertexMask_Position | PlugVertexMask_Color0);
    SPlugVertexDataView positions, colors;
    EXPECT_TRUE(stream->GetAttributeData(&positions, stream->FindAttribute(PlugVertexUsage_Position),
                                         PlugVertexFormat_Float3, false));
    EXPECT_TRUE(stream->GetAttributeData(&colors, stream->FindAttribute(PlugVertexUsage_Color0),
                                         PlugVertexFormat_ColorD3D, false));
    const CFastBuffer<u16>* indices = visual->GetIndexArray();
    EXPECT_EQ(indices->Count % 3, 0u);
    for (u32 t = 0; t + 3 <= indices->Count; t += 3)
    {
        STriangle triangle;
        for (u32 k = 0; k < 3; k++)
        {
            const u32 v = (*indices)[t + k];
            EXPECT_LT(v, stream->GetVertexCount());
            triangle.Corner[k] = *reinterpret_cast<const GmVec3*>(positions.Data + u64(v) * positions.Stride);
            if (k == 0)
                std::memcpy(triangle.Color, colors.Data + u64(v) * colors.Stride, 4);
        }
        out.Triangles.push_back(triangle);
    }
    return out;
}

// Twice the signed area in the plane: positive when counter-clockwise from +z.
f64 TwiceArea(const STriangle& t)
{
    const GmVec3 &a = t.Corner[0], &b = t.Corner[1], &c = t.Corner[2];
    return (f64(b.x) - a.x) * (f64(c.y) - a.y) - (f64(b.y) - a.y) * (f64(c.x) - a.x);
}

f64 Area(const SVisualRead& r)
{
    f64 sum = 0;
    for (const STriangle& t : r.Triangles)
        sum += TwiceArea(t) / 2;
    return sum;
}

// Whether the point lies in one of the triangles.
bool Covers(const SVisualRead& r, f32 x, f32 y)
{
    for (const STriangle& t : r.Triangles)
    {
        STriangle probe = t;
        bool inside = true;
        for (u32 k = 0; k < 3 && inside; k++)
        {
            probe = t;
            probe.Corner[k] = {x, y, 0};
            inside = TwiceArea(probe) >= 0;
        }
        if (inside)
            return true;
    }
    return false;
}

} // namespace

TEST(FileSvg, ASquareIsTwoTrianglesInTheDecalsPlane)
{
    // The square (2, 2)-(6, 6) of a 10 x 10 frame, in a decal of size 5: half
    // a unit a drawing unit, centred on the frame's middle, y turned up.
    const SVisualRead r = Convert("<rect x=\"2\" y=\"2\" width=\"4\" height=\"4\" fill=\"#ff0000\"/>", 5.0f);
    ASSERT_TRUE(r.HasVisual);
    ASSERT_EQ(r.Triangles.size(), 2u);
    for (const STriangle& t : r.Triangles)
    {
        EXPECT_GT(TwiceArea(t), 0.0) << "turned towards +z";
        for (const GmVec3& c : t.Corner)
        {
            EXPECT_TRUE(c.x == -1.5f || c.x == 0.5f) << c.x;
            EXPECT_TRUE(c.y == -0.5f || c.y == 1.5f) << c.y;
            EXPECT_EQ(c.z, 0.0f);
        }
        EXPECT_EQ(t.Color[0], 0u);
        EXPECT_EQ(t.Color[1], 0u);
        EXPECT_EQ(t.Color[2], 255u);
        EXPECT_EQ(t.Color[3], 255u);
    }
    EXPECT_NEAR(Area(r), 4.0, 1e-9);
    EXPECT_NEAR(r.Box.Center.x, -0.5f, 1e-6f);
    EXPECT_NEAR(r.Box.Center.y, 0.5f, 1e-6f);
    EXPECT_NEAR(r.Box.HalfSize.x, 1.0f, 1e-6f);
}

TEST(FileSvg, AHoleIsLeftOpenByEitherFillRule)
{
    // Even-odd with both outlines the same way round, and non-zero with the
    // inner one reversed: both leave the middle open.
    const char* rings[] = {
        "<path fill-rule=\"evenodd\" d=\"M0 0 H10 V10 H0 Z M3 3 H7 V7 H3 Z\"/>",
        "<path d=\"M0 0 H10 V10 H0 Z M3 3 V7 H7 V3 Z\"/>",
    };
    for (const char* ring : rings)
    {
        const SVisualRead r = Convert(ring, 10.0f);
        ASSERT_TRUE(r.HasVisual) << ring;
        EXPECT_NEAR(Area(r), 100.0 - 16.0, 1e-6) << ring;
        EXPECT_FALSE(Covers(r, 0, 0)) << ring;
        EXPECT_TRUE(Covers(r, -4, 4)) << ring;
        for (const STriangle& t : r.Triangles)
            EXPECT_GT(TwiceArea(t), 0.0) << ring;
    }
    // Non-zero with both the same way round fills the middle too.
    const SVisualRead filled = Convert("<path d=\"M0 0 H10 V10 H0 Z M3 3 H7 V7 H3 Z\"/>", 10.0f);
    EXPECT_NEAR(Area(filled), 100.0, 1e-6);
    EXPECT_TRUE(Covers(filled, 0, 0));
}

TEST(FileSvg, ATransformedGroupLandsWhereItsTransformsPutIt)
{
    // The unit square doubled, then moved to (4, 6): (4, 6)-(6, 8) in the
    // frame, and (-1, -3)-(1, -1) in a decal as large as the frame, y up.
    const SVisualRead r = Convert("<g transform=\"translate(4 6)\"><g transform=\"scale(2)\">"
                                  "<rect width=\"1\" height=\"1\" fill-opacity=\"0.5\"/></g></g>",
                                  10.0f, 0.5f);
    ASSERT_TRUE(r.HasVisual);
    EXPECT_NEAR(Area(r), 4.0, 1e-6);
    EXPECT_TRUE(Covers(r, 0, -2));
    EXPECT_FALSE(Covers(r, 0, 2));
    EXPECT_NEAR(r.Box.Center.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.Box.Center.y, -2.0f, 1e-6f);
    // Alpha: the fill opacity 0.5 times the decal's 0.5.
    for (const STriangle& t : r.Triangles)
        EXPECT_EQ(t.Color[3], 64u);
}

TEST(FileSvg, CrossingEdgesAndShapesOfTheirOwnColours)
{
    // A bow tie crosses itself: the tessellator adds the crossing point.
    const SVisualRead tie = Convert("<path d=\"M0 0 L10 10 L10 0 L0 10 Z\" fill=\"blue\"/>"
                                    "<rect x=\"8\" y=\"8\" width=\"2\" height=\"2\" fill=\"lime\" opacity=\"0\"/>",
                                    10.0f);
    ASSERT_TRUE(tie.HasVisual);
    EXPECT_NEAR(Area(tie), 50.0 + 4.0, 1e-5);
    u32 blue = 0, clear = 0;
    for (const STriangle& t : tie.Triangles)
    {
        blue += t.Color[0] == 255 && t.Color[3] == 255;
        clear += t.Color[1] == 255 && t.Color[3] == 0;
    }
    EXPECT_EQ(blue + clear, tie.Triangles.size());
    EXPECT_EQ(clear, 2u);
}

TEST(FileSvg, DrawingsThatFillNothingGiveNoVisual)
{
    struct SCase
    {
        const char* Body;
        f32 Size;
        const char* Root;
    };
    const SCase cases[] = {
        // A stroke-only path draws nothing on a decal: strokes are not turned
        // into triangles.
        {"<path d=\"M1 1 L9 9 L1 9\" fill=\"none\" stroke=\"black\" stroke-width=\"3\"/>", 1.0f, "viewBox=\"0 0 10 10\""},
        {"", 1.0f, "viewBox=\"0 0 10 10\""},
        // A shape of no area.
        {"<path d=\"M0 0 L5 5 L10 10 Z\"/>", 1.0f, "viewBox=\"0 0 10 10\""},
        // No size, or no frame to scale by.
        {"<rect width=\"1\" height=\"1\"/>", 0.0f, "viewBox=\"0 0 10 10\""},
        {"<rect width=\"1\" height=\"1\"/>", NAN, "viewBox=\"0 0 10 10\""},
        {"<rect width=\"0\" height=\"1\"/><path d=\"M2 2 L2 3 L2 5\"/>", 1.0f, ""},
    };
    for (const SCase& c : cases)
        EXPECT_FALSE(Convert(c.Body, c.Size, 1.0f, c.Root).HasVisual) << c.Body;
    EXPECT_FALSE(FileSvg::SvgToDecalVisual(nullptr, 1.0f, 1.0f).Get());
}

TEST(FileSvg, WithoutAFrameTheBoxOfThePointsScales)
{
    const SVisualRead r = Convert("<rect x=\"10\" y=\"20\" width=\"4\" height=\"2\"/>", 2.0f, 1.0f, "");
    ASSERT_TRUE(r.HasVisual);
    EXPECT_NEAR(r.Box.Center.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.Box.Center.y, 0.0f, 1e-6f);
    EXPECT_NEAR(r.Box.HalfSize.x, 1.0f, 1e-6f);
    EXPECT_NEAR(r.Box.HalfSize.y, 0.5f, 1e-6f);
}
