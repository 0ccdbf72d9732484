/*
 * Checks helpers that work on finished geometry: gathering the collidable surfaces of a tree into
 * one compound, comparing two placed visuals, moving geometry that all levels of a mip repeat up
 * to the mip's parent, and scaling pre-light UVs into the unit square. Small builder functions
 * make the visuals and tree nodes by hand. Hoisting rests on the idea of sameness that the
 * comparison test pins down, so both use the same triangle and the same half turn. Visuals are
 * counted, and each test gives back the reference its builder took.
 */
#include "ClassicMem.h"
#include "GmSurfCompound.h"
#include "GmSurfSphere.h"
#include "MwNodRef.h"
#include "PlugSkel.h"
#include "PlugSurface.h"
#include "PlugGeometryUtils.h"
#include "PlugTestEnvironment.h"
#include "PlugTree.h"
#include "PlugTreeVisualMip.h"
#include "PlugVisualIndexedTriangles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// A counted visual over the given positions (the caller releases it).
CPlugVisualIndexedTriangles* NewVisual(const std::vector<GmVec3>& positions)
{
    // The count is raised to 1 for the caller. The box is updated after the vertices are filled
    // in, because it is computed from them and one of the tests reads it.
    auto* visual = new CPlugVisualIndexedTriangles();
    visual->AddRef();
    visual->SetVertexCount(u32(positions.size()));
    for (u32 i = 0; i < positions.size(); i++)
        visual->Vertices[i] = {positions[i], {0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}};
    visual->UpdateBBox();
    return visual;
}

GmIso4 Identity()
{
    GmIso4 iso;
    iso.SetIdentity();
    return iso;
}

// A triangle with no symmetry, in a box from (0, 0, 0) to (2, 1, 0). It can therefore be turned
// within its own box and still end up as different geometry.
const std::vector<GmVec3> Corner = {{0.f, 0.f, 0.f}, {2.f, 0.f, 0.f}, {0.f, 1.f, 0.f}};

// A collidable child of parent, at x when placed, with a sphere surface
// when withSurface.
CPlugTree* CollidableChild(CPlugTree* parent, const char* name, f32 x, bool withSurface)
{
    CPlugTree* node = parent->AddNewChild(nullptr, nullptr);
    CMwId id;
    id.SetFromName(name);
    node->Id = id;
    node->SetFlag(PlugTreeFlag_IsCollidable, true);
    // At x = 0 the node gets no location at all, so this also covers nodes that do not use one.
    if (x != 0.f)
    {
        GmIso4 at = Identity();
        at.trans = {x, 0.f, 0.f};
        node->SetLocation(at);
        node->SetUseLocation(true);
    }
    if (withSurface)
    {
        // The local reference ends with this block, so the node's own reference is what keeps the
        // surface.
        CMwNodRef surface(new CPlugSurface());
        static_cast<CPlugSurface*>(surface.Get())->SetGeom(new GmSurfSphere());
        node->SetSurface(surface.Get());
    }
    return node;
}

TEST(PlugGeometryUtils, CompoundSurfaceGathersTheCollidableNodesOfATree)
{
    CPlugTree* root = new CPlugTree();
    // The root's own flag is checked first; a root that is not collidable gives null whatever is
    // below it.
    EXPECT_EQ(CPlugSurface_CreateCompoundFromTree(root), nullptr); // not collidable
    root->SetFlag(PlugTreeFlag_IsCollidable, true);
    CPlugTree* bare = CollidableChild(root, "Bare", 0.f, false);
    EXPECT_EQ(CPlugSurface_CreateCompoundFromTree(root), nullptr); // nothing to collide with

    // A wheel at x = 2 under the bare node at x = 1 (placements compose), a
    // door at x = 5, and a hidden branch that is not collidable.
    bare->SetLocation([] {
        GmIso4 at = Identity();
        at.trans = {1.f, 0.f, 0.f};
        return at;
    }());
    // The location has an effect only with this flag set. The node was created at x = 0 and so had
    // neither.
    bare->SetUseLocation(true);
    CollidableChild(bare, "Wheel", 2.f, true);
    CollidableChild(root, "Door", 5.f, true);
    CPlugTree* off = CollidableChild(root, "Off", 0.f, false);
    // Clears the flag the helper has just set. Inside is collidable and has a surface, yet it must
    // not be gathered, as the walk stops at a node that is not collidable.
    off->SetFlag(PlugTreeFlag_IsCollidable, false);
    CollidableChild(off, "Inside", 0.f, true);

    CMwNodRef held(CPlugSurface_CreateCompoundFromTree(root));
    auto* surface = static_cast<CPlugSurface*>(held.Get());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->GetGeom()->Type, u32(GmSurfType_Compound));
    auto* compound = static_cast<GmSurfCompound*>(surface->GetGeom());
    ASSERT_EQ(compound->Children.Count, 2u);
    // Placements add up along the branch: 1 for the bare node plus 2 for the wheel gives 3. The
    // bare node has no surface and gets no entry of its own.
    EXPECT_EQ(compound->ChildLocations[0].trans.x, 3.f);
    EXPECT_EQ(compound->ChildLocations[1].trans.x, 5.f);
    // Each child's id is the index of its joint in the skeleton, and each joint bears the name of
    // the tree node. The order is that of the walk, with Wheel, deeper in the first branch, before
    // Door.
    EXPECT_EQ(compound->ChildIds[0], 0u);
    EXPECT_EQ(compound->ChildIds[1], 1u);
    auto* skel = MwNod_Cast<CPlugSkel>(surface->Skel);
    ASSERT_NE(skel, nullptr);
    ASSERT_EQ(skel->JointCount, 2u);
    EXPECT_STREQ(skel->JointNames[0].GetName(), "Wheel");
    EXPECT_STREQ(skel->JointNames[1].GetName(), "Door");
    EXPECT_EQ(skel->RefCount, 1u); // the surface holds the only reference
    root->Delete(1);
}

