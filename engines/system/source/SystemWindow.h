#pragma once
// CSystemWindow: the program's window as a nod (members "SizeX" to
// "StatusString"). Update copies the bound window record when it reports a
// change, and consumes the change flags.
//
// The window record belongs to the platform's window layer (absent from this
// program); the nod only points at it.

#include "FastString.h"
#include "NodSystem.h"

// The fields of a window record that the nod reads.
struct SSystemWindowSource
{
    u32 SizeX = 0;
    u32 SizeY = 0;
    u32 PosX = 0;
    u32 PosY = 0;
    u32 Monitor = 0;
    u32 HasSizeChanged = 0;
    u32 HasPosChanged = 0;
    u32 HasOtherChange = 0;
    u32 State = 0;
    void* Handle = nullptr;
};

// The ratio of a window without height.
constexpr f32 SystemWindow_RatioWithoutHeight = 0.12345679f;

class CSystemWindow : public CNodSystem
{
    MW_DECLARE_CLASS(CSystemWindow, CNodSystem)
public:
    CSystemWindow();
    ~CSystemWindow() override;

    // Virtual operation after those of CMwNod. Nothing without a source.
    virtual void Update();

    // Fields after those of CMwNod, in order; all zero at construction.
    SSystemWindowSource* Source = nullptr; // not owned
    u32 SizeX = 0;
    u32 SizeY = 0;
    u32 PosX = 0;
    u32 PosY = 0;
    f32 Ratio = 0.0f;
    u32 HasSizeChanged = 0;
    u32 HasPosChanged = 0;
    u32 HasOtherChange = 0;
    u32 State = 0;
    CFastString StatusString;
    u32 Monitor = 0;
    void* Handle = nullptr;
};
