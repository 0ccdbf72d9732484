/*
 * Archives and copies a trigger action as a record inside its owner's chunk, and provides the
 * factory that can create one by class id. The newest fields stand first in the record, so each
 * version test guards a block in front of the older ones.
 */
#include "PlugTriggerAction.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugTriggerAction::CPlugTriggerAction() = default;

CPlugTriggerAction::~CPlugTriggerAction() = default;

MW_DEFINE_CLASS(CPlugTriggerAction, PlugClassId_TriggerAction, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugTriggerAction);

void CPlugTriggerAction::Archive(CClassicArchive* archive, s32 version)
{
    // A record too old to hold Nat5 sets it to 1 on reading, not to the 0 of a fresh action;
    // writing leaves it alone.
    if (version >= 5)
        archive->DoNat32(&Nat5);
    else if (!archive->IsWriting)
        Nat5 = 1;
    if (version >= 4)
        for (f32* value : {&Real1, &Real2, &Real3, &Real4})
            archive->DoReal(value);
    if (version >= 3)
        archive->DoNat32(&Nat4);
    if (version >= 2)
        archive->DoNat32(&Nat3);
    if (version >= 1)
    {
        archive->DoNat32(&Nat1);
        archive->DoNat32(&Nat2);
    }
    // Version 0 still has the six reals and Id2 below; a negative one has read nothing by here.
    if (version < 0)
        return;
    for (f32* value : {&StartYaw, &Vector.x, &Vector.y, &Vector.z, &Scale1, &Scale2})
        archive->DoReal(value);
    Id2.Archive(archive);
}

void CPlugTriggerAction::CopyFrom(const CPlugTriggerAction& other)
{
    Nat1 = other.Nat1;
    StartYaw = other.StartYaw;
    Vector = other.Vector;
    Scale1 = other.Scale1;
    Scale2 = other.Scale2;
    Real1 = other.Real1;
    Real2 = other.Real2;
    Real3 = other.Real3;
    Real4 = other.Real4;
    Nat2 = other.Nat2;
    Nat3 = other.Nat3;
    Nat4 = other.Nat4;
    Id = other.Id;
    Nat5 = other.Nat5;
}

CMwNod* PlugGameplay_CreateByClassId(u32 classId)
{
    // The class is registered as abstract, so it is made directly here.
    if (classId == PlugClassId_TriggerAction)
        return new CPlugTriggerAction();
    return CMwNod_CreateByClassId(classId);
}

MW_BEGIN_MEMBERS(CPlugTriggerAction)
    MW_MEMBER(0, Real, "StartYaw", StartYaw, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugTriggerAction);
