/*
 * Saves and loads the metadata trait list of an object and exposes its size and a clearing action
 * as members. ArchiveChunk sends the current and the older chunk identifiers to ArchiveTraits,
 * which branches on the version; other chunks go to the base class.
 */
#include "ScriptTraitsMetadata.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

CScriptTraitsMetadata::CScriptTraitsMetadata()
{
}

CScriptTraitsMetadata::~CScriptTraitsMetadata()
{
}

MW_DEFINE_CLASS(CScriptTraitsMetadata, 0x11002000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CScriptTraitsMetadata,
    {0x11002000, MwChunk_ReadWrite},
    {0x11001000, MwChunk_ReadOnly},  // the chunk's older identifiers
    {0x0313C000, MwChunk_ReadOnly});

void CScriptTraitsMetadata::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x11002000:
        case 0x11001000:
        case 0x0313C000:
            ArchiveTraits(archive, chunkId);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CScriptTraitsMetadata::ArchiveTraits(CClassicArchive* archive, u32 chunkId)
{
    // Preset to the version that is written; reading may replace it with an older one.
    u32 version = 2;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    if (version == 2 || archive->IsWriting)
    {
        Traits.List.Archive(archive);
        return;
    }
    u32 count = 0;
    if (!archive->ReadNat32(&count) || !FastArray_CheckArchivedCount(count))
        return;
    // Compared with its value at the start, so only failures during this loop end it. Data that
    // breaks off does not keep the loop running for the rest of count.
    const u32 readFailures = ClassicArchive_GetReadFailureCount();
    for (u32 i = 0; i < count && ClassicArchive_GetReadFailureCount() == readFailures; i++)
    {
        CFastString dropped;
        archive->DoString(&dropped);
        if (version == 1)
        {
            // Each list replaces the one before: the last one stays.
            Traits.List.Archive(archive);
            continue;
        }
        archive->DoString(&dropped);
        CScriptType type;
        if (!ScriptType_Archive(archive, type))
            return;
        CScriptStoredValue value;
        // The type is archived separately, so the value needs it set before its own data can be
        // read. The result is discarded; reading it only moves the archive to the next entry.
        value.SetDefault(type);
        if (!ScriptStoredValue_Archive(archive, value))
            return;
    }
}

void CScriptTraitsMetadata::Clear()
{
    Traits.List.Clear();
}

// Members

u32 CScriptTraitsMetadata::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    // Index 0 is the count member in the table below, and the two have to stay in step.
    if (!MwMember_Is(path->PeekMember(), ClassInfo, 0))
        return Super::GetParam(path, out);
    path->Position++;
    out->SetScratch<u32>(Traits.List.GetCount());
    return MwParam_Ok;
}

namespace
{
// Running an action is a write of the member.
constexpr CMwMemberInfo ScriptTraitsMetadata_WritableAction(CMwMemberInfo member)
{
    // Replaces the flags that the macro set rather than adding to them.
    member.Flags = MwMemberFlag_Write;
    return member;
}
} // namespace

MW_BEGIN_MEMBERS(CScriptTraitsMetadata)
    MW_MEMBER_VIRTUAL(0, Natural, "MetadataTraitsCount", MwMemberFlags_ClassReadOnly),
    ScriptTraitsMetadata_WritableAction(MW_MEMBER_ACTION(1, "ClearMetadata", Clear)),
MW_END_MEMBERS(CScriptTraitsMetadata);
