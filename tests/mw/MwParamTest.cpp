// Member descriptors and typed handlers: a nod class of the tests' own with one
// member of each family, read, written, added to and removed from through the
// by-path operations and the handlers.

#include "FastArray.h"
#include "FastBuffer.h"
#include "GmIso4.h"
#include "MwArrayContainer.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamInfo.h"
#include "MwParamPrototypeSet.h"
#include "MwTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace {

// A label's position is its enum value: 0 is "Line", 2 is "Hermite". The count in ModeEnum is
// written by hand, so a label added here needs that 3 raised as well.
const char* const ModeLabels[] = {"Line", "BSpline", "Hermite"};
constexpr SMwEnumRecord ModeEnum = {"CTestMemberNod::EMode::", 3, ModeLabels};

// Types, names and flags are parallel arrays: index 0 is the Real "Factor", index 1 the Vec3
// "Offset". Scale() casts the path's entries to these types, so the order here and the casts there
// must change together.
const SMwProcArg ScaleArgs[] = {{MwProcArg_Value, MwMemberType_Real}, {MwProcArg_Value, MwMemberType_Vec3}};
const char* const ScaleArgNames[] = {"Factor", "Offset"};
const u8 ScaleArgFlags[] = {1, 1};
// The count 2 bounds the argument indexes that can be read: the proc test gets a default for 0 and
// 1, and the answer 2 for index 2.
constexpr SMwProcArgs ScaleProcArgs = {2, ScaleArgs, ScaleArgNames, ScaleArgFlags};

} // namespace

// One member of each family. Child and Children hold counted references, Link
// and Links plain pointers.
class CTestMemberNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestMemberNod, CMwNod)
public:
    // Loc, Place and Rot have no initializer at their declarations, so they become identities
    // here. The quaternion is written w first.
    CTestMemberNod()
    {
        Loc.SetIdentity();
        Place.rot.SetIdentity();
        Place.trans = {0.0f, 0.0f};
        Rot = {1.0f, 0.0f, 0.0f, 0.0f};
    }
    // Gives back the references that Child and the items of Children hold. Link is left alone
    // because it holds none. The loop takes each slot by reference, so the slot itself is set to
    // null and not a copy of it.
    ~CTestMemberNod() override
    {
        MwNod_SetRef(Child, nullptr);
        for (CMwNod*& nod : Children)
            MwNod_SetRef(nod, nullptr);
    }

    // Gives the nod an identifier of its own. The root members' test expects "Id" to answer with
    // the address of this field, where a plain CMwNod answers with the shared unassigned
    // identifier.
    CMwId* GetIdPtr() override { return &Id; }
    void Reset() { ResetCount++; }
    // Speed = Speed x Factor; Pos += Offset. The arguments stand from the last
    // argument entry backwards: argument 0 is that entry.
    u32 Scale(CMwParamPath* path)
    {
        // Offset is read from entry last - 1, so last must be at least 1 or the subtraction would
        // wrap. 0xFFFFFFFF is the answer when the path has no argument entry.
        const u32 last = path->FindLastArgumentEntry();
        if (last == 0xFFFFFFFFu || last < 1)
            return MwParam_BadPath;
        // An argument entry holds the address of the caller's value as an integer, so that value
        // must outlive the call. With the member at entry 0, offset at 1 and factor at 2, last is
        // 2: the factor comes from entry 2 and the offset from entry 1.
        const f32* factor = reinterpret_cast<const f32*>(path->GetEntry(last)->Value);
        const GmVec3* offset = reinterpret_cast<const GmVec3*>(path->GetEntry(last - 1)->Value);
        Speed *= *factor;
        Pos = Pos + *offset;
        return MwParam_Ok;
    }
    // Serves "Label" itself; "Unserved" is routed here too but not served.
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    CMwId Id;
    u32 Flag = 0;
    u32 Mode = 0;
    s32 Count = 0;
    // Backs two members: "Amount" directly, and "Guarded" through SetParam, which stores an
    // accepted value here.
    u32 Amount = 0;
    // A switch for one test: while set, GetParam throws when it is asked for "Guarded".
    bool ThrowsOnGet = false;
    // The range 0 to 5 stands in the descriptor; writes by path do not enforce it.
    u32 Limited = 0;
    f32 Speed = 0.0f;
    CMwId Tag;
    CFastString Name;
    CFastStringInt Title;
    GmVec3 Pos = {0.0f, 0.0f, 0.0f};
    GmVec3 Fixed = {0.0f, 0.0f, 0.0f};
    GmVec4 Plane = {0.0f, 0.0f, 0.0f, 0.0f};
    SMwInt3 Size = {0, 0, 0};
    GmQuat Rot;
    GmIso3 Place;
    GmIso4 Loc;
    // Backs both "Link" and "ReadOnlyLink". No reference is held, so whoever sets it must keep the
    // nod alive and clear the field before letting that nod go.
    CMwNod* Link = nullptr;
    // Holds one reference. Change it through MwNod_SetRef or the counting handler; a plain
    // assignment would leave the counts wrong.
    CMwNod* Child = nullptr;
    CFastArray<f32> Values;
    // Each non-null item holds one reference, which the destructor gives back.
    CFastBuffer<CMwNod*> Children;
    SMwParamDataRef Ref;
    void* Ptr = nullptr;
    // The table names no field for "Label", so by-path access gets here through GetParam and
    // SetParam.
    CFastString Label;
    // Has no table entry; tests read it directly to see how often the action ran.
    u32 ResetCount = 0;
};

// Member ids are this id plus the member's index, so the class occupies the ids from 0x2D0A1000
// upwards: "Pos", index 9, is 0x2D0A1009.
MW_DEFINE_CLASS(CTestMemberNod, 0x2D0A1000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestMemberNod);

// The leading numbers must match the positions, counted from 0, or the table is refused when it is
// bound. GetParam and SetParam pick out members 24 and 27 by number, and the tests expect 28
// entries, so a new entry belongs at the end, with those counts raised.
MW_BEGIN_MEMBERS(CTestMemberNod)
    MW_MEMBER(0, Bool, "Flag", Flag, MwMemberFlags_ReadWrite),
    MW_MEMBER_ENUM(1, "Mode", Mode, MwMemberFlags_ReadWrite, ModeEnum),
    MW_MEMBER(2, Integer, "Count", Count, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Natural, "Amount", Amount, MwMemberFlags_ReadWrite),
    MW_MEMBER_NATURAL_RANGE(4, "Limited", Limited, MwMemberFlags_ReadWrite, 0, 5),
    MW_MEMBER(5, Real, "Speed", Speed, MwMemberFlags_ReadWrite, 0x2F80, "Speed in m/s"),
    MW_MEMBER(6, MwId, "Tag", Tag, MwMemberFlags_ReadWrite),
    MW_MEMBER(7, String, "Name", Name, MwMemberFlags_ReadWrite),
    MW_MEMBER(8, StringInt, "Title", Title, MwMemberFlags_ReadWrite),
    MW_MEMBER(9, Vec3, "Pos", Pos, MwMemberFlags_ReadWrite),
    MW_MEMBER(10, Vec3, "Fixed", Fixed, MwMemberFlags_ReadOnly),
    MW_MEMBER(11, Vec4, "Plane", Plane, MwMemberFlags_ReadWrite),
    MW_MEMBER(12, Int3, "Size", Size, MwMemberFlags_ReadWrite),
    MW_MEMBER(13, Quat, "Rot", Rot, MwMemberFlags_ReadWrite),
    MW_MEMBER(14, Iso3, "Place", Place, MwMemberFlags_ReadWrite),
    MW_MEMBER(15, Iso4, "Loc", Loc, MwMemberFlags_ReadWrite),
    MW_MEMBER_NOD(16, "Link", Link, MwMemberFlags_ReadWrite, CTestMemberNod),
    MW_MEMBER_NODREF(17, "Child", Child, MwMemberFlags_ReadWrite, CTestMemberNod),
    MW_MEMBER_ARRAY(18, FastArray, Real, "Values", Values, MwMemberFlags_Array, "X"),
    MW_MEMBER_NODREF_ARRAY(19, FastBuffer, "Children", Children, MwMemberFlags_Array, "Nod", CTestMemberNod),
    MW_MEMBER(20, DataRef, "Ref", Ref, MwMemberFlags_ReadWrite),
    MW_MEMBER(21, Ptr, "Ptr", Ptr, MwMemberFlags_ReadWrite),
    MW_MEMBER_ACTION(22, "Reset", Reset),
    MW_MEMBER_PROC(23, "Scale", 0, Scale, ScaleProcArgs),
    MW_MEMBER_VIRTUAL(24, String, "Label", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(25, String, "Unserved", MwMemberFlags_ClassReadWrite | 0xC0),
    MW_MEMBER_NOD(26, "ReadOnlyLink", Link, MwMemberFlags_ReadOnly, CTestMemberNod),
    MW_MEMBER_VIRTUAL(27, Natural, "Guarded", MwMemberFlags_ClassReadWrite),
MW_END_MEMBERS(CTestMemberNod);

// Recognises a member by comparing descriptor addresses, takes its entry off the path and answers
// with the address of the field. Whatever it does not recognise goes to the base class with the
// path untouched.
u32 CTestMemberNod::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    // PeekMember gives null when the next entry is not a member, for example an index, hence the
    // null test before each comparison. Peeking leaves Position where it is.
    const CMwMemberInfo* member = path->PeekMember();
    // Throws before any entry is popped, so the path still stands at "Guarded" when the exception
    // leaves.
    if (member && member == CTestMemberNod::ClassInfo.Members[27] && ThrowsOnGet)
        throw std::runtime_error("a class handler that throws");
    if (member && member == CTestMemberNod::ClassInfo.Members[24])
    {
        // Serving a member includes consuming its entry. The answer is a pointer to the live
        // field, not a copy, so it is good only as long as the nod.
        path->PopEntry();
        out->Value = &Label;
        return MwParam_Ok;
    }
    // "Unserved" ends up here, and the tests expect the answer 1, not handled. The entry has not
    // been popped, so the base class sees the path as it came in.
    return Super::GetParam(path, out);
}

