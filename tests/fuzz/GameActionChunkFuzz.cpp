// Fuzz target of the action model's chunk stream (0x2E008000 and its older id
// 0x03004000), read the way an object-file load reads it (a failed read
// throws) with a plain nod, a bullet model and two files to refer to. Nothing
// may crash or read outside the input, and whatever was read must write
// again.
#include "FuzzSupport.h"
#include "GameActionModel.h"
#include "GameEngine.h"
#include "PlugBulletModel.h"
#include "ScriptEngine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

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
    if (size > 0x100000)
        return 0;
    const std::vector<u8> stream(data, data + size);
    SFuzzPlainAndOther<CPlugBulletModel> refs;
    {
        const CFuzzThrowingReads throwing;
        CGameActionModel* action = new CGameActionModel;
        action->AddRef();
        if (Fuzz_ReadWithRefs(*action, stream, refs.Known()))
            Fuzz_WriteWithRefs(*action, refs.Known(), false);
        action->Release();
    }
    FuzzCheck(refs.HeldOnce());
    return 0;
}
