// The System engine's input, window and user records: the device nods' updates
// from their device records, their classes and (empty) chunk streams, the user
// slots with their ids and colours, the user-data manager's states, the user
// globals' lifetime, and the default settings records with their pointers.
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "MwId.h"
#include "MwTestEnvironment.h"
#include "NodSystem.h"
#include "SystemDefaultRecords.h"
#include "SystemKeyboard.h"
#include "SystemMouse.h"
#include "SystemUserDataMgr.h"
#include "SystemUserMgr.h"
#include "SystemUsers.h"
#include "SystemWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CMwTestEnvironment(
    {&CSystemMouse::ClassInfo, &CSystemKeyboard::ClassInfo, &CSystemWindow::ClassInfo, &CNodSystem::ClassInfo}));

// Classes and chunk streams.

TEST(SystemDeviceNods, CreatedByClassIdWithNoChunksOfTheirOwn)
{
    // The list ends with the base class itself, 0x0B007000, so the IsA check in the loop is also
    // run on a nod that is exactly that class.
    const u32 ids[] = {0x0B001000, 0x0B002000, 0x0B003000, 0x0B007000};
    // A bare CMwNod supplies the expected chunk count. Comparing with it, not with a fixed number,
    // keeps the test valid when the base class gains or loses chunks.
    CMwNod plain;
    for (u32 id : ids)
    {
        CMwNod* nod = CMwNod_CreateByClassId(id);
        ASSERT_NE(nod, nullptr) << std::hex << id;
        EXPECT_EQ(nod->GetClassId(), id);
        EXPECT_TRUE(nod->IsA(0x0B007000)) << "every device nod is a CNodSystem";
        EXPECT_EQ(nod->GetChunkCount(), plain.GetChunkCount());

        // Their stream is the end marker alone.
        CClassicBufferMemory memory;
        CClassicArchive archive;
        archive.AttachBuffer(&memory);
        // The direction has to be set before Archive is called. Memory and archive are made anew
        // for each id, so the buffer holds the bytes of one nod only.
        archive.IsWriting = 1;
        ASSERT_EQ(nod->Archive(&archive), 0u);
        const std::vector<u8> expected = {0x01, 0xDE, 0xCA, 0xFA};
        // Comparing whole vectors checks the length as well as the bytes: a nod that wrote a chunk
        // of its own would give a longer stream and fail here.
        EXPECT_EQ(std::vector<u8>(memory.Data, memory.Data + memory.Size), expected);
        delete nod;
    }
}

// Mouse.

TEST(SystemMouse, UpdatesFromItsDeviceState)
{
    SSystemMouseState state;
    SSystemMouseDevice device;
    CSystemMouse mouse;
    mouse.Update(); // no device: nothing
    mouse.Device = &device;
    mouse.Update(); // no state yet: nothing
    EXPECT_EQ(mouse.X, 0);

    device.State = &state;
    // The record is filled in member order, as the checks below show: state word 7, position 100
    // and 50, wheel 1.5, buttons 0x3, one-shot bits 0x5. Bits 0 and 1 of 0x3 set Down1 and Down2;
    // bits 0 and 2 of 0x5 set OneShot1 and OneShot3.
    state = {7, 100, 50, 1.5f, 0x3, 0x5};
    mouse.Update();
    // A delta is the new position minus the one kept from the last update. The mouse was still at
    // 0, so the first delta is the full 100.
    EXPECT_EQ(mouse.DeltaX, 100);
    EXPECT_EQ(mouse.DeltaY, 50);
    EXPECT_EQ(mouse.StateWord, 7u);
    EXPECT_EQ(mouse.Wheel, 1.5f);
    // Update writes back into the device record, so the record has to stay writable and alive
    // while the mouse points to it.
    EXPECT_EQ(state.Wheel, 0.0f) << "the wheel movement is consumed";
    EXPECT_EQ(state.OneShot, 0u) << "and so are the one-shot bits";
    EXPECT_EQ(mouse.Down1, 1u);
    EXPECT_EQ(mouse.Down2, 1u);
    EXPECT_EQ(mouse.Down3, 0u);
    EXPECT_EQ(mouse.OneShot1, 1u);
    EXPECT_EQ(mouse.OneShot2, 0u);
    EXPECT_EQ(mouse.OneShot3, 1u);

    // The same state again: no movement, no wheel, nothing released.
    mouse.Update();
    EXPECT_EQ(mouse.DeltaX, 0);
    EXPECT_EQ(mouse.DeltaY, 0);
    EXPECT_EQ(mouse.Wheel, 0.0f);
    // Wheel holds the movement of one update, while WheelTotal adds them up: 1.5 + 0 stays 1.5
    // here, and the later -0.5 brings it to 1.0.
    EXPECT_EQ(mouse.WheelTotal, 1.5f);
    EXPECT_EQ(mouse.Released1 | mouse.Released2 | mouse.Released3, 0u);
    // The one-shot bits were cleared in the record by the first update, so they do not show again,
    // while the button bits stay until the device changes them.
    EXPECT_EQ(mouse.OneShot1, 0u);

    // Button 2 let go.
    state.Buttons = 0x1;
    state.Wheel = -0.5f;
    mouse.Update();
    // Buttons went from 0x3 to 0x1, so only bit 1 fell. The test asks for a nonzero release value,
    // not for exactly 1.
    EXPECT_NE(mouse.Released2, 0u);
    EXPECT_EQ(mouse.Released1, 0u);
    EXPECT_EQ(mouse.Down2, 0u);
    EXPECT_EQ(mouse.WheelTotal, 1.0f);
}

