/*
 * Builds, releases, archives and edits one particle emitter sub-model. ArchiveChunk sorts a chunk
 * id by its index and sends it to the older readers, to one method per current chunk, or to the
 * base class. The current chunk methods serve reading and writing with the same calls, so the
 * order of those calls is the file layout. Two fields are derived, ViewDistMaxSq from ViewDistMax
 * and Shader from Material, and the loading and editing paths each refresh them. The member table
 * at the end exposes the fields by index, and SetParam serves the rows marked ClassSet itself.
 */
#include "PlugParticleEmitterSubModel.h"

#include "ClassicArchive.h"
#include "FuncColorGradient.h"
#include "FuncEnvelope.h"
#include "FuncKeysReal.h"
#include "GxLightBall.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugGameplayArchive.h"
#include "PlugMaterial.h"
#include "PlugParticleEmitterSubModelGpu.h"
#include "PlugParticleGpuModel.h"
#include "PlugParticleGpuSpawn.h"
#include "PlugParticleSplashModel.h"
#include "PlugShader.h"
#include "PlugSolid2Model.h"

#include <cmath>

namespace
{

// Chunk and member ids are this value with an index or-ed into the low bits: chunk index 0x2D
// gives 0x090B202D, the first writable entry of the chunk table.
constexpr u32 ClassId = PlugClassId_ParticleEmitterSubModel;
// These three ids name the class expected of a curve reference. They must agree with the class
// given for the same field in the member table: fields read with EnvelopeId are CFuncEnvelope
// there, GradientId goes with CFuncColorGradient and KeysRealId with CFuncKeysReal.
constexpr u32 EnvelopeId = 0x05036000u;
constexpr u32 GradientId = 0x05038000u;
constexpr u32 KeysRealId = 0x0501A000u;

// The field is a plain CMwNod*, so nothing checks that T is the class the field is later cast to;
// the caller must pick the class the member table gives for it.
template <class T>
void SetNew(CMwNod*& ref)
{
    MwNod_SetRef(ref, new T());
}

// Three reals in the order x, y, z. The smoke and energy colours go through here too, as they are
// held as GmVec3.
void DoVec3(CClassicArchive* archive, GmVec3& v)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
    archive->DoReal(&v.z);
}

} // namespace

// Twelve reals: the nine rotation terms from m00, m01, m02 to m22, then the translation. The
// addresses are listed one by one, so the file order does not depend on how GmIso4 lays out its
// fields. It sits outside the unnamed namespace and can be called from other sources.
void PlugParticle_DoIso4(CClassicArchive* archive, GmIso4& iso)
{
    f32* const values[12] = {&iso.rot.m00, &iso.rot.m01, &iso.rot.m02, &iso.rot.m10, &iso.rot.m11, &iso.rot.m12,
                             &iso.rot.m20, &iso.rot.m21, &iso.rot.m22, &iso.trans.x, &iso.trans.y, &iso.trans.z};
    for (f32* value : values)
        archive->DoReal(value);
}

// Gives a new sub-model the nods that must exist before any file is read or any field edited.
// Material, Shader, Mesh, the light and the smoke curves get none here.
CPlugParticleEmitterSubModel::CPlugParticleEmitterSubModel()
{
    // CopyOldGpu fills these two nods and creates none itself, so the data of a version 0 GPU
    // chunk has a place to go only because they are made here.
    SetNew<CPlugParticleGpuSpawn>(GpuSpawn);
    SetNew<CPlugParticleGpuModel>(GpuModel);
    SetNew<CPlugParticleSplashModel>(SplashModel);
    PlugParticle_SetNewEnvelope(IntensityFilter, 0.0f);
    // The values at 0.2 and 0.8 equal their positions and the last value is 1.0. With a first key
    // at the 0.0 passed to the helper, the four keys lie on a straight line where value equals
    // position, so the default filter is a plain ramp.
    CFuncEnvelope* ramp = static_cast<CFuncEnvelope*>(IntensityFilter);
    ramp->KeyFrameValue[1] = 0.2f;
    ramp->KeyFrameValue[2] = 0.8f;
    ramp->KeyFrameValue[3] = 1.0f;
    ramp->KeyFramePos1 = 0.2f;
    ramp->KeyFramePos2 = 0.8f;
    PlugParticle_SetNewEnvelope(SizeOverLife, 1.0f);
    PlugParticle_SetNewEnvelope(SizeXOverLife, 1.0f);
    SetNew<CFuncColorGradient>(ColorGradient);
    PlugParticle_SetNewEnvelope(TransparencyOverLife, 1.0f);
    // The square must match the distance even in a model that is never loaded or edited, since
    // neither OnArchiveLoaded nor SetViewDistMax has run for it.
    ViewDistMaxSq = ViewDistMax * ViewDistMax;
}

// Drops the reference held by each nod field. The list matches the nod rows of the member table
// one for one; a new nod field must be added here as well, or its nod is never released. Shader is
// listed beside Material because it holds a reference of its own even when it was taken from the
// material.
CPlugParticleEmitterSubModel::~CPlugParticleEmitterSubModel()
{
    CMwNod** const refs[] = {&GpuSpawn, &GpuModel, &SplashModel, &SpawnIntensityFromSpawnNormLife, &Material,
                             &Shader, &Mesh, &IntensityFilter, &SizeOverLife, &SizeXOverLife, &ScaleOverLife,
                             &RampMinOverLife, &RampMaxOverLife, &ColorGradient, &TransparencyOverLife, &Light,
                             &LightRadiusOverLife, &LightColorOverLife, &SimulatedSmokeParticleSizeOverLife,
                             &SimulatedSmokeParticleAlphaOverLife, &SimulatedSmokeFilamentStrengthOverLife};
    for (CMwNod** ref : refs)
        MwNod_SetRef(*ref, nullptr);
}

MW_DEFINE_CLASS(CPlugParticleEmitterSubModel, PlugClassId_ParticleEmitterSubModel, MwClass_Creatable,
                "ParticleEmitterSubModel.Hvk");

