/*
 * Builds small model trees out of unit squares, exports them as scene trees or solids, and checks
 * the nodes, flags and console messages that come out. The fixture starts the engines, hooks the
 * console into a string, and supplies the meshes, parameters and log that the tests pass on. The
 * first two tests hand exported parts straight to a tree node; the later ones go through a whole
 * model tree or a model. Parameters are read from the fixture at each export, so a test can flip a
 * switch and export the same model again.
 */
#include "ModelTreeExport.h"

#include "CrystalConvertParams.h"
#include "IClassicLog.h"
#include "MeshBuilder.h"
#include "ModelTestSupport.h"
#include "PlugLight.h"
#include "PlugMaterial.h"
#include "PlugModelExport.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelTree.h"
#include "PlugSolid.h"
#include "PlugTree.h"
#include "PlugTreeGenerator.h"
#include "PlugTreeLight.h"
#include "PlugTreeVisualMip.h"
#include "PlugVisualIndexedTriangles.h"
#include "StringLogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// The four corners run counter-clockwise in the plane z = 0, and both triangles share the diagonal
// from 0 to 2.
const std::vector<GmVec3> Square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const Triangles SquareTriangles = {{0, 1, 2}, {0, 2, 3}};

class ModelTreeExportTest : public ModelEngineTest
{
protected:
    void SetUp() override
    {
        // The engines must be up before a test creates any nod, so the base goes first. The hook
        // keeps the address of Console, which collects the text of every export in the test.
        ModelEngineTest::SetUp();
        PlugModelExport_SetConsoleHook(ModelTest_ConsoleToText, &Console);
    }
    void TearDown() override
    {
        // Console dies with the fixture, so the hook has to let go of its address here; a later
        // message would otherwise be appended to a destroyed string.
        PlugModelExport_SetConsoleHook(nullptr, nullptr);
        ModelEngineTest::TearDown();
    }

    // Each call makes a new mesh with a new material in its single slot. Levels hold the same mesh
    // only where a test passes one pointer twice.
    CPlugModelMesh* Mesh()
    {
        CPlugModelMesh* mesh = Own(BuildMesh(Square, SquareTriangles));
        mesh->SetMaterialCount(1);
        mesh->SetMaterial(0, Own(new CPlugMaterial()));
        return mesh;
    }

    // A LOD mesh of levels levels, each with one square; a null place in
    // level 0 before its square.
    CPlugModelLodMesh* LodMesh(u32 levels)
    {
        CPlugModelLodMesh* lod = Own(new CPlugModelLodMesh());
        lod->SetLevelCount(levels);
        for (u32 l = 0; l < levels; l++)
        {
            // The square goes into the last place: index 1 of 2 in level 0, which leaves index 0
            // unset, and index 0 of 1 in the other levels.
            const u32 places = l == 0 ? 2 : 1;
            lod->SetLevelMeshCount(l, places);
            lod->SetLevelMesh(l, places - 1, Mesh());
            // Distances grow with the level: 10, 20 and 30 for three levels.
            lod->SetLevelDistance(l, f32(10 * (l + 1)));
        }
        return lod;
    }

    // Deletes the exported tree when the test ends.
    CPlugTree* Export(CPlugModelTree* node)
    {
        CPlugTree* tree = ModelTree_ExportToPlugTree(node, &Params, &Log);
        Own(tree);
        return tree;
    }

    CrystalConvertParams Params;
    CStringLog Log;
    std::string Console;
};

TEST_F(ModelTreeExportTest, PartsGoOntoAChildlessParentOrIntoNewChildren)
{
    CFastBuffer<SPlugExportedPart> parts;
    const GmIso4 identity = IdentityIso();
    // A mesh with one material gives one part. The assertions stop the test here, since parts[0]
    // is read below.
    ASSERT_TRUE(CPlugModelExport::NewExportPath(Mesh(), &identity, &Params, &parts, &Log)) << Log.Text;
    ASSERT_EQ(parts.Count, 1u);
    CPlugTree* single = Own(new CPlugTree());
    PlugModelTools_VisMatsExportToTree(parts.Items, 1, single, &Params);
    EXPECT_EQ(single->Childs.Count, 0u);
    EXPECT_EQ(single->Visual, parts[0].Visual.Get());

    // The second part borrows the first one's visual and differs by its name, so the children can
    // be told apart: the unnamed part leaves its child's Id unassigned, the other becomes "Door".
    SPlugExportedPart* second = parts.AddSlot();
    second->Visual.Set(parts[0].Visual.Get());
    second->Name.Set("Door");
    CPlugTree* parent = Own(new CPlugTree());
    PlugModelTools_VisMatsExportToTree(parts.Items, 2, parent, &Params);
    ASSERT_EQ(parent->Childs.Count, 2u);
    EXPECT_EQ(parent->Visual, nullptr);
    EXPECT_TRUE(parent->Childs[0]->Id.IsUnassigned());
    EXPECT_STREQ(parent->Childs[1]->Id.GetName(), "Door");
    EXPECT_TRUE(parent->Childs[1]->Flags & PlugTreeFlag_IsRooted);
}

