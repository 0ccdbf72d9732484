/*
 * Loads, converts and saves a bullet model chunk by chunk, then publishes its fields as a member
 * table. ArchiveChunk maps a chunk id of the current or former class to an index, settles the
 * version and calls the code for that index. Reading and writing share their statements, so the
 * order of the calls is the file layout and the version tests tell which fields a file holds.
 * Values of retired layouts move into today's fields, partly through ImpactEntry0, which finds or
 * builds the entry for old sounds, particles and decals.
 */
#include "PlugBulletModel.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FuncKeysReal.h"
#include "MwClassId.h"
#include "MwClassInfo.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugBeamEmitterModel.h"
#include "PlugBeamEmitterSubModel.h"
#include "PlugBitmap.h"
#include "PlugBitmapAtlas.h"
#include "PlugDecalModel.h"
#include "PlugGameplayArchive.h"
#include "PlugMaterial.h"
#include "PlugParticleEmitterModel.h"
#include "PlugParticleImpactModel.h"
#include "PlugParticleMaterialImpactModel.h"
#include "PlugSound.h"

#include <cmath>
#include <initializer_list>

namespace
{

// Class id handed to PlugGameplay_DoClassRef for the curve references, whose fields are plain
// CMwNod pointers and carry no class of their own.
constexpr u32 FuncKeysRealClassId = 0x0501A000u;
// Chunks under this class id share indices and layouts with the current ones, so ArchiveChunk
// accepts both and tells them apart no further.
constexpr u32 OldClassId = 0x03015000u;
// This chunk belongs to a third class id and holds an id without a version in front, which is why
// ArchiveChunk tests for it by its whole number.
constexpr u32 OldIdChunk = 0x03008000u;

// One point of a curve written out in code; NewCurve copies the points into the curve, so the
// lists can be temporaries.
struct SKey
{
    f32 Time;
    f32 Value;
};

// The curve comes back with no reference counted for the caller. Whoever receives it must take
// one, by AddRef as in SetCurveIfNull or through a CMwNodRef as in SetEnergyCurve, or nothing will
// release it.
CMwNod* NewCurve(std::initializer_list<SKey> keys, u32 interp = RealInterp_Linear)
{
    auto* curve = new CFuncKeysReal();
    curve->RealInterp = interp;
    for (const SKey& key : keys)
        curve->SetKeyValue(key.Time, key.Value);
    return curve;
}

// The curve stored only where the reference is null.
void SetCurveIfNull(CMwNod*& ref, std::initializer_list<SKey> keys)
{
    // A curve that is already there wins, so calling this twice, or after a load has filled the
    // field, neither replaces nor leaks anything.
    if (ref)
        return;
    ref = NewCurve(keys);
    // The field is a counted reference that the destructor releases, so the count is taken here by
    // hand for the plain assignment above.
    ref->AddRef();
}

// Replaces whatever the field holds, unlike SetCurveIfNull. The curve stays at 1 up to 0.06666,
// reaches 0.5 at 0.2 and from there halves at each further key, 0.25 at 0.4 and 0.125 at 0.6, with
// Hermite interpolation between the keys.
void SetEnergyCurve(CMwNod*& ref)
{
    // The local reference keeps the new curve alive until MwNod_SetRef has given the field its
    // own; it is dropped on return and the field remains the owner.
    CMwNodRef curve(NewCurve({{0.0f, 1.0f}, {0.06666f, 1.0f}, {0.2f, 0.5f}, {0.4f, 0.25f}, {0.6f, 0.125f}},
                             RealInterp_Hermite));
    MwNod_SetRef(ref, curve.Get());
}

// Both curves get a single key of value 1 at time 0, and just where the field is still null.
void SetSoundAliveCurves(CMwNod*& volume, CMwNod*& pitch)
{
    SetCurveIfNull(volume, {{0.0f, 1.0f}});
    SetCurveIfNull(pitch, {{0.0f, 1.0f}});
}

// Three consecutive reals, x first, in either direction. ArchiveVec3s relies on this being 12
// bytes per vector when it checks the stream size.
void ArchiveVec3(CClassicArchive* archive, GmVec3& v)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
    archive->DoReal(&v.z);
}

// Consumes one real so that the fields after it are read from the right place; on a writing
// archive it would put out a 0.
void DropReal(CClassicArchive* archive)
{
    f32 dropped = 0.0f;
    archive->DoReal(&dropped);
}

// The same for a 32-bit natural.
void DropNat(CClassicArchive* archive)
{
    u32 dropped = 0;
    archive->DoNat32(&dropped);
}

// A surface id as one byte: no surface (69) is stored as 255.
void ArchiveSurfaceU8(CClassicArchive* archive, u32& surface)
{
    // On writing, an id of 69 or more goes out as 255 and a smaller one as itself, for example 12
    // as 12. On reading, a byte of 69 or more becomes 69, so a stored 200 also ends as no surface
    // and the field stays within 0 to 69.
    u8 byte = surface >= PlugSurfaceId_Null ? 255 : u8(surface);
    archive->DoNat8(&byte);
    if (!archive->IsWriting)
        surface = byte >= PlugSurfaceId_Null ? PlugSurfaceId_Null : byte;
}

// The damage integer as a real: written as its float, read back truncated
// toward zero. A NaN reads as 0 and values beyond an i32 clamp, where the
// plain conversion would be undefined.
void ArchiveDamageAsReal(CClassicArchive* archive, s32& value)
{
    // The value passes through a 32-bit float, which holds integers exactly up to 16777216; beyond
    // that the stored number may be a rounded neighbour. A stored 12.9 is read as 12 and a stored
    // -3.7 as -3.
    f32 real = f32(value);
    archive->DoReal(&real);
    // On writing the member must stay as it is, so the conversion back is left to reading.
    if (archive->IsWriting)
        return;
    // NaN has to be tested first, because it fails both range comparisons below and would reach
    // the plain conversion. The upper test uses 2147483648 since the largest i32, 2147483647, has
    // no exact float and rounds up to that number. The lowest i32 is spelled as a subtraction
    // because 2147483648 does not fit an int literal.
    if (std::isnan(real))
        value = 0;
    else if (real >= 2147483648.0f)
        value = 2147483647;
    else if (real <= -2147483648.0f)
        value = -2147483647 - 1;
    else
        value = s32(real);
}

// A buffer of Vec3: u32 count, then the triples. False for a count the
// stream cannot hold.
bool ArchiveVec3s(CClassicArchive* archive, CFastBuffer<GmVec3>& values)
{
    // When writing, the count comes from the buffer; when reading, this start value is overwritten
    // by the stream's count and the buffer is resized to it below.
    u32 count = values.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        values.Clear();
        // The size is checked before the buffer grows, so a damaged count cannot cause a huge
        // allocation. The product is taken in 64 bits: a count of 357913942 times 12 is
        // 4294967304, which in 32 bits would wrap to 8 and pass the check. On failure the callers
        // give up the rest of the chunk, as the stream position no longer matches the layout.
        if (!archive->CheckSizeRead(u64(count) * 12) || !values.SetCount(count))
            return false;
    }
    for (u32 i = 0; i < count; i++)
        ArchiveVec3(archive, values[i]);
    return true;
}

// The older spreads: (x, y) pairs, each read as (x, y, 1).
bool ReadSpreadPairs(CClassicArchive* archive, CFastBuffer<GmVec3>& values)
{
    // Used for reading alone, at version 36 of the main chunk; ArchiveVec3s handles the later form
    // in both directions. A pair takes 8 bytes, hence the factor in the size check. A stored pair
    // (0.5, -0.25) becomes (0.5, -0.25, 1).
    u32 count = 0;
    values.Clear();
    if (!archive->ReadNat32(&count) || !archive->CheckSizeRead(u64(count) * 8) || !values.SetCount(count))
        return false;
    for (u32 i = 0; i < count; i++)
    {
        values[i].z = 1.0f;
        archive->DoReal(&values[i].x);
        archive->DoReal(&values[i].y);
    }
    return true;
}

// A nod read and released at once.
void DropNod(CClassicArchive* archive)
{
    PlugGameplay_DoDroppedRef(archive);
}

