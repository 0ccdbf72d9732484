// Array-container members: the four container shapes over a few item types,
// driven through their handlers.

#include "MwArrayContainer.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamPrototypeSet.h"
#include "MwTestEnvironment.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

// Nods with an identifier, and containers the handlers reach through a nod.
class CTestContainerNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestContainerNod, CMwNod)
public:
    // Gives the handlers access to Id, so that a path entry holding an identifier can pick this
    // nod out of an array.
    CMwId* GetIdPtr() override { return &Id; }

    CMwId Id;
    f32 Speed = 0.0f;
    CFastArray<CMwNod*> Nods; // not counted
    // A view over records that a test owns; the nod stores just the base, stride and count, so the
    // records must outlive their use through it.
    SMwStridedArray Points;
    SMwMultiListLayout<f32> Lists;
};

MW_DEFINE_CLASS(CTestContainerNod, 0x2D0B1000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestContainerNod);

// The table ties each member name to the handler for its container shape and item type. Points is
// flagged read-only, so a write by path is refused even though the strided handler, called
// directly, does write into items.
MW_BEGIN_MEMBERS(CTestContainerNod)
    MW_MEMBER(0, Real, "Speed", Speed, MwMemberFlags_ReadWrite),
    MW_MEMBER_NOD_ARRAY(1, FastArray, "Nods", Nods, MwMemberFlags_Array, "Nod", CTestContainerNod),
    MW_MEMBER_ARRAY(2, StridedArray, Vec3, "Points", Points, MwMemberFlags_ReadOnly, "Point"),
    MW_MEMBER_ARRAY(3, FastBufferCat, Real, "Lists", Lists, MwMemberFlags_ReadOnly, "X"),
MW_END_MEMBERS(CTestContainerNod);

namespace {

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CMwTestEnvironment({&CTestContainerNod::ClassInfo}));

// The rest of a path after a container member: index entries from position 0,
// alive until the end of the statement that makes it.
struct SRest
{
    // An empty list leaves the path empty, which addresses the container itself; {1} addresses
    // item 1, and {1, 2} component 2 of item 1.
    explicit SRest(std::initializer_list<u32> indexes)
    {
        for (u32 index : indexes)
            Path.PushIndex(index);
    }
    CMwParamPath* Get() { return &Path; }
    CMwParamPath Path;
};

// Folds the item type and the container shape into one member type and looks up the handler for
// it, the way the tests reach a handler without a member table.
CMwParam* Handler(u32 itemType, EMwContainerKind kind)
{
    return MwParam_GetHandler(MwMemberType_ContainerOf(itemType, kind));
}

// Finds the table entry by its registered name; the tests push it onto paths or take its Handler.
const CMwMemberInfo* Member(const char* name)
{
    return CMwClassInfo_FindMemberByName(&CTestContainerNod::ClassInfo, name);
}

// Crosses the four shapes with four item types: each of the 16 handlers must say yes to exactly
// one shape question, whatever its items are.
TEST(MwArrayContainerTest, ShapesAnswerTheirKind)
{
    struct SCase
    {
        EMwContainerKind Kind;
        bool Array, Buffer, Cat, Strided;
    };
    const SCase cases[] = {
        {MwContainer_FastArray, true, false, false, false},
        {MwContainer_FastBuffer, false, true, false, false},
        {MwContainer_FastBufferCat, false, false, true, false},
        {MwContainer_StridedArray, false, false, false, true},
    };
    for (const SCase& c : cases)
    {
        for (u32 item : {MwMemberType_Bool, MwMemberType_Class, MwMemberType_Iso4, MwMemberType_DataRef})
        {
            CMwParam* handler = Handler(item, c.Kind);
            ASSERT_NE(handler, nullptr);
            EXPECT_EQ(handler->IsFastArray(), c.Array);
            EXPECT_EQ(handler->IsFastBuffer(), c.Buffer);
            EXPECT_EQ(handler->IsFastBufferCat(), c.Cat);
            EXPECT_EQ(handler->IsStridedArray(), c.Strided);
            EXPECT_FALSE(handler->IsValueType());
            EXPECT_FALSE(handler->HasComponents());
            // The class id is the same for every shape and item type tried here.
            EXPECT_EQ(handler->GetClassId(), 0x01006000u);
            // Both start at 0, so the 1 and 2 expected below must have been written by the
            // handler.
            u32 a = 0, b = 0;
            handler->GetValueKind(&a, &b);
            EXPECT_EQ(a, 1u);
            EXPECT_EQ(b, 2u);
        }
    }
}

