// Contacts of the simple shapes at rest: hand-computed cases of each pair, the
// yes/no protocol, the reversed pairs through the table, and inputs that must
// give nothing.
#include "GmQueryTestSupport.h"
#include "GmSurfBox.h"
#include "GmSurfCylinder.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfPairTables.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"
#include "GmSurfVCylinder.h"

#include <gtest/gtest.h>

namespace {

struct CSphere : GmSurfSphere {
    explicit CSphere(f32 radius, u8 materialId = 4)
    {
        Radius = radius;
        MaterialId = materialId;
    }
};

struct CEllipsoid : GmSurfEllipsoid {
    explicit CEllipsoid(const GmVec3& radii)
    {
        Radii = radii;
        MaterialId = 5;
    }
};

struct CBox : GmSurfBox {
    explicit CBox(const GmVec3& half)
    {
        Box = {{0, 0, 0}, half};
        MaterialId = 6;
    }
};

struct CCylinder : GmSurfCylinder {
    CCylinder(f32 halfHeight, f32 radius)
    {
        HalfHeight = halfHeight;
        Radius = radius;
        MaterialId = 7;
    }
};

struct CVCylinder : GmSurfVCylinder {
    CVCylinder(f32 height, f32 radius)
    {
        Height = height;
        Radius = radius;
        MaterialId = 8;
    }
};

using ContactFn = void (*)(GmSurfPlacement*, GmSurfPlacement*, GmSurfContactQuery*);

// The single contact of a pair, or none.
struct SOne {
    bool Found;
    GmSurfContact C;
};

SOne Contact(ContactFn fn, GmSurfPlacement a, GmSurfPlacement b)
{
    CContacts contacts;
    fn(&a, &b, &contacts.Q);
    EXPECT_LE(contacts.Count(), 1u);
    EXPECT_EQ(contacts.Q.Touching, contacts.Count());
    if (contacts.Count() == 0)
        return {false, {}};
    return {true, contacts[0]};
}

void ExpectContact(const SOne& one, const GmVec3& normal, f32 depth, const GmVec3& point, const char* name)
{
    ASSERT_TRUE(one.Found) << name;
    ExpectNear3(one.C.Normal, normal);
    ExpectNear3(one.C.Penetration, normal * depth);
    ExpectNear3(one.C.PointA, point);
    ExpectNear3(one.C.PointB, point);
}

} // namespace

TEST(GmPrimitiveContacts, SphereSphereTemplate)
{
    CSphere a(1, 3), b(0.5f, 9);
    // Exactly the sum of radii apart is no contact; a hair closer is one.
    EXPECT_FALSE(Contact(GmSurf_ContactSphereSphere, Place(&a, At({0, 0, 0})), Place(&b, At({1.5f, 0, 0}))).Found);
    GmSurfPlacement pa = Place(&a, At({0, 0, 0})), pb = Place(&b, At({1.49f, 0, 0}));
    CContacts contacts;
    GmSurf_ContactSphereSphere(&pa, &pb, &contacts.Q);
    ASSERT_EQ(contacts.Count(), 1u);
    const GmSurfContact& c = contacts[0];
    ExpectNear3(c.Normal, {-1, 0, 0});
    ExpectNear3(c.Penetration, {-0.01f, 0, 0});
    ExpectNear3(c.PointA, {1, 0, 0});
    ExpectNear3(c.PointB, {1, 0, 0});
    EXPECT_EQ(c.MaterialIdA, 3);
    EXPECT_EQ(c.MaterialIdB, 9);
    EXPECT_EQ(c.PlacementA, &pa);
    EXPECT_EQ(c.PlacementB, &pb);
    EXPECT_EQ(c.FeatureIndex, 0u); // left as the new slot holds it

    // Coincident centres: pushed down by the sum of radii.
    ExpectContact(Contact(GmSurf_ContactSphereSphere, Place(&a, At({2, 2, 2})), Place(&b, At({2, 2, 2}))),
                  {0, -1, 0}, 1.5f, {2, 2, 2}, "coincident");

    // A yes/no question: decided, and nothing written.
    GmSurfContactQuery question;
    GmSurf_ContactSphereSphere(&pa, &pb, &question);
    EXPECT_EQ(question.Touching, 1u);
    EXPECT_EQ(question.Decided, 1u);
}

