// Material slots, influences and morph targets of CPlugModelTools: what a
// mesh carries but no longer uses is dropped, and slots that say the same
// thing are folded.
#include "ClassicProfiler.h"
#include "PlugMaterial.h"
#include "PlugMaterialUserInst.h"
#include "PlugModelTools.h"

namespace
{

// Two slot materials say the same thing when they are one object, when
// neither draws with a shader, or when their shaders agree in order and in
// the first shader's further key (the material's own comparison).
bool MaterialsEquivalent(CMwNod* a, CMwNod* b)
{
    // Two null pointers also count as the same object here, so FoldSlots checks that both
    // materials are set before it asks.
    if (a == b)
        return true;
    CPlugMaterial* first = MwNod_Cast<CPlugMaterial>(a);
    CPlugMaterial* second = MwNod_Cast<CPlugMaterial>(b);
    return first && second && first->IsEquivalent(second);
}

// The loose comparison ignores the instances' physics id.
bool UsersEqual(CMwNod* a, CMwNod* b, bool loose)
{
    if (a == b)
        return true;
    // Two different nodes match only if both casts succeed; a node of another class equals nothing
    // but itself.
    const CPlugMaterialUserInst* first = MwNod_Cast<CPlugMaterialUserInst>(a);
    const CPlugMaterialUserInst* second = MwNod_Cast<CPlugMaterialUserInst>(b);
    return first && second && CPlugMaterialUserInst::IsSameAs(first, second, loose);
}

// A slot number past the material count is ignored, so a mesh without materials marks nothing,
// even for the implied slot 0.
void MarkUsed(CFastBuffer<u32>& used, u32 slot)
{
    if (slot < used.Count)
        used[slot] = 1;
}

// Folds the used slots: the kept slots, and per old slot its kept index (or
// PlugMesh_NoValue). loose: the export's comparison (equivalent materials),
// else the optimisation's (the same material).
void FoldSlots(const CPlugModelMesh& mesh, bool loose, CFastBuffer<SPlugModelMeshMaterialSlot>& kept,
               CFastBuffer<u32>& oldToNew, CFastBuffer<u32>* keptOldSlots)
{
    // Slots are visited in ascending order and each joins the first kept slot it matches, so kept
    // slots stay in the order of their first use. Slot 0, when used, is always kept slot 0, which
    // elements without a material index rely on. With materials A, B, A and an unused C, kept
    // becomes A, B and oldToNew becomes 0, 1, 0, PlugMesh_NoValue.
    CFastBuffer<u32> used;
    CPlugModelTools::MeshGetUsedMaterialSlots(&mesh, &used);
    oldToNew.SetCount(mesh.GetMaterialCount());
    oldToNew.Fill(PlugMesh_NoValue);
    for (u32 i = 0; i < mesh.GetMaterialCount(); i++)
    {
        if (!used[i])
            continue;
        const SPlugModelMeshMaterialSlot& slot = mesh.MaterialSlots[i];
        CMwNod* d = slot.Material.Get();
        CMwNod* f = slot.MaterialUser.Get();
        u32 match = PlugMesh_NoValue;
        for (u32 k = 0; k < kept.Count && match == PlugMesh_NoValue; k++)
        {
            const SPlugModelMeshMaterialSlot& other = kept[k];
            bool same;
            // The material decides alone when the slot has one, except in the loose case against a
            // kept slot without one: that pair falls through to the ids and user instances, as
            // does any slot without a material. A slot with no material, no assigned id and no
            // user instance matches nothing and stays separate.
            if (loose && d && other.Material.Get())
                same = MaterialsEquivalent(d, other.Material.Get());
            else if (!loose && d)
                same = other.Material.Get() == d;
            else
                same = (!slot.Id.IsUnassigned() && other.Id == slot.Id) ||
                       (f && other.MaterialUser.Get() && UsersEqual(other.MaterialUser.Get(), f, loose));
            if (same)
                match = k;
        }
        if (match == PlugMesh_NoValue)
        {
            // The first slot of a group stands for all of it: the ids and user instances of slots
            // folded in later are dropped.
            match = kept.Count;
            kept.Add(slot);
            if (keptOldSlots)
                keptOldSlots->Add(i);
        }
        oldToNew[i] = match;
    }
}

void ApplyFold(CPlugModelMesh* mesh, CFastBuffer<SPlugModelMeshMaterialSlot>& kept, const CFastBuffer<u32>& oldToNew)
{
    // Splits the kept slots into the three parallel lists the remap takes. The lists hold plain
    // pointers, so kept must outlive the call.
    CFastBuffer<CMwNod*> materials;
    CFastBuffer<CMwNod*> users;
    CFastBuffer<CMwId> ids;
    for (const SPlugModelMeshMaterialSlot& slot : kept)
    {
        materials.Add(slot.Material.Get());
        users.Add(slot.MaterialUser.Get());
        ids.Add(slot.Id);
    }
    // kept still holds the references while the slots are rewritten.
    CPlugModelTools::MeshApplyMaterialSlotRemap(mesh, materials.Items, ids.Items, users.Items, kept.Count,
                                                oldToNew.Items);
    for (u32 i = 0; i < materials.Count; i++)
        materials[i] = users[i] = nullptr;
}

} // namespace