// The meaning of a call depends on where the path ends. At the container, Add appends a value and
// Sub removes the item whose index it is given; at an item, both do arithmetic on that item. The
// result is 0 on success and 2 for a path that leads nowhere.
TEST(MwArrayContainerTest, RealFastArrayAppendsAndRemovesExactly)
{
    CFastArray<f32> values;
    CMwParam* handler = Handler(MwMemberType_Real, MwContainer_FastArray);
    const f32 value = 2.5f;
    EXPECT_EQ(handler->Add(&values, SRest({}).Get(), &value), 0u);
    ASSERT_EQ(values.Count, 1u);
    EXPECT_EQ(values[0], 2.5f);
    CMwParamValue container;
    container.Value = &values;
    EXPECT_EQ(handler->GetItemCount(&container), 1u);
    // At the container, Sub takes a pointer to a u32 index, not to a value of the item type.
    const u32 first = 0;
    EXPECT_EQ(handler->Sub(&values, SRest({}).Get(), &first), 0u);
    EXPECT_EQ(values.Count, 0u);
    // Removing the last item also gives up the array's storage, so Items is null again and not
    // just unused.
    EXPECT_EQ(values.Items, nullptr);

    for (f32 v : {1.0f, 2.0f, 3.0f, 4.0f})
        handler->Add(&values, SRest({}).Get(), &v);
    // Removing index 1 from 1, 2, 3, 4 closes the gap in order and leaves 1, 3, 4.
    const u32 second = 1;
    EXPECT_EQ(handler->Sub(&values, SRest({}).Get(), &second), 0u);
    ASSERT_EQ(values.Count, 3u);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 3.0f);
    EXPECT_EQ(values[2], 4.0f);

    // Items are combined as Reals; an index beyond the items is a bad path.
    const f32 ten = 10.0f;
    // Item 1 holds 3 after the removal, so 3 + 10 gives 13; the Sub on item 2 then gives 4 - 10 =
    // -6.
    EXPECT_EQ(handler->Add(&values, SRest({1}).Get(), &ten), 0u);
    EXPECT_EQ(values[1], 13.0f);
    EXPECT_EQ(handler->Sub(&values, SRest({2}).Get(), &ten), 0u);
    EXPECT_EQ(values[2], -6.0f);
    // With three items left, index 3 is the first one outside.
    EXPECT_EQ(handler->Set(&values, SRest({3}).Get(), &ten), 2u);
    const u32 beyond = 3;
    EXPECT_EQ(handler->Sub(&values, SRest({}).Get(), &beyond), 2u);
    EXPECT_EQ(values.Count, 3u);

    // Get hands out addresses, not copies: the container's own address for an empty path, and the
    // address of the stored item for an index. Such an item pointer is good only as long as the
    // array keeps its storage.
    CMwParamValue out;
    EXPECT_EQ(handler->Get(&values, SRest({}).Get(), &out), 0u);
    EXPECT_EQ(out.Value, &values);
    EXPECT_EQ(handler->Get(&values, SRest({2}).Get(), &out), 0u);
    EXPECT_EQ(out.Value, &values[2]);
    EXPECT_EQ(handler->Get(&values, SRest({5}).Get(), &out), 2u);

    // An identifier selects nothing in an array of values.
    CMwParamPath byId;
    byId.PushId(CMwId(7));
    EXPECT_EQ(handler->Get(&values, &byId, &out), 2u);
}