// A nod read from an older field, kept by the caller's conversion (null
// when the stream held none).
CMwNodRef ReadOldNod(CClassicArchive* archive, u32 classId, u32 chunkId)
{
    // DoClassRef leaves a counted reference in the raw pointer. The holder takes its own before
    // that one is released; in the other order a nod with no further owner would be destroyed
    // before it could be returned. The caller's copy ends with its scope, so a nod that no field
    // has taken by then is let go.
    CMwNod* nod = nullptr;
    PlugGameplay_DoClassRef(archive, nod, classId, chunkId);
    CMwNodRef held(nod);
    MwNod_SetRef(nod, nullptr);
    return held;
}

} // namespace

namespace
{

// Every counted reference of the class, released with it.
CMwNod* CPlugBulletModel::* const CountedFields[] = {
    &CPlugBulletModel::SpeedFromHorizonAngle,
    &CPlugBulletModel::ExplosionEnergyFromLifeTime,
    &CPlugBulletModel::ExplosionRadiusCoefFromLifeTime,
    &CPlugBulletModel::SpeedFromTriggerDuration,
    &CPlugBulletModel::SpreadCoefFormChargeDuration,
    &CPlugBulletModel::ImpactBounce,
    &CPlugBulletModel::ExplosionBullet,
    &CPlugBulletModel::ExplosionSurface,
    &CPlugBulletModel::SoundReloading,
    &CPlugBulletModel::SoundGauge,
    &CPlugBulletModel::SoundFire,
    &CPlugBulletModel::SoundAlive,
    &CPlugBulletModel::SoundIsHoming,
    &CPlugBulletModel::SoundAliveVolumeFromRemainingLifeTime,
    &CPlugBulletModel::SoundAlivePitchFromRemainingLifeTime,
    &CPlugBulletModel::SoundFireVolumeFromRemainingAmmo,
    &CPlugBulletModel::SoundFirePitchFromRemainingAmmo,
    &CPlugBulletModel::ParticleModelFire,
    &CPlugBulletModel::ParticleModelAlive,
    &CPlugBulletModel::BeamVisualModel,
    &CPlugBulletModel::BitmapLasersight,
    &CPlugBulletModel::BitmapCrosshair,
    &CPlugBulletModel::BitmapCrosshairTriLaser,
    &CPlugBulletModel::Icon,
};

} // namespace

CPlugBulletModel::CPlugBulletModel()
{
}

CPlugBulletModel::~CPlugBulletModel()
{
    // Walks the table of member pointers and sets each reference to null, which gives back its
    // count. A new counted field needs an entry in CountedFields, or its nod outlives the model
    // without an owner.
    for (CMwNod* CPlugBulletModel::*field : CountedFields)
        MwNod_SetRef(this->*field, nullptr);
}

MW_DEFINE_CLASS(CPlugBulletModel, PlugClassId_BulletModel, MwClass_Creatable, "Bullet.Hvk");

// Lists the chunks this class accepts. The retired chunks and those under the former ids are
// read-only, so a model loaded from them is saved in the current read-write chunks. A new chunk
// needs an entry here, a version in ArchiveChunk's table and a case in its switch.
MW_DEFINE_CHUNKS(CPlugBulletModel,
    {0x090CD000, MwChunk_ReadOnly},
    {0x090CD001, MwChunk_ReadWrite},
    {0x090CD002, MwChunk_ReadOnly},
    {0x090CD003, MwChunk_ReadWrite},
    {0x090CD004, MwChunk_ReadOnly},
    {0x090CD005, MwChunk_ReadWrite},
    {0x090CD006, MwChunk_ReadWrite},
    {0x090CD007, MwChunk_ReadWrite},
    {0x090CD008, MwChunk_ReadWrite},
    {0x090CD009, MwChunk_ReadWrite},
    {0x03015000, MwChunk_ReadOnly}, // the same chunks under the class's former id
    {0x03015001, MwChunk_ReadOnly},
    {0x03015002, MwChunk_ReadOnly},
    {0x03015003, MwChunk_ReadOnly},
    {0x03015004, MwChunk_ReadOnly},
    {0x03015005, MwChunk_ReadOnly},
    {0x03015006, MwChunk_ReadOnly},
    {0x03015007, MwChunk_ReadOnly},
    {0x03015008, MwChunk_ReadOnly},
    {0x03015009, MwChunk_ReadOnly},
    {0x03008000, MwChunk_ReadOnly});

// Gives a model its starting curves. The energy curve is replaced outright, while the two
// alive-sound curves are filled in just where they are null. The two fire-sound curves are not
// touched here; ArchiveSounds supplies them for files that lack them.
void CPlugBulletModel::SetDefaultContent()
{
    SetEnergyCurve(ExplosionEnergyFromLifeTime);
    SetSoundAliveCurves(SoundAliveVolumeFromRemainingLifeTime, SoundAlivePitchFromRemainingLifeTime);
}

// Handles one chunk per call, in either direction. Because the class part and the index are
// separated, 0x03015005 and 0x090CD005 both arrive at ArchiveParticles. The full chunkId is still
// passed on, since the nod references are archived with it.
void CPlugBulletModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // Tested ahead of the class check, which would otherwise send this id to the base class. No
    // version is read here because the id is the whole content.
    if (chunkId == OldIdChunk)
    {
        Id.Archive(archive);
        return;
    }
    const u32 classId = MwClassId_GetClass(chunkId);
    if (classId != PlugClassId_BulletModel && classId != OldClassId)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // Current version of each chunk, by index. Entry 1 is 73, the highest test in ArchiveMainLate,
    // and entry 3 is 7, the highest in ArchiveSounds. Adding a field means raising the entry
    // together with a new version test at the end of the matching method; raising one without the
    // other makes the number disagree with the data that follows it.
    static constexpr u32 Current[10] = {1, 73, 0, 7, 1, 2, 6, 7, 1, 4};
    const u32 index = MwClassId_GetIndex(chunkId);
    // Guards the table access below: an index of 10 or more has no entry, so the base class gets
    // the chunk.
    if (index >= 10)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // Starts as the current version; ArchiveChunkVersion takes it by pointer, and the tests
    // further on use what it holds afterwards.
    u32 version = Current[index];
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    switch (index)
    {
        // Indices 0 and 2 share a method, which gets the index because their layouts differ.
        case 0:
        case 2:
            ReadDroppedChunk(archive, index, version);
            break;
        case 1:
            ArchiveMain(archive, version, chunkId);
            break;
        case 3:
            ArchiveSounds(archive, version, chunkId);
            break;
        case 4:
            ReadOldDecals(archive, version, chunkId);
            break;
        case 5:
            ArchiveParticles(archive, version, chunkId);
            break;
        case 6:
            ArchiveBeam(archive, version, chunkId);
            break;
        case 7:
            ArchiveDq(archive, version);
            break;
        // Version 0 holds two references and version 1 adds ExplosionSurface, which keeps its
        // present value when a version 0 chunk is read.
        case 8:
            PlugGameplay_DoClassRef(archive, ImpactBounce, PlugClassId_ParticleMaterialImpactModel, chunkId);
            PlugGameplay_DoClassRef(archive, ExplosionBullet, PlugClassId_ParticleMaterialImpactModel, chunkId);
            if (version >= 1)
                PlugGameplay_DoClassRef(archive, ExplosionSurface, PlugClassId_ParticleMaterialImpactModel, chunkId);
            break;
        // Index 9 is what remains here, since larger ones were turned away above.
        default:
            ArchiveCrosshair(archive, version, chunkId);
            break;
    }
}

// The two retired chunks, read and dropped: 0x090CD000 holds a nod, twelve
// reals and from version 1 a nod; 0x090CD002 two groups of four reals and two
// reals.
void CPlugBulletModel::ReadDroppedChunk(CClassicArchive* archive, u32 index, u32 version)
{
    // Index 2 is ten reals whatever the version, so the version test further down concerns index 0
    // alone.
    if (index == 2)
    {
        for (int i = 0; i < 10; i++)
            DropReal(archive);
        return;
    }
    DropNod(archive);
    for (int i = 0; i < 12; i++)
        DropReal(archive);
    if (version >= 1)
        DropNod(archive);
}

