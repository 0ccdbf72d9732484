// Fuzz target of the character skin's animation description: the input is read
// from memory (no include, no base folder) into an animation file over a small
// given skeleton with a set-up, from an empty working folder, so that every
// FBX import answers false. Nothing may crash or leak; the in-place records
// stay within their room.
#include "ClassicBufferMemory.h"
#include "FuzzSupport.h"
#include "PlugAnimFile.h"
#include "PlugAnimGraph.h"
#include "PlugAnimGraphNode.h"
#include "PlugAnimPoseGrid.h"
#include "PlugSkel.h"
#include "SystemFidMemory.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

CMwId Id(const char* text)
{
    CMwId id;
    id.SetFromText(text, u32(std::strlen(text)));
    return id;
}

CPlugSkel* MakeSkel()
{
    CPlugSkel* skel = new CPlugSkel();
    skel->AddRef();
    GmIso4 bind;
    bind.SetIdentity();
    u16 parent = PlugSkel_NoJoint;
    for (const char* name : {"Hips", "Spine", "Neck", "Head"})
        parent = skel->AddJoint(Id(name), bind, parent);
    const u16 leg = skel->AddJoint(Id("LeftLeg"), bind, 0);
    const u16 foot = skel->AddJoint(Id("LeftFoot"), bind, leg);
    skel->AddJoint(Id("LeftToe"), bind, foot);
    skel->Setup = new CPlugSkelSetup();
    skel->ComputeJointCaches();
    return skel;
}

void CheckRoom(const CPlugAnimFile& file)
{
    for (const CPlugAnimGraph* graph : file.Graphs)
    {
        for (const AnimGraphState& state : graph->States)
        {
            FuzzCheck(state.ConditionCount <= AnimGraphState::MaxConditions);
            if (state.BaseNode && state.BaseNode->Kind == PlugAnimNode_LocoGroup)
                FuzzCheck(static_cast<const NodeLocoGroup*>(state.BaseNode)->EntryCount <= NodeLocoGroup::MaxEntries);
            if (state.BaseNode && state.BaseNode->Kind == PlugAnimNode_Sequence)
                FuzzCheck(static_cast<const NodeSequence*>(state.BaseNode)->Count <= NodeSequence::MaxChildren);
        }
        for (const AnimGraphTransitionState& state : graph->TransitionStates)
            FuzzCheck(state.FromStateCount <= AnimGraphTransitionState::MaxFromStates);
    }
    for (const CPlugAnimPoseGrid* grid : file.PoseGrids)
        FuzzCheck(grid->PoseNames.Count == grid->Xs.Count * grid->Ys.Count && grid->PoseNames.Count <= 65536);
    for (const CPlugSkel* skel : file.Skels)
        if (skel->Setup)
            FuzzCheck(skel->Setup->LookIKJointCount <= PlugSkelSetup_MaxLookIKJoints);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CPlugSkel* const given = [] {
        Fuzz_StartEngines();
        // An empty folder of its own: no file name of the description finds
        // anything to open.
        static char folder[] = "/tmp/PlugAnimFileXmlFuzz.XXXXXX";
        FuzzCheck(mkdtemp(folder) != nullptr && chdir(folder) == 0);
        std::atexit([] { rmdir(folder); });
        CPlugSkel* skel = MakeSkel();
        Fuzz_ExpectLeak(skel);
        return skel;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    CClassicBufferMemory buffer;
    buffer.AttachData(text.data(), u32(text.size()));
    CSystemFidMemory fid;
    fid.AttachBuffer(&buffer);
    CPlugAnimFile* file = new CPlugAnimFile();
    file->AddRef();
    file->LoadFromXml(&fid, given, nullptr);
    CheckRoom(*file);
    file->Release();
    fid.AttachBuffer(nullptr);
    buffer.AttachData(nullptr, 0);
    return 0;
}
