/*
 * Loads and saves the parts of a vehicle physics model and derives its run-time state from them.
 * Chunks fill the tuning list, the surface parameters and the shape, with the older chunks writing
 * straight into the shape. OnArchiveLoaded then runs Prepare, which picks a tuning set, derives
 * wheels, collision shape and body, and ends with the surface table and the probes. Later steps
 * read what earlier ones left in State, so their order matters. Prepare can run again on the same
 * model, since it drops or overwrites the earlier collision shape, tables and points.
 */
#include "PlugVehiclePhyModel.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "GmSurf.h"
#include "GmSurfCompound.h"
#include "GmSurfCompoundInstance.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfSphere.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwRefBuffer.h"
#include "PlugNameless090EC000.h"
#include "PlugNameless090ED000.h"
#include "PlugNameless090F1000.h"
#include "PlugSkel.h"
#include "PlugSolid.h"
#include "PlugSurface.h"
#include "PlugVehicleTuningIo.h"
#include "PlugVehicleVisGeomModel.h"

#include <algorithm>

constinit const SVehiclePhyCoefs VehiclePhy_DefaultCoefs = {1.0f, 1.0f, 1.0f};

namespace
{

constexpr f32 RealMax = 3.4028235e38f;
constexpr u32 NoSurface = VehiclePhy_SurfaceCount;

// Surfaces whose parameters fall back on another surface's when the buffer has
// none of their own: {target, source}.
constexpr u8 SurfaceFallbacks[][2] = {{56, 7}, {58, 7}, {57, 26}, {59, 26}, {60, 29}, {61, 29}};

void DoBox(CVehicleTuningIo& io, GmBox& box)
{
    io.V3(box.Center);
    io.V3(box.HalfSize);
}

} // namespace

CPlugVehiclePhyModel::CPlugVehiclePhyModel()
{
    MwNod_SetRef(Shape, new CPlugNameless0910E000());
    WorkRecords.Add(SVehicleWorkRecord{{0, 0}});
    ContactPoints.Add(SVehicleContactPoint{0, {1.5f, 0.0f, 0.6f}});
    ContactPoints.Add(SVehicleContactPoint{0, {-1.5f, 0.0f, 0.6f}});
}

CPlugVehiclePhyModel::~CPlugVehiclePhyModel()
{
    // Only CollisionShape holds a count. CompoundInstance is the same object seen a second time,
    // so releasing it as well would drop the count twice. RigidBody is owned outright and not
    // counted, hence the plain delete.
    if (State.CollisionShape)
        State.CollisionShape->Release();
    delete State.RigidBody;
    MwNod_SetRef(TuningList, nullptr);
    MwNod_SetRef(SurfaceParams, nullptr);
    MwNod_SetRef(Shape, nullptr);
}

MW_DEFINE_NAMELESS_CLASS(CPlugVehiclePhyModel, PlugClassId_VehiclePhyModel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugVehiclePhyModel,
    {0x090EA000, MwChunk_ReadOnly},
    {0x090EA001, MwChunk_ReadOnly},
    {0x090EA002, MwChunk_ReadWrite},
    {0x090EA003, MwChunk_ReadWrite},
    {0x090EA004, MwChunk_ReadOnly},
    {0x090EA005, MwChunk_ReadOnly},
    {0x090EA006, MwChunk_ReadOnly},
    {0x090EA007, MwChunk_ReadOnly},
    {0x090EA008, MwChunk_ReadWrite});

// Fills an empty slot first, so an old chunk has a shape to write to whatever came before it. The
// cast is unchecked and relies on the slot holding this class and no other.
CPlugNameless0910E000* CPlugVehiclePhyModel::ShapeForOldChunk()
{
    if (!Shape)
        MwNod_SetRef(Shape, new CPlugNameless0910E000());
    return static_cast<CPlugNameless0910E000*>(Shape);
}

void CPlugVehiclePhyModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    CVehicleTuningIo io(archive, chunkId);
    u32 version = 0;
    switch (chunkId)
    {
    case 0x090EA000:
        ShapeForOldChunk()->ArchiveWheelList(io);
        break;
    case 0x090EA001:
        ShapeForOldChunk()->ArchiveAxleLayout(io);
        break;
    case 0x090EA002:
        io.Ref(SurfaceParams, CMwRefBuffer::ClassInfo.ClassId);
        break;
    case 0x090EA003:
        io.Ref(TuningList, PlugClassId_Nameless090EC000);
        break;
    case 0x090EA004:
        io.R(ShapeForOldChunk()->TrackCenterX);
        break;
    case 0x090EA005:
    {
        // The shape is changed here from within the model's chunk, so its own after-load step is
        // called by hand once Model is in place.
        CPlugNameless0910E000* shape = ShapeForOldChunk();
        io.Ref(shape->Model, CPlugSolid::ClassInfo.ClassId);
        shape->OnArchiveLoaded();
        break;
    }
    case 0x090EA006:
    {
        // The layout depends on the version: 0 holds the box alone, 1 adds the flags and five
        // reals, 2 appends BodyReal1 and BodyReal2, and 3 inserts BodyReal4 right after BodyReal3.
        // The reads follow the stored order, so moving one would shift everything after it. Fields
        // a version lacks keep the value they had.
        if (!io.Version(version, 3))
            break;
        SVehicleBodyParams& p = ShapeForOldChunk()->BodyParams;
        DoBox(io, p.BodyParamsBox);
        if (version == 0)
            break;
        io.B(p.BodyFlag1);
        io.B(p.BodyFlag2);
        io.R(p.BodyReal3);
        if (version >= 3)
            io.R(p.BodyReal4);
        io.B(p.BodyFlag3);
        io.R(p.BodyReal8);
        io.B(p.BodyFlag4);
        io.R(p.BodyReal9);
        io.B(p.BodyFlag5);
        io.R(p.BodyReal10);
        if (version >= 2)
        {
            io.R(p.BodyReal1);
            io.R(p.BodyReal2);
        }
        break;
    }
    case 0x090EA007:
        if (!io.Version(version, 0))
            break;
        ShapeForOldChunk()->ArchiveAxleLayout(io);
        ShapeForOldChunk()->ArchiveShapePoints(io);
        break;
    case 0x090EA008:
        if (io.Version(version, 0))
            io.Ref(Shape, PlugClassId_Nameless0910E000);
        break;
    default:
        Super::ArchiveChunk(archive, chunkId);
        break;
    }
}

// The buffer goes into the counted slot before the entry is added. SurfaceParamsById does not
// follow by itself; the new entry shows there after the next Prepare.
void CPlugVehiclePhyModel::SetDefaultContent()
{
    CMwNod* buffer = VehicleSurfaceParams_NewBuffer();
    MwNod_SetRef(SurfaceParams, buffer);
    static_cast<CMwRefBuffer*>(buffer)->AddNod(new CPlugNameless090F1000());
}

void CPlugVehiclePhyModel::OnArchiveLoaded()
{
    Prepare();
}

CPlugNameless090ED000* CPlugVehiclePhyModel::SelectedTuning() const
{
    const CPlugNameless090EC000* list = MwNod_Cast<CPlugNameless090EC000>(TuningList);
    if (!list)
    {
        ClassicLog_LogLine("[Vehicle] physics model without a tuning list: no wheels, no collision shape");
        return nullptr;
    }
    // This also catches an empty list: index 0 with 0 entries is already out of range.
    if (list->SelectedIndex >= list->Entries.GetCount())
    {
        ClassicLog_LogLinef("[Vehicle] tuning index %u beyond the %u tuning sets: no wheels, no collision shape",
                            list->SelectedIndex, list->Entries.GetCount());
        return nullptr;
    }
    CPlugNameless090ED000* tuning = MwNod_Cast<CPlugNameless090ED000>(list->Entries[list->SelectedIndex]);
    if (!tuning)
        ClassicLog_LogLinef("[Vehicle] tuning entry %u is not a tuning set: no wheels, no collision shape",
                            list->SelectedIndex);
    return tuning;
}

// The tuning set is looked up first because it may carry a shape and surface parameters that take
// the place of the model's own. State needs both a tuning set and a shape; if either is missing it
// is cleared instead of being left half derived.
void CPlugVehiclePhyModel::Prepare()
{
    CPlugNameless090ED000* tuning = SelectedTuning();
    CMwNod* shapeNod = tuning && tuning->ShapeOverride ? tuning->ShapeOverride : Shape;
    CPlugNameless0910E000* shape = MwNod_Cast<CPlugNameless0910E000>(shapeNod);
    if (tuning && !shape)
        ClassicLog_LogLine("[Vehicle] physics model without a shape: no wheels, no collision shape");
    if (tuning && shape)
        DeriveState(*shape, *tuning);
    else
        ClearState();
    // The surface table does not depend on the state, so it is filled even when the state was
    // cleared. The probes come last because they are laid out on State.BodyBox, which both
    // branches above set.
    CMwNod* surfaces = tuning && tuning->SurfaceParamsOverride ? tuning->SurfaceParamsOverride : SurfaceParams;
    FillSurfaceTable(surfaces);
    ComputeProbes();
}

