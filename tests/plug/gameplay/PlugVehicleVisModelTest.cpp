// The vehicle visual model and its geometry: the chunks written by hand (the
// old tuning units, the geometry with and without its solid's file name, the
// meshes' views), the shared geometry table, the solid an item loads, and
// damaged streams.
#include "MwNodFidRef.h"
#include "PlugModelShading.h"
#include "PlugSolid2Model.h"
#include "PlugVehicleMaterialGroup.h"
#include "PlugVehicleVisGeomModel.h"
#include "PlugVehicleVisModel.h"
#include "support/GameplayDataClassCheck.h"

#include <algorithm>
#include <cstring>
#include <numbers>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// Builds the main chunk of any tested version with MainChunk and uses the same bytes in both
// directions: searched for in what a model writes, and read into a new model. Other tests cover
// the small old chunks and the table that counts the uses of a shared geometry. The damaged
// streams are good chunks with a few bytes changed at computed offsets, so a change to the layout
// in MainChunk has to be followed by those offsets.
class PlugVehicleVisModelTest : public GameplayDataClassTest
{
};

// A mesh as it goes into the stream. Left empty, it writes two zero counts and no data, which is
// what meshes 1 to 4 are.
struct SMeshBytes
{
    std::vector<u16> Indices;
    std::vector<GmVec3> Positions;
};

// Chunk 0x090E7000 of the version, in file order, with every reference null:
// the geometry's slots hold default bodies and no shape; mesh 0 holds mesh.
Bytes MainChunk(u32 version, const SMeshBytes& mesh, const char* fileName)
{
    CChunkBytes chunk;
    chunk.W(0x090E7000, version).Null().Null().Null().Null();
    if (version >= 5)
        chunk.W(1);
    // The number of visual references grows with the version: 11 at first, 12 from version 2 and
    // 13 from version 6. Version 3 has 12 and version 7 has 13.
    for (u32 i = 0; i < 11u + u32(version >= 2) + u32(version >= 6); i++)
        chunk.Null();
    if (version >= 1)
        chunk.R(-2.0, 0.0);
    if (version >= 3)
    {
        // About 0.2387, the diagonal of each body's 3 by 3 matrix. The write test compares bytes,
        // so the result must match the model's default to the last bit; a rounded literal could
        // fail.
        const f32 inertia = 3.0f / (4.0f * std::numbers::pi_v<f32>);
        chunk.Null().W(0);
        // Each of the four slots takes 18 words: the visual and a word, 2 + 3 + 9 + 1 reals for
        // the body, and the shape kind, where 0xFFFFFFFF means no shape. The offsets in
        // DamagedStreamsFail rely on this size.
        for (u32 slot = 0; slot < 4; slot++)
            chunk.Null().W(0).R(1.0, 0.3).R(0, 0, 0).R(inertia, 0, 0, 0, inertia, 0, 0, 0, inertia).R(10000).W(
                0xFFFFFFFFu);
        // One object writes the two identifiers of all five meshes, as they belong to the same
        // stream.
        CIdBytes ids;
        for (u32 m = 0; m < 5; m++)
        {
            const SMeshBytes empty;
            const SMeshBytes& which = m == 0 ? mesh : empty;
            chunk.W(u32(which.Indices.size()));
            for (u16 index : which.Indices)
            {
                // Indices are 16 bits wide, low byte first: 0x0102 becomes 02 01. W would write
                // four bytes for each.
                chunk.B.push_back(u8(index));
                chunk.B.push_back(u8(index >> 8));
            }
            chunk.W(u32(which.Positions.size()));
            for (const GmVec3& p : which.Positions)
                chunk.R(p.x, p.y, p.z);
            ids.Unassigned(chunk.B);
            ids.Unassigned(chunk.B);
        }
        for (u32 i = 0; i < 27; i++)
            chunk.R(0);
    }
    if (version >= 7)
    {
        // From version 7 the solid is stored either by name or by reference: the reference follows
        // only when the name has no characters. Older versions ignore fileName, but for version 7
        // it must not be null, as its first character is read.
        chunk.S(fileName);
        if (!fileName[0])
            chunk.Null();
    }
    return chunk.B;
}

