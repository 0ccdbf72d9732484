/*
 * Reads, writes and edits a game action. ArchiveChunk settles the version, then ArchiveMain walks
 * the stream once in a field order shared by both directions: archive->IsWriting gives the
 * direction, and tests on the version choose the fields. List helpers check a stored count before
 * making items for it. A plain action's script is generated during the read, so the values it is
 * written from have to be read first. GetParam, SetParam and GetParamInfo serve an editor, finding
 * a member by its position in the table. Nods are held by counted references, while steps, tracks
 * and particle blocks are deleted with the action.
 */
#include "GameActionModel.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamInfo.h"
#include "PlugAnimClip.h"
#include "PlugAnimCurveClip.h"
#include "PlugAnimFile.h"
#include "PlugAnimGraph.h"
#include "PlugBitmap.h"
#include "PlugBulletModel.h"
#include "PlugFileImg.h"
#include "PlugCustomBeamModel.h"
#include "PlugCustomBulletModel.h"
#include "PlugFileTextScript.h"
#include "PlugParticleEmitterModel.h"
#include "PlugScriptWithSettings.h"
#include "PlugShieldModel.h"

#include <cstring>

namespace {

constexpr u32 ActionChunk = 0x2E008000u;
constexpr u32 OldActionChunk = 0x03004000u;
constexpr u32 CurrentVersion = 26;
// These number the layouts of single sections. Each is stored in the stream ahead of its section,
// so a section can gain a field without a new action version.
constexpr u32 SettingsVersion = 4;
constexpr u32 StepVersion = 3;
constexpr u32 ProjectileVersion = 19;
constexpr u32 BeamVersion = 6;
constexpr u32 IdTrackVersion = 4;
constexpr u32 ParticleBlockVersion = 9;
constexpr u32 FileTrackVersion = 1;
// Exclusive upper bound for a stored list count, whatever the list holds: 0x0FFFFFFF passes this
// test and 0x10000000 is refused.
constexpr u32 MaxKeys = 0x10000000u;

static_assert(sizeof(GmIso4) == 12 * sizeof(f32), "a location is stored as its twelve reals");

void DoVec3(CClassicArchive* archive, GmVec3& v)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
    archive->DoReal(&v.z);
}

// Keeps the stream in step over words that have no field. When reading the values are thrown away;
// when writing the same call puts out count zeros, so it also serves words the current layout
// still has.
void DropNat32s(CClassicArchive* archive, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        u32 dropped = 0;
        archive->DoNat32(&dropped);
    }
}

// A list count: the stored count when reading, checked against what the
// stream can still hold (minBytes per item), the list's count when writing.
bool DoCount(CClassicArchive* archive, u32 current, u32 minBytes, u32* count)
{
    *count = current;
    archive->DoNat32(count);
    if (archive->IsWriting)
        return true;
    // The product is taken in 64 bits because it can pass 32: 0x0FFFFFFF items of 68 bytes would
    // wrap and look small. On refusal count still holds the bad number, so callers must stop on
    // false.
    if (*count >= MaxKeys || !archive->CheckSizeRead(u64(*count) * minBytes)) {
        ClassicArchive_OnReadFailure();
        return false;
    }
    return true;
}

// Sizes a list of values for the caller, who then archives the items in a loop of its own. On
// writing the list is left as it is. minBytes is the smallest stored size of one item over the
// versions, or short files of an old layout would be refused.
template <class T>
bool DoPlainList(CClassicArchive* archive, CFastBuffer<T>& list, u32 minBytes)
{
    u32 count = 0;
    if (!DoCount(archive, list.Count, minBytes, &count))
        return false;
    if (!archive->IsWriting) {
        list.Clear();
        if (!list.SetCount(count))
            return false;
        // Items start from their defaults, since an older layout leaves some fields unread: a
        // particle key of block version 4 keeps its four flags at 1.
        for (u32 i = 0; i < count; ++i)
            list.Items[i] = T();
    }
    return true;
}

template <class T>
void DeleteAll(CFastBuffer<T*>& list)
{
    for (u32 i = 0; i < list.Count; ++i)
        delete list.Items[i];
    // The pointers are dangling after the loop, so the list is emptied before anything can walk it
    // again.
    list.Clear();
}

// A list of owned records: re-created empty when reading.
template <class T>
bool DoRecordList(CClassicArchive* archive, CFastBuffer<T*>& list, u32 minBytes)
{
    // Only the records are made here; the caller fills them. A refused count returns before
    // DeleteAll, leaving the former records in place.
    u32 count = 0;
    if (!DoCount(archive, list.Count, minBytes, &count))
        return false;
    if (!archive->IsWriting) {
        DeleteAll(list);
        for (u32 i = 0; i < count; ++i)
            list.Add(new T);
    }
    return true;
}

