#pragma once
// What the reader tests share: a log that keeps its text, the real exported
// models of the shared folder, and a summary of a model (nodes, meshes,
// materials, vertices, triangles, bounding box of the placed meshes) to compare
// with what a file holds.

#include "ClassicBufferMemory.h"
#include "IClassicLog.h"
#include "ModelTestSupport.h"
#include "ModelTreeLod.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTree.h"

#include <cfloat>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class CTestTextLog : public IClassicLog
{
public:
    void Write(const char* text, u32 len) override { Text.append(text, len); }
    std::string Text;
};

// A memory buffer over a copy of the bytes.
class CTestSource
{
public:
    explicit CTestSource(const std::string& bytes) : Bytes(bytes.begin(), bytes.end())
    {
        Memory.AttachData(Bytes.empty() ? nullptr : Bytes.data(), u32(Bytes.size()));
    }
    CClassicBufferMemory& Get() { return Memory; }

private:
    std::vector<u8> Bytes;
    CClassicBufferMemory Memory;
};

#ifdef TORVU_SHARED_MODELS
// The shared folder's file, or an empty text when it is not there.
inline std::string ReadSharedModel(const char* name)
{
    std::ifstream file(std::string(TORVU_SHARED_MODELS) + "/" + name, std::ios::binary);
    if (!file)
        return {};
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
#endif

struct SModelSummary
{
    u32 Nodes = 0;
    u32 Meshes = 0;
    u32 Materials = 0;
    u32 Vertices = 0;
    u32 Triangles = 0;
    GmVec3 Min = {FLT_MAX, FLT_MAX, FLT_MAX};
    GmVec3 Max = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
};

inline void CountNodes(const CPlugModelTree* node, u32& count)
{
    count++;
    for (u32 i = 0; i < node->Childs.Count; i++)
        CountNodes(node->GetChild(i), count);
}

// Every mesh of the tree at its world placement.
inline SModelSummary SummarizeModel(CPlugModel* model)
{
    SModelSummary s;
    CPlugModelTree* root = model->GetModelTree();
    CountNodes(root, s.Nodes);
    CFastBuffer<CMwNod*> meshes;
    CFastBuffer<GmIso4> locations;
    ModelTree_CollectMeshes(root, ModelTree_CollectFilter{}, meshes, locations);
    s.Meshes = meshes.Count;
    for (u32 i = 0; i < meshes.Count; i++)
    {
        const auto* mesh = static_cast<const CPlugModelMesh*>(meshes[i]);
        s.Materials += mesh->GetMaterialCount();
        s.Vertices += mesh->GetVertexCount();
        s.Triangles += mesh->GetPolygonCountByCornerCount(3);
        for (GmVec3 p : mesh->Positions)
        {
            GmVec3_TransformByIso4(p, locations[i]);
            s.Min = {std::min(s.Min.x, p.x), std::min(s.Min.y, p.y), std::min(s.Min.z, p.z)};
            s.Max = {std::max(s.Max.x, p.x), std::max(s.Max.y, p.y), std::max(s.Max.z, p.z)};
        }
    }
    return s;
}

inline void ExpectNear(const GmVec3& a, const GmVec3& b, f32 tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

inline CPlugModelMesh* FirstMesh(const CPlugModelTree* node, u32 level = 0)
{
    if (!node || node->LodMeshes.Count == 0)
        return nullptr;
    const auto* lod = static_cast<const CPlugModelLodMesh*>(node->LodMeshes[0]);
    return static_cast<CPlugModelMesh*>(lod->Levels[level].Meshes[0]);
}
