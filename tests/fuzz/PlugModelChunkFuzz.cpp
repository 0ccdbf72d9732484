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
#include "GxFog.h"
#include "GxFogBlender.h"
#include "PlugModelFences.h"
#include "PlugModelFur.h"
#include "PlugOpModel.h"
#include "PlugPoissonDiscDistribution.h"
#include "PlugPointsInSphereOpt.h"
#include "PlugSphericalHarmonics.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

constexpr u32 KindCount = 8;

TFuzzOwnedNod MakeNod(u8 kind)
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
    return Fuzz_Own(nod);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEnginesAndRegistry();
    if (size == 0 || size > 0x40000)
        return 0;
    const u8 kind = data[0] % KindCount;
    const std::vector<u8> stream(data + 1, data + size);
    // Packed normals and quantised coordinates may move by a step on a second
    // pass; every other class must write back the same bytes.
    Fuzz_CheckWholeRoundTrip(
        stream, [&] { return MakeNod(kind); },
        Fuzz_ReadFresh<CFuzzNullRefArchive>, Fuzz_WriteFresh<CFuzzNullRefArchive>, kind != 0);
    return 0;
}
