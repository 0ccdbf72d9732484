/*
 * Fills a shield with default media paths and streams it through one chunk whose layout grew by
 * version. A read takes the blocks its stored version covers, from the newest to the oldest, and
 * fields of skipped blocks keep the values they had. The shape and the visual model close the
 * chunk at every version.
 */
#include "PlugShieldModel.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugParticleEmitterModel.h"

#include <cstring>

namespace
{

constexpr u32 SoundClassId = 0x0901A000u;       // CPlugSound
constexpr u32 SurfaceClassId = 0x0900C000u;     // CPlugSurface
constexpr u32 Solid2ModelClassId = 0x090BB000u; // CPlugSolid2Model

// Sets only the text of the reference. The path must be zero-terminated, as strlen measures it.
void SetPath(PathNodRef& ref, const char* path)
{
    ref.Text.SetAscii(path, u32(std::strlen(path)));
}

} // namespace

CPlugShieldModel::CPlugShieldModel()
{
    // Chunks below version 7 do not store these four references, so a new nod read from one keeps
    // the paths set here.
    SetPath(ShieldActiveSound, "\\Dastrel\\Media\\Audio\\Sound\\UI\\UIConnect_Players.Sound.Hvk");
    SetPath(ShieldTouchSound, "\\Dastrel\\Media\\Audio\\Sound\\UI\\UITargetHit.Sound.Hvk");
    SetPath(ShieldDestroySound, "\\Dastrel\\Media\\Audio\\Sound\\UI\\UITargetEliminated.Sound.Hvk");
    SetPath(ShieldTouchParticle, "\\Dastrel\\MotionParticleEmitterModel\\ExplosionOnMetalBig.ParticleModel.Hvk");
}

CPlugShieldModel::~CPlugShieldModel()
{
}

MW_DEFINE_CLASS(CPlugShieldModel, PlugClassId_ShieldModel, MwClass_Creatable, "Shield.Hvk");

MW_DEFINE_CHUNKS(CPlugShieldModel,
    {0x09111000, MwChunk_ReadWrite});

void CPlugShieldModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x09111000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // A write uses 7 and so passes each test below. A version 3 chunk holds the position,
    // NeedActivation, the bouncing, armor and duration group, and the two closing references; a
    // new nod read from it keeps TextureNotches at 3 and both flags at 1. A further field needs a
    // higher version and its own block ahead of the others.
    u32 version = 7;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // The newer fields come first: each version put its own in front.
    if (version >= 7)
    {
        ShieldActiveSound.Archive(archive, SoundClassId, chunkId);
        ShieldTouchSound.Archive(archive, SoundClassId, chunkId);
        ShieldDestroySound.Archive(archive, SoundClassId, chunkId);
        ShieldTouchParticle.Archive(archive, PlugClassId_ParticleEmitterModel, chunkId);
    }
    if (version >= 6)
    {
        // This order is the stored one, with ShieldValue44 last, and differs from the order of the
        // declarations. Sorting the calls would swap values in existing files.
        archive->DoNat32(&ShieldValue48);
        archive->DoReal(&ShieldValue52);
        archive->DoReal(&ShieldValue56);
        archive->DoNat32(&ShieldValue44);
    }
    if (version >= 5)
    {
        archive->DoReal(&ShieldValue60);
        archive->DoBool(&ShieldFlag64);
        archive->DoBool(&ShieldFlag68);
    }
    if (version >= 4)
        archive->DoNat32(&TextureNotches);
    if (version >= 3)
    {
        archive->DoReal(&RelativePos.x);
        archive->DoReal(&RelativePos.y);
        archive->DoReal(&RelativePos.z);
    }
    if (version >= 2)
        archive->DoBool(&NeedActivation);
    if (version >= 1)
    {
        // Armor is stored before duration, although the class declares them the other way round.
        archive->DoBool(&IsBouncing);
        archive->DoNat32(&ShieldArmor);
        archive->DoNat32(&ShieldDuration);
    }
    // Not tied to a version: even a version 0 chunk holds these two, and nothing else.
    Shape.Archive(archive, SurfaceClassId, chunkId);
    ShieldVisModel.Archive(archive, Solid2ModelClassId, chunkId);
}

// The ShieldValue and ShieldFlag fields are not listed here, so the chunk carries them but this
// table does not expose them.
MW_BEGIN_MEMBERS(CPlugShieldModel)
    MW_MEMBER(0, Bool, "IsBouncing", IsBouncing, MwMemberFlags_ReadWrite, 0x3F80, "IsBouncing"),
    MW_MEMBER(1, Bool, "NeedActivation", NeedActivation, MwMemberFlags_ReadWrite, 0x3F80, "NeedActivation"),
    MW_MEMBER(2, Natural, "ShieldArmor", ShieldArmor, MwMemberFlags_ReadWrite, 0x3F80, "Shield Armor"),
    MW_MEMBER(3, Natural, "ShieldDuration", ShieldDuration, MwMemberFlags_ReadWrite, 0x3F80, "Shield Duration"),
    MW_MEMBER(4, Vec3, "RelativePos", RelativePos, MwMemberFlags_ReadWrite, 0x3F80, "Relative Position"),
    MW_MEMBER(5, Natural, "TextureNotches", TextureNotches, MwMemberFlags_ReadWrite, 0x3F80, "Notches on Texture"),
    MW_MEMBER(6, DataRef, "Shape", Shape, MwMemberFlags_ReadWrite, 0x3F80, "Shape"),
    MW_MEMBER(7, DataRef, "ShieldVisModel", ShieldVisModel, MwMemberFlags_ReadWrite, 0x3F80, "ShieldVisModel"),
    MW_MEMBER(8, DataRef, "ShieldActiveSound", ShieldActiveSound, MwMemberFlags_ReadWrite, 0x3F80, "ShieldActiveSound"),
    MW_MEMBER(9, DataRef, "ShieldTouchSound", ShieldTouchSound, MwMemberFlags_ReadWrite, 0x3F80, "ShieldTouchSound"),
    MW_MEMBER(10, DataRef, "ShieldDestroySound", ShieldDestroySound, MwMemberFlags_ReadWrite, 0x3F80, "ShieldDestroySound"),
    MW_MEMBER(11, DataRef, "ShieldTouchParticle", ShieldTouchParticle, MwMemberFlags_ReadWrite, 0x3F80, "ShieldTouchParticle"),
MW_END_MEMBERS(CPlugShieldModel);
