#pragma once
// CPlugShaderSpritePath: a sprite shader that also holds the animation path
// its sprites follow (a counted CFuncKeysPath, null until set).
//
// Chunk 0x09069000: the path as one nod reference (null without a path); a
// nod of another class fails the load.
//
// Main thread only.

#include "PlugShaderSprite.h"

class CFuncKeysPath;

constexpr u32 PlugClassId_ShaderSpritePath = 0x09069000u;

class CPlugShaderSpritePath : public CPlugShaderSprite
{
    MW_DECLARE_CLASS(CPlugShaderSpritePath, CPlugShaderSprite)
public:
    CPlugShaderSpritePath();
    // Releases the path.
    ~CPlugShaderSpritePath() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // "FuncKeysPath": a path that goes on below the member is set on the held
    // path; otherwise the value becomes the held path.
    u32 SetParam(CMwParamPath* path, const void* value) override;

    CFuncKeysPath* GetFuncKeysPath() const { return FuncKeysPath; }
    // Holds path (counted) in place of the current one.
    void SetFuncKeysPath(CFuncKeysPath* path);

    CFuncKeysPath* FuncKeysPath = nullptr; // counted
};
