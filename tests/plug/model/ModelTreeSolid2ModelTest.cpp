// Converting model trees into solid models: levels of detail with their masks
// and distances, light sockets, placement, the unchanged input, and a converted
// model saved to an object file, checked byte by byte and loaded back.
#include "ModelTreeSolid2Model.h"

#include "../shader/PlugShaderTestSupport.h"
#include "../../system/SystemEngineFixture.h"
#include "CrystalConvertParams.h"
#include "HeldNodsTestSupport.h"
#include "IClassicLog.h"
#include "MeshBuilder.h"
#include "ModelTreeFlatten.h"
#include "ModelTreeLod.h"
#include "ModelTestSupport.h"
#include "MwNodRef.h"
#include "PlugEngine.h"
#include "PlugLibMaterial.h"
#include "PlugLightUserModel.h"
#include "PlugMaterial.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelTools.h"
#include "PlugModelTree.h"
#include "PlugSkel.h"
#include "PlugSolid2Model.h"
#include "PlugSolid2ModelLoad.h"
#include "PlugSolidGenInfo.h"
#include "PlugTestEnvironment.h"
#include "PlugVisualIndexedTriangles.h"
#include "Solid2ModelLightMap.h"
#include "StringLogTestSupport.h"
#include "SystemArchiveNod.h"
#include "SystemObjectFileFormat.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

// SetIdentity has to come first because only the translation is written afterwards. Tests that
// need a mirror change a single diagonal entry of rot on the result.
GmIso4 At(f32 x, f32 y, f32 z)
{
    GmIso4 iso;
    iso.SetIdentity();
    iso.trans = {x, y, z};
    return iso;
}

// Copies the four bytes with memcpy because the offsets in a file need not be aligned for a u32.
// The caller keeps at + 4 within the string.
u32 WordAt(const std::string& bytes, size_t at)
{
    u32 value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// A mesh of w x 1 grid cells drawn with the library's "Rock".
CPlugModelMesh* RockGrid(u32 w)
{
    // A grid of w cells has 2 * (w + 1) vertices and 2 * w triangles: 4 and 2 for one cell, 6 and
    // 4 for two. The save, damage and statistics checks below rely on these counts.
    CPlugModelMesh* mesh = BuildGrid(w, 1);
    mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    mesh->SetMaterialCount(1);
    mesh->SetMaterialId(0, MeshId("Rock"));
    return mesh;
}

// A LOD mesh whose level k holds meshes[k], the last level without distance.
CPlugModelLodMesh* Levels(std::vector<CPlugModelMesh*> meshes, std::vector<f32> distances)
{
    // The LOD mesh is returned without a holder: a caller passes it to Own, to a CMwNodRef or to a
    // node.
    auto* lod = new CPlugModelLodMesh();
    lod->SetLevelCount(u32(meshes.size()));
    for (u32 k = 0; k < meshes.size(); k++)
    {
        lod->SetLevelMeshCount(k, 1);
        lod->SetLevelMesh(k, 0, meshes[k]);
        // The two lists may differ in length. Two meshes with {30} put 30 on level 0 and leave
        // level 1 at its default; distances beyond the last mesh are ignored.
        if (k < distances.size())
            lod->SetLevelDistance(k, distances[k]);
    }
    return lod;
}

// Appends a LOD mesh to the node. The slot must exist before the mesh and its location can be set,
// and the location is relative to the node, not to the model.
void AddLodMesh(CPlugModelTree* node, CPlugModelLodMesh* lod, const GmIso4& location)
{
    const u32 i = node->AddLodMesh();
    node->SetLodMesh(i, lod);
    node->SetLodMeshLoc(i, location);
}

// Places any nod as a generated child, not just a light: several tests pass a whole CPlugModel
// here to make an instance of it. The new slot's index ties nod, name and location together, so
// the first call on a node fills slot 0, the next slot 1.
void AddLight(CPlugModelTree* node, CMwNod* light, const char* name, const GmIso4& location)
{
    const u32 i = node->AddChildGen();
    node->SetChildGen(i, light);
    node->SetChildGenId(i, MeshId(name));
    node->SetChildGenLoc(i, location);
}

// Each test starts with a model whose tree is a bare root and with a library that knows one
// material, Rock. A test adds nodes below RootNode(), adjusts Params or Library if it needs to,
// and then calls Convert, which reads all of them.
class ModelTreeSolid2ModelTest : public SystemEngineFixture, protected CTestHeldNods
{
protected:
    // The base fixture has to be set up first, as the Plug engine is added to its Main. Root holds
    // the tree beside the model, so RootNode() works without a look into Model; a test that swaps
    // the tree has to update both.
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, new CPlugEngine()));
        SetDiskRoots();
        Library[0].Name = MeshId("Rock");
        Params.MaterialLibrary = Library;
        Params.MaterialLibraryCount = 1;
        Model.Set(new CPlugModel());
        Root.Set(new CPlugModelTree());
        static_cast<CPlugModel*>(Model.Get())->SetModelTree(static_cast<CPlugModelTree*>(Root.Get()));
    }
    // The nodes are let go before the base fixture tears the engines down, so that none of them
    // outlives the engine it belongs to.
    void TearDown() override
    {
        Root.Set(nullptr);
        Model.Set(nullptr);
        Held.Clear();
        SystemEngineFixture::TearDown();
    }

    CPlugModelTree* RootNode() { return static_cast<CPlugModelTree*>(Root.Get()); }

    // An importer save of solid into the user folder as name, its fid let go.
    bool SaveToUser(CPlugSolid2Model* solid, const std::string& name)
    {
        // Returns false as soon as the save fails. After a good save the solid is detached from
        // its fid, so a test can save the same solid again, even under the same name, as the spent
        // save test does.
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(":user:\\" + name).GetView());
        if (!CSystemArchiveNod_SaveNodToFid(fid, solid, SystemSaveMode_Importer, false))
            return false;
        Engine->DetachNodFromItsFid(solid);
        return true;
    }

    // A child node at x = 10 with a two-level LOD mesh: 2 cells up to 30 m,
    // then 1 cell.
    CPlugModelTree* TwoLevelBody()
    {
        CPlugModelTree* body = Own(new CPlugModelTree());
        // The two-cell grid then covers x from 10 to 12 and y from 0 to 1, which is where the
        // expected box centre (11, 0.5, 0) comes from.
        body->Location = At(10.f, 0.f, 0.f);
        AddLodMesh(body, Own(Levels({Own(RockGrid(2)), Own(RockGrid(1))}, {30.f})), At(0.f, 0.f, 0.f));
        RootNode()->AddChild(body);
        return body;
    }

    // Converts the model as it stands and returns null on failure, with the reason in Log. A solid
    // arrives with one reference; Own takes the fixture's before Release drops that one, so the
    // solid is held throughout and ends with a count of 1.
    CPlugSolid2Model* Convert()
    {
        CPlugSolid2Model* solid =
            ModelTree_ConvertToSolid2Model(static_cast<CPlugModel*>(Model.Get()), &Params, &Log);
        if (solid)
        {
            Own(solid);
            solid->Release();
        }
        return solid;
    }

    // Params refers to this array, so a test may still change Library[0], for instance its UV
    // layers, after SetUp and before it converts.
    SPlugLibMaterial Library[1];
    CrystalConvertParams Params;
    // Collects text over all conversions of a test. A test that compares the whole text after a
    // second conversion clears it first or has checked that it was still empty.
    CStringLog Log;
    CMwNodRef Model;
    CMwNodRef Root;
};

} // namespace

// A tree with nothing to draw is no failure. The solid has no visuals, yet its conversion word and
// creation time are set as for a full one.
TEST_F(ModelTreeSolid2ModelTest, TreeWithoutMeshesGivesAnEmptyDatedModel)
{
    CPlugSolid2Model* solid = Convert();
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->RefCount, 1u);
    EXPECT_EQ(solid->Visuals.Count, 0u);
    EXPECT_EQ(solid->ShadedGeoms.Count, 0u);
    EXPECT_EQ(solid->ConversionWord, 1u);
    EXPECT_NE(solid->CreationTime, 0u);
}

