/*
 * Samples one translation key function per bone at the given phase and writes the results into
 * consecutive constants of pass 0. ApplyPhase first makes the program's bone count large enough,
 * then finds the register, then samples the keys. Search hints sit in the per-target state, so
 * targets do not disturb each other's.
 */
#include "FuncShaderTweakKeysTranss.h"

#include "ClassicArchive.h"
#include "FuncArchive.h"
#include "FuncKeysTrans.h"
#include "FuncPlugSeams.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"

CFuncShaderTweakKeysTranss::CFuncShaderTweakKeysTranss()
{
    ParamId.SetFromName("BoneTransInVisuals");
}

CFuncShaderTweakKeysTranss::~CFuncShaderTweakKeysTranss()
{
    MwNodArray_ReleaseAll(KeysTranss);
}

MW_DEFINE_CLASS(CFuncShaderTweakKeysTranss, 0x05033000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncShaderTweakKeysTranss,
    {0x05033000, MwChunk_ReadWrite});

void CFuncShaderTweakKeysTranss::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05033000:
            FuncArchive_DoCountedNodArray(archive, this, "KeysTranss", KeysTranss, CFuncKeysTrans::ClassInfo.ClassId);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

CFuncShaderState* CFuncShaderTweakKeysTranss::CreateState(CMwNod*)
{
    CFuncTweakKeysTranssState* state = new CFuncTweakKeysTranssState();
    state->Hints.assign(KeysTranss.Count, 0u);
    return state;
}

u32 CFuncShaderTweakKeysTranss::ApplyPhase(f32 phase, CMwNod* shader, CFuncShaderState** state)
{
    IFuncPlugServices& plug = FuncPlug_Services();
    if (!shader || plug.GetPassCount(shader) == 0)
        return 0;
    CMwNod* program = plug.GetPassProgram(shader, 0);
    if (!program)
        return 0;
    const u32 n = KeysTranss.Count;
    // The define only grows: 12 in the program with 20 keys sets 20 and updates the program, 20
    // with 12 keys changes nothing.
    if (plug.GetProgramDefine(program, "DBoneCount", 0) < n)
    {
        plug.SetProgramDefine(program, "DBoneCount", n);
        plug.UpdateProgram(program);
    }
    u32 first = 0;
    if (!plug.FindProgramParam(program, ParamId, &first))
        return 0;
    CFuncShaderState* local = nullptr;
    if (!state)
        state = &local;
    EnsureState(shader, state);
    CFuncTweakKeysTranssState* hints = static_cast<CFuncTweakKeysTranssState*>(*state);
    // A kept state may date from a time with fewer keys; without this, Hints[i] below would run
    // past the end.
    if (hints->Hints.size() < n)
        hints->Hints.resize(n, 0u);
    u32 constantCount = 0;
    // The range test below adds in 64 bits, so the sum cannot wrap. With first 250 and 8 keys, 256
    // constants are too few for the 258 needed.
    GmVec4* constants = plug.GetPassConstants(shader, 0, &constantCount);
    // Too short for every bone: none is written.
    if (constants && u64(first) + n <= constantCount)
        for (u32 i = 0; i < n; i++)
        {
            // An empty slot still writes zeros, so constant first + i stays bone i's.
            GmVec3 t{0.0f, 0.0f, 0.0f};
            if (KeysTranss[i])
                static_cast<CFuncKeysTrans*>(KeysTranss[i])->GetValue(phase, &t, &hints->Hints[i],
                                                                      FuncKeysTrans_CatmullRom);
            constants[first + i] = GmVec4{t.x, t.y, t.z, 0.0f};
        }
    delete local;
    return 0;
}

MW_DEFINE_NO_MEMBERS(CFuncShaderTweakKeysTranss);
