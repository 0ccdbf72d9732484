// The vehicle physics model: its classes through an object file, its older
// chunks by hand-written bytes, and Prepare: the wheels, the collision
// instance, the body values, the surface table and the probes, and what it does
// with files that cannot give them.
#include "GmSurfBox.h"
#include "GmSurfCompound.h"
#include "GmSurfCompoundInstance.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfSphere.h"
#include "LogTestSupport.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwRefBuffer.h"
#include "PlugNameless090EB000.h"
#include "PlugNameless090EC000.h"
#include "PlugNameless090ED000.h"
#include "PlugNameless090F1000.h"
#include "PlugNameless0910E000.h"
#include "PlugSkel.h"
#include "PlugSurface.h"
#include "PlugVehiclePhyModel.h"
#include "PlugVehiclePhyModelCustom.h"
#include "PlugVehicleVisGeomModel.h"
#include "support/GameplayDataClassCheck.h"

#include <cmath>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// The fixture adds nothing to its base. Most tests change the parts of an SVehicle, call Prepare
// and look at what it derived: State, SurfaceParamsById and the probes. Loading a model from an
// object file derives them too, so those tests check the results without calling Prepare
// themselves.
class PlugVehiclePhyModelTest : public GameplayDataClassTest
{
};

// Ids made from the same text compare equal, which the matching of wheel names to joint names
// relies on.
CMwId Name(const char* text)
{
    CMwId id;
    id.SetFromName(text);
    return id;
}

// A model given its default content, with a tuning list of one tuning set
// (selected), whose shape holds wheelCount wheels.
struct SVehicle
{
    // Builds a model that Prepare accepts. Tests then damage or fill in single parts, so this must
    // stay valid by itself.
    explicit SVehicle(u32 wheelCount = 4)
    {
        // Comes first because the accessors below cast the model's part pointers without a check.
        // The default content includes one surface entry, which the surface tests count on.
        Model->SetDefaultContent();
        auto* list = new CPlugNameless090EC000();
        MwNodBuffer_AddNod(list->Entries, new CPlugNameless090ED000());
        MwNod_SetRef(Model->TuningList, list);
        // Each slot is then overwritten with a new entry, so the flags and names start out known
        // whatever SetCount leaves in them.
        Shape().WheelList.SetCount(wheelCount);
        for (u32 w = 0; w < wheelCount; w++)
            Shape().WheelList[w] = SVehicleWheelEntry();
    }

    // These accessors cast without checking, so a test that removes a part or puts in one of
    // another class must not use its accessor afterwards.
    CPlugNameless0910E000& Shape() { return *static_cast<CPlugNameless0910E000*>(Model->Shape); }
    CPlugNameless090EC000& List() { return *static_cast<CPlugNameless090EC000*>(Model->TuningList); }
    CPlugNameless090ED000& Tuning() { return *static_cast<CPlugNameless090ED000*>(List().Entries[0]); }
    CMwRefBuffer& Surfaces() { return *static_cast<CMwRefBuffer*>(Model->SurfaceParams); }
    // The buffer holds the entry; the returned pointer is borrowed and is good while the entry
    // stays in the buffer. The new entry goes behind the default one.
    CPlugNameless090F1000* AddSurface(u8 id)
    {
        auto* params = new CPlugNameless090F1000();
        params->SurfaceId = id;
        Surfaces().AddNod(params);
        return params;
    }

    // Held owns the model and Model is a plain pointer into it. Members are initialised in the
    // order they are declared, so Held has to stay above Model.
    CMwNodRef Held{new CPlugVehiclePhyModel()};
    CPlugVehiclePhyModel* Model = static_cast<CPlugVehiclePhyModel*>(Held.Get());
};

