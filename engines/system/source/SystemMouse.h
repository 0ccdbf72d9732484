#pragma once
// CSystemMouse: the mouse as a nod. Update copies the bound device's state:
// position and movement, wheel, buttons held, buttons released since the last
// update and the one-shot bits of this update.
//
// The device record belongs to the platform's input layer (absent from this
// program); the nod only points at it.

#include "NodSystem.h"

// The fields of a mouse state that the nod reads. Update consumes the wheel
// movement and the one-shot bits (sets them to 0).
struct SSystemMouseState
{
    u32 StateWord = 0;
    s32 X = 0;
    s32 Y = 0;
    f32 Wheel = 0.0f;  // movement since it was last consumed
    u32 Buttons = 0;   // bits 0, 1, 2: buttons 1, 2, 3 down
    u32 OneShot = 0;   // bits set once per event, consumed by the update
};

struct SSystemMouseDevice
{
    SSystemMouseState* State = nullptr; // null: no state yet
};

class CSystemMouse : public CNodSystem
{
    MW_DECLARE_CLASS(CSystemMouse, CNodSystem)
public:
    CSystemMouse();
    ~CSystemMouse() override;

    // Virtual operation after those of CMwNod. Nothing without a device state.
    virtual void Update();

    // Fields after those of CMwNod, in order.
    SSystemMouseDevice* Device = nullptr; // not owned
    u32 StateWord = 0;
    s32 DeltaX = 0;
    s32 DeltaY = 0;
    s32 X = 0;
    s32 Y = 0;
    f32 Wheel = 0.0f;
    f32 WheelTotal = 0.0f;
    u32 Buttons = 0;
    u32 Reserved = 0;
    u32 OneShot = 0;
    u32 Down1 = 0;
    u32 Down2 = 0;
    u32 Down3 = 0;
    u32 Released1 = 0; // non-zero (the button's bit) when released since the last update
    u32 Released2 = 0;
    u32 Released3 = 0;
    u32 OneShot1 = 0;
    u32 OneShot2 = 0;
    u32 OneShot3 = 0;
};
