#pragma once
// CPlugSurface: a collision surface. It holds one collision shape (GmSurf), the
// ordered materials that the shape's primitives and triangles select by their
// 16-bit material index, and an optional skeleton. The importer builds one per
// collision mesh and saves it as its own object file.
//
// Materials without a file of their own are the shared surface defaults (one
// per surface id, PlugMaterial_GetSurfaceDefault); the file stores such an
// entry as its surface id alone, so that every surface shares them again after
// a load.
//
// The shape keeps a copy of each material's surface id byte. After the
// materials change, CPlugSurface_UpdateSurfMaterialIds refreshes the copies.
// Only chunk 0x0900C003 is written; the three older ones are still read (the
// oldest through the legacy shape holder, CPlugSurfaceGeomDeprecated).
//
// Members: "Materials" (counted, by index or into an element), "Skel", the
// action "UpdateSurfMaterialIdsFromMaterialIndexs", and the shape's kind and
// primitive dimensions "GmSurfType", "Radius", "Radii", "AABBCenter",
// "AABBHalfSize", computed from the shape: a dimension that the shape's kind
// does not have reads as its neutral value and drops a write.

#include "FastBuffer.h"
#include "Plug.h"

class GmSurf;

// The highest version of the current chunk this program reads and the one it writes.
constexpr u32 PlugSurface_ChunkVersion = 2;
// The shape version written inside the current chunk.
constexpr u32 PlugSurface_ShapeVersion = 1;

class CPlugSurface : public CPlug
{
    MW_DECLARE_CLASS(CPlugSurface, CPlug)
public:
    CPlugSurface();
    ~CPlugSurface() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // A sphere of radius 1 with the shared default material of surface id 0.
    void SetDefaultContent() override;

    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    u32 AddParamItem(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;

    // Takes a reference to the new shape (may be null) and lets the old one go.
    void SetGeom(GmSurf* shape);
    GmSurf* GetGeom() const { return Geom; }
    // Appends a counted reference (null is kept as an empty entry).
    void AddMaterial(CMwNod* material);
    void ClearMaterials();
    // The shape's surface ids from the materials' (the member action).
    void UpdateSurfMaterialIdsFromMaterialIndexs();

    // Fields after those of CPlug, in order.
    CFastBuffer<CMwNod*> Materials; // counted CPlugMaterial references
    GmSurf* Geom = nullptr;         // counted through GmSurf::AddRef / Release
    CMwNod* Skel = nullptr;         // counted CPlugSkel, may be null

private:
    u32 SetGeomType(u32 kind);
    bool ArchiveMaterials(CClassicArchive* archive);
    bool ArchiveSurfaceIds(CClassicArchive* archive, CFastBuffer<u8>& ids);
    bool CheckSurfaceIdsRead(const CFastBuffer<u8>& ids) const;
    void RestoreEmbeddedSurfaceIds(const CFastBuffer<u8>& ids);
    void ArchiveCurrent(CClassicArchive* archive, u32 chunkId);
    void ReadOlder(CClassicArchive* archive, u32 chunkId);
    void TakeLegacyShape(CMwNod* legacy);
};

// The shape's kind when the surface has none.
constexpr u32 PlugSurface_NoGeomType = 0xFFFFFFFFu;

// Each primitive (each triangle of a mesh) takes the surface id of the
// material its index names. Nothing happens for an empty list or no shape.
void CPlugSurface_UpdateSurfMaterialIds(GmSurf* shape, const CFastBuffer<CMwNod*>& materials);
