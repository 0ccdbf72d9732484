#pragma once
// Archive helpers shared by the game classes.

#include "ClassicArchive.h"
#include "MwNod.h"
#include "MwNodRef.h"

// A counted nod reference that must hold a T: a nod of another class read from
// a file is dropped (the slot becomes null), so that code using the slot as a T
// never meets a stranger.
template <class T>
void GameArchive_DoTypedRef(CClassicArchive* archive, CMwNod*& slot)
{
    archive->DoNodRef(slot);
    if (!archive->IsWriting && slot && !MwNod_Cast<T>(slot))
        MwNod_SetRef(slot, nullptr);
}
