/*
 * Registers a creatable material effect and archives its settings in three chunk forms, of which
 * the two older are only read and the last is also written.
 */
#include "PlugMaterialFxDynaBump.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugMaterialFxDynaBump::CPlugMaterialFxDynaBump()
{
}

CPlugMaterialFxDynaBump::~CPlugMaterialFxDynaBump()
{
}

MW_DEFINE_CLASS(CPlugMaterialFxDynaBump, 0x09081000, "CPlugMaterialFxDynaBump", MwClass_Creatable, "MaterialFx.Hvk");

MW_DEFINE_CHUNKS(CPlugMaterialFxDynaBump,
    {0x09081000, MwChunk_ReadOnly},
    {0x09081001, MwChunk_ReadOnly},
    {0x09081002, MwChunk_ReadWrite});

void CPlugMaterialFxDynaBump::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // Ids outside this class's three chunks belong to the parent class, which archives them
    // instead.
    if (chunkId < 0x09081000 || chunkId > 0x09081002)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // Each form adds to the one before.
    archive->DoReal(&SpeedMaxIntens);
    archive->DoReal(&MaxIntens);
    // The oldest form ends here: IsCollidable and the Inter1 sizes keep the values they had before
    // the read.
    if (chunkId == 0x09081000)
        return;
    archive->DoBool(&IsCollidable);
    if (chunkId == 0x09081001)
        return;
    archive->DoReal(&Inter1SizeX);
    archive->DoReal(&Inter1SizeZ);
}

MW_DEFINE_NO_MEMBERS(CPlugMaterialFxDynaBump);
