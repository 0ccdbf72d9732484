// The model tree, its walk and its chunks; LOD meshes; the model; their chunk
// lists and members; refusals of looping trees.
#include "PlugModelTree.h"

#include "ChunkStreamTestSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "GoldenBytesTestSupport.h"
#include "LogTestSupport.h"
#include "ModelTestSupport.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Feeds raw bytes to a single chunk and returns how many were left unread. Zero means that the
// chunk consumed exactly what was given, so a test can catch a field that is skipped.
u32 ReadChunk(CMwNod& nod, u32 chunkId, Bytes bytes)
{
    CClassicBufferMemory memory;
    memory.AttachData(bytes.empty() ? nullptr : bytes.data(), u32(bytes.size()));
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    nod.ArchiveChunk(&archive, chunkId);
    return memory.Size - memory.Position;
}

// The identifier form of an unassigned name (after the table's version), an
// identity placement and zero pivots: the head of the older tree chunks.
void Head(Bytes& bytes)
{
    Word(bytes, 3);
    Word(bytes, 0xFFFFFFFFu);
    // Elements 0, 4 and 8 are the diagonal of the 3x3 rotation; the last three of the twelve are
    // the translation.
    for (u32 i = 0; i < 12; i++)
        Real(bytes, (i == 0 || i == 4 || i == 8) ? 1.f : 0.f);
    for (u32 i = 0; i < 6; i++)
        Real(bytes, 0.f);
}

// Reads a member through the parameter system instead of the C++ field, which also reaches
// computed members. The index counts within the class's own Members, so reordering them breaks the
// callers. The result is read as a u32, so the member must be 32 bits wide. The checks are EXPECT
// because GoogleTest's ASSERT macros need a function that returns void.
u32 ReadMember(CMwNod* nod, const CMwClassInfo& info, u32 index)
{
    CMwParamPath path;
    EXPECT_TRUE(path.PushMember(info.Members[index]));
    CMwParamValue value;
    EXPECT_EQ(CMwNod_GetParamByPath(nod, &path, &value), 0u);
    return value.Value ? *static_cast<const u32*>(value.Value) : 0xFFFFFFFFu;
}

GmIso4 Translation(f32 x, f32 y, f32 z)
{
    GmIso4 iso = IdentityIso();
    iso.trans = {x, y, z};
    return iso;
}

// Mode 0 includes the start node, mode 1 begins with its children. Next returns null at the end of
// the walk, which ends the loop.
std::vector<CPlugModelTree*> Walk(CPlugModelTree* root, u32 mode)
{
    CPlugModelTreeIterator it;
    it.Start(root, mode);
    std::vector<CPlugModelTree*> nodes;
    while (CPlugModelTree* node = it.Next())
        nodes.push_back(node);
    return nodes;
}

class PlugModelTreeTest : public ModelEngineTest
{
protected:
    // The node comes back without an owner: a test passes it to Own or hangs it below a parent.
    CPlugModelTree* Node(const char* name)
    {
        CPlugModelTree* node = new CPlugModelTree();
        node->Id = MeshId(name);
        return node;
    }
};

} // namespace