void ExpectVec(const GmVec3& v, f32 x, f32 y, f32 z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST_F(PlugVehiclePhyModelTest, EveryClassSurvivesAnObjectFileByteForByte)
{
    // The model, its shape, a surface entry and the customisation.
    for (u32 classId : {0x090EA000u, 0x0910E000u, 0x090F1000u, 0x0911E000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugVehiclePhyModelTest, AModelSurvivesAnObjectFileWithItsParts)
{
    SVehicle v;
    v.Shape().FrontHalfTrack = 0.8f;
    v.Shape().WheelList[2].Id = Name("WheelRL");
    v.AddSurface(7)->SurfReal10 = 0.25f;
    // Differs from the default of 1 so that the check after loading can tell a stored coefficient
    // from one left at its default.
    v.Model->Coefs.GravityCoef = 0.5f;
    const Bytes first = SaveToMemory(v.Model);
    CMwNodRef back = LoadFromMemory(first);
    auto* loaded = MwNod_Cast<CPlugVehiclePhyModel>(back.Get());
    ASSERT_NE(loaded, nullptr);
    auto* shape = MwNod_Cast<CPlugNameless0910E000>(loaded->Shape);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->FrontHalfTrack, 0.8f);
    ASSERT_EQ(shape->WheelList.GetCount(), 4u);
    EXPECT_EQ(shape->WheelList[2].Id, Name("WheelRL"));
    auto* buffer = MwNod_Cast<CMwRefBuffer>(loaded->SurfaceParams);
    ASSERT_NE(buffer, nullptr);
    // The default entry and the one added for surface 7.
    ASSERT_EQ(buffer->GetCount(), 2u);
    EXPECT_EQ(loaded->SurfaceParamsById[7]->SurfReal10, 0.25f);
    EXPECT_NE(MwNod_Cast<CPlugNameless090EC000>(loaded->TuningList), nullptr);
    EXPECT_EQ(loaded->Coefs.GravityCoef, 1.0f) << "the coefficients are not stored";
    // Nothing here calls Prepare on the loaded model: loading has already derived the state.
    EXPECT_EQ(loaded->State.WheelCount, 4u);
    // Saving again gives the same bytes, so nothing that loading derived finds its way into the
    // file.
    EXPECT_EQ(SaveToMemory(back.Get()), first);
}

TEST_F(PlugVehiclePhyModelTest, TheDefaultSurfaceEntryServesEverySurface)
{
    SVehicle v;
    v.Model->Prepare();
    ASSERT_EQ(v.Surfaces().GetCount(), 1u);
    for (u32 id = 0; id < VehiclePhy_SurfaceCount; id++)
        EXPECT_EQ(v.Model->SurfaceParamsById[id], v.Surfaces().GetNod(0)) << id;
}

TEST_F(PlugVehiclePhyModelTest, SurfacesWithoutEntriesFallBack)
{
    SVehicle v;
    // The default entry, in slot 0, is the last resort for an id that has neither an entry nor a
    // special fallback.
    CMwNod* first = v.Surfaces().GetNod(0);
    CPlugNameless090F1000* turbo = v.AddSurface(7);
    CPlugNameless090F1000* turbo2 = v.AddSurface(26);
    CPlugNameless090F1000* freeWheeling = v.AddSurface(29);
    CPlugNameless090F1000* wood = v.AddSurface(58);
    v.Model->Prepare();
    // Without entries of their own, 56 borrows from 7, 57 and 59 from 26, and 60 and 61 from 29.
    // Surface 58 has an entry and keeps it. Ids 3 and 68, the last of the table, end at the first
    // entry.
    const struct
    {
        u32 Id;
        CMwNod* Expected;
    } rows[] = {{56, turbo}, {58, wood}, {57, turbo2}, {59, turbo2}, {60, freeWheeling}, {61, freeWheeling},
                {7, turbo}, {3, first}, {68, first}};
    for (const auto& row : rows)
        EXPECT_EQ(v.Model->SurfaceParamsById[row.Id], row.Expected) << row.Id;
}

TEST_F(PlugVehiclePhyModelTest, WheelsFollowTheAxleLayout)
{
    SVehicle v;
    CPlugNameless0910E000& s = v.Shape();
    s.TrackCenterX = 0.1f;
    s.WheelHeight = 0.2f;
    s.FrontAxleZ = 1.5f;
    s.RearAxleZ = -1.2f;
    s.FrontHalfTrack = 0.8f;
    s.RearHalfTrack = 0.9f;
    s.FrontWheelRadius = 0.3f;
    s.RearWheelRadius = 0.4f;
    s.FrontWheelWidth = 0.25f;
    s.RearWheelWidth = 0.35f;
    v.Model->Prepare();
    const SVehiclePhyWheel* w = v.Model->State.Wheels;
    // x is TrackCenterX plus or minus the half track: 0.1 + 0.8 = 0.9 for wheel 0 and 0.1 - 0.8 =
    // -0.7 for wheel 1. At the rear the signs swap: wheel 2 is on the negative side, 0.1 - 0.9 =
    // -0.8, and wheel 3 on the positive, so the wheels run around the car and not left to right on
    // each axle.
    ExpectVec(w[0].ContactPos, 0.9f, 0.2f, 1.5f);
    ExpectVec(w[1].ContactPos, -0.7f, 0.2f, 1.5f);
    ExpectVec(w[2].ContactPos, -0.8f, 0.2f, -1.2f);
    ExpectVec(w[3].ContactPos, 1.0f, 0.2f, -1.2f);
    // A hub is its contact point raised by the wheel radius: 0.2 + 0.3 = 0.5 in front and 0.2 +
    // 0.4 = 0.6 at the rear.
    ExpectVec(w[0].HubPos, 0.9f, 0.5f, 1.5f);
    ExpectVec(w[3].HubPos, 1.0f, 0.6f, -1.2f);
    EXPECT_EQ(w[1].Width, 0.25f);
    EXPECT_EQ(w[2].Radius, 0.4f);
    // The empty body box of the shape becomes the box of the hubs.
    const GmBox& box = v.Model->State.BodyBox;
    // The hubs span x from -0.8 to 1.0, y from 0.5 to 0.6 and z from -1.2 to 1.5, which gives this
    // center and the half sizes 0.9, 0.05 and 1.35.
    ExpectVec(box.Center, 0.1f, 0.55f, 0.15f);
    ExpectVec(box.HalfSize, 0.9f, 0.05f, 1.35f);
    // Probe 0 sits at the lowest x and z of the box at mid height, and probe 8 over the middle of
    // the box, on its top at 0.55 + 0.05 = 0.6.
    ExpectVec(v.Model->ProbePoints[0], -0.8f, 0.55f, -1.2f);
    ExpectVec(v.Model->ProbePoints[8], 0.1f, 0.6f, 0.15f);
    EXPECT_EQ(v.Model->ProbeValuesA[8], 1.0f);
    EXPECT_EQ(v.Model->ProbeValuesB[0], 0.05f);
}

TEST_F(PlugVehiclePhyModelTest, AShapeWithABodyBoxKeepsIt)
{
    SVehicle v;
    // Center first, then half sizes. An empty box has negative half sizes; this one has none, so
    // the hubs must not replace it.
    v.Shape().BodyBox = {{0, 1, 0}, {2, 1, 3}};
    v.Model->Prepare();
    ExpectVec(v.Model->State.BodyBox.Center, 0, 1, 0);
    ExpectVec(v.Model->State.BodyBox.HalfSize, 2, 1, 3);
}

TEST_F(PlugVehiclePhyModelTest, TheSelectModeChoosesTheWheels)
{
    // With the flags set below, mode 0 takes the wheels with FlagA, mode 1 takes all four, mode 2
    // those with FlagB and mode 3 those without FlagB. An unknown mode such as 7 selects none and
    // is no error.
    const struct
    {
        u32 Mode;
        u32 Selected[4];
        u32 Count;
    } rows[] = {{0, {1, 1, 0, 0}, 2}, {1, {1, 1, 1, 1}, 4}, {2, {0, 1, 0, 1}, 2}, {3, {1, 0, 1, 0}, 2},
                {7, {0, 0, 0, 0}, 0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Mode);
        SVehicle v;
        // Wheel 0 gets FlagA, wheel 1 both flags, wheel 2 neither and wheel 3 FlagB, so that each
        // mode gives a different selection.
        v.Shape().WheelList[0].FlagA = 1;
        v.Shape().WheelList[1].FlagA = 1;
        v.Shape().WheelList[1].FlagB = 1;
        v.Shape().WheelList[3].FlagB = 1;
        v.Shape().FrontWheelRadius = 0.45f;
        v.Tuning().WheelSelectMode = row.Mode;
        v.Model->Prepare();
        for (u32 w = 0; w < 4; w++)
            EXPECT_EQ(v.Model->State.Wheels[w].Selected, row.Selected[w]) << w;
        EXPECT_EQ(v.Model->State.SelectedWheelCount, row.Count);
        // The flag is copied to the wheel in every mode, even for a wheel that is not selected.
        EXPECT_EQ(v.Model->State.Wheels[3].FlagBCopy, 1u);
        // The front wheel's radius, also when mode 7 selects no wheel at all.
        EXPECT_EQ(v.Model->State.ReferenceWheelRadius, 0.45f);
    }
}

TEST_F(PlugVehiclePhyModelTest, TheBodyTakesTheInverseInertiaOfASolidBox)
{
    SVehicle v;
    v.Tuning().InertiaMass = 2.0f;
    // Half sizes: the formula below works with the full lengths 2, 1 and 4, whose squares are 4, 1
    // and 16.
    v.Tuning().InertiaHalfSize = {1.0f, 0.5f, 2.0f}; // a box of 2 x 1 x 4
    v.Tuning().BodyMass = 900.0f;
    v.Tuning().CenterOfMassY = 0.25f;
    v.Tuning().CenterOfMassZRatio = 0.5f;
    v.Model->Prepare();
    ASSERT_NE(v.Model->State.RigidBody, nullptr);
    const SVehicleVisPartBody& body = *v.Model->State.RigidBody;
    // The inverse inertia about an axis is 12 / (mass * sum of the squares of the other two
    // lengths). About x that is 12 / (2 * 17) = 0.353, about y 12 / (2 * 20) = 0.3 and about z 12
    // / (2 * 5) = 1.2. The mass here is InertiaMass, 2, and not BodyMass, 900, which goes to Mass
    // alone.
    EXPECT_FLOAT_EQ(body.BodyMatrix.m00, 12.0f / (2.0f * (1.0f + 16.0f)));
    EXPECT_FLOAT_EQ(body.BodyMatrix.m11, 12.0f / (2.0f * (4.0f + 16.0f)));
    EXPECT_FLOAT_EQ(body.BodyMatrix.m22, 12.0f / (2.0f * (4.0f + 1.0f)));
    EXPECT_EQ(body.BodyMatrix.m01, 0.0f);
    EXPECT_EQ(body.BodyMatrix.m20, 0.0f);
    EXPECT_EQ(body.Mass, 900.0f);
    EXPECT_EQ(body.BodyFar, 100.0f);
    EXPECT_FLOAT_EQ(body.BodyReal, 0.3f);
    // Default layout: hubs from z -1 to 1 at height 0.5, contacts at height 0.
    ExpectVec(body.BodyVec, 0.0f, 0.25f, 0.5f);
    // A later Prepare keeps the body it made.
    v.Model->Prepare();
    // Whoever holds a pointer to the body may keep it over a repeated Prepare; this compares
    // addresses, not values.
    EXPECT_EQ(v.Model->State.RigidBody, &body);
}

// A body surface of three children: two spheres on the joints that the wheel
// list names, and a box on a joint that is no wheel.
struct SCompoundSurface
{
    SCompoundSurface()
    {
        auto* compound = new GmSurfCompound();
        GmIso4 at;
        // The children sit at identity, so their locations after Prepare come from the joints
        // alone.
        at.SetIdentity();
        // The last argument is the index of the child's joint: a sphere on joint 0, a box on joint
        // 1 and an ellipsoid on joint 2. The joints must be added below in the same order.
        compound->AddChild(new GmSurfSphere(), at, 0);
        compound->AddChild(new GmSurfBox(), at, 1);
        compound->AddChild(new GmSurfEllipsoid(), at, 2);
        Surface->SetGeom(compound);
        auto* skel = new CPlugSkel();
        GmIso4 joint;
        joint.SetIdentity();
        for (const char* name : {"FL", "Body", "RR"})
        {
            // The translation adds up over the loop: "FL" is at x 1, "Body" at 2 and "RR" at 3, so
            // a child's x shows which joint placed it.
            joint.trans.x += 1.0f;
            skel->AddJoint(Name(name), joint, PlugSkel_NoJoint);
        }
        MwNod_SetRef(Surface->Skel, skel);
    }

    CMwNodRef Held{new CPlugSurface()};
    CPlugSurface* Surface = static_cast<CPlugSurface*>(Held.Get());
};

TEST_F(PlugVehiclePhyModelTest, ACompoundSurfaceGetsAnInstanceWhoseWheelChildrenFitTheWheels)
{
    SVehicle v;
    SCompoundSurface body;
    // A wheel finds its collision child by having the name of the child's joint. Wheels 1 and 2
    // keep their empty ids and must find none.
    v.Shape().WheelList[0].Id = Name("FL");
    v.Shape().WheelList[3].Id = Name("RR");
    v.Shape().FrontWheelRadius = 0.35f;
    v.Shape().RearWheelRadius = 0.4f;
    v.Shape().RearWheelWidth = 0.3f;
    // More than a byte on purpose: the material takes the low byte, 0x10A & 0xFF = 0x0A.
    v.Tuning().WheelSurfaceId = 0x10A;
    MwNod_SetRef(v.Shape().Surface, body.Surface);
    v.Model->Prepare();
    const SVehiclePhyState& state = v.Model->State;
    ASSERT_NE(state.CompoundInstance, nullptr);
    EXPECT_EQ(state.CollisionShape, state.CompoundInstance);
    auto* instance = static_cast<GmSurfCompoundInstance*>(state.CompoundInstance);
    // Prepare resizes the wheel children, so it must work on its own copy; the stored surface may
    // serve other models.
    ASSERT_NE(instance->Compound, body.Surface->GetGeom()) << "a copy of the compound";
    // ChildTags leads from a child to its wheel, with 0xFFFFFFFF for none, and ChildIndex leads
    // from a wheel to its child, with -1 for none. The two must agree: child 2 has tag 3, and
    // wheel 3 has child 2.
    EXPECT_EQ(instance->ChildTags[0], 0u);
    EXPECT_EQ(instance->ChildTags[1], 0xFFFFFFFFu);
    EXPECT_EQ(instance->ChildTags[2], 3u);
    EXPECT_EQ(instance->ChildLocations[2].trans.x, 3.0f);
    EXPECT_EQ(state.Wheels[0].ChildIndex, 0);
    EXPECT_EQ(state.Wheels[3].ChildIndex, 2);
    EXPECT_EQ(state.Wheels[1].ChildIndex, -1);
    auto* sphere = static_cast<GmSurfSphere*>(instance->Compound->Children[0]);
    EXPECT_EQ(sphere->Radius, 0.35f);
    EXPECT_EQ(sphere->MaterialId, 0x0A);
    auto* ellipsoid = static_cast<GmSurfEllipsoid*>(instance->Compound->Children[2]);
    // The ellipsoid takes the wheel's width, 0.3, along x and its radius, 0.4, along y and z. A
    // sphere has no room for a width and takes the radius only.
    ExpectVec(ellipsoid->Radii, 0.3f, 0.4f, 0.4f);
    auto* stored = static_cast<GmSurfCompound*>(body.Surface->GetGeom());
    EXPECT_NE(static_cast<GmSurfSphere*>(stored->Children[0])->Radius, 0.35f) << "the stored surface is unchanged";
}

TEST_F(PlugVehiclePhyModelTest, AChildOnAJointBeyondTheSkeletonStaysAtIdentityWithoutAWheel)
{
    SVehicle v;
    SCompoundSurface body;
    // The skeleton has joints 0 to 2, so index 40 leads to none.
    static_cast<GmSurfCompound*>(body.Surface->GetGeom())->ChildIds[2] = 40;
    v.Shape().WheelList[3].Id = Name("RR");
    MwNod_SetRef(v.Shape().Surface, body.Surface);
    v.Model->Prepare();
    auto* instance = static_cast<GmSurfCompoundInstance*>(v.Model->State.CompoundInstance);
    ASSERT_NE(instance, nullptr);
    // Joint "RR" would have given x 3. Without a joint there is no name either, so wheel 3 finds
    // no child although its id is right.
    EXPECT_EQ(instance->ChildLocations[2].trans.x, 0.0f);
    EXPECT_EQ(instance->ChildLocations[2].rot.m00, 1.0f);
    EXPECT_EQ(v.Model->State.Wheels[3].ChildIndex, -1);
}

TEST_F(PlugVehiclePhyModelTest, WithoutWheelsTheBoxIsTheCollisionShapes)
{
    // Without wheels there are no hubs to build a box from, so Prepare falls back to the box of
    // the collision shape.
    SVehicle v(0);
    CMwNodRef surface(new CPlugSurface());
    auto* box = new GmSurfBox();
    box->Box = {{0, 1, 0}, {1, 1, 2}};
    static_cast<CPlugSurface*>(surface.Get())->SetGeom(box);
    MwNod_SetRef(v.Shape().Surface, surface.Get());
    v.Model->Prepare();
    // A shape that is no compound is used directly: the same pointer, neither copied nor wrapped
    // in an instance.
    EXPECT_EQ(v.Model->State.CollisionShape, box);
    ExpectVec(v.Model->State.BodyBox.HalfSize, 1, 1, 2);
    // Neither wheels nor a collision shape: the empty box.
    MwNod_SetRef(v.Shape().Surface, nullptr);
    // Prepare runs again on the same model, so it must also drop the collision shape and box of
    // the run before.
    v.Model->Prepare();
    EXPECT_EQ(v.Model->State.CollisionShape, nullptr);
    // A negative half size is how an empty box is told from a flat one of size 0.
    EXPECT_LT(v.Model->State.BodyBox.HalfSize.x, 0.0f);
}

// Files whose tuning list cannot give a tuning set: the state is cleared, one
// line says why, and the surface table is still filled.
TEST_F(PlugVehiclePhyModelTest, PrepareWithoutATuningSetClearsTheState)
{
    // A node that can stand in the tuning list without being a tuning set. It is handed to Damage
    // as an argument because the rows hold plain function pointers, and a lambda that captures
    // cannot become one.
    CMwNodRef base(new CPlugNameless090EB000());
    const struct
    {
        const char* Name;
        void (*Damage)(SVehicle&, CMwNod*);
        const char* Logged;
    } rows[] = {
        {"no list", [](SVehicle& v, CMwNod*) { MwNod_SetRef(v.Model->TuningList, nullptr); }, "without a tuning list"},
        {"index beyond", [](SVehicle& v, CMwNod*) { v.List().SelectedIndex = 1; }, "tuning index 1 beyond the 1"},
        {"null entry", [](SVehicle& v, CMwNod*) { MwNod_SetRef(v.List().Entries[0], nullptr); }, "is not a tuning set"},
        {"base entry", [](SVehicle& v, CMwNod* b) { MwNod_SetRef(v.List().Entries[0], b); }, "is not a tuning set"},
        {"no shape", [](SVehicle& v, CMwNod*) { MwNod_SetRef(v.Model->Shape, nullptr); }, "without a shape"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Name);
        SVehicle v;
        // A first, good Prepare fills the state. Without it the zeros below could simply be those
        // of a model that was never prepared.
        v.Model->Prepare();
        ASSERT_EQ(v.Model->State.WheelCount, 4u);
        row.Damage(v, base.Get());
        // Capturing starts after the good Prepare, so the text comes from the second one alone.
        CLogCapture log;
        v.Model->Prepare();
        EXPECT_EQ(v.Model->State.WheelCount, 0u);
        EXPECT_EQ(v.Model->State.SelectedWheelCount, 0u);
        EXPECT_EQ(v.Model->State.CollisionShape, nullptr);
        EXPECT_NE(log.Get().find(row.Logged), std::string::npos) << log.Get();
        // Looking up the entry through Surfaces() is still allowed here, since the rows damage
        // only the tuning list and the shape.
        EXPECT_EQ(v.Model->SurfaceParamsById[5], v.Surfaces().GetNod(0));
    }
}

TEST_F(PlugVehiclePhyModelTest, OnlyTheFirstFourWheelsAreUsed)
{
    SVehicle v(6);
    // The name matches the joint of child 0, but on wheel 5, which is not used.
    v.Shape().WheelList[5].Id = Name("FL");
    SCompoundSurface body;
    MwNod_SetRef(v.Shape().Surface, body.Surface);
    // Mode 1 selects every wheel in use, so a count of 4 shows that the limit applies before the
    // selection.
    v.Tuning().WheelSelectMode = 1;
    CLogCapture log;
    v.Model->Prepare();
    EXPECT_NE(log.Get().find("6 wheels listed: the first 4 are used"), std::string::npos) << log.Get();
    EXPECT_EQ(v.Model->State.WheelCount, 4u);
    EXPECT_EQ(v.Model->State.SelectedWheelCount, 4u);
    // The limit touches the derived state only; the shape keeps its six wheels.
    EXPECT_EQ(v.Shape().WheelList.GetCount(), 6u);
    auto* instance = static_cast<GmSurfCompoundInstance*>(v.Model->State.CompoundInstance);
    EXPECT_EQ(instance->ChildTags[0], 0xFFFFFFFFu) << "a wheel beyond four names no child";
}

TEST_F(PlugVehiclePhyModelTest, SurfaceEntriesBeyondTheTableOrOfAnotherClassAreSkipped)
{
    SVehicle v;
    CMwRefBuffer& buffer = v.Surfaces();
    // The filter is widened to the general node class so that the buffer may hold an entry that is
    // no surface entry.
    buffer.SetClassFilter(MwClassId_Nod);
    CMwNodRef other(new CPlugNameless090EB000());
    // The default entry has to go, or it would serve as the fallback and hide which of the new
    // entries was taken.
    buffer.Nods.Clear();
    MwNodBuffer_AddNod(buffer.Nods, other.Get());
    CMwNodRef beyond(new CPlugNameless090F1000());
    // The table has 69 places, 0 to 68, so 69 is the first id outside it.
    static_cast<CPlugNameless090F1000*>(beyond.Get())->SurfaceId = 69;
    MwNodBuffer_AddNod(buffer.Nods, beyond.Get());
    CMwNodRef rubber(new CPlugNameless090F1000());
    static_cast<CPlugNameless090F1000*>(rubber.Get())->SurfaceId = 9;
    MwNodBuffer_AddNod(buffer.Nods, rubber.Get());
    CLogCapture log;
    v.Model->Prepare();
    EXPECT_NE(log.Get().find("surface 69, beyond the 69 surfaces"), std::string::npos) << log.Get();
    // The fallback is the first usable entry, not whatever stands in slot 0: the two in front are
    // skipped, and the entry for surface 9 serves all 69 ids.
    for (u32 id = 0; id < VehiclePhy_SurfaceCount; id++)
        EXPECT_EQ(v.Model->SurfaceParamsById[id], rubber.Get()) << id;
}

// Hostile content saved as an object file: the file loads, and the loaded
// model's Prepare makes what it can of it.
TEST_F(PlugVehiclePhyModelTest, HostileFilesLoad)
{
    // WheelCount is the count expected after loading: 0 where no tuning set can be chosen and the
    // state is cleared, 4 where Prepare ignores only the excess and goes on.
    const struct
    {
        const char* Name;
        void (*Damage)(SVehicle&);
        u32 WheelCount;
        const char* Logged;
    } rows[] = {
        {"index beyond the list", [](SVehicle& v) { v.List().SelectedIndex = 7; }, 0, "tuning index 7 beyond"},
        {"six wheels", [](SVehicle& v) { v.Shape().WheelList.SetCount(6); }, 4, "6 wheels listed"},
        {"surface beyond the table", [](SVehicle& v) { v.AddSurface(200); }, 4, "surface 200, beyond"},
        {"base entry", [](SVehicle& v) { MwNod_SetRef(v.List().Entries[0], new CPlugNameless090EB000()); }, 0,
         "is not a tuning set"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Name);
        SVehicle v;
        row.Damage(v);
        const Bytes image = SaveToMemory(v.Model);
        // Must start before the load, because the lines come from the Prepare that loading runs.
        CLogCapture log;
        CMwNodRef back = LoadFromMemory(image);
        auto* loaded = MwNod_Cast<CPlugVehiclePhyModel>(back.Get());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->State.WheelCount, row.WheelCount);
        EXPECT_NE(log.Get().find(row.Logged), std::string::npos) << log.Get();
        // The table is filled in each of these cases, even where the state was cleared.
        EXPECT_EQ(loaded->SurfaceParamsById[0], MwNod_Cast<CMwRefBuffer>(loaded->SurfaceParams)->GetNod(0));
    }
}

TEST_F(PlugVehiclePhyModelTest, OlderChunksWriteIntoTheShapeEvenWhenThereIsNone)
{
    CMwNodRef model(new CPlugVehiclePhyModel());
    auto* typed = static_cast<CPlugVehiclePhyModel*>(model.Get());
    // These older chunks hold values that now live in the shape, so reading them has to create one
    // when it is missing.
    MwNod_SetRef(typed->Shape, nullptr);
    // The first chunk's real is TrackCenterX; the second lists one wheel with FlagA 1 and FlagB 0.
    // Both are read in one call, and checking a value of each shows that the second chunk adds to
    // the shape the first one made and does not replace it.
    const Bytes chunks = CatBytes({CChunkBytes().W(0x090EA004).R(0.25).B,
                                   CChunkBytes().W(0x0A02D000, 1, 1, 0).W(3, 0xFFFFFFFF).B});
    EXPECT_EQ(RefArchive_ReadChunk(*typed, chunks), 0u);
    auto* shape = MwNod_Cast<CPlugNameless0910E000>(typed->Shape);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->TrackCenterX, 0.25f);
    ASSERT_EQ(shape->WheelList.GetCount(), 1u);
    EXPECT_EQ(shape->WheelList[0].FlagA, 1u);
}

