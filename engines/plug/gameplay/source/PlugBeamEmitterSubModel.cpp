/*
 * Archives one beam layer and publishes its fields as members. ArchiveChunk picks the layout by
 * chunk index and version and hands the larger chunks to helpers, which use the same calls for
 * reading and writing, so the order of those calls is the file format. Chunk 1 also sets
 * MaterialsByName, which decides how its own material list and the material of chunk 2 are stored.
 * Named materials are looked up by LoadNamedMaterial, and the member table at the end gives access
 * to the fields by index, independent of the archive order.
 */
#include "PlugBeamEmitterSubModel.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FastStringInt.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "Plug.h"
#include "PlugMaterial.h"
#include "PlugGameplayArchive.h"
#include "SystemFid.h"

namespace
{

constexpr u32 MaterialClassId = 0x09079000u;
constexpr u32 OldClassId = 0x0800D000u;
// Load mode of materials named in a beam.
constexpr u32 MaterialLoadFlags = 7;

// Three plain reals in the order x, y, z, with no count or version ahead of them.
void ArchiveVec3(CClassicArchive* archive, GmVec3& v)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
    archive->DoReal(&v.z);
}

// Moves the archive past values that are no longer kept. The count must not exceed the 16 bytes of
// the buffer.
void SkipBytes(CClassicArchive* archive, u32 count)
{
    u8 bytes[16];
    archive->DoData(bytes, count);
}

// The material named by a file: loaded when the name stays below the data
// folder and names a file there; else the reference is left as it was.
void LoadNamedMaterial(CMwNod*& material, const CFastStringInt& name)
{
    // An empty name means no material was named. With Plug_NoVisualFlag set the name has been read
    // but nothing is loaded.
    if (name.GetLength() == 0 || Plug_NoVisualFlag)
        return;
    // Must come before the lookup: the name is file content, and a part such as ".." could
    // otherwise lead out of the data folder.
    if (!PlugGameplay_IsSafeRelativeName(name))
    {
        CFastString text;
        name.GetUtf8(text);
        ClassicLog_LogLinef("[Beam] Refused material name '%s': it leaves the data folder", text.GetText());
        return;
    }
    CSystemFid* fid = PlugGameplay_FidOfName(name);
    if (!fid)
        return;
    // Holds the loaded nod while SetRef gives the layer its own reference. The material is
    // replaced only after a load of the right class, so a failure leaves the old one standing.
    CMwNodRef loaded;
    if (ArchiveNod_LoadTypedFromFid(loaded, fid, MaterialLoadFlags, MaterialClassId))
        MwNod_SetRef(material, loaded.Get());
}

} // namespace

CPlugBeamEmitterSubModel::CPlugBeamEmitterSubModel()
{
}

CPlugBeamEmitterSubModel::~CPlugBeamEmitterSubModel()
{
    // Both the single material and the list entries are counted references held by this layer.
    MwNod_SetRef(Material, nullptr);
    MwNodBuffer_ReleaseAll(AdditionalMaterials);
}

MW_DEFINE_CLASS(CPlugBeamEmitterSubModel, PlugClassId_BeamEmitterSubModel, MwClass_Creatable,
                "BeamModel.Hvk");

// Chunk 0 and the two ids of the older class are accepted on reading only; a layer is written as
// chunks 1 to 4.
MW_DEFINE_CHUNKS(CPlugBeamEmitterSubModel,
    {0x09105000, MwChunk_ReadOnly},
    {0x09105001, MwChunk_ReadWrite},
    {0x09105002, MwChunk_ReadWrite},
    {0x09105003, MwChunk_ReadWrite},
    {0x09105004, MwChunk_ReadWrite},
    {0x0800D000, MwChunk_ReadOnly}, // the older single beam class
    {0x0800D001, MwChunk_ReadOnly});

// Stores a material in one of two forms, as a nod reference or as a file name. The form is not
// marked in the data here, so the caller has to pass the same byName that was used when writing.
void CPlugBeamEmitterSubModel::ArchiveMaterial(CClassicArchive* archive, CMwNod*& material, bool byName,
                                               u32 chunkId)
{
    if (!byName)
    {
        PlugGameplay_DoClassRef(archive, material, MaterialClassId, chunkId);
        return;
    }
    CFastStringInt name;
    // Only a file whose nod is loaded is passed on to be named; a null material, or one without
    // such a file, passes null.
    if (archive->IsWriting)
        PlugGameplay_NameOfFid(material && material->Fid && material->Fid->IsNodLoadedAnywhere() ? material->Fid
                                                                                                  : nullptr,
                               name);
    archive->DoStringInt(&name);
    // Loading waits until the string has been read in full, so a name that is refused or not found
    // does not shift the position in the archive.
    if (!archive->IsWriting)
        LoadNamedMaterial(material, name);
}

