// The engine's file layer on a temporary folder: existence, folders, listings,
// copies and moves, times, the stream opening rule, ini values, well-known
// folders, machine probes, and the packed time stamps.

#include "SystemTestFolder.h"

#include "ClassicLog.h"
#include "ClassicMainThread.h"
#include "StreamBuf.h"
#include "SystemFile.h"
#include "windows/WinMachine.h"
#include "SystemPath.h"
#include "SystemTimeStamp.h"

#include <cstring>

namespace
{

// Turns an engine list into UTF-8 strings, so a test can compare the whole list, order included,
// with one vector and have gtest print both sides when they differ.
std::vector<std::string> Names(const CFastBuffer<CFastStringInt>& list)
{
    std::vector<std::string> names;
    for (u32 i = 0; i < list.Count; i++)
        names.push_back(TestUtf8(list.Items[i]));
    return names;
}

// Reads the time through the engine and checks the call. It uses EXPECT because gtest's ASSERT
// macros return without a value and so do not compile in a function that returns one. After a
// failed read the test goes on with the 0 set here, and the message names the path.
u64 WriteTimeOf(const CFastStringInt& path)
{
    u64 time = 0;
    EXPECT_TRUE(CSystemFile::GetWriteTime(path.GetView(), &time)) << TestUtf8(path);
    return time;
}

// Builds the string from the stored length instead of stopping at a terminator, so a wrong length
// shows up in the comparison too.
std::string Utf8Of(const CFastString& text)
{
    return std::string(text.GetText(), text.GetLength());
}

} // namespace

// Names the suite and takes its temporary folder from SystemTestFolder. Path() gives a name below
// that folder in the engine's backslash form for the calls under test, while NativePath() and the
// other Native helpers reach the same place on the disk without going through CSystemFile.
class SystemFile : public SystemTestFolder
{
};

TEST_F(SystemFile, ExistenceAttributesAndDeletion)
{
    WriteNative("a.txt", "a");
    std::filesystem::create_directory(NativePath("Dir"));
    // Names are matched without regard to case, although the file was written as a.txt.
    EXPECT_TRUE(CSystemFile::FileExists(Path("A.TXT").GetView()));
    EXPECT_FALSE(CSystemFile::FileExists(Path("Dir").GetView()));
    EXPECT_TRUE(CSystemFile::FolderExists(Path("dir\\").GetView()));
    EXPECT_TRUE(CSystemFile::FolderExists(Path("dir").GetView()));
    // The trailing backslash asks for a folder, but it does not turn an existing file into one.
    EXPECT_FALSE(CSystemFile::FolderExists(Path("a.txt\\").GetView()));

    // Starts at a value the call does not give back, so the 0 and 1 expected below must have been
    // written by IsReadOnly.
    u32 isFile = 9;
    // A path that does not exist is reported as read-only. A caller that has to tell the two apart
    // must look at the second result, which is 0 here and 1 for a real file.
    EXPECT_TRUE(CSystemFile::IsReadOnly(Path("missing").GetView(), &isFile));
    EXPECT_EQ(isFile, 0u);
    EXPECT_FALSE(CSystemFile::IsReadOnly(Path("a.txt").GetView(), &isFile));
    EXPECT_EQ(isFile, 1u);

    // Deleting a file that is not there counts as success, since the wanted state is already
    // reached.
    EXPECT_TRUE(CSystemFile::DeleteFile(Path("missing").GetView(), false));
    SetReadOnlyNative("a.txt");
    EXPECT_TRUE(CSystemFile::IsReadOnly(Path("a.txt").GetView()));
    // With false as the second argument the read-only mark protects the file and it stays on disk.
    // The same call with true deletes it.
    EXPECT_FALSE(CSystemFile::DeleteFile(Path("a.txt").GetView(), false));
    EXPECT_TRUE(ExistsNative("a.txt"));
    EXPECT_TRUE(CSystemFile::DeleteFile(Path("a.txt").GetView(), true));
    EXPECT_FALSE(ExistsNative("a.txt"));

    WriteNative("b.txt", "b");
    SetReadOnlyNative("b.txt");
    EXPECT_TRUE(CSystemFile::MakeWritable(Path("b.txt").GetView()));
    EXPECT_FALSE(CSystemFile::IsReadOnly(Path("b.txt").GetView()));
    // Unlike DeleteFile, MakeWritable fails on a path that does not exist.
    EXPECT_FALSE(CSystemFile::MakeWritable(Path("missing").GetView()));

    // A path the folder buffer cannot hold is refused, never cut.
    u16 buffer[SystemFile_PathBufferUnits];
    EXPECT_FALSE(CSystemFile::CopyPathToBuffer(Path(std::string(300, 'x') + "\\").GetView(), buffer));
    EXPECT_FALSE(CSystemFile::FolderExists(Path(std::string(300, 'x') + "\\").GetView()));
}

