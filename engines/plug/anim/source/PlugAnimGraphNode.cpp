/*
 * Creates, saves, loads and resolves the nodes that graph states play. Node_Archive stores a kind
 * tag and, when reading, has Node_Create build and initialise the matching node before its virtual
 * Archive reads the fields, whose layout depends on the version. Composite nodes keep their child
 * clips in fixed in-place arrays and pass Archive and CreateCache down to them. Archive leaves the
 * cached positions alone, so a node just read holds -1 there until CreateCache looks its names up
 * in the animation file.
 */
#include "PlugAnimGraphNode.h"

#include "ClassicArchive.h"
#include "FastString.h"
#include "PlugAnimFile.h"
#include "PlugAnimFileItem.h"

#include <cstdio>

namespace
{

// The largest finite f32, used as an open bound in the loco ranges.
constexpr f32 RealMax = 3.4028235e38f;

// The fixed values of the procedural attractor, in field order.
constexpr f32 AttractorValues[NodeProceduralAttractor::ValueCount] = {
    0.3f, 0.0f, 0.0f, -0.2f, -0.1f, -0.2f, -0.3f, -0.3f, -0.1f, 0.5f, -0.1f, 1.5f, 0.46f, 210.0f, 270.0f};

// The format must hold exactly one %s, which takes the name. The buffer cuts a line to 511
// characters.
void AppendReport(CFastString* report, const char* format, CMwId name)
{
    if (!report)
        return;
    CFastString text;
    name.AppendTextTo(&text, false);
    char line[512];
    std::snprintf(line, sizeof(line), format, text.GetText() ? text.GetText() : "");
    report->Append(line);
}

} // namespace

void SPlugAnimTransitionParams::Archive(CClassicArchive* archive)
{
    archive->DoNat32(&Duration);
    archive->DoNat32(&Type);
    archive->DoNat32(&Curve);
}

void NodeClip::Init()
{
    ClipName = CMwId();
    StartTime = 0;
    CachedBakedClip = -1;
}

void NodeClip::Archive(CClassicArchive* archive, u32 version)
{
    ClipName.Archive(archive);
    // Versions up to 10 store no start time: reading sets 0 so that no old value survives, and
    // writing leaves it out.
    if (version > 10)
        archive->DoNat32(&StartTime);
    else if (!archive->IsWriting)
        StartTime = 0;
}

void NodeClip::CreateCache(const CPlugAnimFile& file, CFastString* report)
{
    CachedBakedClip = file.FindBakedClipOfClip(ClipName);
    if (CachedBakedClip == -1)
        AppendReport(report, "NodeClip::CreateCache : baked clip not found : %s\r\n", ClipName);
}

void NodeAim::Init()
{
    PoseGridName = CMwId();
    CachedPoseGrid = -1;
}

void NodeAim::Archive(CClassicArchive* archive, u32)
{
    PoseGridName.Archive(archive);
}

void NodeAim::CreateCache(const CPlugAnimFile& file, CFastString* report)
{
    CachedPoseGrid = -1;
    // An unassigned name means no pose grid, so it stays at -1 without a report line.
    // NodeClip::CreateCache makes no such exception.
    if (PoseGridName.IsUnassigned())
        return;
    CachedPoseGrid = file.FindPoseGrid(PoseGridName);
    if (CachedPoseGrid == -1)
        AppendReport(report, "CreateCache : PoseGrid not found : %s\r\n", PoseGridName);
}

void SPlugAnimLocoEntry::Init()
{
    // The two nodes are members and do not come from Node_Create, so their kinds are set here.
    // Otherwise Aim would keep kind 0, which is the clip's.
    Clip.Kind = PlugAnimNode_Clip;
    Clip.Init();
    Aim.Kind = PlugAnimNode_Aim;
    Aim.Init();
    RootYaw = SPlugAnimRootYaw();
    LocoType = Move;
    // The widest ranges: any yaw distance, and any speed from 0 up.
    YawDistMin = -RealMax;
    YawDistMax = RealMax;
    SpeedMin = 0.0f;
    SpeedMax = RealMax;
}

