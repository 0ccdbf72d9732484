/*
 * Saves and loads a crystal with its material pairs, and fills a tree's collision mesh from the
 * crystal's faces. The crystal chunk has to be read before the material chunk, because the
 * material chunk ends with one record per face and carries no face count of its own. SetCrystal
 * and SetMaterialCount hold the ownership rules, and loading, default content and destruction go
 * through them. UpdateCollision asks IsExcludedFromCollision which faces count, then draws the
 * rest at level 0 into the mesh.
 */
#include "PlugCrystal.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "Crystal.h"
#include "GmSurfMesh.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugMaterial.h"
#include "PlugMaterialUserInst.h"
#include "PlugModelArchive.h"
#include "PlugSurface.h"
#include "PlugTree.h"

namespace
{

// Collision vertices closer than this are one.
constexpr f32 CollisionWeldTolerance = 1e-5f;

void ReleaseNod(CMwNod*& nod)
{
    if (nod)
        nod->Release();
    nod = nullptr;
}

// Fails the load of a node whose chunk cannot be trusted.
void RefuseChunk(const char* why)
{
    ClassicLog_LogLinef("[Plug] CPlugCrystal: %s", why);
    ClassicArchive_OnReadFailure();
}

} // namespace

CPlugCrystal::CPlugCrystal()
{
    GeneratorFlags = PlugTreeGenerator_IsSaveGenerated;
}

CPlugCrystal::~CPlugCrystal()
{
    // Passing null deletes the crystal, and a count of zero drops the references held by the
    // pairs. The pairs are raw pointers, so this must happen before their storage is freed.
    SetCrystal(nullptr);
    SetMaterialCount(0);
    Materials.Free();
}

MW_DEFINE_CLASS(CPlugCrystal, PlugClassId_Crystal, MwClass_Creatable, "Crystal.Hvk");

MW_DEFINE_CHUNKS(CPlugCrystal,
    {0x09003000, MwChunk_ReadWrite},
    {0x09003001, MwChunk_ReadOnly},
    {0x09003002, MwChunk_ReadOnly},
    {0x09003003, MwChunk_ReadWrite},
    {0x09003004, MwChunk_SkippableReadWrite});

void CPlugCrystal::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x09003000: ArchiveCrystalChunk(archive); break;
        // Accepted on load but takes nothing from the stream.
        case 0x09003001: break;
        case 0x09003002:
        {
            // Both values are read only to move the stream past them, then dropped.
            u32 unusedWord = 0;
            f32 unusedReal = 0.f;
            archive->DoNat32(&unusedWord);
            archive->DoReal(&unusedReal);
            break;
        }
        case 0x09003003: ArchiveMaterials(archive); break;
        case 0x09003004:
        {
            u32 version = 0;
            if (ArchiveChunkVersion(archive, chunkId, &version))
                UserData.Archive(archive);
            break;
        }
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CPlugCrystal::ArchiveCrystalChunk(CClassicArchive* archive)
{
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, 0x09003000, &version))
        return;
    if (archive->IsWriting)
    {
        // A node made without content still saves a crystal: an empty one.
        if (Crystal)
            Crystal->ArchiveCrystal(archive);
        else
            CCrystal().ArchiveCrystal(archive);
        return;
    }
    CCrystal* crystal = new CCrystal();
    bool read = false;
    // Until SetCrystal takes it, the new crystal belongs to this function alone, so an exception
    // during the read has to delete it here before passing on.
    try
    {
        read = crystal->ArchiveCrystal(archive);
    }
    catch (...)
    {
        delete crystal;
        throw;
    }
    // A crystal that fails to read is discarded and the one already held stays in place.
    if (read)
        SetCrystal(crystal);
    else
        delete crystal;
}

