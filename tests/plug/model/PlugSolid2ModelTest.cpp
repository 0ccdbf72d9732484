// Solid models: the stored body at version 14 and its header (golden bytes),
// an older version read, copies, and the per-level statistics.
#include "PlugSolid2Model.h"

#include "ChunkStreamTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "MwNodRef.h"
#include "PlugLight.h"
#include "PlugLightUserModel.h"
#include "PlugMaterial.h"
#include "PlugMaterialCustom.h"
#include "PlugSkel.h"
#include "PlugSolidGenInfo.h"
#include "PlugVertexStream.h"
#include "PlugTestEnvironment.h"
#include "PlugVisualIndexedTriangles.h"
#include "RefArchiveTestSupport.h"
#include "SystemFid.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

constexpr u32 ChunkId = 0x090BB000u;

CMwId Id(const char* text)
{
    CMwId id;
    id.SetFromName(text);
    return id;
}

// An indexed-triangle visual of vertexCount vertices and triangles triangles,
// its box centred at the origin with the given half size.
CPlugVisualIndexedTriangles* Triangles(u32 vertexCount, u32 triangles, f32 half)
{
    auto* visual = new CPlugVisualIndexedTriangles();
    visual->SetVertexCount(vertexCount);
    visual->EnsureIndexBuffer();
    visual->GetIndexArray()->SetCount(triangles * 3);
    for (u32 i = 0; i < triangles * 3; i++)
        (*visual->GetIndexArray())[i] = u16(i % vertexCount);
    visual->SetBoundingBox({{0.f, 0.f, 0.f}, {half, half, half}});
    return visual;
}

void AddGeom(CPlugSolid2Model& model, CMwNod* visual, u32 material, u32 mask)
{
    CPlugSolid2Model_ShadedGeom geom;
    geom.VisualIndex = MwNodBuffer_AddUniqueRef(model.Visuals, visual);
    geom.MaterialIndex = material;
    geom.LodMask = mask;
    model.ShadedGeoms.Add(geom);
}

// The body of a model with nothing in it, from the version word to the two
// strings before the light list: what the light tests build on.
Bytes EmptyBodyUpToTheLights(CIdBytes& ids, u32 version)
{
    Bytes bytes;
    Word(bytes, version);
    ids.Unassigned(bytes);
    Word(bytes, 0);           // shaded geometries
    Word(bytes, 0);           // visuals
    Word(bytes, 0);           // material identifiers
    Word(bytes, 0);           // materials
    Word(bytes, 0xFFFFFFFFu); // no skeleton
    Word(bytes, 0);           // LOD distances
    Word(bytes, 0);           // kind
    Word(bytes, 0);           // no pre-light record
    Word(bytes, 0);           // creation time
    Word(bytes, 0);
    String(bytes, "");
    String(bytes, "");
    return bytes;
}

