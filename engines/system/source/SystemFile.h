#pragma once
// CSystemFile: the engine's only gateway to the operating system's file and
// machine services, a set of static operations (no instances) on wide paths in
// the engine's Windows form. Every higher file component (disk files and their
// stream, fid folders, packs, the object-file writer) reaches the disk only
// through these operations and the handles they open.
//
// Paths are views; they are not normalised here (SystemPath_Normalize does
// that). The conversion to the operating system's paths (pseudo-drive, letter
// case, UTF-8) happens below, in the platform layer (windows/WinFileSystem.h),
// which refuses what no real path can be: other drives, share paths and the
// in-memory drive ":temp:\".
//
// Results are 1 (true) for success and 0 for failure unless a line says
// otherwise. Nothing here throws or logs on failure: the name of the failing
// call and the path go to one failure-report point that records nothing.
//
// Also here, because they share the same services: SystemFile_IsExecutableName,
// the ini reading of SystemIni_ReadString and the build information.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"

#include "windows/WinFileSystem.h"

// One item of CSystemFile::ListFolderEntries.
struct SystemFileEntry
{
    CFastStringInt name; // without its folder
    u32 readOnly = 0;    // 1 when the read-only attribute is set
    u32 reserved = 0;
    u64 size = 0;        // bytes
    u64 lastWrite = 0;   // FILETIME
};

// The running Windows version, as the system report and the move rule name it.
enum SystemOsKind : s32
{
    SystemOsKind_Unknown = 1, // also every system that is not Windows
    SystemOsKind_Win95,
    SystemOsKind_Win98,
    SystemOsKind_WinMe,
    SystemOsKind_Nt3,
    SystemOsKind_Nt4,
    SystemOsKind_Win2000,
    SystemOsKind_WinXp,
    SystemOsKind_Nt52,
    SystemOsKind_Vista,
    SystemOsKind_Server2008,
    SystemOsKind_Win7,
    SystemOsKind_Server2012,
    SystemOsKind_Win8,
    SystemOsKind_Win81,
    SystemOsKind_Server2012R2,
    SystemOsKind_Win10,
    SystemOsKind_Server2016,
    SystemOsKind_Win10Other,
    SystemOsKind_NtOther,
};

// A memory-status record, as the system's memory query fills it.
struct SystemMemoryStatus
{
    u32 MemoryLoad = 0; // percent
    u64 TotalPhysical = 0;
    u64 AvailablePhysical = 0;
    u64 TotalPageFile = 0;
    u64 AvailablePageFile = 0;
    u64 TotalVirtual = 0;
    u64 AvailableVirtual = 0;
};

// Units of the buffer of CSystemFile::CopyPathToBuffer (259 and the terminator,
// with room for the Windows rule's spare units).
constexpr u32 SystemFile_PathBufferUnits = 262;

// The pattern that lists everything.
inline constexpr u16 SystemFile_PatternAllText[] = {'*', '.', '*', 0};

// Flag of CSystemFile::GetPathForCRuntime: create the file empty when it is missing.
constexpr u32 SystemFileCRuntime_CreateIfMissing = 0x2;

// Direction of CSystemFile::OpenStreamFile (the stream's modes).
constexpr u32 SystemFileStream_Read = 1;
constexpr u32 SystemFileStream_Write = 2;

class CSystemFile
{
public:
    // Existence and attributes.
    static bool FileExists(CFastStringIntView path);
    static bool FolderExists(CFastStringIntView path);
    // At most 259 units with one trailing backslash dropped, zero-terminated.
    // False for a longer path (it is never cut: that would name another folder).
    static bool CopyPathToBuffer(CFastStringIntView path, u16 (&buffer)[SystemFile_PathBufferUnits],
                                 u32* outLength = nullptr);
    // A missing path reads as read-only. outIsFile: 1 for an existing non-folder.
    static bool IsReadOnly(CFastStringIntView path, u32* outIsFile = nullptr);
    static bool MakeWritable(CFastStringIntView path);
    // True when the path does not exist or was deleted.
    static bool DeleteFile(CFastStringIntView path, bool clearReadOnly);

