#include "ModelTreeSolid2Model.h"

#include "CrystalConvertParams.h"
#include "FastString.h"
#include "IClassicLog.h"
#include "ModelTreeFlatten.h"
#include "ModelTreeLightMap.h"
#include "MwNodRef.h"
#include "PlugLightUserModel.h"
#include "PlugMaterialUserInst.h"
#include "PlugModel.h"
#include "PlugModelExport.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTree.h"
#include "PlugSkel.h"
#include "PlugSolid2Model.h"
#include "PlugVisual3D.h"
#include "Solid2ModelLightMap.h"
#include "SystemArchiveNod.h"
#include "SystemTimeStamp.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{

const char* const LodFusionMessage = "CPlugModelTree=>CPlugSolid2Model : Lod distance fusion not supported yet. TODO !\r\n";

u32 IndexOfId(CFastBuffer<CMwId>& ids, const CMwId& id)
{
    for (u32 i = 0; i < ids.Count; i++)
        if (ids[i] == id)
            return i;
    ids.Add(id);
    return ids.Count - 1;
}

u32 IndexOfMaterialUser(CFastBuffer<CMwNod*>& users, CMwNod* user)
{
    for (u32 i = 0; i < users.Count; i++)
        if (CPlugMaterialUserInst::IsSameAs(static_cast<CPlugMaterialUserInst*>(users[i]),
                                            static_cast<CPlugMaterialUserInst*>(user), false))
            return i;
    MwNodBuffer_AddNod(users, user);
    return users.Count - 1;
}

// Where the part's material lives: the first of the material nod, the material
// user and the material name that the part has.
u32 MaterialIndex(CPlugSolid2Model* solid, SPlugExportedPart& part)
{
    if (part.Material.Get())
        return MwNodBuffer_AddUniqueRef(solid->Materials, part.Material.Get());
    if (part.MaterialUser.Get())
        return IndexOfMaterialUser(solid->MaterialUsers, part.MaterialUser.Get());
    if (!part.MaterialId.IsUnassigned())
        return IndexOfId(solid->MaterialIds, part.MaterialId);
    return PlugSolid2Model_NoIndex;
}

// Every bone word becomes its joint in the solid's skeleton ("Default" is the
// first joint). False when a name has no joint; every bone is still visited,
// so the log names all of them.
bool BindBonesToSkeleton(SPlugVisualSkin* skin, const CPlugSkel* skel, IClassicLog* log)
{
    static const CMwId DefaultName = [] {
        CMwId id;
        id.SetFromName("Default");
        return id;
    }();
    bool ok = true;
    skin->Bones.SetCount(skin->BoneIds.Count);
    for (u32 b = 0; b < skin->BoneIds.Count; b++)
    {
        const CMwId& name = skin->BoneIds[b];
        u32 joint = 0xFFFFFFFFu;
        if (name == DefaultName)
            joint = 0;
        else if (skel && skel->FindJoint(name) != PlugSkel_NoJoint)
            joint = skel->FindJoint(name);
        if (joint == 0xFFFFFFFFu)
        {
            CFastString text;
            name.AppendText(&text, false);
            IClassicLog::Printf(log, "Influence not found in skel :%.*s\r\n", int(text.GetLength()), text.GetText());
            ok = false;
        }
        skin->Bones[b] = joint;
    }
    return ok;
}

// Each light placed on the root becomes a socket joint of the skeleton, made
// when the model has none; the same light placed twice is stored once.
void AddLightSockets(CPlugSolid2Model* solid, CPlugModelTree* root)
{
    for (u32 i = 0; i < root->ChildGens.Count; i++)
    {
        CMwNod* gen = root->ChildGens[i];
        if (!gen || !gen->IsA(PlugClassId_LightUserModel))
            continue;
        const u32 light = MwNodBuffer_AddUniqueRef(solid->LightUserModels, gen);
        if (!solid->Skel)
            MwNod_SetRef(solid->Skel, new CPlugSkel());
        CPlugSkel* skel = static_cast<CPlugSkel*>(solid->Skel);
        solid->LightJoints.Add({light, skel->JointCount});
        skel->AddJoint(root->ChildGensIds[i], root->ChildGensLocs[i], PlugSkel_NoJoint);
    }
}

// The parts of the meshes that the tree places more than once, as the export
// path gave them, before any placement: the path's result depends on the mesh
// alone, so each further placement takes copies of the same parts instead of
// running the path again. A copy goes through an in-memory object file, which
// stores and restores all that a visual saves.
struct SExportedMesh
{
    const CPlugModelMesh* Mesh;
    CFastBuffer<SPlugExportedPart> Parts;
};
struct SExportCache
{
    std::unordered_map<const CPlugModelMesh*, u32> Uses;
    std::vector<SExportedMesh> Exported;
    // The tree's meshes all come out of the merge, copies made for it or
    // meshes that nothing else held: one placed once is read by nothing after
    // its export, which may then work on it rather than on a copy of its own.
    bool MeshesAreMerged = false;
};

