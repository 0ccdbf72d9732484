#pragma once
// CFuncCurves2Real: curve families (CFuncCurvesReal) placed along a further
// parameter, for functions of three parameters. The key list is an IFuncCurve,
// searched by the users with its segment and bracket searches; the evaluation
// lives with them.
//
// The class is registered under CMwNod but built on CFunc, and answers IsA
// for CFunc as well: a choice that keeps the registry's chain as files know
// it while family tests (IsA 0x05010000) still see a Function nod.
//
// Chunks: 0x05043000 the keys (count, then x and curve per key), 0x05043001 Id.
// Ownership: each key holds one reference to its curve.

#include "Func.h"
#include "FuncCurveKeys.h"
#include "MwId.h"

class CFuncCurves2Real : public CFunc
{
    MW_DECLARE_CLASS(CFuncCurves2Real, CMwNod)
public:
    CFuncCurves2Real();
    // Releases every curve.
    ~CFuncCurves2Real() override;

    bool IsA(u32 classId) const override;
    CMwId* GetIdPtr() override { return &Id; }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // "Xs" and "Curves2" (FuncCurvesKeyList.h gives the rules).
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    u32 AddParamItem(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;

    // Fields after those of CFunc.
    CMwId Id;
    CFuncCurveNodKeys Keys; // counted CFuncCurvesReal nods
};