class PlugSolid2ModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Visual = new CPlugVisualIndexedTriangles();
        Visual->AddRef();
        Light = new CPlugLightUserModel();
        Light->AddRef();
    }
    void TearDown() override
    {
        Light->Release();
        Visual->Release();
    }

    // A model with one of everything the body stores at version 14.
    void Fill(CPlugSolid2Model& model)
    {
        AddGeom(model, Visual, 0, 1);
        model.MaterialIds.Add(Id("Rock"));
        model.LodDistances.Add(50.f);
        model.Kind = ESolid2ModelKind_Static;
        model.CreationTime = 0x0102030405060708ull;
        model.WideText.SetAscii("note", 4);
        model.MaterialFolder.SetAscii("Media\\Material\\", 15);
        MwNodBuffer_AddUniqueRef(model.LightUserModels, Light);
        model.LightJoints.Add({0, 0});
        model.ValueWord = 7;
        model.FlagsWord = 0xA;
        model.ConversionWord = 1;
        model.Text.Set("kept out of release files");
    }

    // The body of Fill's model, as the format spells it.
    Bytes Golden(u32 version)
    {
        CIdBytes ids;
        Bytes bytes;
        Word(bytes, version);
        ids.Unassigned(bytes); // model identifier
        Word(bytes, 1);        // shaded geometries
        Word(bytes, 0);        // visual index
        Word(bytes, 0);        // material index
        Word(bytes, 0xFFFFFFFFu);
        Word(bytes, 1); // LOD mask
        Word(bytes, 1); // visuals
        Word(bytes, 0); // nod 0: the visual
        Word(bytes, 1); // material identifiers
        ids.Name(bytes, "Rock");
        Word(bytes, 0);           // materials
        Word(bytes, 0xFFFFFFFFu); // no skeleton
        Word(bytes, 1);           // LOD distances
        Real(bytes, 50.f);
        Word(bytes, 1); // kind
        Word(bytes, 0); // no pre-light record
        Word(bytes, 0x05060708u);
        Word(bytes, 0x01020304u);
        String(bytes, "note");
        String(bytes, "Media\\Material\\");
        Word(bytes, 0); // lights
        Word(bytes, 0); // material users
        Word(bytes, 1); // light user models
        Word(bytes, 1); // nod 1: the light
        Word(bytes, 1); // light-joint pairs
        Word(bytes, 0);
        Word(bytes, 0);
        Word(bytes, 7);   // value word
        Word(bytes, 0xA); // flags word
        Word(bytes, 1);   // made by the conversion
        String(bytes, "");
        return bytes;
    }

    CPlugVisualIndexedTriangles* Visual = nullptr;
    CPlugLightUserModel* Light = nullptr;
};

TEST_F(PlugSolid2ModelTest, BodyAtVersion14MatchesTheFormat)
{
    CPlugSolid2Model model;
    Fill(model);
    CTestRefArchive out(true);
    out.Nods = {Visual, Light};
    model.ArchiveChunk(&out, ChunkId);
    EXPECT_EQ(out.Content(), Golden(14));
    // A release file carries no text, and neither does the model afterwards.
    EXPECT_EQ(model.Text.GetLength(), 0u);

    CPlugSolid2Model back;
    CTestRefArchive in(false, Golden(14));
    in.Nods = {Visual, Light};
    back.ArchiveChunk(&in, ChunkId);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(back.ShadedGeoms.Count, 1u);
    EXPECT_EQ(back.ShadedGeoms[0].Enabled, 1u);
    EXPECT_EQ(back.ShadedGeoms[0].LodMask, 1u);
    ASSERT_EQ(back.Visuals.Count, 1u);
    EXPECT_EQ(back.Visuals[0], Visual);
    EXPECT_EQ(Visual->RefCount, 3u); // the fixture and both models
    EXPECT_EQ(back.MaterialIds[0], Id("Rock"));
    ASSERT_EQ(back.LodDistances.Count, 1u);
    EXPECT_EQ(back.LodDistances[0], 50.f);
    EXPECT_EQ(back.Kind, 1u);
    EXPECT_EQ(back.CreationTime, 0x0102030405060708ull);
    EXPECT_EQ(back.LightUserModels[0], Light);
    EXPECT_EQ(back.ValueWord, 7u);
    EXPECT_EQ(back.FlagsWord, 0xAu);
    EXPECT_EQ(back.ConversionWord, 1u);
}

