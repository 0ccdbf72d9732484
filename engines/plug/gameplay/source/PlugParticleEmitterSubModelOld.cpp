// The older forms of CPlugParticleEmitterSubModel: chunks 0x00 to 0x2C, only
// read. They fill the current fields, convert what older forms stored
// differently and write some values into the sub-model's splash model.
#include "PlugParticleEmitterSubModel.h"

#include "ClassicArchive.h"
#include "FuncEnvelope.h"
#include "MwNodRef.h"
#include "PlugGameplayArchive.h"
#include "PlugParticleSplashModel.h"
#include "PlugShader.h"

#include <cmath>

namespace
{

// Chunk ids are built as ClassId | chunk, so chunk 0x1C is archived as 0x090B201C. This works
// because the low bits of the class id are zero.
constexpr u32 ClassId = PlugClassId_ParticleEmitterSubModel;
constexpr u32 EnvelopeId = 0x05036000u;
constexpr u32 GradientId = 0x05038000u;

// Steps over 32-bit words that have no field any more. The count must match the old layout
// exactly, since the reads after it depend on the stream position.
void Ignore(CClassicArchive* archive, u32 words)
{
    for (u32 i = 0; i < words; i++)
    {
        u32 ignored = 0;
        archive->DoNat32(&ignored);
    }
}

// The splash values of the older forms, written into the splash model when
// the sub-model has one.
class CSplashTarget
{
public:
    explicit CSplashTarget(CMwNod* splash) : Splash(MwNod_Cast<CPlugParticleSplashModel>(splash)) {}

    // Reads count reals into SplashReal from index first on. The caller must keep first + count
    // inside that array; the calls here use 0 to 3, 4 to 5 and 6.
    void Reals(CClassicArchive* archive, u32 first, u32 count, bool enables)
    {
        for (u32 i = 0; i < count; i++)
        {
            f32 value = 0.0f;
            // The read happens even without a splash model, because the values are in the file
            // either way and the stream has to move past them.
            archive->DoReal(&value);
            if (Splash)
                Splash->SplashReal[first + i] = value;
        }
        // Enabling depends on the caller's flag, not on the values read: four zeros with enables
        // set still switch the splash on.
        if (Splash && enables)
            Splash->SplashEnabled = 1;
    }
    void VecA(CClassicArchive* archive)
    {
        GmVec3 v = {0.0f, 0.0f, 0.0f};
        archive->DoReal(&v.x);
        archive->DoReal(&v.y);
        archive->DoReal(&v.z);
        if (Splash)
            Splash->SplashVecA = v;
    }
    void Nat1(CClassicArchive* archive)
    {
        u32 value = 0;
        archive->DoNat32(&value);
        if (Splash)
            Splash->SplashNat1 = value;
    }

private:
    // A plain pointer that takes no count, so a target must not outlive the splash model it was
    // made from.
    CPlugParticleSplashModel* Splash;
};

// What list E does with each of its 21 envelopes.
enum class EBirth
{
    Ignore,
    Value, // the envelope's value at time 0 into a real
    Keep,  // the envelope itself
};

} // namespace

