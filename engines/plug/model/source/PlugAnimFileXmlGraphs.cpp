// The "GraphStacks" section of the animation description: each stack is read
// in two passes, the first making the graphs, states and transition states,
// the second, once every state exists, what refers to states and the nodes.
#include "PlugAnimFileXml.h"

#include "FastString.h"
#include "IClassicLog.h"
#include "PlugAnimFile.h"
#include "PlugAnimGraph.h"
#include "PlugAnimGraphNode.h"
#include "PlugAnimGraphStack.h"
#include "SystemXml.h"

#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using tinyxml2::XMLElement;

namespace
{

// Passed with its negative as the bounds of ReadReal, so the range test leaves out no finite f32.
constexpr f32 RealMax = FLT_MAX;

// An entry's index is the number stored in the graph, so the order is part of the meaning.
// "Normal" must stay first, because a graph without the attribute gets 0.
const char* const Blendings[] = {"Normal", "Additive"};
const char* const Slots[] = {"1", "2"};
// The index is stored as the transition's Type, next to code that assigns
// SPlugAnimTransitionParams::Frozen directly. The order here must therefore agree with those
// constants, and the same holds for the curves below and SoftSoft.
const char* const TransitionTypes[] = {"None", "Frozen", "Smooth"};
const char* const TransitionCurves[] = {"HardHard", "HardSoft", "SoftSoft", "SoftHard"};
// The index becomes the kind of a condition. StatePass1 fills the same field from the
// SPlugAnimCondition constants, so both numberings must agree.
const char* const SelectConditions[] = {"ActionIs", "StateIs", "StateIsFinished", "StateIsDiffFrom"};
// The index is passed to Node_Create and compared with the PlugAnimNode_ constants. "Aim" has to
// keep its place although ReadBaseNode passes over it, or ProceduralAttractor would move down to
// its number.
const char* const NodeKinds[] = {"Clip", "LocoGroup", "Jump", "Sequence", "Aim", "ProceduralAttractor"};
const char* const LocoTypes[] = {"Move", "Idle", "Turn", "Skid", "Wait"};
const char* const RootYawTypes[] = {"AimHysteresis", "Aim", "Vel", "Cling", "DontChange"};

// Linear, case-sensitive search in a table whose size is deduced from the argument. In
// TransitionTypes, "Smooth" gives 2, while "smooth" and a null text give -1, so callers must test
// for a negative result before converting to u32.
template <size_t N>
s32 IndexOf(const char* const (&table)[N], const char* text)
{
    // The null test stands in the loop condition so that std::strcmp is not reached with a null
    // text.
    for (size_t i = 0; text && i < N; i++)
        if (!std::strcmp(table[i], text))
            return s32(i);
    return -1;
}

using SIdText = SPlugAnimXmlIdText;
// The pointer dies with the temporary at the end of the full expression, so use this directly as a
// call argument. Code that needs the text for longer keeps a named SIdText instead.
#define ID_TEXT(id) SPlugAnimXmlIdText(id).c_str()
// The readers' failure: the message to their log, then false (printf checked).
#define FAIL(...) PlugAnimXml_Fail(Log, __VA_ARGS__)

// The text must not be null, since std::strlen reads it. The callers test the attribute's pointer
// first.
CMwId IdOf(const char* text)
{
    CMwId id;
    id.SetFromText(text, u32(std::strlen(text)));
    return id;
}

// Reads one stack element into one stack. Pass1 must succeed before Pass2 runs on the same
// element, because Pass2 finds graphs by position and states by name among those Pass1 made. On
// failure the stack is left partly filled, and the caller has to release it.
class CGraphReader
{
public:
    CGraphReader(CPlugAnimGraphStack& stack, IClassicLog* log, const SPlugAnimXmlLines* lines)
        : Stack(stack), Log(log), Lines(lines)
    {
    }

