/*
 * Saves and loads how an item looks and sounds, lists the files it depends on, and marks two
 * members as shown only for pick-ups. Old and current layouts share ArchiveBody, whose steps stand
 * in stream order and are switched by version; mesh paths from old files are brought to the
 * current form as they are read. Sound references sit in two places: the body holds three of them
 * in versions 3 to 16, while chunk 0x2E007002 holds the full set and the permanent sound's
 * location.
 */
#include "GameObjectVisModel.h"

#include "ClassicArchive.h"
#include "GameItemModel.h"
#include "GameObjectPhyModel.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamInfo.h"
#include "PlugAnimLocSimple.h"
#include "PlugGameplayArchive.h"
#include "PlugParticleEmitterModel.h"
#include "PlugSolid2Model.h"
#include "PlugSound.h"

namespace
{

constexpr u32 CurrentVersion = 18;
constexpr u32 Solid2ModelClassId = 0x090BB000u; // CPlugSolid2Model

// Matches none in any letter case, but not a longer text such as None.wav.
bool IsNoneText(const CFastStringInt& text)
{
    static const u16 None[] = {'N', 'o', 'n', 'e'};
    return text.GetLength() == 4 && text.CompareNoCase(None, 4) == 0;
}

void AppendFidOf(const CMwNod* nod, CFastBuffer<CSystemFid*>& fids)
{
    if (nod && nod->Fid)
        fids.Add(nod->Fid);
}

} // namespace

CGameObjectVisModel::CGameObjectVisModel()
{
    SoundLoc_Permanent.SetIdentity();
}

CGameObjectVisModel::~CGameObjectVisModel()
{
    MwNod_SetRef(LocAnim, nullptr);
    for (CMwNod*& sound : Sounds)
        MwNod_SetRef(sound, nullptr);
    MwNod_SetRef(ParticleModel_Alive, nullptr);
    MwNod_SetRef(MeshShaded, nullptr);
    MwNod_SetRef(DestroyParticleModel, nullptr);
}

MW_DEFINE_CLASS(CGameObjectVisModel, GameClassId_ObjectVisModel, MwClass_Creatable, "GameObjectVisModel.Hvk");

MW_DEFINE_CHUNKS(CGameObjectVisModel,
    {0x2E007000, MwChunk_ReadOnly},
    {0x2E007001, MwChunk_ReadWrite},
    {0x2E007002, MwChunk_SkippableReadWrite},
    {0x2E007003, MwChunk_SkippableReadOnly});

void CGameObjectVisModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x2E007000:
            GameObject_DoRefNod(archive, Mesh, Solid2ModelClassId, chunkId);
            PlugGameplay_DoDroppedRef(archive);
            return;
        case 0x2E007001:
        {
            u32 version = CurrentVersion;
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ArchiveBody(archive, version);
            return;
        }
        case 0x2E007002:
        {
            u32 version = 0;
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ArchiveSounds(archive);
            return;
        }
        case 0x2E007003: PlugGameplay_DoDroppedRef(archive); return;
        default: Super::ArchiveChunk(archive, chunkId); return;
    }
}

void CGameObjectVisModel::ArchiveSounds(CClassicArchive* archive)
{
    for (CFastStringInt& ref : SoundRefs)
        archive->DoStringInt(&ref);
    SoundLoc_Permanent.Archive(*archive);
}

