// The collision surface's members (the shape's kind and dimensions computed
// from the shape, the counted material list, the refresh action), the legacy
// shape holder of old files and the surface that takes its shape over, and the
// retired surface id of one old material file.
#include "PlugSurface.h"

#include "FastString.h"
#include "GmSurfBox.h"
#include "GmSurfMesh.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfSphere.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugGeometryTestSupport.h"
#include "PlugMaterial.h"
#include "PlugSurfaceGeomDeprecated.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"
#include "SystemFidFile.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

bool PathOf(CMwNod* nod, const char* text, CMwParamPath& path)
{
    const CFastString pathText(text);
    path.Clear();
    if (path.SetFromText(MwClassId_None, nod, &pathText))
        return false;
    path.Position = 0;
    return true;
}

// The value a member path reads (its first 32-bit word as T), or fallback
// when the read fails.
template <class T>
T Read(CMwNod* nod, const char* text, T fallback = T(-1000))
{
    CMwParamPath path;
    CMwParamValue out;
    if (!PathOf(nod, text, path) || CMwNod_GetParamByPath(nod, &path, &out) != MwParam_Ok || !out.Value)
        return fallback;
    return *static_cast<const T*>(out.Value);
}

template <class T>
u32 Write(CMwNod* nod, const char* text, T value)
{
    CMwParamPath path;
    return PathOf(nod, text, path) ? CMwNod_SetParamByPath(nod, &path, &value) : 100u;
}

u32 Action(CMwNod* nod, const char* text)
{
    CMwParamPath path;
    return PathOf(nod, text, path) ? CMwNod_SetParamByPath(nod, &path, nullptr) : 100u;
}

// The shared default materials, one per surface id, that the Plug engine makes.
class PlugSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override { PlugMaterial_CreateSurfaceDefaults(); }
    void TearDown() override { PlugMaterial_ReleaseSurfaceDefaults(); }
};

CPlugMaterial* NewMaterial(u8 surfaceId)
{
    CPlugMaterial* material = new CPlugMaterial();
    material->SurfaceId = surfaceId;
    return material;
}

} // namespace

TEST_F(PlugSurfaceTest, ShapeMembersFollowTheShapesKind)
{
    CPlugSurface surface;
    EXPECT_EQ(Read<u32>(&surface, "GmSurfType"), PlugSurface_NoGeomType);
    EXPECT_EQ(Read<f32>(&surface, "Radius"), 1.f);
    EXPECT_EQ(Read<f32>(&surface, "Radii.y"), 1.f);
    EXPECT_EQ(Read<f32>(&surface, "AABBCenter.x"), 0.f);
    EXPECT_EQ(Read<f32>(&surface, "AABBHalfSize.z"), 0.f);

    ASSERT_EQ(Write<u32>(&surface, "GmSurfType", GmSurfType_Box), MwParam_Ok);
    ASSERT_TRUE(surface.GetGeom() && surface.GetGeom()->Type == GmSurfType_Box);
    GmSurf* box = surface.GetGeom();
    EXPECT_EQ(Read<f32>(&surface, "AABBHalfSize.x"), 0.5f) << "a new shape has its kind's defaults";
    EXPECT_EQ(Write<f32>(&surface, "AABBHalfSize.y", 2.f), MwParam_Ok);
    EXPECT_EQ(Write<GmVec3>(&surface, "AABBCenter", GmVec3{1.f, 2.f, 3.f}), MwParam_Ok);
    EXPECT_EQ(Write<f32>(&surface, "Radius", 9.f), MwParam_Ok) << "a dimension the box lacks is dropped";
    EXPECT_EQ(Read<f32>(&surface, "Radius"), 1.f);
    ASSERT_EQ(Write<u32>(&surface, "GmSurfType", GmSurfType_Box), MwParam_Ok);
    EXPECT_EQ(surface.GetGeom(), box) << "the same kind keeps the shape";
    EXPECT_EQ(static_cast<GmSurfBox*>(box)->Box.HalfSize.y, 2.f);
    EXPECT_EQ(Read<f32>(&surface, "AABBCenter.z"), 3.f);

    ASSERT_EQ(Write<u32>(&surface, "GmSurfType", GmSurfType_Sphere), MwParam_Ok);
    EXPECT_EQ(Write<f32>(&surface, "Radius", 3.f), MwParam_Ok);
    EXPECT_EQ(static_cast<GmSurfSphere*>(surface.GetGeom())->Radius, 3.f);
    EXPECT_EQ(Read<f32>(&surface, "AABBHalfSize.x"), 0.f);

    for (u32 kind : {u32(GmSurfType_QuadHeight), 40u})
    {
        EXPECT_EQ(Write<u32>(&surface, "GmSurfType", kind), MwParam_Ok);
        EXPECT_EQ(surface.GetGeom(), nullptr) << "kind " << kind << " has no shape";
    }
}

