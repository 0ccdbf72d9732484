#include "PlugEngine.h"

#include "ClassicAssert.h"
#include "ClassicProfiler.h"
#include "FastStringInt.h"
#include "FidContainerLocks.h"
#include "GmSurfPairTables.h"
#include "Plug.h"
#include "PlugFile.h"
#include "PlugFileClassTable.h"
#include "PlugFileGPU.h"
#include "PlugFileFidContainer.h"
#include "PlugFileImg.h"
#include "PlugFileSvg.h"
#include "PlugFileZip.h"
#include "PlugFileVHlsl.h"
#include "PlugFuncServices.h"
#include "PlugGpuCompileCache.h"
#include "PlugMaterial.h"
#include "PlugResource.h"
#include "PlugSeams.h"
#include "SystemEngine.h"
#include "SystemFidFile.h"

CMwNod* PlugResource_Current = nullptr;

namespace
{

CPlugEngine* Engine = nullptr;

// Load flags of the resources: externals loaded as needed.
constexpr u32 ResourceLoadFlags = 7;

} // namespace

CPlugEngine::CPlugEngine()
{
    EngineId = MwEngineId_Plug;
    CClassicProfilerScope scope("CPlugEngine::CPlugEngine");
    // There is one engine per process: a second one keeps its hands off the
    // statics the first one started.
    if (Engine)
        return;
    Engine = this;
    FidContainer_InitDiskHeadLocks();
    // The surfaces' statics: the collision query tables first (shapes are only
    // read through them afterwards), then one default material per surface id.
    GmSurf_InitPairTables();
    PlugMaterial_CreateSurfaceDefaults();
    PlugFileGPU_ResetStateTables();
    PlugFileVHlsl_NameShadowIds(true);
    PlugFileGPU_EnsureShaderDebug();
    // The Function classes reach shaders and materials through these.
    PlugFuncServices_Install();
}

CPlugEngine::~CPlugEngine()
{
    delete ShaderBindings;
    if (Engine == this)
    {
        PlugFuncServices_Uninstall();
        PlugFileVHlsl_NameShadowIds(false);
        PlugMaterial_ReleaseSurfaceDefaults();
        FidContainer_DeleteDiskHeadLocks();
        Engine = nullptr;
    }
    Resource.Set(nullptr);
}

void CPlugEngine::Shutdown()
{
    delete ShaderBindings;
    ShaderBindings = nullptr;
    Resource.Set(nullptr);
    PlugResource_Current = nullptr;
    PlugGpuCompileCache_UninstallFolder();
}

void CPlugEngine::Start()
{
    PlugEngine_AddNonParametrizedClasses();
    PlugFile_InitExtensionTable();
    PlugFileGPU_RegisterExtensions();
    PlugFileImg_RegisterExtensions();
    PlugFileZip_RegisterExtensions();
    PlugFileSvg_RegisterExtensions();
    PlugFileFidContainer_InstallPackHooks();
    // Appended last, so that they win over the general ".xml" row.
    PlugFile_RegisterFileClass(".MoodSetting.xml", PlugClassId_MoodSetting);
    PlugFile_RegisterFileClass(".MoodBlender.xml", PlugClassId_MoodBlender);
    if (!ShaderBindings)
        ShaderBindings = new CFastBuffer<CMwNod*>();
}

void CPlugEngine::CreateByClassId(u32, CMwNod**)
{
    ClassicAssert_Fail("source\\PlugEngine", 97, "dead code (2015-09-25) still in use...");
}

void CPlugEngine::InitResources()
{
    if (CSystemFid* fid = GetResourceFid())
        ArchiveNod_LoadResourceFromFid(Resource, fid, ResourceLoadFlags);
    // The System engine here always has its drawing side, so the set-up runs
    // whenever the resources loaded.
    if (CMwNod* resource = Resource.Get())
        static_cast<CPlugResource*>(resource)->PostLoadSetup();
    PlugResource_Current = Resource.Get();
}

void CPlugEngine::ReleaseResources()
{
    Resource.Set(nullptr);
    PlugResource_Current = nullptr;
    PlugFileVHlsl_ReleaseGlobalTable();
    delete ShaderBindings;
    ShaderBindings = nullptr;
}

CSystemFid* CPlugEngine::GetResourceFid()
{
    CSystemEngine* system = SystemEngine_Get();
    if (!system)
        return nullptr;
    CFastStringInt name;
    name.SetAscii(PlugEngine_ResourceFileName, 0xFFFFFFFFu);
    return system->GetFidByPath(system->GetRoot(SystemFidRoot_Resource), name.GetView(), true);
}

CPlugEngine* PlugEngine_Get()
{
    return Engine;
}
