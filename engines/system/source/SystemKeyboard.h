#pragma once
// CSystemKeyboard: the keyboard as a nod. Update copies the bound device's
// 94-key table: each key down, and pressed when it went down since the last
// update.
//
// The device record belongs to the platform's input layer (absent from this
// program); the nod only points at it.

#include "NodSystem.h"

constexpr u32 SystemKeyboard_KeyCount = 94;

struct SSystemKeyState
{
    u32 Down = 0;
    u32 Pressed = 0;
};

struct SSystemKeyboardState
{
    SSystemKeyState Keys[SystemKeyboard_KeyCount];
};

struct SSystemKeyboardDevice
{
    SSystemKeyboardState* State = nullptr; // null: no state yet
};

class CSystemKeyboard : public CNodSystem
{
    MW_DECLARE_CLASS(CSystemKeyboard, CNodSystem)
public:
    CSystemKeyboard();
    ~CSystemKeyboard() override;

    // Virtual operation after those of CMwNod. Nothing without a device state.
    virtual void Update();

    // Fields after those of CMwNod, in order.
    SSystemKeyboardDevice* Device = nullptr; // not owned
    SSystemKeyState Keys[SystemKeyboard_KeyCount];
};
