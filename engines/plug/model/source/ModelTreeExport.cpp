#include "ModelTreeExport.h"
#include "ModelTreeLightMap.h"

#include "CrystalConvertParams.h"
#include "FastString.h"
#include "IClassicLog.h"
#include "ModelTreeFlatten.h"
#include "MwNodRef.h"
#include "PlugLight.h"
#include "PlugMaterial.h"
#include "PlugModel.h"
#include "PlugModelExport.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTools.h"
#include "PlugModelTree.h"
#include "PlugShader.h"
#include "PlugGeometryUtils.h"
#include "PlugSolid.h"
#include "PlugSurface.h"
#include "PlugTree.h"
#include "PlugTreeGenerator.h"
#include "PlugTreeLight.h"
#include "PlugTreeVisualMip.h"
#include "PlugVisual.h"
#include "SystemArchiveNod.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

namespace
{

GmIso4 IdentityIso()
{
    GmIso4 identity;
    identity.SetIdentity();
    return identity;
}

// The parts of every mesh of one level, each placed by its level location
// and then by location.
void ExportLevel(const CPlugModelLodMesh_Level& level, const GmIso4& location, CPlugTree* into,
                 const CrystalConvertParams* params, IClassicLog* log)
{
    CFastBuffer<SPlugExportedPart> parts;
    for (u32 j = 0; j < level.Meshes.Count; j++)
    {
        CMwNod* const mesh = level.Meshes[j];
        // A LOD node that brought no mesh leaves its place empty.
        if (!mesh || !mesh->IsA(PlugClassId_ModelMesh))
            continue;
        GmIso4 placed = j < level.Locs.Count ? level.Locs[j] : location;
        if (j < level.Locs.Count)
            placed.PreMultiply(location);
        CPlugModelExport::NewExportPath(static_cast<CPlugModelMesh*>(mesh), &placed, params, &parts, log);
    }
    PlugModelTools_VisMatsExportToTree(parts.Items, parts.Count, into, params);
}

void WarnUnsupportedGenerator(const CPlugModelTree* node, const CMwNod* generator)
{
    const CFastString name = node->Id.GetText();
    char text[512];
    std::snprintf(text, sizeof(text), " while exporting tree(%s), gen of unsupported classid ( %" PRIu32 ")\r\n",
                  name.GetText(), generator->GetClassId());
    PlugModelExport_WriteConsoleLine(text);
}

// True when the model's tree holds node, directly or through the trees of the
// models it generates. Each model is entered once, so that models generating
// one another still end.
bool ModelGeneratesNode(CPlugModel* model, const CPlugModelTree* node, std::vector<const CMwNod*>* entered)
{
    for (const CMwNod* seen : *entered)
        if (seen == model)
            return false;
    entered->push_back(model);
    std::vector<CPlugModelTree*> pending;
    if (model->ModelTree && model->ModelTree->IsA(PlugClassId_ModelTree))
        pending.push_back(static_cast<CPlugModelTree*>(model->ModelTree));
    while (!pending.empty())
    {
        CPlugModelTree* const current = pending.back();
        pending.pop_back();
        if (current == node)
            return true;
        for (CMwNod* generator : current->ChildGens)
            if (generator && generator->IsA(PlugClassId_Model) &&
                ModelGeneratesNode(static_cast<CPlugModel*>(generator), node, entered))
                return true;
        for (CMwNod* child : current->Childs)
            if (child && child->IsA(PlugClassId_ModelTree))
                pending.push_back(static_cast<CPlugModelTree*>(child));
    }
    return false;
}

// A model placed on the tree it is made of would generate itself without end.
bool GeneratesItself(const CPlugModelTree* node, CMwNod* generator)
{
    std::vector<const CMwNod*> entered;
    return generator->IsA(PlugClassId_Model) &&
           ModelGeneratesNode(static_cast<CPlugModel*>(generator), node, &entered);
}

void ExportChildGenerators(CPlugModelTree* node, CPlugTree* tree, const CrystalConvertParams* params)
{
    for (u32 i = 0; i < node->ChildGens.Count; i++)
    {
        CMwNod* const generator = node->ChildGens[i];
        if (!generator)
            continue;
        GmIso4 location;
        location.SetIdentity();
        if (i < node->ChildGensLocs.Count)
            location = node->ChildGensLocs[i];
        const CMwId id = i < node->ChildGensIds.Count ? node->ChildGensIds[i] : CMwId();
        if (GeneratesItself(node, generator))
            WarnUnsupportedGenerator(node, generator);
        else if (generator->IsA(PlugClassId_TreeGenerator))
        {
            CPlugTree* child = new CPlugTree();
            ModelTree_SetTreeLocation(child, location);
            child->SetIsRooted(params->IsRooted);
            child->SetGenerator(static_cast<CPlugTreeGenerator*>(generator), true);
            child->SetId(id);
            tree->AddChild(child);
        }
        else if (generator->IsA(PlugClassId_Light))
        {
            CPlugTreeLight* child = new CPlugTreeLight();
            ModelTree_SetTreeLocation(child, location);
            child->SetPlugLight(static_cast<CPlugLight*>(generator));
            child->SetId(id);
            child->SetFlag(PlugTreeFlag_TestBBoxVisibility, false);
            tree->AddChild(child);
            child->UpdateLight();
        }
        else
            WarnUnsupportedGenerator(node, generator);
    }
}

// The node's surfaces that are meshes, each with its place (the identity
// where the node gives none).
void CollectSurfaceMeshes(const CPlugModelTree* node, CFastBuffer<CPlugModelMesh*>& meshes,
                          CFastBuffer<GmIso4>& locations)
{
    for (u32 i = 0; i < node->Surfaces.Count; i++)
        if (auto* mesh = MwNod_Cast<CPlugModelMesh>(node->Surfaces[i]))
        {
            meshes.Add(mesh);
            locations.Add(i < node->SurfaceLocs.Count ? node->SurfaceLocs[i] : IdentityIso());
        }
}

// The collision surfaces of the node's surface meshes: one surface goes onto
// a bare tree itself (its place folded into the tree's), the first one at
// the identity onto the tree, every other onto a new child at its place.
void ExportSurfaces(CPlugModelTree* node, CPlugTree* tree, const CrystalConvertParams* params)
{
    CFastBuffer<CPlugModelMesh*> meshes;
    CFastBuffer<GmIso4> locations;
    CollectSurfaceMeshes(node, meshes, locations);
    if (meshes.Count == 0)
        return;
    CFastBuffer<CPlugSurface*> surfaces;
    CFastBuffer<GmIso4> surfaceLocs;
    CPlugModelTools::MeshesExportToSurfaces(&meshes, &locations, &surfaces, &surfaceLocs);
    const bool bare = !tree->Visual && tree->GetChildCount(0) == 0;
    for (u32 i = 0; i < surfaces.Count; i++)
    {
        CPlugTree* holder = tree;
        if (surfaces.Count == 1 && bare)
        {
            GmIso4 placed = surfaceLocs[i];
            placed.PreMultiply(tree->Location);
            ModelTree_SetTreeLocation(tree, placed);
        }
        else if (!(i == 0 && surfaceLocs[i].IsNearEqual(IdentityIso())))
        {
            holder = new CPlugTree();
            holder->SetIsRooted(params->IsRooted);
            ModelTree_SetTreeLocation(holder, surfaceLocs[i]);
            tree->AddChild(holder);
        }
        holder->SetSurface(surfaces[i]);
        holder->SetFlag(PlugTreeFlag_IsCollidable, true);
    }
    for (CPlugSurface* surface : surfaces)
        surface->Release();
}

bool HasCollidableChild(const CPlugTree* tree)
{
    for (u32 i = 0; i < tree->GetChildCount(0); i++)
        if (tree->GetChild(i, 0)->Flags & PlugTreeFlag_IsCollidable)
            return true;
    return false;
}

// The working tree's steps before the export.

// Quantisation steps no larger than a float's precision at 1 change nothing.
constexpr f32 QuantizeStepMin = 1.1920929e-7f;

// Runs visit(node, world location) over the tree, parents first.
template <class TVisit>
void ForEachNode(CPlugModelTree* node, const GmIso4& parentWorld, TVisit&& visit)
{
    GmIso4 world = node->Location;
    world.PreMultiply(parentWorld);
    visit(node, world);
    for (u32 c = 0; c < node->Childs.Count; c++)
        if (CPlugModelTree* child = node->GetChild(c))
            ForEachNode(child, world, visit);
}

template <class TVisit>
void ForEachNode(CPlugModelTree* root, TVisit&& visit)
{
    ForEachNode(root, IdentityIso(), visit);
}

// The node's surfaces become the one mesh they merge into, at the identity;
// when nothing merges, they stay as they are.
void MergeNodeSurfaces(CPlugModelTree* node, const CrystalConvertParams* params, IClassicLog* log)
{
    if (node->Surfaces.Count == 0)
        return;
    CFastBuffer<CPlugModelMesh*> meshes;
    CFastBuffer<GmIso4> locations;
    CollectSurfaceMeshes(node, meshes, locations);
    CMwNodRef merged(CPlugModelTools::MeshMergeTransformed(&meshes, locations.Items, &params->Consolidate));
    if (!merged.Get())
    {
        IClassicLog::Printf(log, "surfaces of %s not merged\r\n", node->Id.GetText().GetText());
        return;
    }
    node->SetSurfaceCount(1);
    node->SetSurface(0, merged.Get());
    node->SetSurfaceLoc(0, IdentityIso());
}

// A copy of the mesh with its positions brought onto the quantisation grid
// at its world place; it takes the place of the mesh it was made from.
CMwNodRef QuantizedCopy(CMwNod* nod, f32 step, const GmIso4& location)
{
    CMwNodRef copy;
    if (auto* mesh = MwNod_Cast<CPlugModelMesh>(nod))
    {
        copy.Set(mesh->Clone());
        CPlugModelExport::MeshCheckQuantizeRange(static_cast<CPlugModelMesh*>(copy.Get()), step, &location);
    }
    return copy;
}

void QuantizeNode(CPlugModelTree* node, const GmIso4& world, f32 step)
{
    for (u32 i = 0; i < node->LodMeshes.Count; i++)
    {
        auto* lod = MwNod_Cast<CPlugModelLodMesh>(node->LodMeshes[i]);
        if (!lod)
            continue;
        GmIso4 lodPlace = node->LodMeshesLocs[i];
        lodPlace.PreMultiply(world);
        for (u32 k = 0; k < lod->Levels.Count; k++)
            for (u32 j = 0; j < lod->Levels[k].Meshes.Count; j++)
            {
                GmIso4 placed = j < lod->Levels[k].Locs.Count ? lod->Levels[k].Locs[j] : IdentityIso();
                placed.PreMultiply(lodPlace);
                CMwNodRef copy = QuantizedCopy(lod->Levels[k].Meshes[j], step, placed);
                if (copy.Get())
                    lod->SetLevelMesh(k, j, copy.Get());
            }
    }
    for (u32 i = 0; i < node->Surfaces.Count; i++)
    {
        GmIso4 placed = i < node->SurfaceLocs.Count ? node->SurfaceLocs[i] : IdentityIso();
        placed.PreMultiply(world);
        CMwNodRef copy = QuantizedCopy(node->Surfaces[i], step, placed);
        if (copy.Get())
            node->SetSurface(i, copy.Get());
    }
}

// The tree's own deep copy: the quantisation changes meshes that the model
// (and other models) may share.
CMwNodRef DeepCopy(CPlugModelTree* tree)
{
    CMwNod* copy = tree;
    if (SystemArchiveNod_CloneThroughMemory(&copy, false) && copy && copy != tree &&
        copy->IsA(PlugClassId_ModelTree))
        return CMwNodRef(copy);
    if (copy && copy != tree)
        CMwNodRef dropped(copy);
    // Without a memory copy, the tree's copy with copies of its meshes.
    u32 instances = 0;
    CMwNodRef cloned;
    if (CPlugModelTree* clone = ModelTree_Clone(tree, true, &instances))
    {
        cloned.Set(clone);
        clone->Release();
    }
    return cloned;
}

// Every LOD mesh that asks for a grid split is replaced, in its place, by
// the LOD meshes of its cells, each at the split one's location.
void SplitNodeByGrid(CPlugModelTree* node, const GmIso4& world)
{
    struct SPlaced
    {
        CMwNodRef Lod;
        GmIso4 Location;
    };
    std::vector<SPlaced> kept;
    bool split = false;
    for (u32 i = 0; i < node->LodMeshes.Count; i++)
    {
        CMwNod* const nod = node->LodMeshes[i];
        const GmIso4 location = node->LodMeshesLocs[i];
        auto* lod = MwNod_Cast<CPlugModelLodMesh>(nod);
        if (!lod || !lod->IsSplitGridUsed())
        {
            kept.push_back({CMwNodRef(nod), location});
            continue;
        }
        GmIso4 placed = location;
        placed.PreMultiply(world);
        CFastBuffer<CPlugModelLodMesh*> cells;
        CPlugModelTools::LodMeshesSplitByGrid(lod, &placed, &lod->OptimSplitGridOrigin, &lod->OptimSplitGridCellSize,
                                              &cells);
        for (CPlugModelLodMesh* cell : cells)
        {
            kept.push_back({CMwNodRef(cell), location});
            cell->Release(); // the split's reference; the list holds its own
        }
        split = true;
    }
    if (!split)
        return;
    node->SetLodMeshCount(u32(kept.size()));
    for (u32 i = 0; i < kept.size(); i++)
    {
        node->SetLodMesh(i, kept[i].Lod.Get());
        node->SetLodMeshLoc(i, kept[i].Location);
    }
}

// The working tree: a copy of the model's, reshaped by the parameters. Its
// meshes are copies too: the lightmap pass rewrites their coordinates and
// folding damage parts writes into the intact mesh, and neither may reach the
// model being converted.
CMwNodRef WorkingTree(CPlugModel* model, CPlugModelTree* root, const CrystalConvertParams* params, IClassicLog* log)
{
    u32 instances = 0;
    CMwNodRef work;
    CPlugModelTree* clone = ModelTree_Clone(root, true, &instances);
    if (!clone)
    {
        IClassicLog::Printf(log, "Model instances nested too deep\r\n");
        return work;
    }
    work.Set(clone);
    clone->Release();
    ModelTree_TransformTreeGenSolidLightMapUvs(clone);
    if (!params->IsMergeNodes)
        return work;

    CPlugModelTree* flat = ModelTree_Flatten(clone, char(params->DamagePrefix), log);
    work.Set(flat);
    flat->Release();
    if (params->IsMergeLodMeshes)
        ForEachNode(flat, [params](CPlugModelTree* node, const GmIso4&) {
            ModelTree_MergeNodeLodMeshes(node, &params->Consolidate);
        });
    if (params->IsMergeSurfaces)
        ForEachNode(flat, [params, log](CPlugModelTree* node, const GmIso4&) { MergeNodeSurfaces(node, params, log); });
    const f32 step = model->VertexPositionsQuantize;
    if (step > QuantizeStepMin)
    {
        CMwNodRef copy = DeepCopy(static_cast<CPlugModelTree*>(work.Get()));
        if (!copy.Get())
        {
            IClassicLog::Printf(log, "positions not quantized: the tree could not be copied\r\n");
            return work;
        }
        work = copy;
        ForEachNode(static_cast<CPlugModelTree*>(work.Get()),
                    [step](CPlugModelTree* node, const GmIso4& world) { QuantizeNode(node, world, step); });
    }
    ForEachNode(static_cast<CPlugModelTree*>(work.Get()), &SplitNodeByGrid);
    return work;
}

} // namespace

