// A new item's set-up by type, and the conversions made after loading.
#include "GameItemModel.h"

#include "GameBlockItem.h"
#include "GameCommonItemEntityModelEdition.h"
#include "GameItemPlacementParam.h"
#include "GameTestEnvironment.h"
#include "MwNodRef.h"
#include "GameWaypointSpecialProperty.h"
#include "PlugCharPhyModelCustom.h"
#include "PlugCharVisModelCustom.h"
#include "PlugTurret.h"
#include "PlugVehiclePhyModelCustom.h"

#include <gtest/gtest.h>

#include <string>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

// Each character is cut down to one char, which is enough for the ASCII names and paths compared
// here. Wider characters would lose their upper bits.
std::string Narrow(const CFastStringInt& text)
{
    std::string out;
    for (u32 i = 0; i < text.GetLength(); i++)
        out.push_back(char(text.GetText()[i]));
    return out;
}

TEST(GameItemModelInit, NewItemGetsThePartOfItsType)
{
    struct SCase
    {
        u32 Type;
        bool Edition;
        const char* Archetype;
        bool PhyModel;
        bool VisModel;
    };
    // An item gets at most one kind of starting content: an edition, an archetype path, a physics
    // model or a visual model. The character and vehicle rows expect a path but no models, so
    // setting up the item does not yet take parts from the archetype.
    const SCase cases[] = {
        {GameItemType_Undefined, false, "", false, false},
        {GameItemType_Ornament, true, "", false, false},
        {GameItemType_PickUp, true, "", false, false},
        {GameItemType_Character, false, "\\Dastrel\\Items\\Characters\\TiskarPlayer.Item.hvk", false, false},
        {GameItemType_Vehicle, false, "\\Kurvex\\Items\\Vehicles\\MesquarCar.ObjectInfo.Hvk", false, false},
        {GameItemType_Spot, true, "", false, false},
        {GameItemType_Cannon, false, "", false, false},
        {GameItemType_Group, false, "", false, false},
        {GameItemType_Decal, false, "", false, true},
        {GameItemType_Turret, false, "", true, false},
        {GameItemType_Block, false, "", true, false},
    };
    for (const SCase& c : cases)
    {
        CGameItemModel item;
        // Cleared first, so that the anchorable flag checked below can come from InitNewItem
        // alone.
        item.GetPlacement()->PlacementFlags = 0;
        item.InitNewItem(c.Type, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(item.ItemType, c.Type);
        EXPECT_EQ(Narrow(item.Name), "New Item") << c.Type;
        EXPECT_EQ(std::string(item.PageName.GetText(), item.PageName.GetLength()), "Items") << c.Type;
        EXPECT_TRUE(item.GetPlacement()->HasFlag(GameItemPlacement_IsFreelyAnchorable)) << c.Type;
        auto* edition = MwNod_Cast<CGameCommonItemEntityModelEdition>(item.EntityModelEdition);
        EXPECT_EQ(edition != nullptr, c.Edition) << c.Type;
        // Types without an edition have a null pointer here, which the check above has already
        // compared with the table.
        if (edition)
        {
            EXPECT_EQ(edition->ItemType, c.Type);
        }
        EXPECT_EQ(Narrow(item.ArchetypeRef.Text), c.Archetype) << c.Type;
        EXPECT_EQ(item.PhyModel != nullptr, c.PhyModel) << c.Type;
        EXPECT_EQ(item.VisModel != nullptr, c.VisModel) << c.Type;
    }
}

TEST(GameItemModelInit, CharacterAndVehicleGetTheirCustomisations)
{
    CGameItemModel character;
    character.InitNewItem(GameItemType_Character, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The customisation is stored under a general node reference, so it is cast to the expected
    // class. The assertion after it ends the test before a null pointer is read.
    auto* phy = MwNod_Cast<CPlugCharPhyModelCustom>(character.PhyModelCustom);
    ASSERT_NE(phy, nullptr);
    EXPECT_EQ(phy->EyesHeight, 1.5f);
    EXPECT_EQ(phy->Radius, 0.3f);
    EXPECT_EQ(phy->SpeedCoef, 1.0f);
    EXPECT_NE(MwNod_Cast<CPlugCharVisModelCustom>(character.VisModelCustom), nullptr);

    // The vehicle uses the same PhyModelCustom reference as the character but gets another class
    // in it.
    CGameItemModel vehicle;
    vehicle.InitNewItem(GameItemType_Vehicle, nullptr, nullptr, nullptr, nullptr, nullptr);
    auto* custom = MwNod_Cast<CPlugVehiclePhyModelCustom>(vehicle.PhyModelCustom);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->AccelCoef, 1.0f);
    EXPECT_EQ(custom->GravityCoef, 1.0f);
}

TEST(GameItemModelInit, LoadingMakesWaypointsByType)
{
    struct SCase
    {
        u32 Type;
        u32 WaypointType;
        bool HadProperty;
        const char* Tag; // null: none made (or the old one kept)
    };
    // The waypoint type alone does not decide: 3 makes an "Item" property for a pick-up or a
    // vehicle but none for an ornament, and a spot gets "Spawn" even with 0. The fourth row keeps
    // the property it had, the fifth has it replaced.
    const SCase cases[] = {
        {GameItemType_Ornament, 2, false, "Checkpoint"},
        {GameItemType_Ornament, 3, false, nullptr},
        {GameItemType_Spot, 0, false, "Spawn"},
        {GameItemType_Ornament, 1, true, nullptr},
        {GameItemType_PickUp, 3, true, "Item"},
        {GameItemType_Vehicle, 3, false, "Item"},
    };
    for (const SCase& c : cases)
    {
        CGameItemModel item;
        item.ItemType = c.Type;
        item.WaypointType = c.WaypointType;
        // Stays null when the row had no property, so the one comparison with old below covers
        // both cases without a tag: nothing was made, or the old node was kept.
        CGameWaypointSpecialProperty* old = nullptr;
        if (c.HadProperty)
        {
            old = new CGameWaypointSpecialProperty();
            old->Tag.Set("Old", 3);
            MwNod_SetRef(item.WaypointSpecialProperty, old);
        }
        item.OnArchiveLoaded();
        auto* property = MwNod_Cast<CGameWaypointSpecialProperty>(item.WaypointSpecialProperty);
        if (!c.Tag)
        {
            EXPECT_EQ(property, old) << c.Type << " " << c.WaypointType;
            continue;
        }
        ASSERT_NE(property, nullptr);
        // Just the address of old is compared, since the item may have released that node when it
        // took the new one.
        EXPECT_NE(property, old);
        EXPECT_EQ(std::string(property->Tag.GetText(), property->Tag.GetLength()), c.Tag);
        EXPECT_EQ(property->Order, 0u);
    }
}

TEST(GameItemModelInit, LoadedDecalTurnsOnAutoRotationAndAnEntityItemHasNoDependencies)
{
    CGameItemModel decal;
    // The type is set directly, without InitNewItem, so that the flag is tested as a result of
    // OnArchiveLoaded.
    decal.ItemType = GameItemType_Decal;
    decal.OnArchiveLoaded();
    EXPECT_TRUE(decal.GetPlacement()->HasFlag(GameItemPlacement_AutoRotation));

    CGameItemModel ornament;
    // A new ornament has an edition but neither a physics nor a visual model, so there is nothing
    // to collect files from.
    ornament.InitNewItem(GameItemType_Ornament, nullptr, nullptr, nullptr, nullptr, nullptr);
    CFastBuffer<CSystemFid*> fids;
    ornament.CollectDependencies(fids);
    EXPECT_EQ(fids.GetCount(), 0u);
}

TEST(GameItemModelInit, ArchetypeGivesItsPartsAndTheItemItselfIsRefused)
{
    CGameItemModel plain;
    // With no archetype named there is nothing to fetch, yet this counts as success, and the item
    // is marked as initialised.
    EXPECT_EQ(plain.InitFromArchetype(), 1u);
    EXPECT_EQ(plain.InitializedFromArchetype, 1u);

    CMwNodRef base(new CGameItemModel());
    CGameItemModel* archetype = static_cast<CGameItemModel*>(base.Nod);
    // The class of this node does not matter here; the test compares its address to see that the
    // item shares the archetype's visual model.
    CMwNodRef vis(new CGameItemModel());
    MwNod_SetRef(archetype->VisModel, vis.Nod);
    // A null camera is enough, as the check looks at the number of cameras taken over.
    archetype->Cameras.Add(nullptr);
    CGameItemModel item;
    item.ArchetypeRef.Text.SetAscii("Base.Item.hvk", 13);
    item.ArchetypeRef.SMwParamDataRef::SetNod(archetype); // loaded already, path kept
    EXPECT_EQ(item.InitFromArchetype(), 1u);
    EXPECT_EQ(item.ArchetypeCache, archetype);
    EXPECT_EQ(item.VisModel, vis.Nod);
    EXPECT_EQ(item.Cameras.GetCount(), 1u);

    // This item is on the heap because its own reference is going to hold it.
    CMwNodRef selfHeld(new CGameItemModel());
    CGameItemModel* self = static_cast<CGameItemModel*>(selfHeld.Nod);
    self->ArchetypeRef.Text.SetAscii("Self.Item.hvk", 13);
    self->ArchetypeRef.SMwParamDataRef::SetNod(self);
    // An item that names itself is refused with 0. The cache stays null and the mark stays 0, so
    // the failed attempt leaves no trace of an archetype behind.
    EXPECT_EQ(self->InitFromArchetype(), 0u);
    EXPECT_EQ(self->ArchetypeCache, nullptr);
    EXPECT_EQ(self->InitializedFromArchetype, 0u);
    self->ArchetypeRef.Clear(); // the test's own loop, broken before the release
}

} // namespace
