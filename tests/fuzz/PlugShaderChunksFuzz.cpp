// Fuzz target of the shader and material-effect readers: a shader, a shader
// pass, a custom material, an effect list, a fur effect, a DynaBump effect or
// a generic shader reads its chunk stream from the input. Reads fail the way an object-file
// load does: the read-failure hook throws. Nothing may crash or read outside
// the input, no nod may be taken for a class it is not, and whatever was read
// must write, read back without any failure, and write again to the same
// bytes.
//
// Input: byte 0 = the class (modulo 7), the rest = the stream.
#include "FuzzSupport.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "Plug.h"
#include "PlugLayerlessShaderTestSupport.h"
#include "PlugMaterialCustom.h"
#include "PlugMaterialFxDynaBump.h"
#include "PlugMaterialFxFur.h"
#include "PlugMaterialFxs.h"
#include "PlugShader.h"
#include "PlugShaderGeneric.h"
#include "PlugShaderPass.h"
#include "SystemFid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The base is abstract: the smallest shader there can be.
class CFuzzShader : public TTestLayerlessShader<CPlugShader>
{
    MW_DECLARE_CLASS(CFuzzShader, CPlugShader)
};

MW_DEFINE_CLASS(CFuzzShader, 0x2D0C2000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CFuzzShader);
MW_DEFINE_NO_MEMBERS(CFuzzShader);

// The generic shader is abstract as well; this one reads its colour record.
class CFuzzGenericShader : public TTestLayerlessShader<CPlugShaderGeneric>
{
    MW_DECLARE_CLASS(CFuzzGenericShader, CPlugShaderGeneric)
};

MW_DEFINE_CLASS(CFuzzGenericShader, 0x2D0C3000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CFuzzGenericShader);
MW_DEFINE_NO_MEMBERS(CFuzzGenericShader);

namespace {

const u32 ClassIds[] = {0x2D0C2000u, PlugClassId_ShaderPass, PlugClassId_MaterialCustom, 0x0907D000u, 0x0907C000u,
                        0x09081000u, 0x2D0C3000u};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        Fuzz_StartEngines();
        CMwClassInfo_Register(&CFuzzShader::ClassInfo);
        CMwClassInfo_Register(&CFuzzGenericShader::ClassInfo);
        return true;
    }();
    (void)started;
    if (size == 0 || size > 0x100000)
        return 0;
    Fuzz_ResetNames();

    const u32 classId = ClassIds[data[0] % 7];
    std::vector<u8> stream(data + 1, data + size);

    SFuzzPlainAndOther<CPlugShaderPass> held;
    const SFuzzKnownRefs known = held.Known();
    Fuzz_CheckStableRoundTripOf(classId, stream, known);
    FuzzCheck(held.HeldOnce() && !held.Other.Owner);
    return 0;
}