// Returns the state to a model without wheels or collision shape. RigidBody is left alone: it
// keeps the values last derived, or stays null when none were.
void CPlugVehiclePhyModel::ClearState()
{
    if (State.CollisionShape)
        State.CollisionShape->Release();
    State.CollisionShape = nullptr;
    State.CompoundInstance = nullptr;
    State.SelectedWheelCount = 0;
    State.WheelCount = 0;
    State.ReferenceWheelRadius = 0.3f;
    for (SVehiclePhyWheel& wheel : State.Wheels)
        wheel = SVehiclePhyWheel();
    State.StateReal = 1.0f;
    State.BodyBox = GmBox::Empty();
    State.FrontAxleZ = 0.0f;
    State.RearAxleZ = 0.0f;
    State.ShapeWord = 0;
    State.ShapePoints.Clear();
    State.BodyParams = SVehicleBodyParams();
}

// Wheels are placed before the collision shape is taken, because the wheel children copy their
// Radius and Width, and before the derived box, which spans their hubs. WheelCount has to be set
// ahead of all these steps, as it bounds their loops.
void CPlugVehiclePhyModel::DeriveState(CPlugNameless0910E000& shape, const CPlugNameless090ED000& tuning)
{
    const u32 listed = shape.WheelList.GetCount();
    if (listed > VehiclePhy_StateWheelCount)
        ClassicLog_LogLinef("[Vehicle] %u wheels listed: the first %u are used", listed, VehiclePhy_StateWheelCount);
    State.WheelCount = std::min(listed, VehiclePhy_StateWheelCount);
    if (shape.UseAxleLayout && State.WheelCount != 0)
        PlaceWheels(shape);
    TakeCollisionShape(shape, tuning);
    SelectWheels(shape, tuning.WheelSelectMode);
    // The first wheel with FlagA set gives the reference radius, whatever wheels the tuning's mode
    // selected; 0.3 stands when no wheel has the flag. With FlagA 0, 1, 1, 0 it is the radius of
    // wheel 1.
    State.ReferenceWheelRadius = 0.3f;
    for (u32 w = 0; w < State.WheelCount; w++)
        if (shape.WheelList[w].FlagA)
        {
            State.ReferenceWheelRadius = State.Wheels[w].Radius;
            break;
        }
    f32 contactHeight = 0.0f;
    const GmBox derived = DerivedBox(&contactHeight);
    // The body is placed from the derived box even when the shape brings a body box of its own;
    // that one only goes to State.BodyBox and so to the probes.
    DeriveBody(tuning, derived, contactHeight);
    State.StateReal = 1.0f;
    State.BodyParams = shape.BodyParams;
    // A shape without a body box of its own takes the derived one.
    State.BodyBox = shape.BodyBox.HalfSize.x < 0.0f ? derived : shape.BodyBox;
    State.FrontAxleZ = shape.FrontAxleZ;
    State.RearAxleZ = shape.RearAxleZ;
    State.ShapeWord = shape.ShapeWord;
    // Emptied first, otherwise a second Prepare would append the same points again.
    State.ShapePoints.Clear();
    for (u32 i = 0; i < shape.ShapePoints.GetCount(); i++)
        State.ShapePoints.Add(shape.ShapePoints[i]);
}

