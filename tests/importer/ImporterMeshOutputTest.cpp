// The bytes the Mesh command writes, pinned: the sample, an FBX source with
// lights and two generated Collada sources (a grid placed twice with two
// materials and a seam, and a triangle soup that the position weld joins and
// the 16-bit split cuts in two). The digests in fixtures/MeshOutputs.md5 were
// taken from the program as it stood before its speed work; any change to what
// the command writes shows here.
//
// A solid model stores the time it was made, unless an older file holds one:
// each run finds a placeholder model of a fixed time where its output goes.
#include "ImporterEnginesSupport.h"
#include "ImporterRunSupport.h"

#include "ClassicBufferMemory.h"
#include "ClassicMd5.h"
#include "MwEngineMain.h"
#include "PlugEngine.h"
#include "PlugSolid2Model.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemParametrizationStack.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

const fs::path FbxFixtures = TORVU_FBX_FIXTURES;
const fs::path Digests = TORVU_OUTPUT_DIGESTS;

// 2021-01-01 00:00 UTC as a FILETIME.
constexpr u64 PlaceholderTime = 132539328000000000ull;

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// A Collada file of one geometry per entry, each placed by the nodes given.
struct SColladaWriter
{
    std::string Geometries, Nodes;

    void Source(const std::string& id, const std::vector<double>& values, u32 stride)
    {
        Geometries += "<source id=\"" + id + "\"><float_array id=\"" + id + "A\" count=\"" +
                      std::to_string(values.size()) + "\">";
        for (double v : values)
            Geometries += Number(v) + " ";
        Geometries += "</float_array><technique_common><accessor source=\"#" + id + "A\" count=\"" +
                      std::to_string(values.size() / stride) + "\" stride=\"" + std::to_string(stride) +
                      "\"/></technique_common></source>\n";
    }
    // Triangles whose corners index the position and texture sources with
    // offsets 0 and 1.
    void Triangles(const std::string& geometry, const std::string& material, const std::vector<u32>& p)
    {
        Geometries += "<triangles count=\"" + std::to_string(p.size() / 6) + "\" material=\"" + material +
                      "\"><input semantic=\"VERTEX\" source=\"#" + geometry +
                      "V\" offset=\"0\"/><input semantic=\"TEXCOORD\" source=\"#" + geometry +
                      "T\" offset=\"1\" set=\"0\"/><p>";
        for (u32 i : p)
            Geometries += std::to_string(i) + " ";
        Geometries += "</p></triangles>\n";
    }
    void BeginGeometry(const std::string& id, const std::vector<double>& positions, const std::vector<double>& uvs)
    {
        Geometries += "<geometry id=\"" + id + "\"><mesh>\n";
        Source(id + "P", positions, 3);
        Source(id + "T", uvs, 2);
        Geometries +=
            "<vertices id=\"" + id + "V\"><input semantic=\"POSITION\" source=\"#" + id + "P\"/></vertices>\n";
    }
    void EndGeometry() { Geometries += "</mesh></geometry>\n"; }
    void Node(const std::string& name, const std::string& placement, const std::string& geometry)
    {
        Nodes +=
            "<node name=\"" + name + "\">" + placement + "<instance_geometry url=\"#" + geometry + "\"/></node>\n";
    }
    std::string Text() const
    {
        return "<?xml version=\"1.0\"?>\n<COLLADA><asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>\n"
               "<library_geometries>\n" +
               Geometries + "</library_geometries><library_visual_scenes><visual_scene id=\"S\">\n" + Nodes +
               "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>\n";
    }
};

// Hills: a 24 x 20 grid of uneven heights with no normals; the right half takes
// its texture values from a second set (a seam down the middle); one cell in
// five is in a second triangle list. It is placed twice, the second time turned
// and moved. Tiles: 110 x 110 cells as a soup of separate triangles, every
// corner with a texture value of its own: the weld joins the positions, the
// corners stay apart, and their 72,600 tuples need two 16-bit parts.
std::string GeneratedSource()
{
    SColladaWriter w;
    const u32 W = 24, H = 20;
    std::vector<double> positions, uvs;
    for (u32 y = 0; y <= H; y++)
        for (u32 x = 0; x <= W; x++)
        {
            positions.insert(positions.end(), {x * 0.25, ((x * 7 + y * 13) % 11) * 0.05, y * 0.25});
            uvs.insert(uvs.end(), {x / double(W), y / double(H)});
        }
    const u32 vertexCount = (W + 1) * (H + 1);
    for (u32 v = 0; v < vertexCount; v++)
        uvs.insert(uvs.end(), {uvs[2 * v] + 0.5, uvs[2 * v + 1]});
    w.BeginGeometry("Hills", positions, uvs);
    std::vector<u32> grass, stone;
    for (u32 y = 0; y < H; y++)
        for (u32 x = 0; x < W; x++)
        {
            const u32 a = y * (W + 1) + x, b = a + 1, c = a + W + 1, d = c + 1;
            const u32 t = x >= W / 2 ? vertexCount : 0;
            std::vector<u32>& list = (x + y) % 5 == 0 ? stone : grass;
            list.insert(list.end(), {a, a + t, c, c + t, b, b + t, b, b + t, c, c + t, d, d + t});
        }
    w.Triangles("Hills", "Grass", grass);
    w.Triangles("Hills", "Stone", stone);
    w.EndGeometry();
    w.Node("HillsA", "", "Hills");
    w.Node("HillsB", "<translate>10 0 -3</translate><rotate>0 1 0 30</rotate>", "Hills");

    const u32 N = 110;
    positions.clear();
    uvs.clear();
    std::vector<u32> corners;
    for (u32 y = 0; y < N; y++)
        for (u32 x = 0; x < N; x++)
            for (const u32 corner : {0u, 2u, 1u, 1u, 2u, 3u})
            {
                const u32 cx = x + corner % 2, cy = y + corner / 2;
                const u32 i = u32(positions.size() / 3);
                positions.insert(positions.end(), {cx * 0.1, std::sin(cx * 0.3) * 0.2, cy * 0.1});
                uvs.insert(uvs.end(), {(i % 512) / 512.0, (i / 512) / 512.0});
                corners.insert(corners.end(), {i, i});
            }
    w.BeginGeometry("Tiles", positions, uvs);
    w.Triangles("Tiles", "Grass", corners);
    w.EndGeometry();
    w.Node("Tiles", "<translate>0 -1 0</translate>", "Tiles");
    return w.Text();
}

