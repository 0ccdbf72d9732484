/*
 * Archives four colour keys and the positions of the two inner ones, and exposes them as editable
 * members. No evaluation happens here: the class only holds the data. The member table reaches the
 * RGB part of a key, so the fourth component travels through the chunk alone.
 */
#include "FuncFullColorGradient.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CFuncFullColorGradient::CFuncFullColorGradient()
{
}

CFuncFullColorGradient::~CFuncFullColorGradient()
{
}

MW_DEFINE_CLASS(CFuncFullColorGradient, 0x05039000, MwClass_Creatable,
                "FuncFullColorGradient.Hvk");

MW_DEFINE_CHUNKS(CFuncFullColorGradient,
    {0x05039000, MwChunk_ReadWrite});

void CFuncFullColorGradient::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05039000:
            // The order is the file layout: x, y, z, w of one key before the next key, then the
            // two positions. The same calls serve reading and writing, so a reordering would
            // misread existing files.
            for (GmVec4& colour : KeyColors)
            {
                archive->DoReal(&colour.x);
                archive->DoReal(&colour.y);
                archive->DoReal(&colour.z);
                archive->DoReal(&colour.w);
            }
            archive->DoReal(&KeyFramePos1);
            archive->DoReal(&KeyFramePos2);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

// The colour members show the RGB part of each key.
MW_BEGIN_MEMBERS(CFuncFullColorGradient)
    MW_MEMBER(0, Color, "KeyFrameValue0", KeyColors[0], MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Color, "KeyFrameValue1", KeyColors[1], MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Color, "KeyFrameValue2", KeyColors[2], MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Color, "KeyFrameValue3", KeyColors[3], MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Real, "KeyFramePos1", KeyFramePos1, MwMemberFlags_ReadWrite),
    MW_MEMBER(5, Real, "KeyFramePos2", KeyFramePos2, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncFullColorGradient);
