// Fuzz target of the character physics model's chunk stream and of the small
// classes it holds or reads beside it: byte 0 picks the class (the physics
// model, its material set, a material, the customisation, the special
// property), the rest is its chunk stream, read the way an object-file load
// reads it (a failed read throws) with a plain nod, a curve and two files to
// refer to. Nothing may crash or read outside the input; whatever was read
// must write, read back whole, and be stable from its second write on.
#include "FuncKeysReal.h"
#include "FunctionEngine.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr u32 ClassIds[] = {0x090C9000, 0x090FB000, 0x090CA000, 0x090FC000, 0x090F2000};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        Fuzz_StartEngines();
        FunctionEngine_RegisterClasses();
        FuzzCheck(CMwNod::MwNod_StaticInit());
        FuzzCheck(MwMembers_StaticInit());
        return true;
    }();
    (void)started;
    return Fuzz_OneClassRoundTrip<CFuncKeysReal>(ClassIds, data, size);
}