TEST_F(PlugSurfaceTest, MaterialsAreCountedAndTheActionRefreshesTheShape)
{
    CPlugSurface surface;
    surface.SetDefaultContent();
    CPlugMaterial* mud = NewMaterial(17);
    CPlugMaterial* ice = NewMaterial(4);
    const CMwNodRef keepMud(mud), keepIce(ice);
    CMwParamPath path;
    ASSERT_TRUE(PathOf(&surface, "Materials", path));
    ASSERT_EQ(CMwNod_AddParamItemByPath(&surface, &path, mud), MwParam_Ok);
    ASSERT_EQ(surface.Materials.Count, 2u);
    EXPECT_EQ(mud->RefCount, 2u);

    ASSERT_TRUE(PathOf(&surface, "Materials[0]", path));
    EXPECT_EQ(CMwNod_SetParamByPath(&surface, &path, ice), MwParam_Ok) << "a nod write hands over the nod";
    EXPECT_EQ(surface.Materials[0], ice);
    EXPECT_EQ(ice->RefCount, 2u);
    EXPECT_EQ(static_cast<GmSurfSphere*>(surface.GetGeom())->MaterialId, 0u) << "not refreshed yet";
    EXPECT_EQ(Action(&surface, "UpdateSurfMaterialIdsFromMaterialIndexs"), MwParam_Ok);
    EXPECT_EQ(static_cast<GmSurfSphere*>(surface.GetGeom())->MaterialId, 4u);

    const u32 first = 0;
    ASSERT_TRUE(PathOf(&surface, "Materials", path));
    ASSERT_EQ(CMwNod_RemoveParamItemByPath(&surface, &path, &first), MwParam_Ok);
    ASSERT_EQ(surface.Materials.Count, 1u);
    EXPECT_EQ(surface.Materials[0], mud);
    EXPECT_EQ(ice->RefCount, 1u) << "released when removed";
    const u32 beyond = 1;
    ASSERT_TRUE(PathOf(&surface, "Materials", path));
    EXPECT_EQ(CMwNod_RemoveParamItemByPath(&surface, &path, &beyond), MwParam_BadPath);
}