TEST_F(PlugVehiclePhyModelTest, OldBodyChunkVersions)
{
    // The payload reals are chosen to equal their field's number: 3 goes to BodyReal3, 8 to
    // BodyReal8 and so on. Version 3 adds BodyReal4 behind BodyReal3, so version 2 leaves it at
    // 1000. Version 0 ends after the box, and all three reals stay at their defaults.
    const struct
    {
        u32 Version;
        Bytes Payload;
        f32 Real4, Real10, Real1;
    } rows[] = {
        {0, {}, 1000, 0.4f, 40},
        {2, CChunkBytes().W(0, 1).R(3).W(1).R(8).W(0).R(9).W(1).R(10, 1, 2).B, 1000, 10, 1},
        {3, CChunkBytes().W(0, 1).R(3, 4).W(1).R(8).W(0).R(9).W(1).R(10, 1, 2).B, 4, 10, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Version);
        CPlugVehiclePhyModel model;
        const Bytes chunk = CatBytes({CChunkBytes().W(0x090EA006, row.Version).R(1, 2, 3, 4, 5, 6).B, row.Payload});
        EXPECT_EQ(RefArchive_ReadChunk(model, chunk), 0u);
        const SVehicleBodyParams& p = static_cast<CPlugNameless0910E000*>(model.Shape)->BodyParams;
        // The six reals ahead of the payload are the box in every version: the center (1, 2, 3),
        // then the half sizes.
        ExpectVec(p.BodyParamsBox.HalfSize, 4, 5, 6);
        EXPECT_EQ(p.BodyReal4, row.Real4);
        EXPECT_EQ(p.BodyReal10, row.Real10);
        EXPECT_EQ(p.BodyReal1, row.Real1);
    }
}