TEST_F(PlugModelTreeTest, TheWalkVisitsTheSubTreeBelowItsStartInPreOrder)
{
    CPlugModelTree* root = Own(Node("Root"));
    EXPECT_EQ(Walk(root, 1), std::vector<CPlugModelTree*>{});
    EXPECT_EQ(Walk(root, 0), std::vector<CPlugModelTree*>{root});

    CPlugModelTree* a = Node("A");
    CPlugModelTree* a1 = Node("A1");
    CPlugModelTree* a2 = Node("A2");
    CPlugModelTree* b = Node("B");
    root->AddChild(a);
    a->AddChild(a1);
    a->AddChild(a2);
    root->AddChild(b);
    // A null child is ignored, so the list keeps its two entries.
    root->AddChild(nullptr);
    EXPECT_EQ(root->Childs.Count, 2u);
    EXPECT_EQ(Walk(root, 0), (std::vector<CPlugModelTree*>{root, a, a1, a2, b}));
    EXPECT_EQ(Walk(root, 1), (std::vector<CPlugModelTree*>{a, a1, a2, b}));
    // Started inside, the walk never climbs above its start.
    EXPECT_EQ(Walk(a, 0), (std::vector<CPlugModelTree*>{a, a1, a2}));
    EXPECT_EQ(Walk(a2, 0), std::vector<CPlugModelTree*>{a2});

    // A child that leaves keeps no link to the node it left.
    CPlugModelTree* kept = Own(Node("Kept"));
    // This replaces A1 in slot 0, and A1 is not touched afterwards. The new child is also held by
    // Own, so it can still be inspected once the parent has let go of it.
    a->SetChild(0, kept);
    EXPECT_EQ(kept->Parent, a);
    a->RemoveChild(0);
    EXPECT_EQ(kept->Parent, nullptr);
    GmIso4 world;
    // Without a parent the world location is the node's own, here the identity. A stale parent
    // link would bring the old parent's placement in.
    kept->GetWorldLocation(world);
    EXPECT_EQ(V(world.trans), "(0,0,0)");
}

TEST_F(PlugModelTreeTest, ParallelListsStayParallel)
{
    CPlugModelTree* node = Own(Node("N"));
    node->SetLodMesh(node->AddLodMesh(), new CPlugModelLodMesh());
    node->SetLodMeshLoc(0, Translation(1.f, 2.f, 3.f));
    // Changing the count puts the placements back to identity, even that of the entry that stays,
    // while its mesh is kept. Placements therefore have to be set after the count.
    node->SetLodMeshCount(2);
    EXPECT_EQ(node->LodMeshesLocs.Count, 2u);
    EXPECT_EQ(V(node->LodMeshesLocs[0].trans), "(0,0,0)");
    EXPECT_NE(node->LodMeshes[0], nullptr);
    EXPECT_EQ(node->LodMeshes[1], nullptr);

    // The entries are Other, Lamp, Other, with the surface disabled for Lamp alone. Once entry 0
    // is removed, name and switch must both have moved down to index 0; a list left behind would
    // show Other or 0.
    for (u32 i = 0; i < 3; i++)
    {
        const u32 g = node->AddChildGen();
        node->SetChildGenId(g, MeshId(i == 1 ? "Lamp" : "Other"));
        node->SetChildGenDisableSurface(g, i == 1);
    }
    node->RemoveChildGen(0);
    ASSERT_EQ(node->ChildGens.Count, 2u);
    EXPECT_EQ(node->ChildGensLocs.Count, 2u);
    EXPECT_EQ(MeshIdText(node->ChildGensIds[0]), "Lamp");
    EXPECT_EQ(node->ChildGensDisableSurface[0], 1u);

    node->SetSurface(node->AddSurface(), new CPlugModelMesh());
    node->RemoveSurface(0);
    // The counts are unsigned, so a sum of zero means that both lists are empty.
    EXPECT_EQ(node->Surfaces.Count + node->SurfaceLocs.Count, 0u);
}

