/*
 * Checks how a CPlugSolidGenInfo is copied and how it is stored as bytes. Write and Read run the
 * record's one Archive method over a memory buffer, with IsWriting choosing the direction, so a
 * test can compare a save byte for byte or feed edited bytes back.
 */
#include "PlugGeometryTestSupport.h"
#include "PlugSolidGenInfo.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{

Bytes Write(CPlugSolidGenInfo& info)
{
    CClassicBufferMemory memory;
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    info.Archive(&archive);
    return Content(memory);
}

void Read(CPlugSolidGenInfo& info, Bytes bytes)
{
    CClassicBufferMemory memory;
    memory.AttachData(bytes.data(), u32(bytes.size()));
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    info.Archive(&archive);
}

TEST(PlugSolidGenInfo, CopyKeepsTheStoredFlagBits)
{
    CPlugSolidGenInfo source;
    source.MetersPerUv = 0.25f;
    source.Ranges[1][2] = 7.f;
    source.GridColumns = 3;
    source.GridRows = 4;
    source.Cells.Add({{1.f, 2.f, 3.f}, {0.5f, 0.5f, 0.5f}});
    source.Charts.Add({2.f, {0.f, 0.f, 1.f, 1.f}});
    source.FlagWord = 0xFFFF0000u | (1u << 8) | 5u;
    CPlugSolidGenInfo copy;
    // High bits are set on both sides, 16 to 23 here and 16 to 31 in the source, so the final
    // 0x105 shows that neither set survives the copy.
    copy.FlagWord = 0x00FF0000u;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.MetersPerUv, 0.25f);
    EXPECT_EQ(copy.Ranges[1][2], 7.f);
    EXPECT_EQ(copy.GridColumns, 3u);
    EXPECT_EQ(copy.GridRows, 4u);
    ASSERT_EQ(copy.Cells.Count, 1u);
    EXPECT_EQ(copy.Cells[0].Center.y, 2.f);
    ASSERT_EQ(copy.Charts.Count, 1u);
    EXPECT_EQ(copy.FlagWord, (1u << 8) | 5u);
}

TEST(PlugSolidGenInfo, NewRecordSavesItsInitialValues)
{
    CPlugSolidGenInfo info;
    // The low byte 0xFF is saved as the mode word 255 and bit 8 as a flag word of 1; loading packs
    // them back into 0x1FF.
    info.FlagWord = 0x1FF;
    Bytes expected;
    Word(expected, 1);   // version
    Word(expected, 255); // lightmap mode
    Real(expected, -1.f);
    Word(expected, 1); // computed flag
    for (u32 r = 0; r < 2; r++)
        for (f32 f : {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX})
            Real(expected, f);
    Word(expected, 0);
    Word(expected, 0);
    Word(expected, 0); // cells
    Word(expected, 0); // charts
    EXPECT_EQ(Write(info), expected);

    CPlugSolidGenInfo back;
    Read(back, expected);
    EXPECT_EQ(back.FlagWord, 0x1FFu);
    EXPECT_EQ(back.Ranges[1][2], -FLT_MAX);
    EXPECT_EQ(back.MetersPerUv, -1.f);
}

TEST(PlugSolidGenInfo, VersionZeroKeepsTheCharts)
{
    CPlugSolidGenInfo source;
    Bytes bytes = Write(source);
    bytes[0] = 0;     // version 0: no charts stored
    // A new record has no charts, so the last four bytes are just their count. Without them the
    // read must stop after the cells.
    bytes.resize(bytes.size() - 4);
    CPlugSolidGenInfo info;
    info.Charts.Add({2.f, {0.f, 0.f, 1.f, 1.f}});
    Read(info, bytes);
    EXPECT_EQ(info.Charts.Count, 1u);
}

} // namespace
