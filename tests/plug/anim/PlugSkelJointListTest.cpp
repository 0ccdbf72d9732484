// Skeletons from flat joint lists: the parent-first order with siblings by
// name, dropped end and excluded joints, sockets, re-linking to the nearest
// kept ancestor, the refused lists, and chains deeper than any call stack.
#include "PlugSkelJointList.h"

#include "StringLogTestSupport.h"
#include "MwNodRef.h"
#include "PlugSkel.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Parent is an index into the same list, with 0xFFFF for a root, and it may point to a later
// entry. Position is in model space, not relative to the parent.
struct SJoint
{
    const char* Name;
    u16 Parent;
    GmVec3 Position;
};

// A captured log and the list's result, held for the test.
struct SBuilt
{
    // This stays empty when the list is refused, so the tests check Skel.Get() before they read
    // through the arrow.
    CMwNodRef Skel;
    std::string Log;
    CPlugSkel* operator->() const { return static_cast<CPlugSkel*>(Skel.Get()); }
};

// The joints are split into the three parallel arrays the function takes. Names that start with
// "#" become sockets, and a null exclusion excludes nothing.
SBuilt Build(const std::vector<SJoint>& joints, const char* exclusion = nullptr, bool singleJoint = false)
{
    std::vector<const char*> names;
    std::vector<u16> parents;
    std::vector<GmIso4> matrices;
    for (const SJoint& joint : joints)
    {
        names.push_back(joint.Name);
        parents.push_back(joint.Parent);
        GmIso4 iso;
        // Unrotated matrices keep the expected socket offsets down to plain differences of
        // positions.
        iso.SetIdentity();
        iso.trans = joint.Position;
        matrices.push_back(iso);
    }
    CStringLog log;
    // One count serves the three arrays, which the loop above fills in step.
    const u32 n = u32(joints.size());
    SBuilt built;
    built.Skel.Set(CPlugSkel_CreateFromJointList(names.data(), n, parents.data(), n, matrices.data(), n, "#", exclusion,
                                                 singleJoint, &log));
    built.Log = log.Text;
    return built;
}

// Joining the names in joint order lets one string comparison check the number of joints, their
// names and their order together.
std::string JointNames(const CPlugSkel* skel)
{
    std::string out;
    for (u16 i = 0; i < skel->JointCount; i++)
        out += std::string(i ? " " : "") + skel->JointNames[i].GetName();
    return out;
}

} // namespace

TEST(PlugSkelJointListTest, DropsEndJointsAndOrdersSiblingsByName)
{
    // Hips_End names parent 4, an entry that comes after it, so the input need not be
    // parent-first. Siblings sort without regard to case: a plain byte comparison would put Hips
    // before b and c.
    const SBuilt built = Build({{"Root", 0xFFFF, {}}, {"c", 0, {}}, {"Hips_End", 4, {}}, {"A", 0, {}},
                                {"Hips", 0, {}}, {"b", 0, {}}});
    ASSERT_TRUE(built.Skel.Get());
    EXPECT_EQ(JointNames(built.operator->()), "Root A b c Hips");
    for (u16 i = 1; i < built->JointCount; i++)
        EXPECT_EQ(built->Parents[i], 0u);
}

