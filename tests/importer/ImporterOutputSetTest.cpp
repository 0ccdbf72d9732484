// The files of one run: after a commit the folder holds what the run wrote,
// after a rollback (or a set dropped unfinished) exactly what it held before,
// old bytes and time stamps included; neither leaves a file of the run's own
// behind. What other runs (or a neighbour process) do in the same folders
// meanwhile is never undone, and no write is steered out of the user folder.
#include "ImporterOutputSet.h"
#include "TempFolderTestSupport.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace
{

namespace fs = std::filesystem;

class ImporterOutputSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Folder.empty());
        User = Folder / "User";
        fs::create_directories(User);
    }
    void TearDown() override
    {
        ImporterOutputSet_SetStepHook(nullptr);
        StepAction = nullptr;
    }

    static void Write(const fs::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& path)
    {
        std::stringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    }
    // As another run does: a whole new file moved over the target.
    static void Replace(const fs::path& path, const std::string& text)
    {
        Write(path.string() + ".other", text);
        fs::rename(path.string() + ".other", path);
    }
    // Every file and folder below the user folder, with the bytes of each file.
    std::map<std::string, std::string> Contents() const
    {
        std::map<std::string, std::string> out;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(User))
            out[entry.path().lexically_relative(User).string()] =
                entry.is_symlink() ? "<link>" : entry.is_directory() ? "<folder>" : Read(entry.path());
        return out;
    }
    static bool WriteThrough(CImporterOutputSet& set, const fs::path& relative, const std::string& bytes,
                             std::string* why = nullptr)
    {
        bool written = false;
        std::string reason;
        const bool ok = set.Write(relative, bytes.data(), bytes.size(), &written, &reason);
        if (why)
            *why = reason;
        return ok && written;
    }

    // The step hook calls StepAction, which a test sets.
    static void OnStep(EImporterOutputStep step, const fs::path& relative)
    {
        if (StepAction)
            StepAction(step, relative);
    }
    void OnEachStep(std::function<void(EImporterOutputStep, const fs::path&)> action)
    {
        StepAction = std::move(action);
        ImporterOutputSet_SetStepHook(OnStep);
    }
    static inline std::function<void(EImporterOutputStep, const fs::path&)> StepAction;

    CTestTempFolder Temp{"ImporterOutputSetTest"};
    const fs::path& Folder = Temp.Path;
    fs::path User;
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
        // An output whose bytes did not change is not written, and keeps no
        // copy that could outlive the run.
        {false, true, EEnd::Commit, unchangedOld},
        {false, true, EEnd::Rollback, before},
        {false, false, EEnd::Rollback, before},
    };
    for (const auto& test : cases)
    {
        const std::string label = std::to_string(&test - cases);
        fs::remove_all(User);
        fs::create_directories(User);
        const fs::path old = User / "Old.hvk";
        Write(old, "old bytes");
        const fs::file_time_type oldTime = fs::file_time_type::clock::now() - std::chrono::hours(30);
        fs::last_write_time(old, oldTime);
        std::vector<std::string> lines{"unset"};
        std::vector<fs::path> reported;
        {
            CImporterOutputSet set(User);
            bool written = true;
            std::string why;
            const std::string oldBytes = test.RewriteOld ? "new bytes, longer" : "old bytes";
            ASSERT_TRUE(set.Write("Old.hvk", oldBytes.data(), oldBytes.size(), &written, &why)) << why;
            EXPECT_EQ(written, test.RewriteOld) << label;
            if (test.CreateNew)
            {
                ASSERT_TRUE(WriteThrough(set, "Sub/New.hvk", "new", &why)) << why;
            }
            reported = set.GetWritten();
            if (test.End == EEnd::Commit)
            {
                set.Commit();
                lines.clear();
            }
            else if (test.End == EEnd::Rollback)
                lines = set.Rollback();
        }
        EXPECT_EQ(Contents(), test.After) << label;
        std::vector<fs::path> expected;
        if (test.RewriteOld)
            expected.push_back("Old.hvk");
        if (test.CreateNew)
            expected.push_back("Sub/New.hvk");
        EXPECT_EQ(reported, expected) << label;
        if (test.End != EEnd::Dropped)
        {
            EXPECT_TRUE(lines.empty()) << label << ": " << (lines.empty() ? "" : lines[0]);
        }
        if (test.End != EEnd::Commit || !test.RewriteOld)
        {
            EXPECT_EQ(fs::last_write_time(old), oldTime) << label;
        }
    }
}

