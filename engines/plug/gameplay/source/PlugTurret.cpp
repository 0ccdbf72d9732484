/*
 * Builds, archives and resolves a turret: its joints, its aiming, firing and life values, and its
 * references to other files. The constructor sets up usable joints and a box shape, and
 * ArchiveChunk replaces what the chunk's version holds. A reference may come out of the archive as
 * a path only; ResolveModelRefs and ResolveVisualRefs then load the files, looking them up from
 * the turret's own place or a fallback folder. CollectFileDependencies reports the files of the
 * nods that are loaded, so it finds more after both have run.
 */
#include "PlugTurret.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "GmSurfBox.h"
#include "MwClassInfo.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "Plug.h"
#include "PlugGameplayLoaders.h"
#include "PlugSolid2Model.h"
#include "PlugSolid2ModelLoad.h"
#include "PlugSurface.h"
#include "RelFileName.h"
#include "SystemDataRoots.h"
#include "SystemFid.h"

#include <limits>

namespace
{

constexpr u32 SurfaceClassId = 0x0900C000u;
constexpr u32 SkelClassId = 0x090BA000u;
constexpr u32 FileSndClassId = 0x09030000u;
constexpr u32 Solid2ModelClassId = 0x090BB000u;
constexpr u32 BulletModelClassId = 0x090CD000u;
constexpr u32 VisEntFxClassId = 0x09115000u;
// Load mode of the referenced files.
constexpr u32 TurretLoadFlags = 7;

// The most negative float; numeric_limits::min() would give the smallest positive one. With
// Highest it makes a joint range that limits nothing.
constexpr f32 Lowest = std::numeric_limits<f32>::lowest();
constexpr f32 Highest = std::numeric_limits<f32>::max();

void ArchiveVec3(CClassicArchive* archive, GmVec3& v)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
    archive->DoReal(&v.z);
}

// A u32 count, then count items of itemBytes raw bytes, all dropped.
bool SkipRecords(CClassicArchive* archive, u32 itemBytes)
{
    u32 count = 0;
    // The size is checked before the loop, so a count larger than the data ends the read at once.
    // The product is taken in 64 bits: 200,000,000 records of 28 bytes make 5,600,000,000, which
    // would wrap in a u32 and look smaller than it is.
    if (!archive->ReadNat32(&count) || !archive->CheckSizeRead(u64(count) * itemBytes))
        return false;
    for (u32 i = 0; i < count; i++)
    {
        // Holds the largest record the callers ask for, 28 bytes; a larger itemBytes needs a
        // larger buffer.
        u8 bytes[28];
        archive->DoData(bytes, itemBytes);
    }
    return true;
}

using FidLoader = bool (*)(CMwNod*& ref, CSystemFid* fid, u32 loadMode);

bool LoadMesh(CMwNod*& ref, CSystemFid* fid, u32 loadMode)
{
    return CPlugSolid2Model_SetNodRefFromFid(&ref, fid, loadMode) != 0;
}

// The reference's file loaded by its class's loader when its nod is null and
// its path names one.
void ResolveRef(PathNodRef& ref, const RelFileNameRef& from, u32 classId, FidLoader load)
{
    // A nod that is already there is kept, so resolving twice does not load it again, and a
    // reference without a path stays null.
    if (ref.Nod || ref.Text.GetLength() == 0)
        return;
    // A path that leaves the data folders is logged and skipped, which leaves the reference null
    // while the other references still resolve.
    if (!ref.HasSafePath())
    {
        CFastString name;
        ref.Text.GetUtf8(name);
        ClassicLog_LogLinef("[Turret] Refused file name '%s': it leaves the data folders", name.GetText());
        return;
    }
    // When no file is found for the path, the nod stays null and nothing is logged here.
    if (CSystemFid* fid = RelFileName_ResolveFid(from, ref.Text.GetView(), classId, true, nullptr, false))
        load(ref.Nod, fid, TurretLoadFlags);
}

