#pragma once
// CSystemUserMgr: the users of the run, in a table of 8 slots. The importer
// holds one default user (slot 0, id 0, blue) for the whole run.
//
// A user's id is its slot in the high 16 bits and the slot's generation in the
// low 16 bits, so an id of a user that left never names the slot's next user.
//
// Ownership: the manager owns its 8 user records. The System engine creates
// the manager (SystemUsers.h) and deletes it; main thread only.

#include "FastString.h"
#include "FastStringInt.h"

constexpr u32 SystemUserMgr_SlotCount = 8;
// AllocSlot's answer when every slot is taken.
constexpr u32 SystemUserMgr_NoSlot = 0xFFFFFFFFu;

struct SSystemUser
{
    u32 UserId = 0;
    u32 Flags = 0;
    f32 Colour[3] = {};
    u32 Reserved = 0;
    CFastString Login;
    CFastStringInt Name;
};

struct SSystemUserSlot
{
    u32 InUse = 0;
    u32 Generation = 0;
};

class CSystemUserMgr
{
public:
    CSystemUserMgr();
    ~CSystemUserMgr();

    CSystemUserMgr(const CSystemUserMgr&) = delete;
    CSystemUserMgr& operator=(const CSystemUserMgr&) = delete;

    // A fresh slot table with the default user in it.
    void Init();
    // Takes a slot for the default user ("00000000", "DefaultUser" when it has
    // no login yet) and makes it the main user. False when no slot is free.
    bool AddDefaultUser();
    // Takes the first free slot below the used-slot count (its generation goes
    // up), else the next fresh slot (generation 0); then rebuilds the active
    // list. SystemUserMgr_NoSlot when all 8 are taken.
    u32 AllocSlot();
    // A frame's turn: nothing to do but its profiling scope.
    void Update();

    // The id of slot's user as it stands.
    u32 MakeUserId(u32 slot) const { return (slot << 16) | (Slots[slot].Generation & 0xFFFF); }

    // Fields, in order.
    SSystemUser Users[SystemUserMgr_SlotCount];
    u32 UsedSlotCount = 0;
    SSystemUserSlot Slots[SystemUserMgr_SlotCount];
    u32 NextFreshSlot = 0;
    SSystemUser* ActiveUsers[SystemUserMgr_SlotCount] = {};
    u32 ActiveUserCount = 0;
    u32 MainUserId = 0;

private:
    void RebuildActiveUsers();
};
