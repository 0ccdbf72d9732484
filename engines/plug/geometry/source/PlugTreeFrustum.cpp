/*
 * Keeps a grid of vertices stretched over the part of a plane that the camera sees. RebuildGrid
 * makes the visuals from the four counts, for the two older chunks, a reset or a count set through
 * SetParam. UpdateForView then moves the vertices of the node's own grid for one view: it casts a
 * ray through each view corner, makes a quadrilateral of the points on the plane and spreads rows
 * and columns over it, leaving the counts alone.
 */
#include "PlugTreeFrustum.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "GmIso4.h"
#include "PlugMaterial.h"
#include "PlugVisualGrid.h"

#include <algorithm>
#include <cmath>

CPlugTreeFrustum::CPlugTreeFrustum()
{
    // The box test is on in a tree's initial flags. It is cleared here because UpdateForView moves
    // the vertices without refreshing the box, so the box says nothing about the current layout.
    Flags = (Flags & ~PlugTreeFlag_TestBBoxVisibility) | PlugTreeFlag_UseRenderBefore;
}

CPlugTreeFrustum::~CPlugTreeFrustum()
{
}

MW_DEFINE_CLASS(CPlugTreeFrustum, PlugClassId_TreeFrustum, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugTreeFrustum,
    {0x0906B000, MwChunk_ReadOnly}, {0x0906B001, MwChunk_ReadOnly}, {0x0906B002, MwChunk_ReadWrite});

void CPlugTreeFrustum::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0906B000:
        {
            archive->DoReal(&FarZ);
            CMwNod* dropped = nullptr;
            // This chunk's nod has no field to go to, so the reference taken by reading it is
            // given back at once.
            archive->DoNodRef(dropped);
            if (dropped)
                dropped->Release();
            RebuildGrid(1, 1, 20, 20);
            break;
        }
        case 0x0906B001:
            archive->DoReal(&FarZ);
            archive->DoNat32(&NbPointX);
            archive->DoNat32(&NbPointZ);
            // RebuildGrid sets all four count fields, so the two counts just read only move the
            // archive forward and 20 by 20 replaces them.
            RebuildGrid(1, 1, 20, 20);
            break;
        case 0x0906B002:
            archive->DoReal(&FarZ);
            archive->DoNat32(&NbVisualX);
            archive->DoNat32(&NbVisualZ);
            archive->DoNat32(&NbPointX);
            archive->DoNat32(&NbPointZ);
            if (!archive->IsWriting)
            {
                // A grid of more visuals than nodes can hold is no grid.
                NbVisualX = std::clamp(NbVisualX, 1u, 64u);
                NbVisualZ = std::clamp(NbVisualZ, 1u, 64u);
            }
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugTreeFrustum::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    if (Prepared)
        return;
    Prepared = true;
    // Set again because a load can replace the flags the constructor chose.
    Flags = (Flags | PlugTreeFlag_UseRenderBefore) & ~PlugTreeFlag_TestBBoxVisibility;
    for (CPlugTree* child : Childs)
        if (child->Visual && child->Visual->GetTexCoordLayerCount() == 0)
            child->Visual->AddTexCoordLayerScaled(1.f, 1.f, 0.f, 0.f);
}

