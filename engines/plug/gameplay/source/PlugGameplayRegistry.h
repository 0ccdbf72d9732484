#pragma once
// The gameplay data classes of the Plug engine: one registry row per class,
// in the order the registry list takes them.
//
// A class whose data is not built yet has its record only: its name, parent,
// create function and default file name, no chunk and no member. Its nods are
// record nods that answer the row's class info; the row is filled in place
// (pointed at the class's own ClassInfo) when the class is built.

#include "ClassicTypes.h"
#include "MwId.h"

class CMwClassInfo;

// The rows, in registry order, and their count (84).
CMwClassInfo* const* PlugGameplay_GetRegistryRows(u32* count);

// The Plug engine's registration list calls this once: registers the rows in
// order and installs the gameplay identifier tables.
void PlugGameplay_RegisterClasses();

// The character visual model's socket names ("Diff_Energy", "WeaponMuzzle"),
// named while the identifier table runs.
extern CMwId PlugCharVisModel_SocketDiffEnergy;
extern CMwId PlugCharVisModel_SocketWeaponMuzzle;