TEST_F(ModelTreeSolid2ModelTest, LevelsGetMasksAndDistancesAndTheInputStaysAsItWas)
{
    CPlugModelTree* body = TwoLevelBody();
    CPlugModelLodMesh* lod = static_cast<CPlugModelLodMesh*>(body->LodMeshes[0]);
    // The dump is text taken before the conversion and compared again afterwards, which shows
    // changes to the contents of the mesh and not just to its pointer.
    const std::string before = DumpMesh(*static_cast<CPlugModelMesh*>(lod->Levels[0].Meshes[0]));
    // A second node with one level: drawn at every level.
    CPlugModelTree* prop = Own(new CPlugModelTree());
    AddLodMesh(prop, Own(Levels({Own(RockGrid(1))}, {})), At(0.f, 5.f, 0.f));
    RootNode()->AddChild(prop);

    CPlugSolid2Model* solid = Convert();
    ASSERT_NE(solid, nullptr) << Log.Text;
    // The geometries follow the order of the tree: level 0 of the body, level 1 of the body, then
    // the prop.
    ASSERT_EQ(solid->ShadedGeoms.Count, 3u);
    // Level k has the mask 1 << k, so the body's levels get 1 and 2. A node with a single level
    // has nothing to switch to and gets the mask for all levels.
    EXPECT_EQ(solid->ShadedGeoms[0].LodMask, 1u);
    EXPECT_EQ(solid->ShadedGeoms[1].LodMask, 2u);
    EXPECT_EQ(solid->ShadedGeoms[2].LodMask, PlugSolid2Model_AllLods);
    for (u32 i = 0; i < 3; i++)
    {
        EXPECT_EQ(solid->ShadedGeoms[i].VisualIndex, i);
        EXPECT_EQ(solid->ShadedGeoms[i].MaterialIndex, 0u);
    }
    ASSERT_EQ(solid->MaterialIds.Count, 1u);
    EXPECT_EQ(MeshIdText(solid->MaterialIds[0]), "Rock");
    // Two levels need one switching distance, the 30 of level 0. The prop has one level and adds
    // none.
    ASSERT_EQ(solid->LodDistances.Count, 1u);
    EXPECT_EQ(solid->LodDistances[0], 30.f);
    // Visuals are placed in the model's space.
    auto* first = MwNod_Cast<CPlugVisualIndexedTriangles>(solid->Visuals[0]);
    ASSERT_NE(first, nullptr);
    // The body's x = 10 is already in the vertices: without it the centre of a two-cell grid would
    // be at x = 1.
    EXPECT_EQ(V(first->GetBoundingBox().Center), V(GmVec3{11.f, 0.5f, 0.f}));
    auto* third = MwNod_Cast<CPlugVisualIndexedTriangles>(solid->Visuals[2]);
    EXPECT_EQ(V(third->GetBoundingBox().Center), V(GmVec3{0.5f, 5.5f, 0.f}));
    EXPECT_EQ(DumpMesh(*static_cast<CPlugModelMesh*>(lod->Levels[0].Meshes[0])), before);
    EXPECT_EQ(Log.Text, "");

    // A second node with another level count keeps the first distances.
    CPlugModelTree* other = Own(new CPlugModelTree());
    // Three levels with the distances 5 and 8 disagree with the body's two levels and 30. The
    // conversion still succeeds, keeps the 30 and only logs the mismatch.
    AddLodMesh(other, Own(Levels({Own(RockGrid(1)), Own(RockGrid(1)), Own(RockGrid(1))}, {5.f, 8.f})),
               At(0.f, 0.f, 0.f));
    RootNode()->AddChild(other);
    solid = Convert();
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->LodDistances.Count, 1u);
    // The three earlier geometries come first, so index 5 is level 2 of the new node, with the
    // mask 1 << 2 = 4.
    EXPECT_EQ(solid->ShadedGeoms[5].LodMask, 4u);
    EXPECT_EQ(Log.Text, "CPlugModelTree=>CPlugSolid2Model : Lod distance fusion not supported yet. TODO !\r\n");
}

TEST_F(ModelTreeSolid2ModelTest, ALightPlacedTwiceGivesOneLightAndTwoSockets)
{
    CMwNod* light = Own(new CPlugLightUserModel());
    AddLight(RootNode(), light, "LampL", At(-1.f, 2.f, 0.f));
    AddLight(RootNode(), light, "LampR", At(1.f, 2.f, 0.f));
    CPlugSolid2Model* solid = Convert();
    ASSERT_NE(solid, nullptr);
    // Lights are gathered by nod, so the second placement finds the first entry. Each placement
    // still gets a light joint of its own, and both refer to light 0.
    ASSERT_EQ(solid->LightUserModels.Count, 1u);
    EXPECT_EQ(solid->LightUserModels[0], light);
    ASSERT_EQ(solid->LightJoints.Count, 2u);
    EXPECT_EQ(solid->LightJoints[0].Light, 0u);
    EXPECT_EQ(solid->LightJoints[1].Light, 0u);
    EXPECT_EQ(solid->LightJoints[0].Joint, 0u);
    EXPECT_EQ(solid->LightJoints[1].Joint, 1u);
    // The model had no skeleton: one is made of the sockets alone.
    auto* skel = MwNod_Cast<CPlugSkel>(solid->Skel);
    ASSERT_NE(skel, nullptr);
    ASSERT_EQ(skel->JointCount, 2u);
    EXPECT_EQ(MeshIdText(skel->JointNames[1]), "LampR");
    // The sockets are roots: LampR does not hang below LampL although it was added after it.
    EXPECT_EQ(skel->Parents[1], PlugSkel_NoJoint);
    // The new skeleton belongs to the solid. The source model still has none, so the conversion
    // leaves it as it was here too.
    EXPECT_EQ(static_cast<CPlugModel*>(Model.Get())->Skel, nullptr);
}

namespace
{

// A one-cell Rock mesh whose vertices take one influence each, of the given
// names in turn, so that every name is used.
CPlugModelMesh* SkinnedRock(std::vector<const char*> influences)
{
    CPlugModelMesh* mesh = RockGrid(1);
    mesh->SetVertexInfluenceCount(1);
    mesh->SetInfluenceCount(u32(influences.size()));
    for (u32 i = 0; i < influences.size(); i++)
        mesh->SetInfluenceId(i, MeshId(influences[i]));
    // One cell has four vertices, so three names give the joints 0, 1, 2, 0. The list must not be
    // empty, because of the remainder, and a fifth name would stay unused.
    for (u32 v = 0; v < mesh->GetVertexCount(); v++)
        mesh->SetVertexJoint(v, 0, v % u32(influences.size()));
    return mesh;
}

// Returns null for a null solid, for any number of visuals but one, for a visual of another class
// and for one without skin, so that a single check in the test covers them all.
const SPlugVisualSkin* OnlySkin(const CPlugSolid2Model* solid)
{
    if (!solid || solid->Visuals.Count != 1)
        return nullptr;
    const auto* visual = MwNod_Cast<CPlugVisual>(solid->Visuals[0]);
    return visual ? visual->GetSkin() : nullptr;
}

} // namespace

// Influences name skeleton joints; "Default" is joint 0 and needs none.
TEST_F(ModelTreeSolid2ModelTest, DefaultInfluencesAreTheFirstJointAndNeedNoSkeleton)
{
    // Both influences have the same name on purpose: the skin is expected to keep one bone entry
    // per influence, two here, both pointing to joint 0.
    AddLodMesh(RootNode(), Own(Levels({Own(SkinnedRock({"Default", "Default"}))}, {})), At(0.f, 0.f, 0.f));
    CPlugSolid2Model* alone = Convert();
    ASSERT_NE(alone, nullptr) << Log.Text;
    EXPECT_EQ(alone->Skel, nullptr);
    const SPlugVisualSkin* skin = OnlySkin(alone);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->Bones.Count, 2u);
    EXPECT_EQ(skin->Bones[0], 0u);
    EXPECT_EQ(skin->Bones[1], 0u);
}

TEST_F(ModelTreeSolid2ModelTest, InfluencesBecomeTheJointsOfTheirNames)
{
    CPlugSkel* skel = Own(new CPlugSkel());
    // Joints are numbered in the order they are added: Hip becomes 0 and Knee 1, and Knee names
    // its parent by that number.
    skel->AddJoint(MeshId("Hip"), At(0.f, 0.f, 0.f), PlugSkel_NoJoint);
    skel->AddJoint(MeshId("Knee"), At(0.f, -1.f, 0.f), 0);
    MwNod_SetRef(static_cast<CPlugModel*>(Model.Get())->Skel, skel);
    AddLodMesh(RootNode(), Own(Levels({Own(SkinnedRock({"Knee", "Default", "Hip"}))}, {})), At(0.f, 0.f, 0.f));
    CPlugSolid2Model* bound = Convert();
    ASSERT_NE(bound, nullptr) << Log.Text;
    const SPlugVisualSkin* skin = OnlySkin(bound);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->Bones.Count, 3u);
    // The bones follow the order of the mesh's influences, not that of the skeleton: Knee gives 1,
    // Default gives 0, and Hip, which really is the first joint, gives 0 as well.
    EXPECT_EQ(skin->Bones[0], 1u);
    EXPECT_EQ(skin->Bones[1], 0u);
    EXPECT_EQ(skin->Bones[2], 0u);
    EXPECT_EQ(Log.Text.find("Influence"), std::string::npos);
}

// An influence the skeleton lacks fails the conversion, after every missing
// name was logged.
TEST_F(ModelTreeSolid2ModelTest, AMissingInfluenceFailsTheConversionNamingEveryOne)
{
    CPlugSkel* skel = Own(new CPlugSkel());
    skel->AddJoint(MeshId("Hip"), At(0.f, 0.f, 0.f), PlugSkel_NoJoint);
    MwNod_SetRef(static_cast<CPlugModel*>(Model.Get())->Skel, skel);
    // Hip sits between the two missing names and is found. The log must therefore hold Elbow and
    // Wrist, which also shows that the search goes on after the first miss.
    AddLodMesh(RootNode(), Own(Levels({Own(SkinnedRock({"Elbow", "Hip", "Wrist"}))}, {})), At(0.f, 0.f, 0.f));
    EXPECT_EQ(Convert(), nullptr);
    EXPECT_EQ(Log.Text, "Influence not found in skel :Elbow\r\nInfluence not found in skel :Wrist\r\n");

    // Without a skeleton every name but "Default" is missing.
    MwNod_SetRef(static_cast<CPlugModel*>(Model.Get())->Skel, nullptr);
    // The comparison below covers the whole text, so the messages of the first conversion have to
    // go.
    Log.Text.clear();
    EXPECT_EQ(Convert(), nullptr);
    EXPECT_EQ(Log.Text, "Influence not found in skel :Elbow\r\nInfluence not found in skel :Hip\r\n"
                        "Influence not found in skel :Wrist\r\n");
}

