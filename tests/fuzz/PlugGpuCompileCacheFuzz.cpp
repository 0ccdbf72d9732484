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
#include "MwNod.h"
#include "PlugFileGPU.h"
#include "PlugGpuCompileCache.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

CPlugGpuCompileCache* NewCache()
{
    return static_cast<CPlugGpuCompileCache*>(Fuzz_Create(PlugClassId_GpuCompileCache));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEngines();
    if (size == 0 || size > 0x100000)
        return 0;
    Fuzz_ResetNames();

    const u32 taken = data[0] % 8;
    std::vector<u8> stream(data + 1, data + size);
    {
        const CFuzzThrowingReads throwingReads;
        CPlugGpuCompileCache* cache = NewCache();
        Fuzz_ReadFresh<CFuzzRefArchive>(*cache, stream);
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

        const std::vector<u8> written = Fuzz_WriteFiltered(*cache);
        CPlugGpuCompileCache* back = NewCache();
        FuzzCheck(Fuzz_ReadFresh<CFuzzRefArchive>(*back, written));
        const std::vector<u8> again = Fuzz_WriteFiltered(*back);
        // A read cut short keeps its strings unfiltered, so only the second
        // write is the stable form.
        CPlugGpuCompileCache* backAgain = NewCache();
        FuzzCheck(Fuzz_ReadFresh<CFuzzRefArchive>(*backAgain, again));
        FuzzCheck(Fuzz_WriteFiltered(*backAgain) == again);
        program->Release();
        cache->Release();
        back->Release();
        backAgain->Release();
    }
    return 0;
}
