/*
 * Chooses a material quality level from a packed GPU summary, records it in one process-wide state
 * and passes it on through the installed seam.
 */
#include "SystemPlugSeam.h"

#include "ClassicSeam.h"
#include "SystemParametrizationStack.h"

namespace
{

SPlugMaterialQuality MaterialQuality;

} // namespace

CLASSIC_DEFINE_SEAM(ISystemPlugSeam, SystemPlugSeam);

u32 PlugDevice_Kind = PlugDevice_KindDefault;
u16 PlugGpuProgram_SizeHint = 0;

u32 PlugGpuQualityRecord_Pack(const SPlugGpuQualityRecord& record)
{
    // Kind 4, byte 1 and code 0x50 give 0x00500104, so packed values rank by level code first.
    return u32(record.Kind) | (u32(record.LevelByte) << 8) | (u32(record.LevelCode) << 16);
}

SPlugMaterialQuality& PlugMaterial_GetQuality()
{
    return MaterialQuality;
}

void CPlugMaterial_SetQualityFromGpu(const SPlugGpuQualityRecord& record)
{
    const u32 packed = PlugGpuQualityRecord_Pack(record);
    // PreviousPacked starts at 0, so an all-zero record applies nothing at first unless Reapply is
    // set.
    if (!MaterialQuality.Reapply && packed == MaterialQuality.PreviousPacked)
        return;
    MaterialQuality.PreviousPacked = packed;
    const u32 level = MaterialQuality.ConfiguredLimit >= packed ? record.LevelCode : MaterialQuality.ConfiguredLevel;
    MaterialQuality.AppliedLevel = level;
    MaterialQuality.ApplyCount++;
    // Called last, so the seam finds the state already updated.
    SystemPlugSeam_Get().MaterialQualityApplied(record, level);
}


void PlugEngine_AddNonParametrizedClasses()
{
    for (u32 classId : PlugEngine_NonParametrizedClassIds)
        SystemParametrization_AddNonParametrizedClass(classId);
}
