// The data-class check of the game skin and the icon index: both through an
// object file and back to the same bytes, the skin's header read from a file
// whose body is never loaded, and damaged streams that must fail.
#include "ArchiveTestSupport.h"
#include "PlugGameSkin.h"
#include "PlugIconIndex.h"
#include "SystemFid.h"
#include "SystemFids.h"
#include "support/GameplayDataClassCheck.h"

#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// Adds real folders on disk to the base fixture, because skin entries name files and folders by
// path below the data root.
class PlugGameSkinDataClassTest : public GameplayDataClassTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first; the lines after it already use the disk roots and the
        // engine.
        GameplayDataClassTest::SetUp();
        SetDiskRoots();
        // Puts a file into each root, so that Data and User exist on disk before any case names
        // something below them.
        WriteNative("Data/.keep", "");
        WriteNative("User/.keep", "");
        Engine->SetGameDataFolder(RootOf(SystemFidRoot_Data));
    }

    // Turns a path relative to the data root into its file object. The temporary wide text lives
    // until the call returns, which is long enough for the view taken from it.
    CSystemFid* DataFid(const char* path)
    {
        return Engine->CreateFidByPath(RootOf(SystemFidRoot_Data), TestWide(path).GetView());
    }
};

// Skin data of version 5 in path form, one entry per path.
Bytes PathSkinData(const std::vector<std::string>& paths, u32 version = 5)
{
    // The version is a single byte, not a word. After it come the folder name, two texts, the
    // entries, a third text and the skin's flag.
    Bytes bytes = {u8(version)};
    String(bytes, "Dir");
    String(bytes, "One");
    String(bytes, "Two");
    // The entry count is also one byte, so this form can state at most 255 entries.
    bytes.push_back(u8(paths.size()));
    for (const std::string& path : paths)
    {
        // An entry is its class id, its name, its path and its flag. The flag is 1 here so that a
        // reader which skips it is noticed.
        Word(bytes, 0x09025000);
        String(bytes, "Diffuse");
        String(bytes, path.c_str());
        Word(bytes, 1);
    }
    String(bytes, "Three");
    Word(bytes, 0);
    return bytes;
}

TEST_F(PlugGameSkinDataClassTest, BothClassesSurviveAnObjectFileByteForByte)
{
    for (u32 classId : {0x090F4000u, 0x09093000u})
        CheckRoundTrip(classId);
}

TEST_F(PlugGameSkinDataClassTest, ASkinWithAFileAndAFolderSurvivesAnObjectFile)
{
    CMwNodRef skin(new CPlugGameSkin());
    auto* typed = static_cast<CPlugGameSkin*>(skin.Get());
    WriteNative("Data/Skins/Car/Diffuse.dds", "x");
    // One call sizes the parallel arrays for files, names, class ids and flags; the lines below
    // index them and depend on its success.
    ASSERT_TRUE(typed->SetEntryCount(2));
    typed->SetEntryFid(0, DataFid("Skins\\Car\\Diffuse.dds"));
    typed->Names[0].Set("Diffuse");
    typed->ClassIds[0] = 0x09025000;
    // The second entry is a folder, made by the folder call and with a path that ends in a
    // backslash.
    typed->SetEntryFid(1, Engine->CreateFolderByPath(RootOf(SystemFidRoot_Data), TestWide("Skins\\Car\\").GetView()));
    typed->Names[1].Set("Skins\\");
    // Only this entry has its flag set, so flags that got lost or swapped on the way would show.
    typed->EntryFlags[1] = 1;
    const Bytes first = SaveToMemory(skin.Get());
    CMwNodRef back = LoadFromMemory(first);
    auto* loaded = MwNod_Cast<CPlugGameSkin>(back.Get());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetEntryCount(), 2u);
    // The pointers themselves are compared: loading has to find the file object that the engine
    // already has for the path, not make a second one for it.
    EXPECT_EQ(loaded->Fids[0], typed->Fids[0]);
    EXPECT_EQ(loaded->Fids[1], typed->Fids[1]);
    EXPECT_EQ(loaded->EntryFlags[1], 1u);
    // Saving the loaded skin again covers the fields that are not compared one by one.
    EXPECT_EQ(SaveToMemory(back.Get()), first);
}

