#pragma once
// The visual of an SVG decal: the filled shapes of a drawing (CPlugFileSvg)
// cut into triangles by the GLU tessellator, each shape's fill rule kept.
//
// The drawing lies in the plane z = 0, centred on the origin, its top along
// +y (SVG counts y downwards), scaled so that the larger side of its frame
// (its viewBox, else its width and height, else the box of its points)
// measures size. Each vertex carries its shape's colour, the alpha times the
// given alpha. Triangles turn counter-clockwise seen from +z.

#include "MwNodRef.h"

class CPlugFileSvg;

namespace FileSvg
{

// A CPlugVisualIndexedTriangles with a position and colour vertex stream, or
// none (an empty reference) when the drawing fills nothing, its frame or size
// is empty or not finite, the triangles need more vertices than 16-bit
// indices reach, or the tessellator cannot be had (logged).
CMwNodRef SvgToDecalVisual(const CPlugFileSvg* svg, f32 size, f32 alpha);

} // namespace FileSvg