TEST(PlugGeometryUtils, SameGeometryComparesPlacedPositions)
{
    // Half a turn about z through the box centre (1, 0.5, 0): the box lands on
    // itself, the corner does not.
    GmIso4 turned = Identity();
    turned.rot.SetIdentity();
    turned.rot.m00 = -1.f;
    turned.rot.m11 = -1.f;
    // Together with the rotation this maps (x, y) to (2 - x, 1 - y). The corner (0, 0) goes to (2,
    // 1), which is not one of the triangle's positions, while the box stays the same.
    turned.trans = {2.f, 1.f, 0.f};
    GmIso4 shifted = Identity();
    shifted.trans = {5.f, 0.f, 0.f};
    // Every case compares the triangle Corner under PlacementA with the positions B under
    // PlacementB. What counts is the placed result: equal shifts on both sides match, a shift on
    // one side does not.
    struct SCase
    {
        const char* Name;
        std::vector<GmVec3> B;
        GmIso4 PlacementA, PlacementB;
        bool Same;
    } cases[] = {
        {"same positions in another order", {Corner[2], Corner[0], Corner[1]}, Identity(), Identity(), true},
        {"one position moved by 0.003", {Corner[0], Corner[1], {0.003f, 1.f, 0.f}}, Identity(), Identity(), false},
        {"a copy turned about its box centre", Corner, Identity(), turned, false},
        {"both moved alike", Corner, shifted, shifted, true},
        {"one moved", Corner, Identity(), shifted, false},
        {"another vertex count", {Corner[0], Corner[1]}, Identity(), Identity(), false},
    };
    for (const SCase& c : cases)
    {
        CPlugVisualIndexedTriangles* a = NewVisual(Corner);
        CPlugVisualIndexedTriangles* b = NewVisual(c.B);
        EXPECT_EQ(CPlugVisual_IsSameGeometry(a, c.PlacementA, b, c.PlacementB), c.Same) << c.Name;
        a->Release();
        b->Release();
    }
}

// A mip under root whose two levels each hold the shared corner and a level
// of their own.
struct SMipFixture
{
    // The root is a member and the other nodes are allocated and attached below it. Both levels
    // contain a copy of the same triangle as child 0, made from separate visuals, so a match has
    // to come from the positions and not from the pointer.
    CPlugTree Root;
    CPlugTreeVisualMip* Mip = new CPlugTreeVisualMip();
    CPlugTree* Levels[2] = {new CPlugTree(), new CPlugTree()};

    SMipFixture()
    {
        for (u32 i = 0; i < 2; i++)
        {
            CPlugVisualIndexedTriangles* shared = NewVisual(Corner);
            // These positions all have x of 10 or more, far from the shared triangle, whose box
            // centre is at x = 1. The hoist test tells by this which child was left in a level.
            CPlugVisualIndexedTriangles* own = NewVisual({{f32(10 + i), 0.f, 0.f}, {11.f, 1.f, 0.f}, {10.f, 2.f, 0.f}});
            Levels[i]->AddNewChild(shared, nullptr);
            Levels[i]->AddNewChild(own, nullptr);
            // The tree nodes keep their own references, so the ones from NewVisual are given back
            // here.
            shared->Release();
            own->Release();
            Mip->AddLevel(Levels[i], f32(10 * (i + 1)));
        }
        Root.AddChild(Mip);
    }
};

