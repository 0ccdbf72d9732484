#include "PlugTreeFrustum.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "PlugMaterial.h"
#include "PlugVisualGrid.h"

#include <algorithm>

CPlugTreeFrustum::CPlugTreeFrustum()
{
    Flags = (Flags & ~PlugTreeFlag_TestBBoxVisibility) | PlugTreeFlag_UseRenderBefore;
}

CPlugTreeFrustum::~CPlugTreeFrustum()
{
}

MW_DEFINE_CLASS(CPlugTreeFrustum, 0x0906B000, "CPlugTreeFrustum", MwClass_Creatable);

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
    CMwNodRef material(from->Material);
    CMwNodRef shader(from->Shader);
    if (Childs.Count)
        DeleteAllChilds();
    else
        SetVisual(nullptr, nullptr, nullptr, false);

    visualsX = std::clamp(visualsX, 1u, 64u);
    visualsZ = std::clamp(visualsZ, 1u, 64u);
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

u32 CPlugTreeFrustum::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    const u32 id = member ? member->MemberId : 0;
    if (id < 0x0906B003 || id > 0x0906B006 || !value || path->GetRemaining() > 1)
        return Super::SetParam(path, value);
    path->PopMember();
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
