// The Plug engine's registration and lifetime, and the CPlug base.
#include "PlugEngine.h"

#include "ChunkStreamTestSupport.h"
#include "FastString.h"
#include "FidContainerLocks.h"
#include "GmSurfPairTables.h"
#include "GmSurfQueryRoutines.h"
#include "MwEngineMain.h"
#include "Plug.h"
#include "PlugFile.h"
#include "PlugFileClassTable.h"
#include "PlugFileGPU.h"
#include "PlugFileVHlsl.h"
#include "PlugMaterial.h"
#include "SystemPlugSeam.h"
#include "PlugTestEnvironment.h"
#include "SystemEngine.h"
#include "SystemParametrizationStack.h"
#include "gpu/GpuDevice.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// The engines as the program entry registers them.
class PlugEngineTest : public ::testing::Test
{
protected:
    // The set of exempt classes is global, so it is emptied before the engines register theirs;
    // otherwise the count of seven would include leftovers from an earlier test. The system engine
    // is added before the Plug engine.
    void SetUp() override
    {
        SystemParametrization_ClearNonParametrizedClasses();
        Main = new CMwEngineMain();
        Main->AddRef();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_System, new CSystemEngine()));
        Engine = new CPlugEngine();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, Engine));
    }
    // Some tests have already shut Main down themselves, so this Shutdown can be the second one.
    // It comes before Release, while the test's reference still keeps Main alive.
    void TearDown() override
    {
        Main->Shutdown();
        Main->Release();
        PlugFile_ClearFileClasses();
    }

    // Main is held by a counted reference. Engine is a plain pointer to what was handed to Main,
    // and the tests do not use it after Main->Shutdown.
    CMwEngineMain* Main = nullptr;
    CPlugEngine* Engine = nullptr;
};

// The answer depends on the file classes that the engines registered, so this is called from
// fixture tests only.
u32 ClassOf(const char* name)
{
    return PlugFile_ClassIdFromFileName(CFastString(name));
}

} // namespace

TEST_F(PlugEngineTest, RegistrationMakesTheFileClassesExemptAndAddsTheMoodRowsLast)
{
    EXPECT_EQ(Engine->EngineId, MwEngineId_Plug);
    EXPECT_EQ(PlugEngine_Get(), Engine);
    // The seven ids together with the exact count below pin the whole set: one class more or one
    // less fails.
    for (u32 classId : {0x0904E000u, 0x090F4000u, 0x090BE000u, 0x090CD000u, 0x09025000u, 0x09030000u, 0x09035000u})
        EXPECT_TRUE(SystemParametrization_IsNonParametrizedClass(classId)) << std::hex << classId;
    EXPECT_EQ(SystemParametrization_GetNonParametrizedClassCount(), 7u);

    // The class comes from the last two dotted parts of the name, whatever their case, so further
    // dots in front, as in a.b.MoodSetting.xml, do not matter.
    EXPECT_EQ(ClassOf("Sunset.MoodSetting.xml"), PlugClassId_MoodSetting);
    EXPECT_EQ(ClassOf("SUNSET.moodsetting.XML"), PlugClassId_MoodSetting);
    EXPECT_EQ(ClassOf("a.b.MoodSetting.xml"), PlugClassId_MoodSetting);
    EXPECT_EQ(ClassOf("Mix.MoodBlender.xml"), PlugClassId_MoodBlender);
    // A name can resolve to a class id although no nod can be created from that id alone.
    EXPECT_EQ(CMwNod_CreateByClassId(PlugClassId_MoodBlender), nullptr);
    EXPECT_EQ(ClassOf("Shaders\\Tree.VHlsl.Txt"), PlugClassId_FileVHlsl);
    EXPECT_EQ(ClassOf("Shaders\\Tree.PHlsl.cry"), PlugClassId_FilePHlsl);
    EXPECT_EQ(ClassOf("Unknown.abc"), PlugFile_UnknownClassId);
    EXPECT_NE(Engine->ShaderBindings, nullptr);
}