    // Creates every folder of the path that is followed by a backslash, from the
    // root down (a drive or share prefix is never created; a last component
    // without a backslash is a file name). 0 when the deepest folder was created
    // now (or there was nothing to create), 1 when it existed already, 2 on
    // failure (also when a file stands where a folder should be).
    static u32 CreateDirectory(CFastStringIntView path);

    // Folder listings: folder (ending with a backslash) + pattern, sorted by name
    // without regard to case. Nothing is listed when folder + pattern is a
    // folder path. False only when the folder could not be read.
    static bool ListSubFolders(CFastStringIntView folder, CFastBuffer<CFastStringInt>& outNames,
                               CFastStringIntView pattern = CFastStringIntView(SystemFile_PatternAllText, 3));
    static bool ListFolder(CFastStringIntView folder, CFastBuffer<CFastStringInt>& outNames,
                           CFastStringIntView pattern = CFastStringIntView(SystemFile_PatternAllText, 3));
    static bool ListFolderEntries(CFastStringIntView folder, CFastBuffer<SystemFileEntry>& outFolders,
                                  CFastBuffer<SystemFileEntry>& outFiles,
                                  CFastStringIntView pattern = CFastStringIntView(SystemFile_PatternAllText, 3));
    // The search under the listings; null when nothing matches. The caller
    // closes a search that FindNext did not run to its end with FindClose.
    static WinFind* FindFirst(CFastStringIntView pattern, WinFindData& out);
    // False, with the search closed, after the last entry.
    static bool FindNext(WinFind*& find, WinFindData& out);
    static void FindClose(WinFind*& find);

    // Copy, move, temporary names. Executable destination names are refused and
    // the destination's folder is created when missing.
    // With touch the destination's creation and access times become now; its
    // last-write time stays the source's.
    static bool CopyFile(CFastStringIntView source, CFastStringIntView destination, bool failIfExists, bool touch);
    // A rename, replacing the destination unless noReplace. When the rename
    // cannot replace it (a read-only destination), the destination is made
    // writable, the source copied over it and deleted: true only when the source
    // could be deleted.
    static bool MoveFile(CFastStringIntView source, CFastStringIntView destination, bool noReplace);
    // Creates the folder when missing, then a new empty file with a unique name
    // starting with the 8-bit prefix; its path goes to out (empty on failure).
    static bool GetTempFileName(CFastStringInt& out, CFastStringIntView folder, const char* prefix);

    // File times (FILETIMEs). A folder path is asked as a folder.
    static bool GetFileTimes(CFastStringIntView path, u64* outLastWrite, u64* outCreation);
    static bool GetWriteTime(CFastStringIntView path, u64* outLastWrite);
    // Creates an empty file when the path does not exist.
    static bool SetWriteTime(CFastStringIntView path, u64 fileTime);
    static bool Touch(CFastStringIntView path);
    // -1 when a is earlier, 0 when equal, 1 when later.
    static s32 CompareFileTimes(u64 a, u64 b);
    // When the path is an existing file, its size and read-only flag are set;
    // otherwise the outputs are left alone. Always true.
    static bool GetFileSizeAndReadOnly(CFastStringIntView path, u64& outSize, u32& outReadOnly);

    // 8-bit forms of paths for consumers that only take 8-bit file names (C
    // runtime streams, the font library): the operating system's own path in
    // UTF-8, which is also this system's code page (every character has a form,
    // so no short name is ever needed). With ansi and
    // SystemFileCRuntime_CreateIfMissing a missing file is first created empty.
    // False, with out8 empty, for a path that cannot reach the disk.
    static bool GetPathForCRuntime(CFastStringIntView path, CFastString& out8, bool ansi, u32 flags);
    static bool GetAnsiPathCreating(CFastStringIntView path, CFastString& out8);
    static bool WideToAnsiPath(CFastStringIntView path, CFastString& out8);

