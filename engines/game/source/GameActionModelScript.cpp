// The script text of a plain action: header and settings, step declarations,
// identifiers, hit events, the firing block, delayed and ticking blocks. The
// text is an output format read by the game, so every fragment stands as the
// game expects it, odd blanks included.

#include "GameActionModel.h"

#include "ClassicLog.h"
#include "FastStringFormat.h"
#include "PlugCustomBeamModel.h"
#include "PlugCustomBulletModel.h"

namespace {

// Turns a plain action's settings and steps into the text of its script, appended piece by piece
// to the caller's string. A step's position in the action's list is the number appended to its
// script variables, which is how a name declared by one section is met again in a later one. A
// delayed step gets an offset and a flag; the firing block only raises the flag, and a block of
// the step's own does the firing. Area steps add a block that repeats their effect. The sections
// must keep the order Write gives them, since later ones use what earlier ones declare.
constexpr u32 ScriptReserve = 16384;

// The names a step kind gives its script variables; Flag is also the firing
// line's fragment ("\t\tShootProj" ...) without its indentation.
struct SStepNames {
    const char* Offset; // "ProjOffset"
    const char* Flag;   // "ShootProj"
    const char* Prefix; // "Proj": CustomProjPos, ProjAngle, ...
};

constexpr SStepNames ProjectileNames = {"ProjOffset", "ShootProj", "Proj"};
constexpr SStepNames LaserNames = {"LaserOffset", "ShootLaser", "Laser"};
// WriteLocationBlock also spells AnimPos and AnimDirInOwnerRef out in full, so the Anim prefix
// cannot be changed here alone.
constexpr SStepNames AnimNames = {"AnimOffset", "PlayAnim", "Anim"};
constexpr SStepNames StateNames = {"BuffOffset", "StartBuff", "Buff"};
constexpr SStepNames AreaNames = {"AOEOffset", "StartAOE", "AOE"};

bool IsAreaStep(const SGameActionStep& step)
{
    return step.Kind == GameActionStep_Effect && step.IsArea;
}

// The names of a step that can be delayed; null for the kinds that cannot
// (shield, text, unknown).
const SStepNames* DelayableNames(const SGameActionStep& step)
{
    // An effect step takes one of two forms: with IsArea it ticks over an area, without it a state
    // is applied to the owner. Each form has its own variable names.
    switch (step.Kind) {
    case GameActionStep_Projectile: return &ProjectileNames;
    case GameActionStep_Laser: return &LaserNames;
    case GameActionStep_Animation: return &AnimNames;
    case GameActionStep_Effect: return step.IsArea ? &AreaNames : &StateNames;
    default: return nullptr;
    }
}

// Projectile, laser and animation steps carry a location of their own when
// they are not fired on the player.
bool HasLocation(const SGameActionStep& step)
{
    // Area steps are left out although they have a position: they have no direction and are
    // written by WriteAreaStart and WriteAreaTick instead.
    return (step.Kind == GameActionStep_Projectile || step.Kind == GameActionStep_Laser
            || step.Kind == GameActionStep_Animation)
        && !step.OnPlayer;
}

bool IsDelayedStep(const SGameActionStep& step)
{
    // A delay on a shield, text or unknown step does not count, because there are no names for its
    // flag and offset. A shield is therefore written in the firing block whatever its delay.
    return step.Delay != 0 && DelayableNames(step) != nullptr;
}

// Holds references to the action and the output, so both must outlive it. It is meant for a single
// Write: FirstLine is not set again afterwards.
class CActionScriptWriter
{
public:
    CActionScriptWriter(const CGameActionModel& action, CFastString& out) : Action(action), Out(out) {}

    void Write();

private:
    const CGameActionModel& Action;
    CFastString& Out;
    bool FirstLine = true;

    u32 StepCount() const { return Action.Steps.Count; }
    // Requires i below StepCount and a slot that holds a step.
    const SGameActionStep& StepAt(u32 i) const { return *Action.Steps.Items[i]; }
    // Takes a plain function pointer, so a lambda passed here cannot capture. The answer is false
    // for an action without steps.
    bool AnyStep(bool (*test)(const SGameActionStep&)) const
    {
        for (u32 i = 0; i < StepCount(); ++i)
            if (test(StepAt(i)))
                return true;
        return false;
    }