TEST_F(PlugVehiclePhyModelTest, ShapeChunkVersions)
{
    CMwNodRef solid(CMwNod_CreateByClassId(0x09005000));
    CMwNodRef surface(new CPlugSurface());
    // What the versions have in common, from the wheel count, here 0, to BodyReal2. Version 2
    // appends BodyReal5, 6 and 7 after it, which is why its row expects 8 in BodyReal6 and the
    // others the default of 1.5.
    const Bytes tail = CChunkBytes().W(0).R(0, 0, 0, -1, -1, -1).W(1).R(0, 1, -1, 1, 1, 0.5, 0.5, 0.5, 0.5)
                           .W(0).R(0, 0.6, 0.1, 1, 0.6, 2.1).W(1, 1).R(600, 1000).W(0).R(5000).W(1).R(0.05).W(0)
                           .R(0.4, 40, 0).B;
    // In version 1 the surface reference is in the stream only when the model reference is null;
    // with a model the wheel count follows at once. Version 2 keeps that rule, and version 0 has
    // no surface at all.
    const struct
    {
        const char* Name;
        Bytes Chunk;
        bool HasSurface;
        f32 Real6;
    } rows[] = {
        {"v0", CatBytes({CChunkBytes().W(0x0910E000, 0).R(0.5).Null().B, tail}), false, 1.5f},
        {"v1 without a model", CatBytes({CChunkBytes().W(0x0910E000, 1).R(0.5).Null().W(1).B, tail}), true, 1.5f},
        {"v1 with a model", CatBytes({CChunkBytes().W(0x0910E000, 1).R(0.5).W(0).B, tail}), false, 1.5f},
        {"v2", CatBytes({CChunkBytes().W(0x0910E000, 2).R(0.5).W(0).B, tail, Reals({7, 8, 9})}), false, 8.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Name);
        CPlugNameless0910E000 shape;
        // Reference 0 is the model and reference 1 the surface.
        EXPECT_EQ(RefArchive_ReadChunk(shape, row.Chunk, {solid.Get(), surface.Get()}), 0u);
        EXPECT_EQ(shape.TrackCenterX, 0.5f);
        EXPECT_EQ(shape.Surface != nullptr, row.HasSurface);
        EXPECT_EQ(shape.BodyParams.BodyReal6, row.Real6);
        // BodyReal8 stands late in the shared part. Had a version read one reference too many or
        // too few, everything behind it would have shifted and this value would be wrong.
        EXPECT_EQ(shape.BodyParams.BodyReal8, 5000.0f);
    }
}

