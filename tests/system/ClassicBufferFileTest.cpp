// The buffered disk file: the read pages across their boundaries, seeks into
// and past them, writing, and the replacement of a target through a temporary
// file, with the failures that must leave the target as it was.

#include "ClassicBufferFile.h"

#include "ClassicMainThread.h"
#include "SystemTestFolder.h"

#include <sys/resource.h>

#include <csignal>

namespace
{

class CClassicBufferFileEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ClassicMainThread_Begin(1); }
    void TearDown() override { ClassicMainThread_End(); }
};
::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CClassicBufferFileEnvironment);

// The byte at each position of the test files: no two neighbouring pages look
// alike.
u8 PatternByte(u32 position)
{
    return u8(position * 7 + (position >> 12) * 13);
}

std::string Pattern(u32 size)
{
    std::string text(size, '\0');
    for (u32 i = 0; i < size; i++)
        text[i] = char(PatternByte(i));
    return text;
}

bool IsPattern(const u8* bytes, u32 from, u32 count)
{
    for (u32 i = 0; i < count; i++)
        if (bytes[i] != PatternByte(from + i))
            return false;
    return true;
}

class ClassicBufferFileTest : public SystemTestFolder
{
protected:
    // A stream over a pattern file of size bytes.
    void OpenPattern(CClassicBufferFile& file, u32 size)
    {
        WriteNative("data.bin", Pattern(size));
        ASSERT_TRUE(file.Open(Path("data.bin").GetView(), ClassicBufferMode_Read, false, false));
    }

    // The names in the folder other than the target: stray temporary files.
    std::vector<std::string> OtherNames(const std::string& target) const
    {
        std::vector<std::string> names = NativeNames();
        names.erase(std::remove(names.begin(), names.end(), target), names.end());
        return names;
    }

    u8 Bytes[20000];
};

} // namespace

TEST_F(ClassicBufferFileTest, SmallReadsAreServedFromOnePage)
{
    CClassicBufferFile file;
    OpenPattern(file, 10000);
    EXPECT_EQ(file.GetSize(), 10000u);

    ASSERT_EQ(file.Read(Bytes, 10), 10u);
    EXPECT_TRUE(IsPattern(Bytes, 0, 10));
    EXPECT_EQ(file.Pages[0].Length, ClassicBufferFile_PageBytes) << "one whole page was read";
    EXPECT_EQ(file.DiskPosition, ClassicBufferFile_PageBytes);

    ASSERT_EQ(file.Read(Bytes, 10), 10u);
    EXPECT_TRUE(IsPattern(Bytes, 10, 10));
    EXPECT_EQ(file.DiskPosition, ClassicBufferFile_PageBytes) << "the next bytes came from the page";

    // Across the page's end: its last bytes, then a new page from there.
    ASSERT_TRUE(file.Seek(4090));
    ASSERT_EQ(file.Read(Bytes, 20), 20u);
    EXPECT_TRUE(IsPattern(Bytes, 4090, 20));
    EXPECT_EQ(file.Pages[file.CurrentPage].Start, 4096u);
    EXPECT_EQ(file.GetPosition(), 4110u);

    // The end of the file gives a short count, then nothing.
    ASSERT_TRUE(file.Seek(9995));
    EXPECT_EQ(file.Read(Bytes, 10), 5u);
    EXPECT_TRUE(IsPattern(Bytes, 9995, 5));
    EXPECT_EQ(file.Read(Bytes, 10), 0u);
}

TEST_F(ClassicBufferFileTest, LongReadsGoStraightToTheCaller)
{
    CClassicBufferFile file;
    OpenPattern(file, 20000);
    ASSERT_EQ(file.Read(Bytes, 5000), 5000u);
    EXPECT_TRUE(IsPattern(Bytes, 0, 5000));
    for (const SClassicBufferFilePage& page : file.Pages)
        EXPECT_EQ(page.Length, 0u) << "no page was filled";
    EXPECT_EQ(file.DiskPosition, 5000u);

    // The cached part first, then the long rest straight from the disk: the
    // page stays as it was.
    CClassicBufferFile other;
    ASSERT_TRUE(other.Open(Path("data.bin").GetView(), ClassicBufferMode_Read, false, false));
    ASSERT_EQ(other.Read(Bytes, 10), 10u);
    ASSERT_EQ(other.Read(Bytes, 8000), 8000u);
    EXPECT_TRUE(IsPattern(Bytes, 10, 8000));
    EXPECT_EQ(other.Pages[0].Start, 0u);
    EXPECT_EQ(other.Pages[0].Length, ClassicBufferFile_PageBytes);
    EXPECT_EQ(other.DiskPosition, 8010u);
}

