// The Mesh command end to end: the program run in a temporary installation on
// the sample, on broken inputs and on the real exported models of the shared
// folder; what it writes is loaded back in this process.
#include "ImporterEnginesSupport.h"
#include "ImporterRunSupport.h"

#include "ClassicBufferMemory.h"
#include "GmSurfMesh.h"
#include "MwEngineMain.h"
#include "PlugEngine.h"
#include "PlugImageReader.h"
#include "PlugLightUserModel.h"
#include "PlugMaterial.h"
#include "PlugMaterialUserInst.h"
#include "PlugSkel.h"
#include "PlugSolid2Model.h"
#include "PlugSurface.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemParametrizationStack.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

const fs::path SharedModels = TORVU_SHARED_MODELS;
const fs::path FbxFixtures = TORVU_FBX_FIXTURES;

class ImporterMeshTest : public ImporterSampleEnginesTest
{
protected:
    void LetGoOfOutputs() override { Loaded.Clear(); }

    fs::path Out(const std::string& name) const { return Install / "User" / "Props" / name; }

    SRun Mesh(const std::vector<std::string>& args)
    {
        return Command("Mesh", args);
    }

    // The object file read back here, or null.
    template <class T>
    T* Load(const fs::path& path)
    {
        const std::string bytes = ReadFile(path);
        CClassicBufferMemory memory;
        memory.Write(bytes.data(), u32(bytes.size()));
        CMwNod* nod = nullptr;
        if (bytes.empty() || !SystemArchiveNod_LoadFromMemory(memory, &nod, true) || !nod)
            return nullptr;
        Loaded.Add(CMwNodRef(nod));
        return MwNod_Cast<T>(nod);
    }

    CFastBuffer<CMwNodRef> Loaded;
};