// Keyboard.

TEST(SystemKeyboard, KeyHeldAcrossTwoUpdatesIsPressedOnlyInTheFirst)
{
    SSystemKeyboardState state;
    // The device holds a pointer to the state, so later edits of the state reach the keyboard at
    // its next Update without attaching anything again.
    SSystemKeyboardDevice device{&state};
    CSystemKeyboard keyboard;
    keyboard.Device = &device;
    state.Keys[10].Down = 1;
    state.Keys[93].Down = 1;
    state.Keys[93].Pressed = 1;
    keyboard.Update();
    EXPECT_EQ(keyboard.Keys[10].Down, 1u);
    // The test never set Pressed for key 10 in the record. The keyboard derives it from Down now
    // and not down at the previous update, so the second update gives 0.
    EXPECT_EQ(keyboard.Keys[10].Pressed, 1u);
    EXPECT_EQ(keyboard.Keys[11].Pressed, 0u);
    keyboard.Update();
    EXPECT_EQ(keyboard.Keys[10].Down, 1u);
    EXPECT_EQ(keyboard.Keys[10].Pressed, 0u);
    // The last key's pressed value is the device's own, held or not.
    EXPECT_EQ(keyboard.Keys[93].Pressed, 1u);
    // Down stays 1 for this key, and its Pressed still falls to 0 at the next update, which shows
    // that no derivation from Down takes place for it.
    state.Keys[93].Pressed = 0;
    keyboard.Update();
    EXPECT_EQ(keyboard.Keys[93].Pressed, 0u);
}

// Window.

TEST(SystemWindow, RatioAndChangeFlags)
{
    struct
    {
        u32 SizeX;
        u32 SizeY;
        f32 Ratio;
    } const cases[] = {
        {1280, 0, 0.12345679f},
        {1600, 900, 1.7777778f},
        {640, 480, 640.0f / 480.0f},
    };
    // Source and window are new in each round, so a ratio left from one case cannot make the next
    // one pass. The case with height 0 has no quotient and expects the fixed 0.12345679; 1600 /
    // 900 gives 1.7777778.
    for (const auto& c : cases)
    {
        SSystemWindowSource source;
        source.SizeX = c.SizeX;
        source.SizeY = c.SizeY;
        source.HasSizeChanged = 1;
        CSystemWindow window;
        window.Source = &source;
        window.Update();
        EXPECT_EQ(window.Ratio, c.Ratio) << c.SizeX << "x" << c.SizeY;
        EXPECT_EQ(window.HasSizeChanged, 1u);
        EXPECT_EQ(source.HasSizeChanged, 0u) << "the change is consumed";
    }

    // Without a change flag only the flags, the state and the handle follow.
    SSystemWindowSource source;
    source.SizeX = 800;
    source.SizeY = 600;
    source.State = 3;
    CSystemWindow window;
    window.Source = &source;
    window.Update();
    // The source already says 800, but without a change flag the window keeps its initial 0 and
    // computes no ratio. State is copied all the same.
    EXPECT_EQ(window.SizeX, 0u);
    EXPECT_EQ(window.State, 3u);
    EXPECT_EQ(window.Ratio, 0.0f);
    // A position change alone is enough to bring the size across too: SizeX turns from 0 into 800
    // although HasSizeChanged was never set on this source.
    source.HasPosChanged = 1;
    source.PosX = 20;
    source.Monitor = 2;
    window.Update();
    EXPECT_EQ(window.SizeX, 800u);
    EXPECT_EQ(window.PosX, 20u);
    EXPECT_EQ(window.Monitor, 2u);
    EXPECT_TRUE(window.StatusString.IsEmpty());
}

