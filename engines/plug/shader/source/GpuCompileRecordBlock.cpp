/*
 * Builds, copies and frees a record whose arrays all lie in one allocation, and answers look-ups
 * on a table of 32 shader slots. A copy runs in two steps: GetSizes writes the source's counts
 * into a flat header, then Layout turns that header into a block and CopyFrom fills it. Layout
 * reserves every array as an offset first and commits once, so no item may be touched before the
 * commit. Reset is the common way back to an empty record, also after a failure.
 */
#include "GpuCompileRecordBlock.h"

#include "ClassicMem.h"
#include "FastPtrStack.h"
#include "MwNodRef.h"
#include "Plug.h"

#include <cstdint>
#include <cstring>

namespace
{

constexpr u32 ClassId_FileGPU = 0x09040000u;

struct SItemShape
{
    u32 Size;
    u32 Align;
};

// Item sizes of arrays 0-14 in field order; array 2 holds register groups,
// which carry a native pointer.
constexpr SItemShape ItemShapes[GpuRecord_ArrayCount] = {
    {4, 4},  {4, 4},  {sizeof(SGpuRegisterGroup), alignof(SGpuRegisterGroup)},
    {8, 4},  {4, 4},  {8, 4}, {16, 4}, {8, 4}, {20, 4}, {4, 4}, {4, 4}, {8, 4}, {4, 4}, {4, 4}, {4, 4}};

// The order of the arrays inside the block.
constexpr u32 BlockOrder[GpuRecord_ArrayCount] = {3, 4, 5, 6, 7, 8, 10, 9, 11, 0, 1, 2, 12, 13, 14};

// Header entry of each array (arrays 7 and 8 are swapped in the header).
constexpr u32 HeaderEntry[GpuRecord_ArrayCount] = {0, 1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12, 13, 14};

// Sixteen group counts fill entries 15 to 30; a seventeenth would land on entry 31, which holds
// the stored count.
constexpr u32 GroupCountsStart = 15;
constexpr u32 GroupCountsStored = 31;

// Reserves count items at the builder's total, padded to the items'
// alignment; an empty array gets a null pointer and no room.
bool Reserve(CFastPtrStack& stack, void** items, u32 count, SItemShape shape)
{
    *items = nullptr;
    if (!count)
        return true;
    // Rounds up to the alignment: a total of 20 with alignment 8 starts at 24. The sums are 64-bit
    // so that a huge count is refused below instead of wrapping.
    const u64 start = (u64(stack.Total) + shape.Align - 1) / shape.Align * shape.Align;
    const u64 bytes = u64(count) * shape.Size;
    if (start + bytes > 0xFFFFFFFFu)
        return false;
    // Until the commit the pointer holds only this offset from the block's start.
    stack.Total = u32(start);
    *items = reinterpret_cast<void*>(std::uintptr_t(start));
    return stack.Push(items, u32(bytes));
}

} // namespace

bool SGpuCompileRecordBlock::GetSizes(SGpuCompileRecordSizes* out) const
{
    *out = SGpuCompileRecordSizes();
    for (u32 i = 0; i < GpuRecord_ArrayCount; i++)
        out->V[HeaderEntry[i]] = Arrays[i].Count;
    const u32 groups = Arrays[2].Count;
    if (groups > GpuRecord_MaxRegisterGroups)
        return false;
    for (u32 j = 0; j < groups; j++)
        out->V[GroupCountsStart + j] = Groups()[j].EntryCount;
    out->V[GroupCountsStored] = groups;
    return true;
}

