// Fuzz target of the solid model and light user model chunks: a solid model
// (shaded geometries, lists, lights, pre-light record) or a light user model
// reads its chunk stream from the input, with the read-failure hook throwing as
// an object-file load does. Nothing may crash or read outside the input, and
// whatever was read whole must write, read back whole and write again to the
// same bytes.
//
// Nod references are indices into a small table holding a visual and a light
// user model (0xFFFFFFFF and other indices are null).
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
#include "PlugVisualIndexedTriangles.h"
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

struct SReferenced
{
    SReferenced()
    {
        Visual->AddRef();
        Light->AddRef();
    }
    CMwNod* Visual = new CPlugVisualIndexedTriangles();
    CMwNod* Light = new CPlugLightUserModel();

    void Fill(CFuzzRefArchive& archive) const
    {
        archive.Nods[0] = Visual;
        archive.Nods[1] = Light;
    }
};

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
    // Held for the whole run: what the streams refer to.
    static const SReferenced referenced;
    if (size == 0 || size > 0x100000)
        return 0;
    const u8 kind = data[0] % 2;
    const std::vector<u8> stream(data + 1, data + size);
    const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook(Fuzz_ThrowOnReadFailure);
    {
        auto nod = MakeNod(kind);
        CFuzzRefArchive in;
        referenced.Fill(in);
        if (Fuzz_ReadFrom(*nod, stream, in))
        {
            CFuzzRefArchive out;
            referenced.Fill(out);
            const std::vector<u8> written = Fuzz_WriteOut(*nod, out);
            auto back = MakeNod(kind);
            CFuzzRefArchive again;
            referenced.Fill(again);
            FuzzCheck(Fuzz_ReadFrom(*back, written, again));
            CFuzzRefArchive last;
            referenced.Fill(last);
            FuzzCheck(Fuzz_WriteOut(*back, last) == written);
        }
    }
    ClassicArchive_SetReadFailureHook(previous);
    return 0;
}