TEST_F(SystemFile, CreateDirectoryWalksFromTheRootDown)
{
    // The result has three values: 0 when folders had to be made, 1 when there was nothing to
    // make, and 2 on failure. This first call makes both a and b, and the repeat below finds them
    // and returns 1.
    EXPECT_EQ(CSystemFile::CreateDirectory(Path("a\\b\\").GetView()), 0u);
    EXPECT_TRUE(ExistsNative("a/b"));
    EXPECT_EQ(CSystemFile::CreateDirectory(Path("a\\b\\").GetView()), 1u);
    EXPECT_EQ(CSystemFile::CreateDirectory(Path("A\\B\\c\\").GetView()), 0u); // reuses a\b\ as found
    EXPECT_EQ(NativeNames("a/b"), (std::vector<std::string>{"c"}));

    // A last component without a backslash is a file name.
    EXPECT_EQ(CSystemFile::CreateDirectory(Path("x\\file.txt").GetView()), 0u);
    EXPECT_TRUE(ExistsNative("x"));
    EXPECT_FALSE(ExistsNative("x/file.txt"));
    // An empty path has no folder to make and gives the same 1 as a folder that already exists.
    EXPECT_EQ(CSystemFile::CreateDirectory(Path("").GetView()), 1u);

    // A file where a folder should be fails, at the end of the path too.
    WriteNative("plain", "x");
    // The walk meets the file plain in the middle of the path. The next call meets it as the last
    // component, and both give 2 instead of taking the existing name for a folder.
    EXPECT_EQ(CSystemFile::CreateDirectory(Path("plain\\sub\\").GetView()), 2u);
    EXPECT_EQ(CSystemFile::CreateDirectory(Path("plain\\").GetView()), 2u);
    // Names that reach no disk.
    EXPECT_EQ(CSystemFile::CreateDirectory(TestWide(":temp:\\a\\").GetView()), 2u);
    // Both names are passed through TestWide and not Path, so they are used as written and not
    // placed below the temporary folder.
    EXPECT_EQ(CSystemFile::CreateDirectory(TestWide("C:\\a\\").GetView()), 2u);
}

TEST_F(SystemFile, ListingsAreSortedAndSplitByKind)
{
    // The names mix upper and lower case to test sorting and pattern matching, and the five bytes
    // of content give the size checked further down.
    for (const char* name : {"b.txt", "A.txt", "c.TXT", "README"})
        WriteNative(name, "12345");
    WriteNative("sub2/x", "");
    WriteNative("Sub/x", "");
    SetReadOnlyNative("b.txt");

    CFastBuffer<CFastStringInt> names;
    EXPECT_TRUE(CSystemFile::ListFolder(Root.GetView(), names));
    // The order ignores case. A plain byte comparison would put README before b.txt, because
    // capital letters have lower codes.
    EXPECT_EQ(Names(names), (std::vector<std::string>{"A.txt", "b.txt", "c.TXT", "README"}));
    // The list has room for at least 250 names although it holds four, so the capacity does not
    // follow from the count.
    EXPECT_GE(names.Capacity, 250u);
    EXPECT_TRUE(CSystemFile::ListFolder(Root.GetView(), names, TestWide("*.txt").GetView()));
    // The pattern ignores case as well and picks up c.TXT. The same buffer is passed again and
    // holds just the new result, so a listing replaces the earlier content and does not append to
    // it.
    EXPECT_EQ(Names(names), (std::vector<std::string>{"A.txt", "b.txt", "c.TXT"}));
    EXPECT_TRUE(CSystemFile::ListSubFolders(Root.GetView(), names));
    // Files are left out here, just as the two folders were left out of the file listing above.
    EXPECT_EQ(Names(names), (std::vector<std::string>{"Sub", "sub2"}));
    EXPECT_GE(names.Capacity, 100u);

    CFastBuffer<SystemFileEntry> folders;
    CFastBuffer<SystemFileEntry> files;
    EXPECT_TRUE(CSystemFile::ListFolderEntries(Root.GetView(), folders, files));
    // ASSERT stops the test on a wrong count, because the lines below index into the entries.
    ASSERT_EQ(folders.Count, 2u);
    ASSERT_EQ(files.Count, 4u);
    // The entries come in the same case-blind order as the plain listing, so index 0 is A.txt and
    // index 1 is b.txt, the one file marked read-only.
    EXPECT_EQ(TestUtf8(files.Items[1].name), "b.txt");
    EXPECT_EQ(files.Items[1].readOnly, 1u);
    EXPECT_EQ(files.Items[0].readOnly, 0u);
    EXPECT_EQ(files.Items[0].size, 5u);
    // The time in the entry must equal the one GetWriteTime gives for the file, so a caller can
    // compare times from either source.
    EXPECT_EQ(files.Items[0].lastWrite, WriteTimeOf(Path("A.txt")));

    // A folder and pattern that join to a folder path list nothing.
    EXPECT_TRUE(CSystemFile::ListFolder(Root.GetView(), names, CFastStringIntView()));
    EXPECT_EQ(names.Count, 0u);
    // A folder that does not exist is a failure, while a pattern that matches nothing, as in the
    // next call, is a success with an empty list.
    EXPECT_FALSE(CSystemFile::ListFolder(Path("missing\\").GetView(), names));
    EXPECT_TRUE(CSystemFile::ListFolder(Root.GetView(), names, TestWide("*.none").GetView()));
    EXPECT_EQ(names.Count, 0u);
}