// form is the settings layout. Form 4 is five words; form 3 is four and leaves SettingsFlagB
// alone. Form 2 takes 3 + 3 + 1 + 16 = 23 words, of which four are kept, and lower forms stop
// after the first seven.
void DoSettings(CClassicArchive* archive, SGameActionSettings& s, u32 form)
{
    archive->DoNat32(&s.Cooldown);
    archive->DoNat32(&s.EnergyCost);
    archive->DoNat32(&s.EnergyMax);
    if (form >= 3) {
        archive->DoBool(&s.SettingsFlagA);
        if (form >= 4)
            archive->DoBool(&s.SettingsFlagB);
        // The newer forms end here; what follows is the longer tail of forms 0 to 2.
        return;
    }
    DropNat32s(archive, 3); // bool, bool, u32
    archive->DoBool(&s.SettingsFlagA);
    if (form == 2)
        DropNat32s(archive, 2 + 1 + 6 + 1 + 6);
}

void DoStep(CClassicArchive* archive, SGameActionStep& step, u32 stepVersion)
{
    // Kind chooses the layout, so the caller has to archive it before this call. Fields the kind
    // does not store keep their defaults.
    switch (step.Kind) {
    case GameActionStep_Animation:
        archive->DoNat32(&step.Delay);
        archive->DoBool(&step.OnPlayer);
        DoVec3(archive, step.Position);
        DoVec3(archive, step.Direction);
        return;
    case GameActionStep_Text:
        archive->DoNat32(&step.Delay);
        archive->DoNat32(&step.Value);
        archive->DoString(&step.Text);
        return;
    case GameActionStep_Effect:
        // The newest fields stand first in the record, so these tests come before the common part.
        // An effect of step version 0 has neither group and keeps Radius at 3.0 and the flags at
        // 0.
        if (stepVersion >= 2) {
            archive->DoBool(&step.AffectsOwner);
            archive->DoBool(&step.IsArea);
        }
        if (stepVersion >= 1) {
            archive->DoReal(&step.Radius);
            archive->DoBool(&step.AlliesOnly);
            archive->DoBool(&step.EnemiesOnly);
        }
        archive->DoNat32(&step.Delay);
        archive->DoNat32(&step.Duration);
        archive->DoNat32(&step.TickPeriod);
        archive->DoNat32(&step.ValuePerTick);
        archive->DoString(&step.Text);
        archive->DoBool(&step.CentredOnOwner);
        DoVec3(archive, step.Position);
        // Only the oldest effect layout ends in three more words; without this the next step would
        // start reading inside this one.
        if (stepVersion == 0)
            DropNat32s(archive, 3);
        return;
    default: {
        // Kinds 1, 2, 4 and any other: the fourth word is kept as its four
        // bytes; a shield reads it as its distance.
        archive->DoNat32(&step.Delay);
        archive->DoNat32(&step.ModelIndex);
        u32 word = step.OnPlayer;
        if (step.Kind == GameActionStep_Shield)
            std::memcpy(&word, &step.Distance, 4);
        archive->DoBool(&word);
        step.OnPlayer = word;
        std::memcpy(&step.Distance, &word, 4);
        DoVec3(archive, step.Position);
        DoVec3(archive, step.Direction);
        return;
    }
    }
}

void DoParticleBlock(CClassicArchive* archive, SGameActionParticleBlock& block, u32 p)
{
    // The smallest key is 17 words: time 1, location 12, value 1, offset 3. Version 5 adds three
    // words and version 6 two more, which makes 22 in the current layout.
    if (!DoPlainList(archive, block.Keys, 4 * 17))
        return;
    for (u32 k = 0; k < block.Keys.Count; ++k) {
        SGameActionParticleKey& key = block.Keys.Items[k];
        archive->DoReal(&key.Time);
        // The location is walked as twelve reals in a row, which holds only while GmIso4 has no
        // other member or padding; the static_assert above guards the size.
        f32* location = reinterpret_cast<f32*>(&key.Location);
        for (u32 i = 0; i < 12; ++i)
            archive->DoReal(&location[i]);
        archive->DoReal(&key.Value);
        DoVec3(archive, key.Offset);
        if (p >= 5) {
            // This word has no field, yet it belongs to the current layout too: a write stores
            // zero here.
            DropNat32s(archive, 1);
            archive->DoBool(&key.FlagC);
            archive->DoBool(&key.FlagD);
        }
        if (p >= 6) {
            archive->DoBool(&key.FlagA);
            archive->DoBool(&key.FlagB);
        }
    }
    if (!DoPlainList(archive, block.ModelIds, 4))
        return;
    for (u32 i = 0; i < block.ModelIds.Count; ++i) {
        // Version 0 stores the bare number of an id, later versions the form that CMwId archives
        // itself.
        if (p == 0)
            archive->DoNat32(&block.ModelIds.Items[i].Value);
        else
            block.ModelIds.Items[i].Archive(archive);
    }
    // Present in versions 0 and 1 only. Version 2 has nothing between the ids and the end of the
    // block, and later versions add their fields one by one.
    if (p <= 1)
        DropNat32s(archive, 2);
    if (p >= 3)
        archive->DoBool(&block.BlockFlagA);
    if (p >= 4)
        archive->DoBool(&block.BlockFlagB);
    if (p >= 7)
        archive->DoBool(&block.BlockFlagC);
    if (p >= 8)
        archive->DoReal(&block.Scale);
    // The emitter is stored inline, not as a reference, so it must exist before the read; the
    // block's constructor makes it.
    if (p >= 9 && block.Emitter)
        block.Emitter->Archive(archive);
}