// Reads or writes a count and then that many materials. False means the rest of the chunk can't be
// relied on, as the read position may be off.
bool CPlugBeamEmitterSubModel::ArchiveAdditionalMaterials(CClassicArchive* archive, bool byName, u32 chunkId)
{
    u32 count = AdditionalMaterials.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // Reading replaces the list. The old references are released before SetCount reuses the
        // slots, or their counts would be lost.
        MwNodBuffer_ReleaseAll(AdditionalMaterials);
        // The count comes from the file, so it is held against the data left, at 4 bytes an entry,
        // before memory is taken for it. The product is made in 64 bits: 0x40000000 entries give
        // 0x100000000, which 32 bits would turn into 0.
        if (!archive->CheckSizeRead(u64(count) * 4) || !AdditionalMaterials.SetCount(count))
            return false;
        // The slots must be null before ArchiveMaterial sets a reference in them, since setting
        // one releases what the slot held. It also leaves the list fit for release when reading
        // stops halfway.
        AdditionalMaterials.Fill(nullptr);
    }
    // The counter is not reset here, so it is compared with its value at the start; failures from
    // before this list do not stop the loop, and the first new one does.
    const u32 failures = ClassicArchive_GetReadFailureCount();
    for (u32 i = 0; i < count && ClassicArchive_GetReadFailureCount() == failures; i++)
        ArchiveMaterial(archive, AdditionalMaterials[i], byName, chunkId);
    return ClassicArchive_GetReadFailureCount() == failures;
}

void CPlugBeamEmitterSubModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    const u32 classId = MwClassId_GetClass(chunkId);
    const u32 index = MwClassId_GetIndex(chunkId);
    // The layer's own class has chunks 0 to 4 and the older class only 0 and 1; other ids belong
    // to Super.
    if ((classId != PlugClassId_BeamEmitterSubModel && classId != OldClassId) || index > 4 ||
        (classId == OldClassId && index > 1))
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // This chunk has no version of its own, so it has to be handled before ArchiveChunkVersion is
    // called.
    if (index == 0)
    {
        PlugGameplay_DoClassRef(archive, Material, MaterialClassId, chunkId);
        archive->DoReal(&Radius);
        archive->DoNat32(&DisplayType);
        return;
    }
    // Starting version by chunk index: chunk 1 begins at 11, chunk 3 at 4. A field added to a
    // chunk needs a higher number here and a version test around it, so that existing files still
    // read.
    static constexpr u32 Current[5] = {0, 11, 1, 4, 3};
    u32 version = Current[index];
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    switch (index)
    {
        case 1:
            // The parts follow one another in the file. Up to version 9 the material list sits
            // inside the shape, ahead of the lightning values; from version 10 it comes after
            // them, behind the flag that gives its form.
            ArchiveShape(archive, version, chunkId);
            if (version >= 8)
                ArchiveLightning(archive);
            if (version >= 10)
            {
                archive->DoBool(&MaterialsByName);
                // Going on after a failed list would read the shape values from the wrong
                // position.
                if (!ArchiveAdditionalMaterials(archive, MaterialsByName != 0, chunkId))
                    return;
            }
            if (version >= 11)
                ArchiveShapes11(archive);
            break;
        case 2:
            // Uses the flag set by chunk 1, so chunk 1 has to be read before this one when the
            // material is stored by name.
            ArchiveMaterial(archive, Material, MaterialsByName != 0, chunkId);
            archive->DoReal(&Radius);
            archive->DoNat32(&DisplayType);
            if (version >= 1)
                Id.Archive(archive);
            break;
        case 3:
            ArchiveColors(archive, version);
            break;
        default:
            ArchiveGlows(archive, version);
            break;
    }
}