// The shape's current chunk with a distinct value in every field, written by
// hand from its layout: saving gives these bytes, and reading them gives every
// field back in its place.
TEST_F(PlugVehiclePhyModelTest, TheShapeChunkStoresEveryFieldInItsPlace)
{
    CIdBytes ids;
    CChunkBytes expected;
    expected.W(0x0910E000, 2).R(0.5).Null().Null(); // version, TrackCenterX, no model, no surface
    expected.W(1, 1, 0);                              // one wheel: FlagA, FlagB
    ids.Name(expected.B, "WheelFL");
    expected.R(1, 2, 3, 4, 5, 6).W(0);                // BodyBox, UseAxleLayout
    expected.R(7, 8, 9, 10, 11, 12, 13, 14, 15);      // WheelHeight .. RearWheelWidth
    expected.W(1, 0x11, 0x12, 0x13, 0x14);            // one shape point
    expected.R(21, 22, 23, 24, 25, 26).W(1, 0);       // BodyParamsBox, BodyFlag1, BodyFlag2
    expected.R(27, 28).W(1).R(29).W(0).R(30).W(1).R(31); // BodyReal3, 4, Flag3, Real8, Flag4, Real9, Flag5, Real10
    expected.R(32, 33, 34, 35, 36);                   // BodyReal1, 2, 5, 6, 7

    CPlugNameless0910E000 shape;
    shape.TrackCenterX = 0.5f;
    shape.WheelList.SetCount(1);
    shape.WheelList[0] = SVehicleWheelEntry();
    shape.WheelList[0].FlagA = 1;
    shape.WheelList[0].Id = Name("WheelFL");
    shape.BodyBox = {{1, 2, 3}, {4, 5, 6}};
    shape.UseAxleLayout = 0;
    // Listed in stored order, so item i must hold 7 + i; the same order is used for the check
    // after reading.
    f32* axle[] = {&shape.WheelHeight,      &shape.FrontAxleZ,      &shape.RearAxleZ,
                   &shape.FrontHalfTrack,   &shape.RearHalfTrack,   &shape.FrontWheelRadius,
                   &shape.RearWheelRadius,  &shape.FrontWheelWidth, &shape.RearWheelWidth};
    for (u32 i = 0; i < 9; i++)
        *axle[i] = f32(7 + i);
    shape.ShapePoints.SetCount(1);
    shape.ShapePoints[0] = {{0x11, 0x12, 0x13, 0x14}};
    SVehicleBodyParams& p = shape.BodyParams;
    p.BodyParamsBox = {{21, 22, 23}, {24, 25, 26}};
    p.BodyFlag1 = 1;
    p.BodyFlag2 = 0;
    p.BodyReal3 = 27;
    p.BodyReal4 = 28;
    p.BodyFlag3 = 1;
    p.BodyReal8 = 29;
    p.BodyFlag4 = 0;
    p.BodyReal9 = 30;
    p.BodyFlag5 = 1;
    p.BodyReal10 = 31;
    p.BodyReal1 = 32;
    p.BodyReal2 = 33;
    p.BodyReal5 = 34;
    p.BodyReal6 = 35;
    p.BodyReal7 = 36;
    // An exact comparison of the whole stream: this is the only chunk that the shape saves.
    EXPECT_EQ(RefArchive_WriteChunks(shape), CatBytes({expected.B, ChunkStreamEnd}));

    CPlugNameless0910E000 back;
    ASSERT_EQ(RefArchive_ReadChunk(back, expected.B), 0u);
    EXPECT_EQ(back.TrackCenterX, 0.5f);
    ASSERT_EQ(back.WheelList.GetCount(), 1u);
    EXPECT_EQ(back.WheelList[0].FlagA, 1u);
    EXPECT_EQ(back.WheelList[0].FlagB, 0u);
    EXPECT_STREQ(back.WheelList[0].Id.GetName(), "WheelFL");
    EXPECT_EQ(back.BodyBox.Center.x, 1.0f);
    EXPECT_EQ(back.BodyBox.HalfSize.z, 6.0f);
    EXPECT_EQ(back.UseAxleLayout, 0u);
    const f32* backAxle[] = {&back.WheelHeight,     &back.FrontAxleZ,      &back.RearAxleZ,
                             &back.FrontHalfTrack,  &back.RearHalfTrack,   &back.FrontWheelRadius,
                             &back.RearWheelRadius, &back.FrontWheelWidth, &back.RearWheelWidth};
    for (u32 i = 0; i < 9; i++)
        EXPECT_EQ(*backAxle[i], f32(7 + i)) << i;
    ASSERT_EQ(back.ShapePoints.GetCount(), 1u);
    EXPECT_EQ(back.ShapePoints[0].Words[3], 0x14u);
    const SVehicleBodyParams& b = back.BodyParams;
    EXPECT_EQ(b.BodyParamsBox.Center.y, 22.0f);
    EXPECT_EQ(b.BodyParamsBox.HalfSize.x, 24.0f);
    // In stored order, which is not numeric: BodyReal8 to 10 come before BodyReal1, and BodyReal5
    // to 7 are last. A new field has to be added here at its place in the stream.
    const f32 reals[] = {b.BodyReal3, b.BodyReal4, b.BodyReal8, b.BodyReal9, b.BodyReal10, b.BodyReal1,
                         b.BodyReal2, b.BodyReal5, b.BodyReal6, b.BodyReal7};
    const f32 stored[] = {27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
    for (u32 i = 0; i < 10; i++)
        EXPECT_EQ(reals[i], stored[i]) << i;
    const u32 flags[] = {b.BodyFlag1, b.BodyFlag2, b.BodyFlag3, b.BodyFlag4, b.BodyFlag5};
    // The values alternate, so two neighbouring flags that changed places would be noticed.
    const u32 storedFlags[] = {1, 0, 1, 0, 1};
    for (u32 i = 0; i < 5; i++)
        EXPECT_EQ(flags[i], storedFlags[i]) << i;
}

// The payload of 0x090F1010 after SurfaceId, by version.
Bytes SurfaceTail(u32 version)
{
    // Each real occurs once, so its value tells its place in the payload. From version 2 on, each
    // version only adds at the end.
    CChunkBytes bytes;
    // Version 1 alone has these two reals, and they come first. The 11 ends in SurfLegacyReal1,
    // which stays 0 in later versions.
    if (version == 1)
        bytes.R(11, 12);
    bytes.R(13, 14, 15);
    if (version >= 2)
        bytes.R(16);
    if (version >= 3)
        bytes.R(17, 18, 19);
    if (version >= 4)
        bytes.W(1).R(20, 21);
    if (version >= 5)
        bytes.R(22);
    if (version >= 6)
        bytes.R(23);
    return bytes.B;
}

TEST_F(PlugVehiclePhyModelTest, SurfaceChunkVersions)
{
    const struct
    {
        // A field that a version lacks keeps its default: 0.05 for SurfReal10, 0 for SurfVec1.z,
        // 32 for SurfVec2.x and -1 for SurfReal5 and SurfReal6. The other numbers come from
        // SurfaceTail, so a new version needs a step there and a row here.
        u32 Version;
        f32 Legacy1, Real10, VecZ, Vec2X, Real5, Real6;
    } rows[] = {
        {1, 11, 0.05f, 0, 32, -1, -1}, {2, 0, 16, 0, 32, -1, -1},  {3, 0, 16, 19, 32, -1, -1},
        {4, 0, 16, 19, 20, -1, -1},    {5, 0, 16, 19, 20, 22, -1}, {6, 0, 16, 19, 20, 22, 23},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Version);
        CChunkBytes head;
        head.W(0x090F1010, row.Version).R(1, 4, 2, 3);
        // SurfaceId is stored as a single byte, hence the push_back and not W. What follows is no
        // longer aligned to four bytes.
        head.B.push_back(12);
        CPlugNameless090F1000 params;
        EXPECT_EQ(RefArchive_ReadChunk(params, CatBytes({head.B, SurfaceTail(row.Version)})), 0u);
        EXPECT_EQ(params.SurfaceId, 12);
        EXPECT_EQ(params.SurfReal4, 4.0f);
        EXPECT_EQ(params.SurfReal7, 13.0f);
        EXPECT_EQ(params.SurfLegacyReal1, row.Legacy1);
        EXPECT_EQ(params.SurfReal10, row.Real10);
        EXPECT_EQ(params.SurfVec1.z, row.VecZ);
        EXPECT_EQ(params.SurfVec2.x, row.Vec2X);
        EXPECT_EQ(params.SurfFlag1, row.Version >= 4 ? 1u : 0u);
        EXPECT_EQ(params.SurfReal5, row.Real5);
        EXPECT_EQ(params.SurfReal6, row.Real6);
    }
}