void ModelTree_SetTreeLocation(CPlugTree* tree, const GmIso4& location)
{
    GmIso4 identity;
    identity.SetIdentity();
    const bool isIdentity = location.IsNearEqual(identity);
    tree->SetLocation(isIdentity ? identity : location);
    tree->SetUseLocation(!isIdentity);
}

void PlugModelTools_VisMatsExportToTree(const SPlugExportedPart* parts, u32 count, CPlugTree* parent,
                                        const CrystalConvertParams* params)
{
    for (u32 i = 0; i < count; i++)
    {
        const SPlugExportedPart& part = parts[i];
        CPlugTree* node = parent;
        // A parent that already draws a visual (an earlier LOD mesh's part)
        // keeps it: the part gets a node of its own.
        if (!(params->IsSinglePartInParent && count == 1 && parent->GetChildCount(0) == 0 && !parent->Visual))
        {
            node = new CPlugTree();
            node->SetIsRooted(params->IsRooted);
            if (part.Name.GetLength())
            {
                CMwId id;
                id.SetFromName(part.Name.GetText());
                node->SetId(id);
            }
            parent->AddChild(node);
        }
        if (params->IsNodeIdFromMaterial && !part.MaterialId.IsUnassigned())
            node->SetId(part.MaterialId);
        CPlugMaterial* const material = MwNod_Cast<CPlugMaterial>(part.Material.Get());
        node->SetVisual(static_cast<CPlugVisual*>(part.Visual.Get()), nullptr, material, false);
        // The material decides whether the node is seen and casts shadows.
        if (material)
        {
            SPlugMaterialTree target;
            target.Flags = &node->Flags;
            target.Visual = node->Visual;
            target.Shader = MwNod_Cast<CPlugShader>(node->Shader);
            material->ApplyToTree(target);
        }
    }
}

