/*
 * Archives a particle emitter model, routes parameter writes into its sub-models, and provides
 * helpers that join their GPU spawn boxes and clone a whole model. ArchiveChunk hands each chunk
 * to its own reader, and the readers turn older layouts into the current fields. The list of
 * sub-models is the shared state: SetParam, the solo switch, the box and the clone all walk it and
 * allow for entries that are null or of another class.
 */
#include "PlugParticleEmitterModel.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodBufferOwner.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "Plug.h"
#include "PlugGameplayArchive.h"
#include "PlugParticleEmitterSubModel.h"
#include "PlugParticleGpuSpawn.h"
#include "SystemArchiveNod.h"

#include <bit>

namespace
{

// The class id with member number 1 in its low bits, as SetParam meets it in MemberId.
constexpr u32 SubModelIsSolo = PlugClassId_ParticleEmitterSubModel | 0x01;

// One shared set of defaults: each new model copies it into Vortex, and the getter below hands out
// a reference to it.
const SPlugParticleVortexEmitter VortexDefaults;

CPlugParticleEmitterSubModel* SubModel(CMwNod* nod)
{
    return MwNod_Cast<CPlugParticleEmitterSubModel>(nod);
}

} // namespace

const SPlugParticleVortexEmitter& PlugParticleEmitterModel_GetVortexDefaults()
{
    return VortexDefaults;
}

CPlugParticleEmitterModel::CPlugParticleEmitterModel() : Vortex(VortexDefaults)
{
}

CPlugParticleEmitterModel::~CPlugParticleEmitterModel()
{
    MwNodBuffer_ReleaseAll(ParticleEmitterSubModels);
}

MW_DEFINE_CLASS(CPlugParticleEmitterModel, PlugClassId_ParticleEmitterModel, MwClass_Creatable,
                "ParticleModel.Hvk");

MW_DEFINE_CHUNKS(CPlugParticleEmitterModel,
    {0x090B3000, MwChunk_ReadWrite},
    {0x090B3001, MwChunk_ReadWrite},
    {0x090B3002, MwChunk_ReadWrite},
    {0x090B3003, MwChunk_ReadWrite},
    {0x090B3004, MwChunk_ReadWrite});

void CPlugParticleEmitterModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    u32 version = 0;
    switch (chunkId)
    {
        case 0x090B3000: ArchiveSubModels(archive); break;
        case 0x090B3001: Id.Archive(archive); break;
        case 0x090B3002: ArchiveSettings(archive); break;
        case 0x090B3003:
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            PlugGameplay_ArchiveNaturals(archive, ParticleEmitterSubModelsInLibrary);
            break;
        case 0x090B3004: ArchiveVortex(archive); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

// While the no-visual flag is set an empty list stands in: reading drops what
// it reads, writing writes none.
void CPlugParticleEmitterModel::ArchiveSubModels(CClassicArchive* archive)
{
    if (!Plug_NoVisualFlag)
    {
        PlugGameplay_ArchiveClassRefs(archive, ParticleEmitterSubModels, PlugClassId_ParticleEmitterSubModel,
                                      0x090B3000);
        return;
    }
    // The chunk has to be read even when its contents are unwanted, so that the archive moves past
    // it. This local list keeps the nods away from the model's own.
    CMwNodBufferOwner dropped;
    PlugGameplay_ArchiveClassRefs(archive, dropped.Nods, PlugClassId_ParticleEmitterSubModel, 0x090B3000);
}

void CPlugParticleEmitterModel::ArchiveSettings(CClassicArchive* archive)
{
    // Version 4 is the current layout: the flag, then the real. Version 3 has 24 unused bytes
    // between the two, version 2 has the flag alone, and version 1 has the flag and 4 unused
    // bytes.
    u32 version = 4;
    if (!ArchiveChunkVersion(archive, 0x090B3002, &version))
        return;
    archive->DoBool(&IsSplashMode);
    if (version == 1)
        archive->Skip(4);
    if (version == 3)
        archive->Skip(24);
    if (version >= 3)
        archive->DoReal(&ShadowMapTexelSize);
}

void CPlugParticleEmitterModel::ArchiveVortex(CClassicArchive* archive)
{
    u32 version = 3;
    if (!ArchiveChunkVersion(archive, 0x090B3004, &version))
        return;
    if (version >= 2)
    {
        // Version 2 differs from version 3 only by 12 unused bytes in front of the radius.
        if (version == 2)
            archive->Skip(12);
        archive->DoReal(&Vortex.Radius);
        archive->DoNat32(&Vortex.VortexCountPerCircle);
        archive->DoReal(&Vortex.Strength);
        archive->DoNat32(&Vortex.LifeTime);
        archive->DoReal(&Vortex.Coef);
        archive->DoReal(&Vortex.Randomness);
        archive->DoBool(&Vortex.IsRelativeToEmitter);
        archive->DoNat32(&Vortex.EmitPeriod);
        archive->DoBool(&EnableVortexEmitter);
        return;
    }
    if (version == 1)
    {
        // Version 1 stores the flag first, and the record follows only when it is on. Version 0
        // has no flag, so EnableVortexEmitter keeps the value it had.
        archive->DoBool(&EnableVortexEmitter);
        if (!EnableVortexEmitter)
            return;
    }
    // The old record: ten words, of which 3 to 9 are kept while the emitter is on.
    u32 words[10] = {};
    // All ten words are read before the flag is tested, because a version 0 record is there even
    // when the emitter is off.
    for (u32& word : words)
        archive->DoNat32(&word);
    if (!EnableVortexEmitter)
        return;
    // The words were read as plain numbers, so the reals are taken from their bits: 0x3F800000
    // becomes 1.0, where a normal conversion would give about a billion. IsRelativeToEmitter is
    // not in this record and stays as it was.
    Vortex.Radius = std::bit_cast<f32>(words[3]);
    Vortex.VortexCountPerCircle = words[4];
    Vortex.Strength = std::bit_cast<f32>(words[5]);
    Vortex.LifeTime = words[6];
    Vortex.Coef = std::bit_cast<f32>(words[7]);
    Vortex.Randomness = std::bit_cast<f32>(words[8]);
    Vortex.EmitPeriod = words[9];
}

// Solo on leaves only the sub-model at index active: with three entries and index 1, IsActive
// becomes 0, 1, 0 and so does IsSolo. Solo off makes every sub-model active and clears IsSolo on
// all of them, whatever the index. Earlier IsActive values are overwritten, not remembered.
void CPlugParticleEmitterModel::ApplySolo(u32 index, bool solo)
{
    for (u32 j = 0; j < ParticleEmitterSubModels.GetCount(); j++)
    {
        CPlugParticleEmitterSubModel* sub = SubModel(ParticleEmitterSubModels[j]);
        if (!sub)
            continue;
        const u32 on = !solo || j == index ? 1 : 0;
        sub->IsActive = on;
        sub->IsSolo = solo && j == index ? 1 : 0;
    }
}

u32 CPlugParticleEmitterModel::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    // Only the sub-model list needs special handling; the other members go to the base class.
    if (!MwMember_Is(member, ClassInfo, 1))
        return Super::SetParam(path, value);
    // ParticleEmitterSubModels, [i], ..., IsSolo.
    if (value && path->GetRemaining() >= 3 && path->PeekKind(1) == MwParamPathKind_Index &&
        path->GetItemKind(0) == MwParamPathKind_Member)
    {
        // The entry may be read as a member only because its kind was tested in the condition
        // above.
        const CMwMemberInfo* last = reinterpret_cast<const CMwMemberInfo*>(path->GetEntryValueFromEnd(0));
        // The siblings are updated here, before the general code below writes the value itself.
        // Setting IsSolo to 1 through [2] first switches the other sub-models off, then goes on to
        // sub-model 2 like any other write.
        if (last && last->MemberId == SubModelIsSolo)
            ApplySolo(u32(path->PeekEntry(1)), *static_cast<const u32*>(value) != 0);
    }
    // Then as for any list of counted nods: into the addressed sub-model when
    // the path goes on, into its slot (counted) when it ends there.
    const u8 position = path->Position;
    // The position was saved just before this step so that a failure can put it back. A path that
    // ends at the list itself changes nothing and still returns MwParam_Ok.
    path->PopMember();
    if (!path->HasMore())
        return MwParam_Ok;
    CMwNod** slot =
        CMwParamPath_GetNodArrayItemPtr(ParticleEmitterSubModels.Items, ParticleEmitterSubModels.Count, path);
    // Stays a bad path when the index yields no slot.
    u32 result = MwParam_BadPath;
    if (slot && path->HasMore())
        result = CMwNod_SetParamByPath(*slot, path, value);
    else if (slot)
    {
        // When the path ends at the slot, value is the nod itself, not a pointer to a variable
        // that holds it. Null is accepted and empties the slot; a nod of another class is refused
        // and the slot keeps its old one.
        CMwNod* nod = static_cast<CMwNod*>(const_cast<void*>(value));
        result = !nod || nod->IsA(PlugClassId_ParticleEmitterSubModel) ? MwParam_Ok : MwParam_BadPath;
        if (result == MwParam_Ok)
            MwNod_SetRef(*slot, nod);
    }
    // Only a failure rewinds the path; after success it stays where the walk ended.
    if (result != MwParam_Ok)
        path->Position = position;
    return result;
}