    bool Pass1(const XMLElement* stackElem);
    bool Pass2(const XMLElement* stackElem);

private:
    bool ReadDelays(const XMLElement* inputs);
    bool StatePass1(CPlugAnimGraph& graph, const XMLElement* elem);
    bool StatePass2(CPlugAnimGraph& graph, const XMLElement* elem);
    bool TransitionPass1(CPlugAnimGraph& graph, const XMLElement* elem);
    bool TransitionPass2(CPlugAnimGraph& graph, const XMLElement* elem);
    bool ReadTransition(const XMLElement* elem, SPlugAnimTransitionParams& out, const char* name);
    // This reader and the next two answer true without touching their output when the element's
    // name is not theirs. False therefore means a real error, and callers can chain them over one
    // element.
    bool ReadBaseNode(const XMLElement* elem, NodeBase*& node);
    bool ReadAimNode(const XMLElement* elem, NodeBase*& node);
    bool ReadRootYaw(const XMLElement* elem, SPlugAnimRootYaw& out);
    bool ReadClipNode(const XMLElement* elem, NodeClip& clip);
    bool ReadLocoGroup(const XMLElement* elem, NodeLocoGroup& group);
    // A real or whole-number attribute, kept when absent; false after its
    // message for text that is not such a number.
    bool ReadReal(const XMLElement* elem, const char* name, f32* out);
    bool ReadNatural(const XMLElement* elem, const char* name, u32* out);