void CPlugCrystal::ArchiveMaterials(CClassicArchive* archive)
{
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, 0x09003003, &version))
        return;
    // The faces' materials go with the crystal's faces: without a crystal
    // there is nothing to give them to, and the rest of the chunk cannot be
    // measured.
    if (!archive->IsWriting && !Crystal)
        return RefuseChunk("materials come before any crystal");
    u32 count = Materials.Count;
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // The count comes from the file, so it is tested before anything is allocated. The second
        // test asks for 4 bytes per pair: a count of 1000 needs 4000 bytes left in the stream.
        if (!FastArray_CheckArchivedCount(count))
            return;
        if (!FastArray_CheckArchivedBytes(archive, count, 4))
            return RefuseChunk("more material pairs than the stream holds");
        // Releases the old pairs and leaves count empty ones for the loop to fill. Only instances
        // are stored, so after a load the surface materials stay null until a caller sets them.
        SetMaterialCount(count);
    }
    for (u32 i = 0; i < count; i++)
    {
        SPlugCrystalMaterial& pair = Materials[i];
        CMwNodRef blank;
        CMwNod* instance = pair.MaterialInst;
        if (!archive->IsWriting)
        {
            // The pair takes its reference before the instance is read, so if the read fails the
            // instance is still owned and SetMaterialCount releases it later.
            instance = new CPlugMaterialUserInst();
            instance->AddRef();
            pair.MaterialInst = instance;
        }
        else if (!instance)
        {
            // A pair without an instance still writes one, so that the file
            // reads back with as many pairs.
            blank.Set(new CPlugMaterialUserInst());
            instance = blank.Get();
        }
        if (instance->Archive(archive) != 0 && !archive->IsWriting)
            return;
    }
    // Only a write gets here without a crystal. The crystal chunk then saved an empty one, so
    // there are no face records to add.
    if (!Crystal)
        return;
    // Five values per face, in the crystal's own face order. Reader and writer must visit the same
    // faces in the same order, or materials and colors land on the wrong ones.
    Crystal->Faces.ForEach([&](CCrystalFace& face, u32) {
        archive->DoInteger(&face.MaterialIndex);
        archive->DoReal(&face.Color.x);
        archive->DoReal(&face.Color.y);
        archive->DoReal(&face.Color.z);
        archive->DoReal(&face.Color.w);
    });
}

u32 CPlugCrystal::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    // The member is only peeked at here, so the base class receives the path untouched when the
    // index is not one of the three counts.
    const u32 index = PlugModel_MemberIndex(path->PeekMember(), ClassInfo);
    if (index > 2)
        return Super::GetParam(path, out);
    path->PopMember();
    u32 count = 0;
    if (Crystal)
        count = index == 0 ? Crystal->Vertices.Count : index == 1 ? Crystal->Edges.Count : Crystal->Faces.Count;
    out->SetScratch<u32>(count);
    return MwParam_Ok;
}

void CPlugCrystal::SetDefaultContent()
{
    CCrystal* crystal = new CCrystal();
    crystal->DirtyMarker = Crystal_DirtyAll;
    crystal->Crystallise();
    SetCrystal(crystal);
}

void CPlugCrystal::SetCrystal(CCrystal* crystal)
{
    // Without this test, setting the crystal already held would delete it and keep a dangling
    // pointer.
    if (crystal == Crystal)
        return;
    if (Crystal)
    {
        Crystal->Owner = nullptr;
        delete Crystal;
    }
    Crystal = crystal;
    if (Crystal)
        Crystal->Owner = this;
}

void CPlugCrystal::SetMaterialCount(u32 count)
{
    // References go before the resize, since shrinking the list or overwriting its entries would
    // lose the pointers without releasing them.
    for (u32 i = 0; i < Materials.Count; i++)
    {
        ReleaseNod(Materials[i].MaterialInst);
        ReleaseNod(Materials[i].SurfaceMaterial);
    }
    Materials.SetCount(count);
    for (u32 i = 0; i < count; i++)
        Materials[i] = SPlugCrystalMaterial{};
}

bool CPlugCrystal::IsExcludedFromCollision(const CCrystalFace& face) const
{
    // Faces that have an owner index and faces that are not visible never collide, whatever their
    // material.
    if (face.OwnerIndex != Crystal_NoIndex || !face.Visible)
        return true;
    const CMwNod* material = GetSurfaceMaterial(face);
    // A face without a surface material does collide.
    return material && static_cast<const CPlugMaterial*>(material)->SurfaceId == PlugCrystal_NotCollidableSurfaceId;
}

CMwNod* CPlugCrystal::GetSurfaceMaterial(const CCrystalFace& face) const
{
    // The cast turns a negative index into a large one, so -1 becomes 4294967295 and fails the
    // same range test as an index past the end.
    const u32 index = u32(face.MaterialIndex);
    return index < Materials.Count ? Materials[index].SurfaceMaterial : nullptr;
}

