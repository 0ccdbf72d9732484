// The export path: material needs and UV layers, the checks, and meshes
// exported into indexed-triangle visuals.
#include "PlugModelExport.h"

#include "../shader/PlugShaderTestSupport.h"
#include "IClassicLog.h"
#include "MeshBuilder.h"
#include "ModelTestSupport.h"
#include "PlugLibMaterial.h"
#include "PlugMaterial.h"
#include "PlugModelThreads.h"
#include "PlugModelTools.h"
#include "PlugVertexFormat.h"
#include "PlugVertexStream.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualLines.h"
#include "StringLogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

const std::vector<GmVec3> Square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const Triangles SquareTriangles = {{0, 1, 2}, {0, 2, 3}};

// Each pair is the kind of layer the material needs and the mesh layer it must end up in. In these
// tests kind 0 is BaseMaterial, 1 is Lightmap, 2 is NormalSpec and 6 is Decal.
SPlugLibMaterial LibraryEntry(const char* name, std::vector<std::pair<u32, u8>> layers, u32 influences = 0)
{
    SPlugLibMaterial entry;
    entry.Name = MeshId(name);
    for (const auto& [kind, index] : layers)
        entry.UvLayers[entry.UvLayerCount++] = {kind, index};
    entry.PerVertexInfluenceCount = influences;
    return entry;
}

std::vector<std::string> LayerNames(const CPlugModelMesh* mesh)
{
    std::vector<std::string> out;
    for (u32 i = 0; i < mesh->PolyFormat.UvLayerCount; i++)
        out.push_back(MeshIdText(mesh->PolyFormat.UvLayerNames[i]));
    return out;
}

// Shared state for one export at a time: tests fill Params, run the export, then read Parts and
// Log. Log gathers text over several calls, so a test that expects a second message clears it
// first, and Parts is emptied or moved out after an export that succeeded.
class PlugModelExportTest : public ModelEngineTest
{
protected:
    void TearDown() override
    {
        // The parts hold references to visuals and materials. They are dropped before the base
        // class's teardown, because the fixture's members are destroyed only after TearDown has
        // run.
        Parts.Clear();
        // A test may have hooked the console to a string on its own stack, so the hook must not
        // survive into the next test.
        PlugModelExport_SetConsoleHook(nullptr, nullptr);
        ModelEngineTest::TearDown();
    }

    // The square with three named layers, one material slot.
    CPlugModelMesh* NamedLayers(std::vector<const char*> names)
    {
        // The mesh gets as many layers as there are names, and a null name leaves that layer's id
        // unset. Every corner of layer i holds (i,i), so one coordinate tells where a layer came
        // from: after a remap, (2,2) means the old layer 2.
        CPlugModelMesh* mesh = Own(BuildMesh(Square, SquareTriangles, u32(names.size())));
        for (u32 i = 0; i < names.size(); i++)
        {
            mesh->PolyFormat.UvLayerNames[i] = names[i] ? MeshId(names[i]) : CMwId();
            SetPerPosition(mesh, PlugMeshChannel_UvLayer0 + i, mesh->TexCoords[i],
                           std::vector<GmVec2>(4, GmVec2{f32(i), f32(i)}));
        }
        mesh->SetMaterialCount(1);
        return mesh;
    }

    CPlugMaterial* NewMaterial() { return Own(new CPlugMaterial()); }

    bool Export(CPlugModelMesh* mesh, const GmIso4& location = IdentityIso())
    {
        // The last argument is left at its default here, so the mesh passed in stays the caller's
        // to use again. Only the final test passes it, to give its mesh up.
        return CPlugModelExport::NewExportPath(mesh, &location, &Params, &Parts, &Log);
    }

    CPlugVisualIndexedTriangles* Visual(u32 i)
    {
        // The index is not checked here, so tests assert Parts.Count before they ask for a visual.
        return MwNod_Cast<CPlugVisualIndexedTriangles>(Parts[i].Visual.Get());
    }

    // The library and binding pointers stored here refer to arrays local to a test body, so
    // exports have to run inside that body. Each test gets a new fixture, so no setting carries
    // over.
    CrystalConvertParams Params;
    CFastBuffer<SPlugExportedPart> Parts;
    CStringLog Log;
};

} // namespace

