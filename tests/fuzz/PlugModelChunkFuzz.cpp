// Fuzz target of the chunks of the stored parameter and record classes: the
// operator model, fog and fog blender, fur and fences, and the sample sets
// read their chunk stream from the input, with the read-failure hook
// throwing as an object-file load does. Nothing may crash, allocate beyond
// what the input could hold or read outside it, and whatever was read whole
// must write out and read back whole.
//
// Input: byte 0 = the class, the rest = the stream. References read as null
// (0xFFFFFFFF) and are written that way.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "GxFog.h"
#include "GxFogBlender.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "PlugEngine.h"
#include "PlugModelFences.h"
#include "PlugModelFur.h"
#include "PlugOpModel.h"
#include "PlugPoissonDiscDistribution.h"
#include "PlugPointsInSphereOpt.h"
#include "PlugSphericalHarmonics.h"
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

constexpr u32 KindCount = 8;

std::unique_ptr<CMwNod, void (*)(CMwNod*)> MakeNod(u8 kind)
{
    CMwNod* nod = nullptr;
    switch (kind)
    {
        case 0: nod = new CPlugOpModel(); break;
        case 1: nod = new CGxFog(); break;
        case 2: nod = new GxFogBlender(); break;
        case 3: nod = new CPlugModelFur(); break;
        case 4: nod = new CPlugModelFences(); break;
        case 5: nod = new CPlugSphericalHarmonics(); break;
        case 6: nod = new CPlugPoissonDiscDistribution(); break;
        default: nod = new CPlugPointsInSphereOpt(); break;
    }
    return {nod, [](CMwNod* n) { n->Delete(1); }};
}

// 0: read whole; 1: read with a failure; 2: the hook threw.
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
    if (size == 0 || size > 0x40000)
        return 0;
    const u8 kind = data[0] % KindCount;
    const std::vector<u8> stream(data + 1, data + size);
    const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook(Fuzz_ThrowOnReadFailure);
    {
        auto nod = MakeNod(kind);
        if (ReadInto(*nod, stream) == 0)
        {
            const std::vector<u8> written = WriteOut(*nod);
            auto back = MakeNod(kind);
            FuzzCheck(ReadInto(*back, written) == 0);
            // Packed normals and quantised coordinates may move by a step on
            // a second pass; every other class must write back the same bytes.
            if (kind != 0)
                FuzzCheck(WriteOut(*back) == written);
        }
    }
    ClassicArchive_SetReadFailureHook(previous);
    return 0;
}
