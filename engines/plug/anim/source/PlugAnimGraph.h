#pragma once
// CPlugAnimGraph: a named state machine of the animation file. Each state
// plays a tree of nodes, blends in by its transition, may be chosen when its
// conditions hold and says where to go when it ends; transition states play
// between two states. CPlugAnimGraphStack lists graphs that run together,
// with delays on their inputs. The graph owns the nodes of its states.

#include "PlugAnimFileItem.h"
#include "PlugAnimGraphNode.h"

class CPlugAnimFile;

struct SPlugAnimCondition
{
    enum EKind : u32
    {
        ActionIs = 0,
        StateIs = 1,
        StateIsFinished = 2,
        StateIsDiffFrom = 3,
    };
    u32 Kind = ActionIs;
    CMwId Value;
};

struct SPlugAnimInputDelay
{
    u32 Slot = 0; // 0 for "1", 1 for "2"
    CMwId Name;
    u32 Delay = 0;
};

// Node slots are owned by the graph that holds the record.
struct AnimGraphState
{
    static constexpr u32 MaxConditions = 5;

    // The defaults of an action model's state: a clip node, a smooth
    // transition, the action-default root yaw and one "ActionIs" condition
    // on "Unassigned".
    void InitDefault();
    void Archive(CClassicArchive* archive, u32 version);
    void DeleteNodes();

    u32 Kind = 0;
    CMwId Name;
    NodeBase* BaseNode = nullptr;
    NodeBase* AimNode = nullptr;
    SPlugAnimTransitionParams Transition;
    SPlugAnimRootYaw RootYaw;
    SPlugAnimCondition Conditions[MaxConditions];
    u32 ConditionCount = 0;
    CMwId OnFinishSwitchToState;
    u32 Restart = 0;
};

struct AnimGraphTransitionState
{
    static constexpr u32 MaxFromStates = 5;

    void Archive(CClassicArchive* archive, u32 version);
    void DeleteNodes();

    u32 Kind = 1;
    CMwId Name;
    NodeBase* BaseNode = nullptr;
    NodeBase* AimNode = nullptr;
    SPlugAnimTransitionParams Transition;
    SPlugAnimRootYaw RootYaw; // not saved
    CMwId FromStates[MaxFromStates];
    u32 FromStateCount = 0;
    CMwId ToState;
};

class CPlugAnimGraph : public CPlugAnimFileItem
{
public:
    enum EBlending : u32
    {
        Normal = 0,
        Additive = 1,
    };

    ~CPlugAnimGraph() override;

    AnimGraphState* FindState(CMwId name);
    AnimGraphTransitionState* FindTransitionState(CMwId name);

    void Archive(CClassicArchive* archive, u32 version);

    CMwId Name;
    CFastBuffer<AnimGraphState> States;
    CFastBuffer<AnimGraphTransitionState> TransitionStates;
    CMwId DefaultState;
    u32 Blending = Normal;

private:
    void DeleteAllNodes();
};

class CPlugAnimGraphStack : public CPlugAnimFileItem
{
public:
    CPlugAnimGraph* FindGraph(CMwId name) const;

    void Archive(CClassicArchive* archive, u32 version, CPlugAnimFile& file);

    CMwId Name;
    CFastBuffer<CPlugAnimGraph*> Graphs; // held by the file's graph list
    CFastBuffer<SPlugAnimInputDelay> InputDelays;
};
