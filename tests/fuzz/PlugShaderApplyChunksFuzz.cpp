// Fuzz target of the apply shader's reader: an apply shader reads its chunk
// stream (its own chunks, those of the generic shader and of the shader base)
// from the input, and prepares itself after the load. Reads fail the way an
// object-file load does: the read-failure hook throws. Nothing may crash or
// read outside the input, no layer may be of another class than a bitmap
// address, and whatever was read must write, read back without any failure,
// and write again to the same bytes. The known nods must come out as they
// went in: held once, owned by no shader.
//
// Input: the stream. Known nods: 0 a plain nod, 1 and 2 bitmap addresses, 3 a
// bitmap, 4 a pass; files 0 and 1.
#include "FuzzSupport.h"
#include "MwNod.h"
#include "Plug.h"
#include "PlugBitmap.h"
#include "PlugBitmapAddress.h"
#include "PlugShaderApply.h"
#include "PlugShaderPass.h"
#include "SystemFid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEngines();
    if (size > 0x100000)
        return 0;
    Fuzz_ResetNames();

    const std::vector<u8> stream(data, data + size);
    CPlug plain;
    CPlugBitmapAddress first;
    CPlugBitmapAddress second;
    CPlugBitmap bitmap;
    CPlugShaderPass pass;
    CMwNod* const nods[] = {&plain, &first, &second, &bitmap, &pass};
    for (CMwNod* nod : nods)
        nod->AddRef();
    CSystemFid fidA;
    CSystemFid fidB;
    const SFuzzKnownRefs known = {{&plain, &first, &second, &bitmap, &pass}, {&fidA, &fidB}};
    Fuzz_CheckStableRoundTripOf(PlugClassId_ShaderApply, stream, known);
    for (CMwNod* nod : nods)
        FuzzCheck(nod->RefCount == 1);
    FuzzCheck(!first.Owner && !second.Owner && !pass.Owner);
    return 0;
}
