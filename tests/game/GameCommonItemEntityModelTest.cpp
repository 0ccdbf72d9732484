// The entity edition and the entity model: what new ones save per item type,
// the older edition versions, and the entity model's two references.
#include "GameCommonItemEntityModel.h"
#include "GameCommonItemEntityModelEdition.h"
#include "MwClassInfo.h"
#include "MwParamInfo.h"

#include "GameActionModel.h"
#include "GameItemModel.h"
#include "GameObjectPhyModel.h"
#include "GameObjectVisModel.h"
#include "GameTestEnvironment.h"
#include "MemberAccessTestSupport.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

constexpr u32 NullRef = 0xFFFFFFFFu;

Bytes Chunk(u32 id, const Bytes& payload)
{
    Bytes bytes;
    Word(bytes, id);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

void IdentityIso(Bytes& bytes)
{
    for (f32 v : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f})
        Real(bytes, v);
}

// A new edition's chunk for a type, with the version given; inventory fields
// from version 1, the dropped nod below version 2.
Bytes NewEditionBody(u32 type, u32 version = 2)
{
    Bytes body;
    Word(body, version);
    Word(body, type);
    Word(body, NullRef); // mesh
    Word(body, 0);       // shared path
    Word(body, NullRef); // shared nod
    Word(body, 0);       // sprites
    Word(body, 0);       // records
    Word(body, NullRef); // destroy particle
    Word(body, NullRef); // location animation
    Word(body, 0);       // lights
    Word(body, 0);       // alive particle path
    Word(body, 0);       // smash particle
    for (u32 i = 0; i < 5; i++)
        Word(body, 0);
    IdentityIso(body);
    if (type == GameItemType_Ornament || type == GameItemType_Spot)
        Word(body, 1); // mesh as move shape
    Word(body, 1);     // mesh as hit shape
    if (type == GameItemType_PickUp)
    {
        Word(body, 1);       // mesh as trigger shape
        Word(body, NullRef); // pickup action
    }
    if (type == GameItemType_Spot)
    {
        Word(body, 0); // triggered actions
        Word(body, 5); // trigger version
        Word(body, 0); // triggers
    }
    Word(body, 0); // no dyna point
    Word(body, 0); // program
    IdentityIso(body);
    if (version >= 1)
    {
        Word(body, 0);
        Word(body, 0);
        Word(body, GameInventoryItemClass_Weapon);
        Word(body, 1000);
    }
    if (version < 2)
        Word(body, NullRef);
    return body;
}

TEST(GameCommonItemEntityModelEdition, NewEditionSavesTheFieldsOfItsType)
{
    for (u32 type : {GameItemType_Undefined, GameItemType_Ornament, GameItemType_PickUp, GameItemType_Spot})
    {
        CGameCommonItemEntityModelEdition edition;
        edition.ItemType = type;
        const Bytes saved = RefArchive_WriteChunks(edition);
        EXPECT_EQ(saved, CatBytes({Chunk(0x2E026000, NewEditionBody(type)), ChunkStreamEnd})) << "type " << type;

        CGameCommonItemEntityModelEdition back;
        EXPECT_EQ(RefArchive_ReadChunk(back, Chunk(0x2E026000, NewEditionBody(type))), 0u) << "type " << type;
        EXPECT_EQ(back.ItemType, type);
        EXPECT_EQ(back.InventoryOccupation, 1000u);
    }
}

TEST(GameCommonItemEntityModelEdition, OlderVersionsReadTheirOwnTail)
{
    for (u32 version : {0u, 1u})
    {
        CGameCommonItemEntityModelEdition edition;
        edition.InventoryOccupation = 7;
        CTestRefArchive reader(false, CatBytes({Chunk(0x2E026000, NewEditionBody(GameItemType_PickUp, version)),
                                                ChunkStreamEnd}));
        EXPECT_EQ(edition.Archive(&reader), 0u) << "version " << version;
        EXPECT_TRUE(reader.AtEnd()) << "version " << version;
        EXPECT_EQ(edition.InventoryOccupation, version == 0 ? 7u : 1000u);
    }
}