// First part of chunk index 1, which continues in ArchiveMainFiring and ArchiveMainLate as one
// unbroken run of data. The version tests follow the order in which the fields lie in the stream,
// so neither tests nor calls may be moved. A field whose version is not reached keeps the value it
// had, except where an else branch sets one.
void CPlugBulletModel::ArchiveMain(CClassicArchive* archive, u32 version, u32 chunkId)
{
    // Files before version 30 carry no type here. Projectile is a provisional answer that
    // ArchiveBeam may turn into Beam or Laser from its own chunk, so that chunk has to be read
    // after this one for its result to last.
    if (version >= 30)
        archive->DoNat32(&BulletType);
    else
        BulletType = PlugBulletType_Projectile;
    // The id came with version 26 but lies near the front of the data, so this test is out of
    // numerical order on purpose of the layout.
    if (version >= 26)
        Id.Archive(archive);
    archive->DoReal(&Speed);
    archive->DoReal(&Mass);
    ArchiveDamageAsReal(archive, ExplosionDamageValue);
    archive->DoReal(&LifeTime);
    if (version >= 1)
    {
        f32 dropped = 0.0f; // written as 0
        archive->DoReal(&dropped);
    }
    // From version 2 on the period is stored; for versions 0 and 1 it is set to 100 whatever the
    // field held before.
    if (version >= 2)
        archive->DoNat32(&FirePeriod);
    else
        FirePeriod = 100;
    if (version >= 3)
        archive->DoReal(&ExplosionBlowRadius);
    else
        ExplosionBlowRadius = 0.0f;
    if (version >= 4)
    {
        archive->DoNat32(&FireBulletCount);
        archive->DoReal(&FireBulletDispersionAngleDeg);
    }
    if (version >= 5)
        archive->DoReal(&FluidFriction);
    if (version >= 6)
        archive->DoReal(&ImpactBouncingN);
    // These versions store one number for two of today's fields. Mode 0 gives an explosion at end
    // of life and an impact count of 0, mode 1 gives both with a count of 1, and mode 2 gives
    // neither. A larger number leaves both fields as they were. From version 42 on
    // ArchiveMainFiring reads the two fields directly.
    if (version >= 7 && version <= 41)
    {
        u32 mode = 0;
        archive->DoNat32(&mode);
        if (mode <= 2)
        {
            ExplosionOnEndLife = mode != 2;
            ExplosionOnImpactCount = mode == 1 ? 1 : 0;
        }
    }
    // Before version 8 one bounce factor served both directions, so T is copied from N. This must
    // come after N has been read: a version 6 file with N at 0.4 ends with T at 0.4 too.
    if (version >= 8)
        archive->DoReal(&ImpactBouncingT);
    else
        ImpactBouncingT = ImpactBouncingN;
    if (version >= 9)
        archive->DoReal(&BulletRadius);
    if (version >= 10)
        archive->DoReal(&RestSpeed);
    if (version >= 11)
        archive->DoReal(&HiddenDist);
    if (version >= 12)
        archive->DoReal(&ExplosionEnergyWhenOccluded);
    if (version >= 13)
        archive->DoReal(&ExplosionBlowValue);
    // Files before version 14 have no curve and get the built-in one, which replaces any curve
    // already in the field.
    if (version >= 14)
        PlugGameplay_DoClassRef(archive, ExplosionEnergyFromLifeTime, FuncKeysRealClassId, chunkId);
    else
        SetEnergyCurve(ExplosionEnergyFromLifeTime);
    if (version >= 15)
        archive->DoNat32(&FireEnergyCost);
    if (version >= 16)
        archive->DoNat32(&FireMaxEnergyStorage);
    // A nod present in versions 17 to 21 and of no further use; skipping this read would shift the
    // fields behind it. Version 21 holds both this nod and the SpeedFromHorizonAngle curve read
    // below.
    if (version >= 17 && version <= 21)
        DropNod(archive);
    if (version >= 18)
        archive->DoNat32(&ExplosionOccultationTest);
    if (version >= 19)
    {
        archive->DoBool(&HoldTriggerToPower);
        PlugGameplay_DoClassRef(archive, SpeedFromTriggerDuration, FuncKeysRealClassId, chunkId);
    }
    if (version >= 20)
        archive->DoBool(&ShowImpactPos);
    if (version >= 21)
        PlugGameplay_DoClassRef(archive, SpeedFromHorizonAngle, FuncKeysRealClassId, chunkId);
    // These versions store a flag instead of a radius. When set, the damage radius is 0; otherwise
    // it equals the blow radius, so a blow radius of 3 gives a damage radius of 3.
    // ExplosionBlowRadius must therefore have been read already. From version 44 on the radius
    // itself is stored.
    if (version >= 22 && version <= 43)
    {
        u32 noDamageRadius = 0;
        archive->DoBool(&noDamageRadius);
        ExplosionDamageRadius = noDamageRadius ? 0.0f : ExplosionBlowRadius;
    }
    if (version >= 23)
    {
        archive->DoReal(&HomingDist);
        archive->DoReal(&HomingPeriod);
    }
    if (version >= 24)
        archive->DoReal(&HomingMaxAnglularSpeed);
    if (version >= 27)
    {
        archive->DoReal(&GunSpeedCoef);
        archive->DoReal(&GunSpeedCoefRatioMin);
        archive->DoReal(&GunSpeedCoefRatioMax);
    }
    if (version >= 28)
        archive->DoReal(&FireBulletCountSpeedCoef);
    if (version >= 29)
        archive->DoReal(&ExplosionBlowRadiusAttenuation);
    // The remaining fields follow directly in the same chunk, so this call has to stay last.
    ArchiveMainFiring(archive, version, chunkId);
}

// Middle part of the main chunk. A spread or offset list that cannot be read ends the method
// early, and with it ArchiveMainLate, since nothing after a broken list can be located.
void CPlugBulletModel::ArchiveMainFiring(CClassicArchive* archive, u32 version, u32 chunkId)
{
    // Version 31 has one radius for both zoom levels, so a stored 0.02 goes to both. Later
    // versions store the pair, and earlier ones leave both fields unchanged.
    if (version == 31)
    {
        archive->DoReal(&TriLaserRadiusAtOneMeter_Zoom0);
        TriLaserRadiusAtOneMeter_Zoom1 = TriLaserRadiusAtOneMeter_Zoom0;
    }
    if (version >= 32)
    {
        archive->DoReal(&TriLaserRadiusAtOneMeter_Zoom0);
        archive->DoReal(&TriLaserRadiusAtOneMeter_Zoom1);
    }
    if (version >= 33)
    {
        archive->DoNat32(&ChargeDurationFull);
        archive->DoNat32(&ChargeDurationStop);
    }
    if (version >= 34)
        archive->DoReal(&SpearLockDist);
    if (version >= 35)
        archive->DoNat32(&EnergyGainDelay);
    // Version 36 stores pairs and later versions triples, so at most one of these two reads takes
    // place for a given chunk.
    if (version == 36 && !ReadSpreadPairs(archive, FireBulletSpreads))
        return;
    if (version >= 37 && !ArchiveVec3s(archive, FireBulletSpreads))
        return;
    if (version >= 38)
        archive->DoReal(&TrajectoryUTurnDistance);
    if (version >= 39)
    {
        archive->DoNat32(&AmmoCostDuringTriggerDuration);
        PlugGameplay_DoClassRef(archive, SpreadCoefFormChargeDuration, FuncKeysRealClassId, chunkId);
    }
    if (version >= 40)
        archive->DoReal(&ExplosionDetectionRadius_Resting);
    if (version >= 41)
        archive->DoReal(&ExplosionDetectionRadius_Flying);
    // From here on the two explosion fields are stored separately, in place of the mode number
    // that ArchiveMain reads up to version 41.
    if (version >= 42)
    {
        archive->DoBool(&ExplosionOnEndLife);
        // Versions 42 to 48 know just whether an impact explodes, which becomes a count of 1 or 0.
        // From version 49 on the count itself is stored, so a value such as 3 survives.
        if (version <= 48)
        {
            u32 explodes = 0;
            archive->DoBool(&explodes);
            ExplosionOnImpactCount = explodes ? 1 : 0;
        }
        else
            archive->DoNat32(&ExplosionOnImpactCount);
    }
    if (version >= 43)
        archive->DoReal(&LifeTimeAfterFirstImpact);
    if (version >= 44)
    {
        archive->DoReal(&ExplosionDamageRadius);
        archive->DoReal(&ExplosionDamageRadiusAttenuation);
    }
    if (version >= 45)
        archive->DoReal(&BulletVsRadiusMargin);
    // Versions 46 to 53 have an extra real behind the duration. It is consumed and dropped, and
    // the ammo count that belongs with this duration is read from version 55 on.
    if (version >= 46)
    {
        archive->DoNat32(&Dq_ThisHitOtherBulletBonusDuration);
        if (version <= 53)
            DropReal(archive);
    }
    if (version >= 47)
        archive->DoNat32(&DefuserFirePeriod);
    if (version >= 48)
        archive->DoNat32(&DefuserMissAmmoLoss);
    // In these versions the id takes four bytes; from version 57 on ArchiveMainLate handles the
    // same field as one byte. The two ranges do not overlap, so the field is read once per chunk.
    if (version >= 50 && version <= 56)
    {
        archive->DoNat32(&ExplosionOnSurfaceMaterialId);
        // Its one-byte form from version 57 on could not tell such an id
        // from a surface: it becomes no surface.
        if (ExplosionOnSurfaceMaterialId > PlugSurfaceId_Null)
        {
            ClassicLog_LogLinef("[Bullet] Surface id %u out of range: no surface", ExplosionOnSurfaceMaterialId);
            ExplosionOnSurfaceMaterialId = PlugSurfaceId_Null;
        }
    }
    if (version >= 51)
        archive->DoReal(&TriLaserNearMissDist);
    if (version >= 52)
        archive->DoNat32(&BulletVsMinAgeMs);
    if (version >= 53)
    {
        archive->DoNat32(&Dq_OtherHitThisBulletBonusDuration);
        // Just version 53 has a dropped real at this place, so a version 53 chunk drops two reals
        // in all, one behind each duration, and a version 54 chunk none.
        if (version == 53)
            DropReal(archive);
    }
    // Both ammo counts are stored side by side here, apart from the durations they belong with.
    if (version >= 55)
    {
        archive->DoReal(&Dq_ThisHitOtherBulletBonusAmmoCount);
        archive->DoReal(&Dq_OtherHitThisBulletBonusAmmoCount);
    }
    if (version >= 56)
    {
        // A second list in the ArchiveVec3s form; if it fails, the pattern fields and the whole
        // late part are left unread.
        if (!ArchiveVec3s(archive, FireBulletPattern_GrowingOffset_Offsets))
            return;
        archive->DoNat32(&FireBulletPattern_Mode);
        archive->DoReal(&FireBulletPattern_InitialBlendDuration);
        archive->DoNat32(&FireBulletPattern_SpiralHatchetNet_BulletCount);
        archive->DoReal(&FireBulletPattern_SpiralHatchetNet_Radius);
        archive->DoReal(&FireBulletPattern_SpiralHatchetNet_SpinPerSecond);
    }
    // Called last because the late fields directly follow the pattern fields in the stream.
    ArchiveMainLate(archive, version, chunkId);
}

