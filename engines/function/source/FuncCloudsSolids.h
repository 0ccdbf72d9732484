#pragma once
// CFuncCloudsSolids: the cloud solids, by file identifier, and the size of the
// grid they are laid on.
//
// Chunks: 0x05047000 the files, 0x05047001 the grid size.

#include "FastBuffer.h"
#include "Func.h"
#include "GmVec.h"

class CSystemFid;

class CFuncCloudsSolids : public CFunc
{
    MW_DECLARE_CLASS(CFuncCloudsSolids, CFunc)
    MW_MEMBER_TABLE_ACCESS(CFuncCloudsSolids);
public:
    CFuncCloudsSolids();
    ~CFuncCloudsSolids() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // SolidFids at the path's end appends the fid of the given nod when it
    // is loaded from one; a longer path goes on inside the entry.
    u32 AddParamItem(CMwParamPath* path, const void* value) override;

    // The file list: u32 count, then one file identifier per entry.
    void ArchiveSolidFids(CClassicArchive* archive);

    CFastBuffer<CSystemFid*> SolidFids; // not counted: fids belong to their folders
    GmVec2 GridSizeXZ{16000.0f, 16000.0f};
};
