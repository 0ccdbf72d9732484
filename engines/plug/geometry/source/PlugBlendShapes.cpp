/*
 * Deforms the vertices of a 3D visual by adding weighted shape deltas to a stored rest pose. Each
 * shape lists the vertices it moves and holds keys, and each key has a weight and one delta per
 * listed vertex. Loading validates these counts and resets all weights to 0. A weight set through
 * SetWeight or SetParam makes ApplyToVisual rebuild the whole visual from the rest pose, so
 * repeated changes do not accumulate. The transform methods keep the rest pose and deltas in the
 * same space.
 */
#include "PlugBlendShapes.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "PlugVisual3D.h"

#include <cmath>

namespace
{

void RefuseChunk(const char* why)
{
    ClassicLog_LogLinef("[Plug] CPlugBlendShapes: bad blend shapes in file (%s)", why);
    ClassicArchive_OnReadFailure();
}

// A count read from the file, checked before anything is sized by it.
bool ReadCount(CClassicArchive* archive, u32* count, u32 bytesEach)
{
    archive->ReadNat32(count);
    // The product is taken in 64 bits: 0x20000000 items of 8 bytes would wrap to 0 in 32. Text
    // archives skip the size check, which counts binary bytes.
    return FastArray_CheckArchivedCount(*count) &&
           (archive->IsText || archive->CheckSizeRead(u64(*count) * bytesEach));
}

void NormalizeIfPossible(GmVec3& v)
{
    // Near-zero and overflowing vectors stay as they are, and so does a NaN, which fails both
    // comparisons.
    const f32 lengthSq = v.LengthSq();
    if (lengthSq > 1e-10f && lengthSq < 3.4028235e38f)
        v = v * (1.f / std::sqrt(lengthSq));
}

} // namespace

CPlugBlendShapes::CPlugBlendShapes()
{
}

CPlugBlendShapes::~CPlugBlendShapes()
{
}

MW_DEFINE_CLASS(CPlugBlendShapes, PlugClassId_BlendShapes, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugBlendShapes,
    {0x0903E000, MwChunk_ReadOnly},
    {0x0903E001, MwChunk_ReadWrite},
    {0x0903E002, MwChunk_ReadWrite});

void CPlugBlendShapes::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0903E000:
            if (!archive->IsWriting)
                ReadOldShapes(archive);
            break;
        case 0x0903E001:
            archive->DoBool(&BlendNormals);
            archive->DoBool(&NormalizeNormals);
            break;
        case 0x0903E002:
            ArchiveShapes(archive);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

// Needs RestVertices loaded first. ApplyToVisual pairs Deltas[k] with Indices[k], so each key must
// have as many deltas as the shape has indices.
bool CPlugBlendShapes::CheckShape(const SPlugBlendShape& shape) const
{
    for (u32 index : shape.Indices)
        if (index >= RestVertices.Count)
        {
            RefuseChunk("vertex index beyond the rest vertices");
            return false;
        }
    for (const SPlugBlendShapeKey& key : shape.Keys)
        if (key.Deltas.Count != shape.Indices.Count)
        {
            RefuseChunk("delta count differs from the vertex count of its shape");
            return false;
        }
    return true;
}

// Reads shapes that carry no vertex indices. The records are consumed to keep the archive in step,
// and each shape ends with one key of weight 1 and no deltas. An early return after Shapes is
// sized leaves Weights empty, and ApplyToVisual then refuses to run on the mismatch.
void CPlugBlendShapes::ReadOldShapes(CClassicArchive* archive)
{
    RestVertices.Archive(archive);
    Shapes.Free();
    Weights.Free();
    u32 count = 0;
    if (!ReadCount(archive, &count, 8) || !Shapes.SetCount(count))
        return;
    for (SPlugBlendShape& shape : Shapes)
    {
        shape.Name.Archive(archive);
        u32 records = 0;
        if (!ReadCount(archive, &records, 28) || !shape.Keys.SetCount(1))
            return;
        SPlugBlendShapeKey& key = shape.Keys[0];
        key.Weight = 1.f;
        if (!key.Deltas.SetCount(records))
            return;
        for (SPlugBlendShapeDelta& delta : key.Deltas)
        {
            u32 skipped = 0;
            // One skipped number and 24 bytes of delta make the 28 bytes per record checked above.
            archive->ReadNat32(&skipped);
            archive->ReadData(&delta, 24, false);
        }
        // The shape names no vertex, so these deltas move nothing.
        key.Deltas.Free();
    }
    Weights.SetCount(Shapes.Count);
    for (f32& weight : Weights)
        weight = 0.f;
}