TEST(GmPrimitiveContacts, SphereMultiSphereTakesTheFirstOverlappingSubSphere)
{
    CSphere a(0.5f);
    GmSurfMultiSphere m;
    m.MaterialId = 2;
    // Sub-spheres 2 and 5 overlap A; the shape is turned a quarter about x
    // (y to z) and moved to (0, 0, 5).
    const GmVec3 local[6] = {{9, 0, 0}, {0, 9, 0}, {0, -4.5f, 0}, {-9, 0, 0}, {0, 0, 9}, {0, -5.2f, 0}};
    for (const GmVec3& centre : local)
        m.AddSphere(centre, 0.25f);
    GmSurfPlacement pa = Place(&a, At({0, 0, 0})), pm = Place(&m, QuarterX({0, 0, 5}));
    CContacts contacts;
    GmSurf_ContactSphereMultiSphere(&pa, &pm, &contacts.Q);
    ASSERT_EQ(contacts.Count(), 1u);
    // Sub-sphere 2 sits at world (0, 0, 0.5): depth 0.25 along -z.
    ExpectNear3(contacts[0].Normal, {0, 0, -1});
    EXPECT_NEAR(contacts[0].Penetration.z, -0.25f, 1e-5f);
    EXPECT_EQ(contacts[0].MaterialIdB, 2);

    // A question the caller already decided asks for no record.
    CContacts decided;
    decided.Q.Decided = 1;
    GmSurf_ContactSphereMultiSphere(&pa, &pm, &decided.Q);
    EXPECT_EQ(decided.Q.Touching, 1u);
    EXPECT_EQ(decided.Count(), 0u);

    // Seen from the multi-sphere through the table's swap adapter.
    GmSurf_InitPairTables();
    CContacts reversed;
    GmSurf_ContactTable[GmSurfType_MultiSphere * GmSurfType_Count + GmSurfType_Sphere](&pm, &pa, &reversed.Q);
    ASSERT_EQ(reversed.Count(), 1u);
    ExpectNear3(reversed[0].Normal, {0, 0, 1});
    EXPECT_EQ(reversed[0].PlacementA, &pm);
}

TEST(GmPrimitiveContacts, SphereEllipsoidUsesTheBoundingSphere)
{
    CSphere a(1);
    CEllipsoid e({2, 0.5f, 0.5f});
    // Along y the ellipsoid is only 0.5 thick, but its bounding sphere touches.
    ExpectContact(Contact(GmSurf_ContactSphereEllipsoid, Place(&a, At({0, 0, 0})), Place(&e, At({0, 2.9f, 0}))),
                  {0, -1, 0}, 0.1f, {0, 1, 0}, "bounding");
    ExpectContact(Contact(GmSurf_ContactSphereEllipsoid, Place(&a, At({1, 1, 1})), Place(&e, At({1, 1, 1}))),
                  {0, -1, 0}, 3.0f, {1, 1, 1}, "coincident");
    CEllipsoid flat({2, 1e-6f, 1});
    EXPECT_FALSE(Contact(GmSurf_ContactSphereEllipsoid, Place(&a, At({0, 0, 0})), Place(&flat, At({0, 0, 0}))).Found);
}

TEST(GmPrimitiveContacts, SphereBoxFacesCornersAndInside)
{
    CSphere a(0.5f);
    CBox box({1, 1, 1});
    struct Case {
        const char* Name;
        GmVec3 Centre;
        f32 Radius;
        GmIso4 Location;
        bool Found;
        GmVec3 Normal;
        f32 Depth;
        GmVec3 Point;
    };
    const f32 cornerDist = std::sqrt(0.27f);
    const f32 s = 1.0f / std::sqrt(3.0f);
    const Case cases[] = {
        {"face", {11.3f, 0, 0}, 0.5f, At({10, 0, 0}), true, {1, 0, 0}, 0.2f, {11, 0, 0}},
        {"touching face", {11.5f, 0, 0}, 0.5f, At({10, 0, 0}), true, {1, 0, 0}, 0.0f, {11, 0, 0}},
        {"beyond face", {11.6f, 0, 0}, 0.5f, At({10, 0, 0}), false, {}, 0, {}},
        {"corner", {11.3f, 1.3f, 1.3f}, 0.6f, At({10, 0, 0}), true, {s, s, s}, 0.6f - cornerDist, {11, 1, 1}},
        {"past the corner", {11.3f, 1.3f, 1.3f}, 0.5f, At({10, 0, 0}), false, {}, 0, {}},
        // Turned a quarter about x: the local +y face looks along world +z.
        {"turned", {10, 0, 1.3f}, 0.5f, QuarterX({10, 0, 0}), true, {0, 0, 1}, 0.2f, {10, 0, 1}},
        // Inside, however deep: out through the nearest face.
        {"inside", {10.7f, 0.2f, -0.1f}, 0.5f, At({10, 0, 0}), true, {1, 0, 0}, 0.8f, {11, 0.2f, -0.1f}},
        {"inside turned", {10, 0.1f, -0.6f}, 0.5f, QuarterX({10, 0, 0}), true, {0, 0, -1}, 0.9f, {10, 0.1f, -1}},
        {"on the face", {11, 0, 0}, 0.5f, At({10, 0, 0}), true, {1, 0, 0}, 0.5f, {11, 0, 0}},
    };
    for (const Case& c : cases)
    {
        a.Radius = c.Radius;
        const SOne one = Contact(GmSurf_ContactSphereBox, Place(&a, At(c.Centre)), Place(&box, c.Location));
        EXPECT_EQ(one.Found, c.Found) << c.Name;
        if (c.Found)
            ExpectContact(one, c.Normal, c.Depth, c.Point, c.Name);
    }
}

