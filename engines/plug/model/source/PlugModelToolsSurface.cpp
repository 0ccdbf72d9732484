// The collision side of the export: meshes to collision surfaces, and the
// merge of a model's collision meshes into one.
#include "ClassicProfiler.h"
#include "GmSurfCompound.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfMesh.h"
#include "GmSurfSphere.h"
#include "PlugMaterial.h"
#include "PlugMaterialUserInst.h"
#include "PlugModelTools.h"
#include "PlugSurface.h"

namespace
{

// The surface id of materials that never collide.
constexpr u8 SurfaceId_NotCollidable = 28;

// A shape with its place in the surface's own space. Shape is a plain pointer, handed on to the
// finished geometry by ShapeOfEntries.
struct SSurfaceShapeEntry
{
    GmSurf* Shape;
    GmIso4 Location;
};

GmIso4 IdentityIso()
{
    GmIso4 iso;
    iso.SetIdentity();
    return iso;
}

GmIso4 TranslationIso(const GmVec3& centre)
{
    GmIso4 iso = IdentityIso();
    iso.trans = centre;
    return iso;
}

// A null material does not collide. The cast is unchecked, so callers may pass only CPlugMaterial
// nodes or null.
bool IsCollidable(const CMwNod* material)
{
    return material && static_cast<const CPlugMaterial*>(material)->SurfaceId != SurfaceId_NotCollidable;
}

u8 SurfaceIdOf(const CMwNod* material)
{
    return material ? static_cast<const CPlugMaterial*>(material)->SurfaceId : u8(0);
}

u32 PolygonMaterial(const CPlugModelMesh& mesh, u32 p)
{
    // Without the flag PolyMaterialIndices is not read and the whole mesh counts as slot 0.
    return mesh.HasPolyFlag(PlugMeshPoly_IsMaterialIndex) ? mesh.PolyMaterialIndices[p] : 0u;
}

// The surface material of a slot: its own material, else the shared default of
// its MaterialUser's surface id. A slot with neither collides as the default
// surface (id 0), as merged meshes without slots do.
CMwNod* SurfaceMaterialOfSlot(const SPlugModelMeshMaterialSlot& slot)
{
    if (slot.Material.Get())
        return slot.Material.Get();
    const u8 id = slot.MaterialUser.Get() ? static_cast<CPlugMaterialUserInst*>(slot.MaterialUser.Get())->PhysicsId
                                          : u8(0);
    return PlugMaterial_GetSurfaceDefault(id);
}

GmSurfSphere* NewSphere(const SPlugModelMeshSphere& sphere, u16 materialIndex)
{
    GmSurfSphere* shape = new GmSurfSphere();
    shape->Radius = sphere.Radius;
    // For a primitive only the index names the material; MaterialId stays 0 here, while mesh
    // triangles get theirs from materialOf.
    shape->MaterialIndex = materialIndex;
    shape->MaterialId = 0;
    return shape;
}

GmSurfEllipsoid* NewEllipsoid(const SPlugModelMeshBox& box, u16 materialIndex)
{
    GmSurfEllipsoid* shape = new GmSurfEllipsoid();
    // A box collides as an ellipsoid: its extents are taken directly as radii, so extents of (1,
    // 2, 3) give radii 1, 2 and 3 along the box's axes.
    shape->Radii = box.Extents;
    shape->MaterialIndex = materialIndex;
    shape->MaterialId = 0;
    return shape;
}

// The triangles of a triangulated mesh; materialOf maps a polygon to its
// index and surface id in the surface being built.
template <typename MaterialOf>
GmSurfMesh* NewCollisionMesh(const CPlugModelMesh& sub, MaterialOf materialOf)
{
    GmSurfMesh* shape = new GmSurfMesh();
    // The positions keep their order, so the corner indices read below address the shape's
    // vertices without any remapping.
    shape->Vertices = sub.Positions;
    for (u32 p = 0; p < sub.GetPolyCount(); p++)
    {
        // Three corners are read whatever the polygon's real count, so the mesh must have been
        // triangulated before; ExtractCollisionSubMesh does that.
        const u32* corners = sub.GetPolygonCorners(p, PlugMeshChannel_Position);
        GmSurfMeshTriangle triangle = {};
        triangle.V0 = corners[0];
        triangle.V1 = corners[1];
        triangle.V2 = corners[2];
        materialOf(p, triangle.MaterialIndex, triangle.MaterialId);
        shape->Triangles.Add(triangle);
    }
    return shape;
}

// The sub-mesh of the listed slots, triangulated and consolidated (one
// reference held), or null when nothing of it is left to collide with.
CPlugModelMesh* ExtractCollisionSubMesh(const CPlugModelMesh* mesh, const CFastBuffer<u32>& slots,
                                        CFastBuffer<u32>* keptA, CFastBuffer<u32>* keptB)
{
    CPlugModelMesh* sub = CPlugModelTools::MeshExtractSubMeshByMaterials(mesh, &slots, keptA);
    if (!sub)
        return nullptr;
    // Taken before the other steps, so that the Release below or the caller's own ends the
    // sub-mesh's life.
    sub->AddRef();
    // Slots are merged only for a caller that passes keptB and can translate merged slots back.
    // With null, the caller must read materials from the sub-mesh's own slots.
    if (keptB)
        CPlugModelTools::MeshOptimizeMaterialCount(sub, keptB);
    CPlugModelTools::MeshTriangulate(sub);
    CPlugModelTools::MeshConsolidate(sub, &MeshConsolidateParams_GetDefault());
    // Tested last, because the polygons and slots that count are those left after the steps above.
    if (sub->GetPolyCount() == 0 || sub->GetMaterialCount() == 0)
    {
        sub->Release();
        return nullptr;
    }
    return sub;
}

GmSurf* ShapeOfEntries(const CFastBuffer<SSurfaceShapeEntry>& entries)
{
    // A lone shape at the origin needs no wrapper. A sphere centred on (0, 0, 0) is returned as it
    // is, while one centred on (0, 1, 0) goes into a compound, which carries the offset. An empty
    // list gives an empty compound, so the surface still gets a geometry.
    if (entries.Count == 1 && entries[0].Shape && entries[0].Location.IsNearEqual(IdentityIso()))
        return entries[0].Shape;
    GmSurfCompound* compound = new GmSurfCompound();
    for (const SSurfaceShapeEntry& entry : entries)
        compound->AddChild(entry.Shape, entry.Location);
    return compound;
}

void AppendSurface(CPlugSurface* surface, const GmIso4& location, CFastBuffer<CPlugSurface*>* outSurfaces,
                   CFastBuffer<GmIso4>* outLocations)
{
    // The output list holds plain pointers, so the reference taken here belongs to whoever owns
    // that list. Both lists grow together: entry i of one goes with entry i of the other.
    surface->AddRef();
    outSurfaces->Add(surface);
    outLocations->Add(location);
}

CPlugSurface* NewPrimitiveSurface(GmSurf* shape, CMwNod* material)
{
    CPlugSurface* surface = new CPlugSurface();
    // The surface's only material lands at index 0, which is why the primitives given to this
    // function are built with material index 0.
    surface->AddMaterial(material);
    surface->SetGeom(shape);
    return surface;
}

// The material of the slot a primitive names, when it collides.
CMwNod* CollidingSlotMaterial(const CPlugModelMesh& mesh, u32 slot)
{
    // An index past the slots, or a slot without a Material of its own, means the primitive does
    // not collide; the slot's MaterialUser is not consulted.
    if (slot >= mesh.GetMaterialCount())
        return nullptr;
    CMwNod* material = mesh.MaterialSlots[slot].Material.Get();
    return IsCollidable(material) ? material : nullptr;
}

} // namespace