// Runs at once on sources that share an output: each writes through a
// temporary file of its own, so another run's file of that folder (whatever
// its name) is never removed or written through, and a failing rename gives
// its own reason.
TEST_F(ImporterOutputSetTest, EachWriteGoesThroughATemporaryFileOfItsOwnAndGivesItsFirstError)
{
    fs::create_directories(User / "Shared");
    // What another run is writing at that moment, under the names a fixed
    // scheme would take.
    Write(User / "Shared" / "Big_D.dds.tmp", "another run's bytes");
    fs::create_symlink("/dev/null", User / "Shared" / "Big_N.dds.tmp");
    {
        CImporterOutputSet set(User);
        std::string why;
        ASSERT_TRUE(WriteThrough(set, "Shared/Big_D.dds", "ours", &why)) << why;
        ASSERT_TRUE(WriteThrough(set, "Shared/Big_N.dds", "ours too", &why)) << why;
        set.Commit();
    }
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"Shared", "<folder>"},
                                                              {"Shared/Big_D.dds", "ours"},
                                                              {"Shared/Big_D.dds.tmp", "another run's bytes"},
                                                              {"Shared/Big_N.dds", "ours too"},
                                                              {"Shared/Big_N.dds.tmp", "<link>"}}));

    // The rename fails (a folder took the name meanwhile): its reason is the
    // message, and nothing of the run's own stays.
    OnEachStep([&](EImporterOutputStep step, const fs::path& relative) {
        if (step == EImporterOutputStep::Rename && relative == "Shared/Late.dds")
            fs::create_directories(User / "Shared" / "Late.dds" / "Busy");
    });
    CImporterOutputSet set(User);
    std::string why;
    EXPECT_FALSE(WriteThrough(set, "Shared/Late.dds", "late", &why));
    EXPECT_EQ(why, std::strerror(EISDIR));
    EXPECT_TRUE(set.Rollback().empty());
    for (const fs::directory_entry& entry : fs::directory_iterator(User / "Shared"))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// A take-back removes or restores a target only while it is the file this run
// wrote, and a folder only when this run made it and it is empty.
TEST_F(ImporterOutputSetTest, ATakeBackLeavesWhatOtherRunsWroteOrMade)
{
    Write(User / "Wood.dds", "old wood");
    std::string why;
    {
        CImporterOutputSet set(User);
        ASSERT_TRUE(WriteThrough(set, "Wood.dds", "run A's wood", &why)) << why;
        ASSERT_TRUE(WriteThrough(set, "Crate.dds", "run A's crate", &why)) << why;
        // Run B replaces both after run A wrote them, and reports them made.
        Replace(User / "Wood.dds", "run B's wood");
        Replace(User / "Crate.dds", "run B's crate");
        EXPECT_TRUE(set.Rollback().empty());
    }
    EXPECT_EQ(Contents(),
              (std::map<std::string, std::string>{{"Crate.dds", "run B's crate"}, {"Wood.dds", "run B's wood"}}));

    // A folder run B makes while run A resolves the same one is B's: A's
    // take-back removes its own file from it, and leaves the folder.
    OnEachStep([&](EImporterOutputStep step, const fs::path& relative) {
        if (step == EImporterOutputStep::Resolve && relative == "Made/ByB/A.dds")
            fs::create_directories(User / "Made" / "ByB");
    });
    {
        CImporterOutputSet set(User);
        ASSERT_TRUE(WriteThrough(set, "Made/ByB/A.dds", "a", &why)) << why;
        EXPECT_TRUE(set.Rollback().empty());
    }
    EXPECT_TRUE(fs::is_directory(User / "Made" / "ByB"));
    EXPECT_FALSE(fs::exists(User / "Made" / "ByB" / "A.dds"));

    // A folder run A made, which run B wrote into meanwhile, stays with B's file.
    StepAction = nullptr;
    {
        CImporterOutputSet set(User);
        ASSERT_TRUE(WriteThrough(set, "New/Inner/A.dds", "a", &why)) << why;
        Write(User / "New" / "B.dds", "run B's");
        EXPECT_TRUE(set.Rollback().empty());
    }
    EXPECT_FALSE(fs::exists(User / "New" / "Inner")) << "the folder A made and left empty goes";
    EXPECT_EQ(Read(User / "New" / "B.dds"), "run B's");
}

