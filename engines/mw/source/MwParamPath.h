#pragma once
// CMwParamPath: a member path, a short stack of entries read from Position on.
//
// A path names a value reachable from a nod: a member of the nod, then whatever
// that member's handler consumes (a component index of a struct, an item index
// or identifier of an array, the rest of the path inside a referenced nod).
// Every by-path operation (MwParamByPath.h) and every handler (MwParam.h) reads
// the path from Position and advances it over the entries it consumes, so
// Position always shows how far a walk has gone. Code that only looks saves and
// restores Position.
//
// Entries {Value, Kind}:
//   kind 0 (member)      Value is the address of the member's CMwMemberInfo
//   kind 1 (index)       an item, component or argument index; 0xFFFFFFFF after
//                        a Vec2, Vec3 or Vec4 is the vector's length
//   kind 2 (identifier)  the CMwId value of the wanted item of an array of nods
//   kind >= 0x10000000   a proc argument: Value is the argument's address, the low
//                        bits are the caller's own type tag
// Value is pointer-wide, since member and argument entries hold addresses.
//
// Storage: two entries inline, more in a heap part owned by the path (capacity
// 8, then 32, then exactly what is asked), so that one member, or one member and
// one index, never allocates. At most 255 entries: a push beyond that is refused
// (false) and leaves the path as it was, rather than wrapping the counter.
// Position 255 marks an empty or invalid path; the first entry pushed onto a path
// without entries sets Position to 0.
//
// A path is a value on the stack of one thread (member access runs on the main
// thread); copying is explicit (CopyFrom, MoveFrom).

#include "ClassicTypes.h"
#include "MwId.h"

class CFastString;
class CMwMemberInfo;
class CMwNod;

enum : u32
{
    MwParamPathKind_Member = 0,
    MwParamPathKind_Index = 1,
    MwParamPathKind_Id = 2,
    MwParamPathKind_Argument = 0x10000000, // and above
};

// The index that selects a vector's length.
constexpr u32 MwParamPath_LengthIndex = 0xFFFFFFFFu;
constexpr u8 MwParamPath_NoPosition = 255;
constexpr u32 MwParamPath_MaxEntries = 255;

struct SMwParamPathEntry
{
    uintptr_t Value = 0;
    u32 Kind = 0;
};

class CMwParamPath
{
public:
    CMwParamPath() = default;
    ~CMwParamPath();
    CMwParamPath(const CMwParamPath&) = delete;
    CMwParamPath& operator=(const CMwParamPath&) = delete;

    // Appending. False when the path already holds 255 entries or no room could
    // be had; the path is then unchanged.
    bool PushMember(const CMwMemberInfo* member);
    bool PushIndex(u32 index);
    bool PushId(CMwId id);
    // Appends a proc argument: its address and a kind of 0x10000000 or above.
    bool PushArgument(const void* address, u32 kind);
    // Appends a copy of entry n of other (nothing and false when n is not an entry).
    bool PushEntries(const CMwParamPath& other, u32 n);
    bool PushEntry(uintptr_t value, u32 kind);

    // Room for total entries: nothing when they fit; otherwise a heap part of 8
    // entries for 2 to 9, 32 for 10 to 33, total - 2 beyond. False when total is
    // above 255 or no room could be had.
    bool Reserve(u32 total);
    // Reserves other's count plus extra, then copies its entries, count and
    // position. False (this path unchanged) when that does not fit.
    bool CopyFrom(const CMwParamPath& other, u32 extra);
    // Takes other's entries (its heap part by pointer) and frees this path's old
    // heap part; other is left with no entries and position 255.
    void MoveFrom(CMwParamPath& other);
    // No entries, position 255; the heap part stays for reuse.
    void Clear();
    // The size the path reports for its heap part.
    u32 GetAllocSize() const { return HeapCapacity * 8u + 4u; }

    // Entry n: inline for 0 and 1, in the heap part after that. Null beyond the
    // count.
    SMwParamPathEntry* GetEntry(u32 n);
    const SMwParamPathEntry* GetEntry(u32 n) const;

    // Reading from Position. Each answers 0 (or null) when Position is at or
    // beyond the count.
    // True while an entry remains at Position.
    bool HasMore() const { return Position < Count; }
    u32 GetRemaining() const { return Position < Count ? u32(Count - Position) : 0u; }
    // The member of the entry at Position when it is a member entry, else null.
    const CMwMemberInfo* PeekMember() const;
    // The same, consumed; nothing is consumed when no member entry stands there.
    const CMwMemberInfo* PopMember();
    // The value at Position, then Position + 1.
    uintptr_t PopEntry();
    // The value and the kind at Position + offset.
    uintptr_t PeekEntry(u32 offset) const;
    u32 PeekKind(u32 offset) const;
    // The kind or value of the entry n places before the last (0: the last).
    u32 GetItemKind(u32 n) const;
    uintptr_t GetEntryValueFromEnd(u32 n) const;
    // The value of the entry at index - base when base <= index < count and its
    // kind is kind; 0 otherwise.
    uintptr_t GetEntryIfKind(u32 index, u32 base, u32 kind) const;
    // The index of the last proc-argument entry (kind 0x10000000 or above, as a
    // signed comparison), or 0xFFFFFFFF.
    u32 FindLastArgumentEntry() const;
    // From Position: exactly one member entry followed by at most two entries of
    // kind 1 or 2.
    bool EndsAtLeaf() const;
    // The member entry closest before Position (the member whose handler is
    // running), or null.
    const CMwMemberInfo* GetCurrentMember() const;

    // Path texts such as "Nods[3].Pos.x" (MwParamPathText.h, which gives the
    // rules and answers).
    // Resolves text against the class classId (0xFFFFFFFF: the nod's) or the nod,
    // appending entries: 0 on success; on failure the path is emptied and the
    // answer is 1 or the 1-based number of the offending token.
    u32 SetFromText(u32 classId, CMwNod* nod, const CFastString* text);
    // The resolution behind SetFromText, on tokens already cut.
    u32 Resolve(u32 classId, CMwNod* nod, u32 tokenCount, const CFastString* tokens);
    // Appends the component entry that token names on a value of type; false
    // (nothing appended) when it names none.
    bool ParseComponent(u32 type, const CFastString* token);
    // The descriptor of what the path ends at (a member, an item, a component, a
    // proc argument): 0, or 1 when it names a part that has no descriptor.
    u32 GetTargetInfo(CMwMemberInfo* target) const;
    // Appends the path's text to out ("<EmptyStack>" without entries); with
    // markPosition, ">" stands before the entry at Position.
    void GetText(CFastString* out, bool markPosition) const;

    u8 Position = MwParamPath_NoPosition;
    u8 Count = 0;
    u8 HeapCapacity = 0;
    SMwParamPathEntry Inline[2];
    SMwParamPathEntry* Heap = nullptr; // entries 2 and above; owned
};

// Saves a path's position and puts it back when the scope ends.
class CMwParamPathPositionSaver
{
public:
    explicit CMwParamPathPositionSaver(CMwParamPath* path) : Path(path), Saved(path->Position) {}
    ~CMwParamPathPositionSaver() { Path->Position = Saved; }
    CMwParamPathPositionSaver(const CMwParamPathPositionSaver&) = delete;
    CMwParamPathPositionSaver& operator=(const CMwParamPathPositionSaver&) = delete;

private:
    CMwParamPath* Path;
    u8 Saved;
};