TEST_F(SystemFile, CopyKeepsTheLastWriteTimeAndRefusesExecutables)
{
    WriteNative("src.txt", "content");
    // A fixed time well before the test runs, so a copy that was simply stamped with the current
    // time would not match it.
    const u64 past = 130000000000000000ull;
    ASSERT_TRUE(CSystemFile::SetWriteTime(Path("src.txt").GetView(), past));

    // The folder new does not exist yet, so the copy has to make it on the way to the target.
    EXPECT_TRUE(CSystemFile::CopyFile(Path("src.txt").GetView(), Path("new\\dst.txt").GetView(), false, true));
    EXPECT_EQ(ReadNative("new/dst.txt"), "content");
    EXPECT_EQ(WriteTimeOf(Path("new\\dst.txt")), past);

    // The extension decides, whatever its case. Copy and move refuse the same names, so a file
    // cannot get an executable name by either call.
    for (const char* name : {"x.EXE", "x.pif", "x.Cmd", "x.com"})
    {
        EXPECT_FALSE(CSystemFile::CopyFile(Path("src.txt").GetView(), Path(name).GetView(), false, false)) << name;
        EXPECT_FALSE(CSystemFile::MoveFile(Path("src.txt").GetView(), Path(name).GetView(), false)) << name;
    }
    // The listing below has no bin folder, so the refusal must come before the target's folder is
    // made. It also shows that the refused moves left src.txt in place.
    EXPECT_FALSE(CSystemFile::CopyFile(Path("src.txt").GetView(), Path("bin\\x.exe").GetView(), false, false));
    EXPECT_EQ(NativeNames(), (std::vector<std::string>{"new", "src.txt"}));

    // With true as the third argument an existing target makes the copy fail. The target was made
    // by the first copy of this test.
    EXPECT_FALSE(CSystemFile::CopyFile(Path("src.txt").GetView(), Path("new\\dst.txt").GetView(), true, false));
    EXPECT_FALSE(CSystemFile::CopyFile(Path("missing").GetView(), Path("dst2.txt").GetView(), false, false));
    // A copy without a source must not leave an empty target behind.
    EXPECT_FALSE(ExistsNative("dst2.txt"));
}

TEST_F(SystemFile, MoveReplacesInOneStep)
{
    WriteNative("temp.tmp", "new");
    WriteNative("target.txt", "old");
    // The third argument works as in CopyFile: true refuses an existing target and leaves its
    // content alone, false replaces it.
    EXPECT_FALSE(CSystemFile::MoveFile(Path("temp.tmp").GetView(), Path("target.txt").GetView(), true));
    EXPECT_EQ(ReadNative("target.txt"), "old");
    EXPECT_TRUE(CSystemFile::MoveFile(Path("temp.tmp").GetView(), Path("target.txt").GetView(), false));
    EXPECT_EQ(ReadNative("target.txt"), "new");
    // The source must be gone, otherwise the call would have been a copy.
    EXPECT_FALSE(ExistsNative("temp.tmp"));

    // A read-only target cannot be renamed over: it is made writable, copied
    // over and the source deleted.
    WriteNative("temp.tmp", "newer");
    SetReadOnlyNative("target.txt");
    EXPECT_TRUE(CSystemFile::MoveFile(Path("temp.tmp").GetView(), Path("target.txt").GetView(), false));
    EXPECT_EQ(ReadNative("target.txt"), "newer");
    EXPECT_FALSE(ExistsNative("temp.tmp"));

    EXPECT_TRUE(CSystemFile::MoveFile(Path("target.txt").GetView(), Path("deep\\er\\t.txt").GetView(), true));
    EXPECT_EQ(ReadNative("deep/er/t.txt"), "newer");
}