void AddLoadedFid(CFastBuffer<CSystemFid*>& fids, const PathNodRef& ref)
{
    // A nod can exist without a file, so its Fid is tested before it is used; such a nod adds
    // nothing to the list.
    if (ref.Nod && ref.Nod->Fid && ref.Nod->Fid->IsNodLoadedAnywhere())
        fids.Add(ref.Nod->Fid);
}

} // namespace

CPlugTurret::CPlugTurret()
{
    // The first two joints turn about Y and X, and the third, the fire joint, has Z as its axis.
    // All three start without angle limits. These values remain wherever a chunk is too old to
    // replace them.
    Joints[0] = {CMwId(), {0.0f, 1.0f, 0.0f}, Lowest, Highest, 1.0f, 0.0f};
    Joints[1] = {CMwId(), {1.0f, 0.0f, 0.0f}, Lowest, Highest, 1.0f, 0.0f};
    Joints[2] = {CMwId(), {0.0f, 0.0f, 1.0f}, Lowest, Highest, 1.0f, 0.0f};
    Joints[2].Name.SetFromName("Fire");
    auto* surface = new CPlugSurface();
    auto* box = new GmSurfBox();
    // Centre 0.5 and half size 0.5 make the box reach from 0 to 1 in Y and from -0.5 to 0.5 in X
    // and Z: a unit cube standing on the origin's plane.
    box->Box.Center = {0.0f, 0.5f, 0.0f};
    box->Box.HalfSize = {0.5f, 0.5f, 0.5f};
    surface->SetGeom(box);
    Shape.SetNod(surface);
}

CPlugTurret::~CPlugTurret()
{
}

MW_DEFINE_CLASS(CPlugTurret, PlugClassId_Turret, MwClass_Creatable, "Turret.Hvk");

MW_DEFINE_CHUNKS(CPlugTurret,
    {0x0910F000, MwChunk_ReadWrite});

void CPlugTurret::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x0910F000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 17;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // Versions 0 to 4 have a wholly different layout, so they must branch off before the first
    // reference is read.
    if (version < 5)
    {
        ArchiveOldForm(archive, version);
        return;
    }
    Skel.Archive(archive, SkelClassId, chunkId);
    BulletModel.Archive(archive, BulletModelClassId, chunkId);
    // References are added one version at a time: version 5 has the skeleton and bullet only,
    // version 8 all but the sound. A turret older than 8 keeps the box shape from the constructor.
    if (version >= 6)
        Mesh.Archive(archive, Solid2ModelClassId, chunkId);
    if (version >= 7)
        VisEntFx.Archive(archive, VisEntFxClassId, chunkId);
    if (version >= 8)
        Shape.Archive(archive, SurfaceClassId, chunkId);
    ArchiveJoints(archive, version);
    if (version >= 12)
    {
        // This natural opens the block and has no field: it is written as 0, and dropped on
        // reading to keep the fields after it in place.
        u32 unused = 0;
        archive->DoNat32(&unused);
        archive->DoReal(&AimDetectRadius);
        archive->DoReal(&AimDetectFOVDeg);
        archive->DoReal(&AimMaxTrackDist);
        archive->DoReal(&AimAnticipation);
        archive->DoNat32(&AimKeepAimingDurationMs);
        archive->DoNat32(&AimFireTargetChangeDelayMs);
        archive->DoReal(&AimFireMaxAngleDeg);
        archive->DoNat32(&FixedAngleSignal);
        archive->DoNat32(&FixedAnglePeriodMs);
        archive->DoReal(&FixedAngleMinDeg);
        archive->DoReal(&FixedAngleMaxDeg);
        archive->DoNat32(&FirePeriodMs);
    }
    if (version >= 13)
        RotateSound1.Archive(archive, FileSndClassId, chunkId);
    // These came after the main block, so they stand here at the end although they belong with the
    // joints and the aim values. The fire joint has no such angle in the file.
    if (version >= 14)
    {
        archive->DoReal(&Joints[0].NextJointUpdateAngleMaxDeg);
        archive->DoReal(&Joints[1].NextJointUpdateAngleMaxDeg);
        archive->DoReal(&AimFireMaxDist);
    }
    // Versions 12 to 14 do hold a FixedAngleSignal, read above, but it is overwritten here with 0,
    // "Constant". AimEnabled keeps the value it had.
    if (version >= 15)
        archive->DoBool(&AimEnabled);
    else
        FixedAngleSignal = 0; // older turrets only ever turned at a constant angle
    if (version >= 16)
        JointRadarName.Archive(archive);
    if (version >= 17)
    {
        archive->DoNat32(&LifeArmorMax);
        archive->DoNat32(&LifeOnArmorEmtpy);
        archive->DoNat32(&LifeDisabledDuration);
    }
}

