#pragma once
// CPlugAnimFileItem: the counted base of the animation file's items (joint
// groups, baked and curve clips, clips, pose groups and grids, variant groups,
// graphs and their stacks, skeleton pose data). An item starts with count 0;
// every creator takes the first reference at once, and the last release deletes
// it. Items are not nods: in files they refer to each other by position in one
// of the file's lists.
//
// Also here: what the records of chunk 0x090B0003 share, the version words of
// its body, and the way a record refuses what it cannot hold.

#include "ClassicTypes.h"
#include "FastBuffer.h"
#include "GmIso4.h"
#include "MwId.h"

class CClassicArchive;

class CPlugAnimFileItem
{
public:
    CPlugAnimFileItem() = default;
    virtual ~CPlugAnimFileItem() = default;
    CPlugAnimFileItem(const CPlugAnimFileItem&) = delete;
    CPlugAnimFileItem& operator=(const CPlugAnimFileItem&) = delete;

    void AddRef() { RefCount++; }
    // Deletes the item when the count falls to 0.
    void Release()
    {
        if (--RefCount == 0)
            delete this;
    }

    u32 RefCount = 0;
};

// Creates an item holding its first reference.
template <class TItem>
TItem* PlugAnimItem_New()
{
    TItem* item = new TItem();
    item->AddRef();
    return item;
}

// Releases every item of a list and empties it.
template <class TItem>
void PlugAnimItem_ReleaseAll(CFastBuffer<TItem*>& items)
{
    for (TItem* item : items)
        if (item)
            item->Release();
    items.Free();
}

// The version words at the start of the chunk body; each holds what is written
// today until a stored file says otherwise.
struct SPlugAnimVersions
{
    u32 Chunk = 9;
    u32 Skel = 12;
    u32 JointGroup = 1;
    u32 BakedClip = 5;
    u32 Timing = 1;
    u32 Clip = 3;
    u32 CurveClip = 11;
    u32 PlayParams = 6;
    u32 PoseGrid = 1;
    u32 PoseGraph = 12;
    u32 NamedIds = 1;
    u32 SkelPoseData = 0;
};

// Thrown by a record that meets what it cannot hold (a position beyond its
// list, sizes that disagree, a count beyond an in-place array, a kind no class
// answers): the message is logged first. The body's reader catches it, empties
// the file and reports the failed read. Reported: the read-failure hook was
// already called for it (a corrupt count).
struct SPlugAnimRefused
{
    bool Reported = false;
};

// Logs "[CrashInfo] CPlugAnimFile: <message>" and throws SPlugAnimRefused.
[[noreturn]] void PlugAnim_Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A stored count: written as it is; read against the corrupt-count limit and
// the bytes left for count items of at least minBytes each (refused when the
// stream cannot hold them).
u32 PlugAnim_ArchiveCount(CClassicArchive* archive, u32 count, u32 minBytes);
// A count of an in-place array: as above, and refused beyond limit.
u32 PlugAnim_ArchiveLimitedCount(CClassicArchive* archive, u32 count, u32 limit, const char* what);
// A count, then each identifier.
void PlugAnim_ArchiveIds(CClassicArchive* archive, CFastBuffer<CMwId>& ids);
// A 32-bit truth value held in a flag bit.
void PlugAnim_ArchiveFlagBit(CClassicArchive* archive, u32& flags, u32 bit);
// Four bytes read and dropped (written 0).
void PlugAnim_DropWord(CClassicArchive* archive);

// The key timing of a baked clip.
struct SPlugAnimKeyTiming
{
    u32 KeyCount = 0;
    u32 KeyPeriodMs = 100;
    u32 Flag = 0; // carried unchanged

    void Archive(CClassicArchive* archive, u32 version);
};

// Flag bits of the play parameters.
constexpr u32 PlugAnimClip_Looping = 1u << 0;
constexpr u32 PlugAnimClip_DifferenceFromClip = 1u << 1;
constexpr u32 PlugAnimClip_RootRotation = 1u << 2;
constexpr u32 PlugAnimClip_FootCasting = 1u << 3;
constexpr u32 PlugAnimClip_FootCentering = 1u << 4;
// The bits a copy of play parameters takes.
constexpr u32 PlugAnimClip_CopiedFlags = 0x1Fu;

// AlignOffset values.
enum EPlugAnimAlignOffset : u32
{
    PlugAnimAlignOffset_None = 0,
    PlugAnimAlignOffset_Cling = 1,
    PlugAnimAlignOffset_Water = 2,
};

// The play parameters of clips and baked clips.
struct SPlugAnimClipParams
{
    f32 WorldSpeed = 0.0f;
    f32 MinPlaySpeed = 0.7f;
    f32 MaxPlaySpeed = 1.3f;
    u32 Flags = PlugAnimClip_Looping;
    f32 PlaySpeed = 1.0f;
    u32 IsPartial = 0; // a 32-bit truth value, carried unchanged
    CMwId DifferenceFromClip;
    CMwId VariantGroup; // kept in memory, not saved
    u32 AlignOffset = PlugAnimAlignOffset_None;

    // Every field; of the flags only the bits 0 to 4, the others stay.
    void CopyFrom(const SPlugAnimClipParams& other);
    void Archive(CClassicArchive* archive, u32 version);
};

// The identity joint transform.
inline GmQuatTrans PlugAnim_IdentityTransQuat()
{
    return GmQuatTrans{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
}

static_assert(sizeof(GmQuatTrans) == 28, "a TransQuat is stored as its seven raw reals, w first");

// A reference to an item of a list, as its position: written by searching the
// list (0xFFFFFFFF when absent or none); read back, a stored position beyond
// the list is refused. Every list a record refers to is read before the
// record, so the pointer is taken at once.
template <class T>
void PlugAnim_ArchivePosition(CClassicArchive* archive, const CFastBuffer<T*>& list, T*& target, const char* what);