void CPlugParticleEmitterModel::GetGpuSpawnBox(const CPlugParticleEmitterModel* model, GmBox* out)
{
    // Done before any test, so a null model, or one without GPU spawns, gives an empty box. Each
    // spawn found then widens it.
    out->SetEmpty();
    if (!model)
        return;
    for (u32 i = 0; i < model->ParticleEmitterSubModels.GetCount(); i++)
    {
        const CPlugParticleEmitterSubModel* sub = SubModel(model->ParticleEmitterSubModels[i]);
        const CPlugParticleGpuSpawn* spawn = sub ? MwNod_Cast<CPlugParticleGpuSpawn>(sub->GpuSpawn) : nullptr;
        if (spawn)
            out->AddBox(spawn->Spawn.GetShapeBox());
    }
}

// Swaps the reference for a copy of its nod. True means that ref now holds a different nod; on
// false it is unchanged.
bool CMwNodRef_ReplaceByClone(CMwNodRef& ref)
{
    CMwNod* copy = ref.Get();
    // The pointer goes in as the source and is replaced by the clone, so getting null or the same
    // nod back also counts as failure.
    if (!copy || !SystemArchiveNod_CloneThroughMemory(&copy, false) || !copy || copy == ref.Get())
        return false;
    ref.Set(copy);
    return true;
}

namespace
{

void ReplaceSlotByClone(CMwNod*& slot)
{
    // A separate reference is swapped first, and the slot changes only if that worked. If the
    // clone fails, the slot keeps the nod it had.
    CMwNodRef held(slot);
    if (CMwNodRef_ReplaceByClone(held))
        MwNod_SetRef(slot, held.Get());
}

} // namespace

// Clones the model, then the GPU nods of its sub-models one by one, so that the copy doesn't go on
// using the ones its slots held. False means the first clone failed and ref is unchanged. After
// that the result is true, even if ref holds another class or a GPU nod could not be cloned.
bool ParticleEmitterModel_CloneWithGpu(CMwNodRef& ref)
{
    if (!CMwNodRef_ReplaceByClone(ref))
        return false;
    // Taken from ref after the swap, so the loop changes the slots of the copy and not those of
    // the source.
    CPlugParticleEmitterModel* model = MwNod_Cast<CPlugParticleEmitterModel>(ref.Get());
    if (!model)
        return true;
    for (u32 i = 0; i < model->ParticleEmitterSubModels.GetCount(); i++)
    {
        CPlugParticleEmitterSubModel* sub = SubModel(model->ParticleEmitterSubModels[i]);
        if (!sub)
            continue;
        if (sub->GpuSpawn)
            ReplaceSlotByClone(sub->GpuSpawn);
        if (sub->GpuModel)
            ReplaceSlotByClone(sub->GpuModel);
    }
    return true;
}

namespace
{
constexpr u32 RW = MwMemberFlags_ReadWrite;
} // namespace

// The library values are plain naturals: no member path may take one for a nod.
MW_BEGIN_MEMBERS(CPlugParticleEmitterModel)
    MW_MEMBER(0x0, Bool, "IsSplashMode", IsSplashMode, RW),
    MW_MEMBER_NODREF_ARRAY(0x1, FastBuffer, "ParticleEmitterSubModels", ParticleEmitterSubModels,
                           MwMemberFlags_Array | MwMemberFlag_ClassSet,
                           "ParticleEmitterSubModel", CPlugParticleEmitterSubModel),
    MW_MEMBER_ARRAY(0x2, FastBuffer, Natural, "ParticleEmitterSubModelsInLibrary", ParticleEmitterSubModelsInLibrary,
                    MwMemberFlags_Array, "ParticleEmitterSubModelInLibrary"),
    MW_MEMBER(0x3, Real, "ShadowMapTexelSize", ShadowMapTexelSize, RW),
    MW_MEMBER(0x4, Bool, "EnableVortexEmitter", EnableVortexEmitter, RW),
    MW_MEMBER(0x5, Natural, "VortexCountPerCircle", Vortex.VortexCountPerCircle, RW),
    MW_MEMBER(0x6, Real, "Randomness", Vortex.Randomness, RW),
    MW_MEMBER(0x7, Real, "Radius", Vortex.Radius, RW),
    MW_MEMBER(0x8, Natural, "EmitPeriod", Vortex.EmitPeriod, RW),
    MW_MEMBER(0x9, Real, "Strength", Vortex.Strength, RW),
    MW_MEMBER(0xA, Natural, "LifeTime", Vortex.LifeTime, RW),
    MW_MEMBER(0xB, Real, "Coef", Vortex.Coef, RW),
    MW_MEMBER(0xC, Bool, "IsRelativeToEmitter", Vortex.IsRelativeToEmitter, RW),
MW_END_MEMBERS(CPlugParticleEmitterModel);
