/*
 * Wraps the platform layer's file, folder, time, version and ini calls in operations that tell
 * failure by their results. Larger operations are built from smaller ones: a save through a
 * temporary file runs OpenStreamFile, which takes its name from GetTempFileName, and later
 * ReplaceWithTempFile, which goes through MoveFile and its copy fallback. Several steps read
 * WinLastError_Get right after a failed call, so no other platform call may be put between the
 * two. The current-folder switch, the OS kind, the locale buffer and the recorded texts are shared
 * by the whole process without a lock, so they must be set before other threads read them.
 */
#include "SystemFile.h"

#include "ClassicLog.h"
#include "ClassicPrintf.h"
#include "ClassicProfiler.h"
#include "FastStringFormat.h"
#include "SystemPath.h"
#include "windows/WinIniFile.h"
#include "windows/WinKnownFolders.h"
#include "windows/WinMachine.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include <chrono>
#include <cstring>
#include <thread>

namespace
{

// Process-wide state of the file layer: set once at start-up, then read.
bool UseCurrentDir = false;
s32 RecordedOsKind = SystemOsKind_Unknown;
// Six characters of the locale name and the terminator. GetUserLocaleName writes it again on each
// call, so a caller that needs to keep the name copies it.
char UserLocaleName[7] = {};

// The texts recorded at start-up (build information, the ini file to read).
struct SFileTexts
{
    // The whole build text; ParseBuildInfo cuts the next two fields out of it.
    CFastString BuildInfo;
    CFastString BuildDate;
    CFastString GameVersion;
    CFastString IniPath;
    CFastString IniSection;
};

SFileTexts& Texts()
{
    // A function-local static is built on first use, so the texts are ready even for a call made
    // during static initialisation. Its construction is thread-safe; later changes to the strings
    // are not.
    static SFileTexts texts;
    return texts;
}

// Recognises what cannot be created as a folder: a component that starts with a backslash (a share
// or rooted path) or holds a colon (a drive, as in "C:").
bool IsRootComponent(const CFastStringInt& component)
{
    return component.StartsWithChar('\\') || component.Find(':') != FastString_NotFound;
}

// Matches "." and ".." only. The length tests keep real names that begin with a dot: ".a" has
// length 2 but no second dot, and "..x" has length 3.
bool IsDotEntry(const WinFindData& data)
{
    return data.Name[0] == '.' && (data.NameLength == 1 || (data.NameLength == 2 && data.Name[1] == '.'));
}

// Every entry of folder + pattern, in the order of the listing, handed to visit.
// Nothing is listed when folder + pattern is a folder path.
template <class TVisit>
bool ForEachEntry(CFastStringIntView folder, CFastStringIntView pattern, TVisit visit)
{
    // The two texts are joined with nothing between them, so folder must bring its own backslash:
    // "C:\Data" and "*.*" would search for "C:\Data*.*" in the root.
    CFastStringInt search(folder.Text, folder.Length);
    search.Append(pattern.Text, pattern.Length);
    if (SystemPath_IsFolderPath(search.GetView()))
        return true;
    WinFindData data;
    WinFind* find = CSystemFile::FindFirst(search.GetView(), data);
    // A search without a match is an empty listing, not a failure; another error makes the result
    // false.
    if (!find)
        return WinLastError_Get() == WinError_FileNotFound;
    // FindFirst has already filled data with the first entry, so the body runs before the first
    // FindNext. The loop has no early exit, and FindNext closes the search when it answers false,
    // so no FindClose is needed here. Adding a return or break would need one.
    do
    {
        if (!IsDotEntry(data))
            visit(data);
    } while (CSystemFile::FindNext(find, data));
    return true;
}

bool IsFolderEntry(const WinFindData& data)
{
    return (data.Attributes & WinFileAttribute_Directory) != 0;
}

void FillEntry(SystemFileEntry& entry, const WinFindData& data)
{
    entry.name.Set(data.Name, data.NameLength);
    entry.readOnly = (data.Attributes & WinFileAttribute_ReadOnly) ? 1 : 0;
    entry.reserved = 0;
    entry.size = data.FileSize;
    entry.lastWrite = data.LastWriteTime;
}

// Megabytes of 2^20 bytes, rounded up, as the memory block prints them.
u32 MegabytesRoundedUp(u64 bytes)
{
    // Adding one less than a megabyte before the shift rounds up: 0 bytes give 0, 1 byte gives 1,
    // 1048576 bytes give 1 and 1048577 give 2.
    return u32((bytes + (1ull << 20) - 1) >> 20);
}

void AppendMegabytes(CFastString& line, u64 bytes)
{
    CFastString number;
    FastString_SetNaturalFormatted(number, MegabytesRoundedUp(bytes), true, 7, false, false, false);
    line.Append(number);
}

void LogMemoryPair(const char* label, u64 total, u64 available)
{
    CFastString line("[Sys]   ");
    line.Append(label);
    line.Append(" = ");
    AppendMegabytes(line, total);
    line.Append(" Mb  / ");
    AppendMegabytes(line, available);
    line.Append(" Mb");
    ClassicLog_LogLine(line.GetText());
}

} // namespace

// ---------------------------------------------------------------------------
// Existence and attributes

