// Collision shapes in memory: creation by kind, defaults and boxes, copies, use
// counts, compounds and their instances, and material ids.
#include "GmSurfBox.h"
#include "GmSurfCapsule.h"
#include "GmSurfCircle.h"
#include "GmSurfCompound.h"
#include "GmSurfCompoundInstance.h"
#include "GmSurfCylinder.h"
#include "GmSurfMesh.h"
#include "GmSurfMultiSphere.h"
#include "GmSurfSphere.h"
#include "GmSurfSphereLocated.h"
#include "GmSurfVCylinder.h"
#include "GmTestSupport.h"
#include "LogTestSupport.h"
#include "MainThreadTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

::testing::Environment* const MainThread = ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

// Builds shapes directly in memory and checks their boxes, ownership, use and material ids. Two
// counters run through the tests: the reference count, which starts at 0 and decides how long a
// shape lives, and the use count, which decides how long derived data such as a mesh's cooked
// triangles exists. Compounds pass use and material changes on to their children, and an instance
// passes its use on to its compound. Material ids are looked up from each shape's or triangle's
// index in a list the caller supplies.
const GmIso4 kIdentity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
// 90 degrees about z (x goes to y), then up by 5.
const GmIso4 kTurnZ = {{0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 5}};
// 90 degrees about x (y goes to z).
const GmIso4 kTurnX = {{1, 0, 0, 0, 0, -1, 0, 1, 0}, {1, 2, 3}};

// The tolerance is absolute, which suits the small coordinates used here. Expected halves of -1
// stand for the box of a shape with nothing in it.
void ExpectBox(const GmBox& box, GmVec3 centre, GmVec3 half, const char* what)
{
    EXPECT_NEAR(box.Center.x, centre.x, 1e-6f) << what;
    EXPECT_NEAR(box.Center.y, centre.y, 1e-6f) << what;
    EXPECT_NEAR(box.Center.z, centre.z, 1e-6f) << what;
    EXPECT_NEAR(box.HalfSize.x, half.x, 1e-6f) << what;
    EXPECT_NEAR(box.HalfSize.y, half.y, 1e-6f) << what;
    EXPECT_NEAR(box.HalfSize.z, half.z, 1e-6f) << what;
}

// Counts the derived-data builds.
class CCountingSphere : public GmSurfSphere
{
public:
    // Runs when the use count leaves 0, and its counterpart below when the count returns to 0;
    // nested uses in between call neither.
    void OnFirstUse() override { FirstUses++; }
    void OnLastUse() override { LastUses++; }
    u32 FirstUses = 0;
    u32 LastUses = 0;
};

// The sphere is returned with no reference taken, so the caller must pass it to Hold or to a
// compound, which then releases it.
GmSurfSphere* Sphere(f32 radius, u16 materialIndex = 0)
{
    auto* sphere = new GmSurfSphere();
    sphere->Radius = radius;
    sphere->MaterialIndex = materialIndex;
    return sphere;
}

} // namespace

TEST(GmSurf, CreatedByKind)
{
    // The range runs past the last kind, 16, so that 17 and 18 are seen to be refused.
    for (u32 kind = 0; kind <= 18; kind++)
    {
        CShapeRef shape = Hold(GmSurf_CreateByType(kind));
        // Kinds 2 to 5 cannot be created and give null, so a caller has to check the result.
        const bool creatable = kind < 17 && (kind < 2 || kind > 5);
        ASSERT_EQ(shape != nullptr, creatable) << "kind " << kind;
        if (!shape)
            continue;
        EXPECT_EQ(shape->Type, kind);
        EXPECT_EQ(shape->RefCount, 1) << "created with count 0";
        EXPECT_EQ(shape->UseCount, 0u);
        EXPECT_EQ(shape->IsMesh(), kind == GmSurfType_Mesh ? 1u : 0u);
        // Circles, compounds and instances are neither mesh nor primitive, so the two queries are
        // not opposites of each other.
        const bool primitive = kind != GmSurfType_Mesh && kind != GmSurfType_Circle && kind != GmSurfType_Compound
                            && kind != GmSurfType_CompoundInstance;
        EXPECT_EQ(shape->IsPrimitive(), primitive ? 1u : 0u) << "kind " << kind;
    }
    EXPECT_EQ(GmSurf_CreateByType(GmSurfType_None), nullptr);
    EXPECT_STREQ(GmSurfType_GetName(GmSurfType_ConvexPolyhedron), "ConvexPolyhedron");
    EXPECT_EQ(GmSurfType_GetName(17), nullptr);
}