TEST(GmPrimitiveContacts, EllipsoidPairsMeasureScaledCentreDistances)
{
    CEllipsoid a({1, 0.5f, 0.5f}), b({1, 0.5f, 0.5f});
    const SOne one = Contact(GmSurf_ContactEllipsoidEllipsoid, Place(&a, At({0, 0, 0})), Place(&b, At({1.5f, 0, 0})));
    ASSERT_TRUE(one.Found);
    ExpectNear3(one.C.Penetration, {0, 0, 0});
    // Each point lies 2/3 of the centre distance from its own centre, on the
    // side away from the other shape.
    ExpectNear3(one.C.PointA, {-1, 0, 0});
    ExpectNear3(one.C.PointB, {0.5f, 0, 0});
    ExpectNear3(one.C.Normal, {-1, 0, 0});
    ExpectNear3(one.C.FeatureNormal, {-1, 0, 0});
    EXPECT_EQ(one.C.FeatureIndex, 0u);

    // Touching exactly is no contact; coincident centres are one, pushing down.
    EXPECT_FALSE(Contact(GmSurf_ContactEllipsoidEllipsoid, Place(&a, At({0, 0, 0})), Place(&b, At({2, 0, 0}))).Found);
    const SOne same = Contact(GmSurf_ContactEllipsoidEllipsoid, Place(&a, At({1, 2, 3})), Place(&b, At({1, 2, 3})));
    ASSERT_TRUE(same.Found);
    ExpectNear3(same.C.Normal, {0, -1, 0});
    ExpectNear3(same.C.PointA, {1, 2, 3});
    ExpectNear3(same.C.PointB, {1, 2, 3});
    CEllipsoid flat({1, 0, 1});
    EXPECT_FALSE(Contact(GmSurf_ContactEllipsoidEllipsoid, Place(&a, At({0, 0, 0})), Place(&flat, At({0.5f, 0, 0}))).Found);
}

TEST(GmPrimitiveContacts, SphereCylinderCapsSideAndRim)
{
    CSphere a(0.5f);
    CCylinder upright(1, 0.5f), tall(5, 0.5f);
    const f32 rimDepth = 0.5f - std::sqrt(0.18f);
    const f32 h = 1.0f / std::sqrt(2.0f);
    struct Case {
        const char* Name;
        GmVec3 Centre;
        const GmSurfCylinder* Cylinder;
        GmIso4 Location;
        bool Found;
        GmVec3 Normal;
        f32 Depth;
    };
    const Case cases[] = {
        {"above the cap", {0.2f, 1.3f, 0}, &upright, At({0, 0, 0}), true, {0, 1, 0}, 0.2f},
        {"below the cap", {0.2f, -1.3f, 0}, &upright, At({0, 0, 0}), true, {0, -1, 0}, 0.2f},
        {"side", {0.8f, 0, 0}, &upright, At({0, 0, 0}), true, {1, 0, 0}, 0.2f},
        {"rim", {0.8f, 1.3f, 0}, &upright, At({0, 0, 0}), true, {h, h, 0}, rimDepth},
        {"past the rim", {0.9f, 1.4f, 0}, &upright, At({0, 0, 0}), false, {}, 0},
        {"far", {3, 0, 0}, &upright, At({0, 0, 0}), false, {}, 0},
        // The axis is the image of y: world z for a quarter turn about x.
        {"turned cap", {0.2f, 0, 1.3f}, &upright, QuarterX({0, 0, 0}), true, {0, 0, 1}, 0.2f},
        // On the axis, deep in a tall cylinder: out through the side along
        // the cylinder's own x axis.
        {"on the axis", {0, 0, 0}, &tall, At({0, 0, 0}), true, {1, 0, 0}, 1.0f},
    };
    for (const Case& c : cases)
    {
        const SOne one = Contact(GmSurf_ContactSphereCylinder, Place(&a, At(c.Centre)),
                                 Place(const_cast<GmSurfCylinder*>(c.Cylinder), c.Location));
        EXPECT_EQ(one.Found, c.Found) << c.Name;
        if (!c.Found || !one.Found)
            continue;
        ExpectNear3(one.C.Normal, c.Normal);
        ExpectNear3(one.C.Penetration, c.Normal * c.Depth);
        // The point lies on the sphere's surface moved out by the depth.
        ExpectNear3(one.C.PointA, c.Centre - c.Normal * (0.5f - c.Depth));
        EXPECT_EQ(one.C.MaterialIdB, 7);
    }
}

