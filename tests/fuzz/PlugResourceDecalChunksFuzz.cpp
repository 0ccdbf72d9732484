// Fuzz target of the built-in resources' table and the decal model's chunks:
// a CPlugResource or a CPlugDecalModel reads its chunk stream from the input.
// Reads fail the way an object-file load does: the read-failure hook throws.
// Nothing may crash or read outside the input, a decal group may place only
// decal models of its own list, and whatever was read must write, read back
// without any failure, and write again to the same bytes.
//
// Input: byte 0 = the class (modulo 2), the rest = the stream.
#include "FuzzSupport.h"
#include "MwNod.h"
#include "Plug.h"
#include "PlugDecalModel.h"
#include "PlugResource.h"
#include "SystemFid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const u32 ClassIds[] = {PlugClassId_Resource, PlugClassId_DecalModel};

bool ReadInto(CMwNod& nod, const std::vector<u8>& bytes, const SFuzzKnownRefs& known)
{
    const bool whole = Fuzz_ReadWithRefs(nod, bytes, known);
    if (CPlugDecalModel* decal = MwNod_Cast<CPlugDecalModel>(&nod))
        for (SPlugDecalGroup* group : decal->Groups)
            for (const SPlugDecalInstance& instance : group->Instances)
                if (instance.Model)
                {
                    bool listed = false;
                    for (CMwNod* model : decal->SubModels)
                        listed |= model == instance.Model;
                    FuzzCheck(listed && instance.Model->IsA(PlugClassId_DecalModel));
                }
    return whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEngines();
    if (size == 0 || size > 0x100000)
        return 0;
    Fuzz_ResetNames();
    PlugResource_InstallIds();

    const u32 classId = ClassIds[data[0] % 2];
    std::vector<u8> stream(data + 1, data + size);

    SFuzzPlainAndOther<CPlugDecalModel> held;
    const SFuzzKnownRefs known = held.Known();
    Fuzz_CheckStableRoundTripOf(classId, stream, known, ReadInto);
    FuzzCheck(held.HeldOnce());
    return 0;
}