TEST(GmSurf, DefaultsAndTheirLocalBoxes)
{
    const struct {
        u32 Kind;
        GmVec3 Centre, Half;
    } cases[] = {
        {GmSurfType_Sphere, {0, 0, 0}, {1, 1, 1}},
        {GmSurfType_Ellipsoid, {0, 0, 0}, {2, 1, 1}},
        {GmSurfType_Box, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
        {GmSurfType_VCylinder, {0, 1, 0}, {1, 1, 1}},
        {GmSurfType_MultiSphere, {0, 0, 0}, {1, 1, 1}},
        {GmSurfType_ConvexPolyhedron, {0, 0.9f, 0}, {0.3f, 0.9f, 0.3f}},
        {GmSurfType_Capsule, {0, 0.5f, 0}, {1, 1.5f, 1}},
        {GmSurfType_SphereLocated, {0, 0, 0}, {1, 1, 1}},
        {GmSurfType_Cylinder, {0, 0, 0}, {1, 1, 1}},
        {GmSurfType_Compound, {0, 0, 0}, {-1, -1, -1}},
        {GmSurfType_CompoundInstance, {0, 0, 0}, {-1, -1, -1}},
        {GmSurfType_Mesh, {0, 0, 0}, {-1, -1, -1}},
    };
    for (const auto& c : cases)
    {
        CShapeRef shape = Hold(GmSurf_CreateByType(c.Kind));
        shape->SetDefault();
        // The box starts with values no case expects, so a shape that leaves it unwritten fails.
        // In the table the upright cylinder stands on its origin, from 0 to 2 in y, while the
        // plain cylinder is centred on it, from -1 to 1.
        GmBox box = {{9, 9, 9}, {9, 9, 9}};
        shape->GetLocalBox(box);
        ExpectBox(box, c.Centre, c.Half, GmSurfType_GetName(c.Kind));
    }

    // The circle has no box: the output stays as it was.
    CShapeRef circle = Hold(GmSurf_CreateByType(GmSurfType_Circle));
    circle->SetDefault();
    GmBox box = {{9, 9, 9}, {9, 9, 9}};
    circle->GetLocalBox(box);
    circle->GetBox(kTurnZ, box);
    ExpectBox(box, {9, 9, 9}, {9, 9, 9}, "circle");
}

TEST(GmSurf, BoxesAtALocation)
{
    auto* capsule = new GmSurfCapsule();
    // The axis runs from x = 0 to x = 2. Under kTurnZ its ends move to (0, 0, 5) and (0, 2, 5),
    // and the radius of 0.5 around them gives centre (0, 1, 5) and a half size of 1.5 in y.
    capsule->Origin = {0, 0, 0};
    capsule->Direction = {1, 0, 0};
    capsule->Length = 2;
    capsule->Radius = 0.5f;
    auto* cylinder = new GmSurfCylinder();
    cylinder->HalfHeight = 1;
    cylinder->Radius = 0.5f;
    auto* vcylinder = new GmSurfVCylinder();
    // Only the position of the location counts for this kind: kTurnX would tip the axis over, yet
    // the centre is (1, 2, 3) plus half the height in y, which is (1, 3, 3).
    vcylinder->Height = 2;
    vcylinder->Radius = 0.5f;
    auto* located = new GmSurfSphereLocated();
    located->Centre = {1, 0, 0};
    located->Radius = 0.5f;
    auto* multi = new GmSurfMultiSphere();
    // Turned by kTurnZ, this sphere covers y from 0.5 to 1.5 and the next one from -2 to 0.
    // Together that is -2 to 1.5, hence the centre at -0.25 and the half size of 1.75.
    multi->AddSphere({1, 0, 0}, 0.5f);
    multi->AddSphere({-1, 0, 0}, 1);
    auto* compound = new GmSurfCompound();
    compound->AddChild(Sphere(0.5f), {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}});
    const struct {
        const char* What;
        CShapeRef Shape;
        GmIso4 Location;
        GmVec3 Centre, Half;
    } cases[] = {
        {"capsule, local", Hold(capsule), kIdentity, {1, 0, 0}, {1.5f, 0.5f, 0.5f}},
        {"capsule, its end points turned", Hold(capsule), kTurnZ, {0, 1, 5}, {0.5f, 1.5f, 0.5f}},
        {"cylinder turned about z", Hold(cylinder), kTurnZ, {0, 0, 5}, {1.5f, 0.5f, 0.5f}},
        {"vertical cylinder stays upright", Hold(vcylinder), kTurnX, {1, 3, 3}, {0.5f, 1, 0.5f}},
        {"located sphere", Hold(located), kTurnZ, {0, 1, 5}, {0.5f, 0.5f, 0.5f}},
        {"multi-sphere", Hold(multi), kTurnZ, {0, -0.25f, 5}, {1, 1.75f, 1}},
        {"compound: child location, then the compound's", Hold(compound), kTurnZ, {0, 1, 5}, {0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        GmBox box;
        c.Shape->GetBox(c.Location, box);
        ExpectBox(box, c.Centre, c.Half, c.What);
    }
    // A cylinder stands along its local y: the half height there, the radius across.
    GmBox local;
    // The case table still holds a reference, so the raw pointer is valid here. This box is tight
    // along the axis, with a half size of 1, whereas the turned case above expects the radius
    // added there: 1 + 0.5 = 1.5.
    cylinder->GetLocalBox(local);
    ExpectBox(local, {0, 0, 0}, {0.5f, 1, 0.5f}, "cylinder, local");
    auto* empty = new GmSurfMultiSphere();
    CShapeRef emptyRef = Hold(empty);
    GmBox box;
    empty->GetBox(kTurnZ, box);
    EXPECT_TRUE(box.IsEmpty()) << "a multi-sphere without spheres";
    // Filling the shape to its limit first makes the next call the one that is refused; the return
    // value is how a caller learns that a sphere was not taken.
    for (u32 i = 0; i < GmSurfMultiSphere_MaxSpheres; i++)
        EXPECT_TRUE(empty->AddSphere({0, 0, 0}, 1));
    EXPECT_FALSE(empty->AddSphere({0, 0, 0}, 1)) << "an eleventh sphere is refused";
}

TEST(GmSurf, ClonesOfTheKindsThatCanBeCopied)
{
    CShapeRef box = Hold(GmSurf_CreateByType(GmSurfType_Box));
    CShapeRef capsule = Hold(GmSurf_CreateByType(GmSurfType_Capsule));
    // Null means the kind cannot be copied, which the compound's own Clone has to handle for its
    // children.
    EXPECT_EQ(box->Clone(), nullptr);
    EXPECT_EQ(capsule->Clone(), nullptr);

    const GmIso4 at = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 3, 0}};
    auto* compound = new GmSurfCompound();
    CShapeRef compoundRef = Hold(compound);
    compound->AddChild(Sphere(2, 4), at, 7);
    compound->AddChild(box.get(), kIdentity, 8);
    CShapeRef copyRef = Hold(compound->Clone());
    auto* copy = As<GmSurfCompound>(copyRef);
    ASSERT_EQ(copy->Children.Count, 2u);
    ASSERT_NE(copy->Children[0], compound->Children[0]) << "a new sphere";
    EXPECT_FLOAT_EQ(static_cast<GmSurfSphere*>(copy->Children[0])->Radius, 2);
    EXPECT_EQ(static_cast<GmSurfSphere*>(copy->Children[0])->MaterialIndex, 4);
    EXPECT_EQ(copy->Children[0]->RefCount, 1);
    EXPECT_TRUE(copy->ChildLocations[0].IsNearEqual(at));
    EXPECT_EQ(copy->ChildIds[1], 8);
    // The box cannot be copied: shared, so that each location keeps its child.
    EXPECT_EQ(copy->Children[1], box.get());
    // The references are the test's own, the first compound's and the copy's.
    EXPECT_EQ(box->RefCount, 3);
}