void DoIdTrack(CClassicArchive* archive, SGameActionIdTrack& track, u32 t)
{
    // Twelve bytes are the three reals of a key before version 4; the two flags raise it to
    // twenty.
    if (!DoPlainList(archive, track.Keys, 12))
        return;
    for (u32 k = 0; k < track.Keys.Count; ++k) {
        SGameActionIdKey& key = track.Keys.Items[k];
        archive->DoReal(&key.A);
        archive->DoReal(&key.B);
        archive->DoReal(&key.C);
        if (t >= 4) {
            archive->DoBool(&key.FlagA);
            archive->DoBool(&key.FlagB);
        }
    }
    track.Id.Archive(archive);
    for (GmVec3& v : track.Vecs)
        DoVec3(archive, v);
    // The tests overlap on purpose of the layout: a version 2 track has this dropped word, then
    // TrackValue, then TrackFlag, while version 3 has the last two alone.
    if (t <= 2)
        DropNat32s(archive, 1);
    if (t >= 1)
        archive->DoNat32(&track.TrackValue);
    if (t >= 2)
        archive->DoBool(&track.TrackFlag);
}

void ReleaseNod(CMwNod*& nod)
{
    if (nod)
        nod->Release();
    // Nulling the slot lets a later release of the same slot do nothing.
    nod = nullptr;
}

void SetNod(CMwNod*& slot, CMwNod* nod)
{
    // The new nod is counted before the old one is let go. If both are the same nod with a single
    // reference, the other order would destroy it and then store a dead pointer.
    if (nod)
        nod->AddRef();
    ReleaseNod(slot);
    slot = nod;
}

} // namespace

SGameActionParticleBlock::SGameActionParticleBlock()
{
    // SetNod takes the reference that the destructor gives back.
    SetNod(Emitter, new CPlugParticleEmitterModel);
}

SGameActionParticleBlock::~SGameActionParticleBlock()
{
    ReleaseNod(Emitter);
}

CGameActionModel::CGameActionModel()
{
    // These defaults matter for old files as well: a chunk below version 9 stores no gauge id, so
    // this one stays.
    GaugeId.SetFromName("FXGauge_Gauge_EnergyBall_Normal");
    ActionName.Append("Action");
}

CGameActionModel::~CGameActionModel()
{
    // Custom bullets and beams need their own lists released before their references go, so they
    // do not use the plain buffer release that BulletModels gets.
    ReleaseProjectiles();
    ReleaseBeams();
    MwNodBuffer_ReleaseAll(BulletModels);
    DeleteAll(Steps);
    DeleteAll(ParticleBlocks);
    DeleteAll(IdTracks);
    DeleteAll(FileTracks);
    ReleaseNod(Anim);
    ReleaseNod(Script);
    ReleaseNod(ShieldModel);
}

MW_DEFINE_CLASS(CGameActionModel, 0x2E008000, MwClass_Creatable, "Action.Hvk");

// The member groups an editor shows the action's members in.
MW_DEFINE_MEMBER_GROUPS(CGameActionModel,
    {"Main", 0x2E008000, 0x2E008002, 1},
    {"Inventory parameters", 0x2E008004, 0x2E008005, 1},
    {"Animation", 0x2E008006, 0x2E008007, 1},
    {"Shooting options", 0x2E008008, 0x2E00800A, 1},
    {"Shield", 0x2E00800B, 0x2E00800B, 1},
    {"Advanced parameters", 0x2E00800D, 0x2E00800D, 0});

MW_DEFINE_CHUNKS(CGameActionModel,
    {ActionChunk, MwChunk_SkippableReadWrite},
    {OldActionChunk, MwChunk_SkippableReadOnly});