// Indexes 0x00 to 0x2C are accepted on reading but not written; 0x2D to 0x3B go both ways. Of the
// old ones, 0x28 alone is skippable. The split has to agree with the tests in ArchiveChunk: a new
// chunk 0x3C would need an entry here, a higher limit there and a case in ArchiveCurrentChunk.
MW_DEFINE_CHUNKS(CPlugParticleEmitterSubModel,
    {0x090B2000, MwChunk_ReadOnly}, {0x090B2001, MwChunk_ReadOnly}, {0x090B2002, MwChunk_ReadOnly},
    {0x090B2003, MwChunk_ReadOnly}, {0x090B2004, MwChunk_ReadOnly}, {0x090B2005, MwChunk_ReadOnly},
    {0x090B2006, MwChunk_ReadOnly}, {0x090B2007, MwChunk_ReadOnly}, {0x090B2008, MwChunk_ReadOnly},
    {0x090B2009, MwChunk_ReadOnly}, {0x090B200A, MwChunk_ReadOnly}, {0x090B200B, MwChunk_ReadOnly},
    {0x090B200C, MwChunk_ReadOnly}, {0x090B200D, MwChunk_ReadOnly}, {0x090B200E, MwChunk_ReadOnly},
    {0x090B200F, MwChunk_ReadOnly}, {0x090B2010, MwChunk_ReadOnly}, {0x090B2011, MwChunk_ReadOnly},
    {0x090B2012, MwChunk_ReadOnly}, {0x090B2013, MwChunk_ReadOnly}, {0x090B2014, MwChunk_ReadOnly},
    {0x090B2015, MwChunk_ReadOnly}, {0x090B2016, MwChunk_ReadOnly}, {0x090B2017, MwChunk_ReadOnly},
    {0x090B2018, MwChunk_ReadOnly}, {0x090B2019, MwChunk_ReadOnly}, {0x090B201A, MwChunk_ReadOnly},
    {0x090B201B, MwChunk_ReadOnly}, {0x090B201C, MwChunk_ReadOnly}, {0x090B201D, MwChunk_ReadOnly},
    {0x090B201E, MwChunk_ReadOnly}, {0x090B201F, MwChunk_ReadOnly}, {0x090B2020, MwChunk_ReadOnly},
    {0x090B2021, MwChunk_ReadOnly}, {0x090B2022, MwChunk_ReadOnly}, {0x090B2023, MwChunk_ReadOnly},
    {0x090B2024, MwChunk_ReadOnly}, {0x090B2025, MwChunk_ReadOnly}, {0x090B2026, MwChunk_ReadOnly},
    {0x090B2027, MwChunk_ReadOnly}, {0x090B2028, MwChunk_SkippableReadOnly}, {0x090B2029, MwChunk_ReadOnly},
    {0x090B202A, MwChunk_ReadOnly}, {0x090B202B, MwChunk_ReadOnly}, {0x090B202C, MwChunk_ReadOnly},
    {0x090B202D, MwChunk_ReadWrite}, {0x090B202E, MwChunk_ReadWrite}, {0x090B202F, MwChunk_ReadWrite},
    {0x090B2030, MwChunk_ReadWrite}, {0x090B2031, MwChunk_ReadWrite}, {0x090B2032, MwChunk_ReadWrite},
    {0x090B2033, MwChunk_ReadWrite}, {0x090B2034, MwChunk_ReadWrite}, {0x090B2035, MwChunk_ReadWrite},
    {0x090B2036, MwChunk_ReadWrite}, {0x090B2037, MwChunk_ReadWrite}, {0x090B2038, MwChunk_ReadWrite},
    {0x090B2039, MwChunk_ReadWrite}, {0x090B203A, MwChunk_ReadWrite}, {0x090B203B, MwChunk_ReadWrite});

// Routes by index. 0x090B2010 goes to ReadOldChunk, 0x090B2031 to ArchiveCurrentChunk and from
// there to ArchiveRender, and 0x090B203C to the base class because it lies past the last known
// index.
void CPlugParticleEmitterSubModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (MwClassId_GetClass(chunkId) != ClassId || MwClassId_GetIndex(chunkId) > 0x3B)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    const u32 chunk = MwClassId_GetIndex(chunkId);
    // The first index of the current format, the same border as between the read-only and the
    // read-write entries of the chunk table.
    if (chunk < 0x2D)
        ReadOldChunk(archive, chunk);
    else
        ArchiveCurrentChunk(archive, chunk);
}

// Every version word, checked or plain in the older readers, goes through
// ArchiveChunkVersion: a version above the current one fails the read of a
// plain chunk instead of taking the rest of its payload for chunk ids.
void CPlugParticleEmitterSubModel::ArchiveCurrentChunk(CClassicArchive* archive, u32 chunk)
{
    // The full id is rebuilt from the index because the version check and the reference helpers
    // take the id, not the index.
    const u32 chunkId = ClassId | chunk;
    // The value passed to ArchiveChunkVersion is the current version of the chunk; after a read it
    // holds the version found in the file. Cases that have gained versions must therefore raise it
    // before the call, and those that leave it at 0 know a single layout.
    u32 version = 0;
    switch (chunk)
    {
        case 0x2D: ArchiveKind(archive); break;
        case 0x2E:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                PlugGameplay_DoClassRef(archive, SplashModel, PlugClassId_ParticleSplashModel, chunkId);
            break;
        case 0x2F: ArchiveSpawn(archive); break;
        case 0x30:
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoReal(&Life);
            archive->DoReal(&LifeVariation);
            archive->DoNat32(&LifePeriodMs_OnePart);
            break;
        case 0x31: ArchiveRender(archive); break;
        case 0x32:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ArchiveTextureAtlas(archive);
            break;
        case 0x33: ArchiveLook(archive); break;
        case 0x34:
            // Version 1 appended the hue flag and version 2 the transparency flag. An older file
            // leaves the missing flags at the values the model already has.
            version = 2;
            if (ArchiveChunkVersion(archive, chunkId, &version))
            {
                ArchiveLight(archive, chunkId);
                if (version >= 1)
                    archive->DoBool(&LightUseEmitterHue);
                if (version >= 2)
                    archive->DoBool(&LightColorModulateWithTransparency);
            }
            break;
        case 0x35:
            // The current version carries nothing after its version word. Version 0 held one
            // reference, which still has to be consumed so that the next chunk id is read from the
            // right place.
            version = 1;
            if (ArchiveChunkVersion(archive, chunkId, &version) && version == 0)
                PlugGameplay_DoDroppedRef(archive);
            break;
        case 0x36:
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoBool(&PrecalcEnabled);
            archive->DoNat32(&PrecalcPartCount);
            archive->DoNat32(&PrecalcSampleRate);
            break;
        case 0x37:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ArchiveSmoke(archive);
            break;
        case 0x38:
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoReal(&EmitStateFromImpactDirNormalCoef);
            archive->DoReal(&EmitStateFromImpactDirTangentialCoef);
            break;
        case 0x39:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ArchiveMotion(archive);
            break;
        case 0x3A: ArchiveGpu(archive); break;
        case 0x3B: ArchiveEnergy(archive); break;
        // ArchiveChunk lets through 0x2D to 0x3B, and each of these has a case. An index added to
        // that range without a case would end here and consume nothing of its payload.
        default: break;
    }
}