void ModelTree_ExportLodMeshToPlugTree(CPlugModelLodMesh* lodMesh, const GmIso4& location, CPlugTree* parent,
                                       const CrystalConvertParams* params, IClassicLog* log)
{
    if (!lodMesh || lodMesh->Levels.Count == 0)
        return;
    if (lodMesh->Levels.Count == 1)
        return ExportLevel(lodMesh->Levels[0], location, parent, params, log);
    CPlugTreeVisualMip* mip = new CPlugTreeVisualMip();
    for (const CPlugModelLodMesh_Level& level : lodMesh->Levels)
    {
        CPlugTree* levelTree = new CPlugTree();
        levelTree->SetUseLocation(false);
        ExportLevel(level, location, levelTree, params, log);
        mip->AddLevel(levelTree, level.Distance);
    }
    parent->AddChild(mip);
}

CPlugTree* ModelTree_ExportToPlugTree(CPlugModelTree* node, const CrystalConvertParams* params, IClassicLog* log)
{
    CPlugTree* tree = new CPlugTree();
    tree->SetIsRooted(params->IsRooted);
    ModelTree_SetTreeLocation(tree, node->Location);
    if (node->AttachedNods.Count && node->AttachedNods[0])
        tree->SetFuncTree(node->AttachedNods[0]);
    tree->SetId(node->Id);
    for (CMwNod* child : node->Childs)
        if (child && child->IsA(PlugClassId_ModelTree))
            tree->AddChild(ModelTree_ExportToPlugTree(static_cast<CPlugModelTree*>(child), params, log));
    ExportChildGenerators(node, tree, params);
    if (!params->IsNoVisuals)
        for (u32 i = 0; i < node->LodMeshes.Count; i++)
        {
            CMwNod* const lodMesh = node->LodMeshes[i];
            if (!lodMesh || !lodMesh->IsA(PlugClassId_ModelLodMesh))
                continue;
            GmIso4 location;
            location.SetIdentity();
            if (i < node->LodMeshesLocs.Count)
                location = node->LodMeshesLocs[i];
            ModelTree_ExportLodMeshToPlugTree(static_cast<CPlugModelLodMesh*>(lodMesh), location, tree, params, log);
        }
    ExportSurfaces(node, tree, params);
    if (HasCollidableChild(tree))
        tree->SetFlag(PlugTreeFlag_IsCollidable, true);
    return tree;
}

