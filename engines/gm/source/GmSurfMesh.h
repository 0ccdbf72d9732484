#pragma once
// GmSurfMesh: the collision shape of an indexed triangle mesh.
//
// What it keeps and stores: the vertices and 16-byte triangles, each with its
// own material index and surface id. While it is used (between the first
// BeginUse and the last EndUse) it also holds derived data for the queries:
// cooked triangles with their planes, and a box tree over them.
//
// Payload: a u32 version, written 6. Version 6: Vertices (u32 count, 12 bytes
// each), Triangles (u32 count, 16 bytes each, Flags written 0). Older versions
// stored the derived data instead of the triangles (5: cooked triangles and a
// tree; 4: cooked triangles and a legacy tree block; 1 to 3: legacy triangles
// and a legacy tree block); they are read back into triangles and the derived
// data is dropped, to be rebuilt on the next first use.
//
// A triangle index at or above the vertex count, and a version outside 1 to 6,
// fail the read: the mesh then keeps no triangle, so that nothing can index
// past its vertices.

#include "FastBuffer.h"
#include "GmSurf.h"
#include "GmSurfMeshTree.h"

struct GmSurfMeshTriangle {
    u32 V0, V1, V2; // the front side is that of (V1 - V0) x (V2 - V0)
    u8 MaterialId;  // surface id byte
    u8 Flags;       // transient, written 0
    u16 MaterialIndex;
};

struct GmSurfMeshCookedTriangle {
    GmVec3 Normal; // unit, or left unnormalised for a degenerate triangle
    f32 D;         // Normal . p + D = 0 on the plane
    u32 V0, V1, V2;
    u8 MaterialId;
    u8 Unused;
    u16 MaterialIndex;
};

static_assert(sizeof(GmSurfMeshTriangle) == 16, "stored triangles are 16 raw bytes");
static_assert(sizeof(GmSurfMeshCookedTriangle) == 32, "stored cooked triangles are 32 raw bytes");

// One mesh of a merge, placed.
struct GmSurfMeshPart {
    const class GmSurfMesh* Mesh;
    GmIso4 Location;
};

class GmSurfMesh : public GmSurf
{
public:
    GmSurfMesh();
    ~GmSurfMesh() override;

    void Archive(CClassicArchive* archive, u32 version) override;
    void SetDefault() override;
    // The tree's box while in use, otherwise the empty box.
    void GetLocalBox(GmBox& box) const override;
    void GetBox(const GmIso4& location, GmBox& box) const override;
    u32 IsMesh() const override;
    // Moves every vertex; a mirroring location also turns every triangle so
    // that front sides stay front sides.
    void Transform(const GmIso4& location) override;
    bool UpdateMaterialIds(const u8* idByIndex, u32 count) override;
    void SetMaterialId(u8 id) override;
    void OnFirstUse() override;
    void OnLastUse() override;

    // Vertices and triangles only.
    void CopyFrom(const GmSurfMesh& other);
    GmSurfMesh* CloneMesh() const;
    // All parts in one mesh, each transformed by its location.
    void SetFromParts(const GmSurfMeshPart* parts, u32 count);
    // Merges vertices whose squared distance is at most squaredTolerance and
    // removes the triangles this makes degenerate.
    void WeldVertices(f32 squaredTolerance);
    // True when every triangle's indices lie below the vertex count.
    bool HasValidIndices() const;

    CFastBuffer<GmVec3> Vertices;
    CFastBuffer<GmSurfMeshTriangle> Triangles;
    CFastBuffer<GmSurfMeshCookedTriangle> CookedTriangles;
    GmSurfMeshTree Tree;

private:
    void ReadOlderPayload(CClassicArchive* archive, u32 payloadVersion);
    // After the derived data changed shape: rebuilt at once while in use.
    void RebuildWhileInUse();
};

// The derived data of a mesh in use.
void GmSurfMesh_ComputeCookedTris(GmSurfMesh& mesh);
void GmSurfMesh_BuildAABBTree(GmSurfMesh& mesh);

// The payload version written.
constexpr u32 GmSurfMesh_PayloadVersion = 6;
