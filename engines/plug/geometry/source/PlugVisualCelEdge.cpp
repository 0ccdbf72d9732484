/*
 * Describes a visual made of edges and points to the rest of the engine: it reports no triangles,
 * and its box is taken from the whole point array whatever vertex range is asked for.
 */
#include "PlugVisualCelEdge.h"

#include "MwMemberTable.h"

#include <algorithm>

CPlugVisualCelEdge::CPlugVisualCelEdge()
{
}

CPlugVisualCelEdge::~CPlugVisualCelEdge()
{
}

MW_DEFINE_CLASS(CPlugVisualCelEdge, 0x090B1000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugVisualCelEdge);

u32 CPlugVisualCelEdge::GetTriangleIndices(u16** direct)
{
    if (direct)
        *direct = nullptr;
    return 0;
}

void CPlugVisualCelEdge::ComputeBBox(GmBox* out, u32, u32)
{
    // With no points *out keeps what the caller put there.
    if (Points.Count == 0)
        return;
    GmVec3 min = Points[0], max = min;
    for (const GmVec3& p : Points)
    {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    out->Center = (max + min) * 0.5f;
    out->HalfSize = (max - min) * 0.5f;
}

MW_DEFINE_NO_MEMBERS(CPlugVisualCelEdge);
