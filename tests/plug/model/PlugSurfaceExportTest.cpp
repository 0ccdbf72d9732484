// The collision surface node and the export of meshes to collision surfaces:
// the bytes a surface writes, what a load refreshes, and the shapes, materials
// and placements the three export operations give.
#include "PlugSurface.h"

#include "GmSurfCompound.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfMesh.h"
#include "GmSurfSphere.h"
#include "MeshBuilder.h"
#include "ModelTestSupport.h"
#include "../geometry/PlugGeometryTestSupport.h"
#include "PlugMaterial.h"
#include "PlugMaterialUserInst.h"
#include "PlugModelTools.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Four corners of a unit square in the plane z = 0, cut along the diagonal from corner 0 to corner
// 2. The merge test relies on the flat z: a polygon found at z = 5 can only come from a mesh that
// was moved there.
const std::vector<GmVec3> Square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const Triangles SquareTriangles = {{0, 1, 2}, {0, 2, 3}};

// Builds the materials and meshes that the export tests vary. Materials made here are distinct
// nodes, unlike the shared ones from PlugMaterial_GetSurfaceDefault, so a test can tell a slot's
// own material from a default.
class PlugSurfaceExportTest : public ModelEngineTest
{
protected:
    CPlugMaterial* Material(u8 surfaceId)
    {
        CPlugMaterial* material = Own(new CPlugMaterial());
        material->SurfaceId = surfaceId;
        return material;
    }

    // A square whose two triangles use the given slots, one slot per material.
    CPlugModelMesh* SquareMesh(const std::vector<CMwNod*>& materials, u32 slotA, u32 slotB)
    {
        // The slots passed in must be below materials.size(). They may leave slots unused: (2, 2)
        // with three materials puts both triangles on the last slot and none on slots 0 and 1.
        CPlugModelMesh* mesh = Own(BuildMesh(Square, SquareTriangles));
        mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
        // The slot count comes first, since the loop below fills slots by index. A null entry
        // gives a slot that exists but has no material.
        mesh->SetMaterialCount(u32(materials.size()));
        for (u32 s = 0; s < materials.size(); s++)
            mesh->SetMaterial(s, materials[s]);
        mesh->SetPolygonMaterialIndex(0, slotA);
        mesh->SetPolygonMaterialIndex(1, slotB);
        return mesh;
    }

    CPlugSurface* Export(const CPlugModelMesh* mesh) { return Own(CPlugModelTools::MeshExportToSurface(mesh)); }
};

