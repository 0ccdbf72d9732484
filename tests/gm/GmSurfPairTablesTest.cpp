// The query tables filled at start-up, the swap adapter of the contact table
// and the shared steps of the query records.
#include "GmSurfMesh.h"
#include "GmSurfPairTables.h"
#include "GmSurfQueryHelpers.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"
#include "GmTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Fills the global query tables and compares their entries, then calls some of those entries
// directly through a pair index. The swap test replaces one routine with a writer of known values,
// so whatever differs in the contact afterwards is the adapter's work. The remaining tests drive
// the query records by hand, without shapes: how a slot is taken from a list, how the search bound
// follows the nearest hit, and how pushes merge into one.
u32 Pair(u32 a, u32 b)
{
    // The first type picks the row, so (a, b) and (b, a) are different slots unless both types are
    // the same.
    return a * GmSurfType_Count + b;
}

// A contact routine that writes one contact seen from a, with every field told
// apart.
void WriteOneContact(GmSurfPlacement* a, GmSurfPlacement* b, GmSurfContactQuery* q)
{
    // The touch is recorded before a contact is asked for, so a query that takes no contacts still
    // gets its answer when the function leaves early below.
    q->SetTouching();
    GmSurfContact* c = q->NewContact();
    if (!c)
        return;
    // The values differ between the A and B sides, so a field that was not exchanged shows up in
    // the checks.
    c->Penetration = {0, 0.5f, 0};
    c->Normal = {0, 1, 0};
    c->PointA = {1, 2, 3};
    c->PointB = {4, 5, 6};
    c->MaterialIdA = 11;
    c->MaterialIdB = 22;
    c->FeatureIndex = 7;
    c->FeatureNormal = {0, 0, 1};
    c->PlacementA = a;
    c->PlacementB = b;
}

// The tables are global and a test overwrites an entry, so they are refilled before each test and
// again after it; otherwise the replaced routine would stay for later tests.
class GmSurfPairTables : public ::testing::Test
{
protected:
    void SetUp() override { GmSurf_InitPairTables(); }
    void TearDown() override { GmSurf_InitPairTables(); }
};

} // namespace

TEST_F(GmSurfPairTables, EntriesOfBothOrdersAndTheOneWayTables)
{
    EXPECT_EQ(GmSurf_ContactTable[Pair(GmSurfType_Sphere, GmSurfType_Mesh)], GmSurf_ContactSphereMesh);
    EXPECT_EQ(GmSurf_ContactTable[Pair(GmSurfType_Mesh, GmSurfType_Sphere)], GmSurf_ContactSwapped);
    EXPECT_EQ(GmSurf_ContactTable[Pair(GmSurfType_Box, GmSurfType_Box)], GmSurf_ContactBoxBox)
        << "for a pair of one kind the routine wins over the adapter";
    EXPECT_EQ(GmSurf_ContactTable[Pair(GmSurfType_Box, GmSurfType_Capsule)], GmSurf_ContactSwapped);

    // Routines are set where the tables name them, and nowhere else.
    const GmSurfContactFn contactNone = GmSurf_ContactTable[Pair(GmSurfType_Mesh, GmSurfType_Mesh)];
    // Mesh against mesh supplies the entry that stands for no routine; the checks and counts below
    // compare with it.
    EXPECT_EQ(GmSurf_ContactTable[Pair(GmSurfType_Plane, GmSurfType_Sphere)], contactNone);
    EXPECT_EQ(GmSurf_ContactTable[Pair(GmSurfType_Ellipsoid, GmSurfType_Box)], contactNone);
    u32 routines = 0, adapters = 0;
    for (GmSurfContactFn entry : GmSurf_ContactTable)
    {
        routines += entry != contactNone && entry != GmSurf_ContactSwapped;
        adapters += entry == GmSurf_ContactSwapped;
    }
    EXPECT_EQ(routines, 15u);
    EXPECT_EQ(adapters, 12u) << "one per pair of two kinds, Box-Ellipsoid included";

    EXPECT_EQ(GmSurf_SweepTable[Pair(GmSurfType_Sphere, GmSurfType_Mesh)], GmSurf_SweepSphereMesh);
    // Sweeps have no swap adapter: the reverse order of a valid pair holds the empty entry, so a
    // caller must ask in the order the table knows.
    const GmSurfSweepFn sweepNone = GmSurf_SweepTable[Pair(GmSurfType_Mesh, GmSurfType_Sphere)];
    u32 sweeps = 0;
    for (GmSurfSweepFn entry : GmSurf_SweepTable)
        sweeps += entry != sweepNone;
    EXPECT_EQ(sweeps, 19u) << "one direction only";

    EXPECT_EQ(GmSurf_SegmentCastTable[GmSurfType_Box], GmSurf_SegmentCastBox);
    EXPECT_EQ(GmSurf_PointDistanceTable[GmSurfType_MultiSphere], GmSurf_PointDistanceMultiSphere);
    EXPECT_EQ(GmSurf_CapsuleProximityTable[GmSurfType_Cylinder], GmSurf_CapsuleProximityCylinder);
    EXPECT_EQ(GmSurf_RayPickTable[GmSurfType_Circle], GmSurf_RayPickCircle);
    EXPECT_NE(GmSurf_RayPickTable[GmSurfType_Box], nullptr);
    for (GmSurfSpareFn entry : GmSurf_SpareTable)
        ASSERT_NE(entry, nullptr);
}

