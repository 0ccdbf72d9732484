/*
 * Holds a triangle mesh and derives from it the planes and the box tree that collision queries
 * walk. The derived data is built by OnFirstUse and freed by OnLastUse; transforming, merging and
 * welding a mesh in use rebuild it, so that queries do not meet planes of old geometry. Building
 * it indexes Vertices without a test, which is why reading checks the triangle indices first and
 * drops the triangles when the check fails.
 */
#include "GmSurfMesh.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "ClassicProfiler.h"
#include "GmSurfMeshWeld.h"

#include <cmath>

namespace {

// The triangle record of payload versions 1 to 3.
struct SLegacyTriangle {
    // Field order and sizes are the stored form: 12 + 4 + 12 + 2 + 2 = 32 bytes.
    GmVec3 Normal;
    f32 D;
    u32 V0, V1, V2;
    u16 MaterialIndex;
    u16 Unused;
};

// A node of the legacy tree blocks of versions 1 to 4, read and dropped.
struct SLegacyTreeItem {
    // Only the size matters: it moves the stream past each item.
    u8 Bytes[32];
};

static_assert(sizeof(SLegacyTriangle) == 32 && sizeof(SLegacyTreeItem) == 32, "stored as 32 raw bytes");

} // namespace

GmSurfMesh::GmSurfMesh() : GmSurf(GmSurfType_Mesh) {}

GmSurfMesh::~GmSurfMesh() {}

// Archive

void GmSurfMesh::Archive(CClassicArchive* archive, u32)
{
    if (archive->IsWriting)
    {
        // Clears the flags in the mesh itself, because the triangles are written as they lie in
        // memory.
        for (GmSurfMeshTriangle& triangle : Triangles)
            triangle.Flags = 0;
        u32 payloadVersion = GmSurfMesh_PayloadVersion;
        archive->DoNat32(&payloadVersion);
        Vertices.Archive(archive);
        Triangles.Archive(archive);
        return;
    }

    // Failures are noticed by comparing this counter, as the archive calls here return nothing
    // that is tested.
    const u32 failuresBefore = ClassicArchive_GetReadFailureCount();
    u32 payloadVersion = 0;
    archive->DoNat32(&payloadVersion);
    // Up to here the mesh is untouched, so an unreadable or unknown version leaves its earlier
    // contents in place.
    if (ClassicArchive_GetReadFailureCount() != failuresBefore)
        return;
    if (payloadVersion < 1 || payloadVersion > GmSurfMesh_PayloadVersion)
    {
        // What follows cannot be passed over without knowing its form.
        ClassicLog_LogLinef("[Gm] Collision mesh of unknown version %u (at most %u).", payloadVersion,
                            GmSurfMesh_PayloadVersion);
        ClassicArchive_OnReadFailure();
        return;
    }
    if (payloadVersion == GmSurfMesh_PayloadVersion)
    {
        Vertices.Archive(archive);
        Triangles.Archive(archive);
    }
    else
        ReadOlderPayload(archive, payloadVersion);

    // The index check runs only after a clean read. Vertices may stay after a failure: without
    // triangles nothing refers to them.
    if (ClassicArchive_GetReadFailureCount() != failuresBefore)
        Triangles.Free();
    else if (!HasValidIndices())
    {
        ClassicLog_LogLinef("[Gm] Collision mesh with a triangle beyond its %u vertices.", Vertices.Count);
        ClassicArchive_OnReadFailure();
        Triangles.Free();
    }
    // Also runs after a failure, since derived data of the earlier contents would otherwise
    // outlive the triangles it came from.
    RebuildWhileInUse();
}

void GmSurfMesh::ReadOlderPayload(CClassicArchive* archive, u32 payloadVersion)
{
    Vertices.Archive(archive);

    CFastBuffer<GmSurfMeshCookedTriangle> cooked;
    if (payloadVersion >= 4)
        cooked.Archive(archive);
    else
    {
        CFastBuffer<SLegacyTriangle> legacy;
        legacy.Archive(archive);
        cooked.SetCount(legacy.Count);
        for (u32 i = 0; i < legacy.Count; i++)
        {
            const SLegacyTriangle& from = legacy[i];
            // The two zeros are the surface id and the unused byte. The old record has no surface
            // id, so it stays 0 until the material ids are updated.
            cooked[i] = {from.Normal, from.D, from.V0, from.V1, from.V2, 0, 0, from.MaterialIndex};
        }
    }

    // Present in each older payload, but it selects the block's form only below version 5.
    u32 treeVersion = 0;
    archive->DoNat32(&treeVersion);
    if (payloadVersion == 5)
    {
        // The stored tree: dropped with the rest of the derived data.
        CFastBuffer<GmSurfMeshTreeNode> nodes;
        nodes.Archive(archive);
    }
    else if (treeVersion == 1)
    {
        // Tree version 1 is just two words. A value outside 1 to 3 is taken to have nothing after
        // it.
        u32 words[2] = {0, 0};
        archive->DoNat32(&words[0]);
        archive->DoNat32(&words[1]);
    }
    else if (treeVersion == 2 || treeVersion == 3)
    {
        CFastBuffer<SLegacyTreeItem> items;
        items.Archive(archive);
    }

    Triangles.SetCount(cooked.Count);
    for (u32 i = 0; i < cooked.Count; i++)
    {
        const GmSurfMeshCookedTriangle& from = cooked[i];
        // The stored normal and plane distance are left behind; GmSurfMesh_ComputeCookedTris works
        // them out again from the vertices.
        Triangles[i] = {from.V0, from.V1, from.V2, from.MaterialId, 0, from.MaterialIndex};
    }
    // Frees what was derived from the earlier contents; Archive rebuilds afterwards if the mesh is
    // in use.
    OnLastUse();
}

