// The waypoint: its tag chunk in every version, under the current and the old
// ids, and its traits block, whole and damaged.
#include "GameWaypointSpecialProperty.h"

#include "ChunkStreamTestSupport.h"
#include "GameTestEnvironment.h"
#include "GameWaypointTraitsArchive.h"
#include "GoldenBytesTestSupport.h"
#include "LogTestSupport.h"
#include "MwNodRef.h"
#include "RefArchiveTestSupport.h"
#include "ScriptTraitsMetadata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

const Bytes Piks = {0x50, 0x49, 0x4B, 0x53};

// One builder for both forms. The tag chunk is plain and is written without a size; the traits
// chunk is skippable and gets the marker and the payload size.
Bytes Chunk(u32 id, const Bytes& payload, bool skippable)
{
    Bytes bytes;
    Word(bytes, id);
    if (skippable)
    {
        bytes.insert(bytes.end(), Piks.begin(), Piks.end());
        Word(bytes, u32(payload.size()));
    }
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

Bytes Words(std::initializer_list<u32> words)
{
    Bytes bytes;
    for (u32 w : words)
        Word(bytes, w);
    return bytes;
}

// Adds one integer trait. The function must return void because ASSERT_TRUE leaves it with a bare
// return; a failure there ends this helper but not the test that called it.
void AddTrait(CScriptTraitsMetadata& traits, const char* name, s32 value)
{
    CScriptStoredValue stored;
    CScriptType type;
    type.Init(ScriptType_Integer);
    // The type's default value is put in place first and then its first payload word is
    // overwritten. A negative value is kept as its two's complement bits, so -1 is stored as
    // 0xFFFFFFFF.
    stored.SetDefault(type);
    stored.Payload[0] = u32(value);
    ASSERT_TRUE(traits.Traits.List.Add(name, u32(std::strlen(name)), stored));
}

// The traits' own chunk stream, as the waypoint's block holds it.
Bytes TraitsStream(CScriptTraitsMetadata& traits)
{
    return WriteChunkStream(traits);
}

TEST(GameWaypointSpecialProperty, TagChunkVersionsUnderBothIds)
{
    Bytes version2 = Words({2});
    String(version2, "Checkpoint");
    Word(version2, 4);
    struct SCase
    {
        const char* What;
        Bytes Payload;
        const char* Tag;
        u32 Order;
    };
    // Version 0 has no fields, so the tag and order set beforehand stay. Version 1 stores a number
    // and the order: 3 and 9 give "Spawn3" and 9, and number 0 still gives "Spawn0". Version 2
    // stores the tag as text.
    const SCase cases[] = {
        {"version 0", Words({0}), "Kept", 7},
        {"version 1", Words({1, 3, 9}), "Spawn3", 9},
        {"version 1, spawn 0", Words({1, 0, 2}), "Spawn0", 2},
        {"version 2", version2, "Checkpoint", 4},
    };
    // The current id and the old one must read alike for each version.
    for (u32 id : {0x2E009000u, 0x0313B000u})
        for (const SCase& c : cases)
        {
            CGameWaypointSpecialProperty nod;
            // Known values that only a stored field may replace; without them version 0 could not
            // be told from a read that resets the waypoint.
            nod.Tag.Set("Kept");
            nod.Order = 7;
            EXPECT_EQ(ReadChunkStream(nod, CatBytes({Chunk(id, c.Payload, false), ChunkStreamEnd})), 0u) << c.What;
            EXPECT_STREQ(nod.Tag.GetText(), c.Tag) << c.What << std::hex << id;
            EXPECT_EQ(nod.Order, c.Order) << c.What;
        }
}

TEST(GameWaypointSpecialProperty, EmptyTraitsAreOneWordAndReadingThemClearsTraits)
{
    CGameWaypointSpecialProperty nod;
    nod.Tag.Set("Spawn");
    nod.Order = 1;
    Bytes tag = Words({2});
    String(tag, "Spawn");
    Word(tag, 1);
    // The block's version 0, then the word 0 for no traits. No archive header or size follows,
    // unlike the block with traits in the next test.
    const Bytes traits = Words({0, 0});
    EXPECT_EQ(WriteChunkStream(nod),
              CatBytes({Chunk(0x2E009000, tag, false), Chunk(0x2E009001, traits, true), ChunkStreamEnd}));

    for (u32 id : {0x2E009001u, 0x0313B001u})
    {
        CGameWaypointSpecialProperty held;
        // A trait is put in first, so that the empty result comes from the read and not from a new
        // waypoint.
        AddTrait(*held.Traits, "Lap", 3);
        EXPECT_EQ(ReadChunkStream(held, CatBytes({Chunk(id, traits, true), ChunkStreamEnd})), 0u);
        EXPECT_TRUE(held.Traits->IsEmpty());
    }
}

TEST(GameWaypointSpecialProperty, TraitsTravelInTheirBlockAndReadBack)
{
    CGameWaypointSpecialProperty nod;
    AddTrait(*nod.Traits, "Lap", 3);
    AddTrait(*nod.Traits, "Team", -1);
    const Bytes stream = TraitsStream(*nod.Traits);
    // Version 0, the word 1 for traits present, then the contained archive: a zero word, the byte
    // size of its stream, and the stream itself.
    const Bytes block = CatBytes({Words({0, 1, 0, u32(stream.size())}), stream});
    Bytes tag = Words({2});
    String(tag, "");
    Word(tag, 0);
    const Bytes whole =
        CatBytes({Chunk(0x2E009000, tag, false), Chunk(0x2E009001, block, true), ChunkStreamEnd});
    EXPECT_EQ(WriteChunkStream(nod), whole);

    CGameWaypointSpecialProperty back;
    EXPECT_EQ(ReadChunkStream(back, whole), 0u);
    ASSERT_EQ(back.Traits->Traits.List.GetCount(), 2u);
    // The number of traits alone would not show a lost payload, so the used size of both lists is
    // compared too.
    EXPECT_EQ(back.Traits->Traits.List.UsedSize, nod.Traits->Traits.List.UsedSize);
}

TEST(GameWaypointSpecialProperty, DamagedTraitsBlocksAreDroppedAndTheWaypointLoads)
{
    struct SCase
    {
        const char* What;
        Bytes Stream;
    };
    // Four kinds of damage: a list cut off after its version word, an unknown chunk id, a list
    // version above the one that is read, and a stream of size 0 although the block says that
    // traits are present.
    const SCase cases[] = {
        {"ends inside its stream", Words({0x11002000, 2})},
        {"a chunk id no class knows", Words({0x2E0FF000, 5, 0xFACADE01})},
        {"a newer version of the list", Words({0x11002000, 3, 0, 0xFACADE01})},
        {"empty", {}},
    };
    for (const SCase& c : cases)
    {
        // Capturing starts before the read, so the message the read logs is caught; a new capture
        // for each case keeps one case's message from passing for another's.
        CLogCapture log;
        CGameWaypointSpecialProperty nod;
        AddTrait(*nod.Traits, "Kept", 1);
        // The stated size always matches the damaged stream, so the reader can find the end of the
        // block whatever it makes of the content.
        const Bytes block = CatBytes({Words({0, 1, 0, u32(c.Stream.size())}), c.Stream});
        Bytes tag = Words({2});
        String(tag, "Spawn");
        Word(tag, 6);
        // The traits chunk is placed ahead of the tag, the reverse of the saved order, so that
        // order 6 can only arrive if reading went on past the damage.
        const Bytes whole =
            CatBytes({Chunk(0x2E009001, block, true), Chunk(0x2E009000, tag, false), ChunkStreamEnd});
        EXPECT_EQ(ReadChunkStream(nod, whole), 0u) << c.What;
        // The trait held before the read must go as well; a failed read does not fall back to the
        // old traits.
        EXPECT_TRUE(nod.Traits->IsEmpty()) << c.What;
        EXPECT_EQ(nod.Order, 6u) << c.What << ": the chunks after the block are read";
        EXPECT_NE(log.Get().find("The waypoint's traits are damaged"), std::string::npos) << c.What;
    }
}

// The block's own nod references: what the traits archive creates.
TEST(GameWaypointTraitsArchive, CreatesOnlyKnownCreatableNodsOutsideTheSystemEngine)
{
    struct SCase
    {
        const char* What;
        u32 ClassId;
        bool Kept;
    };
    // Only the first id may give a nod. The others are refused on different grounds: no such
    // class, a class that cannot be instantiated, and one of the System engine, which is ruled out
    // as an engine.
    const SCase cases[] = {
        {"a waypoint", 0x2E009000, true},
        {"no class", 0x2E0FF000, false},
        {"an abstract class", 0x09020000, false},
        {"a System class", 0x0B00A000, false},
    };
    for (const SCase& c : cases)
    {
        Bytes payload = Words({c.ClassId, 0xFACADE01});
        // The contained archive's header: a zero word, then the size that marks where the block
        // ends.
        Bytes outer = CatBytes({Words({0, u32(payload.size())}), payload});
        CArchiveOver in(false, false, outer);
        CGameWaypointTraitsArchive block(&in.Archive);
        // Null beforehand, so a refused class can be told from a created one.
        CMwNod* nod = nullptr;
        {
            CClassicArchiveContainedReads contained;
            block.DoNodPtr(&nod);
        }
        EXPECT_EQ(nod != nullptr, c.Kept) << c.What;
        // This holds for refused classes too: their content is stepped over by the block's size,
        // and the outer archive can go on behind it.
        EXPECT_TRUE(in.AtEnd()) << c.What << ": the block was read whole";
    }

}

// The stream of a block item whose crystal slot holds another block item,
// nested levels deep (the innermost holds none).
Bytes NestedBlockItems(u32 levels, CIdBytes& ids)
{
    // The recursion runs before this level asks for its own identifiers. The nested item's bytes
    // also come first in the stream, so the shared ids object is used in the order in which the
    // reader meets the identifiers.
    Bytes inner;
    if (levels > 0)
        inner = CatBytes({Words({0x2E025000}), NestedBlockItems(levels - 1, ids)});
    else
        inner = Words({0xFFFFFFFF});
    Bytes suffix = Words({0});
    for (u32 i = 0; i < 3; i++)
        ids.Unassigned(suffix);
    // The rest of the item's fields, then the word 0xFACADE01 that ends this item's chunk stream.
    suffix = CatBytes({suffix, Words({0, 0, 0, 0, 0xFFFFFFFF, 0xFACADE01})});
    return CatBytes({Words({0x2E025000, 0}), inner, suffix});
}

TEST(GameWaypointTraitsArchive, NodsNestAtMostSixteenDeep)
{
    // The limit itself must be read and one level more refused. The item read into at the top is
    // not counted: levels is the number of items nested inside it.
    for (u32 levels : {GameWaypointTraits_MaxDepth, GameWaypointTraits_MaxDepth + 1})
    {
        CIdBytes ids;
        const Bytes stream = NestedBlockItems(levels, ids);
        CArchiveOver in(false, false, CatBytes({Words({0, u32(stream.size())}), stream}));
        CGameWaypointTraitsArchive block(&in.Archive);
        // The caller makes the outermost nod, so the stream starts with that nod's chunks; a class
        // id stands only before each nested item.
        CMwNod* root = CMwNod_CreateByClassId(0x2E025000);
        CMwNodRef held(root);
        EXPECT_EQ(block.ReadInto(root), levels <= GameWaypointTraits_MaxDepth) << levels;
        // A refused stream is still consumed to its end.
        EXPECT_TRUE(in.AtEnd());
    }
}

} // namespace