TEST_F(SystemFile, TemporaryNames)
{
    // Starts with text in it to show that a success replaces the old content. The failing call at
    // the end must empty it, so a caller cannot go on with the earlier name.
    CFastStringInt name = TestWide("stale");
    EXPECT_TRUE(CSystemFile::GetTempFileName(name, Path("Work\\Temp\\").GetView(), "Fbx"));
    CFastStringInt folder;
    SystemPath_GetFolder(name.GetView(), folder);
    EXPECT_EQ(TestUtf8(folder), TestUtf8(Path("Work\\Temp\\")));
    const std::vector<std::string> names = NativeNames("Work/Temp");
    // The call makes the folders and also puts a file there, which reserves the name. ASSERT
    // guards the access to the first entry.
    ASSERT_EQ(names.size(), 1u);
    // The given text becomes the start of the file name. The rest is left open, because it differs
    // from call to call.
    EXPECT_EQ(names[0].substr(0, 3), "Fbx");

    WriteNative("plain", "");
    // plain is a file, so no folder can be made below it and no name can be given out.
    EXPECT_FALSE(CSystemFile::GetTempFileName(name, Path("plain\\sub\\").GetView(), "Fbx"));
    EXPECT_TRUE(name.IsEmpty());
}

TEST_F(SystemFile, FileTimes)
{
    u64 lastWrite = 0;
    u64 creation = 0;
    EXPECT_FALSE(CSystemFile::GetFileTimes(Path("missing.txt").GetView(), &lastWrite, &creation));

    // Setting a write time creates a missing file.
    EXPECT_TRUE(CSystemFile::SetWriteTime(Path("made.txt").GetView(), 130000000000000000ull));
    EXPECT_EQ(ReadNative("made.txt"), "");
    EXPECT_TRUE(CSystemFile::GetFileTimes(Path("made.txt").GetView(), &lastWrite, &creation));
    EXPECT_EQ(lastWrite, 130000000000000000ull);
    EXPECT_NE(creation, 0u);

    // Taken before the touch, so the new write time may not lie clearly before it.
    const u64 before = WinTime_GetSystemTimeAsFileTime();
    EXPECT_TRUE(CSystemFile::Touch(Path("made.txt").GetView()));
    // File times count units of 100 ns, so 10000000 of them are one second. The allowance covers a
    // file system whose clock is coarser than the one read above.
    EXPECT_GE(WriteTimeOf(Path("made.txt")), before - 10000000ull);
    // The result is the sign of first compared with second: -1 for older, 0 for equal and 1 for
    // newer.
    EXPECT_EQ(CSystemFile::CompareFileTimes(1, 2), -1);
    EXPECT_EQ(CSystemFile::CompareFileTimes(2, 2), 0);
    EXPECT_EQ(CSystemFile::CompareFileTimes(3, 2), 1);

    // Folders are asked as folders by their folder path.
    EXPECT_TRUE(CSystemFile::GetFileTimes(Root.GetView(), &lastWrite, nullptr));
    // Times need no permission on the content.
    chmod(NativePath("made.txt").c_str(), 0);
    EXPECT_TRUE(CSystemFile::GetFileTimes(Path("made.txt").GetView(), &lastWrite, nullptr));

    // Both outputs start at 7, which is neither the real size nor a flag value, so the 3 and 1
    // below must come from the call.
    u64 size = 7;
    u32 readOnly = 7;
    WriteNative("sized.bin", "123");
    SetReadOnlyNative("sized.bin");
    EXPECT_TRUE(CSystemFile::GetFileSizeAndReadOnly(Path("SIZED.bin").GetView(), size, readOnly));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(readOnly, 1u);
    // A path that does not exist also gives true and leaves size at the 3 of the call before. The
    // result alone does not tell a caller that the file is there.
    EXPECT_TRUE(CSystemFile::GetFileSizeAndReadOnly(Path("missing").GetView(), size, readOnly));
    EXPECT_EQ(size, 3u);
}

TEST_F(SystemFile, PathsForTheCRuntimeAreNativePaths)
{
    WriteNative("Log/Existing.txt", "x");
    CFastString native;
    EXPECT_TRUE(CSystemFile::GetPathForCRuntime(Path("log\\existing.TXT").GetView(), native, false, 0));
    // The request is in other case than the disk. The result has the spelling found on disk, which
    // a case-sensitive C runtime needs to open the file.
    EXPECT_EQ(Utf8Of(native), NativePath("Log/Existing.txt"));

    // A file that does not exist still gets a path, and asking for it makes nothing.
    // GetAnsiPathCreating below gives the path and leaves an empty file behind.
    EXPECT_TRUE(CSystemFile::GetPathForCRuntime(Path("log\\new.txt").GetView(), native, true, 0));
    EXPECT_FALSE(ExistsNative("Log/new.txt"));
    EXPECT_TRUE(CSystemFile::GetAnsiPathCreating(Path("log\\new.txt").GetView(), native));
    // The folder part takes its spelling from the disk, Log, while the new file name stays as it
    // was asked for.
    EXPECT_EQ(Utf8Of(native), NativePath("Log/new.txt"));
    EXPECT_EQ(ReadNative("Log/new.txt"), "");

    EXPECT_FALSE(CSystemFile::GetPathForCRuntime(TestWide(":temp:\\x").GetView(), native, false, 0));
    // native still held the path of the call before, so a failure has to empty it.
    EXPECT_TRUE(native.IsEmpty());
}

