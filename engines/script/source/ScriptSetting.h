#pragma once
// CScriptSetting: one "#Setting" of a compiled script, a named and typed value
// that the script declares with a default and that its host may change. The
// value members ("BooleanVal", "IntegerVal", "RealVal", "TextVal") answer only
// for the setting's own type: outside code cannot change a setting's type
// through them, and the setting keeps one meaningful value.
//
// Created by its owner only (no create function); no chunk of its own: the
// script-with-settings class stores names, types and values in its chunk.

#include "FastString.h"
#include "FastStringInt.h"
#include "MwNod.h"

enum EScriptSettingType : u32
{
    ScriptSetting_Bool = 0,
    ScriptSetting_Integer = 1,
    ScriptSetting_Real = 2,
    ScriptSetting_String = 3,
};

struct SScriptSettingValue
{
    u32 Boolean = 0;
    s32 Integer = 0;
    f32 Real = 0.0f;
    CFastStringInt Text;
};

class CScriptSetting : public CMwNod
{
    MW_DECLARE_CLASS(CScriptSetting, CMwNod)
public:
    CScriptSetting();
    ~CScriptSetting() override;

    // Copies every field of other; nothing when other is this setting.
    void Assign(const CScriptSetting& other);

    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // Fields after those of CMwNod.
    u32 DeclKey = 0; // the declaration's name identifier in its program
    CFastString Name;
    u32 Type = ScriptSetting_Bool; // EScriptSettingType
    SScriptSettingValue Value;     // only the member of Type is meaningful
    SScriptSettingValue Default;
    CFastStringInt Description;
};
