// Fuzz target of the geometry chunks: a vertex stream, an indexed-triangle
// visual or blend shapes read their chunk stream from the input, with the
// read-failure hook throwing as an object-file load does. Nothing may crash or
// read outside the input, and whatever was read whole must write and read back
// whole.
//
// Input: byte 0 = the class (0 stream, 1 visual, 2 blend shapes, 3 collision
// surface), the rest =
// the stream. References read as null (0xFFFFFFFF) and are written that way.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "PlugBlendShapes.h"
#include "PlugEngine.h"
#include "PlugMaterial.h"
#include "PlugSurface.h"
#include "PlugSurfaceGeomDeprecated.h"
#include "PlugVertexStream.h"
#include "PlugVisualIndexedTriangles.h"
#include "SystemEngineClasses.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
    CMwNod* nod = kind == 0 ? static_cast<CMwNod*>(new CPlugVertexStream())
                  : kind == 1 ? static_cast<CMwNod*>(new CPlugVisualIndexedTriangles())
                  : kind == 2 ? static_cast<CMwNod*>(new CPlugBlendShapes())
                  : kind == 3 ? static_cast<CMwNod*>(new CPlugSurface())
                              : static_cast<CMwNod*>(new CPlugSurfaceGeomDeprecated());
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
        // Surfaces read their shared materials by surface id.
        PlugMaterial_CreateSurfaceDefaults();
        std::atexit(PlugMaterial_ReleaseSurfaceDefaults);
        return true;
    }();
    (void)started;
    if (size == 0 || size > 0x100000)
        return 0;
    const u8 kind = data[0] % 5;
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
