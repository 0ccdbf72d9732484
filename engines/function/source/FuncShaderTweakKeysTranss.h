#pragma once
// CFuncShaderTweakKeysTranss: bone translations for a GPU program, one key
// function per bone, written into the constants of the shader's first pass
// at the register of the program parameter ParamId. The phase is the key
// time, so the keys lie in [0, 1).
//
// The key functions are held by counted references: a file may name one key
// function from several places, and each holder keeps its own reference.
//
// Chunk: 0x05033000, the count then each key function as a nod reference.

#include "FastArray.h"
#include "FuncShader.h"
#include "MwId.h"

#include <vector>

class CFuncTweakKeysTranssState : public CFuncShaderState
{
public:
    u32 GetKind() const override { return FuncShaderState_BoneTweak; }
    std::vector<u32> Hints; // one search hint per key function
};

class CFuncShaderTweakKeysTranss : public CFuncShader
{
    MW_DECLARE_CLASS(CFuncShaderTweakKeysTranss, CFuncShader)
public:
    CFuncShaderTweakKeysTranss();
    ~CFuncShaderTweakKeysTranss() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    CFuncShaderState* CreateState(CMwNod* target) override;
    u32 ApplyPhase(f32 phase, CMwNod* target, CFuncShaderState** state) override;
    u32 GetStateKind() const override { return FuncShaderState_BoneTweak; }

    CFastArray<CMwNod*> KeysTranss; // CFuncKeysTrans, counted
    CMwId ParamId;
};
