// The block item and the identifier triple against hand-written bytes.
#include "GameBlockItem.h"

#include "ArchiveTestSupport.h"
#include "GameCtnIdent.h"
#include "GameTestEnvironment.h"
#include "PlugCrystal.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

// The word that stands for an absent node where a chunk stores a reference; a present one is
// stored as its index in the node table given to the reader.
constexpr u32 None = 0xFFFFFFFFu;

// Overwrites four bytes in place, low byte first, so a test can change one field of a finished
// chunk without moving the rest. The caller keeps at + 4 within the buffer's size.
void SetWord(Bytes& bytes, size_t at, u32 value)
{
    for (u32 i = 0; i < 4; i++)
        bytes[at + i] = u8(value >> (8 * i));
}

// A new block item's chunk: version 0, no crystal, then the block reference.
Bytes NewBlockItemChunk()
{
    // The tests below patch this layout by offset: chunk id at 0, version at 4, crystal at 8,
    // model in the last four bytes. A field added before the crystal or after the model moves
    // those offsets.
    Bytes bytes;
    Word(bytes, 0x2E025000);
    Word(bytes, 0);    // version
    Word(bytes, None); // crystal
    Word(bytes, 0);    // the reference's unused word
    CIdBytes ids;
    for (u32 i = 0; i < 3; i++)
        ids.Unassigned(bytes);
    for (u32 value : {0u, 0u, 0u, 0u}) // flag, three values
        Word(bytes, value);
    Word(bytes, None); // model
    return bytes;
}

TEST(GameBlockItem, NewBlockItemSavesItsEmptyReferenceAndReadsItBack)
{
    CGameBlockItem item;
    EXPECT_EQ(RefArchive_WriteChunks(item), CatBytes({NewBlockItemChunk(), ChunkStreamEnd}));

    CGameBlockItem back;
    // The 9 is there to be overwritten: the 0 expected below then comes from the chunk and not
    // from the constructor.
    back.BlockRef.Value2 = 9;
    EXPECT_EQ(RefArchive_ReadChunk(back, NewBlockItemChunk()), 0u);
    EXPECT_EQ(back.BlockRef.Value2, 0u);
    EXPECT_TRUE(back.BlockRef.BlockIdent.Author.IsUnassigned());
    EXPECT_EQ(back.CrystalForEdition, nullptr);
}

TEST(GameBlockItem, ReadsItsCrystalAndModelCountedAndRefusesANewerVersion)
{
    CPlugCrystal* crystal = new CPlugCrystal();
    CGameBlockItem* model = new CGameBlockItem();
    // The test holds one reference of its own on each nod, so both outlive the items and their
    // counts can still be read afterwards.
    crystal->AddRef();
    model->AddRef();
    Bytes chunk = NewBlockItemChunk();
    SetWord(chunk, 8, 0);                // crystal: node 0
    SetWord(chunk, chunk.size() - 4, 1); // model: node 1
    {
        CGameBlockItem item;
        EXPECT_EQ(RefArchive_ReadChunk(item, chunk, {crystal, model}), 0u);
        EXPECT_EQ(item.CrystalForEdition, crystal);
        EXPECT_EQ(item.BlockRef.Model, model);
        // One reference is the test's and one the item's; the scope ends the item before the count
        // is checked again.
        EXPECT_EQ(crystal->RefCount, 2u);
    }
    EXPECT_EQ(crystal->RefCount, 1u) << "the block item gives its references back";

    // A nod of another class where the crystal belongs is not kept.
    {
        CGameBlockItem item;
        Bytes wrong = NewBlockItemChunk();
        // Index 1 is the model, a block item. The read still answers 0, and only the reference
        // stays null.
        SetWord(wrong, 8, 1);
        EXPECT_EQ(RefArchive_ReadChunk(item, wrong, {crystal, model}), 0u);
        EXPECT_EQ(item.CrystalForEdition, nullptr);
    }

    // Version 1: the chunk has no size, nothing after it can be read.
    {
        CReadFailureCounter failures;
        CGameBlockItem item;
        // The 5 would become 0 if the reader went on past the version into the block reference.
        item.BlockRef.Value1 = 5;
        Bytes newer = NewBlockItemChunk();
        SetWord(newer, 4, 1);
        EXPECT_EQ(RefArchive_ReadChunk(item, newer, {crystal, model}), 1u);
        EXPECT_EQ(failures.Calls(), 1u);
        EXPECT_EQ(item.BlockRef.Value1, 5u);
        EXPECT_EQ(item.CrystalForEdition, nullptr);
    }
    crystal->Release();
    model->Release();
}

TEST(GameCtnIdent, BoatsBecomesVehiclesInBothDirections)
{
    EXPECT_STREQ(GameCtnIdent_DefaultAuthor().GetName(), "Torvu");

    SGameCtnIdent boats;
    boats.Id.SetFromName("Car");
    boats.Collection.SetFromName("Boats");
    CArchiveOver writer(true, false);
    // The bytes take the old collection name first and the rename follows in memory, so the object
    // and its stored form differ after this call.
    boats.Archive(&writer.Archive);
    EXPECT_STREQ(boats.Collection.GetName(), "Vehicles") << "changed in memory after writing";
    Bytes expected;
    CIdBytes ids;
    ids.Name(expected, "Car");
    ids.Name(expected, "Boats");
    ids.Unassigned(expected);
    EXPECT_EQ(writer.Content(), expected) << "stored unchanged";

    struct SCase
    {
        const char* Stored;
        const char* Read;
    };
    // The last case shows that the whole name is compared: Boat is not renamed.
    for (const SCase& c : {SCase{"Boats", "Vehicles"}, SCase{"Vehicles", "Vehicles"}, SCase{"Boat", "Boat"}})
    {
        Bytes bytes;
        CIdBytes caseIds;
        caseIds.Unassigned(bytes);
        caseIds.Name(bytes, c.Stored);
        caseIds.Unassigned(bytes);
        CArchiveOver reader(false, false, bytes);
        SGameCtnIdent ident;
        ident.Archive(&reader.Archive);
        EXPECT_STREQ(ident.Collection.GetName(), c.Read) << c.Stored;
        EXPECT_TRUE(reader.AtEnd());
    }
}

} // namespace