void CountMeshUses(CPlugModelTree* node, SExportCache& cache)
{
    for (CMwNod* nod : node->LodMeshes)
        if (auto* lod = MwNod_Cast<CPlugModelLodMesh>(nod))
            for (const CPlugModelLodMesh_Level& level : lod->Levels)
                for (CMwNod* mesh : level.Meshes)
                    if (mesh)
                        cache.Uses[static_cast<const CPlugModelMesh*>(mesh)]++;
    for (u32 c = 0; c < node->Childs.Count; c++)
        if (node->GetChild(c))
            CountMeshUses(node->GetChild(c), cache);
}

// Skinned parts bind to the solid's skeleton as they are placed: they are
// exported afresh each time.
bool AllRigid(const CFastBuffer<SPlugExportedPart>& parts)
{
    for (const SPlugExportedPart& part : parts)
    {
        auto* visual = MwNod_Cast<CPlugVisual>(part.Visual.Get());
        if (visual && visual->GetSkin())
            return false;
    }
    return true;
}

// Copies of the parts with visuals of their own; false when a visual could
// not be copied.
bool CopyParts(const CFastBuffer<SPlugExportedPart>& from, CFastBuffer<SPlugExportedPart>& to)
{
    for (const SPlugExportedPart& part : from)
    {
        SPlugExportedPart* copy = to.AddSlot();
        *copy = SPlugExportedPart();
        *copy = part;
        CMwNod* visual = part.Visual.Get();
        if (visual && !SystemArchiveNod_CloneThroughMemory(&visual, false))
            return false;
        if (visual == part.Visual.Get())
            return false;
        copy->Visual.Set(visual); // the copy comes without a reference of its own
    }
    return true;
}

// The parts of one placement of mesh: the kept ones copied, or the export
// path's (kept for the next placements when the mesh has more).
bool ExportParts(CPlugModelMesh* mesh, const CrystalConvertParams* params, IClassicLog* log, SExportCache* cache,
                 CFastBuffer<SPlugExportedPart>& parts)
{
    GmIso4 identity;
    identity.SetIdentity();
    if (cache)
        for (const SExportedMesh& exported : cache->Exported)
            if (exported.Mesh == mesh)
            {
                if (CopyParts(exported.Parts, parts))
                    return true;
                for (u32 i = 0; i < parts.Count; i++)
                    parts[i] = SPlugExportedPart();
                parts.Clear();
                break;
            }
    const bool spare = cache && cache->MeshesAreMerged && cache->Uses[mesh] == 1;
    if (!CPlugModelExport::NewExportPath(mesh, &identity, params, &parts, log, spare))
        return false;
    if (!cache || cache->Uses[mesh] < 2 || !AllRigid(parts))
        return true;
    // The path's own parts are kept; this placement takes copies like the
    // next ones.
    cache->Exported.push_back({mesh, {}});
    CFastBuffer<SPlugExportedPart>& kept = cache->Exported.back().Parts;
    kept.SetCount(parts.Count);
    for (u32 i = 0; i < parts.Count; i++)
    {
        kept[i] = SPlugExportedPart();
        kept[i] = parts[i];
        parts[i] = SPlugExportedPart();
    }
    parts.Clear();
    if (CopyParts(kept, parts))
        return true;
    // No copy: this placement takes the kept parts, and the cache lets the
    // mesh go.
    for (u32 i = 0; i < parts.Count; i++)
        parts[i] = SPlugExportedPart();
    parts.Clear();
    for (u32 i = 0; i < kept.Count; i++)
    {
        SPlugExportedPart* part = parts.AddSlot();
        *part = SPlugExportedPart();
        *part = kept[i];
        kept[i] = SPlugExportedPart();
    }
    cache->Exported.pop_back();
    cache->Uses[mesh] = 0;
    return true;
}

bool ExportPlacedMesh(CPlugModelMesh* mesh, const GmIso4& location, u32 lodMask, CPlugSolid2Model* solid,
                      const CrystalConvertParams* params, IClassicLog* log, SExportCache* cache);

