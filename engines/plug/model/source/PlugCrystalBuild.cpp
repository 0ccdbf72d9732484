// CPlugCrystal's builds: the crystal as a model mesh, a model, a scene tree, a
// solid model or a surface, and the tree generation that goes through them.
// They convert through the model tools, so they stand with the models, above
// the geometry that holds the rest of the class (PlugCrystal.cpp).

#include "PlugCrystal.h"

#include "ClassicLog.h"
#include "Crystal.h"
#include "CrystalConvertParams.h"
#include "ModelTreeExport.h"
#include "ModelTreeLod.h"
#include "ModelTreeSolid2Model.h"
#include "MwNodRef.h"
#include "PlugModel.h"
#include "PlugModelMesh.h"
#include "PlugModelTools.h"
#include "PlugSolid2Model.h"
#include "PlugSurface.h"
#include "PlugTree.h"
#include "SystemEngine.h"

// Returns a new mesh that the caller must take into a reference, or null when the mesh runs out of
// room for vertices. Without a crystal the result still has its material slots but no polygons.
CPlugModelMesh* CPlugCrystal::BuildModelMesh()
{
    CPlugModelMesh* mesh = new CPlugModelMesh();
    mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    mesh->SetPolyListFlag(PlugMeshPoly_IsSmoothingGroup, true);
    mesh->PolyFormat.Flags |= PlugMeshPoly_IsVertexNormal;
    // Slots keep the order of Materials, so a face's MaterialIndex can serve directly as the slot
    // number.
    mesh->SetMaterialCount(Materials.Count);
    for (u32 i = 0; i < Materials.Count; i++)
        mesh->SetMaterialUser(i, Materials[i].MaterialInst);
    if (!Crystal)
        return mesh;
    // The first drawn face decides the uv layer count for the whole mesh; with no drawn face it
    // stays 0.
    u32 layers = 0;
    bool layersSet = false;
    Crystal->Faces.ForEach([&](const CCrystalFace& face, u32) {
        if (!layersSet && face.IsDrawn())
        {
            layers = face.UvSetCount;
            layersSet = true;
        }
    });
    mesh->SetUvLayerCount(layers);
    CFastBuffer<CrystalDrawVertex> vertices;
    CFastBuffer<CrystalDrawTriangle> triangles;
    bool grown = true; // false once the mesh could not get room for a vertex
    Crystal->Faces.ForEach([&](const CCrystalFace& face, u32) {
        // A return only leaves the current face, so after a failure the remaining faces have to be
        // passed over here.
        if (!face.IsDrawn() || !grown)
            return;
        CrystalFace_ComputeDraw(Crystal, &face, 0, &vertices, &triangles);
        // An index past the pairs names no slot, as -1 does.
        const u32 slot = u32(face.MaterialIndex) < Materials.Count ? u32(face.MaterialIndex) : PlugMesh_NoValue;
        for (u32 t = 0; t < triangles.Count; t++)
        {
            const u32 p = mesh->AddPolygon(3);
            mesh->SetPolygonMaterialIndex(p, slot);
            mesh->SetPolygonSmoothingGroup(p, face.SmoothingGroup);
            for (u32 c = 0; c < 3; c++)
            {
                const CrystalDrawVertex& draw = vertices[triangles[t].Indices[c]];
                // Corners are not shared: a face drawn as two triangles adds six vertices, each
                // with its own normal and uvs.
                const u32 v = mesh->AddVertex();
                if (v == PlugMesh_NoValue)
                {
                    grown = false;
                    return;
                }
                mesh->SetPosition(v, draw.Position);
                mesh->GetPolygonCorners(p, PlugMeshChannel_Position)[c] = v;
                // The count before the Add is the index the new normal will get, so these two
                // lines must keep their order. The uv stores below work the same way.
                mesh->GetPolygonCorners(p, PlugMeshChannel_Normal)[c] = mesh->Normals.Count;
                mesh->Normals.Add(draw.Normal);
                // A draw vertex carries two uv sets, Uv0 and Uv1, hence the limit of 2.
                for (u32 layer = 0; layer < layers && layer < 2; layer++)
                {
                    CFastBuffer<GmVec2>& store = mesh->TexCoords[layer];
                    mesh->GetPolygonCorners(p, PlugMeshChannel_UvLayer0 + layer)[c] = store.Count;
                    store.Add(layer == 0 ? draw.Uv0 : draw.Uv1);
                }
            }
        }
    });
    if (!grown)
    {
        // The half-filled mesh is released when this reference leaves the scope.
        CMwNodRef release(mesh);
        return nullptr;
    }
    return mesh;
}

