#pragma once
// What the tests of the model classes and the mesh tools share: the engines
// started once per test (System and Plug, so that nods go through memory
// object files), a copy of a nod through such a file, and a text dump of a
// model mesh that names every field a chunk stores; and a console hook that
// keeps what a tool writes; and a builder of triangle visuals with uvs.

#include "ClassicMem.h"
#include "FastString.h"
#include "HeldNodsTestSupport.h"
#include "MwEngineMain.h"
#include "MwNodRef.h"
#include "PlugEngine.h"
#include "PlugModelMesh.h"
#include "PlugTestEnvironment.h"
#include "PlugVisualIndexedTriangles.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemParametrizationStack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// A console hook that appends each message to the std::string at context.
inline void ModelTest_ConsoleToText(void* context, u32, const char*, const char* text)
{
    static_cast<std::string*>(context)->append(text);
}

// Fills an indexed-triangle visual: positions with one normal, one two-float
// layer of uvs, the indices and, when given, a chart per vertex.
inline void ModelTest_FillUvTriangles(CPlugVisualIndexedTriangles* visual, const std::vector<GmVec3>& positions,
                                      const std::vector<GmVec2>& uvs, const std::vector<u16>& indices, GmVec3 normal,
                                      const std::vector<u16>& charts)
{
    visual->SetVertexCount(u32(positions.size()));
    for (u32 i = 0; i < positions.size(); i++)
        visual->Vertices[i] = {positions[i], normal, {1.f, 1.f, 1.f, 1.f}};
    void* data = ClassicMem_Alloc(uvs.size() * sizeof(GmVec2));
    std::memcpy(data, uvs.data(), uvs.size() * sizeof(GmVec2));
    EXPECT_EQ(visual->AddTexCoordLayerData(data), 0);
    visual->GetIndexBuffer()->CopyIndices(indices.data(), u32(indices.size()), 0, 0);
    for (u16 chart : charts)
        visual->UvGroups.Add(chart);
    visual->UpdateBBox();
}

class ModelEngineTest : public ::testing::Test, protected CTestHeldNods
{
protected:
    void SetUp() override
    {
        SystemParametrization_ClearNonParametrizedClasses();
        Main = new CMwEngineMain();
        Main->AddRef();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_System, new CSystemEngine()));
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, new CPlugEngine()));
    }
    void TearDown() override
    {
        Main->Shutdown();
        Main->Release();
    }

    // A copy made by writing the nod into a memory object file and reading it
    // back; null when the copy failed.
    CMwNod* CopyThroughFile(CMwNod* nod)
    {
        CMwNod* copy = nod;
        if (!SystemArchiveNod_CloneThroughMemory(&copy, false) || copy == nod)
            return nullptr;
        return Own(copy);
    }

    CMwEngineMain* Main = nullptr;
};

inline std::string MeshIdText(const CMwId& id)
{
    if (id.IsUnassigned())
        return "-";
    CFastString text = id.GetText();
    return std::string(text.GetText(), text.GetLength());
}

template <class T, class F>
void DumpList(std::string& out, const char* name, const CFastBuffer<T>& list, F&& item)
{
    out += name;
    out += "[" + std::to_string(list.Count) + "]";
    for (const T& value : list)
        out += " " + item(value);
    out += "\n";
}

inline std::string F(f32 v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(v));
    return text;
}
inline std::string V(const GmVec3& v) { return "(" + F(v.x) + "," + F(v.y) + "," + F(v.z) + ")"; }
inline std::string V(const GmVec2& v) { return "(" + F(v.x) + "," + F(v.y) + ")"; }
inline std::string V(const GmVec4& v) { return "(" + F(v.x) + "," + F(v.y) + "," + F(v.z) + "," + F(v.w) + ")"; }
inline std::string N(u32 v) { return v == PlugMesh_NoValue ? "x" : std::to_string(v); }

