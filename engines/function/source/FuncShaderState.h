#pragma once
// CFuncShaderState: what a shader function keeps for one target between two
// applications. The base holds nothing; the functions that need more derive
// from it. The owner of the target keeps the state and deletes it through the
// virtual destructor.

#include "ClassicTypes.h"

// The kinds GetKind answers.
constexpr u32 FuncShaderState_Base = 0;
constexpr u32 FuncShaderState_LayerUV = 1;
constexpr u32 FuncShaderState_List = 2;
constexpr u32 FuncShaderState_BoneTweak = 3;

class CFuncShaderState
{
public:
    CFuncShaderState() = default;
    virtual ~CFuncShaderState() = default;

    CFuncShaderState(const CFuncShaderState&) = delete;
    CFuncShaderState& operator=(const CFuncShaderState&) = delete;

    virtual u32 GetKind() const { return FuncShaderState_Base; }
};