// Hand-written chunk streams of the legacy holder: the kind word, then the
// dimensions; boxes as their two corners.
TEST_F(PlugSurfaceTest, TheLegacyHolderReadsItsShapes)
{
    {
        SCOPED_TRACE("0x0900F001: a box without a material index");
        Bytes bytes;
        for (u32 word : {0x0900F001u, u32(GmSurfType_Box)})
            Word(bytes, word);
        for (f32 v : {0.f, 0.f, 0.f, 2.f, 4.f, 6.f})
            Real(bytes, v);
        bytes.insert(bytes.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
        CPlugSurfaceGeomDeprecated* holder = new CPlugSurfaceGeomDeprecated();
        const CMwNodRef keep(holder);
        ASSERT_EQ(ReadGeometryStream(*holder, bytes), 0u);
        const auto* box = static_cast<const GmSurfBox*>(holder->GetShape());
        ASSERT_TRUE(box && box->Type == GmSurfType_Box);
        EXPECT_EQ(box->Box.Center.z, 3.f);
        EXPECT_EQ(box->Box.HalfSize.y, 2.f);
    }
    {
        SCOPED_TRACE("0x0900F002 then 0x0900F004: the later shape replaces the earlier one");
        Bytes bytes;
        for (u32 word : {0x0900F002u, u32(GmSurfType_Sphere)})
            Word(bytes, word);
        Real(bytes, 2.5f);
        Half(bytes, 3);
        Word(bytes, 0x0900F004u);
        CIdBytes ids;
        ids.Unassigned(bytes);
        for (f32 v : {0.f, 0.f, 0.f, 1.f, 1.f, 1.f})
            Real(bytes, v);
        Word(bytes, GmSurfType_MultiSphere);
        Word(bytes, 2);
        for (f32 v : {0.5f, 1.f, 0.f, 0.f, 0.25f, -1.f, 0.f, 0.f})
            Real(bytes, v);
        Half(bytes, 1);
        bytes.insert(bytes.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
        CPlugSurfaceGeomDeprecated* holder = new CPlugSurfaceGeomDeprecated();
        const CMwNodRef keep(holder);
        ASSERT_EQ(ReadGeometryStream(*holder, bytes), 0u);
        const auto* multi =
            static_cast<const GmSurfMultiSphere*>(holder->GetShape());
        ASSERT_TRUE(multi && multi->Type == GmSurfType_MultiSphere);
        ASSERT_EQ(multi->SphereCount, 2u);
        EXPECT_EQ(multi->Spheres[1].Radius, 0.25f);
        EXPECT_EQ(multi->Spheres[1].Centre.x, -1.f);
        EXPECT_EQ(multi->MaterialIndex, 1u);
    }
    {
        SCOPED_TRACE("0x0900F004 with a kind that has no shape fails the load");
        Bytes bytes;
        Word(bytes, 0x0900F004u);
        CIdBytes ids;
        ids.Unassigned(bytes);
        for (f32 v : {0.f, 0.f, 0.f, 1.f, 1.f, 1.f})
            Real(bytes, v);
        Word(bytes, GmSurfType_Plane);
        Half(bytes, 0);
        bytes.insert(bytes.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
        CPlugSurfaceGeomDeprecated* holder = new CPlugSurfaceGeomDeprecated();
        const CMwNodRef keep(holder);
        EXPECT_NE(ReadGeometryStream(*holder, bytes), 0u);
    }
}

// Chunk 0x0900C000: the holder (nod 0 of the archive's table), then the
// material list: one default entry of surface id 5.
TEST_F(PlugSurfaceTest, TheOldestChunkTakesTheHoldersShape)
{
    CPlugSurfaceGeomDeprecated* holder = new CPlugSurfaceGeomDeprecated();
        const CMwNodRef keep(holder);
    {
        Bytes shape;
        for (u32 word : {0x0900F002u, u32(GmSurfType_Sphere)})
            Word(shape, word);
        Real(shape, 4.f);
        Half(shape, 0);
        shape.insert(shape.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());
        ASSERT_EQ(ReadGeometryStream(*holder, shape), 0u);
    }
    Bytes bytes;
    for (u32 word : {0u, 1u, 0u})
        Word(bytes, word);
    Half(bytes, 5);
    CTestRefArchive archive(false, bytes);
    archive.Nods = {holder};
    CPlugSurface surface;
    surface.ArchiveChunk(&archive, 0x0900C000);
    EXPECT_TRUE(archive.AtEnd());
    ASSERT_NE(surface.GetGeom(), nullptr);
    EXPECT_EQ(static_cast<GmSurfSphere*>(surface.GetGeom())->Radius, 4.f);
    EXPECT_EQ(static_cast<GmSurfSphere*>(surface.GetGeom())->MaterialId, 5u) << "refreshed after the list";
    EXPECT_EQ(holder->GetShape(), nullptr) << "given up";
    EXPECT_EQ(holder->RefCount, 1u) << "the surface keeps no reference to the holder";
}

// An own material of surface id 46 read from the one old material file that
// still says so takes 22; the name is compared without case.
TEST_F(PlugSurfaceTest, TheRetiredSurfaceOfOneMaterialFileIsRenamedOnLoad)
{
    for (const auto& [fileName, expected] : {std::pair{"platformdetailstoplatformpxz.material.hvk", 22u},
                                             {"PlatformDetails.Material.Hvk", 46u}})
    {
        SCOPED_TRACE(fileName);
        CSystemFidFile fid;
        CFastStringInt name;
        name.SetUtf8(fileName, u32(std::strlen(fileName)));
        ASSERT_TRUE(fid.SetFileName(name.GetView()));
        CPlugMaterial* material = NewMaterial(46);
        const CMwNodRef keep(material);
        material->Fid = &fid;
        Bytes bytes;
        for (u32 word : {0xFFFFFFFFu, 1u, 1u, 0u})
            Word(bytes, word);
        CTestRefArchive archive(false, bytes);
        archive.Nods = {material};
        CPlugSurface surface;
        surface.ArchiveChunk(&archive, 0x0900C002);
        material->Fid = nullptr;
        ASSERT_EQ(surface.Materials.Count, 1u);
        EXPECT_EQ(static_cast<CPlugMaterial*>(surface.Materials[0])->SurfaceId, expected);
    }
}

// Chunk 0x0900C002 refreshes the surface ids of a primitive shape from its
// materials, but leaves a mesh's own: its triangles carry their ids.
TEST_F(PlugSurfaceTest, TheThirdOlderChunkRefreshesEveryShapeButAMesh)
{
    CPlugMaterial* material = NewMaterial(22);
    const CMwNodRef keep(material);
    const auto materialList = [](Bytes& bytes) {
        Word(bytes, 1); // one material
        Word(bytes, 1); // of its own
        Word(bytes, 0); // nod 0
    };

    Bytes sphere;
    Word(sphere, u32(GmSurfType_Sphere));
    Real(sphere, 2.f);
    Half(sphere, 0);
    materialList(sphere);
    CTestRefArchive sphereArchive(false, sphere);
    sphereArchive.Nods = {material};
    CPlugSurface withSphere;
    withSphere.ArchiveChunk(&sphereArchive, 0x0900C002);
    EXPECT_TRUE(sphereArchive.AtEnd());
    ASSERT_NE(withSphere.GetGeom(), nullptr);
    EXPECT_EQ(static_cast<GmSurfSphere*>(withSphere.GetGeom())->MaterialId, 22u);

    // One triangle with surface id 9 and material index 0.
    Bytes mesh;
    Word(mesh, u32(GmSurfType_Mesh));
    Word(mesh, 6); // payload version
    Word(mesh, 3);
    for (f32 value : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        Real(mesh, value);
    Word(mesh, 1);
    for (u32 corner : {0u, 1u, 2u})
        Word(mesh, corner);
    mesh.push_back(9);
    mesh.push_back(0);
    Half(mesh, 0);
    materialList(mesh);
    CTestRefArchive meshArchive(false, mesh);
    meshArchive.Nods = {material};
    CPlugSurface withMesh;
    withMesh.ArchiveChunk(&meshArchive, 0x0900C002);
    EXPECT_TRUE(meshArchive.AtEnd());
    auto* shape = static_cast<GmSurfMesh*>(withMesh.GetGeom());
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(shape->IsMesh());
    ASSERT_EQ(shape->Triangles.Count, 1u);
    EXPECT_EQ(shape->Triangles[0].MaterialId, 9u) << "kept from the payload";
    // The same mesh in the second older chunk (with its dropped word) is
    // refreshed.
    Bytes older(mesh.begin(), mesh.begin() + (mesh.size() - 12));
    Half(older, 0);
    materialList(older);
    CTestRefArchive olderArchive(false, older);
    olderArchive.Nods = {material};
    CPlugSurface refreshed;
    refreshed.ArchiveChunk(&olderArchive, 0x0900C001);
    EXPECT_TRUE(olderArchive.AtEnd());
    ASSERT_NE(refreshed.GetGeom(), nullptr);
    EXPECT_EQ(static_cast<GmSurfMesh*>(refreshed.GetGeom())->Triangles[0].MaterialId, 22u);
}

// Chunk 0x0900C003 with a sphere and one own material whose saved surface id
// is 22: a material saved inside the file gets it back (a material keeps no
// surface id in its own chunks); one of its own file keeps what it has.
TEST_F(PlugSurfaceTest, MaterialsSavedInsideTheFileGetTheirSurfaceIdBack)
{
    Bytes bytes;
    for (u32 word : {2u, 1u, u32(GmSurfType_Sphere)})
        Word(bytes, word);
    Real(bytes, 1.f);
    Half(bytes, 0);
    for (u32 word : {1u, 1u, 0u, 1u})
        Word(bytes, word);
    bytes.push_back(22);
    Word(bytes, 0xFFFFFFFFu);
    for (const bool ownFile : {false, true})
    {
        SCOPED_TRACE(ownFile ? "material of its own file" : "material inside the file");
        CSystemFidFile fid;
        CPlugMaterial* material = NewMaterial(0);
        const CMwNodRef keep(material);
        if (ownFile)
            material->Fid = &fid;
        CTestRefArchive archive(false, bytes);
        archive.Nods = {material};
        CPlugSurface surface;
        surface.ArchiveChunk(&archive, 0x0900C003);
        material->Fid = nullptr;
        EXPECT_TRUE(archive.AtEnd());
        const u8 expected = ownFile ? 0 : 22;
        EXPECT_EQ(material->SurfaceId, expected);
        ASSERT_NE(surface.GetGeom(), nullptr);
        EXPECT_EQ(static_cast<GmSurfSphere*>(surface.GetGeom())->MaterialId, expected);
    }
}

// The material list stores shared defaults by their surface id, and the id
// list beside it is written from the materials: a list read whole writes back
// the bytes it was read from (but for ids saved before a material's id
// changed), and one that could not (an id without a shared material, an id
// list of another length) fails the read.
TEST_F(PlugSurfaceTest, TheMaterialListWritesBackTheBytesItWasReadFrom)
{
    const struct
    {
        const char* What;
        std::vector<u16> Ids;
        std::vector<u8> Listed;
        bool Reads;
    } Cases[] = {
        {"shared defaults", {3, 7}, {3, 7}, true},
        {"an id without a shared material", {3, 80}, {3, 80}, false},
        {"an id list shorter than the materials", {3, 7}, {3}, false},
        {"an id list longer than the materials", {3}, {3, 7}, false},
        {"an id list saved before an id changed", {3, 7}, {3, 9}, true},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.What);
        Bytes bytes;
        for (u32 word : {2u, 1u, u32(GmSurfType_Sphere)})
            Word(bytes, word);
        Real(bytes, 1.f);
        Half(bytes, 1);
        Word(bytes, u32(c.Ids.size()));
        for (u16 id : c.Ids)
        {
            Word(bytes, 0);
            Half(bytes, id);
        }
        Word(bytes, u32(c.Listed.size()));
        for (u8 id : c.Listed)
            bytes.push_back(id);
        Word(bytes, 0xFFFFFFFFu);
        const u32 failuresBefore = ClassicArchive_GetReadFailureCount();
        CTestRefArchive archive(false, bytes);
        CPlugSurface surface;
        surface.ArchiveChunk(&archive, 0x0900C003);
        EXPECT_EQ(ClassicArchive_GetReadFailureCount() == failuresBefore, c.Reads);
        if (!c.Reads)
            continue;
        CTestRefArchive out(true);
        surface.ArchiveChunk(&out, 0x0900C003);
        Bytes expected = bytes;
        for (size_t i = 0; i < c.Ids.size(); i++)
            expected[expected.size() - 4 - c.Ids.size() + i] = u8(c.Ids[i]);
        EXPECT_EQ(out.Content(), expected);
    }
}