void CPlugTreeFrustum::RebuildGrid(u32 visualsX, u32 visualsZ, u32 pointsX, u32 pointsZ)
{
    // The drawing set-up of the grid being replaced.
    CPlugTree* from = Childs.Count ? Childs[0] : this;
    const bool vertexColor = from->Visual && from->Visual->UsesVertexColor();
    // These references keep the material and shader alive while the nodes or the visual that held
    // them are let go below.
    CMwNodRef material(from->Material);
    CMwNodRef shader(from->Shader);
    if (Childs.Count)
        DeleteAllChilds();
    else
        SetVisual(nullptr, nullptr, nullptr, false);

    visualsX = std::clamp(visualsX, 1u, 64u);
    visualsZ = std::clamp(visualsZ, 1u, 64u);
    // Division rounds down, and the totals are then recomputed from whole cells: 50 points over 3
    // visuals give 16 cells each, and NbPointX becomes 48.
    const u32 cellsX = std::max(pointsX / visualsX, 1u), cellsZ = std::max(pointsZ / visualsZ, 1u);
    NbVisualX = visualsX;
    NbVisualZ = visualsZ;
    NbPointX = visualsX * cellsX;
    NbPointZ = visualsZ * cellsZ;
    auto makeGrid = [&]() {
        CPlugVisualGrid* grid = new CPlugVisualGrid();
        // cells + 1 points each way
        grid->SetGrid(std::min(cellsX + 1, 256u), std::min(cellsZ + 1, 256u), 100.f, 100.f);
        grid->AddTexCoordLayerScaled(1.f, 1.f, 0.f, 0.f);
        grid->SetUseVertexColor(vertexColor);
        return grid;
    };
    CPlugMaterial* keptMaterial = static_cast<CPlugMaterial*>(material.Nod);
    // A single grid sits on the node itself, which is where UpdateForView looks for it; several
    // grids become one child each.
    if (visualsX * visualsZ == 1)
    {
        CPlugVisualGrid* grid = makeGrid();
        grid->SetOptimizeInVision(true);
        SetVisual(grid, shader.Nod, keptMaterial, false);
    }
    else
        for (u32 i = 0; i < visualsX * visualsZ; i++)
        {
            CPlugTree* child = new CPlugTree();
            child->SetVisual(makeGrid(), shader.Nod, keptMaterial, false);
            AddChild(child);
        }
    UpdateBBox(true);
}

void CPlugTreeFrustum::UpdateForView(const GmProjection& view, const GmIso4& camera, u32* visible)
{
    if (!Update)
        return;
    if (ReplaceUpdate)
        return ReplaceUpdate(HookContext, this);
    GmProjection wide = view;
    wide.Scale(1.02f, 1.2f);
    // Corners (left, bottom), (left, top), (right, top), (right, bottom).
    const f32 xs[4] = {wide.MinX, wide.MinX, wide.MaxX, wide.MaxX};
    const f32 ys[4] = {wide.MinY, wide.MaxY, wide.MaxY, wide.MinY};
    const GmVec3 normal = {Plane[0], Plane[1], Plane[2]};
    GmVec3 origins[4], directions[4], points[4];
    bool hits[4] = {};
    bool parallel[4] = {};
    u32 hitCount = 0;
    for (u32 k = 0; k < 4; k++)
    {
        // In perspective the rays leave the camera position in different directions. In an
        // orthographic view they share one direction and start from different points.
        GmVec3 local = wide.IsOrtho ? GmVec3{0.f, 0.f, 1.f} : GmVec3{xs[k], ys[k], 1.f} * wide.Near;
        origins[k] = wide.IsOrtho ? camera.rot.Transform({xs[k], ys[k], 0.f}) + camera.trans : camera.trans;
        GmVec3 d = camera.rot.Transform(local);
        const f32 lengthSq = d.LengthSq();
        // A length near zero or beyond the largest float cannot be normalised, so such a direction
        // is left as it is.
        if (lengthSq > 1e-10f && lengthSq < 3.4028235e38f)
            d = d * (1.f / std::sqrt(lengthSq));
        directions[k] = d;
        const f32 facing = GmVec3_Dot(normal, d);
        parallel[k] = std::fabs(facing) <= 0.00001f;
        if (parallel[k])
            continue;
        // Solves normal . (origin + d * t) + Plane[3] = 0. With the default plane, a camera at
        // height 10 and d.y = -0.5, t is -10 / -0.5 = 20. A negative t still stores its point,
        // which the two-corner case needs.
        const f32 t = -(GmVec3_Dot(normal, origins[k]) + Plane[3]) / facing;
        points[k] = origins[k] + d * t;
        hits[k] = t > 0.f;
        hitCount += hits[k];
    }
    // The only place that writes *visible: on every other path the caller's value stands.
    if (hitCount == 0)
    {
        *visible = 0;
        return;
    }
    if (hitCount == 1 || hitCount == 3)
        return; // the last layout stays
    // Two corners look past the horizon. Each is replaced by a point FarZ along the plane from a
    // neighbour that hit; hits is not updated, so a replaced corner never serves as a neighbour.
    if (hitCount == 2)
        for (u32 k = 0; k < 4; k++)
        {
            if (hits[k])
                continue;
            const u32 previous = (k + 3) % 4, next = (k + 1) % 4;
            const u32 neighbour = hits[previous] ? previous : next;
            // A missed corner that is not parallel met the plane behind its origin, so the vector
            // from there to the neighbour runs on along the view edge, away from the camera.
            GmVec3 away = parallel[k] ? directions[k] : points[neighbour] - points[k];
            const f32 lengthSq = away.LengthSq();
            if (lengthSq > 1e-10f)
                away = away * (1.f / std::sqrt(lengthSq));
            points[k] = points[neighbour] + away * FarZ;
        }
    if (!Visual || !Visual->IsA(PlugClassId_VisualGrid))
        return;
    if (BeforeLayout)
        BeforeLayout(HookContext, this);
    CPlugVisualGrid* grid = static_cast<CPlugVisualGrid*>(Visual);
    const u32 rows = grid->NbPointZ, columns = grid->NbPointX;
    const f32 bottom = std::sqrt((points[3] - points[0]).LengthSq());
    // Length of the top edge over the bottom one, which sets how strongly rows crowd; 1 gives even
    // spacing when the bottom edge has no length.
    const f32 l = bottom > 0.f ? std::sqrt((points[2] - points[1]).LengthSq()) / bottom : 1.f;
    SPlugVisualTexCoordLayer* layer = grid->GetTexCoordLayerRecord(0);
    // Coordinates are written only when layer 0 has room for every vertex; otherwise the positions
    // are still laid out.
    f32* uv = layer && layer->Kind == 0 && layer->Count >= rows * columns ? reinterpret_cast<f32*>(layer->Data) : nullptr;
    // At least two rows and columns are needed, as the steps divide by rows - 1 and columns - 1.
    if (rows >= 2 && columns >= 2 && grid->Vertices.Count >= rows * columns)
    {
        for (u32 r = 0; r < rows; r++)
        {
            const f32 u = f32(r) / f32(rows - 1);
            // Rows at even steps on the plane, seen in perspective.
            const f32 denominator = (l - 1.f) * u + 1.f;
            // Runs from 0 at the top edge to 1 at the bottom. With l = 3, the middle row (u = 0.5)
            // gets 1.5 / 2 = 0.75, nearer the bottom edge. The denominator is zero only for l = 0
            // at u = 1.
            const f32 w = denominator != 0.f ? u * l / denominator : u;
            const GmVec3 start = points[1] + (points[0] - points[1]) * w;
            const GmVec3 end = points[2] + (points[3] - points[2]) * w;
            for (u32 c = 0; c < columns; c++)
            {
                const GmVec3 p = start + (end - start) * (f32(c) / f32(columns - 1));
                grid->Vertices[r * columns + c].Position = p;
                if (uv)
                {
                    uv[2 * (r * columns + c)] = p.x;
                    uv[2 * (r * columns + c) + 1] = p.z;
                }
            }
        }
        grid->MarkDirty();
    }
    if (AfterLayout)
        AfterLayout(HookContext, this);
}