// The stream's opening rule with a temporary file: the target is replaced in
// one step on success and left exactly as it was on failure.
TEST_F(SystemFile, StreamFilesReplaceTheirTargetOrLeaveItAlone)
{
    WinFileHandle handle = WinFileHandle_Invalid;
    CFastStringInt temporary;
    const CFastStringInt target = Path("out\\a.Mesh.Hvk");
    std::filesystem::create_directory(NativePath("out"));

    // The first flag asks for a temporary file, whose name comes back in the last argument. The
    // handle then writes to that file and not to the target.
    ASSERT_TRUE(CSystemFile::OpenStreamFile(target.GetView(), SystemFileStream_Write, true, true, false,
                                            WinFileShare_Read, handle, temporary));
    EXPECT_FALSE(temporary.IsEmpty());
    EXPECT_FALSE(ExistsNative("out/a.Mesh.Hvk")); // nothing is made before the save succeeds
    u32 written = 0;
    EXPECT_EQ(WinFile_Write(handle, "mesh", 4, &written), 1u);
    // The file is closed before the replacement, so the content is finished when it takes over the
    // target's name.
    WinFile_Close(handle);
    EXPECT_TRUE(CSystemFile::ReplaceWithTempFile(temporary.GetView(), target.GetView()));
    EXPECT_EQ(ReadNative("out/a.Mesh.Hvk"), "mesh");
    // The temporary file has become the target, and nothing else is left in the folder.
    EXPECT_EQ(NativeNames("out"), (std::vector<std::string>{"a.Mesh.Hvk"}));

    // Appending without truncation starts at the end.
    ASSERT_TRUE(CSystemFile::OpenStreamFile(target.GetView(), SystemFileStream_Write, false, false, false, 0, handle,
                                            temporary));
    // Without the temporary flag the handle is on the target itself. The name of the earlier save
    // must be cleared, or a caller would try to replace the target with a file that is gone.
    EXPECT_TRUE(temporary.IsEmpty());
    EXPECT_EQ(WinFile_Write(handle, "+", 1, &written), 1u);
    WinFile_Close(handle);
    EXPECT_EQ(ReadNative("out/a.Mesh.Hvk"), "mesh+");

    // A read-only target is refused before anything is written.
    SetReadOnlyNative("out/a.Mesh.Hvk");
    EXPECT_FALSE(CSystemFile::OpenStreamFile(target.GetView(), SystemFileStream_Write, true, true, false, 0, handle,
                                             temporary));
    // The variable still held the value of the handle closed above. A failed open resets it, so
    // that old value cannot be used again.
    EXPECT_EQ(handle, WinFileHandle_Invalid);
    EXPECT_EQ(NativeNames("out"), (std::vector<std::string>{"a.Mesh.Hvk"}));

    // A target in a folder that does not exist, or below a file, fails with nothing made.
    WriteNative("plain", "");
    EXPECT_FALSE(CSystemFile::OpenStreamFile(Path("none\\x.txt").GetView(), SystemFileStream_Write, true, true,
                                             false, 0, handle, temporary));
    EXPECT_FALSE(CSystemFile::OpenStreamFile(Path("plain\\x.txt").GetView(), SystemFileStream_Write, false, true,
                                             false, 0, handle, temporary));
    // The stream rule refuses an executable name as CopyFile and MoveFile do, even without a
    // temporary file.
    EXPECT_FALSE(CSystemFile::OpenStreamFile(Path("x.exe").GetView(), SystemFileStream_Write, false, true, false, 0,
                                             handle, temporary));
    EXPECT_FALSE(CSystemFile::OpenStreamFile(Path("none.txt").GetView(), SystemFileStream_Read, false, false, false,
                                             0, handle, temporary));
    // One listing covers the four failed opens above: no folder none, no empty target and no
    // forgotten temporary file.
    EXPECT_EQ(NativeNames(), (std::vector<std::string>{"out", "plain"}));

    // A replacement that cannot be made (the target is a folder) deletes the
    // temporary file and leaves the target alone.
    std::filesystem::create_directory(NativePath("out/folder.txt"));
    WriteNative("out/Fbx1.tmp", "data");
    EXPECT_FALSE(CSystemFile::ReplaceWithTempFile(Path("out\\Fbx1.tmp").GetView(), Path("out\\folder.txt").GetView()));
    EXPECT_EQ(NativeNames("out"), (std::vector<std::string>{"a.Mesh.Hvk", "folder.txt"}));
}

