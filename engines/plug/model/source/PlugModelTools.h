#pragma once
// CPlugModelTools: the stateless operations on a CPlugModelMesh that the
// readers, the conversions and the exports share. None keeps state between
// calls, none reports anything, and each opens a profiling scope named after
// it. A corner value of PlugMesh_NoValue is never used as an index; it stays
// so through every renumbering.
//
// Topology and geometry (PlugModelTools.cpp): triangulation into fans, the
// merge of several placed meshes, the two transforms, the polygon rings, the
// position weld and the weld of corner attributes around each position.
// Consolidation and normals (PlugModelToolsConsolidate.cpp): the compact
// welded form before export, smoothing groups to normals, and the renumbering
// primitives. Materials, influences and morphs (PlugModelToolsMaterials.cpp):
// unused or equal material slots, joints and empty targets dropped.
// Tangents (PlugModelToolsTangents.cpp), unique indexation and the vertex-cache
// order (PlugModelToolsIndexation.cpp), sub-meshes and splits
// (PlugModelToolsSplit.cpp), material needs and UV layers
// (PlugModelToolsNeeds.cpp) and the export to visuals (PlugModelExport.h).

#include "FastBuffer.h"
#include "GmIso4.h"
#include "MeshConsolidateParams.h"
#include "PlugModelMesh.h"

#include <functional>

class CPlugSurface;

// One link of a polygon ring: the next link (PlugMesh_NoValue at the end) and
// a polygon that uses the ring's value.
struct SPlugMeshRingLink
{
    u32 Next;
    u32 Polygon;
};

class CPlugModelLodMesh;

// The memory one run of the vertex-cache order works in. A caller that orders
// many meshes keeps one and lends it to run after run. A caller that orders on
// several threads sizes one per thread on its own thread
// (CPlugModelTools::ReserveVertexCacheWork) and frees it there: a helper
// thread's heap keeps what the thread freed, out of reach of the calling
// thread and of the system, until the process ends.
struct SPlugVertexCacheWork
{
    struct SVertex
    {
        u32 Offset;    // of its list of triangles
        u32 Remaining; // triangles not yet emitted, at the front of its list
        u32 Position;  // in the cache, the cache size when just beyond it, or not cached
        f32 Bound;     // at least the score of each triangle left, while cached
    };
    // A triangle left with its score, as the order last saw it.
    struct SLeft
    {
        f32 Score;
        u32 Triangle;
    };
    CFastBuffer<SVertex> Vertices;
    CFastBuffer<f32> Scores;
    CFastBuffer<u32> Lists;
    CFastBuffer<u8> Emitted;
    CFastBuffer<SLeft> Left;     // the triangles left, best first, for when the cache runs dry
    CFastBuffer<u8> Changed;     // per vertex: a corner emitted since Left was last brought up to date
    CFastBuffer<u32> ChangedList; // those vertices
};

// The cell of a grid split, per axis.
struct SPlugMeshCellKey
{
    s32 X, Y, Z;
};

struct CPlugModelTools
{
    // Topology and geometry.
    static void MeshTriangulate(CPlugModelMesh* mesh);
    // A new mesh (the caller takes the reference) or null for an empty list.
    // Every channel any of the meshes has is kept; the corners of a mesh
    // without it point at one default value (opaque white for colours, zeros
    // otherwise). A mirroring placement reverses its polygons' winding.
    static CPlugModelMesh* MeshMerge(CPlugModelMesh* const* meshes, u32 count, const GmIso4* locations,
                                     u32 createSubInfluences, const SMeshConsolidateParams* params);
    // Points by the transform, directions by its rotation part.
    static void MeshTransform(CPlugModelMesh* mesh, const GmIso4* transform);
    // The transform for placements that may mirror or scale: the winding is
    // reversed when it mirrors, directions go through the inverse transpose and
    // are renormalised.
    static void MeshFixMirroredWinding(CPlugModelMesh* mesh, const GmIso4* transform);
    static void MeshComputePolyRings(const CPlugModelMesh* mesh, u32 channel, CFastBuffer<u32>& heads,
                                     CFastBuffer<SPlugMeshRingLink>& links);
    static void MeshWeldPositions(CPlugModelMesh* mesh, u32 channel, f32 distance, f32 weightTolerance);
    static void MeshWeldVertexAttributes(CPlugModelMesh* mesh, u32 positionChannel,
                                         const SMeshConsolidateParams* params, const u32* channels,
                                         u32 channelCount);

