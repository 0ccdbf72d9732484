/*
 * Archives the list of locations and handles writes to the visual and its offset. The locations
 * and the visual are counted references, so the destructor gives both back. Neither chunk holds
 * the visual or the offset: this class takes them through SetParam only.
 */
#include "FuncPathMesh.h"

#include "ClassicArchive.h"
#include "FuncArchive.h"
#include "FuncMembers.h"
#include "FuncPathMeshLocation.h"
#include "FuncPlugSeams.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"

CFuncPathMesh::CFuncPathMesh()
{
}

CFuncPathMesh::~CFuncPathMesh()
{
    MwNodArray_ReleaseAll(Locations);
    MwNod_SetRef(Visual, nullptr);
}

MW_DEFINE_CLASS(CFuncPathMesh, 0x05020000, MwClass_Creatable, "PathMesh.Hvk");

MW_DEFINE_CHUNKS(CFuncPathMesh,
    {0x05020000, MwChunk_ReadOnly},
    {0x05020001, MwChunk_ReadWrite});

void CFuncPathMesh::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        // Nothing to read, but the case has to stay: without it the id would go to the base class.
        case 0x05020000: break;
        case 0x05020001:
            FuncArchive_DoCountedNodArray(archive, this, "Locations", Locations,
                                          CFuncPathMeshLocation::ClassInfo.ClassId);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

// Members

namespace {

// These must equal the indices in the member table below, since SetParam recognises its members by
// them.
enum : u32
{
    MemberVisual = 0,
    MemberOffsetVisualPos = 1,
};

} // namespace

u32 CFuncPathMesh::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    const bool visual = MwMember_Is(member, ClassInfo, MemberVisual);
    if (!visual && !MwMember_Is(member, ClassInfo, MemberOffsetVisualPos))
        return Super::SetParam(path, value);
    return FuncMember_Serve(path, [&]() -> u32 {
        if (!visual)
            return MwParam_SetVec3(&OffsetVisualPos, path, value);
        // A longer path names something inside the visual and is passed on to it; only a path that
        // ends here replaces the reference.
        if (path->HasMore())
            return CMwNod_SetParamByPath(Visual, path, value);
        CMwNod* nod = FuncMember_Nod(value);
        // Null passes and clears the reference. A nod of another class is refused before Visual is
        // touched, and FuncMember_Serve then puts the path back.
        if (nod && !nod->IsA(FuncPlugClassId_Visual3D))
            return MwParam_UnknownMember;
        MwNod_SetRef(Visual, nod);
        return MwParam_Ok;
    });
}

MW_BEGIN_MEMBERS(CFuncPathMesh)
    MW_MEMBER_NODREF(0, "Visual", Visual, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, CMwNod),
    MW_MEMBER(1, Vec3, "OffsetVisualPos", OffsetVisualPos, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet),
    MW_MEMBER_NODREF_ARRAY(2, FastArray, "Locations", Locations, MwMemberFlags_ReadWrite, "Location",
                           CFuncPathMeshLocation),
MW_END_MEMBERS(CFuncPathMesh);
