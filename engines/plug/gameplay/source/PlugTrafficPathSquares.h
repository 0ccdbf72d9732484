#pragma once
// CPlugTrafficPathSquares: a path of grid squares that traffic moves along.
// The squares' four values are stored as they stand (0 until read).

#include "FastBuffer.h"
#include "FastString.h"
#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugClassId_TrafficPathSquares = 0x090D0000u;

// One grid square: three naturals.
struct SPlugTrafficSquare
{
    u32 X, Y, Z;
};

// The computed "Name" member of the square classes: the text of id, taken at
// each read into text (the value's storage).
u32 PlugTraffic_GetSquaresName(const CMwId& id, CFastString& text, CMwParamPath* path, CMwParamValue* out);

class CPlugTrafficPathSquares : public CMwNod
{
    MW_DECLARE_CLASS(CPlugTrafficPathSquares, CMwNod)
public:
    CPlugTrafficPathSquares();
    ~CPlugTrafficPathSquares() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;

    CMwId Id;
    CFastBuffer<SPlugTrafficSquare> Squares;
    f32 Reals[4] = {0.0f, 0.0f, 0.0f, 0.0f};

private:
    void ArchivePayload(CClassicArchive* archive);
    CFastString NameText;
};
