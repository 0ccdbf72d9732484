// Fuzz target of the text generator's, the bitmap's and the atlas's chunks:
// each reads
// its chunk stream from the input, with the read-failure hook throwing as an
// object-file load does. Nothing may crash or read outside the input, and
// whatever was read whole must write and read back whole.
//
// Input: byte 0 = the class (modulo 3: 0 text generator, 1 bitmap, 2 atlas),
// the rest = the stream. References read as null (0xFFFFFFFF) and are written that way.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "PlugBitmap.h"
#include "PlugBitmapAtlas.h"
#include "PlugEngine.h"
#include "PlugTreeGenText.h"
#include "SystemEngineClasses.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

class CNullRefArchive : public CClassicArchive
{
public:
    void DoNodPtr(CMwNod** nod) override
    {
        u32 value = 0xFFFFFFFFu;
        DoNat32(&value);
        if (!IsWriting)
            *nod = nullptr;
    }
};

std::unique_ptr<CMwNod, void (*)(CMwNod*)> MakeNod(u8 kind)
{
    CMwNod* nod = nullptr;
    switch (kind % 3)
    {
        case 0: nod = new CPlugTreeGenText(); break;
        case 1: nod = new CPlugBitmap(); break;
        default: nod = new CPlugBitmapAtlas(); break;
    }
    return {nod, [](CMwNod* n) { n->Delete(1); }};
}

u32 ReadInto(CMwNod& nod, const std::vector<u8>& bytes)
{
    CNullRefArchive archive;
    return Fuzz_ReadStatus(nod, bytes, archive);
}

std::vector<u8> WriteOut(CMwNod& nod)
{
    CNullRefArchive archive;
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
    const std::vector<u8> stream(data + 1, data + size);
    const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook(Fuzz_ThrowOnReadFailure);
    {
        auto nod = MakeNod(data[0]);
        if (ReadInto(*nod, stream) == 0)
        {
            const std::vector<u8> written = WriteOut(*nod);
            auto back = MakeNod(data[0]);
            FuzzCheck(ReadInto(*back, written) == 0);
            FuzzCheck(WriteOut(*back) == written);
        }
    }
    ClassicArchive_SetReadFailureHook(previous);
    return 0;
}