    // Starts a line: every line after the first is preceded by CR LF.
    CActionScriptWriter& Line(const char* text = "")
    {
        // The break goes before a line, not after it, so that later Add calls still extend the
        // current line and the script ends without a line break.
        if (!FirstLine)
            Out.Append("\r\n");
        FirstLine = false;
        Out.Append(text);
        return *this;
    }
    CActionScriptWriter& Add(const char* text)
    {
        Out.Append(text);
        return *this;
    }
    // A u32 printed as the 32-bit float it converts to, with no decimals.
    CActionScriptWriter& U(u32 value)
    {
        // A 32-bit float holds every whole number exactly only up to 16777216; above that the
        // printed number can differ from the stored one: 16777217 prints as 16777216.
        FastString_AppendFixed(Out, f32(value), 0);
        return *this;
    }
    CActionScriptWriter& R(f32 value, u32 decimals)
    {
        FastString_AppendFixed(Out, value, decimals);
        return *this;
    }
    // A text read from a file, inside a quoted script string: escaped so that
    // it cannot close the string and add code of its own.
    CActionScriptWriter& Quoted(const CFastString& text);
    CActionScriptWriter& Vec(const GmVec3& v)
    {
        // Includes the equals sign and the closing semicolon, so callers write just the
        // declaration and the variable's name before it.
        return Add(" = <").R(v.x, 2).Add(", ").R(v.y, 2).Add(", ").R(v.z, 2).Add(">;");
    }

    const char* ModelName(const SGameActionStep& step, u32 index) const;