// Reads 21 envelope references in file order. The older forms kept an envelope for each birth
// value where the current fields hold a plain real, so most of the used ones are reduced to their
// value at time 0. With pivotAfterFirst, the two pivot reals lie between the first and second
// envelope.
void CPlugParticleEmitterSubModel::ReadOldBirthEnvelopes(CClassicArchive* archive, u32 chunkId, bool pivotAfterFirst)
{
    struct SEntry
    {
        EBirth Use;
        f32* Real;
        CMwNod** Ref;
    };
    // The position in this table is the position in the file, so entries must not be moved or
    // dropped; the ignored ones hold places whose references still have to be read. Real is set
    // just for Value entries and Ref just for Keep entries.
    const SEntry entries[21] = {
        {EBirth::Value, &Life, nullptr},
        {EBirth::Value, &SpawnPeriod, nullptr},
        {EBirth::Value, &SizeBirth, nullptr},
        {EBirth::Ignore, nullptr, nullptr},
        {EBirth::Value, &WeightBirth, nullptr},
        {EBirth::Value, &RollSpeedBirth, nullptr},
        {EBirth::Ignore, nullptr, nullptr},
        {EBirth::Value, &TransparencyBirth, nullptr},
        {EBirth::Value, &LifeVariation, nullptr},
        {EBirth::Ignore, nullptr, nullptr},
        {EBirth::Value, &SizeBirthVariation, nullptr},
        {EBirth::Ignore, nullptr, nullptr},
        {EBirth::Value, &WeightBirthVariation, nullptr},
        {EBirth::Value, &RollSpeedBirthVariation, nullptr},
        {EBirth::Ignore, nullptr, nullptr},
        {EBirth::Keep, nullptr, &SizeOverLife},
        {EBirth::Ignore, nullptr, nullptr},
        {EBirth::Ignore, nullptr, nullptr},
        {EBirth::Ignore, nullptr, nullptr},
        {EBirth::Keep, nullptr, &TransparencyOverLife},
        {EBirth::Ignore, nullptr, nullptr},
    };
    for (u32 i = 0; i < 21; i++)
    {
        const SEntry& entry = entries[i];
        if (entry.Use == EBirth::Keep)
            PlugGameplay_DoClassRef(archive, *entry.Ref, EnvelopeId, chunkId);
        else
        {
            // Starts null, so a missing envelope can be told from one that was read. With a null
            // second entry, for example, SpawnPeriod keeps its default of 0.05 unless an earlier
            // chunk changed it.
            CMwNod* envelope = nullptr;
            PlugGameplay_DoClassRef(archive, envelope, EnvelopeId, chunkId);
            // A null envelope leaves the field as it is.
            if (entry.Use == EBirth::Value && envelope)
                *entry.Real = CFuncEnvelope_EvalAt(static_cast<CFuncEnvelope*>(envelope), 0.0f);
            // The local holds its reference as a counted field would, so it is let go here once
            // the value has been taken; without this each such envelope would leak.
            MwNod_SetRef(envelope, nullptr);
        }
        // The index test places the pivot after the Life envelope, before the one for SpawnPeriod
        // is read.
        if (i == 0 && pivotAfterFirst)
        {
            archive->DoReal(&SpritePivotPoint.x);
            archive->DoReal(&SpritePivotPoint.y);
        }
    }
}

// The content of chunk 0x05 from SizeBirthRatioXY on (after its shader).
void CPlugParticleEmitterSubModel::ReadOldBody(CClassicArchive* archive, u32 chunkId)
{
    // Shared by chunks 0x05 to 0x0D and by 0x11, which differ in what comes before and after it.
    // The order of the calls is the file layout. There is no version here, so a change would
    // affect all of those chunks.
    archive->DoReal(&SizeBirthRatioXY);
    archive->DoReal(&SpritePivotPoint.x);
    archive->DoReal(&SpritePivotPoint.y);
    // These four reals go to splash indices 0 to 3 and also enable the splash, so reading any
    // chunk with this body turns it on when there is a splash model.
    CSplashTarget(SplashModel).Reals(archive, 0, 4, true); // S1
    PlugGameplay_DoClassRef(archive, ColorGradient, GradientId, chunkId);
    archive->DoNat32(&ColorGradientUse);
    archive->DoBool(&ColorModulateWithTransparency);
    archive->DoNat32(&MaxParticleCount);
    archive->DoReal(&SpawnPeriod);
    archive->DoReal(&Life);
    archive->DoReal(&LifeVariation);
    archive->DoReal(&SizeBirth);
    archive->DoReal(&SizeBirthVariation);
    Ignore(archive, 2);
    archive->DoReal(&WeightBirth);
    archive->DoReal(&WeightBirthVariation);
    archive->DoReal(&RollSpeedBirth);
    archive->DoReal(&RollSpeedBirthVariation);
    archive->DoReal(&TransparencyBirth);
    archive->DoReal(&TransparencyBirthVariation);
    PlugGameplay_DoClassRef(archive, SizeOverLife, EnvelopeId, chunkId);
    PlugGameplay_DoClassRef(archive, TransparencyOverLife, EnvelopeId, chunkId);
    archive->DoNat32(&ParticleEmitterSubModel);
    Ignore(archive, 1);
}

