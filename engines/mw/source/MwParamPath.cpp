/*
 * Keeps path entries in two inline slots and an owned heap block, and reads them through a cursor,
 * Position. The push methods end in PushEntry, which makes room through Reserve; entry n sits in
 * Inline[n] below 2 and in Heap[n - 2] from there on, a split that GetEntry hides from the
 * readers. The Pop methods advance Position, while the Peek methods and the lookups from the end
 * or by absolute index leave it alone.
 */
#include "MwParamPath.h"

#include "ClassicMem.h"

#include <cstring>

CMwParamPath::~CMwParamPath()
{
    ClassicMem_Free(Heap);
}

bool CMwParamPath::Reserve(u32 total)
{
    // HeapCapacity leaves out the two inline slots, hence the + 2: with a capacity of 8, a total
    // of 10 still fits.
    if (u32(HeapCapacity) + 2 >= total)
        return true;
    if (total > MwParamPath_MaxEntries)
        return false;
    // Deep paths grow in big steps, so that they reallocate rarely.
    const u32 capacity = total <= 9 ? 8 : total <= 33 ? 32 : total - 2;
    auto* heap = static_cast<SMwParamPathEntry*>(ClassicMem_Alloc(capacity * u32(sizeof(SMwParamPathEntry))));
    if (!heap)
        return false;
    // The old block is freed only after the new one holds its entries, so a failed allocation
    // leaves the path intact.
    if (Count > 2)
        std::memcpy(heap, Heap, (Count - 2u) * sizeof(SMwParamPathEntry));
    ClassicMem_Free(Heap);
    Heap = heap;
    // The largest total, 255, gives a capacity of 253, which fits the u8.
    HeapCapacity = u8(capacity);
    return true;
}

bool CMwParamPath::PushEntry(uintptr_t value, u32 kind)
{
    if (Count >= MwParamPath_MaxEntries)
        return false;
    if (Count >= HeapCapacity + 2u && !Reserve(Count + 1u))
        return false;
    SMwParamPathEntry& entry = Count < 2 ? Inline[Count] : Heap[Count - 2];
    entry.Value = value;
    entry.Kind = kind;
    // An empty path may still have Position 255; later pushes leave the cursor where it is.
    if (Count == 0)
        Position = 0;
    Count++;
    return true;
}

bool CMwParamPath::PushMember(const CMwMemberInfo* member)
{
    return PushEntry(reinterpret_cast<uintptr_t>(member), MwParamPathKind_Member);
}

bool CMwParamPath::PushIndex(u32 index)
{
    return PushEntry(index, MwParamPathKind_Index);
}

bool CMwParamPath::PushId(CMwId id)
{
    return PushEntry(id.Value, MwParamPathKind_Id);
}

bool CMwParamPath::PushArgument(const void* address, u32 kind)
{
    if (kind < MwParamPathKind_Argument)
        return false;
    return PushEntry(reinterpret_cast<uintptr_t>(address), kind);
}

bool CMwParamPath::PushEntries(const CMwParamPath& other, u32 n)
{
    const SMwParamPathEntry* entry = other.GetEntry(n);
    if (!entry)
        return false;
    // Copied first: other may be this path, whose heap part may move.
    const SMwParamPathEntry copy = *entry;
    return PushEntry(copy.Value, copy.Kind);
}

bool CMwParamPath::CopyFrom(const CMwParamPath& other, u32 extra)
{
    if (&other == this)
        return Reserve(u32(Count) + extra);
    // The one step that can fail comes before the first write, so a refusal changes nothing here.
    if (!Reserve(u32(other.Count) + extra))
        return false;
    for (u32 i = 0; i < other.Count; i++)
        *(i < 2 ? &Inline[i] : &Heap[i - 2]) = *other.GetEntry(i);
    Count = other.Count;
    Position = other.Position;
    return true;
}

void CMwParamPath::MoveFrom(CMwParamPath& other)
{
    // Without this test a path moved onto itself would free the block it goes on to use.
    if (&other == this)
        return;
    ClassicMem_Free(Heap);
    Inline[0] = other.Inline[0];
    Inline[1] = other.Inline[1];
    Heap = other.Heap;
    HeapCapacity = other.HeapCapacity;
    Count = other.Count;
    Position = other.Position;
    other.Heap = nullptr;
    other.HeapCapacity = 0;
    other.Count = 0;
    other.Position = MwParamPath_NoPosition;
}