TEST_F(PlugEngineTest, HlslSourcesTakeTheClassOfTheStageTheirNameTells)
{
    // A stage ending counts only when an underscore precedes it and .hlsl follows, in either case.
    // Vertex and pixel sources have classes of their own, while compute, domain and geometry
    // sources share PlugClassId_FileGPU. Without such an ending, or with a dot as in Sky.vs.hlsl,
    // the file is plain text. In the last row the double extension decides.
    const struct
    {
        const char* Name;
        u32 ClassId;
    } cases[] = {{"Shaders\\Sky_VS.hlsl", PlugClassId_FileVHlsl},  {"Shaders\\Sky_ps.HLSL", PlugClassId_FilePHlsl},
                 {"Shaders\\Blur_cs.hlsl", PlugClassId_FileGPU}, {"Hull_ds.hlsl", PlugClassId_FileGPU},
                 {"Fur_gs.hlsl", PlugClassId_FileGPU},           {"Shaders\\Common.hlsl", PlugClassId_FileText},
                 {"Sky.vs.hlsl", PlugClassId_FileText},          {"Tree_vs.VHlsl.Txt", PlugClassId_FileVHlsl}};
    for (const auto& c : cases)
        EXPECT_EQ(ClassOf(c.Name), c.ClassId) << c.Name;
}

TEST_F(PlugEngineTest, TheEngineKeepsOneDefaultMaterialPerSurfaceWhileItLives)
{
    ASSERT_EQ(PlugMaterial_GetSurfaceDefaultCount(), PlugSurfaceId_Count);
    for (u32 id : {0u, 28u, 68u})
    {
        CPlugMaterial* material = PlugMaterial_GetSurfaceDefault(id);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->SurfaceId, id);
        // A count of one means that fetching the default adds no reference; a caller that keeps
        // the material must take its own.
        EXPECT_EQ(material->RefCount, 1u);
    }
    // The null surface has no default material, so callers must expect a null pointer for it.
    EXPECT_EQ(PlugMaterial_GetSurfaceDefault(PlugSurfaceId_Null), nullptr);
    EXPECT_NE(FidContainer_GetDiskHeadLock(1), nullptr);
    // Both the constructor and the destructor of the extra engine run here. Neither may replace or
    // clear the materials and the current-engine pointer that belong to the first.
    delete new CPlugEngine(); // a second engine leaves the first one's statics alone
    EXPECT_EQ(PlugMaterial_GetSurfaceDefaultCount(), PlugSurfaceId_Count);
    EXPECT_EQ(PlugEngine_Get(), Engine);
    // Shutdown may free other nods too, so the count is checked with an upper bound: it must fall
    // by at least one nod for each surface.
    const u32 live = CMwNod_GetLiveCount();
    Main->Shutdown();
    EXPECT_EQ(PlugMaterial_GetSurfaceDefaultCount(), 0u);
    EXPECT_EQ(FidContainer_GetDiskHeadLock(0), nullptr);
    EXPECT_LE(CMwNod_GetLiveCount(), live - PlugSurfaceId_Count) << "the materials went with the engine";
}

TEST(PlugEngineStartTest, TheEngineFillsTheCollisionQueryTablesBeforeAnyShapeIsUsed)
{
    // The contact table is flat: the first shape's type times the number of types picks the row,
    // the second shape's type the column.
    const u32 pair = GmSurfType_Sphere * GmSurfType_Count + GmSurfType_Mesh;
    // Both slots are cleared first, so that entries left by an earlier engine in the same process
    // cannot make the checks pass.
    GmSurf_ContactTable[pair] = nullptr;
    GmSurf_RayPickTable[GmSurfType_Circle] = nullptr;
    // Constructing the engine is enough to fill the tables; it is not added to a main engine here.
    CPlugEngine* engine = new CPlugEngine();
    EXPECT_EQ(GmSurf_ContactTable[pair], GmSurf_ContactSphereMesh);
    EXPECT_EQ(GmSurf_RayPickTable[GmSurfType_Circle], GmSurf_RayPickCircle);
    delete engine;
}