bool ExportLodMesh(CPlugSolid2Model* solid, CPlugModelLodMesh* lod, const GmIso4& base,
                   const CrystalConvertParams* params, IClassicLog* log, SExportCache* cache)
{
    const u32 levels = lod->Levels.Count;
    if (levels > 1)
    {
        if (solid->LodDistances.Count == 0)
            for (u32 k = 0; k + 1 < levels; k++)
                solid->LodDistances.Add(lod->Levels[k].Distance);
        else if (log)
            log->Write(LodFusionMessage, u32(std::strlen(LodFusionMessage)));
    }
    for (u32 k = 0; k < levels && k < 32; k++)
    {
        const CPlugModelLodMesh_Level& level = lod->Levels[k];
        const u32 mask = levels == 1 ? PlugSolid2Model_AllLods : 1u << k;
        for (u32 j = 0; j < level.Meshes.Count; j++)
        {
            // A level node that brought no mesh leaves an empty place.
            auto* mesh = static_cast<CPlugModelMesh*>(level.Meshes[j]);
            if (!mesh)
                continue;
            GmIso4 location = level.Locs[j];
            location.PreMultiply(base);
            if (!ExportPlacedMesh(mesh, location, mask, solid, params, log, cache))
                return false;
        }
    }
    return true;
}

// node placed by parentWorld, then its children. Models placed on nodes are
// already children of the working copy, one per placement.
bool ExportNode(CPlugSolid2Model* solid, CPlugModelTree* node, const GmIso4& parentWorld,
                const CrystalConvertParams* params, IClassicLog* log, SExportCache* cache)
{
    GmIso4 world = node->Location;
    world.PreMultiply(parentWorld);
    for (u32 i = 0; i < node->LodMeshes.Count; i++)
    {
        auto* lod = MwNod_Cast<CPlugModelLodMesh>(node->LodMeshes[i]);
        if (!lod)
            continue;
        GmIso4 base = node->LodMeshesLocs[i];
        base.PreMultiply(world);
        if (!ExportLodMesh(solid, lod, base, params, log, cache))
            return false;
    }
    for (u32 c = 0; c < node->Childs.Count; c++)
        if (node->GetChild(c) && !ExportNode(solid, node->GetChild(c), world, params, log, cache))
            return false;
    return true;
}

// The export only reads the merged meshes: nodes that place the same mesh at
// the same place share its one copy. The tree lets its LOD meshes go as they
// are merged, so a mesh that only the tree holds is placed without a copy.
void MergeLodMeshesOfTree(CPlugModelTree* node, const SMeshConsolidateParams* settings, SModelLoneMerges& lone)
{
    ModelTree_MergeNodeLodMeshes(node, settings, &lone);
    for (u32 c = 0; c < node->Childs.Count; c++)
        if (node->GetChild(c))
            MergeLodMeshesOfTree(node->GetChild(c), settings, lone);
}

// Whether the flattening may fold a node of the tree into a damage part: a
// name of two characters or more that begins with the prefix.
bool HasDamageCandidate(const CPlugModelTree* node, char prefix)
{
    CFastString name;
    node->Id.AppendText(&name, false);
    if (name.GetLength() >= 2 && name.GetText()[0] == prefix)
        return true;
    for (u32 c = 0; c < node->Childs.Count; c++)
        if (node->GetChild(c) && HasDamageCandidate(node->GetChild(c), prefix))
            return true;
    return false;
}

// Whether a working tree whose meshes are the model's may go through the
// conversion: no step before the merge of the LOD meshes changes a mesh, and
// the merge then gives every node meshes of its own.
bool MeshesMayStayShared(CPlugModelTree* clone, const CrystalConvertParams* params)
{
    if (!params || !params->IsMergeNodes || !params->IsMergeLodMeshes)
        return false;
    if (params->DamagePrefix && HasDamageCandidate(clone, char(params->DamagePrefix)))
        return false;
    return !ModelTree_TransformTreeGenSolidLightMapUvsChangesMeshes(clone);
}

// The tree the conversion works on: its own nodes, sharing the model's meshes
// (instantiated child models are copies) as long as nothing will change them;
// a tree whose lightmap coordinates move or whose damage variants fold gets
// copies of the meshes, so that the caller's model never changes. A spent
// model (the caller's reference handed over) is let go once its tree is
// copied: the meshes that nothing else holds then belong to the tree alone.
CMwNodRef WorkingTree(CPlugModelTree* root, const CrystalConvertParams* params, IClassicLog* log,
                      CMwNodRef* spentModel)
{
    u32 instances = 0;
    CMwNodRef tree;
    CPlugModelTree* clone = ModelTree_Clone(root, false, &instances);
    if (clone && !MeshesMayStayShared(clone, params))
    {
        clone->Release();
        instances = 0;
        clone = ModelTree_Clone(root, true, &instances);
    }
    if (!clone)
    {
        IClassicLog::Printf(log, "Model instances nested too deep\r\n");
        return tree;
    }
    tree.Set(clone);
    clone->Release();
    if (spentModel)
        spentModel->Set(nullptr);
    ModelTree_TransformTreeGenSolidLightMapUvs(clone);
    if (!params || !params->IsMergeNodes)
        return tree;
    CPlugModelTree* flat = ModelTree_Flatten(clone, char(params->DamagePrefix), log);
    tree.Set(flat);
    flat->Release();
    if (params->IsMergeLodMeshes)
    {
        SModelLoneMerges lone;
        lone.MayPlaceSpareInPlace = true;
        MergeLodMeshesOfTree(flat, &params->Consolidate, lone);
    }
    return tree;
}

} // namespace

