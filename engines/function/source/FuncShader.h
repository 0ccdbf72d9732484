#pragma once
// CFuncShader: the family of time functions that animate a shader. The owner
// drives a function with a time in milliseconds (ApplyAtTime); the function
// turns it into a phase (CFuncPlug::GetPhase) and applies that to its target
// (ApplyPhase), keeping what it needs between calls in a per-target state that
// it creates on first use and the owner deletes.

#include "FuncPlug.h"
#include "FuncShaderState.h"

class CFuncShader : public CFuncPlug
{
    MW_DECLARE_CLASS(CFuncShader, CFuncPlug)
public:
    CFuncShader();
    ~CFuncShader() override;

    // Virtual operations after those of CFuncPlug, in slot order.
    // A new state for target; the base state by default.
    virtual CFuncShaderState* CreateState(CMwNod* target);
    // The phase at timeMs applied to target, the state made first when *state
    // is null; ApplyPhase's answer.
    virtual u32 ApplyAtTime(u32 timeMs, CMwNod* target, CFuncShaderState** state);
    // Makes the state when *state is null.
    virtual void InitState(CMwNod* target, CFuncShaderState** state);
    virtual u32 ApplyPhase(f32 phase, CMwNod* target, CFuncShaderState** state) = 0;
    // The kind of the states CreateState makes.
    virtual u32 GetStateKind() const { return FuncShaderState_Base; }

    // Makes *state one of this function's kind: a null slot gets a new state,
    // and a state of another kind (a slot that a list handed on from another
    // child) is deleted and replaced. Nothing without a slot.
    void EnsureState(CMwNod* target, CFuncShaderState** state);
};
