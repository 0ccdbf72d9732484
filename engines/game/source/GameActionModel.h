#pragma once
// CGameActionModel: an action an item holds in the shooter game (a weapon, a
// tool): what firing it costs, the steps it runs when fired and the models
// those steps use. A plain action (IsCustom false) stores no script: its
// script text is written again from these values by GenerateScript.
//
// Chunk 0x2E008000 (also read under the older id 0x03004000) holds all of it,
// at version 26; a plain action's script is written again at every read and
// never saved.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "GmVec.h"
#include "GmIso4.h"
#include "MwId.h"
#include "MwNod.h"
#include "PathNodRef.h"
#include "SystemDataRoots.h"

// Labels of ActionType.
enum EGameActionType : u32 {
    GameActionType_Undefined = 0,
    GameActionType_Bullet = 1,
    GameActionType_Laser = 2,
    GameActionType_Static = 3,
    GameActionType_Move = 4,
    GameActionType_Shield = 5,
};

struct SGameActionSettings {
    u32 Cooldown = 300;
    u32 EnergyCost = 1600;
    u32 EnergyMax = 6400;
    u32 SettingsFlagA = 0;
    u32 SettingsFlagB = 1;
};

// Kinds of step.
enum EGameActionStepKind : u32 {
    GameActionStep_Animation = 0,
    GameActionStep_Projectile = 1,
    GameActionStep_Laser = 2,
    GameActionStep_Text = 3,
    GameActionStep_Shield = 4,
    GameActionStep_Effect = 5,
};

// One step of an action. The kinds share one record in memory; each kind
// reads only its own fields. Kinds 1, 2 and 4 store one word that is a bool
// (OnPlayer) for kinds 1 and 2 and a float (Distance) for kind 4: both views
// are kept here and the chunk code chooses by kind.
struct SGameActionStep {
    u32 Delay = 0;
    u32 Kind = GameActionStep_Animation;
    // Animation, projectile, laser, shield.
    u32 ModelIndex = 0;
    u32 OnPlayer = 0; // kinds 1 and 2: the stored word as it is
    f32 Distance = 0.0f;
    GmVec3 Position = {0.0f, 0.0f, 0.0f};
    GmVec3 Direction = {0.0f, 0.0f, 0.0f};
    // Text step and state or area effect.
    CFastString Text;
    u32 Value = 0;
    // State or area effect.
    u32 IsArea = 0;
    u32 Duration = 0;
    u32 TickPeriod = 0;
    u32 ValuePerTick = 0;
    u32 CentredOnOwner = 0;
    f32 Radius = 3.0f;
    u32 AffectsOwner = 0;
    u32 AlliesOnly = 0;
    u32 EnemiesOnly = 0;
};

struct SGameActionParticleKey {
    f32 Time = 0.0f;
    GmIso4 Location;
    u32 FlagA = 1;
    u32 FlagB = 1;
    f32 Value = 0.0f;
    u32 FlagC = 1;
    GmVec3 Offset = {0.0f, 0.0f, 0.0f};
    u32 FlagD = 1;
};

struct SGameActionParticleBlock {
    SGameActionParticleBlock();
    ~SGameActionParticleBlock();
    SGameActionParticleBlock(const SGameActionParticleBlock&) = delete;
    SGameActionParticleBlock& operator=(const SGameActionParticleBlock&) = delete;

    CFastBuffer<SGameActionParticleKey> Keys;
    CFastBuffer<CMwId> ModelIds;
    u32 BlockFlagA = 0;
    u32 BlockFlagB = 0;
    u32 BlockFlagC = 0;
    f32 Scale = 1.0f;
    CMwNod* Emitter = nullptr; // counted CPlugParticleEmitterModel, made with the block
};

struct SGameActionIdKey {
    f32 A = 0.0f;
    u32 FlagA = 1;
    f32 B = 0.0f;
    u32 FlagB = 1;
    f32 C = 0.0f;
};

struct SGameActionIdTrack {
    CFastBuffer<SGameActionIdKey> Keys;
    CMwId Id;
    u32 TrackValue = 0;
    GmVec3 Vecs[4] = {};
    u32 TrackFlag = 1;
};

struct SGameActionFileKey {
    f32 Values[5] = {};
};

struct SGameActionFileTrack {
    CFastBuffer<SGameActionFileKey> Keys;
    PathNodRef File;
    u32 TrackFlag = 0;
};

class CGameActionModel : public CMwNod
{
    MW_DECLARE_CLASS(CGameActionModel, CMwNod)
public:
    CGameActionModel();
    ~CGameActionModel() override;

    // Writes the script text of a plain action from Settings, ActionType,
    // Projectiles, Beams and Steps into out (cleared first). Texts read from
    // files are escaped before they go into quoted script strings.
    void GenerateScript(CFastString& out) const;
    // Keeps in FileContext the context in which the action's relative file
    // names resolve: base narrowed to the folder of file, or, without one, of
    // the file the action was loaded from.
    void SetFileContext(const RelFileNameRef& base, const CSystemFid* file);

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context) override;

    PathNodRef Icon;      // a CPlugFileImg
    PathNodRef CrossHair; // a CPlugFileImg

    CFastStringInt Name;
    u32 InventoryItemClass = 0;
    u32 ActionType = GameActionType_Undefined;
    u32 IsCustom = 0;
    CFastBuffer<CMwNod*> Projectiles; // counted CPlugCustomBulletModel
    CFastBuffer<CMwNod*> Beams;       // counted CPlugCustomBeamModel
    SGameActionSettings Settings;
    CFastBuffer<SGameActionStep*> Steps; // owned
    CMwNod* Anim = nullptr;   // counted CPlugAnimFile
    CMwNod* Script = nullptr; // counted CPlugScriptWithSettings
    CFastBuffer<SGameActionParticleBlock*> ParticleBlocks; // owned
    CFastBuffer<SGameActionIdTrack*> IdTracks;             // owned
    CFastBuffer<SGameActionFileTrack*> FileTracks;         // owned
    CMwId GaugeId;
    CMwNod* ShieldModel = nullptr; // counted CPlugShieldModel
    CFastStringInt Description;
    CFastString ActionName;
    CFastBuffer<CMwNod*> BulletModels; // counted CPlugBulletModel; only while an old file is read
    RelFileNameRef FileContext{nullptr, 0, 0}; // not stored

private:
    void ArchiveMain(CClassicArchive* archive, u32 chunkId, u32 version);
    void ArchiveSteps(CClassicArchive* archive, u32 chunkId);
    void ReleaseProjectiles();
    void ReleaseBeams();
    void ArchiveProjectiles(CClassicArchive* archive, u32 version);
    void ArchiveBeams(CClassicArchive* archive, u32 version);
    void ReadOldBulletModels(CClassicArchive* archive);
    void ArchiveScript(CClassicArchive* archive, u32 version);
    void ArchiveIcons(CClassicArchive* archive, u32 chunkId, u32 version);
    void ArchiveTracks(CClassicArchive* archive, u32 idTrackVersion, u32 blockVersion);
    void ArchiveFileTracks(CClassicArchive* archive, u32 chunkId);
    void AddDefaultGraphToAnim();
    // A new text script written from the values, held by a new Script.
    void SetGeneratedScript();
};