void CMwParamPath::Clear()
{
    Count = 0;
    Position = MwParamPath_NoPosition;
}

SMwParamPathEntry* CMwParamPath::GetEntry(u32 n)
{
    if (n >= Count)
        return nullptr;
    return n < 2 ? &Inline[n] : &Heap[n - 2];
}

const SMwParamPathEntry* CMwParamPath::GetEntry(u32 n) const
{
    if (n >= Count)
        return nullptr;
    return n < 2 ? &Inline[n] : &Heap[n - 2];
}

const CMwMemberInfo* CMwParamPath::PeekMember() const
{
    // Position 255 needs no test of its own: Count is at most 255, so GetEntry answers null.
    const SMwParamPathEntry* entry = GetEntry(Position);
    if (!entry || entry->Kind != MwParamPathKind_Member)
        return nullptr;
    return reinterpret_cast<const CMwMemberInfo*>(entry->Value);
}

const CMwMemberInfo* CMwParamPath::PopMember()
{
    const CMwMemberInfo* member = PeekMember();
    if (member)
        Position++;
    return member;
}

// An answer of 0 may also be a real entry, such as index 0; HasMore tells the two apart.
uintptr_t CMwParamPath::PopEntry()
{
    const SMwParamPathEntry* entry = GetEntry(Position);
    if (!entry)
        return 0;
    Position++;
    return entry->Value;
}

uintptr_t CMwParamPath::PeekEntry(u32 offset) const
{
    const SMwParamPathEntry* entry = GetEntry(u32(Position) + offset);
    return entry ? entry->Value : 0;
}

u32 CMwParamPath::PeekKind(u32 offset) const
{
    const SMwParamPathEntry* entry = GetEntry(u32(Position) + offset);
    return entry ? entry->Kind : 0xFFFFFFFFu;
}

u32 CMwParamPath::GetItemKind(u32 n) const
{
    if (n >= Count)
        return 0xFFFFFFFFu;
    return GetEntry(Count - 1u - n)->Kind;
}

uintptr_t CMwParamPath::GetEntryValueFromEnd(u32 n) const
{
    if (n >= Count)
        return 0;
    return GetEntry(Count - 1u - n)->Value;
}

uintptr_t CMwParamPath::GetEntryIfKind(u32 index, u32 base, u32 kind) const
{
    // The upper bound applies to index itself: with 3 entries and base 1, index 2 reads entry 1
    // and index 3 answers 0.
    if (index < base || index >= Count)
        return 0;
    const SMwParamPathEntry* entry = GetEntry(index - base);
    return entry && entry->Kind == kind ? entry->Value : 0;
}

u32 CMwParamPath::FindLastArgumentEntry() const
{
    for (u32 i = Count; i-- > 0;)
        if (s32(GetEntry(i)->Kind) >= s32(MwParamPathKind_Argument))
            return i;
    return 0xFFFFFFFFu;
}

bool CMwParamPath::EndsAtLeaf() const
{
    if (Position >= Count || GetEntry(Position)->Kind != MwParamPathKind_Member)
        return false;
    // Cannot wrap, since Position is below Count here.
    const u32 rest = u32(Count) - Position - 1u;
    if (rest > 2)
        return false;
    for (u32 i = 1; i <= rest; i++)
    {
        const u32 kind = GetEntry(Position + i)->Kind;
        if (kind != MwParamPathKind_Index && kind != MwParamPathKind_Id)
            return false;
    }
    return true;
}

const CMwMemberInfo* CMwParamPath::GetCurrentMember() const
{
    // The search starts just before the cursor, or at the last entry when Position is beyond the
    // end, 255 included.
    for (u32 i = Position < Count ? Position : Count; i-- > 0;)
    {
        const SMwParamPathEntry* entry = GetEntry(i);
        if (entry->Kind == MwParamPathKind_Member)
            return reinterpret_cast<const CMwMemberInfo*>(entry->Value);
    }
    return nullptr;
}
