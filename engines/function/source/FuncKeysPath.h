#pragma once
// CFuncKeysPath: the keys of a drawn path: translation, rotation and a vector
// per key, with a drawing mode and its parameters and two optional blocks.
// Nothing here evaluates a path; the class keeps and archives what its users
// read.
//
// Chunks: 0x0500A002 is written (the draw-mode part, both blocks, then
// UseTangentOrientation); 0x0500A000 (the draw-mode part alone) and 0x0500A001
// (without UseTangentOrientation) come from older files.

#include "FuncKeysTransQuat.h"

struct SFuncKeysPathBlock
{
    u32 IsSet = 0;
    GmVec3 VecA = {0.0f, 0.0f, 0.0f};
    f32 Value = 0.0f;
    GmVec3 VecB = {0.0f, 0.0f, 0.0f};
};

class CFuncKeysPath : public CFuncKeysTransQuat
{
    MW_DECLARE_CLASS(CFuncKeysPath, CFuncKeysTransQuat)
    MW_MEMBER_TABLE_ACCESS(CFuncKeysPath);
public:
    enum EPathDrawMode : u32
    {
        Line = 0,
        BSpline = 1,
        BSplineTension = 2,
        BSplineBias = 3,
        BezierSpline = 4,
        BetaSpline = 5,
        Hermite = 6,
    };

    CFuncKeysPath();
    ~CFuncKeysPath() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void ClearKeys() override;
    void RemoveKey(u32 index) override;

    // Fields after those of CFuncKeysTransQuat.
    CFastArray<GmVec3> KeyVectors;
    u32 DrawMode = BSplineTension;
    f32 DrawParam0 = 0.0f; // the parameter of the current mode
    f32 DrawParam1 = 1.0f; // the beta spline's skew
    u32 UseTangentOrientation = 0;
    SFuncKeysPathBlock OptionalBlock1;
    SFuncKeysPathBlock OptionalBlock2;

protected:
    bool HasOneValuePerKey() const override { return Super::HasOneValuePerKey() && KeyVectors.Count == Xs.Count; }
    void InsertNeutralValues(u32 index) override;

private:
    // The vectors, the mode and the parameters the mode keeps.
    void ArchiveDrawMode(CClassicArchive* archive);
};