// Writes "Label" and "Guarded", which have no field in the table, and passes the rest to the base
// class. The value's type follows from the member: a CFastString for "Label", a u32 for "Guarded".
u32 CTestMemberNod::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (member && member == CTestMemberNod::ClassInfo.Members[24])
    {
        path->PopEntry();
        Label.Set(*static_cast<const CFastString*>(value));
        return MwParam_Ok;
    }
    if (member && member == CTestMemberNod::ClassInfo.Members[27])
    {
        // Refuses with a reason the caller sees.
        path->PopEntry();
        // The limit itself is accepted: 10 is stored, 11 is refused and Amount keeps its old
        // value.
        if (*static_cast<const u32*>(value) > 10)
        {
            // The report must come before the return. This function answers MwParam_BadPath, but
            // with a reason reported the caller of the by-path operation receives 8.
            MwParam_ReportAccessError("Guarded is at most 10.");
            return MwParam_BadPath;
        }
        Amount = *static_cast<const u32*>(value);
        return MwParam_Ok;
    }
    return Super::SetParam(path, value);
}

// A class whose table lists its members out of order: refused at start-up.
class CTestBadTableNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestBadTableNod, CMwNod)
public:
    u32 A = 0;
    u32 B = 0;
};

MW_DEFINE_CLASS(CTestBadTableNod, 0x2D0A2000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestBadTableNod);

// Index 1 stands at position 0, which is what makes MwMembers_BindTable answer false for this
// table.
MW_BEGIN_MEMBERS(CTestBadTableNod)
    MW_MEMBER(1, Natural, "B", B, MwMemberFlags_ReadWrite),
    MW_MEMBER(0, Natural, "A", A, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CTestBadTableNod);

namespace {

// The bad table's class stays out of the registry: start-up would refuse it.
::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CMwTestEnvironment({&CTestMemberNod::ClassInfo}));

// Searches the base classes too, so root members can be found by name. A missing name is recorded
// as a failure but does not stop the test, since gtest's ASSERT macros cannot be used in a
// function that returns a value; the caller then gets null.
const CMwMemberInfo* Member(const char* name)
{
    const CMwMemberInfo* member = CMwClassInfo_FindMemberByNameInherited(&CTestMemberNod::ClassInfo, name);
    EXPECT_NE(member, nullptr) << name;
    return member;
}

// A path of one member of the test class, then index entries.
void MakePath(CMwParamPath& path, const char* member, std::initializer_list<u32> indexes = {})
{
    // Tests reuse one path for several members, so entries from the last use must go first.
    path.Clear();
    path.PushMember(Member(member));
    for (u32 index : indexes)
        path.PushIndex(index);
    // Operations read from Position and move it forward; 0 makes the next one start at the member.
    path.Position = 0;
}

// The test nod, counted by the fixture so that the leak check sees every nod go.
class MwParamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A new nod starts without references. The AddRef brings the count to 1, so the Release in
        // TearDown is the one that destroys it and runs its destructor.
        Nod = new CTestMemberNod;
        Nod->AddRef();
    }
    void TearDown() override { Nod->Release(); }

    // Each call builds a new path, so no Position is carried over between calls. The pointer left
    // in out may lead into Nod or into out's own Scratch, and must not be used after either is
    // gone.
    u32 Get(const char* member, std::initializer_list<u32> indexes, CMwParamValue* out)
    {
        CMwParamPath path;
        MakePath(path, member, indexes);
        return CMwNod_GetParamByPath(Nod, &path, out);
    }
    u32 Set(const char* member, std::initializer_list<u32> indexes, const void* value)
    {
        CMwParamPath path;
        MakePath(path, member, indexes);
        return CMwNod_SetParamByPath(Nod, &path, value);
    }
    // What value means depends on the member: an operand for numbers and structs, the new item
    // when the path ends at an array, the nod itself for an array of nods.
    u32 Add(const char* member, std::initializer_list<u32> indexes, const void* value)
    {
        CMwParamPath path;
        MakePath(path, member, indexes);
        return CMwNod_AddParamItemByPath(Nod, &path, value);
    }
    // For a number or struct, value is the operand to take away. When the path ends at an array,
    // it points to the u32 index of the item to remove.
    u32 Sub(const char* member, std::initializer_list<u32> indexes, const void* value)
    {
        CMwParamPath path;
        MakePath(path, member, indexes);
        return CMwNod_RemoveParamItemByPath(Nod, &path, value);
    }

    CTestMemberNod* Nod = nullptr;
};

// Start-up

TEST(MwParamStartUp, MemberIdsAreTheClassIdPlusTheIndex)
{
    const CMwClassInfo& info = CTestMemberNod::ClassInfo;
    // Fatal on purpose: the loop and the checks after it rely on this count.
    ASSERT_EQ(info.MemberCount, 28u);
    for (u32 i = 0; i < info.MemberCount; i++)
    {
        // Checks both directions: the descriptor at index i carries id 0x2D0A1000 + i, and looking
        // up that id leads back to the same descriptor.
        EXPECT_EQ(info.Members[i]->MemberId, 0x2D0A1000u + i);
        EXPECT_EQ(CMwClassInfo_GetMemberById(0x2D0A1000u + i), info.Members[i]);
        // Members without a field, such as the action, the proc and the virtual ones, must have a
        // handler too.
        EXPECT_NE(info.Members[i]->Handler, nullptr) << info.Members[i]->Name;
    }
    // Members of the root class belong to the root's id.
    EXPECT_EQ(CMwClassInfo_FindMemberByNameInherited(&info, "IdName")->MemberId, 0x01001000u);
    EXPECT_EQ(CMwClassInfo_GetMemberById(0x01001001u)->Type, MwMemberType_MwId);
    // The 28 members of the class plus the root's two, "IdName" and "Id".
    EXPECT_EQ(info.GetTotalMemberCount(), 30u);
    // Flat indexes count from the root class down: 0 and 1 are the root's members, so 2 is the
    // first member of the test class.
    EXPECT_EQ(info.GetMemberIdByFlatIndex(0), 0x01001000u);
    EXPECT_EQ(info.GetMemberIdByFlatIndex(2), 0x2D0A1000u);
}