TEST_F(PlugSolid2ModelTest, Version5ListsVisualsInPlaceAndStopsBeforeTheFolder)
{
    CIdBytes ids;
    Bytes bytes;
    Word(bytes, 5);
    ids.Unassigned(bytes);
    Word(bytes, 2); // shaded geometries, each with its visual in place
    for (u32 i = 0; i < 2; i++)
    {
        Word(bytes, i); // nod i
        Word(bytes, 0xFFFFFFFFu);
        Word(bytes, 0xFFFFFFFFu);
        Word(bytes, 1u << i);
    }
    Word(bytes, 0);           // material identifiers
    Word(bytes, 0);           // materials
    Word(bytes, 0xFFFFFFFFu); // no skeleton
    Word(bytes, 1);
    Real(bytes, 30.f);
    Word(bytes, 2); // kind
    Word(bytes, 0); // no pre-light record
    Word(bytes, 9);
    Word(bytes, 0);
    String(bytes, "");

    CMwNodRef second(new CPlugVisualIndexedTriangles());
    CPlugSolid2Model model;
    CTestRefArchive in(false, bytes);
    in.Nods = {Visual, second.Get()};
    model.ArchiveChunk(&in, ChunkId);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(model.Visuals.Count, 2u);
    EXPECT_EQ(model.Visuals[1], second.Get());
    EXPECT_EQ(model.ShadedGeoms[1].VisualIndex, 1u);
    EXPECT_EQ(model.ShadedGeoms[1].LodMask, 2u);
    EXPECT_EQ(model.Kind, 2u);
    EXPECT_EQ(model.CreationTime, 9u);
    EXPECT_EQ(model.MaterialFolder.GetLength(), 0u);
    EXPECT_EQ(model.Lights.Count, 0u);
    EXPECT_EQ(model.MaterialUsers.Count, 0u);
    EXPECT_EQ(model.ConversionWord, 0u);
}

TEST_F(PlugSolid2ModelTest, NewerVersionIsRefused)
{
    Bytes bytes;
    Word(bytes, 15);
    CPlugSolid2Model model;
    CTestRefArchive in(false, bytes);
    model.ArchiveChunk(&in, ChunkId);
    EXPECT_EQ(model.ShadedGeoms.Count, 0u);
}

TEST_F(PlugSolid2ModelTest, ChunksAndHeader)
{
    CPlugSolid2Model model;
    EXPECT_EQ(model.GetChunkCount(), 3u);
    EXPECT_EQ(model.GetChunkId(0), 0x01001000u);
    EXPECT_EQ(model.GetChunkId(1), 0x090BB000u);
    EXPECT_EQ(model.GetChunkId(2), 0x090BB001u);
    EXPECT_EQ(model.GetChunkFlags(0x090BB000u), 3u);
    EXPECT_EQ(model.GetChunkFlags(0x090BB001u), 1u);
    ASSERT_EQ(model.GetHeaderChunkCount(), 2u);
    EXPECT_EQ(model.GetHeaderChunkId(1), 0x090BB000u);

    // Header chunk: one word, 5.
    CTestRefArchive out(true);
    u32 id = 0x090BB000u, heavy = 1;
    model.ArchiveHeaderChunk(&out, &id, &heavy);
    Bytes expected;
    Word(expected, 5);
    EXPECT_EQ(out.Content(), expected);
}

TEST_F(PlugSolid2ModelTest, CopyCountsReferencesAndDeepCopiesThePreLightRecord)
{
    CPlugSolid2Model source;
    Fill(source);
    source.PreLightGenInfo = new CPlugSolidGenInfo();
    source.PreLightGenInfo->MetersPerUv = 2.f;
    // Lightmap mode 3 with bit 8; bit 16 is not part of the stored record.
    source.PreLightGenInfo->FlagWord = 0x10103u;
    source.PreLightGenInfo->Charts.Add(SPlugSolidGenChart{0.5f, {0.f, 0.f, 1.f, 1.f}});
    auto* light = new CPlugSolid2Model_Light();
    light->Name = Id("Lamp");
    MwNod_SetRef(light->Light, Light);
    source.Lights.Add(light);
    source.LightJoints.Add({2, 7});
    {
        CPlugSolid2Model copy;
        copy.LightJoints.Add({9, 9});
        copy.CopyFrom(source);
        // The pairs replace the copy's own, in order, light index first.
        ASSERT_EQ(copy.LightJoints.Count, 2u);
        EXPECT_EQ(copy.LightJoints[0].Light, 0u);
        EXPECT_EQ(copy.LightJoints[0].Joint, 0u);
        EXPECT_EQ(copy.LightJoints[1].Light, 2u);
        EXPECT_EQ(copy.LightJoints[1].Joint, 7u);
        EXPECT_EQ(copy.Visuals[0], Visual);
        EXPECT_EQ(Visual->RefCount, 3u);
        EXPECT_EQ(Light->RefCount, 5u); // the fixture, two lists, two lights
        ASSERT_NE(copy.PreLightGenInfo, nullptr);
        EXPECT_NE(copy.PreLightGenInfo, source.PreLightGenInfo);
        EXPECT_EQ(copy.PreLightGenInfo->MetersPerUv, 2.f);
        EXPECT_EQ(copy.PreLightGenInfo->FlagWord, 0x103u);
        EXPECT_EQ(copy.PreLightGenInfo->Charts.Count, 1u);
        // A record the copy already has is overwritten the same way.
        CPlugSolidGenInfo* const own = copy.PreLightGenInfo;
        own->FlagWord = 0xFFFF0000u;
        copy.CopyFrom(source);
        EXPECT_EQ(copy.PreLightGenInfo, own);
        EXPECT_EQ(own->FlagWord, 0x103u);
        EXPECT_EQ(copy.Lights[0]->Name, Id("Lamp"));
        EXPECT_EQ(copy.Text.GetLength(), 0u);
        // A source without record takes the copy's away.
        CPlugSolid2Model empty;
        copy.CopyFrom(empty);
        EXPECT_EQ(copy.PreLightGenInfo, nullptr);
    }
    EXPECT_EQ(Visual->RefCount, 2u);
    EXPECT_EQ(Light->RefCount, 3u);
}

