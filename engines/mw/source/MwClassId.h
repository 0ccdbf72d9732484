#pragma once
// Class identifiers: the 32-bit numbers by which classes, their chunks and their
// members are known, in files and in code.
//
//     bits 24-31  engine byte (0x01 Foundations, 0x0B System, 0x09 Plug, ...)
//     bits 12-23  class index within the engine
//     bits  0-11  zero for a class; a chunk or member number otherwise
//
// A chunk or member identifier and-ed with MwClassId_ClassMask gives its class.
// MwClassId_None stands for "no class": no nod is of that class.

#include "ClassicTypes.h"

constexpr u32 MwClassId_None = 0xFFFFFFFFu;
constexpr u32 MwClassId_ClassMask = 0xFFFFF000u;
constexpr u32 MwClassId_IndexMask = 0x00000FFFu;
constexpr u32 MwClassId_EngineMask = 0xFF000000u;

// The engines of this program, as their engine identifiers (byte in the top).
constexpr u32 MwEngineId_Foundations = 0x01000000u;
constexpr u32 MwEngineId_Function = 0x05000000u;
constexpr u32 MwEngineId_Plug = 0x09000000u;
constexpr u32 MwEngineId_System = 0x0B000000u;

// The root class, CMwNod.
constexpr u32 MwClassId_Nod = 0x01001000u;

constexpr u32 MwClassId_GetEngineByte(u32 id)
{
    return id >> 24;
}
constexpr u32 MwClassId_GetClassIndex(u32 id)
{
    return (id >> 12) & 0xFFFu;
}
// The class a chunk or member identifier belongs to.
constexpr u32 MwClassId_GetClass(u32 id)
{
    return id & MwClassId_ClassMask;
}
// The chunk or member number inside its class.
constexpr u32 MwClassId_GetIndex(u32 id)
{
    return id & MwClassId_IndexMask;
}

// True when classId is baseId or a class derived from it. False when either is
// MwClassId_None or classId is not registered (the lookup then logs its
// "not available" line).
bool CMwClassId_IsA(u32 classId, u32 baseId);