void GmSurfMesh::SetDefault() {}

// Boxes

void GmSurfMesh::GetLocalBox(GmBox& box) const
{
    box = CookedTriangles.Count ? Tree.Box : GmBox::Empty();
}

void GmSurfMesh::GetBox(const GmIso4& location, GmBox& box) const
{
    GmBox local;
    GetLocalBox(local);
    box.SetTransformed(local, location);
}

u32 GmSurfMesh::IsMesh() const
{
    return 1;
}

// Geometry changes

void GmSurfMesh::Transform(const GmIso4& location)
{
    for (GmVec3& vertex : Vertices)
        GmVec3_TransformByIso4(vertex, location);
    // Mirroring reverses the direction of the edge cross product. Swapping two corners, (0, 1, 2)
    // to (0, 2, 1), reverses it back.
    if (location.IsMirrored())
    {
        for (GmSurfMeshTriangle& triangle : Triangles)
        {
            const u32 v1 = triangle.V1;
            triangle.V1 = triangle.V2;
            triangle.V2 = v1;
        }
    }
    RebuildWhileInUse();
}

bool GmSurfMesh::UpdateMaterialIds(const u8* idByIndex, u32 count)
{
    u32 outside = 0;
    for (GmSurfMeshTriangle& triangle : Triangles)
    {
        // With a list of 3, index 2 is the last one found; index 3 gets id 0 and makes the result
        // false.
        if (triangle.MaterialIndex < count)
            triangle.MaterialId = idByIndex[triangle.MaterialIndex];
        else
        {
            triangle.MaterialId = 0;
            outside++;
        }
    }
    if (outside)
        ClassicLog_LogLinef("[Gm] %u collision mesh triangles use a material beyond a list of %u.", outside, count);
    return outside == 0;
}

void GmSurfMesh::SetMaterialId(u8 id)
{
    for (GmSurfMeshTriangle& triangle : Triangles)
        triangle.MaterialId = id;
}

void GmSurfMesh::OnFirstUse()
{
    // Both steps follow the order of Triangles, so a triangle index taken from the tree also fits
    // CookedTriangles.
    GmSurfMesh_ComputeCookedTris(*this);
    GmSurfMesh_BuildAABBTree(*this);
}

void GmSurfMesh::OnLastUse()
{
    Tree.Free();
    CookedTriangles.Free();
}

void GmSurfMesh::RebuildWhileInUse()
{
    // An unused mesh holds no derived data, and its next first use builds it from the current
    // geometry.
    if (UseCount == 0)
        return;
    OnLastUse();
    OnFirstUse();
}

void GmSurfMesh::CopyFrom(const GmSurfMesh& other)
{
    Vertices.Copy(other.Vertices);
    Triangles.Copy(other.Triangles);
}

GmSurfMesh* GmSurfMesh::CloneMesh() const
{
    // The copy starts unused and without derived data, whatever the state of the source.
    GmSurfMesh* copy = new GmSurfMesh();
    copy->CopyFrom(*this);
    return copy;
}