TEST_F(PlugGameSkinDataClassTest, TheHeaderGivesTheSkinWithoutLoadingTheBody)
{
    WriteNative("Data/Skins/Car/Diffuse.dds", "x");
    CSystemFid* diffuse = DataFid("Skins\\Car\\Diffuse.dds");
    CPlugGameSkin* skin = new CPlugGameSkin();
    skin->DirName.Set("Car");
    ASSERT_TRUE(skin->SetEntryCount(1));
    skin->SetEntryFid(0, diffuse);
    // The star is there from the start. A lone entry with a plain name gets one when read, so
    // "Diffuse" would come back as "*Diffuse" and differ from what was set.
    skin->Names[0].Set("*Diffuse");
    skin->ClassIds[0] = 0x09025000;
    CSystemFid* fid = SavedNod(":data:\\Skins\\Car.Skin.hvk", skin);

    // Drops the header kept in memory, so that the next call has to take it from the saved file.
    fid->DropHeader();
    fid->ReadHeader(nullptr);
    CClassicArchive* archive = fid->GetHeaderChunk(0x090F4000, false);
    ASSERT_NE(archive, nullptr);
    CPlugGameSkin* read = nullptr;
    // Makes a new skin from the header chunk and hands it over through the pointer; the caller
    // owns it and releases it at the end.
    PlugGameSkin_ReadHeaderSkin(&read, archive);
    // The archive goes back before the skin is looked at, so the skin must not depend on it any
    // longer.
    CSystemFid::ReleaseHeaderChunk(archive);
    ASSERT_NE(read, nullptr);
    // Reading the header must leave the file's own nod unloaded; otherwise the values below could
    // have come from the body.
    EXPECT_FALSE(fid->IsNodLoadedAnywhere()) << "the body was loaded";
    EXPECT_STREQ(read->DirName.GetText(), "Car");
    ASSERT_EQ(read->GetEntryCount(), 1u);
    EXPECT_EQ(read->Fids[0], diffuse);
    EXPECT_STREQ(read->Names[0].GetText(), "*Diffuse");
    EXPECT_EQ(read->ClassIds[0], 0x09025000u);
    read->Release();
}

TEST_F(PlugGameSkinDataClassTest, APathFromAFileReachesNothingOutsideTheDataFolder)
{
    struct SCase
    {
        const char* Path;
        bool Refused;
    };
    // The first two stay below the data folder, as a file and as a folder. The others try to leave
    // it by a leading "..", by more steps up than down, from the root, through another named root,
    // by a drive letter, and as a folder.
    const SCase cases[] = {
        {"Skins\\Car\\Diffuse.dds", false},
        {"Skins\\Car\\", false},
        {"..\\Secret.dds", true},
        {"Skins\\..\\..\\Secret.dds", true},
        {"\\Secret.dds", true},
        {":user:\\Secret.dds", true},
        {"C:\\Secret.dds", true},
        {"..\\", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Path);
        CLogCapture log;
        // The first argument is false for reading and true for writing.
        CArchiveOver in(false, false, PathSkinData({c.Path}));
        CPlugGameSkin skin;
        skin.ArchiveSkinData(&in.Archive, true);
        // A refused path does not remove its entry. The count stays 1 and only the file is null,
        // so the names, class ids and flags keep their positions.
        ASSERT_EQ(skin.GetEntryCount(), 1u);
        EXPECT_EQ(skin.Fids[0] == nullptr, c.Refused);
        // The message has to appear for each refused path and must not appear for an accepted one.
        EXPECT_EQ(log.Get().find("is refused") != std::string::npos, c.Refused) << log.Get();
    }
    EXPECT_FALSE(ExistsNative("Secret.dds"));
}