// Also called by CPlugBeamEmitterModel for the older beams. Each version adds fields at the end:
// version 4 reads up to BackFace and leaves the helix fields at the values they had.
void CPlugBeamEmitterSubModel::ArchiveShape(CClassicArchive* archive, u32 version, u32 chunkId)
{
    archive->DoReal(&UVScale);
    archive->DoNat32(&CylinderSideCount);
    if (version >= 2)
        archive->DoNat32(&Duration);
    if (version >= 3)
    {
        archive->DoReal(&USpeed);
        archive->DoReal(&VSpeed);
    }
    if (version >= 4)
        archive->DoBool(&BackFace);
    if (version >= 5)
    {
        archive->DoNat32(&Helix_VerticesCountPerTurn);
        archive->DoReal(&Helix_TurnLength);
        archive->DoReal(&Helix_OutterRadius);
        archive->DoReal(&Helix_InnerRadius);
        archive->DoReal(&Helix_DistLOD);
        archive->DoReal(&Helix_CoeffLowDef);
    }
    if (version >= 6)
        archive->DoNat32(&Helix_MaxHelixCount);
    // These versions have no flag for the form, so the list is read as nod references. From
    // version 10 ArchiveChunk reads it instead, and doing both would take the list twice.
    if (version >= 7 && version <= 9)
        ArchiveAdditionalMaterials(archive, false, chunkId);
}

// Step 5: the lightning values and from version 9 the fade (the caller tests
// version 8; a version-11 chunk stores them again, and that copy wins).
void CPlugBeamEmitterSubModel::ArchiveLightning(CClassicArchive* archive)
{
    archive->DoReal(&LightningDistStep);
    archive->DoReal(&LightningMaxJitterDistPerStep);
    archive->DoReal(&LightningJitterRadius);
    archive->DoNat32(&LightningBeamCount);
    archive->DoReal(&LightningLenMax);
    archive->DoReal(&FadeTimeOffset);
    archive->DoReal(&FadeTimeScale);
}

// The order is that of the file, not of the member table. BeamExtraNat and BeamExtraReal have no
// member, but they must keep their places or the values after them would shift.
void CPlugBeamEmitterSubModel::ArchiveShapes11(CClassicArchive* archive)
{
    archive->DoReal(&DoubleHelix_StartAngle);
    archive->DoBool(&DoubleHelix_ClockWise);
    archive->DoNat32(&BeamWithCylinders_NbSubDiv);
    archive->DoReal(&BeamWithCylinders_StepSize);
    archive->DoReal(&BeamWithCylinders_InnerRadius);
    archive->DoReal(&BeamWithCylinders_OutterRadius);
    archive->DoReal(&BeamWithCylinders_HalfWidth);
    archive->DoReal(&BeamWithCylinders_FadeSpeed);
    archive->DoReal(&BeamWithCylinders_TimeStartFade);
    archive->DoNat32(&BeamExtraNat);
    archive->DoNat32(&BeamWithSpheres_NbVerticalSubDiv);
    archive->DoNat32(&BeamWithSpheres_NbSpheresPerMeter);
    archive->DoReal(&BeamWithSpheres_Radius);
    archive->DoReal(&BeamWithSpheres_StartDistance);
    archive->DoReal(&BeamWithSpheres_EndDistance);
    archive->DoReal(&BeamExtraReal);
    archive->DoReal(&BeamWithSpheres_Speed);
    // The values of ArchiveLightning again, but with LightningBeamCount first instead of fourth.
    // The two orders must stay different.
    archive->DoNat32(&LightningBeamCount);
    archive->DoReal(&LightningDistStep);
    archive->DoReal(&LightningMaxJitterDistPerStep);
    archive->DoReal(&LightningJitterRadius);
    archive->DoReal(&LightningLenMax);
    archive->DoReal(&FadeTimeOffset);
    archive->DoReal(&FadeTimeScale);
}

