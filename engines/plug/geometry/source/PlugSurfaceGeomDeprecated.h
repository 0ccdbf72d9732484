#pragma once
// CPlugSurfaceGeomDeprecated: the holder that old files stored in place of a
// surface's shape. It is only ever read: the surface that references it takes
// its shape over on load (TakeShape), and nothing writes it again.
//
// The holder owns its shape outright (no count of its own): a new shape read
// replaces and deletes the previous one, and the destructor deletes what is
// still held. Box extents of its chunks are the two corners (min x, y, z, then
// max x, y, z).

#include "Plug.h"

class GmSurf;

class CPlugSurfaceGeomDeprecated : public CPlug
{
    MW_DECLARE_CLASS(CPlugSurfaceGeomDeprecated, CPlug)
public:
    CPlugSurfaceGeomDeprecated();
    ~CPlugSurfaceGeomDeprecated() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // The shape, given up: the holder keeps none afterwards. Null when it holds none.
    GmSurf* TakeShape();
    GmSurf* GetShape() const { return Shape; }

private:
    // Deletes the held shape and holds a new one of the kind (null for a kind
    // without a shape).
    GmSurf* ReplaceShape(u32 kind);
    void ReadKindShape(CClassicArchive* archive, bool withMaterialIndex);
    void ReadLegacyShape(CClassicArchive* archive);

    GmSurf* Shape = nullptr; // owned, not counted
};
