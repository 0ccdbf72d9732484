// Fuzz target of the skeleton and animation chunks: a skeleton (with its
// set-up, sockets and retarget record) or a simple location animation reads
// its chunk stream from the input, with the read-failure hook throwing as an
// object-file load does. Nothing may crash or read outside the input (a set-up
// that names joints the skeleton lacks included), and whatever was read whole
// must write, read back whole and write again to the same bytes.
//
// Input: byte 0 = the class (even a skeleton, odd a location animation), the
// rest = the stream.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "PlugAnimLocSimple.h"
#include "PlugEngine.h"
#include "PlugSkel.h"
#include "SystemEngineClasses.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

std::unique_ptr<CMwNod, void (*)(CMwNod*)> MakeNod(u8 kind)
{
    CMwNod* nod = kind == 0 ? static_cast<CMwNod*>(new CPlugSkel()) : static_cast<CMwNod*>(new CPlugAnimLocSimple());
    return {nod, [](CMwNod* n) { n->Delete(1); }};
}

// 0: read whole; 1: read with a failure; 2: the hook threw.
u32 ReadInto(CMwNod& nod, const std::vector<u8>& bytes)
{
    CClassicArchive archive;
    return Fuzz_ReadStatus(nod, bytes, archive);
}

std::vector<u8> WriteOut(CMwNod& nod)
{
    CClassicArchive archive;
    return Fuzz_WriteOut(nod, archive, false);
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