TEST_F(PlugModelTreeTest, OlderChunksMakeOneLodMeshAndNewerVersionsAreRefused)
{
    // Three meshes (null in a plain archive) and two distances.
    Bytes bytes;
    Head(bytes);
    Word(bytes, 3);
    Word(bytes, 2);
    Real(bytes, 10.f);
    Real(bytes, 50.f);
    Word(bytes, 0); // no child
    CPlugModelTree* node = Own(new CPlugModelTree());
    // Two distances serve three levels: level 1 takes 50, and the last level, which has none, gets
    // the far distance. A return of 0 shows that the child count at the end was read too.
    EXPECT_EQ(ReadChunk(*node, 0x09072005, bytes), 0u);
    ASSERT_EQ(node->LodMeshes.Count, 1u);
    const CPlugModelLodMesh* lod = static_cast<CPlugModelLodMesh*>(node->LodMeshes[0]);
    ASSERT_EQ(lod->Levels.Count, 3u);
    EXPECT_EQ(lod->Levels[1].Distance, 50.f);
    EXPECT_EQ(lod->Levels[2].Distance, PlugModelLodMesh_FarDistance);
    EXPECT_EQ(lod->Levels[2].Meshes.Count, 1u);

    // One entry is put in place beforehand to show that a refused chunk leaves the node as it was.
    // The 5 after the version must not be taken for a count.
    node->AddChildGen();
    CLogCapture log;
    Bytes newer;
    Word(newer, 2);
    Word(newer, 5);
    ReadChunk(*node, 0x0907200D, newer);
    EXPECT_NE(log.Get().find("ChunkId: 0907200D uses a unknown version 2 (> 1)"), std::string::npos);
    EXPECT_EQ(node->ChildGens.Count, 1u);
}

TEST_F(PlugModelTreeTest, ATreeThroughAFileKeepsItsContentParentsAndWorldLocations)
{
    CPlugModelTree* root = Own(Node("Root"));
    root->Location = Translation(10.f, 0.f, 0.f);
    root->OptimFlags = 0;
    CPlugModelTree* arm = Node("Arm");
    arm->Location = Translation(0.f, 5.f, 0.f);
    CPlugModelTree* hand = Node("Hand");
    hand->Location = Translation(0.f, 0.f, 1.f);
    root->AddChild(arm);
    arm->AddChild(hand);

    CPlugModelLodMesh* lod = new CPlugModelLodMesh();
    lod->SetLevelCount(2);
    lod->SetLevelDistance(0, 25.f);
    // Level 0 stays without meshes and level 1 gets one, so the file has to keep the levels apart
    // and not just a total.
    lod->SetLevelMeshCount(1, 1);
    lod->SetLevelMesh(1, 0, new CPlugModelMesh());
    lod->SetLevelMeshLoc(1, 0, Translation(1.f, 1.f, 1.f));
    lod->Flags = 1;
    lod->OptimGroupId = MeshId("Group");
    lod->NamedValues.Add({MeshId("Tag"), 9});
    hand->SetLodMesh(hand->AddLodMesh(), lod);
    hand->SetSurface(hand->AddSurface(), new CPlugModelMesh());
    const u32 g = hand->AddChildGen();
    hand->SetChildGen(g, new CPlugModelMesh());
    hand->SetChildGenId(g, MeshId("Light"));
    hand->SetChildGenDisableSurface(g, true);
    hand->SetAttachedNodCount(1);
    hand->SetAttachedNod(0, new CPlugModelMesh());

    CMwNod* copy = CopyThroughFile(root);
    ASSERT_NE(copy, nullptr);
    CPlugModelTree* loaded = static_cast<CPlugModelTree*>(copy);
    EXPECT_EQ(MeshIdText(loaded->Id), "Root");
    EXPECT_EQ(loaded->OptimFlags, 0u);
    ASSERT_EQ(loaded->Childs.Count, 1u);
    CPlugModelTree* loadedHand = loaded->GetChild(0)->GetChild(0);
    EXPECT_EQ(loadedHand->Parent, loaded->GetChild(0));
    EXPECT_EQ(loaded->GetChild(0)->Parent, loaded);
    GmIso4 world;
    loadedHand->GetWorldLocation(world);
    // The placements add up along the parents: (10,0,0), (0,5,0) and (0,0,1) give (10,5,1). This
    // works only if loading has restored the parent links, which the checks above test directly.
    EXPECT_EQ(V(world.trans), "(10,5,1)");

    ASSERT_EQ(loadedHand->LodMeshes.Count, 1u);
    const CPlugModelLodMesh* loadedLod = static_cast<CPlugModelLodMesh*>(loadedHand->LodMeshes[0]);
    ASSERT_EQ(loadedLod->Levels.Count, 2u);
    EXPECT_EQ(loadedLod->Levels[0].Distance, 25.f);
    ASSERT_EQ(loadedLod->Levels[1].Meshes.Count, 1u);
    EXPECT_TRUE(loadedLod->Levels[1].Meshes[0]->IsA(PlugClassId_ModelMesh));
    EXPECT_EQ(V(loadedLod->Levels[1].Locs[0].trans), "(1,1,1)");
    EXPECT_EQ(loadedLod->Flags, 1u);
    EXPECT_EQ(MeshIdText(loadedLod->OptimGroupId), "Group");
    ASSERT_EQ(loadedLod->NamedValues.Count, 1u);
    EXPECT_EQ(loadedLod->NamedValues[0].Value, 9u);
    EXPECT_EQ(loadedHand->Surfaces.Count, 1u);
    ASSERT_EQ(loadedHand->ChildGens.Count, 1u);
    EXPECT_EQ(MeshIdText(loadedHand->ChildGensIds[0]), "Light");
    EXPECT_EQ(loadedHand->ChildGensDisableSurface[0], 1u);
    EXPECT_EQ(loadedHand->AttachedNods.Count, 1u);
}

