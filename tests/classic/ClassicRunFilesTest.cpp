// The names of a run's own files: formed after the calling process, read back
// only in their exact form, and removed only when their process is gone.
#include "ClassicRunFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// A name is the prefix, the process id, a hyphen, a number and the suffix, as in ".Tor123-4.tmp".
constexpr SClassicRunFileForm Temporary{".Tor", ".tmp"};

TEST(ClassicRunFilesTest, ANameTellsItsProcessOnlyInItsExactForm)
{
    char name[ClassicRunFiles_MaxNameLength + 1];
    ASSERT_TRUE(ClassicRunFiles_FormatName(name, sizeof(name), Temporary, 4294967295u));
    EXPECT_EQ(std::string(name), ".Tor" + std::to_string(getpid()) + "-4294967295.tmp");
    EXPECT_EQ(ClassicRunFiles_ProcessOfName(name, Temporary), getpid());
    char small[8];
    // Even ".Tor1-1.tmp" takes 11 characters, so 8 bytes cannot hold a name; the call must fail
    // rather than report success for a cut one.
    EXPECT_FALSE(ClassicRunFiles_FormatName(small, sizeof(small), Temporary, 1));

    const struct
    {
        const char* Name;
        // 0 stands for "not a name of this form". Ids above 2147483647 are refused, and so are
        // leading zeros, though a lone 0 is a valid number after the hyphen.
        s32 Process;
    } cases[] = {
        {".Tor123-4.tmp", 123},     {".Tor2147483647-0.tmp", 2147483647},
        {"Tor123-4.tmp", 0},        {".Tor123-4.keep", 0},
        {".Tor123-4.tmp.dds", 0},   {".Tor0123-4.tmp", 0},
        {".Tor0-4.tmp", 0},         {".Tor123-.tmp", 0},
        {".Tor-4.tmp", 0},          {".Tor123_4.tmp", 0},
        {".Tor2147483648-1.tmp", 0}, {".Tor12345678901-1.tmp", 0},
        {".Tor123-04.tmp", 0},      {".Tor+12-4.tmp", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassicRunFiles_ProcessOfName(c.Name, Temporary), c.Process) << c.Name;
}

TEST(ClassicRunFilesTest, OnlyFilesOfProcessesThatAreGoneAreRemoved)
{
    char pattern[] = "/tmp/ClassicRunFilesTest.XXXXXX";
    // mkdtemp writes the chosen name into the array it is given, hence a modifiable array instead
    // of a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // The child leaves through _exit, which skips the exit handlers inherited from the test
    // program. Waiting for it matters: an ended child that is not yet reaped still occupies its
    // process id.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    EXPECT_TRUE(ClassicRunFiles_IsProcessGone(gone));
    EXPECT_FALSE(ClassicRunFiles_IsProcessGone(getpid()));
    EXPECT_FALSE(ClassicRunFiles_IsProcessGone(getppid()));
    // Process 1 usually belongs to another user; lacking permission to signal it must not be read
    // as its being gone.
    EXPECT_FALSE(ClassicRunFiles_IsProcessGone(1));
    const std::string goneName = ".Tor" + std::to_string(gone) + "-1.tmp";
    const std::string names[] = {goneName, ".Tor" + std::to_string(getpid()) + "-1.tmp",
                                 ".Tor" + std::to_string(getppid()) + "-1.tmp", "Other.tmp"};
    for (const std::string& name : names)
        close(open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT, 0600));
    mkdir((folder + "/.Tor" + std::to_string(gone) + "-2.tmp").c_str(), 0700); // a folder is never one
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // Of the five entries only the regular file named after the ended child counts; the folder
    // with the same kind of name does not.
    EXPECT_EQ(ClassicRunFiles_RemoveLeftovers(fd, &Temporary, 1), 1u);
    EXPECT_NE(access((folder + "/" + goneName).c_str(), F_OK), 0);
    for (const std::string& name : {names[1], names[2], names[3], ".Tor" + std::to_string(gone) + "-2.tmp"})
        EXPECT_EQ(access((folder + "/" + name).c_str(), F_OK), 0) << name;
    close(fd);
    std::filesystem::remove_all(folder);
}

} // namespace
