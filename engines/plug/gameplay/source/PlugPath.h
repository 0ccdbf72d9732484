#pragma once
// CPlugPath: an ordered list of counted references to the nods that are its
// pieces. The same nod may stand twice (each element holds a reference); a
// null element stays null.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_Path = 0x09119000u;

class CPlugPath : public CMwNod
{
    MW_DECLARE_CLASS(CPlugPath, CMwNod)
public:
    CPlugPath();
    // Releases every piece.
    ~CPlugPath() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CFastBuffer<CMwNod*> Pieces;
};
