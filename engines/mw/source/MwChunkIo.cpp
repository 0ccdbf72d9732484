/*
 * Passes values one by one to the archive's Do calls, which read or write by the archive's own
 * direction, so one handler body serves both loading and saving.
 */
#include "MwChunkIo.h"

#include "ClassicArchive.h"

bool CMwChunkIo::IsWriting() const
{
    return Archive->IsWriting != 0;
}

void CMwChunkIo::Reals(std::initializer_list<f32*> values)
{
    for (f32* value : values)
        Archive->DoReal(value);
}

void CMwChunkIo::Nats(std::initializer_list<u32*> values)
{
    for (u32* value : values)
        Archive->DoNat32(value);
}

void CMwChunkIo::Bools(std::initializer_list<u32*> values)
{
    for (u32* value : values)
        Archive->DoBool(value);
}

void CMwChunkIo::DropReals(u32 count, f32 written)
{
    for (u32 i = 0; i < count; i++)
    {
        // A read lands in this local and is discarded; when writing, DropReals(2, 1.0f) stores 1.0
        // twice.
        f32 value = written;
        Archive->DoReal(&value);
    }
}

void CMwChunkIo::DropNats(u32 count)
{
    for (u32 i = 0; i < count; i++)
    {
        u32 value = 0;
        Archive->DoNat32(&value);
    }
}

void CMwChunkIo::DropBools(u32 count)
{
    for (u32 i = 0; i < count; i++)
    {
        u32 value = 0;
        Archive->DoBool(&value);
    }
}

// Takes no count: three dropped bytes need three calls.
void CMwChunkIo::DropNat8()
{
    u8 value = 0;
    Archive->DoNat8(&value);
}
