#pragma once
// Retired class identifiers. Classes of the old Game, Motion, Scene, Control and
// Hms engines (and of engine 0x24) moved to the Plug and GameData engines under new
// identifiers; object files written before the move still carry the old ones. One
// constant table translates a retired class identifier into its current one. No
// current identifier is itself a retired one, so one application is enough.

#include "ClassicTypes.h"

// The current class identifier for a retired one, or classId itself when it is not
// retired. The lookup is on the whole identifier: pass a class identifier (low 12
// bits zero). For a chunk or member identifier of a retired class, remap its class
// part (id & 0xFFFFF000) and keep its index (id & 0xFFF). Pure; needs no start-up.
u32 CMwClassId_RemapLegacy(u32 classId);

// One row of the table, exposed for the table's own checks.
struct SMwLegacyClassId
{
    u32 OldId;
    u32 CurrentId;
};

// The rows, sorted by OldId, and their count (176).
const SMwLegacyClassId* MwLegacyClassId_GetTable(u32* count);