TEST_F(ClassicBufferFileTest, SeeksBackIntoAnyOfTheLastFourPagesCostOneMove)
{
    CClassicBufferFile file;
    OpenPattern(file, 20000);
    const u32 starts[4] = {0, 5000, 10000, 15000};
    for (u32 start : starts)
    {
        ASSERT_TRUE(file.Seek(start));
        ASSERT_EQ(file.Read(Bytes, 10), 10u);
        EXPECT_TRUE(IsPattern(Bytes, start, 10));
    }
    // Every page still holds what was read into it.
    for (u32 start : starts)
    {
        ASSERT_TRUE(file.Seek(start + 100));
        const SClassicBufferFilePage& page = file.Pages[file.CurrentPage];
        EXPECT_EQ(page.Start, start);
        EXPECT_EQ(file.DiskPosition, page.Start + page.Length) << "the file pointer waits at the page's end";
        const u32 diskBefore = file.DiskPosition;
        ASSERT_EQ(file.Read(Bytes, 100), 100u);
        EXPECT_TRUE(IsPattern(Bytes, start + 100, 100));
        EXPECT_EQ(file.DiskPosition, diskBefore) << "read from the page, not the disk";
    }
}

TEST_F(ClassicBufferFileTest, AShortForwardSkipIsReadIntoTheNextPage)
{
    CClassicBufferFile file;
    OpenPattern(file, 20000);
    ASSERT_EQ(file.Read(Bytes, 10), 10u);
    ASSERT_TRUE(file.Seek(6000));
    EXPECT_EQ(file.CurrentPage, 1u);
    EXPECT_EQ(file.Pages[1].Start, 4096u);
    EXPECT_EQ(file.Pages[1].Length, 6000u - 4096u);
    EXPECT_EQ(file.DiskPosition, 6000u);

    // Back into the skipped bytes: the file pointer already stands at the
    // page's end, so only the position moves.
    ASSERT_TRUE(file.Seek(5000));
    EXPECT_EQ(file.DiskPosition, 6000u);
    ASSERT_EQ(file.Read(Bytes, 1000), 1000u);
    EXPECT_TRUE(IsPattern(Bytes, 5000, 1000));
    EXPECT_EQ(file.DiskPosition, 6000u);
    ASSERT_EQ(file.Read(Bytes, 10), 10u);
    EXPECT_TRUE(IsPattern(Bytes, 6000, 10));
}

TEST_F(ClassicBufferFileTest, SeekingToTheEndAndBeyondFourGiB)
{
    CClassicBufferFile file;
    OpenPattern(file, 3000);
    file.SetPosition(ClassicBuffer_End);
    EXPECT_EQ(file.GetPosition(), 3000u);
    EXPECT_EQ(file.Read(Bytes, 10), 0u);
    ASSERT_TRUE(file.Seek(0));
    ASSERT_EQ(file.Read(Bytes, 10), 10u);
    EXPECT_TRUE(IsPattern(Bytes, 0, 10));
    file.Close();

    // A sparse file of 5 GiB: its size and its end cannot be named in 32 bits.
    WriteNative("huge.bin", "x");
    if (truncate(NativePath("huge.bin").c_str(), 5ll << 30) != 0)
        GTEST_SKIP() << "this file system cannot hold a sparse 5 GiB file";
    CClassicBufferFile huge;
    ASSERT_TRUE(huge.Open(Path("huge.bin").GetView(), ClassicBufferMode_Read, false, false));
    EXPECT_EQ(huge.GetSize(), 0u);
    ASSERT_TRUE(huge.Seek(100));
    EXPECT_FALSE(huge.Seek(ClassicBuffer_End));
    EXPECT_EQ(huge.GetPosition(), 100u) << "a failed seek leaves the positions";
    ASSERT_EQ(huge.Read(Bytes, 4), 4u);
    EXPECT_EQ(Bytes[0], 0u);
}