TEST_F(GmSurfPairTables, SwappedContactsAreSeenFromTheFirstShape)
{
    // The adapter looks up the sphere-mesh entry when it is called, so replacing it after the
    // tables were filled is enough to redirect the call.
    GmSurf_ContactTable[Pair(GmSurfType_Sphere, GmSurfType_Mesh)] = WriteOneContact;
    CShapeRef mesh = Hold(new GmSurfMesh());
    CShapeRef sphere = Hold(new GmSurfSphere());
    GmSurfPlacement meshAt = {mesh.get(), {}, {0, 0}, {0, 0, 0}};
    GmSurfPlacement sphereAt = {sphere.get(), {}, {0, 0}, {0, 0, 0}};

    CFastBuffer<GmSurfContact> contacts;
    contacts.Add(GmSurfContact{}); // found earlier: left as it is
    GmSurfContactQuery query;
    query.Contacts = &contacts;
    GmSurf_ContactTable[Pair(GmSurfType_Mesh, GmSurfType_Sphere)](&meshAt, &sphereAt, &query);
    ASSERT_EQ(contacts.Count, 2u);
    const GmSurfContact& c = contacts[1];
    // The routine saw the sphere first and wrote a normal of +1 and a penetration of +0.5 in y;
    // seen from the mesh both change sign, and PointA.x becomes the 4 written as PointB.x.
    EXPECT_FLOAT_EQ(c.Normal.y, -1) << "from the sphere towards the mesh";
    EXPECT_FLOAT_EQ(c.Penetration.y, -0.5f);
    EXPECT_FLOAT_EQ(c.FeatureNormal.z, -1);
    EXPECT_FLOAT_EQ(c.PointA.x, 4);
    EXPECT_FLOAT_EQ(c.PointB.x, 1);
    EXPECT_EQ(c.MaterialIdA, 22) << "the triangle's id";
    EXPECT_EQ(c.FeatureIndex, 7u);
    EXPECT_EQ(c.PlacementA, &meshAt);
    EXPECT_EQ(c.PlacementB, &sphereAt);
    EXPECT_FLOAT_EQ(contacts[0].Normal.y, 0);
    // With a contact list a touch leaves the query undecided, so further contacts can still be
    // gathered; without a list, as below, the first touch decides it.
    EXPECT_EQ(query.Touching, 1u);
    EXPECT_EQ(query.Decided, 0u);

    // A yes/no question: passed on, nothing to flip.
    GmSurfContactQuery question;
    GmSurf_ContactTable[Pair(GmSurfType_Mesh, GmSurfType_Sphere)](&meshAt, &sphereAt, &question);
    EXPECT_EQ(question.Touching, 1u);
    EXPECT_EQ(question.Decided, 1u);

    // A pair without a routine touches nothing.
    GmSurfContactQuery none;
    none.Contacts = &contacts;
    GmSurf_ContactTable[Pair(GmSurfType_Mesh, GmSurfType_Mesh)](&meshAt, &meshAt, &none);
    EXPECT_EQ(none.Touching, 0u);
    EXPECT_EQ(contacts.Count, 2u);
}