bool Holds(const Bytes& bytes, const Bytes& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

TEST_F(PlugVehicleVisModelTest, BothClassesSurviveAnObjectFileByteForByte)
{
    for (u32 classId : {0x090E7000u, 0x09114000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugVehicleVisModelTest, GeometryStoresItsSolidOnlyWithoutAFileName)
{
    for (const char* name : {"", "Car.Solid2.hvk"})
    {
        SCOPED_TRACE(name);
        CPlugVehicleVisModel model;
        model.GeomModel->FileName.SetAscii(name, u32(std::strlen(name)));
        EXPECT_TRUE(Holds(RefArchive_WriteChunks(model), MainChunk(7, {}, name)));

        // The same bytes are read back. The stream ends right after a real file name, so a reader
        // that still expected a solid reference there would run past its end.
        CPlugVehicleVisModel back;
        ASSERT_EQ(RefArchive_ReadChunk(back, MainChunk(7, {}, name)), 0u);
        EXPECT_EQ(back.GeomModel->FileName.GetLength(), std::strlen(name));
    }
}

TEST_F(PlugVehicleVisModelTest, MeshViewsFollowTheirArrays)
{
    // Six indices and three positions, all different from the zeros around them. Versions 3 and 7
    // both store the geometry but differ in what comes before and after it.
    const SMeshBytes mesh = {{0, 1, 2, 2, 1, 0}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    for (u32 version : {3u, 7u})
    {
        SCOPED_TRACE(version);
        CPlugVehicleVisModel model;
        ASSERT_EQ(RefArchive_ReadChunk(model, MainChunk(version, mesh, "Car.Solid2.hvk")), 0u);
        const SVehicleVisMesh& read = model.GeomModel->Meshes[0];
        // The view owns nothing and points into the storage of the mesh's own arrays. It has to be
        // set once they are filled, and again whenever they move, or it would point at old memory.
        // The stride of 12 is three 4-byte reals.
        EXPECT_EQ(read.MeshView.Positions, read.Positions.Items);
        EXPECT_EQ(read.MeshView.Stride, 12u);
        EXPECT_EQ(read.MeshView.PositionCount, 3u);
        EXPECT_EQ(read.MeshView.Indices, read.Indices.Items);
        EXPECT_EQ(read.MeshView.IndexCount, 6u);
        EXPECT_FLOAT_EQ(read.Positions[2].y, 8.0f);
        EXPECT_EQ(read.Indices[3], 2u);
    }
}

TEST_F(PlugVehicleVisModelTest, OldTuningIsInOtherUnits)
{
    struct SCase
    {
        u32 Version;
        f32 Expected[4];
    } cases[] = {
        {4, {115.2f, 21.6f, 21.6f, 144.0f}},
        {5, {32.0f, 6.0f, 6.0f, 40.0f}},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.Version);
        CPlugVehicleVisModel model;
        // TuneReal1, 2, 4, 3; VisRef4; the two vectors.
        const Bytes chunk = CChunkBytes().W(0x090E7002, row.Version).R(32, 6, 40, 6).Null().R(1, 2, 3, 4, 5, 6).B;
        ASSERT_EQ(RefArchive_ReadChunk(model, chunk), 0u);
        const f32 got[4] = {model.TuneReal1, model.TuneReal2, model.TuneReal3, model.TuneReal4};
        for (u32 i = 0; i < 4; i++)
            EXPECT_NEAR(got[i], row.Expected[i], 1e-4f) << i;
        EXPECT_FLOAT_EQ(model.VisVec2.z, 6.0f);
    }
}

TEST_F(PlugVehicleVisModelTest, OldVisualReferencesRepeatTheFourth)
{
    CMwNodRef nod(new CPlugVehicleMaterialGroup());
    CPlugVehicleVisModel model;
    // Three nulls fill the first slots and index 0 names the nod for the fourth. This old form has
    // no fifth reference, so the fourth is used twice.
    ASSERT_EQ(RefArchive_ReadChunk(model, CChunkBytes().W(0x0A04D001, 3).Null().Null().Null().W(0).B, {nod.Get()}),
              0u);
    EXPECT_EQ(model.VisRefs3[3], nod.Get());
    EXPECT_EQ(model.VisRefs3[4], nod.Get());
    // One reference is the test's own and two belong to the slots; each slot must hold its own, as
    // each will release one.
    EXPECT_EQ(nod->RefCount, 3u);
}

TEST_F(PlugVehicleVisModelTest, SharedGeometryGoesWithItsLastUse)
{
    auto* first = new CPlugVehicleVisModel();
    first->AddRef();
    CPlugVehicleVisGeomModel* geometry = first->GeomModel;
    // Adding the same geometry under the same key twice counts two uses, one for each model that
    // is going to die below.
    VehicleVis_AddSharedGeometry(42, geometry);
    VehicleVis_AddSharedGeometry(42, geometry);
    EXPECT_EQ(geometry->IsShared, 1u);
    geometry->AddRef(); // the test watches it past the model
    first->Release();
    // The first model's end took one use and its own reference. The two references left are the
    // test's and the table's.
    EXPECT_EQ(VehicleVis_GetSharedGeometryUses(geometry), 1u);
    EXPECT_EQ(geometry->RefCount, 2u);

    auto* second = new CPlugVehicleVisModel();
    second->AddRef();
    // GeomModel is a raw pointer, so the swap is done by hand: release the geometry the
    // constructor made, store the shared one, and add the reference that the model will release
    // when it dies.
    second->GeomModel->Release();
    second->GeomModel = geometry;
    geometry->AddRef();
    second->Release();
    // With the last use gone, the table gives up its reference and the mark is cleared. Only the
    // test's reference keeps the geometry alive for these checks.
    EXPECT_EQ(VehicleVis_GetSharedGeometryUses(geometry), 0u);
    EXPECT_EQ(geometry->IsShared, 0u);
    EXPECT_EQ(geometry->RefCount, 1u);
    geometry->Release();
}

TEST_F(PlugVehicleVisModelTest, DamagedStreamsFail)
{
    Bytes unknownShape = MainChunk(3, {}, "");
    // The first slot's shape kind: after the version, the main and file
    // references, 11 visuals, the reals, the geometry reference and its flag,
    // the slot's visual, its word and its body.
    const size_t kindAt = 4 * (2 + 1 + 3 + 12 + 2 + 2 + 2 + 2 + 3 + 9 + 1);
    ASSERT_EQ(unknownShape[kindAt], 0xFF);
    for (u32 i = 0; i < 4; i++)
        unknownShape[kindAt + i] = i == 0 ? 2 : 0;
    Bytes meshBeyond = MainChunk(3, {}, "");
    // Past the first kind come three more slots of 72 bytes each: 156 + 4 + 216 = 376, the index
    // count of mesh 0. Setting its third byte to 0x10 makes the little-endian count 0x00100000.
    const size_t firstMesh = kindAt + 4 + 3 * (4 * (3 + 14 + 1));
    ASSERT_EQ(meshBeyond[firstMesh], 0x00);
    meshBeyond[firstMesh + 2] = 0x10; // 0x100000 indices
    const SDamagedStream rows[] = {
        {"an unknown shape kind", unknownShape, ""},
        {"a mesh count beyond the stream", meshBeyond, "ReadAll failed"},
        {"main chunk version 8", Words({0x090E7000, 8, 0}), "unknown version"},
        {"the old id's third chunk", Words({0x0A04D002, 5}), "Unknown ChunkId"},
    };
    for (const SDamagedStream& row : rows)
    {
        CPlugVehicleVisModel model;
        ExpectDamagedStreamFails(model, row);
    }
}

// Puts an item, a solid, a file with a solid's name but another class inside, and a shading
// library on disk, then loads a model's solid by a name relative to the item.
class PlugVehicleVisSolidTest : public GameplayDataClassTest
{
protected:
    void SetUp() override
    {
        GameplayDataClassTest::SetUp();
        // The roots must be set before the first SavedNod, because its paths start at :user:.
        SetDiskRoots();
        Item = SavedNod(":user:\\Cars\\Car.Item.hvk", new CPlugVehicleMaterialGroup());
        SavedNod(":user:\\Cars\\Car.Solid2.hvk", new CPlugSolid2Model());
        SavedNod(":user:\\Cars\\Other.Solid2.hvk", new CPlugVehicleMaterialGroup());
        // Only the file is given here, so that a test can see the library's nod appear when it is
        // first needed.
        Library.SetFid(SavedNod(":user:\\Library.hvk", new CPlugModelShading()));
    }
    void TearDown() override
    {
        // The library's nod is let go while the base fixture still stands; its TearDown comes
        // last, the reverse of SetUp.
        Library.SetNod(nullptr);
        GameplayDataClassTest::TearDown();
    }

    // The model's Solid after loading with name as the geometry's file name.
    CMwNod* SolidOf(CPlugVehicleVisModel& model, const char* name)
    {
        // The name is looked up from the folder of Item. The pointer returned belongs to the model
        // and is valid only as long as the model lives.
        model.GeomModel->FileName.SetAscii(name, u32(std::strlen(name)));
        VehicleVis_LoadSolid(Item, &model, &Library);
        return model.Solid;
    }

    CSystemFid* Item = nullptr;
    CMwNodFidRef Library;
};

TEST_F(PlugVehicleVisSolidTest, SolidIsCopiedMarkedAndShaded)
{
    CPlugVehicleVisModel model;
    auto* solid = MwNod_Cast<CPlugSolid2Model>(SolidOf(model, "./Car.Solid2.hvk"));
    ASSERT_NE(solid, nullptr);
    // The mark is set on the copy, and GeomSolid keeps the nod that was loaded from the file.
    EXPECT_NE(static_cast<CMwNod*>(solid), model.GeomModel->GeomSolid); // a copy
    EXPECT_EQ(solid->FlagsWord & 8u, 8u);
    EXPECT_NE(MwNod_Cast<CPlugSolid2Model>(model.GeomModel->GeomSolid), nullptr);
    EXPECT_NE(Library.Nod, nullptr); // loaded on first use
    // Unties the loaded solid from its file before the model goes out of scope.
    Engine->DetachNodFromItsFid(model.GeomModel->GeomSolid);
}

TEST_F(PlugVehicleVisSolidTest, NothingIsLoadedForBadNames)
{
    struct SCase
    {
        const char* Name;
        bool Logged;
    } cases[] = {
        {"./Missing.Solid2.hvk", false}, {"./Other.Solid2.hvk", false}, {"../Cars/Car.Solid2.hvk", true},
        {"\\Cars\\Car.Solid2.hvk", true}, {"C:\\Car.Solid2.hvk", true},   {"", false},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.Name);
        CPlugVehicleVisModel model;
        // The capture must exist before SolidOf runs, or the refusal would be missed.
        CLogCapture log;
        EXPECT_EQ(SolidOf(model, row.Name), nullptr);
        EXPECT_EQ(model.GeomModel->GeomSolid, nullptr);
        EXPECT_EQ(log.Get().find("refused solid file name") != std::string::npos, row.Logged) << log.Get();
    }
}

} // namespace