    void WriteHeader();
    void WriteDeclarations();
    void WriteIdentifiers();
    void WriteHitEvents();
    void WriteFiring();
    void WriteStepBlocks();
    void WriteStepAction(const SGameActionStep& step, u32 i);
    void WriteLocationBlock(const SGameActionStep& step, u32 i);
    void WriteAreaStart(const SGameActionStep& step, u32 i);
    void WriteAreaTick(const SGameActionStep& step, u32 i);
};

CActionScriptWriter& CActionScriptWriter::Quoted(const CFastString& text)
{
    for (u32 k = 0; k < text.GetLength(); ++k) {
        const char c = text.GetText()[k];
        // A quote gains a backslash: a"b becomes a\"b. The backslash needs a case of its own, or
        // one at the end of a name would escape the closing quote.
        switch (c) {
        case '"': Out.Append("\\\""); break;
        case '\\': Out.Append("\\\\"); break;
        case '\n': Out.Append("\\n"); break;
        case '\r': Out.Append("\\r"); break;
        case '\t': Out.Append("\\t"); break;
        case '\b': Out.Append("\\b"); break;
        case '\f': Out.Append("\\f"); break;
        default: Out.AppendChar(c); break;
        }
    }
    return *this;
}

// A projectile or laser step names a model of its list by position. An empty
// list names the game's first model; a position past a non-empty list names
// it too, and the log says which step is at fault.
const char* CActionScriptWriter::ModelName(const SGameActionStep& step, u32 index) const
{
    // Any kind but a laser is looked up among the projectiles, so callers must pass shooting steps
    // only.
    const bool laser = step.Kind == GameActionStep_Laser;
    const u32 count = laser ? Action.Beams.Count : Action.Projectiles.Count;
    const char* fallback = laser ? "Beam 1" : "Projectile 1";
    if (count == 0)
        return fallback;
    if (step.ModelIndex >= count) {
        CFastString name;
        name.AppendStringInt(Action.Name);
        ClassicLog_LogLinef("Action %s: step %u names model %u of %u\r\n", name.GetText(), index,
                            step.ModelIndex, count);
        return fallback;
    }
    // A null slot within the list is not treated as a position past its end: the name is then
    // empty, with no log line and no fallback. The casts rely on each list holding models of its
    // own class.
    const CFastString* text = nullptr;
    if (laser && Action.Beams.Items[step.ModelIndex])
        text = &static_cast<const CPlugCustomBeamModel*>(Action.Beams.Items[step.ModelIndex])->Name;
    else if (!laser && Action.Projectiles.Items[step.ModelIndex])
        text = &static_cast<const CPlugCustomBulletModel*>(Action.Projectiles.Items[step.ModelIndex])->Name;
    return text && text->GetText() ? text->GetText() : "";
}

void CActionScriptWriter::WriteHeader()
{
    const SGameActionSettings& s = Action.Settings;
    Line("#RequireContext CDqAction");
    Line();
    Line("#Include \"TextLib\" as TextLib");
    Line("#Setting C_Cooldown\t\t\t").U(s.Cooldown);
    Line("#Setting C_EnergyCost\t\t").U(s.EnergyCost);
    Line("#Setting C_EnergyMax\t\t\t").U(s.EnergyMax);
    Line("#Setting C_EnergyReload\t\tTrue");
    for (u32 i = 0; i < StepCount(); ++i) {
        const SGameActionStep& step = StepAt(i);
        if (step.Kind == GameActionStep_Projectile || step.Kind == GameActionStep_Laser) {
            // Quoted takes a CFastString while ModelName returns a bare pointer, hence the local
            // copy. This is the one call to ModelName, so a wrong position is logged once per
            // generated script.
            CFastString name;
            name.Append(ModelName(step, i));
            Line(step.Kind == GameActionStep_Laser ? "#Const C_LaserName" : "#Const C_ProjectileName")
                .U(i).Add(" \"").Quoted(name).Add("\"");
        } else if (step.Kind == GameActionStep_Shield) {
            // Written even when the step's ModelIndex is 0, in which case WriteFiring creates no
            // shield for it.
            Line("#Setting C_ShieldDistance").U(i).Add(" ").R(step.Distance, 1);
        }
    }
    // One constant serves all animation steps; WriteIdentifiers refers to it without a step
    // number.
    if (AnyStep([](const SGameActionStep& st) { return st.Kind == GameActionStep_Animation; }))
        Line("#Const C_AnimName \"Anim1\"");
    // An area centred on the owner brings the library in too, though the calls to it are written
    // only for located steps and off-centre areas.
    if (AnyStep([](const SGameActionStep& st) { return HasLocation(st) || IsAreaStep(st); }))
        Line("#Include \"MathLib\" as MathLib");
    // The brace opened here is closed by the last line of Write, so the sections in between all
    // land inside main.
    Line("main() {");
    Line("Cooldown = C_Cooldown;");
    Line("EnergyMax = C_EnergyMax;");
    Line("EnergyCost = C_EnergyCost;");
    Line("EnergyReload = C_EnergyReload;");
    Line();
}

void CActionScriptWriter::WriteDeclarations()
{
    for (u32 i = 0; i < StepCount(); ++i) {
        const SGameActionStep& step = StepAt(i);
        const SStepNames* names = DelayableNames(step);
        // HasLocation holds only for kinds that DelayableNames covers, so names is not null in
        // this branch.
        if (HasLocation(step)) {
            Line("declare Custom").Add(names->Prefix).Add("Pos").U(i).Vec(step.Position);
            Line("declare Custom").Add(names->Prefix).Add("Dir").U(i).Vec(step.Direction);
        } else if (IsAreaStep(step) && !step.CentredOnOwner) {
            Line("declare CustomAOEPos").U(i).Vec(step.Position);
        }
        if (IsDelayedStep(step)) {
            // A projectile at position 2 with a delay of 500 gives "declare ProjOffset2 = 500;"
            // and then "declare ShootProj2= False;".
            Line("declare ").Add(names->Offset).U(i).Add(" = ").U(step.Delay).Add(";");
            Line("declare ").Add(names->Flag).U(i).Add("= False;");
        }
    }
    // All delayed steps share one fire time, so each delay counts from the firing and not from the
    // step before. WriteFiring sets the variable under the same test, and the two tests must stay
    // alike.
    if (AnyStep(IsDelayedStep))
        Line("declare FireTime = Now;");
}

void CActionScriptWriter::WriteIdentifiers()
{
    for (u32 i = 0; i < StepCount(); ++i) {
        const SGameActionStep& step = StepAt(i);
        if (step.Kind == GameActionStep_Projectile) {
            // Refers to the constant WriteHeader wrote under the same step number, so both loops
            // must pick the same kinds of step.
            Line("declare ProjectileId").U(i).Add(" = Projectile_GetModelId(C_ProjectileName").U(i).Add(");");
        } else if (step.Kind == GameActionStep_Laser) {
            Line("declare LaserId").U(i).Add(" = Projectile_GetModelId(C_LaserName").U(i).Add(");");
        } else if (step.Kind == GameActionStep_Animation) {
            Line("declare AnimId").U(i).Add(" = Anim_GetModelId(C_AnimName);");
        } else if (IsAreaStep(step)) {
            if (step.TickPeriod == 0) {
                // Kept as stored: the game divides by this period when it runs
                // the script, so the log names the step that will fail there.
                CFastString name;
                name.AppendStringInt(Action.Name);
                ClassicLog_LogLinef("Action %s: area step %u has a tick period of 0\r\n", name.GetText(), i);
            }
            Line("declare AOERadius").U(i).Add(" = ").R(step.Radius, 2).Add(";");
            // Kept squared so that the tick block can compare squared distances and needs no
            // square root.
            Line("declare AOERadiusSquare").U(i).Add(" = AOERadius").U(i).Add(" * AOERadius").U(i).Add(";");
            Line("declare AOEDuration").U(i).Add(" = ").U(step.Duration).Add(";");
            Line("declare AOEEnergyBetweenTicks").U(i).Add(" = ").U(step.TickPeriod).Add(";");
            Line("declare AOEValuePerTick").U(i).Add(" = ").U(step.ValuePerTick).Add(";");
            // The number of ticks: a duration of 3000 with a period of 1000 gives 3.
            Line("declare AOETotalTicks").U(i).Add(" = AOEDuration").U(i).Add(" / AOEEnergyBetweenTicks").U(i).Add(";");
            Line("declare AOENbTicks").U(i).Add(" = 0;");
            Line("declare AOELastTickTime").U(i).Add(" = Now;");
            Line("declare AOEEffectStarted").U(i).Add(" = False;");
            // Remembers where the owner stood when the area started. WriteAreaStart and
            // WriteAreaTick use it under this same condition.
            if (!step.CentredOnOwner)
                Line("declare AOEPositionStarted").U(i).Add(" = <0., 0., 0.>;");
        }
    }
    Line();
}

bool IsShooting(const SGameActionStep& step)
{
    return step.Kind == GameActionStep_Projectile || step.Kind == GameActionStep_Laser;
}

void CActionScriptWriter::WriteHitEvents()
{
    // Written once however many steps shoot, since the loop goes through all pending events. An
    // action that neither shoots projectiles nor lasers gets only the blank line below.
    if (AnyStep(IsShooting)) {
        Line("\tforeach (Event in PendingEvents) {");
        Line("\t\tswitch (Event.Type) {");
        Line("\t\t\tcase CDqActionEvent::EType::OnHitPlayer : {");
        Line("\t\t\t\tSendRulesEvent(\"damage\", [TextLib::ToText(Event.Damage)], Owner, Event.Player);");
        Line("\t\t\t}");
        Line("\t\t\tcase CDqActionEvent::EType::OnHitObject : {");
        Line("\t\t\t\tSendRulesEvent(\"damage\", [TextLib::ToText(Event.Damage)], Owner, Event.Player, Event.Object);");
        Line("\t\t\t}");
        Line("\t\t}");
        Line("\t}");
    }
    Line();
}

// The undelayed firing of a step, also the body of its delayed block.
void CActionScriptWriter::WriteStepAction(const SGameActionStep& step, u32 i)
{
    // Location is tested first: a located step is also a projectile, laser or animation and would
    // otherwise be created on the player. Steps matching no branch, such as text, write nothing.
    if (HasLocation(step)) {
        WriteLocationBlock(step, i);
    } else if (step.Kind == GameActionStep_Projectile) {
        Line("\t\tdeclare Proj").U(i).Add(" = Projectile_CreateOnPlayer(ProjectileId").U(i).Add(", Owner);");
    } else if (step.Kind == GameActionStep_Laser) {
        Line("\t\tdeclare Laser").U(i).Add(" = Projectile_CreateOnPlayer(LaserId").U(i).Add(", Owner);");
    } else if (step.Kind == GameActionStep_Animation) {
        Line("\t\tdeclare Anim").U(i).Add(" = Anim_PlayOnPlayer(AnimId").U(i).Add(", Owner);");
    } else if (IsAreaStep(step)) {
        WriteAreaStart(step, i);
    } else if (step.Kind == GameActionStep_Effect) {
        // Here the step's text is the first argument of a fixed event, whereas in WriteAreaTick it
        // is the name of the event itself.
        Line("\t\tSendRulesEvent(\"applystate\", [\"").Quoted(step.Text).Add("\", \"").U(step.Duration)
            .Add("\"], Owner, Owner);");
    }
}

void CActionScriptWriter::WriteFiring()
{
    // These two action types also require the owner to touch the ground and move slower than 0.1.
    // The rest of the condition is repeated in both lines, so a change to one belongs in the
    // other.
    if (Action.ActionType == GameActionType_Static || Action.ActionType == GameActionType_Move)
        Line("\tif (Owner.SpawnStatus == CDqPlayer::ESpawnStatus::Spawned && Owner.IsTouchingGround && Owner.Speed < 0.1 && IsActive && (Energy >= EnergyCost) && Cooldown_IsReady() && !Owner.IsOnTechNoWeapon && !Owner.IsInWater ) {");
    else
        Line("\tif (Owner.SpawnStatus == CDqPlayer::ESpawnStatus::Spawned && IsActive && (Energy >= EnergyCost) && Cooldown_IsReady() && !Owner.IsOnTechNoWeapon && !Owner.IsInWater ) {");
    // Cooldown and energy are charged once per firing, not once per step.
    Line("\t\tCooldown_Start();");
    Line("\t\tEnergy -= EnergyCost;");
    for (u32 i = 0; i < StepCount(); ++i) {
        const SGameActionStep& step = StepAt(i);
        if (step.Kind == GameActionStep_Shield) {
            // For a shield, ModelIndex is not looked up in a list here: it only decides whether
            // the shield is created.
            if (step.ModelIndex != 0) {
                Line();
                Line("\t\tdeclare ShieldPos").U(i).Add(" = < 0., 0.,  C_ShieldDistance").U(i).Add(">;");
                Line("\t\tdeclare Shield").U(i).Add(" = Shield_CreateOnPlayer(Owner);");
            }
        } else if (IsDelayedStep(step)) {
            // Nothing is fired yet; the raised flag lets the step's own block run once its offset
            // has passed.
            Line("\t\t").Add(DelayableNames(step)->Flag).U(i).Add(" = True;");
        } else {
            WriteStepAction(step, i);
        }
    }
    // One event covers the whole firing and is sent at once, even when all the shots are delayed.
    if (AnyStep(IsShooting))
        Line("\t\tSendRulesEvent(\"fire\", Text[], Owner, Null);");
    if (AnyStep(IsDelayedStep))
        Line("\t\tFireTime = Now;");
    Line("\t}");
}

void CActionScriptWriter::WriteStepBlocks()
{
    for (u32 i = 0; i < StepCount(); ++i) {
        const SGameActionStep& step = StepAt(i);
        if (IsDelayedStep(step)) {
            const SStepNames* names = DelayableNames(step);
            Line();
            // The comparison is strict: with an offset of 500 the step still waits when exactly
            // 500 has passed. FireTime equals Now in the pass that fires, so a delayed step does
            // not go off in that same pass.
            Line("\tif (Owner.SpawnStatus == CDqPlayer::ESpawnStatus::Spawned && Now - FireTime > ")
                .Add(names->Offset).U(i).Add(" && ").Add(names->Flag).U(i).Add(") {");
            WriteStepAction(step, i);
            if (!IsAreaStep(step))
                Line("\t\t").Add(names->Flag).U(i).Add(" = False;");
            Line("\t}");
        }
        // Applies to delayed and undelayed areas alike, because the tick block waits on
        // AOEEffectStarted, which WriteAreaStart raises from whichever block starts the area.
        if (IsAreaStep(step))
            WriteAreaTick(step, i);
    }
}

// The projectile's location block; the laser's and the animation's follow it
// with their own prefix. The laser's last line keeps "Proj" as its variable.
void CActionScriptWriter::WriteLocationBlock(const SGameActionStep& step, u32 i)
{
    // Called for located steps only, for which DelayableNames is never null.
    const char* p = DelayableNames(step)->Prefix;
    Line();
    Line("\t\tdeclare ").Add(p).Add("Angle").U(i).Add(" =");
    Line("\t\tMathLib::OrientedAngle(");
    Line("\t\t<Owner.AimDirection.X, 0., Owner.AimDirection.Z> ,");
    Line("\t\t<0., 0., 1.>);");
    Line();
    Line("\t\tdeclare Custom").Add(p).Add("PosInOwnerRef").U(i).Add(" = ");
    // Turns the custom offset about the vertical axis by the owner's aim angle: X becomes X cos -
    // Z sin, Z becomes X sin + Z cos, and Y is kept. At 90 degrees an offset of <1, 0, 0> becomes
    // <0, 0, 1>.
    Line("\t\t<Custom").Add(p).Add("Pos").U(i).Add(".X * MathLib::Cos(").Add(p).Add("Angle").U(i)
        .Add(") - Custom").Add(p).Add("Pos").U(i).Add(".Z * MathLib::Sin(").Add(p).Add("Angle").U(i).Add("),");
    Line("\t\tCustom").Add(p).Add("Pos").U(i).Add(".Y,");
    Line("\t\tCustom").Add(p).Add("Pos").U(i).Add(".X * MathLib::Sin(").Add(p).Add("Angle").U(i)
        .Add(") + Custom").Add(p).Add("Pos").U(i).Add(".Z * MathLib::Cos(").Add(p).Add("Angle").U(i).Add(")>;");
    Line();
    // The turned offset is added to the owner's position. The direction below is turned the same
    // way but gets nothing added, as it has no origin.
    Line("\t\tdeclare ").Add(p).Add("Pos").U(i).Add(" = Owner.Position + Custom").Add(p).Add("PosInOwnerRef").U(i).Add(";");
    Line();
    Line("\t\tdeclare ").Add(p).Add("DirInOwnerRef").U(i).Add(" = ");
    Line("\t\t<Custom").Add(p).Add("Dir").U(i).Add(".X * MathLib::Cos(").Add(p).Add("Angle").U(i)
        .Add(") - Custom").Add(p).Add("Dir").U(i).Add(".Z * MathLib::Sin(").Add(p).Add("Angle").U(i).Add("),");
    Line("\t\tCustom").Add(p).Add("Dir").U(i).Add(".Y, ");
    Line("\t\tCustom").Add(p).Add("Dir").U(i).Add(".X * MathLib::Sin(").Add(p).Add("Angle").U(i)
        .Add(") + Custom").Add(p).Add("Dir").U(i).Add(".Z * MathLib::Cos(").Add(p).Add("Angle").U(i).Add(")>;");
    Line();
    if (step.Kind == GameActionStep_Animation) {
        // The literal names match those built above from the prefix "Anim". The call takes no
        // velocity, so the method returns before the projectile lines.
        Line("\t\tdeclare Anim").U(i).Add(" = Anim_PlayAtLocation(AnimId").U(i).Add(", AnimPos").U(i)
            .Add(", AnimDirInOwnerRef").U(i).Add(");");
        return;
    }
    const char* id = step.Kind == GameActionStep_Laser ? "LaserId" : "ProjectileId";
    Line("\t\tdeclare ").Add(p).Add("Vel").U(i).Add(" = <0., 0., 0.>;");
    // Step numbers are shared by all kinds, so a laser at position 2 can declare Proj2 without
    // clashing with a projectile's variable.
    Line("\t\tdeclare Proj").U(i).Add(" = Projectile_CreateAtLocation(").Add(id).U(i).Add(", Owner, ").Add(p)
        .Add("Pos").U(i).Add(", ").Add(p).Add("DirInOwnerRef").U(i).Add(" , ").Add(p).Add("Vel").U(i).Add(");");
}

void CActionScriptWriter::WriteAreaStart(const SGameActionStep& step, u32 i)
{
    Line("\t\tAOEEffectStarted").U(i).Add(" = True;");
    Line("\t\tAOENbTicks").U(i).Add(" = 0;");
    // The starting position is stored once, so the area does not follow the owner as he moves.
    if (!step.CentredOnOwner)
        Line("\t\tAOEPositionStarted").U(i).Add(" = Owner.Position;");
    // Set back by one period so that the tick condition already holds and the first tick needs no
    // wait.
    Line("\t\tAOELastTickTime").U(i).Add(" = Now - AOEEnergyBetweenTicks").U(i).Add(";");
}

void CActionScriptWriter::WriteAreaTick(const SGameActionStep& step, u32 i)
{
    Line();
    // With 3 total ticks and a period of 1000, an undelayed area ticks at 0, 1000 and 2000 after
    // its start. The count is then 3, and the next pass, with the period not yet over, takes the
    // else branch, which ends the effect.
    Line("\tif (Owner.SpawnStatus == CDqPlayer::ESpawnStatus::Spawned && AOEEffectStarted").U(i)
        .Add(" && Now - AOELastTickTime").U(i).Add(" >= AOEEnergyBetweenTicks").U(i).Add(" && AOENbTicks").U(i)
        .Add(" <= AOETotalTicks").U(i).Add(") {");
    Line("\t\tforeach (Player in Players) {");
    if (step.CentredOnOwner) {
        Line("\t\t\tdeclare Vec3 VecDist = Owner.Position - Player.Position;");
    } else {
        Line();
        // The angle is taken again at each tick from the current aim, so an off-centre area swings
        // round its stored starting position as the owner turns.
        Line("\t\t\tdeclare AOEAngle").U(i).Add(" =");
        Line("\t\t\tMathLib::OrientedAngle(");
        Line("\t\t\t<Owner.AimDirection.X, 0., Owner.AimDirection.Z> ,");
        Line("\t\t\t<0., 0., 1.>);");
        Line();
        Line("\t\t\tdeclare CustomAOEPosInOwnerRef").U(i).Add(" = ");
        Line("\t\t\t<CustomAOEPos").U(i).Add(".X * MathLib::Cos(AOEAngle").U(i).Add(") - CustomAOEPos").U(i)
            .Add(".Z * MathLib::Sin(AOEAngle").U(i).Add("),");
        Line("\t\t\tCustomAOEPos").U(i).Add(".Y,");
        Line("\t\t\tCustomAOEPos").U(i).Add(".X * MathLib::Sin(AOEAngle").U(i).Add(") + CustomAOEPos").U(i)
            .Add(".Z * MathLib::Cos(AOEAngle").U(i).Add(")>;");
        Line("\t\t\tdeclare AOEPos").U(i).Add(" = AOEPositionStarted").U(i).Add(" + CustomAOEPosInOwnerRef").U(i).Add(";");
        Line();
        Line("\t\t\tdeclare Vec3 VecDist = AOEPos").U(i).Add(" - Player.Position;");
    }
    Line("\t\t\tdeclare Real SquareDist = (VecDist.X * VecDist.X) + (VecDist.Y * VecDist.Y) + (VecDist.Z * VecDist.Z);");
    // A player exactly on the edge is left out: with a radius of 5, an offset of <3, 0, 4> gives
    // 25, which is not below 25.
    Line("\t\t\tif (SquareDist < AOERadiusSquare").U(i).Add(") {");
    // Counts the optional conditions opened, so that as many braces are closed after the event.
    // Excluding the owner and keeping allies only opens 2.
    u32 opened = 0;
    if (!step.AffectsOwner) {
        Line("\t\t\t\tif (Player != Owner) {");
        ++opened;
    }
    // When both clan options are set, AlliesOnly wins.
    if (step.AlliesOnly) {
        Line("\t\t\t\tif (Player.CurrentClan == Owner.CurrentClan) {");
        ++opened;
    } else if (step.EnemiesOnly) {
        Line("\t\t\t\tif (Player.CurrentClan != Owner.CurrentClan) {");
        ++opened;
    }
    Line("\t\t\t\tSendRulesEvent(\"").Quoted(step.Text).Add("\", [\"").U(step.ValuePerTick).Add("\"], Owner, Player);");
    for (u32 k = 0; k < opened; ++k)
        Line("\t\t\t\t}");
    Line("\t\t\t}");
    Line("\t\t}");
    Line("\t\tAOELastTickTime").U(i).Add(" = Now;");
    Line("\t\tAOENbTicks").U(i).Add("+=1;");
    Line("\t}");
    Line("\telse if (AOEEffectStarted").U(i).Add(" && AOENbTicks").U(i).Add(" == AOETotalTicks").U(i).Add(") {");
    Line("\t\tAOEEffectStarted").U(i).Add(" = False;");
    Line("\t}");
}

void CActionScriptWriter::Write()
{
    // Firing must come before the step blocks: an area started there then gets its first tick in
    // the same pass of the script.
    WriteHeader();
    WriteDeclarations();
    WriteIdentifiers();
    WriteHitEvents();
    WriteFiring();
    WriteStepBlocks();
    Line("}");
}

} // namespace

void CGameActionModel::GenerateScript(CFastString& out) const
{
    // The script replaces whatever the caller's string held.
    out.Clear();
    out.Reserve(ScriptReserve, false);
    CActionScriptWriter(*this, out).Write();
}
