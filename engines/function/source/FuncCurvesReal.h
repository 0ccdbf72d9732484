#pragma once
// CFuncCurvesReal: real key curves (CFuncKeysReal) placed along a first
// parameter x; between two keys a user blends the two neighbouring curves. The
// key list is an IFuncCurve, searched by the users with its segment and
// bracket searches; the evaluation lives with them.
//
// The class is registered under CMwNod but built on CFunc, and answers IsA
// for CFunc as well: a choice that keeps the registry's chain as files know
// it while family tests (IsA 0x05010000) still see a Function nod.
//
// Chunks: 0x05042000 the keys (count, then x and curve per key), 0x05042001 Id.
// Ownership: each key holds one reference to its curve.

#include "Func.h"
#include "FuncCurveKeys.h"
#include "MwId.h"

class CFuncCurvesReal : public CFunc
{
    MW_DECLARE_CLASS(CFuncCurvesReal, CMwNod)
public:
    CFuncCurvesReal();
    // Releases every curve.
    ~CFuncCurvesReal() override;

    bool IsA(u32 classId) const override;
    CMwId* GetIdPtr() override { return &Id; }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // "Xs" and "Curves" (FuncCurvesKeyList.h gives the rules).
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    u32 AddParamItem(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;

    // Fields after those of CFunc.
    CMwId Id;
    CFuncCurveNodKeys Keys; // counted CFuncKeysReal nods
};
