// The game skin's data in both forms and its oldest chunk, against
// hand-written bytes.
#include "PlugGameSkin.h"

#include "ArchiveTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"
#include "SystemFid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Skin data with one entry for each name: the version byte 5, three texts, the count as one byte,
// the entries, the last text and the skin's flag. With no names, the last text follows the count
// byte directly.
Bytes SkinData(const std::vector<std::string>& names)
{
    Bytes bytes = {5};
    String(bytes, "Dir");
    String(bytes, "One");
    String(bytes, "Two");
    bytes.push_back(u8(names.size()));
    for (const std::string& name : names)
    {
        Word(bytes, 0x09025000);
        String(bytes, name.c_str());
        String(bytes, ""); // the path: none
        Word(bytes, 0);    // the entry flag
    }
    String(bytes, "Three");
    // The skin's flag is 1 while the entries' flags are 0, so one cannot pass for the other.
    Word(bytes, 1);
    return bytes;
}

TEST(PlugGameSkin, SkinDataWithoutEntriesKeepsItsTexts)
{
    CPlugGameSkin skin;
    skin.DirName.Set("Dir");
    skin.Text1.Set("One");
    skin.Text2.Set("Two");
    skin.Text3.Set("Three");
    skin.SkinFlag = 1;
    CArchiveOver out(true, false);
    // The id and the second value are handed over by address, so both need a variable of their
    // own.
    u32 chunkId = 0x090F4000;
    u32 heavy = 1;
    skin.ArchiveHeaderChunk(&out.Archive, &chunkId, &heavy);
    EXPECT_EQ(out.Content(), SkinData({}));

    CArchiveOver in(false, false, SkinData({}));
    CPlugGameSkin* read = nullptr;
    // Creates the skin and passes its ownership to the caller, which is why Release ends the case.
    PlugGameSkin_ReadHeaderSkin(&read, &in.Archive);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->Text3.GetText(), "Three");
    EXPECT_EQ(read->SkinFlag, 1u);
    EXPECT_TRUE(in.AtEnd());
    read->Release();
}

TEST(PlugGameSkin, ASingleEntrysPlainNameBecomesAPattern)
{
    struct SCase
    {
        std::vector<std::string> Stored;
        std::vector<std::string> Read;
    };
    // Only a lone entry with a plain name gets a star in front. "Icon" is left as it is, a name
    // with a star does not get a second one, a name ending in a backslash stays, and with two
    // entries neither name changes.
    const SCase cases[] = {
        {{"Diffuse"}, {"*Diffuse"}},
        {{"Icon"}, {"Icon"}},
        {{"*Diffuse"}, {"*Diffuse"}},
        {{"Skins\\"}, {"Skins\\"}},
        {{"Diffuse", "Normal"}, {"Diffuse", "Normal"}},
    };
    for (const SCase& c : cases)
    {
        CArchiveOver in(false, false, SkinData(c.Stored));
        CPlugGameSkin skin;
        skin.ArchiveSkinData(&in.Archive, true);
        EXPECT_TRUE(in.AtEnd());
        // Has to hold before the loop, which indexes the names by the expected size.
        ASSERT_EQ(skin.GetEntryCount(), c.Read.size());
        for (u32 i = 0; i < c.Read.size(); i++)
            EXPECT_STREQ(skin.Names[i].GetText(), c.Read[i].c_str());
    }
}

TEST(PlugGameSkin, OldestChunkReadsImagesAndRefusesCountsThatDisagree)
{
    CSystemFid fid;
    Bytes chunk;
    // The chunk id, two counts that must agree, the index of the file in the list given to the
    // read, and the entry's name.
    Word(chunk, 0x090F4000);
    Word(chunk, 1);
    Word(chunk, 1);
    Word(chunk, 0); // file 0
    String(chunk, "Diffuse");
    {
        CPlugGameSkin skin;
        EXPECT_EQ(RefArchive_ReadChunk(skin, chunk, {}, {&fid}), 0u);
        ASSERT_EQ(skin.GetEntryCount(), 1u);
        EXPECT_EQ(skin.Fids[0], &fid);
        // The chunk stores no class id; reading it fills in 0x09025000 for each image.
        EXPECT_EQ(skin.ClassIds[0], 0x09025000u);
        EXPECT_EQ(skin.EntryFlags[0], 0u);
    }

    // States 2 against 1 and ends there, so the read has to fail on the counts alone.
    Bytes disagree;
    Word(disagree, 0x090F4000);
    Word(disagree, 2);
    Word(disagree, 1);
    CReadFailureCounter failures;
    CPlugGameSkin skin;
    EXPECT_EQ(RefArchive_ReadChunk(skin, disagree, {}, {&fid}), 1u);
    EXPECT_GE(failures.Calls(), 1u);
    // A refused chunk must not leave entries behind.
    EXPECT_EQ(skin.GetEntryCount(), 0u);
}

TEST(PlugGameSkin, TheSoundChunkAppendsToWhatTheSkinHolds)
{
    CSystemFid image;
    CSystemFid sound;
    // Two chunks in one stream: the image chunk 0x090F4000 makes entry 0, then the sound chunk
    // 0x090F4001 has to add entry 1 and keep the first.
    Bytes chunks;
    Word(chunks, 0x090F4000);
    Word(chunks, 1);
    Word(chunks, 1);
    Word(chunks, 0);
    String(chunks, "Diffuse");
    Word(chunks, 0x090F4001);
    Word(chunks, 1);
    Word(chunks, 1);
    // File index 1, the second file in the list passed to the read.
    Word(chunks, 1);
    String(chunks, "Horn");
    CPlugGameSkin skin;
    EXPECT_EQ(RefArchive_ReadChunk(skin, chunks, {}, {&image, &sound}), 0u);
    ASSERT_EQ(skin.GetEntryCount(), 2u);
    EXPECT_EQ(skin.Fids[0], &image);
    EXPECT_EQ(skin.ClassIds[0], 0x09025000u);
    EXPECT_EQ(skin.Fids[1], &sound);
    EXPECT_STREQ(skin.Names[1].GetText(), "Horn");
    // Sounds get a class id of their own, also supplied by the chunk's reader and not by its
    // bytes.
    EXPECT_EQ(skin.ClassIds[1], 0x09030000u);
    EXPECT_EQ(skin.EntryFlags[1], 0u);
}

} // namespace