// Turns the two-axle description into four wheels in a fixed order: front at plus x, front at
// minus x, rear at minus x, rear at plus x. The wheel list is matched to it by index. With
// TrackCenterX 0.1 and FrontHalfTrack 0.8, wheel 0 lies at x 0.9 and wheel 1 at -0.7. With
// WheelHeight 0 and radius 0.35, the contact is at y 0 and the hub at 0.35.
void CPlugVehiclePhyModel::PlaceWheels(const CPlugNameless0910E000& shape)
{
    const f32 c = shape.TrackCenterX;
    const f32 y = shape.WheelHeight;
    struct SAxle
    {
        f32 X, Z, Radius, Width;
    };
    const SAxle axles[VehiclePhy_StateWheelCount] = {
        {c + shape.FrontHalfTrack, shape.FrontAxleZ, shape.FrontWheelRadius, shape.FrontWheelWidth},
        {c - shape.FrontHalfTrack, shape.FrontAxleZ, shape.FrontWheelRadius, shape.FrontWheelWidth},
        {c - shape.RearHalfTrack, shape.RearAxleZ, shape.RearWheelRadius, shape.RearWheelWidth},
        {c + shape.RearHalfTrack, shape.RearAxleZ, shape.RearWheelRadius, shape.RearWheelWidth},
    };
    // The four places are written even when fewer wheels are listed; the loops bounded by
    // WheelCount pass over the rest.
    for (u32 w = 0; w < VehiclePhy_StateWheelCount; w++)
    {
        SVehiclePhyWheel& wheel = State.Wheels[w];
        wheel.ContactPos = {axles[w].X, y, axles[w].Z};
        wheel.Radius = axles[w].Radius;
        wheel.Width = axles[w].Width;
        wheel.HubPos = {axles[w].X, y + axles[w].Radius, axles[w].Z};
    }
}

namespace
{

// The first of the state's wheels whose entry names the joint; -1 for none.
s32 WheelOfJoint(const CPlugNameless0910E000& shape, u32 wheelCount, const CMwId& joint)
{
    // The caller's count must not exceed the length of WheelList. State.WheelCount meets this,
    // being the smaller of that length and four.
    for (u32 w = 0; w < wheelCount; w++)
        if (shape.WheelList[w].Id == joint)
            return s32(w);
    return -1;
}

// A wheel child takes the wheel's size and the tuning's wheel surface. A child
// the copy shares with the stored surface (a kind that cannot be copied) is
// left alone: changing it would change the stored model.
void FitWheelChild(GmSurf* child, const GmSurf* sourceChild, const SVehiclePhyWheel& wheel, u32 surfaceId)
{
    if (child == sourceChild || !child->IsPrimitive())
        return;
    // A sphere has a single size, so Width is not used for it. An ellipsoid takes Width along x
    // and Radius along y and z: width 0.2 and radius 0.35 give radii 0.2, 0.35, 0.35. Other
    // primitives keep their size and take only the material.
    if (child->Type == GmSurfType_Sphere)
        static_cast<GmSurfSphere*>(child)->Radius = wheel.Radius;
    else if (child->Type == GmSurfType_Ellipsoid)
        static_cast<GmSurfEllipsoid*>(child)->Radii = {wheel.Width, wheel.Radius, wheel.Radius};
    // Only the low byte of the id is kept: 300 would become 44.
    static_cast<GmSurfPrimitive*>(child)->MaterialId = u8(surfaceId & 0xFF);
}

} // namespace

// A compound surface is cloned because its wheel children are about to be resized for this model;
// any other kind is shared with the stored surface, under a count of its own. The shape and the
// wheels' child links are reset before the first return, so an early exit leaves no link to an
// earlier shape.
void CPlugVehiclePhyModel::TakeCollisionShape(const CPlugNameless0910E000& shape,
                                              const CPlugNameless090ED000& tuning)
{
    if (State.CollisionShape)
        State.CollisionShape->Release();
    State.CollisionShape = nullptr;
    State.CompoundInstance = nullptr;
    for (SVehiclePhyWheel& wheel : State.Wheels)
        wheel.ChildIndex = -1;
    const CPlugSurface* surface = MwNod_Cast<CPlugSurface>(shape.Surface);
    GmSurf* geom = surface ? surface->GetGeom() : nullptr;
    if (!geom)
        return;
    if (geom->Type != GmSurfType_Compound)
    {
        geom->AddRef();
        State.CollisionShape = geom;
        return;
    }
    const GmSurfCompound* source = static_cast<const GmSurfCompound*>(geom);
    GmSurfCompound* copy = source->CloneCompound();
    if (!copy)
        return;
    // The count taken here is the one State owns, given back by the next derivation, by ClearState
    // or by the destructor. Without a skeleton the function stops after this, and no wheel is
    // linked to a child.
    GmSurfCompoundInstance* instance = new GmSurfCompoundInstance();
    instance->Init(copy);
    instance->AddRef();
    State.CollisionShape = instance;
    State.CompoundInstance = instance;
    const CPlugSkel* skel = MwNod_Cast<CPlugSkel>(surface->Skel);
    if (!skel)
        return;
    // The shorter of the two arrays bounds the joints, so an index below it is valid in both. With
    // 6 names and 5 matrices, joint 5 counts as lacking. A child without an id is given the bound
    // itself as its index, which the test below turns away.
    const u32 joints = std::min(skel->JointNames.GetCount(), skel->BindMatrices.GetCount());
    for (u32 j = 0; j < copy->Children.GetCount(); j++)
    {
        const u32 k = j < copy->ChildIds.GetCount() ? copy->ChildIds[j] : joints;
        // A child whose joint the skeleton lacks stays at identity, with no wheel.
        if (k >= joints)
        {
            instance->ChildLocations[j].SetIdentity();
            instance->ChildTags[j] = 0xFFFFFFFFu;
            continue;
        }
        instance->ChildLocations[j] = skel->BindMatrices[k];
        const s32 w = WheelOfJoint(shape, State.WheelCount, skel->JointNames[k]);
        // The tag is the wheel's index. A joint that is no wheel gives -1, which as u32 is the
        // same 0xFFFFFFFF as the tag of a child without a joint.
        instance->ChildTags[j] = u32(w);
        if (w < 0)
            continue;
        // When two children name the same wheel, both are resized but the later one stays in
        // ChildIndex.
        State.Wheels[w].ChildIndex = s32(j);
        const GmSurf* sourceChild = j < source->Children.GetCount() ? source->Children[j] : nullptr;
        FitWheelChild(copy->Children[j], sourceChild, State.Wheels[w], tuning.WheelSurfaceId);
    }
}

