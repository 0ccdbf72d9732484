#pragma once
// The scalar value handlers: Bool, Enum, Integer, Natural, Real (the three ranges
// are the same handlers with a range in the descriptor, for editors; it is never
// enforced), MwId, String and StringInt.
//
// They read the value as it lies in the nod (Get gives the member's address) and
// never look at entries after the member: a Real followed by an index is read as
// the whole Real. What Set, Add and Sub do to the stored value:
//
//   type              stored      Set            Add               Sub
//   Bool              u32 0/1     copy           OR                AND
//   Enum              u32 index   copy           += (no check)     -= (no check)
//   Integer(Range)    s32         copy           += (wrapping)     -= (wrapping)
//   Natural(Range)    u32         copy           += (wrapping)     -= (wrapping)
//   Real(Range)       f32         copy           +=                -=
//   MwId              CMwId       copy           nothing           nothing
//   String            CFastString Set(text, len) appends the text  nothing
//   StringInt         CFastStringInt  as String
//
// One template serves them all; each type is a small table of three operations
// and the type code of its text form (MwParamText.h).

#include "FastString.h"
#include "FastStringInt.h"
#include "MwId.h"
#include "MwParam.h"
#include "MwParamText.h"

// Get, Set, Add and Sub of a value type whose operations TOps gives.
template <class TOps, class TBase = CMwParam>
class TMwParamValue : public TBase
{
public:
    using Item = typename TOps::Item;

    u32 Get(void* member, CMwParamPath*, CMwParamValue* out) override
    {
        out->Value = member;
        return MwParam_Ok;
    }
    u32 Set(void* member, CMwParamPath*, const void* value) override { return Apply(TOps::Set, member, value); }
    u32 Add(void* member, CMwParamPath*, const void* value) override { return Apply(TOps::Add, member, value); }
    u32 Sub(void* member, CMwParamPath*, const void* value) override { return Apply(TOps::Sub, member, value); }
    bool IsValueType() const override { return true; }
    bool IsValueTypeToo() const override { return true; }
    bool FromText(CMwParamValue* out, const CFastStringInt* text, const CMwMemberInfo* member) override
    {
        return MwParamText_ValueFromText(TOps::TextType, out, text, member);
    }
    void ToText(CFastStringInt* out, const void* value, const CMwMemberInfo* member) override
    {
        MwParamText_ValueToText(TOps::TextType, out, value, member);
    }
    void GetValueKind(u32* a, u32* b) const override
    {
        *a = 3;
        *b = 4;
    }

private:
    static u32 Apply(void (*operation)(Item&, const Item&), void* member, const void* value)
    {
        if (!value)
            return MwParam_BadPath;
        operation(*static_cast<Item*>(member), *static_cast<const Item*>(value));
        return MwParam_Ok;
    }
};

struct SMwParamOpsBool
{
    static constexpr u32 TextType = MwMemberType_Bool;
    using Item = u32;
    static void Set(u32& m, const u32& v) { m = v; }
    static void Add(u32& m, const u32& v) { m |= v; }
    static void Sub(u32& m, const u32& v) { m &= v; }
};
// Enum, Integer, Natural, Real: a number (MwParam_AddWord: integers wrap; an
// enum index is not checked).
template <class TItem, u32 TTextType>
struct SMwParamOpsNumber
{
    static constexpr u32 TextType = TTextType;
    using Item = TItem;
    static void Set(TItem& m, const TItem& v) { m = v; }
    static void Add(TItem& m, const TItem& v) { MwParam_AddWord(m, v); }
    static void Sub(TItem& m, const TItem& v) { MwParam_SubWord(m, v); }
};
using SMwParamOpsEnum = SMwParamOpsNumber<u32, MwMemberType_Enum>;
using SMwParamOpsInteger = SMwParamOpsNumber<s32, MwMemberType_Integer>;
using SMwParamOpsNatural = SMwParamOpsNumber<u32, MwMemberType_Natural>;
using SMwParamOpsReal = SMwParamOpsNumber<f32, MwMemberType_Real>;
struct SMwParamOpsMwId
{
    static constexpr u32 TextType = MwMemberType_MwId;
    using Item = CMwId;
    static void Set(CMwId& m, const CMwId& v) { m = v; }
    static void Add(CMwId&, const CMwId&) {}
    static void Sub(CMwId&, const CMwId&) {}
};
// String and StringInt: Add appends, Sub does nothing.
template <class TItem, u32 TTextType>
struct SMwParamOpsText
{
    static constexpr u32 TextType = TTextType;
    using Item = TItem;
    static void Set(TItem& m, const TItem& v) { m.Set(v.GetText(), v.GetLength()); }
    static void Add(TItem& m, const TItem& v) { m.Append(v.GetText(), v.GetLength()); }
    static void Sub(TItem&, const TItem&) {}
};
using SMwParamOpsString = SMwParamOpsText<CFastString, MwMemberType_String>;
using SMwParamOpsStringInt = SMwParamOpsText<CFastStringInt, MwMemberType_StringInt>;

MW_DECLARE_PARAM_CLASS(CMwParamBool, TMwParamValue<SMwParamOpsBool>, MwMemberType_Bool);
MW_DECLARE_PARAM_CLASS(CMwParamEnum, TMwParamValue<SMwParamOpsEnum>, MwMemberType_Enum);
MW_DECLARE_PARAM_CLASS(CMwParamInteger, TMwParamValue<SMwParamOpsInteger>, MwMemberType_Integer);
MW_DECLARE_PARAM_CLASS(CMwParamIntegerRange, CMwParamInteger, MwMemberType_IntegerRange);
MW_DECLARE_PARAM_CLASS(CMwParamNatural, TMwParamValue<SMwParamOpsNatural>, MwMemberType_Natural);
MW_DECLARE_PARAM_CLASS(CMwParamNaturalRange, CMwParamNatural, MwMemberType_NaturalRange);
MW_DECLARE_PARAM_CLASS(CMwParamReal, TMwParamValue<SMwParamOpsReal>, MwMemberType_Real);
MW_DECLARE_PARAM_CLASS(CMwParamRealRange, CMwParamReal, MwMemberType_RealRange);
MW_DECLARE_PARAM_CLASS(CMwParamMwId, TMwParamValue<SMwParamOpsMwId>, MwMemberType_MwId);
MW_DECLARE_PARAM_CLASS(CMwParamString, TMwParamValue<SMwParamOpsString>, MwMemberType_String);
MW_DECLARE_PARAM_CLASS(CMwParamStringInt, TMwParamValue<SMwParamOpsStringInt>, MwMemberType_StringInt);