TEST(GmSurfQuery, NewContactStartsCleared)
{
    CFastBuffer<GmSurfContact> contacts;
    GmSurfContactQuery query;
    query.Contacts = &contacts;
    contacts.SetCount(1);
    std::memset(static_cast<void*>(&contacts[0]), 0xAB, sizeof(GmSurfContact));
    contacts.Clear(); // the slot keeps its bytes
    GmSurfContact* c = query.NewContact();
    // The address must be that of the slot filled with 0xAB, or the zeros below would not prove
    // that NewContact clears it.
    ASSERT_EQ(c, &contacts[0]);
    EXPECT_EQ(c->FeatureIndex, 0u);
    EXPECT_EQ(c->PlacementB, nullptr);
    EXPECT_FLOAT_EQ(c->FeatureNormal.x, 0);
}

TEST(GmSurfQuery, HitBoundAndNewHit)
{
    CFastBuffer<GmSurfHit> hits;
    GmSurfHitQuery all;
    all.Hits = &hits;
    // The bound lies just above 1, so a hit at the very end of the motion still passes.
    EXPECT_FLOAT_EQ(all.Bound(), 1.00001f);
    EXPECT_NE(all.NewHit(), nullptr);
    EXPECT_NE(all.NewHit(), nullptr);
    EXPECT_EQ(hits.Count, 2u);
    EXPECT_EQ(all.AnyHit, 1u);

    GmSurfHitQuery nearest;
    nearest.NearestOnly = 1;
    nearest.Hits = &hits;
    hits[0].T = 0.25f;
    // The bound comes from the first record of the list, and a new nearest hit overwrites that
    // record, so the count stays 2.
    EXPECT_FLOAT_EQ(nearest.Bound(), 0.25f);
    EXPECT_EQ(nearest.NewHit(), &hits[0]);
    EXPECT_EQ(hits.Count, 2u);
}

// The pushes the routines give are each finite and so is their sum: two
// pushes near the largest float, which the merge adds (their squared length is
// beyond a float), leave the sum as the first gave it; a push that is not
// finite never reaches it.
TEST(GmSurfQuery, FinitePushesKeepTheirSumFinite)
{
    // Two of these add up to -3.8e38, beyond the largest float of about 3.4e38, so the second push
    // has to be dropped.
    const f32 huge = -1.9e38f;
    GmSurfHitQuery query;
    GmSurfHitQuery_AddFinitePush(&query, {huge, 0, 0});
    GmSurfHitQuery_AddFinitePush(&query, {huge, 0, 0});
    EXPECT_EQ(query.Pushed, 1u);
    EXPECT_FLOAT_EQ(query.Push.x, huge);
    EXPECT_EQ(query.Push.y, 0.0f);
    GmSurfHitQuery_AddFinitePush(&query, {std::numeric_limits<f32>::infinity(), 0, 0});
    EXPECT_FLOAT_EQ(query.Push.x, huge);
    GmSurfHitQuery_AddFinitePush(&query, {0, 2, 0});
    EXPECT_FLOAT_EQ(query.Push.x, huge) << "a push that keeps the sum finite is merged as ever";
    EXPECT_FLOAT_EQ(query.Push.y, 2.0f);
}

TEST(GmSurfQuery, MergePushKeepsTheLargerPushAlongTheFirst)
{
    const struct {
        GmVec3 Acc, V, Expected;
    } cases[] = {
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {{2, 0, 0}, {1, 1, 0}, {2, 1, 0}},
        {{1, 0, 0}, {3, 0, 0}, {3, 0, 0}},
        {{1, 0, 0}, {-1, 2, 0}, {1, 2, 0}},
        {{1e-6f, 0, 0}, {1, 0, 0}, {1.000001f, 0, 0}},
    };
    // The larger length along the first push is kept and the sideways part added: {2, 0, 0} with
    // {1, 1, 0} gives {2, 1, 0}. A first push as short as 1e-6 gives no direction, so the two are
    // simply summed.
    for (const auto& c : cases)
    {
        GmSurfHitQuery query;
        query.Push = c.Acc;
        query.AddPush(c.V);
        EXPECT_EQ(query.Pushed, 1u);
        EXPECT_FLOAT_EQ(query.Push.x, c.Expected.x);
        EXPECT_FLOAT_EQ(query.Push.y, c.Expected.y);
        EXPECT_FLOAT_EQ(query.Push.z, c.Expected.z);
    }
}