bool CSystemFile::ReportFailure(const char* call, CFastStringIntView path)
{
    // Failures are answered by results only; this is the one place a debugger
    // can watch them.
    (void)call;
    (void)path;
    // The constant answer lets a caller report and fail in a single return statement.
    return false;
}

bool CSystemFile::FileExists(CFastStringIntView path)
{
    const u32 attributes = WinFile_GetAttributes(path.Text, path.Length);
    return attributes != WinFileAttributes_Invalid && !(attributes & WinFileAttribute_Directory);
}

// The backslash is dropped before the length is tested, so 259 units plus a trailing backslash
// still fit. "C:\Data\" is copied as "C:\Data" with length 7.
bool CSystemFile::CopyPathToBuffer(CFastStringIntView path, u16 (&buffer)[SystemFile_PathBufferUnits], u32* outLength)
{
    u32 length = path.Length;
    // The length test comes first because length - 1 would wrap around for an empty path.
    if (length > 0 && path.Text[length - 1] == '\\')
        length--;
    if (length > WinPath_MaxLength)
    {
        // A refused path leaves an empty string and length 0, so a caller that goes on regardless
        // does not read an unset buffer.
        buffer[0] = 0;
        if (outLength)
            *outLength = 0;
        return false;
    }
    std::memcpy(buffer, path.Text, length * sizeof(u16));
    buffer[length] = 0;
    if (outLength)
        *outLength = length;
    return true;
}

bool CSystemFile::FolderExists(CFastStringIntView path)
{
    u16 buffer[SystemFile_PathBufferUnits];
    u32 length = 0;
    if (!CopyPathToBuffer(path, buffer, &length))
        return false;
    const u32 attributes = WinFile_GetAttributes(buffer, length);
    // The comparison with the invalid value is essential: that value has all attribute bits set,
    // so the folder bit alone would report a missing path as a folder.
    return attributes != WinFileAttributes_Invalid && (attributes & WinFileAttribute_Directory);
}

// A caller that must tell a missing path from a read-only file asks FileExists first, as MoveFile
// does.
bool CSystemFile::IsReadOnly(CFastStringIntView path, u32* outIsFile)
{
    // A missing path reads as all attribute bits set: read-only, and a folder.
    const u32 attributes = WinFile_GetAttributes(path.Text, path.Length);
    if (outIsFile)
        *outIsFile = (attributes & WinFileAttribute_Directory) ? 0 : 1;
    return (attributes & WinFileAttribute_ReadOnly) != 0;
}

bool CSystemFile::MakeWritable(CFastStringIntView path)
{
    const u32 attributes = WinFile_GetAttributes(path.Text, path.Length);
    if (attributes == WinFileAttributes_Invalid)
        return ReportFailure("GetFileAttributes", path);
    // Only the read-only bit is removed; the other attributes are written back as they were read.
    // DeleteFile instead replaces them all, since its file is about to go.
    if (!WinFile_SetAttributes(path.Text, path.Length, attributes & ~WinFileAttribute_ReadOnly))
        return ReportFailure("SetFileAttributes(!RdOnly)", path);
    return true;
}

bool CSystemFile::DeleteFile(CFastStringIntView path, bool clearReadOnly)
{
    if (WinFile_GetAttributes(path.Text, path.Length) == WinFileAttributes_Invalid)
        return true; // nothing to delete
    // The result is ignored because the delete below decides the outcome. Windows refuses to
    // delete a read-only file, so without clearReadOnly such a file is kept and the call fails.
    if (clearReadOnly)
        WinFile_SetAttributes(path.Text, path.Length, WinFileAttribute_Normal);
    if (!WinFile_Delete(path.Text, path.Length))
        return ReportFailure("DeleteFile", path);
    return true;
}

// ---------------------------------------------------------------------------
// Folders

u32 CSystemFile::CreateDirectory(CFastStringIntView path)
{
    CFastStringInt component;
    CFastStringInt prefix;
    u32 position = 0;
    u32 result = 0;
    bool first = true;
    while (SystemPath_NextComponent(path, component, position))
    {
        // The prefix grows by one component a turn, so each parent is there before its child. For
        // "C:\Games\Save\" the drive is skipped, then "C:\Games\" and "C:\Games\Save\" are created
        // in turn.
        prefix.Append(component);
        if (first)
        {
            first = false;
            // Only the first component can be a root. Skipping it leaves result at 0, which is why
            // a path made of a drive alone answers 0.
            if (IsRootComponent(component))
                continue;
        }
        // result is overwritten on each turn, so the deepest folder decides: an existing "Games"
        // sets 1, then a newly made "Save" sets 0. The already-exists error also comes when a file
        // has that name, hence the extra FolderExists test.
        if (WinFile_CreateDirectory(prefix.GetText(), prefix.GetLength()))
            result = 0;
        else if (WinLastError_Get() == WinError_AlreadyExists && FolderExists(prefix.GetView()))
            result = 1;
        else
        {
            // A file where a folder should be is a failure too: nothing could
            // ever be created below it.
            ReportFailure("CreateDirectory", prefix.GetView());
            return 2;
        }
    }
    return result;
}

WinFind* CSystemFile::FindFirst(CFastStringIntView pattern, WinFindData& out)
{
    return WinFind_First(pattern.Text, pattern.Length, &out);
}