TEST(MwParamStartUp, TableOutOfOrderIsRefused)
{
    // The environment is not given this class, so the table is bound here by hand. A refusal must
    // leave the class with no members at all, not with part of the table.
    EXPECT_FALSE(MwMembers_BindTable(&CTestBadTableNod_MemberTable));
    EXPECT_EQ(CTestBadTableNod::ClassInfo.MemberCount, 0u);
    EXPECT_EQ(CTestBadTableNod::ClassInfo.Members, nullptr);
}

TEST(MwParamStartUp, HandlersComeFromTheTableByTypeCode)
{
    // Compares addresses: handlers are shared objects from the table, not made per member.
    EXPECT_EQ(Member("Speed")->Handler, MwParam_HandlerTable[MwMemberType_Real]);
    EXPECT_EQ(Member("Values")->Handler, MwParam_HandlerTable[49]);
    EXPECT_EQ(Member("Link")->Handler, MwParam_HandlerTable[MwMemberType_Class]);
    // Counted nods get the counting handlers, with the type code of Class.
    EXPECT_EQ(Member("Child")->Type, MwMemberType_Class);
    EXPECT_EQ(Member("Child")->Handler, MwParam_GetCountedNodRefHandler());
    EXPECT_EQ(Member("Children")->Handler, MwParam_GetCountedNodArrayHandler(MwContainer_FastBuffer));
    EXPECT_EQ(Member("Mode")->Tail.Enum.ValueCount, 3u);
    // Vector members get component names without the table entry giving any; index 2 is the third
    // component.
    EXPECT_STREQ(Member("Pos")->Tail.Components.Names[2], "z");
    EXPECT_EQ(Member("Limited")->Tail.NaturalRange.Max, 5u);
    EXPECT_EQ(Member("Speed")->Attributes, 0x2F80u);
    EXPECT_STREQ(Member("Speed")->Comment, "Speed in m/s");
}

TEST(MwParamStartUp, HandlerTableAndClasses)
{
    EXPECT_EQ(MwParam_HandlerTable[0]->GetClassId(), 0x01009000u);   // Action
    EXPECT_EQ(MwParam_HandlerTable[105]->GetClassId(), 0x01025000u); // Ptr
    EXPECT_EQ(MwParam_HandlerTable[26]->GetClassId(), 0x0100F000u);  // IntegerRange
    EXPECT_EQ(MwParam_HandlerTable[47]->GetClassId(), 0x01011000u);  // NaturalRange
    EXPECT_EQ(MwParam_HandlerTable[53]->GetClassId(), 0x01014000u);  // RealRange
    // Containers and the counting handler answer as their base.
    EXPECT_EQ(MwParam_HandlerTable[70]->GetClassId(), 0x01006000u);
    EXPECT_EQ(MwParam_GetCountedNodRefHandler()->GetClassId(), 0x01007000u);

    // The ancestry is checked at several levels: the Vec3 handler is also a 0x01008000, a
    // 0x01006000 and a 0x01001000, while the Real handler is not a 0x01008000.
    CMwParam* vec3 = MwParam_HandlerTable[MwMemberType_Vec3];
    EXPECT_TRUE(vec3->IsA(0x01008000u));
    EXPECT_TRUE(vec3->IsA(0x01006000u));
    EXPECT_TRUE(vec3->IsA(0x01001000u));
    EXPECT_FALSE(MwParam_HandlerTable[MwMemberType_Real]->IsA(0x01008000u));
    EXPECT_TRUE(MwParam_HandlerTable[MwMemberType_IntegerRange]->IsA(0x0100E000u));
    EXPECT_FALSE(MwParam_HandlerTable[MwMemberType_DataRef]->IsA(0x01008000u));

    CMwParamValue value;
    // Nine rotation components and three for the translation. The isometry test relies on the same
    // layout: index 11 is trans.z and 12 is refused.
    EXPECT_EQ(MwParam_HandlerTable[MwMemberType_Iso4]->GetComponentCount(&value), 12u);
    EXPECT_EQ(MwParam_HandlerTable[MwMemberType_Quat]->GetComponentCount(&value), 4u);
    EXPECT_EQ(MwParam_HandlerTable[MwMemberType_Real]->GetComponentCount(&value), 0u);
    EXPECT_EQ(MwParam_HandlerTable[MwMemberType_Vec3]->GetItemCount(&value), 0u);
    EXPECT_TRUE(vec3->HasComponents());
    EXPECT_TRUE(vec3->IsValueType());
    EXPECT_FALSE(MwParam_HandlerTable[MwMemberType_Class]->IsValueType());
    EXPECT_TRUE(MwParam_HandlerTable[52]->IsStridedArray());
    EXPECT_TRUE(MwParam_HandlerTable[52]->IsContainer());
    EXPECT_FALSE(MwParam_HandlerTable[48]->IsContainer());

    // The struct handler classes list their components as their own members.
    const CMwMemberInfo* ty = CMwClassInfo_GetMemberById(0x0101A00Au);
    ASSERT_NE(ty, nullptr);
    EXPECT_STREQ(ty->Name, "ty");
    EXPECT_EQ(ty->Flags, 0xFFu);
    EXPECT_EQ(CMwClassInfo_GetMemberById(0x0101A000u)->Flags, 0x11u);
    EXPECT_EQ(CMwClassInfo_GetMemberById(0x010B0000u)->Name[0], 'w');
}

// Scalars

TEST_F(MwParamTest, ScalarsSetAddSub)
{
    // Operands and results are kept as raw 32-bit words, so one loop serves the Bool, Enum,
    // Natural and Integer members; negative numbers are cast to u32.
    struct SCase
    {
        const char* Member;
        u32 Operand, AfterSet, AfterAdd, AfterSub;
    };
    // Set stores the operand, then Add and Sub apply it to the value after Set.
    const SCase cases[] = {
        {"Flag", 1, 1, 1, 1},                                       // OR, AND
        {"Mode", 1, 1, 2, 1},                                       // no range check
        {"Amount", 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}, // wrapping
        {"Limited", 7, 7, 14, 7},                                   // the range is not enforced
        {"Count", u32(-5), u32(-5), u32(-10), u32(-5)},
    };
    // Traced for "Amount": 0xFFFFFFFF plus itself wraps to 0xFFFFFFFE, and taking it away again
    // gives 0xFFFFFFFF. For "Flag", 1 OR 1 and 1 AND 1 both stay 1.
    for (const SCase& c : cases)
    {
        CMwParamValue value;
        ASSERT_EQ(Set(c.Member, {}, &c.Operand), 0u) << c.Member;
        // Fatal, because the next line reads through the pointer that this call fills in.
        ASSERT_EQ(Get(c.Member, {}, &value), 0u);
        EXPECT_EQ(*value.As<u32>(), c.AfterSet) << c.Member;
        EXPECT_EQ(Add(c.Member, {}, &c.Operand), 0u);
        ASSERT_EQ(Get(c.Member, {}, &value), 0u);
        EXPECT_EQ(*value.As<u32>(), c.AfterAdd) << c.Member;
        EXPECT_EQ(Sub(c.Member, {}, &c.Operand), 0u);
        ASSERT_EQ(Get(c.Member, {}, &value), 0u);
        EXPECT_EQ(*value.As<u32>(), c.AfterSub) << c.Member;
    }

    // Integers wrap instead of overflowing.
    const s32 big = 0x7FFFFFFF;
    EXPECT_EQ(Set("Count", {}, &big), 0u);
    const s32 one = 1;
    // 0x7FFFFFFF + 1 must come out as 0x80000000, the lowest s32.
    EXPECT_EQ(Add("Count", {}, &one), 0u);
    EXPECT_EQ(Nod->Count, s32(0x80000000u));

    // Bool AND clears.
    const u32 zero = 0;
    // Flag is still 1 from the table above, so 1 AND 0 shows a real change.
    EXPECT_EQ(Sub("Flag", {}, &zero), 0u);
    EXPECT_EQ(Nod->Flag, 0u);
}