void CPlugTurret::ArchiveOldForm(CClassicArchive* archive, u32 version)
{
    // Nothing of the oldest form is used any more: read and dropped.
    u32 dropped = 0;
    // Version 3 and up starts with two naturals, version 2 with one, and versions 0 and 1 with
    // none.
    if (version >= 3)
        archive->DoNat32(&dropped);
    if (version >= 2)
        archive->DoNat32(&dropped);
    // Stops at the first list that fails, since the place where the next one starts is then
    // unknown.
    if (!SkipRecords(archive, 28) || !SkipRecords(archive, 2))
        return;
    if (version >= 1 && !SkipRecords(archive, 2))
        return;
    u32 idCount = 0;
    if (!archive->ReadNat32(&idCount) || !archive->CheckSizeRead(u64(idCount) * 4))
        return;
    for (u32 i = 0; i < idCount; i++)
    {
        // Ids go through their own Archive instead of SkipRecords, which can only drop items of a
        // fixed number of raw bytes.
        CMwId id;
        id.Archive(archive);
    }
    if (version >= 4)
        SkipRecords(archive, 4);
}

void CPlugTurret::ArchiveJoints(CClassicArchive* archive, u32 version)
{
    // Joint data grew in three steps: two names at version 9, then the fire joint's name, the axes
    // and the limits at 10, and the speeds at 11. Version 8 and below read nothing here and keep
    // the constructor's joints.
    if (version >= 9)
    {
        Joints[0].Name.Archive(archive);
        Joints[1].Name.Archive(archive);
    }
    if (version >= 10)
    {
        Joints[2].Name.Archive(archive);
        for (SPlugTurretJoint& joint : Joints)
            ArchiveVec3(archive, joint.LocalAxis);
        // Only the two turning joints have limits in the file, each as a minimum and maximum pair;
        // the fire joint stays at Lowest to Highest.
        for (u32 i = 0; i < 2; i++)
        {
            archive->DoReal(&Joints[i].MinAngleDeg);
            archive->DoReal(&Joints[i].MaxAngleDeg);
        }
    }
    if (version >= 11)
    {
        archive->DoReal(&Joints[0].SpeedDegPerS);
        archive->DoReal(&Joints[1].SpeedDegPerS);
    }
}

void CPlugTurret::CollectFileDependencies(CFastBuffer<CSystemFid*>& fids) const
{
    // The nods are taken as they are now; nothing is loaded here, so a reference still unresolved
    // is left out.
    for (const PathNodRef* ref : {&BulletModel, &Skel, &Shape, &Mesh, &VisEntFx, &RotateSound1})
        AddLoadedFid(fids, *ref);
}

namespace
{

RelFileNameRef ReferenceOf(const CMwNod& turret, const RelFileNameRef& roots, CSystemFids* fallbackFolder)
{
    RelFileNameRef from;
    CSystemDataRoots_MaskFromFid(roots, from, turret.Fid);
    // The folder found from the turret's own file wins; the fallback serves only when that gives
    // none, as for a turret that has no place under the roots.
    if (!from.folder)
        from.folder = fallbackFolder;
    return from;
}

} // namespace