bool CSystemFile::FindNext(WinFind*& find, WinFindData& out)
{
    if (find && WinFind_Next(find, &out))
        return true;
    FindClose(find);
    return false;
}

// The pointer is taken by reference and set to null, so the caller is not left holding a closed
// search.
void CSystemFile::FindClose(WinFind*& find)
{
    WinFind_Close(find);
    find = nullptr;
}

bool CSystemFile::ListSubFolders(CFastStringIntView folder, CFastBuffer<CFastStringInt>& outNames,
                                 CFastStringIntView pattern)
{
    outNames.Clear();
    outNames.ReserveExact(100);
    return ForEachEntry(folder, pattern, [&](const WinFindData& data) {
        if (!IsFolderEntry(data))
            return;
        // The method's result speaks only of the search; an entry that gets no slot is passed over
        // without changing it.
        if (CFastStringInt* name = outNames.AddSlot())
            name->Set(data.Name, data.NameLength);
    });
}

// The counterpart of ListSubFolders: despite its name it gives the files only, and subfolders are
// skipped.
bool CSystemFile::ListFolder(CFastStringIntView folder, CFastBuffer<CFastStringInt>& outNames,
                             CFastStringIntView pattern)
{
    outNames.Clear();
    outNames.ReserveExact(250);
    return ForEachEntry(folder, pattern, [&](const WinFindData& data) {
        if (IsFolderEntry(data))
            return;
        if (CFastStringInt* name = outNames.AddSlot())
            name->Set(data.Name, data.NameLength);
    });
}

// Both lists are filled in a single pass over the folder, so it is searched once and each entry
// lands in exactly one list. The pattern applies to folder names as well as file names.
bool CSystemFile::ListFolderEntries(CFastStringIntView folder, CFastBuffer<SystemFileEntry>& outFolders,
                                    CFastBuffer<SystemFileEntry>& outFiles, CFastStringIntView pattern)
{
    outFolders.Clear();
    outFolders.ReserveExact(50);
    outFiles.Clear();
    outFiles.ReserveExact(250);
    return ForEachEntry(folder, pattern, [&](const WinFindData& data) {
        CFastBuffer<SystemFileEntry>& list = IsFolderEntry(data) ? outFolders : outFiles;
        if (SystemFileEntry* entry = list.AddSlot())
            FillEntry(*entry, data);
    });
}

// ---------------------------------------------------------------------------
// Copy, move, temporary names

bool SystemFile_IsExecutableName(CFastStringIntView name)
{
    // Only the end of the name counts, so "setup.exe.txt" does not match.
    static const char* const executableEndings[] = {".exe", ".pif", ".cmd", ".com"};
    for (const char* ending : executableEndings)
        if (SystemPath_EndsWith(name, ending))
            return true;
    return false;
}

bool CSystemFile::CreateFolderOf(CFastStringIntView path)
{
    CFastStringInt folder;
    SystemPath_GetFolder(path, folder);
    // A bare file name has no folder part, so there is nothing to create and the answer is true.
    if (folder.IsEmpty() || FolderExists(folder.GetView()))
        return true;
    // Both 0 (created now) and 1 (already there) are success; only 2 means that the folder is not
    // available.
    return CreateDirectory(folder.GetView()) != 2;
}

// The name is tested before the folder is created, so a refused destination leaves no new folder
// behind. A copy that fails later does not remove a folder made for it.
bool CSystemFile::CopyFile(CFastStringIntView source, CFastStringIntView destination, bool failIfExists, bool touch)
{
    if (SystemFile_IsExecutableName(destination))
        return ReportFailure("CopyFile", destination);
    if (!CreateFolderOf(destination))
        return false;
    if (!WinFile_Copy(source.Text, source.Length, destination.Text, destination.Length, failIfExists ? 1 : 0))
        return ReportFailure("CopyFile", source);
    if (touch)
    {
        // The copy keeps the source's last-write time; only the creation and
        // access times tell when it was made. A copy that cannot be touched
        // still counts as copied.
        const WinFileHandle handle = WinFile_Open(destination.Text, destination.Length, WinFileAccess_WriteAttributes,
                                                  WinFileShare_Read | WinFileShare_Write, WinFileOpen_Existing, 0);
        if (handle != WinFileHandle_Invalid)
        {
            const u64 now = WinTime_GetSystemTimeAsFileTime();
            // The null in the last place leaves the last-write time alone.
            WinFile_SetTimes(handle, &now, &now, nullptr);
            WinFile_Close(handle);
        }
    }
    return true;
}