namespace {

// Labels are looked up by value, so their order must follow EGameActionType: 2 is "Laser", 5 is
// "Shield".
constexpr const char* ActionTypeLabels[] = {"Undefined", "Bullet", "Laser", "Static", "|Action|Move", "Shield"};
constexpr const char* InventoryClassLabels[] = {"Weapon", "Movement", "Consumable", "Armor"};
// The count beside each array must equal its number of labels.
constexpr SMwEnumRecord ActionTypeEnum = {"EnumActionType", 6, ActionTypeLabels};
constexpr SMwEnumRecord InventoryClassEnum = {"EnumInventoryItemClass", 4, InventoryClassLabels};

// The members the class serves itself, by position in the table.
enum : u32 {
    // These numbers must match the positions in the member table further down. Moving a table
    // entry without changing them would send GetParam and SetParam to the wrong case.
    Member_ActionName = 0x01,
    Member_Projectiles = 0x08,
    Member_Beams = 0x09,
    Member_CrossHair = 0x0A,
    Member_ShieldModel = 0x0B,
    Member_Script = 0x0D,
    Member_IsAnimPartial = 0x07,
    Member_ParticleBlockCount = 0x0F,
    Member_LogParticleBlockModelIds = 0x10,
    // One more than the last position, 0x10, and the limit of the search in ActionMemberAt.
    Member_Count = 0x11,
    Member_None = 0xFFFFFFFFu,
};

// The clip whose play parameters hold the partial flag: the animation's first.
CPlugAnimClip* FirstAnimClip(CMwNod* anim)
{
    // The class test has to come before the cast, since Anim is held as a plain CMwNod and the
    // slot itself does not enforce its class.
    if (!anim || !anim->IsA(CPlugAnimFile::ClassInfo.ClassId))
        return nullptr;
    auto* file = static_cast<CPlugAnimFile*>(anim);
    return file->Clips.Count ? file->Clips.Items[0] : nullptr;
}

u32 ActionMemberAt(const CMwParamPath* path)
{
    const CMwMemberInfo* member = path->PeekMember();
    const CMwClassInfo& info = CGameActionModel::ClassInfo;
    if (!member || !info.Members)
        return Member_None;
    // Members are matched by address. One that belongs to a base class is not in this table, gives
    // Member_None and so falls through to Super in the callers.
    for (u32 i = 0; i < info.MemberCount && i < Member_Count; i++)
        if (info.Members[i] == member)
            return i;
    return Member_None;
}

} // namespace

// Entries marked virtual name no field of the class: GetParam and SetParam answer for them by
// position. The rest name their field and go to Super.
MW_BEGIN_MEMBERS(CGameActionModel)
    MW_MEMBER_ENUM(0x00, "ActionType", ActionType, MwMemberFlags_ReadOnly, ActionTypeEnum, 0x3F80, "Action type"),
    MW_MEMBER_VIRTUAL(0x01, String, "ActionName", MwMemberFlags_ClassReadWrite, 0x3F80, "Action name"),
    MW_MEMBER(0x02, DataRef, "Icon", Icon, MwMemberFlags_ReadWrite, 0x3F80, "Icon"),
    MW_MEMBER(0x03, StringInt, "Name", Name, MwMemberFlags_ReadWrite, 0x3F80, "Name"),
    MW_MEMBER(0x04, StringInt, "Description", Description, MwMemberFlags_ReadOnly, 0x3F80, "Description"),
    MW_MEMBER_ENUM(0x05, "InventoryItemClass", InventoryItemClass, MwMemberFlags_ReadWrite, InventoryClassEnum, 0x3F80,
                   "Category"),
    MW_MEMBER_NODREF(0x06, "Anim", Anim, MwMemberFlags_ReadWrite, CPlugAnimFile, 0x3F80, "Animation"),
    MW_MEMBER_VIRTUAL(0x07, Bool, "IsAnimPartial", MwMemberFlags_ClassReadWrite, 0x3F80, "Partial animation"),
    MW_MEMBER_NODREF_ARRAY(0x08, FastBuffer, "Projectiles", Projectiles, MwMemberFlags_Array, "Projectile",
                           CPlugCustomBulletModel, 0x3F80, "Projectiles"),
    MW_MEMBER_NODREF_ARRAY(0x09, FastBuffer, "Beams", Beams, MwMemberFlags_Array, "Beam", CPlugCustomBeamModel, 0x3F80,
                           "Beams"),
    MW_MEMBER(0x0A, DataRef, "CrossHair", CrossHair, MwMemberFlags_ReadWrite, 0x3F80, "Crosshair"),
    MW_MEMBER_NODREF(0x0B, "ShieldModel", ShieldModel, MwMemberFlags_ReadWrite, CPlugShieldModel, 0x3F80, "Shield model"),
    MW_MEMBER(0x0C, Bool, "IsCustom", IsCustom, MwMemberFlags_ReadOnly, 0x3F80, "Custom mode"),
    MW_MEMBER_NODREF(0x0D, "Script", Script, MwMemberFlags_ReadWrite, CPlugScriptWithSettings, 0x3F80, "Script"),
    MW_MEMBER_NODREF_ARRAY(0x0E, FastBuffer, "BulletModels", BulletModels, MwMemberFlags_Array, "BulletModel",
                           CPlugBulletModel, 0x2F80, "BulletModels"),
    MW_MEMBER_VIRTUAL(0x0F, Natural, "ParticleBlockCount", MwMemberFlags_ClassReadOnly, 0x2F80, "cParticleBlock"),
    MW_MEMBER_VIRTUAL(0x10, Action, "LogParticleBlockModelIds", 0x22, 0x2F80, "LogParticleBlockModelIds"),
MW_END_MEMBERS(CGameActionModel);

