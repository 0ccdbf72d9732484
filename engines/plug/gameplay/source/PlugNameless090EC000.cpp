#include "PlugNameless090EC000.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"

#include <cstring>

namespace
{

const char* const VehicleNames[] = {"MesquarCar", "DolmereCar", "MarskCar", "ArenolCar"};

} // namespace

s32 VehicleTuningList_VehicleOfFileName(const u16* fileName, u32 length)
{
    for (u32 i = 0; i < sizeof(VehicleNames) / sizeof(VehicleNames[0]); i++)
    {
        const char* name = VehicleNames[i];
        const u32 nameLength = u32(std::strlen(name));
        // The file name must hold the whole vehicle name, so that an empty one
        // matches nothing ("MarskCar.Tunings" still matches "MarskCar").
        if (length < nameLength)
            continue;
        u32 k = 0;
        while (k < nameLength && fileName[k] == u16(u8(name[k])))
            k++;
        if (k == nameLength)
            return s32(i);
    }
    return -1;
}

CPlugNameless090EC000::CPlugNameless090EC000()
{
}

CPlugNameless090EC000::~CPlugNameless090EC000()
{
    MwNodBuffer_ReleaseAll(Entries);
}

MW_DEFINE_CLASS(CPlugNameless090EC000, 0x090EC000, "", MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugNameless090EC000,
    {0x090EC000, MwChunk_ReadWrite});

void CPlugNameless090EC000::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090EC000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    if (!MwNodBuffer_ArchiveNods(Entries, archive))
        return;
    archive->DoNat32(&SelectedIndex);
}

void CPlugNameless090EC000::OnArchiveLoaded()
{
}

MW_DEFINE_NO_MEMBERS(CPlugNameless090EC000);
