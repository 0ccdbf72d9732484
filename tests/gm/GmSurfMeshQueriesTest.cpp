// Shapes against collision meshes: contacts of spheres, multi-spheres,
// ellipsoids, boxes and polyhedra, sweeps of spheres, boxes and polyhedra,
// segment casts, and every mesh routine against a loop over all triangles.
#include "GmCapsuleQueries.h"
#include "GmConvexSet.h"
#include "GmQueryTestSupport.h"
#include "GmSphereTriangle.h"
#include "GmSurfBox.h"
#include "GmSurfCapsule.h"
#include "GmSurfConvexPolyhedron.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfMeshQueries.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfPairTables.h"
#include "GmSurfQueryHelpers.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"
#include "GmSurfSphereLocated.h"
#include "GmSurfVCylinder.h"
#include "GmVCylinderSweep.h"
#include "MainThreadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

::testing::Environment* const MainThread = ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

// The default material 2 differs from the 1, 4 and 7 that the floors in these tests carry, so a
// contact shows which side a material came from.
struct CSphere : GmSurfSphere {
    explicit CSphere(f32 radius, u8 materialId = 2)
    {
        Radius = radius;
        MaterialId = materialId;
    }
};

// The centre is kept apart from the placement, so a box may sit away from its own origin; one test
// below depends on that.
struct CBox : GmSurfBox {
    CBox(const GmVec3& centre, const GmVec3& half)
    {
        Box = {centre, half};
        MaterialId = 2;
    }
};

struct CEllipsoid : GmSurfEllipsoid {
    explicit CEllipsoid(const GmVec3& radii) { Radii = radii; }
};

using HitKey = std::tuple<u32, f32, f32, f32, f32, f32, f32, f32, u32>;

