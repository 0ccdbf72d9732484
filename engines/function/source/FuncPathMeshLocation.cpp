/*
 * Archives a name with its placement and checks a name write before copying it. A new location is
 * called "None" and stands at the identity, until a file or a member write changes it.
 */
#include "FuncPathMeshLocation.h"

#include "ClassicArchive.h"
#include "FuncMembers.h"
#include "MwMemberTable.h"

CFuncPathMeshLocation::CFuncPathMeshLocation() : Name("None")
{
    Location.SetIdentity();
}

CFuncPathMeshLocation::~CFuncPathMeshLocation()
{
}

MW_DEFINE_CLASS(CFuncPathMeshLocation, 0x05021000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncPathMeshLocation,
    {0x05021000, MwChunk_ReadWrite});

void CFuncPathMeshLocation::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05021000:
            // The order of these two calls is the file's layout and has to stay.
            archive->DoString(&Name);
            Location.Archive(*archive);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

u32 CFuncPathMeshLocation::SetParam(CMwParamPath* path, const void* value)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, 0))
        return Super::SetParam(path, value);
    return FuncMember_Serve(path, [&]() -> u32 {
        // A name has nothing beneath it, so a path that goes on is refused like a null value, with
        // Name unchanged.
        if (!value || path->HasMore())
            return MwParam_BadPath;
        Name.Set(*static_cast<const CFastString*>(value));
        return MwParam_Ok;
    });
}

MW_BEGIN_MEMBERS(CFuncPathMeshLocation)
    MW_MEMBER(0, String, "Name", Name, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet),
    MW_MEMBER(1, Iso4, "Location", Location, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncPathMeshLocation);
