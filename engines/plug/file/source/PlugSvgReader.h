#pragma once
// The reader of SVG documents for decals: the filled shapes of a drawing
// (paths, rectangles, circles, ellipses, polygons, polylines and lines, in
// groups and nested drawings) as outlines of points in the drawing's units,
// every transform applied, with their fill colour and fill rule.
//
// What a decal cannot show is left out: strokes, gradients and patterns (a
// fill that names one takes its fallback colour, or is left out without
// one), text, images, clipping, masks, filters and referenced content. Curves
// and arcs become runs of straight edges. Unknown elements and attributes are
// skipped, and a value that does not parse is taken as absent.

#include "ClassicTypes.h"
#include "FastBuffer.h"
#include "GmVec.h"

#include <string>

// Larger documents and drawings are refused.
constexpr u32 PlugSvg_MaxDocumentBytes = 16u << 20;
constexpr u32 PlugSvg_MaxPoints = 0x10000u;

// One filled shape: outlines FirstOutline to FirstOutline + OutlineCount - 1.
struct SPlugSvgShape
{
    u32 FirstOutline;
    u32 OutlineCount;
    GmVec4 Color; // red, green, blue, alpha (fill opacity times opacity), each 0 to 1
    u32 EvenOdd;  // the fill rule: 1 even-odd, 0 non-zero
};

struct SPlugSvgDrawing
{
    // The frame the drawing is made for: the root's viewBox, or (0, 0) and
    // its width and height. HasFrame 0 when it gives neither.
    u32 HasFrame = 0;
    GmVec2 FrameMin = {0.0f, 0.0f};
    GmVec2 FrameSize = {0.0f, 0.0f};
    // Outline i runs from point OutlineEnds[i - 1] (0 for the first) to point
    // OutlineEnds[i] - 1; an outline is closed by its fill.
    CFastBuffer<GmVec2> Points;
    CFastBuffer<u32> OutlineEnds;
    CFastBuffer<SPlugSvgShape> Shapes;

    void Clear();
    u32 OutlineBegin(u32 outline) const { return outline ? OutlineEnds[outline - 1] : 0u; }
};

// Reads a whole document. False with *why (when given) for a document that is
// no SVG drawing, or exceeds the limits; out is then empty. A drawing without
// a filled shape reads as true with no shapes.
bool PlugSvg_Read(const u8* data, u32 size, SPlugSvgDrawing& out, std::string* why);
