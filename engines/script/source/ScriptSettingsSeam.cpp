#include "ScriptSettingsSeam.h"

#include "IClassicLog.h"
#include "ScriptClassCatalog.h"
#include "ScriptEngine.h"
#include "ScriptProgram.h"
#include "ScriptSetting.h"

#include <cstdio>

namespace
{

// The game's class catalogue: the names scripts give the game's classes. No
// host gives one to this program, and for settings only the declarations'
// types matter, so it renames nothing; it is still a catalogue of its own so
// that a host's table can take its place without touching the default one.
CScriptClassCatalog* GameClassCatalog()
{
    static CScriptClassCatalog catalog;
    return &catalog;
}

// One text, then written whole: the caller's sink sees the report as one piece.
void WriteErrors(const ScriptCompilerMessages& messages, IClassicLog* log)
{
    if (!log)
        return;
    CFastString report;
    for (const ScriptCompilerMessage& message : messages)
    {
        if (message.Kind != ScriptMessage_Error)
            continue;
        if (report.GetLength())
            report.Append("\n");
        CFastString file;
        message.FileName.GetUtf8(file);
        char position[32];
        std::snprintf(position, sizeof(position), ":%d:%d: ", int(message.Line), int(message.Column));
        report.Append(file);
        report.Append(position);
        report.Append(message.Text);
    }
    log->Write(report.GetText(), report.GetLength());
}

} // namespace

CMwNod* CScriptSettingsSeam::CreateSetting()
{
    return new CScriptSetting();
}

bool CScriptSettingsSeam::GetFields(CMwNod* nod, SPlugScriptSettingFields* out)
{
    CScriptSetting* setting = MwNod_Cast<CScriptSetting>(nod);
    if (!setting)
        return false;
    out->Name = &setting->Name;
    out->Type = &setting->Type;
    out->Boolean = &setting->Value.Boolean;
    out->Integer = &setting->Value.Integer;
    out->Real = &setting->Value.Real;
    out->Text = &setting->Value.Text;
    return true;
}

bool CScriptSettingsSeam::ListDeclarations(const CFastString& text, const CFastStringIntView& fileName,
                                           CFastBuffer<SPlugScriptSettingDecl>* out, IClassicLog* log)
{
    // A compiler of its own: the program keeps no engine, and a declarations
    // pass leaves nothing behind once its program is released.
    CScriptEngine engine;
    SScriptCompileParams params;
    params.SkipProgramChecks = ScriptCompile_DeclarationsOnly;
    params.ClassCatalog = GameClassCatalog();
    ScriptCompilerMessages messages;
    CScriptProgram* program = engine.CompileScript(text.GetText(), text.GetLength(), &params, fileName, &messages);
    if (!program)
    {
        WriteErrors(messages, log);
        return false;
    }
    out->SetCount(0);
    for (u32 i = 0; i < program->Settings.Count; i++)
    {
        const CScriptSetting* setting = program->Settings[i];
        SPlugScriptSettingDecl* declaration = out->AddSlot();
        if (!declaration)
            break;
        declaration->Name.Set(setting->Name);
        declaration->Type = setting->Type;
        declaration->Boolean = setting->Default.Boolean;
        declaration->Integer = setting->Default.Integer;
        declaration->Real = setting->Default.Real;
        declaration->Text.Set(setting->Default.Text);
    }
    engine.ReleaseProgram(program);
    return true;
}

void ScriptSettingsSeam_Install()
{
    static CScriptSettingsSeam Seam;
    PlugScriptSettingsSeam_Install(&Seam);
}
