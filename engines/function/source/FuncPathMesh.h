#pragma once
// CFuncPathMesh: one 3-D visual placed, with an offset, at each of a list of
// named locations along a path. Data only: nothing here draws it.
//
// The locations are held by counted references, so that a location a file
// names twice is freed once, when its last holder lets it go.
//
// Chunks: 0x05020001 the locations; 0x05020000 of older files is empty.

#include "FastArray.h"
#include "Func.h"
#include "GmVec.h"

class CFuncPathMesh : public CFunc
{
    MW_DECLARE_CLASS(CFuncPathMesh, CFunc)
    MW_MEMBER_TABLE_ACCESS(CFuncPathMesh);
public:
    CFuncPathMesh();
    ~CFuncPathMesh() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    CFastArray<CMwNod*> Locations; // CFuncPathMeshLocation, counted
    GmVec3 OffsetVisualPos{0.0f, 0.0f, 0.0f};
    CMwNod* Visual = nullptr;      // CPlugVisual3D, counted
};
