// What an animation description may hold, element by element, as the readers
// of PlugAnimFileXml.cpp and PlugAnimFileXmlGraphs.cpp take it; and the
// warnings for what they would pass over without a word (a misspelt
// attribute keeps its default, a misspelt element is skipped).
#include "PlugAnimFileXml.h"

#include "IClassicLog.h"

#include <cstring>
#include <set>
#include <sstream>
#include <tuple>

using tinyxml2::XMLAttribute;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// A node of a graph state or transition state: the base nodes and the aim.
#define PLUG_ANIM_XML_NODES "ClipNode LocoGroup Jump Sequence ProceduralAttractor Aim"

// Children holds row keys, not element names: ChildRule finds the row by Key, then compares its
// Name with the element in the file. This lets one element name carry different rules by parent,
// so "Clip" is row Clip inside Clips, VariantClip inside VariantGroup and ClipNode inside
// Sequence. The Root row must stay first, because the check starts from row 0, and keys must be
// unique, because the first match wins. A key in Children that has no row makes that element count
// as unknown.
const SPlugAnimXmlRule PlugAnimXml_Rules[] = {
    {"Root", "*", "ForceScale", "Skels JointGroups ChannelGroups PoseGrids PoseGroups Clips VariantGroups GraphStacks",
     false},
    {"Skels", "Skels", "", "Skel", false},
    {"Skel", "Skel", "Name Solid2 FbxFileName FbxInitPose Type RootNodeName UseGivenSource Skel", "FootIK LookIK",
     false},
    {"FootIK", "FootIK", "", "FootIKConfig Foot", false},
    {"FootIKConfig", "FootIKConfig",
     "RayStartOffetY RayRadius RayLen SlopeMaxDeg cCastPerFoot TargetConvSpeed CenteringHipsElevation "
     "CenteringCoefMax CenteringCoefConvSpeed",
     "", false},
    {"Foot", "Foot", "JointName", "", false},
    {"LookIK", "LookIK", "", "LookIKJoint", false},
    {"LookIKJoint", "LookIKJoint",
     "JointName YawDistMinDeg YawDistMaxDeg YawCoef PitchDistMinDeg PitchDistMaxDeg PitchCoef", "", false},
    {"JointGroups", "JointGroups", "", "JointGroup", false},
    {"JointGroup", "JointGroup", "Name Skel RootJoint", "Joint", false},
    {"Joint", "Joint", "Name Weight", "", false},
    {"ChannelGroups", "ChannelGroups", "", "ChannelGroup", false},
    {"ChannelGroup", "ChannelGroup", "Name", "Channel", false},
    {"Channel", "Channel", "Name FbxCurveName", "", false},
    {"PoseGrids", "PoseGrids", "", "PoseGrid", false},
    {"PoseGrid", "PoseGrid", "Name JointGroup RefPose", "Xs Ys GridPose", false},
    {"Xs", "Xs", "", "", false},
    {"Ys", "Ys", "", "", false},
    {"GridPose", "Pose", "Name iX iY", "", false},
    {"PoseGroups", "PoseGroups", "", "PoseGroup", false},
    {"PoseGroup", "PoseGroup", "Name JointGroup DifferenceFromClip", "Poses", false},
    {"Poses", "Poses", "", "GroupPose", false},
    {"GroupPose", "Pose", "Name Coord", "", false},
    {"Clips", "Clips", "DefaultJointGroup DefaultChannelGroup FbxFileName FbxInitPose FbxImportAllTakes", "Clip",
     false},
    {"Clip", "Clip",
     "Name JointGroup WorldSpeed MinPlaySpeed MaxPlaySpeed PlaySpeed Looping RootRotation FootCasting FootCentering "
     "AlignOffset DifferenceFromClip VariantGroup FbxFileName FbxTake",
     "", false},
    {"VariantGroups", "VariantGroups", "", "VariantGroup", false},
    {"VariantGroup", "VariantGroup", "Name", "VariantClip", false},
    {"VariantClip", "Clip", "Name", "", false},
    {"GraphStacks", "GraphStacks", "", "GraphStack", false},
    {"GraphStack", "GraphStack", "Name", "Inputs Graph", false},
    {"Inputs", "Inputs", "", "Delay", false},
    {"Delay", "Delay", "Slot Name Delay", "", false},
    {"Graph", "Graph", "Name DefaultState Blending", "States TransitionStates", false},
    {"States", "States", "", "State", false},
    {"State", "State", "Name ClipName Action1 Action2 OnFinishSwitchToState Restart",
     "SelectWhen Transition RootYaw " PLUG_ANIM_XML_NODES, false},
    {"SelectWhen", "SelectWhen", "", "ActionIs StateIs StateIsFinished StateIsDiffFrom", true},
    {"ActionIs", "ActionIs", "Value", "", false},
    {"StateIs", "StateIs", "Value", "", false},
    {"StateIsFinished", "StateIsFinished", "Value", "", false},
    {"StateIsDiffFrom", "StateIsDiffFrom", "Value", "", false},
    {"Transition", "Transition", "Duration Type Curve", "", false},
    {"ClipNode", "Clip", "Name StartTime", "", false},
    {"LocoGroup", "LocoGroup", "", "Transition LocoNode", false},
    {"LocoNode", "LocoNode", "ClipName Type YawDistMin YawDistMax SpeedMin SpeedMax AimGroup PoseGrid", "RootYaw",
     false},
    {"RootYaw", "RootYaw", "Type YawSpeed YawDelta", "", false},
    {"Jump", "Jump", "", "JumpStart JumpPhase1 JumpPhase2 JumpEndLoop", false},
    {"JumpStart", "Start", "Name StartTime", "", false},
    {"JumpPhase1", "Phase1", "Name StartTime", "", false},
    {"JumpPhase2", "Phase2", "Name StartTime", "", false},
    {"JumpEndLoop", "EndLoop", "Name StartTime", "", false},
    {"Sequence", "Sequence", "", "ClipNode", false},
    {"ProceduralAttractor", "ProceduralAttractor", "", "", false},
    {"Aim", "Aim", "AimGroup", "", false},
    {"TransitionStates", "TransitionStates", "", "TransitionState", false},
    {"TransitionState", "TransitionState", "Name FromState ToState ClipName",
     "Transition FromStates " PLUG_ANIM_XML_NODES, false},
    {"FromStates", "FromStates", "", "FromState", false},
    {"FromState", "FromState", "Name", "", false},
};
// Counted from the array itself, so a new row needs no second edit.
const u32 PlugAnimXml_RuleCount = u32(sizeof(PlugAnimXml_Rules) / sizeof(PlugAnimXml_Rules[0]));