TEST_F(ModelTreeSolid2ModelTest, AMeshThatCannotBeExportedFailsTheConversion)
{
    CPlugModelTree* body = TwoLevelBody();
    auto* lod = static_cast<CPlugModelLodMesh*>(body->LodMeshes[0]);
    // Only the second level names a material that the library lacks. Level 0 could be exported,
    // yet no partial solid comes back, and the log names the material.
    static_cast<CPlugModelMesh*>(lod->Levels[1].Meshes[0])->SetMaterialId(0, MeshId("Marble"));
    EXPECT_EQ(Convert(), nullptr);
    EXPECT_NE(Log.Text.find("Marble"), std::string::npos);
}

TEST_F(ModelTreeSolid2ModelTest, ConvertedModelSavesAndLoadsBack)
{
    TwoLevelBody();
    CPlugSolid2Model* solid = Convert();
    ASSERT_NE(solid, nullptr) << Log.Text;
    CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Rock.Mesh.hvk").GetView());
    // The text is set to show that it does not survive: after the save and the load it is expected
    // to be empty in the loaded solid and in this one.
    solid->Text.Set("made by a test");
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, solid, SystemSaveMode_Importer, false));
    Engine->DetachNodFromItsFid(solid);

    // The file as the object-file format spells it.
    const std::string bytes = ReadNative("User/Rock.Mesh.hvk");
    ASSERT_GT(bytes.size(), 40u);
    EXPECT_EQ(bytes.substr(0, 3), "HVK");
    // Bytes 3 and 4 form a 16-bit number with the low byte first, and its value must be 6.
    EXPECT_EQ(u8(bytes[3]) | u8(bytes[4]) << 8, 6);
    EXPECT_EQ(bytes[5], 'B');
    EXPECT_EQ(bytes[7], 'C');
    EXPECT_EQ(bytes[8], 'R');
    EXPECT_EQ(WordAt(bytes, 9), 0x090BB000u);
    // Header chunks: the solid model's one word, 5.
    const u32 headerSize = WordAt(bytes, 13);
    // The header is 16 bytes: the chunk count (4), one entry of chunk id and size (8), and the one
    // word of data (4). The checks below read them at 17, 21, 25 and 29.
    ASSERT_EQ(headerSize, 4u + 8u + 4u);
    EXPECT_EQ(WordAt(bytes, 17), 1u);
    EXPECT_EQ(WordAt(bytes, 21), 0x090BB000u);
    EXPECT_EQ(WordAt(bytes, 25), 4u);
    EXPECT_EQ(WordAt(bytes, 29), 5u);
    // Node table, then no external reference.
    size_t at = 17 + headerSize;
    EXPECT_GE(WordAt(bytes, at), 1u);
    EXPECT_EQ(WordAt(bytes, at + 4), 0u);
    at += 8;
    // The body: one LZO block holding the root's chunk stream.
    const u32 plainSize = WordAt(bytes, at);
    const u32 packedSize = WordAt(bytes, at + 4);
    // The packed data must end exactly at the end of the file: nothing may follow the body, and
    // its stored size must be right before it is used to unpack.
    ASSERT_EQ(at + 8 + packedSize, bytes.size());
    ASSERT_EQ(lzo_init(), LZO_E_OK);
    std::vector<unsigned char> plain(plainSize);
    // Goes into the call as the room in the buffer and comes back as the number of bytes written.
    // Both have to equal the size stored in the file.
    lzo_uint plainLength = plainSize;
    ASSERT_EQ(lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(bytes.data() + at + 8), packedSize,
                                    plain.data(), &plainLength, nullptr),
              LZO_E_OK);
    ASSERT_EQ(plainLength, plainSize);
    const std::string body(plain.begin(), plain.end());
    EXPECT_EQ(WordAt(body, 0), 0x090BB000u);
    EXPECT_EQ(WordAt(body, 4), 14u);
    EXPECT_EQ(WordAt(body, body.size() - 4), 0xFACADE01u);

    CMwNod* ref = nullptr;
    ASSERT_NE(CPlugSolid2Model_SetNodRefFromFid(&ref, fid, 7), 0u);
    // The load leaves a reference in ref. hold takes one of its own before that one is released,
    // so the node stays alive to the end of the test.
    CMwNodRef hold(ref);
    ref->Release();
    auto* back = MwNod_Cast<CPlugSolid2Model>(ref);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->ShadedGeoms.Count, 2u);
    EXPECT_EQ(back->ShadedGeoms[0].LodMask, 1u);
    EXPECT_EQ(back->ShadedGeoms[1].LodMask, 2u);
    ASSERT_EQ(back->LodDistances.Count, 1u);
    EXPECT_EQ(back->LodDistances[0], 30.f);
    // The creation time has to come from the file. The value of the solid that was saved is used
    // for the comparison because it differs from run to run.
    EXPECT_EQ(back->CreationTime, solid->CreationTime);
    EXPECT_EQ(back->ConversionWord, 1u);
    EXPECT_EQ(back->Text.GetLength(), 0u);
    EXPECT_EQ(solid->Text.GetLength(), 0u);
    EXPECT_EQ(back->SourceFid, fid);
    ASSERT_EQ(back->LodVertexCounts.Count, 2u);
    // Vertices per level: the two-cell grid has 6 and the one-cell grid 4.
    EXPECT_EQ(back->LodVertexCounts[0], 6u);
    EXPECT_EQ(back->LodVertexCounts[1], 4u);
    CFastString text;
    CPlugSolid2Model_LogLodStatistics(back, text);
    // Counts are per level, 4 and 2 triangles, while both rows show the size 2 x 1, the extent of
    // the two-cell level, although level 1 is only one cell wide.
    EXPECT_EQ(std::string(text.GetText(), text.GetLength()),
              "Lod  0 : cPrim =  1, cVert=    6, cTri=    4, size = (2.00 1.00 0.00) \r\n"
              "Lod  1 : cPrim =  1, cVert=    4, cTri=    2, size = (2.00 1.00 0.00) \r\n");
}

TEST_F(ModelTreeSolid2ModelTest, AModelPlacedTwiceIsExportedAtBothPlaces)
{
    CPlugModel* stone = Own(new CPlugModel());
    CPlugModelTree* stoneRoot = Own(new CPlugModelTree());
    AddLodMesh(stoneRoot, Own(Levels({Own(RockGrid(1))}, {})), At(0.f, 0.f, 0.f));
    stone->SetModelTree(stoneRoot);
    CPlugModelTree* base = Own(new CPlugModelTree());
    // An offset along z on the parent node: both visuals must show z = 1, so the placements of
    // node and instance are combined and not just the last one used.
    base->Location = At(0.f, 0.f, 1.f);
    RootNode()->AddChild(base);
    AddLight(base, stone, "Left", At(-5.f, 0.f, 0.f));
    AddLight(base, stone, "Right", At(5.f, 0.f, 0.f));
    // Kept apart, each placement is a visual of its own.
    Params.IsMergeNodes = 0;

    CPlugSolid2Model* solid = Convert();
    ASSERT_NE(solid, nullptr) << Log.Text;
    ASSERT_EQ(solid->Visuals.Count, 2u);
    auto center = [&](u32 i) { return V(static_cast<CPlugVisual*>(solid->Visuals[i])->GetBoundingBox().Center); };
    // The centre of one cell is at x = 0.5, so the instance at -5 is expected at -4.5 and the one
    // at 5 at 5.5.
    EXPECT_EQ(center(0), V(GmVec3{-4.5f, 0.5f, 1.f}));
    EXPECT_EQ(center(1), V(GmVec3{5.5f, 0.5f, 1.f}));
    // Models are no lights: no socket comes of them.
    EXPECT_EQ(solid->LightJoints.Count, 0u);

    // A model placed inside itself is refused, not followed for ever.
    stoneRoot->AddChildGen();
    // stone now contains itself through its own tree. The conversion has to end with null and a
    // message.
    stoneRoot->SetChildGen(0, stone);
    EXPECT_EQ(Convert(), nullptr);
    EXPECT_EQ(Log.Text, "Model instances nested too deep\r\n");
    // Opens the loop again, from stone through its tree back to stone, before the fixture lets go
    // of both.
    stoneRoot->SetChildGen(0, nullptr);
}

