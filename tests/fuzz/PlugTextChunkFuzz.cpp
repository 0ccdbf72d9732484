// Fuzz target of the text generator's, the bitmap's and the atlas's chunks:
// each reads
// its chunk stream from the input, with the read-failure hook throwing as an
// object-file load does. Nothing may crash or read outside the input, and
// whatever was read whole must write and read back whole.
//
// Input: byte 0 = the class (modulo 3: 0 text generator, 1 bitmap, 2 atlas),
// the rest = the stream. References read as null (0xFFFFFFFF) and are written that way.
#include "FuzzSupport.h"
#include "PlugBitmap.h"
#include "PlugBitmapAtlas.h"
#include "PlugTreeGenText.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

TFuzzOwnedNod MakeNod(u8 kind)
{
    CMwNod* nod = nullptr;
    switch (kind % 3)
    {
        case 0: nod = new CPlugTreeGenText(); break;
        case 1: nod = new CPlugBitmap(); break;
        default: nod = new CPlugBitmapAtlas(); break;
    }
    return Fuzz_Own(nod);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEnginesAndRegistry();
    if (size == 0 || size > 0x100000)
        return 0;
    const std::vector<u8> stream(data + 1, data + size);
    Fuzz_CheckWholeRoundTrip(
        stream, [&] { return MakeNod(data[0]); },
        Fuzz_ReadFresh<CFuzzNullRefArchive>, Fuzz_WriteFresh<CFuzzNullRefArchive>);
    return 0;
}
