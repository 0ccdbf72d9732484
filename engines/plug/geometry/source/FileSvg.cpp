/*
 * Cuts the filled outlines of an SVG drawing into coloured triangles and packs them into an
 * indexed visual. SvgToDecalVisual works out where the drawing goes, opens the GLU library and
 * passes every shape through one tessellator. While a shape is cut, the callbacks collect its
 * corners in a STessShape, which GLU hands back to them as user data. The results gather in one
 * STriangles, and MakeVisual copies that into a vertex stream and an index buffer. The functions
 * in Glu can be called only after DynLib_Open has succeeded.
 */
#include "FileSvg.h"

#include "ClassicLog.h"
#include "PlugFileSvg.h"
#include "PlugIndexBuffer.h"
#include "PlugVertexStream.h"
#include "PlugVisualIndexedTriangles.h"

#include <GL/glu.h>

#include "dynlib/DynLib.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// The tessellator opens at the first drawing turned into triangles: most runs
// turn none. Its functions keep their own names here.
struct SGluFunctions
{
    decltype(&::gluNewTess) gluNewTess = nullptr;
    decltype(&::gluDeleteTess) gluDeleteTess = nullptr;
    decltype(&::gluTessCallback) gluTessCallback = nullptr;
    decltype(&::gluTessProperty) gluTessProperty = nullptr;
    decltype(&::gluTessNormal) gluTessNormal = nullptr;
    decltype(&::gluTessBeginPolygon) gluTessBeginPolygon = nullptr;
    decltype(&::gluTessBeginContour) gluTessBeginContour = nullptr;
    decltype(&::gluTessVertex) gluTessVertex = nullptr;
    decltype(&::gluTessEndContour) gluTessEndContour = nullptr;
    decltype(&::gluTessEndPolygon) gluTessEndPolygon = nullptr;
};

SGluFunctions Glu;

const SDynLibFunction GluTable[] = {
    DYNLIB_FUNCTION(Glu, gluNewTess),          DYNLIB_FUNCTION(Glu, gluDeleteTess),
    DYNLIB_FUNCTION(Glu, gluTessCallback),     DYNLIB_FUNCTION(Glu, gluTessProperty),
    DYNLIB_FUNCTION(Glu, gluTessNormal),       DYNLIB_FUNCTION(Glu, gluTessBeginPolygon),
    DYNLIB_FUNCTION(Glu, gluTessBeginContour), DYNLIB_FUNCTION(Glu, gluTessVertex),
    DYNLIB_FUNCTION(Glu, gluTessEndContour),   DYNLIB_FUNCTION(Glu, gluTessEndPolygon),
};

SDynLib GluLibrary{TORVU_GLU_FILE_NAME, GluTable, std::size(GluTable)};

// Marks a vertex that has no place in the output yet. It cannot be mistaken for a real index, as
// those stay below MaxVertices.
constexpr u32 NoOutput = 0xFFFFFFFFu;
// 16-bit indices reach this many vertices.
constexpr u32 MaxVertices = 0x10000u;

// A vertex the tessellator knows: one of the outlines' points, or one it made
// where edges cross. The tessellator keeps pointers to them, so they never move.
struct STessVertex
{
    GLdouble Location[3];
    u32 Output = NoOutput; // its index among the visual's vertices, once a triangle uses it
};

// The state of one shape's tessellation, handed to every callback.
struct STessShape
{
    // A deque leaves existing elements where they are when one is added at the end. OnCombine adds
    // points while GLU still holds pointers to earlier ones, and a growing vector would leave
    // those dangling.
    std::deque<STessVertex> Vertices;
    std::vector<STessVertex*> Corners; // three per triangle
    bool Failed = false;
};

// The primitive type needs no attention: with the edge flag callback set, it is GL_TRIANGLES.
void GLAPIENTRY OnBegin(GLenum, void*)
{
}

// Asking for edge flags makes the tessellator hand out separate triangles
// only (no fans or strips).
void GLAPIENTRY OnEdgeFlag(GLboolean, void*)
{
}

void GLAPIENTRY OnVertex(void* vertex, void* shape)
{
    static_cast<STessShape*>(shape)->Corners.push_back(static_cast<STessVertex*>(vertex));
}

// GLU calls this where edges cross or points coincide, and passes the new vertex on to OnVertex
// later. The blending weights are ignored because a shape has a single colour.
void GLAPIENTRY OnCombine(GLdouble location[3], void*[4], GLfloat[4], void** out, void* shape)
{
    STessShape& s = *static_cast<STessShape*>(shape);
    s.Vertices.push_back({{location[0], location[1], location[2]}});
    *out = &s.Vertices.back();
}

// An error is only noted here, as the callback cannot stop the tessellation; TessellateShape then
// drops the whole shape.
void GLAPIENTRY OnError(GLenum, void* shape)
{
    static_cast<STessShape*>(shape)->Failed = true;
}