namespace
{

// The flag keep decides what a flatten does with the node: a kept node stays a node of the result,
// a loose one is dissolved and its LOD meshes go to the nearest kept ancestor. The parent holds
// the new node, so the returned pointer lasts as long as the parent keeps it.
CPlugModelTree* NamedNode(CPlugModelTree* parent, const char* name, const GmIso4& location, bool keep)
{
    auto* node = new CPlugModelTree();
    node->Id = MeshId(name);
    node->Location = location;
    node->OptimFlags = keep ? 1u : 0u;
    parent->AddChild(node);
    return node;
}

// Returns the first mesh of the first level, or null when there is no level or the level is empty.
// It does not look for further meshes, and the cast is unchecked, so only entries of LodMeshes may
// be passed.
CPlugModelMesh* OnlyMesh(CMwNod* lodNod)
{
    auto* lod = static_cast<CPlugModelLodMesh*>(lodNod);
    return lod->Levels.Count && lod->Levels[0].Meshes.Count ? static_cast<CPlugModelMesh*>(lod->Levels[0].Meshes[0])
                                                            : nullptr;
}

} // namespace

TEST_F(ModelTreeSolid2ModelTest, CloneNumbersInstancesAndDropsDisabledSurfaces)
{
    CPlugModel* stone = Own(new CPlugModel());
    CPlugModelTree* stoneRoot = Own(new CPlugModelTree());
    AddLodMesh(stoneRoot, Own(Levels({Own(RockGrid(1))}, {})), At(0.f, 0.f, 0.f));
    stoneRoot->SetSurface(stoneRoot->AddSurface(), Own(RockGrid(1)));
    stoneRoot->Location = At(0.f, 1.f, 0.f);
    stone->SetModelTree(stoneRoot);
    AddLight(RootNode(), stone, "A", At(5.f, 0.f, 0.f));
    AddLight(RootNode(), stone, "B", At(-5.f, 0.f, 0.f));
    // Slot 1 is the instance B. Its copy must come without the surface, while A's copy in slot 0
    // keeps it.
    RootNode()->SetChildGenDisableSurface(1, true);
    CMwNod* light = Own(new CPlugLightUserModel());
    AddLight(RootNode(), light, "Lamp", At(0.f, 0.f, 0.f));

    u32 counter = 0;
    // The clone comes with a reference of its own, which is released once the CMwNodRef holds the
    // node. The other calls that return a new tree are handled in the same way below.
    CMwNodRef clone(ModelTree_Clone(RootNode(), false, &counter));
    clone.Get()->Release();
    auto* root = static_cast<CPlugModelTree*>(clone.Get());
    EXPECT_EQ(counter, 2u);
    // The two placed models have turned into child nodes and no longer count as generated
    // children. The lamp is no model and stays the only one of those, still the same nod.
    ASSERT_EQ(root->Childs.Count, 2u);
    ASSERT_EQ(root->ChildGens.Count, 1u);
    EXPECT_EQ(root->ChildGens[0], light);
    // The root is not an instance and keeps the value for no number, while the copies are numbered
    // 0 and 1 from the counter, which ends at 2.
    EXPECT_EQ(root->InstanceNumber, 0xFFFFFFFFu);
    for (u32 i = 0; i < 2; i++)
    {
        CPlugModelTree* copy = root->GetChild(i);
        EXPECT_EQ(copy->InstanceNumber, i);
        EXPECT_FALSE(copy->IsKeepTree());
        EXPECT_EQ(copy->Parent, root);
        EXPECT_EQ(copy->Surfaces.Count, i == 0 ? 1u : 0u);
        // Instances own their meshes.
        EXPECT_NE(copy->LodMeshes[0], stoneRoot->LodMeshes[0]);
        EXPECT_EQ(DumpMesh(*OnlyMesh(copy->LodMeshes[0])), DumpMesh(*OnlyMesh(stoneRoot->LodMeshes[0])));
    }
    // The place of the instance and that of the model's own root are combined: (5, 0, 0) and (0,
    // 1, 0) give (5, 1, 0).
    EXPECT_EQ(V(root->GetChild(0)->Location.trans), V(GmVec3{5.f, 1.f, 0.f}));
    EXPECT_EQ(V(root->GetChild(1)->Location.trans), V(GmVec3{-5.f, 1.f, 0.f}));
    // The surface was dropped in the copy B alone; the model that both copies come from still has
    // it.
    EXPECT_EQ(stoneRoot->Surfaces.Count, 1u);
}

TEST_F(ModelTreeSolid2ModelTest, FlattenMergesLooseNodesIntoTheirKeptAncestor)
{
    CPlugModelTree* keptA = NamedNode(RootNode(), "A", At(1.f, 0.f, 0.f), true);
    CPlugModelTree* loose = NamedNode(keptA, "Loose", At(0.f, 2.f, 0.f), false);
    AddLodMesh(loose, Own(Levels({Own(RockGrid(1))}, {})), At(0.f, 0.f, 3.f));
    CPlugModelTree* looser = NamedNode(loose, "Looser", At(0.f, 10.f, 0.f), false);
    AddLodMesh(looser, Own(Levels({Own(RockGrid(1))}, {})), At(0.f, 0.f, 0.f));
    CPlugModelTree* keptB = NamedNode(loose, "B", At(0.f, 0.f, 7.f), true);
    (void)keptB;

    // A prefix of 0 turns the pairing of damage variants off, so this checks the merging of nodes
    // alone.
    CMwNodRef flat(ModelTree_Flatten(RootNode(), 0, &Log));
    flat.Get()->Release();
    auto* root = static_cast<CPlugModelTree*>(flat.Get());
    ASSERT_EQ(root->Childs.Count, 1u);
    CPlugModelTree* a = root->GetChild(0);
    EXPECT_EQ(MeshIdText(a->Id), "A");
    EXPECT_EQ(V(a->Location.trans), V(GmVec3{1.f, 0.f, 0.f}));
    ASSERT_EQ(a->LodMeshes.Count, 2u);
    // Places are relative to A, so A's own x = 1 does not appear. The first mesh adds Loose (0, 2,
    // 0) and its own (0, 0, 3); the second adds Loose and Looser, 2 + 10 = 12 in y.
    EXPECT_EQ(V(a->LodMeshesLocs[0].trans), V(GmVec3{0.f, 2.f, 3.f}));
    EXPECT_EQ(V(a->LodMeshesLocs[1].trans), V(GmVec3{0.f, 12.f, 0.f}));
    // A kept node below a loose one is lifted into the kept ancestor.
    ASSERT_EQ(a->Childs.Count, 1u);
    EXPECT_EQ(MeshIdText(a->GetChild(0)->Id), "B");
    // B gives up its loose parent but not its place: Loose adds 2 in y to B's own 7 in z.
    EXPECT_EQ(V(a->GetChild(0)->Location.trans), V(GmVec3{0.f, 2.f, 7.f}));
    EXPECT_EQ(a->GetChild(0)->Parent, a);
}

TEST_F(ModelTreeSolid2ModelTest, DamageVariantBecomesTheSecondPositionSetWithoutChangingTheInput)
{
    CPlugModelTree* door = NamedNode(RootNode(), "Door", At(2.f, 0.f, 0.f), true);
    AddLodMesh(door, Own(Levels({Own(RockGrid(1))}, {})), At(0.f, 0.f, 0.f));
    // The variant is found by its name, the prefix followed by the name of the intact node. It
    // stands 1 m further along z so that its positions can be told apart from those of Door.
    CPlugModelTree* damaged = NamedNode(RootNode(), "_Door", At(2.f, 0.f, 1.f), true);
    AddLodMesh(damaged, Own(Levels({Own(RockGrid(1))}, {})), At(0.f, 0.f, 0.f));
    const std::string before = DumpMesh(*OnlyMesh(door->LodMeshes[0]));
    Params.DamagePrefix = '_';

    CPlugSolid2Model* solid = Convert();
    ASSERT_NE(solid, nullptr) << Log.Text;
    EXPECT_EQ(Log.Text, "");
    // _Door is gone: one visual, Door's.
    EXPECT_EQ(solid->Visuals.Count, 1u);
    EXPECT_EQ(DumpMesh(*OnlyMesh(door->LodMeshes[0])), before);
    // The variant vanishes from the result only; both nodes are still in the source tree.
    EXPECT_EQ(RootNode()->Childs.Count, 2u);

    // The solid does not show the merged mesh, so the flatten is run directly, with the same
    // prefix, to look at the second position set.
    CMwNodRef flat(ModelTree_Flatten(RootNode(), '_', &Log));
    flat.Get()->Release();
    auto* root = static_cast<CPlugModelTree*>(flat.Get());
    ASSERT_EQ(root->Childs.Count, 1u);
    CPlugModelMesh* target = OnlyMesh(root->GetChild(0)->LodMeshes[0]);
    ASSERT_TRUE(target->HasChannel(PlugMeshChannel_Position1));
    ASSERT_EQ(target->Position1Values.Count, 4u);
    for (u32 v = 0; v < 4; v++)
    {
        GmVec3 expected = target->Positions[v];
        // Both nodes stand at x = 2, and the second set is stored in Door's own space. Only the
        // difference between the nodes is left, 1 in z.
        expected.z += 1.f;
        EXPECT_EQ(V(target->Position1Values[v]), V(expected));
    }
}

