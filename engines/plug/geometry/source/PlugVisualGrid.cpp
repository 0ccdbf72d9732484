/*
 * Builds a flat grid of vertices row by row and derives its triangles, texture coordinates and
 * neighbour lists from vertex numbers alone, so nothing but the two counts and two ranges has to
 * be stored beside the vertices. SetGrid, called directly or through SetParam, writes the
 * vertices; loading fills the same fields without rebuilding. Because the counts and the vertex
 * array can then disagree, the index, layer and neighbour methods first ask HasGridVertices.
 */
#include "PlugVisualGrid.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"

#include <algorithm>
#include <cmath>

CPlugVisualGrid::CPlugVisualGrid()
{
}

CPlugVisualGrid::~CPlugVisualGrid()
{
}

MW_DEFINE_CLASS(CPlugVisualGrid, PlugClassId_VisualGrid, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugVisualGrid,
    {0x0903B000, MwChunk_ReadWrite});

void CPlugVisualGrid::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x0903B000)
        return Super::ArchiveChunk(archive, chunkId);
    // The vertices come with the 3-D chunks: the values are only stored.
    archive->DoNat32(&NbPointX);
    archive->DoNat32(&NbPointZ);
    archive->DoReal(&RangeX);
    archive->DoReal(&RangeZ);
}

bool CPlugVisualGrid::HasGridVertices() const
{
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and match an empty
    // vertex array. The minimum of 2 also keeps the divisions by NbPointX - 1 and NbPointZ - 1
    // away from zero.
    return NbPointX >= 2 && NbPointZ >= 2 && u64(NbPointX) * NbPointZ == GetVertexCount();
}

u32 CPlugVisualGrid::GetTriangleIndices(u16** direct)
{
    if (direct)
        *direct = nullptr;
    // Two triangles for each cell: 3 x 2 points make 2 cells and 12 indices. No array exists to
    // point *direct at, so the caller gets them from FillTriangleIndices, whose buffer must hold
    // this many.
    return HasGridVertices() ? (NbPointX - 1) * (NbPointZ - 1) * 6 : 0;
}

void CPlugVisualGrid::FillTriangleIndices(u16* out)
{
    if (!HasGridVertices())
        return;
    for (u32 i = 0; i + 1 < NbPointZ; i++)
    {
        // b starts row i and a the row after it. With 3 points in a row, the first cell gives 3,
        // 0, 4 and 0, 1, 4. Rows run toward negative z, so with positive ranges this order makes
        // the face normals point up, like the vertex normals of SetGrid.
        const u32 b = i * NbPointX, a = b + NbPointX;
        for (u32 c = 0; c + 1 < NbPointX; c++)
        {
            const u16 tri[6] = {u16(a + c), u16(b + c), u16(a + c + 1), u16(b + c), u16(b + c + 1), u16(a + c + 1)};
            for (u16 index : tri)
                *out++ = index;
        }
    }
}

void CPlugVisualGrid::InitTexCoordLayer(SPlugVisualTexCoordLayer* layer)
{
    if (layer->Kind != 0 || !HasGridVertices())
        return Super::InitTexCoordLayer(layer);
    layer->AllocLayer(GetVertexCount());
    if (!layer->Data)
        return;
    f32* uv = reinterpret_cast<f32*>(layer->Data);
    for (u32 i = 0; i < NbPointZ; i++)
        for (u32 j = 0; j < NbPointX; j++)
        {
            // u runs from 0 to 1 along a row and v from the first row to the last: three points in
            // a row get u = 0, 0.5 and 1.
            uv[2 * (i * NbPointX + j)] = f32(j) / f32(NbPointX - 1);
            uv[2 * (i * NbPointX + j) + 1] = f32(i) / f32(NbPointZ - 1);
        }
}

void CPlugVisualGrid::SetGrid(u32 nbX, u32 nbZ, f32 rangeX, f32 rangeZ)
{
    // A grid needs a cell: fewer than two points on a side would divide by zero.
    nbX = nbX < 2 ? 2 : nbX;
    nbZ = nbZ < 2 ? 2 : nbZ;
    // Exactly 65536 vertices, such as 256 x 256, still pass, as the highest index is then 65535. A
    // larger grid leaves the visual as it was.
    if (u64(nbX) * nbZ > 0x10000)
        return; // more vertices than 16-bit indices reach
    NbPointX = nbX;
    NbPointZ = nbZ;
    RangeX = rangeX;
    RangeZ = rangeZ;
    SetVertexCount(nbX * nbZ);
    // The vertices are written only if the array really took the new size.
    if (Vertices.Count != nbX * nbZ)
        return;
    GmBox box;
    box.Center = {0.f, 0.f, 0.f};
    box.HalfSize = {rangeX / 2.f, 0.f, rangeZ / 2.f};
    SetBoundingBox(box);
    // There is one step fewer than points: 3 points over a range of 10 step by 5 and lie at -5, 0
    // and 5. z is negated, so row 0 lies at +rangeZ / 2.
    const f32 stepX = rangeX / f32(nbX - 1), stepZ = rangeZ / f32(nbZ - 1);
    for (u32 i = 0; i < nbZ; i++)
        for (u32 j = 0; j < nbX; j++)
            Vertices[i * nbX + j] = {{stepX * f32(j) - rangeX / 2.f, 0.f, -(stepZ * f32(i) - rangeZ / 2.f)},
                                     {0.f, 1.f, 0.f},
                                     {1.f, 1.f, 1.f, 1.f}};
    MarkDirty();
    MarkChanged();
}

