// Fuzz target of the material readers: a material, a material user instance,
// the material library object or a material pack reads its chunk stream from
// the input. Reads fail the way an object-file load does: the read-failure
// hook throws. Nothing may crash or read outside the input, no nod may be
// taken for a class it is not, and whatever was read must write, read back
// without any failure, and write again to the same bytes.
//
// Input: byte 0 = the class (modulo 4), the rest = the stream.
#include "FuzzSupport.h"
#include "MwNod.h"
#include "Plug.h"
#include "PlugMaterial.h"
#include "PlugMaterialPack.h"
#include "PlugMaterialUserInst.h"
#include "PlugModelShading.h"
#include "SystemFid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const u32 ClassIds[] = {PlugClassId_Material, PlugClassId_MaterialUserInst, PlugClassId_ModelShading,
                        PlugClassId_MaterialPack};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEngines();
    if (size == 0 || size > 0x100000)
        return 0;
    Fuzz_ResetNames();

    const u32 classId = ClassIds[data[0] % 4];
    std::vector<u8> stream(data + 1, data + size);

    SFuzzPlainAndOther<CPlugMaterial> held;
    const SFuzzKnownRefs known = held.Known();
    Fuzz_CheckStableRoundTripOf(classId, stream, known);
    FuzzCheck(held.HeldOnce());
    return 0;
}