// A version above the current one is read by the current one's rules: every
// field up to the skin's flag, and nothing past it.
TEST_F(PlugGameSkinDataClassTest, ANewerVersionReadsAsTheCurrentOne)
{
    // The first version above the current 5, and the largest that the version byte can hold.
    for (u32 version : {6u, 255u})
    {
        SCOPED_TRACE(version);
        Bytes bytes = PathSkinData({"Skins\\Car\\Diffuse.dds"}, version);
        // Cuts off the final word, the skin flag that the helper wrote as 0, and puts 1 in its
        // place, so that the check at the end shows a value taken from the stream.
        bytes.resize(bytes.size() - 4);
        Word(bytes, 1); // the skin's flag
        CArchiveOver in(false, false, bytes);
        CReadFailureCounter failures;
        CPlugGameSkin skin;
        skin.ArchiveSkinData(&in.Archive, true);
        EXPECT_EQ(failures.Calls(), 0u);
        // Together with the failure count this shows that the fields match the bytes exactly, with
        // none missing and none left over.
        EXPECT_TRUE(in.AtEnd());
        EXPECT_STREQ(skin.DirName.GetText(), "Dir");
        ASSERT_EQ(skin.GetEntryCount(), 1u);
        EXPECT_NE(skin.Fids[0], nullptr);
        EXPECT_EQ(skin.EntryFlags[0], 1u);
        EXPECT_STREQ(skin.Text3.GetText(), "Three");
        EXPECT_EQ(skin.SkinFlag, 1u);
    }
}

TEST_F(PlugGameSkinDataClassTest, ADestroyedFileNullsItsEntryOnly)
{
    WriteNative("Data/A.dds", "x");
    CSystemFid* fid = DataFid("A.dds");
    CPlugGameSkin skin;
    ASSERT_TRUE(skin.SetEntryCount(2));
    skin.SetEntryFid(0, fid);
    skin.Names[0].Set("A");
    skin.ClassIds[0] = 7;
    // Destroys the file object while the skin still points to it; the skin has to let go of the
    // pointer by itself.
    fid->Delete(1);
    EXPECT_EQ(skin.Fids[0], nullptr);
    // The other columns of the entry stay, so the entry keeps its place and its name although its
    // file is gone.
    EXPECT_STREQ(skin.Names[0].GetText(), "A");
    EXPECT_EQ(skin.ClassIds[0], 7u);
}

TEST_F(PlugGameSkinDataClassTest, DamagedSkinsFailTheirReadOrSave)
{
    CSystemFid fid;
    // Each chunk states its counts before the lists. The first two rows set 2 against 1 and 1
    // against 2; in the third, the last of three counts is the odd one.
    const SDamagedStream rows[] = {
        {"0x090F4000 counts disagree", Words({0x090F4000, 2, 1}), "counts disagree", {&fid}},
        {"0x090F4001 counts disagree", Words({0x090F4001, 1, 2}), "counts disagree", {&fid}},
        {"0x090F4002 counts disagree", CatBytes({Words({0x090F4002}), CChunkBytes().S("Dir").W(1, 1, 2).B}),
         "counts disagree", {&fid}},
    };
    for (const SDamagedStream& row : rows)
    {
        CPlugGameSkin skin;
        ExpectDamagedStreamFails(skin, row);
    }

    // 256 entries: the save fails with a message, and no truncated count is
    // written in the header either.
    CMwNodRef big(new CPlugGameSkin());
    auto* typed = static_cast<CPlugGameSkin*>(big.Get());
    // A skin may hold 256 entries in memory; the limit lies in the saved count, a byte, in which
    // 256 would turn into 0.
    ASSERT_TRUE(typed->SetEntryCount(256));
    CLogCapture log;
    CClassicBufferMemory memory;
    CSystemArchiveNod writer;
    EXPECT_FALSE(writer.SaveToMemory(memory, big.Get(), SystemSaveMode_FilterR));
    // The buffer is a local object, so the engine is told to let go of it before it goes out of
    // scope.
    Engine->ReleaseMemoryFid(&memory);
    EXPECT_NE(log.Get().find("holds 256 entries"), std::string::npos) << log.Get();
    CArchiveOver header(true, false);
    typed->ArchiveSkinData(&header.Archive, true);
    // What a skin without entries writes: version 5, three texts, a count of 0, the last text and
    // the flag. The header must not carry entries that its count does not announce.
    Bytes empty = {5};
    for (int i = 0; i < 3; i++)
        String(empty, "");
    empty.push_back(0);
    String(empty, "");
    Word(empty, 0);
    EXPECT_EQ(header.Content(), empty);
}