// Resolves the bullet, skeleton and shape, apart from the visual references, so that a caller can
// load these alone.
void CPlugTurret::ResolveModelRefs(const RelFileNameRef& roots, CSystemFids* fallbackFolder)
{
    const RelFileNameRef from = ReferenceOf(*this, roots, fallbackFolder);
    ResolveRef(BulletModel, from, BulletModelClassId, &CPlugBulletModel_LoadFromFid);
    ResolveRef(Skel, from, SkelClassId, &CPlugSkel_LoadFromFid);
    ResolveRef(Shape, from, SurfaceClassId, &CPlugSurface_LoadFromFid);
}

void CPlugTurret::ResolveVisualRefs(const RelFileNameRef& roots, CSystemFids* fallbackFolder)
{
    const RelFileNameRef from = ReferenceOf(*this, roots, fallbackFolder);
    ResolveRef(Mesh, from, Solid2ModelClassId, &LoadMesh);
    ResolveRef(VisEntFx, from, VisEntFxClassId, &CPlugVisEntFxModel_LoadFromFid);
    ResolveRef(RotateSound1, from, FileSndClassId, &PlugFileSnd_LoadRef);
    // The mesh has to be resolved before this point, because a turret with an empty skeleton
    // reference takes the skeleton of its mesh. A skeleton the turret names itself is not
    // replaced. The cast gives null for no mesh or another class, and the step is then skipped.
    auto* mesh = MwNod_Cast<CPlugSolid2Model>(Mesh.Nod);
    if (mesh && Skel.IsEmpty() && mesh->Skel)
        Skel.SetNod(mesh->Skel);
}

namespace
{

// The stored number picks the label, so 0 is "Constant" and 2 "PingPong"; new labels belong at the
// end, with the count raised to match.
constexpr const char* FixedAngleSignalLabels[] = {"Constant", "Linear", "PingPong"};
constexpr SMwEnumRecord FixedAngleSignalEnum = {"ETurretFixedAngleSignal", 3, FixedAngleSignalLabels};
constexpr const char* OnArmorEmptyLabels[] = {"Destroy", "Disable"};
constexpr SMwEnumRecord OnArmorEmptyEnum = {"EOnArmorEmtpy", 2, OnArmorEmptyLabels};

// The enumerations the class declares, in their order.
constexpr SMwClassEnum ClassEnums[] = {FixedAngleSignalEnum, OnArmorEmptyEnum};
// The lambda runs while the program's statics are initialised and hangs the two enumerations on
// the class record. The constant exists only for that effect, hence maybe_unused. ClassEnums has
// static storage, so the pointer kept in the record stays valid.
[[maybe_unused]] const bool EnumsDeclared = [] {
    CPlugTurret::ClassInfo.Enums = ClassEnums;
    CPlugTurret::ClassInfo.EnumCount = u32(std::size(ClassEnums));
    return true;
}();

constexpr u32 RW = MwMemberFlags_ReadWrite;

} // namespace

