// Fuzz target of the traits metadata chunk: the input is a chunk payload (byte
// 0 picks the chunk id, the current one or an older one), read the way an
// object-file load reads it, with a read-failure hook that throws. Nothing may
// crash or allocate beyond what the stream can hold; whatever was read must
// write, read back whole, and write again to the same bytes.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwNod.h"
#include "ScriptEngine.h"
#include "ScriptTraitsMetadata.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr u32 ChunkIds[3] = {0x11002000, 0x11001000, 0x0313C000};

bool Read(CScriptTraitsMetadata& nod, std::vector<u8>& bytes, u32 chunkId)
{
    CClassicBufferMemory memory;
    memory.AttachData(bytes.empty() ? nullptr : bytes.data(), u32(bytes.size()));
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    try
    {
        nod.ArchiveChunk(&archive, chunkId);
    }
    catch (const SFuzzReadFailed&)
    {
        return false;
    }
    FuzzCheck(memory.Position <= memory.Size);
    return true;
}

std::vector<u8> Write(CScriptTraitsMetadata& nod)
{
    CClassicBufferMemory memory;
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    nod.ArchiveChunk(&archive, ChunkIds[0]);
    return std::vector<u8>(memory.Data, memory.Data + memory.Size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        ScriptEngine_RegisterClasses();
        return CMwNod::MwNod_StaticInit();
    }();
    FuzzCheck(started);
    if (size == 0 || size > 0x100000)
        return 0;
    std::vector<u8> payload(data + 1, data + size);
    {
        const CFuzzThrowingReads throwingReads;
        CScriptTraitsMetadata nod;
        Read(nod, payload, ChunkIds[data[0] % 3]);
        std::vector<u8> written = Write(nod);
        CScriptTraitsMetadata back;
        FuzzCheck(Read(back, written, ChunkIds[0]));
        FuzzCheck(back.Traits.List.GetCount() == nod.Traits.List.GetCount());
        FuzzCheck(back.Traits.List.UsedSize == nod.Traits.List.UsedSize);
        FuzzCheck(Write(back) == written);
    }
    return 0;
}
