// Fuzz target of the sprite shaders' reader: a sprite path shader reads its
// chunk stream (its path chunk, those of the apply shader, the generic shader
// and the shader base) from the input. Reads fail the way an
// object-file load does: the read-failure hook throws. Nothing may crash or
// read outside the input, no layer may be of another class than a bitmap
// address, the path must be a keys path, and whatever was read must write, read back without any failure,
// and write again to the same bytes. The known nods must come out as they
// went in: held once, owned by no shader.
//
// Input: the stream. Known nods: 0 a plain nod, 1 and 2 bitmap addresses, 3 a
// bitmap, 4 a pass, 5 a keys path; files 0 and 1.
#include "FuzzSupport.h"
#include "FuncKeysPath.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "Plug.h"
#include "PlugBitmap.h"
#include "PlugBitmapAddress.h"
#include "PlugEngine.h"
#include "PlugShaderApply.h"
#include "PlugShaderPass.h"
#include "PlugShaderSpritePath.h"
#include "SystemEngineClasses.h"
#include "SystemFid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr u32 KnownNods = 6;
constexpr u32 KnownFids = 2;

struct SKnown
{
    CMwNod* Nods[KnownNods];
    CSystemFid* Fids[KnownFids];
};

void Attach(CFuzzRefArchive& archive, const SKnown& known)
{
    for (u32 i = 0; i < KnownNods; i++)
        archive.Nods[i] = known.Nods[i];
    for (u32 i = 0; i < KnownFids; i++)
        archive.Fids[i] = known.Fids[i];
}

bool ReadInto(CMwNod& nod, const std::vector<u8>& bytes, const SKnown& known)
{
    CFuzzRefArchive archive;
    Attach(archive, known);
    return Fuzz_ReadStatus(nod, bytes, archive) == 0;
}

std::vector<u8> WriteOut(CMwNod& nod, const SKnown& known)
{
    CClassicBufferMemory memory;
    CFuzzRefArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    archive.FilterR = 1;
    Attach(archive, known);
    FuzzCheck(nod.Archive(&archive) == 0);
    return std::vector<u8>(memory.Data, memory.Data + memory.Size);
}

CMwNod* Create()
{
    CMwNod* nod = CMwNod_CreateByClassId(PlugClassId_ShaderSpritePath);
    FuzzCheck(nod != nullptr);
    nod->AddRef();
    return nod;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEngines();
    if (size > 0x100000)
        return 0;
    CMwNod_StaticShutdown();
    CMwId::StaticShutdown();
    CMwId::StaticInit();
    FuzzCheck(CMwNod::MwNod_StaticInit());

    const std::vector<u8> stream(data, data + size);
    CPlug plain;
    CPlugBitmapAddress first;
    CPlugBitmapAddress second;
    CPlugBitmap bitmap;
    CPlugShaderPass pass;
    CFuncKeysPath path;
    CMwNod* const nods[KnownNods] = {&plain, &first, &second, &bitmap, &pass, &path};
    for (CMwNod* nod : nods)
        nod->AddRef();
    CSystemFid fidA;
    CSystemFid fidB;
    const SKnown known = {{&plain, &first, &second, &bitmap, &pass, &path}, {&fidA, &fidB}};
    Fuzz_CheckStableRoundTrip(
        stream, [] { return Create(); },
        [&](CMwNod& nod, const std::vector<u8>& bytes) { return ReadInto(nod, bytes, known); },
        [&](CMwNod& nod) { return WriteOut(nod, known); });
    for (CMwNod* nod : nods)
        FuzzCheck(nod->RefCount == 1);
    FuzzCheck(!first.Owner && !second.Owner && !pass.Owner);
    return 0;
}
