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
#include "PlugBlendShapes.h"
#include "PlugMaterial.h"
#include "PlugSurface.h"
#include "PlugSurfaceGeomDeprecated.h"
#include "PlugVertexStream.h"
#include "PlugVisualIndexedTriangles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

TFuzzOwnedNod MakeNod(u8 kind)
{
    CMwNod* nod = kind == 0 ? static_cast<CMwNod*>(new CPlugVertexStream())
                  : kind == 1 ? static_cast<CMwNod*>(new CPlugVisualIndexedTriangles())
                  : kind == 2 ? static_cast<CMwNod*>(new CPlugBlendShapes())
                  : kind == 3 ? static_cast<CMwNod*>(new CPlugSurface())
                              : static_cast<CMwNod*>(new CPlugSurfaceGeomDeprecated());
    return Fuzz_Own(nod);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        Fuzz_StartEnginesAndRegistry();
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
    Fuzz_CheckWholeRoundTrip(
        stream, [&] { return MakeNod(kind); },
        Fuzz_ReadFresh<CFuzzNullRefArchive>, Fuzz_WriteFresh<CFuzzNullRefArchive>);
    return 0;
}