// One routine serves both directions, so the order of calls is the file layout. Weights are not
// stored.
void CPlugBlendShapes::ArchiveShapes(CClassicArchive* archive)
{
    RestVertices.Archive(archive);
    u32 count = Shapes.Count;
    if (archive->IsWriting)
        archive->WriteNat32(count);
    else
    {
        Shapes.Free();
        Weights.Free();
        if (!ReadCount(archive, &count, 12) || !Shapes.SetCount(count))
            return;
    }
    for (SPlugBlendShape& shape : Shapes)
    {
        shape.Name.Archive(archive);
        shape.Indices.Archive(archive);
        u32 keys = shape.Keys.Count;
        if (archive->IsWriting)
            archive->WriteNat32(keys);
        else if (!ReadCount(archive, &keys, 8) || !shape.Keys.SetCount(keys))
            return;
        for (SPlugBlendShapeKey& key : shape.Keys)
        {
            archive->DoReal(&key.Weight);
            key.Deltas.Archive(archive);
        }
        // Checked per shape as soon as its keys are in. A bad shape drops them all, leaving Shapes
        // and Weights both empty.
        if (!archive->IsWriting && !CheckShape(shape))
        {
            Shapes.Free();
            return;
        }
    }
    if (archive->IsWriting)
        return;
    Weights.SetCount(Shapes.Count);
    for (f32& weight : Weights)
        weight = 0.f;
}

// Starts from the rest pose, adds every active shape, then settles the normals. Nothing is touched
// if the visual is null or the counts disagree.
void CPlugBlendShapes::ApplyToVisual(CPlugVisual3D* visual)
{
    if (!visual || RestVertices.Count != visual->Vertices.Count || Weights.Count != Shapes.Count)
        return;
    SPlugVertex3D* vertices = visual->Vertices.Items;
    for (u32 i = 0; i < RestVertices.Count; i++)
    {
        vertices[i].Position = RestVertices[i].Position;
        // Normals are summed from zero, not from the rest normal, and the count records which
        // vertices received any.
        if (BlendNormals)
        {
            vertices[i].Normal = {0.f, 0.f, 0.f};
            RestVertices[i].ContributionCount = 0;
        }
    }
    for (u32 s = 0; s < Shapes.Count; s++)
    {
        const SPlugBlendShape& shape = Shapes[s];
        const f32 c = Weights[s];
        if (std::fabs(c) < 1e-5f || shape.Keys.Count == 0)
            continue;
        // Finds the first key heavier than the weight, which assumes keys sorted by rising weight.
        u32 q = 0;
        while (q < shape.Keys.Count && !(shape.Keys[q].Weight > c))
            q++;
        // With keys at 0.5 and 1, a weight of 0.25 comes before the first key, which is scaled by
        // 0.5. A weight of 0.75 gives q = 1 and blends the two with t = 0.5. A lone key is simply
        // scaled, also beyond its own weight.
        const bool single = q == 0 || (shape.Keys.Count == 1 && c >= shape.Keys[0].Weight);
        const SPlugBlendShapeKey* k0 = nullptr;
        const SPlugBlendShapeKey* k1 = nullptr;
        f32 t = 0.f, scale = 1.f;
        if (single)
        {
            k0 = &shape.Keys[0];
            scale = k0->Weight != 0.f ? c / k0->Weight : 0.f;
        }
        else
        {
            // Past the last key, the last two are extrapolated: with keys at 0.5 and 1, a weight
            // of 1.5 gives t = 2.
            if (q >= shape.Keys.Count)
                q = shape.Keys.Count - 1;
            k0 = &shape.Keys[q - 1];
            k1 = &shape.Keys[q];
            const f32 span = k1->Weight - k0->Weight;
            // Two keys of equal weight would divide by zero; t = 0 takes the lower one.
            t = span != 0.f ? (c - k0->Weight) / span : 0.f;
        }
        for (u32 k = 0; k < shape.Indices.Count; k++)
        {
            const u32 index = shape.Indices[k];
            // CheckShape runs only on loading, so the bounds are tested again before indexing.
            if (index >= RestVertices.Count || k >= k0->Deltas.Count || (k1 && k >= k1->Deltas.Count))
                continue;
            SPlugBlendShapeDelta d = k0->Deltas[k];
            if (k1)
            {
                const SPlugBlendShapeDelta& e = k1->Deltas[k];
                d.Position = d.Position + (e.Position - d.Position) * t;
                d.Normal = d.Normal + (e.Normal - d.Normal) * t;
            }
            else
            {
                d.Position = d.Position * scale;
                d.Normal = d.Normal * scale;
            }
            vertices[index].Position = vertices[index].Position + d.Position;
            if (BlendNormals)
            {
                vertices[index].Normal = vertices[index].Normal + d.Normal;
                RestVertices[index].ContributionCount++;
            }
        }
    }
    if (!BlendNormals)
        return;
    for (u32 i = 0; i < RestVertices.Count; i++)
    {
        // No shape reached this vertex, so its normal is still the zero set above and the rest
        // normal is restored.
        if (RestVertices[i].ContributionCount == 0)
            vertices[i].Normal = RestVertices[i].Normal;
        else if (NormalizeNormals)
            NormalizeIfPossible(vertices[i].Normal);
    }
}