// Works in two stages: a rename, then, only when replacing is allowed, a copy followed by deleting
// the source. With noReplace a failed rename is final, so an existing destination is never
// overwritten.
bool CSystemFile::MoveFile(CFastStringIntView source, CFastStringIntView destination, bool noReplace)
{
    if (SystemFile_IsExecutableName(destination))
        return ReportFailure("MoveFile", destination);
    if (!CreateFolderOf(destination))
        return false;
    if (noReplace)
    {
        // The copy flag lets the move cross from one volume to another, where Windows cannot
        // simply rename.
        if (!WinFile_Move(source.Text, source.Length, destination.Text, destination.Length,
                          WinFileMoveFlag_CopyAllowed))
            return ReportFailure("MoveFile", source);
        return true;
    }
    // A replacing rename exists on every system this layer runs on, so it is
    // tried whatever OS kind was recorded: within one folder it replaces the
    // destination in one step.
    if (WinFile_Move(source.Text, source.Length, destination.Text, destination.Length,
                     WinFileMoveFlag_ReplaceExisting | WinFileMoveFlag_CopyAllowed | WinFileMoveFlag_WriteThrough))
        return true;

    // The rename could not replace the destination (it is read-only): make it
    // writable, copy over it, then delete the source.
    const bool destinationWasReadOnly = FileExists(destination) && IsReadOnly(destination);
    // The read-only state had to be noted before this step, which clears it. The FileExists tests
    // matter in both places: IsReadOnly answers true for a missing path, and MakeWritable fails on
    // one, which would end the move although the copy could still create the destination.
    if (FileExists(destination) && !MakeWritable(destination))
        return false;
    if (!WinFile_Copy(source.Text, source.Length, destination.Text, destination.Length, 0))
    {
        // The copy never touches the destination's content when it fails; give
        // it back its attribute too.
        if (destinationWasReadOnly)
            WinFile_SetAttributes(destination.Text, destination.Length, WinFileAttribute_ReadOnly);
        return ReportFailure("CopyFile", source);
    }
    // The destination already has the new content here. The source may be read-only itself, and
    // the delete below is told not to clear that, so it is made writable first. A false from this
    // point on means that the source is still there as a second copy, not that the copy failed.
    if (!MakeWritable(source))
        return false;
    return DeleteFile(source, false);
}

bool CSystemFile::GetTempFileName(CFastStringInt& out, CFastStringIntView folder, const char* prefix)
{
    // Cleared before the first step that can fail, so out is empty whenever the result is false.
    out.Clear();
    if (!FolderExists(folder))
    {
        // CreateDirectory takes a last component without a backslash for a file name.
        static const u16 backslash = '\\';
        CFastStringInt folderPath(folder.Text, folder.Length);
        if (!folderPath.EndsWithChar('\\'))
            folderPath.Append(&backslash, 1);
        if (CreateDirectory(folderPath.GetView()) == 2)
            return false;
    }
    // Without a prefix this stays empty and the name is made without one.
    CFastStringInt widePrefix;
    if (prefix)
        widePrefix.SetAscii(prefix, u32(std::strlen(prefix)));
    u16 buffer[WinPath_MaxLength + 1];
    const u32 length = WinFile_GetTempFileName(folder.Text, folder.Length, widePrefix.GetText(),
                                               widePrefix.GetLength(), buffer);
    if (length == 0)
        return ReportFailure("GetTempFileName", folder);
    // The file itself now exists on disk, not just its name, so the caller has to rename or delete
    // it.
    out.Set(buffer, length);
    return true;
}

// ---------------------------------------------------------------------------
// File times

bool CSystemFile::GetFileTimes(CFastStringIntView path, u64* outLastWrite, u64* outCreation)
{
    // Windows opens a handle to a folder only with the backup flag; a plain file needs no flag.
    const u32 flags = SystemPath_IsFolderPath(path) ? WinFileFlag_BackupSemantics : 0;
    const WinFileHandle handle = WinFile_Open(path.Text, path.Length, WinFileAccess_ReadAttributes, WinFileShare_Read,
                                              WinFileOpen_Existing, flags);
    if (handle == WinFileHandle_Invalid)
        return false; // a missing file is no failure to report
    // The result is kept in a variable so that the handle is closed on success and failure alike.
    const bool ok = WinFile_GetTimes(handle, outCreation, nullptr, outLastWrite) != 0;
    WinFile_Close(handle);
    return ok ? true : ReportFailure("GetFileTime", path);
}

bool CSystemFile::GetWriteTime(CFastStringIntView path, u64* outLastWrite)
{
    return GetFileTimes(path, outLastWrite, nullptr);
}

bool CSystemFile::SetWriteTime(CFastStringIntView path, u64 fileTime)
{
    const u32 flags = SystemPath_IsFolderPath(path) ? WinFileFlag_BackupSemantics : 0;
    const WinFileHandle handle = WinFile_Open(path.Text, path.Length, WinFileAccess_WriteAttributes,
                                              WinFileShare_Read | WinFileShare_Write, WinFileOpen_Always, flags);
    if (handle == WinFileHandle_Invalid)
        return ReportFailure("CreateFile", path);
    // The two nulls leave the creation and access times unchanged.
    const bool ok = WinFile_SetTimes(handle, nullptr, nullptr, &fileTime) != 0;
    WinFile_Close(handle);
    return ok;
}

// As SetWriteTime opens with the open-or-create mode, touching a missing file creates it empty.
bool CSystemFile::Touch(CFastStringIntView path)
{
    return SetWriteTime(path, WinTime_GetSystemTimeAsFileTime());
}

