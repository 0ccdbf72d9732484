#pragma once
// A host that runs compiled scripts, as the engine's users do: it compiles a
// text, binds an execution context to the program (the program's limits with
// it), and runs the main code at a given current time, resuming a suspended
// run on the next call. Files that scripts include or extend come from a table
// of the test's own (Files), whose lookups are counted.

#include "FastString.h"
#include "FastStringInt.h"
#include "ScriptBlock.h"
#include "ScriptEngine.h"
#include "ScriptExecContext.h"
#include "ScriptFunction.h"
#include "ScriptProgram.h"

#include <map>
#include <string>

inline std::string ScriptTest_Narrow(const CFastStringIntView& view)
{
    std::string out;
    for (u32 i = 0; i < view.Length; i++)
        out += view.Text[i] < 0x80 ? char(view.Text[i]) : '?';
    return out;
}

class CScriptTestHost
{
public:
    CScriptTestHost()
    {
        Params.AllowSuspend = 1;
        Params.ResolverObject = this;
        Params.ResolverFunction = &Resolve;
    }
    CScriptTestHost(const CScriptTestHost&) = delete;
    CScriptTestHost& operator=(const CScriptTestHost&) = delete;

    // Compiles text with Params; true when a program came out. A previous
    // program and its context go first.
    bool Compile(const std::string& text, const char* fileName = "Test.Script.txt")
    {
        Release();
        CFastStringInt name;
        name.SetUtf8(fileName, u32(std::char_traits<char>::length(fileName)));
        Program = Engine.CompileScript(text.data(), u32(text.size()), &Params, name.GetView(), &Messages);
        if (!Program)
            return false;
        Context = new CScriptExecContext();
        Engine.Contexts.Add(Context);
        Context->BindProgram(Program);
        return true;
    }

    // One run at the current time now: the first runs the global
    // declarations, then the main code; later ones resume. The run's end state.
    u32 Run(u32 now = 0)
    {
        if (!Context)
            return ScriptRun_Stopped;
        Context->CurrentTime = now;
        Context->RewindPositions();
        if (!Started)
        {
            Started = true;
            for (CScriptUnit* unit : Program->Units)
                for (CScriptInstruction* global : unit->GlobalInstructions)
                    Context->RunInstruction(global);
        }
        if (Program->Main)
            Context->RunBlock(Program->Main->Body, nullptr, 0);
        return Context->State;
    }

    // After a finished or stopped run.
    void Reset()
    {
        if (Context)
            Context->Reset();
        Started = false;
    }

    void Release()
    {
        if (Program)
            Engine.ReleaseProgram(Program); // deletes the context too
        Program = nullptr;
        Context = nullptr;
        Started = false;
    }

    std::string Warnings() const { return Context ? ScriptTest_Narrow(Context->WarningText.GetView()) : ""; }
    std::string ErrorText() const { return Context ? ScriptTest_Narrow(Context->ErrorText.GetView()) : ""; }
    // Every message as "file:line:column: text", errors marked "E ", warnings "W ".
    std::string MessageLines() const
    {
        std::string out;
        for (const ScriptCompilerMessage& message : Messages)
        {
            out += message.Kind == ScriptMessage_Error ? "E " : "W ";
            out += ScriptTest_Narrow(message.FileName.GetView()) + ":" + std::to_string(message.Line) + ":" +
                   std::to_string(message.Column) + ": " + message.Text.GetText() + "\n";
        }
        return out;
    }
    // The first message's text, or "".
    std::string FirstMessage() const { return Messages.Count ? Messages[0].Text.GetText() : ""; }

    CScriptEngine Engine;
    SScriptCompileParams Params;
    ScriptCompilerMessages Messages;
    CScriptProgram* Program = nullptr;
    CScriptExecContext* Context = nullptr;
    std::map<std::string, std::string> Files;
    std::map<std::string, u32> Lookups;

private:
    static u32 Resolve(void* object, const u32*, const CFastStringIntView& fileName, CFastString* outText,
                       CSystemFid** outFid)
    {
        CScriptTestHost* host = static_cast<CScriptTestHost*>(object);
        const std::string name = ScriptTest_Narrow(fileName);
        host->Lookups[name]++;
        if (outFid)
            *outFid = nullptr;
        const auto found = host->Files.find(name);
        if (found == host->Files.end())
            return 0;
        outText->Set(found->second.data(), u32(found->second.size()));
        return 1;
    }

    bool Started = false;
};