TEST_F(PlugModelExportTest, LibraryRemapsNamedLayersByKind)
{
    // BaseMaterial is wanted in layer 0 and Lightmap in layer 1, while the mesh has them the other
    // way round. They swap, and Decal goes because the entry does not ask for it.
    const SPlugLibMaterial entry = LibraryEntry("Rock", {{0, 0}, {1, 1}});
    CPlugModelMesh* mesh = NamedLayers({"Lightmap", "BaseMaterial", "Decal"});
    ASSERT_TRUE(CPlugModelExport::MeshRemapUvsFromLibrary(mesh, &entry, &Log));
    EXPECT_EQ(LayerNames(mesh), (std::vector<std::string>{"BaseMaterial", "Lightmap"}));
    // Layer 0 now holds the old layer 1's coordinates.
    EXPECT_EQ(V(mesh->TexCoords[0][0]), "(1,1)");
    EXPECT_EQ(V(mesh->TexCoords[1][0]), "(0,0)");

    // Three layers are enough for two requirements, so the count is no obstacle here. The call
    // fails on the name, as no layer of the mesh is called NormalSpec.
    const SPlugLibMaterial normalSpec = LibraryEntry("Shiny", {{2, 0}, {1, 1}});
    CPlugModelMesh* other = NamedLayers({"Lightmap", "BaseMaterial", "Decal"});
    EXPECT_FALSE(CPlugModelExport::MeshRemapUvsFromLibrary(other, &normalSpec, &Log));
    EXPECT_EQ(Log.Text, "Mandatory uv layer not found : NormalSpec\r\n");

    Log.Text.clear();
    // Here a Decal layer is missing as well, but the log shows just the counts: too few layers
    // ends the call with no word about which kind is absent.
    const SPlugLibMaterial three = LibraryEntry("Three", {{0, 0}, {1, 1}, {6, 2}});
    CPlugModelMesh* fewer = NamedLayers({"BaseMaterial", "Lightmap"});
    EXPECT_FALSE(CPlugModelExport::MeshRemapUvsFromLibrary(fewer, &three, &Log));
    EXPECT_EQ(Log.Text, "Mesh Uv layer count (2) < Material Uv Layer count (3)\r\n");
}

TEST_F(PlugModelExportTest, UnnamedLayersTakeTheKindsDefaults)
{
    // Two unnamed layers and two requirements: kept as they are.
    const SPlugLibMaterial entry = LibraryEntry("Rock", {{0, 0}, {1, 1}});
    CPlugModelMesh* two = NamedLayers({nullptr, nullptr});
    ASSERT_TRUE(CPlugModelExport::MeshRemapUvsFromLibrary(two, &entry, &Log));
    EXPECT_EQ(two->PolyFormat.UvLayerCount, 2u);
    EXPECT_EQ(V(two->TexCoords[1][0]), "(1,1)");

    // Three unnamed layers, one Decal requirement into layer 0: layer 2 moves.
    const SPlugLibMaterial decal = LibraryEntry("Sticker", {{6, 0}});
    CPlugModelMesh* three = NamedLayers({nullptr, nullptr, nullptr});
    ASSERT_TRUE(CPlugModelExport::MeshRemapUvsFromLibrary(three, &decal, &Log));
    EXPECT_EQ(three->PolyFormat.UvLayerCount, 1u);
    // With no names to search, the Decal kind falls back on layer 2, whose coordinates are all
    // (2,2). It lands in layer 0 as the entry asks, and the other two layers go.
    EXPECT_EQ(V(three->TexCoords[0][0]), "(2,2)");
    EXPECT_EQ(Log.Text, "");
}

