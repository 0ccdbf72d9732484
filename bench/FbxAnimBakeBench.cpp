// The file bake of FBX takes: a generated text FBX file with a chain of 52
// joints and 20 takes of 300 frames at 30 frames per second (every joint
// turning about Y on linear keys), baked into 20 looping clips. The file is
// read once per bake, as the importer does. Reports keys (one pose of the 52
// joints each) per second.

#include "ClassicMainThread.h"
#include "FbxAnim.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugAnimBakedClip.h"
#include "PlugAnimClip.h"
#include "PlugAnimFile.h"
#include "PlugAnimJointGroup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr u32 Joints = 52;
constexpr u32 Takes = 20;
constexpr u32 Frames = 300;
// FBX times count 46,186,158,000 ticks a second, so a frame is 1,539,538,600 ticks. A take of 300
// frames ends at 461,861,580,000, which needs 64 bits.
constexpr s64 FrameTicks = 46186158000 / 30;

void StartOnce()
{
    // Runs once however often the benchmark function is called, in this order: main thread, ids,
    // then nods.
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        return CMwNod::MwNod_StaticInit();
    }();
    (void)started;
}

CMwId Id(const std::string& text)
{
    CMwId id;
    id.SetFromName(text.c_str());
    return id;
}

std::string TakeName(u32 t)
{
    // MakeFile names the animation stacks with this and the benchmark names its clips with it, so
    // the two stay matched.
    return "Take" + std::to_string(t);
}

// Object ids: joints from 100, stacks from 10000 (layer +1), curve nodes and
// curves from 20000.
std::string MakeFile()
{
    std::string text = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\n"
                       "GlobalSettings:  {\n\tProperties70:  {\n\t\tP: \"TimeMode\", \"enum\", \"\", \"\",6\n\t}\n}\n"
                       "Objects:  {\n";
    // Connections follow the whole Objects section in the file, so they gather in a second string
    // while the objects are written and are joined on at the end.
    std::string links = "Connections:  {\n";
    for (u32 j = 0; j < Joints; j++)
    {
        text += "\tModel: " + std::to_string(100 + j) + ", \"Model::Joint" + std::to_string(j) +
                "\", \"LimbNode\" {\n\t\tProperties70:  {\n\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", "
                "\"A\",0,10,0\n\t\t}\n\t}\n";
        // Each joint hangs from the one before it: joint 5, id 105, connects to 104. Joint 0
        // connects to 0, the scene's root.
        links += "\tC: \"OO\"," + std::to_string(100 + j) + "," + std::to_string(j ? 99 + j : 0) + "\n";
    }
    u32 next = 20000;
    for (u32 t = 0; t < Takes; t++)
    {
        // Take 3 has stack 10006 and layer 10007. Twenty takes use 10000 to 10039, clear of the
        // joints (100 to 151) and the curves.
        const std::string stack = std::to_string(10000 + 2 * t), layer = std::to_string(10001 + 2 * t);
        text += "\tAnimationStack: " + stack + ", \"AnimStack::" + TakeName(t) +
                "\", \"\" {\n\t\tProperties70:  {\n\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\"," +
                std::to_string(FrameTicks * Frames) + "\n\t\t}\n\t}\n\tAnimationLayer: " + layer +
                ", \"AnimLayer::Base\", \"\" {\n\t}\n";
        links += "\tC: \"OO\"," + layer + "," + stack + "\n";
        for (u32 j = 0; j < Joints; j++)
        {
            // The two declarators are evaluated in order, so a node takes an even id and its curve
            // the odd one after it. 20 * 52 pairs end at 22079.
            const std::string node = std::to_string(next++), curve = std::to_string(next++);
            // Two keys, 0 at the start and 10 + t at the end of the take, so the takes differ. The
            // single attribute entry serves both keys, which is why its reference count is 2.
            text += "\tAnimationCurveNode: " + node + ", \"AnimCurveNode::R\", \"\" {\n\t}\n\tAnimationCurve: " + curve +
                    ", \"AnimCurve::\", \"\" {\n\t\tKeyTime: *2 {\n\t\t\ta: 0," + std::to_string(FrameTicks * Frames) +
                    "\n\t\t}\n\t\tKeyValueFloat: *2 {\n\t\t\ta: 0," + std::to_string(10 + t) +
                    "\n\t\t}\n\t\tKeyAttrFlags: *1 {\n\t\t\ta: 4\n\t\t}\n\t\tKeyAttrRefCount: *1 {\n\t\t\ta: 2\n\t\t}\n\t}\n";
            // The node joins the layer as an object (OO) and the joint as a property (OP). The
            // curve drives the node's "d|Y" alone, leaving X and Z without keys.
            links += "\tC: \"OO\"," + node + "," + layer + "\n\tC: \"OP\"," + node + "," + std::to_string(100 + j) +
                     ", \"Lcl Rotation\"\n\tC: \"OP\"," + curve + "," + node + ", \"d|Y\"\n";
        }
    }
    return text + "}\n" + links + "}\n";
}

void BM_FbxFileBake(benchmark::State& state)
{
    StartOnce();
    const std::string path = (std::filesystem::temp_directory_path() / "torvu_bake_bench.fbx").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the import opens it.
    std::ofstream(path, std::ios::binary) << MakeFile();
    u64 keys = 0;
    for (auto _ : state)
    {
        // Each iteration bakes into a new CPlugAnimFile, since the clip count checked below must
        // come from one bake. The skeleton import and the clips' set-up stay outside the timing.
        state.PauseTiming();
        CPlugAnimFile* file = new CPlugAnimFile();
        file->AddRef();
        if (!file->ImportFbxSkel(path.c_str(), Id(TakeName(0)), Id("Skel"), "Joint0", 1, 1.0f, nullptr))
        {
            state.SkipWithError("the skeleton import failed");
            file->Release();
            break;
        }
        file->JointGroups[u32(file->AddJointGroup(Id("All"), 0))]->SetFull();
        for (u32 t = 0; t < Takes; t++)
            file->Clips[u32(file->AddClip(Id(TakeName(t)), -1, -1))]->JointGroupPosition = 0;
        state.ResumeTiming();
        // A bake that succeeds but leaves a number of clips other than Takes also counts as
        // failed.
        if (!file->BakeFbxFile(path.c_str(), file->Skels[0], Id(TakeName(0)), false, 1.0f, nullptr) ||
            file->BakedClips.Count != Takes)
            state.SkipWithError("the bake failed");
        for (u32 b = 0; b < file->BakedClips.Count; b++)
            keys += file->BakedClips[b]->Timing.KeyCount;
        // Releasing the file is not timed; the clock must run again before the loop comes round.
        state.PauseTiming();
        file->Release();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    // keys sums over all iterations, and kIsRate divides it by the benchmark's time.
    state.counters["keys_per_second"] = benchmark::Counter(double(keys), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_FbxFileBake)->Unit(benchmark::kMillisecond);