// Builds one surface for the whole mesh. Each slot adds one material in slot order, so a slot's
// index in the mesh is also its index in the surface, and primitives keep their material index.
// Spheres and boxes go in whatever their material is; only polygons are filtered by IsCollidable.
// The caller receives the surface without a reference having been taken here.
CPlugSurface* CPlugModelTools::MeshExportToSurface(const CPlugModelMesh* mesh)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshExportToSurface");
    CPlugSurface* surface = new CPlugSurface();
    for (const SPlugModelMeshMaterialSlot& slot : mesh->MaterialSlots)
        surface->AddMaterial(SurfaceMaterialOfSlot(slot));

    CFastBuffer<SSurfaceShapeEntry> entries;
    for (const SPlugModelMeshSphere& sphere : mesh->Spheres)
        entries.Add({NewSphere(sphere, u16(sphere.MaterialIndex)), TranslationIso(sphere.Centre)});
    for (const SPlugModelMeshBox& box : mesh->Boxes)
        entries.Add({NewEllipsoid(box, u16(box.MaterialIndex)), box.Location});

    CFastBuffer<u32> slots;
    // Tests the surface's materials rather than the mesh's, so that slots collide through their
    // MaterialUser or the default too. The indices are valid for both lists.
    if (mesh->GetPolyCount())
        for (u32 i = 0; i < surface->Materials.Count; i++)
            if (IsCollidable(surface->Materials[i]))
                slots.Add(i);
    CFastBuffer<u32> keptA, keptB;
    if (slots.Count)
        if (CPlugModelMesh* sub = ExtractCollisionSubMesh(mesh, slots, &keptA, &keptB))
        {
            const CFastBuffer<CMwNod*>& materials = surface->Materials;
            // Two steps lead from a sub-mesh slot back to the surface: keptB undoes the merging of
            // slots, then keptA undoes the extraction. With keptA = {0, 2} and keptB = {1}, a
            // triangle of slot 0 reads keptB[0] = 1, then keptA[1] = 2, and so takes material 2 of
            // the surface.
            entries.Add({NewCollisionMesh(*sub,
                                          [&](u32 p, u16& index, u8& id) {
                                              const u32 s = PolygonMaterial(*sub, p) & 0xFFFFu;
                                              index = u16(keptA[keptB[s]]);
                                              id = index < materials.Count ? SurfaceIdOf(materials[index]) : u8(0);
                                          }),
                         IdentityIso()});
            // The callback reads the sub-mesh for each triangle, so its reference is dropped only
            // once the shape is built.
            sub->Release();
        }
    surface->SetGeom(ShapeOfEntries(entries));
    return surface;
}