TEST_F(PlugModelExportTest, NeedsOfALibraryMaterial)
{
    const SPlugLibMaterial entries[] = {LibraryEntry("Rock", {{0, 0}, {1, 1}}, 2)};
    CPlugModelMesh* short1 = NamedLayers({"BaseMaterial"});
    // The slot's id is what ties a mesh to a library entry: Rock asks for two layers, and this
    // mesh has one.
    short1->SetMaterialId(0, MeshId("Rock"));
    EXPECT_FALSE(CPlugModelExport::MeshMatchMaterialNeeds(short1, entries, 1, &Params, &Log));
    EXPECT_EQ(Log.Text, "Mesh : not enough UvLayers for material (1 < 2)\r\n");

    // Enough layers: the surplus goes, tangents come (normals are there), the
    // unskinned mesh gets two influences on the "Default" joint, colours go.
    CPlugModelMesh* mesh = NamedLayers({"BaseMaterial", "Lightmap", "Decal"});
    mesh->SetMaterialId(0, MeshId("Rock"));
    mesh->SetChannelPresent(PlugMeshChannel_Normal, true);
    SetSingleValue(mesh, PlugMeshChannel_Normal, mesh->Normals, GmVec3{0, 0, 1});
    mesh->SetChannelPresent(PlugMeshChannel_Color, true);
    // NamedLayers fills a layer with one constant coordinate, which gives a tangent no direction
    // to follow. These corners make the texture run across the square, so the tangents can be
    // computed.
    SetPerPosition(mesh, PlugMeshChannel_UvLayer0, mesh->TexCoords[0],
                   std::vector<GmVec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    Log.Text.clear();
    ASSERT_TRUE(CPlugModelExport::MeshMatchMaterialNeeds(mesh, entries, 1, &Params, &Log));
    EXPECT_EQ(mesh->PolyFormat.UvLayerCount, 2u);
    EXPECT_TRUE(mesh->HasChannel(PlugMeshChannel_Tangent));
    EXPECT_FALSE(mesh->HasChannel(PlugMeshChannel_Color));
    EXPECT_EQ(mesh->VertexInfluenceCount, 2u);
    // Two influences per vertex do not mean two joints. The made-up skin has a single joint, which
    // is all that both influences can refer to.
    ASSERT_EQ(mesh->JointNames.Count, 1u);
    EXPECT_EQ(MeshIdText(mesh->JointNames[0]), "Default");
    EXPECT_EQ(Log.Text, "");
}

TEST_F(PlugModelExportTest, NeedsThatCannotBeMetFail)
{
    const SPlugLibMaterial entries[] = {LibraryEntry("Rock", {{0, 0}})};
    // No slot at all, named or not.
    CPlugModelMesh* bare = Own(BuildMesh(Square, SquareTriangles, 1));
    EXPECT_FALSE(CPlugModelExport::MeshMatchMaterialNeeds(bare, entries, 1, &Params, &Log));
    // Naming the mesh after a library entry does not give it a material: the call still fails, and
    // the name appears only in the message. Both calls add to the same log, hence the two lines
    // expected.
    bare->Id = MeshId("Rock");
    EXPECT_FALSE(CPlugModelExport::MeshMatchMaterialNeeds(bare, entries, 1, &Params, &Log));
    EXPECT_EQ(Log.Text, "Mesh : no material !\r\nMesh Rock: no material !\r\n");

    // Tangents needed, but without normals they cannot be computed.
    Log.Text.clear();
    CPlugModelMesh* flat = NamedLayers({"BaseMaterial"});
    flat->SetMaterialId(0, MeshId("Rock"));
    EXPECT_FALSE(CPlugModelExport::MeshMatchMaterialNeeds(flat, entries, 1, &Params, &Log));
    EXPECT_EQ(Log.Text, "  100% of the tangents could not be computed\r\n");

    // A name the library does not know.
    Log.Text.clear();
    // The mesh still has no normals, yet no tangent message follows: a name that is not found ends
    // the call by itself.
    flat->SetMaterialId(0, MeshId("Marble"));
    EXPECT_FALSE(CPlugModelExport::MeshMatchMaterialNeeds(flat, entries, 1, &Params, &Log));
    EXPECT_EQ(Log.Text, "Material not found in library : Marble\r\n");
}

TEST_F(PlugModelExportTest, ChecksReportBadCoordinatesAndFarPositions)
{
    CPlugModelMesh* mesh = NamedLayers({nullptr, nullptr});
    // Both bad values are in layer 1, at entries 2 and 3, and the log gets a single line for that
    // layer, headed by the text the caller passes in.
    mesh->TexCoords[1][2].x = std::numeric_limits<f32>::quiet_NaN();
    mesh->TexCoords[1][3].y = std::numeric_limits<f32>::infinity();
    CPlugModelExport::MeshCheckUvNan(mesh, "Mesh : MaterialId = Rock", &Log);
    EXPECT_EQ(Log.Text, "Mesh : MaterialId = Rock, Error : Nan on UvLayer 1\r\n");

    std::string console;
    // The range check takes no log. Its warning goes to the console, so the hook collects it in a
    // string for the test to compare.
    PlugModelExport_SetConsoleHook(ModelTest_ConsoleToText, &console);
    GmIso4 location = IdentityIso();
    // The vertex sits at 1638.0004 in the world. The offset of 0.0004 is less than half the step
    // of 1/1024 (about 0.00098), so it snaps to 1638, and taking the placement away again leaves 0
    // in the mesh.
    location.trans = {1638.f, 0, 0};
    CPlugModelMesh* near = Own(BuildMesh({{0.0004f, 0, 0}}, {}));
    CPlugModelExport::MeshCheckQuantizeRange(near, 1.f / 1024.f, &location);
    EXPECT_EQ(console, "");
    // Snapped in world space, stored back in the mesh's own.
    EXPECT_FLOAT_EQ(near->Positions[0].x, 0.f);
    location.trans = {1639.f, 0, 0};
    CPlugModelExport::MeshCheckQuantizeRange(near, 1.f / 1024.f, &location);
    // The limit lies between the 1638 accepted above and 1639. The message prints three
    // significant digits, so the value and the limit both read 1.64e+03 although one is larger.
    EXPECT_EQ(console, "World vertex positions are too big (MaxVal = 1.64e+03 > 1.64e+03) for the quantize step "
                       "(0.000977). Quantization may not work.\r\n");
}

TEST_F(PlugModelExportTest, TwoMaterialsGiveTwoNamedVisuals)
{
    const SPlugLibMaterial entries[] = {LibraryEntry("Stone", {{0, 0}}), LibraryEntry("Moss", {})};
    Params.MaterialLibrary = entries;
    Params.MaterialLibraryCount = 2;
    // Two cells make four triangles: polygons 0 and 1 fill the first cell, 2 and 3 the second.
    CPlugModelMesh* mesh = Own(BuildGrid(2, 1, true));
    mesh->Id = MeshId("Rock");
    mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    mesh->SetMaterialCount(2);
    mesh->SetMaterialId(0, MeshId("Stone"));
    mesh->SetMaterialId(1, MeshId("Moss"));
    // Cell 0 in slot 0, cell 1 in slot 1.
    mesh->SetPolygonMaterialIndex(2, 1);
    mesh->SetPolygonMaterialIndex(3, 1);
    // The export drops layers and computes tangents, but on a mesh of its own. Comparing the dumps
    // taken before and after shows that the caller's mesh is left as it was.
    const std::string before = DumpMesh(*mesh);
    ASSERT_TRUE(Export(mesh)) << Log.Text;
    EXPECT_EQ(DumpMesh(*mesh), before);
    ASSERT_EQ(Parts.Count, 2u);
    for (u32 i = 0; i < 2; i++)
    {
        CPlugVisualIndexedTriangles* visual = Visual(i);
        ASSERT_NE(visual, nullptr);
        // Each visual is one cell: two triangles that share a diagonal, so six indices over four
        // vertices. The two corners on the border between the cells appear in both visuals.
        EXPECT_EQ(visual->GetVertexCount(), 4u);
        EXPECT_EQ(visual->GetIndexCount(), 6u);
        EXPECT_TRUE(visual->AreIndicesValid());
        EXPECT_TRUE(visual->IsGeometryStatic());
        EXPECT_EQ(std::string(Parts[i].Name.GetText()), "Rock_" + std::to_string(i));
        // Normals computed for the whole mesh as one smooth surface.
        for (const SPlugVertex3D& v : visual->Vertices)
            EXPECT_EQ(NearText(v.Normal), "(0,0,1)");
    }
    // Stone reads one layer and tangents, Moss nothing.
    EXPECT_EQ(Visual(0)->GetTexCoordLayerCount(), 1u);
    EXPECT_EQ(Visual(0)->TangentsU.Count, 4u);
    EXPECT_EQ(Visual(1)->GetTexCoordLayerCount(), 0u);
    EXPECT_EQ(Visual(1)->TangentsU.Count, 0u);
    EXPECT_EQ(MeshIdText(Parts[1].MaterialId), "Moss");
    // The second cell spans x from 1 to 2 and y from 0 to 1, so its centre confirms that slot 1
    // took the right polygons.
    EXPECT_EQ(NearText(Visual(1)->GetBoundingBox().Center), "(1.5,0.5,0)");

    // Two materials without shaders say the same thing: one visual.
    Parts.Clear();
    // The two materials are separate objects, so the fold comes from comparing what they say and
    // not their addresses. The single visual takes all four triangles, 12 indices, and the part
    // keeps the material of the first slot.
    mesh->SetMaterial(0, NewMaterial());
    mesh->SetMaterial(1, NewMaterial());
    ASSERT_TRUE(Export(mesh)) << Log.Text;
    ASSERT_EQ(Parts.Count, 1u);
    EXPECT_EQ(Visual(0)->GetIndexCount(), 12u);
    EXPECT_EQ(Parts[0].Material.Get(), mesh->MaterialSlots[0].Material.Get());
}

TEST_F(PlugModelExportTest, AMaterialKeepsTheLayersItsShadersRead)
{
    // A shader that reads positions, normals and two two-float layers.
    CTestShader* shader = Own(new CTestShader());
    // Each of the two layers is asked for by one bit, 11 and 13. Bits 15 and 17, added at the end
    // of the test, ask for two more.
    shader->OptionWord3 = PlugVertexMask_Position | PlugVertexMask_Normal | (1u << 11) | (1u << 13);
    shader->SetTexCoordCount(2);
    CPlugMaterial* material = NewMaterial();
    material->AddShader(shader, 0, 0);
    CPlugModelMesh* mesh = NamedLayers({nullptr, nullptr, nullptr});
    mesh->SetMaterial(0, material);
    EXPECT_EQ(PlugModelExport_GetMaterialShaderFlags(material), shader->OptionWord3);
    EXPECT_EQ(PlugModelExport_GetMaterialUvLayerCount(material), 2u);

    // The two layers the shader reads stay, the third goes.
    const std::string before = DumpMesh(*mesh);
    ASSERT_TRUE(Export(mesh)) << Log.Text;
    EXPECT_EQ(DumpMesh(*mesh), before);
    ASSERT_EQ(Parts.Count, 1u);
    ASSERT_EQ(Visual(0)->GetTexCoordLayerCount(), 2u);
    const auto* second = static_cast<const GmVec2*>(Visual(0)->GetTexCoordData(1, nullptr));
    ASSERT_NE(second, nullptr);
    // Layer 1 of the visual still carries (1,1), so cutting the third layer did not shift the ones
    // that stay.
    EXPECT_EQ(V(second[0]), "(1,1)");

    // Artist layers rearranged by the material's own layer map: the third
    // layer first, then the first.
    ASSERT_TRUE(material->ExtraWords.SetCount(2));
    // The map counts from one: entry i names the source of output layer i, so 3 takes the mesh's
    // layer 2 and 1 takes its layer 0. That gives (2,2) first and (0,0) second. It is applied with
    // IsRemapArtistUvs set.
    material->ExtraWords.Items[0] = 3;
    material->ExtraWords.Items[1] = 1;
    Params.IsRemapArtistUvs = 1;
    Parts.Clear();
    ASSERT_TRUE(Export(mesh)) << Log.Text;
    EXPECT_EQ(DumpMesh(*mesh), before);
    ASSERT_EQ(Parts.Count, 1u);
    ASSERT_EQ(Visual(0)->GetTexCoordLayerCount(), 2u);
    const auto* first = static_cast<const GmVec2*>(Visual(0)->GetTexCoordData(0, nullptr));
    second = static_cast<const GmVec2*>(Visual(0)->GetTexCoordData(1, nullptr));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(V(first[0]), "(2,2)");
    EXPECT_EQ(V(second[0]), "(0,0)");

    // A shader reading more layers than the mesh has fails the export.
    shader->OptionWord3 |= 1u << 15 | 1u << 17;
    // With the remap off again, the mesh's own three layers are held against the shader's needs.
    Params.IsRemapArtistUvs = 0;
    Parts.Clear();
    EXPECT_FALSE(Export(mesh));
    // The shader's coordinate count is still 2, yet the message says 4: the need is worked out
    // from the flag word.
    EXPECT_EQ(Log.Text, "Mesh : not enough UvLayers for material (3 < 4)\r\n");
}

TEST_F(PlugModelExportTest, LargeMeshesAndManyJointsGiveSeveralVisuals)
{
    // 21846 separate triangles: 65538 vertices, two pieces.
    std::vector<GmVec3> positions;
    Triangles triangles;
    for (u32 t = 0; t < 21846; t++)
    {
        positions.push_back({f32(t), 0, 0});
        positions.push_back({f32(t), 1, 0});
        positions.push_back({f32(t), 0, 1});
        triangles.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    }
    CPlugModelMesh* big = Own(BuildMesh(positions, triangles));
    big->SetMaterialCount(1);
    big->SetMaterial(0, NewMaterial());
    Params.IsOptimizeVertexCache = 0;
    ASSERT_TRUE(Export(big)) << Log.Text;
    ASSERT_EQ(Parts.Count, 2u);
    // 65535 is 3 times 21845, so the first piece ends on a whole triangle at the vertex limit, and
    // the one triangle left over makes the second.
    EXPECT_EQ(Visual(0)->GetVertexCount(), 65535u);
    EXPECT_EQ(Visual(1)->GetVertexCount(), 3u);

    // One joint per triangle, 46 joints: two skinned visuals.
    Parts.Clear();
    CPlugModelMesh* skinned = Own(BuildMesh({}, {}));
    std::vector<GmVec3> strip;
    Triangles stripTriangles;
    for (u32 j = 0; j < 46; j++)
    {
        strip.push_back({f32(j), 0, 0});
        strip.push_back({f32(j), 1, 0});
        strip.push_back({f32(j), 0, 1});
        stripTriangles.push_back({3 * j, 3 * j + 1, 3 * j + 2});
    }
    skinned = Own(BuildMesh(strip, stripTriangles));
    skinned->SetVertexInfluenceCount(1);
    skinned->SetInfluenceCount(46);
    for (u32 j = 0; j < 46; j++)
    {
        skinned->SetInfluenceId(j, MeshId(("J" + std::to_string(j)).c_str()));
        // All three corners of triangle j follow joint j alone, so a visual needs as many bones as
        // it has triangles.
        for (u32 k = 0; k < 3; k++)
            skinned->SetVertexJoint(3 * j + k, 0, j);
    }
    skinned->SetMaterialCount(1);
    skinned->SetMaterial(0, NewMaterial());
    ASSERT_TRUE(Export(skinned)) << Log.Text;
    ASSERT_EQ(Parts.Count, 2u);
    ASSERT_NE(Visual(0)->GetSkin(), nullptr);
    EXPECT_EQ(Visual(0)->GetSkinKind(), 1u);
    // A skinned visual takes 44 bones at most here, so the 46 joints split into 44 and 2. The
    // second visual lists J44 and J45 in that order.
    EXPECT_EQ(Visual(0)->GetSkin()->BoneIds.Count, 44u);
    EXPECT_EQ(Visual(1)->GetSkin()->BoneIds.Count, 2u);
    EXPECT_EQ(MeshIdText(Visual(1)->GetSkin()->BoneIds[1]), "J45");
    // Entry 3 belongs to the first corner of the second triangle in this piece. Its joint is 45 in
    // the mesh but 1 here: indices count within the piece's own bone list, not the mesh's.
    EXPECT_EQ(Visual(1)->GetSkinData()[3], 1u);
    // This skin came with the mesh, so the flag is off. It is set when the export makes the
    // influences up, as for the library material further down.
    EXPECT_EQ(Parts[0].IsRigidSkin, 0u);
}

// A textured grid above the vertex limit is cut into pieces ordered for the
// vertex cache on several threads: the visuals are the same for any count.
TEST_F(PlugModelExportTest, PiecesOrderedOnAnyThreadCountGiveTheSameVisuals)
{
    CPlugModelMesh* grid = Own(BuildGrid(300, 220, true));
    grid->SetMaterialCount(1);
    grid->SetMaterial(0, NewMaterial());
    // 301 by 221 points are 66521 vertices, just above 65536. Were the grid to fit in one piece,
    // the threads would have nothing to share out and the test would prove little.
    ASSERT_GT(grid->GetVertexCount(), 0x10000u);
    CFastBuffer<SPlugExportedPart> first;
    // The thread count is shared by the whole process. Resetting it in a destructor also covers a
    // failed ASSERT, which returns from the test at once.
    struct SMachineThreadsAfter
    {
        ~SMachineThreadsAfter() { PlugModelTools_SetThreadCount(0); }
    } reset;
    for (u32 threads : {1u, 3u, 8u})
    {
        PlugModelTools_SetThreadCount(threads);
        Parts.Clear();
        ASSERT_TRUE(Export(grid)) << Log.Text;
        ASSERT_EQ(Parts.Count, 2u) << threads;
        if (threads == 1)
        {
            // The single-thread run is the reference. Its parts are moved out, so they outlive the
            // Clear that starts the next pass.
            first.MoveFrom(Parts);
            continue;
        }
        for (u32 i = 0; i < Parts.Count; i++)
        {
            auto* a = MwNod_Cast<CPlugVisualIndexedTriangles>(first[i].Visual.Get());
            CPlugVisualIndexedTriangles* b = Visual(i);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(std::string(Parts[i].Name.GetText()), std::string(first[i].Name.GetText()));
            ASSERT_EQ(b->Vertices.Count, a->Vertices.Count) << threads;
            // Bytes are compared, not nearly equal floats: the thread count may not change even
            // the last bit or the order of the vertices.
            EXPECT_EQ(std::memcmp(b->Vertices.Items, a->Vertices.Items, a->Vertices.Count * sizeof(SPlugVertex3D)), 0)
                << "piece " << i << " on " << threads;
            ASSERT_TRUE(a->GetIndexArray() && b->GetIndexArray());
            const CFastBuffer<u16>& ia = *a->GetIndexArray();
            const CFastBuffer<u16>& ib = *b->GetIndexArray();
            ASSERT_EQ(ib.Count, ia.Count) << threads;
            EXPECT_EQ(std::memcmp(ib.Items, ia.Items, 2 * u64(ia.Count)), 0) << "piece " << i << " on " << threads;
        }
    }
    // TearDown clears only the fixture's Parts. This buffer is local, so assigning empty parts
    // lets go of its visuals and materials here.
    for (u32 i = 0; i < first.Count; i++)
        first[i] = SPlugExportedPart();
}

TEST_F(PlugModelExportTest, LibraryMaterialGivesTangentsAndAPlacedRigidSkin)
{
    const SPlugLibMaterial entries[] = {LibraryEntry("Rock", {{0, 0}}, 2)};
    Params.MaterialLibrary = entries;
    Params.MaterialLibraryCount = 1;
    CPlugModelMesh* mesh = Own(BuildGrid(1, 1, true));
    mesh->SetMaterialCount(1);
    mesh->SetMaterialId(0, MeshId("Rock"));
    GmIso4 location = IdentityIso();
    location.trans = {10, 0, 0};
    ASSERT_TRUE(Export(mesh, location)) << Log.Text;
    ASSERT_EQ(Parts.Count, 1u);
    CPlugVisualIndexedTriangles* visual = Visual(0);
    // A library entry is found by name and brings no material object, so the part's reference
    // stays null.
    EXPECT_EQ(Parts[0].Material.Get(), nullptr);
    EXPECT_EQ(visual->GetTexCoordLayerCount(), 1u);
    ASSERT_EQ(visual->TangentsU.Count, 4u);
    // The grid's texture runs along x in U and along y in V, and the tangents point the same ways.
    EXPECT_EQ(NearText(visual->TangentsU[0]), "(1,0,0)");
    EXPECT_EQ(NearText(visual->TangentsV[0]), "(0,1,0)");
    // Influences made up for the material: a skin on "Default", and the
    // placement is kept.
    EXPECT_EQ(visual->GetSkinKind(), 2u);
    EXPECT_EQ(MeshIdText(visual->GetSkin()->BoneIds[0]), "Default");
    EXPECT_EQ(Parts[0].IsRigidSkin, 1u);
    // The cell's centre is (0.5,0.5,0), and the placement adds 10 on x.
    EXPECT_EQ(NearText(visual->GetBoundingBox().Center), "(10.5,0.5,0)");
}

TEST_F(PlugModelExportTest, AMissingMaterialExportsNothing)
{
    const SPlugLibMaterial entries[] = {LibraryEntry("Rock", {})};
    Params.MaterialLibrary = entries;
    Params.MaterialLibraryCount = 1;
    CPlugModelMesh* mesh = Own(BuildGrid(2, 1));
    mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    mesh->SetMaterialCount(2);
    mesh->SetMaterialId(0, MeshId("Rock"));
    mesh->SetMaterialId(1, MeshId("Marble"));
    mesh->SetPolygonMaterialIndex(2, 1);
    mesh->SetPolygonMaterialIndex(3, 1);
    // Half of the polygons use Rock, which the library has, but one unknown slot fails the whole
    // export and leaves no part behind.
    EXPECT_FALSE(Export(mesh));
    EXPECT_EQ(Parts.Count, 0u);
    EXPECT_EQ(Log.Text, "Material not found in library : Marble\r\n");

    // A binding names the second slot after the first: both fold into one.
    const u32 bindings[] = {MeshId("Marble").Value, MeshId("Rock").Value};
    Params.MaterialBindings = bindings;
    // The count is in pairs: the two words above are one binding, from Marble to Rock. Both slots
    // then name Rock, and all four triangles, 12 indices, end up in one visual.
    Params.MaterialBindingCount = 1;
    ASSERT_TRUE(Export(mesh)) << Log.Text;
    ASSERT_EQ(Parts.Count, 1u);
    EXPECT_EQ(Visual(0)->GetIndexCount(), 12u);
}

TEST_F(PlugModelExportTest, VertexStreamsHoldColoursAndSkin)
{
    // A uniquely indexed triangle with colours and two influences.
    CPlugModelMesh* mesh = Own(BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    mesh->SetChannelPresent(PlugMeshChannel_Color, true);
    mesh->Colors[0] = {1.f, 0.5f, 0.f, 1.f};
    mesh->SetVertexInfluenceCount(2);
    mesh->SetInfluenceCount(3);
    // Influence 1 of vertex 0 follows joint 2, and influence 0 weighs 0.25. The stream is checked
    // for both: index byte 1 must be 2, and the first weight 0.25.
    mesh->SetVertexJoint(0, 1, 2);
    mesh->SetVertexWeight(0, 0, 0.25f);
    Params.IsUseVertexStreams = 1;
    CPlugVisual* visual = Own(CPlugModelExport::MeshExportToVisual_NewPath(mesh, &Params, &Log));
    // The call returns the visual with a reference that belongs to the caller. Own takes its own
    // first, so releasing the returned one cannot destroy the visual.
    visual->Release();
    ASSERT_EQ(visual->GetStreamCount(), 1u);
    CPlugVertexStream* stream = visual->GetStream(0);
    SPlugVertexDataView view;
    ASSERT_TRUE(stream->GetAttributeData(&view, stream->FindAttribute(PlugVertexUsage_Color0),
                                         PlugVertexFormat_ColorD3D, false));
    // The bytes run blue, green, red, alpha. The colour (1, 0.5, 0, 1) thus gives 0, 128, 255,
    // 255, with 0.5 times 255, or 127.5, rounded up.
    EXPECT_EQ(view.Data[0], 0u);
    EXPECT_EQ(view.Data[1], 128u);
    EXPECT_EQ(view.Data[2], 255u);
    EXPECT_EQ(view.Data[3], 255u);
    ASSERT_TRUE(stream->GetAttributeData(&view, stream->FindAttribute(PlugVertexUsage_BlendIndices),
                                         PlugVertexFormat_UByte4, false));
    EXPECT_EQ(view.Data[1], 2u);
    ASSERT_TRUE(stream->GetAttributeData(&view, stream->FindAttribute(PlugVertexUsage_BlendWeight),
                                         PlugVertexFormat_Float1, false));
    EXPECT_FLOAT_EQ(*reinterpret_cast<f32*>(view.Data), 0.25f);
    EXPECT_EQ(visual->GetSkinKind(), 2u);
}

TEST_F(PlugModelExportTest, FramesAndSecondPositionsGiveVertexSets)
{
    CPlugModelMesh* mesh = Own(BuildMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    mesh->SetFrameCount(3);
    for (u32 f = 0; f < 3; f++)
        for (u32 v = 0; v < 3; v++)
        {
            // Frame f turns the triangle to face x for f = 2.
            const GmVec3 p = mesh->Positions[v];
            // For frame 2, (x,y,0) becomes (0,x,y): the corners are then (0,0,0), (0,1,0) and
            // (0,0,1), which face along x.
            mesh->SetFramePosition(f, v, f == 2 ? GmVec3{0, p.x, p.y} : p);
        }
    CPlugVisualIndexedTriangles* visual =
        Own(MwNod_Cast<CPlugVisualIndexedTriangles>(CPlugModelExport::MeshExportToVisual_NewPath(mesh, &Params, &Log)));
    visual->Release();
    // Each frame is a full set of the three vertices, laid one after the other, so frame 2 starts
    // at vertex 6. Its normal differs from that of the flat frames, so normals are worked out for
    // each set.
    ASSERT_EQ(visual->GetVertexCount(), 9u);
    ASSERT_EQ(visual->VertexRanges.Count, 3u);
    EXPECT_EQ(visual->VertexRanges[2].FirstVertex, 6u);
    EXPECT_EQ(visual->VertexRanges[2].IndexCount, 3u);
    EXPECT_EQ(NearText(visual->Vertices[6].Normal), "(1,0,0)");
    EXPECT_EQ(NearText(visual->Vertices[7].Position), "(0,1,0)");
}

namespace
{

TEST_F(PlugModelExportTest, LinesBecomeALineVisualColouredByTheirRecords)
{
    CPlugModelMesh* mesh = Own(new CPlugModelMesh());
    mesh->SetVertexCount(3);
    mesh->SetPosition(0, {0, 0, 0});
    mesh->SetPosition(1, {1, 0, 0});
    mesh->SetPosition(2, {1, 2, 0});
    mesh->SetLineCount(2);
    mesh->Lines[0] = {0, 1};
    mesh->Lines[1] = {1, 2};
    // A line's record holds a four-float colour for each end: 1 to 4 for the first, 5 to 8 for the
    // second. Vertex 1 therefore starts with red 5 and has alpha 8.
    const f32 record[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(mesh->LineRecords[0].Bytes, record, sizeof(record));
    std::memset(mesh->LineRecords[1].Bytes, 0, sizeof(record));

    CPlugVisual* visual = CPlugModelExport::MeshExportToVisual_NewPath(mesh, &Params, &Log);
    ASSERT_NE(visual, nullptr);
    CMwNodRef held(visual);
    visual->Release();
    auto* lines = MwNod_Cast<CPlugVisualLines>(visual);
    ASSERT_NE(lines, nullptr);
    // The lines share mesh vertex 1, but each gets two vertices of its own, as the ends carry
    // different colours. Vertices 2 and 3 belong to the second line.
    ASSERT_EQ(lines->GetVertexCount(), 4u);
    EXPECT_EQ(lines->Vertices[1].Position.x, 1.f);
    EXPECT_EQ(lines->Vertices[3].Position.y, 2.f);
    EXPECT_EQ(lines->Vertices[0].Normal.z, 1.f);
    EXPECT_EQ(lines->Vertices[0].Color.x, 1.f);
    EXPECT_EQ(lines->Vertices[1].Color.x, 5.f);
    EXPECT_EQ(lines->Vertices[1].Color.w, 8.f);

    // Nothing to draw: no visual.
    CPlugModelMesh* empty = Own(new CPlugModelMesh());
    // A lone vertex with no polygon or line gives a null pointer and not an empty visual, so
    // callers must test the result.
    empty->SetVertexCount(1);
    EXPECT_EQ(CPlugModelExport::MeshExportToVisual_NewPath(empty, &Params, &Log), nullptr);
}

} // namespace

// A caller that gives its mesh up lets the path work on it instead of on a
// copy: the parts must be those of a kept input, the pieces named after the
// input as it came.
TEST_F(PlugModelExportTest, ASpareInputGivesThePartsOfAKeptOne)
{
    const SPlugLibMaterial entries[] = {LibraryEntry("Stone", {{0, 0}}), LibraryEntry("Moss", {})};
    Params.MaterialLibrary = entries;
    Params.MaterialLibraryCount = 2;
    CPlugModelMesh* mesh = Own(BuildGrid(3, 2, true));
    mesh->Id = MeshId("Rock");
    mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    mesh->SetMaterialCount(3);
    mesh->SetMaterialId(0, MeshId("Stone"));
    mesh->SetMaterialId(1, MeshId("Moss"));
    mesh->SetMaterialId(2, MeshId("Stone"));
    // Polygon 2 alone uses Moss and polygon 3 the second Stone slot, while the rest stay in slot
    // 0. After the fold two parts remain, one of them a single triangle.
    mesh->SetPolygonMaterialIndex(2, 1);
    mesh->SetPolygonMaterialIndex(3, 2);
    // Slots 0 and 2 hold materials that say the same thing: they fold.
    CPlugMaterial* stone = NewMaterial();
    mesh->SetMaterial(0, stone);
    mesh->SetMaterial(2, NewMaterial());
    ASSERT_TRUE(Export(mesh)) << Log.Text;
    ASSERT_EQ(Parts.Count, 2u);
    CFastBuffer<SPlugExportedPart> kept;
    kept.MoveFrom(Parts);

    // The clone is taken after the first export, which leaves its input unchanged, so both runs
    // start from the same mesh.
    CPlugModelMesh* spare = Own(mesh->Clone());
    const GmIso4 identity = IdentityIso();
    // The final true hands the mesh over: the path may fold slots and drop layers in it directly,
    // so nothing reads the spare afterwards.
    ASSERT_TRUE(CPlugModelExport::NewExportPath(spare, &identity, &Params, &Parts, &Log, true)) << Log.Text;
    ASSERT_EQ(Parts.Count, kept.Count);
    for (u32 i = 0; i < kept.Count; i++)
    {
        auto* a = MwNod_Cast<CPlugVisualIndexedTriangles>(kept[i].Visual.Get());
        CPlugVisualIndexedTriangles* b = Visual(i);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(std::string(Parts[i].Name.GetText()), std::string(kept[i].Name.GetText()));
        EXPECT_EQ(MeshIdText(Parts[i].MaterialId), MeshIdText(kept[i].MaterialId));
        ASSERT_EQ(b->Vertices.Count, a->Vertices.Count);
        EXPECT_EQ(std::memcmp(b->Vertices.Items, a->Vertices.Items, a->Vertices.Count * sizeof(SPlugVertex3D)), 0);
        EXPECT_EQ(b->GetIndexCount(), a->GetIndexCount());
        EXPECT_EQ(b->TangentsU.Count, a->TangentsU.Count);
    }
    for (u32 i = 0; i < kept.Count; i++)
        kept[i] = SPlugExportedPart();
}