TEST(GmSurf, NestedUsesBuildAndFreeOnce)
{
    CCountingSphere* sphere = new CCountingSphere();
    CShapeRef ref = Hold(sphere);
    sphere->BeginUse();
    sphere->BeginUse();
    sphere->EndUse();
    // One use is still open at this point, so the derived data must not be freed yet.
    EXPECT_EQ(sphere->LastUses, 0u);
    sphere->EndUse();
    EXPECT_EQ(sphere->FirstUses, 1u);
    EXPECT_EQ(sphere->LastUses, 1u);
    EXPECT_EQ(sphere->UseCount, 0u);
}

TEST(GmSurf, CompoundsForwardUseAndMaterialsToTheirChildren)
{
    auto* mesh = new GmSurfMesh();
    mesh->Vertices.Add({0, 0, 0});
    mesh->Vertices.Add({1, 0, 0});
    mesh->Vertices.Add({0, 1, 0});
    // The last number is the triangle's index into the material list; with index 1 it takes the id
    // 21 below.
    mesh->Triangles.Add({0, 1, 2, 0, 0, 1});
    GmSurfSphere* sphere = Sphere(1, 0);
    auto* compound = new GmSurfCompound();
    CShapeRef ref = Hold(compound);
    compound->AddChild(sphere, kIdentity);
    compound->AddChild(mesh, kIdentity);
    compound->AddChild(nullptr, kIdentity);
    EXPECT_EQ(compound->Children.Count, 2u) << "never a null child";

    compound->BeginUse();
    EXPECT_EQ(sphere->UseCount, 1u);
    // The triangles are cooked by the compound's BeginUse, which reaches the mesh through the list
    // of children.
    EXPECT_EQ(mesh->CookedTriangles.Count, 1u);

    const u8 ids[] = {20, 21};
    EXPECT_TRUE(compound->UpdateMaterialIds(ids, 2));
    EXPECT_EQ(sphere->MaterialId, 20);
    EXPECT_EQ(mesh->Triangles[0].MaterialId, 21);
    // This sets one id on the children whatever their index says, replacing the 21 that came from
    // the list.
    compound->SetMaterialId(3);
    EXPECT_EQ(mesh->Triangles[0].MaterialId, 3);

    auto* instance = new GmSurfCompoundInstance();
    CShapeRef instanceRef = Hold(instance);
    instance->Init(compound);
    EXPECT_EQ(compound->RefCount, 2);
    EXPECT_EQ(instance->ChildLocations.Count, 2u);
    ASSERT_EQ(instance->ChildTags.Count, 2u);
    EXPECT_EQ(instance->ChildTags[1], 0xFFFFFFFFu);
    instance->BeginUse();
    EXPECT_EQ(compound->UseCount, 2u) << "an instance uses its compound";
    // An instance keeps its own count at 0, so that count does not tell whether it is in use.
    EXPECT_EQ(instance->UseCount, 0u);
    instance->EndUse();
    // The compound's count goes from 2 to 1 with the instance's end and to 0 here, and only then
    // does the mesh drop its cooked triangles.
    compound->EndUse();
    EXPECT_EQ(mesh->CookedTriangles.Count, 0u);
    instanceRef.reset();
    EXPECT_EQ(compound->RefCount, 1) << "the instance released its compound";

    // An instance without a compound accepts every operation.
    CShapeRef lone = Hold(new GmSurfCompoundInstance());
    lone->BeginUse();
    lone->EndUse();
    GmBox box;
    lone->GetBox(kTurnZ, box);
    EXPECT_TRUE(box.IsEmpty());
}

