// Levels of detail grouped by name, the LOD name parse, and the mesh walk.
#include "ModelTreeLod.h"

#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// One expected level of the merged LOD mesh. Distance is compared with exact equality, so a table
// row has to hold the very float that the grouping stores.
struct SLevel
{
    f32 Distance;
    std::vector<const char*> Meshes; // names of the meshes, in order
};

// One row of the grouping table. An Ok row without Levels expects the children to stay where they
// are and no LOD mesh; a row that is not Ok is checked for its return value and its message alone.
struct SGroupCase
{
    const char* Name;
    std::vector<const char*> Children;
    // Empty selects implicit distances, where a level's distance is its LOD number: A_LOD0 and
    // A_LOD2 give 0 and 2. With n explicit distances there are n + 1 slots, and the last gets the
    // largest float: {1} puts A_LOD1 at 3.4028235e38 and refuses A_LOD3 (max 1).
    std::vector<f32> Distances;
    // Fewer filled levels than this is a failure: with a minimum of 2 and only A_LOD0, slot 1 is
    // empty and the message names lod 1.
    u32 MinLevels;
    bool Ok;
    std::vector<SLevel> Levels; // of the one new LOD mesh; none: no LOD mesh
    const char* Message;
};

class ModelTreeLodTest : public ModelEngineTest
{
protected:
    // A leaf node holding one mesh of the same name, placed at (x, 0, 0).
    CPlugModelTree* Leaf(const char* name, f32 x = 0.f)
    {
        CPlugModelMesh* mesh = new CPlugModelMesh();
        // The mesh takes the node's name too, because grouping removes the node and only the mesh
        // can then tell which child a level came from.
        mesh->Id.SetFromName(name);
        CPlugModelTree* node = new CPlugModelTree();
        node->Id.SetFromName(name);
        node->SetLodMeshCount(1);
        node->SetLodMesh(0, CPlugModelLodMesh_CreateSingle(mesh));
        node->Location.trans = {x, 0.f, 0.f};
        return node;
    }
    // Adds one leaf per name in the given order. That order matters: meshes of the same level are
    // expected in child order, as A_LOD0 before B_LOD0.
    CPlugModelTree* Parent(const std::vector<const char*>& children)
    {
        CPlugModelTree* root = Own(new CPlugModelTree());
        for (const char* name : children)
            root->AddChild(Leaf(name));
        return root;
    }
    CTestTextLog Log;
};

