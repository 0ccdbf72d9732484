#pragma once
// CPlugTriggerAction: one action of a trigger. Its owners keep lists of them
// and archive each inside their own chunks (Archive, with the owner's chunk
// version); the class has no chunk of its own. Its registration has no create
// function: the Plug gameplay factory (PlugGameplay_CreateByClassId) makes it.

#include "GmVec.h"
#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugClassId_TriggerAction = 0x09104000u;

class CPlugTriggerAction : public CMwNod
{
    MW_DECLARE_CLASS(CPlugTriggerAction, CMwNod)
public:
    CPlugTriggerAction();
    ~CPlugTriggerAction() override;

    CMwId* GetIdPtr() override { return &Id; }

    // The owner's versioned record: a negative version holds Nat5's rule only.
    void Archive(CClassicArchive* archive, s32 version);
    // Every field from Nat1 through Nat5, Id included; Id2 and Nat6 stay.
    void CopyFrom(const CPlugTriggerAction& other);

    // Fields after those of CMwNod, in order.
    u32 Nat1 = 0;
    f32 StartYaw = 0.0f;
    GmVec3 Vector = {0.0f, 0.0f, 0.0f};
    f32 Scale1 = 1.0f;
    f32 Scale2 = 1.0f;
    f32 Real1 = 0.0f;
    f32 Real2 = 0.0f;
    f32 Real3 = 0.0f;
    f32 Real4 = 0.0f;
    u32 Nat2 = 0;
    u32 Nat3 = 0;
    u32 Nat4 = 0;
    CMwId Id;
    u32 Nat5 = 0;
    CMwId Id2;
    u32 Nat6 = 0xFFFFFFFFu;

private:
    using CMwNod::Archive;
};

// A new nod of the class (count 0), the gameplay classes' create-by-id: the
// trigger action, registered without a create function, is made here;
// every other class through its registration.
CMwNod* PlugGameplay_CreateByClassId(u32 classId);