TEST_F(PlugModelTreeTest, AFileWhoseNodeListsItselfOrAnAncestorIsRefused)
{
    // The loop runs from root through child back to root in the first round, and through a
    // grandchild as well in the second.
    for (bool self : {true, false})
    {
        CPlugModelTree* root = Own(Node("Root"));
        CPlugModelTree* child = Node("Child");
        root->AddChild(child);
        CPlugModelTree* looping = self ? child : Node("Grandchild");
        if (!self)
            child->AddChild(looping);
        // Only a file can hold the loop: the interface is used here to write one.
        looping->Childs.Add(root);
        // The entry was added straight to the list, so its reference is taken by hand; the Release
        // further down gives it back.
        root->AddRef();

        CLogCapture log;
        EXPECT_EQ(CopyThroughFile(root), nullptr) << self;
        EXPECT_NE(log.Get().find("CPlugModelTree: a child that is not a node below this one"), std::string::npos);

        // The loop is undone in this order: first the entry goes, then the reference taken for it.
        // Left in place, it would have the nodes holding one another when the test lets go of
        // root.
        looping->Childs.Clear();
        root->Release();
        root->Parent = nullptr;
    }
}

TEST_F(PlugModelTreeTest, LodMeshLevelsAndMembers)
{
    CPlugModelLodMesh* lod = Own(new CPlugModelLodMesh());
    lod->SetLevelCount(2);
    lod->SetLevelDistance(0, 10.f);
    lod->SetLevelDistance(1, 50.f);
    lod->SetLevelMeshCount(1, 2);
    lod->SetLevelMeshLoc(1, 0, Translation(1.f, 0.f, 0.f));
    // A new level count resets the distances of all levels, so the 10 and 50 set above are lost.
    // Set the count first, then the distances.
    lod->SetLevelCount(3);
    for (const CPlugModelLodMesh_Level& level : lod->Levels)
        EXPECT_EQ(level.Distance, PlugModelLodMesh_FarDistance);
    lod->SetLevelMeshCount(1, 1);
    EXPECT_EQ(V(lod->Levels[1].Locs[0].trans), "(0,0,0)");

    // Member 0 is computed from the cell size: 1e-6 reads as off and 1e-4 as on, so tiny sizes
    // count as zero.
    lod->OptimSplitGridCellSize = {1e-6f, 0.f, 0.f};
    EXPECT_EQ(ReadMember(lod, CPlugModelLodMesh::ClassInfo, 0), 0u);
    lod->OptimSplitGridCellSize = {1e-4f, 0.f, 0.f};
    EXPECT_EQ(ReadMember(lod, CPlugModelLodMesh::ClassInfo, 0), 1u);

    CPlugModelTree* node = Own(new CPlugModelTree());
    EXPECT_EQ(ReadMember(node, CPlugModelTree::ClassInfo, 12), 1u);
    CPlugModelMesh* mesh = Own(new CPlugModelMesh());
    mesh->SetVertexCount(3);
    // Two polygons with four corners and one with three: member 6 counts the triangles and reads
    // 1, member 7 counts the quads and reads 2.
    mesh->AddPolygon(4);
    mesh->AddPolygon(3);
    mesh->AddPolygon(4);
    EXPECT_EQ(ReadMember(mesh, CPlugModelMesh::ClassInfo, 6), 1u);
    EXPECT_EQ(ReadMember(mesh, CPlugModelMesh::ClassInfo, 7), 2u);
    EXPECT_EQ(ReadMember(mesh, CPlugModelMesh::ClassInfo, 0), 3u);
}