namespace
{

bool ExportPlacedMesh(CPlugModelMesh* mesh, const GmIso4& location, u32 lodMask, CPlugSolid2Model* solid,
                      const CrystalConvertParams* params, IClassicLog* log, SExportCache* cache)
{
    CFastBuffer<SPlugExportedPart> parts;
    if (!ExportParts(mesh, params, log, cache, parts))
        return false;
    bool ok = true;
    for (u32 i = 0; i < parts.Count; i++)
    {
        SPlugExportedPart& part = parts[i];
        auto* visual = MwNod_Cast<CPlugVisual>(part.Visual.Get());
        if (!visual)
            continue;
        CPlugSolid2Model_ShadedGeom geom;
        geom.VisualIndex = solid->Visuals.Count;
        geom.MaterialIndex = MaterialIndex(solid, part);
        geom.LodMask = lodMask;
        solid->ShadedGeoms.Add(geom);
        MwNodBuffer_AddNod(solid->Visuals, visual);
        if (SPlugVisualSkin* skin = visual->GetSkin())
            ok = BindBonesToSkeleton(skin, static_cast<CPlugSkel*>(solid->Skel), log) && ok;
        else if (auto* rigid = MwNod_Cast<CPlugVisual3D>(visual))
        {
            rigid->TransformRigid(location);
            rigid->UpdateBBox();
        }
    }
    for (u32 i = 0; i < parts.Count; i++)
        parts[i] = SPlugExportedPart();
    return ok;
}

} // namespace

bool ModelTree_ExportMeshToSolid2Model(CPlugModelMesh* mesh, const GmIso4& location, u32 lodMask,
                                       CPlugSolid2Model* solid, const CrystalConvertParams* params, IClassicLog* log)
{
    return ExportPlacedMesh(mesh, location, lodMask, solid, params, log, nullptr);
}

namespace
{

CPlugSolid2Model* ConvertToSolid2Model(CPlugModel* model, const CrystalConvertParams* params, IClassicLog* log,
                                       CMwNodRef* spentModel)
{
    CPlugModelTree* root = model ? model->GetModelTree() : nullptr;
    CMwNodRef solidRef(new CPlugSolid2Model());
    auto* solid = static_cast<CPlugSolid2Model*>(solidRef.Get());
    MwNod_SetRef(solid->Skel, model ? model->Skel : nullptr);
    solid->ConversionWord = 1;
    if (root)
    {
        CMwNodRef tree = WorkingTree(root, params, log, spentModel);
        auto* work = static_cast<CPlugModelTree*>(tree.Get());
        if (!work)
            return nullptr;
        AddLightSockets(solid, work);
        GmIso4 identity;
        identity.SetIdentity();
        SExportCache cache;
        CountMeshUses(work, cache);
        cache.MeshesAreMerged = params && params->IsMergeNodes && params->IsMergeLodMeshes;
        if (!ExportNode(solid, work, identity, params, log, &cache))
            return nullptr;
    }
    if (params && params->IsComputeLightmap &&
        !Solid2Model_ComputeLightMap(solid, static_cast<const SPlugLibMaterial*>(params->MaterialLibrary),
                                     params->MaterialLibraryCount, params->MaterialContext, log))
        return nullptr;
    CSystemTimeStamp now;
    now.SetNow();
    now.ToFileTime(&solid->CreationTime);
    solid->AddRef();
    return solid;
}

} // namespace

CPlugSolid2Model* ModelTree_ConvertToSolid2Model(CPlugModel* model, const CrystalConvertParams* params,
                                                 IClassicLog* log)
{
    return ConvertToSolid2Model(model, params, log, nullptr);
}

CPlugSolid2Model* ModelTree_ConvertToSolid2Model(CMwNodRef&& model, const CrystalConvertParams* params,
                                                 IClassicLog* log)
{
    CMwNodRef spent(std::move(model));
    return ConvertToSolid2Model(MwNod_Cast<CPlugModel>(spent.Get()), params, log, &spent);
}