// The layout differs by version in the middle as well as at the end. A version 1 file holds the
// kind, the counts and flags, one ignored bool and the id; a version 3 file has the two spawn
// times right after the kind, no ignored bool, and the id last.
void CPlugParticleEmitterSubModel::ArchiveKind(CClassicArchive* archive)
{
    u32 version = 3;
    if (!ArchiveChunkVersion(archive, ClassId | 0x2D, &version))
        return;
    archive->DoNat32(&ParticleEmitterSubModel);
    // The times sit between the kind and the particle count, so this test cannot move to the end
    // with the other version tests. Files below version 3 leave both times as they were.
    if (version >= 3)
    {
        archive->DoNat32(&SpawnStartTime);
        archive->DoNat32(&SpawnEndTime);
    }
    archive->DoNat32(&MaxParticleCount);
    archive->DoBool(&MultiState_IsAsyncLink);
    archive->DoNat32(&PartChain_MaxCount);
    archive->DoNat32(&PartChain_MaxPartPerChain);
    archive->DoBool(&PartChain_AddLinkOnDestroy);
    // Versions 0 and 1 stored a bool here that no field takes any more; skipping the read would
    // shift the id that follows in version 1.
    if (version < 2)
    {
        u32 ignored = 0;
        archive->DoBool(&ignored);
    }
    if (version >= 1)
        Id.Archive(archive);
}

// Each version appended one field: version 0 ends after the distance, version 1 adds the offset
// and version 2 the intensity curve. Fields a file lacks keep their present values.
void CPlugParticleEmitterSubModel::ArchiveSpawn(CClassicArchive* archive)
{
    u32 version = 2;
    const u32 chunkId = ClassId | 0x2F;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNat32(&SpawnCond);
    archive->DoReal(&SpawnPeriod);
    archive->DoReal(&SpawnMinDist);
    if (version >= 1)
        PlugParticle_DoIso4(archive, SpawnLocOffset);
    if (version >= 2)
        PlugGameplay_DoClassRef(archive, SpawnIntensityFromSpawnNormLife, EnvelopeId, chunkId);
}

// Shader follows Material through this one method, called after a load, a save or a successful
// edit of the material. With a null Material, or a nod that is not a CPlugMaterial, it does
// nothing, so clearing the material leaves the last shader in place.
void CPlugParticleEmitterSubModel::TakeShaderFromMaterial()
{
    if (CPlugMaterial* material = MwNod_Cast<CPlugMaterial>(Material))
        MwNod_SetRef(Shader, material->GetShaderForQuality());
}

// The shader reference is in the file only when the material reference is null. The test comes
// after the material has been archived, so reader and writer decide on the same value; testing
// earlier would use the material held before the read. With a material set, writing refreshes
// Shader too.
void CPlugParticleEmitterSubModel::ArchiveMaterialAndShader(CClassicArchive* archive, u32 chunkId)
{
    PlugGameplay_DoClassRef(archive, Material, CPlugMaterial::ClassInfo.ClassId, chunkId);
    if (Material)
        TakeShaderFromMaterial();
    else
        PlugGameplay_DoClassRef(archive, Shader, CPlugShader::ClassInfo.ClassId, chunkId);
}

// Thirteen version steps share this chunk, and the fields they added are spread through it instead
// of being appended. The order of the tests is the file order, so a block can be neither moved nor
// merged with another that tests the same version.
void CPlugParticleEmitterSubModel::ArchiveRender(CClassicArchive* archive)
{
    u32 version = 13;
    const u32 chunkId = ClassId | 0x31;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNat32(&StandardRenderMode);
    archive->DoNat32(&MultiStateRenderMode);
    archive->DoBool(&SortSprites);
    // Version 0 stored the squared distance, so a stored 10000 becomes a distance of 100. The root
    // must be taken here because OnArchiveLoaded rebuilds the square from ViewDistMax and would
    // otherwise overwrite the value just read.
    if (version == 0)
    {
        archive->DoReal(&ViewDistMaxSq);
        ViewDistMax = std::sqrt(ViewDistMaxSq);
    }
    else
        archive->DoReal(&ViewDistMax);
    ArchiveMaterialAndShader(archive, chunkId);
    // Versions 0 to 4 held one more reference, which is read and thrown away to stay in step with
    // the file.
    if (version < 5)
        PlugGameplay_DoDroppedRef(archive);
    if (version >= 6)
    {
        // From version 6 the mesh is given either by name or by reference, and the name comes
        // first because it decides whether a reference follows.
        archive->DoStringInt(&MeshRef);
        // Done for versions 6 and 7, on reading only, so a saved name is not prefixed again. An
        // empty name must stay empty: a lone separator would make it count as a name, and the mesh
        // reference that follows in the file would be left unread.
        if (!archive->IsWriting && version <= 7 && MeshRef.GetLength() != 0)
        {
            // These versions stored the name without its leading separator.
            CFastStringInt named;
            // A single backslash once the escape is resolved: a stored "Rocks\Big" becomes
            // "\Rocks\Big". The result is built in a second string because the separator goes in
            // front.
            named.SetAscii("\\");
            named.Append(MeshRef);
            MeshRef = named;
        }
        // A named mesh has no reference in the file, and Mesh then keeps whatever it held.
        // Versions 2 to 5 have no name and always store the reference; versions 0 and 1 store
        // neither.
        if (MeshRef.GetLength() == 0)
            PlugGameplay_DoClassRef(archive, Mesh, CPlugSolid2Model::ClassInfo.ClassId, chunkId);
    }
    else if (version >= 2)
        PlugGameplay_DoClassRef(archive, Mesh, CPlugSolid2Model::ClassInfo.ClassId, chunkId);
    if (version >= 7)
        PlugParticle_DoIso4(archive, MeshLocOffset);
    archive->DoReal(&SpritePivotPoint.x);
    archive->DoReal(&SpritePivotPoint.y);
    archive->DoNat32(&CircularTrailVertPerPartCount);
    archive->DoReal(&BeamLengthSpeedScale);
    archive->DoReal(&WaterSplashVelY);
    if (version >= 3)
        archive->DoReal(&BeamLengthMax);
    if (version >= 4)
        archive->DoBool(&LightTrail_Hack_ImmobileEmitter);
    // Versions below 5 get instancing switched on explicitly instead of keeping the present value,
    // so the result does not depend on what the model held before the read.
    if (version >= 5)
        archive->DoBool(&MeshUseInstancing);
    else
        MeshUseInstancing = 1;
    if (version >= 9)
        archive->DoBool(&MeshLocUseScale);
    if (version >= 10)
        archive->DoBool(&MeshLocScaleFromIntensity);
    // Older files get type 0, "Color_Iso4" in the enum table. BeamLengthMax and the scale flags
    // are treated differently: when missing from the file they stay as they were.
    if (version >= 11)
        archive->DoNat32(&MeshInstanceType);
    else
        MeshInstanceType = 0;
    if (version >= 12)
        PlugGameplay_DoClassRef(archive, ScaleOverLife, KeysRealId, chunkId);
    if (version >= 13)
    {
        PlugGameplay_DoClassRef(archive, RampMinOverLife, KeysRealId, chunkId);
        PlugGameplay_DoClassRef(archive, RampMaxOverLife, KeysRealId, chunkId);
    }
}