// The tree meets the triangles in another order than a plain loop, so both lists are sorted before
// they are compared. The floats are compared exactly, without a tolerance. The loops below must
// therefore do the same arithmetic in the same order as the mesh routines, and a NaN would make
// two lists unequal.
std::vector<HitKey> Keys(const CHits& hits)
{
    std::vector<HitKey> keys;
    for (u32 i = 0; i < hits.Buffer.Count; i++)
    {
        const GmSurfHit& h = hits[i];
        keys.emplace_back(h.FeatureIndex, h.T, h.Point.x, h.Point.y, h.Point.z, h.Normal.x, h.Normal.y, h.Normal.z,
                          h.MaterialId);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

using ContactKey = std::tuple<f32, f32, f32, f32, f32, f32, f32, f32, f32, u32, u32>;

// Covers just the fields that the loops can be held to: PointA, FeatureNormal, MaterialIdA and the
// placements are left out. FeatureIndex is compared even where a loop does not set it, and then
// counts as NewContact left it.
std::vector<ContactKey> Keys(const CContacts& contacts)
{
    std::vector<ContactKey> keys;
    for (u32 i = 0; i < contacts.Count(); i++)
    {
        const GmSurfContact& c = contacts[i];
        keys.emplace_back(c.PointB.x, c.PointB.y, c.PointB.z, c.Normal.x, c.Normal.y, c.Normal.z, c.Penetration.x,
                          c.Penetration.y, c.Penetration.z, c.FeatureIndex, c.MaterialIdB);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Both placements are locals of this call, so a placement pointer in a collected contact must not
// be followed after it returns.
void ContactSphere(GmSurf* sphere, const GmVec3& at, GmSurfMesh* mesh, const GmIso4& meshAt, CContacts& contacts)
{
    GmSurfPlacement a = Place(sphere, At(at)), b = Place(mesh, meshAt);
    GmSurf_ContactSphereMesh(&a, &b, &contacts.Q);
}

} // namespace

TEST(GmSurfMeshQueries, SphereContactsAtTheFaceAVertexAndBehind)
{
    CMeshInUse floor(Floor(10, 7));
    CSphere sphere(1);
    const GmIso4 turned = QuarterX({0, 0, 0}); // the floor becomes the wall z = 0 facing +z

    CContacts face;
    ContactSphere(&sphere, {1, 2, 0.5f}, floor.Mesh, turned, face);
    // The floor is made of two triangles, so the number of contacts is not fixed; each one found
    // has to pass the checks in the loop.
    ASSERT_GE(face.Count(), 1u);
    for (u32 i = 0; i < face.Count(); i++)
    {
        // For a sphere against a mesh this is not a triangle number: it is 1 for a contact on the
        // face and 0 for one on an edge or vertex.
        EXPECT_EQ(face[i].FeatureIndex, 1u);
        ExpectNear3(face[i].Normal, {0, 0, 1});
        ExpectNear3(face[i].FeatureNormal, {0, 0, 1});
        // The centre is 0.5 in front of the wall and the radius is 1, so 1 - 0.5 = 0.5 is inside.
        ExpectNear3(face[i].Penetration, {0, 0, 0.5f});
        ExpectNear3(face[i].PointB, {1, 2, 0});
        // The deepest point of the sphere, the centre less one radius along the normal: 0.5 - 1 =
        // -0.5.
        ExpectNear3(face[i].PointA, {1, 2, -0.5f});
        EXPECT_EQ(face[i].MaterialIdA, 2);
        EXPECT_EQ(face[i].MaterialIdB, 7);
    }

    // Beyond the corner (10, 0, 10) of the floor, diagonally out and up.
    CContacts corner;
    // The centre is (0.4, 0.5, 0.4) from the corner. The squared distance is 0.16 + 0.25 + 0.16 =
    // 0.57, less than 1, so the sphere reaches the corner although its centre is not above the
    // floor. The normal follows this offset instead of the floor's normal.
    ContactSphere(&sphere, {10.4f, 0.5f, 10.4f}, floor.Mesh, At({0, 0, 0}), corner);
    ASSERT_GE(corner.Count(), 1u);
    EXPECT_EQ(corner[0].FeatureIndex, 0u);
    const GmVec3 toCentre = GmVec3{0.4f, 0.5f, 0.4f} * (1 / std::sqrt(0.57f));
    ExpectNear3(corner[0].Normal, toCentre);
    ExpectNear3(corner[0].PointB, {10, 0, 10});

    CContacts behind;
    // The sphere does cross the floor's plane, but its centre is 0.5 behind it, and contacts are
    // made from the front only.
    ContactSphere(&sphere, {1, -0.5f, 1}, floor.Mesh, At({0, 0, 0}), behind);
    EXPECT_EQ(behind.Count(), 0u);
    EXPECT_EQ(behind.Q.Touching, 0u);

    // Built with false, the query is asked only whether the shapes touch. The answer is in
    // Touching, and Decided says that it is settled.
    CContacts question(false);
    ContactSphere(&sphere, {0, 0.5f, 0}, floor.Mesh, At({0, 0, 0}), question);
    EXPECT_EQ(question.Q.Touching, 1u);
    EXPECT_EQ(question.Q.Decided, 1u);
}

TEST(GmSurfMeshQueries, ReversedPairsFlipAndIdleMeshesFindNothing)
{
    // Fills the table that is indexed below, so it has to run first.
    GmSurf_InitPairTables();
    CMeshInUse floor(Floor());
    CSphere sphere(1);
    GmSurfPlacement s = Place(&sphere, At({0, 0.5f, 0})), m = Place(floor.Mesh, At({0, 0, 0}));
    CContacts reversed;
    // The entry for a pair is the first kind times the number of kinds plus the second. With the
    // mesh first, the mesh becomes side A: its material and placement move there and the normal
    // turns to point down, from the sphere to the floor.
    GmSurf_ContactTable[GmSurfType_Mesh * GmSurfType_Count + GmSurfType_Sphere](&m, &s, &reversed.Q);
    ASSERT_GE(reversed.Count(), 1u);
    ExpectNear3(reversed[0].Normal, {0, -1, 0});
    EXPECT_EQ(reversed[0].PlacementA, &m);
    EXPECT_EQ(reversed[0].MaterialIdA, 1);

    // The same floor as above, but not put in use, so the missing results can come only from that
    // state.
    CMeshInUse idle(Floor(), false);
    GmSurfPlacement idleMesh = Place(idle.Mesh, At({0, 0, 0}));
    // Falls from 2 to -2, a path that would cross the floor if the mesh were in use.
    GmSurfPlacement mover = Place(&sphere, At({0, 2, 0}), {0, -4, 0});
    CContacts contacts;
    GmSurf_ContactSphereMesh(&s, &idleMesh, &contacts.Q);
    CHits hits;
    GmSurf_SweepSphereMesh(nullptr, &mover, &idleMesh, nullptr, &hits.Q);
    const GmSegment segment = {{0, 2, 0}, {0, -4, 0}};
    // Adds to the same hits as the sweep, so the one check at the end covers both.
    GmSurf_SegmentCastMesh(nullptr, &segment, &idleMesh, nullptr, &hits.Q);
    EXPECT_EQ(contacts.Q.Touching, 0u);
    EXPECT_TRUE(hits.Nothing());
}

TEST(GmSurfMeshQueries, MultiSphereAndEllipsoidContacts)
{
    CMeshInUse floor(Floor());
    GmSurfMultiSphere spheres;
    spheres.AddSphere({0, 0, 0}, 0.5f);
    spheres.AddSphere({3, 0, 0}, 0.5f);
    spheres.AddSphere({6, 5, 0}, 0.5f); // far above
    // With radius 0.5 at height 0.4, the first two spheres are each 0.1 deep. The third is at 5.4
    // and out of reach.
    GmSurfPlacement a = Place(&spheres, At({0, 0.4f, 0})), b = Place(floor.Mesh, At({0, 0, 0}));
    CContacts contacts;
    GmSurf_ContactMultiSphereMesh(&a, &b, &contacts.Q);
    ASSERT_GE(contacts.Count(), 2u);
    for (u32 i = 0; i < contacts.Count(); i++)
        ExpectNear3(contacts[i].Penetration, {0, 0.1f, 0});
    // Relies on the contacts coming in the order of the spheres: the last one belongs to the
    // second sphere, whose lowest point is at 0.4 - 0.5 = -0.1.
    ExpectNear3(contacts[contacts.Count() - 1].PointA, {3, -0.1f, 0});

    // Flattened to half height: 0.4 above the floor it is 0.1 into it.
    CEllipsoid ellipsoid({1, 0.5f, 2});
    GmSurfPlacement e = Place(&ellipsoid, At({3, 0.4f, -3}));
    CContacts ellipsoidContacts;
    GmSurf_ContactEllipsoidMesh(&e, &b, &ellipsoidContacts.Q);
    ASSERT_GE(ellipsoidContacts.Count(), 1u);
    const GmSurfContact& c = ellipsoidContacts[0];
    EXPECT_EQ(c.FeatureIndex, 1u);
    ExpectNear3(c.Normal, {0, 1, 0});
    ExpectNear3(c.Penetration, {0, 0.1f, 0});
    // The lowest point of the ellipsoid, back in world space after the test in the unit map: 0.4 -
    // 0.5 = -0.1.
    ExpectNear3(c.PointA, {3, -0.1f, -3});
    ExpectNear3(c.PointB, {3, 0, -3});

    // Radii at or below the tolerance give nothing: the unit map would divide by them.
    for (const GmVec3& radii : {GmVec3{1, 1e-5f, 1}, GmVec3{0, 1, 1}, GmVec3{1, 1, QueryNaN}})
    {
        CEllipsoid flat(radii);
        GmSurfPlacement f = Place(&flat, At({0, 0, 0}));
        CContacts none;
        GmSurf_ContactEllipsoidMesh(&f, &b, &none.Q);
        EXPECT_EQ(none.Q.Touching, 0u);
    }
}

TEST(GmSurfMeshQueries, BoxAndPolyhedronContactsAndSweeps)
{
    CMeshInUse floor(Floor(10, 4));
    GmSurfPlacement mesh = Place(floor.Mesh, At({0, 0, 0}));

    // A box whose own box sits off its origin, at (2, 0.5, 0) from it.
    CBox box({2, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    // The box has its centre 0.5 above its origin and a half height of 0.5, so its underside is
    // level with the origin. Placing the origin at -0.05 puts it 0.05 into the floor.
    GmSurfPlacement resting = Place(&box, At({0, -0.05f, 0}));
    CContacts contacts;
    GmSurf_ContactBoxMesh(&resting, &mesh, &contacts.Q);
    ASSERT_GE(contacts.Count(), 1u);
    ExpectNear3(contacts[0].Normal, {0, 1, 0});
    // The depth includes the margin of 1e-4 within which the overlap test already counts shapes as
    // touching.
    EXPECT_NEAR(contacts[0].Penetration.y, 0.05f + 1e-4f, 1e-5f);
    // This is the origin of the placement, not a touched point; the box itself lies between 1.5
    // and 2.5 in x.
    ExpectNear3(contacts[0].PointA, {0, -0.05f, 0});
    EXPECT_EQ(contacts[0].FeatureIndex, 0u);
    EXPECT_EQ(contacts[0].MaterialIdB, 4);

    // The underside starts at 2 and moves by 4, so it reaches the floor at T = 0.5.
    GmSurfPlacement falling = Place(&box, At({0, 2, 0}), {0, -4, 0});
    CHits hits(true);
    GmSurf_SweepBoxMesh(nullptr, &falling, &mesh, nullptr, &hits.Q);
    ASSERT_TRUE(hits.Q.AnyHit);
    EXPECT_NEAR(hits[0].T, 0.5f, 1e-5f);
    ExpectNear3(hits[0].Normal, {0, 1, 0});
    EXPECT_NEAR(hits[0].Point.y, 0, 1e-5f);
    EXPECT_NEAR(hits[0].Point.x, 1.5f, 1e-5f) << "a corner of the box where GetBox puts it";
    // In a sweep the feature is the index of the triangle, and the floor has two.
    EXPECT_LT(hits[0].FeatureIndex, 2u);

    GmSurfConvexPolyhedron prism;
    prism.Kind = 1;
    prism.BuildPrism(0.5f, 0.2f, 1.0f);
    prism.MaterialId = 2;
    // The turn by 0.4 leaves the base level. The base lies at the prism's own y = 0, so the height
    // of -0.05 is again the depth.
    GmSurfPlacement poly = Place(&prism, Rotated(0, 0.4f, 0, {1, -0.05f, 1}));
    CContacts polyContacts;
    GmSurf_ContactConvexPolyhedronMesh(&poly, &mesh, &polyContacts.Q);
    ASSERT_GE(polyContacts.Count(), 1u);
    ExpectNear3(polyContacts[0].Normal, {0, 1, 0});
    EXPECT_NEAR(polyContacts[0].Penetration.y, 0.05f + 1e-4f, 1e-5f);

    // The base falls from 1 by 2, which gives T = 0.5.
    GmSurfPlacement polyFalling = Place(&prism, Rotated(0, 0.4f, 0, {1, 1, 1}), {0, -2, 0});
    CHits polyHits(true);
    GmSurf_SweepConvexPolyhedronMesh(nullptr, &polyFalling, &mesh, nullptr, &polyHits.Q);
    ASSERT_TRUE(polyHits.Q.AnyHit);
    EXPECT_NEAR(polyHits[0].T, 0.5f, 1e-5f);
    ExpectNear3(polyHits[0].Normal, {0, 1, 0});
    EXPECT_NEAR(polyHits[0].Point.y, 0, 1e-5f);

    // The low byte of a filter names the material to skip. It is 4 here, the material given to
    // this floor, so both triangles drop out of a sweep that has just been seen to hit.
    const u32 filter = 4;
    CHits filtered(true);
    GmSurf_SweepBoxMesh(&filter, &falling, &mesh, nullptr, &filtered.Q);
    EXPECT_TRUE(filtered.Nothing());
}

TEST(GmSurfMeshQueries, SphereSweepsOfEveryKindOfSphere)
{
    CMeshInUse floor(Floor());
    // The floor is at y = -1. A fall from 1 by 3 has 1 - 0.5 + 1 = 1.5 to go, so T is 0.5; a rise
    // from -3 by 4 also has 1.5 to go, so T is 0.375.
    GmSurfPlacement mesh = Place(floor.Mesh, At({0, -1, 0}));
    CSphere sphere(0.5f);
    struct SCase {
        const char* Name;
        GmVec3 From, Motion;
        // Passed even when it is 0, which names surface 0 and so does not match this floor, whose
        // material is 1.
        u32 Filter;
        f32 T; // -1: no hit
    };
    const SCase cases[] = {
        {"falling", {0.3f, 1, 0.2f}, {0, -3, 0}, 0, 0.5f},
        {"from below, one-sided", {0.3f, -3, 0.2f}, {0, 4, 0}, 0, -1},
        {"from below, two-sided: the whole plane reversed", {0.3f, -3, 0.2f}, {0, 4, 0}, GmSurfFilter_TwoSided,
         0.375f},
        {"filtered by surface id", {0.3f, 1, 0.2f}, {0, -3, 0}, 1, -1},
        {"NaN start", {QueryNaN, 1, 0.2f}, {0, -3, 0}, 0, -1},
        {"infinite motion", {0.3f, 1, 0.2f}, {0, -QueryInf, 0}, 0, -1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        GmSurfPlacement mover = Place(&sphere, At(c.From), c.Motion);
        CHits hits(true);
        GmSurf_SweepSphereMesh(&c.Filter, &mover, &mesh, nullptr, &hits.Q);
        // A negative T marks a case without a hit. The checks after this block read hits[0], so
        // such a case has to leave the loop here.
        if (c.T < 0)
        {
            EXPECT_TRUE(hits.Nothing());
            continue;
        }
        ASSERT_TRUE(hits.Q.AnyHit);
        EXPECT_NEAR(hits[0].T, c.T, 1e-5f);
        // The normal opposes the motion, so from below it points down, as the two-sided filter
        // turns the triangle round.
        ExpectNear3(hits[0].Normal, {0, c.Motion.y > 0 ? -1.0f : 1.0f, 0});
        EXPECT_EQ(hits[0].Placement, &mesh);
        EXPECT_EQ(hits[0].MaterialId, 1);
    }

    // Two-sided, a sphere already crossing the back of a triangle and moving
    // towards it is pushed out of the back, as from a front.
    GmSurfPlacement under = Place(&sphere, At({0.3f, -1.2f, 0.2f}), {0, 1, 0});
    const u32 twoSided = GmSurfFilter_TwoSided;
    CHits back(true);
    GmSurf_SweepSphereMesh(&twoSided, &under, &mesh, nullptr, &back.Q);
    ASSERT_TRUE(back.Q.Pushed);
    ExpectNear3(back.Q.Push, {0, -0.3f, 0});
    ASSERT_TRUE(back.Q.AnyHit);
    EXPECT_EQ(back[0].T, 0.0f);
    ExpectNear3(back[0].Normal, {0, -1, 0});

    // A located sphere on a turned placement: the quarter turn about x takes
    // its centre (0, 0, -2) to (0, 2, 0), so it falls from 3 rather than 1.
    GmSurfSphereLocated located;
    located.Centre = {0, 0, -2};
    located.Radius = 0.5f;
    GmSurfPlacement turned = Place(&located, QuarterX({0.3f, 1, 0.2f}), {0, -4, 0});
    CHits locatedHits(true);
    GmSurf_SweepSphereLocatedMesh(nullptr, &turned, &mesh, nullptr, &locatedHits.Q);
    ASSERT_TRUE(locatedHits.Q.AnyHit);
    // The sphere's lowest point starts at 3 - 0.5 = 2.5 and has 3.5 to go to the floor at -1, so T
    // is 3.5 / 4 = 0.875.
    EXPECT_NEAR(locatedHits[0].T, (3 - 0.5f + 1) / 4, 1e-5f);
    ExpectNear3(locatedHits[0].Point, {0.3f, -1, 0.2f});

    GmSurfMultiSphere spheres;
    spheres.AddSphere({0, 0, 0}, 0.5f);
    // The lowest point of this sphere is at 1 - 0.5 - 0.25 = 0.25, so it has 1.25 to go where the
    // first sphere has 1.5. In nearest-only mode the hit kept has to be this one, although it is
    // tested second.
    spheres.AddSphere({0, -0.5f, 0}, 0.25f);
    GmSurfPlacement multi = Place(&spheres, At({0.3f, 1, 0.2f}), {0, -3, 0});
    CHits multiHits(true);
    GmSurf_SweepMultiSphereMesh(nullptr, &multi, &mesh, nullptr, &multiHits.Q);
    ASSERT_TRUE(multiHits.Q.AnyHit);
    EXPECT_NEAR(multiHits[0].T, 1.25f / 3, 1e-5f);
}

TEST(GmSurfMeshQueries, SegmentCasts)
{
    CMeshInUse floor(Floor());
    GmSurfPlacement mesh = Place(floor.Mesh, QuarterX({0, 0, 1})); // the wall z = 1 facing +z
    struct SCase {
        const char* Name;
        GmVec3 Origin, Delta;
        u32 Filter;
        f32 T; // -1: no hit
    };
    // With the wall at 1, the cast from 3 by -4 crosses it after 2 of 4, T = 0.5, and so does the
    // one from -1 by 4. A start on the wall counts as a hit at 0, while the cast from 3 by -1
    // stops at 2.
    const SCase cases[] = {
        {"in front, moving in", {0.5f, 0.2f, 3}, {0, 0, -4}, 0, 0.5f},
        {"from the plane itself", {0.5f, 0.2f, 1}, {0, 0, -4}, 0, 0},
        {"from behind, one-sided", {0.5f, 0.2f, -1}, {0, 0, 4}, 0, -1},
        {"from behind, two-sided", {0.5f, 0.2f, -1}, {0, 0, 4}, GmSurfFilter_TwoSided, 0.5f},
        {"ending before", {0.5f, 0.2f, 3}, {0, 0, -1}, 0, -1},
        {"outside the triangles", {20, 0.2f, 3}, {0, 0, -4}, 0, -1},
        {"filtered", {0.5f, 0.2f, 3}, {0, 0, -4}, 1, -1},
        {"no length", {0.5f, 0.2f, 3}, {0, 0, 0}, 0, -1},
        {"NaN delta", {0.5f, 0.2f, 3}, {0, 0, QueryNaN}, 0, -1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const GmSegment segment = {c.Origin, c.Delta};
        // Nearest-only, so index 0 is the only hit to look at.
        CHits hits(true);
        GmSurf_SegmentCastMesh(&c.Filter, &segment, &mesh, nullptr, &hits.Q);
        if (c.T < 0)
        {
            EXPECT_TRUE(hits.Nothing());
            continue;
        }
        ASSERT_TRUE(hits.Q.AnyHit);
        EXPECT_NEAR(hits[0].T, c.T, 1e-6f);
        ExpectNear3(hits[0].Normal, {0, 0, 1}); // the triangle's own normal, also from behind
        ExpectNear3(hits[0].Point, c.Origin + c.Delta * c.T);
        EXPECT_LT(hits[0].FeatureIndex, 2u);
    }
}

// On a random mesh in use, each mesh routine through the tree gives exactly the
// contacts and hits of the same test looped over every cooked triangle.
class GmSurfMeshBruteForce : public ::testing::Test
{
protected:
    // The arguments are fixed, so each run tests the same mesh and a failing round can be
    // repeated.
    GmSurfMeshBruteForce() : Mesh(RandomMesh(300, 10, 1.5f, 2024)) {}

    // Must stay declared above Target, whose initializer reads Mesh.Mesh; members are initialized
    // in the order of their declaration.
    CMeshInUse Mesh;
    // Placed at the origin without a turn, so the mesh's own coordinates are world coordinates and
    // most of the loops can use the vertices as they are.
    GmSurfPlacement Target = Place(Mesh.Mesh, At({0, 0, 0}));
    // One generator feeds all the draws of a test, so adding, removing or moving a draw changes
    // the shapes of all the rounds after it.
    std::mt19937 Random{77};
    std::uniform_real_distribution<f32> Inside{0, 10}, Step{-3, 3}, Size{0.2f, 1.2f};

    // Braces evaluate their elements from left to right, so x, y and z take their random numbers
    // in a fixed order.
    GmVec3 Point() { return {Inside(Random), Inside(Random), Inside(Random)}; }
    GmVec3 Motion() { return {Step(Random), Step(Random), Step(Random)}; }
    // Mixes the two settings: round 0 is two-sided and skips material 3, round 3 is two-sided with
    // 0xFF, round 5 is one-sided and skips 3, and round 7 is one-sided with 0xFF. The value 0xFF
    // skips nothing unless a triangle has material 255.
    u32 Filter(u32 round) { return (round % 3 == 0 ? GmSurfFilter_TwoSided : 0) | (round % 5 == 0 ? 3 : 0xFF); }

    // Whether triangle i's box overlaps a box (touching counts), as the tree's
    // leaves are tested.
    bool Near(u32 i, const GmBox& box) const
    {
        const GmSurfMeshCookedTriangle& c = Cooked(i);
        const GmVec3 p[3] = {*Vertex(c.V0), *Vertex(c.V1), *Vertex(c.V2)};
        for (u32 axis = 0; axis < 3; axis++)
        {
            const auto at = [axis](const GmVec3& v) { return *GmVec_GetComponentPtr(v, axis); };
            const f32 lo = std::fmin(at(p[0]), std::fmin(at(p[1]), at(p[2])));
            const f32 hi = std::fmax(at(p[0]), std::fmax(at(p[1]), at(p[2])));
            // A gap on one axis is enough to separate the boxes. The comparisons are strict, so
            // boxes that just touch count as near.
            if (hi < at(box.Center) - at(box.HalfSize) || lo > at(box.Center) + at(box.HalfSize))
                return false;
        }
        return true;
    }
    // Indexed by the same number that the hits carry in FeatureIndex, so a loop passes i and its
    // keys can match those of the tree.
    const GmSurfMeshCookedTriangle& Cooked(u32 i) const { return Mesh.Mesh->CookedTriangles[i]; }
    const GmVec3* Vertex(u32 index) const { return &Mesh.Mesh->Vertices[index]; }
    u32 Count() const { return Mesh.Mesh->CookedTriangles.Count; }
};

TEST_F(GmSurfMeshBruteForce, SphereContactsAndSweeps)
{
    u32 found = 0;
    for (u32 round = 0; round < 60; round++)
    {
        CSphere sphere(Size(Random));
        const GmVec3 at = Point(), motion = Motion();
        const u32 filter = Filter(round);

        GmSurfPlacement a = Place(&sphere, At(at));
        CContacts tree, loop;
        GmSurf_ContactSphereMesh(&a, &Target, &tree.Q);
        for (u32 i = 0; i < Count(); i++)
        {
            const GmSurfMeshCookedTriangle& c = Cooked(i);
            // Tests the same start position as the tree query, before any motion. The filter is
            // not used: contacts are taken from all the triangles.
            const GmSphereTriangleOverlap o =
                GmSphere_TriangleOverlap(at, sphere.Radius, {c.Normal, c.D}, *Vertex(c.V0), *Vertex(c.V1), *Vertex(c.V2));
            if (!o.Found)
                continue;
            GmSurfContact* k = loop.Q.NewContact();
            k->PointB = o.ContactPoint;
            k->Normal = o.ContactNormal;
            k->Penetration = o.Push;
            // The face flag is stored, not i, because that is what the sphere routine reports for
            // a contact.
            k->FeatureIndex = o.Face;
            k->MaterialIdB = c.MaterialId;
        }
        EXPECT_EQ(Keys(tree), Keys(loop)) << round;

        GmSurfPlacement mover = Place(&sphere, At(at), motion);
        // Without the nearest-only argument all the hits are kept. A nearest-only result would
        // hide a triangle missed by the tree behind a closer one.
        CHits treeHits, loopHits;
        GmSurf_SweepSphereMesh(&filter, &mover, &Target, nullptr, &treeHits.Q);
        const GmVec3 dir = GmVec3_NormalizedOrSelf(motion);
        for (u32 i = 0; i < Count(); i++)
        {
            const GmSurfMeshCookedTriangle& c = Cooked(i);
            // The loop has to skip the filtered material itself, since GmSphere_SweepTriangle is
            // not given the filter.
            if ((filter & 0xFF) == c.MaterialId)
                continue;
            // Gives the plane and the vertices as the motion meets them, so a two-sided filter can
            // turn a triangle approached from behind before it is swept.
            const GmSidedTriangle sided = GmSurfMesh_SidedTriangle(*Mesh.Mesh, c, motion, filter);
            GmSphere_SweepTriangle(at, sphere.Radius, motion, dir, sided.Plane, sided.V[0], sided.V[1], sided.V[2],
                                   &Target, i, c.MaterialId, Target.Location, &loopHits.Q);
        }
        EXPECT_EQ(Keys(treeHits), Keys(loopHits)) << round;
        EXPECT_EQ(treeHits.Q.Pushed, loopHits.Q.Pushed);
        found += loop.Count() + loopHits.Count();
    }
    // Two empty lists are equal too, so this makes sure that the rounds really met some triangles.
    EXPECT_GT(found, 30u);
}

TEST_F(GmSurfMeshBruteForce, BoxContactsSweepsAndSegmentCasts)
{
    u32 found = 0;
    for (u32 round = 0; round < 40; round++)
    {
        CBox box({0, 0, 0}, {Size(Random), Size(Random), Size(Random)});
        const GmIso4 l = Rotated(Step(Random), Step(Random), Step(Random), Point());
        const GmVec3 motion = Motion();
        const u32 filter = Filter(round);
        GmBoxConvexSet set;
        // Puts the box's points and axes into world space, where the triangles already are, so the
        // loop needs no transform.
        GmSurfBox_GetConvexSet(box, l, set);

        GmSurfPlacement a = Place(&box, l, motion);
        CContacts tree, loop;
        GmSurf_ContactBoxMesh(&a, &Target, &tree.Q);
        CHits treeHits, loopHits;
        GmSurf_SweepBoxMesh(&filter, &a, &Target, nullptr, &treeHits.Q);
        // Starts at the box's position and runs twice its motion, to cross more triangles.
        const GmSegment segment = {l.trans, motion * 2};
        CHits treeCasts, loopCasts;
        GmSurf_SegmentCastMesh(&filter, &segment, &Target, nullptr, &treeCasts.Q);

        for (u32 i = 0; i < Count(); i++)
        {
            const GmSurfMeshCookedTriangle& c = Cooked(i);
            const GmVec3 p[3] = {*Vertex(c.V0), *Vertex(c.V1), *Vertex(c.V2)};
            const GmVec3 edges[3] = {p[1] - p[0], p[2] - p[1], p[0] - p[2]};
            // A triangle as a convex set: three points, one face axis and three edge axes. The set
            // only points at p, edges and the cooked normal, so these must live as long as it is
            // used.
            const GmConvexSet triangle = {3, p, 1, &c.Normal, 3, edges};
            GmVec3 direction;
            f32 depth;
            // The triangle is passed first, and the direction found has to be negated below to
            // give the contact normal. The 1e-4 is the margin that also appears in the depth.
            if (GmConvexSet_Overlap(triangle, set.Set, 1e-4f, direction, depth))
            {
                GmSurfContact* k = loop.Q.NewContact();
                k->Normal = -direction;
                k->Penetration = -direction * depth;
                k->PointB = l.trans;
                k->MaterialIdB = c.MaterialId;
            }
            // Stands after the contact test on purpose: the filter applies to sweeps and casts,
            // not to contacts.
            if ((filter & 0xFF) == c.MaterialId)
                continue;
            GmConvexSet_Sweep(set.Set, triangle, motion, &Target, i, c.MaterialId, Target.Location, motion,
                              &loopHits.Q);
            // Reset for each triangle. If the t of an earlier hit were kept, it would cut off the
            // hits on later triangles that lie further away.
            f32 t = GmSurfHitQuery_AllHitsBound, u, v;
            if (GmTriangle_SegmentHit(Mesh.Mesh->Vertices.Items, Mesh.Mesh->CookedTriangles.Items, i, segment.Origin,
                                      segment.Delta, filter & GmSurfFilter_TwoSided, t, u, v))
            {
                GmSurfHit* h = loopCasts.Q.NewHit();
                *h = {t, segment.Origin + segment.Delta * t, c.Normal, c.MaterialId, &Target, i};
            }
        }
        EXPECT_EQ(Keys(tree), Keys(loop)) << round;
        EXPECT_EQ(Keys(treeHits), Keys(loopHits)) << round;
        EXPECT_EQ(Keys(treeCasts), Keys(loopCasts)) << round;
        found += loop.Count() + loopHits.Count() + loopCasts.Count();
    }
    EXPECT_GT(found, 20u);
}

TEST_F(GmSurfMeshBruteForce, CylinderAndCapsuleSweepsAndCapsuleContacts)
{
    u32 found = 0;
    for (u32 round = 0; round < 40; round++)
    {
        const GmVec3 at = Point(), motion = Motion();
        const u32 filter = Filter(round);

        GmSurfVCylinder cylinder;
        cylinder.Radius = Size(Random);
        cylinder.Height = 2 * Size(Random);
        GmSurfPlacement c = Place(&cylinder, At(at), motion);
        CHits treeHits, loopHits;
        GmSurf_SweepVCylinderMesh(&filter, &c, &Target, nullptr, &treeHits.Q);
        // The cylinder's candidate axes are not all of its directions: a
        // triangle beyond the box around its path can pass every one of them,
        // so the loop looks at the triangles of that box as the tree does.
        const f32 reach = std::fmax(cylinder.Radius, cylinder.Height);
        // Centred halfway along the motion and widened by the reach on each axis. For a motion of
        // (2, 0, -1), radius 0.5 and height 1, the reach is 1 and the half size (1 + 1, 0 + 1, 0.5
        // + 1) = (2, 1, 1.5).
        const GmBox path = {at + motion * 0.5f, GmVec3_Abs(motion * 0.5f) + GmVec3{reach, reach, reach}};
        for (u32 i = 0; i < Count(); i++)
        {
            const GmSurfMeshCookedTriangle& k = Cooked(i);
            if ((filter & 0xFF) == k.MaterialId || !Near(i, path))
                continue;
            // The triangle is met from behind when its normal has a part along the motion. A dot
            // product of 0 counts as the front.
            const bool back = GmVec3_Dot(k.Normal, motion) > 0;
            if (back && !(filter & GmSurfFilter_TwoSided))
                continue;
            // The routine takes the offset with the opposite sign to the cooked D. Turning the
            // normal round therefore changes both: (n, -D) for the front becomes (-n, D) for the
            // back.
            GmVCylinder_SweepTriangle(at, {0, 1, 0}, cylinder.Radius, cylinder.Height, motion,
                                      back ? -k.Normal : k.Normal, back ? k.D : -k.D, *Vertex(k.V0), *Vertex(k.V1),
                                      *Vertex(k.V2), &Target, i, k.MaterialId, Target.Location, motion, &loopHits.Q);
        }
        EXPECT_EQ(Keys(treeHits), Keys(loopHits)) << round << " at " << at.x << " " << at.y << " " << at.z << " by "
                                                  << motion.x << " " << motion.y << " " << motion.z << " r "
                                                  << cylinder.Radius << " h " << cylinder.Height;

        GmSurfCapsule capsule;
        capsule.Origin = {0, 0, 0};
        // Made unit length, so that Length is the capsule's true length.
        capsule.Direction = GmVec3_NormalizedOrSelf(Motion());
        capsule.Length = 2 * Size(Random);
        capsule.Radius = Size(Random) * 0.5f;
        GmSurfPlacement p = Place(&capsule, At(at), motion);
        // The capsule is brought into the mesh's frame once, and the contact and sweep tests below
        // share the result.
        const GmCapsuleInFrame inFrame = GmCapsule_InFrame(p, Target.Location);
        CHits treeCapsule, loopCapsule;
        GmSurf_SweepCapsuleMesh(&filter, &p, &Target, nullptr, &treeCapsule.Q);
        CContacts treeContacts, loopContacts;
        GmSurf_ContactCapsuleMesh(&p, &Target, &treeContacts.Q);
        const GmVec3 dir = GmVec3_NormalizedOrSelf(motion);
        for (u32 i = 0; i < Count(); i++)
        {
            const GmSurfMeshCookedTriangle& k = Cooked(i);
            // Before the filter, as contacts ignore it, and with the triangle as it is stored;
            // only the sweep below uses the sided one.
            GmCapsule_ContactTriangle(inFrame, *Vertex(k.V0), *Vertex(k.V1), *Vertex(k.V2), {k.Normal, k.D},
                                      k.MaterialId, &p, &Target, &loopContacts.Q);
            if ((filter & 0xFF) == k.MaterialId)
                continue;
            const GmSidedTriangle sided = GmSurfMesh_SidedTriangle(*Mesh.Mesh, k, motion, filter);
            GmCapsule_SweepTriangle(inFrame, motion, dir, sided.V[0], sided.V[1], sided.V[2], sided.Plane, i, i,
                                    k.MaterialId, &Target, &loopCapsule.Q);
        }
        EXPECT_EQ(Keys(treeCapsule), Keys(loopCapsule)) << round;
        EXPECT_EQ(Keys(treeContacts), Keys(loopContacts)) << round;
        // The total is shared by three kinds of result, so the check at the end shows that the
        // rounds met something, not that each kind did.
        found += loopHits.Count() + loopCapsule.Count() + loopContacts.Count();
    }
    EXPECT_GT(found, 20u);
}

TEST_F(GmSurfMeshBruteForce, PolyhedronContactsAndSweeps)
{
    u32 found = 0;
    for (u32 round = 0; round < 40; round++)
    {
        GmSurfConvexPolyhedron prism;
        prism.Kind = 1;
        prism.BuildPrism(Size(Random), Size(Random) * 0.5f, 2 * Size(Random));
        const GmIso4 l = Rotated(Step(Random), Step(Random), Step(Random), Point());
        const GmVec3 motion = Motion();
        const u32 filter = Filter(round);
        // Unlike the box, the prism stays in its own frame: the set points straight at its lists,
        // and the triangles are brought to it.
        const GmConvexSet set = {prism.Vertices.Count, prism.Vertices.Items, prism.FaceAxes.Count,
                                 prism.FaceAxes.Items, prism.EdgeAxes.Count, prism.EdgeAxes.Items};
        GmSurfPlacement a = Place(&prism, l, motion);
        CContacts tree, loop;
        GmSurf_ContactConvexPolyhedronMesh(&a, &Target, &tree.Q);
        CHits treeHits, loopHits;
        GmSurf_SweepConvexPolyhedronMesh(&filter, &a, &Target, nullptr, &treeHits.Q);

        GmIso4 meshToPoly = Target.Location;
        // Applies the inverse of the prism's placement after the mesh's, which takes a mesh point
        // through world space into the prism's frame. Working in world space instead would round
        // differently and break the exact comparison.
        meshToPoly.PreMultiplyInverse(l);
        // The transpose of a rotation is its inverse, so this turns the world motion into the
        // prism's frame. A motion has no position, so the translation plays no part.
        const GmVec3 polyMotion = l.rot.TransformTransposed(motion);
        for (u32 i = 0; i < Count(); i++)
        {
            const GmSurfMeshCookedTriangle& c = Cooked(i);
            GmVec3 p[3] = {*Vertex(c.V0), *Vertex(c.V1), *Vertex(c.V2)};
            for (GmVec3& point : p)
                GmVec3_TransformByIso4(point, meshToPoly);
            // The normal is only turned, while the points above are also moved.
            const GmVec3 normal = meshToPoly.rot.Transform(c.Normal);
            const GmVec3 edges[3] = {p[1] - p[0], p[2] - p[1], p[0] - p[2]};
            const GmConvexSet triangle = {3, p, 1, &normal, 3, edges};
            GmVec3 direction;
            f32 depth;
            if (GmConvexSet_Overlap(triangle, set, 1e-4f, direction, depth))
            {
                GmSurfContact* k = loop.Q.NewContact();
                // The direction was found in the prism's frame and is turned back to world space.
                // The penetration is then made from the turned normal, in this order, since the
                // keys are compared bit for bit.
                k->Normal = l.rot.Transform(-direction);
                k->Penetration = k->Normal * depth;
                k->PointB = l.trans;
                k->MaterialIdB = c.MaterialId;
            }
            // The sweep runs on the prism-frame motion, but gets the placement and the world
            // motion as well, because its hits are reported in world space.
            if ((filter & 0xFF) != c.MaterialId)
                GmConvexSet_Sweep(set, triangle, polyMotion, &Target, i, c.MaterialId, l, motion, &loopHits.Q);
        }
        EXPECT_EQ(Keys(tree), Keys(loop)) << round;
        EXPECT_EQ(Keys(treeHits), Keys(loopHits)) << round;
        found += loop.Count() + loopHits.Count();
    }
    // Guards against rounds that agree only because neither side found anything.
    EXPECT_GT(found, 10u);
}