// Rest and delta normals flip together, so the blended sum flips too. The visual itself is not
// updated here.
void CPlugBlendShapes::NegateNormals()
{
    for (SPlugBlendShapeRestVertex& rest : RestVertices)
        rest.Normal = -rest.Normal;
    for (SPlugBlendShape& shape : Shapes)
        for (SPlugBlendShapeKey& key : shape.Keys)
            for (u32 k = 0; k < key.Deltas.Count && k < shape.Indices.Count; k++)
                key.Deltas[k].Normal = -key.Deltas[k].Normal;
}

// For rotation and translation only, since normals go through the same matrix as positions and are
// not rescaled.
void CPlugBlendShapes::TransformRigid(const GmIso4& m)
{
    for (SPlugBlendShapeRestVertex& rest : RestVertices)
    {
        rest.Position = m.rot.Transform(rest.Position) + m.trans;
        rest.Normal = m.rot.Transform(rest.Normal);
    }
    for (SPlugBlendShape& shape : Shapes)
        for (SPlugBlendShapeKey& key : shape.Keys)
            for (SPlugBlendShapeDelta& delta : key.Deltas)
            {
                // A delta is a displacement, so it is rotated but not translated.
                delta.Position = m.rot.Transform(delta.Position);
                delta.Normal = m.rot.Transform(delta.Normal);
            }
}

void CPlugBlendShapes::Transform(const GmIso4& m)
{
    // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of 2 along x
    // multiplies a normal's x by 0.5. Lengths change, hence the renormalizing below. The matrix
    // must be invertible.
    GmMat3 normalMatrix = m.rot;
    normalMatrix.Invert();
    normalMatrix.Transpose();
    for (SPlugBlendShapeRestVertex& rest : RestVertices)
    {
        rest.Position = m.rot.Transform(rest.Position) + m.trans;
        rest.Normal = normalMatrix.Transform(rest.Normal);
        NormalizeIfPossible(rest.Normal);
    }
    for (SPlugBlendShape& shape : Shapes)
        for (SPlugBlendShapeKey& key : shape.Keys)
            for (SPlugBlendShapeDelta& delta : key.Deltas)
            {
                delta.Position = m.rot.Transform(delta.Position);
                delta.Normal = normalMatrix.Transform(delta.Normal);
                NormalizeIfPossible(delta.Normal);
            }
}

// An index out of range is ignored. Each call reapplies all shapes, not just this one.
void CPlugBlendShapes::SetWeight(u32 i, f32 weight)
{
    if (i >= Weights.Count)
        return;
    Weights[i] = weight;
    ApplyToVisual(Visual);
}

u32 CPlugBlendShapes::SetParam(CMwParamPath* path, const void* value)
{
    // BlendVals[i]: the weight goes in, then the visual follows.
    const CMwMemberInfo* member = path->PeekMember();
    // Member 0 has the class id itself as its id. Only a path with an index after it is taken
    // here.
    if (member && member->MemberId == PlugClassId_BlendShapes && path->GetRemaining() >= 2 &&
        path->PeekKind(1) == MwParamPathKind_Index && value)
    {
        const u32 index = u32(path->PeekEntry(1));
        // SetWeight would ignore a bad index silently; this check reports it to the caller.
        if (index >= Weights.Count)
            return MwParam_UnknownMember;
        SetWeight(index, *static_cast<const f32*>(value));
        // Consumes both the member and its index.
        path->Position += 2;
        return MwParam_Ok;
    }
    return Super::SetParam(path, value);
}

// BlendVals is marked read-only as an array; single elements are written through SetParam, which
// also refreshes the visual.
MW_BEGIN_MEMBERS(CPlugBlendShapes)
    MW_MEMBER_ARRAY(0, FastBuffer, Real, "BlendVals", Weights, MwMemberFlags_ReadOnly | 0x20, "Blend"),
    MW_MEMBER(1, Bool, "NormalizeNormals", NormalizeNormals, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Bool, "BlendNormals", BlendNormals, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugBlendShapes);
