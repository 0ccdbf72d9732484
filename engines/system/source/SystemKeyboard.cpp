/*
 * Turns the device's key table into edges: for keys 0 to 92, Update compares the new Down with the
 * one kept from the previous update, so the Pressed loop has to run before the loop that copies
 * Down.
 */
#include "SystemKeyboard.h"

CSystemKeyboard::CSystemKeyboard()
{
}

CSystemKeyboard::~CSystemKeyboard()
{
}

MW_DEFINE_CLASS(CSystemKeyboard, 0x0B002000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CSystemKeyboard);

void CSystemKeyboard::Update()
{
    const SSystemKeyboardState* state = Device ? Device->State : nullptr;
    if (!state)
        return;
    // The last key's pressed value comes from the device as it is.
    const u32 lastKey = SystemKeyboard_KeyCount - 1;
    for (u32 key = 0; key < lastKey; key++)
        Keys[key].Pressed = (state->Keys[key].Down && !Keys[key].Down) ? 1 : 0;
    for (u32 key = 0; key < SystemKeyboard_KeyCount; key++)
        Keys[key].Down = state->Keys[key].Down;
    Keys[lastKey].Pressed = state->Keys[lastKey].Pressed;
}
