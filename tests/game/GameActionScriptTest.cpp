// The script text of a plain action against hand-written texts, one per case,
// and every generated text through the script language's scanner and grammar.
#include "GameActionModel.h"

#include "../script/ScriptParseTestSupport.h"
#include "GameTestEnvironment.h"
#include "LogTestSupport.h"
#include "PlugCustomBeamModel.h"
#include "PlugCustomBulletModel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

// The fixtures are kept with plain line ends and a final one for editing; the
// generated text joins its lines with CR LF and ends on the closing brace.
std::string Golden(const char* name)
{
    // Opened in binary mode so that the line ends arrive as they are in the fixture on every
    // platform; the conversion below counts on plain line feeds. A file that cannot be opened
    // fails the expectation and is then treated as empty text.
    std::ifstream file(std::string(TORVU_ACTION_FIXTURES) + "/" + name + ".txt", std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    std::stringstream content;
    content << file.rdbuf();
    std::string text = content.str();
    // Takes away one line feed at most, so a fixture that is meant to end in a blank line still
    // can.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

// The caller owns the one reference taken here and has to give it back with Release.
CGameActionModel* NewAction()
{
    auto* action = new CGameActionModel;
    action->AddRef();
    return action;
}

// The step belongs to the action's list; the returned pointer is for filling in further fields.
// Steps run in the order they are added, and the position in the list is the number that appears
// in the names of generated constants.
SGameActionStep* AddStep(CGameActionModel& action, u32 kind, u32 delay = 0)
{
    auto* step = new SGameActionStep;
    step->Kind = kind;
    step->Delay = delay;
    action.Steps.Add(step);
    return step;
}

// The beam goes straight into the list, so the reference the list stands for is counted by hand
// first.
void AddBeam(CGameActionModel& action, const char* name)
{
    auto* beam = new CPlugCustomBeamModel;
    beam->AddRef();
    beam->Name.Append(name);
    action.Beams.Add(beam);
}

void AddProjectile(CGameActionModel& action, const char* name)
{
    auto* bullet = new CPlugCustomBulletModel;
    bullet->AddRef();
    bullet->Name.Append(name);
    action.Projectiles.Add(bullet);
}

// An effect step becomes an area one through IsArea alone; without it the same kind yields a state
// text, as in the quote case below. The values are a base that cases alter through the returned
// pointer.
SGameActionStep* AddArea(CGameActionModel& action, bool centred)
{
    SGameActionStep* step = AddStep(action, GameActionStep_Effect);
    step->IsArea = true;
    step->CentredOnOwner = centred;
    step->Text.Append("heal");
    step->Duration = 3000;
    step->TickPeriod = 500;
    step->ValuePerTick = 10;
    return step;
}

// The game's script classes are not part of this program: the parse takes
// them as other names of classes that are, since only their being classes
// matters to the grammar.
const SScriptClassName GameScriptClasses[] = {
    {"CDqAction", "CGameActionModel"},
    {"CDqPlayer", "CGameItemModel"},
    {"CDqActionEvent", "CGameCtnCollector"},
};

// Ties the parser to a catalog that knows the names above. Base classes are constructed before
// members, so CScriptTestText receives the address of a catalog that does not exist yet and may do
// no more than keep it during construction.
struct CGameScriptText : CScriptTestText {
    CGameScriptText() : CScriptTestText(&Catalog) {}
    CScriptClassCatalog Catalog{GameScriptClasses, u32(std::size(GameScriptClasses))};
};

std::string Generate(const CGameActionModel& action)
{
    CFastString text;
    action.GenerateScript(text);
    return std::string(text.GetText() ? text.GetText() : "", text.GetLength());
}

// Name becomes part of the test's name and must be unique and free of spaces. Golden names the
// fixture, which several cases may share. Fill alters a new action before its text is generated.
struct SScriptCase {
    const char* Name;
    const char* Golden;
    std::function<void(CGameActionModel&)> Fill;
};

// A case that shares the "NoSteps" fixture states that its change has no effect on the text: a
// text step adds nothing, and the shield type keeps the condition of a default action.
const SScriptCase ScriptCases[] = {
    {"NoSteps", "NoSteps", [](CGameActionModel&) {}},
    {"TextStepAddsNothing", "NoSteps",
     [](CGameActionModel& a) {
         SGameActionStep* step = AddStep(a, GameActionStep_Text, 40);
         step->Text.Append("ignored");
     }},
    {"ActionType4StandsStill", "ActionType4", [](CGameActionModel& a) { a.ActionType = GameActionType_Move; }},
    {"ActionType5KeepsDefaultCondition", "NoSteps", [](CGameActionModel& a) { a.ActionType = GameActionType_Shield; }},
    {"ProjectileOnPlayer", "ProjectileOnPlayer",
     [](CGameActionModel& a) { AddStep(a, GameActionStep_Projectile)->OnPlayer = true; }},
    {"ProjectileAtLocation", "ProjectileAtLocation",
     [](CGameActionModel& a) {
         AddProjectile(a, "Rocket");
         SGameActionStep* step = AddStep(a, GameActionStep_Projectile);
         step->Position = {1.25f, 2.5f, 3.75f};
         step->Direction = {0.0f, 0.0f, 1.0f};
     }},
    {"ShieldIndex0", "ShieldOff",
     [](CGameActionModel& a) { AddStep(a, GameActionStep_Shield)->Distance = 2.5f; }},
    {"ShieldIndex1Delayed", "ShieldOnDelayed",
     [](CGameActionModel& a) {
         // Delay and model index differ from the shield case above, so the fixture covers both the
         // wait and the other index.
         SGameActionStep* step = AddStep(a, GameActionStep_Shield, 700);
         step->ModelIndex = 1;
         step->Distance = 1.25f; // one decimal, rounded to even: 1.2
     }},
    {"TwoAnimations", "TwoAnimations",
     [](CGameActionModel& a) {
         AddStep(a, GameActionStep_Animation)->OnPlayer = true;
         AddStep(a, GameActionStep_Animation)->OnPlayer = true;
     }},
    {"LaserDelayed", "LaserDelayed",
     [](CGameActionModel& a) {
         AddBeam(a, "Laser A");
         AddStep(a, GameActionStep_Laser, 250)->OnPlayer = true;
     }},
    {"AreaCentredNoFlags", "AreaCentredNoFlags", [](CGameActionModel& a) { AddArea(a, true); }},
    {"AreaCentredAffectsOwnerEnemiesOnly", "AreaCentredEnemies",
     [](CGameActionModel& a) {
         SGameActionStep* step = AddArea(a, true);
         step->AffectsOwner = true;
         step->EnemiesOnly = true;
     }},
    {"AreaOffCentreAlliesOnly", "AreaOffCentreAllies",
     [](CGameActionModel& a) {
         // Here position and radius are set as well, unlike in the centred cases. Both filters are
         // switched on to fix which of them decides.
         SGameActionStep* step = AddArea(a, false);
         step->Position = {0.0f, 0.0f, 4.5f};
         step->Radius = 5.5f;
         step->AlliesOnly = true;
         step->EnemiesOnly = true; // allies win
     }},
    {"StateTextWithQuoteAndLineFeed", "StateTextEscaped",
     [](CGameActionModel& a) {
         // The text holds a quote and a line feed, which cannot stand as they are inside a string
         // of the script.
         SGameActionStep* step = AddStep(a, GameActionStep_Effect, 100);
         step->Text.Append("say \"hi\"\n");
         step->Duration = 2000;
     }},
};

class GameActionScript : public ::testing::TestWithParam<SScriptCase>
{
};

// Two independent checks: the text must equal the fixture byte for byte, and the script grammar
// must accept it. The second also catches a fixture that was itself written wrongly.
TEST_P(GameActionScript, MatchesHandWrittenTextAndParses)
{
    CGameActionModel* action = NewAction();
    GetParam().Fill(*action);
    const std::string text = Generate(*action);
    EXPECT_EQ(text, Golden(GetParam().Golden));

    CGameScriptText parsed;
    parsed.Parse(text);
    const std::vector<std::string> messages = parsed.MessageTexts(true);
    // The first message is looked up only when the expectation fails, which means that the list is
    // not empty, so the index is valid.
    EXPECT_TRUE(messages.empty()) << messages[0];
    action->Release();
}

INSTANTIATE_TEST_SUITE_P(Cases, GameActionScript, ::testing::ValuesIn(ScriptCases),
                         [](const ::testing::TestParamInfo<SScriptCase>& info) { return info.param.Name; });

TEST(GameActionScriptText, ReservesRoomAndStartsAfresh)
{
    CGameActionModel* action = NewAction();
    CFastString text;
    // Text from before the call must be gone afterwards: the result has to equal the fixture, not
    // follow on from this.
    text.Append("left over");
    action->GenerateScript(text);
    EXPECT_GE(text.GetCapacity(), 16384u);
    EXPECT_EQ(std::string(text.GetText(), text.GetLength()), Golden("NoSteps"));
    action->Release();
}

TEST(GameActionScriptText, LargeValuesPrintAsTheirFloat)
{
    CGameActionModel* action = NewAction();
    // A 32-bit float has 24 significant bits. This value is 2 to the 24th plus 1, which falls
    // halfway between two floats and rounds to the even one, 16777216.
    action->Settings.Cooldown = 16777217; // the float holds 16777216
    const std::string text = Generate(*action);
    EXPECT_NE(text.find("#Setting C_Cooldown\t\t\t16777216\r\n"), std::string::npos);
    action->Release();
}

TEST(GameActionScriptText, ModelIndexPastTheListNamesTheFirstModelAndLogs)
{
    CGameActionModel* action = NewAction();
    action->Name.SetAscii("Blaster", 7);
    AddProjectile(*action, "Rocket");
    // Index 3 in a list of one. The text then gets "Projectile 1" rather than "Rocket", and the
    // log names the step and the list's size. The digit in C_ProjectileName0 is the step's number,
    // not the model's, which is why the laser, step 1, gives C_LaserName1.
    AddStep(*action, GameActionStep_Projectile)->ModelIndex = 3;
    AddBeam(*action, "Ray");
    AddStep(*action, GameActionStep_Laser)->ModelIndex = 1;
    CLogCapture log;
    const std::string text = Generate(*action);
    EXPECT_NE(text.find("#Const C_ProjectileName0 \"Projectile 1\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("#Const C_LaserName1 \"Beam 1\"\r\n"), std::string::npos);
    EXPECT_NE(log.Get().find("Action Blaster: step 0 names model 3 of 1"), std::string::npos) << log.Get();
    EXPECT_NE(log.Get().find("Action Blaster: step 1 names model 1 of 1"), std::string::npos) << log.Get();
    action->Release();
}

TEST(GameActionScriptText, ModelNamesAreEscaped)
{
    CGameActionModel* action = NewAction();
    AddProjectile(*action, "a\"); x = 1; //\\");
    AddStep(*action, GameActionStep_Projectile)->OnPlayer = true;
    const std::string text = Generate(*action);
    EXPECT_NE(text.find("#Const C_ProjectileName0 \"a\\\"); x = 1; //\\\\\"\r\n"), std::string::npos) << text;
    CGameScriptText parsed;
    parsed.Parse(text);
    EXPECT_TRUE(parsed.MessageTexts().empty());
    // The same name unescaped would have closed the string: the grammar
    // refuses that text, so the parse above is a real check.
    std::string raw = text;
    const std::string escaped = "a\\\"); x = 1; //\\\\\"";
    // The search text must be present, since replacing at a position that was not found throws; it
    // is the same piece that the first expectation looked for.
    raw.replace(raw.find(escaped), escaped.size(), "a\"); x = 1; //\\\"");
    CGameScriptText rawParsed;
    rawParsed.Parse(raw);
    EXPECT_FALSE(rawParsed.MessageTexts().empty());
    action->Release();
}

TEST(GameActionScriptText, AreaWithoutTickPeriodKeepsItsTextAndWarns)
{
    CGameActionModel* action = NewAction();
    action->Name.SetAscii("Nova", 4);
    // Put first so that the area step has number 1, which is the number looked for in both the
    // variable's name and the log.
    AddStep(*action, GameActionStep_Animation)->OnPlayer = true;
    // The energy between ticks depends on the tick period. With a period of 0 the text gets 0 for
    // it and is still generated, and the log says so.
    AddArea(*action, true)->TickPeriod = 0;
    CLogCapture log;
    const std::string text = Generate(*action);
    EXPECT_NE(text.find("declare AOEEnergyBetweenTicks1 = 0;\r\n"), std::string::npos);
    EXPECT_NE(log.Get().find("Action Nova: area step 1 has a tick period of 0"), std::string::npos) << log.Get();
    action->Release();
}

} // namespace