// The buffer keeps its capacity when an item is removed, unlike the fast array above, so the slot
// that falls free has to be emptied explicitly.
TEST(MwArrayContainerTest, StringFastBufferMovesItemsDown)
{
    CFastBuffer<CFastString> names;
    CMwParam* handler = Handler(MwMemberType_String, MwContainer_FastBuffer);
    for (const char* text : {"A", "B", "C"})
    {
        const CFastString name(text);
        EXPECT_EQ(handler->Add(&names, SRest({}).Get(), &name), 0u);
    }
    const CFastString tail("x");
    // Adding to a string item appends text, so "A" becomes "Ax"; the number of items stays the
    // same.
    EXPECT_EQ(handler->Add(&names, SRest({0}).Get(), &tail), 0u);
    EXPECT_STREQ(names[0].GetText(), "Ax");
    const u32 capacity = names.Capacity;
    const u32 first = 0;
    // Removing index 0 from "Ax", "B", "C" moves "B" and "C" down one place each and keeps their
    // order.
    EXPECT_EQ(handler->Sub(&names, SRest({}).Get(), &first), 0u);
    ASSERT_EQ(names.Count, 2u);
    EXPECT_STREQ(names[0].GetText(), "B");
    EXPECT_STREQ(names[1].GetText(), "C");
    EXPECT_EQ(names.Capacity, capacity);
    // The freed slot holds no text.
    EXPECT_EQ(names.Items[2].GetLength(), 0u);

    const CFastString replaced("Z");
    // Set at an item replaces the text, where Add would have given "Cx" style joins.
    EXPECT_EQ(handler->Set(&names, SRest({1}).Get(), &replaced), 0u);
    EXPECT_STREQ(names[1].GetText(), "Z");
    // Set ending at the container does nothing.
    EXPECT_EQ(handler->Set(&names, SRest({}).Get(), &replaced), 0u);
    EXPECT_EQ(names.Count, 2u);

    CFastArray<CFastStringInt> titles;
    CMwParam* wide = Handler(MwMemberType_StringInt, MwContainer_FastArray);
    // Wide strings combine like narrow ones: the first Add appends an item "T", the second joins
    // another "T" to that item.
    const CFastStringInt title("T", 1);
    EXPECT_EQ(wide->Add(&titles, SRest({}).Get(), &title), 0u);
    EXPECT_EQ(wide->Add(&titles, SRest({0}).Get(), &title), 0u);
    EXPECT_TRUE(titles[0].EqualsNoCaseAscii("TT", 2));
}

// A second index in the path goes into the item: 0, 1 and 2 are x, y and z of a vector.
TEST(MwArrayContainerTest, StructItemsTakeAComponentIndex)
{
    CFastBuffer<GmVec3> points;
    CMwParam* handler = Handler(MwMemberType_Vec3, MwContainer_FastBuffer);
    // A 3-4-0 vector has the whole length 5, which the length index is checked against below.
    const GmVec3 a = {3.0f, 4.0f, 0.0f};
    EXPECT_EQ(handler->Add(&points, SRest({}).Get(), &a), 0u);
    EXPECT_EQ(handler->Add(&points, SRest({}).Get(), &a), 0u);
    CMwParamValue out;
    EXPECT_EQ(handler->Get(&points, SRest({1, 2}).Get(), &out), 0u);
    EXPECT_EQ(out.Value, &points[1].z);
    // The length is no field of the vector, so the result is compared by value here and not by
    // address as for z.
    EXPECT_EQ(handler->Get(&points, SRest({1, MwParamPath_LengthIndex}).Get(), &out), 0u);
    EXPECT_EQ(*out.As<f32>(), 5.0f);
    const f32 one = 1.0f;
    // Only z of item 0 changes, from 0 to 1; item 1 was appended with the same values and must
    // keep its 0.
    EXPECT_EQ(handler->Add(&points, SRest({0, 2}).Get(), &one), 0u);
    EXPECT_EQ(points[0].z, 1.0f);
    EXPECT_EQ(points[1].z, 0.0f);
    // A Vec3 ends at component 2, so 3 is a bad path even though item 0 exists.
    EXPECT_EQ(handler->Set(&points, SRest({0, 3}).Get(), &one), 2u);

    // Quaternion items compose as Quat members do.
    CFastArray<GmQuat> rotations;
    CMwParam* quats = Handler(MwMemberType_Quat, MwContainer_FastArray);
    // Composing the identity with turn gives turn itself, so w ends as 0. Adding the components
    // would also leave x at 1 but would keep w at 1, which is why w is checked.
    const GmQuat identity = {1.0f, 0.0f, 0.0f, 0.0f};
    const GmQuat turn = {0.0f, 1.0f, 0.0f, 0.0f};
    quats->Add(&rotations, SRest({}).Get(), &identity);
    EXPECT_EQ(quats->Add(&rotations, SRest({0}).Get(), &turn), 0u);
    EXPECT_EQ(rotations[0].x, 1.0f);
    EXPECT_EQ(rotations[0].w, 0.0f);
}

