#pragma once
// The known collections: the families of game content (environments, shared
// families, test families) that content is imported for. A name picks a row;
// each row has an identifier, filled when the identifier table starts and
// unassigned again when it stops.

#include "ClassicTypes.h"

class CFastString;
class CFastStringInt;
class CMwId;

constexpr u32 GameCollection_Count = 27;

// Fills (start) or clears the identifiers; called by the identifier table's
// start-up and shut-down hooks.
void GameCollection_InitTable(bool start);
// The identifier of row index (below GameCollection_Count).
const CMwId* GameCollection_GetIdPtr(u32 index);
// The identifier of the first row whose name is exactly name (letter case
// counts), else the shared unassigned identifier.
const CMwId* GameCollection_FindByName(const CFastString& name);
// The first row holding id, or -1.
s32 GameCollection_GetIndex(const CMwId* id);
// The row's name, or "Unknown Collection".
const char* GameCollection_GetName(const CMwId* id);
// "<name>\Media\Material\" for a row with materials of its own, else empty.
void GameCollection_GetMaterialFolder(const CMwId* id, CFastStringInt& out);
