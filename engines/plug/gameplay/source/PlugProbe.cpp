/*
 * Streams a probe as ten plain values: a filler word, three vector reals and six probe reals. No
 * version is stored, so the order and both array sizes are the format itself.
 */
#include "PlugProbe.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugProbe::CPlugProbe()
{
}

CPlugProbe::~CPlugProbe()
{
}

MW_DEFINE_CLASS(CPlugProbe, PlugClassId_Probe, MwClass_Creatable, "PlugProbe.Hvk");

MW_DEFINE_CHUNKS(CPlugProbe,
    {0x09106000, MwChunk_ReadWrite});

void CPlugProbe::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x09106000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // A leading word written as 0 that no reader looks at.
    u32 unused = 0;
    archive->DoNat32(&unused);
    for (f32& v : Vector)
        archive->DoReal(&v);
    for (f32& v : ProbeValues)
        archive->DoReal(&v);
}

MW_DEFINE_NO_MEMBERS(CPlugProbe);