namespace
{

// The twelve floats of a placement, 1 to 9 for the rotation and 10 to 12 for
// the translation, so that any change of order shows.
GmIso4 Placement(f32 base)
{
    GmIso4 placement;
    placement.rot = {base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7, base + 8, base + 9};
    placement.trans = {base + 10, base + 11, base + 12};
    return placement;
}

void PlacementBytes(Bytes& bytes, f32 base)
{
    for (u32 i = 1; i <= 12; i++)
        Real(bytes, base + f32(i));
}

} // namespace

// Lights after the material folder: name, a nod flag written 1 and the
// light's nod, the placement, three bools and a bool written 0; the light
// user models then the light-joint pairs, light index first.
TEST_F(PlugSolid2ModelTest, LightRecordsAndLightJointPairsMatchTheFormat)
{
    CMwNodRef lamp(new CPlugLight());
    CPlugSolid2Model model;
    auto* first = new CPlugSolid2Model_Light();
    first->Name = Id("Lamp");
    first->Location = Placement(0);
    first->Flags[0] = 1;
    first->Flags[2] = 1;
    MwNod_SetRef(first->Light, lamp.Get());
    model.Lights.Add(first);
    auto* second = new CPlugSolid2Model_Light();
    second->Name = Id("Spot");
    second->Location = Placement(20);
    second->Flags[1] = 1;
    model.Lights.Add(second);
    model.LightJoints.Add({1, 5});
    model.LightJoints.Add({0, 3});

    CIdBytes ids;
    Bytes bytes = EmptyBodyUpToTheLights(ids, 14);
    Word(bytes, 2); // lights
    ids.Name(bytes, "Lamp");
    Word(bytes, 1); // a nod follows
    Word(bytes, 0); // nod 0: the lamp
    PlacementBytes(bytes, 0);
    Word(bytes, 1);
    Word(bytes, 0);
    Word(bytes, 1);
    Word(bytes, 0); // no dropped vector
    ids.Name(bytes, "Spot");
    Word(bytes, 1);
    Word(bytes, 0xFFFFFFFFu); // no light
    PlacementBytes(bytes, 20);
    Word(bytes, 0);
    Word(bytes, 1);
    Word(bytes, 0);
    Word(bytes, 0);
    Word(bytes, 0); // material users
    Word(bytes, 0); // light user models
    Word(bytes, 2); // light-joint pairs
    Word(bytes, 1);
    Word(bytes, 5);
    Word(bytes, 0);
    Word(bytes, 3);
    Word(bytes, 0); // value word
    Word(bytes, 0); // flags word
    Word(bytes, 0); // conversion word
    String(bytes, "");

    CTestRefArchive out(true);
    out.Nods = {lamp.Get()};
    model.ArchiveChunk(&out, ChunkId);
    EXPECT_EQ(out.Content(), bytes);

    CPlugSolid2Model back;
    CTestRefArchive in(false, bytes);
    in.Nods = {lamp.Get()};
    back.ArchiveChunk(&in, ChunkId);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(back.Lights.Count, 2u);
    EXPECT_EQ(back.Lights[0]->Name, Id("Lamp"));
    EXPECT_EQ(back.Lights[0]->Light, lamp.Get());
    EXPECT_EQ(back.Lights[0]->Location.rot.m01, 2.f);
    EXPECT_EQ(back.Lights[0]->Location.trans.z, 12.f);
    EXPECT_EQ(back.Lights[0]->Flags[0], 1u);
    EXPECT_EQ(back.Lights[0]->Flags[1], 0u);
    EXPECT_EQ(back.Lights[1]->Light, nullptr);
    EXPECT_EQ(back.Lights[1]->Flags[1], 1u);
    ASSERT_EQ(back.LightJoints.Count, 2u);
    EXPECT_EQ(back.LightJoints[0].Light, 1u);
    EXPECT_EQ(back.LightJoints[0].Joint, 5u);
    EXPECT_EQ(back.LightJoints[1].Light, 0u);
    EXPECT_EQ(back.LightJoints[1].Joint, 3u);
}