// Users.

std::string Text(const CFastString& text)
{
    return std::string(text.GetText(), text.GetLength());
}

// Init creates the default user by itself: nothing is added here, and yet one user is active.
// ActiveUsers holds pointers into the Users array, not copies, which is why the last check
// compares addresses.
TEST(SystemUserMgr, DefaultUserIsSlotZeroInBlue)
{
    CSystemUserMgr users;
    users.Init();
    const SSystemUser& user = users.Users[0];
    EXPECT_EQ(user.UserId, 0u);
    EXPECT_EQ(users.MainUserId, 0u);
    EXPECT_EQ(user.Colour[0], 0.0f);
    EXPECT_EQ(user.Colour[1], 0.0f);
    EXPECT_EQ(user.Colour[2], 1.0f);
    EXPECT_EQ(Text(user.Login), "00000000");
    const CFastStringInt expectedName("DefaultUser", 11);
    EXPECT_EQ(user.Name.GetView().Compare(expectedName.GetText(), expectedName.GetLength()), 0);
    EXPECT_EQ(users.ActiveUserCount, 1u);
    EXPECT_EQ(users.ActiveUsers[0], &users.Users[0]);
}

// A user id is the slot index shifted up by 16 bits plus the generation of the slot. Slot 1 in
// generation 0 gives 0x00010000, and slot 0 in generation 1 gives 0x00000001.
TEST(SystemUserMgr, SlotsTheirIdsAndColours)
{
    CSystemUserMgr users;
    users.Init();
    // A second user while slot 0 is taken: slot 1, id 0x00010000, red.
    ASSERT_TRUE(users.AddDefaultUser());
    EXPECT_EQ(users.Users[1].UserId, 0x00010000u);
    EXPECT_EQ(users.MainUserId, 0x00010000u);
    EXPECT_EQ(users.Users[1].Colour[0], 1.0f);
    EXPECT_EQ(users.Users[1].Colour[2], 0.0f);
    EXPECT_EQ(users.ActiveUserCount, 2u);

    // A freed slot is taken again with its next generation.
    users.Slots[0].InUse = 0;
    // The lowest free slot wins: slot 0 is handed out again before slot 2, which has not been used
    // yet.
    EXPECT_EQ(users.AllocSlot(), 0u);
    EXPECT_EQ(users.MakeUserId(0), 0x00000001u);
    EXPECT_EQ(users.UsedSlotCount, 2u);

    // Slots 2 to 7, then the table is full.
    for (u32 slot = 2; slot < SystemUserMgr_SlotCount; slot++)
        EXPECT_EQ(users.AllocSlot(), slot);
    EXPECT_EQ(users.AllocSlot(), SystemUserMgr_NoSlot);
    EXPECT_FALSE(users.AddDefaultUser());
    // Only two users came from Init and AddDefaultUser; the other slots were taken with AllocSlot
    // alone. They count as active too, which makes 8.
    EXPECT_EQ(users.ActiveUserCount, 8u);
    EXPECT_EQ(users.MakeUserId(3), 0x00030000u);
}