// Reads no version word; the caller has already consumed it. Chunk 0x32 knows version 0 only, so a
// new atlas field needs a version passed in from there.
void CPlugParticleEmitterSubModel::ArchiveTextureAtlas(CClassicArchive* archive)
{
    archive->DoNat32(&TextureAtlas);
    archive->DoNat32(&TextureAtlasDimX);
    archive->DoNat32(&TextureAtlasDimY);
    archive->DoNat32(&TextureAtlasCount);
    archive->DoBool(&TextureAtlasTopToBottom);
    archive->DoNat32(&TextureAtlasFixedIndex);
    archive->DoNat32(&TextureAtlasAnimationPeriodMs);
    archive->DoBool(&TextureAtlasAnimationRandomPhase);
}

// All versions share this layout except for the colour type in the middle.
void CPlugParticleEmitterSubModel::ArchiveLook(CClassicArchive* archive)
{
    u32 version = 3;
    const u32 chunkId = ClassId | 0x33;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoReal(&SizeBirth);
    archive->DoReal(&SizeBirthVariation);
    archive->DoBool(&SizeBirthUseEmissionZone);
    archive->DoReal(&SizeBirthEmissionZoneScale);
    archive->DoReal(&SizeBirthRatioXY);
    archive->DoBool(&SizeBirthUseIntensity);
    PlugGameplay_DoClassRef(archive, SizeOverLife, EnvelopeId, chunkId);
    archive->DoBool(&SizeUseSizeX);
    PlugGameplay_DoClassRef(archive, SizeXOverLife, EnvelopeId, chunkId);
    archive->DoReal(&RollSpeedBirth);
    archive->DoReal(&RollSpeedBirthVariation);
    archive->DoBool(&ColorBirthUseIntensity);
    PlugGameplay_DoClassRef(archive, ColorGradient, GradientId, chunkId);
    archive->DoNat32(&ColorGradientUse);
    archive->DoBool(&ColorModulateWithTransparency);
    if (version >= 3)
        archive->DoNat32(&ColorType);
    else
    {
        // Version 0 stored no flag, version 1 the first and version 2 both. Starting at 0 makes a
        // flag the file lacks count as off.
        u32 a = 0;
        u32 b = 0;
        if (version >= 1)
            archive->DoBool(&a);
        if (version >= 2)
            archive->DoBool(&b);
        // The second flag wins over the first. Version 2 with both set gives 2 ("Hue00"), version
        // 1 with its flag set gives 1 ("RGB+Hue"), and version 0 gives 0 ("RGB"). Type 3 cannot
        // come out of these older versions.
        ColorType = b ? 2 : (a ? 1 : 0);
    }
    archive->DoReal(&TransparencyBirth);
    archive->DoReal(&TransparencyBirthVariation);
    archive->DoBool(&TransparencyBirthUseIntensity);
    PlugGameplay_DoClassRef(archive, TransparencyOverLife, EnvelopeId, chunkId);
    archive->DoReal(&UScaleDist);
    archive->DoReal(&VScaleDist);
}

// Holds the three references only. The two light flags are archived by the caller straight after,
// so a field added at the end of this method would land in front of them and break files already
// saved.
void CPlugParticleEmitterSubModel::ArchiveLight(CClassicArchive* archive, u32 chunkId)
{
    PlugGameplay_DoClassRef(archive, Light, GxLightBall::ClassInfo.ClassId, chunkId);
    PlugGameplay_DoClassRef(archive, LightRadiusOverLife, EnvelopeId, chunkId);
    PlugGameplay_DoClassRef(archive, LightColorOverLife, GradientId, chunkId);
}

void CPlugParticleEmitterSubModel::ArchiveSmoke(CClassicArchive* archive)
{
    const u32 chunkId = ClassId | 0x37;
    archive->DoNat32(&SimulatedSmokeLifeSpanMs);
    archive->DoReal(&SimulatedSmokeInfluenceRadius);
    archive->DoReal(&SimulatedSmokeGravity);
    PlugGameplay_DoClassRef(archive, SimulatedSmokeParticleSizeOverLife, KeysRealId, chunkId);
    PlugGameplay_DoClassRef(archive, SimulatedSmokeParticleAlphaOverLife, KeysRealId, chunkId);
    archive->DoReal(&SimulatedSmokeParticleBaseSize);
    archive->DoReal(&SimulatedSmokeParticleSizeRandomness);
    archive->DoReal(&SimulatedSmokeParticlePositionRandomRadius);
    archive->DoReal(&SimulatedSmokeParticlePositionRandomness);
    DoVec3(archive, SimulatedSmokeParticleBaseColor);
    archive->DoReal(&SimulatedSmokeParticleLifeDistance);
    // A slot no field uses: written as 0 and ignored on reading. It has to stay, or the filament
    // curve after it would be read four bytes too early.
    u32 unused = 0;
    archive->DoNat32(&unused);
    PlugGameplay_DoClassRef(archive, SimulatedSmokeFilamentStrengthOverLife, KeysRealId, chunkId);
    archive->DoReal(&SimulatedSmokeFilamentBaseStrength);
    archive->DoReal(&SimulatedSmokeFilamentPositionRandomRadius);
    archive->DoReal(&SimulatedSmokeFilamentPositionRandomness);
}