namespace
{

// Compares whole words, case included: "Name" is not found in a list that holds just
// "FbxCurveName". An empty list holds no word, so a row with "" for its attributes gets a warning
// for each attribute present.
bool HasWord(const char* words, const char* word)
{
    // The braces matter: with parentheses this line would declare a function instead of a stream.
    std::istringstream in{std::string(words)};
    for (std::string w; in >> w;)
        if (w == word)
            return true;
    // Reached for an empty list as well, since the first read from the stream already fails.
    return false;
}

// Walks the table from the top and gives null for a key without a row; ChildRule then passes over
// that key.
const SPlugAnimXmlRule* RuleOfKey(const std::string& key)
{
    for (u32 i = 0; i < PlugAnimXml_RuleCount; i++)
        if (key == PlugAnimXml_Rules[i].Key)
            return &PlugAnimXml_Rules[i];
    return nullptr;
}

// The rule of a child element of the given name inside an element of rule, or null.
const SPlugAnimXmlRule* ChildRule(const SPlugAnimXmlRule& rule, const char* name)
{
    // Tries the keys in the order they are listed. For "Start" inside Jump, the key JumpStart
    // leads to the row named "Start", which matches, and that row's attributes are the ones then
    // checked.
    std::istringstream in{std::string(rule.Children)};
    for (std::string key; in >> key;)
        if (const SPlugAnimXmlRule* child = RuleOfKey(key); child && !std::strcmp(child->Name, name))
            return child;
    return nullptr;
}

// One walk over a document, matching each element with the rule its parent gives it. It keeps the
// warnings already printed, so a new object starts with none remembered.
class CNameCheck
{
public:
    // Both pointers are borrowed and must outlive the walk.
    CNameCheck(const SPlugAnimXmlLines* lines, IClassicLog* log) : Lines(lines), Log(log) {}

    // The rule must be the one that belongs to elem, as the caller has already matched it.
    // Attributes are reported before children, so warnings follow the order of the document.
    void Check(const XMLElement* elem, const SPlugAnimXmlRule& rule)
    {
        for (const XMLAttribute* a = elem->FirstAttribute(); a; a = a->Next())
            if (!HasWord(rule.Attributes, a->Name()))
                Warn(elem, a->Name(), "attribute \"" + std::string(a->Name()) + "\" of " + elem->Name());
        for (const XMLElement* child = elem->FirstChildElement(); child; child = child->NextSiblingElement())
        {
            // Only a known child is entered, so an unknown element gives a single warning and its
            // contents are not looked at. No row leads back to itself through its children, which
            // bounds the recursion by the table and not by the file. Under SelectWhen, the one row
            // with ReaderNamesOthers set, an unknown child passes here without a warning.
            if (const SPlugAnimXmlRule* childRule = ChildRule(rule, child->Name()))
                Check(child, *childRule);
            else if (!rule.ReaderNamesOthers)
                Warn(child, child->Name(), "element \"" + std::string(child->Name()) + "\" in " + elem->Name());
        }
    }

private:
    void Warn(const XMLElement* at, const char* name, const std::string& what)
    {
        // The place is part of the key in Said, so the same misspelling at two places is reported
        // twice.
        const std::string where = PlugAnimXml_Where(at, Lines);
        // An included file expanded twice holds its names twice: one line each.
        if (!Said.insert({where, what, name}).second)
            return;
        // The names come from the file, so they are passed as arguments and not built into the
        // format string.
        IClassicLog::Printf(Log, "warning: %s: unknown %s (ignored)\r\n", where.c_str(), what.c_str());
    }

    const SPlugAnimXmlLines* Lines;
    IClassicLog* Log;
    // Holds place, message and name of each warning printed; a failed insert means it was already
    // said.
    std::set<std::tuple<std::string, std::string, std::string>> Said;
};

} // namespace

// Only warns: the document is const and nothing is returned, so loading goes on the same whatever
// is found.
void PlugAnimXml_WarnUnknownNames(const XMLDocument& doc, const SPlugAnimXmlLines* lines, IClassicLog* log)
{
    // The first element, which passes over an XML declaration or comment that stands before it.
    const XMLElement* root = doc.FirstChildElement();
    if (!root || !log)
        return;
    // Row 0 is applied without comparing names, so the root element may be called anything.
    CNameCheck(lines, log).Check(root, PlugAnimXml_Rules[0]);
}