TEST(MwArrayContainerTest, ItemsOfOtherValueTypes)
{
    // Bool items OR, Enum items add without a range, MwId items never combine.
    CFastBuffer<u32> flags;
    CMwParam* bools = Handler(MwMemberType_Bool, MwContainer_FastBuffer);
    const u32 zero = 0, one = 1;
    // The flag starts at 0 and is combined with 1, giving 1.
    bools->Add(&flags, SRest({}).Get(), &zero);
    EXPECT_EQ(bools->Add(&flags, SRest({0}).Get(), &one), 0u);
    EXPECT_EQ(flags[0], 1u);

    CFastArray<u32> modes;
    CMwParam* enums = Handler(MwMemberType_Enum, MwContainer_FastArray);
    const u32 two = 2;
    enums->Add(&modes, SRest({}).Get(), &two);
    // With no range to wrap in, 2 and 1 simply give 3.
    EXPECT_EQ(enums->Add(&modes, SRest({0}).Get(), &one), 0u);
    EXPECT_EQ(modes[0], 3u);

    CFastBuffer<CMwId> ids;
    CMwParam* idHandler = Handler(MwMemberType_MwId, MwContainer_FastBuffer);
    const CMwId seven(7), eight(8);
    idHandler->Add(&ids, SRest({}).Get(), &seven);
    // Add and Sub on an identifier item report success yet leave it at 7; only the Set further
    // down changes it to 8.
    EXPECT_EQ(idHandler->Add(&ids, SRest({0}).Get(), &eight), 0u);
    EXPECT_EQ(idHandler->Sub(&ids, SRest({0}).Get(), &eight), 0u);
    EXPECT_EQ(ids[0], seven);
    EXPECT_EQ(idHandler->Set(&ids, SRest({0}).Get(), &eight), 0u);
    EXPECT_EQ(ids[0], eight);

    CFastBuffer<GmIso4> locations;
    CMwParam* isos = Handler(MwMemberType_Iso4, MwContainer_FastBuffer);
    GmIso4 identity;
    identity.SetIdentity();
    EXPECT_EQ(isos->Add(&locations, SRest({}).Get(), &identity), 0u);
    const f32 x = 2.0f;
    // The components of an Iso4 are numbered in one flat run, in which index 9 is the x of the
    // translation.
    EXPECT_EQ(isos->Set(&locations, SRest({0, 9}).Get(), &x), 0u);
    EXPECT_EQ(locations[0].trans.x, 2.0f);
}