TEST_F(MwParamTest, RealsIdentifiersAndStrings)
{
    const f32 speed = 2.5f;
    EXPECT_EQ(Set("Speed", {}, &speed), 0u);
    EXPECT_EQ(Add("Speed", {}, &speed), 0u);
    EXPECT_EQ(Nod->Speed, 5.0f);
    EXPECT_EQ(Sub("Speed", {}, &speed), 0u);
    EXPECT_EQ(Nod->Speed, 2.5f);
    // A value handler ignores an index after it: the whole Real is read.
    CMwParamValue value;
    EXPECT_EQ(Get("Speed", {3}, &value), 0u);
    // Compares addresses, not values: a read hands out the field itself.
    EXPECT_EQ(value.Value, &Nod->Speed);

    CMwId tag;
    tag.SetFromName("Wheel");
    EXPECT_EQ(Set("Tag", {}, &tag), 0u);
    EXPECT_EQ(Nod->Tag, tag);
    CMwId other;
    other.SetFromName("Other");
    // Identifiers have no sum or difference: both operations answer 0 and leave the tag as it was.
    EXPECT_EQ(Add("Tag", {}, &other), 0u);
    EXPECT_EQ(Sub("Tag", {}, &other), 0u);
    EXPECT_EQ(Nod->Tag, tag);

    const CFastString text("Hello");
    EXPECT_EQ(Set("Name", {}, &text), 0u);
    EXPECT_EQ(Add("Name", {}, &text), 0u);
    // Sub on a string also answers 0 without effect, so the text below is still the doubled one.
    EXPECT_EQ(Sub("Name", {}, &text), 0u);
    EXPECT_STREQ(Nod->Name.GetText(), "HelloHello");
    // Appending a string to itself.
    EXPECT_EQ(Add("Name", {}, &Nod->Name), 0u);
    EXPECT_STREQ(Nod->Name.GetText(), "HelloHelloHelloHello");

    const CFastStringInt title("Title", 5);
    EXPECT_EQ(Set("Title", {}, &title), 0u);
    EXPECT_EQ(Add("Title", {}, &title), 0u);
    // "Title" is 5 characters, so set and then appended once it is 10.
    EXPECT_EQ(Nod->Title.GetLength(), 10u);
    EXPECT_TRUE(Nod->Title.EqualsNoCaseAscii("TitleTitle", 10));
}

// Structs

TEST_F(MwParamTest, VectorComponentsAndLength)
{
    // Chosen for a whole length: 9 + 16 + 144 = 169, whose root is 13.
    const GmVec3 start = {3.0f, 4.0f, 12.0f};
    EXPECT_EQ(Set("Pos", {}, &start), 0u);

    CMwParamValue value;
    EXPECT_EQ(Get("Pos", {MwParamPath_LengthIndex}, &value), 0u);
    // The length is not stored in the nod, so the result is placed in the value's own Scratch. A
    // component or the whole vector is answered with its address in the nod.
    EXPECT_EQ(value.Value, value.Scratch);
    EXPECT_EQ(*value.As<f32>(), 13.0f);
    EXPECT_EQ(Get("Pos", {1}, &value), 0u);
    EXPECT_EQ(value.Value, &Nod->Pos.y);
    EXPECT_EQ(Get("Pos", {}, &value), 0u);
    EXPECT_EQ(value.Value, &Nod->Pos);

    const GmVec3 ones = {1.0f, 1.0f, 1.0f};
    const GmVec3 step = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(Set("Pos", {}, &ones), 0u);
    EXPECT_EQ(Add("Pos", {}, &step), 0u);
    EXPECT_EQ(Nod->Pos.x, 2.0f);
    EXPECT_EQ(Nod->Pos.y, 3.0f);
    EXPECT_EQ(Nod->Pos.z, 4.0f);

    const f32 five = 5.0f;
    EXPECT_EQ(Set("Pos", {}, &ones), 0u);
    // An index after the member narrows the operation to one component: z becomes 1 + 5 = 6 while
    // x and y stay 1.
    EXPECT_EQ(Add("Pos", {2}, &five), 0u);
    EXPECT_EQ(Nod->Pos.x, 1.0f);
    EXPECT_EQ(Nod->Pos.y, 1.0f);
    EXPECT_EQ(Nod->Pos.z, 6.0f);
    EXPECT_EQ(Sub("Pos", {2}, &five), 0u);
    // The Sub above has put z back to 1, so after this write Pos is 5, 1, 1.
    EXPECT_EQ(Set("Pos", {0}, &five), 0u);
    EXPECT_EQ(Nod->Pos.x, 5.0f);
    EXPECT_EQ(Nod->Pos.z, 1.0f);

    // Indexes beyond the components, and the length, are never written.
    const GmVec4 plane = {1.0f, 2.0f, 2.0f, 4.0f};
    EXPECT_EQ(Set("Plane", {}, &plane), 0u);
    EXPECT_EQ(Get("Plane", {MwParamPath_LengthIndex}, &value), 0u);
    // 1 + 4 + 4 + 16 = 25, whose root is 5: all four components count towards the length.
    EXPECT_EQ(*value.As<f32>(), 5.0f);
    // A Vec3 ends at index 2 and a Vec4 at index 3, so 3 and 4 are the first indexes refused.
    // Without the bound, a write would land in the field that follows the vector.
    EXPECT_EQ(Set("Pos", {3}, &five), 2u);
    EXPECT_EQ(Add("Pos", {3}, &five), 2u);
    EXPECT_EQ(Set("Pos", {MwParamPath_LengthIndex}, &five), 2u);
    EXPECT_EQ(Get("Pos", {3}, &value), 2u);
    EXPECT_EQ(Get("Plane", {4}, &value), 2u);
    EXPECT_EQ(Nod->Plane.w, 4.0f);
}

TEST_F(MwParamTest, IntegerVectorsWrap)
{
    const SMwInt3 size = {1, -2, 0x7FFFFFFF};
    const SMwInt3 step = {1, 1, 1};
    EXPECT_EQ(Set("Size", {}, &size), 0u);
    // Each component wraps by itself: z goes from 0x7FFFFFFF to 0x80000000 without a carry into
    // its neighbours.
    EXPECT_EQ(Add("Size", {}, &step), 0u);
    EXPECT_EQ(Nod->Size.x, 2);
    EXPECT_EQ(Nod->Size.y, -1);
    EXPECT_EQ(Nod->Size.z, s32(0x80000000u));
    const s32 ten = 10;
    EXPECT_EQ(Sub("Size", {1}, &ten), 0u);
    EXPECT_EQ(Nod->Size.y, -11);
}

TEST_F(MwParamTest, QuaternionsCompose)
{
    const GmQuat identity = {1.0f, 0.0f, 0.0f, 0.0f};
    // A half turn about x. Added to the identity it must come out unchanged, with no rounding,
    // which allows exact comparisons.
    const GmQuat turn = {0.0f, 1.0f, 0.0f, 0.0f}; // w, x, y, z
    EXPECT_EQ(Set("Rot", {}, &identity), 0u);
    EXPECT_EQ(Add("Rot", {}, &turn), 0u);
    EXPECT_EQ(Nod->Rot.w, 0.0f);
    EXPECT_EQ(Nod->Rot.x, 1.0f);
    EXPECT_EQ(Nod->Rot.y, 0.0f);
    EXPECT_EQ(Nod->Rot.z, 0.0f);
    // Sub composes with the inverse, which brings the member back to the identity.
    EXPECT_EQ(Sub("Rot", {}, &turn), 0u);
    EXPECT_EQ(Nod->Rot.w, 1.0f);
    EXPECT_EQ(Nod->Rot.x, 0.0f);

    // A product that is not symmetric: value (x) member, not member (x) value.
    const GmQuat a = {0.0f, 1.0f, 0.0f, 0.0f};
    const GmQuat b = {0.0f, 0.0f, 1.0f, 0.0f};
    EXPECT_EQ(Set("Rot", {}, &b), 0u);
    // The member holds y and the operand is x. x times y is +z, whereas the other order would give
    // -z and fail the check on the sign.
    EXPECT_EQ(Add("Rot", {}, &a), 0u);
    EXPECT_EQ(Nod->Rot.z, 1.0f); // x (x) y = z
}