TEST_F(ModelTreeSolid2ModelTest, DamageVariantsThatDoNotMatchStayAndAreLogged)
{
    // One way for a variant not to fit its node: the cells of its meshes, its number of levels and
    // the exact log text expected. Door itself is always one cell with one level.
    struct Case
    {
        u32 damageCells;
        u32 damageLevels;
        const char* message;
    };
    // In the first row 4 vertices of one cell meet 6 of two cells. In the second the vertex counts
    // agree, but a variant with two levels is not supported.
    const Case cases[] = {
        {2, 1, "Can't generate damage part from Door : different vertex counts (4 != 6)\r\n"},
        {1, 2, "Can't generate damage part from Door. Lod not supported\r\n"},
    };
    for (const Case& c : cases)
    {
        CMwNodRef root(new CPlugModelTree());
        auto* tree = static_cast<CPlugModelTree*>(root.Get());
        CPlugModelTree* door = NamedNode(tree, "Door", At(0.f, 0.f, 0.f), true);
        AddLodMesh(door, Own(Levels({Own(RockGrid(1))}, {})), At(0.f, 0.f, 0.f));
        CPlugModelTree* damaged = NamedNode(tree, "_Door", At(0.f, 0.f, 0.f), true);
        std::vector<CPlugModelMesh*> levels(c.damageLevels, nullptr);
        for (auto& mesh : levels)
            mesh = Own(RockGrid(c.damageCells));
        AddLodMesh(damaged, Own(Levels(levels, {10.f})), At(0.f, 0.f, 0.f));
        Log.Text.clear();
        CMwNodRef flat(ModelTree_Flatten(tree, '_', &Log));
        flat.Get()->Release();
        // A variant that cannot be used is not thrown away: both nodes stay, and Door gets no
        // second position set.
        EXPECT_EQ(static_cast<CPlugModelTree*>(flat.Get())->Childs.Count, 2u);
        EXPECT_EQ(Log.Text, c.message);
        EXPECT_FALSE(OnlyMesh(door->LodMeshes[0])->HasChannel(PlugMeshChannel_Position1));
    }
}

TEST_F(ModelTreeSolid2ModelTest, LodMeshesOfOneNodeMergeWhenTheirFormatsAllow)
{
    CPlugModelTree* body = TwoLevelBody();
    // The same number of levels and the same distance as the body's first LOD mesh, which the
    // merge requires. It lies 4 m higher so that its share in the merged box shows.
    AddLodMesh(body, Own(Levels({Own(RockGrid(1)), Own(RockGrid(1))}, {30.f})), At(0.f, 4.f, 0.f));
    CPlugSolid2Model* solid = Convert();
    ASSERT_NE(solid, nullptr) << Log.Text;
    // One visual per level, both LOD meshes in it.
    ASSERT_EQ(solid->Visuals.Count, 2u);
    EXPECT_EQ(solid->ShadedGeoms[0].LodMask, 1u);
    EXPECT_EQ(solid->ShadedGeoms[1].LodMask, 2u);
    auto* first = static_cast<CPlugVisual*>(solid->Visuals[0]);
    // The merged box covers x from 10 to 12 and y from 0 to 5, from the first grid at y 0 to 1 and
    // the second at y 4 to 5. Its centre is at (11, 2.5).
    EXPECT_EQ(V(first->GetBoundingBox().Center), V(GmVec3{11.f, 2.5f, 0.f}));

    // With the merge switched off, two LOD meshes of two levels each give four visuals.
    Params.IsMergeLodMeshes = 0;
    solid = Convert();
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->Visuals.Count, 4u);
}

TEST_F(ModelTreeSolid2ModelTest, MergeableChecksCompareWhatTheMergeCannotReconcile)
{
    CMwNodRef aRef(Levels({RockGrid(1)}, {}));
    auto* a = static_cast<CPlugModelLodMesh*>(aRef.Get());
    // Each row changes one property of a fresh copy that otherwise equals a, so a refusal can only
    // come from that property. The row without a change shows that the starting point is
    // mergeable.
    struct LodCase
    {
        const char* what;
        void (*change)(CPlugModelLodMesh*);
        bool mergeable;
    };
    const LodCase lodCases[] = {
        {"same", [](CPlugModelLodMesh*) {}, true},
        {"group id", [](CPlugModelLodMesh* b) { b->OptimGroupId = MeshId("G"); }, false},
        {"sub influences", [](CPlugModelLodMesh* b) { b->Flags = 1; }, false},
        {"grid", [](CPlugModelLodMesh* b) { b->OptimSplitGridCellSize = {1.f, 1.f, 1.f}; }, false},
        {"level count", [](CPlugModelLodMesh* b) { b->SetLevelCount(2); }, false},
        {"distance", [](CPlugModelLodMesh* b) { b->Levels[0].Distance = 10.f; }, false},
    };
    for (const LodCase& c : lodCases)
    {
        CMwNodRef bRef(Levels({RockGrid(1)}, {}));
        auto* b = static_cast<CPlugModelLodMesh*>(bRef.Get());
        c.change(b);
        EXPECT_EQ(ModelLodMesh_IsMergeable(a, b), c.mergeable) << c.what;
    }

    CMwNodRef meshRef(RockGrid(1));
    auto* mesh = static_cast<CPlugModelMesh*>(meshRef.Get());
    struct MeshCase
    {
        const char* what;
        void (*change)(CPlugModelMesh*);
        bool mergeable;
    };
    // Vertex colours on one side only are the one difference here that the merge accepts. Each of
    // the others must keep the meshes apart.
    const MeshCase meshCases[] = {
        {"vertex colours alone", [](CPlugModelMesh* m) { m->SetChannelPresent(PlugMeshChannel_Color, true); }, true},
        {"normals", [](CPlugModelMesh* m) { m->SetChannelPresent(PlugMeshChannel_Normal, true); }, false},
        {"influences", [](CPlugModelMesh* m) { m->SetVertexInfluenceCount(1); }, false},
        {"flags word", [](CPlugModelMesh* m) { m->FlagsWord = 1; }, false},
        {"uv layer name", [](CPlugModelMesh* m) { m->PolyFormat.UvLayerNames[0] = MeshId("Lightmap"); }, false},
        {"sprite axis", [](CPlugModelMesh* m) { m->SpriteFormat.Axis = {1.f, 0.f, 0.f}; }, false},
    };
    for (const MeshCase& c : meshCases)
    {
        CMwNodRef otherRef(RockGrid(1));
        auto* other = static_cast<CPlugModelMesh*>(otherRef.Get());
        c.change(other);
        EXPECT_EQ(ModelMesh_IsMergeable(mesh, other), c.mergeable) << c.what;
    }
    // Two missing meshes match each other, but a missing one does not match a real one.
    EXPECT_TRUE(ModelMesh_IsMergeable(nullptr, nullptr));
    EXPECT_FALSE(ModelMesh_IsMergeable(mesh, nullptr));
}

// A lone mesh is placed by the merge where it stands only when nothing but
// the merged node reaches it and the caller lets the LOD meshes go; a mesh or
// LOD mesh that anyone else holds stays as it was and the node gets a copy.
// Either way the merged mesh is the copy's, winding fixed for the mirror.
TEST_F(ModelTreeSolid2ModelTest, ALoneMeshOnlyItsNodeHoldsIsMergedWithoutACopy)
{
    GmIso4 mirrored = At(1.f, 2.f, 3.f);
    // One negative diagonal entry mirrors along x, which turns the winding of the triangles
    // around. The merge has to reverse it, in place as well as in a copy.
    mirrored.rot.m00 = -1.f;
    // Who holds what when the merge runs. InPlace is true only in rows where the caller gives the
    // LOD meshes up and neither the mesh nor the LOD mesh has another holder; GroupId affects the
    // name of the result, not that choice.
    struct SCase
    {
        const char* What;
        bool TreeLetsGo;
        bool HoldMesh;
        bool HoldLod;
        const char* GroupId;
        bool InPlace;
    };
    const SCase cases[] = {
        {"held by its node alone", true, false, false, nullptr, true},
        {"named by its group", true, false, false, "Group", true},
        {"a caller that keeps the LOD meshes", false, false, false, nullptr, false},
        {"the mesh held elsewhere", true, true, false, nullptr, false},
        {"the LOD mesh held elsewhere", true, false, true, nullptr, false},
    };
    for (const SCase& c : cases)
    {
        CPlugModelMesh* mesh = RockGrid(2);
        const std::string source = DumpMesh(*mesh);
        // The expected result is made by the general merge of a single mesh, before the node gets
        // hold of the source. Both ways are then compared with the same dump.
        CMwNodRef expected(CPlugModelTools::MeshMerge(&mesh, 1, &mirrored, 0, &Params.Consolidate));
        // A merged mesh takes the name of its group, so the expected one has to be renamed by
        // hand.
        if (c.GroupId)
            static_cast<CPlugModelMesh*>(expected.Get())->Id = MeshId(c.GroupId);
        // An empty reference when the row does not ask for another holder; otherwise it counts as
        // someone outside the node, as heldLod does below.
        CMwNodRef heldMesh(c.HoldMesh ? mesh : nullptr);
        CPlugModelLodMesh* lod = Levels({mesh}, {});
        if (c.GroupId)
            lod->OptimGroupId = MeshId(c.GroupId);
        CMwNodRef heldLod(c.HoldLod ? lod : nullptr);
        CMwNodRef nodeRef(new CPlugModelTree());
        auto* node = static_cast<CPlugModelTree*>(nodeRef.Get());
        AddLodMesh(node, lod, mirrored);
        // Remembered to tell a mesh that was worked on in place from one that kept its object but
        // got a new position array.
        const GmVec3* positions = mesh->Positions.Items;
        SModelLoneMerges lone;
        lone.MayPlaceSpareInPlace = c.TreeLetsGo;

        ModelTree_MergeNodeLodMeshes(node, &Params.Consolidate, &lone);
        ASSERT_EQ(node->LodMeshes.Count, 1u) << c.What;
        CPlugModelMesh* merged = OnlyMesh(node->LodMeshes[0]);
        ASSERT_NE(merged, nullptr) << c.What;
        EXPECT_EQ(merged == mesh, c.InPlace) << c.What;
        EXPECT_EQ(merged->Positions.Items == positions, c.InPlace) << c.What;
        EXPECT_EQ(DumpMesh(*merged), DumpMesh(*static_cast<CPlugModelMesh*>(expected.Get()))) << c.What;
        // Without a second holder the merge may have freed the source, so it is read again only in
        // the rows that hold it. The pointer comparisons above do not read it.
        if (c.HoldMesh || c.HoldLod)
        {
            EXPECT_EQ(DumpMesh(*mesh), source) << c.What;
        }
    }
}

