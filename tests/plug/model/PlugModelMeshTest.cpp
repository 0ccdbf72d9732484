// The model mesh: a mesh built through its interface, copied and saved; the
// rules of blocks and channels; its chunks as hand-written bytes, current and
// older forms; refusals of damaged chunks.
#include "PlugModelMesh.h"

#include "ClassicArchive.h"
#include "ChunkStreamTestSupport.h"
#include "ClassicBufferMemory.h"
#include "GoldenBytesTestSupport.h"
#include "LogTestSupport.h"
#include "ModelTestSupport.h"
#include "PlugModelLodMesh.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

void Reals(Bytes& bytes, std::initializer_list<f32> values)
{
    for (f32 v : values)
        Real(bytes, v);
}

void Words(Bytes& bytes, std::initializer_list<u32> values)
{
    for (u32 v : values)
        Word(bytes, v);
}

Bytes WriteChunk(CPlugModelMesh& mesh, u32 chunkId)
{
    CClassicBufferMemory memory;
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    mesh.ArchiveChunk(&archive, chunkId);
    return Content(memory);
}

// Reads one chunk; answers the bytes left unread.
u32 ReadChunk(CPlugModelMesh& mesh, u32 chunkId, Bytes bytes)
{
    CClassicBufferMemory memory;
    memory.AttachData(bytes.empty() ? nullptr : bytes.data(), u32(bytes.size()));
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    mesh.ArchiveChunk(&archive, chunkId);
    return memory.Size - memory.Position;
}

// A mesh that uses every part of the interface: three polygons of 4, 3 and 4
// corners with normals, two UV layers, tangents and colours, a skin of two
// joints, a morph target, frames, two material slots, a sprite, a line, a
// sphere, a box, a vertex attribute and an extension nod.
CPlugModelMesh* BuildRichMesh()
{
    CPlugModelMesh* m = new CPlugModelMesh();
    m->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    m->SetPolyListFlag(PlugMeshPoly_IsSmoothingGroup, true);
    m->SetChannelPresent(PlugMeshChannel_Normal, true);
    m->SetChannelPresent(PlugMeshChannel_Tangent, true);
    m->SetUvLayerCount(2);
    m->PolyFormat.UvLayerNames[0] = MeshId("Base");
    m->PolyFormat.UvLayerNames[1] = MeshId("Lightmap");
    m->SetVertexAttributeCount(1);
    m->VertexAttributes[0].Id = MeshId("Wetness");
    m->VertexAttributes[0].Kind = 7;
    m->VertexAttributes[0].BytesPerVertex = 2;
    m->SetVertexCount(5);
    for (u32 v = 0; v < 5; v++)
    {
        m->SetPosition(v, {f32(v), f32(v % 2), 0.5f * f32(v)});
        m->VertexAttributes[0].Bytes[2 * v] = u8(v);
        m->VertexAttributes[0].Bytes[2 * v + 1] = u8(10 + v);
    }
    m->SetVertexInfluenceCount(2);
    m->SetInfluenceCount(2);
    m->SetInfluenceId(0, MeshId("Hips"));
    m->SetInfluenceId(1, MeshId("Spine"));
    for (u32 v = 0; v < 5; v++)
    {
        m->SetVertexJoint(v, 0, v % 2);
        m->SetVertexJoint(v, 1, 1 - v % 2);
        m->SetVertexWeight(v, 0, 0.25f * f32(v));
    }
    m->Normals.Add({0.f, 0.f, 1.f});
    m->Normals.Add({0.f, 1.f, 0.f});
    m->TexCoords[0].Add({0.f, 0.f});
    m->TexCoords[0].Add({1.f, 0.f});
    m->TexCoords[0].Add({1.f, 1.f});
    m->TexCoords[1].Add({0.5f, 0.5f});
    m->Tangents.Add({{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, 1u});
    const u32 corners[3][4] = {{0, 1, 2, 3}, {0, 2, 4, 0}, {1, 2, 3, 4}};
    const u32 counts[3] = {4, 3, 4};
    for (u32 p = 0; p < 3; p++)
    {
        const u32 q = m->AddPolygon(counts[p]);
        for (u32 k = 0; k < counts[p]; k++)
        {
            m->GetPolygonCorners(q, PlugMeshChannel_Position)[k] = corners[p][k];
            m->GetPolygonCorners(q, PlugMeshChannel_Normal)[k] = p % 2;
            m->GetPolygonCorners(q, PlugMeshChannel_UvLayer0)[k] = k % 3;
            m->GetPolygonCorners(q, PlugMeshChannel_UvLayer1)[k] = 0;
            m->GetPolygonCorners(q, PlugMeshChannel_Tangent)[k] = 0;
        }
        m->SetPolygonMaterialIndex(q, p == 1 ? 1 : 0);
        m->SetPolygonSmoothingGroup(q, 1u << p);
    }
    m->SetChannelPresent(PlugMeshChannel_Color, true);
    m->Colors[4] = {0.5f, 0.25f, 0.f, 1.f};
    m->SetMaterialCount(2);
    m->SetMaterialId(0, MeshId("Wood"));
    m->SetMaterialId(1, MeshId("Stone"));
    m->SetMaterial(1, new CPlugModelLodMesh());
    m->SetMorphCount(1);
    m->SetMorphId(0, MeshId("Smile"));
    m->SetMorphMeshId(0, MeshId("Head"));
    m->SetMorphVertexCount(0, 2);
    m->Morphs[0].Vertices[0] = 1;
    m->Morphs[0].Vertices[1] = 3;
    m->Morphs[0].Positions[0] = {1.f, 2.f, 3.f};
    m->Morphs[0].Positions[1] = {4.f, 5.f, 6.f};
    m->SetFrameCount(2);
    for (u32 f = 0; f < 2; f++)
        for (u32 v = 0; v < 5; v++)
            m->SetFramePosition(f, v, {f32(f), f32(v), 0.f});
    m->SpriteFormat.Flags |= PlugMeshSprite_IsDiameter | PlugMeshSprite_IsMaterialIndex;
    m->SetSpriteCount(1);
    m->SpriteVertices[0] = 4;
    m->SpriteDiameters[0] = 2.5f;
    m->SpriteMaterialIndices[0] = 1;
    m->SetLineCount(1);
    m->Lines[0] = {0, 4};
    std::memset(m->LineRecords[0].Bytes, 9, 32);
    m->Spheres.Add(SPlugModelMeshSphere{2.f, {1.f, 1.f, 1.f}, 0});
    SPlugModelMeshBox box;
    box.Location.trans = {3.f, 0.f, 0.f};
    m->Boxes.Add(box);
    m->FlagsWord = 5;
    MwNodBuffer_AddNod(m->Exts, new CPlugModelLodMesh());
    return m;
}

class PlugModelMeshTest : public ModelEngineTest
{
};

} // namespace