bool SGpuCompileRecordBlock::Layout(const SGpuCompileRecordSizes& sizes)
{
    Reset();
    const u32 groups = sizes.V[HeaderEntry[2]];
    if (groups > GpuRecord_MaxRegisterGroups || sizes.V[GroupCountsStored] > GpuRecord_MaxRegisterGroups)
        return false;
    CFastPtrStack stack;
    // The groups' entry pointers are gathered here because the group array itself lies in the
    // block, which does not exist yet.
    SGpuRegisterEntry* entries[GpuRecord_MaxRegisterGroups] = {};
    bool fits = true;
    for (u32 i : BlockOrder)
    {
        Arrays[i].Count = sizes.V[HeaderEntry[i]];
        fits = fits && Reserve(stack, &Arrays[i].Items, Arrays[i].Count, ItemShapes[i]);
    }
    const SItemShape entryShape = {sizeof(SGpuRegisterEntry), alignof(SGpuRegisterEntry)};
    for (u32 j = 0; j < groups; j++)
    {
        // Groups beyond the stored count get no entries: with 3 groups and 2 stored, the third has
        // 0.
        const u32 count = j < sizes.V[GroupCountsStored] ? sizes.V[GroupCountsStart + j] : 0;
        fits = fits && Reserve(stack, reinterpret_cast<void**>(&entries[j]), count, entryShape);
    }
    BlockSize = stack.Total;
    // A record with no items at all succeeds with a null block.
    if (!fits || (stack.Total && !stack.Commit(&Block)))
    {
        Reset();
        return false;
    }
    for (u32 j = 0; j < groups; j++)
    {
        // The block's memory is raw, so each group is set whole before its entries are attached.
        Groups()[j] = SGpuRegisterGroup();
        Groups()[j].Entries = entries[j];
        Groups()[j].EntryCount = j < sizes.V[GroupCountsStored] ? sizes.V[GroupCountsStart + j] : 0;
    }
    return true;
}

bool SGpuCompileRecordBlock::CopyFrom(const SGpuCompileRecordBlock& other)
{
    if (&other == this)
        return true;
    SGpuCompileRecordSizes sizes;
    if (!other.GetSizes(&sizes) || !Layout(sizes))
    {
        // When GetSizes fails, Layout has not run, and this clears the old content.
        Reset();
        return false;
    }
    for (u32 i = 0; i < GpuRecord_ArrayCount; i++)
    {
        // Array 2 is left out: its items point into the source's block, and a raw copy would
        // overwrite the pointers Layout has set.
        if (i != 2 && Arrays[i].Count)
            std::memcpy(Arrays[i].Items, other.Arrays[i].Items, size_t(Arrays[i].Count) * ItemShapes[i].Size);
    }
    for (u32 j = 0; j < Arrays[2].Count; j++)
    {
        SGpuRegisterGroup& group = Groups()[j];
        const SGpuRegisterGroup& source = other.Groups()[j];
        std::memcpy(group.Words, source.Words, sizeof(group.Words));
        group.Kind = source.Kind;
        if (group.EntryCount)
            std::memcpy(group.Entries, source.Entries, size_t(group.EntryCount) * sizeof(SGpuRegisterEntry));
    }
    Shared = other.Shared;
    Word = other.Word;
    return true;
}

void SGpuCompileRecordBlock::Reset()
{
    // The register groups' entries lie in the same block, so this one call frees them too.
    ClassicMem_Free(Block);
    for (SGpuRecordArray& array : Arrays)
        array = SGpuRecordArray();
    Shared = SGpuRecordArray();
    Word = 0;
    Block = nullptr;
    BlockSize = 0;
}

bool CPlugFileGPU_LoadFromFid(CMwNodRef& ref, CSystemFid* fid, u32 loadFlags)
{
    return ArchiveNod_LoadTypedFromFid(ref, fid, loadFlags, ClassId_FileGPU);
}

SBuiltinShaderEntry::~SBuiltinShaderEntry()
{
    MwNodBuffer_ReleaseAll(Nods);
}

s32 BuiltinShaderTable_FindMarked(const SBuiltinShaderMarked& marked, const SBuiltinShaderEntry* entry)
{
    // The result is a position in the marked list, not the entry's slot in the table.
    const u32 count = marked.Count < 32 ? marked.Count : 32;
    for (u32 i = 0; i < count; i++)
    {
        if (marked.Entries[i] == entry)
            return s32(i);
    }
    return -1;
}

u32 BuiltinShaderTable_MaskOfFile(SBuiltinShaderTable* table, CSystemFid* file, CMwNod* nod)
{
    if (!table || !file)
        return 0;
    u32 mask = 0;
    for (u32 k = 0; k < 32; k++)
    {
        SBuiltinShaderEntry& entry = table->Entries[k];
        if (!entry.Present)
            continue;
        bool uses = false;
        for (u32 i = 0; i < entry.Files.Count && !uses; i++)
            uses = entry.Files.Items[i] == file;
        if (!uses)
            continue;
        // A file listed by entries 0 and 5 gives 0x21. The bit is set whether or not the entry is
        // marked.
        mask |= 1u << k;
        if (nod && BuiltinShaderTable_FindMarked(table->Marked, &entry) >= 0)
            MwNodBuffer_AddUniqueRef(entry.Nods, nod);
    }
    return mask;
}