// Crystallise has to run before the mesh is read from the faces. A failed mesh gives a null model.
CPlugModel* CPlugCrystal::BuildModel()
{
    if (Crystal)
        Crystal->Crystallise();
    CMwNodRef mesh(BuildModelMesh());
    return mesh.Get() ? CPlugModel_CreateFromMesh(mesh.Get(), nullptr) : nullptr;
}

// The tree comes back with its collision already updated, so Generate can attach it as it is.
CPlugTree* CPlugCrystal::BuildTree(u32 rooted)
{
    CMwNodRef model(BuildModel());
    CrystalConvertParams params;
    params.IsRooted = rooted;
    CPlugTree* tree = ModelTree_ConvertToPlugTree(static_cast<CPlugModel*>(model.Get()), &params,
                                                  ClassicLog_Get());
    UpdateCollision(tree);
    return tree;
}

// The mode is stored as the solid's Kind, and mode 1 also asks for the lightmap.
CPlugSolid2Model* CPlugCrystal::BuildSolid2Model(u32 mode, const void* library, u32 libraryWord, void* context,
                                                 IClassicLog* log)
{
    CMwNodRef model(BuildModel());
    CrystalConvertParams params;
    params.IsRooted = 1;
    params.IsNoVisuals = 0;
    params.IsSinglePartInParent = 1;
    params.IsOptimizeVertexCache = 1;
    params.IsMergeNodes = 1;
    params.IsRemapArtistUvs = 1;
    params.DamagePrefix = '_';
    params.MaterialLibrary = library;
    params.MaterialLibraryCount = libraryWord;
    params.MaterialContext = context;
    params.IsComputeLightmap = mode == 1 ? 1 : 0;
    CPlugSolid2Model* solid = ModelTree_ConvertToSolid2Model(static_cast<CPlugModel*>(model.Get()), &params, log);
    if (!solid)
        return nullptr;
    solid->Kind = mode;
    // A context is read as the address of a writer pointer. Either may be null, and the solid's
    // Text is then left alone.
    if (context)
        if (IPlugCrystalPathWriter* writer = *static_cast<IPlugCrystalPathWriter**>(context))
        {
            CSystemEngine* system = SystemEngine_Get();
            writer->WritePathText(system ? system->GetRoot(0) : nullptr, &solid->Text);
            // Only the folder part is kept, whichever separator ends it.
            const char* text = solid->Text.GetText();
            // For "Media\Solid\Box" the last separator is at 11, which leaves "Media\Solid". Text
            // without a separator becomes empty.
            u32 cut = 0;
            for (u32 i = 0; i < solid->Text.GetLength(); i++)
                if (text[i] == '\\' || text[i] == '/')
                    cut = i;
            solid->Text.SetLength(cut);
        }
    return solid;
}

// Takes the same steps as BuildModel up to the mesh, then exports a surface from it, or returns
// null if the mesh failed.
CPlugSurface* CPlugCrystal::BuildSurface()
{
    if (Crystal)
        Crystal->Crystallise();
    CMwNodRef mesh(BuildModelMesh());
    return mesh.Get() ? CPlugModelTools::MeshExportToSurface(static_cast<CPlugModelMesh*>(mesh.Get())) : nullptr;
}

void CPlugCrystal::Generate(CPlugTree* tree)
{
    if (!tree)
        return;
    // The earlier result goes first, so that generating twice does not leave two trees under the
    // same parent.
    ClearGenerated(tree);
    tree->AddChild(BuildTree(0));
}
