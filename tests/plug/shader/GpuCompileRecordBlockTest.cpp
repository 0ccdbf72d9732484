// The one-block compile record: layout, independent copies, the register-group
// limit; and the built-in shader table's look-ups.
#include "GpuCompileRecordBlock.h"

#include "MwNod.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Whether every non-empty array lies wholly inside the block.
bool AllInBlock(const SGpuCompileRecordBlock& record, u32 itemSizeOfGroupEntries)
{
    // Addresses are compared as integers, because ordering pointers that may belong to different
    // allocations has no defined result in C++.
    const auto begin = reinterpret_cast<std::uintptr_t>(record.Block);
    const auto end = begin + record.BlockSize;
    // A null pointer fails even when the size would fit, and an array may end exactly at the
    // block's end.
    auto inside = [&](const void* items, u64 bytes) {
        const auto at = reinterpret_cast<std::uintptr_t>(items);
        return items && at >= begin && at + bytes <= end;
    };
    // Item size in bytes of each array, indexed like record.Arrays. A changed item type has to be
    // changed here and in the table in Fill, or the bounds check measures the wrong length.
    const u32 sizes[] = {4, 4, sizeof(SGpuRegisterGroup), 8, 4, 8, 16, 8, 20, 4, 4, 8, 4, 4, 4};
    // Empty arrays are skipped, so their Items pointer may hold anything, null included.
    for (u32 i = 0; i < GpuRecord_ArrayCount; i++)
        if (record.Arrays[i].Count && !inside(record.Arrays[i].Items, u64(record.Arrays[i].Count) * sizes[i]))
            return false;
    // The groups hold pointers of their own. A copy that moved the group array but kept its
    // Entries pointers would pass the loop above and fail only here.
    for (u32 j = 0; j < record.Arrays[2].Count; j++)
    {
        const SGpuRegisterGroup& group = record.Groups()[j];
        if (group.EntryCount && !inside(group.Entries, u64(group.EntryCount) * itemSizeOfGroupEntries))
            return false;
    }
    return true;
}

// A record with array i holding i + 1 items of bytes i + 1, and groups
// entries j + 1 counting up.
SGpuCompileRecordSizes Sizes(u32 groups)
{
    // Words 0 to 14 are the array counts, words 15 to 30 the entry counts of up to sixteen groups,
    // and word 31 the group count again. With groups above 16 the second loop would run into word
    // 31, so tests that want a larger count patch V[2] afterwards.
    SGpuCompileRecordSizes sizes;
    for (u32 i = 0; i < 15; i++)
        sizes.V[i] = i + 1;
    sizes.V[2] = groups;
    for (u32 j = 0; j < groups; j++)
        sizes.V[15 + j] = j + 1;
    sizes.V[31] = groups;
    return sizes;
}

// Gives every array a byte pattern of its own, so that a copy with mixed-up arrays shows. It
// relies on Layout having set the counts and pointers first.
void Fill(SGpuCompileRecordBlock& record)
{
    // Array 2 has size 0 here and is skipped below: a memset over the groups would destroy the
    // Entries pointers that Layout put there.
    const u32 sizes[] = {4, 4, 0, 8, 4, 8, 16, 8, 20, 4, 4, 8, 4, 4, 4};
    for (u32 i = 0; i < 15; i++)
        if (i != 2)
            std::memset(record.Arrays[i].Items, int(i + 1), size_t(record.Arrays[i].Count) * sizes[i]);
    for (u32 j = 0; j < record.Arrays[2].Count; j++)
    {
        SGpuRegisterGroup& group = record.Groups()[j];
        group.Words[0] = 100 + j;
        group.Kind = u8(j);
        // The value tells group and entry apart: entry 2 of group 2 holds 2 * 10 + 2 = 22.
        for (u32 e = 0; e < group.EntryCount; e++)
            group.Entries[e].V[2] = j * 10 + e;
    }
}

} // namespace

TEST(GpuCompileRecordBlockTest, SixteenGroupsLayOutInOneBlockAndTheHeaderSwapsArraysSevenAndEight)
{
    // Sixteen groups is the most the header has room for, so this fills words 0 to 31 without a
    // gap.
    SGpuCompileRecordSizes sizes = Sizes(16);
    SGpuCompileRecordBlock record;
    ASSERT_TRUE(record.Layout(sizes));
    ASSERT_NE(record.Block, nullptr);
    // Sizes puts 8 in word 7 and 9 in word 8, so counts of 9 and 8 here mean the two were
    // exchanged on the way in.
    EXPECT_EQ(record.Arrays[7].Count, 9u) << "header entry 8 counts array 7";
    EXPECT_EQ(record.Arrays[8].Count, 8u);
    EXPECT_TRUE(AllInBlock(record, sizeof(SGpuRegisterEntry)));
    EXPECT_LT(record.Arrays[3].Items, record.Arrays[0].Items) << "array 3 comes first in the block";
    EXPECT_EQ(record.Groups()[15].EntryCount, 16u);

    // Reading the sizes back must undo the exchange of arrays 7 and 8, or the comparison with the
    // input would differ in those two words.
    SGpuCompileRecordSizes back;
    ASSERT_TRUE(record.GetSizes(&back));
    EXPECT_EQ(std::memcmp(back.V, sizes.V, sizeof(back.V)), 0);
}

