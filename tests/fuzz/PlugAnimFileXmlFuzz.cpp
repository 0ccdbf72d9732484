// Fuzz target of the character skin's animation description: the input is read
// from memory (no include) into an animation file over a small given skeleton
// with a set-up, with an empty folder of its own under the system's temporary
// folder as the base folder, so that every file name finds nothing and every
// FBX import answers false. The current folder is left as it is (libFuzzer
// reads its corpus by relative paths). Nothing may crash or leak; the in-place
// records stay within their room.
#include "ClassicBufferMemory.h"
#include "FastStringInt.h"
#include "FuzzSupport.h"
#include "IClassicLog.h"
#include "PlugAnimFile.h"
#include "PlugAnimFileXml.h"
#include "PlugAnimGraph.h"
#include "PlugAnimGraphNode.h"
#include "PlugAnimClip.h"
#include "PlugAnimPoseGrid.h"
#include "PlugAnimPoseGroup.h"
#include "PlugSkel.h"
#include "SystemFidMemory.h"
#include "windows/WinFileSystem.h"

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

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
    {
        FuzzCheck(grid->PoseNames.Count == grid->Xs.Count * grid->Ys.Count && grid->PoseNames.Count <= 65536);
        for (const CFastBuffer<f32>* list : {&grid->Xs, &grid->Ys})
            for (const f32 value : *list)
                FuzzCheck(std::isfinite(value));
    }
    // No number that is not finite is taken from the description.
    for (const CPlugAnimPoseGroup* group : file.PoseGroups)
        for (const GmVec2& coord : group->Coordinates)
            FuzzCheck(std::isfinite(coord.x) && std::isfinite(coord.y));
    for (const CPlugAnimClip* clip : file.Clips)
    {
        const SPlugAnimClipParams& p = clip->Params;
        FuzzCheck(std::isfinite(p.WorldSpeed) && std::isfinite(p.MinPlaySpeed) && std::isfinite(p.MaxPlaySpeed) &&
                  std::isfinite(p.PlaySpeed));
    }
    for (const CPlugSkel* skel : file.Skels)
        if (skel->Setup)
            FuzzCheck(skel->Setup->LookIKJointCount <= PlugSkelSetup_MaxLookIKJoints);
}

// An empty folder of the run's own under TMPDIR (or the system's temporary
// folder), removed at exit; its engine form, ending with a backslash.
const CFastStringInt& EmptyBaseFolder()
{
    static std::string folder;
    static CFastStringInt base;
    if (!folder.empty())
        return base;
    std::error_code error;
    folder = (std::filesystem::temp_directory_path(error) / "PlugAnimFileXmlFuzz.XXXXXX").string();
    FuzzCheck(!error && mkdtemp(folder.data()) != nullptr);
    std::atexit([] { rmdir(folder.c_str()); });
    u16 engine[WinPath_MaxLength + 1];
    const u32 length = WinPath_FromNative(folder.c_str(), engine, WinPath_MaxLength);
    FuzzCheck(length != 0 && length < WinPath_MaxLength);
    engine[length] = '\\';
    base.Set(engine, length + 1);
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CPlugSkel* const given = [] {
        Fuzz_StartEngines();
        CPlugSkel* skel = MakeSkel();
        Fuzz_ExpectLeak(skel);
        return skel;
    }();
    // The folder the run started in stays the current one.
    static const std::filesystem::path start = std::filesystem::current_path();
    const CFastStringInt& base = EmptyBaseFolder();
    std::string text(reinterpret_cast<const char*>(data), size);
    CClassicBufferMemory buffer;
    buffer.AttachData(text.data(), u32(text.size()));
    CSystemFidMemory fid;
    fid.AttachBuffer(&buffer);
    CPlugAnimFile* file = new CPlugAnimFile();
    file->AddRef();
    // The loader and the sections of CPlugAnimFile::LoadFromXml, the sections
    // over the empty folder.
    // The messages are made (their places among them) and let go.
    struct CDiscardLog : IClassicLog
    {
        void Write(const char*, u32) override {}
    } log;
    tinyxml2::XMLDocument doc;
    CFastStringInt noFolder;
    SPlugAnimXmlLines lines;
    if (CPlugAnimFile_LoadXmlText(&fid, doc, noFolder, &log, &lines))
        PlugAnimXml_ReadDocument(*file, doc, base, given, &log, &lines);
    CheckRoom(*file);
    std::error_code error;
    FuzzCheck(std::filesystem::current_path(error) == start);
    file->Release();
    fid.AttachBuffer(nullptr);
    buffer.AttachData(nullptr, 0);
    return 0;
}