// The icon index's oldest payload: Gold, the values 10 to 15 as stored.
Bytes IconIndexOldest(u32 chunkId, CIdBytes& ids)
{
    Bytes bytes;
    Word(bytes, chunkId);
    ids.Name(bytes, "Gold");
    for (u32 value = 10; value < 16; value++)
        Word(bytes, value);
    return bytes;
}

TEST(PlugIconIndex, TheOldestChunkAloneLeavesTheLaterFieldsAtTheirDefaults)
{
    // The same payload has to be read under both chunk ids, with the same result.
    for (u32 chunkId : {0x09093000u, 0x0702B000u})
    {
        SCOPED_TRACE(chunkId);
        CIdBytes ids;
        CPlugIconIndex icon;
        EXPECT_EQ(RefArchive_ReadChunk(icon, IconIndexOldest(chunkId, ids)), 0u);
        EXPECT_STREQ(icon.GetIdPtr()->GetName(), "Gold");
        // Stored in the order 0, 2, 4, 1, 3, 5.
        const u32 expected[PlugIconIndex_Count] = {10, 13, 11, 14, 12, 15};
        // The stored values 10, 11, 12 go to slots 0, 2, 4 and 13, 14, 15 to slots 1, 3, 5. Read
        // in slot order that gives 10, 13, 11, 14, 12, 15.
        for (u32 i = 0; i < PlugIconIndex_Count; i++)
        {
            EXPECT_EQ(icon.Values[i], expected[i]) << i;
            EXPECT_TRUE(icon.Ids[i].IsUnassigned()) << i;
        }
        EXPECT_EQ(icon.Nat1, 0u);
        EXPECT_EQ(icon.Nat2, 0u);
        EXPECT_EQ(icon.Real1, 0.0f);
        EXPECT_EQ(icon.Real2, 0.0f);
    }
}

TEST(PlugIconIndex, OneChunkHoldsEveryFieldAndReadsBack)
{
    CPlugIconIndex icon;
    icon.Id.SetFromName("Gold");
    // Each value is 20 plus its slot, so the written order shows which slot a word came from.
    for (u32 i = 0; i < PlugIconIndex_Count; i++)
        icon.Values[i] = 20 + i;
    icon.Ids[1].SetFromName("Silver");
    icon.Nat1 = 7;
    icon.Nat2 = 8;
    icon.Real1 = 0.5f;
    icon.Real2 = 2.0f;

    // One helper writes all the ids of this stream, in the order in which they occur.
    CIdBytes ids;
    Bytes expected;
    Word(expected, 0x09093003);
    ids.Name(expected, "Gold");
    // The values leave in this slot order, as 20, 22, 24, 21, 23, 25.
    for (u32 slot : {0u, 2u, 4u, 1u, 3u, 5u})
        Word(expected, 20 + slot);
    Word(expected, 7);
    Word(expected, 8);
    Real(expected, 0.5f);
    Real(expected, 2.0f);
    // Unlike the values, the six ids are stored in plain slot order: slot 0 unassigned, slot 1
    // "Silver", then four more unassigned.
    ids.Unassigned(expected);
    ids.Name(expected, "Silver");
    for (int i = 0; i < 4; i++)
        ids.Unassigned(expected);
    const Bytes written = RefArchive_WriteChunks(icon);
    EXPECT_EQ(written, CatBytes({expected, ChunkStreamEnd}));

    CPlugIconIndex back;
    EXPECT_EQ(RefArchive_ReadChunk(back, expected), 0u);
    // Writing the copy again compares all stored fields at once, so a field lost in reading shows
    // up as a difference in the bytes.
    EXPECT_EQ(RefArchive_WriteChunks(back), written);
}

} // namespace