namespace
{

// The position of material in the surface's list, appended when absent.
u32 FindOrAddMaterial(CPlugSurface* surface, CMwNod* material)
{
    const u32 index = surface->Materials.IndexOf(material);
    if (index != 0xFFFFFFFFu)
        return index;
    surface->AddMaterial(material);
    return surface->Materials.Count - 1;
}

} // namespace

void CPlugCrystal::UpdateCollision(CPlugTree* tree)
{
    if (!tree || !Crystal)
        return;
    // Decides whether a missing surface is worth creating. A tree that already has one goes on
    // even when no face collides, and its mesh is then emptied.
    bool anyCollides = false;
    Crystal->Faces.ForEach([&](const CCrystalFace& face, u32) { anyCollides |= !IsExcludedFromCollision(face); });
    if (!tree->Surface && anyCollides)
    {
        CMwNodRef surface(new CPlugSurface());
        static_cast<CPlugSurface*>(surface.Get())->SetGeom(new GmSurfMesh());
        tree->SetFlag(PlugTreeFlag_IsCollidable, true);
        tree->SetSurface(surface.Get());
    }
    if (!tree->Surface || !tree->Surface->IsA(PlugClassId_Surface))
        return;
    CPlugSurface* surface = static_cast<CPlugSurface*>(tree->Surface);
    if (!surface->GetGeom() || !surface->GetGeom()->IsMesh())
        return;
    GmSurfMesh* mesh = static_cast<GmSurfMesh*>(surface->GetGeom());
    // The mesh is rebuilt from nothing, while the surface's material list is kept and its entries
    // are reused by FindOrAddMaterial.
    mesh->Vertices.Clear();
    mesh->Triangles.Clear();
    CFastBuffer<CrystalDrawVertex> vertices;
    CFastBuffer<CrystalDrawTriangle> triangles;
    Crystal->Faces.ForEach([&](const CCrystalFace& face, u32) {
        if (IsExcludedFromCollision(face))
            return;
        CrystalFace_ComputeDraw(Crystal, &face, 0, &vertices, &triangles);
        // Corner indices start at 0 for each face, so they are shifted by the vertices already in
        // the mesh. After a first quad of 4 points, a triangle's corners 0, 1, 2 become 4, 5, 6.
        const u32 base = mesh->Vertices.Count;
        for (u32 i = 0; i < vertices.Count; i++)
            mesh->Vertices.Add(vertices[i].Position);
        CMwNod* material = GetSurfaceMaterial(face);
        // All 16 bits of the index: a byte would fold the 257th material onto
        // the first.
        const u16 index = u16(FindOrAddMaterial(surface, material));
        const u8 surfaceId = material ? static_cast<const CPlugMaterial*>(material)->SurfaceId : 0;
        for (u32 t = 0; t < triangles.Count; t++)
        {
            const u32* corner = triangles[t].Indices;
            mesh->Triangles.Add(GmSurfMeshTriangle{base + corner[0], base + corner[1], base + corner[2], surfaceId,
                                                   0, index});
        }
    });
    // A mesh already in use rebuilds its derived data in the weld; one not yet
    // in use builds it now, once.
    mesh->WeldVertices(CollisionWeldTolerance * CollisionWeldTolerance);
    if (!mesh->UseCount)
        mesh->BeginUse();
}

void CPlugCrystal::ClearGenerated(CPlugTree* tree)
{
    tree->DeleteUnrootedChilds();
    tree->SetVisual(nullptr, nullptr, nullptr, false);
    tree->SetSurface(nullptr);
}

void CPlugCrystal::Ungenerate(CPlugTree* tree)
{
    if (tree)
        ClearGenerated(tree);
}

// The numbers 0 to 2 are the indices GetParam tests, so the two must change together.
MW_BEGIN_MEMBERS(CPlugCrystal)
    MW_MEMBER_VIRTUAL(0, Natural, "CrystalVertexCount", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(1, Natural, "CrystalEdgeCount", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(2, Natural, "CrystalFaceCount", MwMemberFlags_ClassReadOnly),
MW_END_MEMBERS(CPlugCrystal);
