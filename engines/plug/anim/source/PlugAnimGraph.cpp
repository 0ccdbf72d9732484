/*
 * Saves and loads animation graphs, their states and transition states, and the stacks that list
 * graphs. A graph owns the nodes its states point to through raw pointers, so they are deleted
 * explicitly before the states are replaced and when the graph is destroyed. Older versions lack
 * some fields, which then keep their defaults or are derived from what was read before. A stack
 * stores its graphs as positions in the file's graph list, so that list must be loaded first.
 */
#include "PlugAnimGraph.h"

#include "ClassicArchive.h"
#include "PlugAnimFile.h"
#include "PlugAnimFileItemArchive.h"

namespace
{

// A list of records by value: the count, then (reading) that many records
// from their defaults, each archived. Node slots of replaced records are the
// caller's to delete first.
template <class TRecord, class TArchiveOne>
void ArchiveRecords(CClassicArchive* archive, CFastBuffer<TRecord>& records, u32 minBytes, TArchiveOne archiveOne)
{
    const u32 count = PlugAnim_ArchiveCount(archive, records.Count, minBytes);
    if (!archive->IsWriting)
    {
        // Starting from default records matters because older versions skip fields: a version 8
        // state, for example, never reads YawSpeed or YawDelta.
        records.Free();
        records.SetCount(count);
        records.Fill(TRecord());
    }
    for (u32 i = 0; i < count; i++)
        archiveOne(records[i]);
}

} // namespace

void AnimGraphState::InitDefault()
{
    // Must come before the assignment below, which overwrites both node pointers and would leak
    // the nodes.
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
    // The count is checked against MaxConditions before the loop, since Conditions is a fixed
    // array.
    ConditionCount = PlugAnim_ArchiveLimitedCount(archive, ConditionCount, MaxConditions, "state conditions");
    for (u32 i = 0; i < ConditionCount; i++)
    {
        archive->DoNat32(&Conditions[i].Kind);
        Conditions[i].Value.Archive(archive);
    }
    OnFinishSwitchToState.Archive(archive);
    archive->DoBool(&Restart);
    // The word is in the stream at every version and has to be consumed, but before version 12 its
    // value is replaced by 1.
    if (version < 12 && !archive->IsWriting)
        Restart = 1;
    if (version < 8)
    {
        // Depends on AimNode having been read above. These versions store no yaw type, so a state
        // with an aim node gets AimHysteresis and one without gets Aim.
        if (!archive->IsWriting)
            RootYaw.Type = AimNode ? SPlugAnimRootYaw::AimHysteresis : SPlugAnimRootYaw::Aim;
        return;
    }
    archive->DoNat32(&RootYaw.Type);
    // Yaw fields arrived one at a time: version 8 holds the type alone, 9 adds YawSpeed and 10
    // adds YawDelta.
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
        // The old single name becomes a list of one, or an empty list if unassigned, so later code
        // handles just one form.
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
    // DeleteNodes sets the pointers to null, so a second pass, such as the destructor's after a
    // failed read, finds nothing left to delete.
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
    // Linear search; with duplicate names the first state wins. The result points into the States
    // buffer and dangles once that list is freed or reloaded.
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
    // ArchiveRecords frees the state lists without deleting nodes, so the old ones have to go
    // while their pointers still exist.
    if (!archive->IsWriting)
        DeleteAllNodes();
    if (version >= 3)
        Name.Archive(archive);
    ArchiveRecords(archive, States, 4, [&](AnimGraphState& state) { state.Archive(archive, version); });
    DefaultState.Archive(archive);
    if (version >= 1)
        archive->DoNat32(&Blending);
    if (version >= 2)
        ArchiveRecords(archive, TransitionStates, 4,
                       [&](AnimGraphTransitionState& state) { state.Archive(archive, version); });
}

CPlugAnimGraph* CPlugAnimGraphStack::FindGraph(CMwId name) const
{
    // Null entries are skipped because a stored position of 0xFFFFFFFF loads as a null slot.
    for (CPlugAnimGraph* graph : Graphs)
        if (graph && graph->Name == name)
            return graph;
    return nullptr;
}

void CPlugAnimGraphStack::Archive(CClassicArchive* archive, u32 version, CPlugAnimFile& file)
{
    Name.Archive(archive);
    const u32 count = PlugAnim_ArchiveCount(archive, Graphs.Count, 4);
    if (!archive->IsWriting)
    {
        Graphs.Free();
        Graphs.SetCount(count);
        Graphs.Fill(nullptr);
    }
    // With 3 graphs in the file, positions 0 to 2 resolve and 3 is refused. No reference is added,
    // so these pointers are valid only while the file's graph list holds the graphs.
    for (u32 i = 0; i < count; i++)
        PlugAnim_ArchivePosition(archive, file.Graphs, Graphs[i], "graph stack graph");
    if (version < 12)
        return;
    // The minimum of 12 bytes covers two 32-bit words and an identifier of at least 4 bytes.
    ArchiveRecords(archive, InputDelays, 12, [&](SPlugAnimInputDelay& delay) {
        archive->DoNat32(&delay.Delay);
        archive->DoNat32(&delay.Slot);
        delay.Name.Archive(archive);
    });
}