// Older writers put a string where the light's nod goes and could add three
// floats after the bools: both are read and dropped.
TEST_F(PlugSolid2ModelTest, ALightsDroppedStringAndVectorAreSkipped)
{
    CIdBytes ids;
    Bytes bytes = EmptyBodyUpToTheLights(ids, 8);
    Word(bytes, 1);
    ids.Name(bytes, "Old");
    Word(bytes, 0); // no nod: a string instead
    String(bytes, "Lights\\Old.Light.Hvk");
    PlacementBytes(bytes, 0);
    Word(bytes, 0);
    Word(bytes, 0);
    Word(bytes, 1);
    Word(bytes, 1); // a vector follows
    Real(bytes, 7.f);
    Real(bytes, 8.f);
    Real(bytes, 9.f);

    CPlugSolid2Model model;
    CTestRefArchive in(false, bytes);
    model.ArchiveChunk(&in, ChunkId);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(model.Lights.Count, 1u);
    EXPECT_EQ(model.Lights[0]->Name, Id("Old"));
    EXPECT_EQ(model.Lights[0]->Light, nullptr);
    EXPECT_EQ(model.Lights[0]->Location.trans.x, 10.f);
    EXPECT_EQ(model.Lights[0]->Flags[2], 1u);
}

// The retired chunk, version 0 only: two nod lists, then records of a word,
// a 3x3 matrix and three floats, then records of a word and twelve floats;
// everything is read and nothing is kept.
TEST_F(PlugSolid2ModelTest, TheRetiredChunkIsReadAndDropped)
{
    const auto retired = [](u32 version) {
        Bytes bytes;
        Word(bytes, version);
        Word(bytes, 1); // first nod list
        Word(bytes, 0); // nod 0
        Word(bytes, 0); // second nod list
        Word(bytes, 1); // matrix records
        Word(bytes, 0xAAu);
        for (u32 i = 0; i < 12; i++)
            Real(bytes, f32(i));
        Word(bytes, 2); // placement records
        for (u32 r = 0; r < 2; r++)
        {
            Word(bytes, r);
            for (u32 i = 0; i < 12; i++)
                Real(bytes, f32(i));
        }
        return bytes;
    };
    CPlugSolid2Model model;
    CTestRefArchive in(false, retired(0));
    in.Nods = {Visual};
    model.ArchiveChunk(&in, 0x090BB001u);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(model.Visuals.Count, 0u);
    EXPECT_EQ(Visual->RefCount, 1u) << "the dropped nod is not held";

    CPlugSolid2Model newer;
    CTestRefArchive refused(false, retired(1));
    refused.Nods = {Visual};
    newer.ArchiveChunk(&refused, 0x090BB001u);
    EXPECT_EQ(refused.Memory.Position, 4u) << "only the version word is read";
}

struct SLodCase
{
    const char* Name;
    u32 Distances;
    u32 Masks[3];
    const char* Expected;
};