    // Consolidation and normals.
    static void MeshConsolidate(CPlugModelMesh* mesh, const SMeshConsolidateParams* params);
    static void MeshConvertPolySmoothingGroupsToPolyNormals(CPlugModelMesh* mesh, const SMeshConsolidateParams* params,
                                                            u32 positionChannel, u32 normalChannel);
    static void MeshRemoveUnusedValues(CPlugModelMesh* mesh);
    static void MeshRemoveDegeneratePolygons(CPlugModelMesh* mesh, f32 minSize);
    static void MeshReorderPolygons(CPlugModelMesh* mesh, const u32* polygons, u32 count);
    static void MeshRemapChannel(CPlugModelMesh* mesh, u32 channel, const u32* newToOld, u32 newCount,
                                 const u32* oldToNew);
    static void MeshRemapChannelValues(CPlugModelMesh* mesh, u32 channel, const u32* newToOld, u32 newCount);
    static GmVec3 MeshComputePolyNormal(const CPlugModelMesh* mesh, u32 positionChannel, u32 polygon);
    // The hashed weld of one value store (channel 1-9): equal values shared.
    static void MeshWeldValueStore(CPlugModelMesh* mesh, u32 channel);

    // Materials, influences and morphs.
    static void MeshGetUsedMaterialSlots(const CPlugModelMesh* mesh, CFastBuffer<u32>* used);
    static void MeshOptimizeMaterialCount(CPlugModelMesh* mesh, CFastBuffer<u32>* keptOldSlots);
    static void MeshMergeMaterialSlots(CPlugModelMesh* mesh, CPlugModelMesh** out);
    // The same fold made on the mesh itself.
    static void MeshMergeMaterialSlotsInPlace(CPlugModelMesh* mesh);
    static void MeshApplyMaterialSlotRemap(CPlugModelMesh* mesh, CMwNod* const* materials, const CMwId* ids,
                                           CMwNod* const* users, u32 newCount, const u32* oldToNew);
    static void MeshOptimizeInfluenceCount(CPlugModelMesh* mesh);
    static void MeshOptimizeMorphCount(CPlugModelMesh* mesh);
    static void MeshGetMaterialIds(const CPlugModelMesh* mesh, CFastBuffer<u32>* out);

    // Tangents: a Tangent channel for a triangle mesh with normals and a first
    // texture layer; nothing otherwise.
    static void MeshAutoComputeVertexTangents(CPlugModelMesh* mesh);

    // Unique indexation: one index per distinct tuple of the listed channels'
    // corner values, so that value i of every channel belongs to vertex i.
    // False, with the mesh left as it is, when a corner value lies beyond its
    // channel's store or the look-up of its corner tuples could not be had.
    static bool MeshMakeUniqueIndexation(CPlugModelMesh* mesh, const u32* channels, u32 channelCount);
    // Reorders the triangles of a uniquely indexed one-block triangle mesh for
    // a 32-entry vertex cache and renumbers the vertices by first use.
    static void MeshOptmizeVertexCache(CPlugModelMesh* mesh);
    // The reordering core (cache sizes up to 64).
    static void OptimizeVertexCache(const u32* indices, u32 indexCount, u32 vertexCount, u32* outIndices,
                                    u16 cacheSize);
    // The same order as triangle numbers: outTriangles[i] is the input
    // triangle that OptimizeVertexCache writes i-th.
    // Works in work, which it grows only beyond what ReserveVertexCacheWork
    // gave it for as many triangles and vertices.
    static void OrderTrianglesForVertexCache(const u32* indices, u32 triangleCount, u32 vertexCount,
                                             u32* outTriangles, u16 cacheSize, SPlugVertexCacheWork* work);
    static void ReserveVertexCacheWork(SPlugVertexCacheWork* work, u32 triangleCount, u32 vertexCount);
    static f32 VertexScore(u32 remainingTriangles, u32 cachePosition, u32 cacheSize);

