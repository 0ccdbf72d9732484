#pragma once
// What the gameplay classes ask of the script engine about a script's
// "#Setting" declarations. The gameplay area knows no script header: the
// script engine fills this seam when it registers its classes, and without it
// a script's settings stay as they were loaded or set.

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

struct SPlugScriptSettingsSeam
{
    // A new, empty setting nod, not yet referenced (as new makes it).
    CMwNod* (*CreateSetting)();
    // The fields of a setting nod; false for a nod of another class.
    bool (*GetFields)(CMwNod* setting, SPlugScriptSettingFields* out);
    // Compiles text in declarations-only mode and lists its "#Setting"
    // declarations in order. False when no program came out, after writing the
    // compiler's errors to log ("file:line:column: text", "\n" between them).
    bool (*ListDeclarations)(const CFastString& text, const CFastStringIntView& fileName,
                             CFastBuffer<SPlugScriptSettingDecl>* out, IClassicLog* log);
};

// Set once at start-up by the script engine; null until then.
void PlugScriptSettings_SetSeam(const SPlugScriptSettingsSeam* seam);