class PlugSolid2ModelLodTest : public ::testing::TestWithParam<SLodCase>
{
};

TEST_P(PlugSolid2ModelLodTest, StatisticsLines)
{
    const SLodCase& c = GetParam();
    CPlugSolid2Model model;
    CMwNodRef big(Triangles(30, 20, 2.f));
    CMwNodRef small(Triangles(8, 4, 1.f));
    // A nod that is no indexed-triangle visual counts for nothing.
    CMwNodRef other(new CPlugLightUserModel());
    AddGeom(model, big.Get(), 0, c.Masks[0]);
    AddGeom(model, small.Get(), 0, c.Masks[1]);
    AddGeom(model, other.Get(), 0, c.Masks[2]);
    for (u32 i = 0; i < c.Distances; i++)
        model.LodDistances.Add(10.f * f32(i + 1));
    CFastString text;
    CPlugSolid2Model_LogLodStatistics(&model, text);
    EXPECT_EQ(std::string(text.GetText(), text.GetLength()), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PlugSolid2ModelLodTest,
    ::testing::Values(
        SLodCase{"EveryLevel", 0, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
                 "Lod  0 : cPrim =  2, cVert=   38, cTri=   24, size = (4.00 4.00 4.00) \r\n"},
        SLodCase{"TwoDistances", 2, {1u, 6u, 7u},
                 "Lod  0 : cPrim =  1, cVert=   30, cTri=   20, size = (4.00 4.00 4.00) \r\n"
                 "Lod  1 : cPrim =  1, cVert=    8, cTri=    4, size = (4.00 4.00 4.00) \r\n"
                 "Lod  2 : cPrim =  1, cVert=    8, cTri=    4, size = (4.00 4.00 4.00) \r\n"}),
    [](const ::testing::TestParamInfo<SLodCase>& info) { return std::string(info.param.Name); });

TEST(PlugSolid2ModelLod, LoadedModelCountsVerticesPerLevelWhateverEnabled)
{
    CPlugSolid2Model model;
    CMwNodRef big(Triangles(30, 20, 2.f));
    CMwNodRef small(Triangles(8, 4, 1.f));
    AddGeom(model, big.Get(), 0, 1u);
    AddGeom(model, small.Get(), 0, 3u);
    model.ShadedGeoms[1].Enabled = 0;
    model.LodDistances.Add(10.f);
    model.OnArchiveLoaded();
    ASSERT_EQ(model.LodVertexCounts.Count, 2u);
    EXPECT_EQ(model.LodVertexCounts[0], 38u);
    EXPECT_EQ(model.LodVertexCounts[1], 8u);
    // Disabled geometries are left out of the statistics.
    u32 vertices = 0, triangles = 0, primitives = 0;
    model.GetLodStatistics(2u, &vertices, &triangles, &primitives);
    EXPECT_EQ(primitives, 0u);
}

} // namespace

namespace
{

class PlugSolid2ModelMergeTest : public ::testing::Test
{
protected:
    // The one visual the model's level mask merges into, held by the fixture.
    void Merge(u32 mask, CPlugVisualIndexedTriangles*& visual)
    {
        CMwNod* out = nullptr;
        ASSERT_TRUE(Model.MergeVisualsOfLod(&out, mask));
        Merged.Set(out);
        out->Release();
        visual = MwNod_Cast<CPlugVisualIndexedTriangles>(out);
        ASSERT_NE(visual, nullptr);
    }

    CPlugSolid2Model Model;
    CMwNodRef Held[3];
    CMwNodRef Merged;
};

} // namespace