// Reads or writes the colours and laser radii. Below version 2 only the centre colour, its
// multipliers and the power are stored, with StartOffsetAtEndLife from version 1; ColorBorder and
// the tri-laser fields then keep their values.
void CPlugBeamEmitterSubModel::ArchiveColors(CClassicArchive* archive, u32 version)
{
    ArchiveVec3(archive, ColorCenter);
    archive->DoReal(&ColorCenterMultiplier);
    archive->DoReal(&ColorBorderMultiplier);
    archive->DoReal(&ColorLerpPow);
    if (version >= 1)
        archive->DoReal(&StartOffsetAtEndLife);
    if (version >= 2)
    {
        archive->DoBool(&EnableTriLaser);
        if (version == 2)
            SkipBytes(archive, 16); // four reals of an older tri-laser form
        else if (version == 3)
            SkipBytes(archive, 16);
        ArchiveVec3(archive, TriColorCenter);
        archive->DoReal(&TriColorCenterMultiplier);
        archive->DoReal(&TriColorBorderMultiplier);
        archive->DoReal(&TriColorLerpPow);
        ArchiveVec3(archive, ColorBorder);
        ArchiveVec3(archive, TriColorBorder);
        archive->DoReal(&TriLaserRadius);
        archive->DoReal(&LaserRadius);
    }
    if (version >= 3)
    {
        // Version 3 alone has a second block to pass over, so it drops 32 bytes in all, version 2
        // drops 16 and version 4 none.
        if (version == 3)
            SkipBytes(archive, 16);
        archive->DoBool(&EnableCenterLaser);
    }
}

// Sharp and Bloom are stored interleaved, and which of the two comes first changes from pair to
// pair, so the calls can't be grouped by glow.
void CPlugBeamEmitterSubModel::ArchiveGlows(CClassicArchive* archive, u32 version)
{
    archive->DoReal(&Sharp.Intensity);
    archive->DoReal(&Sharp.Scale);
    if (version == 0)
    {
        // Version 0 knows a single glow and stores no switches, so they are set here; otherwise
        // the layer would keep whatever it held before.
        Sharp.Enabled = 1;
        Bloom.Enabled = 0;
    }
    else
    {
        // A version 1 chunk ends with these three, five values in all; Bloom.Scale follows only
        // from version 2 and until then keeps its value.
        archive->DoBool(&Bloom.Enabled);
        archive->DoBool(&Sharp.Enabled);
        archive->DoReal(&Bloom.Intensity);
    }
    if (version >= 2)
    {
        archive->DoBool(&Sharp.ShrinkOverLife);
        archive->DoBool(&Sharp.FadeOut);
        archive->DoReal(&Sharp.Energy);
        archive->DoReal(&Sharp.FadeEndAtEndLife);
        archive->DoReal(&Bloom.Scale);
        archive->DoBool(&Bloom.ShrinkOverLife);
        archive->DoBool(&Bloom.FadeOut);
        archive->DoReal(&Bloom.Energy);
        archive->DoReal(&Bloom.FadeEndAtEndLife);
    }
    if (version >= 3)
    {
        // Bloom comes first here, while the block above starts with Sharp.
        archive->DoReal(&Bloom.StartOffset);
        archive->DoReal(&Sharp.StartOffset);
    }
}

namespace
{

constexpr u32 RW = MwMemberFlags_ReadWrite;
// The position of a label is the number stored in DisplayType: 0 is LinesWide, 8 is Lightning, 10
// is EnergyPrim. Files hold that number, so new labels belong at the end.
constexpr const char* DisplayTypeLabels[] = {
    "DisplayType::LinesWide",   "DisplayType::Cylinder",         "DisplayType::Helix",
    "DisplayType::HelixWithCylinder", "DisplayType::DoubleHelix", "DisplayType::DoubleHelixWithHelix",
    "DisplayType::BeamWithCylinders", "DisplayType::BeamWithSpheres", "DisplayType::Lightning",
    "DisplayType::Analytic",    "DisplayType::EnergyPrim"};
// The count is written out by hand and has to follow the number of labels.
constexpr SMwEnumRecord DisplayTypeEnum = {"EDisplayType", 11, DisplayTypeLabels};

} // namespace