void CPlugModelTools::MeshGetUsedMaterialSlots(const CPlugModelMesh* mesh, CFastBuffer<u32>* used)
{
    // One entry per slot, 1 if anything refers to it and 0 otherwise. Spheres and boxes always
    // carry an index of their own, so they have no slot 0 fallback.
    used->SetCount(mesh->GetMaterialCount());
    used->Fill(0);
    // Polygons and sprites without a material index are drawn with slot 0, as
    // lines are: folding must not take their only material away.
    if (mesh->HasPolyFlag(PlugMeshPoly_IsMaterialIndex))
        for (u32 slot : mesh->PolyMaterialIndices)
            MarkUsed(*used, slot);
    else if (mesh->GetPolyCount())
        MarkUsed(*used, 0);
    if (mesh->SpriteFormat.Flags & PlugMeshSprite_IsMaterialIndex)
        for (u32 slot : mesh->SpriteMaterialIndices)
            MarkUsed(*used, slot);
    else if (mesh->GetSpriteCount())
        MarkUsed(*used, 0);
    if (mesh->Lines.Count)
        MarkUsed(*used, 0);
    for (const SPlugModelMeshSphere& sphere : mesh->Spheres)
        MarkUsed(*used, sphere.MaterialIndex);
    for (const SPlugModelMeshBox& box : mesh->Boxes)
        MarkUsed(*used, box.MaterialIndex);
}

void CPlugModelTools::MeshOptimizeMaterialCount(CPlugModelMesh* mesh, CFastBuffer<u32>* keptOldSlots)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshOptimizeMaterialCount");
    // With no materials, keptOldSlots is left as it was; otherwise the old number of each kept
    // slot is appended to it, without clearing it first.
    if (mesh->GetMaterialCount() == 0)
        return;
    CFastBuffer<SPlugModelMeshMaterialSlot> kept;
    CFastBuffer<u32> oldToNew;
    FoldSlots(*mesh, false, kept, oldToNew, keptOldSlots);
    ApplyFold(mesh, kept, oldToNew);
}

void CPlugModelTools::MeshMergeMaterialSlots(CPlugModelMesh* mesh, CPlugModelMesh** out)
{
    if (mesh->GetMaterialCount() == 0)
    {
        // Either way the caller receives a reference to release. Here out is the source mesh
        // itself, so later changes through it also change the source.
        mesh->AddRef();
        *out = mesh;
        return;
    }
    CFastBuffer<SPlugModelMeshMaterialSlot> kept;
    CFastBuffer<u32> oldToNew;
    FoldSlots(*mesh, true, kept, oldToNew, nullptr);
    // The fold is computed on the source but applied to the clone, whose slots must have the same
    // numbering; the source keeps its own slots.
    CPlugModelMesh* clone = mesh->Clone();
    ApplyFold(clone, kept, oldToNew);
    clone->AddRef();
    *out = clone;
}

void CPlugModelTools::MeshMergeMaterialSlotsInPlace(CPlugModelMesh* mesh)
{
    if (mesh->GetMaterialCount() == 0)
        return;
    CFastBuffer<SPlugModelMeshMaterialSlot> kept;
    CFastBuffer<u32> oldToNew;
    FoldSlots(*mesh, true, kept, oldToNew, nullptr);
    ApplyFold(mesh, kept, oldToNew);
}

