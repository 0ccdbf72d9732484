#pragma once
// The struct value handlers: Color, Vec2, Vec3, Vec4, Int2, Int3, Nat3, Quat,
// Iso3 and Iso4.
//
// Component k of a value is the k-th 32-bit word of its storage. An index entry
// after the member selects a component (consumed); without one, the operation
// applies to the whole value. The index 0xFFFFFFFF on Vec2, Vec3 and Vec4 reads
// the vector's length (into the scratch; it cannot be written). Any other index
// at or beyond the component count is a bad path (2): no path writes outside the
// value.
//
//   whole value   Set        Add                         Sub
//   Color, Vec*   copy       += per component            -= per component
//   Int*, Nat3    copy       += per component, wrapping  -= per component, wrapping
//   Quat          copy       member = value (x) member   member = conj(value) (x) member
//   Iso3, Iso4    copy       member = value o member     member = inverse(value) o member
//
// (Quaternions are stored w, x, y, z; "o" applies the member first.) A
// component of any of them adds and subtracts as a number.
//
// Each handler class lists its components as its own members in the registry
// ("x", "y", "z"; "AxeXx" ... "tz" for the isometries), flags 0xFF, 0x11 for the
// axis components of Iso3 and Iso4.

#include "GmIso3.h"
#include "GmIso4.h"
#include "GmQuat.h"
#include "GmVec.h"
#include "MwParam.h"
#include "MwParamText.h"

#include <cmath>
#include <type_traits>

// A struct value of count words of TWord, combined per component.
template <class TItem, class TWord, u32 TCount, bool TLength>
struct SMwParamStructPerComponent
{
    using Item = TItem;
    using Word = TWord;
    static constexpr u32 Components = TCount;
    static constexpr bool HasLength = TLength;
    static_assert(sizeof(Item) == TCount * 4, "components are the value's 32-bit words");

    static void AddWhole(Item& m, const Item& v)
    {
        Word* words = reinterpret_cast<Word*>(&m);
        const Word* values = reinterpret_cast<const Word*>(&v);
        for (u32 k = 0; k < Components; k++)
            MwParam_AddWord(words[k], values[k]);
    }
    static void SubWhole(Item& m, const Item& v)
    {
        Word* words = reinterpret_cast<Word*>(&m);
        const Word* values = reinterpret_cast<const Word*>(&v);
        for (u32 k = 0; k < Components; k++)
            MwParam_SubWord(words[k], values[k]);
    }
    // sqrt of the sum of the squares, in single precision.
    static f32 Length(const Item& m);
};

template <class TItem, class TWord, u32 TCount, bool TLength>
f32 SMwParamStructPerComponent<TItem, TWord, TCount, TLength>::Length(const TItem& m)
{
    const TWord* words = reinterpret_cast<const TWord*>(&m);
    f32 sum = 0.0f;
    for (u32 k = 0; k < TCount; k++)
        sum += f32(words[k]) * f32(words[k]);
    return std::sqrt(sum);
}

struct SMwInt2
{
    s32 x, y;
};
struct SMwInt3
{
    s32 x, y, z;
};
struct SMwNat3
{
    u32 x, y, z;
};
static_assert(sizeof(SMwInt2) == 8 && sizeof(SMwInt3) == 12 && sizeof(SMwNat3) == 12, "plain words");

using SMwParamShapeColor = SMwParamStructPerComponent<GmVec3, f32, 3, false>;
using SMwParamShapeVec2 = SMwParamStructPerComponent<GmVec2, f32, 2, true>;
using SMwParamShapeVec3 = SMwParamStructPerComponent<GmVec3, f32, 3, true>;
using SMwParamShapeVec4 = SMwParamStructPerComponent<GmVec4, f32, 4, true>;
using SMwParamShapeInt2 = SMwParamStructPerComponent<SMwInt2, s32, 2, false>;
using SMwParamShapeInt3 = SMwParamStructPerComponent<SMwInt3, s32, 3, false>;
using SMwParamShapeNat3 = SMwParamStructPerComponent<SMwNat3, u32, 3, false>;

// A struct value combined as a whole (Quat, Iso3, Iso4): no length; the
// derived shape gives AddWhole and SubWhole.
template <class TItem, u32 TCount>
struct SMwParamStructWhole
{
    using Item = TItem;
    using Word = f32;
    static constexpr u32 Components = TCount;
    static constexpr bool HasLength = false;
    static f32 Length(const TItem&) { return 0.0f; }
};

struct SMwParamShapeQuat : SMwParamStructWhole<GmQuat, 4>
{
    static void AddWhole(GmQuat& m, const GmQuat& v);
    static void SubWhole(GmQuat& m, const GmQuat& v);
};

struct SMwParamShapeIso3 : SMwParamStructWhole<GmIso3, 6>
{
    static void AddWhole(GmIso3& m, const GmIso3& v);
    static void SubWhole(GmIso3& m, const GmIso3& v);
};

struct SMwParamShapeIso4 : SMwParamStructWhole<GmIso4, 12>
{
    static void AddWhole(GmIso4& m, const GmIso4& v) { m.PreMultiply(v); }
    static void SubWhole(GmIso4& m, const GmIso4& v) { m.PreMultiplyInverse(v); }
};

// q = p (x) q, components w, x, y, z (the Add of a Quat).
void MwParamQuat_PreMultiply(GmQuat& q, const GmQuat& p);
// m = v o m and m = inverse(v) o m for rigid 2-D isometries.
void MwParamIso3_PreMultiply(GmIso3& m, const GmIso3& v);
void MwParamIso3_PreMultiplyInverse(GmIso3& m, const GmIso3& v);

