#pragma once
// The System engine's class table: every class the engine (engine byte 0x0B)
// registers, with its parent, whether it can be created by class id, the size
// of its member table and its default file name. The classes register
// themselves through the registration list (SystemEngine_RegisterClasses); this
// table is what that list and each class's own record must agree with, and
// the tests hold them to it.

#include "ClassicTypes.h"

struct SSystemEngineClassRow
{
    u32 ClassId;
    const char* Name;
    u32 ParentId;
    u32 Creatable;   // 1: a create function is registered
    u32 MemberCount; // entries of the member table (0: none attached)
    const char* DefaultFileName; // null when the class has none
};

// The rows, in class-id order.
const SSystemEngineClassRow* SystemEngineClassTable_GetRows(u32* outCount);
// The row of classId, or null.
const SSystemEngineClassRow* SystemEngineClassTable_Find(u32 classId);
