// Fuzz target of the skeleton and animation chunks: a skeleton (with its
// set-up, sockets and retarget record), a simple location animation or an
// animation file (chunk 0x090B0003 in every stored version, with its clips,
// poses, graphs, nodes, curve clips and tracks) reads its chunk stream from
// the input, with the read-failure hook throwing as an
// object-file load does. Nothing may crash or read outside the input (a set-up
// that names joints the skeleton lacks included), and whatever was read whole
// must write, read back whole and write again to the same bytes.
//
// Input: byte 0 = the class (modulo 3: 0 a skeleton, 1 a location animation,
// 2 an animation file), the rest = the stream.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "PlugAnimFile.h"
#include "PlugAnimLocSimple.h"
#include "PlugSkel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

TFuzzOwnedNod MakeNod(u8 kind)
{
    switch (kind)
    {
        case 0: return Fuzz_Own(new CPlugSkel());
        case 1: return Fuzz_Own(new CPlugAnimLocSimple());
        default: return Fuzz_Own(new CPlugAnimFile());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEnginesAndRegistry();
    if (size == 0 || size > 0x100000)
        return 0;
    const u8 kind = data[0] % 3;
    const std::vector<u8> stream(data + 1, data + size);
    Fuzz_CheckWholeRoundTrip(
        stream, [&] { return MakeNod(kind); },
        Fuzz_ReadFresh<CClassicArchive>, Fuzz_WriteFresh<CClassicArchive>);
    return 0;
}