TEST_F(MwParamTest, IsometriesComposeAndUndo)
{
    GmIso4 move;
    move.SetIdentity();
    move.rot.SetRotationXQuarter(1);
    move.trans = {1.0f, 2.0f, 3.0f};
    GmIso4 start;
    start.SetIdentity();
    // The offset lies on the axis of the quarter turn, so the rotation leaves it alone and x is
    // simply 5 + 1 = 6.
    start.trans = {5.0f, 0.0f, 0.0f};
    EXPECT_EQ(Set("Loc", {}, &start), 0u);
    EXPECT_EQ(Add("Loc", {}, &move), 0u);
    // The member is applied first: its translation is carried by move.
    GmIso4 expected = start;
    expected.PreMultiply(move);
    EXPECT_TRUE(Nod->Loc.IsNearEqual(expected));
    EXPECT_EQ(Nod->Loc.trans.x, 6.0f);
    EXPECT_EQ(Sub("Loc", {}, &move), 0u);
    EXPECT_TRUE(Nod->Loc.IsNearEqual(start));

    const f32 half = 0.5f;
    // The Sub above has taken the translation back to the start, where z is 0, so adding a half
    // gives 0.5.
    EXPECT_EQ(Add("Loc", {11}, &half), 0u);
    EXPECT_EQ(Nod->Loc.trans.z, 0.5f);
    EXPECT_EQ(Add("Loc", {12}, &half), 2u);

    GmIso3 turn;
    turn.rot.SetRotation(0.5f);
    turn.trans = {1.0f, -2.0f};
    GmIso3 place;
    place.rot.SetIdentity();
    place.trans = {3.0f, 4.0f};
    EXPECT_EQ(Set("Place", {}, &place), 0u);
    EXPECT_EQ(Add("Place", {}, &turn), 0u);
    // Makes sure that Add did move the member; otherwise the checks after Sub would pass with
    // neither operation doing anything.
    EXPECT_NE(Nod->Place.trans.x, 3.0f);
    EXPECT_EQ(Sub("Place", {}, &turn), 0u);
    // Sines and cosines are rounded, so going there and back is only near the start, not equal to
    // it.
    EXPECT_NEAR(Nod->Place.trans.x, 3.0f, 1e-5f);
    EXPECT_NEAR(Nod->Place.trans.y, 4.0f, 1e-5f);
    EXPECT_NEAR(Nod->Place.rot.m00, 1.0f, 1e-5f);
    EXPECT_NEAR(Nod->Place.rot.m01, 0.0f, 1e-5f);
}

// Nod references

TEST_F(MwParamTest, PlainNodReferenceChangesNoCount)
{
    CTestMemberNod* other = new CTestMemberNod;
    // The test's own reference. If writing "Link" counted, RefCount would be 2 below.
    other->AddRef();
    // For a nod reference the value is the nod's address itself, not the address of a pointer to
    // it. Reads answer the same way, and null clears the field.
    EXPECT_EQ(Set("Link", {}, other), 0u);
    EXPECT_EQ(Nod->Link, other);
    EXPECT_EQ(other->RefCount, 1u);
    CMwParamValue value;
    EXPECT_EQ(Get("Link", {}, &value), 0u);
    EXPECT_EQ(value.Value, other);
    // Add and Sub ending at the member change nothing.
    EXPECT_EQ(Add("Link", {}, other), 0u);
    EXPECT_EQ(Sub("Link", {}, other), 0u);
    EXPECT_EQ(other->RefCount, 1u);
    EXPECT_EQ(Set("Link", {}, nullptr), 0u);
    EXPECT_EQ(Nod->Link, nullptr);
    other->Release();
}

TEST_F(MwParamTest, CountedNodReferenceKeepsCountsRight)
{
    // first gets no reference from the test, so the one taken by the field will be its only one.
    // second gets one of the test's own and survives being cleared from the field.
    CTestMemberNod* first = new CTestMemberNod;
    CTestMemberNod* second = new CTestMemberNod;
    second->AddRef();
    // Taken after both nods exist, so the deletion of first shows as exactly one less.
    const u32 liveBefore = CMwNod_GetLiveCount();

    // The field takes one reference; the caller's creation reference is its own.
    EXPECT_EQ(Set("Child", {}, first), 0u);
    EXPECT_EQ(first->RefCount, 1u);
    // Storing the same nod again changes nothing.
    EXPECT_EQ(Set("Child", {}, first), 0u);
    EXPECT_EQ(first->RefCount, 1u);
    // Replacing it releases the old nod (deleted: it had no other reference).
    EXPECT_EQ(Set("Child", {}, second), 0u);
    EXPECT_EQ(second->RefCount, 2u);
    EXPECT_EQ(CMwNod_GetLiveCount(), liveBefore - 1);
    // Clearing it gives the reference back.
    EXPECT_EQ(Set("Child", {}, nullptr), 0u);
    EXPECT_EQ(second->RefCount, 1u);
    EXPECT_EQ(Nod->Child, nullptr);

    // The handler itself, called directly, counts the same way.
    CMwParamPath path;
    CMwParam* counted = MwParam_GetCountedNodRefHandler();
    EXPECT_EQ(counted->Set(&Nod->Child, &path, second), 0u);
    EXPECT_EQ(second->RefCount, 2u);
    // Gives up the test's own reference early: 2 becomes 1, and the one left belongs to
    // Nod->Child.
    second->Release();
    EXPECT_EQ(second->RefCount, 1u);
    // The test nod's destructor releases the field's reference: no leak.
}

TEST_F(MwParamTest, PathsContinueInsideReferencedNods)
{
    CTestMemberNod* child = new CTestMemberNod;
    EXPECT_EQ(Set("Child", {}, child), 0u);

    const f32 speed = 7.0f;
    CMwParamPath path;
    path.PushMember(Member("Child"));
    path.PushMember(Member("Speed"));
    // The handler of "Child" consumes the first entry and the rest of the path runs in the child
    // nod. Both entries are used up, so Position ends at 2.
    EXPECT_EQ(CMwNod_SetParamByPath(Nod, &path, &speed), 0u);
    EXPECT_EQ(child->Speed, 7.0f);
    EXPECT_EQ(path.Position, 2u);

    // An operation leaves Position at the end of the path, so it is set back before each further
    // use of the same path.
    path.Position = 0;
    CMwParamValue value;
    EXPECT_EQ(CMwNod_GetParamByPath(Nod, &path, &value), 0u);
    EXPECT_EQ(value.Value, &child->Speed);

    path.Position = 0;
    EXPECT_EQ(CMwNod_AddParamItemByPath(Nod, &path, &speed), 0u);
    EXPECT_EQ(child->Speed, 14.0f);
    path.Position = 0;
    EXPECT_EQ(CMwNod_RemoveParamItemByPath(Nod, &path, &speed), 0u);
    EXPECT_EQ(child->Speed, 7.0f);

    // The nod a path goes on in.
    path.Position = 0;
    CMwNod* sub = nullptr;
    // Goes only one step: Position stops at 1, on the entry for "Speed", ready to go on in sub.
    EXPECT_EQ(Member("Child")->Handler->GetSubNod(Nod, &path, &sub), 0u);
    EXPECT_EQ(sub, child);
    EXPECT_EQ(path.Position, 1u);

    // A null nod with a path that continues is a bad path, in every operation.
    EXPECT_EQ(Set("Child", {}, nullptr), 0u);
    path.Position = 0;
    EXPECT_EQ(CMwNod_SetParamByPath(Nod, &path, &speed), 2u);
    path.Position = 0;
    EXPECT_EQ(CMwNod_GetParamByPath(Nod, &path, &value), 2u);
    path.Position = 0;
    EXPECT_EQ(CMwNod_AddParamItemByPath(Nod, &path, &speed), 2u);
    path.Position = 0;
    EXPECT_EQ(Member("Child")->Handler->GetSubNod(Nod, &path, &sub), 2u);
    // sub still pointed to the deleted child before this call; a refusal has to overwrite it with
    // null.
    EXPECT_EQ(sub, nullptr);
}