void SPlugAnimLocoEntry::Archive(CClassicArchive* archive, u32 version)
{
    Clip.Archive(archive, version);
    archive->DoReal(&YawDistMin);
    archive->DoReal(&YawDistMax);
    archive->DoReal(&SpeedMin);
    archive->DoReal(&SpeedMax);
    if (version < 7)
    {
        // Before version 7 the type is a single flag. Reading gives Idle for 1 and Move for 0, so
        // Turn, Skid and Wait cannot be expressed.
        u32 idle = LocoType == Idle ? 1u : 0u;
        archive->DoBool(&idle);
        if (!archive->IsWriting)
            LocoType = idle ? Idle : Move;
    }
    else
        archive->DoNat32(&LocoType);
    // The yaw fields moved over time, and the order of these steps is the format. Up to version 8
    // delta and speed both come before the aim; version 9 has the delta before it, then type and
    // speed after it; from version 10 all three follow it.
    if (version < 10)
        archive->DoReal(&RootYaw.YawDelta);
    if (version < 9)
        archive->DoReal(&RootYaw.YawSpeed);
    Aim.Archive(archive, version);
    // Versions below 9 have no yaw type, so reading derives it from LocoType, which must already
    // be read: Move gives Vel, any other type gives DontChange.
    if (version >= 9)
    {
        archive->DoNat32(&RootYaw.Type);
        archive->DoReal(&RootYaw.YawSpeed);
        if (version >= 10)
            archive->DoReal(&RootYaw.YawDelta);
    }
    else if (!archive->IsWriting)
        RootYaw.Type = LocoType != Move ? SPlugAnimRootYaw::DontChange : SPlugAnimRootYaw::Vel;
}

void NodeLocoGroup::Init()
{
    Transition = SPlugAnimTransitionParams();
    EntryCount = 0;
    TurnCount = 0;
    IdleEntry = -1;
}

// NodeClip inherits the empty Clear, so it is the zeroed counts that empty the group. Old values
// stay in the slots until AppendEntry initialises them again.
void NodeLocoGroup::Clear()
{
    for (u32 i = 0; i < EntryCount; i++)
        Entries[i].Clip.Clear();
    EntryCount = 0;
    TurnCount = 0;
    IdleEntry = -1;
}

SPlugAnimLocoEntry& NodeLocoGroup::AppendEntry()
{
    // Checked before the slot is taken, since Entries is a fixed array of 8.
    if (EntryCount >= MaxEntries)
        PlugAnim_Refuse("more than %u loco entries", MaxEntries);
    SPlugAnimLocoEntry& entry = Entries[EntryCount++];
    entry.Init();
    return entry;
}

void NodeLocoGroup::Archive(CClassicArchive* archive, u32 version)
{
    Transition.Archive(archive);
    u32 count = PlugAnim_ArchiveLimitedCount(archive, EntryCount, MaxEntries, "loco entries");
    if (!archive->IsWriting)
    {
        // Entries are appended one by one so that each starts from its defaults; fields that an
        // older version lacks then hold known values.
        Clear();
        for (u32 i = 0; i < count; i++)
            AppendEntry();
    }
    for (u32 i = 0; i < count; i++)
        Entries[i].Archive(archive, version);
    if (version != 5 && version != 6)
        return;
    // Read only: Turn entries that these versions kept apart.
    u32 turns = PlugAnim_ArchiveCount(archive, 0, 4);
    // These land after the normal entries and share their limit: 6 entries and 2 turns fill slots
    // 0 to 7, and one more turn is refused. Only the clip is stored, so the ranges, aim and yaw
    // keep the defaults from AppendEntry.
    for (u32 i = 0; i < turns; i++)
    {
        SPlugAnimLocoEntry& entry = AppendEntry();
        entry.Clip.Archive(archive, version);
        entry.LocoType = SPlugAnimLocoEntry::Turn;
    }
}

