/*
 * Mirrors a borrowed window record into the nod, taking size, position and monitor when the record
 * flags a change.
 */
#include "SystemWindow.h"

CSystemWindow::CSystemWindow()
{
}

CSystemWindow::~CSystemWindow()
{
}

MW_DEFINE_CLASS(CSystemWindow, 0x0B003000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CSystemWindow);

void CSystemWindow::Update()
{
    if (!Source)
        return;
    HasSizeChanged = Source->HasSizeChanged;
    HasPosChanged = Source->HasPosChanged;
    HasOtherChange = Source->HasOtherChange;
    State = Source->State;
    Handle = Source->Handle;
    if (!HasSizeChanged && !HasPosChanged && !HasOtherChange)
        return;
    // Cleared in the source only: the nod's own copies stay set until the next Update, so others
    // can still see the change.
    Source->HasSizeChanged = 0;
    Source->HasPosChanged = 0;
    Source->HasOtherChange = 0;
    SizeX = Source->SizeX;
    SizeY = Source->SizeY;
    PosX = Source->PosX;
    PosY = Source->PosY;
    Monitor = Source->Monitor;
    Ratio = SizeY ? f32(SizeX) / f32(SizeY) : SystemWindow_RatioWithoutHeight;
}
