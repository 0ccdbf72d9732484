#pragma once
// SGpuCompileRecordBlock: the compact form of a compiled program's reflection
// record, fifteen arrays of plain items in one owned block, so that copying a
// cached record costs one allocation and one free. The vector-based
// SGpuCompileRecord (PlugFileGPU.h) stays the form the GPU programs work on;
// this one is memory-only and never stored.
//
// The block is laid out for this machine: native pointers, and each array
// starts at its item type's alignment.
//
// Beside it, the small shader-side services: the typed load of a GPU program
// file and the look-ups on the built-in shader table.

#include "ClassicTypes.h"
#include "FastBuffer.h"

class CMwNod;
class CMwNodRef;
class CSystemFid;

constexpr u32 GpuRecord_ArrayCount = 15;
// The size header and the block builder have room for no more.
constexpr u32 GpuRecord_MaxRegisterGroups = 16;

struct SGpuRecordArray
{
    void* Items = nullptr;
    u32 Count = 0;
};

struct SGpuRegisterEntry
{
    u32 V[3] = {};
};
static_assert(sizeof(SGpuRegisterEntry) == 12);

// An item of array 2.
struct SGpuRegisterGroup
{
    u32 Words[4] = {};
    u8 Kind = 0;
    SGpuRegisterEntry* Entries = nullptr;
    u32 EntryCount = 0;
};

// Entries 0-6: counts of arrays 0-6; 7: array 8; 8: array 7; 9-14: arrays
// 9-14; 15-30: the register groups' entry counts; 31: how many are stored.
struct SGpuCompileRecordSizes
{
    u32 V[32] = {};
};

struct SGpuCompileRecordBlock
{
    SGpuCompileRecordBlock() = default;
    ~SGpuCompileRecordBlock() { Reset(); }
    SGpuCompileRecordBlock(const SGpuCompileRecordBlock&) = delete;
    SGpuCompileRecordBlock& operator=(const SGpuCompileRecordBlock&) = delete;

    // False (the header left as far as filled) for more than 16 groups.
    bool GetSizes(SGpuCompileRecordSizes* out) const;
    // Gives a reset record arrays of the given counts in one new block; the
    // content is not initialised. False, the record left reset, for more than
    // 16 groups or a block that cannot be had.
    bool Layout(const SGpuCompileRecordSizes& sizes);
    // Makes this record an independent copy of other; array 15 and the word
    // are shared as they stand. Copying a record into itself does nothing
    // (resetting first would free what is being copied).
    bool CopyFrom(const SGpuCompileRecordBlock& other);
    // Frees the block and zeroes the whole record.
    void Reset();

    SGpuRegisterGroup* Groups() const { return static_cast<SGpuRegisterGroup*>(Arrays[2].Items); }

    // Fields, in order.
    SGpuRecordArray Arrays[GpuRecord_ArrayCount];
    SGpuRecordArray Shared; // array 15: data the record does not own
    u32 Word = 0;
    void* Block = nullptr;
    u32 BlockSize = 0;
};

// Loads (or finds loaded) the file's nod and keeps it in ref only when it is a
// CPlugFileGPU or derived; anything else, or nothing, leaves ref null.
bool CPlugFileGPU_LoadFromFid(CMwNodRef& ref, CSystemFid* fid, u32 loadFlags);

// The engine's built-in shader table, as far as building a shader reads it.
struct SBuiltinShaderEntry
{
    u32 Present = 0; // 0: an empty slot
    CFastBuffer<CSystemFid*> Files;
    CFastBuffer<CMwNod*> Nods; // counted
    ~SBuiltinShaderEntry();
};

struct SBuiltinShaderMarked
{
    SBuiltinShaderEntry* Entries[32] = {};
    u32 Count = 0;
};

struct SBuiltinShaderTable
{
    SBuiltinShaderEntry Entries[32];
    SBuiltinShaderMarked Marked;
};

// The entry's position among the marked ones, or -1.
s32 BuiltinShaderTable_FindMarked(const SBuiltinShaderMarked& marked, const SBuiltinShaderEntry* entry);
// The mask of the present entries whose file list holds file (bit k for entry
// k); a given nod is also attached once to each of those that is marked.
u32 BuiltinShaderTable_MaskOfFile(SBuiltinShaderTable* table, CSystemFid* file, CMwNod* nod);