// One LOD mesh placed by two nodes: alone on one, beside a mesh of its own on
// the other, which merges the two. Whichever node is merged first, the other
// still reads the mesh as it was: the lone node works on it in place only once
// the other node has let it go, and on a copy before.
TEST_F(ModelTreeSolid2ModelTest, AMeshTwoNodesShareIsWorkedInPlaceOnlyOnceTheOtherLetItGo)
{
    struct SNodes
    {
        CMwNodRef Pair;
        CMwNodRef Lone;
    };
    auto build = [] {
        SNodes nodes{CMwNodRef(new CPlugModelTree()), CMwNodRef(new CPlugModelTree())};
        // One LOD mesh on both nodes. The pair merges it with a two-cell grid, the lone node only
        // places it, each at a location of its own.
        CPlugModelLodMesh* shared = Levels({RockGrid(1)}, {});
        AddLodMesh(static_cast<CPlugModelTree*>(nodes.Pair.Get()), Levels({RockGrid(2)}, {}), At(0.f, 0.f, 0.f));
        AddLodMesh(static_cast<CPlugModelTree*>(nodes.Pair.Get()), shared, At(3.f, 0.f, 0.f));
        AddLodMesh(static_cast<CPlugModelTree*>(nodes.Lone.Get()), shared, At(0.f, 4.f, 0.f));
        return nodes;
    };
    auto dump = [](const CMwNodRef& node) {
        return DumpMesh(*OnlyMesh(static_cast<CPlugModelTree*>(node.Get())->LodMeshes[0]));
    };
    // Merging without an SModelLoneMerges gives the results that both orders have to match.
    SNodes reference = build();
    for (const CMwNodRef* node : {&reference.Pair, &reference.Lone})
        ModelTree_MergeNodeLodMeshes(static_cast<CPlugModelTree*>(node->Get()), &Params.Consolidate, nullptr);
    ASSERT_EQ(static_cast<CPlugModelTree*>(reference.Pair.Get())->LodMeshes.Count, 1u);

    for (const bool loneFirst : {true, false})
    {
        SNodes nodes = build();
        auto* loneNode = static_cast<CPlugModelTree*>(nodes.Lone.Get());
        auto* pairNode = static_cast<CPlugModelTree*>(nodes.Pair.Get());
        // Taken before any merge. Equality with the lone node's mesh afterwards means that it was
        // reworked in place.
        const CPlugModelMesh* source = OnlyMesh(loneNode->LodMeshes[0]);
        SModelLoneMerges lone;
        lone.MayPlaceSpareInPlace = true;
        // The pair's merge replaces its two LOD meshes and so drops its hold on the shared one.
        // The lone node is then the only holder and may use the source itself.
        if (!loneFirst)
            ModelTree_MergeNodeLodMeshes(pairNode, &Params.Consolidate, &lone);
        ModelTree_MergeNodeLodMeshes(loneNode, &Params.Consolidate, &lone);
        // Looked at before the pair lets the source go.
        EXPECT_EQ(OnlyMesh(loneNode->LodMeshes[0]) == source, !loneFirst) << loneFirst;
        if (loneFirst)
            ModelTree_MergeNodeLodMeshes(pairNode, &Params.Consolidate, &lone);
        EXPECT_EQ(dump(nodes.Pair), dump(reference.Pair)) << loneFirst;
        EXPECT_EQ(dump(nodes.Lone), dump(reference.Lone)) << loneFirst;
    }
}

// A caller with no more use for its model hands it over: the solid model is
// the same, byte for byte, as the one made from a model the caller keeps, for
// lone meshes (one mirrored), a mesh placed on several nodes, once at the
// same place twice, and levels of detail. A model that someone else still
// holds comes out of a handed-over conversion unchanged.
TEST_F(ModelTreeSolid2ModelTest, AHandedOverModelConvertsToTheSameBytesAndAHeldOneStaysAsItWas)
{
    GmIso4 mirrored = At(4.f, 0.f, 0.f);
    mirrored.rot.m11 = -1.f;
    // Builds the same model each time, held by nothing but the returned reference. Own is not used
    // here, since a further holder would keep a handed-over model from being consumed.
    auto build = [&] {
        CMwNodRef model(new CPlugModel());
        auto* root = new CPlugModelTree();
        static_cast<CPlugModel*>(model.Get())->SetModelTree(root);
        AddLodMesh(NamedNode(root, "Lone", At(0.f, 0.f, 0.f), true), Levels({RockGrid(2)}, {}), At(0.f, 0.f, 0.f));
        AddLodMesh(NamedNode(root, "Mirrored", At(0.f, 1.f, 0.f), true), Levels({RockGrid(3)}, {}), mirrored);
        CPlugModelMesh* shared = RockGrid(1);
        // The first two places are equal on purpose: a repeated place must still give a visual of
        // its own.
        for (const GmIso4& place : {At(0.f, 5.f, 0.f), At(0.f, 5.f, 0.f), At(2.f, 5.f, 0.f)})
            AddLodMesh(NamedNode(root, "Shared", place, true), Levels({shared}, {}), At(0.f, 0.f, 0.f));
        AddLodMesh(NamedNode(root, "Body", At(0.f, 9.f, 0.f), true), Levels({RockGrid(2), RockGrid(1)}, {20.f}),
                   At(0.f, 0.f, 0.f));
        return model;
    };
    // Saves a solid and returns the bytes of its file. A failure comes back as a readable text
    // instead, so that the comparison in the test prints the reason.
    auto bytes = [&](CPlugSolid2Model* solid, const char* name) {
        if (!solid)
            return std::string("no solid: ") + Log.Text;
        CMwNodRef held(solid);
        solid->Release();
        // The creation time is stored in the file and would differ from one conversion to the
        // next.
        solid->CreationTime = 0;
        if (!SaveToUser(solid, name))
            return std::string("not saved");
        return ReadNative(std::string("User/") + name);
    };
    // Dumps the meshes in walk order, all levels included. The places are collected but not
    // written, so this compares the contents of the meshes only.
    auto dump = [](CMwNod* model) {
        std::string out;
        CFastBuffer<CMwNod*> meshes;
        CFastBuffer<GmIso4> locations;
        ModelTree_CollectMeshes(static_cast<CPlugModel*>(model)->GetModelTree(), ModelTree_CollectFilter(), meshes,
                                locations);
        for (CMwNod* mesh : meshes)
            out += DumpMesh(*static_cast<CPlugModelMesh*>(mesh));
        return out;
    };

    CMwNodRef kept = build();
    const std::string before = dump(kept.Get());
    const std::string keptBytes =
        bytes(ModelTree_ConvertToSolid2Model(static_cast<CPlugModel*>(kept.Get()), &Params, &Log), "Kept.Mesh.hvk");
    ASSERT_GT(keptBytes.size(), 40u) << keptBytes;
    EXPECT_EQ(dump(kept.Get()), before);

    CMwNodRef handed = build();
    EXPECT_EQ(bytes(ModelTree_ConvertToSolid2Model(std::move(handed), &Params, &Log), "Handed.Mesh.hvk"), keptBytes);
    // The move has emptied the caller's reference: the conversion took the model over.
    EXPECT_EQ(handed.Get(), nullptr);

    // A second reference to the kept model. Handing it over gives up only this one; kept still
    // holds the model, so the conversion may not work on its meshes.
    CMwNodRef also = kept;
    EXPECT_EQ(bytes(ModelTree_ConvertToSolid2Model(std::move(also), &Params, &Log), "Also.Mesh.hvk"), keptBytes);
    EXPECT_EQ(dump(kept.Get()), before);
    EXPECT_EQ(Log.Text, "");
}

