#include "ModelTreeExport.h"

#include "CrystalConvertParams.h"
#include "FastString.h"
#include "PlugLight.h"
#include "PlugMaterial.h"
#include "PlugModel.h"
#include "PlugModelExport.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTree.h"
#include "PlugShader.h"
#include "PlugGeometryUtils.h"
#include "PlugSolid.h"
#include "PlugTree.h"
#include "PlugTreeGenerator.h"
#include "PlugTreeLight.h"
#include "PlugTreeVisualMip.h"
#include "PlugVisual.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

namespace
{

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

bool HasCollidableChild(const CPlugTree* tree)
{
    for (u32 i = 0; i < tree->GetChildCount(0); i++)
        if (tree->GetChild(i, 0)->Flags & PlugTreeFlag_IsCollidable)
            return true;
    return false;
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
        if (!(params->IsSinglePartInParent && count == 1 && parent->GetChildCount(0) == 0))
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
    // The node's surfaces are exported by the surface tools, which are not
    // part of this program yet: SURFACE EXPORT GOES HERE (Surfaces with
    // SurfaceLocs; a single surface on a bare node goes onto the node itself).
    if (HasCollidableChild(tree))
        tree->SetFlag(PlugTreeFlag_IsCollidable, true);
    return tree;
}

CPlugTree* ModelTree_ConvertToPlugTree(CPlugModel* model, const CrystalConvertParams* params, IClassicLog* log)
{
    CPlugModelTree* const modelTree = model ? model->GetModelTree() : nullptr;
    // The export only reads the model tree, so it runs on the model's own.
    // The steps that rework a working copy first (lightmap coordinates,
    // flattening with damage parts, LOD-mesh and surface merges, position
    // quantisation, grid splits) come with the model tools that do them.
    CPlugTree* const tree = modelTree ? ModelTree_ExportToPlugTree(modelTree, params, log) : new CPlugTree();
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