// Names of every length the system allows are written, replaced and taken
// back: the run's own names beside them are short ones of their own.
TEST_F(ImporterOutputSetTest, NamesOfTheLargestLengthAreWrittenReplacedAndTakenBack)
{
    for (const size_t length : {size_t(NAME_MAX), size_t(NAME_MAX) - 1, size_t(NAME_MAX) - 5, size_t(250)})
    {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".dds";
        fs::remove_all(User);
        fs::create_directories(User);
        std::string why;
        {
            CImporterOutputSet set(User);
            ASSERT_TRUE(WriteThrough(set, name, "first", &why)) << why;
            set.Commit();
        }
        {
            CImporterOutputSet set(User);
            ASSERT_TRUE(WriteThrough(set, name, "second", &why)) << why;
            EXPECT_EQ(Read(User / name), "second");
            EXPECT_TRUE(set.Rollback().empty());
        }
        EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{name, "first"}}));
        {
            CImporterOutputSet set(User);
            ASSERT_TRUE(WriteThrough(set, name, "third", &why)) << why;
            set.Commit();
        }
        EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{name, "third"}}));
    }
}

// A neighbour process swaps an output folder for a link to a folder outside
// between two writes: the second write resolves the folder when it writes,
// refuses the link, and nothing reaches the outside folder; the take-back
// reaches the first file where it went.
TEST_F(ImporterOutputSetTest, AFolderSwappedForALinkMidRunIsNotWrittenThrough)
{
    const fs::path outside = Folder / "Outside";
    fs::create_directories(outside);
    fs::create_directories(User / "Props");
    OnEachStep([&](EImporterOutputStep step, const fs::path& relative) {
        if (step == EImporterOutputStep::Resolve && relative == "Props/Crate.Mesh.hvk")
        {
            fs::rename(User / "Props", User / "Props.away");
            fs::create_directory_symlink(outside, User / "Props");
        }
    });
    CImporterOutputSet set(User);
    std::string why;
    ASSERT_TRUE(WriteThrough(set, "Props/Crate_D.dds", "texture", &why)) << why;
    EXPECT_FALSE(WriteThrough(set, "Props/Crate.Mesh.hvk", "mesh", &why));
    EXPECT_EQ(why, "the folder Props is a symbolic link, which is not followed");
    EXPECT_TRUE(set.Rollback().empty());
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(fs::is_empty(User / "Props.away"));

    // A link in place before the run is refused in the same way, a link as
    // the target itself too.
    CImporterOutputSet again(User);
    EXPECT_FALSE(WriteThrough(again, "Props/Deeper/Crate.Mesh.hvk", "mesh", &why));
    EXPECT_EQ(why, "the folder Props is a symbolic link, which is not followed");
    fs::create_symlink(outside / "Target.hvk", User / "Props.away" / "Linked.hvk");
    EXPECT_FALSE(WriteThrough(again, "Props.away/Linked.hvk", "mesh", &why));
    EXPECT_EQ(why, "it is a symbolic link, which is not followed");
    EXPECT_TRUE(fs::is_empty(outside));
}

// A run that ends at once takes back every set it had not committed, with
// system calls alone; a process forked from the run leaves them alone.
TEST_F(ImporterOutputSetTest, TheTakeBackAtTheEndOfARunRestoresEveryPendingSet)
{
    Write(User / "Old.hvk", "old bytes");
    Write(User / "Committed.hvk", "old committed");
    const auto before = Contents();
    for (const bool forked : {false, true})
    {
        SCOPED_TRACE(forked ? "from a forked process" : "from the run");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            CImporterOutputSet committed(User);
            CImporterOutputSet* first = new CImporterOutputSet(User);
            CImporterOutputSet* second = new CImporterOutputSet(User);
            bool written = false;
            std::string why;
            const bool ok = committed.Write("Committed.hvk", "new", 3, &written, &why) &&
                            first->Write("Old.hvk", "new bytes", 9, &written, &why) &&
                            first->Write("Sub/New.hvk", "new", 3, &written, &why) &&
                            second->Write("Sub/Other.hvk", "other", 5, &written, &why);
            committed.Commit();
            if (forked)
            {
                const pid_t grandchild = fork();
                if (grandchild == 0)
                {
                    ImporterOutputSet_TakeBack(1);
                    _exit(0);
                }
                int status = 0;
                waitpid(grandchild, &status, 0);
                _exit(ok && WIFEXITED(status) ? 3 : 2);
            }
            ImporterOutputSet_TakeBack(143);
            _exit(ok ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        auto expected = before;
        expected["Committed.hvk"] = "new";
        if (forked)
        {
            EXPECT_EQ(WEXITSTATUS(status), 3);
            expected["Old.hvk"] = "new bytes";
            expected["Sub"] = "<folder>";
            expected["Sub/New.hvk"] = "new";
            expected["Sub/Other.hvk"] = "other";
            auto contents = Contents();
            for (auto it = contents.begin(); it != contents.end();)
                it = it->first.find("/.Tor") != std::string::npos || it->first.rfind(".Tor", 0) == 0
                         ? contents.erase(it)
                         : std::next(it);
            EXPECT_EQ(contents, expected);
        }
        else
        {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(Contents(), expected);
        }
        fs::remove_all(User);
        fs::create_directories(User);
        Write(User / "Old.hvk", "old bytes");
        Write(User / "Committed.hvk", "old committed");
    }
}

// The run's own files that a process which no longer exists left (killed
// before it could clean up) go at the first write into their folder; those
// of a process still running stay. (The write runs in a process of its own:
// each folder is cleared once per process.)
TEST_F(ImporterOutputSetTest, TheFirstWriteIntoAFolderRemovesWhatGoneProcessesLeft)
{
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string goneId = std::to_string(gone), livingId = std::to_string(getppid());
    fs::create_directories(User / "Props");
    for (const std::string& name : {".Tor" + goneId + "-1.tmp", ".Tor" + goneId + "-2.keep", ".Tor" + livingId + "-1.tmp",
                                    ".Tor" + goneId + "-1.tmp.dds", "Tor" + goneId + "-1.tmp"})
        Write(User / "Props" / name, "left");
    const pid_t run = fork();
    ASSERT_GE(run, 0);
    if (run == 0)
    {
        CImporterOutputSet set(User);
        const bool ok = WriteThrough(set, "Props/Crate.dds", "new");
        set.Commit();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(run, &status, 0), run);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"Props", "<folder>"},
                                                              {"Props/.Tor" + livingId + "-1.tmp", "left"},
                                                              {"Props/.Tor" + goneId + "-1.tmp.dds", "left"},
                                                              {"Props/Tor" + goneId + "-1.tmp", "left"},
                                                              {"Props/Crate.dds", "new"}}));
}

