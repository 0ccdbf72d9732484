// The boundary between the engine's Windows-form paths and the Linux file
// system: the pseudo-drive, refused names, letter case, listing order, Windows
// file semantics and the small services (times, ini files, user folders).

#include "SystemTestFolder.h"
#include "windows/WinIniFile.h"
#include "windows/WinKnownFolders.h"
#include "windows/WinMachine.h"

#include <pwd.h>
#include <stdlib.h>

#include <cstring>
#include <optional>

namespace
{

// Gives a test literal as bare UTF-16 code units without a terminating zero, so callers pass the
// length along. The units are copied out while the converted string still exists, and a vector can
// also hold units that no literal could carry.
std::vector<u16> Units(const std::string& utf8)
{
    const CFastStringInt wide = TestWide(utf8);
    return std::vector<u16>(wide.GetText(), wide.GetText() + wide.GetLength());
}

// The native form, or "<refused>" with the error checked to be an invalid name.
std::string NativeOf(const std::vector<u16>& path)
{
    char out[4096];
    // The error is read straight after the failed call. A failure for another reason, such as a
    // buffer that is too small, gives "<error>" and so cannot pass where a refusal is expected.
    if (!WinPath_ToNative(path.data(), u32(path.size()), out, sizeof(out)))
        return WinLastError_Get() == WinError_InvalidName ? "<refused>" : "<error>";
    return out;
}

std::string NativeOf(const CFastStringInt& path)
{
    return NativeOf(std::vector<u16>(path.GetText(), path.GetText() + path.GetLength()));
}

std::string Engine(const char* native)
{
    u16 out[WinPath_MaxLength + 1];
    const u32 length = WinPath_FromNative(native, out, WinPath_MaxLength + 1);
    return length ? TestUtf8(CFastStringIntView(out, length)) : "<none>";
}

// Sets (or, with null, removes) an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : Name(name)
    {
        // The old value is copied before the variable changes, because setenv and unsetenv may
        // invalidate the pointer that getenv returned.
        if (const char* old = getenv(name))
            Old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back what the constructor found. Where scopes for the same variable nest, each restores
    // the value its outer scope had set, which works because locals are destroyed in reverse
    // order.
    ~ScopedEnv()
    {
        if (Old)
            setenv(Name.c_str(), Old->c_str(), 1);
        else
            unsetenv(Name.c_str());
    }

private:
    std::string Name;
    // Stays without a value when the variable did not exist. A variable set to an empty string is
    // kept as an empty string and is set again, not removed.
    std::optional<std::string> Old;
};

// Runs the test body with the current folder moved into the test folder.
class ScopedCurrentFolder
{
public:
    // The old folder is taken in the initialiser list, before the body changes it. It is restored
    // when the test body ends, which is before the fixture is torn down.
    explicit ScopedCurrentFolder(const std::string& folder) : Old(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(Old); }

private:
    std::filesystem::path Old;
};

// Collects the names in the order the search gives them. A search that cannot start gives an empty
// list whatever the reason, so tests that care about the error call WinFind_First themselves.
std::vector<std::string> FindNames(const CFastStringInt& pattern)
{
    std::vector<std::string> names;
    WinFindData data;
    WinFind* find = WinFind_First(pattern.GetText(), pattern.GetLength(), &data);
    if (!find)
        return names;
    // WinFind_First has already filled in the first entry, so it is stored before WinFind_Next is
    // asked for another.
    do
        names.push_back(TestUtf8(CFastStringIntView(data.Name, data.NameLength)));
    while (WinFind_Next(find, &data));
    // The end of the list must be reported as such, not as some other failure. The error is read
    // before the search is closed, so closing cannot change it.
    EXPECT_EQ(WinLastError_Get(), WinError_NoMoreFiles);
    WinFind_Close(find);
    return names;
}

// By default this opens the file or creates it when it is missing, with others allowed to read
// meanwhile. The caller closes the handle unless it is WinFileHandle_Invalid.
WinFileHandle OpenForWriting(const CFastStringInt& path, u32 disposition = WinFileOpen_Always)
{
    return WinFile_Open(path.GetText(), path.GetLength(), WinFileAccess_Write, WinFileShare_Read, disposition, 0);
}

} // namespace

// Adds nothing to the fixture but gives the suite its name. Tests that need no folder use TEST
// with other suite names, since googletest does not let TEST and TEST_F share one.
class WinFileSystem : public SystemTestFolder
{
};