u32 CPlugTreeFrustum::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    const u32 id = member ? member->MemberId : 0;
    if (id < 0x0906B003 || id > 0x0906B006 || !value || path->GetRemaining() > 1)
        return Super::SetParam(path, value);
    path->PopMember();
    // One count changes and the other three are passed on as they stand, rounding included: after
    // 50 points became 48 for 3 visuals, going back to 1 visual keeps 48.
    u32 counts[4] = {NbVisualX, NbVisualZ, NbPointX, NbPointZ};
    counts[id - 0x0906B003] = *static_cast<const u32*>(value);
    RebuildGrid(counts[0], counts[1], counts[2], counts[3]);
    return MwParam_Ok;
}

namespace
{
constexpr u32 ClassWrite = MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_ClassSet;
} // namespace

MW_BEGIN_MEMBERS(CPlugTreeFrustum)
    MW_MEMBER(0, Bool, "Update", Update, MwMemberFlags_ReadWrite),
    MW_MEMBER_ACTION(1, "ResetGrid", ResetGrid),
    MW_MEMBER(2, Real, "FarZ", FarZ, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Natural, "NbVisualX", NbVisualX, ClassWrite),
    MW_MEMBER(4, Natural, "NbVisualZ", NbVisualZ, ClassWrite),
    MW_MEMBER(5, Natural, "NbPointX", NbPointX, ClassWrite),
    MW_MEMBER(6, Natural, "NbPointZ", NbPointZ, ClassWrite),
MW_END_MEMBERS(CPlugTreeFrustum);