TEST(GmPrimitiveContacts, VerticalCylindersPushVerticallyOrAside)
{
    CVCylinder a(2, 0.5f), b(2, 0.5f);
    struct Case {
        const char* Name;
        GmVec3 BaseA, BaseB;
        bool Found;
        GmVec3 Normal;
        f32 Depth;
        GmVec3 Point;
    };
    const Case cases[] = {
        {"A on top", {0, 1.9f, 0}, {0.1f, 0, 0}, true, {0, 1, 0}, 0.1f, {0, 1.9f, 0}},
        {"A below", {0, 0, 0}, {0.1f, 1.9f, 0}, true, {0, -1, 0}, 0.1f, {0, 2, 0}},
        {"side by side", {0, 0, 0}, {0.8f, 0.5f, 0}, true, {-1, 0, 0}, 0.2f, {0.5f, 0, 0}},
        {"same axis", {0, 0, 0}, {0, 0.5f, 0}, true, {-1, 0, 0}, 1.0f, {0.5f, 0, 0}},
        {"apart", {0, 0, 0}, {1.1f, 0, 0}, false, {}, 0, {}},
        {"above", {0, 2.1f, 0}, {0, 0, 0}, false, {}, 0, {}},
    };
    for (const Case& c : cases)
    {
        const SOne one = Contact(GmSurf_ContactVCylinderVCylinder, Place(&a, At(c.BaseA)), Place(&b, At(c.BaseB)));
        EXPECT_EQ(one.Found, c.Found) << c.Name;
        if (c.Found)
            ExpectContact(one, c.Normal, c.Depth, c.Point, c.Name);
    }
}

TEST(GmPrimitiveContacts, NonFiniteAndZeroSizedInputsGiveNothing)
{
    CSphere a(1), nanSphere(QueryNaN), zero(0);
    CBox box({1, 1, 1});
    CCylinder cylinder(1, QueryInf);
    CVCylinder vertical(QueryNaN, 1);
    GmSurfMultiSphere m;
    m.AddSphere({0, 0, 0}, QueryNaN);
    const GmSurfPlacement origin = Place(&a, At({0, 0, 0}));
    struct Case {
        const char* Name;
        ContactFn Fn;
        GmSurfPlacement A, B;
    };
    const Case cases[] = {
        {"nan radius", GmSurf_ContactSphereSphere, Place(&nanSphere, At({0, 0, 0})), origin},
        {"nan place", GmSurf_ContactSphereSphere, Place(&a, At({QueryNaN, 0, 0})), origin},
        {"inf place", GmSurf_ContactSphereBox, Place(&a, At({QueryInf, 0, 0})), Place(&box, At({0, 0, 0}))},
        {"nan sub-sphere", GmSurf_ContactSphereMultiSphere, origin, Place(&m, At({0, 0, 0}))},
        {"inf cylinder", GmSurf_ContactSphereCylinder, origin, Place(&cylinder, At({0, 0, 0}))},
        {"nan height", GmSurf_ContactVCylinderVCylinder, Place(&vertical, At({0, 0, 0})),
         Place(&vertical, At({0, 0, 0}))},
        // Zero radii touch nothing at exactly their distance.
        {"zero radii", GmSurf_ContactSphereSphere, Place(&zero, At({0, 0, 0})), Place(&zero, At({0, 0, 0}))},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Contact(c.Fn, c.A, c.B).Found) << c.Name;
}
