// Fuzz target of the item file's chunks: byte 0 picks the class (the
// collector, the placement parameters, the waypoint with its traits block, the
// block item, the item model, its physics and visual models, the entity
// edition and the entity model), the rest is its chunk stream, read the way an object-file load
// reads it (a failed read throws) with two nods and two files to refer to.
// Nothing may crash or read outside the input; whatever was read must write,
// read back whole, and be stable from its second write on.
#include "FuzzSupport.h"
#include "GameBlockItem.h"
#include "GameEngine.h"
#include "ScriptEngine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr u32 ClassIds[] = {0x2E001000, 0x2E020000, 0x2E009000, 0x2E025000, 0x2E002000,
                            0x2E006000, 0x2E007000, 0x2E026000, 0x2E027000};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        Fuzz_StartEngines();
        ScriptEngine_RegisterClasses();
        GameEngine_RegisterClasses();
        FuzzCheck(CMwNod::MwNod_StaticInit());
        FuzzCheck(MwMembers_StaticInit());
        return true;
    }();
    (void)started;
    return Fuzz_OneClassRoundTrip<CGameBlockItem>(ClassIds, data, size);
}
