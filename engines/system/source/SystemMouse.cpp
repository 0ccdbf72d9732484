/*
 * Derives movement and button releases by comparing the device state with the values kept from the
 * previous Update, so each difference is taken before its old value is overwritten.
 */
#include "SystemMouse.h"

CSystemMouse::CSystemMouse()
{
}

CSystemMouse::~CSystemMouse()
{
}

MW_DEFINE_CLASS(CSystemMouse, 0x0B001000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CSystemMouse);

void CSystemMouse::Update()
{
    SSystemMouseState* state = Device ? Device->State : nullptr;
    if (!state)
        return;
    DeltaX = state->X - X;
    DeltaY = state->Y - Y;
    Wheel = state->Wheel;
    WheelTotal += Wheel;
    state->Wheel = 0.0f;
    StateWord = state->StateWord;
    X = state->X;
    Y = state->Y;

    // Buttons going from 5 to 1 leaves 4 here, so Released3 becomes 4, not 1.
    const u32 released = Buttons & ~state->Buttons;
    Released1 = released & 0x1;
    Released2 = released & 0x2;
    Released3 = released & 0x4;

    Buttons = state->Buttons;
    OneShot = state->OneShot;
    state->OneShot = 0;

    Down1 = (Buttons >> 0) & 1;
    Down2 = (Buttons >> 1) & 1;
    Down3 = (Buttons >> 2) & 1;
    OneShot1 = (OneShot >> 0) & 1;
    OneShot2 = (OneShot >> 1) & 1;
    OneShot3 = (OneShot >> 2) & 1;
}
