#include "PlugTimedPixelArray.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugTimedPixelArray::CPlugTimedPixelArray()
{
}

CPlugTimedPixelArray::~CPlugTimedPixelArray()
{
}

MW_DEFINE_CLASS(CPlugTimedPixelArray, PlugClassId_TimedPixelArray, MwClass_Creatable);

// The two words are skippable, so that a reader without them passes over them.
MW_DEFINE_CHUNKS(CPlugTimedPixelArray,
    {0x090BD000, MwChunk_ReadWrite},
    {0x090BD001, MwChunk_SkippableReadWrite});

void CPlugTimedPixelArray::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090BD000:
            // Every pixel is stored, whatever the count says.
            archive->DoNat32(&PixelCount);
            for (u32& pixel : Pixels)
                archive->DoNatHex(&pixel);
            return;
        case 0x090BD001:
            archive->DoNat32(&Word1);
            archive->DoNat32(&Word2);
            return;
        default:
            Super::ArchiveChunk(archive, chunkId);
    }
}

MW_DEFINE_NO_MEMBERS(CPlugTimedPixelArray);