// Last part of the main chunk, and the place where a further field is appended. Each test adds to
// the end of the data: a version 60 chunk stops after EndLifeWithoutExplosionOnMaterialId, and the
// fields below it keep their values.
void CPlugBulletModel::ArchiveMainLate(CClassicArchive* archive, u32 version, u32 chunkId)
{
    if (version >= 57)
    {
        // Both ids are single bytes with 255 for no surface. The first is the field that versions
        // 50 to 56 store in four bytes.
        ArchiveSurfaceU8(archive, ExplosionOnSurfaceMaterialId);
        ArchiveSurfaceU8(archive, ExplosionOnImpactCountOnlyOnMaterialId);
    }
    if (version >= 58)
    {
        archive->DoBool(&FireBulletPattern_RotateOddBulletsCounterClockwise);
        archive->DoBool(&FireBulletPattern_ApexRegroup);
        archive->DoReal(&FireBulletPattern_ApexRegroup_MinApexTime);
    }
    if (version >= 59)
    {
        archive->DoReal(&ProjectileNearMissDist);
        archive->DoReal(&ProjectileNearMissDelay);
    }
    // This id came three versions after the other two, so it lies behind the pattern and near-miss
    // fields instead of next to them.
    if (version >= 60)
        ArchiveSurfaceU8(archive, EndLifeWithoutExplosionOnMaterialId);
    if (version >= 61)
        archive->DoBool(&Flag61);
    if (version >= 62)
        archive->DoReal(&ExplosionBlowVerticalScale);
    if (version >= 63)
        PlugGameplay_DoClassRef(archive, ExplosionRadiusCoefFromLifeTime, FuncKeysRealClassId, chunkId);
    if (version >= 64)
        archive->DoBool(&Flag64);
    if (version >= 65)
        archive->DoBool(&ExplosionOnAllPlayers);
    if (version >= 66)
    {
        archive->DoBool(&IsFlare);
        archive->DoReal(&FlareAttractionRadius);
        archive->DoReal(&FlareExplosionRadius);
    }
    if (version >= 67)
        archive->DoReal(&ExplosionElectroPulseValue);
    if (version >= 68)
        archive->DoReal(&GuidedAngularSpeed);
    if (version >= 69)
        archive->DoNat32(&HomingLockDuration);
    if (version >= 70)
    {
        archive->DoBool(&IsWard);
        archive->DoReal(&WardRadius);
    }
    if (version >= 71)
        archive->DoBool(&FireBulletPattern_OnlyVisual);
    if (version >= 72)
        archive->DoNat32(&GuidedMinLifeTime);
    // The top of the range: 73 is the current version in ArchiveChunk's table, so saving writes up
    // to and including these two fields.
    if (version >= 73)
    {
        archive->DoBool(&MultiSphereDetection);
        archive->DoReal(&GuidedRollAngleMax);
    }
}

// Finds the first impact entry of a material impact model, building the model or the entry where
// the field or slot is null. The result is borrowed: the entry belongs to the list and the list's
// owner to the field. Callers must expect null. A non-null result has passed the class check at
// the end, which is why they may static_cast it.
CMwNod* CPlugBulletModel::ImpactEntry0(CMwNod*& field)
{
    // The new model is stored in the field itself, so it stays there even if the method then
    // returns null. AddRef is needed because the plain assignment takes no count.
    if (!field)
    {
        field = new CPlugParticleMaterialImpactModel();
        field->AddRef();
    }
    auto* impacts = static_cast<CPlugParticleMaterialImpactModel*>(field);
    // Entry 0 is not appended to an empty list; the old value then has no place to go and the
    // caller drops it.
    if (impacts->ImpactModels.GetCount() == 0)
        return nullptr;
    // Taken by reference so that a newly made entry lands in the list's own slot and not in a
    // local copy.
    CMwNod*& entry = impacts->ImpactModels[0];
    if (!entry)
    {
        entry = new CPlugParticleImpactModel();
        entry->AddRef();
    }
    // A file may hold an entry of another class: the conversion then has
    // nowhere to put the old value.
    return MwNod_Cast<CPlugParticleImpactModel>(entry);
}

// Archives the sounds and their curves. Up to version 2 the explosion and bounce sounds lay
// between the bullet's own; they now go into ImpactRefB of the first entry of ExplosionBullet and
// ImpactBounce. A version 2 chunk reads fire, explosion, alive, bounce, then the offset; a version
// 3 chunk reads fire, alive, offset.
void CPlugBulletModel::ArchiveSounds(CClassicArchive* archive, u32 version, u32 chunkId)
{
    PlugGameplay_DoClassRef(archive, SoundFire, PlugClassId_Sound, chunkId);
    if (version <= 2)
    {
        CMwNodRef old = ReadOldNod(archive, PlugClassId_Sound, chunkId);
        // A file without this sound leaves ExplosionBullet alone, so no empty impact model is
        // built for it. The stream read has already happened, so its position does not depend on
        // this test.
        if (old.Get())
            if (auto* entry = static_cast<CPlugParticleImpactModel*>(ImpactEntry0(ExplosionBullet)))
                MwNod_SetRef(entry->ImpactRefB, old.Get());
    }
    PlugGameplay_DoClassRef(archive, SoundAlive, PlugClassId_Sound, chunkId);
    // Version 0 has the explosion sound but no bounce sound, which is why this range starts at 1
    // while the test above does not.
    if (version == 1 || version == 2)
    {
        CMwNodRef old = ReadOldNod(archive, PlugClassId_Sound, chunkId);
        if (old.Get())
            if (auto* entry = static_cast<CPlugParticleImpactModel*>(ImpactEntry0(ImpactBounce)))
                MwNod_SetRef(entry->ImpactRefB, old.Get());
    }
    if (version >= 2)
        ArchiveVec3(archive, SoundFireOffset);
    if (version >= 4)
        PlugGameplay_DoClassRef(archive, SoundReloading, PlugClassId_Sound, chunkId);
    if (version >= 5)
        PlugGameplay_DoClassRef(archive, SoundGauge, PlugClassId_Sound, chunkId);
    // Chunks before version 6 have no alive curves. The fallback fills null fields and leaves
    // curves that are already set, such as those from SetDefaultContent.
    if (version >= 6)
    {
        PlugGameplay_DoClassRef(archive, SoundAliveVolumeFromRemainingLifeTime, FuncKeysRealClassId, chunkId);
        PlugGameplay_DoClassRef(archive, SoundAlivePitchFromRemainingLifeTime, FuncKeysRealClassId, chunkId);
    }
    else
        SetSoundAliveCurves(SoundAliveVolumeFromRemainingLifeTime, SoundAlivePitchFromRemainingLifeTime);
    if (version >= 7)
    {
        PlugGameplay_DoClassRef(archive, SoundFireVolumeFromRemainingAmmo, FuncKeysRealClassId, chunkId);
        PlugGameplay_DoClassRef(archive, SoundFirePitchFromRemainingAmmo, FuncKeysRealClassId, chunkId);
    }
    else
    {
        // The same fallback for the fire curves: one key of value 1, given just where no curve is
        // present.
        SetCurveIfNull(SoundFireVolumeFromRemainingAmmo, {{0.0f, 1.0f}});
        SetCurveIfNull(SoundFirePitchFromRemainingAmmo, {{0.0f, 1.0f}});
    }
}