TEST(WinFileSystemPaths, TheLinuxRootIsThePseudoDrive)
{
    struct Case
    {
        const char* engine;
        const char* native;
    };
    // The folder name is one that should not exist, so no lookup on disk changes the spelling. In
    // the sixth case both leading ".." stay at the root, "." is dropped and "x" is cancelled by
    // the ".." after it, which leaves "/nonexistent-torvu/y". Repeated separators become one,
    // while a final separator is kept.
    const Case cases[] = {
        {"Z:\\nonexistent-torvu\\a.txt", "/nonexistent-torvu/a.txt"},
        {"z:/nonexistent-torvu/a/", "/nonexistent-torvu/a/"},
        {"\\nonexistent-torvu\\\\x", "/nonexistent-torvu/x"},
        {"Z:", "/"},
        {"Z:\\", "/"},
        {"Z:\\..\\..\\nonexistent-torvu\\.\\x\\..\\y", "/nonexistent-torvu/y"},
        {"Z:\\nonexistent-torvu\\\xc3\xa9t\xc3\xa9", "/nonexistent-torvu/\xc3\xa9t\xc3\xa9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeOf(Units(c.engine)), c.native) << c.engine;

    // Going back, final slashes are dropped, except that the root keeps its backslash. A relative
    // native path has no engine form: the current folder is not put in front of it.
    EXPECT_EQ(Engine("/home/u/x"), "Z:\\home\\u\\x");
    EXPECT_EQ(Engine("/"), "Z:\\");
    EXPECT_EQ(Engine("/a//"), "Z:\\a");
    EXPECT_EQ(Engine("relative/x"), "<none>");
    // Native names an engine path cannot write.
    EXPECT_EQ(Engine("/a\\b"), "<none>");
    EXPECT_EQ(Engine("/a:b"), "<none>");
    // The byte 0xFF occurs in no valid UTF-8 text, so there are no UTF-16 units to give for it.
    EXPECT_EQ(Engine("/\xff"), "<none>");
}

TEST(WinFileSystemPaths, NamesNoRealPathCanHaveAreRefused)
{
    // These cover other drives, names in colons, network and device prefixes, a drive without a
    // separator, and characters Windows forbids in names. The last three show that relative names
    // are checked for such characters too.
    for (const char* path : {"C:\\x", "c:/x", ":temp:\\a.txt", ":user:\\a", "\\\\server\\share\\x", "\\\\?\\Z:\\x",
                             "Z:x", "Z:\\a:b", "Z:\\a*b", "Z:\\a?b", "a<b", "a|b", "a\"b"})
        EXPECT_EQ(NativeOf(Units(path)), "<refused>") << path;

    // The native path is a C string, so a zero inside would silently cut this one to "/a" and name
    // a different file.
    const std::vector<u16> innerZero = {'Z', ':', '\\', 'a', 0, 'b'};
    EXPECT_EQ(NativeOf(innerZero), "<refused>");
    // Half of a surrogate pair is no character and has no valid UTF-8 form.
    const std::vector<u16> loneSurrogate = {'Z', ':', '\\', 0xD800};
    EXPECT_EQ(NativeOf(loneSurrogate), "<refused>");
}

TEST_F(WinFileSystem, RefusedNamesNeverBecomeFilesOfTheCurrentFolder)
{
    // Linux would accept a name such as ":temp:\\x.txt" as one ordinary file name. Should a
    // refused name slip through as a relative one, it would land in this empty folder, where the
    // check after the loop sees it.
    ScopedCurrentFolder current(Native);
    for (const char* path : {":temp:\\x.txt", "C:x.txt", "C:\\x.txt", ":temp:\\"})
    {
        const CFastStringInt wide = TestWide(path);
        EXPECT_EQ(OpenForWriting(wide), WinFileHandle_Invalid) << path;
        EXPECT_EQ(WinFile_CreateDirectory(wide.GetText(), wide.GetLength()), 0u) << path;
    }
    EXPECT_TRUE(NativeNames().empty());

    // A plain relative name is relative to the current folder, as on Windows.
    EXPECT_EQ(NativeOf(Units("a\\b")), Native + "/a/b");
}

// The names on disk mix upper and lower case, ASCII and other letters, and one pair that differs
// only in case. A name that is found comes back in its spelling on disk; one that is not found
// keeps the spelling asked for.
TEST_F(WinFileSystem, MissingPathsAreLookedUpWithoutRegardToCase)
{
    WriteNative("Folder/File.TXT", "x");
    WriteNative("\xc3\x84rger.txt", "x");             // Ärger
    WriteNative("\xd0\x9f\xd1\x80\xd0\xb8.txt", "x"); // При
    WriteNative("pair/a.txt", "lower");
    WriteNative("pair/A.txt", "upper");

    EXPECT_EQ(NativeOf(Path("FOLDER\\file.txt")), NativePath("Folder/File.TXT"));
    // In a folder named as it stands, only the last name differs.
    EXPECT_EQ(NativeOf(Path("Folder\\file.txt")), NativePath("Folder/File.TXT"));
    // Nothing matches the last name, so it stays as written, ready for a file to be created under
    // it.
    EXPECT_EQ(NativeOf(Path("Folder\\Brand new.txt")), NativePath("Folder/Brand new.txt"));
    // The final separator survives the lookup even though the name found is a file.
    EXPECT_EQ(NativeOf(Path("Folder\\file.txt\\")), NativePath("Folder/File.TXT") + "/");
    // Folding has to work on characters, not bytes: the two letters are C3 84 and C3 A4 in UTF-8,
    // which ASCII folding would leave different.
    EXPECT_EQ(NativeOf(Path("\xc3\xa4RGER.TXT")), NativePath("\xc3\x84rger.txt"));
    EXPECT_EQ(NativeOf(Path("\xd0\xbf\xd0\xa0\xd0\x98.txt")), NativePath("\xd0\x9f\xd1\x80\xd0\xb8.txt"));
    // An exact name wins; among names that differ only in case the first by
    // bytes is taken, whatever the order of the folder on disk.
    EXPECT_EQ(NativeOf(Path("pair\\a.txt")), NativePath("pair/a.txt"));
    // Neither spelling in the folder is exact here. "A.txt" begins with byte 0x41 and "a.txt" with
    // 0x61, so the upper-case one is taken.
    EXPECT_EQ(NativeOf(Path("PAIR\\A.TXT")), NativePath("pair/A.txt"));

    // Creating below a folder found that way reuses it.
    EXPECT_EQ(NativeOf(Path("folder\\New\\x.txt")), NativePath("Folder/New/x.txt"));
    const CFastStringInt created = Path("FOLDER\\new.txt");
    const WinFileHandle handle = OpenForWriting(created);
    ASSERT_NE(handle, WinFileHandle_Invalid);
    WinFile_Close(handle);
    EXPECT_TRUE(ExistsNative("Folder/new.txt"));
    const CFastStringInt sub = Path("FOLDER\\Sub");
    EXPECT_EQ(WinFile_CreateDirectory(sub.GetText(), sub.GetLength()), 1u);
    // Linux itself would create "SUB" beside "Sub". The lookup finds the existing folder first, so
    // the call fails as it would on Windows.
    const CFastStringInt again = Path("folder\\SUB");
    EXPECT_EQ(WinFile_CreateDirectory(again.GetText(), again.GetLength()), 0u);
    EXPECT_EQ(WinLastError_Get(), WinError_AlreadyExists);
    // The expected lists are in byte order, upper case before lower case. A second folder spelled
    // "FOLDER" or "folder" would show up here as an extra entry.
    EXPECT_EQ(NativeNames(), (std::vector<std::string>{"Folder", "pair", "\xc3\x84rger.txt",
                                                       "\xd0\x9f\xd1\x80\xd0\xb8.txt"}));
    EXPECT_EQ(NativeNames("Folder"), (std::vector<std::string>{"File.TXT", "Sub", "new.txt"}));
}

// A run that writes many new files into one folder looks up each missing name
// without regard to case, touches the folder and searches for each file after
// writing it: the folder is read once, and a search for one name reads one
// entry, however full the folder is.
TEST_F(WinFileSystem, LookupsInOneFolderReadItOnce)
{
    constexpr int Files = 300;
    for (int i = 0; i < Files; i++)
        WriteNative("Work/Old" + std::to_string(i) + ".txt", "old");
    // Only the differences between two readings are compared, so earlier work in the same process
    // does not matter.
    const WinFileSystemCounts before = WinFileSystem_GetCounts();
    for (int i = 0; i < Files; i++)
    {
        const std::string name = "New" + std::to_string(i) + ".txt";
        // The folder is spelled "work" and the file does not exist, so the path as written fails
        // and both names need the lookup that ignores case.
        const WinFileHandle handle = OpenForWriting(Path("work\\" + name));
        ASSERT_NE(handle, WinFileHandle_Invalid) << name;
        WinFile_Close(handle);
        const CFastStringInt folder = Path("Work\\");
        // A folder can be opened as a handle only with the backup flag, as on Windows. Asking for
        // attribute access alone is enough to set its times.
        const WinFileHandle touch = WinFile_Open(folder.GetText(), folder.GetLength(), WinFileAccess_WriteAttributes,
                                                 WinFileShare_Read, WinFileOpen_Existing, WinFileFlag_BackupSemantics);
        ASSERT_NE(touch, WinFileHandle_Invalid);
        // File times count units of 100 ns, so 10000000 is one second and each round sets a time
        // about a second further on. The folder's write time therefore keeps changing, and these
        // changes must not cause the kept names to be read again.
        const u64 now = WinTime_GetSystemTimeAsFileTime() + u64(i) * 10000000u;
        EXPECT_EQ(WinFile_SetTimes(touch, nullptr, nullptr, &now), 1u);
        WinFile_Close(touch);
        std::string upper = name;
        for (char& c : upper)
            c = char(std::toupper(c));
        ASSERT_EQ(FindNames(Path("WORK\\" + upper)), std::vector<std::string>{name});
    }
    const WinFileSystemCounts after = WinFileSystem_GetCounts();
    // Two reads leave room for the test folder, in which "work" is found as "Work", and for "Work"
    // itself. The limit does not grow with the number of files.
    EXPECT_LE(after.FolderReads - before.FolderReads, 2u);
    // One entry is examined for each of the 300 searches. The folder holds 301 to 600 files during
    // the run, so examining all of them each time would have cost 135150.
    EXPECT_EQ(after.EntryStats - before.EntryStats, u64(Files));
    // The 300 old and 300 new files are all there, and no search or touch has added a further
    // entry.
    EXPECT_EQ(NativeNames("Work").size(), 2u * Files);
}

// Code that works with native paths looks files up from the kept names too,
// and tells the file layer of the files it writes by other means: many lookups
// and writes in one folder read it once, and each lookup sees the writes.
TEST_F(WinFileSystem, NativeLookupsAndWritesAroundTheLayerReadAFolderOnce)
{
    constexpr int Files = 200;
    for (int i = 0; i < Files; i++)
        WriteNative("Work/Old" + std::to_string(i) + ".png", "old");
    std::filesystem::create_directory(NativePath("Work/old0.PNG")); // a folder is no file to find
    const std::string folder = NativePath("Work");
    const auto find = [&](const std::string& name) {
        char found[256];
        return WinFolder_FindFileNoCase(folder.c_str(), name.c_str(), found, sizeof(found)) ? std::string(found)
                                                                                          : std::string("<none>");
    };
    const WinFileSystemCounts before = WinFileSystem_GetCounts();
    for (int i = 0; i < Files; i++)
    {
        const std::string name = "New" + std::to_string(i) + ".dds";
        // In the first round "old0.PNG" is exactly the name of the folder made above, yet the file
        // "Old0.png" must be found.
        EXPECT_EQ(find("old" + std::to_string(i) + ".PNG"), "Old" + std::to_string(i) + ".png");
        // Asking before the write makes sure the name is known to be missing, so the lookup after
        // the write has to notice the change.
        EXPECT_EQ(find(name), "<none>");
        const std::string path = folder + "/" + name;
        const char* paths[] = {path.c_str()};
        // The change is opened before the first write and ended after the rename, so the whole
        // replacement lies between the two calls. Only the final path is announced; the ".part"
        // file has come and gone by the end.
        WinFolderChange* change = WinFolderChange_Begin(paths, 1);
        WriteNative("Work/" + name + ".part", "new");
        std::filesystem::rename(NativePath("Work/" + name + ".part"), path);
        WinFolderChange_End(change);
        EXPECT_EQ(find("NEW" + std::to_string(i) + ".DDS"), name);
    }
    const WinFileSystemCounts after = WinFileSystem_GetCounts();
    // The loop makes 600 lookups and 200 writes, yet one read of the folder must be enough for all
    // of them.
    EXPECT_LE(after.FolderReads - before.FolderReads, 1u);

    // A write that is not told is seen all the same (the folder is read
    // again); of several spellings, the first by its bytes is found.
    WriteNative("Work/OLD1.png", "other case");
    // "OLD1.png" and "Old1.png" both match. They first differ in the second byte, 0x4C against
    // 0x6C, so the new file comes first.
    EXPECT_EQ(find("old1.png"), "OLD1.png");
    char small[4];
    // "Old2.png" needs nine bytes with its terminating zero and the buffer has four. The call
    // fails instead of giving a shortened name.
    EXPECT_FALSE(WinFolder_FindFileNoCase(folder.c_str(), "old2.png", small, sizeof(small)));
    EXPECT_EQ(WinLastError_Get(), WinError_InsufficientBuffer);
    // The buffer is just as small here, but the missing folder is what gets reported.
    EXPECT_FALSE(WinFolder_FindFileNoCase(NativePath("Missing").c_str(), "a.png", small, sizeof(small)));
    EXPECT_EQ(WinLastError_Get(), WinError_PathNotFound);
}

// The names kept between lookups follow every change: those made through the
// file layer (seen at once, in any letter case) and those made by other means
// (a search for the exact name, and any listing, see them at once).
TEST_F(WinFileSystem, KeptNamesFollowChanges)
{
    WriteNative("Dir/Keep.txt", "k");
    // Checks what a path resolves to now. Because an unknown name comes back as asked, expecting
    // the asked spelling means that no such file is known, while expecting another spelling means
    // it was found.
    const auto resolves = [&](const std::string& asked, const std::string& found) {
        EXPECT_EQ(NativeOf(Path(asked)), NativePath(found)) << asked;
    };
    const auto move = [&](const std::string& from, const std::string& to) {
        const CFastStringInt a = Path(from), b = Path(to);
        return WinFile_Move(a.GetText(), a.GetLength(), b.GetText(), b.GetLength(), WinFileMoveFlag_ReplaceExisting);
    };
    resolves("dir\\new.txt", "Dir/new.txt"); // the folder's names are kept from here on

    const CFastStringInt made = Path("Dir\\Made.txt");
    WinFile_Close(OpenForWriting(made, WinFileCreate_New));
    resolves("DIR\\MADE.TXT", "Dir/Made.txt");
    const CFastStringInt sub = Path("Dir\\Sub");
    ASSERT_EQ(WinFile_CreateDirectory(sub.GetText(), sub.GetLength()), 1u);
    resolves("dir\\SUB\\x.txt", "Dir/Sub/x.txt");
    const CFastStringInt keep = Path("Dir\\Keep.txt"), copy = Path("Dir\\Copy.txt");
    // The final 1 makes the copy fail if the destination exists, so success also shows that the
    // name was new.
    ASSERT_EQ(WinFile_Copy(keep.GetText(), keep.GetLength(), copy.GetText(), copy.GetLength(), 1), 1u);
    resolves("dir\\copy.TXT", "Dir/Copy.txt");
    u16 temporary[WinPath_MaxLength + 1];
    const CFastStringInt folder = Path("Dir");
    const CFastStringInt prefix = TestWide("Tmp");
    ASSERT_NE(WinFile_GetTempFileName(folder.GetText(), folder.GetLength(), prefix.GetText(), prefix.GetLength(),
                                      temporary),
              0u);
    // The assertion used up the returned length, so the length is measured again up to the
    // terminating zero.
    const std::string temporaryPath = TestUtf8(CFastStringIntView(temporary, u32(std::char_traits<u16>::length(temporary))));
    const std::string temporaryName = temporaryPath.substr(temporaryPath.rfind('\\') + 1);
    std::string lowered = temporaryName;
    for (char& c : lowered)
        c = char(std::tolower(c));
    // The prefix has a capital letter, so the lowered name always differs from the one on disk and
    // cannot match exactly.
    resolves("Dir\\" + lowered, "Dir/" + temporaryName);

    // Renames and deletions: the old name is gone, the new one found.
    ASSERT_EQ(move("Dir\\Made.txt", "Dir\\Moved.txt"), 1u);
    // The answer is the asked spelling "made.txt", not "Made.txt", which shows that the old name
    // was forgotten.
    resolves("dir\\made.txt", "Dir/made.txt");
    resolves("dir\\MOVED.txt", "Dir/Moved.txt");
    // Both arguments are the same text. The source is found as "Moved.txt" without regard to case,
    // while the destination's last name is taken as written, so the file ends up as "moved.TXT".
    ASSERT_EQ(move("Dir\\moved.TXT", "Dir\\moved.TXT"), 1u); // a new letter case
    resolves("DIR\\Moved.txt", "Dir/moved.TXT");
    const CFastStringInt moved = Path("Dir\\MOVED.TXT");
    ASSERT_EQ(WinFile_Delete(moved.GetText(), moved.GetLength()), 1u);
    // If the deleted name were still kept, this would give "moved.TXT".
    resolves("dir\\Moved.txt", "Dir/Moved.txt");

    // Made by other means, at once after the last look.
    resolves("dir\\other.txt", "Dir/other.txt");
    WriteNative("Dir/Other.txt", "o");
    // The lookup just before left "other.txt" known as missing. The file then appeared without the
    // file layer being told, and the search must still see it.
    EXPECT_EQ(FindNames(Path("DIR\\Other.txt")), std::vector<std::string>{"Other.txt"});
    WriteNative("Dir/Listed.txt", "l");
    EXPECT_EQ(FindNames(Path("Dir\\L*")), std::vector<std::string>{"Listed.txt"});
    std::filesystem::remove(NativePath("Dir/Listed.txt"));
    // A removal by other means must be noticed both by a listing and by a search for the exact
    // name, even though the name was listed a moment ago.
    EXPECT_EQ(FindNames(Path("Dir\\L*")), std::vector<std::string>{});
    EXPECT_EQ(FindNames(Path("Dir\\Listed.txt")), std::vector<std::string>{});
}

TEST_F(WinFileSystem, SearchesAreSortedByNameIgnoringCase)
{
    for (const char* name : {"b.txt", "a.txt", "A.txt", "C.TXT", "_x.txt", "\xc3\xa9.txt", "README"})
        WriteNative(name, "");
    std::filesystem::create_directory(NativePath("Dir"));
    // On Linux a backslash is an ordinary character in a name, but an engine path would read it as
    // a separator. Searches leave out this entry and the next one.
    WriteNative("x\\y", "");   // cannot be named by an engine path
    WriteNative("bad\xff", ""); // not UTF-8

    // Names equal but for case are ordered by bytes, so "A.txt" precedes "a.txt". The underscore,
    // 0x5F, follows "README" because letters compare as upper case, where R is 0x52; compared as
    // lower case it would come before them all.
    EXPECT_EQ(FindNames(Path("*")), (std::vector<std::string>{"A.txt", "a.txt", "b.txt", "C.TXT", "Dir", "README",
                                                              "_x.txt", "\xc3\xa9.txt"}));
    EXPECT_EQ(FindNames(Path("*.*")).size(), 8u); // a final ".*" also takes names without a dot
    EXPECT_EQ(FindNames(Path("*.txt")),
              (std::vector<std::string>{"A.txt", "a.txt", "b.txt", "C.TXT", "_x.txt", "\xc3\xa9.txt"}));
    // The question mark stands for one character, not one byte: it takes the two-byte letter but
    // not the two characters of "_x".
    EXPECT_EQ(FindNames(Path("?.TXT")), (std::vector<std::string>{"A.txt", "a.txt", "b.txt", "C.TXT",
                                                                  "\xc3\xa9.txt"}));
    EXPECT_EQ(FindNames(Path("readme")), (std::vector<std::string>{"README"}));

    WinFindData data;
    const CFastStringInt nothing = Path("*.none");
    EXPECT_EQ(WinFind_First(nothing.GetText(), nothing.GetLength(), &data), nullptr);
    EXPECT_EQ(WinLastError_Get(), WinError_FileNotFound);
    // A path that ends at the folder leaves no name or pattern to search for, so it fails instead
    // of listing the folder.
    const CFastStringInt folderOnly = Path("");
    EXPECT_EQ(WinFind_First(folderOnly.GetText(), folderOnly.GetLength(), &data), nullptr);
    const CFastStringInt missing = Path("missing\\*");
    EXPECT_EQ(WinFind_First(missing.GetText(), missing.GetLength(), &data), nullptr);
    // A missing folder is told apart from a folder in which nothing matches, which gave
    // WinError_FileNotFound above.
    EXPECT_EQ(WinLastError_Get(), WinError_PathNotFound);
}

// The read-only attribute protects a file the way Windows does, also for a
// program that runs as root.
TEST_F(WinFileSystem, ReadOnlyFilesAreProtected)
{
    WriteNative("ro.txt", "keep");
    WriteNative("other.txt", "other");
    SetReadOnlyNative("ro.txt");
    const CFastStringInt path = Path("ro.txt");
    const CFastStringInt other = Path("other.txt");

    EXPECT_EQ(WinFile_GetAttributes(path.GetText(), path.GetLength()), WinFileAttribute_ReadOnly);
    // Permission bits do not stop root from writing, so the refusal has to come from a check of
    // the attribute and not from the system's own open.
    EXPECT_EQ(OpenForWriting(path), WinFileHandle_Invalid);
    EXPECT_EQ(WinLastError_Get(), WinError_AccessDenied);
    // On Linux, deleting a file or renaming another over it depends on the rights to the folder,
    // not to the file. Without a check of its own the file layer would let both through.
    EXPECT_EQ(WinFile_Delete(path.GetText(), path.GetLength()), 0u);
    EXPECT_EQ(WinFile_Copy(other.GetText(), other.GetLength(), path.GetText(), path.GetLength(), 0), 0u);
    EXPECT_EQ(WinFile_Move(other.GetText(), other.GetLength(), path.GetText(), path.GetLength(),
                           WinFileMoveFlag_ReplaceExisting),
              0u);
    // One look at the content covers all four attempts: the write, the deletion, the copy and the
    // move.
    EXPECT_EQ(ReadNative("ro.txt"), "keep");

    // Setting the normal attribute takes the protection away, after which the same deletion
    // succeeds.
    EXPECT_EQ(WinFile_SetAttributes(path.GetText(), path.GetLength(), WinFileAttribute_Normal), 1u);
    EXPECT_EQ(WinFile_GetAttributes(path.GetText(), path.GetLength()), WinFileAttribute_Normal);
    EXPECT_EQ(WinFile_Delete(path.GetText(), path.GetLength()), 1u);

    // Folders never read as read-only and are not files to delete.
    const CFastStringInt folder = Root;
    EXPECT_EQ(WinFile_GetAttributes(folder.GetText(), folder.GetLength()), WinFileAttribute_Directory);
    EXPECT_EQ(WinFile_Delete(folder.GetText(), folder.GetLength()), 0u);
}

TEST_F(WinFileSystem, FailedWritesAreReported)
{
    struct stat info;
    // This device opens normally but fails every write for lack of space, which gives a full disk
    // without filling one.
    if (stat("/dev/full", &info) != 0)
        GTEST_SKIP() << "no /dev/full on this machine";
    const CFastStringInt full = TestWide("Z:\\dev\\full");
    const WinFileHandle handle = WinFile_Open(full.GetText(), full.GetLength(), WinFileAccess_Write, 0,
                                              WinFileOpen_Existing, 0);
    ASSERT_NE(handle, WinFileHandle_Invalid);
    // Starts at a value that no result here can have, so the check for zero shows that the failed
    // call really set it.
    u32 written = 99;
    EXPECT_EQ(WinFile_Write(handle, "data", 4, &written), 0u);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(WinLastError_Get(), WinError_DiskFull);
    WinFile_Close(handle);

    // A file below a regular file can never be created, whoever runs the test.
    WriteNative("plain", "x");
    // The parent is not a folder, so the system refuses this even to root, unlike a refusal that
    // rests on permissions.
    EXPECT_EQ(OpenForWriting(Path("plain\\x.txt")), WinFileHandle_Invalid);
}

TEST_F(WinFileSystem, CopyKeepsTimesAndNeverLeavesAPartialFile)
{
    WriteNative("src.txt", "content");
    const CFastStringInt source = Path("src.txt");
    const CFastStringInt destination = Path("dst.txt");
    // A time far in the past shows up a copy that merely got the current time. It is also a whole
    // number of seconds, so a file system with coarse times keeps it exactly.
    const u64 written = 130000000000000000ull; // 2012-12-14
    WinFileHandle handle = WinFile_Open(source.GetText(), source.GetLength(), WinFileAccess_WriteAttributes, 0,
                                        WinFileOpen_Existing, 0);
    ASSERT_NE(handle, WinFileHandle_Invalid);
    ASSERT_EQ(WinFile_SetTimes(handle, nullptr, nullptr, &written), 1u);
    WinFile_Close(handle);

    ASSERT_EQ(WinFile_Copy(source.GetText(), source.GetLength(), destination.GetText(), destination.GetLength(), 0),
              1u);
    EXPECT_EQ(ReadNative("dst.txt"), "content");
    handle = WinFile_Open(destination.GetText(), destination.GetLength(), WinFileAccess_ReadAttributes, 0,
                          WinFileOpen_Existing, 0);
    u64 lastWrite = 0;
    ASSERT_EQ(WinFile_GetTimes(handle, nullptr, nullptr, &lastWrite), 1u);
    WinFile_Close(handle);
    EXPECT_EQ(lastWrite, written);

    // The source now differs from the copy, so the content of "dst.txt" shows whether the refused
    // copy touched it.
    WriteNative("src.txt", "changed");
    EXPECT_EQ(WinFile_Copy(source.GetText(), source.GetLength(), destination.GetText(), destination.GetLength(), 1),
              0u);
    EXPECT_EQ(WinLastError_Get(), WinError_FileExists);
    EXPECT_EQ(ReadNative("dst.txt"), "content");

    // Into a missing folder, onto a folder, onto itself: nothing is left behind.
    const CFastStringInt nowhere = Path("missing\\dst.txt");
    EXPECT_EQ(WinFile_Copy(source.GetText(), source.GetLength(), nowhere.GetText(), nowhere.GetLength(), 0), 0u);
    std::filesystem::create_directory(NativePath("folder"));
    const CFastStringInt folder = Path("FOLDER");
    EXPECT_EQ(WinFile_Copy(source.GetText(), source.GetLength(), folder.GetText(), folder.GetLength(), 0), 0u);
    // Opening the destination for a plain copy would empty the source before it was read. The last
    // check of this test shows that the content survived.
    EXPECT_EQ(WinFile_Copy(source.GetText(), source.GetLength(), source.GetText(), source.GetLength(), 0), 0u);
    // The full list of names would also show a temporary or half-written file left by any of the
    // failed copies.
    EXPECT_EQ(NativeNames(), (std::vector<std::string>{"dst.txt", "folder", "src.txt"}));
    EXPECT_EQ(ReadNative("src.txt"), "changed");
}

TEST_F(WinFileSystem, MovesRenameInPlace)
{
    WriteNative("a.txt", "a");
    WriteNative("b.txt", "b");
    const CFastStringInt a = Path("a.txt");
    const CFastStringInt b = Path("b.txt");
    EXPECT_EQ(WinFile_Move(a.GetText(), a.GetLength(), b.GetText(), b.GetLength(), 0), 0u);
    EXPECT_EQ(WinLastError_Get(), WinError_AlreadyExists);
    EXPECT_EQ(WinFile_Move(a.GetText(), a.GetLength(), b.GetText(), b.GetLength(), WinFileMoveFlag_ReplaceExisting),
              1u);
    EXPECT_EQ(NativeNames(), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(ReadNative("b.txt"), "a");

    // A name that differs only in case renames the file to that case.
    const CFastStringInt upper = Path("B.TXT");
    // The destination "B.TXT" is found on disk as "b.txt", which is the source itself. It
    // therefore does not count as an existing file, and no replace flag is needed.
    EXPECT_EQ(WinFile_Move(b.GetText(), b.GetLength(), upper.GetText(), upper.GetLength(), 0), 1u);
    EXPECT_EQ(NativeNames(), (std::vector<std::string>{"B.TXT"}));
    // "a.txt" is gone and the destination exists as "B.TXT". The missing source is what gets
    // reported, not the existing destination.
    EXPECT_EQ(WinFile_Move(a.GetText(), a.GetLength(), b.GetText(), b.GetLength(), 0), 0u);
    EXPECT_EQ(WinLastError_Get(), WinError_FileNotFound);
}

TEST_F(WinFileSystem, TemporaryNamesAreNewEmptyFilesInTheFolderAsGiven)
{
    std::filesystem::create_directory(NativePath("Work"));
    const CFastStringInt folder = Path("WORK");
    // Only the first three characters of a prefix are used, so "Fbxyz" gives names that begin with
    // "Fbx".
    const std::vector<u16> prefix = Units("Fbxyz");
    u16 out[WinPath_MaxLength + 1];
    const u32 length = WinFile_GetTempFileName(folder.GetText(), folder.GetLength(), prefix.data(),
                                               u32(prefix.size()), out);
    ASSERT_NE(length, 0u);
    const std::string name = TestUtf8(CFastStringIntView(out, length));
    // The result repeats the folder as the caller spelled it, "WORK", although the file is created
    // in "Work".
    const std::string expectedStart = TestUtf8(folder) + "\\Fbx";
    EXPECT_EQ(name.substr(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    const std::vector<std::string> names = NativeNames("Work");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(ReadNative("Work/" + names[0]), "");
    // It becomes the saved file by a rename: the usual mode of a new file, not
    // mkstemp's owner-only one.
    struct stat info;
    ASSERT_EQ(stat((Native + "/Work/" + names[0]).c_str(), &info), 0);
    // The mask can be read only by setting a new one, so it is put back at once. With a mask of
    // 022, for example, the expected mode is 0666 & ~022 = 0644, where mkstemp would give 0600.
    const mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

    const CFastStringInt missing = Path("missing");
    EXPECT_EQ(WinFile_GetTempFileName(missing.GetText(), missing.GetLength(), prefix.data(), 3, out), 0u);
}

TEST(WinFileSystemTimes, FileTimesAndCalendarTimesConvert)
{
    // 2000-02-29 23:59:59.999, a Tuesday.
    const u64 leapDay = 125963423999990000ull;
    WinSystemTime time;
    ASSERT_EQ(WinFileTime_ToSystemTime(leapDay, &time), 1u);
    EXPECT_EQ(time.Year, 2000);
    EXPECT_EQ(time.Month, 2);
    EXPECT_EQ(time.Day, 29);
    // Days of the week count from Sunday as 0, so Tuesday is 2.
    EXPECT_EQ(time.DayOfWeek, 2);
    EXPECT_EQ(time.Hour, 23);
    EXPECT_EQ(time.Minute, 59);
    EXPECT_EQ(time.Second, 59);
    EXPECT_EQ(time.Milliseconds, 999);
    u64 back = 0;
    ASSERT_EQ(WinSystemTime_ToFileTime(&time, &back), 1u);
    // Calendar times stop at milliseconds, which are 10000 file time units. The round trip is
    // exact only because this value is a whole number of them.
    EXPECT_EQ(back, leapDay);

    // File time zero is the start of 1601, a Monday. Values with the top bit set are refused, as
    // the check below shows.
    ASSERT_EQ(WinFileTime_ToSystemTime(0, &time), 1u);
    EXPECT_EQ(time.Year, 1601);
    EXPECT_EQ(time.DayOfWeek, 1);
    EXPECT_EQ(WinFileTime_ToSystemTime(0x8000000000000000ull, &time), 0u);

    // The fields run year, month, day of week, day, hour, minute, second, milliseconds. Each entry
    // breaks one rule: 29 February outside a leap year, month 13, a year before 1601, hour 24,
    // second 60 and millisecond 1000.
    const WinSystemTime invalid[] = {
        {2001, 2, 0, 29, 0, 0, 0, 0}, {2000, 13, 0, 1, 0, 0, 0, 0}, {1600, 12, 0, 31, 0, 0, 0, 0},
        {2000, 1, 0, 1, 24, 0, 0, 0}, {2000, 1, 0, 1, 0, 0, 60, 0}, {2000, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const WinSystemTime& t : invalid)
        EXPECT_EQ(WinSystemTime_ToFileTime(&t, &back), 0u) << t.Year << "-" << t.Month << "-" << t.Day;
}

TEST_F(WinFileSystem, IniFilesReadAsTheProfileFunctions)
{
    // The byte order mark, the spaces inside "[ quindral ]" and its lower case must not keep the
    // section from being found. "[Quindral]" near the end then counts as a repeat of the same
    // section.
    WriteNative("Torvu.ini", "\xEF\xBB\xBF; comment\r\n"
                             "Orphan=outside\r\n"
                             "[Other]\r\n"
                             "UserDir=other\r\n"
                             "[ quindral ]\r\n"
                             "  UserDir  =  {userdocs}\\Quindral  \r\n"
                             "Quoted=\"  spaced  \"\r\n"
                             "Single='x'\r\n"
                             "Empty=\r\n"
                             ";Hidden=1\r\n"
                             "[Quindral]\r\n"
                             "Late=second section\n");
    const std::string file = NativePath("Torvu.ini");
    // Also checks on each read that the returned count is the length of the text without its
    // terminating zero.
    auto read = [&](const char* key, const char* fallback, u32 size = 128) {
        std::vector<char> out(size);
        const u32 count = WinProfile_GetString("Quindral", key, fallback, out.data(), size, file.c_str());
        EXPECT_EQ(count, std::strlen(out.data())) << key;
        return std::string(out.data());
    };
    EXPECT_EQ(read("userdir", "d"), "{userdocs}\\Quindral");
    // Spaces around a value are trimmed before the quotes are removed, so those inside the quotes
    // remain.
    EXPECT_EQ(read("Quoted", "d"), "  spaced  ");
    EXPECT_EQ(read("Single", "d"), "x");
    // A key with nothing after its equals sign counts as present, so the fallback is not used.
    EXPECT_EQ(read("Empty", "d"), "");
    EXPECT_EQ(read("Hidden", "d"), "d");
    EXPECT_EQ(read("Orphan", "d"), "d");
    EXPECT_EQ(read("Late", "d"), "d"); // only the first section of a name counts
    // A null fallback acts as an empty one.
    EXPECT_EQ(read("Missing", nullptr), "");
    // Five bytes hold four characters and the terminating zero. The value is cut to fit, and the
    // count is 4.
    EXPECT_EQ(read("UserDir", "d", 5), "{use");

    // The file may also be named by its engine path.
    char out[64];
    const std::string engine = TestUtf8(Path("TORVU.INI"));
    EXPECT_EQ(WinProfile_GetString("Other", "UserDir", "d", out, 64, engine.c_str()), 5u);
    EXPECT_STREQ(out, "other");
    // A file that does not exist is treated like a missing key: the fallback is copied and its
    // length, 4, is returned.
    EXPECT_EQ(WinProfile_GetString("Other", "UserDir", "none", out, 64, NativePath("missing.ini").c_str()), 4u);
    EXPECT_STREQ(out, "none");
}

TEST(WinFileSystemUser, LocaleNameInWindowsForm)
{
    // LC_MESSAGES ranks between LC_ALL and LANG, so it is removed to keep the machine's own
    // setting out of the results.
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    char out[86];
    {
        // LC_ALL wins over LANG. The encoding and the "@euro" part are cut off and the underscore
        // becomes a hyphen.
        ScopedEnv all("LC_ALL", "fr_CA.UTF-8@euro");
        ASSERT_NE(WinLocale_GetUserDefaultName(out, sizeof(out)), 0u);
        EXPECT_STREQ(out, "fr-CA");
    }
    {
        ScopedEnv all("LC_ALL", nullptr);
        ASSERT_NE(WinLocale_GetUserDefaultName(out, sizeof(out)), 0u);
        EXPECT_STREQ(out, "de-DE");
    }
    // The C locale names no language, so there is no name to give. The result is zero although
    // LANG still names German, because LC_ALL has already decided.
    ScopedEnv all("LC_ALL", "C.UTF-8");
    EXPECT_EQ(WinLocale_GetUserDefaultName(out, sizeof(out)), 0u);
}

TEST_F(WinFileSystem, UserFoldersFollowThePasswordDatabaseAndXdg)
{
    u16 out[WinPath_MaxLength + 1];
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    u32 length = WinFolder_GetProfile(out);
    ASSERT_NE(length, 0u);
    std::string profile = user->pw_dir;
    // The password entry may end in slashes that the result does not have. A home folder of "/"
    // keeps its only one.
    while (profile.size() > 1 && profile.back() == '/')
        profile.pop_back();
    EXPECT_EQ(NativeOf(std::vector<u16>(out, out + length)), profile);

    // From here on the home folder is the test folder, so folders created on request do not land
    // in the real user's home.
    ScopedEnv home("HOME", Native.c_str());
    {
        // Without user-dirs.dirs: ~/Documents, created on request.
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        length = WinFolder_GetDocuments(out, 1);
        ASSERT_NE(length, 0u);
        EXPECT_EQ(NativeOf(std::vector<u16>(out, out + length)), NativePath("Documents"));
        EXPECT_TRUE(ExistsNative("Documents"));
    }
    WriteNative("config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                         "XDG_DOCUMENTS_DIR=\"$HOME/My Papers\"\n");
    ScopedEnv config("XDG_CONFIG_HOME", NativePath("config").c_str());
    // With 0 as the second argument the path is only reported: "$HOME" is filled in and the space
    // kept, but the folder is not created, as the check below confirms.
    length = WinFolder_GetDocuments(out, 0);
    ASSERT_NE(length, 0u);
    EXPECT_EQ(TestUtf8(CFastStringIntView(out, length)), TestUtf8(Root) + "My Papers");
    EXPECT_FALSE(ExistsNative("My Papers"));

    // With the variable unset, the result is the XDG default below the home folder.
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    length = WinFolder_GetCommonAppData(out, 1);
    ASSERT_NE(length, 0u);
    EXPECT_EQ(NativeOf(std::vector<u16>(out, out + length)), NativePath(".local/share"));
}

TEST(WinFileSystemModule, BuildInfoIsGivenForTheOwnExecutableOnly)
{
    u16 module[WinPath_MaxLength + 1];
    const u32 length = WinProcess_GetModuleFileName(module);
    ASSERT_NE(length, 0u);
    // Nothing has been registered yet, so even the program's own file has no build information.
    // This check has to come before the registration.
    EXPECT_EQ(WinModule_GetBuildInfo(module, length), nullptr);
    WinModule_RegisterBuildInfo("Date=2015-09-25 GameVersion=3.3.0");
    EXPECT_STREQ(WinModule_GetBuildInfo(module, length), "Date=2015-09-25 GameVersion=3.3.0");
    // The text belongs to the program's own path only; another executable gives null even while a
    // text is registered.
    const std::vector<u16> other = Units("Z:\\bin\\sh");
    EXPECT_EQ(WinModule_GetBuildInfo(other.data(), u32(other.size())), nullptr);
    // The registration would outlast this test, so it is cleared for whatever runs next in the
    // same process.
    WinModule_RegisterBuildInfo(nullptr);
}
