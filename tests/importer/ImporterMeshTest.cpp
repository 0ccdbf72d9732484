// The Mesh command end to end: the program run in a temporary installation on
// the sample, on broken inputs and on the real exported models of the shared
// folder; what it writes is loaded back in this process.
#include "ImporterRunSupport.h"

#include "ClassicBufferMemory.h"
#include "GmSurfMesh.h"
#include "MwEngineMain.h"
#include "PlugEngine.h"
#include "PlugLightUserModel.h"
#include "PlugMaterial.h"
#include "PlugSkel.h"
#include "PlugSolid2Model.h"
#include "PlugSurface.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemParametrizationStack.h"

#include <functional>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

const fs::path SampleFolder = TORVU_SAMPLE_DIR;
const fs::path SharedModels = TORVU_SHARED_MODELS;
const fs::path FbxFixtures = TORVU_FBX_FIXTURES;

class ImporterMeshTest : public ImporterInstallTest
{
protected:
    void SetUp() override
    {
        ImporterInstallTest::SetUp();
        ProgramInInstall = InstallProgram();
        WriteIni("UserDir={exe}\\User\r\nCommonDir={exe}\\Common\r\n");
        CopySample();

        SystemParametrization_ClearNonParametrizedClasses();
        Main = new CMwEngineMain();
        Main->AddRef();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_System, new CSystemEngine()));
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, new CPlugEngine()));
    }
    void TearDown() override
    {
        Loaded.Clear();
        if (Main)
        {
            Main->Shutdown();
            Main->Release();
        }
        ImporterInstallTest::TearDown();
    }

    fs::path Work() const { return Install / "User" / "Work"; }
    void CopySample()
    {
        fs::remove_all(Work());
        fs::create_directories(Work());
        fs::copy(SampleFolder / "User" / "Work", Work(), fs::copy_options::recursive);
    }
    fs::path Out(const std::string& name) const { return Install / "User" / "Props" / name; }

    SRun Mesh(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{"Mesh"};
        all.insert(all.end(), args.begin(), args.end());
        return Run(ProgramInInstall, all, Folder);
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

    fs::path ProgramInInstall;
    CMwEngineMain* Main = nullptr;
    CFastBuffer<CMwNodRef> Loaded;
};

TEST_F(ImporterMeshTest, TheSampleBecomesASolidModelAndATriggerShape)
{
    const SRun run = Mesh({"Props\\Crate.dae", "/LogMeshStats"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_TRUE(HasLinesInOrder(run.Out, {"Created Props\\Crate.Mesh.hvk", "Created Props\\CrateTrigger.Shape.hvk"}))
        << run.Out;
    EXPECT_NE(run.Out.find("missing texture Props\\Crate.dds"), std::string::npos) << "noted, not fatal";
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
        {"unknown collection", [] {}, {"/Collection=vumbra", "Props\\Crate.dae"}, "unknown collection \"vumbra\""},
        {"missing parameter file", [&] { fs::remove(params); }, {"Props\\Crate.dae"},
         "missing parameter file Props\\Crate.MeshParams.xml"},
        {"malformed parameter file", [&] { WriteFile(params, "<MeshParams><Material Name=\"Crate\""); },
         {"Props\\Crate.dae"}, "Props\\Crate.MeshParams.xml: not well-formed XML"},
        {"bad attribute", [&] { WriteFile(params, "<MeshParams><Light Name=\"L\" Type=\"Laser\"/></MeshParams>"); },
         {"Props\\Crate.dae"}, "Props\\Crate.MeshParams.xml: Light (line 1): bad value of Type"},
        {"unknown material", [&] { WriteFile(params, "<MeshParams><Material Name=\"Crate\" Link=\"Nope\"/></MeshParams>"); },
         {"Props\\Crate.dae"}, "unknown material \"Nope\" in Props\\Crate.MeshParams.xml"},
        {"broken source", [&] { WriteFile(source, "<COLLADA><unclosed></COLLADA>"); }, {"Props\\Crate.dae"},
         "cannot read the model of Props\\Crate.dae"},
        {"unreadable FBX", [&] { WriteFile(Work() / "Props" / "Crate.fbx", "Kaydara FBX Binary  \0garbage"); },
         {"Props\\Crate.fbx"}, "Crate.fbx .Error reported:"},
        {"unreadable FBX, named", [&] { WriteFile(Work() / "Props" / "Crate.fbx", "not a model"); },
         {"Props\\Crate.fbx"}, "cannot read the model of Props\\Crate.fbx"},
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

TEST_F(ImporterMeshTest, AnOutputFolderThatCannotBeMadeFailsTheSource)
{
    WriteFile(Install / "User" / "Props", "a file where the output folder should be");
    const SRun run = Mesh({"Props\\Crate.dae"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Out.find("cannot create the output folder Props\r\n"), std::string::npos) << run.Out;
    EXPECT_EQ(ReadFile(Install / "User" / "Props"), "a file where the output folder should be");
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

} // namespace
