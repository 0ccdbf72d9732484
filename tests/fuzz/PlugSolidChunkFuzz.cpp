// Fuzz target of the solid's chunks: a solid reads its chunk stream from the
// input, with the read-failure hook throwing as an object-file load does.
// References are indexes into a table of a tree node, a solid and a visual,
// so that the tree and model slots meet nods of the right and of the wrong
// class, and one nod named twice. Nothing may crash, leak or read outside the
// input, and whatever was read whole must write again.
//
// Input: the stream.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "PlugEngine.h"
#include "PlugSolid.h"
#include "PlugTree.h"
#include "SystemEngineClasses.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

constexpr u32 TableClasses[] = {0x0904F000, 0x09005000, 0x09028000};
constexpr u32 TableCount = u32(sizeof(TableClasses) / sizeof(TableClasses[0]));

void Attach(CFuzzRefArchive& archive, CMwNod* const (&nods)[TableCount])
{
    for (u32 i = 0; i < TableCount; i++)
        archive.Nods[i] = nods[i];
}

// 0: read whole; 1: read with a failure; 2: the hook threw.
u32 ReadInto(CMwNod& nod, CMwNod* const (&nods)[TableCount], std::vector<u8> bytes)
{
    CFuzzRefArchive archive;
    Attach(archive, nods);
    CClassicBufferMemory memory;
    memory.AttachData(bytes.empty() ? nullptr : bytes.data(), u32(bytes.size()));
    archive.AttachBuffer(&memory);
    try
    {
        const u32 result = nod.Archive(&archive);
        archive.AttachBuffer(nullptr);
        return result;
    }
    catch (const SFuzzReadFailed&)
    {
        archive.AttachBuffer(nullptr);
        return 2;
    }
}

void WriteOut(CMwNod& nod, CMwNod* const (&nods)[TableCount])
{
    CFuzzRefArchive archive;
    Attach(archive, nods);
    CClassicBufferMemory memory;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    nod.Archive(&archive);
    archive.IsWriting = 0;
    archive.AttachBuffer(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        SystemEngine_RegisterClasses();
        PlugEngine_RegisterClasses();
        FuzzCheck(CMwNod::MwNod_StaticInit());
        FuzzCheck(MwMembers_StaticInit());
        return true;
    }();
    (void)started;
    if (size > 0x100000)
        return 0;
    const std::vector<u8> stream(data, data + size);
    const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook(Fuzz_ThrowOnReadFailure);
    {
        CMwNod* table[TableCount];
        for (u32 i = 0; i < TableCount; i++)
        {
            table[i] = CMwNod_CreateByClassId(TableClasses[i]);
            table[i]->AddRef();
        }
        CMwNod* nod = CMwNod_CreateByClassId(0x09005000);
        nod->AddRef();
        if (ReadInto(*nod, table, stream) == 0)
            WriteOut(*nod, table);
        // The table lets go first: a tree the solid adopted is the solid's to delete.
        for (CMwNod* held : table)
            held->Release();
        nod->Release();
    }
    ClassicArchive_SetReadFailureHook(previous);
    return 0;
}
