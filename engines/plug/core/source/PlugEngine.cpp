#include "PlugEngine.h"

#include "ClassicLog.h"
#include "ClassicProfiler.h"
#include "FastStringInt.h"
#include "Plug.h"
#include "PlugFile.h"
#include "PlugFileClassTable.h"
#include "PlugBlendShapes.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualOctree.h"
#include "PlugVertexStream.h"
#include "PlugSeams.h"
#include "SystemEngine.h"
#include "SystemFidFile.h"

#include <cstdio>
#include <cstdlib>

CMwNod* PlugResource_Current = nullptr;

namespace
{

CPlugEngine* Engine = nullptr;

// Load flags of the resources: externals loaded as needed.
constexpr u32 ResourceLoadFlags = 7;

// A failed assertion ends the run: the report goes to the log (flushed, since
// nothing runs after it) and to standard error, then the process stops.
[[noreturn]] void AssertFail(const char* source, u32 line, const char* text)
{
    ClassicLog_LogLinef("Assert Failed in %s Line %u\r\n\t=> %s", source, line, text);
    if (CClassicLog* log = ClassicLog_Get())
        log->Flush(true);
    std::fprintf(stderr, "Assert Failed in %s Line %u\n\t=> %s\n", source, line, text);
    std::abort();
}

} // namespace

CPlugEngine::CPlugEngine()
{
    EngineId = MwEngineId_Plug;
    CClassicProfilerScope scope("CPlugEngine::CPlugEngine");
    if (!Engine)
        Engine = this;
}

CPlugEngine::~CPlugEngine()
{
    Resource.Set(nullptr);
    if (Engine == this)
        Engine = nullptr;
}

void CPlugEngine::Shutdown()
{
    delete ShaderBindings;
    ShaderBindings = nullptr;
    Resource.Set(nullptr);
    PlugResource_Current = nullptr;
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
    AssertFail("source\\PlugEngine", 97, "dead code (2015-09-25) still in use...");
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
        &CPlugVisual::ClassInfo, // 0x09006000
        &CPlugVisualOctree::ClassInfo, // 0x0900A000
        &CPlugVisualIndexedTriangles::ClassInfo, // 0x0901E000
        &CPlugFile::ClassInfo, // 0x09020000
        &CPlug::ClassInfo,     // 0x0902B000
        &CPlugVisual3D::ClassInfo, // 0x0902C000
        &CPlugBlendShapes::ClassInfo, // 0x0903E000
        &CPlugVertexStream::ClassInfo, // 0x09056000
        &CPlugIndexBuffer::ClassInfo, // 0x09057000
        &CPlugVisualIndexed::ClassInfo, // 0x0906A000
    };
    CMwClassInfo_RegisterList(Classes, u32(sizeof(Classes) / sizeof(Classes[0])));
}