TEST_F(ModelTreeSolid2ModelTest, LightMapIsFittedAndMeasuredOnRequestWithoutTouchingTheInput)
{
    // The library's Rock takes its lightmap from UV layer 0; the mesh's
    // coordinates reach 1.5.
    Library[0].UvLayers[0] = {1, 0};
    Library[0].UvLayerCount = 1;
    CPlugModelMesh* mesh = Own(BuildGrid(2, 1, true));
    // Coordinates up to 1.5 leave the unit square, so the lightmap has to be scaled, and a change
    // to the input would be seen in the dump.
    for (GmVec2& uv : mesh->TexCoords[0])
        uv = uv * 1.5f;
    mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    mesh->SetMaterialCount(1);
    mesh->SetMaterialId(0, MeshId("Rock"));
    AddLodMesh(RootNode(), Own(Levels({mesh}, {})), At(0.f, 0.f, 0.f));
    const std::string before = DumpMesh(*mesh);

    CPlugSolid2Model* solid = Convert();
    ASSERT_NE(solid, nullptr) << Log.Text;
    EXPECT_EQ(solid->PreLightGenInfo, nullptr) << "not asked for";

    Params.IsComputeLightmap = 1;
    solid = Convert();
    ASSERT_NE(solid, nullptr) << Log.Text;
    EXPECT_EQ(Log.Text, "");
    const CPlugSolidGenInfo* info = solid->PreLightGenInfo;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->FlagWord, 0x101u);
    // The fitted layer reaches 0.99 in both directions, not 1.
    EXPECT_FLOAT_EQ(info->Ranges[0][2], 0.99f);
    EXPECT_FLOAT_EQ(info->Ranges[0][3], 0.99f);
    // Each triangle: half a square metre over half of 0.495 x 0.99.
    EXPECT_NEAR(info->MetersPerUv, 1.f / std::sqrt(0.495f * 0.99f), 1e-4f);
    EXPECT_EQ(DumpMesh(*mesh), before);

    // A name the library does not know cannot be resolved.
    solid->MaterialIds[0] = MeshId("Marble");
    CFastBuffer<SPlugPreLightUv> layers;
    // An unknown material makes the call return false, unlike a solid without any materials, which
    // is a success with no layers.
    EXPECT_FALSE(Solid2Model_CollectLightMapLayers(solid, Library, 1, 0, &layers, &Log, nullptr));
}

TEST_F(ModelTreeSolid2ModelTest, LightMapLayersComeFromTheFirstMaterialListThatIsNotEmpty)
{
    // Two entries with different numbers, so that the check of TexCoordIndex shows which one was
    // picked: the second, with layer 1.
    Library[0].UvLayers[0] = {0, 0};
    Library[0].UvLayers[1] = {1, 1};
    Library[0].UvLayerCount = 2;
    CPlugSolid2Model* solid = Own(new CPlugSolid2Model());
    for (u32 i = 0; i < 3; i++)
    {
        MwNodBuffer_AddNod(solid->Visuals, Own(new CPlugVisualIndexedTriangles()));
        CPlugSolid2Model_ShadedGeom geom;
        geom.VisualIndex = i;
        // The third geometry has no material and must never give a layer, so the first collection
        // finds two, those of visuals 0 and 1.
        geom.MaterialIndex = i == 2 ? PlugSolid2Model_NoIndex : 0u;
        // Visual 0 is drawn at level 0 only, the other two at level 1 only.
        geom.LodMask = i == 0 ? 1u : 2u;
        solid->ShadedGeoms.Add(geom);
    }
    CFastBuffer<SPlugPreLightUv> layers;
    // Without any material list nothing is lightmapped.
    EXPECT_TRUE(Solid2Model_CollectLightMapLayers(solid, Library, 1, 0, &layers, &Log, nullptr));
    EXPECT_EQ(layers.Count, 0u);

    solid->MaterialIds.Add(MeshId("Rock"));
    ASSERT_TRUE(Solid2Model_CollectLightMapLayers(solid, Library, 1, 0, &layers, &Log, nullptr));
    ASSERT_EQ(layers.Count, 2u);
    EXPECT_EQ(layers[1].Visual, solid->Visuals[1]);
    EXPECT_EQ(layers[1].TexCoordIndex, 1u);
    // Pass 1 keeps level 0 only.
    ASSERT_TRUE(Solid2Model_CollectLightMapLayers(solid, Library, 1, 1, &layers, &Log, nullptr));
    // One layer and not three: the buffer is filled anew by each call. The mask 2 of visual 1
    // lacks the bit of level 0.
    ASSERT_EQ(layers.Count, 1u);
    EXPECT_EQ(layers[0].Visual, solid->Visuals[0]);

    // Material nods come first: one without a shader cannot be resolved.
    MwNodBuffer_AddNod(solid->Materials, Own(new CPlugMaterial()));
    EXPECT_FALSE(Solid2Model_CollectLightMapLayers(solid, Library, 1, 0, &layers, &Log, nullptr));
}

TEST_F(ModelTreeSolid2ModelTest, InstancesOfAModelGetChartsOfTheirOwnInTheSolidsLightMap)
{
    // A shader whose pre-light layer reads UV layer 0.
    CMwNodRef shaderRef(new CTestShader());
    auto* shader = static_cast<CTestShader*>(shaderRef.Get());
    shader->Names = {"PreLightGenTx"};
    shader->Layers = {shader};
    shader->TexCoords = {0};
    shader->StateFlags |= 1u << 12;
    shader->OptionWord3 |= 1u << 12;
    CPlugMaterial* lit = Own(new CPlugMaterial());
    ASSERT_TRUE(lit->Shaders.SetCount(1));
    lit->Shaders[0].Current.Set(shader);
    // The mesh refers to its material as a nod and not by name, so the library is not needed.
    Params.MaterialLibraryCount = 0;
    Params.IsComputeLightmap = 1;
    // The material's needs would come from its shader's programs, which the
    // test shader has none of: the mesh keeps its layer as it is.
    Params.IsIgnoreMaterialNeeds = 1;

    CPlugModelMesh* mesh = Own(BuildGrid(1, 1, true));
    mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    mesh->SetMaterialCount(1);
    mesh->SetMaterial(0, lit);
    CPlugModel* stone = Own(new CPlugModel());
    CPlugModelTree* stoneRoot = Own(new CPlugModelTree());
    AddLodMesh(stoneRoot, Own(Levels({mesh}, {})), At(0.f, 0.f, 0.f));
    stone->SetModelTree(stoneRoot);
    AddLight(RootNode(), stone, "Left", At(-5.f, 0.f, 0.f));
    AddLight(RootNode(), stone, "Right", At(5.f, 0.f, 0.f));
    const std::string before = DumpMesh(*mesh);

    CPlugSolid2Model* solid = Convert();
    ASSERT_NE(solid, nullptr) << Log.Text;
    const CPlugSolidGenInfo* info = solid->PreLightGenInfo;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->FlagWord, 0x101u) << Log.Text;
    // Two unit charts one unit apart, then fitted into the unit square.
    ASSERT_EQ(info->Charts.Count, 2u);
    // Only the longer side of the pair of charts fills the square to 0.99, so the larger of the
    // two ranges is checked.
    EXPECT_FLOAT_EQ(std::max(info->Ranges[0][2], info->Ranges[0][3]), 0.99f);
    // The instances are equal in size and must get the same lightmap density.
    EXPECT_FLOAT_EQ(info->Charts[0].Ratio, info->Charts[1].Ratio);
    // The charts were moved in copies; the shared mesh keeps its coordinates.
    EXPECT_EQ(DumpMesh(*mesh), before);
}

// The working tree shares the model's meshes only while nothing changes them:
// a material of one lightmap sample moves the coordinates of the root's mesh,
// which must then be a copy.
TEST_F(ModelTreeSolid2ModelTest, ASingleSampleMaterialLeavesTheInputAsItWas)
{
    CMwNodRef shaderRef(new CTestShader());
    auto* shader = static_cast<CTestShader*>(shaderRef.Get());
    shader->Names = {"PreLightGenSprite"};
    shader->Layers = {shader};
    shader->TexCoords = {0};
    shader->OptionWord3 |= 1u << 9;
    CPlugMaterial* sampled = Own(new CPlugMaterial());
    ASSERT_TRUE(sampled->Shaders.SetCount(1));
    sampled->Shaders[0].Current.Set(shader);
    Params.MaterialLibraryCount = 0;
    Params.IsIgnoreMaterialNeeds = 1;

    CPlugModelMesh* mesh = Own(BuildGrid(1, 1, true));
    mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    mesh->SetMaterialCount(1);
    mesh->SetMaterial(0, sampled);
    // The mesh is held by the fixture, by its LOD mesh and through the root, so a conversion that
    // writes to it without copying would show in the dump below.
    AddLodMesh(RootNode(), Own(Levels({mesh}, {})), At(0.f, 0.f, 0.f));
    const std::string before = DumpMesh(*mesh);

    CPlugSolid2Model* solid = Convert();
    ASSERT_NE(solid, nullptr) << Log.Text;
    EXPECT_EQ(solid->Visuals.Count, 1u);
    EXPECT_EQ(DumpMesh(*mesh), before);
}