TEST_F(PlugSolid2ModelMergeTest, OneLevelBecomesOneVisual)
{
    Held[0].Set(Triangles(4, 2, 1.f));
    Held[1].Set(Triangles(3, 1, 2.f));
    Held[2].Set(Triangles(5, 1, 1.f));
    AddGeom(Model, Held[0].Get(), 0, 1u);
    AddGeom(Model, Held[1].Get(), 0, 3u);
    AddGeom(Model, Held[2].Get(), 0, 4u);

    CPlugVisualIndexedTriangles* visual = nullptr;
    ASSERT_NO_FATAL_FAILURE(Merge(1u, visual));
    EXPECT_NE(visual, Held[0].Get());
    EXPECT_EQ(visual->GetVertexCount(), 7u);
    ASSERT_EQ(visual->GetIndexCount(), 9u);
    // The second visual's indices follow the first's vertices.
    const CFastBuffer<u16>& indices = *visual->GetIndexArray();
    EXPECT_EQ(indices[5], 1u);
    EXPECT_EQ(indices[6], 4u);
    EXPECT_EQ(indices[8], 6u);

    // A level drawn by one visual gets that visual; a level drawn by none
    // leaves the result alone.
    CMwNod* single = nullptr;
    ASSERT_TRUE(Model.MergeVisualsOfLod(&single, 4u));
    EXPECT_EQ(single, Held[2].Get());
    EXPECT_EQ(Held[2].Get()->RefCount, 3u);
    ASSERT_TRUE(Model.MergeVisualsOfLod(&single, 8u));
    EXPECT_EQ(single, Held[2].Get());
    single->Release();
}

namespace
{

// Positions, one blend weight (two influences a vertex), blend indices,
// normals and a colour.
constexpr u32 SkinnedUsage = PlugVertexMask_Position | 0x08u | PlugVertexMask_BlendIndices | PlugVertexMask_Normal |
                             PlugVertexMask_Color0;

// A skinned visual: four influence bytes a vertex, its skin's bone names and
// bone table, and a third header byte to follow into the merge.
CPlugVisualIndexedTriangles* Skinned(std::vector<std::array<u8, 4>> influences, std::vector<const char*> names,
                                     std::vector<u32> bones, u8 headerByte)
{
    auto* visual = new CPlugVisualIndexedTriangles();
    auto* stream = new CPlugVertexStream();
    stream->SetFormat(&SkinnedUsage, u32(influences.size()), nullptr);
    const SPlugVertexAttribute* attribute = stream->FindAttribute(PlugVertexUsage_BlendIndices);
    u8* data = nullptr;
    u32 count = 0;
    stream->GetDataView(&data, &count, attribute);
    for (u32 v = 0; v < count; v++)
        std::memcpy(data + v * attribute->GetStride(), influences[v].data(), 4);
    visual->AddVertexStream(stream, 0);
    visual->EnsureIndexBuffer();
    visual->GetIndexArray()->SetCount(3);
    for (u32 i = 0; i < 3; i++)
        (*visual->GetIndexArray())[i] = u16(i % count);
    SPlugVisualSkin* skin = visual->GetOrCreateSkin();
    skin->Header[2] = headerByte;
    skin->BoneIds.SetCount(u32(names.size()));
    for (u32 j = 0; j < names.size(); j++)
        skin->BoneIds[j] = Id(names[j]);
    skin->Bones.SetCount(u32(bones.size()));
    for (u32 j = 0; j < bones.size(); j++)
        skin->Bones[j] = bones[j];
    return visual;
}

std::array<u8, 4> InfluencesOf(const CPlugVisual* visual, u32 vertex)
{
    const CPlugVertexStream* stream = visual->GetStream(0);
    const SPlugVertexAttribute* attribute = stream->FindAttribute(PlugVertexUsage_BlendIndices);
    u8* data = nullptr;
    u32 count = 0;
    stream->GetDataView(&data, &count, attribute);
    std::array<u8, 4> bytes{};
    std::memcpy(bytes.data(), data + vertex * attribute->GetStride(), 4);
    return bytes;
}

} // namespace

