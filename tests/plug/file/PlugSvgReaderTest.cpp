// The reader of decal drawings on small documents written by hand: the
// outlines and colours of filled shapes, groups and their transforms,
// inherited styles, what is left out (strokes, gradients without fallback,
// unknown content), the frame, and the documents refused.
#include "PlugSvgReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

namespace
{

const std::string Head = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">";

struct SRead
{
    bool Ok = false;
    std::string Why;
    SPlugSvgDrawing Drawing;
};

SRead Read(const std::string& text)
{
    SRead r;
    r.Ok = PlugSvg_Read(reinterpret_cast<const u8*>(text.data()), u32(text.size()), r.Drawing, &r.Why);
    return r;
}

// The points of outline o, as "x,y" words.
std::string Outline(const SPlugSvgDrawing& d, u32 o)
{
    std::string out;
    for (u32 i = d.OutlineBegin(o); i < d.OutlineEnds[o]; i++)
    {
        char word[64];
        std::snprintf(word, sizeof(word), "%s%g,%g", out.empty() ? "" : " ", d.Points[i].x, d.Points[i].y);
        out += word;
    }
    return out;
}

void ExpectColor(const GmVec4& c, f32 r, f32 g, f32 b, f32 a)
{
    EXPECT_NEAR(c.x, r, 1e-6f);
    EXPECT_NEAR(c.y, g, 1e-6f);
    EXPECT_NEAR(c.z, b, 1e-6f);
    EXPECT_NEAR(c.w, a, 1e-6f);
}

} // namespace

TEST(PlugSvgReader, ASquareIsOneOutlineOfFourCornersFilledBlackByDefault)
{
    const SRead r = Read(Head + "<rect x=\"1\" y=\"2\" width=\"4\" height=\"4\"/></svg>");
    ASSERT_TRUE(r.Ok) << r.Why;
    ASSERT_EQ(r.Drawing.Shapes.Count, 1u);
    const SPlugSvgShape& s = r.Drawing.Shapes[0];
    ASSERT_EQ(s.OutlineCount, 1u);
    EXPECT_EQ(Outline(r.Drawing, s.FirstOutline), "1,2 5,2 5,6 1,6");
    ExpectColor(s.Color, 0, 0, 0, 1);
    EXPECT_EQ(s.EvenOdd, 0u);
    EXPECT_EQ(r.Drawing.HasFrame, 1u);
    EXPECT_EQ(r.Drawing.FrameSize.x, 10.0f);
}

TEST(PlugSvgReader, AShapeWithAHoleKeepsBothOutlinesAndItsFillRule)
{
    const SRead r = Read(Head +
                         "<path fill=\"#ff8000\" fill-rule=\"evenodd\" d=\"M0 0 H8 V8 H0 Z M2 2 H6 V6 H2 Z\"/>"
                         "<path d=\"M0 0 L1 0 L1 1 Z\" style=\"fill: rgb(0, 0, 255); fill-rule: nonzero\"/></svg>");
    ASSERT_TRUE(r.Ok) << r.Why;
    ASSERT_EQ(r.Drawing.Shapes.Count, 2u);
    const SPlugSvgShape& ring = r.Drawing.Shapes[0];
    ASSERT_EQ(ring.OutlineCount, 2u);
    EXPECT_EQ(Outline(r.Drawing, ring.FirstOutline), "0,0 8,0 8,8 0,8");
    EXPECT_EQ(Outline(r.Drawing, ring.FirstOutline + 1), "2,2 6,2 6,6 2,6");
    EXPECT_EQ(ring.EvenOdd, 1u);
    ExpectColor(ring.Color, 1, 128 / 255.0f, 0, 1);
    EXPECT_EQ(r.Drawing.Shapes[1].EvenOdd, 0u);
    ExpectColor(r.Drawing.Shapes[1].Color, 0, 0, 1, 1);
}