// Some members, such as EdVisible, Helix_ClockWise and the DistLOD values of the cylinder and
// sphere beams, are in this table but in none of the chunks above, so they are not saved with the
// layer. The ranges given here are not applied by the archive methods, which take a real as the
// file has it. The fields of Sharp and Bloom appear as flat names, such as SharpScale for
// Sharp.Scale.
MW_BEGIN_MEMBERS(CPlugBeamEmitterSubModel)
    MW_MEMBER(0x00, Bool, "EdVisible", EdVisible, RW),
    MW_MEMBER_NODREF(0x01, "Material", Material, RW, CPlugMaterial),
    MW_MEMBER_NODREF_ARRAY(0x02, FastBuffer, "AdditionalMaterials", AdditionalMaterials, MwMemberFlags_Array, "AdditionalMaterial", CPlugMaterial),
    MW_MEMBER_ENUM(0x03, "DisplayType", DisplayType, RW, DisplayTypeEnum),
    MW_MEMBER(0x04, Real, "UVScale", UVScale, RW),
    MW_MEMBER(0x05, Natural, "CylinderSideCount", CylinderSideCount, RW),
    MW_MEMBER(0x06, Natural, "Duration", Duration, RW),
    MW_MEMBER(0x07, Real, "Radius", Radius, RW),
    MW_MEMBER(0x08, Real, "USpeed", USpeed, RW),
    MW_MEMBER(0x09, Real, "VSpeed", VSpeed, RW),
    MW_MEMBER(0x0A, Bool, "BackFace", BackFace, RW),
    MW_MEMBER_REAL_RANGE(0x0B, "LightningMaxJitterDistPerStep", LightningMaxJitterDistPerStep, RW, 0.0f, 1.0f),
    MW_MEMBER_REAL_RANGE(0x0C, "LightningJitterRadius", LightningJitterRadius, RW, 0.0f, 5.0f),
    MW_MEMBER_REAL_RANGE(0x0D, "LightningDistStep", LightningDistStep, RW, 0.0f, 10.0f),
    MW_MEMBER(0x0E, Real, "LightningLenMax", LightningLenMax, RW),
    MW_MEMBER(0x0F, Natural, "LightningBeamCount", LightningBeamCount, RW),
    MW_MEMBER(0x10, Real, "FadeTimeOffset", FadeTimeOffset, RW),
    MW_MEMBER(0x11, Real, "FadeTimeScale", FadeTimeScale, RW),
    MW_MEMBER(0x12, Natural, "Helix_VerticesCountPerTurn", Helix_VerticesCountPerTurn, RW),
    MW_MEMBER(0x13, Real, "Helix_TurnLength", Helix_TurnLength, RW),
    MW_MEMBER(0x14, Real, "Helix_OutterRadius", Helix_OutterRadius, RW),
    MW_MEMBER(0x15, Real, "Helix_InnerRadius", Helix_InnerRadius, RW),
    MW_MEMBER(0x16, Bool, "Helix_ClockWise", Helix_ClockWise, RW),
    MW_MEMBER(0x17, Real, "Helix_DistLOD", Helix_DistLOD, RW),
    MW_MEMBER(0x18, Real, "Helix_CoeffLowDef", Helix_CoeffLowDef, RW),
    MW_MEMBER(0x19, Natural, "Helix_MaxHelixCount", Helix_MaxHelixCount, RW),
    MW_MEMBER(0x1A, Real, "DoubleHelix_StartAngle", DoubleHelix_StartAngle, RW),
    MW_MEMBER(0x1B, Bool, "DoubleHelix_ClockWise", DoubleHelix_ClockWise, RW),
    MW_MEMBER(0x1C, Natural, "BeamWithCylinders_NbSubDiv", BeamWithCylinders_NbSubDiv, RW),
    MW_MEMBER(0x1D, Real, "BeamWithCylinders_StepSize", BeamWithCylinders_StepSize, RW),
    MW_MEMBER(0x1E, Real, "BeamWithCylinders_InnerRadius", BeamWithCylinders_InnerRadius, RW),
    MW_MEMBER(0x1F, Real, "BeamWithCylinders_OutterRadius", BeamWithCylinders_OutterRadius, RW),
    MW_MEMBER(0x20, Real, "BeamWithCylinders_HalfWidth", BeamWithCylinders_HalfWidth, RW),
    MW_MEMBER(0x21, Real, "BeamWithCylinders_FadeSpeed", BeamWithCylinders_FadeSpeed, RW),
    MW_MEMBER(0x22, Real, "BeamWithCylinders_TimeStartFade", BeamWithCylinders_TimeStartFade, RW),
    MW_MEMBER(0x23, Real, "BeamWithCylinders_DistLOD", BeamWithCylinders_DistLOD, RW),
    MW_MEMBER(0x24, Real, "BeamWithCylinders_CoeffLowDef", BeamWithCylinders_CoeffLowDef, RW),
    MW_MEMBER(0x25, Natural, "BeamWithSpheres_NbVerticalSubDiv", BeamWithSpheres_NbVerticalSubDiv, RW),
    MW_MEMBER(0x26, Natural, "BeamWithSpheres_NbSpheresPerMeter", BeamWithSpheres_NbSpheresPerMeter, RW),
    MW_MEMBER(0x27, Real, "BeamWithSpheres_Radius", BeamWithSpheres_Radius, RW),
    MW_MEMBER(0x28, Real, "BeamWithSpheres_StartDistance", BeamWithSpheres_StartDistance, RW),
    MW_MEMBER(0x29, Real, "BeamWithSpheres_EndDistance", BeamWithSpheres_EndDistance, RW),
    MW_MEMBER(0x2A, Real, "BeamWithSpheres_DistLOD", BeamWithSpheres_DistLOD, RW),
    MW_MEMBER(0x2B, Natural, "BeamWithSpheres_MaxDetailedRailsCount", BeamWithSpheres_MaxDetailedRailsCount, RW),
    MW_MEMBER(0x2C, Real, "BeamWithSpheres_Speed", BeamWithSpheres_Speed, RW),
    MW_MEMBER(0x2D, Vec3, "ColorCenter", ColorCenter, RW),
    MW_MEMBER(0x2E, Vec3, "ColorBorder", ColorBorder, RW),
    MW_MEMBER_REAL_RANGE(0x2F, "ColorLerpPow", ColorLerpPow, RW, 1.0f, 10.0f),
    MW_MEMBER(0x30, Real, "ColorCenterMultiplier", ColorCenterMultiplier, RW),
    MW_MEMBER(0x31, Real, "ColorBorderMultiplier", ColorBorderMultiplier, RW),
    MW_MEMBER(0x32, Real, "LaserRadius", LaserRadius, RW),
    MW_MEMBER(0x33, Vec3, "TriColorCenter", TriColorCenter, RW),
    MW_MEMBER(0x34, Vec3, "TriColorBorder", TriColorBorder, RW),
    MW_MEMBER_REAL_RANGE(0x35, "TriColorLerpPow", TriColorLerpPow, RW, 1.0f, 10.0f),
    MW_MEMBER(0x36, Real, "TriColorCenterMultiplier", TriColorCenterMultiplier, RW),
    MW_MEMBER(0x37, Real, "TriColorBorderMultiplier", TriColorBorderMultiplier, RW),
    MW_MEMBER(0x38, Real, "TriLaserRadius", TriLaserRadius, RW),
    MW_MEMBER(0x39, Real, "StartOffsetAtEndLife", StartOffsetAtEndLife, RW),
    MW_MEMBER(0x3A, Bool, "EnableTriLaser", EnableTriLaser, RW),
    MW_MEMBER(0x3B, Bool, "EnableCenterLaser", EnableCenterLaser, RW),
    MW_MEMBER(0x3C, Real, "SharpIntensity", Sharp.Intensity, RW),
    MW_MEMBER(0x3D, Real, "SharpFadeEndAtEndLife", Sharp.FadeEndAtEndLife, RW),
    MW_MEMBER(0x3E, Real, "SharpStartOffset", Sharp.StartOffset, RW),
    MW_MEMBER_REAL_RANGE(0x3F, "SharpScale", Sharp.Scale, RW, 0.1f, 1.0f),
    MW_MEMBER(0x40, Bool, "SharpEnabled", Sharp.Enabled, RW),
    MW_MEMBER(0x41, Real, "SharpEnergy", Sharp.Energy, RW),
    MW_MEMBER(0x42, Bool, "SharpFadeOut", Sharp.FadeOut, RW),
    MW_MEMBER(0x43, Bool, "SharpShrinkOverLife", Sharp.ShrinkOverLife, RW),
    MW_MEMBER(0x44, Real, "BloomIntensity", Bloom.Intensity, RW),
    MW_MEMBER(0x45, Real, "BloomFadeEndAtEndLife", Bloom.FadeEndAtEndLife, RW),
    MW_MEMBER(0x46, Real, "BloomStartOffset", Bloom.StartOffset, RW),
    MW_MEMBER_REAL_RANGE(0x47, "BloomScale", Bloom.Scale, RW, 0.1f, 1.0f),
    MW_MEMBER(0x48, Bool, "BloomEnabled", Bloom.Enabled, RW),
    MW_MEMBER(0x49, Real, "BloomEnergy", Bloom.Energy, RW),
    MW_MEMBER(0x4A, Bool, "BloomFadeOut", Bloom.FadeOut, RW),
    MW_MEMBER(0x4B, Bool, "BloomShrinkOverLife", Bloom.ShrinkOverLife, RW),
MW_END_MEMBERS(CPlugBeamEmitterSubModel);