TEST(MwArrayContainerTest, FastBufferCatCountsEveryListAndNeverResizes)
{
    // Three items are spread over two lists. The handler counts and indexes them as one sequence,
    // so a caller need not know where a list ends.
    SMwMultiListLayout<f32> lists;
    lists.Lists.Add({0, 2});
    lists.Lists.Add({2, 1});
    for (f32 v : {1.0f, 2.0f, 3.0f})
        lists.Items.Add(v);
    CMwParam* handler = Handler(MwMemberType_Real, MwContainer_FastBufferCat);
    CMwParamValue container;
    container.Value = &lists;
    EXPECT_EQ(handler->GetItemCount(&container), 3u);

    const f32 value = 5.0f;
    // Both calls at the container return 0 although they change nothing, so the return value does
    // not tell a caller that the item count stayed at 3.
    EXPECT_EQ(handler->Add(&lists, SRest({}).Get(), &value), 0u);
    const u32 first = 0;
    EXPECT_EQ(handler->Sub(&lists, SRest({}).Get(), &first), 0u);
    EXPECT_EQ(lists.Items.Count, 3u);
    // Items are reached across the lists.
    EXPECT_EQ(handler->Add(&lists, SRest({2}).Get(), &value), 0u);
    // Item 2 is 3 and gets 5 added, giving 8.
    EXPECT_EQ(lists.Items[2], 8.0f);
    EXPECT_EQ(handler->Set(&lists, SRest({3}).Get(), &value), 2u);
}

// Tag and Weight surround the vector, so a write that misses Point or uses a wrong stride shows up
// in one of them.
struct SRecord
{
    u32 Tag;
    GmVec3 Point;
    f32 Weight;
};

TEST(MwArrayContainerTest, StridedArrayReadsRecordsApart)
{
    SRecord records[3] = {{1, {1.0f, 2.0f, 3.0f}, 0.5f}, {2, {4.0f, 5.0f, 6.0f}, 0.5f}, {3, {7.0f, 8.0f, 9.0f}, 0.5f}};
    SMwStridedArray view;
    // The base is the Point of the first record, not the record's start, and the stride is the
    // size of a whole record. Item i therefore lies i records further on, again at Point: item 2
    // is records[2].Point.
    view.Base = reinterpret_cast<u8*>(&records[0].Point);
    view.Stride = sizeof(SRecord);
    view.Count = 3;
    CMwParam* handler = Handler(MwMemberType_Vec3, MwContainer_StridedArray);
    CMwParamValue out;
    EXPECT_EQ(handler->Get(&view, SRest({2}).Get(), &out), 0u);
    EXPECT_EQ(out.Value, &records[2].Point);
    // Item 1 is the vector 4, 5, 6, so its component 1 is 5.
    EXPECT_EQ(handler->Get(&view, SRest({1, 1}).Get(), &out), 0u);
    EXPECT_EQ(*out.As<f32>(), 5.0f);

    const f32 ten = 10.0f;
    // Writing a component goes straight into the record, since the view owns no items; the
    // neighbouring fields must keep 2 and 0.5.
    EXPECT_EQ(handler->Set(&view, SRest({1, 0}).Get(), &ten), 0u);
    EXPECT_EQ(records[1].Point.x, 10.0f);
    EXPECT_EQ(records[1].Tag, 2u);
    EXPECT_EQ(records[1].Weight, 0.5f);
    EXPECT_EQ(handler->Set(&view, SRest({3, 0}).Get(), &ten), 2u);

    // Nothing at the container itself.
    const GmVec3 point = {0.0f, 0.0f, 0.0f};
    const u32 first = 0;
    // A view cannot grow, shrink or be replaced, so all three calls at the container fail with 1.
    // That differs from the 2 of a bad path, and from the joined lists above, which answer 0.
    EXPECT_EQ(handler->Set(&view, SRest({}).Get(), &point), 1u);
    EXPECT_EQ(handler->Add(&view, SRest({}).Get(), &point), 1u);
    EXPECT_EQ(handler->Sub(&view, SRest({}).Get(), &first), 1u);
    EXPECT_EQ(view.Count, 3u);
}

