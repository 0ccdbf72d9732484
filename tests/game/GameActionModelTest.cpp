// The action model's chunk against hand-written bytes: a new action, a custom
// one with its script, and the oldest form with its bullet-model list.
#include "GameActionModel.h"

#include "ArchiveTestSupport.h"
#include "GameTestEnvironment.h"
#include "LogTestSupport.h"
#include "MemberAccessTestSupport.h"
#include "MwParamInfo.h"
#include "MwParamValue.h"
#include "PlugAnimClip.h"
#include "PlugAnimFile.h"
#include "PlugBulletModel.h"
#include "PlugCustomBeamModel.h"
#include "PlugCustomBulletModel.h"
#include "PlugFileTextScript.h"
#include "PlugAnimGraph.h"
#include "PlugScriptWithSettings.h"
#include "PlugShieldModel.h"
#include "RefArchiveTestSupport.h"
#include "SystemFidsFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

// Stands for "no node" wherever a body holds a node reference. Any other reference in these bodies
// is an index into the node list handed to the read, so 0 means the first node of that list, not
// null.
constexpr u32 None = 0xFFFFFFFFu;

// A skippable chunk: its id, the skip marker, the body's size, the body.
Bytes SkippableChunk(u32 chunkId, const Bytes& body)
{
    // The size word counts the body alone, without the three header words: a body of 40 bytes
    // gives a chunk of 52.
    Bytes bytes;
    Word(bytes, chunkId);
    Word(bytes, 0x534B4950u);
    Word(bytes, u32(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// The body of a new action at version 26; isCustom stores the script
// reference given (a plain action always stores none).
Bytes NewActionBody(u32 isCustom = 0, u32 script = None, u32 anim = None)
{
    // With its default arguments this is both what an untouched action writes and what a read of
    // one must accept, so the same bytes serve as expectation and as input. script and anim are
    // indices into the read's node list; passing 0 without giving a list would name a node that is
    // not there.
    Bytes b;
    // One identifier table serves the whole body. Names have to be appended through this one
    // object and in stored order, since how a later name is written can depend on those before it.
    CIdBytes ids;
    Word(b, 26);
    Word(b, None); // shield model
    Word(b, 0);    // name
    Word(b, 0);    // inventory class
    Word(b, 1);    // file-track sub-version
    Word(b, 0);    // file tracks
    Word(b, 0);    // description
    Word(b, 6);    // beam sub-version
    Word(b, 0);    // beams
    Word(b, isCustom);
    String(b, "Action");
    Word(b, 0); // action type
    ids.Name(b, "FXGauge_Gauge_EnergyBall_Normal");
    // In order: settings sub-version 4, step sub-version 3, cooldown 300, the middle setting 1600,
    // energy maximum 6400, flag A 0, flag B 1, and no steps. Both sub-versions come before the
    // settings, although the steps follow them.
    for (u32 w : {4u, 3u, 300u, 1600u, 6400u, 0u, 1u, 0u}) // sub-versions, settings, steps
        Word(b, w);
    Word(b, 19); // projectile sub-version
    Word(b, 0);  // projectiles
    Word(b, 4);  // id-track sub-version
    Word(b, 9);  // particle-block sub-version
    Word(b, 0);  // legacy string
    Word(b, anim);
    Word(b, script);
    for (u32 w : {0u, None, 0u, None}) // icon and crosshair: empty path, no nod
        Word(b, w);
    Word(b, 0); // particle blocks
    Word(b, 0); // id tracks
    Word(b, 0); // final bool
    return b;
}

// Gives the text at the end of the chain action, script with settings, text file. A missing link
// yields a marker instead, so a failed comparison shows where the chain stopped. The casts are
// unchecked: the action's script must be a CPlugScriptWithSettings and its file a
// CPlugFileTextScript.
std::string ScriptText(const CGameActionModel& action)
{
    if (!action.Script)
        return "<none>";
    auto* withSettings = static_cast<CPlugScriptWithSettings*>(action.Script);
    if (!withSettings->Script)
        return "<no file>";
    const CFastString& text = static_cast<CPlugFileTextScript*>(withSettings->Script)->Text;
    // A std::string cannot be built from a null pointer, so a string without a buffer is replaced
    // by an empty literal. The length is passed along, which keeps the comparison exact even if
    // the text holds a zero byte.
    return std::string(text.GetText() ? text.GetText() : "", text.GetLength());
}

TEST(GameActionModel, NewActionSavesItsDefaultsAndGetsAGeneratedScriptOnRead)
{
    CGameActionModel action;
    // The writer's result is the whole chunk stream and so ends with the end marker, while the
    // single-chunk read below is given the chunk without it.
    EXPECT_EQ(RefArchive_WriteChunks(action), CatBytes({SkippableChunk(0x2E008000, NewActionBody()), ChunkStreamEnd}));

    CGameActionModel back;
    EXPECT_EQ(RefArchive_ReadChunk(back, SkippableChunk(0x2E008000, NewActionBody())), 0u);
    EXPECT_EQ(std::string(back.ActionName.GetText()), "Action");
    EXPECT_EQ(back.Settings.Cooldown, 300u);
    EXPECT_EQ(back.Settings.SettingsFlagB, 1u);
    // The expected text comes from the same action after the read, so this comparison shows that
    // the read stored what GenerateScript makes of the fields just read. That the values
    // themselves arrive is shown by the setting line searched for next, where 6400 is the stored
    // energy maximum.
    CFastString expected;
    back.GenerateScript(expected);
    EXPECT_EQ(ScriptText(back), std::string(expected.GetText(), expected.GetLength()));
    EXPECT_NE(ScriptText(back).find("#Setting C_EnergyMax\t\t\t6400\r\n"), std::string::npos);

    // Saving again stores no script: the plain action's text is not kept.
    EXPECT_EQ(RefArchive_WriteChunks(back), CatBytes({SkippableChunk(0x2E008000, NewActionBody()), ChunkStreamEnd}));
}

TEST(GameActionModel, CustomActionKeepsItsScriptAndAPlainOneDropsAStoredOne)
{
    // This reference keeps the script alive across both actions; the first one is destroyed at the
    // end of its block while the second still needs the node in its list.
    CMwNodRef script(new CPlugScriptWithSettings);
    {
        CGameActionModel action;
        // The body says custom and names script 0, which is the only entry of the list. The write
        // below gets the same list, so the node is stored again as index 0 and the bytes can match
        // exactly.
        EXPECT_EQ(RefArchive_ReadChunk(action, SkippableChunk(0x2E008000, NewActionBody(1, 0)), {script.Get()}), 0u);
        EXPECT_EQ(action.Script, script.Get());
        EXPECT_EQ(RefArchive_WriteChunks(action, {script.Get()}),
                  CatBytes({SkippableChunk(0x2E008000, NewActionBody(1, 0)), ChunkStreamEnd}));
    }
    CGameActionModel plain;
    // The body stores an empty name, which replaces "Zap" before the script is reached. That is
    // why the message expected below has two spaces after "Action": the name between them is
    // already empty.
    plain.Name.SetAscii("Zap", 3);
    // The capture has to exist before the read, because the message is logged while the chunk is
    // being read.
    CLogCapture log;
    EXPECT_EQ(RefArchive_ReadChunk(plain, SkippableChunk(0x2E008000, NewActionBody(0, 0)), {script.Get()}), 0u);
    // Discarding the stored script does not leave the action without one: a plain action gets a
    // generated text instead, recognised here by its context line.
    EXPECT_NE(plain.Script, script.Get());
    EXPECT_NE(ScriptText(plain).find("#RequireContext CDqAction"), std::string::npos);
    EXPECT_NE(log.Get().find("Action  is not custom, but has a script : discarding it"), std::string::npos) << log.Get();
}

TEST(GameActionModel, OldestFormTurnsItsBulletModelsIntoProjectilesSkippingNullOnes)
{
    // The node that index 0 in the body refers to. The list has two entries, null and this one, so
    // exactly one projectile may come out of it.
    CMwNodRef bullet(new CPlugBulletModel);
    Bytes b;
    Word(b, 0);    // version
    Word(b, 0);    // legacy string
    Word(b, 2);    // bullet models
    Word(b, None); // a null entry
    Word(b, 0);    // the bullet model
    Word(b, None); // anim
    Word(b, None); // old script
    Word(b, None); // old icon bitmap
    CGameActionModel action;
    // Set to a value other than 0 beforehand, so that the 0 expected after the read can only come
    // from the read. This form stores no action type.
    action.ActionType = 3;
    EXPECT_EQ(RefArchive_ReadChunk(action, SkippableChunk(0x2E008000, b), {bullet.Get()}), 0u);
    EXPECT_EQ(action.Projectiles.Count, 1u);
    // The bullet models are just a stage on the way: once converted, their list is empty and only
    // Projectiles holds the result.
    EXPECT_EQ(action.BulletModels.Count, 0u);
    EXPECT_EQ(action.ActionType, 0u);
    EXPECT_EQ(std::string(action.ActionName.GetText()), "Action");
    EXPECT_NE(action.Script, nullptr);
}

TEST(GameActionModel, AOneClipAnimationGainsOneGraphAndOneWithAGraphIsLeftAlone)
{
    CMwNodRef anim(new CPlugAnimFile);
    auto* file = static_cast<CPlugAnimFile*>(anim.Get());
    file->AddClip(CMwId(), -1, -1);
    // Both passes read into a new action but share one animation file. The first pass finds a clip
    // and no graph and adds one; the second finds that graph and must add nothing, so the count is
    // 1 after each.
    for (u32 read = 0; read < 2; ++read) {
        CGameActionModel action;
        EXPECT_EQ(RefArchive_ReadChunk(action, SkippableChunk(0x2E008000, NewActionBody(0, None, 0)), {file}), 0u);
        // An assertion rather than an expectation, since the lines after the loop index the first
        // graph and must not run if there is none.
        ASSERT_EQ(file->Graphs.Count, 1u) << "read " << read;
    }
    const AnimGraphState& state = file->Graphs.Items[0]->States.Items[0];
    EXPECT_EQ(file->Graphs.Items[0]->States.Count, 1u);
    EXPECT_EQ(state.ConditionCount, 1u);
    EXPECT_NE(state.BaseNode, nullptr);
    EXPECT_TRUE(file->Graphs.Items[0]->DefaultState.IsUnassigned());

    // The graph is made for a file with a single clip. With two clips and no graph the read
    // succeeds as well, but leaves the file without one.
    CMwNodRef twoClips(new CPlugAnimFile);
    auto* two = static_cast<CPlugAnimFile*>(twoClips.Get());
    two->AddClip(CMwId(), -1, -1);
    two->AddClip(CMwId(), -1, -1);
    CGameActionModel action;
    EXPECT_EQ(RefArchive_ReadChunk(action, SkippableChunk(0x2E008000, NewActionBody(0, None, 0)), {two}), 0u);
    EXPECT_EQ(two->Graphs.Count, 0u);
}

TEST(GameActionModel, ClassServedMembers)
{
    const CMwClassInfo& info = CGameActionModel::ClassInfo;
    // Created on the heap with a reference of its own, since nodes are counted; the Release at the
    // end of the test gives it back.
    CGameActionModel* action = new CGameActionModel;
    action->AddRef();
    action->ParticleBlocks.Add(new SGameActionParticleBlock);
    action->ParticleBlocks.Add(new SGameActionParticleBlock);
    EXPECT_EQ(TestMember_GetWord(action, info, 0x0F), 2u) << "ParticleBlockCount";
    {
        CTestMemberPath log(info, 0x10);
        // This member acts as a command, so it is set with no value at all. Success is 0, and the
        // count is checked again to show that the list is untouched.
        EXPECT_EQ(log.Set(action, nullptr), 0u);
        EXPECT_EQ(action->ParticleBlocks.Count, 2u) << "LogParticleBlockModelIds changes nothing";
    }
    {
        CTestMemberPath name(info, 0x01);
        CFastString text;
        text.Append("Dash");
        EXPECT_EQ(name.Set(action, &text), 0u);
        EXPECT_EQ(std::string(action->ActionName.GetText()), "Dash");
        CMwParamValue out;
        ASSERT_EQ(name.Get(action, &out), 0u);
        // The name is changed after it was fetched: the fetched value must still read "Dash" and
        // not "Dash!", so a Get has to hand out a copy rather than a pointer to the live string.
        action->ActionName.Append("!");
        EXPECT_EQ(std::string(static_cast<const CFastString*>(out.Value)->GetText()), "Dash");
    }
    // Without an animation the partial flag reads false and a write answers 2.
    EXPECT_EQ(TestMember_GetWord(action, info, 0x07), 0u);
    {
        CTestMemberPath partial(info, 0x07);
        const u32 yes = 1;
        EXPECT_EQ(partial.Set(action, &yes), 2u);
    }
    // With a clip the flag lives in its play parameters.
    CMwNodRef anim(new CPlugAnimFile);
    static_cast<CPlugAnimFile*>(anim.Get())->AddClip(CMwId(), -1, -1);
    // The count is raised by hand for the pointer stored in Anim on the next line; the local
    // reference keeps its own count beside it.
    anim.Get()->AddRef();
    action->Anim = anim.Get();
    {
        CTestMemberPath partial(info, 0x07);
        const u32 yes = 1;
        EXPECT_EQ(partial.Set(action, &yes), 0u);
        // The action keeps no flag of its own here: the value written through the member arrives
        // in the first clip's parameters, and the read below takes it from there.
        EXPECT_EQ(static_cast<CPlugAnimFile*>(anim.Get())->Clips.Items[0]->Params.IsPartial, 1u);
        EXPECT_EQ(TestMember_GetWord(action, info, 0x07), 1u);
    }
    action->Release();
}

// The tail every version from 12 on shares after the projectiles: the track
// sub-versions, the legacy string, anim, script, icons, tracks.
void Tail(Bytes& b, u32 version)
{
    // The id-track sub-version, then the particle-block sub-version. They stand together here,
    // well ahead of the lists they describe.
    Word(b, 4);
    Word(b, 9);
    Word(b, 0);    // legacy string
    Word(b, None); // anim
    Word(b, None); // script
    // From version 12 on there are two icons, each a path followed by a node, four words when
    // empty. Before that there is a single node reference, so a wrong branch would shift
    // everything after it by three words.
    if (version >= 12)
        for (u32 w : {0u, None, 0u, None})
            Word(b, w);
    else
        Word(b, None); // old icon bitmap
    // No particle blocks and no id tracks. The bool that closes bodies of version 24 and 26 is not
    // written here; those callers append it themselves.
    Word(b, 0);
    Word(b, 0);
}

// Versions 10 to 14: the action name (14), the type (13 and up), the gauge,
// the settings and no steps, no projectiles.
Bytes MidVersionBody(u32 version)
{
    Bytes b;
    CIdBytes ids;
    Word(b, version);
    // Newer versions put fields in front of the gauge. Version 14 starts with name, type, gauge;
    // version 13 with type, gauge; versions 10 to 12 with the gauge at once.
    if (version >= 14)
        ids.Name(b, "Blast");
    if (version >= 13)
        Word(b, 2);
    ids.Name(b, "Gauge");
    // Settings sub-version 4 and step sub-version 3, then 10, 20 and 30 as the three settings,
    // flag A 0, flag B 1, no steps. The 30 is the energy maximum the tests look for.
    for (u32 w : {4u, 3u, 10u, 20u, 30u, 0u, 1u, 0u})
        Word(b, w);
    Word(b, 19);
    Word(b, 0);
    Tail(b, version);
    return b;
}

// Version 17: the description, then one beam stored at sub-version 6 (a word
// that versions before 18 did not mean: the beam is read in the first form),
// the custom flag, then the version-14 part.
TEST(GameActionModel, Version17ReadsItsBeamsInTheFirstForm)
{
    Bytes b;
    CIdBytes ids;
    Word(b, 17);
    Word(b, 0); // description
    Word(b, 6); // beam sub-version, read as 1
    Word(b, 1); // one beam
    String(b, "Ray");
    for (u32 w : {10u, 0u, 10u, 0u}) // two empty nod lists
        Word(b, w);
    // The first beam form has three identifiers and three reals after its lists. The last real,
    // 3.5, is checked as Real3, which shows that none before it was skipped or read twice.
    for (int i = 0; i < 3; i++)
        ids.Unassigned(b);
    Real(b, 1.5f);
    Real(b, 2.5f);
    Real(b, 3.5f);
    Word(b, 0); // not custom
    // The rest as version 14 has it (one identifier table for the whole body).
    ids.Name(b, "Blast");
    Word(b, 2);
    ids.Name(b, "Gauge");
    for (u32 w : {4u, 3u, 10u, 20u, 30u, 0u, 1u, 0u})
        Word(b, w);
    Word(b, 19);
    Word(b, 0);
    Tail(b, 17);
    CGameActionModel action;
    ASSERT_EQ(RefArchive_ReadChunk(action, SkippableChunk(0x2E008000, b)), 0u);
    ASSERT_EQ(action.Beams.Count, 1u);
    const auto* beam = static_cast<const CPlugCustomBeamModel*>(action.Beams.Items[0]);
    EXPECT_EQ(std::string(beam->Name.GetText()), "Ray");
    EXPECT_FLOAT_EQ(beam->Real3, 3.5f);
    EXPECT_EQ(std::string(action.ActionName.GetText()), "Blast") << "what follows the beam is read in place";
    // The name and this setting lie behind the beam. Reading the beam in the layout of sub-version
    // 6 would leave the archive at another position and both would come out wrong.
    EXPECT_EQ(action.Settings.EnergyMax, 30u);
}

// A stored version with the name and type expected after reading it; where the version does not
// store one of them, the expected value is the default.
struct SOldVersionCase {
    u32 Version;
    const char* ActionName;
    u32 ActionType;
};

TEST(GameActionModel, OlderVersionsTakeTheirNameTypeAndScript)
{
    // The name is stored from version 14 and the type from 13. So 14 gives "Blast" and 2, 13 gives
    // "Action" and 2, and the older three give "Action" and 0.
    for (const SOldVersionCase& c : {SOldVersionCase{14, "Blast", 2}, SOldVersionCase{13, "Action", 2},
                                     SOldVersionCase{12, "Action", 0}, SOldVersionCase{11, "Action", 0},
                                     SOldVersionCase{10, "Action", 0}}) {
        CGameActionModel action;
        // Type and name are spoiled first, the default name becoming "Actionx". An old version
        // must therefore set the fields it does not store, not merely leave them alone.
        action.ActionType = 5;
        action.ActionName.Append("x");
        EXPECT_EQ(RefArchive_ReadChunk(action, SkippableChunk(0x2E008000, MidVersionBody(c.Version))), 0u) << c.Version;
        EXPECT_EQ(std::string(action.ActionName.GetText()), c.ActionName) << c.Version;
        EXPECT_EQ(action.ActionType, c.ActionType) << c.Version;
        EXPECT_EQ(action.Settings.EnergyMax, 30u) << c.Version;
        EXPECT_NE(ScriptText(action).find("#Setting C_EnergyMax\t\t\t30\r\n"), std::string::npos) << c.Version;
    }
}

// A version-26 body with the settings in form `form` and one step of kind 5
// written at step sub-version `stepVersion`.
Bytes SettingsAndAreaStepBody(u32 form, u32 stepVersion)
{
    Bytes b;
    CIdBytes ids;
    // Version 26, no shield model, empty name, inventory class 0, file-track sub-version 1 with no
    // tracks, no description, beam sub-version 6 with no beams, not custom.
    for (u32 w : {26u, None, 0u, 0u, 1u, 0u, 0u, 6u, 0u, 0u})
        Word(b, w);
    String(b, "Action");
    Word(b, 0);
    ids.Name(b, "Gauge");
    Word(b, form);
    Word(b, stepVersion);
    for (u32 w : {10u, 20u, 30u})
        Word(b, w);
    // Forms 1 and 2 have three extra words before flag A, and form 2 sixteen more after it. They
    // are given values other than 0 so that a reader who fails to skip them meets a wrong flag or
    // step count.
    if (form <= 2) {
        for (u32 w : {1u, 1u, 9u}) // dropped
            Word(b, w);
        Word(b, 1); // flag A
        if (form == 2)
            for (u32 i = 0; i < 16; ++i)
                Word(b, 7); // dropped
    } else {
        // Form 3 ends with flag A. Form 4 adds flag B, written as 0 because an action starts with
        // 1: this way a stored flag can be told from a default one.
        Word(b, 1); // flag A
        if (form >= 4)
            Word(b, 0); // flag B
    }
    Word(b, 1); // one step
    Word(b, 5); // kind
    // Step sub-versions 2 and 3 get the same bytes here. Sub-version 1 lacks these two flags, and
    // sub-version 0 also lacks the radius and the words that follow it.
    if (stepVersion >= 2) {
        Word(b, 1); // affects owner
        Word(b, 1); // area
    }
    if (stepVersion >= 1) {
        Real(b, 6.5f);
        Word(b, 1); // allies only
        Word(b, 0);
    }
    for (u32 w : {0u, 3000u, 500u, 10u})
        Word(b, w);
    String(b, "heal");
    Word(b, 1); // centred
    for (f32 r : {1.0f, 2.0f, 3.0f})
        Real(b, r);
    // Only sub-version 0 has three more reals after the position. Nothing of them is checked by
    // value, but the projectile part behind them can be read only if they are consumed.
    if (stepVersion == 0)
        for (f32 r : {4.0f, 5.0f, 6.0f})
            Real(b, r);
    Word(b, 19);
    Word(b, 0);
    Tail(b, 26);
    Word(b, 0); // final bool
    return b;
}

TEST(GameActionModel, SettingsFormsAndAreaStepSubVersions)
{
    // Sixteen combinations, since settings form and step sub-version are stored independently. The
    // step lies behind the settings, so its text "heal" comes out right only when the settings
    // were consumed to the exact word.
    for (u32 form = 1; form <= 4; ++form) {
        for (u32 stepVersion = 0; stepVersion <= 3; ++stepVersion) {
            CGameActionModel action;
            EXPECT_EQ(RefArchive_ReadChunk(action, SkippableChunk(0x2E008000, SettingsAndAreaStepBody(form, stepVersion))),
                      0u) << form << "/" << stepVersion;
            EXPECT_EQ(action.Settings.Cooldown, 10u);
            EXPECT_EQ(action.Settings.EnergyMax, 30u);
            EXPECT_EQ(action.Settings.SettingsFlagA, 1u);
            // Forms 1 to 3 do not store flag B and must leave it at its default of 1, while form 4
            // brings the stored 0.
            EXPECT_EQ(action.Settings.SettingsFlagB, form >= 4 ? 0u : 1u);
            ASSERT_EQ(action.Steps.Count, 1u);
            const SGameActionStep& step = *action.Steps.Items[0];
            EXPECT_EQ(step.Kind, 5u);
            EXPECT_EQ(step.IsArea, stepVersion >= 2 ? 1u : 0u);
            EXPECT_EQ(step.AffectsOwner, stepVersion >= 2 ? 1u : 0u);
            // Where the sub-version stores no radius the step must end up with 3.0, and from
            // sub-version 1 on with the stored 6.5.
            EXPECT_EQ(step.Radius, stepVersion >= 1 ? 6.5f : 3.0f);
            EXPECT_EQ(step.AlliesOnly, stepVersion >= 1 ? 1u : 0u);
            EXPECT_EQ(step.Duration, 3000u);
            EXPECT_EQ(std::string(step.Text.GetText()), "heal");
            EXPECT_EQ(step.CentredOnOwner, 1u);
            EXPECT_EQ(step.Position.z, 3.0f);
        }
    }
}

// A version-26 body with one file track, one particle block and one id track
// at the sub-versions given.
Bytes TracksBody(u32 f, u32 p, u32 t)
{
    Bytes b;
    CIdBytes ids;
    for (u32 w : {26u, None, 0u, 0u})
        Word(b, w);
    Word(b, f);
    Word(b, 1); // one file track
    Word(b, 1); // one key
    // The five values of the key. The test looks at the last one, so a key read with fewer values
    // would be noticed.
    for (f32 r : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
        Real(b, r);
    // Sub-version 0 has its file as one word before the track flag; sub-version 1 has a path and a
    // node after the flag instead.
    if (f < 1)
        Word(b, None); // the old file reference
    Word(b, 1);        // track flag
    if (f >= 1)
        for (u32 w : {0u, None})
            Word(b, w);
    for (u32 w : {0u, 6u, 0u, 0u})
        Word(b, w);
    String(b, "Action");
    Word(b, 0);
    ids.Name(b, "Gauge");
    for (u32 w : {4u, 3u, 300u, 1600u, 6400u, 0u, 1u, 0u, 19u, 0u})
        Word(b, w);
    // The two sub-versions come in the opposite order to their lists: the id tracks' first,
    // although the particle blocks are stored first below. Swapping them would read each list in
    // the other's form.
    Word(b, t);
    Word(b, p);
    for (u32 w : {0u, None, None, 0u, None, 0u, None})
        Word(b, w);
    Word(b, 1); // one particle block
    Word(b, 1); // one key
    Real(b, 0.5f);
    // The key's location: nine reals of an identity rotation, then the translation 7, 8, 9. The
    // 2.5 after it is the key's value.
    for (f32 r : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 7.0f, 8.0f, 9.0f})
        Real(b, r);
    Real(b, 2.5f);
    for (f32 r : {0.1f, 0.2f, 0.3f})
        Real(b, r);
    if (p >= 5)
        for (u32 w : {1u, 0u, 0u}) // dropped, C, D
            Word(b, w);
    if (p >= 6)
        for (u32 w : {0u, 0u}) // A, B
            Word(b, w);
    Word(b, 1); // one model id
    // Sub-version 0 stores the model id as a raw word outside the identifier table; later ones
    // store it as a name, which goes through the table and so affects the track name below.
    if (p == 0)
        Word(b, 0x40000005u);
    else
        ids.Name(b, "Spark");
    // Two words that sub-versions 0 and 1 alone have. Sub-version 2 stores neither them nor the
    // flags that begin with 3, which makes it the shortest ending of a block.
    if (p <= 1)
        for (u32 w : {1u, 1u})
            Word(b, w);
    if (p >= 3)
        Word(b, 1);
    if (p >= 4)
        Word(b, 1);
    if (p >= 7)
        Word(b, 1);
    if (p >= 8)
        Real(b, 2.0f);
    if (p >= 9)
        Word(b, 0xFACADE01u); // the emitter's chunk stream, empty
    Word(b, 1); // one id track
    Word(b, 1); // one key
    for (f32 r : {1.0f, 2.0f, 3.0f})
        Real(b, r);
    if (t >= 4)
        for (u32 w : {0u, 0u})
            Word(b, w);
    ids.Name(b, "Track");
    // Twelve reals counting from 0 fill four vectors of three, so the z of the last one must read
    // 11.
    for (u32 i = 0; i < 12; ++i)
        Real(b, f32(i));
    if (t <= 2)
        Word(b, 1); // dropped
    if (t >= 1)
        Word(b, 42);
    if (t >= 2)
        Word(b, 0);
    Word(b, 0); // final bool
    return b;
}

TEST(GameActionModel, TracksAndParticleBlocksAtEverySubVersion)
{
    // One hundred combinations: two file-track, ten particle-block and five id-track sub-versions.
    // Each list sits behind the one before it, so an error in one form also shows in the fields of
    // the next.
    for (u32 f = 0; f <= 1; ++f) {
        for (u32 p = 0; p <= 9; ++p) {
            for (u32 t = 0; t <= 4; ++t) {
                CGameActionModel action;
                ASSERT_EQ(RefArchive_ReadChunk(action, SkippableChunk(0x2E008000, TracksBody(f, p, t))), 0u)
                    << f << "/" << p << "/" << t;
                ASSERT_EQ(action.FileTracks.Count, 1u);
                EXPECT_EQ(action.FileTracks.Items[0]->Keys.Items[0].Values[4], 5.0f);
                EXPECT_EQ(action.FileTracks.Items[0]->TrackFlag, 1u);
                ASSERT_EQ(action.ParticleBlocks.Count, 1u);
                const SGameActionParticleBlock& block = *action.ParticleBlocks.Items[0];
                // The emitter is stored only from sub-version 9 on, yet a block must have one
                // after reading any of them.
                EXPECT_NE(block.Emitter, nullptr);
                ASSERT_EQ(block.Keys.Count, 1u);
                EXPECT_EQ(block.Keys.Items[0].Value, 2.5f);
                EXPECT_EQ(block.Keys.Items[0].Location.trans.z, 9.0f);
                // The key flags are written as 0 while their default is 1, and the block flags the
                // other way round. In both cases a stored value differs from the one a missing
                // field leaves.
                EXPECT_EQ(block.Keys.Items[0].FlagC, p >= 5 ? 0u : 1u);
                EXPECT_EQ(block.Keys.Items[0].FlagA, p >= 6 ? 0u : 1u);
                ASSERT_EQ(block.ModelIds.Count, 1u);
                if (p == 0)
                    EXPECT_EQ(block.ModelIds.Items[0].Value, 0x40000005u);
                else
                    EXPECT_EQ(std::string(block.ModelIds.Items[0].GetText().GetText()), "Spark");
                EXPECT_EQ(block.BlockFlagA, p >= 3 ? 1u : 0u);
                EXPECT_EQ(block.BlockFlagC, p >= 7 ? 1u : 0u);
                EXPECT_EQ(block.Scale, p >= 8 ? 2.0f : 1.0f);
                ASSERT_EQ(action.IdTracks.Count, 1u);
                const SGameActionIdTrack& track = *action.IdTracks.Items[0];
                EXPECT_EQ(std::string(track.Id.GetText().GetText()), "Track");
                EXPECT_EQ(track.Vecs[3].z, 11.0f);
                EXPECT_EQ(track.TrackValue, t >= 1 ? 42u : 0u);
                EXPECT_EQ(track.TrackFlag, t >= 2 ? 0u : 1u);
                EXPECT_EQ(track.Keys.Items[0].FlagA, t >= 4 ? 0u : 1u);
            }
        }
    }
}

TEST(GameActionModel, Version24ReadsTheShieldsFirstTwoPathsInPlace)
{
    Bytes b;
    CIdBytes ids;
    Word(b, 24);
    for (u32 w : {0u, None}) // shape: no path, no nod
        Word(b, w);
    String(b, "Vis.Hvk"); // visual model by path
    String(b, "Zap");     // name
    Word(b, 1);           // inventory class
    for (u32 w : {1u, 0u, 0u, 6u, 0u, 0u})
        Word(b, w);
    // At this version the action name is an identifier from the table, where version 26 stores a
    // plain string.
    ids.Name(b, "Gun");
    Word(b, 1);
    ids.Name(b, "Gauge");
    for (u32 w : {4u, 3u, 300u, 1600u, 6400u, 0u, 1u, 0u, 19u, 0u})
        Word(b, w);
    Tail(b, 24);
    Word(b, 0); // final bool
    CGameActionModel action;
    ASSERT_EQ(RefArchive_ReadChunk(action, SkippableChunk(0x2E008000, b)), 0u);
    // The body has no shield node, only the parts in place, so the read itself has to create the
    // model that receives them. The 7 checked below is the length of "Vis.Hvk".
    ASSERT_NE(action.ShieldModel, nullptr);
    auto* shield = static_cast<CPlugShieldModel*>(action.ShieldModel);
    EXPECT_EQ(shield->ShieldVisModel.Text.GetLength(), 7u);
    EXPECT_EQ(std::string(action.ActionName.GetText()), "Gun");
    EXPECT_EQ(action.ActionType, 1u);
    EXPECT_EQ(action.InventoryItemClass, 1u);
}

TEST(GameActionModel, Versions6And5ReadProjectilesWithoutSubVersionAndConvertBulletModels)
{
    CMwNodRef bullet(new CPlugBulletModel);
    Bytes six;
    // After the version and the empty projectile list come the track sub-versions 4 and 9, the
    // legacy string, then no anim, script or icon, and two empty lists.
    for (u32 w : {6u, 0u, 4u, 9u, 0u, None, None, None, 0u, 0u}) // no projectiles, no sub-version word
        Word(six, w);
    CGameActionModel action6;
    EXPECT_EQ(RefArchive_ReadChunk(action6, SkippableChunk(0x2E008000, six)), 0u);
    EXPECT_EQ(action6.Projectiles.Count, 0u);
    EXPECT_NE(action6.Script, nullptr);

    Bytes five;
    // Here the track sub-versions and the legacy string come first and the list of bullet models
    // after them: count 1, node 0. The rest is as in version 6.
    for (u32 w : {5u, 4u, 9u, 0u, 1u, 0u, None, None, None, 0u, 0u}) // one bullet model, node 0
        Word(five, w);
    CGameActionModel action5;
    EXPECT_EQ(RefArchive_ReadChunk(action5, SkippableChunk(0x2E008000, five), {bullet.Get()}), 0u);
    EXPECT_EQ(action5.Projectiles.Count, 1u);
    EXPECT_EQ(action5.BulletModels.Count, 0u);
}

TEST(GameActionModel, MemberInformationFollowsTheTypeAndMode)
{
    const CMwClassInfo& info = CGameActionModel::ClassInfo;
    CGameActionModel* action = new CGameActionModel;
    action->AddRef();
    // Each call starts from a new record, so no flag is carried over from an earlier query. The
    // action is captured by reference, and its type and mode can be changed between calls.
    auto flags = [&](u32 member) {
        CTestMemberPath path(info, member);
        CMwParamInfo record;
        action->GetParamInfo(&path.Path, &record, 0);
        return record.Words[0];
    };
    action->ActionType = GameActionType_Laser;
    // In these checks bit 0x04 tells shown from hidden: a laser gives 0x02 for the projectiles and
    // 0x06 for the beams. The masks leave out bits the test makes no claim about.
    EXPECT_EQ(flags(0x08) & 0x16u, 0x02u) << "projectiles hidden for a laser";
    EXPECT_EQ(flags(0x09) & 0x16u, 0x06u) << "beams shown";
    EXPECT_EQ(flags(0x0A) & 0x6u, 0x6u) << "crosshair shown";
    EXPECT_EQ(flags(0x0B) & 0x6u, 0x2u) << "shield hidden";
    EXPECT_EQ(flags(0x0D) & 0x10000002u, 0x2u);
    action->IsCustom = 1;
    action->ActionType = GameActionType_Shield;
    EXPECT_EQ(flags(0x08) & 0x16u, 0x16u);
    // Being custom does not show everything: the projectiles now have their bit, but the crosshair
    // stays hidden for the shield type.
    EXPECT_EQ(flags(0x0A) & 0x4u, 0x0u);
    EXPECT_EQ(flags(0x0B) & 0x4u, 0x4u);
    EXPECT_EQ(flags(0x0D) & 0x10000002u, 0x10000002u);
    action->Release();
}

// An element of Projectiles or Beams is shown by its model's name, and the
// editor's groups of members are the action's own.
TEST(GameActionModel, ElementsAreNamedByTheirModelsAndMembersAreGrouped)
{
    const CMwClassInfo& info = CGameActionModel::ClassInfo;
    CGameActionModel* action = new CGameActionModel;
    action->AddRef();
    auto* bullet = new CPlugCustomBulletModel;
    auto* beam = new CPlugCustomBeamModel;
    MwNodBuffer_AddNod(action->Projectiles, bullet);
    MwNodBuffer_AddNod(action->Beams, beam);
    // Returns the record's text pointer itself. The comparisons below are of addresses, so the
    // record must point at the model's own name and not at a copy; they are done before the action
    // is released.
    auto elementText = [&](u32 member, u32 element) {
        CTestMemberPath path(info, member, element);
        CMwParamInfo record;
        action->GetParamInfo(&path.Path, &record, 0);
        EXPECT_EQ(record.Words[0] & 0x2u, 0x2u);
        return record.Text;
    };
    EXPECT_EQ(elementText(0x08, 0), &bullet->Name);
    EXPECT_EQ(elementText(0x09, 0), &beam->Name);
    EXPECT_NE(elementText(0x08, 1), &bullet->Name) << "no element 1: the record keeps its own text";
    action->Release();

    ASSERT_NE(info.MemberGroups, nullptr);
    const SMwMemberGroupTable& groups = *info.MemberGroups;
    ASSERT_EQ(groups.Count, 6u);
    EXPECT_STREQ(groups.Groups[0].Name, "Main");
    // A group covers a range of full member ids, class id plus member number: this one runs from
    // the projectiles, 0x08, to the crosshair, 0x0A.
    EXPECT_EQ(groups.Groups[3].FirstMemberId, 0x2E008008u);
    EXPECT_EQ(groups.Groups[3].LastMemberId, 0x2E00800Au);
    EXPECT_STREQ(groups.Groups[5].Name, "Advanced parameters");
    EXPECT_EQ(groups.Groups[5].Flags, 0u);
}

// The lists of the custom bullets and beams a read replaces go with them: an
// action whose chunk is read twice holds the references of its second read only.
TEST(GameActionModel, AChunkReadTwiceLetsTheFirstModelsListsGo)
{
    CMwNodRef listed(new CPlugBulletModel);
    Bytes chunk;
    {
        CGameActionModel action;
        auto* bullet = new CPlugCustomBulletModel;
        auto* beam = new CPlugCustomBeamModel;
        MwNodBuffer_AddNod(action.Projectiles, bullet);
        MwNodBuffer_AddNod(action.Beams, beam);
        // The same node is put in a list of the bullet and in one of the beam, so each complete
        // read adds two references to it.
        MwNodBuffer_AddNod(bullet->AliveParticleEmitterSubModels, listed.Get());
        MwNodBuffer_AddNod(beam->NodList1, listed.Get());
        chunk = RefArchive_WriteChunks(action, {listed.Get()});
        // The writer returns a whole stream, but the read takes a single chunk, so the end marker
        // is cut off.
        chunk.resize(chunk.size() - ChunkStreamEnd.size());
    }
    // With the first action gone only the local reference is left. The counts below build on this,
    // hence the assertion.
    ASSERT_EQ(listed->RefCount, 1u);
    {
        CGameActionModel back;
        for (int read = 0; read < 2; read++)
            EXPECT_EQ(RefArchive_ReadChunk(back, chunk, {listed.Get()}), 0u);
        ASSERT_EQ(back.Projectiles.Count, 1u);
        ASSERT_EQ(back.Beams.Count, 1u);
        // One local reference, one from the bullet's list and one from the beam's. If the models
        // of the first read were still alive the count would be 5.
        EXPECT_EQ(listed->RefCount, 3u);
    }
    EXPECT_EQ(listed->RefCount, 1u);
}

TEST(GameActionModel, NewerVersionLeavesTheFieldsAsTheyWere)
{
    Bytes body = NewActionBody();
    // The version is the first word and its low byte is stored first, so this turns 26 into 27 and
    // leaves the rest of the body as it was.
    body[0] = 27;
    CGameActionModel action;
    // Neither the default nor the stored cooldown, which are both 300, so a reader that went on
    // past the version would be noticed.
    action.Settings.Cooldown = 5;
    CReadFailureCounter failures;
    RefArchive_ReadChunk(action, SkippableChunk(0x2E008000, body));
    EXPECT_EQ(action.Settings.Cooldown, 5u);
    // No script is generated either: giving a plain action its text belongs to a read that got
    // through.
    EXPECT_EQ(action.Script, nullptr);
}

// The file context starts all zero and takes the base context's mask and
// flags, and the folder of the file given or, without one, of the action's own.
TEST(GameActionModelFileContext, TakesTheFolderOfTheFileOrOfTheAction)
{
    CGameActionModel action;
    EXPECT_EQ(action.FileContext.folder, nullptr);
    EXPECT_EQ(action.FileContext.rootMask, 0u);
    EXPECT_EQ(action.FileContext.flags, 0u);

    CSystemFidsFolder folder;
    RelFileNameRef base;
    base.folder = &folder;
    base.rootMask = 3;
    base.flags = 1;
    // The second argument is the file; with null the folder comes from elsewhere, while mask and
    // flags are taken from the base in any case.
    action.SetFileContext(base, nullptr);
    EXPECT_EQ(action.FileContext.folder, &folder) << "no file of its own: the base's folder";
    EXPECT_EQ(action.FileContext.rootMask, 3u);
    EXPECT_EQ(action.FileContext.flags, 1u);
}

} // namespace