// GLU takes every callback as one generic function pointer, so the cast hides mismatches from the
// compiler. The signature must be the one that belongs to the given enum, including the trailing
// user data of the _DATA variants.
template <class Callback>
void SetCallback(GLUtesselator* tess, GLenum which, Callback callback)
{
    Glu.gluTessCallback(tess, which, reinterpret_cast<_GLUfuncptr>(callback));
}

// Where the drawing's points go: p' = (p - Centre) * Scale, y turned up.
struct SPlacement
{
    double CentreX = 0, CentreY = 0, Scale = 0;
};

bool Place(const SPlugSvgDrawing& drawing, f32 size, SPlacement& out)
{
    double minX, minY, width, height;
    if (drawing.HasFrame)
    {
        minX = drawing.FrameMin.x;
        minY = drawing.FrameMin.y;
        width = drawing.FrameSize.x;
        height = drawing.FrameSize.y;
    }
    else
    {
        // The limits start inside out, so a drawing without points ends with a negative width and
        // height and is refused by the test on side.
        double maxX = -1e300, maxY = -1e300;
        minX = minY = 1e300;
        for (const GmVec2& p : drawing.Points)
        {
            minX = std::min(minX, double(p.x));
            minY = std::min(minY, double(p.y));
            maxX = std::max(maxX, double(p.x));
            maxY = std::max(maxY, double(p.y));
        }
        width = maxX - minX;
        height = maxY - minY;
    }
    const double side = std::max(width, height);
    // The comparisons are negated so that a NaN is refused too. A height that is NaN can slip
    // through std::max, but it makes CentreY NaN, which the last line catches.
    if (!(side > 0) || !std::isfinite(side) || !(size > 0) || !std::isfinite(size))
        return false;
    // A frame of 200 by 100 from the origin with size 2 gives the centre (100, 50) and the scale
    // 0.01, which places the corner (200, 0) at (1, 0.5).
    out = {minX + width / 2, minY + height / 2, double(size) / side};
    return std::isfinite(out.CentreX) && std::isfinite(out.CentreY) && std::isfinite(out.Scale) && out.Scale > 0;
}

// The visual's vertices and triangles as they are gathered.
struct STriangles
{
    std::vector<GmVec3> Positions;
    std::vector<GmVec4> Colors;
    std::vector<u16> Indices;
    bool TooMany = false;
};

// Cuts one shape into triangles and adds them with the shape's colour.
void TessellateShape(GLUtesselator* tess, const SPlugSvgDrawing& drawing, const SPlugSvgShape& shape,
                     const SPlacement& at, const GmVec4& color, STriangles& out)
{
    // All points are placed before the polygon is opened, so leaving early for an unusable
    // coordinate does not leave the tessellator in the middle of a polygon.
    STessShape state;
    for (u32 o = shape.FirstOutline; o < shape.FirstOutline + shape.OutlineCount; o++)
        for (u32 i = drawing.OutlineBegin(o); i < drawing.OutlineEnds[o]; i++)
        {
            const GmVec2& p = drawing.Points[i];
            const double x = (p.x - at.CentreX) * at.Scale, y = (at.CentreY - p.y) * at.Scale;
            // A shape whose place cannot be written as a float is left out.
            if (!(std::fabs(x) < 3.4e38 && std::fabs(y) < 3.4e38))
                return;
            state.Vertices.push_back({{x, y, 0.0}});
        }
    Glu.gluTessProperty(tess, GLU_TESS_WINDING_RULE, shape.EvenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    Glu.gluTessBeginPolygon(tess, &state);
    // Walks the stored points in the order the first loop added them, across all outlines. Points
    // made by OnCombine go behind them and do not shift this count.
    u32 next = 0;
    for (u32 o = shape.FirstOutline; o < shape.FirstOutline + shape.OutlineCount; o++)
    {
        Glu.gluTessBeginContour(tess);
        for (u32 i = drawing.OutlineBegin(o); i < drawing.OutlineEnds[o]; i++, next++)
            Glu.gluTessVertex(tess, state.Vertices[next].Location, &state.Vertices[next]);
        Glu.gluTessEndContour(tess);
    }
    Glu.gluTessEndPolygon(tess);
    if (state.Failed)
        return;
    // Rounds down to whole triangles; 7 corners would give 6.
    const size_t used = state.Corners.size() / 3 * 3;
    for (size_t k = 0; k < used; k++)
    {
        STessVertex* v = state.Corners[k];
        // A vertex enters the output the first time a triangle uses it and is shared afterwards.
        // Outline points that no triangle needs are left out.
        if (v->Output == NoOutput)
        {
            // Checked before adding, so the highest index is 65535 and the narrowing to u16 below
            // loses nothing. The vertices already added stay behind, but the caller discards
            // everything once TooMany is set.
            if (out.Positions.size() >= MaxVertices)
            {
                out.TooMany = true;
                return;
            }
            v->Output = u32(out.Positions.size());
            out.Positions.push_back({f32(v->Location[0]), f32(v->Location[1]), 0.0f});
            out.Colors.push_back(color);
        }
    }
    for (size_t k = 0; k < used; k++)
        out.Indices.push_back(u16(state.Corners[k]->Output));
}

CMwNodRef MakeVisual(const STriangles& triangles)
{
    const u32 count = u32(triangles.Positions.size());
    CMwNodRef visualRef(new CPlugVisualIndexedTriangles());
    auto* visual = static_cast<CPlugVisualIndexedTriangles*>(visualRef.Get());
    CMwNodRef streamRef(new CPlugVertexStream());
    auto* stream = static_cast<CPlugVertexStream*>(streamRef.Get());
    const u32 mask = PlugVertexMask_Position | PlugVertexMask_Color0;
    stream->SetFormat(&mask, count, nullptr);
    SPlugVertexDataView position, color;
    const SPlugVertexAttribute* positions = stream->FindAttribute(PlugVertexUsage_Position);
    const SPlugVertexAttribute* colors = stream->FindAttribute(PlugVertexUsage_Color0);
    // Nothing is written until the stream has the expected vertex count, both attributes give
    // access to their data and the index buffer exists. On failure the local references let go of
    // the new objects.
    if (!positions || !colors || stream->GetVertexCount() != count
        || !stream->GetAttributeData(&position, positions, PlugVertexFormat_Float3, false)
        || !stream->GetAttributeData(&color, colors, PlugVertexFormat_ColorD3D, false) || !visual->EnsureIndexBuffer())
        return CMwNodRef();
    // Each attribute is stepped by its own stride. The product is taken in 64 bits so that a large
    // offset cannot wrap.
    for (u32 i = 0; i < count; i++)
    {
        *reinterpret_cast<GmVec3*>(position.Data + u64(i) * position.Stride) = triangles.Positions[i];
        VertexColor_ToColorD3D(color.Data + u64(i) * color.Stride, &triangles.Colors[i].x);
    }
    CFastBuffer<u16>* indices = visual->GetIndexArray();
    indices->Clear();
    for (u16 index : triangles.Indices)
        indices->Add(index);
    visual->AddVertexStream(stream, 0);
    visual->UpdateBBox();
    return visualRef;
}

} // namespace