TEST(PlugEngineStartTest, TheSystemEngineHandsTheDisplayShaderModelToTheQualityKey)
{
    // A shader-model-5 device, as the display layer reports it.
    PlugShaderQuality_Reset();
    u16 shaderModel = 5;
    u8 minor = 0;
    // The addresses are kept, not just the values: the later change of shaderModel to 4 reaches
    // the next engine without another call. Both locals must therefore outlive their use, and the
    // pointers are set to null before the test ends.
    SystemEngine_SetDisplayGpuFields(&shaderModel, &minor);
    CSystemEngine* engine = new CSystemEngine();
    EXPECT_EQ(PlugShaderQuality_Hardware.Major, 5u);
    EXPECT_EQ(PlugShaderQuality_Current.Packed(), (SPlugShaderQuality{PlugShaderQuality_VNice, 255, 3}).Packed());
    // The engine only reads the display's field and leaves its value alone.
    EXPECT_EQ(shaderModel, 5u);
    engine->Delete(1);
    // The profile word has the major version in the high byte, so 5 and 0 give 0x0500. It outlasts
    // the engine that set it.
    EXPECT_EQ(GpuDevice_GetProfile().ShaderModel, 0x0500u) << "the GPU programs' profile word";

    // A shader-model-4 device, and a display record that says nothing.
    PlugShaderQuality_Reset();
    shaderModel = 4;
    engine = new CSystemEngine();
    engine->Delete(1);
    EXPECT_EQ(GpuDevice_GetProfile().ShaderModel, 0x0400u);
    PlugShaderQuality_Reset();
    // The profile still holds 0x0400 from the step before, which would hide what happens when the
    // display reports nothing.
    GpuDevice_ResetProfile();
    // With null pointers there are no display figures to read, and the profile then ends at
    // 0x0500.
    SystemEngine_SetDisplayGpuFields(nullptr, nullptr);
    engine = new CSystemEngine();
    engine->Delete(1);
    EXPECT_EQ(GpuDevice_GetProfile().ShaderModel, 0x0500u);
    PlugShaderQuality_Reset();
}

TEST_F(PlugEngineTest, TheEngineStartsTheGpuProgramState)
{
    const SPlugGpuProgramState& state = PlugFileGPU_GetState();
    EXPECT_EQ(state.ShaderDebugIndex, 0u);
    EXPECT_NE(std::string(state.DefaultPrelude.GetText()).find("#define MDbg_Diffuse(__Value) "), std::string::npos);
    EXPECT_EQ(state.BindingSlots[53], 0xFFFFFFFFu);
    // Ids are compared, not texts: the number passed to PlugFileVHlsl_GetShadowId is the one at
    // the end of the name.
    CMwId shadow;
    shadow.SetFromName("HvkShadow6");
    EXPECT_EQ(PlugFileVHlsl_GetShadowId(6), shadow);
    // The shadow ids are cleared with the engine, so code that runs after shutdown gets an
    // unassigned id.
    Main->Shutdown();
    EXPECT_TRUE(PlugFileVHlsl_GetShadowId(6).IsUnassigned()) << "named while the engine lives";
}

TEST_F(PlugEngineTest, TheResourcesStayNullWhenTheirFileIsMissingAndReleasesAreIdempotent)
{
    EXPECT_EQ(PlugResource_Current, nullptr);
    // Loading without the resource file must fail quietly and leave both the engine's pointer and
    // the global one null.
    Engine->InitResources();
    EXPECT_EQ(Engine->Resource.Get(), nullptr);
    EXPECT_EQ(PlugResource_Current, nullptr);

    Engine->ReleaseResources();
    EXPECT_EQ(Engine->ShaderBindings, nullptr);
    // Releases are repeated around Shutdown on purpose, and TearDown shuts everything down once
    // more, so each release has to cope with members that are already null.
    Engine->Shutdown();
    Engine->ReleaseResources();
    EXPECT_EQ(Engine->Resource.Get(), nullptr);
    EXPECT_EQ(PlugResource_Current, nullptr);
}

TEST_F(PlugEngineTest, CreateByClassIdIsAFatalAssertion)
{
    // The threadsafe style starts the test program anew for the dying call, so SetUp runs again in
    // the child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CMwNod* nod = nullptr;
    // The expected text is a regular expression: the dot after source matches either kind of path
    // separator. The line number is part of the text and has to follow the assertion.
    EXPECT_DEATH(Engine->CreateByClassId(PlugClassId_Plug, &nod), "Assert Failed in source.PlugEngine Line 97");
    EXPECT_EQ(nod, nullptr);
}

TEST(PlugTest, APlugIsANodWithNothingOfItsOwn)
{
    CMwNod* nod = CMwNod_CreateByClassId(PlugClassId_Plug);
    ASSERT_NE(nod, nullptr);
    EXPECT_EQ(nod->GetClassId(), PlugClassId_Plug);
    EXPECT_TRUE(nod->IsA(MwClassId_Nod));
    EXPECT_FALSE(nod->IsA(PlugClassId_File));
    // With no chunks of its own, the nod writes the end marker alone, and reading that marker back
    // succeeds with 0.
    EXPECT_EQ(WriteChunkStream(*nod), ChunkStreamEnd);
    EXPECT_EQ(ReadChunkStream(*nod, ChunkStreamEnd), 0u);
    // No reference was taken, so the nod is deleted directly and not released.
    nod->Delete(1);

    EXPECT_EQ(CMwNod_CreateByClassId(PlugClassId_File), nullptr); // a file needs a format
}