// Gives each colliding sphere and box a surface of its own, and the polygons of a mesh at most one
// together. A mesh with two colliding spheres, one colliding box and triangles on two colliding
// slots adds four surfaces. Results are appended to what the output lists already hold, and
// locations must have an entry for each mesh.
void CPlugModelTools::MeshesExportToSurfaces(const CFastBuffer<CPlugModelMesh*>* meshes,
                                             const CFastBuffer<GmIso4>* locations,
                                             CFastBuffer<CPlugSurface*>* outSurfaces, CFastBuffer<GmIso4>* outLocations)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshesExportToSurfaces");
    for (u32 i = 0; i < meshes->Count; i++)
    {
        const CPlugModelMesh& mesh = *(*meshes)[i];
        const GmIso4& place = (*locations)[i];
        for (const SPlugModelMeshSphere& sphere : mesh.Spheres)
            if (CMwNod* material = CollidingSlotMaterial(mesh, sphere.MaterialIndex))
            {
                // The shape itself has no offset: the centre becomes the surface's location in the
                // mesh's space, then the mesh's placement is applied on top of it.
                GmIso4 location = TranslationIso(sphere.Centre);
                location.PreMultiply(place);
                AppendSurface(NewPrimitiveSurface(NewSphere(sphere, 0), material), location, outSurfaces,
                              outLocations);
            }
        for (const SPlugModelMeshBox& box : mesh.Boxes)
            if (CMwNod* material = CollidingSlotMaterial(mesh, box.MaterialIndex))
            {
                GmIso4 location = box.Location;
                location.PreMultiply(place);
                AppendSurface(NewPrimitiveSurface(NewEllipsoid(box, 0), material), location, outSurfaces,
                              outLocations);
            }
        if (mesh.GetPolyCount() == 0)
            continue;
        // Here a slot collides only with a material of its own.
        CFastBuffer<u32> slots;
        for (u32 s = 0; s < mesh.GetMaterialCount(); s++)
            if (IsCollidable(mesh.MaterialSlots[s].Material.Get()))
                slots.Add(s);
        if (slots.Count == 0)
            continue;
        // With both lists null the slots are not merged and no way back to the source slots is
        // kept, so the surface below takes its materials from the sub-mesh, in order, and polygon
        // indices fit them directly.
        CPlugModelMesh* sub = ExtractCollisionSubMesh(&mesh, slots, nullptr, nullptr);
        if (!sub)
            continue;
        CPlugSurface* surface = new CPlugSurface();
        for (const SPlugModelMeshMaterialSlot& slot : sub->MaterialSlots)
            surface->AddMaterial(slot.Material.Get());
        surface->SetGeom(NewCollisionMesh(*sub, [&](u32 p, u16& index, u8& id) {
            index = u16(PolygonMaterial(*sub, p));
            id = index < surface->Materials.Count ? SurfaceIdOf(surface->Materials[index]) : u8(0);
        }));
        // The vertices stay in the mesh's space; the placement travels beside the surface.
        AppendSurface(surface, place, outSurfaces, outLocations);
        sub->Release();
    }
}