// Every stored field (the in-memory-only channels 1, 3 and 9 and the name
// included, so that a test sees them go).
inline std::string DumpMesh(const CPlugModelMesh& m)
{
    std::string out;
    out += "name " + MeshIdText(m.Id) + " flags " + std::to_string(m.PolyFormat.Flags) + " uv " +
           std::to_string(m.PolyFormat.UvLayerCount);
    for (u32 i = 0; i < m.PolyFormat.UvLayerCount; i++)
        out += " " + MeshIdText(m.PolyFormat.UvLayerNames[i]);
    out += " influences " + std::to_string(m.VertexInfluenceCount) + " word " + std::to_string(m.FlagsWord) + "\n";
    DumpList(out, "positions", m.Positions, [](const GmVec3& v) { return V(v); });
    DumpList(out, "joints", m.VertexJoints, N);
    DumpList(out, "weights", m.VertexWeights, F);
    DumpList(out, "jointnames", m.JointNames, MeshIdText);
    DumpList(out, "position1", m.Position1Values, [](const GmVec3& v) { return V(v); });
    DumpList(out, "normals", m.Normals, [](const GmVec3& v) { return V(v); });
    DumpList(out, "normal1", m.Normal1Values, [](const GmVec3& v) { return V(v); });
    DumpList(out, "colors", m.Colors, [](const GmVec4& v) { return V(v); });
    for (const CFastBuffer<GmVec2>& layer : m.TexCoords)
        DumpList(out, "uv", layer, [](const GmVec2& v) { return V(v); });
    DumpList(out, "uvgroups", m.UvGroupValues, [](u16 v) { return std::to_string(v); });
    DumpList(out, "tangents", m.Tangents, [](const SPlugModelMeshTangent& t) {
        return V(t.U) + V(t.V) + std::to_string(t.UvOrientation);
    });
    DumpList(out, "polygons", m.Polygons,
             [](const SPlugModelMeshPolygon& p) { return std::to_string(p.Block) + ":" + std::to_string(p.Index); });
    DumpList(out, "polymaterials", m.PolyMaterialIndices, N);
    DumpList(out, "polysmoothing", m.PolySmoothingGroups, N);
    for (const SPlugModelMeshBlock& block : m.Blocks)
    {
        out += "block " + std::to_string(block.CornerCount) + "\n";
        for (u32 c = 0; c < PlugMeshChannel_Count; c++)
            DumpList(out, ("  channel" + std::to_string(c)).c_str(), block.Channels[c], N);
    }
    for (const SPlugModelMeshMorph& morph : m.Morphs)
    {
        out += "morph " + MeshIdText(morph.Id) + " " + MeshIdText(morph.MeshId) + "\n";
        DumpList(out, "  vertices", morph.Vertices, N);
        DumpList(out, "  targets", morph.Positions, [](const GmVec3& v) { return V(v); });
    }
    DumpList(out, "frames", m.FramePositions, [](const GmVec3& v) { return V(v); });
    DumpList(out, "slots", m.MaterialSlots, [](const SPlugModelMeshMaterialSlot& s) {
        return MeshIdText(s.Id) + (s.Material.Get() ? "+m" : "") + (s.MaterialUser.Get() ? "+u" : "");
    });
    out += "sprite " + std::to_string(m.SpriteFormat.Flags) + "\n";
    DumpList(out, "spritevertices", m.SpriteVertices, N);
    DumpList(out, "spritediameters", m.SpriteDiameters, F);
    DumpList(out, "spritecolors", m.SpriteColors, [](const GmVec4& v) { return V(v); });
    DumpList(out, "spritematerials", m.SpriteMaterialIndices, N);
    DumpList(out, "spritesubids", m.SpriteTextureSubIds, MeshIdText);
    DumpList(out, "lines", m.Lines,
             [](const SPlugModelMeshLine& l) { return std::to_string(l.Vertex0) + "-" + std::to_string(l.Vertex1); });
    DumpList(out, "linerecords", m.LineRecords,
             [](const SPlugModelMeshLineRecord& r) { return std::to_string(r.Bytes[0]); });
    DumpList(out, "spheres", m.Spheres, [](const SPlugModelMeshSphere& s) {
        return F(s.Radius) + V(s.Centre) + N(s.MaterialIndex);
    });
    DumpList(out, "boxes", m.Boxes, [](const SPlugModelMeshBox& b) {
        return V(b.Extents) + V(b.Location.trans) + N(b.MaterialIndex);
    });
    DumpList(out, "attributes", m.VertexAttributes, [](const SPlugModelMeshVertexAttribute& a) {
        std::string bytes;
        for (u8 b : a.Bytes)
            bytes += std::to_string(b) + ",";
        return MeshIdText(a.Id) + "/" + std::to_string(a.Kind) + "/" + std::to_string(a.BytesPerVertex) + ":" + bytes;
    });
    DumpList(out, "exts", m.Exts, [](CMwNod* n) { return std::string(n ? "nod" : "null"); });
    return out;
}

inline CMwId MeshId(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

inline GmIso4 IdentityIso()
{
    GmIso4 iso;
    iso.SetIdentity();
    return iso;
}
