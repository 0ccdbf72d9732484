// The item's chunks of older files and their conversions: the old item type,
// the old camera, the old placement word of the waypoint block, the inventory
// texts it hands to the entity edition, the parts block of an entity item.
#include "GameItemModel.h"

#include "GameCommonItemEntityModel.h"
#include "GameCommonItemEntityModelEdition.h"
#include "GameItemPlacementParam.h"
#include "GameObjectPhyModel.h"
#include "GameObjectVisModel.h"
#include "GameTestEnvironment.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

// In a node reference word, all ones means no node. Other values, such as the 0 and 1 used below,
// are positions in the node list handed to the archive.
constexpr u32 NullRef = 0xFFFFFFFFu;

// The id comes first and the words follow unchanged, so a version or a count is just the first
// word of the list. Fields that are not whole words, such as the two flag bytes of the version 2
// waypoint block, have to be pushed by hand.
Bytes Chunk(u32 id, std::initializer_list<u32> words)
{
    Bytes bytes;
    Word(bytes, id);
    for (u32 w : words)
        Word(bytes, w);
    return bytes;
}

TEST(GameItemModelChunks, OldTypeAndCameraValuesConvert)
{
    struct SCase
    {
        u32 ChunkId;
        u32 Value;
        u32 ItemType;
        u32 DefaultCam;
    };
    // Type 6 of the old chunks loads as Undefined, while 5 loads as Spot. The old camera word is
    // renumbered: all ones gives 1, 2 gives 6 and 0 gives 4. The camera rows hold no type word,
    // yet the type is still checked.
    const SCase cases[] = {
        {0x2E002015, 6, GameItemType_Undefined, 0}, {0x2E002015, 5, GameItemType_Spot, 0},
        {0x030FB001, 6, GameItemType_Undefined, 0}, {0x2E002006, 0xFFFFFFFFu, GameItemType_Vehicle, 1},
        {0x2E002006, 2, GameItemType_Vehicle, 6},   {0x2E002006, 0, GameItemType_Vehicle, 4},
    };
    for (const SCase& c : cases)
    {
        // A new item per row keeps the type or camera of one row from making the next one pass.
        CGameItemModel item;
        EXPECT_EQ(RefArchive_ReadChunk(item, Chunk(c.ChunkId, {c.Value})), 0u) << std::hex << c.ChunkId;
        EXPECT_EQ(item.ItemType, c.ItemType) << std::hex << c.ChunkId << " " << c.Value;
        EXPECT_EQ(item.DefaultCam, c.DefaultCam) << std::hex << c.ChunkId << " " << c.Value;
    }
}

TEST(GameItemModelChunks, VersionTwoWaypointBlockMovesTheOldPlacementBits)
{
    Bytes chunk;
    Word(chunk, 0x2E00201F);
    Word(chunk, 2);
    // Low byte first, this is the 16-bit word 0x00FD: bits 0 and 2 to 7 are set, bit 1 is clear.
    // After loading the flags hold bits 0 to 6, so the old bits do not keep their places.
    chunk.push_back(0xFD);
    chunk.push_back(0x00);
    Word(chunk, 2); // waypoint type
    // Nine reals of an identity rotation, then the translation 4, 5, 6. The last one is checked as
    // trans.z, which would be wrong if an earlier field had been read at the wrong size.
    for (f32 v : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 4.f, 5.f, 6.f})
        Real(chunk, v);
    CGameItemModel item;
    // Bit 15 is set beforehand and must still be there in 0x807F: the conversion adds to the flags
    // and does not replace them.
    item.GetPlacement()->PlacementFlags = 0x8000;
    EXPECT_EQ(RefArchive_ReadChunk(item, chunk), 0u);
    EXPECT_EQ(item.GetPlacement()->PlacementFlags, 0x807Fu);
    EXPECT_EQ(item.WaypointType, 2u);
    EXPECT_EQ(item.ItemLoc.trans.z, 6.f);
}

TEST(GameItemModelChunks, VersionThreeWaypointBlockResetsTheEditionInventory)
{
    CGameItemModel item;
    CGameCommonItemEntityModelEdition* edition = new CGameCommonItemEntityModelEdition();
    // The edition is attached before the read, because the reset acts on the edition the item
    // already has.
    MwNod_SetRef(item.EntityModelEdition, edition);
    edition->InventoryName.SetAscii("Old", 3);
    edition->InventoryOccupation = 5;
    edition->InventoryItemClass = 3;
    // Version 3 has no 16-bit flag word: the waypoint type 1 follows the version directly, then
    // twelve zero words fill the location.
    EXPECT_EQ(RefArchive_ReadChunk(item, Chunk(0x2E00201F, {3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})), 0u);
    EXPECT_EQ(edition->InventoryName.GetLength(), 0u);
    // The reset value of the occupation is 1000, not 0, unlike the class below.
    EXPECT_EQ(edition->InventoryOccupation, 1000u);
    EXPECT_EQ(edition->InventoryItemClass, 0u);
    EXPECT_EQ(item.WaypointType, 1u);
}