// The version word has been consumed by the caller, which accepts version 0 alone. The file order
// is not that of the member table: the friction flag and intensity base come before the friction
// value here and after it there.
void CPlugParticleEmitterSubModel::ArchiveMotion(CClassicArchive* archive)
{
    archive->DoReal(&WeightBirth);
    archive->DoReal(&WeightBirthVariation);
    archive->DoBool(&FluidFrictionBirthUseIntensity);
    archive->DoReal(&FluidFrictionBirthIntensityBase);
    archive->DoReal(&FluidFrictionBirth);
    archive->DoReal(&FluidFrictionBirthVariation);
    archive->DoBool(&CollisionEnabled);
    archive->DoReal(&CollisionBounce);
    archive->DoReal(&CollisionDamper);
    archive->DoReal(&CollisionRadius);
    archive->DoBool(&RelativeToEmitter);
}

// Version 1 stores the spawn and model nods as two references. Version 0 stored one nod holding
// both blocks, which is loaded into a temporary reference and copied into the nods the sub-model
// already has.
void CPlugParticleEmitterSubModel::ArchiveGpu(CClassicArchive* archive)
{
    u32 version = 1;
    const u32 chunkId = ClassId | 0x3A;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    if (version >= 1)
    {
        PlugGameplay_DoClassRef(archive, GpuSpawn, PlugClassId_ParticleGpuSpawn, chunkId);
        PlugGameplay_DoClassRef(archive, GpuModel, PlugClassId_ParticleGpuModel, chunkId);
        return;
    }
    // Starts null because the reference helper works on the pointer it is given, and an unset one
    // would be taken for a held nod.
    CMwNod* oldGpu = nullptr;
    PlugGameplay_DoClassRef(archive, oldGpu, PlugClassId_ParticleEmitterSubModelGpu, chunkId);
    CopyOldGpu(oldGpu);
    // Gives up the temporary reference. It must come after CopyOldGpu, which still reads the
    // blocks inside the old nod.
    MwNod_SetRef(oldGpu, nullptr);
}

// A null old nod leaves the blocks as they are, and so does a null spawn or
// model nod (a file may hold one).
void CPlugParticleEmitterSubModel::CopyOldGpu(CMwNod* oldGpu)
{
    // The cast also yields null for a nod of another class, which is then treated like a missing
    // one.
    CPlugParticleEmitterSubModelGpu* old = MwNod_Cast<CPlugParticleEmitterSubModelGpu>(oldGpu);
    if (!old)
        return;
    // The two blocks are copied independently: a missing spawn nod does not keep the model block
    // from being copied, nor the other way round.
    if (CPlugParticleGpuSpawn* spawn = MwNod_Cast<CPlugParticleGpuSpawn>(GpuSpawn))
        spawn->Spawn = old->Spawn;
    if (CPlugParticleGpuModel* model = MwNod_Cast<CPlugParticleGpuModel>(GpuModel))
        model->Model.CopyFrom(old->Model);
}

// Version 1 appended the power of the colour blend; a version 0 file leaves ColorLerpPow as it
// was.
void CPlugParticleEmitterSubModel::ArchiveEnergy(CClassicArchive* archive)
{
    u32 version = 1;
    if (!ArchiveChunkVersion(archive, ClassId | 0x3B, &version))
        return;
    // The colours go border first, but their multipliers go centre first. Putting the pairs in the
    // same order would swap the values of existing files without any read error.
    DoVec3(archive, ColorBorder);
    DoVec3(archive, ColorCenter);
    archive->DoReal(&ColorCenterMultiplier);
    archive->DoReal(&ColorBorderMultiplier);
    archive->DoReal(&Length);
    archive->DoReal(&Radius);
    if (version >= 1)
        archive->DoReal(&ColorLerpPow);
}

// Render chunks from version 1 on store the distance alone, so the square is rebuilt here. For
// version 0 it replaces the stored square with the square of its root, which can differ by
// rounding.
void CPlugParticleEmitterSubModel::OnArchiveLoaded()
{
    ViewDistMaxSq = ViewDistMax * ViewDistMax;
}

// Sets the distance and its square together, so 50 also stores 2500. Writing ViewDistMax alone
// leaves the square stale until the next load.
void CPlugParticleEmitterSubModel::SetViewDistMax(f32 distance)
{
    ViewDistMax = distance;
    ViewDistMaxSq = distance * distance;
}

// Serves the members flagged ClassSet in the table and hands the others to the base class. The
// path is popped before the index is looked up, so each way out that did not store the value must
// put the position back.
u32 CPlugParticleEmitterSubModel::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    // A member without an id is accepted and nothing is stored. This comes before the class test,
    // which would send it to the base class instead.
    if (member && member->MemberId == MwClassId_None)
        return MwParam_Ok;
    if (!member || MwClassId_GetClass(member->MemberId) != ClassId)
        return Super::SetParam(path, value);
    const u32 index = MwClassId_GetIndex(member->MemberId);
    // Kept because PopMember moves the path on; the base class must see the whole path, and so
    // must the caller after a failure.
    const u8 position = path->Position;
    path->PopMember();
    // Paired by position with the indexes below. The last two run 0x17, 0x16 because
    // StandardRenderMode is listed before MultiStateRenderMode. A new entry goes into both arrays
    // at the same place and raises the loop limit of 7.
    u32* const naturals[] = {&ParticleEmitterSubModel, &MaxParticleCount, &MultiState_IsAsyncLink,
                             &PartChain_MaxCount, &PartChain_MaxPartPerChain, &StandardRenderMode,
                             &MultiStateRenderMode};
    const u32 naturalIndices[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x17, 0x16};
    // All seven fields are u32, the bool included, so one copy serves them. A null value matches
    // none, falls to the default case of the switch and is left to the base class.
    for (u32 i = 0; i < 7; i++)
        if (index == naturalIndices[i] && value)
        {
            *naturals[i] = *static_cast<const u32*>(value);
            return MwParam_Ok;
        }
    u32 result = MwParam_Ok;
    switch (index)
    {
        // A null value leaves the distance unchanged and still reports success.
        case 0x19:
            if (value)
                SetViewDistMax(*static_cast<const f32*>(value));
            break;
        // The shader is taken over only after the material was set without error, so a failed edit
        // leaves the old pair together.
        case 0x1A:
            result = CMwParamNodRef_SetByPath(&Material, path, value);
            if (result == MwParam_Ok)
                TakeShaderFromMaterial();
            break;
        // A shader set here while a material is present lasts until that material is next set or
        // archived, as both take the shader from the material again.
        case 0x1B: result = CMwParamNodRef_SetByPath(&Shader, path, value); break;
        // Members of this class that need no special handling arrive here. Their member has been
        // popped already, so the path is rewound before the base class looks it up.
        default:
            path->Position = position;
            return Super::SetParam(path, value);
    }
    // Success leaves the path past the consumed member; a failure returns it to where the call
    // found it.
    if (result != MwParam_Ok)
        path->Position = position;
    return result;
}