// Provides an owner nod and two item nods, each holding one reference from the fixture. A RefCount
// of 1 in the tests therefore means that nothing else holds the nod.
class MwArrayContainerNodTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Owner = new CTestContainerNod;
        Owner->AddRef();
        for (CTestContainerNod*& item : Items)
        {
            item = new CTestContainerNod;
            item->AddRef();
        }
        // Only Items[1] gets a name, so looking up an item by this identifier has a single match.
        Items[1]->Id.SetFromName("Wheel");
    }
    // Gives back just the fixture's own references; a test must have undone any others it caused
    // by then, or the nods would outlive it.
    void TearDown() override
    {
        Owner->Release();
        for (CTestContainerNod* item : Items)
            item->Release();
    }

    CTestContainerNod* Owner = nullptr;
    CTestContainerNod* Items[2] = {};
};

// The array holds bare pointers, so adding, replacing and removing items must leave each RefCount
// at 1.
TEST_F(MwArrayContainerNodTest, PlainNodItemsAreNotCounted)
{
    CMwParam* handler = Handler(MwMemberType_Class, MwContainer_FastArray);
    // For nod items the value argument is the nod pointer itself, not a pointer to it, which lets
    // nullptr stand for an empty item. After the three calls the array is Items[0], null,
    // Items[1].
    EXPECT_EQ(handler->Add(&Owner->Nods, SRest({}).Get(), Items[0]), 0u);
    EXPECT_EQ(handler->Add(&Owner->Nods, SRest({}).Get(), nullptr), 0u);
    EXPECT_EQ(handler->Add(&Owner->Nods, SRest({}).Get(), Items[1]), 0u);
    EXPECT_EQ(Items[0]->RefCount, 1u);
    EXPECT_EQ(handler->Set(&Owner->Nods, SRest({1}).Get(), Items[0]), 0u);
    EXPECT_EQ(Items[0]->RefCount, 1u);
    // Puts the null back at index 1; the lookup by identifier has to pass over it, and the failing
    // path further down needs it.
    EXPECT_EQ(handler->Set(&Owner->Nods, SRest({1}).Get(), nullptr), 0u);

    // An item by identifier (null items never match), and the path into it.
    CMwParamPath path;
    // The path reads as member Nods, the item named Wheel, then that item's Speed, so it crosses
    // from the owner into another nod.
    path.PushMember(Member("Nods"));
    path.PushId(Items[1]->Id);
    path.PushMember(Member("Speed"));
    const f32 speed = 2.0f;
    EXPECT_EQ(CMwNod_SetParamByPath(Owner, &path, &speed), 0u);
    EXPECT_EQ(Items[1]->Speed, 2.0f);
    // Following a path moves its Position forward, so it must be set back to 0 before the same
    // path is used again.
    path.Position = 0;
    CMwParamValue out;
    EXPECT_EQ(CMwNod_GetParamByPath(Owner, &path, &out), 0u);
    EXPECT_EQ(out.Value, &Items[1]->Speed);

    // The item nod a path goes on in.
    path.Position = 0;
    CMwNod* sub = nullptr;
    EXPECT_EQ(handler->GetSubNod(Owner, &path, &sub), 0u);
    EXPECT_EQ(sub, Items[1]);
    // Position now stands at entry 2, Speed: the member and the item entry are used up, and the
    // caller goes on from there in the nod it was given.
    EXPECT_EQ(path.Position, 2u);

    CMwParamPath nullItem;
    nullItem.PushMember(Member("Nods"));
    nullItem.PushIndex(1);
    nullItem.PushMember(Member("Speed"));
    // Index 1 exists but holds null, so there is no nod to go on in and the path is bad, both here
    // and when setting Speed through it.
    EXPECT_EQ(handler->GetSubNod(Owner, &nullItem, &sub), 2u);
    nullItem.Position = 0;
    EXPECT_EQ(CMwNod_SetParamByPath(Owner, &nullItem, &speed), 2u);

    CMwParamPath outside;
    outside.PushMember(Member("Nods"));
    // The array has three items, so 3 is the first index outside.
    outside.PushIndex(3);
    EXPECT_EQ(handler->GetSubNod(Owner, &outside, &sub), 2u);
    // Only the member: no item, no nod.
    CMwParamPath memberOnly;
    memberOnly.PushMember(Member("Nods"));
    // A path that ends at the member is no error: the result is 0 with a null nod, so a caller
    // must test the pointer as well as the return value.
    EXPECT_EQ(handler->GetSubNod(Owner, &memberOnly, &sub), 0u);
    EXPECT_EQ(sub, nullptr);

    // Containers of values give no sub-nod.
    CMwParamPath points;
    points.PushMember(Member("Points"));
    points.PushIndex(0);
    // Points is still empty here and index 0 does not exist, yet the answer is 0 and null, because
    // vector items can never lead into a nod.
    EXPECT_EQ(Member("Points")->Handler->GetSubNod(Owner, &points, &sub), 0u);
    EXPECT_EQ(sub, nullptr);

    const u32 first = 0;
    EXPECT_EQ(handler->Sub(&Owner->Nods, SRest({}).Get(), &first), 0u);
    EXPECT_EQ(Items[0]->RefCount, 1u);
    // Frees the storage of the array while the owner still lives; the nods in it belong to the
    // fixture and are released in TearDown.
    Owner->Nods.Free();
}