TEST_F(PlugVehiclePhyModelTest, DamagedStreamsFailTheirRead)
{
    CMwNodRef wrongClass(new CPlugNameless090EB000());
    // The last row claims 0x20000000 wheels, 536870912, and then ends: the count from the file
    // must lead to a failed read and not be taken at its word. The two rows of another class use
    // reference 0, the node passed with them.
    const SDamagedStream rows[] = {
        {"body version above current", Words({0x090EA006, 4}), "ChunkId: 090EA006 uses a unknown version 4 (> 3)"},
        {"shape of another class", Words({0x090EA008, 0, 0}), "where a 0910E000 is expected", {wrongClass.Get()}},
        {"tuning list of another class", Words({0x090EA003, 0}), "where a 090EC000 is expected", {wrongClass.Get()}},
        {"wheels beyond the stream", Words({0x090EA000, 0x20000000}), "[CrashInfo]"},
    };
    for (const SDamagedStream& row : rows)
    {
        CPlugVehiclePhyModel model;
        ExpectDamagedStreamFails(model, row);
    }
    CPlugNameless090F1000 params;
    ExpectDamagedStreamFails(params, {"surface version above current", Words({0x090F1010, 7}),
                                      "ChunkId: 090F1010 uses a unknown version 7 (> 6)"});
    CPlugVehiclePhyModelCustom custom;
    ExpectDamagedStreamFails(custom, {"custom version above current", Words({0x0911E000, 2}),
                                      "ChunkId: 0911E000 uses a unknown version 2 (> 1)"});
}