u32 CGameActionModel::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const u32 index = ActionMemberAt(path);
    switch (index) {
    case Member_ActionName: {
        // The caller gets a copy that later edits of the action leave alone.
        thread_local CFastString scratch;
        // The string is shared by all actions on the thread. Reading the name of a second action
        // overwrites the text that the first caller's out->Value points to, so a caller must use
        // or copy it before the next read.
        scratch.Clear();
        scratch.Append(ActionName);
        out->Value = &scratch;
        return MwParam_Ok;
    }
    case Member_IsAnimPartial: {
        // Without an animation or a clip there is no flag: it reads false.
        const CPlugAnimClip* clip = FirstAnimClip(Anim);
        out->SetScratch<u32>(clip ? clip->Params.IsPartial : 0u);
        return MwParam_Ok;
    }
    case Member_ParticleBlockCount:
        out->SetScratch<u32>(ParticleBlocks.Count);
        return MwParam_Ok;
    default:
        return Super::GetParam(path, out);
    }
}

namespace {

void SetFlag(CMwParamInfo* info, u32 flag, bool on)
{
    // Changes the given bits and leaves the others: with Words[0] at 0x14, turning 0x4 off gives
    // 0x10.
    info->Words[0] = on ? (info->Words[0] | flag) : (info->Words[0] & ~flag);
}

} // namespace

// Which members an editor shows depends on the action's type and mode.
void CGameActionModel::GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context)
{
    // Super goes first so that the bits and text set below are the last word.
    Super::GetParamInfo(path, info, context);
    if (!path || !info)
        return;
    constexpr u32 Shown = 0x4;
    constexpr u32 Custom = 0x10;
    const bool custom = IsCustom != 0;
    const u32 member = ActionMemberAt(path);
    // One element of Projectiles or Beams (the path ends at its index): the
    // record's element text is that model's name.
    if ((member == Member_Projectiles || member == Member_Beams) && path->GetRemaining() == 2 &&
        path->PeekKind(1) == MwParamPathKind_Index) {
        const CFastBuffer<CMwNod*>& models = member == Member_Projectiles ? Projectiles : Beams;
        const uintptr_t index = path->PeekEntry(1);
        // An index past the end or an empty entry leaves Text as Super set it. Otherwise Text
        // points at the name inside the model, so it is good only while that model lives.
        if (index < models.Count && models.Items[index])
            info->Text = member == Member_Projectiles
                             ? &static_cast<const CPlugCustomBulletModel*>(models.Items[index])->Name
                             : &static_cast<const CPlugCustomBeamModel*>(models.Items[index])->Name;
        info->Words[0] |= 0x2;
        return;
    }
    switch (member) {
    case Member_Projectiles:
        // For a laser action that is not custom, projectiles are hidden and beams shown; making it
        // custom shows both lists and sets the second bit on both.
        SetFlag(info, Shown, ActionType == GameActionType_Undefined || ActionType == GameActionType_Bullet || custom);
        SetFlag(info, Custom, custom);
        break;
    case Member_Beams:
        SetFlag(info, Shown, ActionType == GameActionType_Undefined || ActionType == GameActionType_Laser || custom);
        SetFlag(info, Custom, custom);
        break;
    case Member_CrossHair:
        // Custom mode plays no part here: a custom action of type Static still hides the
        // crosshair.
        SetFlag(info, Shown, ActionType == GameActionType_Bullet || ActionType == GameActionType_Laser);
        break;
    case Member_ShieldModel:
        SetFlag(info, Shown, ActionType == GameActionType_Shield);
        break;
    case Member_Script:
        SetFlag(info, 0x10000000u, custom);
        break;
    default:
        // Members without a case return before the 0x2 bit is set, keeping exactly what Super
        // gave.
        return;
    }
    info->Words[0] |= 0x2;
}

u32 CGameActionModel::SetParam(CMwParamPath* path, const void* value)
{
    const u32 index = ActionMemberAt(path);
    switch (index) {
    case Member_ActionName:
        // A null value leaves the name alone and still counts as success, unlike the partial flag
        // below, which answers with a bad path.
        if (value) {
            const CFastString* text = static_cast<const CFastString*>(value);
            // The text is copied before the name is cleared, because value may point at ActionName
            // itself, and clearing first would lose it.
            CFastString copy;
            copy.Append(*text);
            ActionName.Clear();
            ActionName.Append(copy);
        }
        return MwParam_Ok;
    case Member_IsAnimPartial: {
        // Without an animation or a clip there is nothing to change: a bad path.
        CPlugAnimClip* clip = FirstAnimClip(Anim);
        if (!clip || !value)
            return MwParam_BadPath;
        const u32 partial = *static_cast<const u32*>(value);
        clip->Params.IsPartial = partial;
        // The flag lives in two places when the clip has a curve clip. Both are set so they agree;
        // GetParam reads the clip's copy alone.
        if (clip->CurveClip)
            clip->CurveClip->Params.IsPartial = partial;
        return MwParam_Ok;
    }
    case Member_LogParticleBlockModelIds:
        return MwParam_Ok;
    default:
        return Super::SetParam(path, value);
    }
}

void CGameActionModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // The old and the new id share one layout and one run of version numbers, so both continue
    // below.
    if (chunkId != ActionChunk && chunkId != OldActionChunk) {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = CurrentVersion;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    ArchiveMain(archive, chunkId, version);
}

// The statement order is the stored format. A new field needs a higher CurrentVersion and a test
// here, and a field that is given up must still be read for the versions that had it.
void CGameActionModel::ArchiveMain(CClassicArchive* archive, u32 chunkId, u32 version)
{
    const bool reading = !archive->IsWriting;
    if (version >= 25)
        archive->DoNodRef(ShieldModel);
    // Version 24 alone stores the shield as two references of its own in place of a shield model,
    // so a model is made to hold them.
    if (version == 24 && reading) {
        auto* shield = new CPlugShieldModel;
        SetNod(ShieldModel, shield);
        shield->Shape.Archive(archive, MwClassId_None, chunkId);
        shield->ShieldVisModel.Archive(archive, MwClassId_None, chunkId);
    }
    if (version >= 23)
        archive->DoStringInt(&Name);
    if (version >= 22)
        archive->DoNat32(&InventoryItemClass);
    // Versions 21 to 23 carry two words here that no field keeps. In a version 22 file they follow
    // the inventory class directly.
    if (version >= 21 && version <= 23)
        DropNat32s(archive, 2);
    if (version >= 19)
        ArchiveFileTracks(archive, chunkId);
    if (version >= 17)
        archive->DoStringInt(&Description);
    if (version >= 16)
        ArchiveBeams(archive, version);
    // Files before version 15 have no flag and count as plain, so ArchiveScript gives them a
    // generated script even where they store one.
    if (version >= 15)
        archive->DoBool(&IsCustom);
    else
        IsCustom = 0;
    if (version >= 26) {
        archive->DoString(&ActionName);
    } else if (version >= 14) {
        // Versions 14 to 25 store the name as an id, whose text is taken over; from 26 it is a
        // string, and before 14 the name is fixed.
        CMwId id;
        id.Archive(archive);
        if (reading) {
            ActionName.Clear();
            ActionName.Append(id.GetText());
        }
    } else if (reading) {
        ActionName.Clear();
        ActionName.Append("Action");
    }
    if (version >= 13)
        archive->DoNat32(&ActionType);
    else
        ActionType = GameActionType_Undefined;
    if (version >= 9)
        GaugeId.Archive(archive);
    // Versions 8 and 9 store the settings here in form 2. From version 10 they move into
    // ArchiveSteps with a form number of their own, and before 8 the defaults stay.
    if (version == 8 || version == 9)
        DoSettings(archive, Settings, 2);
    if (version >= 10)
        ArchiveSteps(archive, chunkId);
    ArchiveProjectiles(archive, version);
    // Layouts assumed for files before version 5, which store no track versions. Later files
    // overwrite both with the stored numbers.
    u32 idTrackVersion = 2;
    u32 blockVersion = 1;
    if (version >= 5) {
        idTrackVersion = IdTrackVersion;
        blockVersion = ParticleBlockVersion;
        archive->DoNat32(&idTrackVersion);
        archive->DoNat32(&blockVersion);
    }
    // This string still has its place in the stream but no field: a read drops the text, and a
    // write stores the empty local.
    CFastString legacy;
    archive->DoString(&legacy);
    // Versions up to 5 list bullet models here, and ArchiveProjectiles has skipped exactly those
    // versions, so a file fills Projectiles by one way or the other.
    if (version <= 5 && reading)
        ReadOldBulletModels(archive);
    archive->DoNodRef(Anim);
    // Must stay after the type, settings, steps, beams and both forms of projectiles: a plain
    // action's script is generated inside this call from what has been read so far.
    ArchiveScript(archive, version);
    ArchiveIcons(archive, chunkId, version);
    if (version >= 1)
        ArchiveTracks(archive, idTrackVersion, blockVersion);
    if (reading)
        AddDefaultGraphToAnim();
    if (version >= 20) {
        u32 dropped = 0;
        archive->DoBool(&dropped);
    }
}

void CGameActionModel::ArchiveFileTracks(CClassicArchive* archive, u32 chunkId)
{
    u32 f = FileTrackVersion;
    archive->DoNat32(&f);
    if (!DoRecordList(archive, FileTracks, 12))
        return;
    for (u32 i = 0; i < FileTracks.Count; ++i) {
        SGameActionFileTrack& track = *FileTracks.Items[i];
        if (!DoPlainList(archive, track.Keys, 20))
            return;
        for (u32 k = 0; k < track.Keys.Count; ++k)
            for (f32& value : track.Keys.Items[k].Values)
                archive->DoReal(&value);
        // Version 0 has a file reference ahead of the flag, which is read and dropped; version 1
        // stores its reference after the flag instead.
        if (f < 1) {
            CSystemFid* dropped = nullptr;
            archive->DoFid(&dropped);
        }
        archive->DoBool(&track.TrackFlag);
        if (f >= 1)
            track.File.Archive(archive, MwClassId_None, chunkId);
    }
}