TEST_F(ImporterMeshTest, TheSampleBecomesASolidModelAndATriggerShape)
{
    const SRun run = Mesh({"Props\\Crate.dae", "/LogMeshStats"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_TRUE(HasLinesInOrder(run.Out, {"Created Props\\Crate_D.dds", "Created Props\\Crate.Mesh.hvk",
                                          "Created Props\\CrateTrigger.Shape.hvk"}))
        << run.Out;
    EXPECT_EQ(run.Out.find("missing texture"), std::string::npos) << run.Out;
    const std::string dds = ReadFile(Out("Crate_D.dds"));
    SPlugImagePixels diffuse;
    std::string reason;
    ASSERT_TRUE(PlugImage_Read(EPlugImageFileKind::Dds, reinterpret_cast<const u8*>(dds.data()), u32(dds.size()),
                               diffuse, &reason))
        << reason;
    EXPECT_EQ(diffuse.MipCount, 7u) << "64 x 64 down to 1 x 1";
    EXPECT_FALSE(fs::exists(Out("Crate.Shape.hvk"))) << "the sample has no socket part";

    const CPlugSolid2Model* solid = Load<CPlugSolid2Model>(Out("Crate.Mesh.hvk"));
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetLodCount(), 1u);
    EXPECT_GE(solid->Visuals.Count, 1u);
    EXPECT_EQ(solid->MaterialUsers.Count + solid->Materials.Count > 0, true);

    const CPlugSurface* trigger = Load<CPlugSurface>(Out("CrateTrigger.Shape.hvk"));
    ASSERT_NE(trigger, nullptr);
    ASSERT_TRUE(trigger->GetGeom() && trigger->GetGeom()->IsMesh());
    const GmSurfMesh* shape = static_cast<GmSurfMesh*>(trigger->GetGeom());
    EXPECT_EQ(shape->Triangles.Count, 2u);
    for (const GmVec3& v : shape->Vertices)
        EXPECT_EQ(v.y, 3.f) << "placed by its node";
}

TEST_F(ImporterMeshTest, TheLibrarySurfaceReachesTheShapeAndSocketsGetTheirOwnFile)
{
    std::string dae = ReadFile(Work() / "Props" / "Crate.dae");
    dae.replace(dae.find("_trigger_Zone"), 13, "_socket_Zone");
    WriteFile(Work() / "Props" / "Crate.dae", dae);
    WriteFile(Work() / "Props" / "Crate.MeshParams.xml",
              "<MeshParams><Material Name=\"Crate\" Link=\"CrateMetal\"/></MeshParams>");
    const SRun run = Mesh({"Props/C*.dae"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_NE(run.Out.find("Created Props\\Crate.Shape.hvk\r\n"), std::string::npos) << run.Out;
    const CPlugSurface* socket = Load<CPlugSurface>(Out("Crate.Shape.hvk"));
    ASSERT_NE(socket, nullptr);
    ASSERT_EQ(socket->Materials.Count, 1u);
    EXPECT_EQ(static_cast<CPlugMaterial*>(socket->Materials[0])->SurfaceId, 22u) << "ResonantMetal";
}

TEST_F(ImporterMeshTest, ASecondRunOnTheSameInputWritesNothing)
{
    ASSERT_EQ(Mesh({"Props\\Crate.dae"}).ExitCode, 0);
    const auto before = fs::last_write_time(Out("Crate.Mesh.hvk"));
    const std::string bytes = ReadFile(Out("Crate.Mesh.hvk"));
    const SRun again = Mesh({"Props\\Crate.dae"});
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_EQ(again.Out.find("Created"), std::string::npos) << again.Out;
    EXPECT_EQ(fs::last_write_time(Out("Crate.Mesh.hvk")), before);
    EXPECT_EQ(ReadFile(Out("Crate.Mesh.hvk")), bytes);
}

// Each broken input is one line naming the file and exit code 1; the outputs
// of an earlier good run stay as they were.
// The file with the first match of what replaced by with.
void ReplaceIn(const fs::path& path, const std::string& what, const std::string& with)
{
    std::string text = ReadFile(path);
    const size_t at = text.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
    WriteFile(path, text);
}

// A misspelt name of the parameter file is a warning line naming it with the
// file and its line; the import is the one it was.
TEST_F(ImporterMeshTest, AnUnknownNameOfTheParameterFileIsAWarning)
{
    ASSERT_EQ(Mesh({"Props\\Crate.dae"}).ExitCode, 0);
    const std::string mesh = ReadFile(Out("Crate.Mesh.hvk"));
    ReplaceIn(Work() / "Props" / "Crate.MeshParams.xml", "BaseTexture=\"Crate\"/>",
              "BaseTexture=\"Crate\" Shine=\"1\"/>\n  <Materials/>");
    const SRun run = Mesh({"Props\\Crate.dae"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_TRUE(HasLinesInOrder(run.Out,
                                {"warning: Props\\Crate.MeshParams.xml line 5: unknown attribute \"Shine\" of Material "
                                 "(ignored)",
                                 "warning: Props\\Crate.MeshParams.xml line 6: unknown element \"Materials\" in MeshParams "
                                 "(ignored)",
                                 "Props\\Crate.dae: up to date"}))
        << run.Out;
    EXPECT_EQ(ReadFile(Out("Crate.Mesh.hvk")), mesh);
}

TEST_F(ImporterMeshTest, BrokenInputsFailWithOneClearLine)
{
    ASSERT_EQ(Mesh({"Props\\Crate.dae"}).ExitCode, 0);
    const std::string goodMesh = ReadFile(Out("Crate.Mesh.hvk"));
    const std::string goodTrigger = ReadFile(Out("CrateTrigger.Shape.hvk"));
    const fs::path params = Work() / "Props" / "Crate.MeshParams.xml";
    const fs::path source = Work() / "Props" / "Crate.dae";
    const struct
    {
        const char* Name;
        std::function<void()> Break;
        std::vector<std::string> Args;
        std::string Line;
    } Cases[] = {
        {"missing source", [] {}, {"Props\\Nope.dae"}, "no source matches \"Props\\Nope.dae\" in the work folder"},
        {"no source", [] {}, {}, "Mesh: no source given"},
        {"outside the work folder", [] {}, {"..\\..\\Torvu.ini"}, "is not below the work folder"},
        {"unknown collection", [] {}, {"/Collection=vumbra", "Props\\Crate.dae"},
         "unknown collection \"vumbra\"; the collections are Vumbra, Ostrel, Drovan, "},
        {"missing parameter file", [&] { fs::remove(params); }, {"Props\\Crate.dae"},
         "missing parameter file Props\\Crate.MeshParams.xml"},
        {"malformed parameter file", [&] { WriteFile(params, "<MeshParams><Material Name=\"Crate\""); },
         {"Props\\Crate.dae"}, "Props\\Crate.MeshParams.xml: not well-formed XML"},
        {"bad attribute", [&] { WriteFile(params, "<MeshParams><Light Name=\"L\" Type=\"Laser\"/></MeshParams>"); },
         {"Props\\Crate.dae"}, "Props\\Crate.MeshParams.xml: Light (line 1): bad value of Type"},
        {"number that is no number",
         [&] { WriteFile(params, "<MeshParams><Light Name=\"L\" Intensity=\"fast\"/></MeshParams>"); },
         {"Props\\Crate.dae"}, "Props\\Crate.MeshParams.xml: Light (line 1): Intensity \"fast\" is not a number\r\n"},
        {"unknown material", [&] { WriteFile(params, "<MeshParams><Material Name=\"Crate\" Link=\"Nope\"/></MeshParams>"); },
         {"Props\\Crate.dae"}, "unknown material \"Nope\" in Props\\Crate.MeshParams.xml"},
        {"broken source", [&] { WriteFile(source, "<COLLADA><unclosed></COLLADA>"); }, {"Props\\Crate.dae"},
         "cannot read Props\\Crate.dae: XML Error at [1, 0]: Mismatched element"},
        {"position that is not finite", [&] { ReplaceIn(source, "1 0 -1", "1 nan -1"); }, {"Props\\Crate.dae"},
         "source \"CratePos\": float_array holds a number that is not finite"},
        {"unit that makes positions infinite", [&] { ReplaceIn(source, "meter=\"1\"", "meter=\"3e38\""); },
         {"Props\\Crate.dae"}, "source \"CratePos\": a position times the unit scale is not a finite number"},
        {"only primitives not read",
         [&] {
             for (int i = 0; i < 6; i++)
                 ReplaceIn(source, "triangles", "tristrips");
         },
         {"Props\\Crate.dae"},
         "geometry \"ZoneGeo\": 1 <tristrips> not read (only triangles, polylist and polygons are); "
         "visual scene \"Scene\" places nothing to import (nodes: 2, <instance_geometry> naming no geometry read: 2, "
         "<instance_controller>: 0, geometries read: 0)\r\n"},
        {"unit of 0", [&] { ReplaceIn(source, "meter=\"1\"", "meter=\"0\""); }, {"Props\\Crate.dae"},
         "<unit> \"meter\" is \"0\": not a length above 0\r\n"},
        {"negative unit", [&] { ReplaceIn(source, "meter=\"1\"", "meter=\"-1\""); }, {"Props\\Crate.dae"},
         "<unit> \"meter\" is \"-1\": not a length above 0\r\n"},
        {"unreadable FBX", [&] { WriteFile(Work() / "Props" / "Crate.fbx", "Kaydara FBX Binary  \0garbage"); },
         {"Props\\Crate.fbx"}, "Crate.fbx .Error reported:"},
        {"unreadable FBX, named", [&] { WriteFile(Work() / "Props" / "Crate.fbx", "not a model"); },
         {"Props\\Crate.fbx"}, "cannot read Props\\Crate.fbx: Unable to import file "},
        // A damaged file on which the FBX library itself double-frees.
        {"FBX that crashes the reader",
         [&] { fs::copy_file(FbxFixtures / "reader-double-free.fbx", Work() / "Props" / "Crate.fbx"); },
         {"Props\\Crate.fbx"}, "cannot read Props\\Crate.fbx: the FBX reader failed\r\n"},
        {"broken library", [&] { WriteFile(Work() / "TorvuImporterMaterialLib.txt", "DMaterial A\nDSurfaceId Mud\n"); },
         {"Props\\Crate.dae"}, "TorvuImporterMaterialLib.txt: line 2: unknown surface \"Mud\""},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        CopySample();
        c.Break();
        const SRun run = Mesh(c.Args);
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_NE(run.Out.find(c.Line), std::string::npos) << run.Out;
        EXPECT_EQ(run.Out.find("Created"), std::string::npos) << run.Out;
        EXPECT_EQ(run.Out.find("Exception"), std::string::npos) << run.Out;
        EXPECT_NE(ReadFile(Install / "User" / "TorvuImporterLog.txt").find(c.Line), std::string::npos);
        EXPECT_EQ(ReadFile(Out("Crate.Mesh.hvk")), goodMesh);
        EXPECT_EQ(ReadFile(Out("CrateTrigger.Shape.hvk")), goodTrigger);
    }
}

// Files on which the FBX library itself fails, as it does when it reads in
// this process (a double free, a stack overflow on scopes nested 100000 deep):
// the program reads FBX in a child, so a run gets exactly one line and exit 1.
TEST_F(ImporterMeshTest, AnFbxThatCrashesTheLibraryIsOneLineAndAFailure)
{
    std::string nested = "; FBX 7.4.0 project file\nObjects:  {\n";
    for (int i = 0; i < 100000; i++)
        nested += "A: {\n";
    for (int i = 0; i < 100000; i++)
        nested += "}\n";
    nested += "}\n";
    const std::pair<const char*, std::string> cases[] = {
        {"a double free", ReadFile(FbxFixtures / "reader-double-free.fbx")},
        {"a stack overflow", nested},
    };
    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE(what);
        ASSERT_FALSE(bytes.empty());
        WriteFile(Work() / "Props" / "Crate.fbx", bytes);
        const SRun run = Mesh({"Props\\Crate.fbx"});
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_EQ(run.Out, "TorvuImporter 3.3.0\r\ncannot read Props\\Crate.fbx: the FBX reader failed\r\n");
        EXPECT_FALSE(fs::exists(Out("Crate.Mesh.hvk")));
    }
}

TEST_F(ImporterMeshTest, AnOutputFolderThatCannotBeMadeFailsTheSource)
{
    WriteFile(Install / "User" / "Props", "a file where the output folder should be");
    const SRun run = Mesh({"Props\\Crate.dae"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Out.find("cannot create the output folder Props\r\n"), std::string::npos) << run.Out;
    EXPECT_EQ(ReadFile(Install / "User" / "Props"), "a file where the output folder should be");
}

// The libraries that only some commands or sources need open when needed, not
// at start-up: a Collada import maps none of them, an FBX import opens Assimp
// and what it needs (the loader's own account of what it loads).
TEST_F(ImporterMeshTest, OnlyTheSourcesThatNeedThemOpenTheLibrariesOfFewCommands)
{
    fs::copy_file(FbxFixtures / "plate_lights_zup_cm.fbx", Work() / "Props" / "Plate.fbx");
    WriteFile(Work() / "Props" / "Plate.MeshParams.xml",
              "<MeshParams><Material Name=\"Steel\" Link=\"CrateMetal\"/><Material Name=\"Glass\" "
              "Link=\"CrateWood\"/></MeshParams>");
    const std::vector<std::string> onDemand = {"libassimp", "libcrypto", "libfreetype", "libharfbuzz",
                                               "libminizip", "libsquish", "libturbojpeg"};
    struct SCase
    {
        const char* Source;
        std::vector<std::string> Opened;
    };
    // (Assimp brings minizip with it.)
    const SCase cases[] = {{"Props\\Crate.dae", {}}, {"Props\\Plate.fbx", {"libassimp", "libminizip"}}};
    for (const SCase& c : cases)
    {
        setenv("LD_DEBUG", "files", 1);
        const SRun run = Mesh({c.Source});
        unsetenv("LD_DEBUG");
        EXPECT_EQ(run.ExitCode, 0) << c.Source << run.Out;
        ASSERT_NE(run.Err.find("file=libtinyxml2"), std::string::npos) << "the loader tells what it loads";
        for (const std::string& library : onDemand)
        {
            const bool opened = std::find(c.Opened.begin(), c.Opened.end(), library) != c.Opened.end();
            EXPECT_EQ(run.Err.find("file=" + library) != std::string::npos, opened) << c.Source << ": " << library;
        }
    }
}

// An FBX source with two materials and two lights: the parameter file's light
// of a node's name changes that light, one that names no light is reported,
// and each light becomes a socket of the solid model.
TEST_F(ImporterMeshTest, AnFbxSourceWithLightsBecomesASolidModel)
{
    fs::copy_file(FbxFixtures / "plate_lights_zup_cm.fbx", Work() / "Props" / "Plate.fbx");
    WriteFile(Work() / "Props" / "Plate.MeshParams.xml",
              "<MeshParams><Material Name=\"Steel\" Link=\"CrateMetal\"/><Material Name=\"Glass\" Link=\"CrateWood\"/>"
              "<Light Name=\"Lamp\" Intensity=\"3\" Distance=\"5\"/><Light Name=\"Ghost\"/></MeshParams>");
    const SRun run = Mesh({"Props\\Plate.fbx"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("Created Props\\Plate.Mesh.hvk\r\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("the Light \"Ghost\" of Props\\Plate.MeshParams.xml names no light of Props\\Plate.fbx"),
              std::string::npos)
        << run.Out;
    EXPECT_EQ(run.Out.find("no Material for the slot"), std::string::npos) << run.Out;

    const CPlugSolid2Model* solid = Load<CPlugSolid2Model>(Out("Plate.Mesh.hvk"));
    ASSERT_NE(solid, nullptr);
    EXPECT_GE(solid->Visuals.Count, 1u);
    ASSERT_EQ(solid->LightUserModels.Count, 2u);
    const CPlugSkel* skel = MwNod_Cast<CPlugSkel>(solid->Skel);
    ASSERT_NE(skel, nullptr);
    ASSERT_EQ(solid->LightJoints.Count, 2u);
    for (const auto& pair : solid->LightJoints)
    {
        const auto* light = MwNod_Cast<CPlugLightUserModel>(solid->LightUserModels[pair.Light]);
        ASSERT_NE(light, nullptr);
        const std::string name = skel->JointNames[pair.Joint].GetName();
        SCOPED_TRACE(name);
        if (name == "Lamp")
        {
            EXPECT_EQ(light->Intensity, 3.f) << "the parameter file's light";
            EXPECT_EQ(light->Distance, 5.f);
        }
        else
        {
            EXPECT_EQ(name, "Spot");
            EXPECT_EQ(light->Type, EPlugLightUserModelType_Spot);
            EXPECT_EQ(light->SpotInnerAngle, 48.f);
        }
    }
}

// The real exported Collada and FBX models: one Material takes every slot, and its
// library material asks for nothing a model may lack.
TEST_F(ImporterMeshTest, RealExportedColladaModelsImport)
{
    if (!fs::exists(SharedModels))
        GTEST_SKIP() << SharedModels << " is absent";
    const fs::path library = Work() / "TorvuImporterMaterialLib.txt";
    WriteFile(library, ReadFile(library) + "\nDMaterial Plain\nDSurfaceId Concrete\n");
    for (const char* name : {"cube_triangulate.dae", "ConcavePolygon.dae", "cube_with_2UVs.DAE", "duck.dae", "box.fbx",
                             "phong_cube.fbx"})
    {
        SCOPED_TRACE(name);
        fs::copy_file(SharedModels / name, Work() / "Props" / name);
        const std::string stem = fs::path(name).stem().string();
        WriteFile(Work() / "Props" / (stem + ".MeshParams.xml"),
                  "<MeshParams><Material Name=\"Any\" Link=\"Plain\"/></MeshParams>");
        const SRun run = Mesh({std::string("Props\\") + name});
        EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
        EXPECT_NE(run.Out.find("Created Props\\" + stem + ".Mesh.hvk\r\n"), std::string::npos) << run.Out;
        const CPlugSolid2Model* solid = Load<CPlugSolid2Model>(Out(stem + ".Mesh.hvk"));
        ASSERT_NE(solid, nullptr);
        EXPECT_GE(solid->Visuals.Count, 1u);
    }
}

// A plank of six triangles in two primitives, "Wood" (three) and "Metal" (two
// and a sliver, three corners on one line, that the consolidation removes).
std::string PlankDae()
{
    return "<?xml version=\"1.0\"?><COLLADA><asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis></asset>"
           "<library_geometries><geometry id=\"PlankGeo\"><mesh>"
           "<source id=\"P\"><float_array id=\"PA\" count=\"24\">0 0 0  1 0 0  2 0 0  0 0 1  1 0 1  2 0 1  0 0 2  1 0 2"
           "</float_array><technique_common><accessor source=\"#PA\" count=\"8\" stride=\"3\"/></technique_common></source>"
           "<vertices id=\"V\"><input semantic=\"POSITION\" source=\"#P\"/></vertices>"
           "<triangles material=\"Wood\" count=\"3\"><input semantic=\"VERTEX\" source=\"#V\" offset=\"0\"/>"
           "<p>0 3 1  1 3 4  1 4 2</p></triangles>"
           "<triangles material=\"Metal\" count=\"3\"><input semantic=\"VERTEX\" source=\"#V\" offset=\"0\"/>"
           "<p>2 4 5  3 6 4  0 1 2</p></triangles>"
           "</mesh></geometry></library_geometries><library_visual_scenes><visual_scene id=\"S\">"
           "<node name=\"Plank\"><instance_geometry url=\"#PlankGeo\"/></node></visual_scene></library_visual_scenes>"
           "<scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>";
}

// The names of the material users of a solid model, in its order.
std::vector<std::string> MaterialUserNames(const CPlugSolid2Model& solid)
{
    std::vector<std::string> names;
    for (const CMwNod* user : solid.MaterialUsers)
        names.push_back(static_cast<const CPlugMaterialUserInst*>(user)->Name.GetName());
    return names;
}

// The slots of a Collada source are named after their primitives' materials:
// a Material of a slot's name takes it, a lone Material takes every slot, a
// "NoMat" those that no other name takes; a slot that nothing takes (nor the
// library by its name) is one line that says what was declared.
TEST_F(ImporterMeshTest, ColladaSlotsTakeTheMaterialsOfTheirNames)
{
    const fs::path library = Work() / "TorvuImporterMaterialLib.txt";
    const std::string plainLibrary =
        ReadFile(library) + "\nDMaterial Plain\nDSurfaceId Concrete\nDMaterial Rough\nDSurfaceId Concrete\n";
    WriteFile(Work() / "Props" / "Plank.dae", PlankDae());
    const std::string wood = "<Material Name=\"Wood\" Link=\"Plain\"/>";
    const std::string stone = "<Material Name=\"Stone\" Link=\"Rough\"/>";
    const struct
    {
        const char* Name;
        std::string Materials;
        std::string ExtraLibrary;
        std::vector<std::string> Users;  // of a solid model made
        std::vector<std::string> Lines;  // of a refused source, each once
    } Cases[] = {
        {"each slot its own", wood + "<Material Name=\"Metal\" Link=\"Rough\"/>", "", {"Wood", "Metal"}, {}},
        {"one for all", "<Material Name=\"Any\" Link=\"Plain\"/>", "", {"Any"}, {}},
        {"NoMat takes the rest", wood + "<Material Name=\"NoMat\" Link=\"Rough\"/>", "", {"Wood", "NoMat"}, {}},
        {"none takes Metal", wood + stone, "", {},
         {"no Material takes the slot \"Metal\" of Props\\Plank.dae: Props\\Plank.MeshParams.xml declares \"Wood\", "
          "\"Stone\" and the material library has no material \"Metal\"\r\n"}},
        {"none declared", "", "", {},
         {"no Material takes the slot \"Wood\" of Props\\Plank.dae: Props\\Plank.MeshParams.xml declares no Material "
          "and the material library has no material \"Wood\"\r\n",
          "no Material takes the slot \"Metal\" of Props\\Plank.dae: Props\\Plank.MeshParams.xml declares no Material "
          "and the material library has no material \"Metal\"\r\n"}},
        // A slot named after a library material takes it, as before.
        {"the library takes Metal", wood + stone, "DMaterial Metal\nDSurfaceId Concrete\n", {"Wood"}, {}},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        WriteFile(library, plainLibrary + c.ExtraLibrary);
        WriteFile(Work() / "Props" / "Plank.MeshParams.xml", "<MeshParams>" + c.Materials + "</MeshParams>");
        fs::remove(Out("Plank.Mesh.hvk"));
        const SRun run = Mesh({"Props\\Plank.dae"});
        EXPECT_EQ(run.ExitCode, c.Lines.empty() ? 0 : 1) << run.Out << run.Err;
        EXPECT_EQ(run.Out.find("cannot convert"), std::string::npos) << run.Out;
        EXPECT_EQ(run.Out.find("Material not found in library"), std::string::npos) << run.Out;
        for (const std::string& line : c.Lines)
        {
            const size_t at = run.Out.find(line);
            EXPECT_NE(at, std::string::npos) << run.Out;
            EXPECT_EQ(run.Out.find(line, at + 1), std::string::npos) << run.Out;
        }
        if (!c.Lines.empty())
        {
            EXPECT_FALSE(fs::exists(Out("Plank.Mesh.hvk")));
            continue;
        }
        const CPlugSolid2Model* solid = Load<CPlugSolid2Model>(Out("Plank.Mesh.hvk"));
        ASSERT_NE(solid, nullptr);
        EXPECT_EQ(MaterialUserNames(*solid), c.Users);
        EXPECT_EQ(solid->MaterialIds.Count, c.ExtraLibrary.empty() ? 0u : 1u) << "a slot bound by the library";
        u32 vertices = 0, triangles = 0, primitives = 0;
        solid->GetLodStatistics(1, &vertices, &triangles, &primitives);
        EXPECT_EQ(triangles, 5u) << "the sliver is removed";
    }
}

// The real exported Collada files: a Material named after a file's material
// takes it beside another that nothing uses; Materials of other names leave
// the slot to one line that names it.
TEST_F(ImporterMeshTest, RealColladaSlotsAreNamedAfterTheirMaterials)
{
    if (!fs::exists(SharedModels))
        GTEST_SKIP() << SharedModels << " is absent";
    const fs::path library = Work() / "TorvuImporterMaterialLib.txt";
    WriteFile(library, ReadFile(library) + "\nDMaterial Plain\nDSurfaceId Concrete\n");
    const std::pair<const char*, const char*> files[] = {{"cube_triangulate.dae", "BlueSG"},
                                                         {"ConcavePolygon.dae", "test_Smoothing"},
                                                         {"cube_with_2UVs.DAE", "ColorMaterial"},
                                                         {"duck.dae", "blinn3SG"}};
    for (const auto& [name, material] : files)
    {
        SCOPED_TRACE(name);
        fs::copy_file(SharedModels / name, Work() / "Props" / name);
        const std::string stem = fs::path(name).stem().string();
        const fs::path params = Work() / "Props" / (stem + ".MeshParams.xml");
        WriteFile(params, std::string("<MeshParams><Material Name=\"") + material +
                              "\" Link=\"Plain\"/><Material Name=\"Unused\" Link=\"Plain\"/></MeshParams>");
        SRun run = Mesh({std::string("Props\\") + name});
        EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
        const CPlugSolid2Model* solid = Load<CPlugSolid2Model>(Out(stem + ".Mesh.hvk"));
        ASSERT_NE(solid, nullptr);
        EXPECT_EQ(MaterialUserNames(*solid), std::vector<std::string>{material});

        WriteFile(params, "<MeshParams><Material Name=\"Unused\" Link=\"Plain\"/><Material Name=\"Other\" "
                          "Link=\"Plain\"/></MeshParams>");
        run = Mesh({std::string("Props\\") + name});
        EXPECT_EQ(run.ExitCode, 1) << run.Out << run.Err;
        EXPECT_NE(run.Out.find(std::string("no Material takes the slot \"") + material + "\" of Props\\" + name +
                               ": Props\\" + stem + ".MeshParams.xml declares \"Unused\", \"Other\""),
                  std::string::npos)
            << run.Out;
        EXPECT_EQ(run.Out.find("cannot convert"), std::string::npos) << run.Out;
    }
}

// "/NoWeld" and "/NoRemoveDegenPolys" reach the merge of a Collada geometry's
// primitives: the plank's sliver, in its second primitive, is kept.
TEST_F(ImporterMeshTest, TheCommandsConsolidationOptionsReachEveryColladaGeometry)
{
    WriteFile(Work() / "Props" / "Plank.dae", PlankDae());
    const fs::path library = Work() / "TorvuImporterMaterialLib.txt";
    WriteFile(library, ReadFile(library) + "\nDMaterial Plain\nDSurfaceId Concrete\n");
    WriteFile(Work() / "Props" / "Plank.MeshParams.xml", "<MeshParams><Material Name=\"Any\" Link=\"Plain\"/></MeshParams>");
    const struct
    {
        std::vector<std::string> Options;
        u32 Triangles;
    } Cases[] = {{{}, 5}, {{"/NoWeld"}, 5}, {{"/NoRemoveDegenPolys"}, 5}, {{"/NoWeld", "/NoRemoveDegenPolys"}, 6}};
    for (const auto& c : Cases)
    {
        std::vector<std::string> args{"Props\\Plank.dae"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        SCOPED_TRACE(::testing::PrintToString(c.Options));
        const SRun run = Mesh(args);
        ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
        const CPlugSolid2Model* solid = Load<CPlugSolid2Model>(Out("Plank.Mesh.hvk"));
        ASSERT_NE(solid, nullptr);
        u32 vertices = 0, triangles = 0, primitives = 0;
        solid->GetLodStatistics(1, &vertices, &triangles, &primitives);
        EXPECT_EQ(triangles, c.Triangles);
    }
}


// The crate placed at the end of a chain of plain nodes: nested in the text, or
// (the XML parser refuses deep nesting) each node placing the next.
std::string CrateAtTheEndOfAChain(const std::string& dae, u32 depth, bool instanced)
{
    std::string scene, library;
    for (u32 i = depth; i-- > 0;)
    {
        const std::string id = "Link" + std::to_string(i);
        const std::string content = i + 1 == depth ? "<instance_geometry url=\"#CrateGeo\"/>"
                                    : instanced    ? "<instance_node url=\"#Link" + std::to_string(i + 1) + "\"/>"
                                                   : scene;
        const std::string node = "<node id=\"" + id + "\" name=\"" + id + "\">" + content + "</node>";
        if (instanced && i != 0)
            library += node;
        else
            scene = node;
    }
    std::string text = dae;
    const size_t begin = text.find("<node id=\"Crate\"");
    const size_t end = text.find("</node>", begin) + 7;
    text.replace(begin, end - begin, scene);
    text.insert(text.find("<library_visual_scenes>"), "<library_nodes>" + library + "</library_nodes>");
    return text;
}

TEST_F(ImporterMeshTest, DeepPlainHierarchiesImport)
{
    const fs::path source = Work() / "Props" / "Crate.dae";
    const std::string dae = ReadFile(source);
    for (const auto& [depth, instanced] : {std::pair{65u, false}, std::pair{4096u, true}})
    {
        SCOPED_TRACE(depth);
        WriteFile(source, CrateAtTheEndOfAChain(dae, depth, instanced));
        const SRun run = Mesh({"Props\\Crate.dae"});
        EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
        EXPECT_NE(Load<CPlugSolid2Model>(Out("Crate.Mesh.hvk")), nullptr);
    }
}

// A 3DS chunk: {u16 id, u32 length with the header}, then its body.
std::string Chunk3ds(u16 id, const std::string& body)
{
    std::string bytes(6, '\0');
    const u32 length = u32(body.size() + 6);
    std::memcpy(&bytes[0], &id, 2);
    std::memcpy(&bytes[2], &length, 4);
    return bytes + body;
}

template <class T>
std::string Raw3ds(std::initializer_list<T> values)
{
    std::string bytes;
    for (T v : values)
        bytes.append(reinterpret_cast<const char*>(&v), sizeof(v));
    return bytes;
}

// A 2 m box of twelve textured triangles (and an extra face when given) in a
// 3DS file without keyframer.
std::string BoxFile3ds(std::vector<u16> extraFace = {})
{
    std::string points = Raw3ds<u16>({8});
    for (u32 i = 0; i < 8; i++)
        points += Raw3ds<f32>({i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
    std::string uvs = Raw3ds<u16>({8});
    for (u32 i = 0; i < 8; i++)
        uvs += Raw3ds<f32>({i & 1 ? 1.f : 0.f, i & 2 ? 1.f : 0.f});
    std::vector<std::array<u16, 3>> list = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                            {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    if (extraFace.size() == 3)
        list.push_back({extraFace[0], extraFace[1], extraFace[2]});
    std::string faces = Raw3ds<u16>({u16(list.size())});
    for (const auto& f : list)
        faces += Raw3ds<u16>({f[0], f[1], f[2], 0});
    const std::string object = std::string("Box") + '\0' +
                               Chunk3ds(0x4100, Chunk3ds(0x4110, points) + Chunk3ds(0x4140, uvs) + Chunk3ds(0x4120, faces));
    return Chunk3ds(0x4D4D, Chunk3ds(0x3D3D, Chunk3ds(0x4000, object)));
}

// The full size of level 0 that "/LogMeshStats" reports, as its text.
std::string LoggedSize(const std::string& out)
{
    const size_t at = out.find("Lod  0 : cPrim = ");
    const size_t size = out.find("size = (", at);
    if (at == std::string::npos || size == std::string::npos)
        return "no statistics in: " + out;
    return out.substr(size + 8, out.find(')', size) - size - 8);
}

// The plank twice, in a Z-up document: placed as it is, and skinned with a
// bind shape 5 up its Z. Both stand on the engine's ground, the skinned one
// at its bind pose above the other.
TEST_F(ImporterMeshTest, SkinnedMeshesOfAZUpColladaSourceImportUpright)
{
    const fs::path source = Work() / "Props" / "Plank.dae";
    WriteFile(source, PlankDae());
    ReplaceIn(source, "<up_axis>Y_UP</up_axis>", "<up_axis>Z_UP</up_axis>");
    ReplaceIn(source, "<library_visual_scenes>",
              "<library_controllers><controller id=\"Skin\"><skin source=\"#PlankGeo\"><bind_shape_matrix>"
              "1 0 0 0  0 1 0 0  0 0 1 5  0 0 0 1</bind_shape_matrix></skin></controller></library_controllers>"
              "<library_visual_scenes>");
    ReplaceIn(source, "</visual_scene>", "<node name=\"Rigged\"><instance_controller url=\"#Skin\"/></node></visual_scene>");
    const fs::path library = Work() / "TorvuImporterMaterialLib.txt";
    WriteFile(library, ReadFile(library) + "\nDMaterial Plain\nDSurfaceId Concrete\n");
    WriteFile(Work() / "Props" / "Plank.MeshParams.xml", "<MeshParams><Material Name=\"Any\" Link=\"Plain\"/></MeshParams>");
    const SRun run = Mesh({"Props\\Plank.dae", "/LogMeshStats"});
    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("node \"Rigged\": <instance_controller url=\"#Skin\"> places geometry \"PlankGeo\" at its "
                           "bind pose; the skin's weights are not imported\r\n"),
              std::string::npos)
        << run.Out;
    EXPECT_EQ(LoggedSize(run.Out), "2.00 7.00 0.00");
    const CPlugSolid2Model* solid = Load<CPlugSolid2Model>(Out("Plank.Mesh.hvk"));
    ASSERT_NE(solid, nullptr);
    u32 vertices = 0, triangles = 0, primitives = 0;
    solid->GetLodStatistics(1, &vertices, &triangles, &primitives);
    EXPECT_EQ(triangles, 10u);
}

// The statistics of each level of the solid model, in the output and the log.
TEST_F(ImporterMeshTest, LogMeshStatsReportsEachLevelOfTheSolidModel)
{
    const SRun run = Mesh({"Props\\Crate.dae", "/LogMeshStats"});
    ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    const CPlugSolid2Model* solid = Load<CPlugSolid2Model>(Out("Crate.Mesh.hvk"));
    ASSERT_NE(solid, nullptr);
    u32 vertices = 0, triangles = 0, primitives = 0;
    solid->GetLodStatistics(1, &vertices, &triangles, &primitives);
    char line[160];
    std::snprintf(line, sizeof(line), "Lod  0 : cPrim = %2u, cVert=%5u, cTri=%5u, size = (2.00 2.00 2.00) ", primitives,
                  vertices, triangles);
    EXPECT_EQ(triangles, 12u);
    EXPECT_TRUE(HasLinesInOrder(run.Out, {line, "Created Props\\Crate.Mesh.hvk"})) << line << "\n" << run.Out;
    EXPECT_NE(ReadFile(Install / "User" / "TorvuImporterLog.txt").find(line), std::string::npos);
    EXPECT_EQ(Mesh({"Props\\Crate.dae"}).Out.find("Lod  0 :"), std::string::npos) << "only when asked";
}

// An import that yields no triangle fails and writes nothing, not even the
// shapes it could make.
TEST_F(ImporterMeshTest, AnImportWithoutTrianglesFailsAndWritesNothing)
{
    std::string dae = ReadFile(Work() / "Props" / "Crate.dae");
    dae.erase(dae.find("<instance_geometry url=\"#CrateGeo\"/>"), 36);
    WriteFile(Work() / "Props" / "Crate.dae", dae);
    WriteFile(Work() / "Props" / "Empty.3ds",
              Chunk3ds(0x4D4D, Chunk3ds(0xB000, Chunk3ds(0xB002, Chunk3ds(0xB010, std::string("Nothing\0", 8) +
                                                                                  Raw3ds<u16>({0, 0, 0xFFFF}))))));
    fs::copy_file(Work() / "Props" / "Crate.MeshParams.xml", Work() / "Props" / "Empty.MeshParams.xml");
    for (const char* name : {"Crate.dae", "Empty.3ds"})
    {
        SCOPED_TRACE(name);
        const SRun run = Mesh({std::string("Props\\") + name});
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_NE(run.Out.find("no geometry in Props\\" + std::string(name) + "\r\n"), std::string::npos) << run.Out;
        EXPECT_EQ(run.Out.find("Created"), std::string::npos) << run.Out;
    }
    EXPECT_FALSE(fs::exists(Out("Crate.Mesh.hvk")));
    EXPECT_FALSE(fs::exists(Out("CrateTrigger.Shape.hvk")));
    EXPECT_FALSE(fs::exists(Out("Empty.Mesh.hvk")));
}

// A source its reader cannot read is one line that names the file and gives
// the reader's reason; the parameter file is then not the matter.
TEST_F(ImporterMeshTest, AnUnreadableColladaSourceIsOneLineNamingIt)
{
    const std::string dae = ReadFile(Work() / "Props" / "Crate.dae");
    const struct
    {
        const char* Name;
        std::string Bytes;
    } Cases[] = {
        {"empty", ""},
        {"truncated", dae.substr(0, dae.size() / 2)},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        CopySample();
        WriteFile(Work() / "Props" / "Crate.dae", c.Bytes);
        const SRun run = Mesh({"Props\\Crate.dae"});
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        const std::string after = run.Out.substr(run.Out.find("\r\n") + 2);
        EXPECT_EQ(after.rfind("cannot read Props\\Crate.dae: ", 0), 0u) << run.Out;
        EXPECT_EQ(after.find("\r\n"), after.size() - 2) << "the banner, then one line: " << run.Out;
        EXPECT_FALSE(fs::exists(Out("Crate.Mesh.hvk")));
    }
}

// "/ForceScale" scales every kind of source once: a Collada or 3DS model is
// read in its own unit and scaled as a whole, an FBX file's unit is replaced
// by it inside its reader.
TEST_F(ImporterMeshTest, ForceScaleScalesEveryKindOfSourceOnce)
{
    WriteFile(Work() / "Props" / "Box.3ds", BoxFile3ds());
    fs::copy_file(Work() / "Props" / "Crate.MeshParams.xml", Work() / "Props" / "Box.MeshParams.xml");
    fs::copy_file(FbxFixtures / "plate_lights_zup_cm.fbx", Work() / "Props" / "Plate.fbx");
    WriteFile(Work() / "Props" / "Plate.MeshParams.xml",
              "<MeshParams><Material Name=\"Steel\" Link=\"CrateMetal\"/><Material Name=\"Glass\" Link=\"CrateWood\"/>"
              "</MeshParams>");
    const auto size = [&](const char* source, const char* scale) {
        std::vector<std::string> args{source, "/LogMeshStats"};
        if (scale)
            args.push_back(scale);
        const SRun run = Mesh(args);
        EXPECT_EQ(run.ExitCode, 0) << source << run.Out << run.Err;
        return LoggedSize(run.Out);
    };
    EXPECT_EQ(size("Props\\Crate.dae", nullptr), "2.00 2.00 2.00");
    EXPECT_EQ(size("Props\\Crate.dae", "/ForceScale=2"), "4.00 4.00 4.00");
    EXPECT_EQ(size("Props\\Box.3ds", nullptr), "2.00 2.00 2.00");
    EXPECT_EQ(size("Props\\Box.3ds", "/ForceScale=2"), "4.00 4.00 4.00");
    // The plate is written in centimetres: 0.01 m a unit, or the forced scale.
    const std::string plate = size("Props\\Plate.fbx", nullptr);
    const std::string one = size("Props\\Plate.fbx", "/ForceScale=1");
    const std::string two = size("Props\\Plate.fbx", "/ForceScale=2");
    f32 p[3] = {}, a[3] = {}, b[3] = {};
    ASSERT_EQ(std::sscanf(plate.c_str(), "%f %f %f", &p[0], &p[1], &p[2]), 3) << plate;
    ASSERT_EQ(std::sscanf(one.c_str(), "%f %f %f", &a[0], &a[1], &a[2]), 3) << one;
    ASSERT_EQ(std::sscanf(two.c_str(), "%f %f %f", &b[0], &b[1], &b[2]), 3) << two;
    for (u32 i = 0; i < 3; i++)
    {
        EXPECT_NEAR(b[i], 2.f * a[i], 0.011f) << i;
        EXPECT_NEAR(a[i], 100.f * p[i], 0.5f + 0.01f * a[i]) << i;
    }
    EXPECT_GT(a[0], 1.f);

    // The trigger shape follows the model it was cut from.
    ASSERT_EQ(Mesh({"Props\\Crate.dae", "/ForceScale=2"}).ExitCode, 0);
    const CPlugSurface* trigger = Load<CPlugSurface>(Out("CrateTrigger.Shape.hvk"));
    ASSERT_TRUE(trigger && trigger->GetGeom() && trigger->GetGeom()->IsMesh());
    for (const GmVec3& v : static_cast<GmSurfMesh*>(trigger->GetGeom())->Vertices)
        EXPECT_EQ(v.y, 6.f);
}

// Collada files as modelling tools write them: transforms one per axis and
// scales, numbers with a decimal comma, primitives without a material, a node
// holding several geometries. Each imports at its size with all its triangles.
TEST_F(ImporterMeshTest, ColladaNodesAndUnitsAsToolsWriteThemImportAtTheirSize)
{
    const std::string crate = "<instance_geometry url=\"#CrateGeo\"/>";
    const struct
    {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Edits;
        const char* Size;
        u32 Triangles;
    } Cases[] = {
        {"scaled, then turned", {{crate, "<rotate>0 0 1 90</rotate><scale>2 1 1</scale>" + crate}}, "2.00 4.00 2.00", 12},
        {"one rotation an axis",
         {{crate, "<rotate>0 0 1 0</rotate><rotate>0 1 0 0</rotate><rotate>1 0 0 90</rotate><scale>1 3 1</scale>" + crate}},
         "2.00 2.00 6.00", 12},
        {"a scale with a decimal comma", {{crate, "<scale>1,5 1 1</scale>" + crate}}, "3.00 2.00 2.00", 12},
        {"a unit with a decimal comma", {{"meter=\"1\"", "meter=\"0,5\""}}, "1.00 1.00 1.00", 12},
        {"primitives without a material", {{" material=\"Sides\"", ""}, {" material=\"Lid\"", ""}}, "2.00 2.00 2.00", 12},
        {"two geometries in one node", {{crate, crate + "<instance_geometry url=\"#ZoneGeo\"/>"}}, "2.00 2.00 2.00", 14},
    };
    const fs::path source = Work() / "Props" / "Crate.dae";
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        CopySample();
        for (const auto& [what, with] : c.Edits)
            ReplaceIn(source, what, with);
        const SRun run = Mesh({"Props\\Crate.dae", "/LogMeshStats"});
        ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
        EXPECT_EQ(LoggedSize(run.Out), c.Size);
        const CPlugSolid2Model* solid = Load<CPlugSolid2Model>(Out("Crate.Mesh.hvk"));
        ASSERT_NE(solid, nullptr);
        u32 vertices = 0, triangles = 0, primitives = 0;
        solid->GetLodStatistics(1, &vertices, &triangles, &primitives);
        EXPECT_EQ(triangles, c.Triangles);
    }
}

// A small file that places one geometry a thousand times over stops before
// the copies are made, with the file and the limit named.
TEST_F(ImporterMeshTest, AModelPastTheBudgetIsRefusedBeforeItIsBuilt)
{
    std::string dae = ReadFile(Work() / "Props" / "Crate.dae");
    std::string indices;
    for (u32 i = 0; i < 50000; i++)
        indices += "0 1 2 ";
    const size_t lid = dae.find("<p>4 0 5 1 6 2  4 0 6 2 7 3</p>");
    dae.replace(dae.find("<triangles material=\"Zone\" count=\"2\">"), 36, "<triangles material=\"Zone\" count=\"50000\">");
    dae.replace(dae.find("<p>0 2 1  0 3 2</p>"), 19, "<p>" + indices + "</p>");
    ASSERT_NE(lid, std::string::npos);
    std::string nodes;
    for (u32 i = 0; i < 1001; i++)
        nodes += "<node name=\"Copy" + std::to_string(i) + "\"><instance_geometry url=\"#ZoneGeo\"/></node>";
    dae.insert(dae.find("</visual_scene>"), nodes);
    WriteFile(Work() / "Props" / "Crate.dae", dae);
    const SRun run = Mesh({"Props\\Crate.dae"});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    // The reader counts the copies before it places them; the file is named
    // on the same line.
    EXPECT_NE(run.Out.find("model too large: the Collada scene places 50100012 triangles"), std::string::npos)
        << run.Out.substr(0, 2000);
    EXPECT_NE(run.Out.find(", the limit is 50000000\r\n"), std::string::npos);
    EXPECT_NE(run.Out.find("cannot read Props\\Crate.dae: model too large"), std::string::npos);
    EXPECT_FALSE(fs::exists(Out("Crate.Mesh.hvk")));
}

// A triangle standing twice on one corner, kept by a run that neither welds
// nor removes degenerate polygons, imports (it ended the run once).
TEST_F(ImporterMeshTest, ATriangleWithARepeatedCornerImportsWithoutWeld)
{
    WriteFile(Work() / "Props" / "Box.3ds", BoxFile3ds({0, 0, 3}));
    fs::copy_file(Work() / "Props" / "Crate.MeshParams.xml", Work() / "Props" / "Box.MeshParams.xml");
    const SRun run = Mesh({"Props\\Box.3ds", "/NoWeld", "/NoRemoveDegenPolys", "/LogMeshStats"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err.substr(0, 3000);
    EXPECT_NE(run.Out.find("cTri=   13"), std::string::npos) << run.Out;
    EXPECT_NE(Load<CPlugSolid2Model>(Out("Box.Mesh.hvk")), nullptr);
}

// A keyframer chain of count nodes, each below the one before, the last one
// placing the box.
std::string ChainFile3ds(u32 count)
{
    const std::string box = BoxFile3ds();
    std::string nodes;
    for (u32 i = 0; i < count; i++)
        nodes += Chunk3ds(0xB002, Chunk3ds(0xB030, Raw3ds<u16>({u16(i)})) +
                                      Chunk3ds(0xB010, std::string(i + 1 == count ? "Box" : "N") + '\0' +
                                                           Raw3ds<u16>({0, 0, i ? u16(i - 1) : u16(0xFFFF)})));
    return Chunk3ds(0x4D4D, box.substr(6) + Chunk3ds(0xB000, nodes));
}

// Keyframer chains: a chain places its mesh through every level, and one past
// the depth limit is refused in one line before anything is built.
TEST_F(ImporterMeshTest, KeyframerChainsPlaceTheirMeshOrAreRefusedWhenTooDeep)
{
    fs::copy_file(Work() / "Props" / "Crate.MeshParams.xml", Work() / "Props" / "Deep.MeshParams.xml");
    WriteFile(Work() / "Props" / "Deep.3ds", ChainFile3ds(4000));
    SRun run = Mesh({"Props\\Deep.3ds", "/LogMeshStats"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err.substr(0, 3000);
    EXPECT_NE(run.Out.find("cTri=   12, size = (2.00 2.00 2.00)"), std::string::npos) << run.Out;

    WriteFile(Work() / "Props" / "Deep.3ds", ChainFile3ds(16000));
    run = Mesh({"Props\\Deep.3ds"});
    EXPECT_EQ(run.ExitCode, 1) << run.Err.substr(0, 3000);
    EXPECT_TRUE(HasLinesInOrder(run.Out, {"cannot read Props\\Deep.3ds: model tree deeper than 4096 levels"}))
        << run.Out;
}

// The real exported 3DS files come out at the size their editor sections give
// (test1.3ds scales both its meshes and its nodes by 0.1014).
TEST_F(ImporterMeshTest, RealExported3dsModelsImportAtTheirSize)
{
    if (!fs::exists(SharedModels))
        GTEST_SKIP() << SharedModels << " is absent";
    for (const auto& [name, size] : {std::pair{"test1.3ds", "20.19 20.40 10.42"},
                                     {"cubes_with_alpha.3DS", "955.12 516.60 1282.24"}})
    {
        SCOPED_TRACE(name);
        fs::copy_file(SharedModels / name, Work() / "Props" / name);
        const std::string stem = fs::path(name).stem().string();
        fs::copy_file(Work() / "Props" / "Crate.MeshParams.xml", Work() / "Props" / (stem + ".MeshParams.xml"));
        const SRun run = Mesh({std::string("Props\\") + name, "/LogMeshStats"});
        EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
        EXPECT_EQ(LoggedSize(run.Out), size);
        EXPECT_NE(Load<CPlugSolid2Model>(Out(stem + ".Mesh.hvk")), nullptr);
    }
}

} // namespace
