/*
 * Stores the settings from which CPlugFxLensFlareArray makes its dirt spots, and offers the same
 * six as members. Nothing is generated here.
 */
#include "PlugFxLensDirtGen.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugFxLensDirtGen::CPlugFxLensDirtGen()
{
}

CPlugFxLensDirtGen::~CPlugFxLensDirtGen()
{
}

MW_DEFINE_CLASS(CPlugFxLensDirtGen, PlugClassId_FxLensDirtGen, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugFxLensDirtGen,
    {0x090CB000, MwChunk_ReadWrite});

void CPlugFxLensDirtGen::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090CB000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    AtlasId.Archive(archive);
    // Count is taken as the file gives it; the limit on spots is applied later, in
    // GenerateDirtSpots, so saving writes the same number back.
    archive->DoNat32(&Count);
    archive->DoReal(&ScreenSizeYMin);
    archive->DoReal(&ScreenSizeYMax);
    archive->DoReal(&Intens_Min);
    archive->DoReal(&Intens_Max);
}

// The ranges of 0 to 1 are given to the member table only. ArchiveChunk passes none, so code that
// uses these values can't count on the range after a load.
MW_BEGIN_MEMBERS(CPlugFxLensDirtGen)
    MW_MEMBER(0, MwId, "AtlasId", AtlasId, MwMemberFlags_ReadWrite, 0x2F80),
    MW_MEMBER(1, Natural, "Count", Count, MwMemberFlags_ReadWrite, 0x2F80),
    MW_MEMBER_REAL_RANGE(2, "ScreenSizeYMin", ScreenSizeYMin, MwMemberFlags_ReadWrite, 0.0f, 1.0f, 0x2F84),
    MW_MEMBER_REAL_RANGE(3, "ScreenSizeYMax", ScreenSizeYMax, MwMemberFlags_ReadWrite, 0.0f, 1.0f, 0x2F80),
    MW_MEMBER_REAL_RANGE(4, "Intens_Min", Intens_Min, MwMemberFlags_ReadWrite, 0.0f, 1.0f, 0x2F84),
    MW_MEMBER_REAL_RANGE(5, "Intens_Max", Intens_Max, MwMemberFlags_ReadWrite, 0.0f, 1.0f, 0x2F80),
MW_END_MEMBERS(CPlugFxLensDirtGen);