namespace
{

// Entry's decal: a new decal model showing diffuse, of the given size.
void SetOldDecal(CMwNod* entryNod, CMwNod* diffuse, f32 size)
{
    // The cast needs no check because the callers pass a non-null result of ImpactEntry0, which
    // has tested the class.
    auto* entry = static_cast<CPlugParticleImpactModel*>(entryNod);
    // Holds the new decal while it is filled in. The entry takes its own reference through
    // MwNod_SetRef, and this one ends with the function.
    CMwNodRef decal(new CPlugDecalModel());
    auto* typed = static_cast<CPlugDecalModel*>(decal.Get());
    typed->FadeNormalAndZ = 1;
    typed->DiffuseA.Text.Clear();
    typed->DiffuseA.SetNod(diffuse);
    MwNod_SetRef(entry->Decal, decal.Get());
    entry->DecalImpactSize = size;
}

} // namespace

// Converts the old decal images and sizes into decal models on the first entries of
// ExplosionBullet and ImpactBounce. The chunk is read-only, so this runs for loading. The images
// are read with no class demanded, as MwClassId_None is passed.
void CPlugBulletModel::ReadOldDecals(CClassicArchive* archive, u32 version, u32 chunkId)
{
    CMwNodRef diffuse = ReadOldNod(archive, MwClassId_None, chunkId);
    f32 size = 0.0f;
    archive->DoReal(&size);
    // With an image, the entry is found or built and gets a new decal. Without one, the size is
    // still carried over, but just to an entry that already exists; nothing is created to hold a
    // size alone.
    if (diffuse.Get())
    {
        if (CMwNod* entry = ImpactEntry0(ExplosionBullet))
            SetOldDecal(entry, diffuse.Get(), size);
    }
    else if (auto* impacts = MwNod_Cast<CPlugParticleMaterialImpactModel>(ExplosionBullet))
    {
        if (impacts->ImpactModels.GetCount() != 0)
            if (auto* entry = MwNod_Cast<CPlugParticleImpactModel>(impacts->ImpactModels[0]))
                entry->DecalImpactSize = size;
    }
    // Version 0 ends after the explosion decal.
    if (version < 1)
        return;
    CMwNodRef bounceDiffuse = ReadOldNod(archive, MwClassId_None, chunkId);
    f32 bounceSize = 0.0f;
    archive->DoReal(&bounceSize);
    // Two naturals end the version 1 data; they are read and dropped.
    DropNat(archive);
    DropNat(archive);
    // Unlike the explosion size above, a bounce size without an image is dropped even if an entry
    // exists.
    if (bounceDiffuse.Get())
        if (CMwNod* entry = ImpactEntry0(ImpactBounce))
            SetOldDecal(entry, bounceDiffuse.Get(), bounceSize);
}

// Archives the emitters, whose order changed with the version. Version 0 holds alive and
// explosion; version 1 holds alive, explosion, fire and bounce; version 2 holds alive and fire.
// The old explosion and bounce emitters go into ImpactRefA of the impact entries, next to the
// sounds that ArchiveSounds puts into ImpactRefB.
void CPlugBulletModel::ArchiveParticles(CClassicArchive* archive, u32 version, u32 chunkId)
{
    if (version >= 2)
    {
        PlugGameplay_DoClassRef(archive, ParticleModelAlive, PlugClassId_ParticleEmitterModel, chunkId);
        PlugGameplay_DoClassRef(archive, ParticleModelFire, PlugClassId_ParticleEmitterModel, chunkId);
        // The current layout is complete here; what follows serves versions 0 and 1.
        return;
    }
    PlugGameplay_DoClassRef(archive, ParticleModelAlive, PlugClassId_ParticleEmitterModel, chunkId);
    CMwNodRef explosion = ReadOldNod(archive, PlugClassId_ParticleEmitterModel, chunkId);
    if (explosion.Get())
        if (auto* entry = static_cast<CPlugParticleImpactModel*>(ImpactEntry0(ExplosionBullet)))
            MwNod_SetRef(entry->ImpactRefA, explosion.Get());
    // A version 0 chunk has no fire emitter, so ParticleModelFire keeps its value.
    if (version < 1)
        return;
    PlugGameplay_DoClassRef(archive, ParticleModelFire, PlugClassId_ParticleEmitterModel, chunkId);
    CMwNodRef bounce = ReadOldNod(archive, PlugClassId_ParticleEmitterModel, chunkId);
    if (bounce.Get())
        if (auto* entry = static_cast<CPlugParticleImpactModel*>(ImpactEntry0(ImpactBounce)))
            MwNod_SetRef(entry->ImpactRefA, bounce.Get());
}

// Archives the beam and the visual offsets, and for chunks up to version 3 also works out the
// bullet type, which had no number of its own. It builds on the Projectile that ArchiveMain sets
// for versions below 30, so the main chunk has to come first.
void CPlugBulletModel::ArchiveBeam(CClassicArchive* archive, u32 version, u32 chunkId)
{
    if (version <= 3)
    {
        u32 isBeam = 0;
        archive->DoBool(&isBeam);
        // A cleared flag does not reset the type: it may still become Laser below.
        if (isBeam)
            BulletType = PlugBulletType_Beam;
    }
    archive->DoReal(&BeamMaxLength);
    // Version 0 has no beam model, just a width and a material. If the material is present, a
    // model with one sub-model is built from them; if not, the width is dropped and
    // BeamVisualModel stays as it was.
    if (version == 0)
    {
        f32 width = 0.0f;
        archive->DoReal(&width);
        CMwNodRef material = ReadOldNod(archive, PlugClassId_Material, chunkId);
        if (material.Get())
        {
            CMwNodRef beam(new CPlugBeamEmitterModel());
            auto* sub = new CPlugBeamEmitterSubModel();
            MwNod_SetRef(sub->Material, material.Get());
            // The old value is a full width and the sub-model wants a radius, so a width of 0.2
            // becomes 0.1.
            sub->Radius = width * 0.5f;
            // The sub-model was created without a reference of its own; from here on the list
            // holds it, and the beam holds the list.
            MwNodBuffer_AddNod(static_cast<CPlugBeamEmitterModel*>(beam.Get())->SubModels, sub);
            MwNod_SetRef(BeamVisualModel, beam.Get());
        }
    }
    if (version >= 1)
    {
        PlugGameplay_DoClassRef(archive, BeamVisualModel, PlugClassId_BeamEmitterModel, chunkId);
        // A beam model on a bullet that is still a projectile marks an old laser. With the flag
        // set the type is already Beam and stays so; with flag and model both absent it stays
        // Projectile. The test needs the flag and the model, so it follows both reads. Version 0
        // does not come here, so the model built above does not turn its bullet into a laser.
        if (version <= 3 && BeamVisualModel && BulletType == PlugBulletType_Projectile)
            BulletType = PlugBulletType_Laser;
    }
    if (version >= 2)
        ArchiveVec3(archive, VisualOffsetFirstPerson);
    if (version >= 3)
        archive->DoReal(&VisualOffsetDuration);
    // Version 5 alone ends with a nod that is not kept. The current version is 6, so saving has
    // nothing to write for it.
    if (version == 5 && !archive->IsWriting)
        DropNod(archive);
}

