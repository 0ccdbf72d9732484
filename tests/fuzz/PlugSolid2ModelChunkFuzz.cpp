// Fuzz target of the solid model and light user model chunks: a solid model
// (shaded geometries, lists, lights, pre-light record) or a light user model
// reads its chunk stream from the input, with the read-failure hook throwing as
// an object-file load does. Nothing may crash or read outside the input, and
// whatever was read whole must write, read back whole and write again to the
// same bytes.
//
// Input: byte 0 = the class (even a solid model, odd a light user model), the
// rest = the stream.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "PlugEngine.h"
#include "PlugLightUserModel.h"
#include "PlugSolid2Model.h"
#include "SystemEngineClasses.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

std::unique_ptr<CMwNod, void (*)(CMwNod*)> MakeNod(u8 kind)
{
    CMwNod* nod = kind == 0 ? static_cast<CMwNod*>(new CPlugSolid2Model()) : static_cast<CMwNod*>(new CPlugLightUserModel());
    return {nod, [](CMwNod* n) { n->Delete(1); }};
}

// 0: read whole; 1: read with a failure; 2: the hook threw.
u32 ReadInto(CMwNod& nod, std::vector<u8> bytes)
{
    CClassicBufferMemory memory;
    memory.AttachData(bytes.empty() ? nullptr : bytes.data(), u32(bytes.size()));
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    try
    {
        return nod.Archive(&archive);
    }
    catch (const SFuzzReadFailed&)
    {
        return 2;
    }
}

std::vector<u8> WriteOut(CMwNod& nod)
{
    CClassicBufferMemory memory;
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    nod.Archive(&archive);
    return std::vector<u8>(memory.Data, memory.Data + memory.Size);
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
    if (size == 0 || size > 0x100000)
        return 0;
    const u8 kind = data[0] % 2;
    const std::vector<u8> stream(data + 1, data + size);
    const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook(Fuzz_ThrowOnReadFailure);
    {
        auto nod = MakeNod(kind);
        if (ReadInto(*nod, stream) == 0)
        {
            const std::vector<u8> written = WriteOut(*nod);
            auto back = MakeNod(kind);
            FuzzCheck(ReadInto(*back, written) == 0);
            FuzzCheck(WriteOut(*back) == written);
        }
    }
    ClassicArchive_SetReadFailureHook(previous);
    return 0;
}
