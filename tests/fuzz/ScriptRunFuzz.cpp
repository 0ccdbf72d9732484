// Fuzz target of running scripts against an engine object: any text that
// compiles with the object's class as its context is run a few times, within a
// small budget and nesting, on a live object with members of every kind an
// object offers. Nothing may crash, hang or touch memory it does not own; a
// run ends Running, Suspended or Stopped with an error text, and leaves no
// nesting behind.
#include "FuzzSupport.h"
#include "ClassicMainThread.h"
#include "MwClassInfo.h"
#include "MwId.h"
#include "MwNod.h"
#include "ScriptBlock.h"
#include "ScriptEngine.h"
#include "ScriptExecContext.h"
#include "ScriptFunction.h"
#include "ScriptProgram.h"
#include "ScriptTestObjects.h"

#include <cstddef>
#include <cstdint>

namespace {

void RunOnObject(CScriptEngine* engine, CScriptProgram* program, CScriptTestObject* object)
{
    CScriptExecContext* context = new CScriptExecContext();
    engine->Contexts.Add(context);
    context->BindProgram(program);
    context->SetLimits(20000, 200);
    context->ContextObject = object;
    for (u32 run = 0; run < 4 && program->Main; run++)
    {
        context->CurrentTime = run * 1000u;
        context->RewindPositions();
        context->RunBlock(program->Main->Body, nullptr, 0);
        FuzzCheck(context->NestingDepth == 0);
        FuzzCheck(context->State == ScriptRun_Running || context->State == ScriptRun_Suspended ||
                  context->State == ScriptRun_Stopped);
        FuzzCheck((context->State == ScriptRun_Stopped) == !context->ErrorText.IsEmpty());
        if (context->State != ScriptRun_Suspended)
            break;
    }
    context->Reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        ScriptEngine_RegisterClasses();
        const std::vector<CMwClassInfo*> classes = ScriptTestObjects_ClassInfos();
        CMwClassInfo_RegisterList(classes.data(), u32(classes.size()));
        return CMwNod::MwNod_StaticInit();
    }();
    FuzzCheck(started);
    if (size > 0x4000)
        return 0;

    CScriptEngine engine;
    engine.FailureMask = 0xFFFFFFFFu;
    SScriptCompileParams params;
    params.AllowSuspend = 1;
    params.ContextClassId = ScriptTestObjects::ObjectClassId;
    ScriptCompilerMessages messages;
    CScriptProgram* program = engine.CompileScript(reinterpret_cast<const char*>(data), u32(size), &params,
                                                   CFastStringIntView(), &messages);
    if (!program)
        return 0;
    CScriptTestObject object;
    object.Values.Add(1);
    object.Values.Add(2);
    RunOnObject(&engine, program, &object);
    engine.ReleaseProgram(program);
    // The ranged members never take a value outside their range.
    FuzzCheck(object.IntensMin >= 0.0f && object.IntensMin <= 1.0f);
    FuzzCheck(object.ScreenSizeYMax >= 0.0f && object.ScreenSizeYMax <= 1.0f);
    return 0;
}