TEST(GpuCompileRecordBlockTest, ACopyOutlivesItsSourceAndSharesOnlyArrayFifteen)
{
    // On the heap so that the source can be destroyed in the middle of the test, before the copy
    // is looked at.
    auto source = std::make_unique<SGpuCompileRecordBlock>();
    ASSERT_TRUE(source->Layout(Sizes(3)));
    Fill(*source);
    // Static storage keeps these words valid after the source is gone. The copy is expected to
    // hold this very pointer, not words of its own.
    static const u32 shared[2] = {7, 8};
    source->Shared = {const_cast<u32*>(shared), 2};
    source->Word = 0xABCD;

    SGpuCompileRecordBlock copy;
    ASSERT_TRUE(copy.CopyFrom(*source));
    EXPECT_NE(copy.Block, source->Block);
    // From here on, a pointer left aimed at the source's block would be dangling, so the checks
    // below read only through the copy.
    source.reset();

    EXPECT_EQ(copy.Shared.Items, shared);
    EXPECT_EQ(copy.Word, 0xABCDu);
    EXPECT_EQ(static_cast<u8*>(copy.Arrays[8].Items)[19], 9) << "last byte of array 8";
    EXPECT_EQ(copy.Groups()[2].Words[0], 102u);
    EXPECT_EQ(copy.Groups()[2].Kind, 2);
    EXPECT_EQ(copy.Groups()[2].Entries[2].V[2], 22u);
    EXPECT_TRUE(AllInBlock(copy, sizeof(SGpuRegisterEntry))) << "entries point into the copy's own block";
}

TEST(GpuCompileRecordBlockTest, EmptySelfAndOversizedCopies)
{
    // Copying a record that was never laid out succeeds and yields no block at all, with null
    // array pointers.
    SGpuCompileRecordBlock empty, copy;
    ASSERT_TRUE(copy.CopyFrom(empty));
    EXPECT_EQ(copy.Block, nullptr);
    EXPECT_EQ(copy.BlockSize, 0u);
    for (const SGpuRecordArray& array : copy.Arrays)
        EXPECT_EQ(array.Items, nullptr);

    SGpuCompileRecordBlock record;
    ASSERT_TRUE(record.Layout(Sizes(2)));
    Fill(record);
    // Remembered to show that a self-copy neither frees nor reallocates the block it is reading
    // from.
    void* const block = record.Block;
    EXPECT_TRUE(record.CopyFrom(record));
    EXPECT_EQ(record.Block, block) << "a self-copy leaves the record as it was";
    EXPECT_EQ(record.Groups()[1].Entries[1].V[2], 11u);

    // Only V[2] is raised to 17, one past the limit. The refused Layout also drops the block that
    // the record held from Sizes(2), so a caller cannot go on using the earlier contents after a
    // failure.
    SGpuCompileRecordSizes tooMany = Sizes(16);
    tooMany.V[2] = 17;
    EXPECT_FALSE(record.Layout(tooMany));
    EXPECT_EQ(record.Block, nullptr);
    EXPECT_EQ(record.Arrays[2].Count, 0u);
}

TEST(GpuCompileRecordBlockTest, TheShaderTableMasksPresentEntriesAndAttachesToMarkedOnes)
{
    auto table = std::make_unique<SBuiltinShaderTable>();
    // These are bare addresses with no object behind them. The look-ups may compare them but must
    // not follow them.
    auto* const file = reinterpret_cast<CSystemFid*>(std::uintptr_t(0x1000));
    auto* const other = reinterpret_cast<CSystemFid*>(std::uintptr_t(0x2000));
    for (u32 k : {0u, 5u})
    {
        table->Entries[k].Present = 1;
        table->Entries[k].Files.Add(file);
    }
    table->Entries[9].Files.Add(file); // an empty slot, whatever it lists
    // An entry that is not in the marked list gives -1, not an index.
    EXPECT_EQ(BuiltinShaderTable_FindMarked(table->Marked, &table->Entries[5]), -1);
    table->Marked.Entries[0] = &table->Entries[5];
    table->Marked.Count = 1;

    // Bit k stands for entry k: entries 0 and 5 give 1 + 0x20 = 0x21. Entry 9 lists the file too,
    // but its Present is not set, so 0x200 stays out.
    EXPECT_EQ(BuiltinShaderTable_MaskOfFile(table.get(), file, nullptr), 0x21u);
    EXPECT_EQ(BuiltinShaderTable_MaskOfFile(table.get(), other, nullptr), 0u);
    EXPECT_EQ(BuiltinShaderTable_MaskOfFile(nullptr, file, nullptr), 0u);
    EXPECT_EQ(BuiltinShaderTable_MaskOfFile(table.get(), nullptr, nullptr), 0u);

    // The test holds one reference itself, so the count reads 2 once the table holds the nod and 1
    // again after the table is destroyed.
    CMwNod* nod = new CMwNod();
    nod->AddRef();
    EXPECT_EQ(BuiltinShaderTable_MaskOfFile(table.get(), file, nod), 0x21u);
    // The repeated call must return the same mask without attaching the nod a second time or
    // taking another reference.
    EXPECT_EQ(BuiltinShaderTable_MaskOfFile(table.get(), file, nod), 0x21u);
    EXPECT_EQ(table->Entries[5].Nods.Count, 1u) << "attached once, to the marked entry only";
    EXPECT_EQ(table->Entries[0].Nods.Count, 0u);
    EXPECT_EQ(nod->RefCount, 2u);
    table.reset();
    EXPECT_EQ(nod->RefCount, 1u);
    nod->Release();
}
