#include "PlugNameless090EC000.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugNameless090ED000.h"
#include "PlugVehicleCameraInternalModel.h"
#include "SystemFidFile.h"

#include <cstring>

namespace
{

const char* const VehicleNames[] = {"MesquarCar", "DolmereCar", "MarskCar", "ArenolCar"};

// The internal camera each vehicle's tuning sets get: position, then the second
// vector.
struct SInternalCameraDefault
{
    GmVec3 Pos;
    GmVec3 Vec2;
};

const SInternalCameraDefault InternalCameraDefaults[] = {
    {{0.0f, 1.309f, 1.8354f}, {9.283f, 180.0f, 0.0f}},
    {{0.0f, 1.4784f, 1.8676f}, {8.445f, 180.0f, 0.0f}},
    {{0.0f, 1.2839f, 1.7151f}, {10.019f, 180.0f, 0.0f}},
    {{0.0f, 1.0125f, 1.5949f}, {10.052f, 180.0f, 0.0f}},
};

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

MW_DEFINE_NAMELESS_CLASS(CPlugNameless090EC000, PlugClassId_Nameless090EC000, MwClass_Creatable);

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
    // Only a list read from a disk file has a name to tell its vehicle by; the
    // reader attaches the file before it reads the body.
    const CSystemFidFile* file = MwNod_Cast<CSystemFidFile>(Fid);
    if (!file)
        return;
    const CFastStringInt& fileName = file->FileName;
    const s32 vehicle = VehicleTuningList_VehicleOfFileName(fileName.GetText(), fileName.GetLength());
    if (vehicle < 0)
        return;
    const SInternalCameraDefault& row = InternalCameraDefaults[vehicle];
    for (u32 i = 0; i < Entries.GetCount(); i++)
    {
        CPlugNameless090ED000* tuning = MwNod_Cast<CPlugNameless090ED000>(Entries[i]);
        if (!tuning || tuning->InternalCamera)
            continue;
        auto* camera = new CPlugVehicleCameraInternalModel();
        camera->InternalFlag = 0;
        camera->InternalPos = row.Pos;
        camera->InternalVec2 = row.Vec2;
        camera->InternalReal = 60.0f;
        MwNod_SetRef(tuning->InternalCamera, camera);
    }
}

MW_DEFINE_NO_MEMBERS(CPlugNameless090EC000);