// Written by hand: chunk 0x0900C003 version 2, shape version 1, a sphere of
// radius 1 and material index 0, one default material (flag 0, surface id 0),
// the surface id list [0], no skeleton.
TEST_F(PlugSurfaceExportTest, ADefaultSurfaceWritesItsMaterialAsASurfaceId)
{
    CPlugSurface surface;
    surface.SetDefaultContent();
    Bytes expected;
    // The fourth word selects the shape, 0 for the sphere. The radius and the 16-bit material
    // index that follow belong to that shape, so the material count only starts after them.
    for (u32 word : {0x0900C003u, 2u, 1u, 0u})
        Word(expected, word);
    Real(expected, 1.f);
    Half(expected, 0);
    Word(expected, 1);
    Word(expected, 0);
    Half(expected, 0);
    Word(expected, 1);
    expected.push_back(0);
    Word(expected, 0xFFFFFFFFu);
    expected.insert(expected.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
    // The writer is compared with the handmade bytes first, and the load below reads those same
    // bytes, so a matching mistake in writer and reader cannot cancel out.
    EXPECT_EQ(WriteGeometryStream(surface), expected);

    CPlugSurface read;
    ASSERT_EQ(ReadGeometryStream(read, expected), 0u);
    ASSERT_EQ(read.Materials.Count, 1u);
    EXPECT_EQ(read.Materials[0], PlugMaterial_GetSurfaceDefault(0)) << "the shared default, not a copy";
    ASSERT_NE(read.GetGeom(), nullptr);
    EXPECT_EQ(static_cast<GmSurfSphere*>(read.GetGeom())->Radius, 1.f);
}

// A mesh keeps its triangles' ids unless a material's id changed since it was
// saved; a primitive always takes them again.
TEST_F(PlugSurfaceExportTest, LoadingRefreshesSurfaceIdsOnlyWhenTheyNoLongerHold)
{
    CPlugSurface surface;
    surface.AddMaterial(PlugMaterial_GetSurfaceDefault(7));
    GmSurfMesh* mesh = new GmSurfMesh();
    mesh->Vertices.Add({0, 0, 0});
    mesh->Vertices.Add({1, 0, 0});
    mesh->Vertices.Add({0, 1, 0});
    // The mismatch is deliberate: if id and material agreed, a kept id and a refreshed one would
    // look the same after loading.
    mesh->Triangles.Add({0, 1, 2, 3, 0, 0}); // id 3 while its material says 7
    surface.SetGeom(mesh);
    Bytes bytes = WriteGeometryStream(surface);

    // The saved list says 7 and the material still says 7, so nothing counts as changed and the
    // triangle keeps its 3, although 3 matches neither.
    CPlugSurface kept;
    ASSERT_EQ(ReadGeometryStream(kept, bytes), 0u);
    EXPECT_EQ(static_cast<GmSurfMesh*>(kept.GetGeom())->Triangles[0].MaterialId, 3u);

    // The saved id list is the byte before the null skeleton reference.
    ASSERT_EQ(bytes[bytes.size() - 9], 7u);
    // Counted from the end: four bytes close the stream, four hold the null skeleton, and the one
    // before them is the id, hence size minus 9. Writing 8 makes the list disagree with the
    // material's 7, and the triangle then takes 7 from the material, not 8 from the list.
    bytes[bytes.size() - 9] = 8;
    CPlugSurface refreshed;
    ASSERT_EQ(ReadGeometryStream(refreshed, bytes), 0u);
    EXPECT_EQ(static_cast<GmSurfMesh*>(refreshed.GetGeom())->Triangles[0].MaterialId, 7u);

    CPlugSurface sphere;
    sphere.SetDefaultContent();
    // The default content's material has id 0, so the 9 must be gone after the load even though
    // the saved list still agrees with the material.
    static_cast<GmSurfSphere*>(sphere.GetGeom())->MaterialId = 9;
    CPlugSurface sphereRead;
    ASSERT_EQ(ReadGeometryStream(sphereRead, WriteGeometryStream(sphere)), 0u);
    EXPECT_EQ(static_cast<GmSurfSphere*>(sphereRead.GetGeom())->MaterialId, 0u);
}

// The shape word is 0xFFFFFFFF, so the material count follows at once. It claims 268,435,457
// entries while the stream ends right after it. The load must report an error and leave the
// material list empty.
TEST_F(PlugSurfaceExportTest, ACorruptMaterialCountFailsTheLoad)
{
    Bytes bytes;
    for (u32 word : {0x0900C003u, 2u, 1u, 0xFFFFFFFFu, 0x10000001u})
        Word(bytes, word);
    CPlugSurface surface;
    EXPECT_NE(ReadGeometryStream(surface, bytes), 0u);
    EXPECT_EQ(surface.Materials.Count, 0u);
}

TEST_F(PlugSurfaceExportTest, AnExportedMeshSurfaceLoadsBackThroughAnObjectFile)
{
    // Shared defaults: their surface ids travel in the surface's own chunk.
    CPlugModelMesh* mesh = SquareMesh({PlugMaterial_GetSurfaceDefault(5), PlugMaterial_GetSurfaceDefault(22)}, 0, 1);
    CPlugSurface* copy = static_cast<CPlugSurface*>(CopyThroughFile(Export(mesh)));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Materials.Count, 2u);
    EXPECT_EQ(copy->Materials[1], PlugMaterial_GetSurfaceDefault(22));
    ASSERT_TRUE(copy->GetGeom() && copy->GetGeom()->IsMesh());
    const GmSurfMesh* shape = static_cast<GmSurfMesh*>(copy->GetGeom());
    ASSERT_EQ(shape->Triangles.Count, 2u);
    // The indices are summed because the order of the exported triangles is left open: a sum of 1
    // means one triangle uses slot 0 and the other slot 1. The loop then checks that each id
    // belongs to its slot.
    EXPECT_EQ(shape->Triangles[0].MaterialIndex + shape->Triangles[1].MaterialIndex, 1u);
    for (const GmSurfMeshTriangle& triangle : shape->Triangles)
        EXPECT_EQ(triangle.MaterialId, triangle.MaterialIndex ? 22u : 5u);
}

