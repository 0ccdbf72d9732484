// The mesh tools that share their walks over positions or polygons among
// threads: the values and corners they give must not depend on the number of
// threads, nor on where the walk is cut into chunks.
#include "PlugModelPositionChunks.h"
#include "PlugModelThreads.h"
#include "PlugModelTools.h"

#include "ClassicMd5.h"
#include "MeshBuilder.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

class PlugModelPositionChunksTest : public ModelEngineTest
{
protected:
    void TearDown() override
    {
        PlugModelTools_SetThreadCount(0);
        ModelEngineTest::TearDown();
    }

    // A grid of w x h cells on a wavy surface whose corners vary as those of
    // real models do: some triangles with copies of their positions, a little
    // apart, for the position weld; a normal per corner, most within the weld
    // angle of their neighbours and some beyond it; texture values per corner
    // with seams, mirrored cells, collapsed cells whose mapping is degenerate
    // and one corner without a value.
    CPlugModelMesh* VariedGrid(u32 w, u32 h)
    {
        std::vector<GmVec3> positions;
        for (u32 y = 0; y <= h; y++)
            for (u32 x = 0; x <= w; x++)
                positions.push_back({f32(x), f32(y), 0.3f * std::sin(0.37f * f32(x)) * std::cos(0.21f * f32(y))});
        Triangles triangles = GridTriangles(w, h);
        for (u32 t = 0; t < triangles.size(); t += 7)
            for (u32& corner : triangles[t])
            {
                const GmVec3 at = positions[corner];
                corner = u32(positions.size());
                positions.push_back({at.x + 3e-6f * f32(t % 3), at.y, at.z});
            }
        CPlugModelMesh* mesh = Own(BuildMesh(positions, triangles, 1, true));
        u32 seed = 12345;
        auto random = [&](u32 range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        std::vector<GmVec3> normals;
        std::vector<GmVec2> uvs;
        for (u32 p = 0; p < mesh->GetPolyCount(); p++)
        {
            const u32 cell = p / 2, x = cell % w, y = cell / w;
            for (u32 k = 0; k < 3; k++)
            {
                const GmVec3& at = positions[mesh->GetPolygonCorners(p, PlugMeshChannel_Position)[k]];
                const f32 tilt = random(7) == 0 ? 0.05f : 1e-5f * f32(random(3));
                normals.push_back({tilt, 0.f, 1.f});
                GmVec2 uv = {at.x / f32(w), at.y / f32(h)};
                if ((x + y) % 11 == 0)
                    uv.x += 0.5f; // a seam around the cell
                if ((x * y) % 13 == 5)
                    uv.x = 1.f - uv.x; // mirrored
                if ((x + 3 * y) % 17 == 0)
                    uv = {0.25f, 0.25f}; // collapsed
                uvs.push_back(uv);
            }
        }
        SetPerCorner(mesh, PlugMeshChannel_Normal, mesh->Normals, normals);
        SetPerCorner(mesh, PlugMeshChannel_UvLayer0, mesh->TexCoords[0], uvs);
        mesh->GetPolygonCorners(5, PlugMeshChannel_UvLayer0)[1] = PlugMesh_NoValue;
        return mesh;
    }

    // The digest of every value store and corner list that the welds and the
    // tangents make.
    static std::string Digest(const CPlugModelMesh* mesh)
    {
        std::string bytes;
        auto add = [&](const auto& buffer) {
            bytes.append(reinterpret_cast<const char*>(buffer.Items), size_t(buffer.Count) * sizeof(*buffer.Items));
        };
        add(mesh->Positions);
        add(mesh->Normals);
        add(mesh->TexCoords[0]);
        add(mesh->Tangents);
        for (const SPlugModelMeshBlock& block : mesh->Blocks)
            for (u32 c : {PlugMeshChannel_Position, PlugMeshChannel_Normal, PlugMeshChannel_UvLayer0,
                          PlugMeshChannel_Tangent})
                add(block.Channels[c]);
        u8 digest[ClassicMd5_DigestSize];
        if (!ClassicMd5_Compute(bytes.data(), u32(bytes.size()), digest))
            return "(no digest)";
        std::string text;
        for (u8 b : digest)
        {
            char hex[3];
            std::snprintf(hex, sizeof(hex), "%02x", b);
            text += hex;
        }
        return text;
    }
};

// The grid has about 3.7 chunks of positions. The pinned digest is that of the
// walk over all positions in one go, before it was shared among threads.
TEST_F(PlugModelPositionChunksTest, WeldsAndTangentsDoNotDependOnTheThreads)
{
    static_assert(SPlugModelPositionChunks<u32>::ChunkPositions * 3 < 121 * 126, "several chunks");
    const std::string pinned = "3dabdefa80e7f15b2c3673cfe6e63acf";
    for (u32 threads : {1u, 3u, 8u})
    {
        SCOPED_TRACE(threads);
        PlugModelTools_SetThreadCount(threads);
        CPlugModelMesh* mesh = VariedGrid(120, 125);
        CPlugModelTools::MeshConsolidate(mesh, &MeshConsolidateParams_GetDefault());
        CPlugModelTools::MeshAutoComputeVertexTangents(mesh);
        ASSERT_EQ(mesh->GetVertexCount(), 121u * 126u); // the copies welded back
        ASSERT_GT(mesh->Tangents.Count, mesh->GetVertexCount());
        EXPECT_EQ(Digest(mesh), pinned);
    }
}

// A strip of triangles over several chunks of polygons, with faults of every
// kind spread along it: those triangles go, the others stay in their order.
TEST_F(PlugModelPositionChunksTest, DegeneratePolygonsGoAlikeOnEveryThreadCount)
{
    constexpr u32 Count = 40000; // between two and three chunks
    std::vector<GmVec3> positions;
    for (u32 i = 0; i < Count + 2; i++)
        positions.push_back({f32(i / 2), f32(i % 2), 0.f});
    const u32 outside = u32(positions.size());
    positions.push_back({0.f, 1e-7f, 0.f}); // beside position 0: a sliver with 0 and 2
    // Every 173rd triangle t takes fault t % 6, or stays whole for 5.
    const std::vector<std::vector<u32>> faults = {
        {0, 0, 1},           // a corner repeated
        {0, 1, 1},           // the last two alike
        {0, 2, outside},     // far too thin
        {0, 2, 4},           // three in a row
        {0, 1, outside + 1}, // a corner beyond the positions
    };
    Triangles triangles;
    std::vector<std::vector<u32>> kept;
    for (u32 t = 0; t < Count; t++)
    {
        std::vector<u32> triangle = {t, t + 1, t + 2};
        if (t % 173 == 0 && t % 6 < faults.size())
            triangle = faults[t % 6];
        else
            kept.push_back(triangle);
        triangles.push_back(triangle);
    }
    ASSERT_GT(Count - kept.size(), 40u);
    for (u32 threads : {1u, 3u, 8u})
    {
        SCOPED_TRACE(threads);
        PlugModelTools_SetThreadCount(threads);
        CPlugModelMesh* mesh = Own(BuildMesh(positions, triangles));
        CPlugModelTools::MeshRemoveDegeneratePolygons(mesh, 0.f);
        ASSERT_EQ(mesh->GetPolyCount(), kept.size());
        u32 wrong = 0;
        for (u32 p = 0; p < mesh->GetPolyCount(); p++)
        {
            const u32* corners = mesh->GetPolygonCorners(p, PlugMeshChannel_Position);
            wrong += std::vector<u32>(corners, corners + 3) != kept[p];
        }
        EXPECT_EQ(wrong, 0u);
    }
}

} // namespace