TEST(PlugSvgReader, GroupsPassOnTheirTransformsAndStyles)
{
    // The group moves by (1, 2) and doubles; the path inside turns a quarter
    // (x to y) before that, whichever attribute comes first.
    const SRead r = Read(Head +
                         "<g transform=\"translate(1,2) scale(2)\" fill=\"red\" fill-opacity=\"0.5\" opacity=\"0.5\">"
                         "<path d=\"M1 0 L2 0 L2 1\" transform=\"rotate(90)\"/>"
                         "<g opacity=\"0.5\" color=\"lime\"><rect width=\"1\" height=\"1\" fill=\"currentColor\"/></g>"
                         "</g></svg>");
    ASSERT_TRUE(r.Ok) << r.Why;
    ASSERT_EQ(r.Drawing.Shapes.Count, 2u);
    // (1, 0) turns to (0, 1), then goes to (1, 4); (2, 0) to (1, 6); (2, 1) to (-1, 6).
    EXPECT_EQ(Outline(r.Drawing, r.Drawing.Shapes[0].FirstOutline), "1,4 1,6 -1,6");
    ExpectColor(r.Drawing.Shapes[0].Color, 1, 0, 0, 0.25f);
    EXPECT_EQ(Outline(r.Drawing, r.Drawing.Shapes[1].FirstOutline), "1,2 3,2 3,4 1,4");
    ExpectColor(r.Drawing.Shapes[1].Color, 0, 1, 0, 0.125f);
}

TEST(PlugSvgReader, CurvesAndArcsBecomeRunsOfEdges)
{
    const SRead r = Read(Head + "<circle cx=\"5\" cy=\"5\" r=\"2\"/><path d=\"M0 0 Q 4 4 8 0 Z\"/></svg>");
    ASSERT_TRUE(r.Ok) << r.Why;
    ASSERT_EQ(r.Drawing.Shapes.Count, 2u);
    const SPlugSvgDrawing& d = r.Drawing;
    const u32 circle = d.Shapes[0].FirstOutline;
    EXPECT_GE(d.OutlineEnds[circle] - d.OutlineBegin(circle), 16u);
    for (u32 i = d.OutlineBegin(circle); i < d.OutlineEnds[circle]; i++)
        EXPECT_NEAR(std::hypot(d.Points[i].x - 5, d.Points[i].y - 5), 2.0f, 0.01f);
    const u32 bulge = d.Shapes[1].FirstOutline;
    f32 lowest = 0;
    for (u32 i = d.OutlineBegin(bulge); i < d.OutlineEnds[bulge]; i++)
        lowest = std::max(lowest, d.Points[i].y);
    EXPECT_NEAR(lowest, 2.0f, 1e-5f); // the curve's middle, half way to its control point
}

TEST(PlugSvgReader, WhatADecalCannotShowIsLeftOut)
{
    struct SCase
    {
        const char* Body;
        u32 Shapes;
    };
    const SCase cases[] = {
        // A stroke-only path fills nothing: strokes are not drawn.
        {"<path d=\"M0 0 L5 5 L0 5\" fill=\"none\" stroke=\"blue\" stroke-width=\"2\"/>", 0},
        // A line and a two-point path enclose nothing.
        {"<line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/><path d=\"M0 0 L5 5\"/>", 0},
        // A gradient fill without fallback is left out; with one it takes it.
        {"<rect width=\"1\" height=\"1\" fill=\"url(#g)\"/>", 0},
        {"<rect width=\"1\" height=\"1\" fill=\"url(#g) #00f\"/>", 1},
        // Text, images, definitions and unknown elements and attributes are skipped.
        {"<text>A</text><defs><rect width=\"1\" height=\"1\"/></defs><bogus/>"
         "<rect width=\"1\" height=\"1\" data-x=\"1\" bogus=\"2\"/>",
         1},
        // A value that does not parse counts as absent: the path up to it stays.
        {"<path d=\"M0 0 L4 0 L4 4 L oops\"/>", 1},
        {"<rect width=\"-1\" height=\"1\"/><rect height=\"1\"/>", 0},
        // A shape whose points leave the range of floats is left out whole.
        {"<path d=\"M0 0 L1e39 0 L0 1 Z\"/><rect width=\"1\" height=\"1\"/>", 1},
        // Elements of another namespace are not the drawing's.
        {"<x:rect xmlns:x=\"urn:other\" width=\"1\" height=\"1\"/>", 0},
    };
    for (const SCase& c : cases)
    {
        const SRead r = Read(Head + c.Body + "</svg>");
        EXPECT_TRUE(r.Ok) << c.Body << ": " << r.Why;
        EXPECT_EQ(r.Drawing.Shapes.Count, c.Shapes) << c.Body;
    }
    const SRead blue = Read(Head + "<rect width=\"1\" height=\"1\" fill=\"url(#g) #00f\"/></svg>");
    ASSERT_EQ(blue.Drawing.Shapes.Count, 1u);
    ExpectColor(blue.Drawing.Shapes[0].Color, 0, 0, 1, 1);
}