TEST_F(ModelTreeLodTest, SiblingsNamedWithLodNumbersBecomeLevels)
{
    const SGroupCase cases[] = {
        {"implicit, in any order and case", {"Car_LOD2", "Car_LOD0", "Car_lod1"}, {}, 0, true,
         {{0.f, {"Car_LOD0"}}, {1.f, {"Car_lod1"}}, {2.f, {"Car_LOD2"}}}, ""},
        {"two meshes of one level", {"A_LOD0", "B_LOD0"}, {}, 0, true, {{0.f, {"A_LOD0", "B_LOD0"}}}, ""},
        {"implicit gap", {"A_LOD0", "A_LOD2"}, {}, 0, true, {{0.f, {"A_LOD0"}}, {2.f, {"A_LOD2"}}}, ""},
        {"explicit stops at the empty slot", {"A_LOD0", "A_LOD2"}, {10.f, 20.f}, 0, true, {{10.f, {"A_LOD0"}}}, ""},
        {"explicit far level", {"A_LOD1", "A_LOD0"}, {1.f}, 0, true,
         {{1.f, {"A_LOD0"}}, {3.4028235e38f, {"A_LOD1"}}}, ""},
        {"explicit single level", {"A_LOD0"}, {1.f}, 0, true, {{1.f, {"A_LOD0"}}}, ""},
        {"explicit index beyond the slots", {"A_LOD3"}, {1.f}, 0, false, {}, "invalid lod index (3) (max 1) \r\n"},
        {"explicit level below the minimum", {"A_LOD0"}, {1.f}, 2, false, {}, "No mesh for lod 1\r\n"},
        {"no LOD names", {"Wheel", "Door"}, {}, 0, true, {}, ""},
    };
    for (const SGroupCase& c : cases)
    {
        // Grouping rewrites the tree it is given, so each row needs a new one. The log is shared
        // by the rows and has to be emptied as well, since the message is expected at its very
        // start.
        CPlugModelTree* root = Parent(c.Children);
        Log.Text.clear();
        EXPECT_EQ(ModelTree_GroupLodMeshesByName(root, c.Distances.data(), u32(c.Distances.size()), c.MinLevels, &Log),
                  c.Ok)
            << c.Name;
        // A find result of 0 means the log begins with the message. An empty Message therefore
        // accepts whatever was logged.
        EXPECT_EQ(Log.Text.find(c.Message), 0u) << c.Name << ": " << Log.Text;
        if (!c.Ok)
            continue;
        ASSERT_EQ(root->LodMeshes.Count, c.Levels.empty() ? 0u : 1u) << c.Name;
        if (c.Levels.empty())
        {
            EXPECT_EQ(root->Childs.Count, c.Children.size()) << c.Name;
            continue;
        }
        // Children that became levels have left the node; their meshes are now reached through the
        // LOD mesh only.
        EXPECT_EQ(root->Childs.Count, 0u) << c.Name;
        const auto* lod = static_cast<const CPlugModelLodMesh*>(root->LodMeshes[0]);
        ASSERT_EQ(lod->Levels.Count, c.Levels.size()) << c.Name;
        for (u32 l = 0; l < lod->Levels.Count; l++)
        {
            EXPECT_EQ(lod->Levels[l].Distance, c.Levels[l].Distance) << c.Name;
            ASSERT_EQ(lod->Levels[l].Meshes.Count, c.Levels[l].Meshes.size()) << c.Name;
            for (u32 m = 0; m < lod->Levels[l].Meshes.Count; m++)
                EXPECT_EQ(MeshIdText(static_cast<CPlugModelMesh*>(lod->Levels[l].Meshes[m])->Id),
                          c.Levels[l].Meshes[m])
                    << c.Name;
        }
    }
}

// Body_LOD0 has children, so its own LOD name does not make it a level of the root: it stays a
// child, and its two doors become two levels on it.
TEST_F(ModelTreeLodTest, NodesWithChildrenAreGroupedInsideAndPlacementsCompose)
{
    CPlugModelTree* root = Own(new CPlugModelTree());
    CPlugModelTree* body = new CPlugModelTree();
    body->Id.SetFromName("Body_LOD0");
    body->AddChild(Leaf("Door_LOD0", 3.f));
    body->AddChild(Leaf("Door_LOD1", 5.f));
    root->AddChild(body);
    ASSERT_TRUE(ModelTree_GroupLodMeshesByName(root, nullptr, 0, 0, &Log));
    ASSERT_EQ(root->Childs.Count, 1u);
    EXPECT_EQ(root->LodMeshes.Count, 0u);
    ASSERT_EQ(body->LodMeshes.Count, 1u);
    const auto* lod = static_cast<const CPlugModelLodMesh*>(body->LodMeshes[0]);
    // The door node is gone, so its placement has moved into the level: Door_LOD1 stood at x = 5
    // and its mesh keeps that place.
    ExpectNear(lod->Levels[1].Locs[0].trans, {5.f, 0.f, 0.f}, 0.f);

    // A LOD node that brings several LOD meshes cannot be one level.
    CPlugModelTree* parent = Parent({"A_LOD0"});
    // Leaf already gave A_LOD0 one LOD mesh; AddLodMesh appends a second slot and returns the
    // index that SetLodMesh fills.
    parent->GetChild(0)->SetLodMesh(parent->GetChild(0)->AddLodMesh(), CPlugModelLodMesh_CreateSingle(nullptr));
    EXPECT_FALSE(ModelTree_GroupLodMeshesByName(parent, nullptr, 0, 0, &Log));
}

