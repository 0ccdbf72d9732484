#pragma once
// The gameplay area's seam: what the gameplay classes ask of the script engine
// about a script's "#Setting" declarations. The gameplay area knows no script
// header: the script engine installs its side when it registers its classes,
// and without it a script's settings stay as they were loaded or set.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"

class CMwNod;
class IClassicLog;

// One declaration: its name, type (0 Bool, 1 Integer, 2 Real, 3 String) and
// the script's default value; only the member of the type is meaningful.
struct SPlugScriptSettingDecl
{
    CFastString Name;
    u32 Type = 0;
    u32 Boolean = 0;
    s32 Integer = 0;
    f32 Real = 0.0f;
    CFastStringInt Text;
};

// The fields of a setting nod, pointing into it.
struct SPlugScriptSettingFields
{
    CFastString* Name = nullptr;
    u32* Type = nullptr;
    u32* Boolean = nullptr;
    s32* Integer = nullptr;
    f32* Real = nullptr;
    CFastStringInt* Text = nullptr;
};

class IPlugScriptSettingsSeam
{
public:
    virtual ~IPlugScriptSettingsSeam() = default;

    // A new, empty setting nod, not yet referenced (as new makes it).
    virtual CMwNod* CreateSetting() { return nullptr; }
    // The fields of a setting nod; false for a nod of another class.
    virtual bool GetFields(CMwNod* setting, SPlugScriptSettingFields* out)
    {
        (void)setting;
        (void)out;
        return false;
    }
    // Compiles text in declarations-only mode and lists its "#Setting"
    // declarations in order. False when no program came out, after writing the
    // compiler's errors to log ("file:line:column: text", "\n" between them).
    virtual bool ListDeclarations(const CFastString& text, const CFastStringIntView& fileName,
                                  CFastBuffer<SPlugScriptSettingDecl>* out, IClassicLog* log)
    {
        (void)text;
        (void)fileName;
        (void)out;
        (void)log;
        return false;
    }
};

// The installed seam (the do-nothing defaults when none is).
IPlugScriptSettingsSeam& PlugScriptSettingsSeam_Get();
// Installs a seam (null: the defaults again); returns the previous one. Done
// once at start-up by the script engine.
IPlugScriptSettingsSeam* PlugScriptSettingsSeam_Install(IPlugScriptSettingsSeam* seam);
// Whether the script engine installed its seam: without it a stored setting
// cannot be read and a script's declarations are not looked at.
bool PlugScriptSettingsSeam_IsInstalled();