TEST(GameItemModelChunks, PartsOfAnEntityItemMakeItsEntityModel)
{
    CMwNodRef phy(new CGameObjectPhyModel());
    CMwNodRef vis(new CGameObjectVisModel());
    CGameItemModel item;
    item.ItemType = GameItemType_Ornament;
    // Version 7, then node 0 for physics and node 1 for visuals, matching the order of the list
    // given to the reader.
    Bytes chunk = Chunk(0x2E002019, {7, 0, 1});
    CIdBytes ids;
    ids.Unassigned(chunk); // the default weapon name
    for (u32 w : {NullRef, NullRef, 0u, 0u})
        Word(chunk, w); // custom models, no actions, camera 0
    EXPECT_EQ(RefArchive_ReadChunk(item, chunk, {phy.Nod, vis.Nod}), 0u);
    EXPECT_EQ(item.PhyModel, phy.Nod);
    EXPECT_EQ(item.VisModel, vis.Nod);
    // Loading also links the two parts: the visual model points to its physics model, and the
    // entity model made by the read shares both nodes.
    EXPECT_EQ(static_cast<CGameObjectVisModel*>(vis.Nod)->PhyCompanion, phy.Nod);
    CGameCommonItemEntityModel* entity = MwNod_Cast<CGameCommonItemEntityModel>(item.EntityModel);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->PhyModel, phy.Nod);
    EXPECT_EQ(entity->VisModel, vis.Nod);
}

TEST(GameItemModelChunks, AnItemWithAnArchetypeWritesNoPartsOfItsOwn)
{
    CMwNodRef phy(new CGameObjectPhyModel());
    CGameItemModel item;
    item.ArchetypeRef.Text.SetAscii("Base.Item.hvk", 13);
    MwNod_SetRef(item.PhyModel, phy.Nod);
    const Bytes saved = RefArchive_WriteChunks(item, {phy.Nod});
    // The id and version are part of the searched bytes, so null references in some other chunk
    // cannot satisfy the search. A written physics model would show 0 in place of the first
    // NullRef.
    Bytes parts = Chunk(0x2E002019, {7, NullRef, NullRef});
    auto at = std::search(saved.begin(), saved.end(), parts.begin(), parts.end());
    EXPECT_NE(at, saved.end()) << "null physics and visual references";
    Bytes cameras = Chunk(0x2E002009, {0});
    EXPECT_NE(std::search(saved.begin(), saved.end(), cameras.begin(), cameras.end()), saved.end());
}

TEST(GameItemModelChunks, HeaderChunksHoldTheTypeThenAZeroWord)
{
    CGameItemModel item;
    item.ItemType = GameItemType_Spot;
    // The count is unsigned, so count - 2 would wrap round for an item with fewer than two header
    // chunks.
    ASSERT_GE(item.GetHeaderChunkCount(), 2u);
    const u32 count = item.GetHeaderChunkCount();
    EXPECT_EQ(item.GetHeaderChunkId(count - 2), 0x2E002000u);
    EXPECT_EQ(item.GetHeaderChunkId(count - 1), 0x2E002001u);
    // Both chunks go to one writer. The expected content is two words in all, so the ids
    // themselves are not written by this call.
    CTestRefArchive writer(true);
    u32 heavy = 0;
    for (u32 id : {0x2E002000u, 0x2E002001u})
    {
        u32 chunk = id;
        item.ArchiveHeaderChunk(&writer, &chunk, &heavy);
    }
    Bytes expected;
    Word(expected, GameItemType_Spot);
    Word(expected, 0);
    EXPECT_EQ(writer.Content(), expected);

    Bytes cannon;
    Word(cannon, GameItemType_Cannon);
    CTestRefArchive reader(false, cannon);
    u32 chunk = 0x2E002000;
    item.ArchiveHeaderChunk(&reader, &chunk, &heavy);
    // Cannon is not kept when it comes from a header: the type reads back as Undefined and
    // replaces the Spot set above.
    EXPECT_EQ(item.ItemType, GameItemType_Undefined);
}

} // namespace
