#include "PlugEngine.h"

#include "ClassicAssert.h"
#include "ClassicLog.h"
#include "ClassicProfiler.h"
#include "FastStringInt.h"
#include "FidContainerLocks.h"
#include "Plug.h"
#include "PlugAnimLocSimple.h"
#include "PlugBitmap.h"
#include "PlugBlendShapes.h"
#include "PlugFile.h"
#include "PlugFileClassTable.h"
#include "PlugFileGPU.h"
#include "PlugFileGPUP.h"
#include "PlugFileGPUV.h"
#include "PlugFileImg.h"
#include "PlugFilePHlsl.h"
#include "PlugFileVHlsl.h"
#include "PlugGpuBuffer.h"
#include "PlugGpuCompileCache.h"
#include "PlugLibMaterial.h"
#include "PlugMaterial.h"
#include "PlugMaterialPack.h"
#include "PlugMaterialUserInst.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelShading.h"
#include "PlugModelTree.h"
#include "PlugOptionalInput.h"
#include "PlugSeams.h"
#include "PlugShaderQuality.h"
#include "PlugShared.h"
#include "PlugSkel.h"
#include "PlugSkelJointTable.h"
#include "PlugSkelSetup.h"
#include "PlugSurface.h"
#include "PlugTreeGenerator.h"
#include "PlugVertexStream.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualOctree.h"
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
    // The surfaces' statics: one default material per surface id.
    PlugMaterial_CreateSurfaceDefaults();
    PlugFileGPU_ResetStateTables();
    PlugFileVHlsl_NameShadowIds(true);
    PlugFileGPU_EnsureShaderDebug();
}

CPlugEngine::~CPlugEngine()
{
    delete ShaderBindings;
    if (Engine == this)
    {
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

void PlugEngine_RegisterClasses()
{
    static CMwClassInfo* const Classes[] = {
        &CPlugVisual::ClassInfo,                 // 0x09006000
        &CPlugVisualOctree::ClassInfo,           // 0x0900A000
        &CPlugSurface::ClassInfo,                // 0x0900C000
        &CPlugModelShading::ClassInfo,           // 0x0900E000
        &CPlugBitmap::ClassInfo,                 // 0x09011000
        &CPlugVisualIndexedTriangles::ClassInfo, // 0x0901E000
        &CPlugFile::ClassInfo,                   // 0x09020000
        &CPlugFileImg::ClassInfo,                // 0x09025000
        &CPlug::ClassInfo,                       // 0x0902B000
        &CPlugVisual3D::ClassInfo,               // 0x0902C000
        &CPlugBlendShapes::ClassInfo,            // 0x0903E000
        &CPlugFileGPU::ClassInfo,                // 0x09040000
        &CPlugTreeGenerator::ClassInfo,          // 0x09051000
        &CPlugGpuCompileCache::ClassInfo,        // 0x09053000
        &CPlugVertexStream::ClassInfo,           // 0x09056000
        &CPlugIndexBuffer::ClassInfo,            // 0x09057000
        &CPlugVisualIndexed::ClassInfo,          // 0x0906A000
        &CPlugModelTree::ClassInfo,              // 0x09072000
        &CPlugModelMesh::ClassInfo,              // 0x09073000
        &CPlugFileVHlsl::ClassInfo,              // 0x09074000
        &CPlugFileGPUV::ClassInfo,               // 0x09075000
        &CPlugFileGPUP::ClassInfo,               // 0x09076000
        &CPlugFilePHlsl::ClassInfo,              // 0x09077000
        &CPlugMaterial::ClassInfo,               // 0x09079000
        &CPlugModel::ClassInfo,                  // 0x09092000
        &CPlugModelLodMesh::ClassInfo,           // 0x0909C000
        &CPlugSkel::ClassInfo,                   // 0x090BA000
        &CPlugSkelSetup::ClassInfo,              // 0x090C8000
        &CPlugMaterialPack::ClassInfo,           // 0x090DC000
        &CPlugAnimLocSimple::ClassInfo,          // 0x090F8000
        &CPlugMaterialUserInst::ClassInfo,       // 0x090FD000
        &CPlugGpuBuffer::ClassInfo,              // 0x09116000
    };
    CMwClassInfo_RegisterList(Classes, u32(sizeof(Classes) / sizeof(Classes[0])));

    // The engine's well-known identifiers.
    PlugLibMaterial_InstallIds();
    PlugShared_InstallIds();
    PlugFileGPU_InstallIds();
    PlugFileVHlsl_InstallIds();
    PlugFilePHlsl_InstallIds();
    PlugOptionalInput_InstallIds();
    PlugSkelJoints_InstallIds();
    // The System engine hands its GPU summary to the materials' quality when
    // it is constructed, which is after this list; the GPU programs take the
    // device's shader model from it.
    PlugMaterial_SetQualityHook(&PlugFileGPU_OnGpuSummary);
}