void CGameActionModel::ArchiveSteps(CClassicArchive* archive, u32 chunkId)
{
    (void)chunkId;
    u32 settingsVersion = SettingsVersion;
    u32 stepVersion = StepVersion;
    // Both version numbers precede the settings, so the step version is read well before the steps
    // it describes.
    archive->DoNat32(&settingsVersion);
    archive->DoNat32(&stepVersion);
    DoSettings(archive, Settings, settingsVersion);
    if (!DoRecordList(archive, Steps, 8))
        return;
    for (u32 i = 0; i < Steps.Count; ++i) {
        SGameActionStep& step = *Steps.Items[i];
        // Archived apart from the rest of the step because DoStep switches on it.
        archive->DoNat32(&step.Kind);
        DoStep(archive, step, stepVersion);
    }
}

// The action made its custom bullets and beams and is their one owner: their
// lists go with them.
void CGameActionModel::ReleaseProjectiles()
{
    for (u32 i = 0; i < Projectiles.Count; ++i)
        if (Projectiles.Items[i])
            static_cast<CPlugCustomBulletModel*>(Projectiles.Items[i])->ReleaseLists();
    // The models' lists must be gone by now: this drops the references, after which the pointers
    // may no longer be used.
    MwNodBuffer_ReleaseAll(Projectiles);
}

void CGameActionModel::ReleaseBeams()
{
    for (u32 i = 0; i < Beams.Count; ++i)
        if (Beams.Items[i])
            static_cast<CPlugCustomBeamModel*>(Beams.Items[i])->ReleaseLists();
    MwNodBuffer_ReleaseAll(Beams);
}

void CGameActionModel::ArchiveProjectiles(CClassicArchive* archive, u32 version)
{
    if (version < 6)
        return;
    // Version 6 has projectiles but no number for their layout, which is then 0; from version 7
    // the number is stored.
    u32 subVersion = 0;
    if (version >= 7) {
        subVersion = ProjectileVersion;
        archive->DoNat32(&subVersion);
    }
    u32 count = 0;
    if (!DoCount(archive, Projectiles.Count, 4, &count))
        return;
    if (!archive->IsWriting) {
        // Reading into an action that already has projectiles replaces them. Each new one is
        // counted before it goes into the list, as ReleaseProjectiles gives one reference back per
        // entry.
        ReleaseProjectiles();
        for (u32 i = 0; i < count; ++i) {
            auto* bullet = new CPlugCustomBulletModel;
            bullet->AddRef();
            Projectiles.Add(bullet);
        }
    }
    for (u32 i = 0; i < Projectiles.Count; ++i)
        static_cast<CPlugCustomBulletModel*>(Projectiles.Items[i])->Archive(archive, subVersion);
}

void CGameActionModel::ArchiveBeams(CClassicArchive* archive, u32 version)
{
    u32 subVersion = BeamVersion;
    archive->DoNat32(&subVersion);
    // The stored number is read to keep the stream in step, but versions 16 and 17 ignore it:
    // their beams are read in layout 1 whatever it says.
    if (version < 18)
        subVersion = 1;
    u32 count = 0;
    if (!DoCount(archive, Beams.Count, 4, &count))
        return;
    if (!archive->IsWriting) {
        ReleaseBeams();
        for (u32 i = 0; i < count; ++i) {
            auto* beam = new CPlugCustomBeamModel;
            beam->AddRef();
            Beams.Add(beam);
        }
    }
    for (u32 i = 0; i < Beams.Count; ++i)
        static_cast<CPlugCustomBeamModel*>(Beams.Items[i])->Archive(archive, subVersion);
}

// Old files list bullet models; each becomes a custom bullet set up from it.
// A null entry is skipped: there is nothing to set a custom bullet up from.
void CGameActionModel::ReadOldBulletModels(CClassicArchive* archive)
{
    u32 count = 0;
    // The current count is given as 0 because this runs only when reading, where the stored count
    // replaces it.
    if (!DoCount(archive, 0, 4, &count))
        return;
    MwNodBuffer_ReleaseAll(BulletModels);
    for (u32 i = 0; i < count; ++i) {
        CMwNod* nod = nullptr;
        archive->DoNodRef(nod);
        BulletModels.Add(nod);
    }
    // Conversion waits until the whole list of references has been read, so the stream work and
    // the set-up of bullets do not mix.
    for (u32 i = 0; i < BulletModels.Count; ++i) {
        if (!BulletModels.Items[i] || !BulletModels.Items[i]->IsA(CPlugBulletModel::ClassInfo.ClassId))
            continue;
        auto* custom = new CPlugCustomBulletModel;
        custom->AddRef();
        custom->InitFromBulletModel(static_cast<const CPlugBulletModel*>(BulletModels.Items[i]));
        Projectiles.Add(custom);
    }
    MwNodBuffer_ReleaseAll(BulletModels);
    BulletModels.Free();
}