CPlugTree* ModelTree_ConvertToPlugTree(CPlugModel* model, const CrystalConvertParams* params, IClassicLog* log)
{
    CPlugModelTree* const modelTree = model ? model->GetModelTree() : nullptr;
    const CMwNodRef work = modelTree ? WorkingTree(model, modelTree, params, log) : CMwNodRef();
    CPlugModelTree* const workTree = static_cast<CPlugModelTree*>(work.Get());
    // A model placed inside itself cannot be copied: the model's own tree is
    // then exported as it stands (the export only reads it), the model that
    // generates itself passed over with a warning, rather than losing it all.
    CPlugTree* const tree = workTree    ? ModelTree_ExportToPlugTree(workTree, params, log)
                            : modelTree ? ModelTree_ExportToPlugTree(modelTree, params, log)
                                        : new CPlugTree();
    tree->UpdateVisibilityFromContent();
    tree->UpdateBBox(false);
    if (params->IsShareMipGeometry)
    {
        u32 examined = 0;
        CPlugTree_HoistSharedMipGeometry(tree, &examined);
    }
    // Pre-light coordinates are baked into one unit square: they must fit.
    CFastBuffer<SPlugPreLightUv> preLightUvs;
    CPlugTree_CollectPreLightUvs(tree, &preLightUvs);
    CPlugVisual_FitPreLightUvs(preLightUvs.Items, preLightUvs.Count);
    return tree;
}

CPlugSolid* ModelTree_ConvertToSolid(CPlugModel* model, const CrystalConvertParams* params, IClassicLog* log)
{
    CPlugTree* const tree = ModelTree_ConvertToPlugTree(model, params, log);
    CPlugSolid* const solid = new CPlugSolid();
    solid->StoredWord = 1;
    solid->SetTree(tree, true);
    return solid;
}
