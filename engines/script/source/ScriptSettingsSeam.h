#pragma once
// CScriptSettingsSeam: the script engine's side of the gameplay classes'
// settings seam (PlugScriptSettingsSeam.h): setting nods and the "#Setting"
// declarations of a script compiled for its declarations alone, with the
// game's class catalogue.

#include "PlugScriptSettingsSeam.h"

class CScriptSettingsSeam final : public IPlugScriptSettingsSeam
{
public:
    CMwNod* CreateSetting() override;
    bool GetFields(CMwNod* setting, SPlugScriptSettingFields* out) override;
    bool ListDeclarations(const CFastString& text, const CFastStringIntView& fileName,
                          CFastBuffer<SPlugScriptSettingDecl>* out, IClassicLog* log) override;
};

// Installs the script engine's side of the seam; called by
// ScriptEngine_RegisterClasses.
void ScriptSettingsSeam_Install();
