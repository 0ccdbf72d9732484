#pragma once
// CFuncDayTime: one atmosphere record in a file of its own.
//
// Chunks 0x05045000 to 0x05045008 each hold a group of the record's
// positions; 0x05045003 is an older form of 0x05045004.

#include "Func.h"
#include "PlugAtmoParams.h"

#include <initializer_list>

class CFuncDayTime : public CFunc
{
    MW_DECLARE_CLASS(CFuncDayTime, CFunc)
public:
    CFuncDayTime();
    ~CFuncDayTime() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    SPlugAtmoParams Atmo;

private:
    void ArchivePositions(CClassicArchive* archive, std::initializer_list<u32> positions);
    void ArchiveFogMatter(CClassicArchive* archive);
};
