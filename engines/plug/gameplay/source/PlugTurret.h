#pragma once
// CPlugTurret: an automatic gun: how it detects, tracks and fires at targets,
// how its joints turn, its armour, and the files it uses. The files are
// PathNodRefs: by path in the item's files, loaded when the item resolves the
// turret (ResolveModelRefs, ResolveVisualRefs).

#include "FastBuffer.h"
#include "GmVec.h"
#include "MwId.h"
#include "MwNod.h"
#include "PathNodRef.h"

class CSystemFid;
class CSystemFids;
struct RelFileNameRef;

constexpr u32 PlugClassId_Turret = 0x0910F000u;

struct SPlugTurretJoint
{
    CMwId Name;
    GmVec3 LocalAxis;
    f32 MinAngleDeg;
    f32 MaxAngleDeg;
    f32 SpeedDegPerS;
    f32 NextJointUpdateAngleMaxDeg;
};

class CPlugTurret : public CMwNod
{
    MW_DECLARE_CLASS(CPlugTurret, CMwNod)
public:
    // The default shape is a unit box standing on y = 0.
    CPlugTurret();
    ~CPlugTurret() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // The loaded files of BulletModel, Skel, Shape, Mesh, VisEntFx and
    // RotateSound1, in this order.
    void CollectFileDependencies(CFastBuffer<CSystemFid*>& fids) const;
    // Loads BulletModel, Skel and Shape from their paths (a reference whose
    // nod is set or whose path is empty is left alone). The names are read
    // against the turret's own file's place in the data roots, else against
    // fallbackFolder. Unsafe names are logged and left unloaded; a file of
    // another class leaves the nod null.
    void ResolveModelRefs(const RelFileNameRef& roots, CSystemFids* fallbackFolder);
    // Loads Mesh, VisEntFx and RotateSound1 the same way; then Skel, when it
    // names nothing, takes the mesh's skeleton.
    void ResolveVisualRefs(const RelFileNameRef& roots, CSystemFids* fallbackFolder);

    u32 AimEnabled = 1;
    f32 AimDetectRadius = 10.0f;
    f32 AimDetectFOVDeg = 0.0f;
    f32 AimMaxTrackDist = 15.0f;
    f32 AimAnticipation = 0.0f;
    u32 AimKeepAimingDurationMs = 2000;
    u32 AimFireTargetChangeDelayMs = 500;
    f32 AimFireMaxAngleDeg = 10.0f;
    f32 AimFireMaxDist = 20.0f;
    u32 FixedAngleSignal = 0; // ETurretFixedAngleSignal
    u32 FixedAnglePeriodMs = 4000;
    f32 FixedAngleMinDeg = -30.0f;
    f32 FixedAngleMaxDeg = 30.0f;
    u32 FirePeriodMs = 1000;
    u32 LifeArmorMax = 500;
    u32 LifeOnArmorEmtpy = 0; // EOnArmorEmtpy
    // A Real member, kept as its 32 bits: the default is all bits set (a NaN),
    // and files store it through the u32 primitive.
    u32 LifeDisabledDuration = 0xFFFFFFFFu;
    PathNodRef Shape;        // CPlugSurface
    PathNodRef Skel;         // CPlugSkel
    PathNodRef RotateSound1; // CPlugFileSnd
    CMwId JointRadarName;
    SPlugTurretJoint Joints[3]; // joint 0, joint 1, the fire joint
    PathNodRef Mesh;        // CPlugSolid2Model
    PathNodRef BulletModel; // CPlugBulletModel
    PathNodRef VisEntFx;    // CPlugVisEntFxModel

private:
    void ArchiveOldForm(CClassicArchive* archive, u32 version);
    void ArchiveJoints(CClassicArchive* archive, u32 version);
};