// How the mesh is stored depends on the version. Up to 7 the nod comes first, and from 2 on the
// path follows it; version 8 stores the path, then the nod near the end if the path is empty; from
// 9 on Mesh.Archive does the work. Version 18, the one written, goes on with animation, lights,
// live particle, smash particle, sprites, visual parameters, shared file and destroy particle.
void CGameObjectVisModel::ArchiveBody(CClassicArchive* archive, u32 version)
{
    const u32 chunkId = 0x2E007001;
    if (version == 1)
    {
        // Version 1 starts with three values that are read and thrown away, so that the mesh
        // reference after them lines up.
        u32 dropped[2] = {0, 0};
        f32 droppedReal = 0.f;
        archive->DoNat32(&dropped[0]);
        archive->DoNat32(&dropped[1]);
        archive->DoReal(&droppedReal);
    }
    if (version <= 7)
        GameObject_DoRefNod(archive, Mesh, Solid2ModelClassId, chunkId);
    else if (version >= 9)
        Mesh.Archive(archive, Solid2ModelClassId, chunkId);
    if (version < 18)
        PlugGameplay_DoDroppedRef(archive);
    if (version >= 2)
    {
        if (version < 9)
        {
            archive->DoStringInt(&Mesh.Text);
            // Paths from before version 4 get their folder here, and the version < 7 step further
            // down must come later to add the separator. Foo in a version 3 file becomes
            // Items\Foo, then \Items\Foo; Items\Foo in a version 5 file needs the second step
            // alone.
            if (!archive->IsWriting && version < 4 && Mesh.Text.GetLength() > 0)
                Mesh.Text.PrependAscii("Items\\");
        }
        ArchiveLocAnim(archive, version);
        if (!GameObject_ArchiveLights(archive, LightBall, LightBallCount))
            return;
    }
    // These are the spawn, unspawn and grab slots. The smashed and permanent ones are not part of
    // the body and keep their values.
    if (version >= 3 && version <= 16)
        for (u32 i = 0; i < 3; i++)
            archive->DoStringInt(&SoundRefs[i]);
    // Version 10 has the particle's path without a position, so ParticleModelPos_Alive then keeps
    // its value.
    if (version >= 10)
        GameObject_ArchiveParticleAlive(archive, ParticlePathAlive, ParticleModel_Alive, ParticleModelPos_Alive,
                                        version >= 11);
    if (version >= 12)
        GameObject_ArchiveSmashParticle(archive, SmashParticleRef);
    if (version < 7 && !archive->IsWriting && GameObject_StartsWithNoCase(Mesh.Text, "Items"))
        Mesh.Text.PrependAscii("\\");
    if (version == 8)
    {
        // Returning here skips nothing that version 8 stores, since the steps below start at
        // version 13 or later.
        if (Mesh.Text.GetLength() > 0)
            return;
        GameObject_DoRefNod(archive, Mesh, Solid2ModelClassId, chunkId);
    }
    // The order in the condition matters: a refused sprite count stops before the visual
    // parameters, whose place in the stream is then unknown.
    if (version >= 13 && (!GameObject_ArchiveSprites(archive, Sprites, chunkId) ||
                          !PlugCharVisCustom_ArchiveEntries(archive, VisParams)))
        return;
    if (version >= 14)
        GameObject_DoPathThenNod(archive, SharedFileRef, MwClassId_None, chunkId);
    if (version == 15)
    {
        CFastString dropped;
        archive->DoString(&dropped);
    }
    if (version >= 16)
        PlugGameplay_DoClassRef(archive, DestroyParticleModel, PlugClassId_ParticleEmitterModel, chunkId);
}

// There are three layouts: one reference from version 6 on, a counted list of references in
// version 5, and counted inline records in versions 2 to 4. They all end in the single LocAnim,
// and a zero count in the old forms leaves it as it was.
void CGameObjectVisModel::ArchiveLocAnim(CClassicArchive* archive, u32 version)
{
    const u32 chunkId = 0x2E007001;
    if (version >= 6)
    {
        PlugGameplay_DoClassRef(archive, LocAnim, PlugClassId_AnimLocSimple, chunkId);
        return;
    }
    // Old forms are only read: the writer always writes the current version.
    u32 count = 0;
    archive->DoNat32(&count);
    if (version == 5)
    {
        // The first animation is kept; the others are released at once.
        for (u32 i = 0; i < count; i++)
        {
            CMwNod* nod = nullptr;
            PlugGameplay_DoClassRef(archive, nod, PlugClassId_AnimLocSimple, chunkId);
            if (i == 0)
                MwNod_SetRef(LocAnim, nod);
            MwNod_SetRef(nod, nullptr);
            // The count is not checked beforehand, so running out of bytes ends the loop instead
            // of letting a huge count run on.
            if (archive->GetBytesLeft() == 0 && i + 1 < count)
                break;
        }
        return;
    }
    if (count == 0)
        return;
    // Every record takes at least its inner version and three values.
    if (!archive->CheckCountRead(count, 16))
        return;
    CPlugAnimLocSimple* anim = new CPlugAnimLocSimple();
    MwNod_SetRef(LocAnim, anim);
    // All records are read into the one object, which also brings the stream past the last of them
    // to where the lights begin.
    for (u32 i = 0; i < count; i++)
        anim->ArchiveValues(archive);
}

