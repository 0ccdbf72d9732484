/*
 * Gives path-based member access a nod whose fields cover many storage types, each reached through
 * a row of the member table at the end. The helper tables come first because the rows refer to
 * them: the enum record serves both a single value and an array, and the argument record describes
 * the proc. Id and ResetCount have no row, so a test reads them from the object itself.
 */
#pragma once
// CTestPathNod: a nod class of the tests' own with one member of each family
// (numbers, an enum, strings, vectors and structs, nod references counted and
// not, arrays of each container kind, a data reference, a pointer, an action
// and a proc). Child and Nods hold counted references.
//
// The header defines the class and its member table: include it in one source
// file of a program, and register &CTestPathNod::ClassInfo with the engine.

#include "FastArray.h"
#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "GmIso4.h"
#include "MwArrayContainer.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"

namespace {

// A label's position is its value: 0 is "Line" and 1 is "BSpline". The count in ModeEnum is
// written by hand, so a new label needs it raised too.
const char* const ModeLabels[] = {"Line", "BSpline"};
constexpr SMwEnumRecord ModeEnum = {"CTestPathNod::EMode::", 2, ModeLabels};

// The types, names and flags of the arguments are parallel arrays: index 0 is the real "Factor",
// index 1 the vector "Offset". All three must keep the length given as 2 in ScaleProcArgs.
const SMwProcArg ScaleArgs[] = {{MwProcArg_Value, MwMemberType_Real}, {MwProcArg_Value, MwMemberType_Vec3}};
const char* const ScaleArgNames[] = {"Factor", "Offset"};
const u8 ScaleArgFlags[] = {1, 1};
constexpr SMwProcArgs ScaleProcArgs = {2, ScaleArgs, ScaleArgNames, ScaleArgFlags};

// Works on its own copy of the row and replaces the flags outright instead of adding to them, so
// the "Reset" row ends with MwMemberFlag_Write alone.
constexpr CMwMemberInfo WithFlags(CMwMemberInfo info, u32 flags)
{
    info.Flags = flags;
    return info;
}

} // namespace

class CTestPathNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestPathNod, CMwNod)
public:
    // Loc and Rot have no initialiser at their declarations, so their starting values are set
    // here.
    CTestPathNod()
    {
        Loc.SetIdentity();
        Rot = {1.0f, 0.0f, 0.0f, 0.0f};
    }
    // Only the counted references are given up. Link holds no count, so releasing it here would
    // drop a reference this nod never took.
    ~CTestPathNod() override
    {
        MwNod_SetRef(Child, nullptr);
        MwNodBuffer_ReleaseAll(Nods);
    }
    CMwId* GetIdPtr() override { return &Id; }
    // The count is the action's only effect, which lets a test tell how many times it ran.
    void Reset() { ResetCount++; }
    // Ignores its path and reports success, so the arguments passed have no influence on the
    // result.
    u32 Scale(CMwParamPath*) { return MwParam_Ok; }

    CMwId Id;
    // A full u32 although its row is of type Bool.
    u32 Flag = 0;
    u32 Mode = 0;
    s32 Count = 0;
    u32 Amount = 0;
    u32 Limited = 0;
    f32 Speed = 0.0f;
    CMwId Tag;
    CFastString Name;
    CFastStringInt Title;
    GmVec3 Pos = {0.0f, 0.0f, 0.0f};
    GmVec3 Fixed = {0.0f, 0.0f, 0.0f};
    SMwInt3 Size = {0, 0, 0};
    GmVec3 Tint = {0.0f, 0.0f, 0.0f};
    GmQuat Rot;
    GmIso4 Loc;
    GmVec4 Plane = {0.0f, 0.0f, 0.0f, 0.0f};
    CMwNod* Link = nullptr;
    CMwNod* Child = nullptr;
    CFastBuffer<CMwNod*> Nods;
    CFastBuffer<f32> Values;
    CFastArray<GmVec3> Points;
    CFastArray<u32> Modes;
    SMwStridedArray Strided;
    SMwParamDataRef Ref;
    void* Ptr = nullptr;
    u32 ResetCount = 0;
};

MW_DEFINE_CLASS(CTestPathNod, 0x2D0B1000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestPathNod);

// Row numbers run from 0 to 26 without gaps.
MW_BEGIN_MEMBERS(CTestPathNod)
    MW_MEMBER(0, Bool, "Flag", Flag, MwMemberFlags_ReadWrite),
    MW_MEMBER_ENUM(1, "Mode", Mode, MwMemberFlags_ReadWrite, ModeEnum),
    MW_MEMBER(2, Integer, "Count", Count, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Natural, "Amount", Amount, MwMemberFlags_ReadWrite),
    MW_MEMBER_NATURAL_RANGE(4, "Limited", Limited, MwMemberFlags_ReadWrite, 0, 5),
    MW_MEMBER(5, Real, "Speed", Speed, MwMemberFlags_ReadWrite),
    MW_MEMBER(6, MwId, "Tag", Tag, MwMemberFlags_ReadWrite),
    MW_MEMBER(7, String, "Name", Name, MwMemberFlags_ReadWrite),
    MW_MEMBER(8, StringInt, "Title", Title, MwMemberFlags_ReadWrite),
    MwMember_Components(MwMemberType_Vec3, 9, MW_FIELD_OFFSET(Pos), "Pos", MwMemberFlags_ReadWrite,
                        {{"PosX", "PosY", "PosZ", nullptr}}),
    MW_MEMBER(10, Vec3, "Fixed", Fixed, MwMemberFlags_ReadOnly),
    MW_MEMBER(11, Int3, "Size", Size, MwMemberFlags_ReadWrite),
    MW_MEMBER(12, Color, "Tint", Tint, MwMemberFlags_ReadWrite),
    MW_MEMBER(13, Quat, "Rot", Rot, MwMemberFlags_ReadWrite),
    MW_MEMBER(14, Iso4, "Loc", Loc, MwMemberFlags_ReadWrite),
    MW_MEMBER(15, Vec4, "Plane", Plane, MwMemberFlags_ReadWrite),
    MW_MEMBER_NOD(16, "Link", Link, MwMemberFlags_ReadWrite, CTestPathNod),
    MW_MEMBER_NODREF(17, "Child", Child, MwMemberFlags_ReadWrite, CTestPathNod),
    MW_MEMBER_NODREF_ARRAY(18, FastBuffer, "Nods", Nods, MwMemberFlags_Array, "Nod", CTestPathNod),
    MW_MEMBER_ARRAY(19, FastBuffer, Real, "Values", Values, MwMemberFlags_Array, "X"),
    MW_MEMBER_ARRAY(20, FastArray, Vec3, "Points", Points, MwMemberFlags_Array, "Point"),
    MW_MEMBER_ENUM_ARRAY(21, FastArray, "Modes", Modes, MwMemberFlags_Array, "Mode", ModeEnum, 0x04),
    MW_MEMBER_ARRAY(22, StridedArray, Real, "Strided", Strided, MwMemberFlags_ReadWrite, "X"),
    MW_MEMBER(23, DataRef, "Ref", Ref, MwMemberFlags_ReadWrite),
    MW_MEMBER(24, Ptr, "Ptr", Ptr, MwMemberFlags_ReadWrite),
    WithFlags(MW_MEMBER_ACTION(25, "Reset", Reset), MwMemberFlag_Write),
    MW_MEMBER_PROC(26, "Scale", MwMemberFlag_Write, Scale, ScaleProcArgs),
MW_END_MEMBERS(CTestPathNod);