// Compares instead of subtracting: the difference of two 64-bit times would not fit the 32-bit
// result and could come out with the wrong sign.
s32 CSystemFile::CompareFileTimes(u64 a, u64 b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// One search record carries both the size and the attributes, so the file is never opened. Since
// true is also the answer for a missing path or a folder, a caller sets both outputs to their
// defaults beforehand.
bool CSystemFile::GetFileSizeAndReadOnly(CFastStringIntView path, u64& outSize, u32& outReadOnly)
{
    WinFindData data;
    WinFind* find = FindFirst(path, data);
    if (!find)
        return true;
    if (!IsFolderEntry(data))
    {
        outSize = data.FileSize;
        outReadOnly = (data.Attributes & WinFileAttribute_ReadOnly) ? 1 : 0;
    }
    FindClose(find);
    return true;
}

// ---------------------------------------------------------------------------
// 8-bit forms of paths and well-known folders

bool CSystemFile::WideToAnsiPath(CFastStringIntView path, CFastString& out8)
{
    // Emptied before the conversion, so a refused path does not leave the name of an earlier call
    // in out8.
    out8.Clear();
    char native[4096];
    if (!WinPath_ToNative(path.Text, path.Length, native, sizeof(native)))
        return false;
    out8.Set(native);
    return true;
}

bool CSystemFile::GetPathForCRuntime(CFastStringIntView path, CFastString& out8, bool ansi, u32 flags)
{
    // The file is made only when ansi and the flag are both given. The open-or-create mode does
    // not cut a file that appears between the test and the open. A failed creation is ignored, so
    // a true result says that the path has an 8-bit form, not that the file exists.
    if (ansi && (flags & SystemFileCRuntime_CreateIfMissing) && !FileExists(path))
    {
        const WinFileHandle handle = WinFile_Open(path.Text, path.Length, WinFileAccess_Write, WinFileShare_Read,
                                                  WinFileOpen_Always, WinFileFlag_SequentialScan);
        if (handle != WinFileHandle_Invalid)
            WinFile_Close(handle);
    }
    // The operating system's code page is UTF-8, so both forms are the same.
    return WideToAnsiPath(path, out8);
}

bool CSystemFile::GetAnsiPathCreating(CFastStringIntView path, CFastString& out8)
{
    return GetPathForCRuntime(path, out8, true, SystemFileCRuntime_CreateIfMissing);
}

bool CSystemFile::GiveFolderOrProgramFolder(u32 length, const u16* folder, CFastStringInt& out)
{
    // Length 0 means that the folder could not be had, and a single character is too short even
    // for "C:".
    if (length <= 1)
        return GetProgramFolder(out);
    out.Set(folder, length);
    return SystemPath_NormalizeFolder(out, true);
}

bool CSystemFile::GetDocumentsFolder(CFastStringInt& out)
{
    u16 buffer[WinPath_MaxLength + 1];
    // The first argument fills buffer, and the second passes only its address, so the helper sees
    // the finished text in whichever order the arguments are evaluated.
    return GiveFolderOrProgramFolder(WinFolder_GetDocuments(buffer, 1), buffer, out);
}

bool CSystemFile::GetCommonAppDataFolder(CFastStringInt& out)
{
    u16 buffer[WinPath_MaxLength + 1];
    return GiveFolderOrProgramFolder(WinFolder_GetCommonAppData(buffer, 1), buffer, out);
}

bool CSystemFile::GetUserProfileFolder(CFastStringInt& out)
{
    u16 buffer[WinPath_MaxLength + 1];
    return GiveFolderOrProgramFolder(WinFolder_GetProfile(buffer), buffer, out);
}

bool CSystemFile::GetModulePath(CFastStringInt& out)
{
    u16 buffer[WinPath_MaxLength + 1];
    const u32 length = WinProcess_GetModuleFileName(buffer);
    // With length 0 this empties out, so a failure does not leave an old path behind.
    out.Set(buffer, length);
    return length != 0;
}

bool CSystemFile::GetProgramFolder(CFastStringInt& out)
{
    if (UseCurrentDir)
    {
        u16 buffer[WinPath_MaxLength + 1];
        out.Set(buffer, WinProcess_GetCurrentDirectory(buffer));
    }
    else
    {
        CFastStringInt module;
        // The result is not looked at here; a failure shows as an empty folder in the test below.
        GetModulePath(module);
        SystemPath_GetFolder(module.GetView(), out);
    }
    if (out.IsEmpty())
        return false;
    // Reached by both branches, so the current folder and the executable's folder come out in the
    // same folder form.
    return SystemPath_NormalizeFolder(out, true);
}

void CSystemFile::SetUseCurrentDir(bool useCurrentDir)
{
    UseCurrentDir = useCurrentDir;
}

bool CSystemFile::GetUseCurrentDir()
{
    return UseCurrentDir;
}

const char* CSystemFile::GetUserLocaleName()
{
    char name[86];
    if (WinLocale_GetUserDefaultName(name, sizeof(name)) == 0)
    {
        std::strcpy(UserLocaleName, "en");
        return UserLocaleName;
    }
    // Only the first dash is replaced, and the cut comes afterwards: "en-US" becomes "en_US",
    // while "zh-Hans-CN" becomes "zh_Hans-CN" and is kept as "zh_Han".
    if (char* dash = std::strchr(name, '-'))
        *dash = '_';
    std::strncpy(UserLocaleName, name, 6);
    // strncpy writes no terminator when the name has six characters or more, so it is set by hand.
    UserLocaleName[6] = 0;
    return UserLocaleName;
}

bool CSystemFile::GrantUsersFullAccess(CFastStringIntView path)
{
    if (WinFile_GetAttributes(path.Text, path.Length) == WinFileAttributes_Invalid)
        return ReportFailure("GrantUsersFullAccess", path);
    return true;
}

// ---------------------------------------------------------------------------
// Machine probes

s32 CSystemFile::GetOsKindFromVersion(CFastString& outServicePackText)
{
    WinOsVersionInfo version;
    WinOs_GetVersionInfo(&version);
    outServicePackText.Set(version.ServicePackText);
    // Product type 1 is a workstation; the other values are server roles. From version 6 on this
    // is what separates the desktop and server systems that share a version number.
    const bool workstation = version.ProductType == 1;
    const u32 major = version.MajorVersion;
    const u32 minor = version.MinorVersion;
    // Platform 1 is the Windows 9x line, told apart by the minor number alone: 4.0 is 95, 4.10 is
    // 98 and 4.90 is Me.
    if (version.PlatformId == 1)
        return minor < 10 ? SystemOsKind_Win95 : minor < 90 ? SystemOsKind_Win98 : SystemOsKind_WinMe;
    // Platform 2 is the NT line; the switch below applies to it alone.
    if (version.PlatformId != 2)
        return SystemOsKind_Unknown;
    switch (major)
    {
    case 0:
    case 1:
    case 2:
    case 3:
        return SystemOsKind_Nt3;
    case 4:
        return SystemOsKind_Nt4;
    case 5:
        return minor == 0 ? SystemOsKind_Win2000 : minor == 1 ? SystemOsKind_WinXp : SystemOsKind_Nt52;
    case 6:
        switch (minor)
        {
        case 0:
            return workstation ? SystemOsKind_Vista : SystemOsKind_Server2008;
        case 1:
            return workstation ? SystemOsKind_Win7 : SystemOsKind_Server2008;
        case 2:
            return workstation ? SystemOsKind_Win8 : SystemOsKind_Server2012;
        case 3:
            return workstation ? SystemOsKind_Win81 : SystemOsKind_Server2012R2;
        default:
            return SystemOsKind_Win81;
        }
    case 10:
        if (minor != 0)
            return SystemOsKind_Win10Other;
        return workstation ? SystemOsKind_Win10 : SystemOsKind_Server2016;
    default:
        return SystemOsKind_NtOther;
    }
}

// The comparisons below depend on the order of the enumerators in SystemOsKind, so a new kind has
// to be placed with care. Unknown is the lowest value and would pass both of them, but
// IsOsVersionOrGreater answers false off the NT platform, so it stays Unknown. A kind above Win10,
// such as NtOther, is left as it is.
s32 CSystemFile::GetOsKind(CFastString& outServicePackText)
{
    s32 kind = GetOsKindFromVersion(outServicePackText);
    // The version numbers stop at 6.2 for programs without a compatibility
    // manifest: ask for the later versions directly.
    if (kind < SystemOsKind_Win10 && IsOsVersionOrGreater(10, 0, 0))
        kind = IsOsServer() ? SystemOsKind_Server2016 : SystemOsKind_Win10;
    else if (kind < SystemOsKind_Win81 && IsOsVersionOrGreater(6, 3, 0))
        kind = IsOsServer() ? SystemOsKind_Server2012R2 : SystemOsKind_Win81;
    return kind;
}

bool CSystemFile::IsOsServer()
{
    WinOsVersionInfo version;
    WinOs_GetVersionInfo(&version);
    return version.ProductType != 1;
}

// The numbers are compared from the most significant down, and the first difference decides.
// Version 6.1 without a service pack therefore satisfies a request for 6.0 with service pack 2;
// the pack counts only when major and minor are equal.
bool CSystemFile::IsOsVersionOrGreater(u32 major, u32 minor, u32 servicePackMajor)
{
    WinOsVersionInfo version;
    WinOs_GetVersionInfo(&version);
    // Only a Windows system has Windows version numbers to compare.
    if (version.PlatformId != 2)
        return false;
    if (version.MajorVersion != major)
        return version.MajorVersion > major;
    if (version.MinorVersion != minor)
        return version.MinorVersion > minor;
    return version.ServicePackMajor >= servicePackMajor;
}

bool CSystemFile::IsWow64()
{
    return false;
}

bool CSystemFile::GetCpuVendor(CFastString& out)
{
    u32 regs[4];
    out.Clear();
    if (!WinCpu_GetId(0, regs))
        return false;
    // The vendor text is spelled by ebx, edx, ecx.
    char vendor[12];
    // The registers are stored as eax, ebx, ecx, edx, so the text is picked from indexes 1, 3 and
    // 2. It has no terminator, which is why the length 12 is passed on.
    std::memcpy(vendor, &regs[1], 4);
    std::memcpy(vendor + 4, &regs[3], 4);
    std::memcpy(vendor + 8, &regs[2], 4);
    out.Set(vendor, 12);
    return true;
}

u32 CSystemFile::ProbeSimdInstruction(u32 kind)
{
#if defined(__x86_64__) || defined(__i386__)
    // Without structured exceptions the instruction simply runs: the system
    // supports it whenever the processor reports it.
    volatile float single = 1.0f;
    volatile double pair = 1.0;
    if (kind == 1)
    {
        const __m128 sum = _mm_add_ps(_mm_set1_ps(single), _mm_set1_ps(single));
        return _mm_cvtss_f32(sum) == 2.0f ? 1 : 0;
    }
    if (kind == 2)
    {
        const __m128d sum = _mm_add_pd(_mm_set1_pd(pair), _mm_set1_pd(pair));
        return _mm_cvtsd_f64(sum) == 2.0 ? 1 : 0;
    }
#else
    (void)kind;
#endif
    // A kind other than 1 or 2, and a processor of another family, end here.
    return 0;
}

u32 CSystemFile::GetCpuSimdLevel()
{
    u32 regs[4];
    if (!WinCpu_GetId(1, regs))
        return 0;
    // CPUID function 1 gives the feature bits in edx: bit 25 is SSE and bit 26 is SSE2.
    const u32 features = regs[3];
    // The levels build on each other: without SSE the answer is 0 even if the SSE2 bit is set. The
    // feature bit is tested before the probe, so the instruction runs only on a processor that
    // reports it.
    if (!(features & (1u << 25)) || !ProbeSimdInstruction(1))
        return 0;
    if (!(features & (1u << 26)) || !ProbeSimdInstruction(2))
        return 1;
    return 2;
}

bool CSystemFile::GetVolumeSerial(CFastString& out8, CFastStringIntView rootPath)
{
    u32 driveKind = WinDrive_Unknown;
    u32 serial = 0;
    out8.Clear();
    // The query must succeed before its two outputs mean anything, so it stands first in the
    // condition. A serial of 0 counts as having none.
    if (!WinVolume_GetInfo(rootPath.Text, rootPath.Length, &driveKind, &serial) || driveKind != WinDrive_Fixed ||
        serial == 0)
        return false;
    // The width of 8 keeps leading zeros: 0x1A2B is written as "00001A2B".
    FastString_Format(out8, "%08X", serial);
    return true;
}

// Prints the record it is given and queries nothing itself, so the lines show the moment at which
// the caller filled it.
void CSystemFile::LogMemoryStatus(const SystemMemoryStatus& status, const char* title)
{
    CFastString line("[Sys] ---- GlobalMemoryStatus(");
    line.Append(title ? title : "");
    line.Append(") ----");
    ClassicLog_LogLine(line.GetText());
    ClassicLog_LogLinef("[Sys] MemoryLoad = %u%%", status.MemoryLoad);
    ClassicLog_LogLine("[Sys]                Total Mb  /    Free Mb");
    LogMemoryPair("Physical", status.TotalPhysical, status.AvailablePhysical);
    LogMemoryPair("PageFile", status.TotalPageFile, status.AvailablePageFile);
    LogMemoryPair("Virtual@", status.TotalVirtual, status.AvailableVirtual);
    ClassicLog_LogLine("[Sys] ----------------------------");
}

bool CSystemFile::ReadBuildInfo(CFastStringIntView modulePath)
{
    const char* text = WinModule_GetBuildInfo(modulePath.Text, modulePath.Length);
    if (!text)
        return false;
    // The text is copied first and the copy is parsed, so the parser does not depend on how long
    // the module's own text lives.
    Texts().BuildInfo.Set(text);
    ParseBuildInfo(Texts().BuildInfo);
    return true;
}

// Splits the text at blanks, then each word at its equals sign. In "GameVersion=1.5 final" the
// first word has the sign at index 11, which leaves the 3 characters "1.5"; "final" has no sign
// and is skipped. A value therefore cannot contain a blank. A key that does not occur leaves its
// recorded value unchanged.
void CSystemFile::ParseBuildInfo(const CFastString& text)
{
    u32 at = 0;
    const u32 length = text.GetLength();
    // This pointer stays in use during the whole scan, so text must not change meanwhile.
    // ReadBuildInfo passes the recorded BuildInfo itself, and the loop writes only to the other
    // texts.
    const char* chars = text.GetText();
    while (at < length)
    {
        while (at < length && chars[at] == ' ')
            at++;
        const u32 wordStart = at;
        while (at < length && chars[at] != ' ')
            at++;
        const CFastString word(chars + wordStart, at - wordStart);
        const u32 equals = word.FindChar('=');
        // Blanks at the end of the text produce an empty word, which also leaves here.
        if (equals == FastString_NotFound)
            continue;
        const CFastString key(word.GetText(), equals);
        const CFastString value(word.GetText() + equals + 1, word.GetLength() - equals - 1);
        if (key.IsEqualNoCase("Date"))
            Texts().BuildDate.Set(value);
        else if (key.IsEqualNoCase("GameVersion"))
            Texts().GameVersion.Set(value);
    }
}

const CFastString& CSystemFile::GetBuildInfo()
{
    return Texts().BuildInfo;
}

const CFastString& CSystemFile::GetBuildDate()
{
    return Texts().BuildDate;
}

const CFastString& CSystemFile::GetGameVersion()
{
    return Texts().GameVersion;
}

void CSystemFile::SetRecordedOsKind(s32 kind)
{
    RecordedOsKind = kind;
}

s32 CSystemFile::GetRecordedOsKind()
{
    return RecordedOsKind;
}

// ---------------------------------------------------------------------------
// Other services

void CSystemFile::Sleep(u32 milliseconds)
{
    // A sleep of zero length may return without giving way to another thread, so this case yields
    // explicitly.
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CSystemFile::UpdateAsyncIO()
{
    // Disk transfers complete synchronously on this platform: no completion
    // routine is ever waiting for this thread.
    CClassicProfilerScope scope("CSystemFile::UpdateAsyncIO");
}

bool CSystemFile::OpenStreamFile(CFastStringIntView path, u32 mode, bool useTempFile, bool truncate, bool overlapped,
                                 u32 shareMode, WinFileHandle& outHandle, CFastStringInt& outTempName)
{
    // Both outputs are reset before the first check, so each failing return gives an invalid
    // handle and no name. After a success, a name in outTempName means that the caller still has
    // to pass that file to ReplaceWithTempFile or delete it.
    outHandle = WinFileHandle_Invalid;
    outTempName.Clear();
    const bool writing = mode == SystemFileStream_Write;
    if (writing && SystemFile_IsExecutableName(path))
        return ReportFailure("CreateFile", path);
    const u32 flags = WinFileFlag_SequentialScan | (overlapped ? WinFileFlag_Overlapped : 0);
    CFastStringInt openPath(path.Text, path.Length);
    if (writing && useTempFile)
    {
        // Prove that the target can be written before anything is made: an
        // existing target is opened for writing once (a folder or a read-only
        // file refuses that open too); a missing one is not created, so a
        // failed save leaves nothing behind.
        const WinFileHandle probe =
            WinFile_Open(path.Text, path.Length, WinFileAccess_Write, shareMode, WinFileOpen_Existing, flags);
        if (probe != WinFileHandle_Invalid)
            WinFile_Close(probe);
        else if (WinLastError_Get() != WinError_FileNotFound && WinLastError_Get() != WinError_PathNotFound)
            return ReportFailure("CreateFile", path);
        CFastStringInt folder;
        SystemPath_GetFolder(path, folder);
        // This test has to come before GetTempFileName, which would create the missing folder
        // instead of refusing the save.
        if (!folder.IsEmpty() && !FolderExists(folder.GetView()))
            return ReportFailure("CreateFile", path);
        if (!GetTempFileName(outTempName, folder.GetView(), "Fbx"))
            return false;
        // The temporary file lies in the target's own folder, so the later rename stays within one
        // folder and can replace the target in one step.
        openPath.Set(outTempName);
    }
    // Reading does not use shareMode: it always shares for reading only and needs an existing
    // file. For writing, truncate chooses between emptying the file and keeping its content.
    const WinFileHandle handle =
        writing ? WinFile_Open(openPath.GetText(), openPath.GetLength(), WinFileAccess_Write, shareMode,
                               truncate ? WinFileCreate_Always : WinFileOpen_Always, flags)
                : WinFile_Open(openPath.GetText(), openPath.GetLength(), WinFileAccess_Read, WinFileShare_Read,
                               WinFileOpen_Existing, flags);
    if (handle == WinFileHandle_Invalid)
    {
        if (!outTempName.IsEmpty())
        {
            // GetTempFileName has already put the file on disk, so it is removed here; the caller
            // gets no name with which to do it.
            DeleteFile(outTempName.GetView(), true);
            outTempName.Clear();
        }
        return ReportFailure("CreateFile", openPath.GetView());
    }
    // A newly opened handle stands at the start of the file, so without this step writing would
    // overwrite the existing content instead of adding to it.
    if (writing && !truncate)
        WinFile_SetPointer(handle, 0, WinFileMove_End, nullptr);
    outHandle = handle;
    return true;
}

bool CSystemFile::ReplaceWithTempFile(CFastStringIntView temporary, CFastStringIntView target)
{
    if (MoveFile(temporary, target, false))
        return true;
    // The read-only attribute is cleared as well, so that it cannot keep the leftover file on
    // disk.
    DeleteFile(temporary, true);
    return false;
}

// ---------------------------------------------------------------------------
// Ini file

void SystemIni_SetFile(const CFastString& path8, const CFastString& section8)
{
    // Nothing is read from the file here. SystemIni_ReadString uses both texts on each call, so
    // this must run before the first value is asked for.
    Texts().IniPath.Set(path8);
    Texts().IniSection.Set(section8);
}

const CFastString& SystemIni_GetSection()
{
    return Texts().IniSection;
}

void SystemIni_ReadString(const char* key, CFastString& out8, const char* default8)
{
    const char* fallback = default8 ? default8 : "";
    CFastString text;
    u32 size = 128;
    // The five attempts use 128, 256, 512, 1024 and 2048 characters.
    for (u32 attempt = 0; attempt < 5; attempt++, size *= 2)
    {
        char* buffer = text.GetBuffer(size);
        if (!buffer)
            break;
        const u32 count =
            WinProfile_GetString(Texts().IniSection.GetText(), key, fallback, buffer, size, Texts().IniPath.GetText());
        // A value that fills the text may have been cut: read it again, larger.
        if (count + 1 < size)
        {
            // The characters were written straight into the buffer, so the string has to be told
            // its length before it is handed on.
            text.SetLength(count);
            out8.MoveFrom(text);
            return;
        }
    }
    // Reached when no buffer could be had or the last attempt was still full. out8 has not been
    // touched until now, so it receives the whole default and never part of a value.
    out8.Set(fallback);
}