// The old file cannot be put back (its folder became read-only meanwhile): the
// line names the output and the hidden name that holds its old bytes, which
// stay. A privileged process writes any folder, so the run is an
// unprivileged one.
TEST_F(ImporterOutputSetTest, AFileThatCannotBePutBackIsNamedAndItsOldBytesStay)
{
    const uid_t nobody = 65534;
    fs::create_directories(User / "Props");
    Write(User / "Props" / "Crate.Item.hvk", "old bytes");
    if (geteuid() == 0)
    {
        fs::permissions(Folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        for (const fs::path& path : {User, User / "Props", User / "Props" / "Crate.Item.hvk"})
            ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
    }
    int lines[2];
    ASSERT_EQ(pipe(lines), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(lines[0]);
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(2);
        std::string text;
        {
            CImporterOutputSet set(User);
            bool written = false;
            std::string why;
            if (!set.Write("Props/Crate.Item.hvk", "new bytes", 9, &written, &why) ||
                chmod((User / "Props").c_str(), 0555) != 0)
                _exit(3);
            for (const std::string& line : set.Rollback())
                text += line + "\n";
        }
        const bool sent = write(lines[1], text.data(), text.size()) == ssize_t(text.size());
        _exit(sent ? 0 : 4);
    }
    close(lines[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(lines[0], buffer, sizeof(buffer))) > 0;)
        text.append(buffer, size_t(n));
    close(lines[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    fs::permissions(User / "Props", fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::vector<fs::path> kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(User / "Props"))
        if (entry.path().filename() != "Crate.Item.hvk")
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(text, "cannot put back Props\\Crate.Item.hvk: " + std::string(std::strerror(EACCES)) +
                        " (the old file is kept as " + kept[0].filename().string() + ")\n");
    EXPECT_EQ(Read(kept[0]), "old bytes");
    EXPECT_EQ(Read(User / "Props" / "Crate.Item.hvk"), "new bytes");
}

TEST_F(ImporterOutputSetTest, WhatCannotBeReplacedIsRefusedWithItsReason)
{
    fs::create_directories(User / "Props" / "Folder.dds");
    Write(User / "Props" / "ReadOnly.dds", "kept");
    fs::permissions(User / "Props" / "ReadOnly.dds", fs::perms::owner_read | fs::perms::group_read);
    Write(User / "Props.dds", "a file where a folder should be");
    const struct
    {
        const char* Relative;
        std::string Why;
    } cases[] = {
        {"Props/Folder.dds", "a folder has its name"},
        {"Props/ReadOnly.dds", "it is read-only"},
        {"Props.dds/Crate.dds", "Props.dds is no folder"},
        {"Props/..", "it is no file name"},
    };
    const auto before = Contents();
    CImporterOutputSet set(User);
    for (const auto& c : cases)
    {
        std::string why;
        EXPECT_FALSE(WriteThrough(set, c.Relative, "new", &why)) << c.Relative;
        EXPECT_EQ(why, c.Why) << c.Relative;
    }
    EXPECT_TRUE(set.Rollback().empty());
    EXPECT_EQ(Contents(), before);
}

} // namespace
