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
#include "PlugAnimLocSimple.h"
#include "PlugSkel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

TFuzzOwnedNod MakeNod(u8 kind)
{
    CMwNod* nod = kind == 0 ? static_cast<CMwNod*>(new CPlugSkel()) : static_cast<CMwNod*>(new CPlugAnimLocSimple());
    return Fuzz_Own(nod);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEnginesAndRegistry();
    if (size == 0 || size > 0x100000)
        return 0;
    const u8 kind = data[0] % 2;
    const std::vector<u8> stream(data + 1, data + size);
    Fuzz_CheckWholeRoundTrip(
        stream, [&] { return MakeNod(kind); },
        Fuzz_ReadFresh<CClassicArchive>, Fuzz_WriteFresh<CClassicArchive>);
    return 0;
}