TEST(PlugGeometryUtils, HoistMovesNodesEveryLevelRepeatsToTheMipParent)
{
    SMipFixture f;
    // Starts with a value that cannot be the answer, so the check below shows that the function
    // wrote it.
    u32 examined = 99;
    EXPECT_EQ(CPlugTree_HoistSharedMipGeometry(&f.Root, &examined), 1u);
    EXPECT_EQ(examined, 2u); // the visual nodes of the finest level
    ASSERT_EQ(f.Root.Childs.Count, 2u);
    // The mip keeps its place and the hoisted node is added after it.
    EXPECT_EQ(f.Root.Childs[0], f.Mip);
    CPlugTree* hoisted = f.Root.Childs[1];
    ASSERT_NE(hoisted->Visual, nullptr);
    EXPECT_EQ(hoisted->Visual->GetVertexCount(), 3u);
    EXPECT_FALSE(hoisted->Flags & PlugTreeFlag_UseLocation); // placed as it was
    for (CPlugTree* level : f.Levels)
    {
        // The repeated triangle has to leave every level, not just the finest, or it would be
        // drawn twice.
        ASSERT_EQ(level->Childs.Count, 1u);
        EXPECT_GE(level->Childs[0]->Visual->GetBoundingBox().Center.x, 10.f);
    }
}

TEST(PlugGeometryUtils, HoistKeepsAMipWhoseLevelsDiffer)
{
    SMipFixture f;
    // The second level's copy of the corner is turned: not the same geometry.
    GmIso4 turned = Identity();
    // The turned copy has the same vertex count and the same box as the first level's triangle.
    // Comparing boxes alone would wrongly hoist it.
    turned.rot.m00 = -1.f;
    turned.rot.m11 = -1.f;
    turned.trans = {2.f, 1.f, 0.f};
    f.Levels[1]->Childs[0]->SetLocation(turned);
    f.Levels[1]->Childs[0]->SetUseLocation(true);
    u32 examined = 0;
    EXPECT_EQ(CPlugTree_HoistSharedMipGeometry(&f.Root, &examined), 0u);
    EXPECT_EQ(f.Root.Childs.Count, 1u);
    // When nothing matches, no level may lose a child; a partial move would leave one level
    // without its triangle.
    EXPECT_EQ(f.Levels[0]->Childs.Count, 2u);
    EXPECT_EQ(f.Levels[1]->Childs.Count, 2u);
}

// A visual of n vertices with one two-component layer holding uvs.
CPlugVisualIndexedTriangles* NewUvVisual(const std::vector<f32>& uvs)
{
    // Two floats make one vertex, so six values give three vertices. The positions are all zero,
    // as these tests look at the UVs only.
    CPlugVisualIndexedTriangles* visual = NewVisual(std::vector<GmVec3>(uvs.size() / 2, GmVec3{0.f, 0.f, 0.f}));
    void* data = ClassicMem_Alloc(uvs.size() * sizeof(f32));
    std::memcpy(data, uvs.data(), uvs.size() * sizeof(f32));
    EXPECT_EQ(visual->AddTexCoordLayerData(data), 0);
    return visual;
}

// Returns a copy, so a result taken before a call can be compared with one taken after it.
std::vector<f32> UvsOf(CPlugVisual* visual)
{
    const SPlugVisualTexCoordLayer* layer = visual->GetTexCoordLayerRecord(0);
    const f32* data = reinterpret_cast<const f32*>(layer->Data);
    return std::vector<f32>(data, data + 2 * layer->Count);
}

TEST(PlugGeometryUtils, PreLightUvsAreFittedIntoTheUnitSquare)
{
    CPlugVisualIndexedTriangles* wide = NewUvVisual({0.f, 0.f, 2.f, 0.5f, 1.f, 1.f});
    CPlugVisualIndexedTriangles* narrow = NewUvVisual({0.f, 0.f, 0.5f, 0.5f, 1.f, 1.f});
    // Together the largest value is 2: both are scaled by 0.99 / 2.
    SPlugPreLightUv both[2] = {{wide, 0}, {narrow, 0}};
    CPlugVisual_FitPreLightUvs(both, 2);
    // One scale serves all visuals in the list: 0.99 / 2 = 0.495 turns the largest value 2 into
    // 0.99. The narrow visual was within range by itself and is still scaled, so that both keep
    // their sizes relative to each other.
    EXPECT_EQ(UvsOf(wide), (std::vector<f32>{0.f, 0.f, 2.f * 0.495f, 0.5f * 0.495f, 0.495f, 0.495f}));
    EXPECT_FLOAT_EQ(UvsOf(narrow)[2], 0.5f * 0.495f);
    // Within [0, 1], or a layer index past the eight, nothing changes.
    const std::vector<f32> before = UvsOf(narrow);
    // After the first call the narrow visual's largest value is 0.495. It stays there, so small
    // UVs are not stretched to fill the square.
    SPlugPreLightUv alone[2] = {{narrow, 0}, {wide, 9}};
    CPlugVisual_FitPreLightUvs(alone, 2);
    EXPECT_EQ(UvsOf(narrow), before);
    wide->Release();
    narrow->Release();
}

} // namespace