TEST_F(ClassicBufferFileTest, WritingCountsPositionsAndKeepsNoStalePage)
{
    {
        CClassicBufferFile file;
        ASSERT_TRUE(file.Open(Path("out.bin").GetView(), ClassicBufferMode_Write, false, true));
        EXPECT_EQ(file.Write("hello", 5), 5u);
        EXPECT_EQ(file.GetSize(), 5u) << "while writing, the size is the position";
        file.DiscardWrites = 1;
        EXPECT_EQ(file.Write("dropped", 7), 7u);
        file.DiscardWrites = 0;
        EXPECT_EQ(file.GetPosition(), 5u);
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(file.Mode, ClassicBufferMode_Closed);
        EXPECT_TRUE(file.Close()) << "closing a closed stream";
    }
    EXPECT_EQ(ReadNative("out.bin"), "hello");

    // Without truncate the bytes go after the old content.
    CClassicBufferFile append;
    ASSERT_TRUE(append.Open(Path("out.bin").GetView(), ClassicBufferMode_Write, false, false));
    EXPECT_EQ(append.Write(" world", 6), 6u);
    EXPECT_EQ(append.Pages[append.CurrentPage].Length, 0u);
    EXPECT_TRUE(append.Close());
    EXPECT_EQ(ReadNative("out.bin"), "hello world");
}

TEST_F(ClassicBufferFileTest, OpenFailuresAndNames)
{
    CClassicBufferFile file;
    EXPECT_FALSE(file.Open(Path("missing.bin").GetView(), ClassicBufferMode_Read, false, false));
    EXPECT_EQ(TestUtf8(*file.GetFileName()), TestUtf8(Path("missing.bin"))) << "the name is kept";
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(Bytes, 10), 0u);

    // Executable names are never written, with or without a temporary file.
    EXPECT_FALSE(file.Open(Path("tool.EXE").GetView(), ClassicBufferMode_Write, false, true));
    EXPECT_FALSE(file.Open(Path("tool.cmd").GetView(), ClassicBufferMode_Write, true, true));
    EXPECT_TRUE(NativeNames().empty());

    // A target whose folder is a regular file cannot be written: refused at
    // once, nothing is made.
    WriteNative("plain", "not a folder");
    EXPECT_FALSE(file.Open(Path("plain\\x.bin").GetView(), ClassicBufferMode_Write, true, true));
    EXPECT_EQ(NativeNames(), std::vector<std::string>{"plain"});
    EXPECT_EQ(ReadNative("plain"), "not a folder");
}

TEST_F(ClassicBufferFileTest, ATemporaryFileReplacesTheTargetOnClose)
{
    WriteNative("target.txt", "old content");
    CClassicBufferFile file;
    ASSERT_TRUE(file.Open(Path("target.txt").GetView(), ClassicBufferMode_Write, true, true));
    ASSERT_NE(file.TempFileName, nullptr);
    EXPECT_TRUE(file.WriteExact("new", 3));

    // Until the close the target is untouched; the bytes wait beside it.
    EXPECT_EQ(ReadNative("target.txt"), "old content");
    const std::vector<std::string> waiting = OtherNames("target.txt");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].rfind("Fbx", 0), 0u) << waiting[0];

    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.TempFileName, nullptr);
    EXPECT_EQ(ReadNative("target.txt"), "new");
    EXPECT_TRUE(OtherNames("target.txt").empty()) << "no temporary file stays behind";

    // A missing target is not created before the close.
    CClassicBufferFile fresh;
    ASSERT_TRUE(fresh.Open(Path("fresh.txt").GetView(), ClassicBufferMode_Write, true, true));
    EXPECT_FALSE(ExistsNative("fresh.txt"));
    EXPECT_TRUE(fresh.WriteExact("made", 4));
    EXPECT_TRUE(fresh.Close());
    EXPECT_EQ(ReadNative("fresh.txt"), "made");
}

