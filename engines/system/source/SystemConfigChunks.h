#pragma once
// Payload helpers shared by the configuration classes' chunk handlers: values
// that older layouts carried and that are read and dropped, and placeholders
// that current layouts write and ignore on reading.

#include "ClassicArchive.h"
#include "FastString.h"

inline void SystemConfigChunk_Nat(CClassicArchive* archive, u32* value)
{
    archive->DoNat32(value);
}

inline void SystemConfigChunk_Bool(CClassicArchive* archive, u32* value)
{
    archive->DoBool(value);
}

// Written as written; whatever is read is dropped.
inline void SystemConfigChunk_Placeholder(CClassicArchive* archive, u32 written = 0)
{
    archive->DoNat32(&written);
}

inline void SystemConfigChunk_PlaceholderBool(CClassicArchive* archive, u32 written = 0)
{
    archive->DoBool(&written);
}

inline void SystemConfigChunk_DroppedReal(CClassicArchive* archive)
{
    f32 dropped = 0.0f;
    archive->DoReal(&dropped);
}

inline void SystemConfigChunk_DroppedString(CClassicArchive* archive)
{
    CFastString dropped;
    archive->DoString(&dropped);
}

// A natural read as a truth value: nonzero is 1.
inline u32 SystemConfigChunk_ReadFlag(CClassicArchive* archive)
{
    u32 value = 0;
    archive->DoBool(&value);
    return value != 0 ? 1 : 0;
}