TEST_F(MwParamTest, ReadOnlyNodReferenceDescends)
{
    CTestMemberNod* linked = new CTestMemberNod;
    linked->AddRef();
    // A direct assignment is right for this field, because it holds no reference.
    Nod->Link = linked;
    const f32 speed = 3.0f;
    CMwParamPath path;
    path.PushMember(Member("ReadOnlyLink"));
    path.PushMember(Member("Speed"));
    // Read-only covers the reference itself, not the nod behind it, so the write goes through to
    // "Speed".
    EXPECT_EQ(CMwNod_SetParamByPath(Nod, &path, &speed), 0u);
    EXPECT_EQ(linked->Speed, 3.0f);
    // Without anything after it, a read-only reference cannot be written.
    CMwParamPath alone;
    alone.PushMember(Member("ReadOnlyLink"));
    EXPECT_EQ(CMwNod_SetParamByPath(Nod, &alone, nullptr), 2u);
    EXPECT_EQ(Nod->Link, linked);
    // Cleared before the release, which deletes the nod; the field would otherwise point to freed
    // memory.
    Nod->Link = nullptr;
    linked->Release();
}

// Read-only and class-routed members

TEST_F(MwParamTest, ReadOnlyStaysReadOnlyThroughComponents)
{
    const GmVec3 v = {1.0f, 2.0f, 3.0f};
    const f32 one = 1.0f;
    EXPECT_EQ(Set("Fixed", {}, &v), 2u);
    // The flag must hold for a path that goes on to a component too, or a read-only vector could
    // be changed one number at a time.
    EXPECT_EQ(Set("Fixed", {1}, &one), 2u);
    EXPECT_EQ(Nod->Fixed.y, 0.0f);
    CMwParamValue value;
    EXPECT_EQ(Get("Fixed", {1}, &value), 0u);
    EXPECT_EQ(value.Value, &Nod->Fixed.y);
    // "Id" is read-only.
    CMwParamPath path;
    path.PushMember(CMwClassInfo_GetMemberById(0x01001001u));
    const CMwId id;
    EXPECT_EQ(CMwNod_SetParamByPath(Nod, &path, &id), 2u);
}

TEST_F(MwParamTest, OwnMemberThatTheClassDoesNotServeIsNotHandled)
{
    const CFastString text("x");
    CMwParamValue value;
    // 1 means that nobody handled the member, as opposed to 2, a bad path. A failed read leaves
    // the value's pointer null.
    EXPECT_EQ(Set("Unserved", {}, &text), 1u);
    EXPECT_EQ(Get("Unserved", {}, &value), 1u);
    EXPECT_EQ(value.Value, nullptr);
    EXPECT_EQ(Add("Unserved", {}, &text), 1u);
    EXPECT_EQ(Sub("Unserved", {}, &text), 1u);
    // The member the class does serve.
    EXPECT_EQ(Set("Label", {}, &text), 0u);
    EXPECT_STREQ(Nod->Label.GetText(), "x");
    EXPECT_EQ(Get("Label", {}, &value), 0u);
    EXPECT_EQ(value.Value, &Nod->Label);
}

TEST_F(MwParamTest, RootMembersIdNameAndId)
{
    const CFastString name("Wheel");
    CMwParamPath path;
    path.PushMember(CMwClassInfo_GetMemberById(0x01001000u));
    // "IdName" is the text view of the identifier: writing a string there changes Id itself.
    EXPECT_EQ(CMwNod_SetParamByPath(Nod, &path, &name), 0u);
    EXPECT_TRUE(Nod->Id.EqualsName("Wheel", 5));

    path.Position = 0;
    CMwParamValue value;
    EXPECT_EQ(CMwNod_GetParamByPath(Nod, &path, &value), 0u);
    EXPECT_STREQ(value.As<CFastString>()->GetText(), "Wheel");

    CMwParamPath idPath;
    idPath.PushMember(CMwClassInfo_GetMemberById(0x01001001u));
    EXPECT_EQ(CMwNod_GetParamByPath(Nod, &idPath, &value), 0u);
    EXPECT_EQ(value.Value, &Nod->Id);

    // A nod without an identifier: the empty text and the shared unassigned one.
    CMwNod* plain = new CMwNod;
    path.Position = 0;
    EXPECT_EQ(CMwNod_GetParamByPath(plain, &path, &value), 0u);
    EXPECT_EQ(value.As<CFastString>()->GetLength(), 0u);
    idPath.Position = 0;
    EXPECT_EQ(CMwNod_GetParamByPath(plain, &idPath, &value), 0u);
    EXPECT_EQ(value.Value, CMwId_GetUnassigned());
    // No reference was ever taken on this nod, so it is ended by Delete and not by Release.
    plain->Delete(1);
}

TEST_F(MwParamTest, ARefusalWithAReasonAnswers8)
{
    // Starts from an empty report, so the text checked below can only come from this test.
    MwParam_ClearAccessReport();
    const u32 eleven = 11, five = 5;
    EXPECT_EQ(Set("Guarded", {}, &eleven), 8u);
    // 22 is the length of the message, so the whole text is compared.
    EXPECT_TRUE(MwParam_GetAccessReport().Error.EqualsNoCaseAscii("Guarded is at most 10.", 22));
    MwParam_ClearAccessReport();
    EXPECT_EQ(Set("Guarded", {}, &five), 0u);
    EXPECT_EQ(Nod->Amount, 5u);
    // Through a referenced nod as well.
    CTestMemberNod* child = new CTestMemberNod;
    Set("Child", {}, child);
    CMwParamPath path;
    path.PushMember(Member("Child"));
    path.PushMember(Member("Guarded"));
    // The refusal comes from the child's SetParam, one level down, and the reason still turns the
    // outer answer into 8.
    EXPECT_EQ(CMwNod_SetParamByPath(Nod, &path, &eleven), 8u);
    MwParam_ClearAccessReport();
}

TEST_F(MwParamTest, AReportedRefusalChangesNoLaterAnswer)
{
    const u32 eleven = 11;
    const GmVec3 vector = {1.0f, 2.0f, 3.0f};
    // The plain refusal is taken from a run instead of being written as a number; the checks below
    // need it to differ from both success and 8.
    const u32 plain = Set("Fixed", {}, &vector);
    ASSERT_NE(plain, 0u);
    ASSERT_NE(plain, 8u);
    EXPECT_EQ(Set("Guarded", {}, &eleven), 8u);
    // Nobody cleared the report: the next access starts it afresh.
    EXPECT_EQ(Set("Fixed", {}, &vector), plain);
    EXPECT_EQ(MwParam_GetAccessReport().Failed, 0u);
    EXPECT_EQ(Set("Guarded", {}, &eleven), 8u);
    EXPECT_TRUE(MwParam_GetAccessReport().Error.EqualsNoCaseAscii("Guarded is at most 10.", 22));

    // A handler that throws while a path is checked refuses the path.
    Nod->ThrowsOnGet = true;
    CMwParamPath path;
    MakePath(path, "Guarded", {0});
    // The exception must not reach the caller: it is turned into 2, and the path stands where it
    // was before.
    EXPECT_EQ(Nod->CanEvalParamPath(&path), 2u);
    EXPECT_EQ(path.Position, 0u);
    Nod->ThrowsOnGet = false;
    EXPECT_EQ(Set("Fixed", {}, &vector), plain) << "the thrown check left the access nesting behind";
}

TEST_F(MwParamTest, ParamInfoAtTheLeaf)
{
    CMwParamInfo info;
    // Seeds the first word to show what is kept. 0xE0000000 and 0x08 survive and are joined with
    // 0x03000034, making 0xE300003C; the seeded bits 0x01 and 0x02 are gone.
    info.Words[0] = 0xE000000Fu;
    CMwParamPath path;
    MakePath(path, "Pos", {1});
    Nod->GetParamInfo(&path, &info, 0);
    EXPECT_EQ(info.Words[0], 0x03000034u | 0xE0000000u | 0x08u);
    EXPECT_EQ(info.Words[1], 0xFF000000u);
    EXPECT_EQ(info.Words[2], 0xFF800000u);
    // Text points into the record itself, so it is tied to this one object.
    EXPECT_EQ(info.Text, &info.Words[12]);
    EXPECT_EQ(path.Position, 0u);

    CMwParamInfo proc;
    const f32 factor = 1.0f;
    MakePath(path, "Scale");
    path.PushArgument(&factor, MwParamPathKind_Argument);
    path.PushArgument(&factor, MwParamPathKind_Argument);
    // A third argument, one more than Scale takes; the answer is then expected to be 0x02 and
    // nothing else.
    path.PushArgument(&factor, MwParamPathKind_Argument);
    Nod->GetParamInfo(&path, &proc, 0);
    EXPECT_EQ(proc.Words[0], 0x02u);
}

