/*
 * Archives the flare settings of a point light and exposes two of them as directly bound members.
 * Only the last chunk layout is marked for writing; values a layout lacks stay as they were.
 */
#include "GxLightPoint.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

GxLightPoint::GxLightPoint()
{
}

GxLightPoint::~GxLightPoint()
{
}

MW_DEFINE_CLASS(GxLightPoint, 0x04003000, MwClass_Creatable);

MW_DEFINE_CHUNKS(GxLightPoint,
    {0x04003000, MwChunk_ReadOnly}, {0x04003001, MwChunk_ReadOnly}, {0x04003002, MwChunk_ReadOnly},
    {0x04003003, MwChunk_ReadOnly}, {0x04003004, MwChunk_ReadWrite});

void GxLightPoint::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        // Three reals are read and thrown away, to leave the archive at the right position.
        case 0x04003000:
            for (int i = 0; i < 3; i++)
            {
                f32 dropped = 0.f;
                archive->DoReal(&dropped);
            }
            break;
        case 0x04003001:
        case 0x04003003:
            archive->DoReal(&FlareSize);
            break;
        // This layout also sets the inherited lens flare bit and FlareIntensity, leaving other
        // bits of Flags alone.
        case 0x04003002:
        {
            u32 flare = 0;
            archive->DoBool(&flare);
            Flags = flare ? Flags | GxLightFlag_HasLensFlare : Flags & ~GxLightFlag_HasLensFlare;
            archive->DoReal(&FlareSize);
            archive->DoReal(&FlareIntensity);
            break;
        }
        // The only layout that carries FlareBiasZ.
        case 0x04003004:
            archive->DoReal(&FlareSize);
            archive->DoReal(&FlareBiasZ);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

MW_BEGIN_MEMBERS(GxLightPoint)
    MW_MEMBER(0, Real, "FlareSize", FlareSize, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Real, "FlareBiasZ", FlareBiasZ, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(GxLightPoint);
