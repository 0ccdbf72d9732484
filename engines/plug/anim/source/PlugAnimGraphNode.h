#pragma once
// The nodes of an animation graph's states: what a state plays, as a small
// tree. NodeBase holds the kind; each kind adds its fields and answers the
// virtual operations. Nodes are plain heap objects owned by their state (or by
// the node that holds them in place).

#include "ClassicTypes.h"
#include "MwId.h"

class CClassicArchive;
class CFastString;
class CPlugAnimFile;

// Node kinds, also their tag in files.
enum EPlugAnimNodeKind : u32
{
    PlugAnimNode_Clip = 0,
    PlugAnimNode_LocoGroup = 1,
    PlugAnimNode_Jump = 2,
    PlugAnimNode_Sequence = 3,
    PlugAnimNode_Aim = 4,
    PlugAnimNode_ProceduralAttractor = 5,
};
// The tag of an empty node slot.
constexpr u32 PlugAnimNode_None = 0xFFFFFFFFu;

struct SPlugAnimTransitionParams
{
    enum EType : u32
    {
        None = 0,
        Frozen = 1,
        Smooth = 2,
    };
    enum ECurve : u32
    {
        HardHard = 0,
        HardSoft = 1,
        SoftSoft = 2,
        SoftHard = 3,
    };
    u32 Duration = 0;
    u32 Type = None;
    u32 Curve = HardHard;

    void Archive(CClassicArchive* archive);
};

struct SPlugAnimRootYaw
{
    enum EType : u32
    {
        AimHysteresis = 0,
        Aim = 1,
        Vel = 2,
        Cling = 3,
        DontChange = 4,
        // Outside the five labels, yet what a default action-model state
        // carries, so files hold it: kept as it is.
        ActionDefault = 5,
    };
    u32 Type = DontChange;
    f32 YawSpeed = 360.0f;
    f32 YawDelta = 0.0f;
};

class NodeBase
{
public:
    NodeBase() = default;
    virtual ~NodeBase() = default;
    NodeBase(const NodeBase&) = delete;
    NodeBase& operator=(const NodeBase&) = delete;

    // The defaults.
    virtual void Init() {}
    // Empties what the node holds.
    virtual void Clear() {}
    // The fields after the kind, by the pose and graph version s.
    virtual void Archive(CClassicArchive*, u32) {}
    // Turns names into positions in the file; names that do not resolve add a
    // line to the report when one is given.
    virtual void CreateCache(const CPlugAnimFile&, CFastString*) {}

    u32 Kind = 0;
};

class NodeClip : public NodeBase
{
public:
    void Init() override;
    void Archive(CClassicArchive* archive, u32 version) override;
    void CreateCache(const CPlugAnimFile& file, CFastString* report) override;

    CMwId ClipName;
    u32 StartTime = 0;
    s32 CachedBakedClip = -1;
};

class NodeAim : public NodeBase
{
public:
    void Init() override;
    void Archive(CClassicArchive* archive, u32 version) override;
    void CreateCache(const CPlugAnimFile& file, CFastString* report) override;

    CMwId PoseGridName;
    s32 CachedPoseGrid = -1;
};

struct SPlugAnimLocoEntry
{
    enum EType : u32
    {
        Move = 0,
        Idle = 1,
        Turn = 2,
        Skid = 3,
        Wait = 4,
    };
    void Init();
    void Archive(CClassicArchive* archive, u32 version);

    NodeClip Clip;
    NodeAim Aim;
    SPlugAnimRootYaw RootYaw;
    u32 LocoType = Move;
    f32 YawDistMin = 0.0f;
    f32 YawDistMax = 0.0f;
    f32 SpeedMin = 0.0f;
    f32 SpeedMax = 0.0f;
};

class NodeLocoGroup : public NodeBase
{
public:
    static constexpr u32 MaxEntries = 8;
    static constexpr u32 MaxTurnEntries = 2;

    void Init() override;
    void Clear() override;
    void Archive(CClassicArchive* archive, u32 version) override;
    void CreateCache(const CPlugAnimFile& file, CFastString* report) override;

    SPlugAnimTransitionParams Transition;
    SPlugAnimLocoEntry Entries[MaxEntries];
    u32 EntryCount = 0;
    u32 TurnEntries[MaxTurnEntries] = {};
    u32 TurnCount = 0;
    s32 IdleEntry = -1;

private:
    SPlugAnimLocoEntry& AppendEntry();
};

class NodeJump : public NodeBase
{
public:
    static constexpr u32 ChildCount = 4;

    void Init() override;
    void Clear() override;
    void Archive(CClassicArchive* archive, u32 version) override;
    void CreateCache(const CPlugAnimFile& file, CFastString* report) override;

    // Start, Phase1, Phase2, EndLoop.
    NodeClip Children[ChildCount];
};

class NodeSequence : public NodeBase
{
public:
    static constexpr u32 MaxChildren = 5;

    void Init() override;
    void Clear() override;
    void Archive(CClassicArchive* archive, u32 version) override;
    void CreateCache(const CPlugAnimFile& file, CFastString* report) override;

    NodeClip Children[MaxChildren];
    u32 Count = 0;
};

class NodeProceduralAttractor : public NodeBase
{
public:
    static constexpr u32 ValueCount = 15;

    // The fixed values; only the kind is saved.
    void Init() override;

    f32 Values[ValueCount] = {};
};

// A new node of the kind, initialised; none for another kind.
NodeBase* Node_Create(u32 kind);
// The kind (0xFFFFFFFF for none), then the node's fields. Reading replaces
// *node; a kind outside 0 to 5 is refused, since what follows it cannot be read.
void Node_Archive(NodeBase** node, CClassicArchive* archive, u32 version);