// Joins the meshes into a new one in a common space, locations[i] placing mesh i. Slots are laid
// end to end: after a mesh with 3 slots, a sphere on slot 1 of the next mesh moves to slot 4.
// Returns null when there are no meshes, nothing but empty ones, or no room for the vertices.
CPlugModelMesh* CPlugModelTools::MeshMergeTransformed(const CFastBuffer<CPlugModelMesh*>* meshes,
                                                      const GmIso4* locations, const SMeshConsolidateParams* params)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshMergeTransformed");
    if (meshes->Count == 0)
        return nullptr;
    // The totals are needed first: vertices and slots are sized once, then written by index.
    u32 slots = 0, vertices = 0, primitives = 0;
    for (const CPlugModelMesh* mesh : *meshes)
    {
        slots += mesh->GetMaterialCount();
        vertices += mesh->GetVertexCount();
        primitives += mesh->Spheres.Count + mesh->Boxes.Count;
    }
    if (vertices == 0 && primitives == 0)
        return nullptr;

    CPlugModelMesh* merged = new CPlugModelMesh();
    merged->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    if (!merged->SetVertexCount(vertices))
    {
        merged->Delete(1);
        return nullptr;
    }
    merged->SetMaterialCount(slots);
    // Moves an index into the merged numbering. The "no value" mark must pass unchanged, since
    // adding an offset would turn it into some other index.
    auto shifted = [](u32 index, u32 by) { return index == PlugMesh_NoValue ? index : index + by; };
    u32 v0 = 0, s0 = 0;
    for (u32 i = 0; i < meshes->Count; i++)
    {
        const CPlugModelMesh& mesh = *(*meshes)[i];
        const GmIso4& place = locations[i];
        for (u32 k = 0; k < mesh.GetVertexCount(); k++)
        {
            GmVec3 p = mesh.Positions[k];
            GmVec3_TransformByIso4(p, place);
            merged->SetPosition(v0 + k, p);
        }
        const bool withMaterial = mesh.HasPolyFlag(PlugMeshPoly_IsMaterialIndex);
        for (u32 p = 0; p < mesh.GetPolyCount(); p++)
        {
            const u32 n = mesh.GetPolygonCornerCount(p);
            const u32 q = merged->AddPolygon(n);
            // A polygon that cannot be added is left out and the merge goes on.
            if (q == PlugMesh_NoValue)
                continue;
            // Only the position corners are carried over. The destination is fetched after
            // AddPolygon, once the polygon exists.
            const u32* from = mesh.GetPolygonCorners(p, PlugMeshChannel_Position);
            u32* to = merged->GetPolygonCorners(q, PlugMeshChannel_Position);
            for (u32 k = 0; k < n; k++)
                to[k] = shifted(from[k], v0);
            merged->SetPolygonMaterialIndex(q, withMaterial ? shifted(mesh.PolyMaterialIndices[p], s0) : 0u);
        }
        // Taken by value, so the source mesh keeps its own centre and slot. The radius is not
        // changed by the placement.
        for (SPlugModelMeshSphere sphere : mesh.Spheres)
        {
            GmVec3_TransformByIso4(sphere.Centre, place);
            sphere.MaterialIndex = shifted(sphere.MaterialIndex, s0);
            merged->Spheres.Add(sphere);
        }
        for (SPlugModelMeshBox box : mesh.Boxes)
        {
            box.Location.PreMultiply(place);
            box.MaterialIndex = shifted(box.MaterialIndex, s0);
            merged->Boxes.Add(box);
        }
        for (u32 j = 0; j < mesh.GetMaterialCount(); j++)
        {
            const SPlugModelMeshMaterialSlot& slot = mesh.MaterialSlots[j];
            merged->SetMaterialId(s0 + j, slot.Id);
            merged->SetMaterialUser(s0 + j, slot.MaterialUser.Get());
            merged->SetMaterial(s0 + j, slot.Material.Get());
        }
        // The bases move on only once the vertices, primitives and slots of this mesh have all
        // used them.
        v0 += mesh.GetVertexCount();
        s0 += mesh.GetMaterialCount();
    }
    // Polygons of meshes without slots carry index 0, so a slot must exist for them: it gets the
    // default surface.
    if (merged->GetMaterialCount() == 0)
    {
        merged->SetMaterialCount(1);
        merged->SetMaterial(0, PlugMaterial_GetSurfaceDefault(0));
    }
    MeshConsolidate(merged, params);
    return merged;
}
