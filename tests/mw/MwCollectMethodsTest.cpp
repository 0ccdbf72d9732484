// Methods collected by name over a class and its ancestors, as scripts call them.
#include "MwClassInfo.h"
#include "MwMemberTable.h"
#include "MwNod.h"

#include <gtest/gtest.h>

namespace {

// Without a script name a member is found by its plain name; with one, the script name takes its
// place. The type is fixed to Proc, which is what makes the member a method for the search.
CMwMemberInfo Method(u32 id, const char* name, const char* scriptName = nullptr)
{
    CMwMemberInfo member = MwMember_Value(MwMemberType_Proc, 0, 0, name, MwMemberFlags_ReadWrite);
    member.MemberId = id;
    member.ScriptName = scriptName;
    return member;
}

TEST(MwCollectMethods, TakesTheClassFirstThenEachAncestorByScriptName)
{
    CMwMemberInfo baseMembers[] = {Method(0x2D0F0000, "Spawn"), Method(0x2D0F0001, "Internal_Spawn2", "Spawn"),
                                   MwMember_Value(MwMemberType_Natural, 2, 0, "Spawn", MwMemberFlags_ReadWrite)};
    // The second entry is named "Spawn" but scripts know it as "Create", so a search for "Spawn"
    // passes over it: one match here and two in the base give the count of 3.
    CMwMemberInfo derivedMembers[] = {Method(0x2D0F1000, "Spawn"), Method(0x2D0F1001, "Spawn", "Create"),
                                      Method(0x2D0F1002, "Despawn")};
    CMwMemberInfo* const basePointers[] = {&baseMembers[0], &baseMembers[1], &baseMembers[2]};
    CMwMemberInfo* const derivedPointers[] = {&derivedMembers[0], &derivedMembers[1], &derivedMembers[2]};

    CMwClassInfo base(0x2D0F0000, &CMwNod::ClassInfo, "CTestBase", nullptr, &CMwNod::ChunkTable);
    base.Members = basePointers;
    base.MemberCount = 3;
    CMwClassInfo derived(0x2D0F1000, &base, "CTestDerived", nullptr, &CMwNod::ChunkTable);
    derived.Members = derivedPointers;
    derived.MemberCount = 3;

    CFastBuffer<const CMwMemberInfo*> found;
    CMwClassInfo_CollectMethodsByName(&derived, "Spawn", &found);
    ASSERT_EQ(found.Count, 3u);
    // Addresses are compared, so the search has to hand out the members themselves and not copies.
    EXPECT_EQ(found[0], &derivedMembers[0]);
    EXPECT_EQ(found[1], &baseMembers[0]);
    EXPECT_EQ(found[2], &baseMembers[1]); // by its script name; the Natural is no method

    found.Clear();
    CMwClassInfo_CollectMethodsByName(&derived, "Create", &found);
    ASSERT_EQ(found.Count, 1u);
    EXPECT_EQ(found[0], &derivedMembers[1]);

    found.Clear();
    // The walk goes from the given class towards its parents, so "Despawn" of the derived class is
    // out of reach.
    CMwClassInfo_CollectMethodsByName(&base, "Despawn", &found);
    EXPECT_EQ(found.Count, 0u);
}

} // namespace