TEST_F(MwArrayContainerNodTest, CountedNodItemsHoldOneReferenceEach)
{
    // The storage type is the same plain pointer array as before; the counting comes from this
    // handler. Items must therefore be added and removed through it, as a direct change to the
    // array would leave the counts wrong.
    CMwParam* handler = MwParam_GetCountedNodArrayHandler(MwContainer_FastArray);
    CFastArray<CMwNod*> nods;
    EXPECT_EQ(handler->Add(&nods, SRest({}).Get(), Items[0]), 0u);
    EXPECT_EQ(handler->Add(&nods, SRest({}).Get(), Items[1]), 0u);
    // One reference is the fixture's and one the array's.
    EXPECT_EQ(Items[0]->RefCount, 2u);
    // Set drops the reference to the old item and takes one to the new: Items[0] goes from 2 to 1,
    // and Items[1], now in both slots, from 2 to 3.
    EXPECT_EQ(handler->Set(&nods, SRest({0}).Get(), Items[1]), 0u);
    EXPECT_EQ(Items[0]->RefCount, 1u);
    EXPECT_EQ(Items[1]->RefCount, 3u);
    const u32 first = 0;
    // Each removal gives back one reference, so Items[1] goes from 3 to 2 and then to 1, the
    // fixture's own.
    EXPECT_EQ(handler->Sub(&nods, SRest({}).Get(), &first), 0u);
    EXPECT_EQ(Items[1]->RefCount, 2u);
    EXPECT_EQ(handler->Sub(&nods, SRest({}).Get(), &first), 0u);
    EXPECT_EQ(Items[1]->RefCount, 1u);
    EXPECT_EQ(nods.Count, 0u);
}

TEST_F(MwArrayContainerNodTest, DataRefItemsCountTheirNods)
{
    CFastBuffer<SMwParamDataRef> refs;
    CMwParam* handler = Handler(MwMemberType_DataRef, MwContainer_FastBuffer);
    SMwParamDataRef ref;
    ref.SetNod(Items[0]);
    EXPECT_EQ(handler->Add(&refs, SRest({}).Get(), &ref), 0u);
    // Three holders: the fixture, the local ref and the copy stored in the buffer.
    EXPECT_EQ(Items[0]->RefCount, 3u);
    SMwParamDataRef other;
    other.SetNod(Items[1]);
    other.Text.SetAscii("Path", 4);
    // Replacing the item releases the buffer's hold on Items[0], which leaves the fixture and ref,
    // and copies the text along with the nod.
    EXPECT_EQ(handler->Set(&refs, SRest({0}).Get(), &other), 0u);
    EXPECT_EQ(Items[0]->RefCount, 2u);
    EXPECT_EQ(refs[0].Text.GetLength(), 4u);
    // DataRef items never combine, and a path past them is bad.
    EXPECT_EQ(handler->Add(&refs, SRest({0}).Get(), &ref), 0u);
    EXPECT_EQ(refs[0].Nod, Items[1]);
    // A DataRef has no components, so a second index after the item finds nothing.
    EXPECT_EQ(handler->Set(&refs, SRest({0, 0}).Get(), &ref), 2u);
    const u32 first = 0;
    EXPECT_EQ(handler->Sub(&refs, SRest({}).Get(), &first), 0u);
    // The fixture and the local other remain; the buffer has given up its reference.
    EXPECT_EQ(Items[1]->RefCount, 2u);
    // Reads the slot behind the count through Items, as the buffer is empty but keeps its storage.
    // A nod left there would still be counted although no item names it.
    EXPECT_EQ(refs.Items[0].Nod, nullptr);
}