    // Well-known folders in folder form (ending with a backslash). When the
    // folder cannot be had, the program folder is given instead.
    static bool GetDocumentsFolder(CFastStringInt& out);
    static bool GetCommonAppDataFolder(CFastStringInt& out);
    static bool GetUserProfileFolder(CFastStringInt& out);
    // The executable's full path (at most 259 units).
    static bool GetModulePath(CFastStringInt& out);
    // The executable's folder, or the current folder once SetUseCurrentDir has
    // been told of the "/usecurrentdir" switch.
    static bool GetProgramFolder(CFastStringInt& out);
    static void SetUseCurrentDir(bool useCurrentDir);
    static bool GetUseCurrentDir();
    // "en_US" for the locale en-US, cut to 6 characters; "en" when there is none.
    // One process-wide buffer.
    static const char* GetUserLocaleName();
    // Access rights stay as the user's file-creation rules made them: nothing is
    // widened. True when the path exists.
    static bool GrantUsersFullAccess(CFastStringIntView path);

    // Machine probes for the system report.
    static s32 GetOsKind(CFastString& outServicePackText);
    static s32 GetOsKindFromVersion(CFastString& outServicePackText);
    static bool IsOsServer();
    static bool IsOsVersionOrGreater(u32 major, u32 minor, u32 servicePackMajor);
    // A 32-bit process on a 64-bit system; this program is a 64-bit process.
    static bool IsWow64();
    static bool GetCpuVendor(CFastString& out);
    // 0 without SSE, 1 with SSE, 2 with SSE2 as well.
    static u32 GetCpuSimdLevel();
    // Runs one SSE (kind 1) or SSE2 (kind 2) instruction; 0 when it cannot run.
    static u32 ProbeSimdInstruction(u32 kind);
    // "%08X" of the volume's serial, only for a fixed drive.
    static bool GetVolumeSerial(CFastString& out8, CFastStringIntView rootPath);
    static void LogMemoryStatus(const SystemMemoryStatus& status, const char* title);
    // The version resource's build information of the module, kept (UTF-8) and
    // parsed; false when there is none.
    static bool ReadBuildInfo(CFastStringIntView modulePath);
    // "Key=Value" words separated by blanks; "Date" and "GameVersion" are kept.
    static void ParseBuildInfo(const CFastString& text);
    static const CFastString& GetBuildInfo();
    static const CFastString& GetBuildDate();
    static const CFastString& GetGameVersion();
    // The OS kind the system report recorded (SystemOsKind_Unknown until then).
    static void SetRecordedOsKind(s32 kind);
    static s32 GetRecordedOsKind();

    // Other services.
    static void Sleep(u32 milliseconds); // 0 yields the rest of the time slice
    static void UpdateAsyncIO();

    // The opening rule of the buffered disk-file stream. mode is
    // SystemFileStream_Read or SystemFileStream_Write. Executable names are
    // refused for writing. With useTempFile the target must be writable (an
    // existing one is opened for writing once, a missing one is not created) and
    // its folder must exist; a temporary file ("Fbx" prefix) beside it is
    // opened in its place and its name goes to outTempName (see
    // ReplaceWithTempFile). Writing without truncate starts at the end.
    static bool OpenStreamFile(CFastStringIntView path, u32 mode, bool useTempFile, bool truncate, bool overlapped,
                               u32 shareMode, WinFileHandle& outHandle, CFastStringInt& outTempName);
    // Moves the temporary file over the target; when that fails the temporary
    // file is deleted and the target stays as it was.
    static bool ReplaceWithTempFile(CFastStringIntView temporary, CFastStringIntView target);

private:
    // The one failure-report point: records nothing, answers false.
    static bool ReportFailure(const char* call, CFastStringIntView path);
    static bool CreateFolderOf(CFastStringIntView path);
    static bool GiveFolderOrProgramFolder(u32 length, const u16* folder, CFastStringInt& out);
};

// The name ends (ignoring case) with ".exe", ".pif", ".cmd" or ".com".
bool SystemFile_IsExecutableName(CFastStringIntView name);

// The game's ini file: its 8-bit path and section, set once by the start-up.
void SystemIni_SetFile(const CFastString& path8, const CFastString& section8);
const CFastString& SystemIni_GetSection();
// One value of the ini file's section into out8, read into a text of 128
// characters doubled up to 2048 while the value fills it; the default (empty
// for null) when the key is missing or the value still does not fit.
void SystemIni_ReadString(const char* key, CFastString& out8, const char* default8);