// What chunks 0x06 up to lastChunk each added after the content of 0x05.
void CPlugParticleEmitterSubModel::ReadOldAdditions(CClassicArchive* archive, u32 chunkId, u32 lastChunk)
{
    // The forms are cumulative: each chunk holds the additions of the earlier ones, then its own.
    // For lastChunk 0x08 the loop reads MultiStateRenderMode, skips one word, then reads SpawnCond
    // and SpawnMinDist. For 0x05 it does not run at all. chunkId is separate from lastChunk
    // because chunk 0x11 reuses the list up to 0x0D while its references are archived under its
    // own id.
    for (u32 chunk = 0x06; chunk <= lastChunk; chunk++)
        switch (chunk)
        {
            case 0x06: archive->DoNat32(&MultiStateRenderMode); break;
            case 0x07: Ignore(archive, 1); break;
            case 0x08:
                archive->DoNat32(&SpawnCond);
                archive->DoReal(&SpawnMinDist);
                break;
            case 0x09: Ignore(archive, 2); break;
            case 0x0A: archive->DoReal(&UScaleDist); break;
            case 0x0B:
                archive->DoNat32(&StandardRenderMode);
                archive->DoReal(&VScaleDist);
                break;
            case 0x0C:
                archive->DoReal(&FluidFrictionBirth);
                archive->DoReal(&FluidFrictionBirthVariation);
                break;
            case 0x0D:
                PlugGameplay_DoClassRef(archive, SizeXOverLife, EnvelopeId, chunkId);
                archive->DoBool(&SizeUseSizeX);
                break;
            default: break;
        }
}

// One fixed layout without a version, used for both 0x28 and 0x29. The skipped word between the
// base colour and the filament envelope must stay in place, or every later real would be read from
// the wrong position.
void CPlugParticleEmitterSubModel::ReadOldSmoke(CClassicArchive* archive, u32 chunkId)
{
    constexpr u32 KeysRealId = 0x0501A000u;
    archive->DoNat32(&SimulatedSmokeLifeSpanMs);
    PlugGameplay_DoClassRef(archive, SimulatedSmokeParticleSizeOverLife, KeysRealId, chunkId);
    PlugGameplay_DoClassRef(archive, SimulatedSmokeParticleAlphaOverLife, KeysRealId, chunkId);
    archive->DoReal(&SimulatedSmokeParticleBaseSize);
    archive->DoReal(&SimulatedSmokeParticleSizeRandomness);
    archive->DoReal(&SimulatedSmokeParticlePositionRandomRadius);
    archive->DoReal(&SimulatedSmokeParticlePositionRandomness);
    archive->DoReal(&SimulatedSmokeParticleBaseColor.x);
    archive->DoReal(&SimulatedSmokeParticleBaseColor.y);
    archive->DoReal(&SimulatedSmokeParticleBaseColor.z);
    Ignore(archive, 1);
    PlugGameplay_DoClassRef(archive, SimulatedSmokeFilamentStrengthOverLife, KeysRealId, chunkId);
    archive->DoReal(&SimulatedSmokeFilamentBaseStrength);
    archive->DoReal(&SimulatedSmokeInfluenceRadius);
    archive->DoReal(&SimulatedSmokeFilamentPositionRandomRadius);
    archive->DoReal(&SimulatedSmokeFilamentPositionRandomness);
    archive->DoReal(&SimulatedSmokeGravity);
    archive->DoReal(&SimulatedSmokeParticleLifeDistance);
}