TEST_F(PlugSurfaceExportTest, PrimitivesBecomeShapesPlacedAtTheirCentre)
{
    CPlugModelMesh* mesh = Own(new CPlugModelMesh());
    mesh->Spheres.Add({2.f, {0, 0, 0}, 0});
    const CPlugSurface* alone = Export(mesh);
    ASSERT_NE(alone->GetGeom(), nullptr);
    EXPECT_EQ(alone->GetGeom()->Type, GmSurfType_Sphere) << "a sphere at the origin is the shape itself";

    // The same mesh is exported again. Once the sphere leaves the origin it needs a placement,
    // which a compound stores beside each child.
    mesh->Spheres[0].Centre = {1, 2, 3};
    SPlugModelMeshBox box;
    box.Extents = {1, 2, 3};
    box.Location.trans = {0, 5, 0};
    box.MaterialIndex = 0;
    mesh->Boxes.Add(box);
    const CPlugSurface* placed = Export(mesh);
    ASSERT_EQ(placed->GetGeom()->Type, GmSurfType_Compound);
    const GmSurfCompound* compound = static_cast<GmSurfCompound*>(placed->GetGeom());
    ASSERT_EQ(compound->Children.Count, 2u);
    EXPECT_EQ(compound->ChildLocations[0].trans.z, 3.f);
    // The box comes out as an ellipsoid whose radii are the box's extents, y = 2 here. Spheres
    // come before boxes, so the box is child 1.
    ASSERT_EQ(compound->Children[1]->Type, GmSurfType_Ellipsoid);
    EXPECT_EQ(static_cast<GmSurfEllipsoid*>(compound->Children[1])->Radii.y, 2.f);
    EXPECT_EQ(compound->ChildLocations[1].trans.y, 5.f);
}

TEST_F(PlugSurfaceExportTest, SlotMaterialsDecideWhatCollides)
{
    // Only not-collidable materials: an empty compound, one material per slot.
    const CPlugSurface* none = Export(SquareMesh({Material(28), Material(28)}, 0, 1));
    ASSERT_EQ(none->GetGeom()->Type, GmSurfType_Compound);
    EXPECT_EQ(static_cast<GmSurfCompound*>(none->GetGeom())->Children.Count, 0u);
    EXPECT_EQ(none->Materials.Count, 2u);

    // Triangles name the source's slots, an unused one before them included.
    const CPlugSurface* third = Export(SquareMesh({Material(1), Material(28), Material(3)}, 2, 2));
    // Dropping the two unused slots would turn index 2 into 0 and break the match between
    // triangles and the source's slots.
    ASSERT_TRUE(third->GetGeom()->IsMesh());
    for (const GmSurfMeshTriangle& triangle : static_cast<GmSurfMesh*>(third->GetGeom())->Triangles)
    {
        EXPECT_EQ(triangle.MaterialIndex, 2u);
        EXPECT_EQ(triangle.MaterialId, 3u);
    }

    // A slot with only a material user collides with the default of its
    // surface id here, and not at all in the per-mesh export.
    CPlugModelMesh* user = SquareMesh({nullptr}, 0, 0);
    CPlugMaterialUserInst* inst = Own(new CPlugMaterialUserInst());
    inst->PhysicsId = 5;
    user->SetMaterialUser(0, inst);
    const CPlugSurface* single = Export(user);
    EXPECT_EQ(single->Materials[0], PlugMaterial_GetSurfaceDefault(5));
    EXPECT_TRUE(single->GetGeom()->IsMesh());

    CFastBuffer<CPlugModelMesh*> meshes;
    meshes.Add(user);
    CFastBuffer<GmIso4> locations;
    locations.Add(IdentityIso());
    CFastBuffer<CPlugSurface*> surfaces;
    CFastBuffer<GmIso4> placed;
    // The third and fourth arguments receive the results. No surface is expected here, so there is
    // nothing to release afterwards.
    CPlugModelTools::MeshesExportToSurfaces(&meshes, &locations, &surfaces, &placed);
    EXPECT_EQ(surfaces.Count, 0u);
}

