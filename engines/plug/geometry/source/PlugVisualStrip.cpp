/*
 * Draws a ribbon from two equally long runs of the vertex array. SetRows chooses the runs,
 * CopyVerticesTo lays them end to end, and FillTriangleIndices numbers corners in that packed 2n
 * layout, not by place in Vertices, so the two outputs belong together. The methods that read
 * vertices check RowsInArray first.
 */
#include "PlugVisualStrip.h"

#include "MwMemberTable.h"

#include <algorithm>

CPlugVisualStrip::CPlugVisualStrip()
{
}

CPlugVisualStrip::~CPlugVisualStrip()
{
}

MW_DEFINE_CLASS(CPlugVisualStrip, 0x09016000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugVisualStrip);

bool CPlugVisualStrip::SetRows(u32 rowLength, u32 firstRow0, u32 firstRow1)
{
    const u32 old[3] = {RowLength, FirstRow0, FirstRow1};
    RowLength = rowLength;
    FirstRow0 = firstRow0;
    FirstRow1 = firstRow1;
    if (RowsInArray())
        return true;
    RowLength = old[0];
    FirstRow0 = old[1];
    FirstRow1 = old[2];
    return false;
}

u32 CPlugVisualStrip::GetTriangleIndices(u16** direct)
{
    if (direct)
        *direct = nullptr;
    // Each of the n - 1 quads takes 6 indices; the test keeps RowLength - 1 from wrapping when no
    // rows are set.
    return RowLength ? 6 * (RowLength - 1) : 0;
}

void CPlugVisualStrip::FillTriangleIndices(u16* out)
{
    const u32 n = RowLength;
    for (u32 i = 0; i + 1 < n; i++)
    {
        // For n = 3, i = 0 gives (0, 3, 1) and (1, 3, 4), which share the diagonal 1-3.
        const u16 tri[6] = {u16(i), u16(i + n), u16(i + 1), u16(i + 1), u16(i + n), u16(i + n + 1)};
        for (u16 index : tri)
            *out++ = index;
    }
}

bool CPlugVisualStrip::RowsInArray() const
{
    // Adds in 64 bits: a 32-bit sum could wrap to a small number and pass.
    return u64(FirstRow0) + RowLength <= Vertices.Count && u64(FirstRow1) + RowLength <= Vertices.Count;
}

void CPlugVisualStrip::CopyVerticesTo(SPlugVertex3D* out) const
{
    if (!RowsInArray())
        return;
    for (u32 i = 0; i < RowLength; i++)
    {
        out[i] = Vertices[FirstRow0 + i];
        out[RowLength + i] = Vertices[FirstRow1 + i];
    }
}

void CPlugVisualStrip::ComputeBBox(GmBox* out, u32, u32)
{
    if (RowLength == 0 || !RowsInArray())
        return;
    GmVec3 min = Vertices[FirstRow0].Position, max = min;
    auto cover = [&](u32 first) {
        for (u32 i = first; i < first + RowLength; i++)
        {
            const GmVec3& p = Vertices[i].Position;
            min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
            max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
        }
    };
    cover(FirstRow0);
    cover(FirstRow1);
    out->Center = (max + min) * 0.5f;
    out->HalfSize = (max - min) * 0.5f;
}

MW_DEFINE_NO_MEMBERS(CPlugVisualStrip);