// Rebuilds the turn and idle positions from the entry types, as neither is saved. The first two
// Turn entries are kept, while the last Idle entry wins: with Turn at 2, 5 and 6 and Idle at 1 and
// 4, TurnEntries is {2, 5}, entry 6 is reported and IdleEntry is 4.
void NodeLocoGroup::CreateCache(const CPlugAnimFile& file, CFastString* report)
{
    TurnCount = 0;
    IdleEntry = -1;
    for (u32 i = 0; i < EntryCount; i++)
    {
        SPlugAnimLocoEntry& entry = Entries[i];
        entry.Clip.CreateCache(file, report);
        entry.Aim.CreateCache(file, report);
        if (entry.LocoType == SPlugAnimLocoEntry::Turn)
        {
            if (TurnCount < MaxTurnEntries)
                TurnEntries[TurnCount++] = i;
            else if (report)
            {
                char line[128];
                std::snprintf(line, sizeof(line), "NodeLocoGroup::CreateCache : Turn entry %u beyond the first %u\r\n",
                              i, MaxTurnEntries);
                report->Append(line);
            }
        }
        else if (entry.LocoType == SPlugAnimLocoEntry::Idle)
            IdleEntry = s32(i);
    }
}

void NodeJump::Init()
{
    for (NodeClip& child : Children)
    {
        child.Kind = PlugAnimNode_Clip;
        child.Init();
    }
}

void NodeJump::Clear()
{
    for (NodeClip& child : Children)
        child.Clear();
}

void NodeJump::Archive(CClassicArchive* archive, u32 version)
{
    // The stored count may be below 4; the children after it then keep what they had, which is
    // Init's defaults for a node made by Node_Create.
    const u32 count = PlugAnim_ArchiveLimitedCount(archive, ChildCount, ChildCount, "jump children");
    for (u32 i = 0; i < count; i++)
        Children[i].Archive(archive, version);
}

void NodeJump::CreateCache(const CPlugAnimFile& file, CFastString* report)
{
    for (NodeClip& child : Children)
        child.CreateCache(file, report);
}

void NodeSequence::Init()
{
    for (NodeClip& child : Children)
    {
        child.Kind = PlugAnimNode_Clip;
        child.Init();
    }
    Count = 0;
}

void NodeSequence::Clear()
{
    for (u32 i = 0; i < Count; i++)
        Children[i].Clear();
    Count = 0;
}

void NodeSequence::Archive(CClassicArchive* archive, u32 version)
{
    const u32 count = PlugAnim_ArchiveLimitedCount(archive, Count, MaxChildren, "sequence children");
    if (!archive->IsWriting)
    {
        // Init resets Count to 0, so it has to come before the count just read is stored.
        Init();
        Count = count;
    }
    for (u32 i = 0; i < Count; i++)
        Children[i].Archive(archive, version);
}

void NodeSequence::CreateCache(const CPlugAnimFile& file, CFastString* report)
{
    for (u32 i = 0; i < Count; i++)
        Children[i].CreateCache(file, report);
}

void NodeProceduralAttractor::Init()
{
    // Archive is not overridden, so a loaded attractor gets its values from here, through
    // Node_Create.
    for (u32 i = 0; i < ValueCount; i++)
        Values[i] = AttractorValues[i];
}

NodeBase* Node_Create(u32 kind)
{
    NodeBase* node = nullptr;
    switch (kind)
    {
        case PlugAnimNode_Clip: node = new NodeClip(); break;
        case PlugAnimNode_LocoGroup: node = new NodeLocoGroup(); break;
        case PlugAnimNode_Jump: node = new NodeJump(); break;
        case PlugAnimNode_Sequence: node = new NodeSequence(); break;
        case PlugAnimNode_Aim: node = new NodeAim(); break;
        case PlugAnimNode_ProceduralAttractor: node = new NodeProceduralAttractor(); break;
        default: return nullptr;
    }
    // The constructors leave Kind at 0, and Node_Archive later writes Kind as the tag, so it must
    // be set for each node made here.
    node->Kind = kind;
    node->Init();
    return node;
}

void Node_Archive(NodeBase** node, CClassicArchive* archive, u32 version)
{
    // When writing, this is the tag to store, and an empty slot stores the tag alone. When
    // reading, DoNat32 replaces it with the stored tag.
    u32 kind = *node ? (*node)->Kind : PlugAnimNode_None;
    archive->DoNat32(&kind);
    if (!archive->IsWriting)
    {
        // The slot is emptied before anything can be refused, so it never points at a deleted
        // node.
        delete *node;
        *node = nullptr;
        if (kind == PlugAnimNode_None)
            return;
        *node = Node_Create(kind);
        if (!*node)
            PlugAnim_Refuse("node kind %u is none of the six", kind);
    }
    if (*node)
        (*node)->Archive(archive, version);
}