std::string Md5Text(const std::string& bytes)
{
    u8 digest[ClassicMd5_DigestSize];
    if (!ClassicMd5_Compute(bytes.data(), u32(bytes.size()), digest))
        return "(no digest)";
    std::string text;
    char hex[3];
    for (u8 b : digest)
    {
        std::snprintf(hex, sizeof(hex), "%02x", b);
        text += hex;
    }
    return text;
}

// "<digest> <size> <name>" a line.
std::map<std::string, std::string> ReadDigests()
{
    std::map<std::string, std::string> digests;
    std::istringstream lines(ReadFile(Digests));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
        {
            const size_t name = line.rfind(' ');
            digests[line.substr(name + 1)] = line.substr(0, name);
        }
    return digests;
}

class ImporterMeshOutputTest : public ImporterSampleEnginesTest
{
protected:
    fs::path Out(const std::string& name) const { return Install / "User" / name; }

    // An empty solid model of the fixed time where the command writes.
    void PlacePlaceholder(const std::string& name)
    {
        CPlugSolid2Model* solid = new CPlugSolid2Model();
        solid->AddRef();
        solid->CreationTime = PlaceholderTime;
        CClassicBufferMemory memory;
        CSystemArchiveNod writer;
        ASSERT_TRUE(writer.SaveToMemory(memory, solid, SystemSaveMode_Importer));
        SystemEngine_Get()->ReleaseMemoryFid(&memory);
        solid->Release();
        WriteFile(Out(name), std::string(reinterpret_cast<const char*>(memory.Data), memory.Size));
    }

    void ExpectPinned(const std::vector<std::string>& outputs)
    {
        const std::map<std::string, std::string> digests = ReadDigests();
        for (const std::string& name : outputs)
        {
            const std::string bytes = ReadFile(Out(name));
            const std::string actual = Md5Text(bytes) + " " + std::to_string(bytes.size());
            const auto expected = digests.find(name);
            if (expected == digests.end())
                ADD_FAILURE() << "no digest for " << name << ": " << actual << " " << name;
            else
                EXPECT_EQ(actual, expected->second) << name;
        }
    }

    SRun Mesh(const std::string& source)
    {
        const SRun run = Run(ProgramInInstall, {"Mesh", source}, Folder);
        EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
        return run;
    }

};

} // namespace

TEST_F(ImporterMeshOutputTest, TheSampleAndAnFbxSourceWriteThePinnedBytes)
{
    PlacePlaceholder("Props/Crate.Mesh.hvk");
    PlacePlaceholder("Props/Plate.Mesh.hvk");
    fs::copy_file(FbxFixtures / "plate_lights_zup_cm.fbx", Work() / "Props" / "Plate.fbx");
    WriteFile(Work() / "Props" / "Plate.MeshParams.xml",
              "<MeshParams><Material Name=\"Steel\" Link=\"CrateMetal\"/><Material Name=\"Glass\" Link=\"CrateWood\"/>"
              "<Light Name=\"Lamp\" Intensity=\"3\" Distance=\"5\"/></MeshParams>");
    Mesh("Props\\Crate.dae");
    Mesh("Props\\Plate.fbx");
    ExpectPinned({"Props/Crate.Mesh.hvk", "Props/CrateTrigger.Shape.hvk", "Props/Plate.Mesh.hvk"});
}

TEST_F(ImporterMeshOutputTest, GeneratedGridsWriteThePinnedBytes)
{
    WriteFile(Work() / "Fields.dae", GeneratedSource());
    WriteFile(Work() / "Fields.MeshParams.xml",
              "<MeshParams><Material Name=\"Fields\" Link=\"CrateWood\"/></MeshParams>");
    PlacePlaceholder("Fields.Mesh.hvk");
    const SRun run = Mesh("Fields.dae");
    EXPECT_NE(run.Out.find("Created Fields.Mesh.hvk"), std::string::npos) << run.Out;
    ExpectPinned({"Fields.Mesh.hvk"});

    // The pin holds what the source was made to show.
    const std::string bytes = ReadFile(Out("Fields.Mesh.hvk"));
    CClassicBufferMemory memory;
    memory.Write(bytes.data(), u32(bytes.size()));
    CMwNod* nod = nullptr;
    ASSERT_TRUE(SystemArchiveNod_LoadFromMemory(memory, &nod, true));
    nod->AddRef();
    const CPlugSolid2Model* solid = MwNod_Cast<CPlugSolid2Model>(nod);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->CreationTime, PlaceholderTime);
    EXPECT_EQ(solid->Visuals.Count, 4u) << "the hills twice, the tiles in two parts";
    nod->Release();
}
