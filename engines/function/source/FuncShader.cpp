#include "FuncShader.h"

#include "MwMemberTable.h"

CFuncShader::CFuncShader()
{
}

CFuncShader::~CFuncShader()
{
}

MW_DEFINE_CLASS(CFuncShader, 0x05011000, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CFuncShader);

CFuncShaderState* CFuncShader::CreateState(CMwNod*)
{
    return new CFuncShaderState();
}

u32 CFuncShader::ApplyAtTime(u32 timeMs, CMwNod* target, CFuncShaderState** state)
{
    const f32 phase = GetPhase(timeMs);
    // Only the state is made here: InitState also resets what a function
    // did to its target (a layer's transforms), which a running animation
    // must keep.
    EnsureState(target, state);
    return ApplyPhase(phase, target, state);
}

void CFuncShader::InitState(CMwNod* target, CFuncShaderState** state)
{
    EnsureState(target, state);
}

void CFuncShader::EnsureState(CMwNod* target, CFuncShaderState** state)
{
    if (!state)
        return;
    if (*state && (*state)->GetKind() != GetStateKind())
    {
        delete *state;
        *state = nullptr;
    }
    if (!*state)
        *state = CreateState(target);
}

MW_DEFINE_NO_MEMBERS(CFuncShader);