    // Sub-meshes and splits. Output lists hold one reference per part; the
    // splits by material and by grid release what the list held first, the
    // others append. A part may be the mesh itself.
    static CPlugModelMesh* MeshExtractSubMesh(const CPlugModelMesh* mesh, const CFastBuffer<u32>& polygons,
                                              const CFastBuffer<u32>& sprites, const CFastBuffer<u32>& lines,
                                              CFastBuffer<u32>* keptOldSlots);
    static CPlugModelMesh* MeshExtractSubMeshByMaterials(const CPlugModelMesh* mesh, const CFastBuffer<u32>* slots,
                                                         CFastBuffer<u32>* keptOldSlots);
    static void MeshSplitByMaterial(CPlugModelMesh* mesh, CFastBuffer<CPlugModelMesh*>* out);
    static void MeshSplitByMaxIndexation(CPlugModelMesh* mesh, CFastBuffer<CPlugModelMesh*>* out,
                                         u32 maxIndexation);
    // The same pieces, in the same order, each given to take as soon as it is
    // made, with one reference that take owns: a large mesh's pieces need not
    // all live at once. With orderForVertexCache, each piece is first ordered
    // as MeshOptmizeVertexCache orders it; the orders of the pieces of a
    // uniquely indexed triangle mesh are found on up to threadCount threads
    // (Plug_ThreadCount), with the same result for any count. False, with no
    // piece given, when the look-up of the mesh's corners could not be had (the
    // mesh is left as it is).
    static bool MeshSplitByMaxIndexationEach(CPlugModelMesh* mesh, u32 maxIndexation,
                                             const std::function<void(CPlugModelMesh*)>& take,
                                             bool orderForVertexCache = false, u32 threadCount = 1);
    static void MeshSplitByMaxJoints(CPlugModelMesh* mesh, CFastBuffer<CPlugModelMesh*>* out, u32 maxJoints);
    static void MeshSplitByGrid(CPlugModelMesh* mesh, const GmIso4* location, const GmVec3* origin,
                                const GmVec3* cellSize, CFastBuffer<CPlugModelMesh*>* out,
                                CFastBuffer<SPlugMeshCellKey>* keys);
    // out receives new LOD meshes (one reference each), one per grid cell.
    static void LodMeshesSplitByGrid(const CPlugModelLodMesh* lod, const GmIso4* location, const GmVec3* origin,
                                     const GmVec3* cellSize, CFastBuffer<CPlugModelLodMesh*>* out);

    // Collision surfaces (PlugModelToolsSurface.cpp). Materials of surface id
    // 28 ("NotCollidable") give no collision geometry.
    // One surface (never null, the caller takes the reference) of the mesh's
    // spheres, boxes (as ellipsoids) and collidable polygons; its materials are
    // the mesh's slots, a slot without a material taking the shared default of
    // its MaterialUser's surface id.
    static CPlugSurface* MeshExportToSurface(const CPlugModelMesh* mesh);
    // One surface per collidable primitive and one per mesh with collidable
    // polygons, appended with its location; the list holds one reference each.
    static void MeshesExportToSurfaces(const CFastBuffer<CPlugModelMesh*>* meshes,
                                       const CFastBuffer<GmIso4>* locations, CFastBuffer<CPlugSurface*>* outSurfaces,
                                       CFastBuffer<GmIso4>* outLocations);
    // The placed meshes as one collision mesh (positions, polygons, slots,
    // primitives), consolidated; null when there is nothing to merge.
    static CPlugModelMesh* MeshMergeTransformed(const CFastBuffer<CPlugModelMesh*>* meshes, const GmIso4* locations,
                                                const SMeshConsolidateParams* params);
};

// f rounded down (or to the nearest with round), as a 32-bit integer that
// saturates at its limits; NaN gives 0. Values read from files may be anything.
s32 PlugModelTools_FloorToInt(f64 f);
s32 PlugModelTools_RoundToInt(f64 f);
// A colour component as the byte a Direct3D colour stores: x 255, rounded half
// away from zero, without clamping (the low byte of the integer).
u8 PlugModelTools_ColorByte(f32 v);

// The directions of normals under a matrix m: the cofactor matrix of m with
// the sign of its determinant, which is the inverse transpose up to a
// positive scale and exists for every matrix, however small its determinant.
GmMat3 PlugModelTools_NormalMatrix(const GmMat3& m);