TEST_F(ModelTreeLodTest, LodNamesParseAnyLengthSafely)
{
    // Case is ignored and text may follow the digits. A name without digits after _LOD counts as
    // found with number 0, -1 wraps to 0xFFFFFFFF, and a number that is too large stops at
    // 0x7FFFFFFF.
    struct
    {
        std::string Name;
        bool Found;
        u32 Number;
    } const cases[] = {
        {"Car_LOD2", true, 2},
        {"car_lod12_high", true, 12},
        {"Car_LOD", true, 0},
        {"Car_LODx", true, 0},
        {"Car_LOD-1", true, 0xFFFFFFFFu},
        {"Car_LOD99999999999", true, 0x7FFFFFFFu},
        {"CarLOD1", false, 0},
        {std::string(600, 'a') + "_LOD5" + std::string(600, 'b'), true, 5},
    };
    for (const auto& c : cases)
    {
        // Starting from 77 shows whether the parse writes the number: Car_LOD must store a real 0,
        // not leave the variable alone.
        u32 number = 77;
        EXPECT_EQ(ModelTree_LodNameParse(c.Name.c_str(), &number), c.Found) << c.Name;
        if (c.Found)
        {
            EXPECT_EQ(number, c.Number) << c.Name;
        }
    }
}

TEST_F(ModelTreeLodTest, CollectedMeshesCarryTheirWorldPlacement)
{
    CPlugModelTree* root = Own(new CPlugModelTree());
    root->Location.trans = {0.f, 100.f, 0.f};
    CPlugModelTree* leaf = Leaf("Leaf", 1.f);
    leaf->SetLodMeshLoc(0, GmIso4{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.f, 0.f, 10.f}});
    auto* lod = static_cast<CPlugModelLodMesh*>(leaf->LodMeshes[0]);
    lod->SetLevelCount(2);
    lod->SetLevelMeshCount(1, 1);
    lod->SetLevelMesh(1, 0, new CPlugModelMesh());
    root->AddChild(leaf);
    root->SetSurface(root->AddSurface(), new CPlugModelMesh());

    CFastBuffer<CMwNod*> meshes;
    CFastBuffer<GmIso4> locations;
    // The default filter leaves surfaces out, so the root's surface mesh is missing here and the
    // two levels of the leaf are all that is collected.
    ModelTree_CollectMeshes(root, {}, meshes, locations);
    ASSERT_EQ(meshes.Count, 2u); // both levels
    EXPECT_EQ(meshes[1], lod->Levels[1].Meshes[0]);
    // The level's placement, the LOD mesh's, the node's, the root's.
    ExpectNear(locations[1].trans, {1.f, 100.f, 10.f}, 0.f);
    ModelTree_CollectFilter all;
    all.IncludeSurfaces = 1;
    // The same buffers are passed again. The count becomes 3 and not 5, so a collection replaces
    // what the buffers held.
    ModelTree_CollectMeshes(root, all, meshes, locations);
    ASSERT_EQ(meshes.Count, 3u);
    EXPECT_EQ(meshes[0], root->Surfaces[0]); // a node's surfaces come before its children
    ExpectNear(locations[0].trans, {0.f, 100.f, 0.f}, 0.f);
    // One surface and the first of the two levels remain, which makes 2.
    all.FirstLevelOnly = 1;
    ModelTree_CollectMeshes(root, all, meshes, locations);
    EXPECT_EQ(meshes.Count, 2u);

    // The second mesh ends up as a surface of the model's tree. With the filter still asking for
    // surfaces and first levels, both meshes are collected.
    CPlugModel* model = Own(CPlugModel_CreateFromMesh(new CPlugModelMesh(), new CPlugModelMesh()));
    EXPECT_EQ(model->GetModelTree()->Surfaces.Count, 1u);
    ModelTree_CollectMeshes(model->GetModelTree(), all, meshes, locations);
    EXPECT_EQ(meshes.Count, 2u);
}

} // namespace