// Mode 0 takes wheels with FlagA, 1 takes every used wheel, 2 those with FlagB, 3 those without
// it, and other values take none. With FlagB 0, 0, 1, 1, mode 2 selects wheels 2 and 3 and mode 3
// selects 0 and 1. The flags are reduced to 0 or 1 because the results are summed into the count.
void CPlugVehiclePhyModel::SelectWheels(const CPlugNameless0910E000& shape, u32 mode)
{
    State.SelectedWheelCount = 0;
    for (u32 w = 0; w < State.WheelCount; w++)
    {
        const SVehicleWheelEntry& entry = shape.WheelList[w];
        u32 selected = 0;
        switch (mode)
        {
        case 0: selected = entry.FlagA ? 1 : 0; break;
        case 1: selected = 1; break;
        case 2: selected = entry.FlagB ? 1 : 0; break;
        case 3: selected = entry.FlagB == 0 ? 1 : 0; break;
        default: selected = 0; break;
        }
        State.Wheels[w].Selected = selected;
        State.Wheels[w].FlagBCopy = entry.FlagB;
        State.SelectedWheelCount += selected;
    }
}

GmBox CPlugVehiclePhyModel::DerivedBox(f32* contactHeight) const
{
    *contactHeight = 0.0f;
    GmBox box = GmBox::Empty();
    if (State.WheelCount == 0)
    {
        // Without wheels nor a collision shape there is nothing to span: the
        // empty box.
        if (State.CollisionShape)
            State.CollisionShape->GetLocalBox(box);
        return box;
    }
    // Starting from the opposite extremes makes the first hub set both bounds.
    GmVec3 low = {RealMax, RealMax, RealMax};
    GmVec3 high = {-RealMax, -RealMax, -RealMax};
    f32 heights = 0.0f;
    for (u32 w = 0; w < State.WheelCount; w++)
    {
        const GmVec3& hub = State.Wheels[w].HubPos;
        low = {std::min(low.x, hub.x), std::min(low.y, hub.y), std::min(low.z, hub.z)};
        high = {std::max(high.x, hub.x), std::max(high.y, hub.y), std::max(high.z, hub.z)};
        heights += State.Wheels[w].ContactPos.y;
    }
    box.Center = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    box.HalfSize = {(high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f};
    *contactHeight = heights * (1.0f / f32(State.WheelCount));
    return box;
}

void CPlugVehiclePhyModel::DeriveBody(const CPlugNameless090ED000& tuning, const GmBox& derived, f32 contactHeight)
{
    if (!State.RigidBody)
        State.RigidBody = new SVehicleVisPartBody();
    SVehicleVisPartBody& body = *State.RigidBody;
    body.BodyFar = tuning.RigidBodyFar;
    body.Mass = tuning.BodyMass;
    body.BodyReal = tuning.RigidBodyReal;
    // The inverse inertia of a solid box of the tuning's mass and size.
    const f32 m = tuning.InertiaMass;
    // The tuning holds half sizes, while the box formula wants full edges. Half sizes 1, 0.5, 2
    // with mass 12 give edges 2, 1, 4 and diagonal terms 1/17, 1/20 and 1/5. The divisions need a
    // non-zero InertiaMass and at most one edge of zero. This mass is a separate value from
    // BodyMass.
    const f32 a = 2.0f * tuning.InertiaHalfSize.x;
    const f32 b = 2.0f * tuning.InertiaHalfSize.y;
    const f32 c = 2.0f * tuning.InertiaHalfSize.z;
    body.BodyMatrix = GmMat3();
    body.BodyMatrix.m00 = 12.0f / (m * (b * b + c * c));
    body.BodyMatrix.m11 = 12.0f / (m * (a * a + c * c));
    body.BodyMatrix.m22 = 12.0f / (m * (a * a + b * b));
    // Height counts from the mean contact height, not from the box centre. Along z the ratio is a
    // share of the half length: centre 0, half size 1.5 and ratio 0.1 give 0.15.
    body.BodyVec = {derived.Center.x, tuning.CenterOfMassY + contactHeight,
                         derived.Center.z + tuning.CenterOfMassZRatio * derived.HalfSize.z};
}

// Fills the table in three passes: the buffer's own entries, the fixed fallbacks, then the first
// usable entry for whatever is still empty. The pointers are not counted, so old ones are dropped
// before anything else. Without a usable entry the whole table stays null.
void CPlugVehiclePhyModel::FillSurfaceTable(CMwNod* buffer)
{
    for (CPlugNameless090F1000*& entry : SurfaceParamsById)
        entry = nullptr;
    const CMwRefBuffer* refs = MwNod_Cast<CMwRefBuffer>(buffer);
    if (!refs)
        return;
    CPlugNameless090F1000* first = nullptr;
    for (u32 i = 0; i < refs->GetCount(); i++)
    {
        // A buffer read from a file keeps nods of any class.
        CPlugNameless090F1000* params = MwNod_Cast<CPlugNameless090F1000>(refs->GetNod(i));
        if (!params)
            continue;
        if (params->SurfaceId >= NoSurface)
        {
            ClassicLog_LogLinef("[Vehicle] surface parameters for surface %u, beyond the %u surfaces: not used",
                                params->SurfaceId, NoSurface);
            continue;
        }
        if (!first)
            first = params;
        // A later entry for the same surface replaces an earlier one here, while the filler stays
        // the first usable entry met.
        SurfaceParamsById[params->SurfaceId] = params;
    }
    if (!first)
        return;
    // This has to run before the general fill, which leaves no gap for a fallback to act on. With
    // entries for 7 and 26 only, 56 and 58 take 7's, 57 and 59 take 26's, and 60 and 61 are left
    // to the filler.
    for (const auto& fallback : SurfaceFallbacks)
        if (!SurfaceParamsById[fallback[0]] && SurfaceParamsById[fallback[1]])
            SurfaceParamsById[fallback[0]] = SurfaceParamsById[fallback[1]];
    for (CPlugNameless090F1000*& entry : SurfaceParamsById)
        if (!entry)
            entry = first;
}

// Lays eight points around the edge of the body box at the height of its centre, and a ninth at
// the middle of its top. Centre (0, 0.5, 0) with half size (1, 0.25, 2) puts the first at (-1,
// 0.5, -2) and the ninth at (0, 0.75, 0).
void CPlugVehiclePhyModel::ComputeProbes()
{
    const GmVec3& c = State.BodyBox.Center;
    const GmVec3& h = State.BodyBox.HalfSize;
    const GmVec3 points[9] = {
        {c.x - h.x, c.y, c.z - h.z}, {c.x - h.x, c.y, c.z}, {c.x - h.x, c.y, c.z + h.z},
        {c.x, c.y, c.z + h.z},       {c.x + h.x, c.y, c.z + h.z}, {c.x + h.x, c.y, c.z},
        {c.x + h.x, c.y, c.z - h.z}, {c.x, c.y, c.z - h.z},       {c.x, c.y + h.y, c.z},
    };
    for (u32 i = 0; i < 9; i++)
    {
        ProbePoints[i] = points[i];
        // The ring uses the first pair of ProbeParams and the top point the second: by default 15
        // and 0.05 against 1 and 0.05.
        ProbeValuesA[i] = i < 8 ? ProbeParams[0] : ProbeParams[2];
        ProbeValuesB[i] = i < 8 ? ProbeParams[1] : ProbeParams[3];
    }
}

MW_DEFINE_NO_MEMBERS(CPlugVehiclePhyModel);
