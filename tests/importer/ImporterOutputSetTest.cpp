// The files of one run: after a commit the folder holds what the run wrote,
// after a rollback (or a set dropped unfinished) exactly what it held before,
// old bytes and time stamps included; neither leaves a kept file behind.
#include "ImporterOutputSet.h"
#include "TempFolderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace
{

namespace fs = std::filesystem;

class ImporterOutputSetTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(Folder.empty()); }

    static void Write(const fs::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    // As the importer's writes do: a whole new file moved over the target.
    static void Replace(const fs::path& path, const std::string& text)
    {
        Write(path.string() + ".tmp", text);
        fs::rename(path.string() + ".tmp", path);
    }
    // Every file and folder below the folder, with the bytes of each file.
    std::map<std::string, std::string> Contents() const
    {
        std::map<std::string, std::string> out;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Folder))
        {
            std::stringstream text;
            if (entry.is_regular_file())
                text << std::ifstream(entry.path(), std::ios::binary).rdbuf();
            out[entry.path().lexically_relative(Folder).string()] = entry.is_directory() ? "<folder>" : text.str();
        }
        return out;
    }

    CTestTempFolder Temp{"ImporterOutputSetTest"};
    const fs::path& Folder = Temp.Path;
};

TEST_F(ImporterOutputSetTest, ACommitKeepsTheRunsFilesAndARollbackPutsBackTheOldOnes)
{
    enum class EEnd { Commit, Rollback, Dropped };
    using Files = std::map<std::string, std::string>;
    const Files before{{"Old.hvk", "old bytes"}};
    const Files written{{"Old.hvk", "new bytes, longer"}, {"Sub", "<folder>"}, {"Sub/New.hvk", "new"}};
    const Files unchangedOld{{"Old.hvk", "old bytes"}, {"Sub", "<folder>"}, {"Sub/New.hvk", "new"}};
    const struct
    {
        bool RewriteOld;
        bool CreateNew;
        EEnd End;
        Files After;
    } cases[] = {
        {true, true, EEnd::Commit, written},
        {true, true, EEnd::Rollback, before},
        {true, true, EEnd::Dropped, before},
        // An output whose bytes did not change is not written: its kept name
        // is the same file, and must not outlive the run.
        {false, true, EEnd::Commit, unchangedOld},
        {false, true, EEnd::Rollback, before},
        {false, false, EEnd::Rollback, before},
    };
    for (const auto& test : cases)
    {
        const std::string label = std::to_string(&test - cases);
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        const fs::path old = Folder / "Old.hvk";
        const fs::path created = Folder / "Sub" / "New.hvk";
        Write(old, "old bytes");
        const fs::file_time_type oldTime = fs::file_time_type::clock::now() - std::chrono::hours(30);
        fs::last_write_time(old, oldTime);
        std::vector<std::string> lines{"unset"};
        {
            CImporterOutputSet set;
            std::string why;
            ASSERT_TRUE(set.Keep(old, &why)) << why;
            ASSERT_TRUE(set.Keep(created, &why)) << why;
            ASSERT_TRUE(set.Keep(old, &why)) << "a second keep of one target changes nothing";
            if (test.RewriteOld)
                Replace(old, "new bytes, longer");
            if (test.CreateNew)
            {
                ASSERT_TRUE(set.MakeFolder(created.parent_path(), &why)) << why;
                Write(created, "new");
            }
            set.Report("Created Old.hvk");
            if (test.End == EEnd::Commit)
                lines = set.Commit();
            else if (test.End == EEnd::Rollback)
                lines = set.Rollback();
        }
        EXPECT_EQ(Contents(), test.After) << label;
        if (test.End == EEnd::Commit)
        {
            EXPECT_EQ(lines, std::vector<std::string>{"Created Old.hvk"}) << label;
        }
        else if (test.End == EEnd::Rollback)
        {
            EXPECT_TRUE(lines.empty()) << label << ": " << (lines.empty() ? "" : lines[0]);
        }
        if (test.End != EEnd::Commit || !test.RewriteOld)
        {
            EXPECT_EQ(fs::last_write_time(old), oldTime) << label;
        }
    }
}

TEST_F(ImporterOutputSetTest, AFileThatCannotBePutBackIsNamedAndItsOldBytesStay)
{
    const fs::path target = Folder / "Crate.Item.hvk";
    Write(target, "old bytes");
    CImporterOutputSet set;
    std::string why;
    ASSERT_TRUE(set.Keep(target, &why)) << why;
    // Something the rename cannot replace took the output's name.
    fs::remove(target);
    fs::create_directories(target / "Busy");
    const std::vector<std::string> lines = set.Rollback();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("cannot put back " + target.string() + ": ", 0), 0u) << lines[0];
    std::vector<fs::path> kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder))
        if (entry.path() != target)
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename().string().rfind(".Crate.Item.hvk.keep-", 0), 0u) << kept[0];
    EXPECT_NE(lines[0].find(kept[0].filename().string()), std::string::npos) << lines[0];
    std::stringstream text;
    text << std::ifstream(kept[0], std::ios::binary).rdbuf();
    EXPECT_EQ(text.str(), "old bytes");
}

} // namespace
