// Fuzz target of the Function classes' chunk payloads: a key function, a real
// curve, a curve family, an envelope, a gradient or a noise reads its chunk
// stream from the input. Reads fail the way an object-file load does: the
// read-failure hook throws. Nothing may crash or read outside the input; what
// was read must evaluate without reading outside its keys (every value array
// matches the times; every family curve is of its class); and it must write,
// read back without a failure, and write again to the same bytes. The nods
// the stream references stay counted exactly once by the target at the end.
//
// Input: byte 0 = bits 0-3 the class (modulo the list below), bit 4 the text
// form; the rest = the stream.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "FuncColorGradient.h"
#include "FuncCurves2Real.h"
#include "FuncCurvesReal.h"
#include "FuncEnvelope.h"
#include "FuncKeysPath.h"
#include "FuncKeysReal.h"
#include "FuncKeysTrans.h"
#include "FuncKeysVisual.h"
#include "FunctionEngine.h"
#include "MwId.h"
#include "MwNod.h"
#include "MwNodRef.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr u32 ClassIds[] = {0x05003000, 0x05004000, 0x0500A000, 0x05012000, 0x0501A000, 0x05036000,
                            0x05038000, 0x05039000, 0x05044000, 0x05042000, 0x05043000};
constexpr u32 ClassCount = u32(sizeof(ClassIds) / sizeof(ClassIds[0]));

bool ReadInto(CMwNod* nod, std::vector<u8>& bytes, bool text, CMwNod* const known[2])
{
    CClassicBufferMemory memory;
    memory.AttachData(bytes.empty() ? nullptr : bytes.data(), u32(bytes.size()));
    CFuzzRefArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsText = text;
    archive.Nods[0] = known[0];
    archive.Nods[1] = known[1];
    bool complete = false;
    try
    {
        complete = nod->Archive(&archive) == 0;
    }
    catch (const SFuzzReadFailed&)
    {
        complete = false;
    }
    FuzzCheck(archive.Buffer == &memory);
    FuzzCheck(memory.Position <= memory.Size);
    return complete;
}

std::vector<u8> WriteOut(CMwNod* nod, bool text, CMwNod* const known[2])
{
    CClassicBufferMemory memory;
    CFuzzRefArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    archive.IsText = text;
    archive.Nods[0] = known[0];
    archive.Nods[1] = known[1];
    FuzzCheck(nod->Archive(&archive) == 0);
    return std::vector<u8>(memory.Data, memory.Data + memory.Size);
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
    // A fresh name table (and registry start-up) for each input, so that a long
    // run never fills the table.
    CMwNod_StaticShutdown();
    CMwId::StaticShutdown();
    CMwId::StaticInit();
    FuzzCheck(CMwNod::MwNod_StaticInit());

    const u32 classId = ClassIds[(data[0] & 0x0F) % ClassCount];
    const bool text = data[0] & 0x10;
    std::vector<u8> stream(data + 1, data + size);

    CMwNod* knownCurve = CMwNod_CreateByClassId(0x0501A000);
    CMwNod* knownFamily = CMwNod_CreateByClassId(0x05042000);
    FuzzCheck(knownCurve && knownFamily);
    knownCurve->AddRef(); // held by the target, so that no read frees them
    knownFamily->AddRef();
    CMwNod* const known[2] = {knownCurve, knownFamily};
    {
        const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook(Fuzz_ThrowOnReadFailure);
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
        ClassicArchive_SetReadFailureHook(previous);
    }
    FuzzCheck(knownCurve->RefCount == 1 && knownFamily->RefCount == 1);
    knownCurve->Release();
    knownFamily->Release();
    return 0;
}