TEST_F(PlugModelTreeTest, ChunkListsAreTheClassesOwnAfterTheirBases)
{
    CPlugModel* model = Own(new CPlugModel());
    // Index 0 and 1 belong to the bases, and the six own chunks 0x09092000 to 0x09092005 follow at
    // 2 to 7. The tree works alike: one base chunk and the 14 ids ending in 00 to 0D make 15.
    EXPECT_EQ(model->GetChunkCount(), 8u);
    EXPECT_EQ(model->GetChunkId(1), 0x09051000u);
    EXPECT_EQ(model->GetChunkId(2), 0x09092000u);
    EXPECT_EQ(model->GetChunkId(7), 0x09092005u);
    EXPECT_TRUE(model->IsA(0x09051000u) && model->IsA(0x0902B000u));
    EXPECT_EQ(model->GeneratorFlags, 2u);
    CPlugModelTree* tree = Own(new CPlugModelTree());
    EXPECT_EQ(tree->GetChunkCount(), 15u);
    EXPECT_EQ(tree->GetChunkId(14), 0x0907200Du);
    CPlugModelMesh* mesh = Own(new CPlugModelMesh());
    EXPECT_EQ(mesh->GetChunkCount(), 22u);
    EXPECT_EQ(mesh->GetChunkId(21), 0x09073014u);
    CPlugModelLodMesh* lod = Own(new CPlugModelLodMesh());
    EXPECT_EQ(lod->GetChunkCount(), 8u);
}

TEST_F(PlugModelTreeTest, AModelKeepsItsTreeOrOnlyItsFile)
{
    CPlugModel* model = Own(new CPlugModel());
    model->SetModelTree(new CPlugModelTree());
    model->Origin.Set("Origin", 6);
    // 0.5 and 0.25 are exact in binary, so the loaded values can be compared for equality.
    model->ExportScale = 0.5f;
    model->VertexPositionsQuantize = 0.25f;
    CPlugModel* loaded = static_cast<CPlugModel*>(CopyThroughFile(model));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetModelTree(), nullptr);
    EXPECT_EQ(std::string(loaded->Origin.GetText()), "Origin");
    EXPECT_EQ(loaded->ExportScale, 0.5f);
    EXPECT_EQ(loaded->VertexPositionsQuantize, 0.25f);

    // With a file, the file alone is stored.
    model->SetModelFile(new CPlugModelLodMesh());
    CPlugModel* fromFile = static_cast<CPlugModel*>(CopyThroughFile(model));
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->GetModelTree(), nullptr);
    ASSERT_NE(fromFile->ModelFile, nullptr);
    // The model still has its tree and a scale of 0.5 when it is written. The copy shows the
    // default 1, so these settings are not stored beside a file.
    EXPECT_EQ(fromFile->ExportScale, 1.f);

    // The old quantisation chunk is read and dropped.
    Bytes old;
    Real(old, 3.f);
    EXPECT_EQ(ReadChunk(*model, 0x09092003, old), 0u);
    // The model still held 0.25 from above. Reading the chunk leaves 0, neither the old value nor
    // the 3 from the bytes.
    EXPECT_EQ(model->VertexPositionsQuantize, 0.f);
}
