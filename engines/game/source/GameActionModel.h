#pragma once
// CGameActionModel: an action an item holds in the shooter game (a weapon, a
// tool): what firing it costs, the steps it runs when fired and the models
// those steps use. A plain action (IsCustom false) stores no script: its
// script text is written again from these values by GenerateScript.
//
// Only the values the script generator reads stand here so far; the action's
// one chunk is still unread (it is skippable, so a stream holding actions
// steps over them and still loads).

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "GmVec.h"
#include "MwNod.h"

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
    bool SettingsFlagA = false;
    bool SettingsFlagB = true;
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
    bool OnPlayer = false;
    f32 Distance = 0.0f;
    GmVec3 Position = {0.0f, 0.0f, 0.0f};
    GmVec3 Direction = {0.0f, 0.0f, 0.0f};
    // Text step and state or area effect.
    CFastString Text;
    u32 Value = 0;
    // State or area effect.
    bool IsArea = false;
    u32 Duration = 0;
    u32 TickPeriod = 0;
    u32 ValuePerTick = 0;
    bool CentredOnOwner = false;
    f32 Radius = 3.0f;
    bool AffectsOwner = false;
    bool AlliesOnly = false;
    bool EnemiesOnly = false;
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

    CFastStringInt Name;
    u32 ActionType = GameActionType_Undefined;
    bool IsCustom = false;
    CFastBuffer<CMwNod*> Projectiles; // counted CPlugCustomBulletModel
    CFastBuffer<CMwNod*> Beams;       // counted CPlugCustomBeamModel
    SGameActionSettings Settings;
    CFastBuffer<SGameActionStep*> Steps; // owned
    CFastString ActionName;
};