TEST(PlugSkelJointListTest, SocketsAndJointsBelowDroppedOnes)
{
    // By their own names RightHand would come before Tip. Tip comes first because the order
    // follows the list's own tree, where it sits below Dummy01. The exclusion "Dummy" also catches
    // "Dummy01", so it need not be the full name.
    const SBuilt built = Build({{"Root", 0xFFFF, {0, 0, 0}},
                                {"RightHand", 0, {1, 0, 0}},
                                {"#Weapon", 1, {1, 2, 0}},
                                {"Blade", 2, {1, 3, 0}},
                                {"Dummy01", 0, {0, 1, 0}},
                                {"Tip", 4, {0, 2, 0}}},
                               "Dummy");
    ASSERT_TRUE(built.Skel.Get());
    // Dummy01 sorts before RightHand: its sub-tree comes first.
    EXPECT_EQ(JointNames(built.operator->()), "Root Tip RightHand Blade");
    // Tip's parent was the excluded dummy, Blade's the socket.
    EXPECT_EQ(built->Parents[1], 0u);
    // Blade hung below the socket, which is no joint, so it moves up to RightHand, now joint 2.
    EXPECT_EQ(built->Parents[3], 2u);
    ASSERT_EQ(built->Sockets.Count, 1u);
    EXPECT_STREQ(built->Sockets[0].Name.GetName(), "Weapon");
    // The socket refers to the hand by its new index 2, not by its list index 1.
    EXPECT_EQ(built->Sockets[0].Joint, 2u);
    // The socket's location is relative to its joint: (1, 2, 0) minus the hand's (1, 0, 0) gives
    // (0, 2, 0).
    EXPECT_EQ(built->Sockets[0].Location.trans.x, 0.f);
    EXPECT_EQ(built->Sockets[0].Location.trans.y, 2.f);
}

TEST(PlugSkelJointListTest, SingleJointKeepsOnlySockets)
{
    const SBuilt built = Build({{"Root", 0xFFFF, {}}, {"#Light", 0, {0, 5, 0}}, {"Arm", 0, {}}}, nullptr, true);
    ASSERT_TRUE(built.Skel.Get());
    ASSERT_EQ(built->JointCount, 1u);
    // The one joint left carries no name, not even the root's, so a lookup by name cannot be
    // relied on in this mode.
    EXPECT_TRUE(built->JointNames[0].IsUnassigned());
    ASSERT_EQ(built->Sockets.Count, 1u);
    EXPECT_EQ(built->Sockets[0].Joint, 0u);
    EXPECT_EQ(built->Sockets[0].Location.trans.y, 5.f);
}

TEST(PlugSkelJointListTest, RefusedLists)
{
    // Two entries without a parent make the whole list fail; the first root is not picked in place
    // of the other.
    const SBuilt twoRoots = Build({{"Left", 0xFFFF, {}}, {"Right", 0xFFFF, {}}});
    EXPECT_EQ(twoRoots.Skel.Get(), nullptr);
    EXPECT_EQ(twoRoots.Log, "more than one root on skel\r\n");

    // The only entry is an end joint. It is dropped first, and the empty remainder is then
    // reported as having no joints.
    const SBuilt none = Build({{"Root_End", 0xFFFF, {}}});
    EXPECT_EQ(none.Skel.Get(), nullptr);
    EXPECT_EQ(none.Log, "No Joints\r\n");
}

TEST(PlugSkelJointListTest, ParentsOutsideTheListLeaveJointsUnreached)
{
    // A joint naming a parent beyond the list, and two that name each other.
    const SBuilt built = Build({{"Root", 0xFFFF, {}}, {"Lost", 9, {}}, {"LoopA", 3, {}}, {"LoopB", 2, {}}});
    ASSERT_TRUE(built.Skel.Get());
    EXPECT_EQ(JointNames(built.operator->()), "Root");
}

TEST(PlugSkelJointListTest, DeepChainsNeedNoCallStack)
{
    // The depth must stay below 0xFFFF: indices are u16, and 0xFFFF itself means no parent.
    constexpr u32 depth = 60000;
    // The strings are allocated before any c_str() is taken. Growing this vector inside the loop
    // could move them and leave the pointers in joints dangling.
    std::vector<std::string> names(depth);
    std::vector<SJoint> joints;
    for (u32 i = 0; i < depth; i++)
    {
        names[i] = "J" + std::to_string(i);
        joints.push_back({names[i].c_str(), u16(i == 0 ? 0xFFFF : i - 1), {0, f32(i), 0}});
    }
    const SBuilt built = Build(joints);
    ASSERT_TRUE(built.Skel.Get());
    ASSERT_EQ(built->JointCount, depth);
    // No joint has more than one child, so sorting siblings changes nothing and the new order
    // equals the list order. The last joint, 59999, has parent 59998.
    EXPECT_EQ(built->Parents[depth - 1], depth - 2);
    EXPECT_TRUE(built->IsAtOrBelow(u16(depth - 1), built->JointNames[0]));
}
