// Fuzz target of our FBX layer's animation reading and the sampling over it:
// the input is an FBX file. Nothing may crash or read outside the input; the
// takes the layer reads must cross the wire format whole, and every take's
// key times, node samples and skeleton poses must be computable.
#include "FuzzSupport.h"
#include "FbxFuzzSupport.h"
#include "FbxAnim.h"
#include "FbxLayer.h"
#include "FbxSceneWire.h"
#include "MwNod.h"
#include "Plug.h"
#include "PlugSkel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Enough to reach every part of the sampling without making a large file slow.
constexpr u32 MaxSampledKeys = 8;
constexpr size_t MaxSampledNodes = 64;

void CheckWire(const torvufbx::Scene& scene)
{
    std::string bytes;
    torvufbx::WriteSceneWire(scene, bytes);
    torvufbx::Scene back;
    FuzzCheck(torvufbx::ReadSceneWire(bytes, back));
    FuzzCheck(back.Takes.size() == scene.Takes.size());
    for (size_t t = 0; t < scene.Takes.size(); t++)
    {
        FuzzCheck(back.Takes[t].Name == scene.Takes[t].Name);
        FuzzCheck(back.Takes[t].Tracks.size() == scene.Takes[t].Tracks.size());
        FuzzCheck(back.Takes[t].CurveNodes.size() == scene.Takes[t].CurveNodes.size());
    }
}

void SampleTakes(SFbxAnimScene& scene, CPlugSkel& skel, const FbxAnim_JointNodes& nodes)
{
    CFastBuffer<GmQuatTrans> local;
    for (const torvufbx::Take& take : scene.Scene.Takes)
    {
        scene.Evaluator.SetContext(&take);
        SFbxAnimKeyTimes times;
        if (!FbxAnim_GetKeyTimes(take, false, take.Name.c_str(), times, nullptr))
            continue;
        FuzzCheck(times.Count <= FbxAnim_MaxKeyCount);
        // Stored periods are whole milliseconds: none may be 0.
        FuzzCheck(times.Step >= FbxAnim_MinFrameTicks);
        const u32 step = std::max<u32>(1, times.Count / MaxSampledKeys);
        for (u32 k = 0; k < times.Count; k += step)
        {
            FbxAnim_SampleLocal(scene, times.At(k), skel, nodes, 1.0f, local);
            FuzzCheck(local.Count == skel.JointCount);
            FbxAnim_GetRootYaw(scene, times.At(k), scene.FindNode("Dummy_Root"), 1.0f);
            for (const torvufbx::CurveNode& node : take.CurveNodes)
                for (const torvufbx::Curve& curve : node.Channels)
                    curve.Evaluate(times.At(k));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartModelClasses({&CPlugSkel::ClassInfo});
    if (size == 0 || size > 0x100000)
        return 0;
    Fuzz_ResetNames();

    SFbxAnimScene scene;
    std::string error;
    // In this process, so that the library's faults show and coverage guides
    // the run (the program reads through a child process).
    if (!torvufbx::ImportFromMemoryInProcess(data, size, scene.Scene, error))
    {
        FuzzCheck(!error.empty());
        return 0;
    }
    CheckWire(scene.Scene);
    CPlugSkel* skel = new CPlugSkel();
    skel->AddRef();
    FbxAnim_JointNodes nodes;
    if (FbxAnim_CollectJoints(*skel, scene.Scene.Root, nodes, PlugSkel_NoJoint, nullptr))
    {
        FuzzCheck(nodes.size() == skel->JointCount);
        if (nodes.size() > MaxSampledNodes)
        {
            nodes.resize(MaxSampledNodes);
            skel->SetJointCount(u16(MaxSampledNodes));
        }
        FbxAnim_SampleBindSkel(scene, skel->JointNames, nodes, 1.0f, *skel);
        skel->ComputeJointCaches();
        SampleTakes(scene, *skel, nodes);
    }
    skel->Release();
    return 0;
}