struct SVisits
{
    std::vector<u32> Indexes;
};

// The context carries the address of an SVisits as an integer. The last entry of the work path is
// the index of the current item; returning 1 lets the walk go on, since both items are visited.
u32 Visit(uintptr_t context, CMwParamPath* work, uintptr_t)
{
    reinterpret_cast<SVisits*>(context)->Indexes.push_back(u32(work->GetEntryValueFromEnd(0)));
    return 1;
}

TEST_F(MwArrayContainerNodTest, ForEachItemReadsTheContainerThroughThePath)
{
    SRecord records[2] = {};
    // The records live on this test's stack, so the owner's view is valid only within the test;
    // TearDown releases the owner without owning them.
    Owner->Points.Base = reinterpret_cast<u8*>(&records[0].Point);
    Owner->Points.Stride = sizeof(SRecord);
    Owner->Points.Count = 2;
    CMwParamPath path;
    path.PushMember(Member("Points"));
    CMwParamPath work;
    SVisits visits;
    // The walk starts at the owner nod, with path naming the container. The separate work path is
    // what the callback gets, extended by each item's index.
    Member("Points")->Handler->ForEachItem(Owner, &path, &work, reinterpret_cast<uintptr_t>(&visits), Visit, 0, 0);
    EXPECT_EQ(visits.Indexes, (std::vector<u32>{0, 1}));

    // A read-only container is still read-only by path.
    const f32 one = 1.0f;
    CMwParamPath write;
    write.PushMember(Member("Points"));
    write.PushIndex(0);
    write.PushIndex(0);
    // The path leads to x of item 0, which exists, so the 2 comes from the member's read-only
    // flag; the record must still hold 0 afterwards.
    EXPECT_EQ(CMwNod_SetParamByPath(Owner, &write, &one), 2u);
    EXPECT_EQ(records[0].Point.x, 0.0f);
}

} // namespace

namespace {

// Filling the gap from the end moves at most as many items as were removed, at the price of their
// order. Removing two at index 1 of seven leaves four behind the gap, but only 5 and 6 move, into
// slots 1 and 2.
TEST(MwArrayContainerTest, RemoveAtUnorderedFillsTheGapFromTheEnd)
{
    struct SCase
    {
        u32 Index, N;
        std::vector<u32> Expected;
    };
    const SCase cases[] = {
        {1, 2, {0, 5, 6, 3, 4}}, // the last two fill the gap
        {4, 2, {0, 1, 2, 3, 6}}, // one item after the gap
        {5, 2, {0, 1, 2, 3, 4}}, // the gap is the end
        {6, 5, {0, 1, 2, 3, 4, 5}}, // cut at the count
        {7, 1, {0, 1, 2, 3, 4, 5, 6}}, // beyond the count: nothing
    };
    for (const SCase& c : cases)
    {
        // Each item equals its starting index, so the expected lists show directly which item
        // moved where.
        CFastBuffer<u32> buffer;
        for (u32 i = 0; i < 7; i++)
            buffer.Add(i);
        MwFastBuffer_RemoveAtUnordered(buffer, c.Index, c.N);
        EXPECT_EQ(std::vector<u32>(buffer.begin(), buffer.end()), c.Expected) << c.Index << " " << c.N;
    }
}

} // namespace