TEST_F(PlugSurfaceExportTest, PerMeshExportGivesOneSurfacePerPrimitiveAndMesh)
{
    CPlugModelMesh* mesh = SquareMesh({Material(4)}, 0, 0);
    mesh->Spheres.Add({1.f, {1, 0, 0}, 0});
    mesh->Spheres.Add({1.f, {2, 0, 0}, 7}); // names no slot: skipped
    CFastBuffer<CPlugModelMesh*> meshes;
    meshes.Add(mesh);
    CFastBuffer<GmIso4> locations;
    GmIso4 moved = IdentityIso();
    moved.trans = {0, 0, 10};
    locations.Add(moved);
    CFastBuffer<CPlugSurface*> surfaces;
    CFastBuffer<GmIso4> placed;
    CPlugModelTools::MeshesExportToSurfaces(&meshes, &locations, &surfaces, &placed);
    // One sphere and the square's triangles remain. Each surface has its placement at the same
    // index, primitives before the mesh.
    ASSERT_EQ(surfaces.Count, 2u);
    ASSERT_EQ(placed.Count, 2u);
    EXPECT_EQ(surfaces[0]->GetGeom()->Type, GmSurfType_Sphere);
    // The sphere's centre (1, 0, 0) is combined with the mesh's place (0, 0, 10), which gives (1,
    // 0, 10). The triangle surface takes the mesh's place alone.
    EXPECT_EQ(placed[0].trans.x, 1.f);
    EXPECT_EQ(placed[0].trans.z, 10.f);
    EXPECT_TRUE(surfaces[1]->GetGeom()->IsMesh());
    EXPECT_EQ(placed[1].trans.z, 10.f);
    // These surfaces do not go through Own as the single exports do, so the test gives up their
    // references itself.
    for (CPlugSurface* surface : surfaces)
        surface->Release();
}

TEST_F(PlugSurfaceExportTest, MergingPlacesMeshesAndShiftsTheirSlots)
{
    CFastBuffer<CPlugModelMesh*> meshes;
    EXPECT_EQ(CPlugModelTools::MeshMergeTransformed(&meshes, nullptr, &MeshConsolidateParams_GetDefault()), nullptr);
    // A mesh without polygons gives the same null result as an empty list.
    meshes.Add(Own(new CPlugModelMesh()));
    // Entry i places mesh i, so the array must be at least as long as the mesh list.
    GmIso4 locations[2] = {IdentityIso(), IdentityIso()};
    EXPECT_EQ(CPlugModelTools::MeshMergeTransformed(&meshes, locations, &MeshConsolidateParams_GetDefault()), nullptr)
        << "nothing to merge";

    // Two slots, then a mesh without material indices moved up by 5.
    meshes.Clear();
    meshes.Add(SquareMesh({Material(1), Material(2)}, 0, 1));
    meshes.Add(Own(BuildMesh(Square, SquareTriangles)));
    locations[1].trans = {0, 0, 5};
    CPlugModelMesh* merged =
        Own(CPlugModelTools::MeshMergeTransformed(&meshes, locations, &MeshConsolidateParams_GetDefault()));
    ASSERT_NE(merged, nullptr);
    // The second mesh brings no slots, so the count stays at the first mesh's two, and its
    // polygons fall to slot 0.
    EXPECT_EQ(merged->GetMaterialCount(), 2u);
    EXPECT_EQ(merged->GetPolyCount(), 4u);
    u32 raised = 0;
    for (u32 p = 0; p < merged->GetPolyCount(); p++)
        if (merged->Positions[merged->GetPolygonCorners(p, PlugMeshChannel_Position)[0]].z == 5.f)
        {
            raised++;
            EXPECT_EQ(merged->PolyMaterialIndices[p], 0u);
        }
    // Without this count the check inside the loop would also pass if no polygon had been moved.
    EXPECT_EQ(raised, 2u);

    // A mesh without slots gets the default surface material.
    meshes.Clear();
    meshes.Add(Own(BuildMesh(Square, SquareTriangles)));
    CPlugModelMesh* lone =
        Own(CPlugModelTools::MeshMergeTransformed(&meshes, locations, &MeshConsolidateParams_GetDefault()));
    ASSERT_EQ(lone->GetMaterialCount(), 1u);
    EXPECT_EQ(lone->MaterialSlots[0].Material.Get(), PlugMaterial_GetSurfaceDefault(0));
}

} // namespace
