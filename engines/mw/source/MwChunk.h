#pragma once
// The chunk stream: how a nod writes and reads itself.
//
// A nod's stream is a sequence of chunks closed by an end marker; every value is
// a u32 little-endian in binary form, one token in the archive's text form:
//
//     plain chunk      id, payload
//     skippable chunk  id, "PIKS" (0x534B4950), payload size in bytes, payload
//     end marker       0xFACADE01
//
// A chunk id is the owning class's id with the chunk's number in the low 12
// bits. Chunks are written in the order of the class chain's chunk tables, the
// root class's first. Skippable chunks carry their size, so a reader that does
// not know them (a newer file) steps over them.
//
// Each class lists its chunks once, in a table of SMwChunkInfo (MwNod.h: the
// class pattern); the chunk count, ids and flags of the whole chain are derived
// from these tables by CMwNod, and the loop itself (CMwNod::Archive) lives in
// MwChunkStream.cpp.

#include "ClassicTypes.h"

// Chunk flags.
constexpr u32 MwChunkFlag_Read = 0x01;              // the class can read the chunk
constexpr u32 MwChunkFlag_Write = 0x02;             // the chunk is written on save
constexpr u32 MwChunkFlag_NotWithFilterR = 0x04;    // left out when the archive's FilterR is set
constexpr u32 MwChunkFlag_NotWithoutFilterR = 0x08; // left out when FilterR is clear
constexpr u32 MwChunkFlag_Skippable = 0x10;         // stored with "PIKS" and its size
// Not a flag of the body's chunks: the entry lists one of the object file's
// header chunks (GetHeaderChunkCount / GetHeaderChunkId); it never reaches a file.
constexpr u32 MwChunkFlag_Header = 0x80000000u;

// The usual combinations.
constexpr u32 MwChunk_ReadOnly = MwChunkFlag_Read;                           // 1: retired, still read
constexpr u32 MwChunk_ReadWrite = MwChunkFlag_Read | MwChunkFlag_Write;      // 3: current
constexpr u32 MwChunk_SkippableReadOnly = MwChunkFlag_Skippable | MwChunk_ReadOnly;   // 0x11
constexpr u32 MwChunk_SkippableReadWrite = MwChunkFlag_Skippable | MwChunk_ReadWrite; // 0x13
constexpr u32 MwChunk_HeaderOnly = MwChunkFlag_Header;

// Stream words.
constexpr u32 MwChunk_EndMarker = 0xFACADE01u;
constexpr u32 MwChunk_SkipMarker = 0x534B4950u; // the bytes "PIKS"
// A placeholder a class may keep in its table: its flags are 0xFFFFFFFF, it is
// never written, and every handler ignores it.
constexpr u32 MwChunk_NoChunk = 0xFFFFFFFFu;
constexpr u32 MwChunk_NoChunkFlags = 0xFFFFFFFFu;
// GetChunkFlags' answer for an id that no class of the chain knows.
constexpr u32 MwChunk_UnknownFlags = 0xFACADE01u;

// One entry of a class's chunk table.
struct SMwChunkInfo
{
    u32 Id;
    u32 Flags;
};

// A class's own chunk table: its entries only, not its parents'.
struct SMwChunkTable
{
    const SMwChunkInfo* Items;
    u32 Count;
};

// True when a table entry lists a header chunk rather than a body chunk (the
// placeholder's flags have every bit set and are a body entry).
constexpr bool MwChunk_IsHeaderEntry(const SMwChunkInfo& entry)
{
    return (entry.Flags & MwChunkFlag_Header) && entry.Flags != MwChunk_NoChunkFlags;
}

// True when the write loop writes a chunk of these flags under the archive's
// FilterR.
constexpr bool MwChunk_IsWritten(u32 flags, u32 filterR)
{
    if (flags == MwChunk_NoChunkFlags || flags == MwChunk_UnknownFlags || !(flags & MwChunkFlag_Write))
        return false;
    return !(flags & (filterR ? MwChunkFlag_NotWithFilterR : MwChunkFlag_NotWithoutFilterR));
}