void CPlugParticleEmitterSubModel::ReadOldChunk(CClassicArchive* archive, u32 chunk)
{
    const u32 chunkId = ClassId | chunk;
    // Bound to the splash model held on entry. Chunk 0x2B can replace SplashModel, and this target
    // must not be used after that within the same call.
    CSplashTarget splash(SplashModel);
    u32 version = 0;
    switch (chunk)
    {
        case 0x00:
            // The oldest form has no SizeBirthRatioXY, so that field keeps its value; three unused
            // words stand between the shader and the envelopes.
            PlugGameplay_DoClassRef(archive, Shader, CPlugShader::ClassInfo.ClassId, chunkId);
            Ignore(archive, 3);
            ReadOldBirthEnvelopes(archive, chunkId, false);
            break;
        case 0x01:
        case 0x02:
            PlugGameplay_DoClassRef(archive, Shader, CPlugShader::ClassInfo.ClassId, chunkId);
            archive->DoReal(&SizeBirthRatioXY);
            // Chunks 0x01 and 0x02 differ just in the pivot, which 0x02 stores inside the envelope
            // list.
            ReadOldBirthEnvelopes(archive, chunkId, chunk == 0x02);
            break;
        case 0x03:
        case 0x04:
            PlugGameplay_DoClassRef(archive, Shader, CPlugShader::ClassInfo.ClassId, chunkId);
            archive->DoReal(&SizeBirthRatioXY);
            archive->DoReal(&SpritePivotPoint.x);
            archive->DoReal(&SpritePivotPoint.y);
            // These four words stand where ReadOldBody finds the splash reals, but in these two
            // chunks they are dropped and the splash model is left untouched.
            Ignore(archive, 4);
            PlugGameplay_DoClassRef(archive, ColorGradient, GradientId, chunkId);
            archive->DoNat32(&ColorGradientUse);
            if (chunk == 0x04)
                archive->DoBool(&ColorModulateWithTransparency);
            ReadOldBirthEnvelopes(archive, chunkId, false);
            break;
        case 0x05:
        case 0x06:
        case 0x07:
        case 0x08:
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
            PlugGameplay_DoClassRef(archive, Shader, CPlugShader::ClassInfo.ClassId, chunkId);
            ReadOldBody(archive, chunkId);
            // Passing the chunk number itself as the last addition lets one case serve nine
            // layouts.
            ReadOldAdditions(archive, chunkId, chunk);
            break;
        case 0x0E: archive->DoBool(&SizeBirthUseEmissionZone); break;
        case 0x0F: archive->DoNat32(&CircularTrailVertPerPartCount); break;
        case 0x10: Ignore(archive, 1); break;
        case 0x11:
            // This form stores a material along with the shader, then the body and all additions
            // up to 0x0D, and after them the same content that chunks 0x0E, 0x0F and 0x10 carry on
            // their own.
            ArchiveMaterialAndShader(archive, chunkId);
            ReadOldBody(archive, chunkId);
            ReadOldAdditions(archive, chunkId, 0x0D);
            archive->DoBool(&SizeBirthUseEmissionZone);
            archive->DoNat32(&CircularTrailVertPerPartCount);
            Ignore(archive, 1);
            // Values from 5 up are folded into 3: a stored 7 becomes 3, while 4 stays 4. The test
            // has to follow ReadOldAdditions, which loads SpawnCond.
            if (SpawnCond >= 5)
                SpawnCond = 3; // "None"
            break;
        case 0x12: Ignore(archive, 7); break;
        case 0x13: Ignore(archive, 9); break;
        case 0x14: Ignore(archive, 1); break;
        case 0x15:
            archive->DoBool(&SizeBirthUseIntensity);
            archive->DoBool(&ColorBirthUseIntensity);
            archive->DoBool(&TransparencyBirthUseIntensity);
            splash.VecA(archive); // S2
            break;
        case 0x16:
            archive->DoReal(&SizeBirthEmissionZoneScale);
            splash.Nat1(archive); // S3
            break;
        case 0x17:
            archive->DoReal(&FluidFrictionBirthIntensityBase);
            archive->DoBool(&FluidFrictionBirthUseIntensity);
            break;
        case 0x18: PlugGameplay_DoClassRef(archive, IntensityFilter, EnvelopeId, chunkId); break;
        case 0x19: Id.Archive(archive); break;
        case 0x1A: PlugGameplay_DoDroppedRef(archive); break;
        case 0x1B:
            archive->DoBool(&MultiState_IsAsyncLink);
            Ignore(archive, 1);
            break;
        case 0x1C:
            archive->DoNat32(&TextureAtlas);
            archive->DoNat32(&TextureAtlasDimX);
            archive->DoNat32(&TextureAtlasDimY);
            archive->DoNat32(&TextureAtlasFixedIndex);
            // This form stores no count, so it is taken as the full grid: 4 by 2 cells give 8.
            // Both dimensions must be read first.
            TextureAtlasCount = TextureAtlasDimX * TextureAtlasDimY;
            break;
        case 0x1D: splash.Reals(archive, 4, 2, false); break; // S4
        case 0x1E:
            // The file holds the squared distance here, the reverse of the current fields, where
            // the square is the derived one. A stored 100000000 gives a ViewDistMax of 10000, and
            // both fields agree afterwards.
            archive->DoReal(&ViewDistMaxSq);
            ViewDistMax = std::sqrt(ViewDistMaxSq);
            break;
        case 0x1F: archive->DoReal(&BeamLengthSpeedScale); break;
        case 0x20:
            archive->DoBool(&PrecalcEnabled);
            archive->DoNat32(&PrecalcPartCount);
            archive->DoNat32(&PrecalcSampleRate);
            archive->DoBool(&CollisionEnabled);
            archive->DoReal(&CollisionBounce);
            archive->DoReal(&CollisionRadius);
            break;
        // Chunk 0x20 carries the other collision values but not this one, so a file without 0x21
        // keeps the damper at its default of 0.5.
        case 0x21: archive->DoReal(&CollisionDamper); break;
        case 0x22: archive->DoBool(&SortSprites); break;
        case 0x23: Ignore(archive, 1); break;
        case 0x24:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ArchiveLight(archive, chunkId);
            break;
        case 0x25: ArchiveTextureAtlas(archive); break;
        case 0x26:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                archive->DoNat32(&LifePeriodMs_OnePart);
            break;
        case 0x27:
            if (ArchiveChunkVersion(archive, chunkId, &version))
                PlugGameplay_DoDroppedRef(archive);
            break;
        case 0x28:
        case 0x29: ReadOldSmoke(archive, chunkId); break;
        case 0x2A: archive->DoBool(&RelativeToEmitter); break;
        case 0x2B:
            // Set to the newest form before the call; the branch below goes by what the call
            // leaves in it. Version 0 is a single real for splash index 6 of the present model,
            // while later versions hold a reference that takes the place of the model itself.
            version = 1;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            if (version == 0)
                splash.Reals(archive, 6, 1, false); // S5
            else
                PlugGameplay_DoClassRef(archive, SplashModel, PlugClassId_ParticleSplashModel, chunkId);
            break;
        case 0x2C:
            version = 1;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoNat32(&PartChain_MaxCount);
            archive->DoNat32(&PartChain_MaxPartPerChain);
            // Version 0 ends after the two counts, so PartChain_AddLinkOnDestroy keeps its value,
            // which is 1 by default.
            if (version >= 1)
                archive->DoBool(&PartChain_AddLinkOnDestroy);
            break;
        default: break;
    }
}
