/*
 * Archives the fur settings and applies them to an indexed-triangle visual. PrepareTree passes the
 * tree's visual to PrepareVisual, which reorders the index buffer in place and then recolours the
 * vertices. Both passes take their input from Color.x through PlugFur_ShellParameter, so the sort
 * has to come first: afterwards Color.x holds a colour, no longer the parameter.
 */
#include "PlugMaterialFxFur.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugBitmap.h"
#include "PlugVisualIndexedTriangles.h"

#include <cmath>
#include <vector>

CPlugMaterialFxFur::CPlugMaterialFxFur()
{
}

CPlugMaterialFxFur::~CPlugMaterialFxFur()
{
}

MW_DEFINE_CLASS(CPlugMaterialFxFur, 0x0907C000, MwClass_Creatable, "MaterialFx.Hvk");

MW_DEFINE_CHUNKS(CPlugMaterialFxFur,
    {0x0907C000, MwChunk_ReadOnly},
    {0x0907C001, MwChunk_ReadWrite},
    {0x0907C002, MwChunk_ReadWrite});

void CPlugMaterialFxFur::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        // The read-only form stops after count and thickness, so the colours and alphas keep the
        // values they had before the read.
        case 0x0907C000:
        case 0x0907C002:
            archive->DoNat32(&ShellCount);
            archive->DoReal(&ShellThick);
            if (chunkId == 0x0907C000)
                break;
            for (f32& c : ShellLowRGB)
                archive->DoReal(&c);
            archive->DoReal(&ShellLowAlpha);
            for (f32& c : ShellHighRGB)
                archive->DoReal(&c);
            archive->DoReal(&ShellHighAlpha);
            break;
        case 0x0907C001:
            archive->DoNat32(&FenceCount);
            archive->DoReal(&FenceHeight);
            archive->DoNodRef(FenceBitmap.Nod);
            // After a read the reference is either a CPlugBitmap or null; a node of another class
            // is dropped.
            if (!archive->IsWriting && FenceBitmap.Get() && !MwNod_Cast<CPlugBitmap>(FenceBitmap.Get()))
                FenceBitmap.Set(nullptr);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

u32 CPlugMaterialFxFur::GetFxKind() const
{
    return ShellCount ? PlugFxKind_ApplyKind1 | PlugFxKind_PrepareTree : 0;
}

void CPlugMaterialFxFur::PrepareTree(const SPlugMaterialTree& tree)
{
    if (CPlugVisualIndexedTriangles* visual = MwNod_Cast<CPlugVisualIndexedTriangles>(tree.Visual))
        PrepareVisual(visual);
}

f32 PlugFur_ShellParameter(f32 value)
{
    // Tested first because NaN fails both comparisons below and would reach the conversion to an
    // integer.
    if (std::isnan(value))
        return 0.0f;
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

void CPlugMaterialFxFur::PrepareVisual(CPlugVisualIndexedTriangles* visual) const
{
    CFastBuffer<u16>* indices = visual ? visual->GetIndexArray() : nullptr;
    // A partial last triangle would make the three-index steps below read past the end.
    if (!ShellCount || !indices || indices->Count % 3 != 0)
        return;
    CFastBuffer<SPlugVertex3D>& vertices = visual->Vertices;
    // Every index must name a vertex before anything is rewritten.
    for (u16 index : *indices)
        if (index >= vertices.Count)
            return;
    const u32 n = ShellCount;
    // Rounding to the nearest shell gives 0 to n inclusive, hence n + 1 buckets.
    std::vector<std::vector<u16>> buckets(size_t(n) + 1);
    for (u32 i = 0; i < indices->Count; i += 3)
    {
        const f32 t = PlugFur_ShellParameter(vertices.Items[indices->Items[i]].Color.x);
        // With n = 4, t = 0.3 gives floor(1.7) = 1 and t = 1 gives floor(4.5) = 4.
        const u32 bucket = std::min<u32>(u32(std::floor(t * f32(n) + 0.5f)), n);
        buckets[bucket].insert(buckets[bucket].end(), indices->Items + i, indices->Items + i + 3);
    }
    // Each triangle sits in exactly one bucket, so this refills the array exactly, lowest shell
    // first, with the earlier order kept inside a shell.
    u32 at = 0;
    for (const std::vector<u16>& bucket : buckets)
        for (u16 index : bucket)
            indices->Items[at++] = index;
    for (SPlugVertex3D& vertex : vertices)
    {
        // Taken before Color.x is overwritten, and not rounded to a shell: low 0.2, high 0.6 and t
        // = 0.5 give 0.4.
        const f32 t = PlugFur_ShellParameter(vertex.Color.x);
        vertex.Color.x = ShellLowRGB[0] + (ShellHighRGB[0] - ShellLowRGB[0]) * t;
        vertex.Color.y = ShellLowRGB[1] + (ShellHighRGB[1] - ShellLowRGB[1]) * t;
        vertex.Color.z = ShellLowRGB[2] + (ShellHighRGB[2] - ShellLowRGB[2]) * t;
        vertex.Color.w = ShellLowAlpha + (ShellHighAlpha - ShellLowAlpha) * t;
    }
}

// The colours and alphas are plain fields here: the members read and write
// them in place.
MW_BEGIN_MEMBERS(CPlugMaterialFxFur)
    MW_MEMBER(0, Natural, "ShellCount", ShellCount, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Real, "ShellThick", ShellThick, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Color, "ShellLowRGB", ShellLowRGB, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Real, "ShellLowAlpha", ShellLowAlpha, MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Color, "ShellHighRGB", ShellHighRGB, MwMemberFlags_ReadWrite),
    MW_MEMBER(5, Real, "ShellHighAlpha", ShellHighAlpha, MwMemberFlags_ReadWrite),
    MW_MEMBER(6, Natural, "FenceCount", FenceCount, MwMemberFlags_ReadWrite),
    MW_MEMBER(7, Real, "FenceHeight", FenceHeight, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(8, "FenceBitmap", FenceBitmap, MwMemberFlags_ReadWrite, CPlugBitmap),
MW_END_MEMBERS(CPlugMaterialFxFur);
