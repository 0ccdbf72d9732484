// Fuzz target of the compile-cache reader: a cache reads its chunk stream from
// the input (every chunk form, old and current), then serves a binary lookup
// and the no-match report for a program whose context is taken from the input
// too. Reads fail the way an object-file load does: the read-failure hook
// throws. Nothing may crash or read outside the input, and whatever was read
// must write, read back without any failure, and write again to the same
// bytes from the second write on.
//
// Input: byte 0 = how many of the cache's first defines the program takes as
// its own (modulo 8), the rest = the stream.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugEngine.h"
#include "PlugFileGPU.h"
#include "PlugGpuCompileCache.h"
#include "SystemEngineClasses.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

bool ReadInto(CMwNod& nod, const std::vector<u8>& bytes)
{
    CFuzzRefArchive archive;
    return Fuzz_ReadFrom(nod, bytes, archive);
}

std::vector<u8> WriteOut(CMwNod& nod)
{
    CFuzzRefArchive archive;
    archive.FilterR = 1;
    return Fuzz_WriteOut(nod, archive);
}

CPlugGpuCompileCache* NewCache()
{
    CMwNod* nod = CMwNod_CreateByClassId(PlugClassId_GpuCompileCache);
    FuzzCheck(nod != nullptr);
    nod->AddRef();
    return static_cast<CPlugGpuCompileCache*>(nod);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        SystemEngine_RegisterClasses();
        PlugEngine_RegisterClasses();
        return true;
    }();
    (void)started;
    if (size == 0 || size > 0x100000)
        return 0;
    // A fresh name table for each input, so that a long run never fills it.
    CMwNod_StaticShutdown();
    CMwId::StaticShutdown();
    CMwId::StaticInit();
    FuzzCheck(CMwNod::MwNod_StaticInit());

    const u32 taken = data[0] % 8;
    std::vector<u8> stream(data + 1, data + size);
    const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook(Fuzz_ThrowOnReadFailure);
    {
        CPlugGpuCompileCache* cache = NewCache();
        ReadInto(*cache, stream);
        cache->OnArchiveLoaded();

        // A program whose context is a prefix of the cache's defines, looked up
        // with the cache in its slot (no data tree: the slot's cache is used
        // as it is).
        CPlugFileGPU* program = static_cast<CPlugFileGPU*>(CMwNod_CreateByClassId(PlugClassId_FileGPU));
        FuzzCheck(program != nullptr);
        program->AddRef();
        program->Stage = PlugGpuStage_Vertex;
        program->FixedStageName.Set("Fuzz");
        const SGpuCompileCacheContent& content = cache->GetContent();
        for (u32 i = 0; i < taken && i < content.Defines.size(); i++)
            program->SetDefine(content.Defines[i].Name, content.Defines[i].Text.GetText());
        program->CompileCache.Set(cache);
        program->Compile(0, nullptr, 0);

        const std::vector<u8> written = WriteOut(*cache);
        CPlugGpuCompileCache* back = NewCache();
        FuzzCheck(ReadInto(*back, written));
        const std::vector<u8> again = WriteOut(*back);
        // A read cut short keeps its strings unfiltered, so only the second
        // write is the stable form.
        CPlugGpuCompileCache* backAgain = NewCache();
        FuzzCheck(ReadInto(*backAgain, again));
        FuzzCheck(WriteOut(*backAgain) == again);
        program->Release();
        cache->Release();
        back->Release();
        backAgain->Release();
    }
    ClassicArchive_SetReadFailureHook(previous);
    return 0;
}
