// The item's visual and physics models: what new ones save, the old chunk
// forms they still read, and the stored lights that do not fit.
#include "GameObjectPhyModel.h"
#include "GameObjectVisModel.h"

#include "GameTestEnvironment.h"
#include "PlugAnimLocSimple.h"
#include "PlugDynaPointModel.h"
#include "PlugFileTga.h"
#include "PlugTriggerAction.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

const Bytes Piks = {0x50, 0x49, 0x4B, 0x53};
// The reference index that stands for no nod. Other indices used here, 0 and 1, pick from the list
// of nods handed to RefArchive_ReadChunk.
constexpr u32 NullRef = 0xFFFFFFFFu;

// A plain chunk carries neither marker nor size, so its reader must consume the body exactly. One
// word too many or too few in a payload below shifts whatever follows it.
Bytes Chunk(u32 id, const Bytes& payload)
{
    Bytes bytes;
    Word(bytes, id);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

Bytes SkippableChunk(u32 id, const Bytes& payload)
{
    Bytes bytes;
    Word(bytes, id);
    bytes.insert(bytes.end(), Piks.begin(), Piks.end());
    Word(bytes, u32(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Twelve reals: the nine of an identity rotation, then a zero translation.
void IdentityIso(Bytes& bytes)
{
    for (f32 v : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f})
        Real(bytes, v);
}

// Each character is cut down to one char, which keeps the text intact only for ASCII, as the paths
// in these tests are.
std::string Narrow(const CFastStringInt& text)
{
    std::string out;
    for (u32 i = 0; i < text.GetLength(); i++)
        out.push_back(char(text.GetText()[i]));
    return out;
}

// The current body (version 18) with nothing set but the given sprites (each
// an empty path, then the nod of the given reference index).
Bytes CurrentVisBody(const std::vector<u32>& spriteRefs)
{
    Bytes body;
    Word(body, 18);
    Word(body, 0);       // mesh path
    Word(body, NullRef); // mesh nod
    Word(body, NullRef); // LocAnim
    Word(body, 0);       // lights
    Word(body, 0);       // alive particle path
    Word(body, 0);       // smash particle
    // The sprite count precedes its pairs of path and reference. With an empty list this is a
    // single zero word, which is the form a new model saves.
    Word(body, u32(spriteRefs.size()));
    for (u32 ref : spriteRefs)
    {
        Word(body, 0);
        Word(body, ref);
    }
    Word(body, 0);       // records
    Word(body, 0);       // shared path
    Word(body, NullRef); // shared nod
    Word(body, NullRef); // destroy particle
    return body;
}

// The body is a plain chunk and the sounds a skippable one, and they are saved in that order.
TEST(GameObjectVisModel, NewModelSavesTheCurrentBodyAndTheSounds)
{
    CGameObjectVisModel model;
    const Bytes body = CurrentVisBody({});
    Bytes sounds;
    Word(sounds, 0);
    for (u32 i = 0; i < 5; i++)
        Word(sounds, 0);
    IdentityIso(sounds);
    EXPECT_EQ(RefArchive_WriteChunks(model),
              CatBytes({Chunk(0x2E007001, body), SkippableChunk(0x2E007002, sounds), ChunkStreamEnd}));
}

// In version 3 the stored path is relative to the items folder, so "Rock.Mesh.hvk" becomes
// "\Items\Rock.Mesh.hvk". Version 5 below already stores the folder and gains only the separator.
TEST(GameObjectVisModel, VersionThreeMeshPathGainsTheItemsFolderAndALeadingSeparator)
{
    Bytes body;
    Word(body, 3);
    Word(body, NullRef); // mesh nod
    // This reference is read to keep the position in the stream, but nothing of it is kept.
    Word(body, NullRef); // dropped
    String(body, "Rock.Mesh.hvk");
    Word(body, 0); // no location animation
    Word(body, 0); // lights
    for (u32 i = 0; i < 3; i++)
        Word(body, 0);
    CGameObjectVisModel model;
    EXPECT_EQ(RefArchive_ReadChunk(model, Chunk(0x2E007001, body)), 0u);
    EXPECT_EQ(Narrow(model.Mesh.Text), "\\Items\\Rock.Mesh.hvk");
}

// Version 5 stores animations as a count and references, whereas the model has room for one. Of
// the indices 0 and 1 the first must win, the opposite of the inline records of version 4.
TEST(GameObjectVisModel, VersionFiveKeepsTheFirstOfTwoAnimations)
{
    CMwNodRef first(new CPlugAnimLocSimple());
    CMwNodRef second(new CPlugAnimLocSimple());
    Bytes body;
    Word(body, 5);
    Word(body, NullRef);
    Word(body, NullRef);
    String(body, "Items\\A.Mesh.hvk");
    // Two references follow, 0 for the first nod and 1 for the second.
    Word(body, 2);
    Word(body, 0);
    Word(body, 1);
    Word(body, 0); // lights
    for (u32 i = 0; i < 3; i++)
        Word(body, 0);
    CGameObjectVisModel model;
    EXPECT_EQ(RefArchive_ReadChunk(model, Chunk(0x2E007001, body), {first.Nod, second.Nod}), 0u);
    EXPECT_EQ(model.LocAnim, first.Nod);
    EXPECT_EQ(Narrow(model.Mesh.Text), "\\Items\\A.Mesh.hvk");
}

// Version 4 holds the animations inline. The records are read in turn into the model's single
// animation, so the last one stays: periods 500 and then 700 leave 700.
TEST(GameObjectVisModel, OldInlineAnimationRecordsOverwriteOneAnother)
{
    Bytes body;
    Word(body, 4);
    Word(body, NullRef);
    Word(body, NullRef);
    Word(body, 0); // mesh path
    Word(body, 2); // two records
    // The records differ only in their rotation period, so that value alone tells which of them
    // survived.
    for (u32 rot : {500u, 700u})
    {
        Word(body, 0); // inner version 0: RotPeriod, TransPeriod, TransY
        Word(body, rot);
        Word(body, 10);
        Real(body, 0.25f);
    }
    Word(body, 0);
    for (u32 i = 0; i < 3; i++)
        Word(body, 0);
    CGameObjectVisModel model;
    EXPECT_EQ(RefArchive_ReadChunk(model, Chunk(0x2E007001, body)), 0u);
    // The cast gives null for another class or no nod, so the assertion below must come before the
    // fields are used.
    CPlugAnimLocSimple* anim = MwNod_Cast<CPlugAnimLocSimple>(model.LocAnim);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->RotPeriod, 700u);
    EXPECT_EQ(anim->TransY, 0.25f);
}

// The model holds one light. The second of the two must still be consumed, or the words behind it
// would be read from the middle of a light.
TEST(GameObjectVisModel, ExtraStoredLightsAreReadAndDropped)
{
    Bytes body;
    Word(body, 6);
    Word(body, NullRef);
    Word(body, NullRef);
    Word(body, 0);       // mesh path
    Word(body, NullRef); // LocAnim
    Word(body, 2);
    // Each light is a zero word and seven reals: the position, the radius 2, then three values of
    // 0.5. The position's x, 3 or 9, shows that the first light is the one kept.
    for (f32 first : {3.f, 9.f})
    {
        Word(body, 0);
        for (f32 v : {first, 0.f, 0.f, 2.f, 0.5f, 0.5f, 0.5f})
            Real(body, v);
    }
    for (u32 i = 0; i < 3; i++)
        Word(body, 0);
    CGameObjectVisModel model;
    EXPECT_EQ(RefArchive_ReadChunk(model, Chunk(0x2E007001, body)), 0u);
    EXPECT_EQ(model.LightBallCount, 1u);
    EXPECT_EQ(model.LightBall.Pos.x, 3.f);
    EXPECT_EQ(model.LightBall.Radius, 2.f);
}

// A stored sprite is an image file; any other class is refused.
TEST(GameObjectVisModel, SpritesAreImageFiles)
{
    CMwNodRef image(new CPlugFileTga());
    CMwNodRef anim(new CPlugAnimLocSimple());
    // The same body is read twice. Its reference index 0 means whichever nod the list holds, so
    // only the class of that nod differs between the rounds.
    for (CMwNod* sprite : {image.Nod, anim.Nod})
    {
        const Bytes body = CurrentVisBody({0});
        CGameObjectVisModel model;
        const bool isImage = sprite == image.Nod;
        // A refused sprite makes the whole read return 1 and not 0; it is not just left out of the
        // list.
        EXPECT_EQ(RefArchive_ReadChunk(model, Chunk(0x2E007001, body), {sprite}), isImage ? 0u : 1u);
        if (isImage)
        {
            ASSERT_EQ(model.Sprites.GetCount(), 1u);
            EXPECT_EQ(model.Sprites[0].Nod, image.Nod);
        }
    }
}

// The version 14 body with its one variable part, the dyna point, passed in by the caller: a lone
// zero word when there is none, or the word 1 followed by the inline model.
Bytes PhyBody(const Bytes& dynaPoint)
{
    Bytes body;
    Word(body, 14);
    Word(body, 5); // trigger version
    Word(body, 0); // triggers
    Word(body, 0); // move path
    Word(body, 0); // hit path
    // The part goes between the hit path and the program. Its length varies, so the fields after
    // it have no fixed offset.
    body.insert(body.end(), dynaPoint.begin(), dynaPoint.end());
    Word(body, 0); // program
    IdentityIso(body);
    Word(body, 0); // trigger path
    Word(body, 0); // action model path
    Word(body, 0); // actions
    for (u32 i = 0; i < 3; i++)
        Word(body, NullRef); // the shape nods
    Word(body, 0);           // shared path
    Word(body, NullRef);     // shared nod
    return body;
}

TEST(GameObjectPhyModel, SavesTheDynaPointModelInlineOnlyWhenThereIsOne)
{
    CGameObjectPhyModel without;
    // Without a model, the flag word 0 is all that is stored.
    Bytes none;
    Word(none, 0);
    EXPECT_EQ(RefArchive_WriteChunks(without), CatBytes({Chunk(0x2E006001, PhyBody(none)), ChunkStreamEnd}));

    CGameObjectPhyModel with;
    CPlugDynaPointModel* dynaPoint = new CPlugDynaPointModel();
    MwNod_SetRef(with.DynaPointModel, dynaPoint);
    // The radius is set after the model took the reference; both pointers mean the same object, so
    // the saved bytes carry the 2.
    dynaPoint->Radius = 2.f;
    // Only the radius was set above. The other six reals are what a new dyna point model holds, so
    // a changed default shows up here.
    Bytes inline_;
    Word(inline_, 1);
    Word(inline_, 0);
    for (f32 v : {0.f, 0.f, 0.f, 2.f, 0.8f, 0.5f, 1.f}) // centre, radius, friction, restitution, gravity
        Real(inline_, v);
    const Bytes saved = RefArchive_WriteChunks(with);
    EXPECT_EQ(saved, CatBytes({Chunk(0x2E006001, PhyBody(inline_)), ChunkStreamEnd}));

    // Reading goes through a fresh model that has no dyna point, so the one found afterwards was
    // created by the read.
    CGameObjectPhyModel back;
    EXPECT_EQ(RefArchive_ReadChunk(back, Chunk(0x2E006001, PhyBody(inline_))), 0u);
    CPlugDynaPointModel* read = MwNod_Cast<CPlugDynaPointModel>(back.DynaPointModel);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Radius, 2.f);
    EXPECT_EQ(read->Friction, 0.8f);
}

TEST(GameObjectPhyModel, OldTriggerChunkCreatesEachTrigger)
{
    // The trigger records are the trigger action's own layout, written through
    // one archive so that their identifiers share its table.
    CTestRefArchive triggers(true);
    CMwNodRef sample(PlugGameplay_CreateByClassId(PlugClassId_TriggerAction));
    // A value to recognise the records by once they have been read back.
    static_cast<CPlugTriggerAction*>(sample.Nod)->Nat1 = 7;
    static_cast<CPlugTriggerAction*>(sample.Nod)->Archive(&triggers, 5);
    static_cast<CPlugTriggerAction*>(sample.Nod)->Archive(&triggers, 5);
    const Bytes records = triggers.Content();

    // The older chunk id: a null reference, the count of triggers, the records one after another,
    // and a closing null reference.
    Bytes payload;
    Word(payload, NullRef);
    Word(payload, 2);
    payload.insert(payload.end(), records.begin(), records.end());
    Word(payload, NullRef);
    CGameObjectPhyModel model;
    EXPECT_EQ(RefArchive_ReadChunk(model, Chunk(0x2E006000, payload)), 0u);
    ASSERT_EQ(model.Triggers.GetCount(), 2u);
    // Two equal records must still give two objects, not one object listed twice.
    EXPECT_NE(model.Triggers[0], model.Triggers[1]);
    EXPECT_EQ(static_cast<CPlugTriggerAction*>(model.Triggers[1])->Nat1, 7u);
}

// Three cases in one body: "items\..." and "ITEMS\..." gain a leading separator, so the folder is
// matched without regard to case and its spelling is kept, while "Other\..." stays as stored.
TEST(GameObjectPhyModel, OldShapePathsUnderItemsGainALeadingSeparator)
{
    Bytes body;
    // In version 10 the shape nods come first, ahead of the triggers; in version 14, as PhyBody
    // writes it, they follow the actions.
    Word(body, 10);
    for (u32 i = 0; i < 3; i++)
        Word(body, NullRef); // shape nods
    Word(body, 5);           // trigger version
    Word(body, 0);           // triggers
    Word(body, NullRef);     // dropped
    String(body, "items\\Move.Shape.hvk");
    String(body, "Other\\Hit.Shape.hvk");
    Word(body, 0); // no dyna point
    Word(body, 2); // program
    IdentityIso(body);
    String(body, "ITEMS\\Trigger.Shape.hvk");
    Word(body, 0); // actions
    CGameObjectPhyModel model;
    EXPECT_EQ(RefArchive_ReadChunk(model, Chunk(0x2E006001, body)), 0u);
    EXPECT_EQ(Narrow(model.MoveShape.Text), "\\items\\Move.Shape.hvk");
    EXPECT_EQ(Narrow(model.HitShape.Text), "Other\\Hit.Shape.hvk");
    EXPECT_EQ(Narrow(model.TriggerShape.Text), "\\ITEMS\\Trigger.Shape.hvk");
    EXPECT_EQ(model.Program, GameObjectPhyProgram_Turret);
}

} // namespace