// The first two fields are present in every version, and versions 0 and 1 have the same layout
// here. Later fields are appended in version order, so a version 4 chunk ends after
// Dq_FirstPersonCam.
void CPlugBulletModel::ArchiveDq(CClassicArchive* archive, u32 version)
{
    archive->DoBool(&Dq_AutoAim);
    archive->DoReal(&Dq_AimIntertia);
    if (version >= 2)
        Dq_SpModelName.Archive(archive);
    if (version >= 3)
    {
        archive->DoNat32(&Dq_SpChargeDuration);
        archive->DoNat32(&Dq_SpInactivityDelayBeforeCharge);
    }
    if (version >= 4)
        archive->DoBool(&Dq_FirstPersonCam);
    if (version >= 5)
        ArchiveVec3(archive, Dq_FirstPersonCamOffset);
    if (version >= 6)
        archive->DoReal(&Dq_FirstPersonCamFov);
    if (version >= 7)
        archive->DoNat32(&Dq_ProtectDuration);
}

// The crosshair bitmap is in every version; the rest was added step by step. Version 1 brings the
// icon and the name, version 2 the four screen sizes, version 3 the tri-laser crosshair and
// version 4 the laser sight.
void CPlugBulletModel::ArchiveCrosshair(CClassicArchive* archive, u32 version, u32 chunkId)
{
    PlugGameplay_DoClassRef(archive, BitmapCrosshair, PlugClassId_Bitmap, chunkId);
    if (version >= 1)
    {
        PlugGameplay_DoClassRef(archive, Icon, PlugClassId_Bitmap, chunkId);
        archive->DoStringInt(&Name);
    }
    if (version >= 2)
    {
        archive->DoReal(&SizeXScreenPercent);
        archive->DoReal(&SizeYScreenPercent);
        archive->DoReal(&SizeXScreenPercentMax);
        archive->DoReal(&SizeYScreenPercentMax);
    }
    // What is loaded here is provisional: OnArchiveLoaded drops the reference if its atlas has no
    // entries.
    if (version >= 3)
        PlugGameplay_DoClassRef(archive, BitmapCrosshairTriLaser, PlugClassId_Bitmap, chunkId);
    if (version >= 4)
        PlugGameplay_DoClassRef(archive, BitmapLasersight, PlugClassId_Bitmap, chunkId);
}

// The base class goes first, then the tri-laser crosshair is checked. The check sits here and not
// in ArchiveCrosshair because it looks inside the bitmap and its atlas, not just at the reference.
void CPlugBulletModel::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    // The tri-laser crosshair is drawn from its atlas's sprites: without any
    // it cannot be drawn.
    auto* bitmap = MwNod_Cast<CPlugBitmap>(BitmapCrosshairTriLaser);
    // Without a CPlugBitmap there is no atlas to ask. A reference to a nod of another class is
    // left in the field.
    if (!bitmap)
        return;
    auto* atlas = MwNod_Cast<CPlugBitmapAtlas>(bitmap->Atlas.Get());
    // A missing atlas, a nod of another class in its place and an atlas with zero entries are
    // treated alike. Clearing the field releases the bitmap, and a later save then stores a null
    // reference for it.
    if (!atlas || atlas->GetEntryCount() == 0)
        MwNod_SetRef(BitmapCrosshairTriLaser, nullptr);
}

namespace
{

// Short name for the access flags of the rows in the member table below.
constexpr u32 RW = MwMemberFlags_ReadWrite;
// The number in each record must equal the length of its label array: 8 here, 2 for the
// occultation test and 6 for the pattern mode. A label added to an array has to be counted in its
// record as well.
constexpr const char* BulletTypeLabels[] = {"Projectile", "Laser", "Beam", "TriLaser", "ProjectileHoming", "Spear",
                                            "ProjectileGuidedMouse", "ProjectileGuidedKeyboard"};
constexpr SMwEnumRecord BulletTypeEnum = {"EBulletType", 8, BulletTypeLabels};
constexpr const char* OccultationTestLabels[] = {"Binary", "Smoother"};
constexpr SMwEnumRecord OccultationTestEnum = {"EExplosionOccultationTest", 2, OccultationTestLabels};
constexpr const char* PatternModeLabels[] = {"NoPattern", "GrowingOffset", "Spiral", "Hatchet", "Net", "ChaosSpiral"};
constexpr SMwEnumRecord PatternModeEnum = {"EFireBulletPatternMode", 6, PatternModeLabels};

// The enumerations the class declares, in their order.
constexpr SMwClassEnum ClassEnums[] = {BulletTypeEnum, OccultationTestEnum, PatternModeEnum};
// A variable whose initializer exists for its effect: it runs during static initialization and
// hangs the enumeration list on the class info. ClassEnums has static storage, so the stored
// pointer stays valid. The variable is not read afterwards, hence maybe_unused. Within one source
// file such initializers run in order of definition, so this belongs below MW_DEFINE_CLASS.
[[maybe_unused]] const bool EnumsDeclared = [] {
    CPlugBulletModel::ClassInfo.Enums = ClassEnums;
    // Taken from the array, so a fourth enumeration added to ClassEnums is counted without a
    // change here.
    CPlugBulletModel::ClassInfo.EnumCount = u32(std::size(ClassEnums));
    return true;
}();
// Surface ids: the record names no values.
constexpr SMwEnumRecord SurfaceIdEnum = {"ESurfaceId", 0, nullptr};

} // namespace

