/*
 * Loads and saves a beam as a list of counted layers, and keeps two values about that list.
 * ArchiveChunk builds the list either from the current chunk 2, which holds the layers as
 * references, or from the older chunks 0 and 1, which hold the layers' fields directly. When
 * loading ends, the longest layer duration is worked out once. Edits by member path all pass
 * through ChangeSubModels, which raises SubModelsChanged.
 */
#include "PlugBeamEmitterModel.h"

#include "ClassicArchive.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "PlugBeamEmitterSubModel.h"
#include "PlugGameplayArchive.h"

#include <algorithm>

namespace
{

constexpr u32 OldClassId = 0x0800D000u;
constexpr u32 MaterialClassId = 0x09079000u;

} // namespace

CPlugBeamEmitterModel::CPlugBeamEmitterModel()
{
}

CPlugBeamEmitterModel::~CPlugBeamEmitterModel()
{
    MwNodBuffer_ReleaseAll(SubModels);
}

MW_DEFINE_CLASS(CPlugBeamEmitterModel, PlugClassId_BeamEmitterModel, MwClass_Creatable, "BeamModel.Hvk");

MW_DEFINE_CHUNKS(CPlugBeamEmitterModel,
    {0x090B4000, MwChunk_ReadOnly},
    {0x090B4001, MwChunk_ReadOnly},
    {0x090B4002, MwChunk_ReadWrite},
    {0x0800D000, MwChunk_ReadOnly}, // the older single beam class
    {0x0800D001, MwChunk_ReadOnly});

void CPlugBeamEmitterModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    const u32 classId = MwClassId_GetClass(chunkId);
    const u32 index = MwClassId_GetIndex(chunkId);
    // The older class has only chunks 0 and 1, and they are read with the same layout as this
    // class's own 0 and 1.
    const bool old = classId == OldClassId && index <= 1;
    if (!old && (classId != PlugClassId_BeamEmitterModel || index > 2))
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    if (index == 0)
    {
        // Each such chunk is one more layer of an older beam.
        auto* sub = new CPlugBeamEmitterSubModel();
        // The list holds the new layer before its fields are read, so the layer is released with
        // the list even if the reading fails.
        MwNodBuffer_AddNod(SubModels, sub);
        PlugGameplay_DoClassRef(archive, sub->Material, MaterialClassId, chunkId);
        archive->DoReal(&sub->Radius);
        archive->DoNat32(&sub->DisplayType);
        return;
    }
    u32 version = index == 1 ? 7 : 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    if (index == 2)
    {
        PlugGameplay_ArchiveClassRefs(archive, SubModels, PlugClassId_BeamEmitterSubModel, chunkId);
        return;
    }
    // The shape of the first layer. Without a layer the chunk still has to be
    // read through (it has no size of its own): into a scratch one, dropped.
    CMwNodRef scratch;
    auto* sub = SubModels.GetCount() ? MwNod_Cast<CPlugBeamEmitterSubModel>(SubModels[0]) : nullptr;
    if (!sub)
    {
        // The reference keeps the scratch layer alive until the method returns and then lets it
        // go.
        scratch = CMwNodRef(new CPlugBeamEmitterSubModel());
        sub = static_cast<CPlugBeamEmitterSubModel*>(scratch.Get());
    }
    sub->ArchiveShape(archive, version, chunkId);
}

u32 CPlugBeamEmitterModel::ComputeMaxSubModelDuration() const
{
    // Entries that do not cast to a sub-model are passed over. Durations of 500 and 1200 give
    // 1200.
    u32 longest = 0;
    for (u32 i = 0; i < SubModels.GetCount(); i++)
        if (auto* sub = MwNod_Cast<CPlugBeamEmitterSubModel>(SubModels[i]))
            longest = std::max(longest, sub->Duration);
    return longest;
}

void CPlugBeamEmitterModel::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    // Needs the Duration of the layers, so it can only run once the chunks have been read.
    MaxSubModelDuration = ComputeMaxSubModelDuration();
}

// SubModels goes through the class (its member is flagged so) only to mark
// the change; the array itself is handled as any array of counted nods.
u32 CPlugBeamEmitterModel::ChangeSubModels(CMwParamPath* path, const void* value, ESubModelsChange change)
{
    // Taking the member off leaves the handler the rest of the path. The callers only peek,
    // because Super needs the member still in place.
    const CMwMemberInfo* member = path->PopMember();
    if (!member->Handler)
        return MwParam_UnknownMember;
    void* field = member->GetField(this);
    const u32 result = change == ESubModelsChange::Set   ? member->Handler->Set(field, path, value)
                       : change == ESubModelsChange::Add ? member->Handler->Add(field, path, value)
                                                               : member->Handler->Sub(field, path, value);
    // Set whatever the handler answered, so a refused change raises it as well; only a member
    // without a handler leaves it alone.
    SubModelsChanged = 1;
    return result;
}

u32 CPlugBeamEmitterModel::SetParam(CMwParamPath* path, const void* value)
{
    // The 0 is the index of SubModels in the member table below; other members go to Super with
    // the path untouched.
    if (!MwMember_Is(path->PeekMember(), ClassInfo, 0))
        return Super::SetParam(path, value);
    return ChangeSubModels(path, value, ESubModelsChange::Set);
}

u32 CPlugBeamEmitterModel::AddParamItem(CMwParamPath* path, const void* value)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, 0))
        return Super::AddParamItem(path, value);
    return ChangeSubModels(path, value, ESubModelsChange::Add);
}

u32 CPlugBeamEmitterModel::RemoveParamItem(CMwParamPath* path, const void* value)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, 0))
        return Super::RemoveParamItem(path, value);
    return ChangeSubModels(path, value, ESubModelsChange::Remove);
}

// The three class flags send set, add and remove to the param methods above, which test for index
// 0. A new index here has to be changed there too.
MW_BEGIN_MEMBERS(CPlugBeamEmitterModel)
    MW_MEMBER_NODREF_ARRAY(0, FastBuffer, "SubModels", SubModels,
                           MwMemberFlags_Array | MwMemberFlag_ClassSet | MwMemberFlag_ClassAdd | MwMemberFlag_ClassRemove,
                           "SubModel",
                           CPlugBeamEmitterSubModel),
MW_END_MEMBERS(CPlugBeamEmitterModel);