namespace FileSvg
{

CMwNodRef SvgToDecalVisual(const CPlugFileSvg* svg, f32 size, f32 alpha)
{
    if (!svg || svg->Drawing.Shapes.Count == 0)
        return CMwNodRef();
    const SPlugSvgDrawing& drawing = svg->Drawing;
    SPlacement at;
    if (!Place(drawing, size, at))
        return CMwNodRef();
    std::string why;
    // The library is opened only once the drawing is known to have shapes and a usable placement.
    if (!DynLib_Open(GluLibrary, &why))
    {
        ClassicLog_LogLinef("[Plug] FileSvg: no tessellator for the decal drawing (%s)", why.c_str());
        return CMwNodRef();
    }
    GLUtesselator* tess = Glu.gluNewTess();
    if (!tess)
        return CMwNodRef();
    SetCallback(tess, GLU_TESS_BEGIN_DATA, &OnBegin);
    SetCallback(tess, GLU_TESS_EDGE_FLAG_DATA, &OnEdgeFlag);
    SetCallback(tess, GLU_TESS_VERTEX_DATA, &OnVertex);
    SetCallback(tess, GLU_TESS_COMBINE_DATA, &OnCombine);
    SetCallback(tess, GLU_TESS_ERROR_DATA, &OnError);
    // With a fixed normal GLU does not derive one from the points, so the triangles of every shape
    // face +z whichever way its outlines turn.
    Glu.gluTessNormal(tess, 0.0, 0.0, 1.0);
    // An alpha that is not finite counts as 1. For the others, a shape alpha of 0.5 with a given
    // alpha of 0.4 results in 0.2.
    const f32 alphaScale = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
    STriangles triangles;
    for (const SPlugSvgShape& shape : drawing.Shapes)
    {
        GmVec4 color = shape.Color;
        color.w = std::clamp(color.w * alphaScale, 0.0f, 1.0f);
        TessellateShape(tess, drawing, shape, at, color, triangles);
        if (triangles.TooMany)
            break;
    }
    // Deleted ahead of the checks below, so that none of their returns leaks the tessellator.
    Glu.gluDeleteTess(tess);
    if (triangles.TooMany)
    {
        ClassicLog_LogLinef("[Plug] FileSvg: the decal drawing needs more than %u vertices", MaxVertices);
        return CMwNodRef();
    }
    // Reached when every shape was dropped or enclosed no area.
    if (triangles.Indices.empty())
        return CMwNodRef();
    return MakeVisual(triangles);
}

} // namespace FileSvg