// Members by index; ExplosionOnAllPlayers is a Real member over the bits the
// files store through the bool primitive.
MW_BEGIN_MEMBERS(CPlugBulletModel)
    MW_MEMBER_ENUM(0, "BulletType", BulletType, RW, BulletTypeEnum, 0x2F84),
    MW_MEMBER(1, Real, "BulletRadius", BulletRadius, RW, 0x2F80),
    MW_MEMBER(2, Real, "BulletVsRadiusMargin", BulletVsRadiusMargin, RW, 0x2F80),
    MW_MEMBER(3, Natural, "BulletVsMinAgeMs", BulletVsMinAgeMs, RW, 0x2F80),
    MW_MEMBER(4, Real, "Speed", Speed, RW, 0x2F80),
    MW_MEMBER_NODREF(5, "SpeedFromHorizonAngle", SpeedFromHorizonAngle, RW, CFuncKeysReal, 0x2F80),
    MW_MEMBER(6, Real, "GunSpeedCoef", GunSpeedCoef, RW, 0x2F80),
    MW_MEMBER(7, Real, "GunSpeedCoefRatioMin", GunSpeedCoefRatioMin, RW, 0x2F80),
    MW_MEMBER(8, Real, "GunSpeedCoefRatioMax", GunSpeedCoefRatioMax, RW, 0x2F80),
    MW_MEMBER(9, Real, "RestSpeed", RestSpeed, RW, 0x2F80),
    MW_MEMBER(10, Real, "LifeTime", LifeTime, RW, 0x2F80),
    MW_MEMBER(11, Real, "LifeTimeAfterFirstImpact", LifeTimeAfterFirstImpact, RW, 0x2F80),
    MW_MEMBER(12, Real, "Mass", Mass, RW, 0x2F80),
    MW_MEMBER(13, Real, "FluidFriction", FluidFriction, RW, 0x2F80),
    MW_MEMBER(14, Real, "TrajectoryUTurnDistance", TrajectoryUTurnDistance, RW, 0x2F80),
    MW_MEMBER(15, Real, "ImpactBouncingN", ImpactBouncingN, RW, 0x2F80),
    MW_MEMBER(16, Real, "ImpactBouncingT", ImpactBouncingT, RW, 0x2F80),
    MW_MEMBER(17, Real, "TriLaserRadiusAtOneMeter_Zoom0", TriLaserRadiusAtOneMeter_Zoom0, RW, 0x2F80),
    MW_MEMBER(18, Real, "TriLaserRadiusAtOneMeter_Zoom1", TriLaserRadiusAtOneMeter_Zoom1, RW, 0x2F80),
    MW_MEMBER(19, Real, "TriLaserNearMissDist", TriLaserNearMissDist, RW, 0x2F80),
    MW_MEMBER(20, Real, "ProjectileNearMissDist", ProjectileNearMissDist, RW, 0x2F80),
    MW_MEMBER(21, Real, "ProjectileNearMissDelay", ProjectileNearMissDelay, RW, 0x2F80),
    MW_MEMBER(22, Natural, "ChargeDurationFull", ChargeDurationFull, RW, 0x2F80),
    MW_MEMBER(23, Natural, "ChargeDurationStop", ChargeDurationStop, RW, 0x2F80),
    MW_MEMBER(24, Real, "SpearLockDist", SpearLockDist, RW, 0x2F80),
    MW_MEMBER(25, Real, "BeamMaxLength", BeamMaxLength, RW, 0x2F80),
    MW_MEMBER(26, Natural, "ExplosionOnImpactCount", ExplosionOnImpactCount, RW, 0x2F84),
    MW_MEMBER_ENUM(27, "ExplosionOnImpactCountOnlyOnMaterialId", ExplosionOnImpactCountOnlyOnMaterialId, RW, SurfaceIdEnum, 0x2F80),
    MW_MEMBER(28, Bool, "ExplosionOnEndLife", ExplosionOnEndLife, RW, 0x2F80),
    MW_MEMBER_ENUM(29, "ExplosionOnSurfaceMaterialId", ExplosionOnSurfaceMaterialId, RW, SurfaceIdEnum, 0x2F80),
    MW_MEMBER(30, Real, "ExplosionDetectionRadius_Resting", ExplosionDetectionRadius_Resting, RW, 0x2F80),
    MW_MEMBER(31, Real, "ExplosionDetectionRadius_Flying", ExplosionDetectionRadius_Flying, RW, 0x2F80),
    MW_MEMBER(32, Real, "ExplosionOnAllPlayers", ExplosionOnAllPlayers, RW, 0x2F80),
    MW_MEMBER(33, Integer, "ExplosionDamageValue", ExplosionDamageValue, RW, 0x2F84),
    MW_MEMBER(34, Real, "ExplosionDamageRadius", ExplosionDamageRadius, RW, 0x2F80),
    MW_MEMBER_REAL_RANGE(35, "ExplosionDamageRadiusAttenuation", ExplosionDamageRadiusAttenuation, RW, 0.0f, 1.0f, 0x2F80),
    MW_MEMBER(36, Real, "ExplosionBlowValue", ExplosionBlowValue, RW, 0x2F84),
    MW_MEMBER(37, Real, "ExplosionBlowRadius", ExplosionBlowRadius, RW, 0x2F80),
    MW_MEMBER_REAL_RANGE(38, "ExplosionBlowRadiusAttenuation", ExplosionBlowRadiusAttenuation, RW, 0.0f, 1.0f, 0x2F80),
    MW_MEMBER(39, Real, "ExplosionElectroPulseValue", ExplosionElectroPulseValue, RW, 0x2F84),
    MW_MEMBER_NODREF(40, "ExplosionRadiusCoefFromLifeTime", ExplosionRadiusCoefFromLifeTime, RW, CFuncKeysReal, 0x2F80),
    MW_MEMBER(41, Real, "ExplosionBlowVerticalScale", ExplosionBlowVerticalScale, RW, 0x2F80),
    MW_MEMBER_ENUM(42, "EndLifeWithoutExplosionOnMaterialId", EndLifeWithoutExplosionOnMaterialId, RW, SurfaceIdEnum, 0x2F80),
    MW_MEMBER_ENUM(43, "ExplosionOccultationTest", ExplosionOccultationTest, RW, OccultationTestEnum, 0x2F84),
    MW_MEMBER_REAL_RANGE(44, "ExplosionEnergyWhenOccluded", ExplosionEnergyWhenOccluded, RW, 0.0f, 1.0f, 0x2F80),
    MW_MEMBER_NODREF(45, "ExplosionEnergyFromLifeTime", ExplosionEnergyFromLifeTime, RW, CFuncKeysReal, 0x2F80),
    MW_MEMBER_REAL_RANGE(46, "HomingDist", HomingDist, RW, 1.0f, 100.0f, 0x2F84),
    MW_MEMBER_REAL_RANGE(47, "HomingPeriod", HomingPeriod, RW, 0.1f, 1.0f, 0x2F80),
    MW_MEMBER_REAL_RANGE(48, "HomingMaxAnglularSpeed", HomingMaxAnglularSpeed, RW, 10.0f, 320.0f, 0x2F80),
    MW_MEMBER(49, Natural, "HomingLockDuration", HomingLockDuration, RW, 0x2F80),
    MW_MEMBER_REAL_RANGE(50, "GuidedAngularSpeed", GuidedAngularSpeed, RW, 10.0f, 320.0f, 0x2F80),
    MW_MEMBER(51, Natural, "GuidedMinLifeTime", GuidedMinLifeTime, RW, 0x2F80),
    MW_MEMBER_REAL_RANGE(52, "GuidedRollAngleMax", GuidedRollAngleMax, RW, 0.0f, 3.1415927f, 0x2F80),
    MW_MEMBER(53, Bool, "IsFlare", IsFlare, RW, 0x2F80),
    MW_MEMBER(54, Real, "FlareAttractionRadius", FlareAttractionRadius, RW, 0x2F80),
    MW_MEMBER(55, Real, "FlareExplosionRadius", FlareExplosionRadius, RW, 0x2F80),
    MW_MEMBER(56, Bool, "IsWard", IsWard, RW, 0x2F80),
    MW_MEMBER(57, Real, "WardRadius", WardRadius, RW, 0x2F80),
    MW_MEMBER(58, Bool, "MultiSphereDetection", MultiSphereDetection, RW, 0x2F80),
    MW_MEMBER(59, Bool, "Dq_AutoAim", Dq_AutoAim, RW, 0x2F84),
    MW_MEMBER(60, Real, "Dq_AimIntertia", Dq_AimIntertia, RW, 0x2F80),
    MW_MEMBER(61, Natural, "Dq_ThisHitOtherBulletBonusDuration", Dq_ThisHitOtherBulletBonusDuration, RW, 0x2F80),
    MW_MEMBER(62, Real, "Dq_ThisHitOtherBulletBonusAmmoCount", Dq_ThisHitOtherBulletBonusAmmoCount, RW, 0x2F80),
    MW_MEMBER(63, Natural, "Dq_OtherHitThisBulletBonusDuration", Dq_OtherHitThisBulletBonusDuration, RW, 0x2F80),
    MW_MEMBER(64, Real, "Dq_OtherHitThisBulletBonusAmmoCount", Dq_OtherHitThisBulletBonusAmmoCount, RW, 0x2F80),
    MW_MEMBER(65, Bool, "HoldTriggerToPower", HoldTriggerToPower, RW, 0x2F80),
    MW_MEMBER_NODREF(66, "SpeedFromTriggerDuration", SpeedFromTriggerDuration, RW, CFuncKeysReal, 0x2F80),
    MW_MEMBER(67, Natural, "AmmoCostDuringTriggerDuration", AmmoCostDuringTriggerDuration, RW, 0x2F80),
    MW_MEMBER_NODREF(68, "SpreadCoefFormChargeDuration", SpreadCoefFormChargeDuration, RW, CFuncKeysReal, 0x2F80),
    MW_MEMBER(69, Natural, "FirePeriod", FirePeriod, RW, 0x2F84),
    MW_MEMBER(70, Natural, "FireEnergyCost", FireEnergyCost, RW, 0x2F80),
    MW_MEMBER(71, Natural, "FireMaxEnergyStorage", FireMaxEnergyStorage, RW, 0x2F80),
    MW_MEMBER(72, Natural, "EnergyGainDelay", EnergyGainDelay, RW, 0x2F80),
    MW_MEMBER(73, Natural, "DefuserFirePeriod", DefuserFirePeriod, RW, 0x2F80),
    MW_MEMBER(74, Natural, "DefuserMissAmmoLoss", DefuserMissAmmoLoss, RW, 0x2F80),
    MW_MEMBER(75, Natural, "FireBulletCount", FireBulletCount, RW, 0x2F80),
    MW_MEMBER(76, Real, "FireBulletDispersionAngleDeg", FireBulletDispersionAngleDeg, RW, 0x2F80),
    MW_MEMBER(77, Real, "FireBulletCountSpeedCoef", FireBulletCountSpeedCoef, RW, 0x2F80),
    MW_MEMBER_ARRAY(78, FastBuffer, Vec3, "FireBulletSpreads", FireBulletSpreads, MwMemberFlags_Array, "FireBulletSpreads", 0x2F80),
    MW_MEMBER_ENUM(79, "FireBulletPattern_Mode", FireBulletPattern_Mode, RW, PatternModeEnum, 0x2F84),
    MW_MEMBER(80, Bool, "FireBulletPattern_OnlyVisual", FireBulletPattern_OnlyVisual, RW, 0x2F80),
    MW_MEMBER_ARRAY(81, FastBuffer, Vec3, "FireBulletPattern_GrowingOffset_Offsets", FireBulletPattern_GrowingOffset_Offsets, MwMemberFlags_Array, "FireBulletPattern_GrowingOffset_Offsets", 0x2F80),
    MW_MEMBER_REAL_RANGE(82, "FireBulletPattern_InitialBlendDuration", FireBulletPattern_InitialBlendDuration, RW, 0.0f, 60.0f, 0x2F80),
    MW_MEMBER_NATURAL_RANGE(83, "FireBulletPattern_SpiralHatchetNet_BulletCount", FireBulletPattern_SpiralHatchetNet_BulletCount, RW, 1u, 255u, 0x2F80),
    MW_MEMBER_REAL_RANGE(84, "FireBulletPattern_SpiralHatchetNet_Radius", FireBulletPattern_SpiralHatchetNet_Radius, RW, 0.0f, 100.0f, 0x2F80),
    MW_MEMBER_REAL_RANGE(85, "FireBulletPattern_SpiralHatchetNet_SpinPerSecond", FireBulletPattern_SpiralHatchetNet_SpinPerSecond, RW, -1000.0f, 1000.0f, 0x2F80),
    MW_MEMBER(86, Bool, "FireBulletPattern_RotateOddBulletsCounterClockwise", FireBulletPattern_RotateOddBulletsCounterClockwise, RW, 0x2F80),
    MW_MEMBER(87, Bool, "FireBulletPattern_ApexRegroup", FireBulletPattern_ApexRegroup, RW, 0x2F80),
    MW_MEMBER_REAL_RANGE(88, "FireBulletPattern_ApexRegroup_MinApexTime", FireBulletPattern_ApexRegroup_MinApexTime, RW, 0.0f, 10.0f, 0x2F80),
    MW_MEMBER(89, Bool, "FireBulletPattern_ChaosSpiral_Spin", FireBulletPattern_ChaosSpiral_Spin, RW, 0x2F80),
    MW_MEMBER_ARRAY(90, FastBuffer, Real, "FireBulletPattern_ChaosSpiral_Offsets", FireBulletPattern_ChaosSpiral_Offsets, MwMemberFlags_Array, "FireBulletPattern_ChaosSpiral_Offsets", 0x2F80),
    MW_MEMBER_NODREF(91, "SoundFire", SoundFire, RW, CMwNod, 0x2F84),
    MW_MEMBER_NODREF(92, "SoundAlive", SoundAlive, RW, CMwNod, 0x2F80),
    MW_MEMBER_NODREF(93, "SoundReloading", SoundReloading, RW, CMwNod, 0x2F80),
    MW_MEMBER_NODREF(94, "SoundGauge", SoundGauge, RW, CMwNod, 0x2F80),
    MW_MEMBER_NODREF(95, "SoundIsHoming", SoundIsHoming, RW, CMwNod, 0x2F80),
    MW_MEMBER(96, Vec3, "SoundFireOffset", SoundFireOffset, RW, 0x2F80),
    MW_MEMBER_NODREF(97, "SoundAliveVolumeFromRemainingLifeTime", SoundAliveVolumeFromRemainingLifeTime, RW, CFuncKeysReal, 0x2F80),
    MW_MEMBER_NODREF(98, "SoundAlivePitchFromRemainingLifeTime", SoundAlivePitchFromRemainingLifeTime, RW, CFuncKeysReal, 0x2F80),
    MW_MEMBER_NODREF(99, "SoundFireVolumeFromRemainingAmmo", SoundFireVolumeFromRemainingAmmo, RW, CFuncKeysReal, 0x2F80),
    MW_MEMBER_NODREF(100, "SoundFirePitchFromRemainingAmmo", SoundFirePitchFromRemainingAmmo, RW, CFuncKeysReal, 0x2F80),
    MW_MEMBER_NODREF(101, "ParticleModelFire", ParticleModelFire, RW, CPlugParticleEmitterModel, 0x2FA0),
    MW_MEMBER_NODREF(102, "ParticleModelAlive", ParticleModelAlive, RW, CPlugParticleEmitterModel, 0x2FA0),
    MW_MEMBER_NODREF(103, "ImpactBounce", ImpactBounce, RW, CPlugParticleMaterialImpactModel, 0x2F80),
    MW_MEMBER_NODREF(104, "ExplosionBullet", ExplosionBullet, RW, CPlugParticleMaterialImpactModel, 0x2F80),
    MW_MEMBER_NODREF(105, "ExplosionSurface", ExplosionSurface, RW, CPlugParticleMaterialImpactModel, 0x2F80),
    MW_MEMBER_NODREF(106, "BeamVisualModel", BeamVisualModel, RW, CPlugBeamEmitterModel, 0x2F80),
    MW_MEMBER(107, Real, "HiddenDist", HiddenDist, RW, 0x2F80),
    MW_MEMBER(108, Vec3, "VisualOffsetFirstPerson", VisualOffsetFirstPerson, RW, 0x2F80),
    MW_MEMBER(109, Real, "VisualOffsetDuration", VisualOffsetDuration, RW, 0x2F80),
    MW_MEMBER(110, Real, "VisualOffsetDerivTimeOffset", VisualOffsetDerivTimeOffset, RW, 0x2F80),
    MW_MEMBER(111, Bool, "WarmUp", WarmUp, RW, 0x2F80),
    MW_MEMBER(112, StringInt, "Name", Name, RW, 0x2F80),
    MW_MEMBER_NODREF(113, "BitmapLasersight", BitmapLasersight, RW, CPlugBitmap, 0x2FA0),
    MW_MEMBER_NODREF(114, "BitmapCrosshair", BitmapCrosshair, RW, CPlugBitmap, 0x2FA0),
    MW_MEMBER_NODREF(115, "BitmapCrosshairTriLaser", BitmapCrosshairTriLaser, RW, CPlugBitmap, 0x2FA0),
    MW_MEMBER(116, Real, "SizeXScreenPercent", SizeXScreenPercent, RW, 0x2F80),
    MW_MEMBER(117, Real, "SizeYScreenPercent", SizeYScreenPercent, RW, 0x2F80),
    MW_MEMBER(118, Real, "SizeXScreenPercentMax", SizeXScreenPercentMax, RW, 0x2F80),
    MW_MEMBER(119, Real, "SizeYScreenPercentMax", SizeYScreenPercentMax, RW, 0x2F80),
    MW_MEMBER_NODREF(120, "Icon", Icon, RW, CPlugBitmap, 0x2F80),
    MW_MEMBER(121, Bool, "ShowImpactPos", ShowImpactPos, RW, 0x2F80),
    MW_MEMBER(122, MwId, "Dq_SpModelName", Dq_SpModelName, RW, 0x2F80),
    MW_MEMBER(123, Natural, "Dq_SpChargeDuration", Dq_SpChargeDuration, RW, 0x2F80),
    MW_MEMBER(124, Natural, "Dq_SpInactivityDelayBeforeCharge", Dq_SpInactivityDelayBeforeCharge, RW, 0x2F80),
    MW_MEMBER(125, Bool, "Dq_FirstPersonCam", Dq_FirstPersonCam, RW, 0x2F80),
    MW_MEMBER(126, Vec3, "Dq_FirstPersonCamOffset", Dq_FirstPersonCamOffset, RW, 0x2F80),
    MW_MEMBER(127, Real, "Dq_FirstPersonCamFov", Dq_FirstPersonCamFov, RW, 0x2F80),
    MW_MEMBER(128, Natural, "Dq_ProtectDuration", Dq_ProtectDuration, RW, 0x2F80),
MW_END_MEMBERS(CPlugBulletModel);