void CPlugModelTools::MeshApplyMaterialSlotRemap(CPlugModelMesh* mesh, CMwNod* const* materials, const CMwId* ids,
                                                 CMwNod* const* users, u32 newCount, const u32* oldToNew)
{
    // oldToNew needs one entry per old slot, and the three lists need newCount entries each. The
    // old count is read before SetMaterialCount changes it, as it bounds the look-ups; an index
    // beyond it becomes PlugMesh_NoValue.
    const u32 oldCount = mesh->GetMaterialCount();
    auto remap = [&](u32& slot) { slot = slot < oldCount ? oldToNew[slot] : PlugMesh_NoValue; };
    if (mesh->HasPolyFlag(PlugMeshPoly_IsMaterialIndex))
        for (u32& slot : mesh->PolyMaterialIndices)
            remap(slot);
    if (mesh->SpriteFormat.Flags & PlugMeshSprite_IsMaterialIndex)
        for (u32& slot : mesh->SpriteMaterialIndices)
            remap(slot);
    for (SPlugModelMeshSphere& sphere : mesh->Spheres)
        remap(sphere.MaterialIndex);
    for (SPlugModelMeshBox& box : mesh->Boxes)
        remap(box.MaterialIndex);
    // The new slots are gathered first: the lists may come from the old slots.
    CFastBuffer<SPlugModelMeshMaterialSlot> slots;
    slots.SetCount(newCount);
    for (u32 j = 0; j < newCount; j++)
    {
        slots[j].Id = ids[j];
        slots[j].Material.Set(materials[j]);
        slots[j].MaterialUser.Set(users[j]);
    }
    mesh->SetMaterialCount(newCount);
    for (u32 j = 0; j < newCount; j++)
        mesh->MaterialSlots[j] = slots[j];
}

void CPlugModelTools::MeshOptimizeInfluenceCount(CPlugModelMesh* mesh)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshOptimizeInfluenceCount");
    // Joints count as used when a vertex names them, whatever their weight, since weights are not
    // read here. Names keep their relative order.
    const u32 names = mesh->JointNames.Count;
    if (names == 0 || mesh->VertexInfluenceCount == 0)
        return;
    CFastBuffer<u32> oldToNew;
    oldToNew.SetCount(names);
    oldToNew.Fill(0);
    for (u32 joint : mesh->VertexJoints)
        if (joint < names)
            oldToNew[joint] = 1;
    CFastBuffer<CMwId> kept;
    for (u32 j = 0; j < names; j++)
        if (oldToNew[j])
        {
            // The used mark is replaced by the new index, which is safe because each entry is
            // tested before it is overwritten. With three names and vertices using joints 0 and 2,
            // the marks 1, 0, 1 become 0, 0, 1, so joint 2 becomes 1. The 0 left for the unused
            // joint is never looked up.
            oldToNew[j] = kept.Count;
            kept.Add(mesh->JointNames[j]);
        }
    // Joint values outside the name list were not marked and are left unchanged, which also keeps
    // the look-up in range.
    for (u32& joint : mesh->VertexJoints)
        if (joint < names)
            joint = oldToNew[joint];
    mesh->JointNames.MoveFrom(kept);
}

void CPlugModelTools::MeshOptimizeMorphCount(CPlugModelMesh* mesh)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshOptimizeMorphCount");
    // Compacts in place: kept never passes i, so no morph is overwritten before it has been read.
    // Vertex counts of 5, 0, 3 move morph 2 to place 1 and leave two morphs. Order is preserved,
    // but morphs after an empty one change number.
    u32 kept = 0;
    for (u32 i = 0; i < mesh->Morphs.Count; i++)
    {
        if (mesh->Morphs[i].Vertices.Count == 0)
            continue;
        if (kept != i)
            mesh->Morphs[kept] = mesh->Morphs[i];
        kept++;
    }
    mesh->SetMorphCount(kept);
}

void CPlugModelTools::MeshGetMaterialIds(const CPlugModelMesh* mesh, CFastBuffer<u32>* out)
{
    // Entry i belongs to slot i, so slots with an unassigned id are written too rather than
    // skipped.
    out->SetCount(mesh->GetMaterialCount());
    for (u32 i = 0; i < mesh->GetMaterialCount(); i++)
        (*out)[i] = mesh->MaterialSlots[i].Id.Value;
}