    // Borrowed: the reader fills the stack but does not release it, even after a failure.
    CPlugAnimGraphStack& Stack;
    // May be null, in which case PlugAnimXml_Fail writes nothing and still answers false. FAIL
    // uses this member by name.
    IClassicLog* Log;
    const SPlugAnimXmlLines* Lines;
};

// The check reports malformed text, then the value is read. An absent attribute passes the check
// and leaves *out alone, so the caller must put the default there beforehand.
bool CGraphReader::ReadReal(const XMLElement* elem, const char* name, f32* out)
{
    if (!PlugAnimXml_CheckNumber(elem, name, EPlugAnimXmlNumber::Real, Lines, Log))
        return false;
    SystemXml_ReadRealAttribute(elem, name, out, nullptr, -RealMax, RealMax);
    return true;
}

// Works as ReadReal does, for whole numbers over the full u32 range. The default again comes from
// what the caller left in *out.
bool CGraphReader::ReadNatural(const XMLElement* elem, const char* name, u32* out)
{
    if (!PlugAnimXml_CheckNumber(elem, name, EPlugAnimXmlNumber::Whole, Lines, Log))
        return false;
    SystemXml_ReadNatAttribute(elem, name, out, nullptr, 0, 0xFFFFFFFFu);
    return true;
}

// A bad graph name is noted in ok and the walk goes on, so one run can report several of them. An
// error inside a state, transition state or delay ends the pass at once. Either way the result is
// false and the stack is dropped.
bool CGraphReader::Pass1(const XMLElement* stackElem)
{
    bool ok = true;
    for (const XMLElement* child = stackElem->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (!std::strcmp(child->Name(), "Graph"))
        {
            CMwId name;
            if (!SystemXml_ReadIdAttribute(child, "Name", &name, nullptr))
                ok = FAIL("No name for graph.\r\n");
            else if (Stack.FindGraph(name))
                ok = FAIL("Error : duplicate graph name :%s\r\n", ID_TEXT(name));
            // A graph is made even when its name was refused, which keeps one entry in
            // Stack.Graphs per Graph element, in document order. Pass2 counts on this when it
            // indexes the list.
            CPlugAnimGraph* graph = PlugAnimItem_New<CPlugAnimGraph>();
            graph->Name = name;
            Stack.Graphs.Add(graph);
            // States are read before TransitionStates, whatever their order in the text, because
            // TransitionPass1 looks up FromState and ToState among the states already made.
            for (const XMLElement* s = child->FirstChildElement("States"); s; s = s->NextSiblingElement("States"))
                for (const XMLElement* e = s->FirstChildElement("State"); e; e = e->NextSiblingElement("State"))
                    if (!StatePass1(*graph, e))
                        return false;
            for (const XMLElement* s = child->FirstChildElement("TransitionStates"); s;
                 s = s->NextSiblingElement("TransitionStates"))
                for (const XMLElement* e = s->FirstChildElement("TransitionState"); e;
                     e = e->NextSiblingElement("TransitionState"))
                    if (!TransitionPass1(*graph, e))
                        return false;
        }
        else if (!std::strcmp(child->Name(), "Inputs") && !ReadDelays(child))
            return false;
    }
    return ok;
}

bool CGraphReader::ReadDelays(const XMLElement* inputs)
{
    // Each Inputs element starts from an empty list, so with two of them in one stack the delays
    // of the later one remain.
    Stack.InputDelays.Free();
    for (const XMLElement* d = inputs->FirstChildElement("Delay"); d; d = d->NextSiblingElement("Delay"))
    {
        const char* slotText = d->Attribute("Slot");
        if (!slotText)
            return FAIL("Slot attrib nort found while reading Input delay\r\n");
        const s32 slot = IndexOf(Slots, slotText);
        const char* nameText = d->Attribute("Name");
        if (slot < 0)
            // The delay's name is what tells the user which one is wrong.
            return FAIL("Invalid Slot (%s) while reading  Input delay\"%s\"\r\n", slotText,
                        nameText ? nameText : "");
        SPlugAnimInputDelay delay;
        // The stored slot counts from 0: the text "1" is stored as 0 and "2" as 1.
        delay.Slot = u32(slot);
        // Without the attribute, the value a new SPlugAnimInputDelay starts with is kept.
        if (!ReadNatural(d, "Delay", &delay.Delay))
            return false;
        // A delay without a name is left out with no message, but its slot and number have been
        // checked by then and can still fail the section.
        if (SystemXml_ReadIdAttribute(d, "Name", &delay.Name, nullptr))
            Stack.InputDelays.Add(delay);
    }
    return true;
}

// Makes the state with what its own attributes give. Its child elements wait for StatePass2, which
// finds the state again by name, hence the refusal of a missing or duplicate name before a slot is
// added.
bool CGraphReader::StatePass1(CPlugAnimGraph& graph, const XMLElement* elem)
{
    CMwId name;
    if (!SystemXml_ReadIdAttribute(elem, "Name", &name, nullptr))
        return FAIL("Error : no name on state");
    if (graph.FindState(name))
        return FAIL("Error : duplicate state name :%s %%\r\n", ID_TEXT(name));
    AnimGraphState* state = graph.States.AddSlot();
    // A new record's defaults (no base node, no condition), not those of
    // the action model's states.
    *state = AnimGraphState();
    state->Name = name;
    CMwId clip;
    // ClipName is a short form for a Clip base node. Since it fills BaseNode here, a state that
    // also has a base node element such as LocoGroup is refused in pass 2 as having more than one.
    if (SystemXml_ReadIdAttribute(elem, "ClipName", &clip, nullptr))
    {
        NodeClip* node = static_cast<NodeClip*>(Node_Create(PlugAnimNode_Clip));
        node->ClipName = clip;
        state->BaseNode = node;
    }
    const char* actions[] = {elem->Attribute("Action1"), elem->Attribute("Action2")};
    const u32 kinds[] = {SPlugAnimCondition::ActionIs, SPlugAnimCondition::StateIs};
    // These conditions take the first places, and those of SelectWhen are appended in pass 2. A
    // state with both attributes enters pass 2 with ConditionCount 2, which counts towards
    // MaxConditions.
    for (u32 i = 0; i < 2; i++)
        if (actions[i])
            state->Conditions[state->ConditionCount++] = {kinds[i], IdOf(actions[i])};
    // Stored without a lookup, so the name may be that of a state further down that has not been
    // made yet.
    if (const char* next = elem->Attribute("OnFinishSwitchToState"))
        state->OnFinishSwitchToState = IdOf(next);
    // Starts at 0, so a state without the attribute does not restart.
    u32 restart = 0;
    SystemXml_ReadBoolAttribute(elem, "Restart", &restart, nullptr);
    state->Restart = restart;
    return true;
}

bool CGraphReader::TransitionPass1(CPlugAnimGraph& graph, const XMLElement* elem)
{
    CMwId name, from, to;
    if (!SystemXml_ReadIdAttribute(elem, "Name", &name, nullptr))
        return FAIL("Error : no name on state");
    // A named object, because n points into its text and is used by several messages below.
    SIdText nameText(name);
    const char* n = nameText.c_str();
    if (graph.FindTransitionState(name))
        return FAIL("Error : duplicate transition state name :%s %%\r\n", n);
    // FromState is optional, but when given it must name a state of this graph. ToState is
    // required and must exist too.
    const bool hasFrom = SystemXml_ReadIdAttribute(elem, "FromState", &from, nullptr);
    if (hasFrom && !graph.FindState(from))
        return FAIL("Error : FromState \"%s\"not found in Graph :%s %%\r\n", ID_TEXT(from), n);
    if (!SystemXml_ReadIdAttribute(elem, "ToState", &to, nullptr))
        return FAIL("Error : ToState attribute not found in TransitionState :%s %%\r\n", n);
    if (!graph.FindState(to))
        return FAIL("Error : ToState \"%s\"not found in Graph :%s %%\r\n", ID_TEXT(to), n);
    // The slot is added after the last check that can refuse the element, so a refused transition
    // state leaves no half-filled record.
    AnimGraphTransitionState* state = graph.TransitionStates.AddSlot();
    *state = AnimGraphTransitionState();
    state->Name = name;
    // The attribute gives the first source state, and the FromStates element adds to the same
    // array in pass 2.
    if (hasFrom)
        state->FromStates[state->FromStateCount++] = from;
    state->ToState = to;
    CMwId clip;
    if (SystemXml_ReadIdAttribute(elem, "ClipName", &clip, nullptr))
    {
        NodeClip* node = static_cast<NodeClip*>(Node_Create(PlugAnimNode_Clip));
        node->ClipName = clip;
        state->BaseNode = node;
    }
    return true;
}

// Errors about the default state are noted and reading goes on, so the graphs after it are still
// checked. An unknown blending or an error in a state returns at once.
bool CGraphReader::Pass2(const XMLElement* stackElem)
{
    bool ok = true;
    u32 graphIndex = 0;
    for (const XMLElement* child = stackElem->FirstChildElement("Graph"); child;
         child = child->NextSiblingElement("Graph"), graphIndex++)
    {
        // The graph made for this element in pass 1 (two graphs may share a name).
        CPlugAnimGraph& graph = *Stack.Graphs[graphIndex];
        SIdText graphText(graph.Name);
        const char* g = graphText.c_str();
        CMwId defaultState;
        if (!SystemXml_ReadIdAttribute(child, "DefaultState", &defaultState, nullptr))
            ok = FAIL("Error : no default state specified for graph :%s\r\n", g);
        else if (!graph.FindState(defaultState))
            ok = FAIL("Error : default State %s not found\r\n", ID_TEXT(defaultState));
        else
            graph.DefaultState = defaultState;
        // A missing attribute means index 0, "Normal". Text that is not in the table gives -1 and
        // is refused before the conversion to u32.
        const char* blending = child->Attribute("Blending");
        const s32 blend = blending ? IndexOf(Blendings, blending) : 0;
        if (blend < 0)
            return FAIL("Graph %s, unknown blending %s", g, blending);
        graph.Blending = u32(blend);
        for (const XMLElement* s = child->FirstChildElement("States"); s; s = s->NextSiblingElement("States"))
            for (const XMLElement* e = s->FirstChildElement("State"); e; e = e->NextSiblingElement("State"))
                if (!StatePass2(graph, e))
                    return false;
        for (const XMLElement* s = child->FirstChildElement("TransitionStates"); s;
             s = s->NextSiblingElement("TransitionStates"))
            for (const XMLElement* e = s->FirstChildElement("TransitionState"); e;
                 e = e->NextSiblingElement("TransitionState"))
                if (!TransitionPass2(graph, e))
                    return false;
    }
    return ok;
}

// Pass 1 refused duplicate names, so the lookup finds the record made for this element. Pass 2
// adds no states, so the pointer stays valid throughout.
bool CGraphReader::StatePass2(CPlugAnimGraph& graph, const XMLElement* elem)
{
    CMwId name;
    if (!SystemXml_ReadIdAttribute(elem, "Name", &name, nullptr))
        return FAIL("Error : no name on state");
    AnimGraphState* state = graph.FindState(name);
    if (!state)
        return FAIL("Error : State %s not found\r\n", ID_TEXT(name));
    SIdText graphText(graph.Name);
    // An element that is neither SelectWhen nor Transition is offered to the base node, aim node
    // and root yaw readers in turn. A name unknown to them passes through without an error.
    for (const XMLElement* c = elem->FirstChildElement(); c; c = c->NextSiblingElement())
    {
        if (!std::strcmp(c->Name(), "SelectWhen"))
        {
            bool ok = true;
            for (const XMLElement* cond = c->FirstChildElement(); cond; cond = cond->NextSiblingElement())
            {
                const s32 kind = IndexOf(SelectConditions, cond->Name());
                if (kind < 0)
                {
                    ok = FAIL("State %s, unknown selectcond %s", graphText.c_str(), cond->Name());
                    // Going on to the next condition lets every unknown name in this SelectWhen be
                    // reported before the state is refused below.
                    continue;
                }
                // Tested before the write, as the array has a fixed size. The count includes
                // conditions from the state's attributes and from earlier SelectWhen elements.
                if (state->ConditionCount >= AnimGraphState::MaxConditions)
                    return FAIL("State %s, more than %u conditions: %s\r\n", ID_TEXT(name),
                                AnimGraphState::MaxConditions, cond->Name());
                CMwId value;
                SystemXml_ReadIdAttribute(cond, "Value", &value, nullptr);
                state->Conditions[state->ConditionCount++] = {u32(kind), value};
            }
            if (!ok)
                return false;
        }
        else if (!std::strcmp(c->Name(), "Transition"))
        {
            if (!ReadTransition(c, state->Transition, graphText.c_str()))
                return false;
        }
        else if (!ReadBaseNode(c, state->BaseNode) || !ReadAimNode(c, state->AimNode) ||
                 !ReadRootYaw(c, state->RootYaw))
            return false;
    }
    return true;
}

// Fills in the record made by TransitionPass1. Unlike a state it takes no RootYaw and no
// SelectWhen, but it may list further source states.
bool CGraphReader::TransitionPass2(CPlugAnimGraph& graph, const XMLElement* elem)
{
    CMwId name;
    if (!SystemXml_ReadIdAttribute(elem, "Name", &name, nullptr))
        return FAIL("Error : no name on state");
    AnimGraphTransitionState* state = graph.FindTransitionState(name);
    if (!state)
        return FAIL("Error : State %s not found\r\n", ID_TEXT(name));
    SIdText graphText(graph.Name), nameText(name);
    for (const XMLElement* c = elem->FirstChildElement(); c; c = c->NextSiblingElement())
    {
        if (!std::strcmp(c->Name(), "Transition"))
        {
            if (!ReadTransition(c, state->Transition, graphText.c_str()))
                return false;
        }
        else if (!std::strcmp(c->Name(), "FromStates"))
        {
            for (const XMLElement* f = c->FirstChildElement("FromState"); f; f = f->NextSiblingElement("FromState"))
            {
                CMwId from;
                if (!SystemXml_ReadIdAttribute(f, "Name", &from, nullptr))
                    return FAIL("Error : Name attribute nor found in <FromState ..> in TransitionState :%s %%\r\n",
                                nameText.c_str());
                // A FromState attribute already used one place in pass 1, so with it the element
                // has room for MaxFromStates - 1 entries.
                if (state->FromStateCount >= AnimGraphTransitionState::MaxFromStates)
                    return FAIL("Error : more than %u FromState in TransitionState :%s\r\n",
                                AnimGraphTransitionState::MaxFromStates, nameText.c_str());
                state->FromStates[state->FromStateCount++] = from;
            }
        }
        else if (!ReadBaseNode(c, state->BaseNode) || !ReadAimNode(c, state->AimNode))
            return false;
    }
    return true;
}

// Type and Curve are reset to Frozen and SoftSoft when absent, while an absent Duration keeps the
// value already in out. The name is used in messages alone. An unknown type does not stop the
// reading, so a wrong curve is reported in the same run.
bool CGraphReader::ReadTransition(const XMLElement* elem, SPlugAnimTransitionParams& out, const char* name)
{
    if (!ReadNatural(elem, "Duration", &out.Duration))
        return false;
    bool ok = true;
    out.Type = SPlugAnimTransitionParams::Frozen;
    if (const char* type = elem->Attribute("Type"))
    {
        const s32 index = IndexOf(TransitionTypes, type);
        if (index < 0)
            ok = FAIL("Transition %s, unknown type %s", name, type);
        else
            out.Type = u32(index);
    }
    out.Curve = SPlugAnimTransitionParams::SoftSoft;
    if (const char* curve = elem->Attribute("Curve"))
    {
        const s32 index = IndexOf(TransitionCurves, curve);
        if (index < 0)
            return FAIL("Transition %s, unknown curve %s", name, curve);
        out.Curve = u32(index);
    }
    return ok;
}

bool CGraphReader::ReadClipNode(const XMLElement* elem, NodeClip& clip)
{
    CMwId name;
    if (!SystemXml_ReadIdAttribute(elem, "Name", &name, nullptr))
        return FAIL("No name for clip.\r\n");
    // Init comes before the fields are set, since it would otherwise overwrite them. A clip
    // without StartTime keeps what Init left there.
    clip.Init();
    clip.ClipName = name;
    return ReadNatural(elem, "StartTime", &clip.StartTime);
}

// Entries are taken in document order. A Transition may stand before, between or after them, and
// elements of other names are skipped.
bool CGraphReader::ReadLocoGroup(const XMLElement* elem, NodeLocoGroup& group)
{
    for (const XMLElement* c = elem->FirstChildElement(); c; c = c->NextSiblingElement())
    {
        if (!std::strcmp(c->Name(), "Transition"))
        {
            if (!ReadTransition(c, group.Transition, "loco"))
                return false;
            continue;
        }
        if (std::strcmp(c->Name(), "LocoNode"))
            continue;
        CMwId clip;
        if (!SystemXml_ReadIdAttribute(c, "ClipName", &clip, nullptr))
            return FAIL("No clip name for locogroup node.\r\n");
        const char* typeText = c->Attribute("Type");
        if (!typeText)
            return FAIL("No \"Type\" attribute for loconode.\r\n");
        const s32 type = IndexOf(LocoTypes, typeText);
        if (type < 0)
            return FAIL("LocoNode, unknown type \"%s\"", typeText);
        // The limit is tested before an entry is claimed, because the next statement raises the
        // count and writes into a fixed array.
        if (group.EntryCount >= NodeLocoGroup::MaxEntries)
            return FAIL("more than %u LocoNode in loco group: %s\r\n", NodeLocoGroup::MaxEntries, ID_TEXT(clip));
        SPlugAnimLocoEntry& entry = group.Entries[group.EntryCount++];
        // Gives the entry its defaults first, as the yaw and speed limits below keep their values
        // when their attributes are absent.
        entry.Init();
        entry.Clip.ClipName = clip;
        entry.LocoType = u32(type);
        if (!ReadReal(c, "YawDistMin", &entry.YawDistMin) || !ReadReal(c, "YawDistMax", &entry.YawDistMax) ||
            !ReadReal(c, "SpeedMin", &entry.SpeedMin) || !ReadReal(c, "SpeedMax", &entry.SpeedMax))
            return false;
        SystemXml_ReadIdAttribute(c, "AimGroup", &entry.Aim.PoseGridName, nullptr);
        // Both attributes fill the same field. When an entry has both, PoseGrid wins because it is
        // read last.
        SystemXml_ReadIdAttribute(c, "PoseGrid", &entry.Aim.PoseGridName, nullptr);
        if (const XMLElement* yaw = c->FirstChildElement("RootYaw"); yaw && !ReadRootYaw(yaw, entry.RootYaw))
            return false;
    }
    // A group holding nothing but a Transition is refused: at least one LocoNode is required.
    if (!group.EntryCount)
        return FAIL("No loco node for loco group\r\n");
    return true;
}

bool CGraphReader::ReadBaseNode(const XMLElement* elem, NodeBase*& node)
{
    const s32 kind = IndexOf(NodeKinds, elem->Name());
    // This test must come before the one for an existing node. Otherwise a RootYaw or Aim element
    // following the base node would be refused as a second one.
    if (kind < 0 || kind == PlugAnimNode_Aim)
        return true;
    if (node)
        return FAIL("more than one base node defined.\"%s\"\r\n", elem->Name());
    // The node is attached to its state before its contents are read, so it stays reachable from
    // the graph when that reading fails.
    node = Node_Create(u32(kind));
    switch (kind)
    {
        case PlugAnimNode_Clip: return ReadClipNode(elem, *static_cast<NodeClip*>(node));
        case PlugAnimNode_LocoGroup: return ReadLocoGroup(elem, *static_cast<NodeLocoGroup*>(node));
        case PlugAnimNode_Jump:
        {
            NodeJump& jump = *static_cast<NodeJump*>(node);
            // The order gives the place in Children: "Phase2" goes to Children[2]. There must be
            // at least ChildCount names. A part that is absent leaves its child as Node_Create
            // made it.
            const char* parts[] = {"Start", "Phase1", "Phase2", "EndLoop"};
            for (u32 i = 0; i < NodeJump::ChildCount; i++)
                if (const XMLElement* part = elem->FirstChildElement(parts[i]);
                    part && !ReadClipNode(part, jump.Children[i]))
                    return false;
            return true;
        }
        case PlugAnimNode_Sequence:
        {
            NodeSequence& sequence = *static_cast<NodeSequence*>(node);
            for (const XMLElement* c = elem->FirstChildElement("Clip"); c; c = c->NextSiblingElement("Clip"))
            {
                // Checked before the count is raised in the call below. A sequence without any
                // Clip is accepted with Count 0.
                if (sequence.Count >= NodeSequence::MaxChildren)
                    return FAIL("more than %u Clip in Sequence\r\n", NodeSequence::MaxChildren);
                if (!ReadClipNode(c, sequence.Children[sequence.Count++]))
                    return false;
            }
            return true;
        }
        // Reached for ProceduralAttractor, which is created without reading anything from its
        // element.
        default: return true;
    }
}

bool CGraphReader::ReadAimNode(const XMLElement* elem, NodeBase*& node)
{
    if (std::strcmp(elem->Name(), "Aim"))
        return true;
    if (node)
        return FAIL("more than one aim node defined.\"%s\"\r\n", elem->Name());
    NodeAim* aim = static_cast<NodeAim*>(Node_Create(PlugAnimNode_Aim));
    node = aim;
    // The answer of FAIL is not returned here, so a missing AimGroup gives a message while the
    // node is kept and reading goes on.
    if (!SystemXml_ReadIdAttribute(elem, "AimGroup", &aim->PoseGridName, nullptr))
        FAIL("No AimGroup attrib for node \"%s\"\r\n.", elem->Name());
    return true;
}

bool CGraphReader::ReadRootYaw(const XMLElement* elem, SPlugAnimRootYaw& out)
{
    if (std::strcmp(elem->Name(), "RootYaw"))
        return true;
    const char* typeText = elem->Attribute("Type");
    if (!typeText)
        return FAIL("RootYaw : Type attribute not found");
    const s32 type = IndexOf(RootYawTypes, typeText);
    if (type < 0)
        return FAIL("RooYaw : unknown root yaw type : %s", typeText);
    out.Type = u32(type);
    // Defaults are written once the type is known, so they replace whatever out held. An element
    // with just Type and YawDelta="10" ends with a YawSpeed of 360 and a YawDelta of 10.
    out.YawSpeed = 360.0f;
    out.YawDelta = 0.0f;
    return ReadReal(elem, "YawSpeed", &out.YawSpeed) && ReadReal(elem, "YawDelta", &out.YawDelta);
}

// The graphs go first because the list that names them belongs to the stack.
void ReleaseStack(CPlugAnimGraphStack* stack)
{
    PlugAnimItem_ReleaseAll(stack->Graphs);
    stack->Release();
}

} // namespace