// Actions, procs, data references and pointers

TEST_F(MwParamTest, ActionsAreCalledByWrites)
{
    CMwParamPath path;
    // The indexes after the action are accepted and have no effect; it still runs once.
    MakePath(path, "Reset", {4, 5});
    EXPECT_EQ(CMwNod_SetParamByPath(Nod, &path, nullptr), 0u);
    EXPECT_EQ(Nod->ResetCount, 1u);
    // The handler's own operations do nothing.
    CMwParam* action = MwParam_HandlerTable[MwMemberType_Action];
    const u32 one = 1;
    CMwParamValue value;
    // Only a write by path runs the action. Neither the handler's own Add and Get nor Add by path
    // may raise ResetCount.
    EXPECT_EQ(action->Add(Nod, &path, &one), 0u);
    EXPECT_EQ(action->Get(Nod, &path, &value), 0u);
    EXPECT_EQ(Add("Reset", {}, &one), 0u);
    EXPECT_EQ(Nod->ResetCount, 1u);
}

TEST_F(MwParamTest, ProcsTakeTheirArgumentsFromThePath)
{
    Nod->Speed = 2.0f;
    const f32 factor = 3.0f;
    const GmVec3 offset = {1.0f, 2.0f, 3.0f};
    CMwParamPath path;
    path.PushMember(Member("Scale"));
    // From the last argument to the first.
    path.PushArgument(&offset, MwParamPathKind_Argument + 6);
    path.PushArgument(&factor, MwParamPathKind_Argument + 0xC);
    // Entry 2 holds the factor and entry 1 the offset. Speed becomes 2 x 3 = 6, and Pos, which
    // starts at zero, becomes the offset.
    EXPECT_EQ(CMwNod_SetParamByPath(Nod, &path, nullptr), 0u);
    EXPECT_EQ(Nod->Speed, 6.0f);
    EXPECT_EQ(Nod->Pos.z, 3.0f);

    // Reading an argument index gives its default: three zero words for the Vec3.
    CMwParamValue value;
    // Scratch is filled with 9 first, so a zero read from it proves that the default was really
    // written.
    value.SetScratch<f32>(9.0f);
    EXPECT_EQ(Get("Scale", {1}, &value), 0u);
    ASSERT_EQ(value.Value, value.Scratch);
    EXPECT_EQ(value.As<GmVec3>()->x, 0.0f);
    EXPECT_EQ(Get("Scale", {0}, &value), 0u);
    EXPECT_EQ(*value.As<f32>(), 0.0f);
    // An argument the proc does not have.
    EXPECT_EQ(Get("Scale", {2}, &value), 2u);
}

TEST_F(MwParamTest, DataReferencesCountTheirNod)
{
    CTestMemberNod* target = new CTestMemberNod;
    {
        SMwParamDataRef ref;
        // The record holds a counted reference, so target starts here with a count of 1. Storing
        // the record in the nod takes a second one, and the end of the block gives back the first.
        ref.SetNod(target);
        ref.Text.SetAscii("Media\\Wheel.Mesh.hvk", 20);
        EXPECT_EQ(target->RefCount, 1u);
        EXPECT_EQ(Set("Ref", {}, &ref), 0u);
        EXPECT_EQ(target->RefCount, 2u);
        EXPECT_EQ(Nod->Ref.Text.GetLength(), 20u);
    }
    EXPECT_EQ(target->RefCount, 1u);
    CMwParamValue value;
    EXPECT_EQ(Get("Ref", {}, &value), 0u);
    EXPECT_EQ(value.Value, &Nod->Ref);

    // A path that goes on continues in the record's nod for reads only.
    CMwParamPath path;
    path.PushMember(Member("Ref"));
    path.PushMember(Member("Speed"));
    EXPECT_EQ(CMwNod_GetParamByPath(Nod, &path, &value), 0u);
    EXPECT_EQ(value.Value, &target->Speed);
    path.Position = 0;
    const f32 speed = 1.0f;
    EXPECT_EQ(CMwNod_SetParamByPath(Nod, &path, &speed), 2u);
    // Add and Sub do nothing.
    const SMwParamDataRef empty;
    // Adding an empty record does not clear the stored one; the nod stays referenced.
    EXPECT_EQ(Add("Ref", {}, &empty), 0u);
    EXPECT_EQ(Nod->Ref.Nod, target);
}

TEST_F(MwParamTest, PointersAreStoredAsTheyAre)
{
    int object = 0;
    // The address given is stored as the member's value, and a read returns that address rather
    // than the address of the field.
    EXPECT_EQ(Set("Ptr", {}, &object), 0u);
    EXPECT_EQ(Nod->Ptr, &object);
    CMwParamValue value;
    EXPECT_EQ(Get("Ptr", {}, &value), 0u);
    EXPECT_EQ(value.Value, &object);
    EXPECT_EQ(Set("Ptr", {0}, nullptr), 0u); // the path goes on: nothing
    EXPECT_EQ(Nod->Ptr, &object);
}

// Arrays through the test nod

TEST_F(MwParamTest, ArraysAppendCombineAndRemove)
{
    const f32 value = 2.5f;
    EXPECT_EQ(Add("Values", {}, &value), 0u);
    ASSERT_EQ(Nod->Values.Count, 1u);
    EXPECT_EQ(Nod->Values[0], 2.5f);
    const u32 first = 0;
    // The operand is an index, so this removes item 0 whatever its value. With the last item gone
    // the array also gives up its storage, so Items is null.
    EXPECT_EQ(Sub("Values", {}, &first), 0u);
    EXPECT_EQ(Nod->Values.Count, 0u);
    EXPECT_EQ(Nod->Values.Items, nullptr);

    for (f32 v : {1.0f, 2.0f, 3.0f})
        EXPECT_EQ(Add("Values", {}, &v), 0u);
    const f32 ten = 10.0f;
    // With an index, Add works on that item instead of appending: 2 + 10 = 12, and its neighbours
    // stay.
    EXPECT_EQ(Add("Values", {1}, &ten), 0u);
    EXPECT_EQ(Nod->Values[0], 1.0f);
    EXPECT_EQ(Nod->Values[1], 12.0f);
    EXPECT_EQ(Nod->Values[2], 3.0f);
    // Outside the items: refused, nothing changes.
    EXPECT_EQ(Set("Values", {3}, &ten), 2u);
    const u32 beyond = 3;
    EXPECT_EQ(Sub("Values", {}, &beyond), 2u);
    EXPECT_EQ(Nod->Values.Count, 3u);
    // Set ending at the container does nothing.
    EXPECT_EQ(Set("Values", {}, &ten), 0u);
    EXPECT_EQ(Nod->Values.Count, 3u);
}

TEST_F(MwParamTest, CountedNodArrayKeepsCountsRight)
{
    CTestMemberNod* a = new CTestMemberNod;
    CTestMemberNod* b = new CTestMemberNod;
    a->AddRef();
    b->AddRef();
    // The identifier lets the path below pick this item by name instead of by position.
    b->Id.SetFromName("Wheel");
    EXPECT_EQ(Add("Children", {}, a), 0u);
    EXPECT_EQ(Add("Children", {}, b), 0u);
    EXPECT_EQ(a->RefCount, 2u);
    EXPECT_EQ(b->RefCount, 2u);

    // Writing into an item goes on inside the item nod.
    const f32 speed = 4.0f;
    CMwParamPath path;
    path.PushMember(Member("Children"));
    path.PushId(b->Id);
    path.PushMember(Member("Speed"));
    EXPECT_EQ(CMwNod_SetParamByPath(Nod, &path, &speed), 0u);
    EXPECT_EQ(b->Speed, 4.0f);

    // Replacing an item moves the reference.
    EXPECT_EQ(Set("Children", {0}, b), 0u);
    EXPECT_EQ(a->RefCount, 1u);
    EXPECT_EQ(b->RefCount, 3u);
    // Removing an item releases it.
    const u32 first = 0;
    EXPECT_EQ(Sub("Children", {}, &first), 0u);
    EXPECT_EQ(b->RefCount, 2u);
    EXPECT_EQ(Nod->Children.Count, 1u);
    // This slot lies just past Count. Removing moved the other item down, and a pointer left here
    // would be a second one without a reference behind it.
    EXPECT_EQ(Nod->Children.Items[1], nullptr);
    a->Release();
    b->Release();
    // b is still held by the array, which the test nod's destructor empties.
}