// A target that cannot be written is refused before a temporary file is made:
// the folder is left as it was; a missing target in an existing folder opens.
TEST_F(ClassicBufferFileTest, ATargetThatCannotBeWrittenRefusesTheOpenAndMakesNothing)
{
    WriteNative("locked.txt", "kept");
    SetReadOnlyNative("locked.txt");
    WriteNative("folder/inside.txt", "x");
    struct SCase
    {
        const char* Target;
        bool Opens;
    };
    const SCase cases[] = {
        {"locked.txt", false},      // a read-only file
        {"folder", false},          // a folder where the file should be
        {"absent\\new.txt", false}, // a folder that is not there
        {"new.txt", true},          // a missing file in a folder that is
    };
    for (const SCase& c : cases)
    {
        const std::vector<std::string> before = NativeNames();
        CClassicBufferFile file;
        EXPECT_EQ(file.Open(Path(c.Target).GetView(), ClassicBufferMode_Write, true, true), c.Opens) << c.Target;
        if (c.Opens)
            EXPECT_EQ(NativeNames().size(), before.size() + 1) << "only the temporary file is made";
        else
            EXPECT_EQ(NativeNames(), before) << c.Target;
        file.Close();
    }
    EXPECT_EQ(ReadNative("locked.txt"), "kept");
}

TEST_F(ClassicBufferFileTest, AReadOnlyTargetIsReplacedByMakingItWritable)
{
    WriteNative("target.txt", "old content");
    CClassicBufferFile file;
    ASSERT_TRUE(file.Open(Path("target.txt").GetView(), ClassicBufferMode_Write, true, true));
    EXPECT_TRUE(file.WriteExact("new", 3));
    SetReadOnlyNative("target.txt"); // after the open: the rename cannot replace it
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadNative("target.txt"), "new");
    EXPECT_TRUE(OtherNames("target.txt").empty());
}

TEST_F(ClassicBufferFileTest, AFailedWriteLeavesTheTargetAsItWas)
{
    WriteNative("target.txt", "old content");
    CClassicBufferFile file;
    ASSERT_TRUE(file.Open(Path("target.txt").GetView(), ClassicBufferMode_Write, true, true));

    // A file-size limit makes the disk refuse the write whoever runs the test
    // (a read-only folder would not stop root).
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string big(1000, 'x');
    const u32 written = file.Write(big.data(), u32(big.size()));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_LT(written, 1000u) << "the short count tells the caller";
    EXPECT_EQ(file.WriteFailed, 1u);
    EXPECT_FALSE(file.Close()) << "the failure is reported";
    EXPECT_EQ(ReadNative("target.txt"), "old content");
    EXPECT_TRUE(OtherNames("target.txt").empty()) << "the temporary file is deleted";

    // Without a temporary file the failure is reported too.
    CClassicBufferFile direct;
    ASSERT_TRUE(direct.Open(Path("direct.txt").GetView(), ClassicBufferMode_Write, false, true));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    direct.Write(big.data(), u32(big.size()));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(direct.Close());
}

TEST_F(ClassicBufferFileTest, AFailedMoveLeavesTheTargetAsItWas)
{
    WriteNative("target.txt", "old content");
    CClassicBufferFile file;
    ASSERT_TRUE(file.Open(Path("target.txt").GetView(), ClassicBufferMode_Write, true, true));
    EXPECT_TRUE(file.WriteExact("new", 3));
    // The target becomes a folder while the stream writes: nothing can move
    // over it.
    std::filesystem::remove(NativePath("target.txt"));
    std::filesystem::create_directory(NativePath("target.txt"));

    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(std::filesystem::is_directory(NativePath("target.txt")));
    EXPECT_TRUE(OtherNames("target.txt").empty()) << "no temporary file stays behind";
}

TEST_F(ClassicBufferFileTest, TheDestructorCommitsAnOpenStream)
{
    WriteNative("target.txt", "old content");
    {
        CClassicBufferFile file;
        ASSERT_TRUE(file.Open(Path("target.txt").GetView(), ClassicBufferMode_Write, true, true));
        EXPECT_TRUE(file.WriteExact("new", 3));
    }
    EXPECT_EQ(ReadNative("target.txt"), "new");
    EXPECT_TRUE(OtherNames("target.txt").empty());
}
