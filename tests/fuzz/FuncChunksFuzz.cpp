// Fuzz target of the Function classes' chunk payloads: a key function, a real
// curve, a curve family, an envelope, a gradient, a noise, or one of the
// shader, light, tree, visual, path-mesh, sequence, weather, cloud, day-time,
// enum and puff-lull functions reads its chunk stream from the input. Reads fail the way an object-file load does: the
// read-failure hook throws. Nothing may crash or read outside the input; what
// was read must evaluate without reading outside its keys (every value array
// matches the times; every family curve is of its class); and it must write,
// read back without a failure, and write again to the same bytes. The nods
// the stream references stay counted exactly once by the target at the end.
//
// Input: byte 0 = bits 0-3 and 5-7 the class (bits 5-7 above bits 0-3, modulo
// the list below), bit 4 the text form; the rest = the stream.
#include "FuzzSupport.h"
#include "ClassicMainThread.h"
#include "FuncClouds.h"
#include "FuncCloudsParam.h"
#include "FuncColorGradient.h"
#include "FuncCurves2Real.h"
#include "FuncCurvesReal.h"
#include "FuncDayTime.h"
#include "FuncEnum.h"
#include "FuncEnvelope.h"
#include "FuncKeysNatural.h"
#include "FuncKeysPath.h"
#include "FuncKeysReal.h"
#include "FuncKeysReals.h"
#include "FuncKeysTrans.h"
#include "FuncKeysVisual.h"
#include "FuncShaderLayerUV.h"
#include "FuncShaders.h"
#include "FuncTreeSubVisualSequence.h"
#include "FuncWeather.h"
#include "FunctionEngine.h"
#include "MwNod.h"
#include "MwNodRef.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The class of the input being run, for the report of a failed check.
u32 CurrentClassId = 0;


constexpr u32 ClassIds[] = {
    0x05003000, 0x05004000, 0x0500A000, 0x05012000, 0x0501A000, 0x05036000, 0x05038000, 0x05039000,
    0x05044000, 0x05042000, 0x05043000, 0x05014000, 0x05016000, 0x05033000, 0x05015000, 0x05019000,
    0x0500C000, 0x0501E000, 0x0500D000, 0x0501F000, 0x0501D000, 0x05020000, 0x05021000, 0x0502A000,
    0x05030000, 0x0502B000, 0x05031000, 0x05034000, 0x0503A000, 0x05046000, 0x05047000, 0x05045000,
    0x0500E000, 0x05035000,
};
constexpr u32 ClassCount = u32(sizeof(ClassIds) / sizeof(ClassIds[0]));

// References travel as indexes into a table of known nods (a real curve, a
// curve family, translation keys, natural keys, a shader function, clouds),
// so that a reference may meet the right class or the wrong one.
constexpr u32 KnownIds[] = {0x0501A000, 0x05042000, 0x05003000, 0x05030000, 0x05016000, 0x0503A000};
constexpr u32 KnownCount = u32(sizeof(KnownIds) / sizeof(KnownIds[0]));
static_assert(KnownCount <= CFuzzRefArchive::TableSize, "every known nod has its index");

// An archive in the given form that knows the table's nods.
void SetUp(CFuzzRefArchive& archive, bool text, CMwNod* const* known)
{
    archive.IsText = text;
    for (u32 i = 0; i < KnownCount; i++)
        archive.Nods[i] = known[i];
}

bool ReadInto(CMwNod* nod, const std::vector<u8>& bytes, bool text, CMwNod* const* known)
{
    CFuzzRefArchive archive;
    SetUp(archive, text, known);
    return Fuzz_ReadFrom(*nod, bytes, archive);
}

std::vector<u8> WriteOut(CMwNod* nod, bool text, CMwNod* const* known)
{
    CFuzzRefArchive archive;
    SetUp(archive, text, known);
    return Fuzz_WriteOut(*nod, archive);
}

