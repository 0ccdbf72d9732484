#pragma once
// CSystemParametrizationEntry: one typed entry of a parametrization set
// (SystemParametrization.h). Every kind has a number (0 to 9) that orders the
// entries of a set kind by kind; inside a kind they are ordered by Key.
//
//   kind 1  CSystemParamFileRedirect    (SystemParametrizationRedirect.h)
//   kind 2  CSystemParamSwitch          (SystemParametrizationSwitch.h)
//   kind 5  CSystemParamFolderRedirect  (SystemParametrizationRedirect.h)
//   others  kinds of later layers, through the same interface
//
// Sharing: entries are shared between sets by reference count. A set that
// stores an entry counts it (AddRef); a set that lets it go releases it
// (Release), and the release that takes the count from 1 deletes the entry.
// An entry whose count is 0 belongs to whoever made it (a probe on the stack,
// an entry being built): a set never stores such an entry itself but a clone
// of it, so the maker keeps and frees its own.
//
// ClassIds, when set, points at a list of class ids ended by MwClassId_None,
// owned by the code that made the entry and living at least as long as the
// entry (static tables of the classes that read the entry).
//
// Main thread only, as the sets.

#include "ClassicTypes.h"

#include <cstdint>

// The kinds of entry known to the System engine, and the number of kinds.
constexpr u8 SystemParamKind_FileRedirect = 1;
constexpr u8 SystemParamKind_Switch = 2;
constexpr u8 SystemParamKind_FolderRedirect = 5;
constexpr u32 SystemParamKind_Count = 10;

// The highest count an entry's 24-bit count reaches; it saturates there (the
// entry then lives to the end of the run rather than being freed too early).
constexpr u32 SystemParamEntry_RefCountLimit = 0x00FFFFFFu;

class CSystemParametrizationEntry
{
public:
    // Count 0, no key, applies to every class.
    explicit CSystemParametrizationEntry(u8 kind);
    virtual ~CSystemParametrizationEntry();

    // Virtual operations, in slot order (after the deleting destructor).
    // The entry changes nothing (a switch that is off, a redirect to nowhere).
    virtual bool IsNeutral() const = 0;
    // A new entry of the same kind and content, with count 0.
    virtual CSystemParametrizationEntry* Clone() const = 0;
    // Key, ClassIds and the kind's own fields of other (of the same kind).
    virtual void CopyFrom(const CSystemParametrizationEntry& other);
    // *different = true when the two are not about the same thing (*equal is
    // then false); otherwise *different = false and *equal tells whether their
    // values agree.
    virtual void Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const = 0;

    // The entry applies to classId: always for MwClassId_None or a null
    // ClassIds; otherwise when classId (a retired id mapped to its current
    // one) or one of its ancestors is in the list.
    bool AppliesToClass(u32 classId) const;
    // The same for a list of classes: null or empty applies; otherwise when the
    // entry applies to any of them.
    bool AppliesToAnyClass(const u32* classIds, u32 count) const;

    // Counting by the sets (see the top).
    void AddRef();
    // Lowers the count; deletes the entry when it falls from 1.
    void Release();

    // Fields, in order.
    u32 RefCount = 0; // 24 bits used
    u8 EntryKind;
    // The sort key within the kind: an identifier's value, or the address of
    // the redirected fid or folder.
    uintptr_t Key = 0;
    const u32* ClassIds = nullptr;
};