TEST_F(PlugModelMeshTest, AMeshBuiltThroughItsInterfaceKeepsItsDumpThroughCloneAndFile)
{
    CPlugModelMesh* mesh = Own(BuildRichMesh());
    ASSERT_TRUE(mesh->IsTopologyConsistent());
    const std::string dump = DumpMesh(*mesh);
    EXPECT_NE(dump.find("block 4\n  channel0[8] 0 1 2 3 1 2 3 4\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("block 3\n  channel0[3] 0 2 4\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("polygons[3] 0:0 1:0 0:1\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  channel7[8] 0 1 2 3 1 2 3 4\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("weights[5] 0 0.25 0.5 0.75 1\n"), std::string::npos) << dump;
    EXPECT_EQ(mesh->GetPolygonCountByCornerCount(4), 2u);
    EXPECT_EQ(mesh->GetPolygonCountByCornerCount(5), 0u);

    CPlugModelMesh* clone = Own(mesh->Clone());
    EXPECT_EQ(DumpMesh(*clone), dump);
    // The clone's lists are its own.
    clone->Morphs[0].Vertices[0] = 4;
    clone->Blocks[0].Channels[0][0] = 4;
    EXPECT_EQ(DumpMesh(*mesh), dump);
    EXPECT_EQ(clone->MaterialSlots[1].Material.Get(), mesh->MaterialSlots[1].Material.Get());

    CMwNod* copy = CopyThroughFile(mesh);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->IsA(PlugClassId_ModelMesh));
    EXPECT_EQ(DumpMesh(*static_cast<CPlugModelMesh*>(copy)), dump);
}

TEST_F(PlugModelMeshTest, BlocksAndChannelsFollowTheirRules)
{
    CPlugModelMesh* mesh = Own(new CPlugModelMesh());
    mesh->SetVertexCount(10);
    EXPECT_EQ(mesh->AddPolygon(4), 0u);
    EXPECT_EQ(mesh->AddPolygon(3), 1u);
    EXPECT_EQ(mesh->AddPolygon(4), 2u);
    ASSERT_EQ(mesh->Blocks.Count, 2u);
    EXPECT_EQ(mesh->Blocks[0].CornerCount, 4u);
    EXPECT_EQ(mesh->Polygons[2].Block, 0u);
    EXPECT_EQ(mesh->Polygons[2].Index, 1u);
    u32* quad = mesh->GetPolygonCorners(0, PlugMeshChannel_Position);
    for (u32 k = 0; k < 4; k++)
        quad[k] = 6 + k;

    // Colours start as the corners' positions, all white.
    mesh->SetChannelPresent(PlugMeshChannel_Color, true);
    EXPECT_EQ(mesh->Colors.Count, 10u);
    EXPECT_EQ(V(mesh->Colors[9]), "(1,1,1,1)");
    EXPECT_EQ(mesh->GetPolygonCorners(0, PlugMeshChannel_Color)[3], 9u);

    // Normals start without values and go again with the flag.
    mesh->SetChannelPresent(PlugMeshChannel_Normal, true);
    EXPECT_TRUE(mesh->HasPolyFlag(PlugMeshPoly_IsVertexNormal));
    EXPECT_EQ(mesh->Blocks[1].Channels[PlugMeshChannel_Normal].Count, 3u);
    EXPECT_EQ(mesh->GetPolygonCorners(1, PlugMeshChannel_Normal)[0], PlugMesh_NoValue);
    mesh->SetChannelPresent(PlugMeshChannel_Normal, false);
    EXPECT_FALSE(mesh->HasPolyFlag(PlugMeshPoly_IsVertexNormal));
    EXPECT_EQ(mesh->Blocks[0].Channels[PlugMeshChannel_Normal].Count, 0u);

    // Three layers cut to one empty the corners of the other two.
    mesh->SetUvLayerCount(3);
    mesh->SetChannelPresent(PlugMeshChannel_UvLayer1, true);
    mesh->Blocks[0].Channels[PlugMeshChannel_UvLayer2].SetCount(8);
    mesh->SetUvLayerCount(1);
    EXPECT_EQ(mesh->PolyFormat.UvLayerCount, 1u);
    EXPECT_EQ(mesh->Blocks[0].Channels[PlugMeshChannel_UvLayer1].Count, 0u);
    EXPECT_EQ(mesh->Blocks[0].Channels[PlugMeshChannel_UvLayer2].Count, 0u);

    // The skin is sized once, zero-filled.
    mesh->SetVertexCount(5);
    mesh->SetVertexInfluenceCount(4);
    EXPECT_EQ(mesh->VertexJoints.Count, 20u);
    EXPECT_EQ(mesh->VertexWeights.Count, 15u);
    EXPECT_EQ(mesh->VertexWeights[14], 0.f);
    mesh->SetVertexInfluenceCount(2);
    EXPECT_EQ(mesh->VertexInfluenceCount, 4u);

    EXPECT_EQ(mesh->GetPolygonCountByCornerCount(3), 1u);
    mesh->ClearPolygons();
    EXPECT_EQ(mesh->GetPolygonCountByCornerCount(3), 0u);
    EXPECT_EQ(mesh->Blocks.Count, 0u);
    // A block made after the clear starts empty, although its slot is reused.
    mesh->AddPolygon(3);
    EXPECT_EQ(mesh->Blocks[0].Channels[0].Count, 3u);
    EXPECT_EQ(mesh->Blocks[0].Channels[PlugMeshChannel_Color].Count, 3u);
}

TEST_F(PlugModelMeshTest, ReservedPolygonsTakeRoomOnlyInTheBlockOfTheirCornerCount)
{
    CPlugModelMesh* mesh = Own(new CPlugModelMesh());
    mesh->SetVertexCount(4);
    mesh->SetChannelPresent(PlugMeshChannel_Color, true);
    mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    // No block of four corners yet: the polygon lists get room, no block is made.
    mesh->ReservePolygons(10, 4);
    EXPECT_EQ(mesh->Blocks.Count, 0u);
    EXPECT_GE(mesh->Polygons.GetCapacity(), 10u);
    EXPECT_GE(mesh->PolyMaterialIndices.GetCapacity(), 10u);

    mesh->AddPolygon(3);
    mesh->AddPolygon(4);
    const std::string before = DumpMesh(*mesh);
    mesh->ReservePolygons(100, 3);
    // Room, and nothing else: counts, corners and blocks are as they were.
    EXPECT_EQ(DumpMesh(*mesh), before);
    EXPECT_GE(mesh->Blocks[0].Channels[PlugMeshChannel_Position].GetCapacity(), 303u);
    EXPECT_GE(mesh->Blocks[0].Channels[PlugMeshChannel_Color].GetCapacity(), 303u);
    EXPECT_LT(mesh->Blocks[1].Channels[PlugMeshChannel_Position].GetCapacity(), 100u);
    // Absent channels get no room.
    EXPECT_EQ(mesh->Blocks[0].Channels[PlugMeshChannel_Normal].GetCapacity(), 0u);
    // A count the lists could not hold reserves nothing.
    mesh->ReservePolygons(0xFFFFFFFFu, 3);
    EXPECT_EQ(DumpMesh(*mesh), before);
}

// Polygons added at once are those added one by one: the same blocks, polygon
// records, zeroed list entries and corner room, after polygons of either
// corner count or none, with or without the lists.
TEST_F(PlugModelMeshTest, PolygonsAddedAtOnceAreThosePolygonsAddedOneByOne)
{
    struct Case
    {
        const char* Name;
        std::vector<u32> Before; // corner counts of the polygons already there
        u32 Count, CornerCount;
        bool Lists;
    };
    const Case cases[] = {
        {"fresh", {}, 5, 3, false},
        {"after both blocks", {3, 4, 3}, 4, 3, true},
        {"into the second block", {3, 4, 3}, 3, 4, true},
        {"a new block", {3, 4}, 2, 5, true},
        {"none", {3}, 0, 4, true},
    };
    for (const Case& c : cases)
    {
        std::string dumps[2];
        for (u32 atOnce = 0; atOnce < 2; atOnce++)
        {
            CPlugModelMesh* mesh = Own(new CPlugModelMesh());
            mesh->SetVertexCount(8);
            for (u32 v = 0; v < 8; v++)
                mesh->SetPosition(v, {f32(v), 0.f, 0.f});
            mesh->SetChannelPresent(PlugMeshChannel_Color, true);
            mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, c.Lists);
            mesh->SetPolyListFlag(PlugMeshPoly_IsSmoothingGroup, c.Lists);
            for (u32 n : c.Before)
                mesh->AddPolygon(n);
            for (u32 p = 0; p < mesh->GetPolyCount() && c.Lists; p++)
            {
                mesh->SetPolygonMaterialIndex(p, 7);
                mesh->SetPolygonSmoothingGroup(p, 9);
            }
            const u32 first = mesh->GetPolyCount();
            if (atOnce)
                EXPECT_EQ(mesh->AddPolygons(c.Count, c.CornerCount), first) << c.Name;
            else
                for (u32 i = 0; i < c.Count; i++)
                    mesh->AddPolygon(c.CornerCount);
            // New corners hold whatever their room held: fill every block.
            for (SPlugModelMeshBlock& block : mesh->Blocks)
                for (CFastBuffer<u32>& corners : block.Channels)
                    for (u32 k = 0; k < corners.Count; k++)
                        corners[k] = k;
            dumps[atOnce] = DumpMesh(*mesh);
        }
        EXPECT_EQ(dumps[1], dumps[0]) << c.Name;
    }
    // A run the lists could not hold adds nothing.
    CPlugModelMesh* mesh = Own(new CPlugModelMesh());
    mesh->SetVertexCount(8);
    for (u32 v = 0; v < 8; v++)
        mesh->SetPosition(v, {f32(v), 0.f, 0.f});
    mesh->AddPolygon(3);
    const std::string before = DumpMesh(*mesh);
    EXPECT_EQ(mesh->AddPolygons(0xFFFFFFFFu, 3), PlugMesh_NoValue);
    EXPECT_EQ(DumpMesh(*mesh), before);
}

TEST_F(PlugModelMeshTest, UvLayersAreRemappedWithTheirNamesStoresAndCorners)
{
    CPlugModelMesh* mesh = Own(new CPlugModelMesh());
    mesh->SetVertexCount(3);
    mesh->SetUvLayerCount(2);
    mesh->PolyFormat.UvLayerNames[0] = MeshId("A");
    mesh->PolyFormat.UvLayerNames[1] = MeshId("B");
    mesh->TexCoords[0].Add({1.f, 1.f});
    mesh->TexCoords[1].Add({2.f, 2.f});
    mesh->TexCoords[1].Add({3.f, 3.f});
    mesh->AddPolygon(3);
    for (u32 k = 0; k < 3; k++)
    {
        mesh->GetPolygonCorners(0, PlugMeshChannel_Position)[k] = k;
        mesh->GetPolygonCorners(0, PlugMeshChannel_UvLayer0)[k] = 0;
        mesh->GetPolygonCorners(0, PlugMeshChannel_UvLayer1)[k] = k % 2;
    }
    const u32 sources[] = {2};
    mesh->RemapUvLayers(sources, 1);
    EXPECT_EQ(mesh->PolyFormat.UvLayerCount, 1u);
    EXPECT_EQ(MeshIdText(mesh->PolyFormat.UvLayerNames[0]), "B");
    EXPECT_EQ(mesh->TexCoords[0].Count, 2u);
    EXPECT_EQ(mesh->GetPolygonCorners(0, PlugMeshChannel_UvLayer0)[1], 1u);
    EXPECT_EQ(mesh->Blocks[0].Channels[PlugMeshChannel_UvLayer1].Count, 0u);
    EXPECT_TRUE(mesh->IsTopologyConsistent());
}

// The current mesh chunk of a skinned triangle, as the format spells it.
TEST_F(PlugModelMeshTest, TheMeshChunkIsWrittenAndReadAsItsFormatSpells)
{
    CPlugModelMesh* mesh = Own(new CPlugModelMesh());
    mesh->SetVertexCount(3);
    mesh->SetPosition(0, {0.f, 0.f, 0.f});
    mesh->SetPosition(1, {1.f, 0.f, 0.f});
    mesh->SetPosition(2, {0.f, 1.f, 0.f});
    mesh->SetVertexInfluenceCount(2);
    mesh->SetVertexJoint(2, 0, 1);
    mesh->SetVertexWeight(2, 0, 0.5f);
    mesh->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    const u32 p = mesh->AddPolygon(3);
    for (u32 k = 0; k < 3; k++)
        mesh->GetPolygonCorners(p, PlugMeshChannel_Position)[k] = k;
    mesh->SetPolygonMaterialIndex(p, 7);

    Bytes golden;
    Words(golden, {2});                             // version
    golden.insert(golden.end(), {1, 0, 0, 0, 0, 0}); // flag bytes: material index only
    Words(golden, {0, 1});                           // no UV layer, one block
    Words(golden, {3, 3, 0, 1, 2, 0, 0, 0, 0, 0, 0}); // 3 corners; channels 0, 2, 7, 4, 5, 6, 8
    Words(golden, {1, 0, 0});                         // one polygon {block 0, index 0}
    Words(golden, {1, 7});                            // its material index
    golden.insert(golden.end(), {2, 0, 0, 0});        // influences, then the unused half word
    Words(golden, {3});
    Reals(golden, {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f});
    Words(golden, {0, 0, 0, 0, 0, 0}); // normals, colours, three UV layers, tangents
    Words(golden, {10, 0});            // no material slot
    Words(golden, {6, 0, 0, 0, 0, 1, 0});
    Words(golden, {3});
    Reals(golden, {0.f, 0.f, 0.5f});
    Words(golden, {0, 0}); // no joint names, the empty placement list
    Words(golden, {0});    // no morph target
    EXPECT_EQ(WriteChunk(*mesh, 0x09073014), golden);

    CPlugModelMesh* loaded = Own(new CPlugModelMesh());
    EXPECT_EQ(ReadChunk(*loaded, 0x09073014, golden), 0u);
    EXPECT_EQ(DumpMesh(*loaded), DumpMesh(*mesh));

    // Without a skin, the skin's lists are not written at all.
    CPlugModelMesh* plain = Own(new CPlugModelMesh());
    plain->SetVertexCount(1);
    const Bytes written = WriteChunk(*plain, 0x09073014);
    ASSERT_EQ(written.size(), 4 + 6 + 8 + 4 + 4 + 4 + 12 + 24 + 8 + 4u);
}

TEST_F(PlugModelMeshTest, ChannelsTheFormatHasNoRoomForAreGoneAfterAStreamRoundTrip)
{
    CPlugModelMesh* mesh = Own(new CPlugModelMesh());
    mesh->SetVertexCount(3);
    mesh->AddPolygon(3);
    for (u32 k = 0; k < 3; k++)
        mesh->GetPolygonCorners(0, PlugMeshChannel_Position)[k] = k;
    mesh->SetChannelPresent(PlugMeshChannel_Normal1, true);
    mesh->SetChannelPresent(PlugMeshChannel_UvGroup, true);
    mesh->Normal1Values.Add({0.f, 0.f, 1.f});
    mesh->UvGroupValues.Add(3);
    CPlugModelMesh* loaded = Own(new CPlugModelMesh());
    ASSERT_EQ(ReadChunkStream(*loaded, WriteChunkStream(*mesh)), 0u);
    EXPECT_FALSE(loaded->HasChannel(PlugMeshChannel_Normal1));
    EXPECT_FALSE(loaded->HasChannel(PlugMeshChannel_UvGroup));
    EXPECT_EQ(loaded->PolyFormat.Flags & (PlugMeshPoly_HasNormal1 | PlugMeshPoly_HasUvGroup), 0u);
    EXPECT_EQ(loaded->Normal1Values.Count, 0u);
    EXPECT_EQ(loaded->GetPolyCount(), 1u);
}

// Versions 0 and 1 of the mesh chunk store blocks whose corners carry their own
// normal and texture coordinate.
TEST_F(PlugModelMeshTest, OlderVersionsOfTheMeshChunkGiveEveryCornerItsOwnValues)
{
    for (u32 version : {0u, 1u})
    {
        Bytes bytes;
        Words(bytes, {version});
        bytes.insert(bytes.end(), {0, 0, 1, 0, 0, 0}); // normals
        // One UV layer, its name an unassigned identifier after the identifier
        // table's version; one block.
        Words(bytes, {1, 3, 0xFFFFFFFFu, 1});
        Words(bytes, {3, 3, 0, 1, 2}); // block of 3 corners: positions
        Words(bytes, {3});
        Reals(bytes, {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 0.f, 1.f, 0.f});
        Words(bytes, {3});
        Reals(bytes, {0.f, 0.f, 1.f, 0.f, 1.f, 1.f});
        Words(bytes, {1, 0, 0}); // one polygon
        if (version == 1)
        {
            bytes.insert(bytes.end(), {0, 0, 0, 0});
            Words(bytes, {3});
            Reals(bytes, {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f});
            Words(bytes, {10, 0, 0}); // no slot, no morph target
        }
        CPlugModelMesh* mesh = Own(new CPlugModelMesh());
        EXPECT_EQ(ReadChunk(*mesh, 0x09073014, bytes), 0u) << version;
        EXPECT_TRUE(mesh->IsTopologyConsistent()) << version;
        EXPECT_EQ(mesh->Normals.Count, 3u);
        EXPECT_EQ(V(mesh->Normals[2]), "(0,1,0)");
        EXPECT_EQ(mesh->TexCoords[0].Count, 3u);
        EXPECT_EQ(V(mesh->TexCoords[0][2]), "(1,1)");
        EXPECT_EQ(mesh->GetPolygonCorners(0, PlugMeshChannel_Normal)[2], 2u);
        EXPECT_EQ(mesh->GetVertexCount(), version == 1 ? 3u : 0u);
    }
}

TEST_F(PlugModelMeshTest, LegacyChunksGiveSlotsNamesAndCornersTheirOwnValues)
{
    // 0x09073005: one quad with normals.
    Bytes quad;
    Words(quad, {0, 4, 0, 0});
    quad.insert(quad.end(), {0, 0, 0, 0}); // no skin
    Words(quad, {4});
    Reals(quad, {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f});
    Words(quad, {0});                // no morph target
    Words(quad, {1, 4, 4, 0, 1, 2, 3}); // one block of 4 corners
    Words(quad, {4});
    for (u32 k = 0; k < 4; k++)
        Reals(quad, {0.f, 0.f, 1.f});
    Words(quad, {1, 0, 0}); // one polygon
    CPlugModelMesh* mesh = Own(new CPlugModelMesh());
    EXPECT_EQ(ReadChunk(*mesh, 0x09073005, quad), 0u);
    EXPECT_EQ(mesh->Normals.Count, 4u);
    for (u32 k = 0; k < 4; k++)
        EXPECT_EQ(mesh->GetPolygonCorners(0, PlugMeshChannel_Normal)[k], k);
    EXPECT_EQ(mesh->PolyFormat.Flags, PlugMeshPoly_IsVertexNormal);

    // 0x09073002: three materials named by their place.
    Bytes named;
    Words(named, {0, 1, 0, 0});
    named.insert(named.end(), {0, 0, 0, 0});
    Words(named, {0, 0, 0, 0}); // no position, no keyed entry, no block, no polygon
    // No material index, three material nods; the plain archive carries no
    // reference, so the three null references of an object file stay unread.
    Words(named, {0, 3, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
    CPlugModelMesh* slots = Own(new CPlugModelMesh());
    EXPECT_EQ(ReadChunk(*slots, 0x09073002, named), 12u);
    ASSERT_EQ(slots->GetMaterialCount(), 3u);
    for (u32 i = 0; i < 3; i++)
        EXPECT_EQ(MeshIdText(slots->MaterialSlots[i].Id), "Material" + std::to_string(i));

    // 0x09073000: a triangle with two joints per vertex, corner values inline;
    // the last corner lists no texture coordinate.
    Bytes oldest;
    Words(oldest, {3});
    Reals(oldest, {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f});
    Words(oldest, {0, 2, 0, 3});
    for (u32 v = 0; v < 3; v++)
    {
        oldest.insert(oldest.end(), {u8(v), u8(v + 1), 0, 0});
        Real(oldest, 0.25f * f32(v));
    }
    Words(oldest, {0, 0, 0}); // no 12- or 16-byte record, no joint name
    Words(oldest, {1, 3});
    for (u32 k = 0; k < 3; k++)
    {
        Word(oldest, k);
        Reals(oldest, {0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f});
        Word(oldest, k < 2 ? 1 : 0);
        if (k < 2)
            Reals(oldest, {f32(k), 0.5f});
    }
    Words(oldest, {2, 0}); // material 2, a dropped word
    Words(oldest, {0, 0}); // materials by copy: none
    CPlugModelMesh* triangle = Own(new CPlugModelMesh());
    EXPECT_EQ(ReadChunk(*triangle, 0x09073000, oldest), 0u);
    EXPECT_TRUE(triangle->IsTopologyConsistent());
    EXPECT_EQ(triangle->VertexInfluenceCount, 2u);
    EXPECT_EQ(triangle->VertexJoints[5], 3u);
    EXPECT_EQ(triangle->VertexWeights[2], 0.5f);
    EXPECT_EQ(triangle->PolyFormat.UvLayerCount, 1u);
    EXPECT_EQ(triangle->PolyMaterialIndices[0], 2u);
    EXPECT_EQ(V(triangle->TexCoords[0][1]), "(1,0.5)");
    EXPECT_EQ(V(triangle->TexCoords[0][2]), "(0,0)");
    EXPECT_EQ(triangle->Colors.Count, 3u);
}

TEST_F(PlugModelMeshTest, DamagedOrNewerMeshChunksAreRefused)
{
    CLogCapture log;
    Bytes newer;
    Words(newer, {3, 0xDEADBEEF});
    CPlugModelMesh* mesh = Own(new CPlugModelMesh());
    ReadChunk(*mesh, 0x09073014, newer);
    EXPECT_NE(log.Get().find("ChunkId: 09073014 uses a unknown version 3 (> 2)"), std::string::npos) << log.Get();

    // A polygon in a block that does not exist, and a corner beyond the
    // positions: both leave the mesh without polygons.
    for (u32 block : {5u, 0u})
    {
        Bytes bytes;
        Words(bytes, {2});
        bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0});
        Words(bytes, {0, 1, 3, 3, 0, 1, 9, 0, 0, 0, 0, 0, 0});
        Words(bytes, {1, block, 0});
        bytes.insert(bytes.end(), {0, 0, 0, 0});
        Words(bytes, {3});
        Reals(bytes, {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f});
        Words(bytes, {0, 0, 0, 0, 0, 0, 10, 0, 0});
        const u32 failures = ClassicArchive_GetReadFailureCount();
        CPlugModelMesh* damaged = Own(new CPlugModelMesh());
        ReadChunk(*damaged, 0x09073014, bytes);
        EXPECT_GT(ClassicArchive_GetReadFailureCount(), failures);
        EXPECT_EQ(damaged->GetPolyCount(), 0u);
        EXPECT_TRUE(damaged->IsTopologyConsistent());
    }
}

// The older chunks that split a mesh: its vertices, slots, skin and morph
// targets first (0x0907300E), then its blocks with 24- or 28-byte tangents
// (0x0907300F, 0x09073012); the morph targets that kept only their number of
// positions (0x09073008); lines and sprites without their newer fields.
TEST_F(PlugModelMeshTest, OlderSplitChunksFillTheSameMesh)
{
    for (u32 blocksChunk : {0x0907300Fu, 0x09073012u})
    {
        Bytes vertices;
        vertices.insert(vertices.end(), {1, 0, 0, 0}); // one joint per vertex
        Words(vertices, {3});
        Reals(vertices, {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f});
        Words(vertices, {0, 1, 3, 0xFFFFFFFFu}); // one slot, its identifier unassigned (no nod here)
        Words(vertices, {3, 0, 0, 1, 0});        // joints, no weights
        Words(vertices, {1, 0xFFFFFFFFu, 0});    // one joint name, the dropped placements
        Words(vertices, {1, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, 2, 1});
        Reals(vertices, {5.f, 5.f, 5.f});
        CPlugModelMesh* mesh = Own(new CPlugModelMesh());
        EXPECT_EQ(ReadChunk(*mesh, 0x0907300E, vertices), 0u);
        EXPECT_EQ(mesh->GetMaterialCount(), 1u);
        EXPECT_EQ(mesh->VertexJoints[2], 1u);
        ASSERT_EQ(mesh->Morphs.Count, 1u);
        EXPECT_EQ(mesh->Morphs[0].Vertices[0], 2u);

        const u32 tangentBytes = blocksChunk == 0x0907300F ? 24 : 28;
        Bytes blocks;
        Words(blocks, {0, 0, 1});       // header: tangents only
        Words(blocks, {1, 3, 3, 0, 1, 2}); // one block of 3 corners
        Words(blocks, {3});
        for (u32 k = 0; k < 3; k++)
        {
            Reals(blocks, {f32(k), 0.f, 0.f, 0.f, 1.f, 0.f});
            if (tangentBytes == 28)
                Word(blocks, 0);
        }
        Words(blocks, {1, 0, 0});
        EXPECT_EQ(ReadChunk(*mesh, blocksChunk, blocks), 0u) << std::hex << blocksChunk;
        EXPECT_TRUE(mesh->IsTopologyConsistent());
        ASSERT_EQ(mesh->Tangents.Count, 3u);
        EXPECT_EQ(V(mesh->Tangents[2].U), "(2,0,0)");
        EXPECT_EQ(mesh->Tangents[2].UvOrientation, tangentBytes == 24 ? 1u : 0u);
        EXPECT_EQ(mesh->GetPolygonCorners(0, PlugMeshChannel_Tangent)[1], 1u);
    }

    Bytes counted;
    Words(counted, {0, 0, 0, 0});
    counted.insert(counted.end(), {0, 0, 0, 0});
    Words(counted, {2});
    Reals(counted, {1.f, 2.f, 3.f, 4.f, 5.f, 6.f});
    Words(counted, {1, 3, 0xFFFFFFFFu, 1, 1, 1}); // one target over vertex 1, one position not kept
    Words(counted, {0, 0});                       // no block, no polygon
    CPlugModelMesh* morphs = Own(new CPlugModelMesh());
    EXPECT_EQ(ReadChunk(*morphs, 0x09073008, counted), 0u);
    ASSERT_EQ(morphs->Morphs.Count, 1u);
    EXPECT_EQ(V(morphs->Morphs[0].Positions[0]), "(4,5,6)");

    Bytes lines;
    Words(lines, {1, 0, 1, 1});
    lines.insert(lines.end(), 32, 7);
    CPlugModelMesh* withLines = Own(new CPlugModelMesh());
    EXPECT_EQ(ReadChunk(*withLines, 0x0907300D, lines), 0u);
    EXPECT_EQ(withLines->Lines[0].Vertex1, 1u);
    EXPECT_EQ(withLines->LineRecords[0].Bytes[31], 7u);

    Bytes sprites;
    Words(sprites, {PlugMeshSprite_IsDiameter});
    Reals(sprites, {0.f, 1.f, 0.f, 0.f, 0.f});
    sprites.insert(sprites.end(), {1, 0, 1, 0});
    Words(sprites, {1, 4, 1});
    Real(sprites, 2.f);
    Words(sprites, {0, 0, 0, 0, 0});
    CPlugModelMesh* withSprites = Own(new CPlugModelMesh());
    EXPECT_EQ(ReadChunk(*withSprites, 0x09073009, sprites), 0u);
    EXPECT_EQ(withSprites->GetSpriteCount(), 1u);
    EXPECT_EQ(withSprites->SpriteDiameters[0], 2.f);
    EXPECT_EQ(withSprites->SpriteFormat.Flags, PlugMeshSprite_IsDiameter);
}