TEST_F(ModelTreeExportTest, ThePartsMaterialSetsTheNodesVisibilityAndShadow)
{
    CFastBuffer<SPlugExportedPart> parts;
    const GmIso4 identity = IdentityIso();
    ASSERT_TRUE(CPlugModelExport::NewExportPath(Mesh(), &identity, &Params, &parts, &Log)) << Log.Text;
    ASSERT_EQ(parts.Count, 1u);
    auto* material = new CPlugMaterial();
    material->RenderFlags = (material->RenderFlags & ~(1u << 17)) | (1u << 18); // hidden, casts shadows
    parts[0].Material.Set(material);
    CPlugTree* node = Own(new CPlugTree());
    // The node starts with both bits opposite to what the material asks for, bit 3 set and bit 14
    // clear, so the checks pass only if the export changes both.
    node->Flags = (node->Flags | (1u << 3)) & ~(1u << 14);
    PlugModelTools_VisMatsExportToTree(parts.Items, 1, node, &Params);
    EXPECT_EQ(node->Material, material);
    EXPECT_FALSE(node->Flags & (1u << 3));
    EXPECT_TRUE(node->Flags & (1u << 14));
}

TEST_F(ModelTreeExportTest, ModelTreeBecomesASceneTree)
{
    CPlugModelTree* root = Own(new CPlugModelTree());
    root->Id = MeshId("Car");
    CPlugModelTree* body = new CPlugModelTree();
    body->Id = MeshId("Body");
    GmIso4 moved = IdentityIso();
    moved.trans = {0, 2, 0};
    body->Location = moved;
    root->AddChild(body);
    // Three levels on the body must give a mip node, while the single level on the root must give
    // a plain visual node.
    body->SetLodMesh(body->AddLodMesh(), LodMesh(3));
    root->SetLodMesh(root->AddLodMesh(), LodMesh(1));

    // A model placed on the tree: a generator of its own.
    CPlugModel* generator = Own(new CPlugModel());
    generator->SetModelTree(Own(new CPlugModelTree()));
    CPlugLight* light = Own(new CPlugLight());
    CPlugMaterial* unsupported = Own(new CPlugMaterial());
    // The material stands for a nod that cannot be placed as a child: it adds no node and leaves
    // one console line. The indices run from 0 to 2, so the generator is named "Gen0".
    for (CMwNod* nod : {static_cast<CMwNod*>(generator), static_cast<CMwNod*>(light),
                        static_cast<CMwNod*>(unsupported)})
    {
        const u32 i = root->AddChildGen();
        root->SetChildGen(i, nod);
        root->SetChildGenId(i, MeshId(("Gen" + std::to_string(i)).c_str()));
        root->SetChildGenLoc(i, moved);
    }

    CPlugTree* tree = Export(root);
    EXPECT_STREQ(tree->Id.GetName(), "Car");
    // The root was given no location, the body was; the flag follows that.
    EXPECT_FALSE(tree->Flags & PlugTreeFlag_UseLocation);
    // The body, the generator, the light, then the single-level visual node.
    ASSERT_EQ(tree->Childs.Count, 4u);
    CPlugTree* bodyTree = tree->Childs[0];
    EXPECT_STREQ(bodyTree->Id.GetName(), "Body");
    EXPECT_TRUE(bodyTree->Flags & PlugTreeFlag_UseLocation);
    EXPECT_EQ(bodyTree->Location.trans.y, 2.f);
    EXPECT_EQ(tree->Childs[1]->Generator, generator);
    EXPECT_STREQ(tree->Childs[1]->Id.GetName(), "Gen0");
    ASSERT_TRUE(tree->Childs[2]->IsA(PlugClassId_TreeLight));
    EXPECT_EQ(static_cast<CPlugTreeLight*>(tree->Childs[2])->PlugLight, light);
    EXPECT_FALSE(tree->Childs[2]->Flags & PlugTreeFlag_TestBBoxVisibility);
    EXPECT_NE(tree->Childs[3]->Visual, nullptr); // the empty place was passed over
    // Comparing the whole text also proves that the generator and the light raised no message. The
    // class id is printed in decimal.
    EXPECT_EQ(Console, " while exporting tree(Car), gen of unsupported classid ( " +
                           std::to_string(PlugClassId_Material) + ")\r\n");

    // Three levels: a mip node, one level tree each, farthest last.
    ASSERT_EQ(bodyTree->Childs.Count, 1u);
    ASSERT_TRUE(bodyTree->Childs[0]->IsA(PlugClassId_TreeVisualMip));
    auto* mip = static_cast<CPlugTreeVisualMip*>(bodyTree->Childs[0]);
    ASSERT_EQ(mip->LevelsTree.Count, 3u);
    EXPECT_EQ(mip->LevelsFarZ[2], 30.f);
    for (CPlugTree* level : mip->LevelsTree)
        EXPECT_NE(level->Visual, nullptr);

    // Without visuals only the nodes, generators and light remain.
    Params.IsNoVisuals = 1;
    CPlugTree* bare = Export(root);
    // Four children less the root's visual node leave three, and the body loses its mip node.
    EXPECT_EQ(bare->Childs.Count, 3u);
    EXPECT_EQ(bare->Childs[0]->Childs.Count, 0u);
}

