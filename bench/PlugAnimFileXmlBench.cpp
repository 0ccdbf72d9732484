// The animation description read from memory: n variant groups of one clip
// name each (about 62 bytes a group), and n clips over one joint group. Every name is checked against those read
// before it, so the load grows with n only as fast as the lookup by name
// allows. Reports groups or clips per second.

#include "ClassicBufferMemory.h"
#include "EngineStartSupport.h"
#include "MwId.h"
#include "PlugAnimFile.h"
#include "PlugEngine.h"
#include "PlugSkel.h"
#include "SystemEngineClasses.h"
#include "SystemFidMemory.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace
{

// A skeleton of one joint for "UseGivenSource".
CPlugSkel* GivenSkel()
{
    static CPlugSkel* const skel = [] {
        CPlugSkel* made = new CPlugSkel();
        made->AddRef();
        CMwId name;
        name.SetFromName("Root");
        GmIso4 bind;
        bind.SetIdentity();
        made->AddJoint(name, bind, PlugSkel_NoJoint);
        made->ComputeJointCaches();
        return made;
    }();
    return skel;
}

// The clips the variant groups name. Every benchmark uses the names N0, N1...
// (groups and clips are lists of their own), so that the largest description
// stays within the name table's room.
constexpr u32 Clips = 100;

std::string VariantGroups(u32 count)
{
    std::string text = "<Anim><VariantGroups>";
    for (u32 i = 0; i < count; i++)
    {
        text += "<VariantGroup Name=\"N" + std::to_string(i) + "\"><Clip Name=\"N" + std::to_string(i % Clips) +
                "\"/></VariantGroup>";
    }
    return text + "</VariantGroups></Anim>";
}

std::string ClipList(u32 count)
{
    std::string text = "<Anim><Skels><Skel Name=\"S\" UseGivenSource=\"1\"/></Skels>"
                       "<JointGroups><JointGroup Name=\"All\" Skel=\"S\"/></JointGroups>"
                       "<Clips DefaultJointGroup=\"All\">";
    for (u32 i = 0; i < count; i++)
        text += "<Clip Name=\"N" + std::to_string(i) + "\" Looping=\"1\"/>";
    return text + "</Clips></Anim>";
}

void Load(benchmark::State& state, const std::string& text, u32 expected, bool clips)
{
    EngineStart_SystemAndPlugOnce();
    std::string copy = text;
    for (auto _ : state)
    {
        CClassicBufferMemory buffer;
        buffer.AttachData(copy.data(), u32(copy.size()));
        CSystemFidMemory fid;
        fid.AttachBuffer(&buffer);
        CPlugAnimFile* file = new CPlugAnimFile();
        file->AddRef();
        const bool loaded = file->LoadFromXml(&fid, GivenSkel(), nullptr);
        if (!loaded || (clips ? file->Clips.Count : file->VariantGroups.Count) != expected)
            state.SkipWithError("the description did not load");
        file->Release();
        fid.AttachBuffer(nullptr);
        buffer.AttachData(nullptr, 0);
    }
    state.counters["bytes"] = double(text.size());
    state.counters["items_per_second"] =
        benchmark::Counter(double(expected) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_VariantGroups(benchmark::State& state)
{
    const u32 count = u32(state.range(0));
    Load(state, VariantGroups(count), count, false);
}

void BM_Clips(benchmark::State& state)
{
    const u32 count = u32(state.range(0));
    Load(state, ClipList(count), count, true);
}

} // namespace

BENCHMARK(BM_VariantGroups)->Arg(8000)->Arg(32000)->Arg(258000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Clips)->Arg(8000)->Arg(32000)->Arg(258000)->Unit(benchmark::kMillisecond)->Iterations(1);
