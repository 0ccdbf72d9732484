// The crystal node: its chunks, and the cube crystal through the model mesh,
// the scene tree, the collision surface and the solid model.
#include "ChunkStreamTestSupport.h"
#include "CrystalTestSupport.h"
#include "GmSurfMesh.h"
#include "LogTestSupport.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugCrystal.h"
#include "PlugMaterial.h"
#include "PlugLibMaterial.h"
#include "PlugMaterialUserInst.h"
#include "PlugModelMesh.h"
#include "PlugSolid2Model.h"
#include "PlugSurface.h"
#include "PlugTestEnvironment.h"
#include "PlugTree.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Goes through the file reader, so the tests work on a crystal as a load leaves it. The function
// returns a value and so cannot use a fatal assertion; a failed read is recorded and the crystal
// is still returned.
CCrystal* LoadCrystal(const SCrystalFixture& fixture)
{
    CCrystal* crystal = new CCrystal();
    EXPECT_TRUE(ReadCrystal(*crystal, WriteCrystalFixture(fixture, 22)));
    return crystal;
}

// Gives a reference into the crystal's own pool, so assigning through it changes the face that the
// node later saves, draws or collides with.
CCrystalFace& FaceAt(CCrystal* crystal, u32 k)
{
    return *crystal->GetFace(PoolHandle(crystal->Faces, k));
}

// Each test starts with a fresh node around the cube of 8 vertices, 12 edges and 6 quads. The
// faces have no material at first (index -1), and the helpers below change the node in place, so
// they are called before anything is built from it.
class PlugCrystalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Node.Set(new CPlugCrystal());
        Crystal()->SetCrystal(LoadCrystal(CubeFixture()));
    }
    CPlugCrystal* Crystal() const { return static_cast<CPlugCrystal*>(Node.Get()); }
    CCrystal* Mesh() const { return Crystal()->GetCrystal(); }

    // Every face drawn with the material instance of the only pair.
    void GiveOneMaterial()
    {
        Crystal()->SetMaterialCount(1);
        auto* instance = new CPlugMaterialUserInst();
        instance->Link.SetFromName("Rock");
        // The library entry has to bear the same name as the instance's link, as BuildSolid2Model
        // is given this array to find the material in.
        Library[0].Name = instance->Link;
        MwNod_SetRef(Crystal()->Materials[0].MaterialInst, instance);
        // Faces start with index -1, so without this step none of them would use the pair just set
        // up.
        Mesh()->Faces.ForEach([](CCrystalFace& f, u32) { f.MaterialIndex = 0; });
    }

    // Pair 1's surface material has the given surface id; face 0 uses it.
    CPlugMaterial* GiveSurfaceMaterial(u8 surfaceId)
    {
        // Pair 0 stays empty. The returned pointer is borrowed: the pair holds the reference, and
        // the pointer is good for comparing as long as the pair keeps it.
        Crystal()->SetMaterialCount(2);
        CPlugMaterial* material = new CPlugMaterial();
        material->SurfaceId = surfaceId;
        MwNod_SetRef(Crystal()->Materials[1].SurfaceMaterial, material);
        FaceAt(Mesh(), 0).MaterialIndex = 1;
        return material;
    }

    CMwNodRef Node;
    SPlugLibMaterial Library[1];
};

// Fresh material instances one after the other in one archive, as a chunk
// holds them (only the first carries the identifier table's version).
Bytes InstanceStreams(u32 count)
{
    // A single archive serves the whole loop. With one archive per instance each would carry the
    // identifier table's version again, and the bytes would no longer match those of a chunk.
    CClassicBufferMemory memory;
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    archive.FilterR = 1;
    for (u32 i = 0; i < count; i++)
    {
        CMwNodRef instance(new CPlugMaterialUserInst());
        instance.Get()->Archive(&archive);
    }
    archive.AttachBuffer(nullptr);
    return Content(memory);
}

