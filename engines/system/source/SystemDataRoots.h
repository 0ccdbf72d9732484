#pragma once
// CSystemDataRoots: the folders under which the relative file names of
// description files and engine data are searched (RelFileName.h). There are
// four root kinds (0 to 3); each has a default root folder and, per well-known
// item (a named sub-folder such as "Maps\" or "Skins\"), the item's folder
// under that root. In this program kind 0 is the System engine's root folder
// and kind 3 the user folder (":user:\"); kinds 1 and 2 stay empty.
//
// A root mask is a 4-bit set of kinds (bit k = kind k; 15 = all). Folders and
// files are classified in the kind order 2, 1, 3, 0; searches go 3, 2, 1, 0.
//
// One table is active at a time: the one whose Init ran last, until its
// destructor. Everything that consults the active table behaves as if there
// were none before Init and after the destructor.
//
// Ownership: the table owns its copies of the items and its arrays; the root
// folders and item folders belong to the folder tree (they are pinned, so a
// rescan keeps them).
//
// Main thread only: the active-table pointer and the search lists are shared
// and unguarded.

#include "FastArray.h"
#include "FastString.h"
#include "FastStringInt.h"

class CSystemFid;
class CSystemFids;

constexpr u32 SystemDataRoot_KindCount = 4;
// GetKindOf... answers this for no kind.
constexpr u32 SystemDataRoot_NoKind = 4;
constexpr u32 SystemDataRoot_AllKinds = 15;
// GetRoot indices that are no item.
constexpr s32 SystemDataRoot_DefaultRoot = -2;
constexpr s32 SystemDataRoot_NoRoot = -1;

// One well-known item, in the order given to Init.
struct SystemDataRootItem
{
    u32 kindMask = 0;              // the kinds under which the item exists
    const char* literal = nullptr; // the item's name; an item without one is skipped
    CFastString path8;
    CFastStringInt path16;         // the item's relative folder, ending with "\" ("Media\Images\")
};

// The folders of one root mask, rebuilt on every request.
struct SystemDataRootSearchList
{
    CSystemFids* folders[SystemDataRoot_KindCount] = {};
    u32 count = 0;
};

// The state word records of the items (their use is not settled here).
struct SystemDataRootItemState
{
    u32 words[4] = {};
};

class CSystemDataRoots
{
public:
    // Empty; current -1.
    CSystemDataRoots();
    // Frees the arrays; no table is active any more when this one was.
    ~CSystemDataRoots();
    CSystemDataRoots(const CSystemDataRoots&) = delete;
    CSystemDataRoots& operator=(const CSystemDataRoots&) = delete;

    // Default roots cleared, the items copied, the item folders sized to count
    // (all null), the state records sized to count + 1 and zeroed; current
    // stored; the table becomes the active one.
    void Init(const SystemDataRootItem* items, u32 count, s32 current);
    // The default roots of kinds 0 and 3. Each item with a literal gets its
    // folder path16 under root0 (when its mask has bit 0) and under root3 (bit
    // 3), created in the folder tree when missing; those under root3 are also
    // created on disk. Every folder so attached is pinned.
    void SetRoots(CSystemFids* root0, CSystemFids* root3);
    // index SystemDataRoot_DefaultRoot: the kind's default root; NoRoot: null;
    // otherwise the item's folder under that kind (null beyond the items). Null
    // for a kind above 3.
    CSystemFids* GetRoot(u32 kind, s32 index) const;
    // The default roots of the mask's kinds, in the search order 3, 2, 1, 0
    // (null ones skipped). A mask of 16 or more counts as 15.
    const SystemDataRootSearchList& GetSearchList(u32 mask);
    // In the order 2, 1, 3, 0, the first kind whose default root is folder or
    // one of its ancestors: that kind when mask holds it, else NoKind. NoKind
    // when none.
    u32 GetKindOfFolder(const CSystemFids* folder, u32 mask) const;
    // In the order 2, 1, 3, 0, the first kind whose root GetRoot (kind, index)
    // lies in the tree of the fid (alias resolved) and holds it: outRelPath is
    // the fid's name relative to that root. NoKind (outRelPath empty) when none
    // or for a null fid.
    u32 GetKindOfFid(const CSystemFid* fid, CFastStringInt& outRelPath, s32 index) const;
    // A script file (a name ending ".Script.txt") in the item folders of
    // index: "Libs\Torvu\..." first in the kind 0 folder when mask has bit 0,
    // then in the kinds 3, 2, 1, 0 of mask. Null when not found, for other
    // names, and for names that would leave the item folder (".." above it or
    // a drive).
    CSystemFid* FindScriptFid(const CFastStringIntView& name, s32 index, u32 mask) const;

    // Fields, in order.
    s32 current = -1;
    CSystemFids* defaultRoot[SystemDataRoot_KindCount] = {};
    CFastArray<CSystemFids*> itemRoots[SystemDataRoot_KindCount];
    CFastArray<SystemDataRootItem> items;
    SystemDataRootSearchList searchLists[16];
    CFastArray<SystemDataRootItemState> itemState;
};

// The active table, or null.
CSystemDataRoots* CSystemDataRoots_GetActive();

// The reference a relative name is read against: the folder of the
// describing file, the kinds that may be searched from there, and flags that
// travel unchanged.
struct RelFileNameRef
{
    CSystemFids* folder = nullptr;
    u32 rootMask = SystemDataRoot_AllKinds;
    u32 flags = 0;

    // The active table's search list for rootMask; an empty list without one.
    const SystemDataRootSearchList& GetSearchList() const;
};

// The reference for names read from fid, starting from ref: mask 15, narrowed
// (with an active table and a fid) to the kinds 0 to k when the fid's folder
// lies under kind k; its folder is the fid's (ref's without a fid), its mask
// that mask and ref's together (a kind both allow), its flags ref's.
void CSystemDataRoots_MaskFromFid(const RelFileNameRef& ref, RelFileNameRef& outRef, const CSystemFid* fid);