// A read-only folder stops writes only for users other than root.
TEST_F(SystemFile, WritesIntoAReadOnlyFolderFail)
{
    // Root is not bound by permission bits, so the writes below would succeed and the test would
    // fail for no good reason.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    std::filesystem::create_directory(NativePath("locked"));
    // 0555 leaves reading and entering but takes away writing for everybody, so new entries in the
    // folder are refused.
    chmod(NativePath("locked").c_str(), 0555);
    WinFileHandle handle = WinFileHandle_Invalid;
    CFastStringInt temporary;
    EXPECT_FALSE(CSystemFile::OpenStreamFile(Path("locked\\a.txt").GetView(), SystemFileStream_Write, true, true,
                                             false, 0, handle, temporary));
    EXPECT_FALSE(CSystemFile::CopyFile(Root.GetView(), Path("locked\\b.txt").GetView(), false, false));
    EXPECT_EQ(CSystemFile::CreateDirectory(Path("locked\\sub\\").GetView()), 2u);
}

TEST_F(SystemFile, IniValuesGrowUntilTheyFit)
{
    // The lengths lie around the points where the result changes. Values of 126, 127 and 2046
    // characters come back in full. The one of 2047 gives the default, so a value that is too long
    // is not returned cut off.
    const std::string v126(126, 'a');
    const std::string v127(127, 'b');
    const std::string v2046(2046, 'c');
    const std::string v2047(2047, 'd');
    WriteNative("Torvu.ini", "[Quindral]\nA=" + v126 + "\nB=" + v127 + "\nC=" + v2046 + "\nD=" + v2047 + "\n");
    CFastString path;
    ASSERT_TRUE(CSystemFile::GetPathForCRuntime(Path("Torvu.ini").GetView(), path, true, 0));
    // Sets the file and section for the reads that follow, which pass nothing but a key. This is
    // shared state, so the end of the test sets both back to empty.
    SystemIni_SetFile(path, CFastString("Quindral"));

    CFastString value;
    SystemIni_ReadString("A", value, "x");
    EXPECT_EQ(Utf8Of(value), v126);
    // The key is stored as B, so keys are found whatever their case.
    SystemIni_ReadString("b", value, "x");
    EXPECT_EQ(Utf8Of(value), v127);
    SystemIni_ReadString("C", value, "x");
    EXPECT_EQ(Utf8Of(value), v2046);
    SystemIni_ReadString("D", value, "too long");
    EXPECT_EQ(Utf8Of(value), "too long");
    SystemIni_ReadString("Missing", value, "default");
    EXPECT_EQ(Utf8Of(value), "default");
    // A null default stands for an empty one, and it also clears the default text left from the
    // read before.
    SystemIni_ReadString("Missing", value, nullptr);
    EXPECT_TRUE(value.IsEmpty());

    SystemIni_SetFile(CFastString(), CFastString());
}