// Joint fields are listed one by one under flat names, so Joints[0], [1] and [2] appear as Joint0,
// Joint1 and JointFire. The fire joint shows only its name and axis, the same two values the chunk
// stores for it.
MW_BEGIN_MEMBERS(CPlugTurret)
    MW_MEMBER(0, Bool, "AimEnabled", AimEnabled, RW, 0x2F80),
    MW_MEMBER(1, Real, "AimDetectRadius", AimDetectRadius, RW, 0x2F80),
    MW_MEMBER(2, Real, "AimDetectFOVDeg", AimDetectFOVDeg, RW, 0x2F80),
    MW_MEMBER(3, Real, "AimMaxTrackDist", AimMaxTrackDist, RW, 0x2F80),
    MW_MEMBER(4, Real, "AimAnticipation", AimAnticipation, RW, 0x2F80),
    MW_MEMBER(5, Natural, "AimKeepAimingDurationMs", AimKeepAimingDurationMs, RW, 0x2F80),
    MW_MEMBER(6, Natural, "AimFireTargetChangeDelayMs", AimFireTargetChangeDelayMs, RW, 0x2F80),
    MW_MEMBER(7, Real, "AimFireMaxAngleDeg", AimFireMaxAngleDeg, RW, 0x2F80),
    MW_MEMBER(8, Real, "AimFireMaxDist", AimFireMaxDist, RW, 0x2F80),
    MW_MEMBER_ENUM(9, "FixedAngleSignal", FixedAngleSignal, RW, FixedAngleSignalEnum, 0x2F80),
    MW_MEMBER(10, Natural, "FixedAnglePeriodMs", FixedAnglePeriodMs, RW, 0x2F80),
    MW_MEMBER(11, Real, "FixedAngleMinDeg", FixedAngleMinDeg, RW, 0x2F80),
    MW_MEMBER(12, Real, "FixedAngleMaxDeg", FixedAngleMaxDeg, RW, 0x2F80),
    MW_MEMBER(13, Natural, "LifeArmorMax", LifeArmorMax, RW, 0x3F80),
    MW_MEMBER(14, Real, "LifeDisabledDuration", LifeDisabledDuration, RW, 0x3F80),
    MW_MEMBER_ENUM(15, "LifeOnArmorEmtpy", LifeOnArmorEmtpy, RW, OnArmorEmptyEnum, 0x3F80),
    MW_MEMBER(16, Natural, "FirePeriodMs", FirePeriodMs, RW, 0x2F80),
    MW_MEMBER(17, MwId, "Joint0Name", Joints[0].Name, RW, 0x2F80),
    MW_MEMBER(18, Vec3, "Joint0LocalAxis", Joints[0].LocalAxis, RW, 0x2F80),
    MW_MEMBER(19, Real, "Joint0MinAngleDeg", Joints[0].MinAngleDeg, RW, 0x2F80),
    MW_MEMBER(20, Real, "Joint0MaxAngleDeg", Joints[0].MaxAngleDeg, RW, 0x2F80),
    MW_MEMBER(21, Real, "Joint0SpeedDegPerS", Joints[0].SpeedDegPerS, RW, 0x2F80),
    MW_MEMBER(22, Real, "Joint0NextJointUpdateAngleMaxDeg", Joints[0].NextJointUpdateAngleMaxDeg, RW, 0x2F80),
    MW_MEMBER(23, MwId, "Joint1Name", Joints[1].Name, RW, 0x2F80),
    MW_MEMBER(24, Vec3, "Joint1LocalAxis", Joints[1].LocalAxis, RW, 0x2F80),
    MW_MEMBER(25, Real, "Joint1MinAngleDeg", Joints[1].MinAngleDeg, RW, 0x2F80),
    MW_MEMBER(26, Real, "Joint1MaxAngleDeg", Joints[1].MaxAngleDeg, RW, 0x2F80),
    MW_MEMBER(27, Real, "Joint1SpeedDegPerS", Joints[1].SpeedDegPerS, RW, 0x2F80),
    MW_MEMBER(28, Real, "Joint1NextJointUpdateAngleMaxDeg", Joints[1].NextJointUpdateAngleMaxDeg, RW, 0x2F80),
    MW_MEMBER(29, MwId, "JointFireName", Joints[2].Name, RW, 0x2F80),
    MW_MEMBER(30, Vec3, "JointFireLocalAxis", Joints[2].LocalAxis, RW, 0x2F80),
    MW_MEMBER(31, MwId, "JointRadarName", JointRadarName, RW, 0x2F80),
    MW_MEMBER(32, DataRef, "Skel", Skel, RW, 0x2F80),
    MW_MEMBER(33, DataRef, "Shape", Shape, RW, 0x2F80),
    MW_MEMBER(34, DataRef, "BulletModel", BulletModel, RW, 0x2F80),
    MW_MEMBER(35, DataRef, "Mesh", Mesh, RW, 0x2F80),
    MW_MEMBER(36, DataRef, "RotateSound1", RotateSound1, RW, 0x2F80),
    MW_MEMBER(37, DataRef, "VisEntFx", VisEntFx, RW, 0x2F80),
MW_END_MEMBERS(CPlugTurret);
