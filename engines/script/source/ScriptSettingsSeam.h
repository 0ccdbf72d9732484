#pragma once
// The script engine's side of the gameplay classes' settings seam: setting
// nods and the "#Setting" declarations of a script compiled for its
// declarations alone, with the game's class catalogue.

// Fills the seam (PlugScriptSettings_SetSeam); called by
// ScriptEngine_RegisterClasses.
void ScriptSettingsSeam_Install();
