// Fuzz target of the vehicle visual chunks: byte 0 picks the class (the shared
// part, the visual model with its geometry, the emitter, the material group),
// the rest is its chunk stream, read the way an object-file load reads it (a
// failed read throws) with two nods and two files to refer to. Nothing may
// crash or read outside the input; whatever was read must write, read back
// whole, and be stable from its second write on, and no reference to the
// known nods may be kept or dropped.
#include "FunctionEngine.h"
#include "FuzzSupport.h"
#include "PlugVehicleVisModel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr u32 ClassIds[] = {0x090E8000, 0x090E7000, 0x090E6000, 0x090E9000};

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
    return Fuzz_OneClassRoundTrip<CPlugVehicleVisModel>(ClassIds, data, size);
}