// Lists the vertices that share a triangle edge with v. Cells are cut along one diagonal only, so
// of the diagonal neighbours just v - NbPointX - 1 and v + NbPointX + 1 count: in a 3 x 3 grid the
// middle vertex 4 gets 3, 0, 5, 8, 1 and 7, but not 2 or 6.
void CPlugVisualGrid::GetVertexNeighbours(u32 v, CFastBuffer<u16>* out) const
{
    out->Clear();
    if (!HasGridVertices() || v >= GetVertexCount())
        return;
    const u32 column = v % NbPointX, row = v / NbPointX;
    const bool firstColumn = column == 0, lastColumn = column + 1 == NbPointX;
    const bool firstRow = row == 0, lastRow = row + 1 == NbPointZ;
    if (!firstColumn)
    {
        out->Add(u16(v - 1));
        if (!firstRow)
            out->Add(u16(v - NbPointX - 1));
    }
    if (!lastColumn)
    {
        out->Add(u16(v + 1));
        if (!lastRow)
            out->Add(u16(v + NbPointX + 1));
    }
    if (!firstRow)
        out->Add(u16(v - NbPointX));
    if (!lastRow)
        out->Add(u16(v + NbPointX));
}

void CPlugVisualGrid::Courbificateur()
{
    const u32 n = Vertices.Count;
    // The height replaces y instead of adding to it, so repeating the call with the same values
    // changes nothing. With four vertices and both factors 1, the heights are about 0, 1, 0 and
    // -1.
    for (u32 i = 0; i < n; i++)
        Vertices[i].Position.y = std::sin(f32(i) / f32(n) * 6.28f * Courbifiant) * Courbifiant2;
    MarkDirty();
    MarkChanged();
}

// Members: the four grid values are read from their fields and written here,
// so that a change rebuilds the grid.

u32 CPlugVisualGrid::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    // The subtraction is unsigned: an id below the class's range wraps to a large number and, like
    // a missing member, goes to the base class.
    const u32 index = member ? member->MemberId - 0x0903B000u : 0xFFFFFFFFu;
    if (index > 3 || !value)
        return Super::SetParam(path, value);
    path->PopMember();
    u32 nbX = NbPointX, nbZ = NbPointZ;
    f32 rangeX = RangeX, rangeZ = RangeZ;
    if (index < 2)
    {
        const u32 count = std::max(*static_cast<const u32*>(value), 2u);
        (index == 0 ? nbX : nbZ) = count;
    }
    else
    {
        const f32 range = std::max(*static_cast<const f32*>(value), 0.001f);
        (index == 2 ? rangeX : rangeZ) = range;
    }
    // Writing the value already held must not rebuild, since SetGrid would flatten a wave made by
    // Courbificateur. The comparison follows the clamping, so writing 1 to a count of 2 is no
    // change either.
    if (nbX != NbPointX || nbZ != NbPointZ || rangeX != RangeX || rangeZ != RangeZ)
    {
        NbPointX = nbX;
        NbPointZ = nbZ;
        RangeX = rangeX;
        RangeZ = rangeZ;
        SetGrid(nbX, nbZ, rangeX, rangeZ);
    }
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CPlugVisualGrid)
    MW_MEMBER(0, Natural, "NbPointX", NbPointX, MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_ClassSet),
    MW_MEMBER(1, Natural, "NbPointZ", NbPointZ, MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_ClassSet),
    MW_MEMBER(2, Real, "RangeX", RangeX, MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_ClassSet),
    MW_MEMBER(3, Real, "RangeZ", RangeZ, MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_ClassSet),
    MW_MEMBER_ACTION(4, "Courbificateur", Courbificateur),
    MW_MEMBER(5, Real, "Courbifiant", Courbifiant, MwMemberFlags_ReadWrite),
    MW_MEMBER(6, Real, "Courbifiant2", Courbifiant2, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugVisualGrid);
