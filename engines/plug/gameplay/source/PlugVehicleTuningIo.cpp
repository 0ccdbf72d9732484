/*
 * Moves tuning values between an archive and their fields, with the same calls serving reading and
 * writing. References pass through shared helpers that get the wanted class and the chunk id. Each
 * value follows the previous one in the stream, so callers must keep the stored order.
 */
#include "PlugVehicleTuningIo.h"

#include "ClassicArchive.h"
#include "FuncKeysReal.h"
#include "MwClassId.h"
#include "MwId.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "PlugGameplayArchive.h"

void CVehicleTuningIo::V3(GmVec3& value)
{
    R(value.x);
    R(value.y);
    R(value.z);
}

void CVehicleTuningIo::Id(CMwId& id)
{
    id.Archive(Archive);
}

void CVehicleTuningIo::Curve(CMwNod*& curve)
{
    PlugGameplay_DoClassRef(Archive, curve, CFuncKeysReal::ClassInfo.ClassId, ChunkId);
}

void CVehicleTuningIo::Ref(CMwNod*& ref, u32 classId)
{
    PlugGameplay_DoClassRef(Archive, ref, classId, ChunkId);
}

void CVehicleTuningIo::List(CFastBuffer<f32>& list)
{
    u32 count = list.GetCount();
    Archive->DoNat32(&count);
    if (!Archive->IsWriting)
    {
        list.Clear();
        // The count is checked at 4 bytes per real before room is made. A failed read leaves the
        // list empty.
        if (!Archive->CheckCountRead(count, 4))
            return;
        if (!list.SetCount(count))
        {
            list.Clear();
            ClassicArchive_OnReadFailure();
            return;
        }
    }
    for (u32 i = 0; i < count; i++)
        Archive->DoReal(&list[i]);
}

bool CVehicleTuningIo::Version(u32& version, u32 current)
{
    version = current;
    return CMwNod::ArchiveChunkVersion(Archive, ChunkId, &version);
}

void CVehicleTuningIo::DropRef(u32 count)
{
    for (u32 i = 0; i < count; i++)
        PlugGameplay_DoDroppedRef(Archive);
}

void CVehicleTuningIo::DropList(u32 count)
{
    for (u32 i = 0; i < count; i++)
    {
        // Written from a fresh list, this stores just a count of 0.
        CFastBuffer<f32> list;
        List(list);
    }
}

f32 CVehicleTuningIo::OneKey(CMwNod*& curve)
{
    f32 value = 0.0f;
    Archive->DoReal(&value);
    // When writing, a 0 goes out and the curve is left alone.
    if (!Archive->IsWriting)
        VehicleTuning_SetOneKeyCurve(curve, value);
    return value;
}

void CVehicleTuningIo::OneKeyInto(CMwNod*& a, CMwNod*& b)
{
    const f32 value = OneKey(a);
    // The second field gets a curve object of its own, so changing one does not change the other.
    if (!Archive->IsWriting)
        VehicleTuning_SetOneKeyCurve(b, value);
}

void VehicleTuning_SetOneKeyCurve(CMwNod*& curve, f32 value)
{
    CFuncKeysReal* keys = new CFuncKeysReal();
    keys->SetKeyValue(0.0f, value);
    MwNod_SetRef(curve, keys);
}