void GmSurfMesh::SetFromParts(const GmSurfMeshPart* parts, u32 count)
{
    // Built aside: a part may be this mesh.
    u32 vertexCount = 0, triangleCount = 0;
    for (u32 p = 0; p < count; p++)
    {
        vertexCount += parts[p].Mesh->Vertices.Count;
        triangleCount += parts[p].Mesh->Triangles.Count;
    }
    CFastBuffer<GmVec3> vertices;
    CFastBuffer<GmSurfMeshTriangle> triangles;
    vertices.InitReserve(vertexCount);
    triangles.InitReserve(triangleCount);
    for (u32 p = 0; p < count; p++)
    {
        const GmSurfMesh& mesh = *parts[p].Mesh;
        // Indices of a part are shifted by the vertices already placed: after a part with 8
        // vertices, index 2 becomes 10.
        const u32 base = vertices.Count;
        for (GmVec3 vertex : mesh.Vertices)
        {
            GmVec3_TransformByIso4(vertex, parts[p].Location);
            vertices.Add(vertex);
        }
        for (const GmSurfMeshTriangle& t : mesh.Triangles)
            triangles.Add({t.V0 + base, t.V1 + base, t.V2 + base, t.MaterialId, 0, t.MaterialIndex});
    }
    // Replaced only now that every part has been read.
    Vertices.MoveFrom(vertices);
    Triangles.MoveFrom(triangles);
    RebuildWhileInUse();
}

void GmSurfMesh::WeldVertices(f32 squaredTolerance)
{
    if (Vertices.Count == 0)
        return;
    // map gives, for each old vertex index, its index in kept.
    CFastBuffer<GmVec3> kept;
    CFastBuffer<u32> map;
    GmSurfMeshWeld_Map(Vertices.Items, Vertices.Count, squaredTolerance, kept, map);

    u32 w = 0;
    // Compacts in place: w never passes i, so no triangle is overwritten before it is read. If
    // vertex 5 merges into 4, triangle (4, 5, 6) has two equal corners and is dropped.
    for (u32 i = 0; i < Triangles.Count; i++)
    {
        GmSurfMeshTriangle t = Triangles[i];
        t.V0 = map[t.V0];
        t.V1 = map[t.V1];
        t.V2 = map[t.V2];
        if (t.V0 == t.V1 || t.V1 == t.V2 || t.V0 == t.V2)
            continue;
        Triangles[w++] = t;
    }
    Triangles.SetCount(w);
    Vertices.MoveFrom(kept);
    RebuildWhileInUse();
}

bool GmSurfMesh::HasValidIndices() const
{
    const u32 n = Vertices.Count;
    for (const GmSurfMeshTriangle& t : Triangles)
        if (t.V0 >= n || t.V1 >= n || t.V2 >= n)
            return false;
    return true;
}

// Derived data

void GmSurfMesh_ComputeCookedTris(GmSurfMesh& mesh)
{
    CClassicProfilerScope scope("GmSurfMesh_ComputeCookedTris");
    mesh.CookedTriangles.SetCount(mesh.Triangles.Count);
    for (u32 i = 0; i < mesh.Triangles.Count; i++)
    {
        const GmSurfMeshTriangle& t = mesh.Triangles[i];
        const GmVec3& p0 = mesh.Vertices[t.V0];
        GmVec3 n = GmVec3_Cross(mesh.Vertices[t.V1] - p0, mesh.Vertices[t.V2] - p0);
        const f32 lengthSq = n.LengthSq();
        // Below this the cross product is too short to give a direction, and dividing by its
        // length could blow up.
        if (lengthSq > 1e-20f)
            n = n * (1.0f / std::sqrt(lengthSq));
        // D makes the plane equation zero at p0: with normal (0, 1, 0) and p0 at y = 3 it is -3,
        // and a point at y = 5 comes out 2 in front.
        mesh.CookedTriangles[i] = {n, -GmVec3_Dot(n, p0), t.V0, t.V1, t.V2, t.MaterialId, 0, t.MaterialIndex};
    }
}

void GmSurfMesh_BuildAABBTree(GmSurfMesh& mesh)
{
    CClassicProfilerScope scope("GmSurfMesh_BuildAABBTree");
    CFastBuffer<GmSurfMeshTreeRecord> records;
    records.SetCount(mesh.Triangles.Count);
    for (u32 i = 0; i < mesh.Triangles.Count; i++)
    {
        const GmSurfMeshTriangle& t = mesh.Triangles[i];
        const GmVec3& a = mesh.Vertices[t.V0];
        const GmVec3& b = mesh.Vertices[t.V1];
        const GmVec3& c = mesh.Vertices[t.V2];
        const GmVec3 min = {std::fmin(a.x, std::fmin(b.x, c.x)), std::fmin(a.y, std::fmin(b.y, c.y)),
                            std::fmin(a.z, std::fmin(b.z, c.z))};
        const GmVec3 max = {std::fmax(a.x, std::fmax(b.x, c.x)), std::fmax(a.y, std::fmax(b.y, c.y)),
                            std::fmax(a.z, std::fmax(b.z, c.z))};
        records[i].Box.SetMinMax(min, max);
        // Leads a query from a tree leaf back to its triangle.
        records[i].TriangleIndex = i;
    }
    mesh.Tree.Build(records.Items, records.Count, 2);
}
