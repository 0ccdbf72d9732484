#include "PlugOpModel.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugOpModelData.h"

CPlugOpModel::CPlugOpModel()
{
}

CPlugOpModel::~CPlugOpModel()
{
    SPlugOpModelData::Delete(&Data);
}

MW_DEFINE_CLASS(CPlugOpModel, PlugClassId_OpModel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugOpModel,
    {0x090B9000, MwChunk_ReadWrite});

void CPlugOpModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090B9000:
        {
            // Written with every compact form on; a read takes the stored word.
            u32 version = PlugOpModel_Version16Bit | PlugOpModel_VersionDeltas | PlugOpModel_VersionPackedNormals |
                          PlugOpModel_VersionQuantisedUvs;
            if (!archive->IsWriting)
            {
                // The record read replaces the one held, which goes with it.
                SPlugOpModelData::Delete(&Data);
                Data = SPlugOpModelData::Create();
            }
            SPlugOpModelData empty;
            SPlugOpModelData::Archive(Data ? Data : &empty, &version, archive);
            break;
        }
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

MW_DEFINE_NO_MEMBERS(CPlugOpModel);
