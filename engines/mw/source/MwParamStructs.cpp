/*
 * Gives the quaternion and 2-D isometry handlers their whole-value Add and Sub, and lists the
 * components of the struct handlers as registry members. When a path selects no component, the
 * handler template calls AddWhole or SubWhole, which compose the operand on the left of the stored
 * value. Member indexes in the tables are the word numbers a path index selects, so their order
 * must follow the storage.
 */
#include "MwParamStructs.h"

#include "MwMemberTable.h"

MW_DEFINE_PARAM_STRUCT_CLASS(CMwParamVec3, 0x01016000);
MW_DEFINE_PARAM_STRUCT_CLASS(CMwParamIso3, 0x01017000);
MW_DEFINE_PARAM_STRUCT_CLASS(CMwParamColor, 0x01018000);
MW_DEFINE_PARAM_STRUCT_CLASS(CMwParamVec2, 0x01019000);
MW_DEFINE_PARAM_STRUCT_CLASS(CMwParamIso4, 0x0101A000);
MW_DEFINE_PARAM_STRUCT_CLASS(CMwParamVec4, 0x0101F000);
MW_DEFINE_PARAM_STRUCT_CLASS(CMwParamQuat, 0x010B0000);
MW_DEFINE_PARAM_STRUCT_CLASS(CMwParamInt3, 0x010C2000);
MW_DEFINE_PARAM_STRUCT_CLASS(CMwParamNat3, 0x010C3000);
MW_DEFINE_PARAM_STRUCT_CLASS(CMwParamInt2, 0x010D1000);

// Combining whole values

void MwParamQuat_PreMultiply(GmQuat& q, const GmQuat& p)
{
    // Each result component reads all four old ones, so the old value is kept while q is
    // overwritten.
    const GmQuat m = q;
    // The product does not commute, so the operand order matters. With p = (0, 1, 0, 0) and m =
    // (0, 0, 1, 0) the z line gives 1 * 1 and the rest 0: (0, 0, 0, 1). Swapped, z would be -1.
    q.w = p.w * m.w - (p.x * m.x + p.y * m.y + p.z * m.z);
    q.x = p.w * m.x + p.x * m.w + p.y * m.z - p.z * m.y;
    q.y = p.w * m.y + p.y * m.w + p.z * m.x - p.x * m.z;
    q.z = p.w * m.z + p.z * m.w + p.x * m.y - p.y * m.x;
}

void SMwParamShapeQuat::AddWhole(GmQuat& m, const GmQuat& v)
{
    MwParamQuat_PreMultiply(m, v);
}

void SMwParamShapeQuat::SubWhole(GmQuat& m, const GmQuat& v)
{
    // The conjugate is the inverse only for a unit quaternion, so Sub undoes Add only then. With v
    // = (2, 0, 0, 0), an Add and a Sub leave the member multiplied by 4.
    const GmQuat conjugate = {v.w, -v.x, -v.y, -v.z};
    MwParamQuat_PreMultiply(m, conjugate);
}

void MwParamIso3_PreMultiply(GmIso3& m, const GmIso3& v)
{
    // v o m: the rotation v.rot x m.rot, the translation v.rot m.trans + v.trans.
    const GmIso3 a = v;
    // Both operands are copied before the first write, so v may be the same object as m.
    const GmIso3 b = m;
    m.rot.m00 = a.rot.m00 * b.rot.m00 + a.rot.m01 * b.rot.m10;
    m.rot.m01 = a.rot.m00 * b.rot.m01 + a.rot.m01 * b.rot.m11;
    m.rot.m10 = a.rot.m10 * b.rot.m00 + a.rot.m11 * b.rot.m10;
    m.rot.m11 = a.rot.m10 * b.rot.m01 + a.rot.m11 * b.rot.m11;
    // Example: v turns by 90 degrees (rows 0 -1 and 1 0) and moves by (5, 0). A member translation
    // of (1, 0) is turned to (0, 1), then moved to (5, 1).
    m.trans.x = a.rot.m00 * b.trans.x + a.rot.m01 * b.trans.y + a.trans.x;
    m.trans.y = a.rot.m10 * b.trans.x + a.rot.m11 * b.trans.y + a.trans.y;
}

void MwParamIso3_PreMultiplyInverse(GmIso3& m, const GmIso3& v)
{
    // inverse(v) o m for a rigid v: the rotation v.rot^T x m.rot, the
    // translation v.rot^T (m.trans - v.trans).
    const GmIso3 a = v;
    const GmIso3 b = m;
    // The row and column of a are swapped here to use its transpose, which equals the inverse only
    // while the rotation has no scale or shear.
    m.rot.m00 = a.rot.m00 * b.rot.m00 + a.rot.m10 * b.rot.m10;
    m.rot.m01 = a.rot.m00 * b.rot.m01 + a.rot.m10 * b.rot.m11;
    m.rot.m10 = a.rot.m01 * b.rot.m00 + a.rot.m11 * b.rot.m10;
    m.rot.m11 = a.rot.m01 * b.rot.m01 + a.rot.m11 * b.rot.m11;
    // The translation comes off before turning back, the reverse of PreMultiply. Continuing its
    // example, (5, 1) - (5, 0) = (0, 1), which turns back to (1, 0).
    const f32 dx = b.trans.x - a.trans.x;
    const f32 dy = b.trans.y - a.trans.y;
    m.trans.x = a.rot.m00 * dx + a.rot.m10 * dy;
    m.trans.y = a.rot.m01 * dx + a.rot.m11 * dy;
}

