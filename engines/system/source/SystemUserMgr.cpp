/*
 * Keeps a fixed array of user records beside a slot table that says which are taken. Init empties
 * both and adds the default user through AllocSlot, which rebuilds the list of active users after
 * each attempt. That list points into the manager's own array, so its pointers die with the
 * manager.
 */
#include "SystemUserMgr.h"

#include "ClassicPrintf.h"
#include "ClassicProfiler.h"

namespace {

// A user's colour by slot & 3: blue, red, green, pink.
constexpr f32 UserColours[4][3] = {
    {0.0f, 0.0f, 1.0f},
    {1.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f},
    {1.0f, 0.5f, 1.0f},
};

} // namespace

CSystemUserMgr::CSystemUserMgr()
{
}

CSystemUserMgr::~CSystemUserMgr()
{
}

void CSystemUserMgr::Init()
{
    // Fresh records also empty Login, which AddDefaultUser tests before it fills in the names.
    for (SSystemUser& user : Users)
        user = SSystemUser();
    for (SSystemUserSlot& slot : Slots)
        slot = SSystemUserSlot();
    UsedSlotCount = 0;
    NextFreshSlot = 0;
    RebuildActiveUsers();
    MainUserId = 0;
    AddDefaultUser();
}

bool CSystemUserMgr::AddDefaultUser()
{
    const u32 slot = AllocSlot();
    if (slot == SystemUserMgr_NoSlot)
        return false;
    SSystemUser& user = Users[slot];
    // Must follow AllocSlot, which sets the generation used here: slot 2 with generation 3 gives
    // 0x00020003.
    user.UserId = MakeUserId(slot);
    user.Flags = 0;
    for (u32 i = 0; i < 3; i++)
        user.Colour[i] = UserColours[slot & 3][i];
    if (user.Login.IsEmpty())
    {
        FastString_Format(user.Login, "%08x", 0u);
        user.Name.SetAscii("DefaultUser");
    }
    MainUserId = user.UserId;
    return true;
}

u32 CSystemUserMgr::AllocSlot()
{
    u32 taken = SystemUserMgr_NoSlot;
    for (u32 slot = 0; slot < UsedSlotCount; slot++)
    {
        if (!Slots[slot].InUse)
        {
            Slots[slot].InUse = 1;
            Slots[slot].Generation++;
            taken = slot;
            break;
        }
    }
    // Reached when no used slot is free. Both counters grow together, so the used slots stay a
    // gapless range from 0.
    if (taken == SystemUserMgr_NoSlot && NextFreshSlot < SystemUserMgr_SlotCount)
    {
        taken = NextFreshSlot++;
        UsedSlotCount++;
        Slots[taken].InUse = 1;
        Slots[taken].Generation = 0;
    }
    RebuildActiveUsers();
    return taken;
}

void CSystemUserMgr::RebuildActiveUsers()
{
    ActiveUserCount = 0;
    for (u32 slot = 0; slot < SystemUserMgr_SlotCount; slot++)
        ActiveUsers[slot] = nullptr;
    for (u32 slot = 0; slot < UsedSlotCount; slot++)
        if (Slots[slot].InUse)
            ActiveUsers[ActiveUserCount++] = &Users[slot];
}

void CSystemUserMgr::Update()
{
    CClassicProfilerScope scope("CSystemUserMgr::Update");
}