void CGameObjectVisModel::CollectDependencies(CFastBuffer<CSystemFid*>& fids)
{
    AppendFidOf(Mesh.Nod, fids);
    // The shaded mesh reports its own dependencies; the file it comes from is not added here.
    if (const CPlugSolid2Model* shaded = MwNod_Cast<CPlugSolid2Model>(MeshShaded))
        shaded->CollectDependencies(fids);
    // SoundRefs and Sounds run in parallel. A slot counts only if its text is set and is not None,
    // and its nod is a CPlugSound with a file. What is added is the file the sound plays from
    // GetPlugFileFid, not the nod's Fid.
    for (u32 i = 0; i < GameObjectVisModel_SoundCount; i++)
        if (SoundRefs[i].GetLength() > 0 && !IsNoneText(SoundRefs[i]))
            if (const CPlugSound* sound = MwNod_Cast<CPlugSound>(Sounds[i]))
                if (CSystemFid* fid = sound->GetPlugFileFid())
                    fids.Add(fid);
    AppendFidOf(ParticleModel_Alive, fids);
    AppendFidOf(DestroyParticleModel, fids);
}

void CGameObjectVisModel::GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context)
{
    const CMwMemberInfo* member = path ? path->PeekMember() : nullptr;
    Super::GetParamInfo(path, info, context);
    if (!info)
        return;
    // The pick-up only members show only for the physics companion of a pick-up.
    const CGameItemModel* item = PhyCompanion ? PhyCompanion->OwnerItem : nullptr;
    // Either link may be absent: with no PhyCompanion or no OwnerItem this is false, and both
    // members below lose the bit.
    const bool pickUp = item && item->ItemType == GameItemType_PickUp;
    if (MwMember_Is(member, ClassInfo, 0x13) || MwMember_Is(member, ClassInfo, 0x14))
    {
        if (pickUp)
            info->Words[0] |= 0x4u;
        else
            info->Words[0] &= ~0x4u;
    }
}

// The names fix what each sound slot means, from 0 for spawn to 4 for permanent. The chunks store
// the slots by index, so reordering them would change what existing files mean. GetParamInfo
// relies on the numbers 0x13 and 0x14.
MW_BEGIN_MEMBERS(CGameObjectVisModel)
    MW_MEMBER(0x00, DataRef, "Mesh", Mesh, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x01, StringInt, "MeshRef", Mesh.Text, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(0x02, "MeshNod", Mesh.Nod, MwMemberFlags_ReadWrite, CMwNod),
    MW_MEMBER_NODREF(0x03, "LocAnim", LocAnim, MwMemberFlags_ReadWrite, CPlugAnimLocSimple),
    MW_MEMBER(0x04, StringInt, "SoundRef_Spawn", SoundRefs[0], MwMemberFlags_ReadWrite),
    MW_MEMBER(0x05, StringInt, "SoundRef_Unspawn", SoundRefs[1], MwMemberFlags_ReadWrite),
    MW_MEMBER(0x06, StringInt, "SoundRef_Grab", SoundRefs[2], MwMemberFlags_ReadWrite),
    MW_MEMBER(0x07, StringInt, "SoundRef_Smashed", SoundRefs[3], MwMemberFlags_ReadWrite),
    MW_MEMBER(0x08, StringInt, "SoundRef_Permanent", SoundRefs[4], MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(0x09, "Sound_Spawn", Sounds[0], MwMemberFlags_ReadWrite, CMwNod),
    MW_MEMBER_NODREF(0x0A, "Sound_Unspawn", Sounds[1], MwMemberFlags_ReadWrite, CMwNod),
    MW_MEMBER_NODREF(0x0B, "Sound_Grab", Sounds[2], MwMemberFlags_ReadWrite, CMwNod),
    MW_MEMBER_NODREF(0x0C, "Sound_Smashed", Sounds[3], MwMemberFlags_ReadWrite, CMwNod),
    MW_MEMBER_NODREF(0x0D, "Sound_Permanent", Sounds[4], MwMemberFlags_ReadWrite, CMwNod),
    MW_MEMBER(0x0E, Iso4, "SoundLoc_Permanent", SoundLoc_Permanent, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(0x0F, "ParticleModel_Alive", ParticleModel_Alive, MwMemberFlags_ReadWrite,
                     CPlugParticleEmitterModel),
    MW_MEMBER(0x10, Vec3, "ParticleModelPos_Alive", ParticleModelPos_Alive, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(0x11, "MeshShaded", MeshShaded, MwMemberFlags_ReadWrite, CMwNod),
    MW_MEMBER(0x12, StringInt, "SmashParticleRef", SmashParticleRef, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(0x13, "DestroyParticleModel", DestroyParticleModel, MwMemberFlags_ReadWrite,
                     CPlugParticleEmitterModel),
    MW_MEMBER_ARRAY(0x14, FastBuffer, DataRef, "Sprites", Sprites, MwMemberFlags_Array, "Sprite"),
MW_END_MEMBERS(CGameObjectVisModel);
