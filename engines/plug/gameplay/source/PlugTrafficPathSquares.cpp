/*
 * Archives a named list of grid squares with four reals, from either of two chunks that share
 * ArchivePayload. GetParam answers the computed "Name" member and leaves the others to the base
 * class. The name helper takes its id and text as arguments, so that the zone class can use it
 * too.
 */
#include "PlugTrafficPathSquares.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

namespace
{

// Has to equal the index of "Name" in the member table below.
constexpr u32 MemberName = 1;

} // namespace

u32 PlugTraffic_GetSquaresName(const CMwId& id, CFastString& text, CMwParamPath* path, CMwParamValue* out)
{
    path->PopMember();
    // The result points at this text instead of owning a copy, so text must outlive it, and the
    // next read of the name overwrites it.
    text = id.GetText();
    out->Value = &text;
    return MwParam_Ok;
}

CPlugTrafficPathSquares::CPlugTrafficPathSquares()
{
}

CPlugTrafficPathSquares::~CPlugTrafficPathSquares()
{
}

MW_DEFINE_CLASS(CPlugTrafficPathSquares, PlugClassId_TrafficPathSquares, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugTrafficPathSquares,
    {0x090D0000, MwChunk_ReadWrite},
    {0x090D0001, MwChunk_ReadWrite});

void CPlugTrafficPathSquares::ArchivePayload(CClassicArchive* archive)
{
    Id.Archive(archive);
    FastArray_ArchiveRaw(Squares, archive);
    for (f32& real : Reals)
        archive->DoReal(&real);
}

void CPlugTrafficPathSquares::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId == 0x090D0000)
    {
        ArchivePayload(archive);
        return;
    }
    if (chunkId != 0x090D0001)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 1;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    ArchivePayload(archive);
    // Version 0 ends with one more natural, read only to get past it; version 1 is the bare
    // payload.
    if (version == 0)
    {
        u32 dropped = 0;
        archive->DoNat32(&dropped);
    }
}

u32 CPlugTrafficPathSquares::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    // The path is only peeked at here, so the base class still finds the member on it.
    if (!MwMember_Is(path->PeekMember(), ClassInfo, MemberName))
        return Super::GetParam(path, out);
    return PlugTraffic_GetSquaresName(Id, NameText, path, out);
}

// The identifier is the class's first member, so that the table starts at 0.
MW_BEGIN_MEMBERS(CPlugTrafficPathSquares)
    MW_MEMBER(0x0, MwId, "Id", Id, MwMemberFlags_ReadWrite),
    MW_MEMBER_VIRTUAL(0x1, String, "Name", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_ARRAY(0x2, FastBuffer, Nat3, "Squares", Squares, MwMemberFlags_Array, "Square"),
MW_END_MEMBERS(CPlugTrafficPathSquares);
