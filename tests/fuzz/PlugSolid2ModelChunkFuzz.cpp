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
#include "PlugLightUserModel.h"
#include "PlugSolid2Model.h"
#include "PlugVisualIndexedTriangles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

TFuzzOwnedNod MakeNod(u8 kind)
{
    CMwNod* nod = kind == 0 ? static_cast<CMwNod*>(new CPlugSolid2Model()) : static_cast<CMwNod*>(new CPlugLightUserModel());
    return Fuzz_Own(nod);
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

    SFuzzKnownRefs Known() const { return {{Visual, Light}, {}}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEnginesAndRegistry();
    // Held for the whole run: what the streams refer to.
    static const SReferenced referenced;
    if (size == 0 || size > 0x100000)
        return 0;
    const u8 kind = data[0] % 2;
    const std::vector<u8> stream(data + 1, data + size);
    const SFuzzKnownRefs known = referenced.Known();
    Fuzz_CheckWholeRoundTrip(
        stream, [&] { return MakeNod(kind); },
        [&](CMwNod& nod, const std::vector<u8>& bytes) { return Fuzz_ReadWithRefs(nod, bytes, known); },
        [&](CMwNod& nod) { return Fuzz_WriteWithRefs(nod, known); });
    return 0;
}
