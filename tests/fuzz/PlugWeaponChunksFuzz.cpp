// Fuzz target of the weapon models' chunks: a bullet model, a turret, a beam
// emitter model or a beam sub-model reads its chunk stream from the input.
// Reads fail the way an object-file load does: the read-failure hook throws.
// Nothing may crash or read outside the input, every reference must keep its
// count balanced, and whatever was read must write, read back without any
// failure, and write again to the same bytes.
//
// Input: byte 0 = the class (modulo 4), the rest = the stream.
#include "FuzzSupport.h"
#include "MwNod.h"
#include "PlugBeamEmitterModel.h"
#include "PlugBeamEmitterSubModel.h"
#include "PlugBulletModel.h"
#include "PlugTurret.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const u32 ClassIds[] = {PlugClassId_BulletModel, PlugClassId_Turret, PlugClassId_BeamEmitterModel,
                        PlugClassId_BeamEmitterSubModel};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEngines();
    Fuzz_ResetNames();
    return Fuzz_OneClassRoundTrip<CPlugBeamEmitterSubModel>(ClassIds, data, size);
}
