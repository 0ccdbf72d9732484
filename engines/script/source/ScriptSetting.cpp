/*
 * Implements a script setting's copy and its access by member path. Reads and writes first map the
 * path's member to a setting type; members that serve no value go on to the base class. For a
 * value member, that type is compared with the setting's own Type, and a mismatch is not an error:
 * a read gives zero or an empty text, a write changes nothing, and both return MwParam_Ok. The
 * member table at the end supplies the indices this mapping relies on.
 */
#include "ScriptSetting.h"

#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

CScriptSetting::CScriptSetting()
{
}

CScriptSetting::~CScriptSetting()
{
}

MW_DEFINE_CLASS(CScriptSetting, 0x11000000, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CScriptSetting);

void CScriptSetting::Assign(const CScriptSetting& other)
{
    if (&other == this)
        return;
    DeclKey = other.DeclKey;
    Name.Set(other.Name);
    Type = other.Type;
    Value.Boolean = other.Value.Boolean;
    Value.Integer = other.Value.Integer;
    Value.Real = other.Value.Real;
    Value.Text.Set(other.Value.Text);
    Default.Boolean = other.Default.Boolean;
    Default.Integer = other.Default.Integer;
    Default.Real = other.Default.Real;
    Default.Text.Set(other.Default.Text);
    Description.Set(other.Description);
}

// Members

namespace
{
// The value members, by index in the member table, with the type each serves.
constexpr u32 MemberBooleanVal = 2;
constexpr u32 MemberTextVal = 5;

// The setting type a value member serves; -1 for the other members.
s32 ScriptSetting_ValueMemberType(const CMwMemberInfo* member)
{
    // Members 2 to 5 stand in the order of EScriptSettingType, so subtracting 2 gives the type:
    // "RealVal", index 4, gives 2, ScriptSetting_Real.
    for (u32 index = MemberBooleanVal; index <= MemberTextVal; index++)
        if (MwMember_Is(member, CScriptSetting::ClassInfo, index))
            return s32(index - MemberBooleanVal);
    return -1;
}

// Has static lifetime because GetParam hands out its address, which must outlast the call.
const CFastStringInt ScriptSetting_EmptyText;
} // namespace

u32 CScriptSetting::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const s32 served = ScriptSetting_ValueMemberType(path->PeekMember());
    if (served < 0)
        return Super::GetParam(path, out);
    // The path moves on only once the member is known to be served here; the base class gets it
    // unmoved.
    path->Position++;
    const bool matches = u32(served) == Type;
    switch (served)
    {
        case ScriptSetting_Bool: out->SetScratch<u32>(matches ? Value.Boolean : 0); break;
        case ScriptSetting_Integer: out->SetScratch<s32>(matches ? Value.Integer : 0); break;
        case ScriptSetting_Real: out->SetScratch<f32>(matches ? Value.Real : 0.0f); break;
        default: out->Value = matches ? &Value.Text : &ScriptSetting_EmptyText; break;
    }
    return MwParam_Ok;
}

u32 CScriptSetting::SetParam(CMwParamPath* path, const void* value)
{
    const s32 served = ScriptSetting_ValueMemberType(path->PeekMember());
    if (served < 0)
        return Super::SetParam(path, value);
    path->Position++;
    // A null value is ignored and still reported as Ok.
    if (u32(served) != Type || !value)
        return MwParam_Ok;
    switch (served)
    {
        // Any nonzero input is stored as 1, so 5 becomes 1.
        case ScriptSetting_Bool: Value.Boolean = *static_cast<const u32*>(value) != 0; break;
        case ScriptSetting_Integer: Value.Integer = *static_cast<const s32*>(value); break;
        case ScriptSetting_Real: Value.Real = *static_cast<const f32*>(value); break;
        default: Value.Text.Set(*static_cast<const CFastStringInt*>(value)); break;
    }
    return MwParam_Ok;
}

namespace
{
// Indexed by EScriptSettingType: a new type needs its label at the same position and a higher
// count in the record below.
constexpr const char* ScriptSetting_TypeLabels[] = {"Bool", "Integer", "Real", "String"};
constexpr SMwEnumRecord ScriptSetting_TypeEnum = {"CScriptSetting::EType::", 4, ScriptSetting_TypeLabels};
} // namespace

MW_BEGIN_MEMBERS(CScriptSetting)
    MW_MEMBER_ENUM(0, "Type", Type, MwMemberFlags_ReadOnly, ScriptSetting_TypeEnum),
    MW_MEMBER(1, String, "Name", Name, MwMemberFlags_ReadOnly),
    MW_MEMBER_VIRTUAL(2, Bool, "BooleanVal", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(3, Integer, "IntegerVal", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(4, Real, "RealVal", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(5, StringInt, "TextVal", MwMemberFlags_ClassReadWrite),
MW_END_MEMBERS(CScriptSetting);