// Stacks are added one by one, each after both its passes succeed. When a later one fails, the
// answer is false but the earlier ones stay in the file, so the caller must not take false to mean
// nothing was added.
bool PlugAnimXml_ReadGraphStacks(CPlugAnimFile& file, const XMLElement* section, IClassicLog* log,
                                 const SPlugAnimXmlLines* lines)
{
    for (const XMLElement* e = section->FirstChildElement("GraphStack"); e; e = e->NextSiblingElement("GraphStack"))
    {
        CMwId name;
        if (!SystemXml_ReadIdAttribute(e, "Name", &name, nullptr))
            return PlugAnimXml_Fail(log, "No name for graph stack.\r\n");
        CPlugAnimGraphStack* stack = PlugAnimItem_New<CPlugAnimGraphStack>();
        stack->Name = name;
        CGraphReader reader(*stack, log, lines);
        // The || keeps Pass2 from running after a failed Pass1, when graphs or states it looks for
        // may not exist.
        if (!reader.Pass1(e) || !reader.Pass2(e))
        {
            ReleaseStack(stack);
            return false;
        }
        // From here on the stack is reachable through the file. Its graphs are also listed in
        // file.Graphs as the same objects, not copies, so a change made through one list shows in
        // the other.
        file.GraphStacks.Add(stack);
        for (CPlugAnimGraph* graph : stack->Graphs)
            file.Graphs.Add(graph);
    }
    return true;
}