// Evaluation reads only what the keys hold.
void Evaluate(CMwNod* nod)
{
    const f32 times[] = {-1.0f, 0.0f, 0.5f, 1.0f, 3.0f, 1e30f};
    if (nod->IsA(0x0501A000))
    {
        CFuncKeysReal* curve = static_cast<CFuncKeysReal*>(nod);
        FuzzCheck(curve->Ys.Count == curve->Xs.Count);
        for (u32 kind = 0; kind < 4; kind++)
            for (f32 t : times)
            {
                f32 value = 0;
                u32 i0 = 0, i1 = 0;
                f32 frac = 0;
                curve->Evaluate(t, &value, &i0, &i1, &frac, kind, false);
            }
    }
    if (nod->IsA(0x05003000))
    {
        CFuncKeysTrans* keys = static_cast<CFuncKeysTrans*>(nod);
        FuzzCheck(keys->Trans.Count == keys->Xs.Count);
        for (u32 looping = 0; looping < 2; looping++)
        {
            keys->IsLooping = looping;
            for (f32 t : times)
            {
                GmVec3 out{};
                u32 hint = 0;
                keys->GetValue(t, &out, &hint, FuncKeysTrans_CatmullRom);
            }
        }
    }
    if (nod->IsA(0x0500A000))
        FuzzCheck(static_cast<CFuncKeysPath*>(nod)->KeyVectors.Count == static_cast<CFuncKeysPath*>(nod)->Xs.Count);
    if (nod->IsA(0x05012000))
        FuzzCheck(static_cast<CFuncKeysVisual*>(nod)->Visuals.Count == static_cast<CFuncKeysVisual*>(nod)->Xs.Count);
    if (nod->IsA(0x05036000))
        for (f32 t : times)
            CFuncEnvelope_EvalAt(static_cast<CFuncEnvelope*>(nod), t);
    if (nod->IsA(0x0502A000))
    {
        CFuncKeysReals* keys = static_cast<CFuncKeysReals*>(nod);
        FuzzCheck(u64(keys->Values.Count) == u64(keys->N) * keys->Xs.Count);
        CFastArray<f32> out;
        for (f32 t : times)
            if (keys->N <= 0x10000)
                keys->GetValues(t, &out, 0, false, nullptr);
    }
    if (nod->IsA(0x05030000))
        FuzzCheck(static_cast<CFuncKeysNatural*>(nod)->Naturals.Count == static_cast<CFuncKeysNatural*>(nod)->Xs.Count);
    if (nod->IsA(0x05031000))
        for (f32 t : times)
        {
            u32 word = 0;
            static_cast<CFuncTreeSubVisualSequence*>(nod)->ComputeSelection(t, nullptr, &word);
        }
    if (nod->IsA(0x05015000))
    {
        CFuncShaderLayerUV* layer = static_cast<CFuncShaderLayerUV*>(nod);
        layer->UpdateFrameLayout();
        for (f32 t : times)
            layer->ApplyPhase(t, nod, nullptr);
    }
    if (nod->IsA(0x05014000))
        for (CMwNod* child : static_cast<CFuncShaders*>(nod)->FuncShaders)
            FuzzCheck(!child || (child->IsA(0x05011000) && !static_cast<CFuncShaders*>(nod)->WouldCycle(child)));
    if (nod->IsA(0x05045000))
        FuzzCheck(static_cast<CFuncDayTime*>(nod)->Atmo.FogMatterCount <= SPlugAtmoParams::FogMatterMax);
    if (nod->IsA(0x0500E000))
        FuzzCheck(static_cast<CFuncEnum*>(nod)->Handles.Count == static_cast<CFuncEnum*>(nod)->Entries.Count);
    if (nod->IsA(0x05034000))
    {
        const CMwNod* clouds = static_cast<CFuncWeather*>(nod)->FuncClouds;
        FuzzCheck(!clouds || clouds->IsA(0x0503A000));
    }
    const u32 classId = nod->GetClassId();
    if (classId == 0x05042000 || classId == 0x05043000)
    {
        const CFuncCurveNodKeys& keys = classId == 0x05042000 ? static_cast<CFuncCurvesReal*>(nod)->Keys
                                                              : static_cast<CFuncCurves2Real*>(nod)->Keys;
        const u32 curveClass = classId == 0x05042000 ? 0x0501A000 : 0x05042000;
        for (u32 i = 0; i < keys.GetKeyCount(); i++)
            FuzzCheck(!keys.GetValue(i) || keys.GetValue(i)->IsA(curveClass));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        FunctionEngine_RegisterClasses();
        return true;
    }();
    (void)started;
    if (size == 0 || size > 0x100000)
        return 0;
    Fuzz_ResetNames();

    const u32 classId = ClassIds[((data[0] & 0x0F) | ((data[0] >> 5) << 4)) % ClassCount];
    const bool text = data[0] & 0x10;
    CurrentClassId = classId;
    std::vector<u8> stream(data + 1, data + size);

    CMwNod* known[KnownCount] = {};
    for (u32 i = 0; i < KnownCount; i++)
    {
        known[i] = CMwNod_CreateByClassId(KnownIds[i]);
        FuzzCheck(known[i] != nullptr);
        known[i]->AddRef(); // held by the target, so that no read frees them
    }
    {
        const CFuzzThrowingReads throwingReads;
        CMwNodRef nod(CMwNod_CreateByClassId(classId));
        ReadInto(nod.Get(), stream, text, known);
        Evaluate(nod.Get());

        std::vector<u8> written = WriteOut(nod.Get(), text, known);
        CMwNodRef back(CMwNod_CreateByClassId(classId));
        FuzzCheck(ReadInto(back.Get(), written, text, known));
        Evaluate(back.Get());
        std::vector<u8> again = WriteOut(back.Get(), text, known);
        CMwNodRef backAgain(CMwNod_CreateByClassId(classId));
        FuzzCheck(ReadInto(backAgain.Get(), again, text, known));
        FuzzCheck(WriteOut(backAgain.Get(), text, known) == again);
    }
    for (CMwNod* nod : known)
    {
        FuzzCheck(nod->RefCount == 1);
        nod->Release();
    }
    return 0;
}