void CGameActionModel::ArchiveScript(CClassicArchive* archive, u32 version)
{
    const bool reading = !archive->IsWriting;
    if (version <= 10) {
        CMwNod* old = nullptr;
        archive->DoNodRef(old);
        if (!IsCustom) {
            SetGeneratedScript();
        } else if (old) {
            auto* script = new CPlugScriptWithSettings;
            script->SetScript(old);
            SetNod(Script, script);
        }
        ReleaseNod(old);
        return;
    }
    // A custom action's script is real data and goes through the stream both ways.
    if (IsCustom) {
        archive->DoNodRef(Script);
        return;
    }
    // For a plain action a write stores a null reference here, never the generated script that
    // Script holds; a read takes whatever is there so that it can be dropped.
    CMwNod* stored = nullptr;
    archive->DoNodRef(stored);
    if (!reading)
        return;
    if (stored) {
        // The game sends this text with no line end; the log's one-call entry
        // ends it with the log's own, which keeps the next line apart.
        CFastString line;
        line.Append("Action ");
        line.AppendStringInt(Name);
        line.Append(" is not custom, but has a script : discarding it");
        ClassicLog_LogLine(line.GetText());
        ReleaseNod(stored);
    }
    SetGeneratedScript();
}

// An animation file of one clip and no graph cannot be played by an action:
// it gets the default graph, one state over its clip.
void CGameActionModel::SetFileContext(const RelFileNameRef& base, const CSystemFid* file)
{
    CSystemDataRoots_MaskFromFid(base, FileContext, file ? file : Fid);
}

void CGameActionModel::AddDefaultGraphToAnim()
{
    if (!Anim || !Anim->IsA(CPlugAnimFile::ClassInfo.ClassId))
        return;
    auto* anim = static_cast<CPlugAnimFile*>(Anim);
    // A file with two clips, or with a graph already, is left as it is. Since the graph is added
    // to the animation nod itself, a second read that finds the same nod adds no second one.
    if (anim->Clips.Count != 1 || anim->Graphs.Count != 0)
        return;
    auto* graph = new CPlugAnimGraph;
    graph->AddRef();
    graph->Name = CMwId();
    graph->DefaultState = CMwId();
    graph->Blending = CPlugAnimGraph::Normal;
    if (graph->States.SetCount(1)) {
        graph->States.Items[0] = AnimGraphState();
        graph->States.Items[0].InitDefault();
    }
    // On success the list keeps the reference taken above; if the graph could not be added, that
    // reference is given back here and the graph goes with it.
    if (!anim->Graphs.Add(graph))
        graph->Release();
}

void CGameActionModel::SetGeneratedScript()
{
    auto* text = new CPlugFileTextScript;
    text->AddRef();
    GenerateScript(text->Text);
    auto* script = new CPlugScriptWithSettings;
    script->SetScript(text);
    // Gives back the hold this function took while the text was being filled; the script has been
    // handed the text by then.
    text->Release();
    // Replaces the former Script, so a change made to a plain action's script does not outlive a
    // read.
    SetNod(Script, script);
}

void CGameActionModel::ArchiveIcons(CClassicArchive* archive, u32 chunkId, u32 version)
{
    if (version >= 12) {
        Icon.Archive(archive, MwClassId_None, chunkId);
        CrossHair.Archive(archive, MwClassId_None, chunkId);
        return;
    }
    // Before version 12 a single bitmap is stored instead of two file references. Its image
    // becomes the icon, and the crosshair is not touched.
    CMwNod* bitmap = nullptr;
    archive->DoNodRef(bitmap);
    if (archive->IsWriting)
        return;
    CMwNod* image = nullptr;
    if (bitmap && bitmap->IsA(PlugClassId_Bitmap))
        image = static_cast<CPlugBitmap*>(bitmap)->Image.Nod;
    // The icon takes the image while the bitmap is still held, since releasing the bitmap first
    // could destroy the image. A missing bitmap or another class of nod sets a null icon.
    Icon.SetNod(image);
    ReleaseNod(bitmap);
}

void CGameActionModel::ArchiveTracks(CClassicArchive* archive, u32 idTrackVersion, u32 blockVersion)
{
    // Particle blocks come before id tracks in the stream, although ArchiveMain reads the two
    // version numbers the other way round.
    if (!DoRecordList(archive, ParticleBlocks, 12))
        return;
    for (u32 i = 0; i < ParticleBlocks.Count; ++i)
        DoParticleBlock(archive, *ParticleBlocks.Items[i], blockVersion);
    if (!DoRecordList(archive, IdTracks, 16))
        return;
    for (u32 i = 0; i < IdTracks.Count; ++i)
        DoIdTrack(archive, *IdTracks.Items[i], idTrackVersion);
}