// ForEachItem

struct SVisit
{
    std::vector<u32> Indexes;
    std::vector<const CMwMemberInfo*> Members;
    // The default is large enough for a visit to run to its end.
    u32 StopAfter = 0xFFFFFFFFu;
};

// Records what the walk passes in: the last entry of work is the item being visited, a member
// descriptor or an index. context is the address of an SVisit carried as an integer. A non-zero
// return asks for more; with StopAfter 1 the first visit gives 1 < 1, which is 0, and the walk
// ends.
u32 RecordVisit(uintptr_t context, CMwParamPath* work, uintptr_t)
{
    SVisit* visit = reinterpret_cast<SVisit*>(context);
    EXPECT_EQ(work->Position, 0u);
    if (work->GetItemKind(0) == MwParamPathKind_Member)
        visit->Members.push_back(reinterpret_cast<const CMwMemberInfo*>(work->GetEntryValueFromEnd(0)));
    else
        visit->Indexes.push_back(u32(work->GetEntryValueFromEnd(0)));
    return visit->Indexes.size() + visit->Members.size() < visit->StopAfter;
}

TEST_F(MwParamTest, ForEachItemVisitsComponentsItemsArgumentsAndMembers)
{
    CMwParamPath path;
    CMwParamPath work;
    SVisit visit;
    MakePath(path, "Plane");
    // The last argument is the first index to visit: of the four components, starting at 2 leaves
    // 2 and 3.
    Member("Plane")->Handler->ForEachItem(Nod, &path, &work, reinterpret_cast<uintptr_t>(&visit), RecordVisit, 0, 2);
    EXPECT_EQ(visit.Indexes, (std::vector<u32>{2, 3}));
    // The member and one item entry: each visit replaces the item entry, so work does not grow as
    // the walk goes on.
    EXPECT_EQ(work.Count, 2u);

    SVisit stopped;
    stopped.StopAfter = 1;
    Member("Plane")->Handler->ForEachItem(Nod, &path, &work, reinterpret_cast<uintptr_t>(&stopped), RecordVisit, 0,
                                          0);
    EXPECT_EQ(stopped.Indexes, (std::vector<u32>{0}));

    for (f32 v : {1.0f, 2.0f, 3.0f})
        Add("Values", {}, &v);
    SVisit items;
    MakePath(path, "Values");
    Member("Values")->Handler->ForEachItem(Nod, &path, &work, reinterpret_cast<uintptr_t>(&items), RecordVisit, 0, 1);
    EXPECT_EQ(items.Indexes, (std::vector<u32>{1, 2}));

    SVisit args;
    MakePath(path, "Scale");
    Member("Scale")->Handler->ForEachItem(Nod, &path, &work, reinterpret_cast<uintptr_t>(&args), RecordVisit, 0, 0);
    EXPECT_EQ(args.Indexes, (std::vector<u32>{0, 1}));

    // The members of a referenced nod, its whole class chain from the root.
    CTestMemberNod* child = new CTestMemberNod;
    Set("Child", {}, child);
    SVisit members;
    MakePath(path, "Child");
    // Starts at flat index 27 of 30. The root's two members come first, so flat 27, 28 and 29 are
    // the class's own members 25, 26 and 27.
    Member("Child")->Handler->ForEachItem(Nod, &path, &work, reinterpret_cast<uintptr_t>(&members), RecordVisit, 0,
                                          27);
    ASSERT_EQ(members.Members.size(), 3u);
    EXPECT_EQ(members.Members[0]->MemberId, 0x2D0A1000u + 25);
    EXPECT_EQ(members.Members[2]->MemberId, 0x2D0A1000u + 27);
}

// Paths

TEST(MwParamPathTest, StorageGrowsInSteps)
{
    CMwParamPath path;
    // An empty path has Position 255; the first push moves it to 0.
    EXPECT_EQ(path.Position, 255u);
    path.PushIndex(0);
    path.PushIndex(1);
    // Two entries fit in the path object itself; the third is the first to need the heap.
    EXPECT_EQ(path.Heap, nullptr);
    EXPECT_EQ(path.Position, 0u);
    path.PushIndex(2);
    EXPECT_EQ(path.HeapCapacity, 8u);
    for (u32 i = 3; i < 11; i++)
        path.PushIndex(i);
    EXPECT_EQ(path.HeapCapacity, 32u);
    // Eight bytes for each of the 32 entries and 4 more, 260 in all.
    EXPECT_EQ(path.GetAllocSize(), 32u * 8u + 4u);
    // Entries must keep their values and order through the move to the heap and through the growth
    // after it.
    for (u32 i = 0; i < 11; i++)
        EXPECT_EQ(path.GetEntry(i)->Value, i);

    CMwParamPath copy;
    path.Position = 3;
    ASSERT_TRUE(copy.CopyFrom(path, 1));
    EXPECT_EQ(copy.Count, 11u);
    EXPECT_EQ(copy.Position, 3u);
    EXPECT_EQ(copy.GetEntry(9)->Value, 9u);

    CMwParamPath moved;
    moved.MoveFrom(copy);
    EXPECT_EQ(moved.Count, 11u);
    // The heap block now belongs to moved. The source must be back in the state of a new path, or
    // both would release the same block.
    EXPECT_EQ(copy.Count, 0u);
    EXPECT_EQ(copy.Position, 255u);
    EXPECT_EQ(copy.Heap, nullptr);
}

TEST(MwParamPathTest, ALongerPathThanTheCounterHoldsIsRefused)
{
    CMwParamPath path;
    // 255 entries are accepted and the next one is refused; Count and the last entry must come
    // through the refusal unchanged.
    for (u32 i = 0; i < 255; i++)
        ASSERT_TRUE(path.PushIndex(i));
    EXPECT_FALSE(path.PushIndex(255));
    EXPECT_EQ(path.Count, 255u);
    EXPECT_EQ(path.GetEntry(254)->Value, 254u);
}

TEST(MwParamPathTest, Queries)
{
    CMwParamPath path;
    const CMwMemberInfo* pos = CMwClassInfo_FindMemberByName(&CTestMemberNod::ClassInfo, "Pos");
    const f32 arg = 1.0f;
    path.PushMember(pos);
    path.PushIndex(2);
    // A path may end at a leaf with a member or its index, but not once an argument follows.
    EXPECT_TRUE(path.EndsAtLeaf());
    path.PushArgument(&arg, MwParamPathKind_Argument + 3);
    EXPECT_FALSE(path.EndsAtLeaf());
    EXPECT_EQ(path.FindLastArgumentEntry(), 2u);
    // Counts from the end: 0 is the argument and 1 the index before it, whose value is 2.
    EXPECT_EQ(path.GetItemKind(1), MwParamPathKind_Index);
    EXPECT_EQ(path.GetEntryValueFromEnd(1), 2u);
    EXPECT_EQ(path.GetEntryIfKind(1, 0, MwParamPathKind_Index), 2u);
    // The entry is an index, not an identifier, so asking for the wrong kind gives 0 instead of
    // its value.
    EXPECT_EQ(path.GetEntryIfKind(1, 0, MwParamPathKind_Id), 0u);
    EXPECT_EQ(path.PeekMember(), pos);
    EXPECT_EQ(path.PopEntry(), reinterpret_cast<uintptr_t>(pos));
    // Popping moves on to the index entry, but the member just taken stays available as the
    // current one. PeekMember gives null from here because the next entry is an index.
    EXPECT_EQ(path.GetCurrentMember(), pos);
    EXPECT_EQ(path.PeekEntry(0), 2u);
    EXPECT_EQ(path.PeekMember(), nullptr);
}

} // namespace