TEST_F(PlugVehiclePhyModelTest, ACustomisationAppliesToACopyOfTheSharedModel)
{
    SVehicle v;
    CMwNodRef custom(new CPlugVehiclePhyModelCustom());
    CMwParamPath path;
    // The member is looked up by name, inherited ones included, so this does not depend on the
    // order of the member table.
    path.PushMember(CMwClassInfo_FindMemberByNameInherited(custom->GetClassInfo(), "GravityCoef"));
    const f32 half = 0.5f;
    // For a real, value is the address of the number.
    ASSERT_EQ(CMwNod_SetParamByPath(custom.Get(), &path, &half), 0u);
    CMwNod* slot = nullptr;
    // The slot takes a reference of its own to the model that v still holds, which makes the model
    // shared.
    MwNod_SetRef(slot, v.Model);
    // Apply puts a changed copy into the slot. The original keeps its coefficient of 1, so other
    // users of the model notice nothing.
    EXPECT_TRUE(PlugVehiclePhyModelCustom_Apply(custom.Get(), slot));
    auto* copy = MwNod_Cast<CPlugVehiclePhyModel>(slot);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, v.Model);
    EXPECT_EQ(copy->Coefs.GravityCoef, 0.5f);
    // A coefficient that the customisation does not set stays at 1.
    EXPECT_EQ(copy->Coefs.AccelCoef, 1.0f);
    EXPECT_EQ(v.Model->Coefs.GravityCoef, 1.0f);
    // No test step called Prepare on either model, so the copy comes out of Apply ready for use.
    EXPECT_EQ(copy->State.WheelCount, 4u);
    // Another kind of model is left as it is.
    CMwNodRef other(new CPlugNameless090EB000());
    CMwNod* otherSlot = nullptr;
    MwNod_SetRef(otherSlot, other.Get());
    // On false the slot still holds the same node, so the caller need not restore anything.
    EXPECT_FALSE(PlugVehiclePhyModelCustom_Apply(custom.Get(), otherSlot));
    EXPECT_EQ(otherSlot, other.Get());
    // The slots are plain pointers holding counted references, so nothing gives these back when
    // the test ends unless it is done here.
    MwNod_SetRef(otherSlot, nullptr);
    MwNod_SetRef(slot, nullptr);
}

} // namespace