void SMwParamShapeIso3::AddWhole(GmIso3& m, const GmIso3& v)
{
    MwParamIso3_PreMultiply(m, v);
}

void SMwParamShapeIso3::SubWhole(GmIso3& m, const GmIso3& v)
{
    MwParamIso3_PreMultiplyInverse(m, v);
}

// The components as members of the handler classes

#define MW_COMPONENT(index, Type, name) MW_MEMBER_VIRTUAL(index, Type, name, MwMemberFlags_Component)
// The flag lives in the member descriptor; the handler's own component write receives no
// descriptor and does not test it.
#define MW_AXIS_COMPONENT(index, name) MW_MEMBER_VIRTUAL(index, Real, name, MwMemberFlags_ClassReadOnly)

// Stored as a GmVec3 like Vec3, but its shape has no length, so the length index is a bad path
// here.
MW_BEGIN_MEMBERS(CMwParamColor)
    MW_COMPONENT(0, Real, "r"),
    MW_COMPONENT(1, Real, "g"),
    MW_COMPONENT(2, Real, "b"),
MW_END_MEMBERS(CMwParamColor);

MW_BEGIN_MEMBERS(CMwParamVec2)
    MW_COMPONENT(0, Real, "x"),
    MW_COMPONENT(1, Real, "y"),
MW_END_MEMBERS(CMwParamVec2);

MW_BEGIN_MEMBERS(CMwParamVec3)
    MW_COMPONENT(0, Real, "x"),
    MW_COMPONENT(1, Real, "y"),
    MW_COMPONENT(2, Real, "z"),
MW_END_MEMBERS(CMwParamVec3);

MW_BEGIN_MEMBERS(CMwParamVec4)
    MW_COMPONENT(0, Real, "x"),
    MW_COMPONENT(1, Real, "y"),
    MW_COMPONENT(2, Real, "z"),
    MW_COMPONENT(3, Real, "w"),
MW_END_MEMBERS(CMwParamVec4);

// Here w is component 0, while in Vec4 it is component 3; an index cannot be carried from one to
// the other.
MW_BEGIN_MEMBERS(CMwParamQuat)
    MW_COMPONENT(0, Real, "w"),
    MW_COMPONENT(1, Real, "x"),
    MW_COMPONENT(2, Real, "y"),
    MW_COMPONENT(3, Real, "z"),
MW_END_MEMBERS(CMwParamQuat);

MW_BEGIN_MEMBERS(CMwParamInt2)
    MW_COMPONENT(0, Integer, "x"),
    MW_COMPONENT(1, Integer, "y"),
MW_END_MEMBERS(CMwParamInt2);

MW_BEGIN_MEMBERS(CMwParamInt3)
    MW_COMPONENT(0, Integer, "x"),
    MW_COMPONENT(1, Integer, "y"),
    MW_COMPONENT(2, Integer, "z"),
MW_END_MEMBERS(CMwParamInt3);

MW_BEGIN_MEMBERS(CMwParamNat3)
    MW_COMPONENT(0, Natural, "x"),
    MW_COMPONENT(1, Natural, "y"),
    MW_COMPONENT(2, Natural, "z"),
MW_END_MEMBERS(CMwParamNat3);

// Four rotation words come first, so the translation starts at word 4, byte 16.
MW_BEGIN_MEMBERS(CMwParamIso3)
    MW_AXIS_COMPONENT(0, "AxeXx"),
    MW_AXIS_COMPONENT(1, "AxeXy"),
    MW_AXIS_COMPONENT(2, "AxeYx"),
    MW_AXIS_COMPONENT(3, "AxeYy"),
    MW_COMPONENT(4, Real, "tx"),
    MW_COMPONENT(5, Real, "ty"),
MW_END_MEMBERS(CMwParamIso3);

// Nine axis words come first, so the translation starts at word 9, byte 36.
MW_BEGIN_MEMBERS(CMwParamIso4)
    MW_AXIS_COMPONENT(0, "AxeXx"),
    MW_AXIS_COMPONENT(1, "AxeXy"),
    MW_AXIS_COMPONENT(2, "AxeXz"),
    MW_AXIS_COMPONENT(3, "AxeYx"),
    MW_AXIS_COMPONENT(4, "AxeYy"),
    MW_AXIS_COMPONENT(5, "AxeYz"),
    MW_AXIS_COMPONENT(6, "AxeZx"),
    MW_AXIS_COMPONENT(7, "AxeZy"),
    MW_AXIS_COMPONENT(8, "AxeZz"),
    MW_COMPONENT(9, Real, "tx"),
    MW_COMPONENT(10, Real, "ty"),
    MW_COMPONENT(11, Real, "tz"),
MW_END_MEMBERS(CMwParamIso4);