TEST_F(SystemFile, WellKnownFolders)
{
    CFastStringInt module;
    ASSERT_TRUE(CSystemFile::GetModulePath(module));
    CFastStringInt program;
    ASSERT_TRUE(CSystemFile::GetProgramFolder(program));
    CFastStringInt expected;
    // By default the program folder is the folder of the module, with its closing backslash, so a
    // file name can be added directly.
    SystemPath_GetFolder(module.GetView(), expected);
    EXPECT_EQ(TestUtf8(program), TestUtf8(expected));
    EXPECT_TRUE(program.EndsWithChar('\\'));

    // The working directory and the switch below belong to the whole process. Both are set back
    // before the result is compared, so other tests do not depend on this one.
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(Native);
    CSystemFile::SetUseCurrentDir(true);
    EXPECT_TRUE(CSystemFile::GetProgramFolder(program));
    CSystemFile::SetUseCurrentDir(false);
    std::filesystem::current_path(old);
    EXPECT_EQ(TestUtf8(program), TestUtf8(Root));

    CFastStringInt profile;
    EXPECT_TRUE(CSystemFile::GetUserProfileFolder(profile));
    EXPECT_TRUE(profile.EndsWithChar('\\'));
    EXPECT_TRUE(SystemPath_IsFolderPath(profile.GetView()));

    // Access rights are never widened: the grant only checks that the path is there.
    std::filesystem::create_directory(NativePath("common"));
    chmod(NativePath("common").c_str(), 0700);
    EXPECT_TRUE(CSystemFile::GrantUsersFullAccess(Path("common\\").GetView()));
    struct stat info;
    ASSERT_EQ(stat(NativePath("common").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permissions set
    // above.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(CSystemFile::GrantUsersFullAccess(Path("missing\\").GetView()));
}

TEST(SystemFileUser, LocaleNameIsCutAndUnderscored)
{
    const char* old = getenv("LC_ALL");
    // The value is copied because a later setenv may overwrite the string getenv returned. After
    // this, old only tells whether the variable was set at all, so it can be put back or removed.
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "en_US.UTF-8", 1);
    // The encoding after the dot is cut off. A language of three letters stays whole, and a name
    // without a language, such as POSIX, gives en.
    EXPECT_STREQ(CSystemFile::GetUserLocaleName(), "en_US");
    setenv("LC_ALL", "ast_ES", 1);
    EXPECT_STREQ(CSystemFile::GetUserLocaleName(), "ast_ES");
    setenv("LC_ALL", "POSIX", 1);
    EXPECT_STREQ(CSystemFile::GetUserLocaleName(), "en");
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(SystemFileProbes, MachineProbesOnThisPlatform)
{
    // Starts with text in it to show that the probe empties it when there is no service pack to
    // report.
    CFastString servicePack("stale");
    EXPECT_EQ(CSystemFile::GetOsKind(servicePack), SystemOsKind_Unknown);
    EXPECT_TRUE(servicePack.IsEmpty());
    EXPECT_FALSE(CSystemFile::IsOsServer());
    EXPECT_FALSE(CSystemFile::IsOsVersionOrGreater(6, 3, 0));
    EXPECT_FALSE(CSystemFile::IsWow64());
#if defined(__x86_64__)
    CFastString vendor;
    EXPECT_TRUE(CSystemFile::GetCpuVendor(vendor));
    // The vendor text of an x86 processor is 12 characters long, such as GenuineIntel.
    EXPECT_EQ(vendor.GetLength(), 12u);
    EXPECT_EQ(CSystemFile::GetCpuSimdLevel(), 2u);
#endif
    CFastString serial;
    // The format is checked only when a serial can be read, since not every machine offers one for
    // this volume.
    if (CSystemFile::GetVolumeSerial(serial, TestWide("Z:\\").GetView()))
    {
        EXPECT_EQ(serial.GetLength(), 8u);
        // strspn counts the leading characters found in the set, so 8 means that the whole text is
        // upper-case hexadecimal.
        EXPECT_EQ(std::strspn(serial.GetText(), "0123456789ABCDEF"), 8u);
    }
}

TEST(SystemFileProbes, BuildInformationFromTheModule)
{
    CFastStringInt module;
    ASSERT_TRUE(CSystemFile::GetModulePath(module));
    // With nothing registered the read fails. This relies on no text being left from elsewhere,
    // and the registration is taken back below for the same reason.
    EXPECT_FALSE(CSystemFile::ReadBuildInfo(module.GetView()));
    WinModule_RegisterBuildInfo("Date=2015-09-25_10:00  Branch=main gameversion=3.3.0 Loose");
    EXPECT_TRUE(CSystemFile::ReadBuildInfo(module.GetView()));
    WinModule_RegisterBuildInfo(nullptr);
    // The registration is gone by now, so the getters must answer from what ReadBuildInfo kept.
    // The text has a double space and a last word without an equals sign, and neither may disturb
    // the values around it.
    EXPECT_EQ(Utf8Of(CSystemFile::GetBuildInfo()), "Date=2015-09-25_10:00  Branch=main gameversion=3.3.0 Loose");
    EXPECT_EQ(Utf8Of(CSystemFile::GetBuildDate()), "2015-09-25_10:00");
    EXPECT_EQ(Utf8Of(CSystemFile::GetGameVersion()), "3.3.0");
}

TEST(SystemFileProbes, MemoryStatusBlock)
{
    ClassicMainThread_Begin(1);
    // The memory log may already hold text. Its length is noted so that the comparison covers just
    // what this test adds.
    const u32 start = ClassicLog_GetMemoryBuffer().GetText().GetLength();
    SystemMemoryStatus status;
    status.MemoryLoad = 42;
    status.TotalPhysical = 16384ull << 20;
    status.AvailablePhysical = 1;
    // Sizes are rounded up to whole megabytes: 2 MB and one byte gives 3, and a single byte of
    // free memory gives 1. Zero stays 0.
    status.TotalPageFile = (2ull << 20) + 1;
    status.AvailablePageFile = 0;
    status.TotalVirtual = 4096ull << 20;
    // Seven digits show the grouping by thousands, 1 234 567, and fill the column to its full
    // width.
    status.AvailableVirtual = 1234567ull << 20;
    CSystemFile::LogMemoryStatus(status, "Startup");
    const CFastString& text = ClassicLog_GetMemoryBuffer().GetText();
    const std::string block(text.GetText() + start, text.GetLength() - start);
    ClassicMainThread_End();
    EXPECT_EQ(block, "[Sys] ---- GlobalMemoryStatus(Startup) ----\r\n"
                     "[Sys] MemoryLoad = 42%\r\n"
                     "[Sys]                Total Mb  /    Free Mb\r\n"
                     "[Sys]   Physical =  16 384 Mb  /       1 Mb\r\n"
                     "[Sys]   PageFile =       3 Mb  /       0 Mb\r\n"
                     "[Sys]   Virtual@ =   4 096 Mb  / 1 234 567 Mb\r\n"
                     "[Sys] ----------------------------\r\n");
}

TEST(SystemTimeStamp, PackingMovesExactlyTheFields)
{
    // 2000-02-29 (a Tuesday) 23:59:59.999, packed by hand from the field table.
    const WinSystemTime time = {2000, 2, 2, 29, 23, 59, 59, 999};
    CSystemTimeStamp stamp;
    EXPECT_EQ(stamp.Date, 0u);
    EXPECT_EQ(stamp.Time, 0u);
    stamp.Pack(time);
    // From the low bits up, Date holds the year in 16 bits, the month in 4, the weekday in 3 and
    // the day in 5. Here that is 0x7D0, 2, 2 and 29, which gives 0x0EA207D0.
    EXPECT_EQ(stamp.Date, 0x0EA207D0u);
    // Time holds the hour in 5 bits, the minute and second in 6 each and the millisecond in 10.
    // 23, 59, 59 and 999 give 0x07CFDF77.
    EXPECT_EQ(stamp.Time, 0x07CFDF77u);

    // The bits outside the fields are kept as they were.
    stamp.Date = 0xF0000000u;
    stamp.Time = 0xF8000000u;
    stamp.Pack(time);
    EXPECT_EQ(stamp.Date, 0xFEA207D0u);
    EXPECT_EQ(stamp.Time, 0xFFCFDF77u);

    WinSystemTime back;
    stamp.Unpack(back);
    // The byte comparison covers all eight fields at once, and it also shows that the spare bits
    // set above do not leak into them.
    EXPECT_EQ(std::memcmp(&back, &time, sizeof(time)), 0);
    u64 fileTime = 0;
    EXPECT_TRUE(stamp.ToFileTime(&fileTime));
    EXPECT_EQ(fileTime, 125963423999990000ull);

    CSystemTimeStamp fromFile;
    EXPECT_TRUE(fromFile.FromFileTime(125963423999990000ull));
    EXPECT_EQ(fromFile.Date, 0x0EA207D0u);
    EXPECT_EQ(fromFile.Time, 0x07CFDF77u);
    // A time with the top bit set cannot be converted, and the stamp keeps the date it had before.
    EXPECT_FALSE(fromFile.FromFileTime(0x8000000000000000ull));
    EXPECT_EQ(fromFile.Date, 0x0EA207D0u);
}

TEST(SystemTimeStamp, UnsetStampsHaveNoFileTime)
{
    CSystemTimeStamp stamp;
    u64 fileTime = 5;
    // A new stamp is all zero and has month 0 and day 0, so there is no date to convert. Month 0
    // alone is enough for a refusal, as the next case shows.
    EXPECT_FALSE(stamp.ToFileTime(&fileTime));
    stamp.Pack({2000, 0, 0, 1, 0, 0, 0, 0});
    EXPECT_FALSE(stamp.ToFileTime(&fileTime));
    stamp.Pack({2000, 2, 0, 30, 0, 0, 0, 0}); // no such day
    EXPECT_FALSE(stamp.ToFileTime(&fileTime));

    stamp.SetNow();
    const u64 now = WinTime_GetSystemTimeAsFileTime();
    ASSERT_TRUE(stamp.ToFileTime(&fileTime));
    // A stamp holds whole milliseconds, so it can lie a little before the time read after it, but
    // not behind it. The gap must stay below 10000000 units of 100 ns, which is one second.
    EXPECT_LE(fileTime, now);
    EXPECT_LT(now - fileTime, 10000000ull);

    stamp.SetLocalNow();
    // Just the conversion is checked, because the distance to the system time depends on the time
    // zone of the machine.
    EXPECT_TRUE(stamp.ToFileTime(&fileTime));
    stamp.Clear();
    EXPECT_EQ(stamp.Date | stamp.Time, 0u);
}