// Get, Set, Add, Sub and ForEachItem of a struct value of shape TShape.
template <class TShape>
class TMwParamStructValue : public CMwParamStruct
{
public:
    using Item = typename TShape::Item;
    using Word = typename TShape::Word;
    static constexpr u32 Components = TShape::Components;

    u32 GetComponentCount(const CMwParamValue*) const override { return Components; }

    u32 Get(void* member, CMwParamPath* path, CMwParamValue* out) override
    {
        u32 index = 0;
        if (!MwParam_TakeIndex(path, &index))
        {
            out->Value = member;
            return MwParam_Ok;
        }
        if constexpr (TShape::HasLength)
        {
            if (index == MwParamPath_LengthIndex)
            {
                out->SetScratch<f32>(TShape::Length(*static_cast<const Item*>(member)));
                return MwParam_Ok;
            }
        }
        if (index >= Components)
            return MwParam_BadPath;
        out->Value = static_cast<Word*>(member) + index;
        return MwParam_Ok;
    }
    u32 Set(void* member, CMwParamPath* path, const void* value) override
    {
        return Apply(member, path, value, Operation_Set);
    }
    u32 Add(void* member, CMwParamPath* path, const void* value) override
    {
        return Apply(member, path, value, Operation_Add);
    }
    u32 Sub(void* member, CMwParamPath* path, const void* value) override
    {
        return Apply(member, path, value, Operation_Sub);
    }
    bool IsValueType() const override { return true; }
    bool IsValueTypeToo() const override { return true; }
    // The components as numbers (MwParamText.h); Iso4 as four lines.
    bool FromText(CMwParamValue* out, const CFastStringInt* text, const CMwMemberInfo*) override
    {
        if constexpr (std::is_same_v<Item, GmIso4>)
            return MwParamText_Iso4FromText(out, text);
        else
            return MwParamText_WordsFromText(out, text, out->GetScratch<Word>(), Components);
    }
    void ToText(CFastStringInt* out, const void* value, const CMwMemberInfo*) override
    {
        if (!out || !value)
            return;
        if constexpr (std::is_same_v<Item, GmIso4>)
            MwParamText_Iso4ToText(out, value);
        else
            MwParamText_WordsToText(out, static_cast<const Word*>(value), Components);
    }
    void GetValueKind(u32* a, u32* b) const override
    {
        *a = 3;
        *b = 4;
    }
    void ForEachItem(CMwNod*, CMwParamPath* path, CMwParamPath* work, uintptr_t context,
                     MwParamForEachCallback callback, uintptr_t userData, u32 first) override
    {
        MwParam_ForEachPart(path, work, context, callback, userData, first, Components, MwParamPathKind_Index,
                            [](u32 part) { return uintptr_t(part); });
    }

private:
    enum EOperation
    {
        Operation_Set,
        Operation_Add,
        Operation_Sub,
    };

    static u32 Apply(void* member, CMwParamPath* path, const void* value, EOperation operation)
    {
        if (!value)
            return MwParam_BadPath;
        u32 index = 0;
        if (MwParam_TakeIndex(path, &index))
        {
            // One component; the length is read-only and other indexes are
            // outside the value.
            if (index >= Components)
                return MwParam_BadPath;
            Word& word = static_cast<Word*>(member)[index];
            const Word operand = *static_cast<const Word*>(value);
            if (operation == Operation_Set)
                word = operand;
            else if (operation == Operation_Add)
                MwParam_AddWord(word, operand);
            else
                MwParam_SubWord(word, operand);
            return MwParam_Ok;
        }
        Item& item = *static_cast<Item*>(member);
        const Item& operand = *static_cast<const Item*>(value);
        if (operation == Operation_Set)
            item = operand;
        else if (operation == Operation_Add)
            TShape::AddWhole(item, operand);
        else
            TShape::SubWhole(item, operand);
        return MwParam_Ok;
    }
};

MW_DECLARE_PARAM_CLASS(CMwParamColor, TMwParamStructValue<SMwParamShapeColor>, MwMemberType_Color);
MW_DECLARE_PARAM_CLASS(CMwParamVec2, TMwParamStructValue<SMwParamShapeVec2>, MwMemberType_Vec2);
MW_DECLARE_PARAM_CLASS(CMwParamVec3, TMwParamStructValue<SMwParamShapeVec3>, MwMemberType_Vec3);
MW_DECLARE_PARAM_CLASS(CMwParamVec4, TMwParamStructValue<SMwParamShapeVec4>, MwMemberType_Vec4);
MW_DECLARE_PARAM_CLASS(CMwParamInt2, TMwParamStructValue<SMwParamShapeInt2>, MwMemberType_Int2);
MW_DECLARE_PARAM_CLASS(CMwParamInt3, TMwParamStructValue<SMwParamShapeInt3>, MwMemberType_Int3);
MW_DECLARE_PARAM_CLASS(CMwParamNat3, TMwParamStructValue<SMwParamShapeNat3>, MwMemberType_Nat3);
MW_DECLARE_PARAM_CLASS(CMwParamQuat, TMwParamStructValue<SMwParamShapeQuat>, MwMemberType_Quat);
MW_DECLARE_PARAM_CLASS(CMwParamIso3, TMwParamStructValue<SMwParamShapeIso3>, MwMemberType_Iso3);
MW_DECLARE_PARAM_CLASS(CMwParamIso4, TMwParamStructValue<SMwParamShapeIso4>, MwMemberType_Iso4);