TEST(GameCommonItemEntityModelEdition, SmashParticleTextBringsADroppedIdentifier)
{
    CGameCommonItemEntityModelEdition edition;
    edition.SmashParticleRef.SetAscii("Smash", 5);
    Bytes saved = RefArchive_WriteChunks(edition);
    CGameCommonItemEntityModelEdition back;
    saved.resize(saved.size() - ChunkStreamEnd.size());
    EXPECT_EQ(RefArchive_ReadChunk(back, saved), 0u);
    EXPECT_EQ(back.SmashParticleRef.GetLength(), 5u);
    EXPECT_EQ(back.InventoryOccupation, 1000u) << "the identifier was read and the rest followed";
}

TEST(GameCommonItemEntityModel, SavesThePhysicsModelThenTheVisualModel)
{
    CMwNodRef phy(new CGameObjectPhyModel());
    CMwNodRef vis(new CGameObjectVisModel());
    CGameCommonItemEntityModel model;
    MwNod_SetRef(model.PhyModel, phy.Nod);
    MwNod_SetRef(model.VisModel, vis.Nod);
    Bytes body;
    Word(body, 0);
    Word(body, 1); // the physics model: second in the table below
    Word(body, 0);
    EXPECT_EQ(RefArchive_WriteChunks(model, {vis.Nod, phy.Nod}), CatBytes({Chunk(0x2E027000, body), ChunkStreamEnd}));

    CGameCommonItemEntityModel back;
    EXPECT_EQ(RefArchive_ReadChunk(back, Chunk(0x2E027000, body), {vis.Nod, phy.Nod}), 0u);
    EXPECT_EQ(back.PhyModel, phy.Nod);
    EXPECT_EQ(back.VisModel, vis.Nod);
    EXPECT_EQ(back.Name.GetLength(), 0u);
    EXPECT_EQ(back.Occupation, 1000u);
}

// The edition's members stand in the three groups an editor shows.
TEST(GameCommonItemEntityModelEdition, MembersAreGrouped)
{
    const SMwMemberGroupTable* groups = CGameCommonItemEntityModelEdition::ClassInfo.MemberGroups;
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->Count, 3u);
    EXPECT_STREQ(groups->Groups[0].Name, "Visual appearance");
    EXPECT_EQ(groups->Groups[1].FirstMemberId, 0x2E026004u);
    EXPECT_EQ(groups->Groups[1].LastMemberId, 0x2E02600Cu);
    EXPECT_STREQ(groups->Groups[2].Name, "Inventory parameters");
    EXPECT_EQ(groups->Groups[2].LastMemberId, 0x2E026010u);
    EXPECT_EQ(groups->Groups[2].Flags, 1u);
}

// The whole list of triggered actions is shown for a Spot only; one element
// keeps the flags the base gave it, whatever the type, and is shown by the
// name of its action.
TEST(GameCommonItemEntityModelEdition, TriggeredActionElementKeepsItsFlagAndNamesItsAction)
{
    constexpr u32 TriggeredActionsMember = 0x0B;
    const CMwClassInfo& info = CGameCommonItemEntityModelEdition::ClassInfo;
    auto* edition = new CGameCommonItemEntityModelEdition;
    edition->AddRef();
    auto* action = new CGameActionModel;
    action->ActionName.Append("Jump");
    MwNodBuffer_AddNod(edition->TriggeredActions, action);
    struct SRecords
    {
        CMwParamInfo Own, Base;
    };
    auto records = [&](std::optional<u32> element) {
        SRecords out;
        CTestMemberPath own(info, TriggeredActionsMember, element);
        edition->GetParamInfo(&own.Path, &out.Own, 0);
        CTestMemberPath base(info, TriggeredActionsMember, element);
        edition->CMwNod::GetParamInfo(&base.Path, &out.Base, 0);
        return out;
    };
    for (u32 type : {u32(GameItemType_Spot), u32(GameItemType_PickUp)})
    {
        SCOPED_TRACE(type);
        edition->ItemType = type;
        const SRecords list = records(std::nullopt);
        EXPECT_EQ(list.Own.Words[0] & 0x4u, type == GameItemType_Spot ? 0x4u : 0u);
        const SRecords first = records(0u);
        EXPECT_EQ(first.Own.Words[0], first.Base.Words[0]);
        EXPECT_EQ(first.Own.Text, &action->ActionName);
        const SRecords missing = records(1u);
        EXPECT_EQ(missing.Own.Words[0], missing.Base.Words[0]);
        EXPECT_NE(missing.Own.Text, &action->ActionName) << "no element 1: the record keeps its own text";
    }
    edition->Release();
}

} // namespace