TEST(GmSurf, MaterialIndexBeyondTheTableGivesIdZeroAndAMessage)
{
    const u8 ids[] = {7, 8};
    CShapeRef sphere = Hold(Sphere(1, 1));
    EXPECT_TRUE(sphere->UpdateMaterialIds(ids, 2));
    EXPECT_EQ(As<GmSurfSphere>(sphere)->MaterialId, 8);

    CLogCapture log;
    // An index equal to the length of the list is the first invalid one.
    As<GmSurfSphere>(sphere)->MaterialIndex = 2;
    EXPECT_FALSE(sphere->UpdateMaterialIds(ids, 2));
    // The earlier id 8 is not kept: a failed lookup resets it to 0.
    EXPECT_EQ(As<GmSurfSphere>(sphere)->MaterialId, 0);
    EXPECT_NE(log.Get().find("uses material 2 of a list of 2"), std::string::npos) << log.Get();

    auto* mesh = new GmSurfMesh();
    CShapeRef meshRef = Hold(mesh);
    mesh->Triangles.Add({0, 0, 0, 5, 0, 0});
    mesh->Triangles.Add({0, 0, 0, 5, 0, 9});
    EXPECT_FALSE(mesh->UpdateMaterialIds(ids, 2));
    // One bad index makes the whole call return false, yet the valid triangle still gets its id.
    EXPECT_EQ(mesh->Triangles[0].MaterialId, 7);
    EXPECT_EQ(mesh->Triangles[1].MaterialId, 0);

    // A holder that is loading fails its load.
    CReadFailureCounter failures;
    EXPECT_FALSE(GmSurf_UpdateMaterialIdsAfterLoad(mesh, ids, 2));
    EXPECT_EQ(failures.Calls(), 1u);
    const u8 threeIds[] = {7, 8, 9};
    // The same index 2 is valid in a list of three, so the load passes and the failure count stays
    // at 1.
    EXPECT_TRUE(GmSurf_UpdateMaterialIdsAfterLoad(sphere.get(), threeIds, 3));
    EXPECT_EQ(failures.Calls(), 1u);
}
