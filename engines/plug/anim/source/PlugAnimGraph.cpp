#include "PlugAnimGraph.h"

#include "ClassicArchive.h"
#include "PlugAnimFileItemArchive.h"

void AnimGraphState::InitDefault()
{
    DeleteNodes();
    *this = AnimGraphState();
    BaseNode = Node_Create(PlugAnimNode_Clip);
    Transition = {0, SPlugAnimTransitionParams::Smooth, SPlugAnimTransitionParams::SoftSoft};
    RootYaw = {SPlugAnimRootYaw::ActionDefault, 360.0f, 0.0f};
    Conditions[0].Kind = SPlugAnimCondition::ActionIs;
    Conditions[0].Value.SetFromName("Unassigned");
    ConditionCount = 1;
}

void AnimGraphState::DeleteNodes()
{
    delete BaseNode;
    delete AimNode;
    BaseNode = nullptr;
    AimNode = nullptr;
}

void AnimGraphState::Archive(CClassicArchive* archive, u32 version)
{
    Name.Archive(archive);
    if (version < 2)
        PlugAnim_DropWord(archive);
    Node_Archive(&BaseNode, archive, version);
    Node_Archive(&AimNode, archive, version);
    Transition.Archive(archive);
    ConditionCount = PlugAnim_ArchiveLimitedCount(archive, ConditionCount, MaxConditions, "state conditions");
    for (u32 i = 0; i < ConditionCount; i++)
    {
        archive->DoNat32(&Conditions[i].Kind);
        Conditions[i].Value.Archive(archive);
    }
    OnFinishSwitchToState.Archive(archive);
    archive->DoBool(&Restart);
    if (version < 12 && !archive->IsWriting)
        Restart = 1;
    if (version < 8)
    {
        if (!archive->IsWriting)
            RootYaw.Type = AimNode ? SPlugAnimRootYaw::AimHysteresis : SPlugAnimRootYaw::Aim;
        return;
    }
    archive->DoNat32(&RootYaw.Type);
    if (version == 8)
        return;
    archive->DoReal(&RootYaw.YawSpeed);
    if (version >= 10)
        archive->DoReal(&RootYaw.YawDelta);
}

void AnimGraphTransitionState::DeleteNodes()
{
    delete BaseNode;
    delete AimNode;
    BaseNode = nullptr;
    AimNode = nullptr;
}

void AnimGraphTransitionState::Archive(CClassicArchive* archive, u32 version)
{
    Name.Archive(archive);
    Node_Archive(&BaseNode, archive, version);
    Node_Archive(&AimNode, archive, version);
    Transition.Archive(archive);
    if (version < 4)
    {
        // Read only: a single from-state, none when unassigned.
        CMwId from;
        from.Archive(archive);
        FromStateCount = from.IsUnassigned() ? 0 : 1;
        FromStates[0] = from;
    }
    else
    {
        FromStateCount = PlugAnim_ArchiveLimitedCount(archive, FromStateCount, MaxFromStates, "from-states");
        for (u32 i = 0; i < FromStateCount; i++)
            FromStates[i].Archive(archive);
    }
    ToState.Archive(archive);
}

CPlugAnimGraph::~CPlugAnimGraph()
{
    DeleteAllNodes();
}

void CPlugAnimGraph::DeleteAllNodes()
{
    for (AnimGraphState& state : States)
    {
        if (state.BaseNode)
            state.BaseNode->Clear();
        state.DeleteNodes();
    }
    for (AnimGraphTransitionState& state : TransitionStates)
    {
        if (state.BaseNode)
            state.BaseNode->Clear();
        state.DeleteNodes();
    }
}

AnimGraphState* CPlugAnimGraph::FindState(CMwId name)
{
    for (AnimGraphState& state : States)
        if (state.Name == name)
            return &state;
    return nullptr;
}

AnimGraphTransitionState* CPlugAnimGraph::FindTransitionState(CMwId name)
{
    for (AnimGraphTransitionState& state : TransitionStates)
        if (state.Name == name)
            return &state;
    return nullptr;
}

void CPlugAnimGraph::Archive(CClassicArchive* archive, u32 version)
{
    if (!archive->IsWriting)
        DeleteAllNodes();
    if (version >= 3)
        Name.Archive(archive);
    PlugAnim_ArchiveRecords(archive, States, 4, [&](AnimGraphState& state) { state.Archive(archive, version); });
    DefaultState.Archive(archive);
    if (version >= 1)
        archive->DoNat32(&Blending);
    if (version >= 2)
        PlugAnim_ArchiveRecords(archive, TransitionStates, 4,
                       [&](AnimGraphTransitionState& state) { state.Archive(archive, version); });
}
