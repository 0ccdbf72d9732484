/*
 * Archives the splash settings and owns the envelope that goes with them. The constructor creates
 * an envelope of ones, so a nod read from a layout without an envelope still has one. The fields
 * are stored in an order of their own, and each later version adds values behind certain steps, so
 * the sequence of calls is the file format.
 */
#include "PlugParticleSplashModel.h"

#include "ClassicArchive.h"
#include "FuncEnvelope.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugGameplayArchive.h"

namespace
{

void DoVec3(CClassicArchive* archive, GmVec3& v)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
    archive->DoReal(&v.z);
}

} // namespace

// MwNod_SetRef takes the counted reference and replaces what ref held, so ref must be null or a
// valid nod on entry.
void PlugParticle_SetNewEnvelope(CMwNod*& ref, f32 value)
{
    CFuncEnvelope* envelope = new CFuncEnvelope();
    for (f32& key : envelope->KeyFrameValue)
        key = value;
    MwNod_SetRef(ref, envelope);
}

CPlugParticleSplashModel::CPlugParticleSplashModel()
{
    PlugParticle_SetNewEnvelope(SplashEnvelope, 1.0f);
}

CPlugParticleSplashModel::~CPlugParticleSplashModel()
{
    MwNod_SetRef(SplashEnvelope, nullptr);
}

// Files written before the class moved carry 0x08010000; the chunk loop reads
// it as 0x090B5000.
MW_DEFINE_CLASS(CPlugParticleSplashModel, PlugClassId_ParticleSplashModel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugParticleSplashModel,
    {0x090B5000, MwChunk_ReadWrite});

void CPlugParticleSplashModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090B5000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 4;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNat32(&SplashNat0);
    DoVec3(archive, SplashVecA);
    archive->DoNat32(&SplashNat1);
    DoVec3(archive, SplashVecB);
    if (version >= 1)
        archive->DoBool(&SplashEnabled);
    for (u32 i = 0; i <= 6; i++)
        archive->DoReal(&SplashReal[i]);
    archive->DoBool(&SplashFlag);
    // Reals 11 and 12 come before 9 and 10 in the stream, so a plain loop from 7 to 12 would swap
    // those pairs.
    for (u32 i : {7u, 8u, 11u, 12u, 9u, 10u})
        archive->DoReal(&SplashReal[i]);
    if (version >= 2)
    {
        archive->DoReal(&SplashReal[13]);
        archive->DoReal(&SplashReal[14]);
    }
    if (version >= 3)
        PlugGameplay_DoClassRef(archive, SplashEnvelope, CFuncEnvelope::ClassInfo.ClassId, chunkId);
    if (version >= 4)
        DoVec3(archive, SplashVecC);
}

MW_DEFINE_NO_MEMBERS(CPlugParticleSplashModel);