TEST_F(ModelTreeExportTest, ModelGeneratingTheTreeBeingExportedIsSkipped)
{
    // The body holds a model whose tree holds, two models deep, the body itself.
    CPlugModelTree* body = Own(new CPlugModelTree());
    body->Id = MeshId("Body");
    CPlugModel* outer = Own(new CPlugModel());
    CPlugModel* inner = Own(new CPlugModel());
    CPlugModelTree* outerTree = Own(new CPlugModelTree());
    outerTree->SetChildGen(outerTree->AddChildGen(), inner);
    outer->SetModelTree(outerTree);
    // This closes the loop: body, outer, outerTree, inner and back to body.
    inner->SetModelTree(body);
    body->SetChildGen(body->AddChildGen(), outer);
    CPlugTree* tree = Export(body);
    // The outer model is dropped already at the body, though the loop only closes through inner,
    // and it is reported with the same message as an unsupported class.
    EXPECT_EQ(tree->Childs.Count, 0u);
    EXPECT_EQ(Console, " while exporting tree(Body), gen of unsupported classid ( " +
                           std::to_string(PlugClassId_Model) + ")\r\n");
    // Break the loop of references so that the models can go.
    body->SetChildGen(0, nullptr);
}

TEST_F(ModelTreeExportTest, ModelConvertsToASolidWithSharedMipGeometryHoisted)
{
    // A model without a model tree still converts, to a solid whose tree exists but has no
    // children.
    CPlugSolid* empty = Own(ModelTree_ConvertToSolid(Own(new CPlugModel()), &Params, &Log));
    ASSERT_NE(empty->Tree, nullptr);
    EXPECT_EQ(empty->Tree->Childs.Count, 0u);
    EXPECT_EQ(empty->StoredWord, 1u);

    // Two levels drawing one square: with sharing, the square leaves the mip
    // and the mip, left with nothing of its own, goes.
    CPlugModel* model = Own(new CPlugModel());
    CPlugModelTree* root = new CPlugModelTree();
    model->SetModelTree(root);
    CPlugModelLodMesh* lod = Own(new CPlugModelLodMesh());
    lod->SetLevelCount(2);
    // One mesh serves both levels, so their geometry and material are identical; LodMesh would
    // make a separate square for each level.
    CPlugModelMesh* square = Mesh();
    for (u32 l = 0; l < 2; l++)
    {
        lod->SetLevelMeshCount(l, 1);
        lod->SetLevelMesh(l, 0, square);
        lod->SetLevelDistance(l, f32(l + 1));
    }
    root->SetLodMesh(root->AddLodMesh(), lod);
    // Both rounds convert the same model, so the first must leave it fit for the second.
    for (const u32 share : {1u, 0u})
    {
        Params.IsShareMipGeometry = share;
        CPlugSolid* solid = Own(ModelTree_ConvertToSolid(model, &Params, &Log));
        // The root has one child either way, so its kind decides: with sharing a plain node that
        // carries the visual, without it a mip node that has none itself.
        ASSERT_EQ(solid->Tree->Childs.Count, 1u) << share;
        CPlugTree* only = solid->Tree->Childs[0];
        EXPECT_EQ(only->IsA(PlugClassId_TreeVisualMip), !share);
        EXPECT_EQ(only->Visual != nullptr, bool(share));
        EXPECT_EQ(only->OwnerSolid, solid);
    }
    // No quantisation: the model keeps its own meshes.
    EXPECT_EQ(lod->Levels[0].Meshes[0], square);
}

} // namespace