namespace
{

// For rows whose value has no special case in SetParam, which passes them on to the base class.
constexpr u32 RW = MwMemberFlags_ReadWrite;
// Served by SetParam: the value is stored there with what derives from it.
constexpr u32 ClassSet = MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet;

// The position of a name is the number stored in files, so 7 is "Gpu" and 8 is "Energy". New kinds
// go at the end, and the count in the record must follow the array. The same holds for the other
// name tables below.
const char* const EmitterKindNames[] = {"Standard",   "MultiState", "OneParticle",
                                        "VortexSim_Particle", "VortexSim_VortexFilament", "VortexSim_Repulsor",
                                        "Chain",      "Gpu",        "Energy"};
constexpr SMwEnumRecord EmitterKindEnum = {"ParticleEmitterSubModel", 9, EmitterKindNames};
// "Active&FixedDist" stands after "None" as number 4; sorting it next to "Active&MinDist" would
// change what saved sub-models mean.
const char* const SpawnCondNames[] = {"Active&FixedPeriod", "Active&MinDist", "Active", "None", "Active&FixedDist"};
constexpr SMwEnumRecord SpawnCondEnum = {"ESpawnCond", 5, SpawnCondNames};
const char* const MultiStateRenderModeNames[] = {"LineNormal", "LineWideWorld", "LineWideScreen", "QuadCenterLeft",
                                                 "QuadUp",     "WaterSplash",   "LightTrail",     "GrassMarks"};
constexpr SMwEnumRecord MultiStateRenderModeEnum = {"MultiStateRenderMode", 8, MultiStateRenderModeNames};
// Not interchangeable with the multi-state modes: "WaterSplash" is 1 here and 5 there.
const char* const StandardRenderModeNames[] = {"QuadCamera", "WaterSplash", "QuadSpeed", "LinesSpeedCamera",
                                               "Mesh",       "Triangle",    "LightOnly", "Beam"};
constexpr SMwEnumRecord StandardRenderModeEnum = {"StandardRenderMode", 8, StandardRenderModeNames};
// ArchiveRender gives files below version 11 the number 0, so the first name must remain the one
// that suits them.
const char* const MeshInstanceTypeNames[] = {"Color_Iso4", "VolumeExplosion"};
constexpr SMwEnumRecord MeshInstanceTypeEnum = {"MeshInstanceType", 2, MeshInstanceTypeNames};
const char* const TextureAtlasNames[] = {"None", "Fixed", "Random", "AnimatedRandom", "AnimatedSynchro"};
constexpr SMwEnumRecord TextureAtlasEnum = {"TextureAtlas", 5, TextureAtlasNames};
const char* const ColorGradientUseNames[] = {"RandomConstantColor", "ColorOverLife"};
constexpr SMwEnumRecord ColorGradientUseEnum = {"ColorGradientUse", 2, ColorGradientUseNames};
// ArchiveLook turns the older flags into 0, 1 and 2 by number, so the first three names must keep
// their places.
const char* const ColorTypeNames[] = {"RGB", "RGB+Hue", "Hue00", "LAmbientLocals"};
constexpr SMwEnumRecord ColorTypeEnum = {"", 4, ColorTypeNames};

} // namespace