TEST_F(PlugCrystalTest, ChunksWithTwoMaterialPairsSaveAndLoad)
{
    Crystal()->SetMaterialCount(2);
    for (u32 i = 0; i < 2; i++)
    {
        CMwNod* instance = new CPlugMaterialUserInst();
        MwNod_SetRef(Crystal()->Materials[i].MaterialInst, instance);
    }
    // Two different faces are changed, one in its material and one in its colour, so a mix-up of
    // faces or of the two values would show in the bytes.
    FaceAt(Mesh(), 2).MaterialIndex = 1;
    FaceAt(Mesh(), 3).Color = {0.5f, 0.25f, 1.f, 1.f};

    Bytes expected;
    Word(expected, 0x09051000);
    Word(expected, 1); // saves what it generates, not kept in release saves
    Word(expected, 0x09003000);
    Word(expected, 0);
    // The plain cube's bytes still fit although faces 2 and 3 were changed: material indices and
    // colours are saved in the next chunk, face by face, and not with the crystal.
    const Bytes cube = WriteCrystalFixture(CubeFixture(), 22);
    expected.insert(expected.end(), cube.begin(), cube.end());
    Word(expected, 0x09003003);
    Word(expected, 0);
    Word(expected, 2);
    const Bytes instances = InstanceStreams(2);
    expected.insert(expected.end(), instances.begin(), instances.end());
    for (u32 k = 0; k < 6; k++)
    {
        // Faces without a pair are saved as -1, which is 0xFFFFFFFF in the stream; only face 2
        // refers to pair 1.
        Word(expected, k == 2 ? 1 : 0xFFFFFFFF);
        const GmVec4 colour = k == 3 ? GmVec4{0.5f, 0.25f, 1.f, 1.f} : GmVec4{1.f, 1.f, 1.f, 1.f};
        RealWord(expected, colour.x), RealWord(expected, colour.y), RealWord(expected, colour.z);
        RealWord(expected, colour.w);
    }
    Word(expected, 0x09003004);
    // The number holds the letters S, K, I, P from its high byte down, so they appear reversed in
    // a little-endian stream. The 8 after it is the byte length of the two zero words that follow.
    Word(expected, 0x534B4950); // "PIKS"
    Word(expected, 8);
    Word(expected, 0);
    Word(expected, 0); // no user data
    expected.insert(expected.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    EXPECT_EQ(WriteChunkStream(*Crystal()), expected);

    CMwNodRef read(new CPlugCrystal());
    auto* loaded = static_cast<CPlugCrystal*>(read.Get());
    ASSERT_EQ(ReadChunkStream(*loaded, expected), 0u);
    ASSERT_NE(loaded->GetCrystal(), nullptr);
    // The back pointer has to name the node that was loaded, not the one that was saved.
    EXPECT_EQ(loaded->GetCrystal()->Owner, loaded);
    ASSERT_EQ(loaded->Materials.Count, 2u);
    EXPECT_NE(loaded->Materials[1].MaterialInst, nullptr);
    EXPECT_EQ(FaceAt(loaded->GetCrystal(), 2).MaterialIndex, 1);
    EXPECT_FLOAT_EQ(FaceAt(loaded->GetCrystal(), 3).Color.y, 0.25f);
    // Saving the loaded node again covers the values not checked one by one, such as the colours
    // of the other faces.
    EXPECT_EQ(WriteChunkStream(*loaded), expected);
}

TEST(PlugCrystal, MaterialsWithoutACrystalFailTheLoad)
{
    Bytes stream;
    // The chunk lists no pairs at all and the load still fails. The lack of a crystal is enough,
    // because the per-face part of this chunk has nothing to be applied to.
    Word(stream, 0x09003003);
    Word(stream, 0);
    Word(stream, 0);
    stream.insert(stream.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    // The capture has to exist before the read, since the message is logged during it.
    CLogCapture log;
    CMwNodRef node(new CPlugCrystal());
    EXPECT_NE(ReadChunkStream(*node.Get(), stream), 0u);
    EXPECT_NE(log.Get().find("materials come before any crystal"), std::string::npos);
}

TEST(PlugCrystal, ANodeWithoutCrystalSavesAnEmptyOne)
{
    CMwNodRef node(new CPlugCrystal());
    // The stream always contains a crystal, so after a round trip a node that had none holds an
    // empty one instead of null.
    const Bytes stream = WriteChunkStream(*node.Get());
    CMwNodRef read(new CPlugCrystal());
    ASSERT_EQ(ReadChunkStream(*read.Get(), stream), 0u);
    ASSERT_NE(static_cast<CPlugCrystal*>(read.Get())->GetCrystal(), nullptr);
    EXPECT_EQ(static_cast<CPlugCrystal*>(read.Get())->GetCrystal()->Faces.Count, 0u);
}

TEST_F(PlugCrystalTest, ModelMeshHasOneUnsharedTriangleCornerPerDrawCorner)
{
    Crystal()->SetMaterialCount(2);
    // Each quad becomes two triangles in face order, so face 0 fills polygons 0 and 1, face 1
    // fills 2 and 3, and face 2 fills 4 and 5. With two pairs the index 5 is out of range and is
    // treated like no material.
    FaceAt(Mesh(), 0).MaterialIndex = 1;
    FaceAt(Mesh(), 1).MaterialIndex = 5; // past the pairs
    FaceAt(Mesh(), 2).SmoothingGroup = 3;
    CMwNodRef held(Crystal()->BuildModelMesh());
    auto* mesh = static_cast<CPlugModelMesh*>(held.Get());
    EXPECT_EQ(mesh->GetPolyCount(), 12u);
    // 12 triangles with 3 corners each; no vertex is shared, although the cube has only 8
    // positions.
    EXPECT_EQ(mesh->GetVertexCount(), 36u);
    EXPECT_EQ(mesh->Normals.Count, 36u);
    EXPECT_EQ(mesh->PolyFormat.UvLayerCount, 1u);
    EXPECT_EQ(mesh->TexCoords[0].Count, 36u);
    EXPECT_EQ(mesh->GetMaterialCount(), 2u);
    EXPECT_EQ(mesh->PolyMaterialIndices[0], 1u);
    EXPECT_EQ(mesh->PolyMaterialIndices[2], PlugMesh_NoValue);
    EXPECT_EQ(mesh->PolyMaterialIndices[4], PlugMesh_NoValue); // -1 too
    EXPECT_EQ(mesh->PolySmoothingGroups[4], 3u);
    EXPECT_TRUE(mesh->IsTopologyConsistent());
}

TEST_F(PlugCrystalTest, HiddenFacesBuildNothing)
{
    // Uses both ways for a face to be left out: depending on a bit of its handle it is either
    // marked invisible or given an owner index. Each face gets one of the two, so nothing remains
    // to be drawn or to collide.
    Mesh()->Faces.ForEach([](CCrystalFace& f, u32 h) {
        if (h & (1u << 10))
            f.Visible = 0;
        else
            f.OwnerIndex = 3;
    });
    CMwNodRef held(Crystal()->BuildModelMesh());
    auto* mesh = static_cast<CPlugModelMesh*>(held.Get());
    EXPECT_EQ(mesh->GetPolyCount(), 0u);
    EXPECT_EQ(mesh->PolyFormat.UvLayerCount, 0u);
    CPlugTree tree;
    Crystal()->UpdateCollision(&tree);
    // With no face left the tree gets no surface at all, rather than an empty one.
    EXPECT_EQ(tree.Surface, nullptr);
}

TEST_F(PlugCrystalTest, NotCollidableFacesAreDrawnButDoNotCollide)
{
    CPlugMaterial* notCollidable = GiveSurfaceMaterial(PlugCrystal_NotCollidableSurfaceId);
    CMwNodRef held(Crystal()->BuildModelMesh());
    EXPECT_EQ(static_cast<CPlugModelMesh*>(held.Get())->GetPolyCount(), 12u);

    CPlugTree tree;
    Crystal()->UpdateCollision(&tree);
    ASSERT_NE(tree.Surface, nullptr);
    EXPECT_TRUE(tree.Flags & PlugTreeFlag_IsCollidable);
    auto* surface = static_cast<CPlugSurface*>(tree.Surface);
    auto* shape = static_cast<GmSurfMesh*>(surface->GetGeom());
    ASSERT_NE(shape, nullptr);
    // Face 0 is left out of the collision, which removes 2 of the 12 triangles. Its four corners
    // also belong to neighbouring faces, so all 8 welded vertices remain.
    EXPECT_EQ(shape->Triangles.Count, 10u);
    EXPECT_EQ(shape->Vertices.Count, 8u); // welded
    // IndexOf answers 0xFFFFFFFF when the entry is absent: the material that does not collide must
    // not appear in the surface's list either.
    EXPECT_EQ(surface->Materials.IndexOf(notCollidable), 0xFFFFFFFFu);
    EXPECT_EQ(shape->Triangles[0].MaterialId, 0u);
}

TEST(PlugCrystal, CollisionMaterialIndicesKeepSixteenBits)
{
    // 257 triangles, each with a surface material of its own.
    CCrystalMeshData data;
    // The count is chosen for the last index: 256 is the first that does not fit in 8 bits and
    // would come back as 0 if it were cut.
    for (u32 k = 0; k < 257; k++)
    {
        // Triangles are 1 wide and start 2 apart, so no two of them share a position that welding
        // could join.
        const f32 x = f32(k) * 2.f;
        data.Positions.Add({x, 0, 0});
        data.Positions.Add({x + 1, 0, 0});
        data.Positions.Add({x, 1, 0});
        CCrystalMeshDataFace face;
        face.CornerCount = 3;
        for (u32 j = 0; j < 3; j++)
            face.PositionIndices[j] = 3 * k + j;
        data.Faces.Add(face);
    }
    CMwNodRef node(new CPlugCrystal());
    auto* crystal = static_cast<CPlugCrystal*>(node.Get());
    CCrystal* mesh = new CCrystal();
    mesh->SetFromMeshData(data, nullptr, true);
    crystal->SetCrystal(mesh);
    crystal->SetMaterialCount(257);
    u32 k = 0;
    mesh->Faces.ForEach([&](CCrystalFace& f, u32) {
        // k follows the order of the walk, so the face visited last gets index 256 and the surface
        // id 256 % 20 = 16.
        f.MaterialIndex = s32(k);
        CPlugMaterial* material = new CPlugMaterial();
        material->SurfaceId = u8(k % 20);
        MwNod_SetRef(crystal->Materials[k].SurfaceMaterial, material);
        k++;
    });
    CPlugTree tree;
    crystal->UpdateCollision(&tree);
    auto* surface = static_cast<CPlugSurface*>(tree.Surface);
    auto* shape = static_cast<GmSurfMesh*>(surface->GetGeom());
    // All triangles are expected to collide, so none of the ids 0 to 19 used here may be the not
    // collidable one.
    ASSERT_EQ(shape->Triangles.Count, 257u);
    EXPECT_EQ(surface->Materials.Count, 257u);
    EXPECT_EQ(shape->Triangles[256].MaterialIndex, 256u);
    EXPECT_EQ(shape->Triangles[256].MaterialId, u8(256 % 20));
}

TEST_F(PlugCrystalTest, SurfaceOfTheCube)
{
    CPlugSurface* surface = Crystal()->BuildSurface();
    ASSERT_NE(surface, nullptr);
    // The reference object releases the surface at the end of the test, also when the check below
    // fails.
    CMwNodRef held(surface);
    // The mesh tools' export decides the shape's kind.
    EXPECT_NE(surface->GetGeom(), nullptr);
}

TEST_F(PlugCrystalTest, TreeAndGenerationCarryTheCubeAndItsCollision)
{
    GiveOneMaterial();
    // The tree export resolves materials through a library, which a tree
    // build does not pass: only the collision of the built tree is checked.
    CPlugTree* built = Crystal()->BuildTree(1);
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->Flags & PlugTreeFlag_IsRooted);
    ASSERT_NE(built->Surface, nullptr);
    EXPECT_EQ(static_cast<GmSurfMesh*>(static_cast<CPlugSurface*>(built->Surface)->GetGeom())->Triangles.Count, 12u);
    // The built tree belongs to the caller and is deleted directly, unlike the surface and the
    // solid model, which are released through their counts.
    delete built;

    CPlugTree tree;
    // The node becomes the generator of a tree on the stack. Generate puts its result in as one
    // unrooted child, a repeated call replaces that child, and Ungenerate takes it out again.
    tree.SetGenerator(Crystal(), false);
    Crystal()->Generate(&tree);
    EXPECT_EQ(tree.CountUnrootedChilds(), 1u);
    Crystal()->Generate(&tree);
    EXPECT_EQ(tree.CountUnrootedChilds(), 1u); // replaced, not added
    Crystal()->Ungenerate(&tree);
    EXPECT_EQ(tree.Childs.Count, 0u);
    // Detaches the node from the tree before the tree goes out of scope.
    tree.SetGenerator(nullptr, false);
}

TEST_F(PlugCrystalTest, SolidModelOfTheCube)
{
    GiveOneMaterial();
    // The first argument comes back as the model's Kind. The library is passed as a pointer and a
    // count, here the single entry that GiveOneMaterial named.
    CPlugSolid2Model* solid = Crystal()->BuildSolid2Model(2, Library, 1, nullptr, nullptr);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->Kind, 2u);
    EXPECT_GE(solid->Visuals.Count, 1u);
    solid->Release();
}