// A mesh that kept nodes place several times is exported once and its visuals
// copied for each further place: the file must be the one that exporting each
// place on its own gives, which a tree of separate copies of the mesh gets.
TEST_F(ModelTreeSolid2ModelTest, AMeshPlacedManyTimesSavesAsCopiesPlacedOneByOne)
{
    const GmIso4 places[] = {At(0.f, 0.f, 0.f), At(11.f, 0.f, 0.f), At(-3.5f, 2.f, 6.f)};
    CPlugModelMesh* shared = Own(RockGrid(3));
    auto save = [&](bool copies, const char* name) {
        // Each call starts from a new tree, set in Root and in the model alike. Otherwise the
        // second file would also hold the nodes of the first call.
        Root.Set(new CPlugModelTree());
        static_cast<CPlugModel*>(Model.Get())->SetModelTree(RootNode());
        for (u32 i = 0; i < 3; i++)
        {
            CPlugModelTree* node = Own(NamedNode(RootNode(), "Placed", places[i], true));
            // The only difference between the two runs: three meshes with equal contents, or one
            // mesh placed three times.
            CPlugModelMesh* mesh = copies ? Own(shared->Clone()) : shared;
            AddLodMesh(node, Own(Levels({mesh}, {})), At(0.f, 0.f, 0.f));
        }
        CPlugSolid2Model* solid = Convert();
        if (!solid)
            return std::string("no solid: ") + Log.Text;
        // The nodes are kept ones, so their meshes are not merged and each place must give its own
        // visual. Another count would make the comparison of the files meaningless.
        if (solid->Visuals.Count != 3)
            return std::string("visuals: ") + std::to_string(solid->Visuals.Count);
        solid->CreationTime = 0;
        if (!SaveToUser(solid, name))
            return std::string("not saved");
        return ReadNative(std::string("User/") + name);
    };
    const std::string oneByOne = save(true, "Copies.Mesh.hvk");
    const std::string shared3 = save(false, "Shared.Mesh.hvk");
    ASSERT_GT(oneByOne.size(), 40u) << oneByOne;
    EXPECT_EQ(shared3, oneByOne);
}

// A solid model that is not used after its save lets each visual's geometry go
// once written: the file holds the same bytes, and only the visuals the model
// alone holds are emptied. Read back for its creation time only, the file gives
// that time and the model keeps no geometry; an ordinary read keeps it.
TEST_F(ModelTreeSolid2ModelTest, ASpentSaveWritesTheSameBytesAndAGeometrylessReadTheSameTime)
{
    const GmIso4 places[] = {At(0.f, 0.f, 0.f), At(11.f, 0.f, 0.f), At(-3.5f, 2.f, 6.f)};
    CPlugModelMesh* shared = Own(RockGrid(3));
    // A fixed time takes the place of the conversion's own, so that the files can be compared and
    // the time can be recognised when it is read back.
    const u64 time = 0x01D9000012345678ull;
    // Builds, converts and saves the same three placements each time; spend asks for the geometry
    // to be let go during the save. The returned solid is still held by the fixture, so its
    // visuals can be looked at after the save.
    auto save = [&](bool spend, const char* name) -> CPlugSolid2Model* {
        Root.Set(new CPlugModelTree());
        static_cast<CPlugModel*>(Model.Get())->SetModelTree(RootNode());
        for (const GmIso4& place : places)
        {
            CPlugModelTree* node = Own(NamedNode(RootNode(), "Placed", place, true));
            AddLodMesh(node, Own(Levels({shared}, {})), At(0.f, 0.f, 0.f));
        }
        CPlugSolid2Model* solid = Convert();
        if (!solid || solid->Visuals.Count != 3)
            return nullptr;
        solid->CreationTime = time;
        // Has to be set before the save, which acts on it and resets it.
        solid->SpendVisualsOnSave = spend ? 1 : 0;
        if (!SaveToUser(solid, name))
            return nullptr;
        return solid;
    };
    auto vertices = [](const CPlugSolid2Model* solid, u32 i) {
        return MwNod_Cast<CPlugVisual>(solid->Visuals[i])->GetVertexCount();
    };
    ASSERT_NE(save(false, "Kept.Mesh.hvk"), nullptr) << Log.Text;
    CPlugSolid2Model* spent = save(true, "Spent.Mesh.hvk");
    ASSERT_NE(spent, nullptr) << Log.Text;
    EXPECT_EQ(ReadNative("User/Spent.Mesh.hvk"), ReadNative("User/Kept.Mesh.hvk"));
    EXPECT_EQ(spent->SpendVisualsOnSave, 0u) << "one save spends the visuals";
    // Nothing but the solid holds these visuals, so all three are empty. The solid itself remains
    // and still lists them.
    for (u32 i = 0; i < 3; i++)
        EXPECT_EQ(vertices(spent, i), 0u) << "visual " << i;

    // A visual that something else holds too keeps its geometry.
    CPlugSolid2Model* held = save(false, "Held.Mesh.hvk");
    ASSERT_NE(held, nullptr);
    // The second holder of visual 1. It is taken after an ordinary save, when the geometry is
    // still there, and makes the next save spare that visual.
    CMwNodRef other(held->Visuals[1]);
    const u32 before = vertices(held, 1);
    ASSERT_GT(before, 0u);
    held->SpendVisualsOnSave = 1;
    // Overwrites the file of the first save. Its bytes must not depend on which visuals are
    // emptied, as each is written before it is let go.
    ASSERT_TRUE(SaveToUser(held, "Held.Mesh.hvk"));
    EXPECT_EQ(ReadNative("User/Held.Mesh.hvk"), ReadNative("User/Kept.Mesh.hvk"));
    EXPECT_EQ(vertices(held, 0), 0u);
    EXPECT_EQ(vertices(held, 1), before);

    CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Spent.Mesh.hvk").GetView());
    for (const bool withoutGeometry : {true, false})
    {
        // The call returns the setting it replaces. Putting it back after the load must return
        // false even when true was set here, because the load has already used it up.
        const bool previous = PlugSolid2Model_SetReadWithoutGeometry(withoutGeometry);
        CMwNod* loaded = nullptr;
        const bool ok = CSystemArchiveNod_LoadNodFromFidParametrized(&loaded, fid, SystemLoadMode_Full);
        EXPECT_FALSE(PlugSolid2Model_SetReadWithoutGeometry(previous)) << "the read takes the setting";
        ASSERT_TRUE(ok);
        CMwNodRef hold(loaded);
        const auto* back = MwNod_Cast<CPlugSolid2Model>(loaded);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->CreationTime, time);
        // A read without geometry still creates the visuals; only their vertices are missing.
        ASSERT_EQ(back->Visuals.Count, 3u);
        for (u32 i = 0; i < 3; i++)
            EXPECT_EQ(vertices(back, i) == 0, withoutGeometry) << "visual " << i;
    }
}

// One mesh exported on its own: a shaded geometry for each part, with the
// mask given, a material identifier shared by the parts that name it, and
// an unskinned visual moved to the location.
TEST_F(ModelTreeSolid2ModelTest, AMeshExportsOnItsOwnAtItsLocationAndLevels)
{
    // Both exports go into the same solid: the second call appends its visual and geometry and
    // leaves those of the first in place.
    CPlugSolid2Model* solid = Own(new CPlugSolid2Model());
    // The mask is stored as given: 6 has bits 1 and 2 set, which means levels 1 and 2.
    ASSERT_TRUE(ModelTree_ExportMeshToSolid2Model(Own(RockGrid(1)), At(5.f, 0.f, 0.f), 6, solid, &Params, &Log))
        << Log.Text;
    ASSERT_TRUE(ModelTree_ExportMeshToSolid2Model(Own(RockGrid(2)), At(0.f, 0.f, 0.f), 1, solid, &Params, &Log))
        << Log.Text;
    ASSERT_EQ(solid->Visuals.Count, 2u);
    ASSERT_EQ(solid->ShadedGeoms.Count, 2u);
    EXPECT_EQ(solid->ShadedGeoms[0].VisualIndex, 0u);
    EXPECT_EQ(solid->ShadedGeoms[0].LodMask, 6u);
    EXPECT_EQ(solid->ShadedGeoms[1].VisualIndex, 1u);
    EXPECT_EQ(solid->ShadedGeoms[1].LodMask, 1u);
    // Both meshes name Rock, so the second export finds the entry of the first and both geometries
    // use index 0.
    ASSERT_EQ(solid->MaterialIds.Count, 1u);
    EXPECT_EQ(solid->MaterialIds[0], MeshId("Rock"));
    EXPECT_EQ(solid->ShadedGeoms[0].MaterialIndex, 0u);
    EXPECT_EQ(solid->ShadedGeoms[1].MaterialIndex, 0u);
    const GmBox& moved = MwNod_Cast<CPlugVisual>(solid->Visuals[0])->GetBoundingBox();
    const GmBox& kept = MwNod_Cast<CPlugVisual>(solid->Visuals[1])->GetBoundingBox();
    // The moved cell covers x from 5 to 6 with its centre at 5.5, the two cells cover 0 to 2 with
    // theirs at 1. The difference is 4.5.
    EXPECT_FLOAT_EQ(moved.Center.x - kept.Center.x, 5.f - 0.5f) << "the first grid is one cell, the second two";
}