// The first column is the member index that SetParam compares with, so renumbering a row means
// changing it there too. The ClassSet rows are 0x02 to 0x06, 0x16, 0x17 and 0x19 to 0x1B, the same
// ones SetParam serves. ViewDistMaxSq has no row because it is derived. IsActive, IsSolo and
// IntensityFilter have rows but are not archived by chunks 0x2D to 0x3B.
MW_BEGIN_MEMBERS(CPlugParticleEmitterSubModel)
    MW_MEMBER(0x00, Bool, "IsActive", IsActive, RW),
    MW_MEMBER(0x01, Bool, "IsSolo", IsSolo, RW),
    MW_MEMBER_ENUM(0x02, "ParticleEmitterSubModel", ParticleEmitterSubModel, ClassSet, EmitterKindEnum),
    MW_MEMBER(0x03, Natural, "MaxParticleCount", MaxParticleCount, ClassSet),
    MW_MEMBER(0x04, Bool, "MultiState_IsAsyncLink", MultiState_IsAsyncLink, ClassSet),
    MW_MEMBER(0x05, Natural, "PartChain_MaxCount", PartChain_MaxCount, ClassSet),
    MW_MEMBER(0x06, Natural, "PartChain_MaxPartPerChain", PartChain_MaxPartPerChain, ClassSet),
    MW_MEMBER(0x07, Bool, "PartChain_AddLinkOnDestroy", PartChain_AddLinkOnDestroy, RW),
    MW_MEMBER_NODREF(0x08, "GpuSpawn", GpuSpawn, RW, CPlugParticleGpuSpawn),
    MW_MEMBER_NODREF(0x09, "GpuModel", GpuModel, RW, CPlugParticleGpuModel),
    MW_MEMBER_NODREF(0x0A, "SplashModel", SplashModel, RW, CPlugParticleSplashModel),
    MW_MEMBER(0x0B, Natural, "SpawnStartTime", SpawnStartTime, RW),
    MW_MEMBER(0x0C, Natural, "SpawnEndTime", SpawnEndTime, RW),
    MW_MEMBER_ACTION(0x0D, "SpawnEndTimeNull", SpawnEndTimeNull),
    MW_MEMBER_ENUM(0x0E, "SpawnCond", SpawnCond, RW, SpawnCondEnum),
    MW_MEMBER(0x0F, Real, "SpawnPeriod", SpawnPeriod, RW),
    MW_MEMBER(0x10, Real, "SpawnMinDist", SpawnMinDist, RW),
    MW_MEMBER(0x11, Iso4, "SpawnLocOffset", SpawnLocOffset, RW),
    MW_MEMBER_NODREF(0x12, "SpawnIntensityFromSpawnNormLife", SpawnIntensityFromSpawnNormLife, RW, CFuncEnvelope),
    MW_MEMBER(0x13, Real, "Life", Life, RW),
    MW_MEMBER(0x14, Real, "LifeVariation", LifeVariation, RW),
    MW_MEMBER(0x15, Natural, "LifePeriodMs_OnePart", LifePeriodMs_OnePart, RW),
    MW_MEMBER_ENUM(0x16, "MultiStateRenderMode", MultiStateRenderMode, ClassSet, MultiStateRenderModeEnum),
    MW_MEMBER_ENUM(0x17, "StandardRenderMode", StandardRenderMode, ClassSet, StandardRenderModeEnum),
    MW_MEMBER(0x18, Bool, "SortSprites", SortSprites, RW),
    MW_MEMBER(0x19, Real, "ViewDistMax", ViewDistMax, ClassSet),
    MW_MEMBER_NODREF(0x1A, "Material", Material, ClassSet, CPlugMaterial),
    MW_MEMBER_NODREF(0x1B, "Shader", Shader, ClassSet, CPlugShader),
    MW_MEMBER_NODREF(0x1C, "Mesh", Mesh, RW, CPlugSolid2Model),
    MW_MEMBER(0x1D, StringInt, "MeshRef", MeshRef, RW),
    MW_MEMBER(0x1E, Bool, "MeshUseInstancing", MeshUseInstancing, RW),
    MW_MEMBER_ENUM(0x1F, "MeshInstanceType", MeshInstanceType, RW, MeshInstanceTypeEnum),
    MW_MEMBER_NODREF(0x20, "ScaleOverLife", ScaleOverLife, RW, CFuncKeysReal),
    MW_MEMBER_NODREF(0x21, "RampMinOverLife", RampMinOverLife, RW, CFuncKeysReal),
    MW_MEMBER_NODREF(0x22, "RampMaxOverLife", RampMaxOverLife, RW, CFuncKeysReal),
    MW_MEMBER(0x23, Iso4, "MeshLocOffset", MeshLocOffset, RW),
    MW_MEMBER(0x24, Bool, "MeshLocUseScale", MeshLocUseScale, RW),
    MW_MEMBER(0x25, Bool, "MeshLocScaleFromIntensity", MeshLocScaleFromIntensity, RW),
    MW_MEMBER(0x26, Natural, "CircularTrailVertPerPartCount", CircularTrailVertPerPartCount, RW),
    MW_MEMBER(0x27, Bool, "LightTrail_Hack_ImmobileEmitter", LightTrail_Hack_ImmobileEmitter, RW),
    MW_MEMBER(0x28, Real, "SizeBirthRatioXY", SizeBirthRatioXY, RW),
    MW_MEMBER(0x29, Vec2, "SpritePivotPoint", SpritePivotPoint, RW),
    MW_MEMBER_ENUM(0x2A, "TextureAtlas", TextureAtlas, RW, TextureAtlasEnum),
    MW_MEMBER(0x2B, Natural, "TextureAtlasDimX", TextureAtlasDimX, RW),
    MW_MEMBER(0x2C, Natural, "TextureAtlasDimY", TextureAtlasDimY, RW),
    MW_MEMBER(0x2D, Natural, "TextureAtlasCount", TextureAtlasCount, RW),
    MW_MEMBER(0x2E, Bool, "TextureAtlasTopToBottom", TextureAtlasTopToBottom, RW),
    MW_MEMBER(0x2F, Natural, "TextureAtlasFixedIndex", TextureAtlasFixedIndex, RW),
    MW_MEMBER(0x30, Natural, "TextureAtlasAnimationPeriodMs", TextureAtlasAnimationPeriodMs, RW),
    MW_MEMBER(0x31, Bool, "TextureAtlasAnimationRandomPhase", TextureAtlasAnimationRandomPhase, RW),
    MW_MEMBER_NODREF(0x32, "IntensityFilter", IntensityFilter, RW, CFuncEnvelope),
    MW_MEMBER(0x33, Real, "SizeBirth", SizeBirth, RW),
    MW_MEMBER(0x34, Real, "SizeBirthVariation", SizeBirthVariation, RW),
    MW_MEMBER(0x35, Bool, "SizeBirthUseEmissionZone", SizeBirthUseEmissionZone, RW),
    MW_MEMBER(0x36, Real, "SizeBirthEmissionZoneScale", SizeBirthEmissionZoneScale, RW),
    MW_MEMBER(0x37, Bool, "SizeBirthUseIntensity", SizeBirthUseIntensity, RW),
    MW_MEMBER_NODREF(0x38, "SizeOverLife", SizeOverLife, RW, CFuncEnvelope),
    MW_MEMBER(0x39, Bool, "SizeUseSizeX", SizeUseSizeX, RW),
    MW_MEMBER_NODREF(0x3A, "SizeXOverLife", SizeXOverLife, RW, CFuncEnvelope),
    MW_MEMBER(0x3B, Real, "BeamLengthSpeedScale", BeamLengthSpeedScale, RW),
    MW_MEMBER(0x3C, Real, "BeamLengthMax", BeamLengthMax, RW),
    MW_MEMBER(0x3D, Real, "RollSpeedBirth", RollSpeedBirth, RW),
    MW_MEMBER(0x3E, Real, "RollSpeedBirthVariation", RollSpeedBirthVariation, RW),
    MW_MEMBER_NODREF(0x3F, "ColorGradient", ColorGradient, RW, CFuncColorGradient),
    MW_MEMBER_ENUM(0x40, "ColorGradientUse", ColorGradientUse, RW, ColorGradientUseEnum),
    MW_MEMBER(0x41, Bool, "ColorModulateWithTransparency", ColorModulateWithTransparency, RW),
    MW_MEMBER_ENUM(0x42, "ColorType", ColorType, RW, ColorTypeEnum),
    MW_MEMBER(0x43, Bool, "ColorBirthUseIntensity", ColorBirthUseIntensity, RW),
    MW_MEMBER(0x44, Real, "TransparencyBirth", TransparencyBirth, RW),
    MW_MEMBER(0x45, Real, "TransparencyBirthVariation", TransparencyBirthVariation, RW),
    MW_MEMBER(0x46, Bool, "TransparencyBirthUseIntensity", TransparencyBirthUseIntensity, RW),
    MW_MEMBER_NODREF(0x47, "TransparencyOverLife", TransparencyOverLife, RW, CFuncEnvelope),
    MW_MEMBER(0x48, Real, "UScaleDist", UScaleDist, RW),
    MW_MEMBER(0x49, Real, "VScaleDist", VScaleDist, RW),
    MW_MEMBER(0x4A, Real, "WaterSplashVelY", WaterSplashVelY, RW),
    MW_MEMBER_NODREF(0x4B, "Light", Light, RW, GxLightBall),
    MW_MEMBER_NODREF(0x4C, "LightRadiusOverLife", LightRadiusOverLife, RW, CFuncEnvelope),
    MW_MEMBER_NODREF(0x4D, "LightColorOverLife", LightColorOverLife, RW, CFuncColorGradient),
    MW_MEMBER(0x4E, Bool, "LightUseEmitterHue", LightUseEmitterHue, RW),
    MW_MEMBER(0x4F, Bool, "LightColorModulateWithTransparency", LightColorModulateWithTransparency, RW),
    MW_MEMBER(0x50, Real, "WeightBirth", WeightBirth, RW),
    MW_MEMBER(0x51, Real, "WeightBirthVariation", WeightBirthVariation, RW),
    MW_MEMBER(0x52, Real, "FluidFrictionBirth", FluidFrictionBirth, RW),
    MW_MEMBER(0x53, Real, "FluidFrictionBirthVariation", FluidFrictionBirthVariation, RW),
    MW_MEMBER(0x54, Bool, "FluidFrictionBirthUseIntensity", FluidFrictionBirthUseIntensity, RW),
    MW_MEMBER_REAL_RANGE(0x55, "FluidFrictionBirthIntensityBase", FluidFrictionBirthIntensityBase, RW, 0.0f, 1.0f),
    MW_MEMBER(0x56, Bool, "RelativeToEmitter", RelativeToEmitter, RW),
    MW_MEMBER(0x57, Bool, "CollisionEnabled", CollisionEnabled, RW),
    MW_MEMBER(0x58, Real, "CollisionBounce", CollisionBounce, RW),
    MW_MEMBER(0x59, Real, "CollisionDamper", CollisionDamper, RW),
    MW_MEMBER(0x5A, Real, "CollisionRadius", CollisionRadius, RW),
    MW_MEMBER(0x5B, Bool, "PrecalcEnabled", PrecalcEnabled, RW),
    MW_MEMBER(0x5C, Natural, "PrecalcPartCount", PrecalcPartCount, RW),
    MW_MEMBER(0x5D, Natural, "PrecalcSampleRate", PrecalcSampleRate, RW),
    MW_MEMBER(0x5E, Natural, "SimulatedSmokeLifeSpanMs", SimulatedSmokeLifeSpanMs, RW),
    MW_MEMBER(0x5F, Real, "SimulatedSmokeInfluenceRadius", SimulatedSmokeInfluenceRadius, RW),
    MW_MEMBER_REAL_RANGE(0x60, "SimulatedSmokeGravity", SimulatedSmokeGravity, RW, 0.0f, 20.0f),
    MW_MEMBER_NODREF(0x61, "SimulatedSmokeParticleSizeOverLife", SimulatedSmokeParticleSizeOverLife, RW, CFuncKeysReal),
    MW_MEMBER_NODREF(0x62, "SimulatedSmokeParticleAlphaOverLife", SimulatedSmokeParticleAlphaOverLife, RW, CFuncKeysReal),
    MW_MEMBER(0x63, Real, "SimulatedSmokeParticleBaseSize", SimulatedSmokeParticleBaseSize, RW),
    MW_MEMBER(0x64, Real, "SimulatedSmokeParticleSizeRandomness", SimulatedSmokeParticleSizeRandomness, RW),
    MW_MEMBER(0x65, Real, "SimulatedSmokeParticlePositionRandomRadius", SimulatedSmokeParticlePositionRandomRadius, RW),
    MW_MEMBER(0x66, Real, "SimulatedSmokeParticlePositionRandomness", SimulatedSmokeParticlePositionRandomness, RW),
    MW_MEMBER(0x67, Real, "SimulatedSmokeParticleLifeDistance", SimulatedSmokeParticleLifeDistance, RW),
    MW_MEMBER(0x68, Color, "SimulatedSmokeParticleBaseColor", SimulatedSmokeParticleBaseColor, RW),
    MW_MEMBER_NODREF(0x69, "SimulatedSmokeFilamentStrengthOverLife", SimulatedSmokeFilamentStrengthOverLife, RW, CFuncKeysReal),
    MW_MEMBER(0x6A, Real, "SimulatedSmokeFilamentBaseStrength", SimulatedSmokeFilamentBaseStrength, RW),
    MW_MEMBER(0x6B, Real, "SimulatedSmokeFilamentPositionRandomRadius", SimulatedSmokeFilamentPositionRandomRadius, RW),
    MW_MEMBER(0x6C, Real, "SimulatedSmokeFilamentPositionRandomness", SimulatedSmokeFilamentPositionRandomness, RW),
    MW_MEMBER(0x6D, Real, "EmitStateFromImpactDirNormalCoef", EmitStateFromImpactDirNormalCoef, RW),
    MW_MEMBER(0x6E, Real, "EmitStateFromImpactDirTangentialCoef", EmitStateFromImpactDirTangentialCoef, RW),
    MW_MEMBER_REAL_RANGE(0x6F, "Length", Length, RW, 0.1f, 10.0f),
    MW_MEMBER_REAL_RANGE(0x70, "Radius", Radius, RW, 0.01f, 3.0f),
    MW_MEMBER(0x71, Color, "ColorCenter", ColorCenter, RW),
    MW_MEMBER(0x72, Color, "ColorBorder", ColorBorder, RW),
    MW_MEMBER_REAL_RANGE(0x73, "ColorLerpPow", ColorLerpPow, RW, 1.0f, 10.0f),
    MW_MEMBER(0x74, Real, "ColorCenterMultiplier", ColorCenterMultiplier, RW),
    MW_MEMBER(0x75, Real, "ColorBorderMultiplier", ColorBorderMultiplier, RW),
MW_END_MEMBERS(CPlugParticleEmitterSubModel);