// Stands in for the caller's path service and gives a fixed text that mixes both kinds of
// separator.
class CPathWriter : public IPlugCrystalPathWriter
{
public:
    void WritePathText(CSystemFids*, CFastString* text) override { text->Set("Items\\Rocks/Big.Mesh.hvk"); }
};

TEST_F(PlugCrystalTest, SolidModelPathTextIsCutAtItsLastSeparator)
{
    GiveOneMaterial();
    CPathWriter writer;
    // The writer is handed over inside an array of one pointer, not directly.
    IPlugCrystalPathWriter* context[1] = {&writer};
    CPlugSolid2Model* solid = Crystal()->BuildSolid2Model(1, Library, 1, context, nullptr);
    ASSERT_NE(solid, nullptr);
    // The last separator is the forward slash, so the cut leaves "Items\Rocks". A search for
    // backslashes alone would have cut it down to "Items".
    EXPECT_STREQ(solid->Text.GetText(), "Items\\Rocks");
    solid->Release();
}

TEST_F(PlugCrystalTest, ElementCountsAreReadOnlyMembers)
{
    const char* const names[] = {"CrystalVertexCount", "CrystalEdgeCount", "CrystalFaceCount"};
    const u32 counts[] = {8, 12, 6};
    for (u32 i = 0; i < 3; i++)
    {
        // The members are looked up by their text names, so renaming one in the class information
        // breaks this test even if the counts stay right.
        const CMwMemberInfo* member = CMwClassInfo_FindMemberByName(&CPlugCrystal::ClassInfo, names[i]);
        ASSERT_NE(member, nullptr) << names[i];
        EXPECT_EQ(member->Flags, 0x11u);
        CMwParamPath path;
        path.PushMember(member);
        CMwParamValue value;
        // Reads the value through the generic parameter path instead of a getter; 0 means success.
        // The value refers to the cube of the fixture: 8 vertices, 12 edges, 6 faces.
        ASSERT_EQ(CMwNod_GetParamByPath(Crystal(), &path, &value), 0u);
        EXPECT_EQ(*value.As<u32>(), counts[i]) << names[i];
    }
}

TEST(PlugCrystal, DefaultContentIsAnEmptyCrystal)
{
    CMwNodRef node(new CPlugCrystal());
    // Default content creates the crystal itself, so the node can be used without SetCrystal, and
    // the new crystal starts with a clear dirty marker.
    node.Get()->SetDefaultContent();
    CCrystal* crystal = static_cast<CPlugCrystal*>(node.Get())->GetCrystal();
    ASSERT_NE(crystal, nullptr);
    EXPECT_EQ(crystal->Faces.Count, 0u);
    EXPECT_EQ(crystal->DirtyMarker, 0u);
}

} // namespace
