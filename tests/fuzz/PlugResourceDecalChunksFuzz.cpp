// Fuzz target of the built-in resources' table and the decal model's chunks:
// a CPlugResource or a CPlugDecalModel reads its chunk stream from the input.
// Reads fail the way an object-file load does: the read-failure hook throws.
// Nothing may crash or read outside the input, a decal group may place only
// decal models of its own list, and whatever was read must write, read back
// without any failure, and write again to the same bytes.
//
// Input: byte 0 = the class (modulo 2), the rest = the stream.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwNod.h"
#include "Plug.h"
#include "PlugDecalModel.h"
#include "PlugEngine.h"
#include "PlugResource.h"
#include "SystemEngineClasses.h"
#include "SystemFid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const u32 ClassIds[] = {PlugClassId_Resource, PlugClassId_DecalModel};

struct SKnown
{
    CMwNod* Nods[2];
    CSystemFid* Fids[2];
};

void Attach(CFuzzRefArchive& archive, const SKnown& known)
{
    for (u32 i = 0; i < 2; i++)
    {
        archive.Nods[i] = known.Nods[i];
        archive.Fids[i] = known.Fids[i];
    }
}

bool ReadInto(CMwNod& nod, const std::vector<u8>& bytes, const SKnown& known)
{
    CFuzzRefArchive archive;
    Attach(archive, known);
    const bool whole = Fuzz_ReadFrom(nod, bytes, archive);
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

std::vector<u8> WriteOut(CMwNod& nod, const SKnown& known)
{
    CFuzzRefArchive archive;
    archive.FilterR = 1;
    Attach(archive, known);
    return Fuzz_WriteOut(nod, archive);
}

CMwNod* Create(u32 classId)
{
    CMwNod* nod = CMwNod_CreateByClassId(classId);
    FuzzCheck(nod != nullptr);
    nod->AddRef();
    return nod;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        SystemEngine_RegisterClasses();
        PlugEngine_RegisterClasses();
        return true;
    }();
    (void)started;
    if (size == 0 || size > 0x100000)
        return 0;
    // A fresh name table (and registry start-up) for each input, so that a long
    // run never fills the table.
    CMwNod_StaticShutdown();
    CMwId::StaticShutdown();
    CMwId::StaticInit();
    FuzzCheck(CMwNod::MwNod_StaticInit());
    PlugResource_InstallIds();

    const u32 classId = ClassIds[data[0] % 2];
    std::vector<u8> stream(data + 1, data + size);

    // A plain nod and a decal model, held by the target so that the readers
    // never free them, and two files.
    CPlug plain;
    CPlugDecalModel decal;
    plain.AddRef();
    decal.AddRef();
    CSystemFid fidA;
    CSystemFid fidB;
    const SKnown known = {{&plain, &decal}, {&fidA, &fidB}};
    Fuzz_CheckStableRoundTrip(
        stream, [&] { return Create(classId); },
        [&](CMwNod& nod, const std::vector<u8>& bytes) { return ReadInto(nod, bytes, known); },
        [&](CMwNod& nod) { return WriteOut(nod, known); });
    FuzzCheck(plain.RefCount == 1 && decal.RefCount == 1);
    return 0;
}