// Merging skinned visuals: each visual's bone names land at its bone-table
// entries in a skin that spans the skeleton with the identity table; the
// influence bytes a vertex uses (two here) go through the visual's table and
// the others stay; only positions, blend weights, blend indices and normals
// are kept.
TEST_F(PlugSolid2ModelMergeTest, SkinnedVisualsMergeIntoTheSkeletonsBones)
{
    CMwNodRef skel(new CPlugSkel());
    static_cast<CPlugSkel*>(skel.Get())->SetJointCount(6);
    MwNod_SetRef(Model.Skel, skel.Get());
    Held[0].Set(Skinned({{0, 1, 1, 0}, {1, 0, 0, 1}}, {"Hip", "Knee"}, {4, 2}, 0x11));
    Held[1].Set(Skinned({{2, 1, 2, 0}}, {"Root", "Hand", "Foot"}, {0, 5, 1}, 0x5A));
    AddGeom(Model, Held[0].Get(), 0, 1u);
    AddGeom(Model, Held[1].Get(), 0, 1u);

    CPlugVisualIndexedTriangles* visual = nullptr;
    ASSERT_NO_FATAL_FAILURE(Merge(1u, visual));
    ASSERT_EQ(visual->GetVertexCount(), 3u);

    const SPlugVisualSkin* skin = visual->GetSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->Header[2], 0x5A) << "the last visual's skin header";
    ASSERT_EQ(skin->BoneIds.Count, 6u);
    const char* const names[6] = {"Root", "Foot", "Knee", nullptr, "Hip", "Hand"};
    for (u32 j = 0; j < 6; j++)
        EXPECT_EQ(skin->BoneIds[j], names[j] ? Id(names[j]) : CMwId()) << j;
    ASSERT_EQ(skin->Bones.Count, 6u);
    for (u32 j = 0; j < 6; j++)
        EXPECT_EQ(skin->Bones[j], j);

    EXPECT_EQ(InfluencesOf(visual, 0), (std::array<u8, 4>{4, 2, 1, 0}));
    EXPECT_EQ(InfluencesOf(visual, 1), (std::array<u8, 4>{2, 4, 0, 1}));
    EXPECT_EQ(InfluencesOf(visual, 2), (std::array<u8, 4>{1, 5, 2, 0}));

    u32 usage = 0;
    visual->GetUsageMask(&usage, false);
    EXPECT_EQ(usage, PlugVertexMask_Position | 0x08u | PlugVertexMask_BlendIndices | PlugVertexMask_Normal);
    EXPECT_EQ(visual->GetStream(0)->FindAttribute(PlugVertexUsage_Color0), nullptr);
}

TEST_F(PlugSolid2ModelMergeTest, ALevelBeyond16BitIndicesIsNotMerged)
{
    Held[0].Set(Triangles(40000, 1, 1.f));
    Held[1].Set(Triangles(30000, 1, 1.f));
    AddGeom(Model, Held[0].Get(), 0, 1u);
    AddGeom(Model, Held[1].Get(), 0, 1u);
    CMwNod* out = nullptr;
    EXPECT_FALSE(Model.MergeVisualsOfLod(&out, 1u));
    EXPECT_EQ(out, nullptr);
}

TEST_F(PlugSolid2ModelTest, MaterialBitmapsAreTheBitmapBindingsOfCustomMaterials)
{
    CSystemFid* fid = new CSystemFid();
    CMwNodRef custom(new CPlugMaterialCustom());
    auto* bindings = static_cast<CPlugMaterialCustom*>(custom.Get());
    bindings->Bitmaps.Add(SPlugCustomBitmap{Id("Diffuse"), fid});
    bindings->Booleans.Add(SPlugCustomWord{Id("Shiny"), 0});
    CMwNodRef withCustom(new CPlugMaterial());
    ASSERT_TRUE(static_cast<CPlugMaterial*>(withCustom.Get())->SetCustomMaterial(bindings));
    CMwNodRef plain(new CPlugMaterial());
    CPlugSolid2Model model;
    MwNodBuffer_AddNod(model.Materials, plain.Get());
    MwNodBuffer_AddNod(model.Materials, withCustom.Get());

    std::vector<SPlugCustomBitmapPair> list(1);
    model.CollectMaterialBitmaps(list);
    // Appended after what the list held; the boolean binding is no bitmap.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Value, reinterpret_cast<uintptr_t>(fid));
    EXPECT_EQ(list[1].Name, Id("Diffuse"));

    bindings->Bitmaps.Free();
    fid->Delete(1);
}
