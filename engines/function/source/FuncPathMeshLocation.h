#pragma once
// CFuncPathMeshLocation: one named place along a path mesh's path.
//
// Chunk: 0x05021000, the name then the location (12 reals).

#include "FastString.h"
#include "Func.h"
#include "GmIso4.h"

class CFuncPathMeshLocation : public CFunc
{
    MW_DECLARE_CLASS(CFuncPathMeshLocation, CFunc)
    MW_MEMBER_TABLE_ACCESS(CFuncPathMeshLocation);
public:
    CFuncPathMeshLocation();
    ~CFuncPathMeshLocation() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    CFastString Name;
    GmIso4 Location;
};
