// Fuzz target of the decal drawings: the document is read, and a drawing that
// reads is turned into its decal visual. Nothing may crash; a read drawing
// holds finite points within the limit, in outlines of at least three points
// that its shapes cover in order, with colours between 0 and 1; a visual
// holds whole triangles over its own vertices.
#include "FileSvg.h"
#include "FuzzSupport.h"
#include "PlugFileSvg.h"
#include "PlugVertexStream.h"
#include "PlugVisualIndexedTriangles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

void CheckDrawing(const SPlugSvgDrawing& d)
{
    FuzzCheck(d.Points.Count <= PlugSvg_MaxPoints);
    for (const GmVec2& p : d.Points)
        FuzzCheck(std::isfinite(p.x) && std::isfinite(p.y));
    u32 begin = 0;
    for (u32 end : d.OutlineEnds)
    {
        FuzzCheck(end >= begin + 3 && end <= d.Points.Count);
        begin = end;
    }
    u32 nextOutline = 0;
    for (const SPlugSvgShape& s : d.Shapes)
    {
        FuzzCheck(s.FirstOutline == nextOutline && s.OutlineCount >= 1);
        nextOutline += s.OutlineCount;
        for (f32 c : {s.Color.x, s.Color.y, s.Color.z, s.Color.w})
            FuzzCheck(c >= 0.0f && c <= 1.0f);
        FuzzCheck(s.EvenOdd <= 1);
    }
    FuzzCheck(nextOutline == d.OutlineEnds.Count);
    if (d.HasFrame)
        FuzzCheck(d.FrameSize.x > 0 && d.FrameSize.y > 0);
}

void CheckVisual(CMwNod* nod)
{
    auto* visual = MwNod_Cast<CPlugVisualIndexedTriangles>(nod);
    FuzzCheck(visual != nullptr);
    const CPlugVertexStream* stream = visual->FindStreamWithUsage(PlugVertexUsage_Position);
    FuzzCheck(stream != nullptr);
    const CFastBuffer<u16>* indices = visual->GetIndexArray();
    FuzzCheck(indices && indices->Count > 0 && indices->Count % 3 == 0);
    for (u16 index : *indices)
        FuzzCheck(index < stream->GetVertexCount());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0x10000)
        return 0;
    CPlugFileSvg svg;
    std::string why;
    if (!PlugSvg_Read(data, u32(size), svg.Drawing, &why))
    {
        FuzzCheck(!why.empty() && svg.Drawing.Shapes.Count == 0 && svg.Drawing.Points.Count == 0);
        return 0;
    }
    CheckDrawing(svg.Drawing);
    const CMwNodRef visual = FileSvg::SvgToDecalVisual(&svg, 1.0f, 1.0f);
    if (visual.Get())
        CheckVisual(visual.Get());
    return 0;
}