TEST(PlugSvgReader, TheFrameIsTheRootsViewBoxElseItsSize)
{
    struct SCase
    {
        const char* Root;
        u32 HasFrame;
        f32 MinX, MinY, Width, Height;
    };
    const SCase cases[] = {
        {"viewBox=\"-1 2 30 40\" width=\"5\" height=\"6\"", 1, -1, 2, 30, 40},
        {"width=\"5\" height=\"6\"", 1, 0, 0, 5, 6},
        {"viewBox=\"0 0 0 10\" width=\"5\" height=\"6\"", 1, 0, 0, 5, 6},
        {"width=\"5\"", 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0},
    };
    for (const SCase& c : cases)
    {
        const SRead r = Read(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + c.Root +
                             "><svg viewBox=\"0 0 1 1\"/><rect width=\"1\" height=\"1\"/></svg>");
        ASSERT_TRUE(r.Ok) << c.Root << ": " << r.Why;
        EXPECT_EQ(r.Drawing.HasFrame, c.HasFrame) << c.Root;
        EXPECT_EQ(r.Drawing.FrameMin.x, c.MinX) << c.Root;
        EXPECT_EQ(r.Drawing.FrameMin.y, c.MinY) << c.Root;
        EXPECT_EQ(r.Drawing.FrameSize.x, c.Width) << c.Root;
        EXPECT_EQ(r.Drawing.FrameSize.y, c.Height) << c.Root;
    }
}

TEST(PlugSvgReader, DocumentsThatAreNoDrawingAreRefusedWithAReason)
{
    // A circle is four arcs of eight edges each: 2100 of them pass the limit.
    std::string many = Head;
    for (int i = 0; i < 2100; i++)
        many += "<circle r=\"1\"/>";
    many += "</svg>";
    struct SCase
    {
        std::string Text;
        const char* Why;
    };
    const SCase cases[] = {
        {"", "empty document"},
        {"not xml at all", "not a well-formed XML document"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"><rect", "not a well-formed XML document"},
        {"<html xmlns=\"http://www.w3.org/2000/svg\"/>", "no SVG drawing"},
        {"<svg><rect width=\"1\" height=\"1\"/></svg>", "no SVG drawing"},
        {many, "drawing too large (more than 65536 points)"},
    };
    for (const SCase& c : cases)
    {
        const SRead r = Read(c.Text);
        EXPECT_FALSE(r.Ok) << c.Text.substr(0, 60);
        EXPECT_EQ(r.Why.substr(0, std::strlen(c.Why)), c.Why) << r.Why;
        EXPECT_EQ(r.Drawing.Shapes.Count + r.Drawing.Points.Count, 0u);
    }
}

TEST(PlugSvgReader, EntitiesThatGrowTenfoldAtEachLevelDoNotBlowUp)
{
    // Nine levels would make ten thousand million characters of the colour.
    std::string text = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">";
    for (char level = 'b'; level <= 'j'; level++)
    {
        text += std::string("<!ENTITY ") + level + " \"";
        for (int k = 0; k < 10; k++)
            text += std::string("&") + char(level - 1) + ";";
        text += "\">";
    }
    text += "]>" + Head + "<rect width=\"1\" height=\"1\" fill=\"&j;\"/></svg>";
    const SRead r = Read(text);
    EXPECT_LE(r.Drawing.Shapes.Count, 1u) << r.Why;
}