// Both managers are created and destroyed together. The first check needs a process in which no
// earlier test left them alive, and the checks after Destroy prove that the global pointers are
// reset to null, not left pointing at freed objects.
TEST(SystemUsers, GlobalsLiveBetweenCreateAndDestroy)
{
    EXPECT_EQ(SystemUserMgr_Get(), nullptr);
    SystemUsers_Update(); // harmless without managers
    SystemUsers_Create();
    ASSERT_NE(SystemUserMgr_Get(), nullptr);
    ASSERT_NE(SystemUserDataMgr_Get(), nullptr);
    EXPECT_EQ(SystemUserDataMgr_Get()->UserMgr, SystemUserMgr_Get());
    EXPECT_EQ(SystemUserDataMgr_Get()->JobIndex, -1);
    EXPECT_EQ(SystemUserMgr_Get()->ActiveUserCount, 1u);
    SystemUsers_Update();
    SystemUsers_Destroy();
    EXPECT_EQ(SystemUserMgr_Get(), nullptr);
    EXPECT_EQ(SystemUserDataMgr_Get(), nullptr);
}

TEST(SystemUserDataMgr, StateNames)
{
    const char* const names[] = {"Reading_Begin", "Reading", "Reading_End", "Writing_Begin", "Writing", "Writing_End"};
    for (u32 state = 0; state < 6; state++)
        EXPECT_STREQ(SystemUserDataMgr_GetStateName(state), names[state]);
    // One past the last state gives a null pointer, so a caller has to test the result before
    // printing it.
    EXPECT_EQ(SystemUserDataMgr_GetStateName(6), nullptr);
}

// Default records.

TEST(SystemDefaultRecords, ValuesAndPointers)
{
    const SSystemDefaultRecords& r = SystemDefaultRecords;
    EXPECT_EQ(r.A.GeomLodFactor, 1.0f);
    EXPECT_EQ(r.A.Value1, 4u);
    EXPECT_EQ(r.A.Value14, 33u);
    EXPECT_EQ(r.A.Value20, 20.0f);
    EXPECT_EQ(r.A.Value23, 1.5f);
    EXPECT_EQ(r.B.Value0, -1.0f);
    EXPECT_EQ(r.B.Bytes2[3], 3u);
    EXPECT_EQ(r.C.Value0, 1u);
    EXPECT_EQ(r.D.Value3, 5u);
    EXPECT_EQ(r.D.Value7, 0.3f);
    EXPECT_EQ(r.D.Value16, 0.1f);
    EXPECT_EQ(r.E.Value0, 1000.0f);
    EXPECT_EQ(r.F.Value5, 0.25f);
    // The parts follow each other: A, B, the spare word, C, E, D, F.
    const u8* base = reinterpret_cast<const u8*>(&r);
    // Offsets are counted in words of 4 bytes. Spare is word 35 and E is word 37, so C has just
    // word 36 between them; E and D together fill words 37 to 65.
    EXPECT_EQ(reinterpret_cast<const u8*>(&r.Spare) - base, 35 * 4);
    EXPECT_EQ(reinterpret_cast<const u8*>(&r.E) - base, 37 * 4);
    EXPECT_EQ(reinterpret_cast<const u8*>(&r.F) - base, 66 * 4);

    // The pointers start as null and are cleared again at the end, so this check also holds when
    // the test is repeated in one process.
    EXPECT_EQ(SystemDefaultRecordPointers.Combined, nullptr);
    SystemDefaultRecords_SetPointers();
    EXPECT_EQ(static_cast<void*>(SystemDefaultRecordPointers.Combined), static_cast<void*>(&SystemDefaultRecords.A));
    EXPECT_EQ(SystemDefaultRecordPointers.D, &SystemDefaultRecords.D);
    EXPECT_EQ(SystemDefaultRecordPointers.F, &SystemDefaultRecords.F);
    // The display configuration's write reaches the first value.
    SystemDefaultRecordPointers.Combined->A.GeomLodFactor = 0.75f;
    EXPECT_EQ(SystemDefaultRecords.A.GeomLodFactor, 0.75f);
    // The records are one global object. The value is put back so that the check for 1.0 at the
    // top of this test holds on a repeated run.
    SystemDefaultRecords.A.GeomLodFactor = 1.0f;
    SystemDefaultRecords_ClearPointers();
    EXPECT_EQ(SystemDefaultRecordPointers.Combined, nullptr);
    EXPECT_EQ(SystemDefaultRecordPointers.F, nullptr);
}

} // namespace
