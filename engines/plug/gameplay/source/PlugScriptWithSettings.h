#pragma once
// CPlugScriptWithSettings: a script file with the values of its settings, the
// constants the script declares with "#Setting" that an item maker may change
// without editing the script.
//
// The list follows the script: after every read of the chunk, every set of the
// "Script" member and the action "UpdateSettingsFromScript", the script is
// compiled for its declarations and a fresh list is built from them, keeping
// the value of each old setting whose name and type still match. A script
// that gives no program keeps the list as it is (the compiler's messages are
// logged); without the script engine's seam (PlugScriptSettingsSeam.h) the
// list stays as loaded or set.
//
// Chunk 0x09083000: the script (a reference that must be a
// CPlugFileTextScript), u32 count, u32 0, then per setting its name, its type
// and the value of that type (bool, s32, real, wide string; none for another
// type).

#include "FastBuffer.h"
#include "MwNod.h"

class CPlugFileTextScript;
struct SPlugScriptSettingDecl;

class CPlugScriptWithSettings : public CMwNod
{
    MW_DECLARE_CLASS(CPlugScriptWithSettings, CMwNod)
public:
    CPlugScriptWithSettings();
    ~CPlugScriptWithSettings() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    // A new, empty script file (the settings are kept).
    void SetDefaultContent() override;

    // Rebuilds Settings from the script's declarations.
    void UpdateSettings();
    // The script (counted); the list is not rebuilt.
    void SetScript(CMwNod* script);

    CMwNod* Script = nullptr;         // counted, a CPlugFileTextScript
    CFastBuffer<CMwNod*> Settings;    // counted, CScriptSetting nods

private:
    void ArchiveSettings(CClassicArchive* archive);
    void ApplyDeclarations(const CFastBuffer<SPlugScriptSettingDecl>& declarations);
};
