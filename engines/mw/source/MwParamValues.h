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
    u32 Set(void* member, CMwParamPath*, const void* value) override
    {
        if (!value)
            return MwParam_BadPath;
        TOps::Set(*static_cast<Item*>(member), *static_cast<const Item*>(value));
        return MwParam_Ok;
    }
    u32 Add(void* member, CMwParamPath*, const void* value) override
    {
        if (!value)
            return MwParam_BadPath;
        TOps::Add(*static_cast<Item*>(member), *static_cast<const Item*>(value));
        return MwParam_Ok;
    }
    u32 Sub(void* member, CMwParamPath*, const void* value) override
    {
        if (!value)
            return MwParam_BadPath;
        TOps::Sub(*static_cast<Item*>(member), *static_cast<const Item*>(value));
        return MwParam_Ok;
    }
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
};

struct SMwParamOpsBool
{
    static constexpr u32 TextType = MwMemberType_Bool;
    using Item = u32;
    static void Set(u32& m, const u32& v) { m = v; }
    static void Add(u32& m, const u32& v) { m |= v; }
    static void Sub(u32& m, const u32& v) { m &= v; }
};
struct SMwParamOpsEnum
{
    static constexpr u32 TextType = MwMemberType_Enum;
    using Item = u32;
    static void Set(u32& m, const u32& v) { m = v; }
    static void Add(u32& m, const u32& v) { m += v; }
    static void Sub(u32& m, const u32& v) { m -= v; }
};
struct SMwParamOpsInteger
{
    static constexpr u32 TextType = MwMemberType_Integer;
    using Item = s32;
    static void Set(s32& m, const s32& v) { m = v; }
    // In 32-bit unsigned arithmetic: the sum wraps, as the engine's integers do.
    static void Add(s32& m, const s32& v) { m = s32(u32(m) + u32(v)); }
    static void Sub(s32& m, const s32& v) { m = s32(u32(m) - u32(v)); }
};
struct SMwParamOpsNatural
{
    static constexpr u32 TextType = MwMemberType_Natural;
    using Item = u32;
    static void Set(u32& m, const u32& v) { m = v; }
    static void Add(u32& m, const u32& v) { m += v; }
    static void Sub(u32& m, const u32& v) { m -= v; }
};
struct SMwParamOpsReal
{
    static constexpr u32 TextType = MwMemberType_Real;
    using Item = f32;
    static void Set(f32& m, const f32& v) { m = v; }
    static void Add(f32& m, const f32& v) { m += v; }
    static void Sub(f32& m, const f32& v) { m -= v; }
};
struct SMwParamOpsMwId
{
    static constexpr u32 TextType = MwMemberType_MwId;
    using Item = CMwId;
    static void Set(CMwId& m, const CMwId& v) { m = v; }
    static void Add(CMwId&, const CMwId&) {}
    static void Sub(CMwId&, const CMwId&) {}
};
struct SMwParamOpsString
{
    static constexpr u32 TextType = MwMemberType_String;
    using Item = CFastString;
    static void Set(CFastString& m, const CFastString& v) { m.Set(v.GetText(), v.GetLength()); }
    static void Add(CFastString& m, const CFastString& v) { m.Append(v.GetText(), v.GetLength()); }
    static void Sub(CFastString&, const CFastString&) {}
};
struct SMwParamOpsStringInt
{
    static constexpr u32 TextType = MwMemberType_StringInt;
    using Item = CFastStringInt;
    static void Set(CFastStringInt& m, const CFastStringInt& v) { m.Set(v.GetText(), v.GetLength()); }
    static void Add(CFastStringInt& m, const CFastStringInt& v) { m.Append(v.GetText(), v.GetLength()); }
    static void Sub(CFastStringInt&, const CFastStringInt&) {}
};

class CMwParamBool : public TMwParamValue<SMwParamOpsBool>
{
    MW_DECLARE_CLASS(CMwParamBool, TMwParamValue<SMwParamOpsBool>)
public:
    static constexpr u32 TypeCode = MwMemberType_Bool;
};

class CMwParamEnum : public TMwParamValue<SMwParamOpsEnum>
{
    MW_DECLARE_CLASS(CMwParamEnum, TMwParamValue<SMwParamOpsEnum>)
public:
    static constexpr u32 TypeCode = MwMemberType_Enum;
};

class CMwParamInteger : public TMwParamValue<SMwParamOpsInteger>
{
    MW_DECLARE_CLASS(CMwParamInteger, TMwParamValue<SMwParamOpsInteger>)
public:
    static constexpr u32 TypeCode = MwMemberType_Integer;
};

class CMwParamIntegerRange : public CMwParamInteger
{
    MW_DECLARE_CLASS(CMwParamIntegerRange, CMwParamInteger)
public:
    static constexpr u32 TypeCode = MwMemberType_IntegerRange;
};

class CMwParamNatural : public TMwParamValue<SMwParamOpsNatural>
{
    MW_DECLARE_CLASS(CMwParamNatural, TMwParamValue<SMwParamOpsNatural>)
public:
    static constexpr u32 TypeCode = MwMemberType_Natural;
};

class CMwParamNaturalRange : public CMwParamNatural
{
    MW_DECLARE_CLASS(CMwParamNaturalRange, CMwParamNatural)
public:
    static constexpr u32 TypeCode = MwMemberType_NaturalRange;
};

class CMwParamReal : public TMwParamValue<SMwParamOpsReal>
{
    MW_DECLARE_CLASS(CMwParamReal, TMwParamValue<SMwParamOpsReal>)
public:
    static constexpr u32 TypeCode = MwMemberType_Real;
};

class CMwParamRealRange : public CMwParamReal
{
    MW_DECLARE_CLASS(CMwParamRealRange, CMwParamReal)
public:
    static constexpr u32 TypeCode = MwMemberType_RealRange;
};

class CMwParamMwId : public TMwParamValue<SMwParamOpsMwId>
{
    MW_DECLARE_CLASS(CMwParamMwId, TMwParamValue<SMwParamOpsMwId>)
public:
    static constexpr u32 TypeCode = MwMemberType_MwId;
};

class CMwParamString : public TMwParamValue<SMwParamOpsString>
{
    MW_DECLARE_CLASS(CMwParamString, TMwParamValue<SMwParamOpsString>)
public:
    static constexpr u32 TypeCode = MwMemberType_String;
};

class CMwParamStringInt : public TMwParamValue<SMwParamOpsStringInt>
{
    MW_DECLARE_CLASS(CMwParamStringInt, TMwParamValue<SMwParamOpsStringInt>)
public:
    static constexpr u32 TypeCode = MwMemberType_StringInt;
};
