#pragma once
// Our own stand-in for the Windows file and folder services that the engine's
// file layer (CSystemFile) calls on. It is the one place where the
// engine's Windows-form paths meet the operating system:
//
//   engine side (Windows form, UTF-16)        operating system (Linux, UTF-8)
//   "Z:\home\u\Work\a.txt"               <->  "/home/u/Work/a.txt"
//   "\home\u" (root of the current drive) ->  "/home/u"
//   "Work\a.txt" (relative)               ->  current folder + "/Work/a.txt"
//
// The Linux root is the pseudo-drive Z:. Every other drive letter, share paths
// ("\\server\share"), drive-relative names ("Z:x") and names with a colon
// anywhere else (the in-memory drive ":temp:\", stream names) are refused with
// WinError_InvalidName: no real file has such a name, and none of them may turn
// into a file relative to the current folder. "." and ".." are resolved on the
// text, as Windows does, and never climb above the root.
//
// The engine assumes a file system that ignores letter case. When an exact
// path is missing, each component is looked up in its folder without regard to
// case (Latin, Greek and Cyrillic letters fold; other characters compare
// exactly); of several names that differ only in case, the one that sorts first
// by its exact bytes is taken, so the choice never depends on the order of the
// folder on disk. Creating a path reuses the components found that way and
// names only the missing rest as given.
//
// Folder listings come back sorted by name ignoring case, ties broken by the
// exact name, never in the order of the folder on disk. Names that an engine
// path cannot express (not UTF-8, or holding "\" or ":") are left out.
//
// The read-only attribute is the owner's write permission bit of a file (a
// folder never reads as read-only). As on Windows it protects the file whoever
// runs the program: a read-only file cannot be opened for writing, deleted,
// copied over or replaced by a move until the attribute is cleared.
//
// Sharing modes are accepted and ignored, and overlapped handles transfer
// synchronously. Creation times are the file's birth time when the file system
// keeps one (else its status-change time) and cannot be set.
//
// Every operation answers failure by its result (0, false, null, -1) and leaves
// a Windows error code for WinLastError_Get on the calling thread; nothing is
// logged or printed.

#include "WinStandIn.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// Error codes of the calling thread's last failure (the Windows numbers).

constexpr std::uint32_t WinError_Success = 0;
constexpr std::uint32_t WinError_FileNotFound = 2;
constexpr std::uint32_t WinError_PathNotFound = 3;
constexpr std::uint32_t WinError_AccessDenied = 5;
constexpr std::uint32_t WinError_InvalidHandle = 6;
constexpr std::uint32_t WinError_NotEnoughMemory = 8;
constexpr std::uint32_t WinError_NotSameDevice = 17;
constexpr std::uint32_t WinError_NoMoreFiles = 18;
constexpr std::uint32_t WinError_SharingViolation = 32;
constexpr std::uint32_t WinError_NotSupported = 50;
constexpr std::uint32_t WinError_FileExists = 80;
constexpr std::uint32_t WinError_InvalidParameter = 87;
constexpr std::uint32_t WinError_DiskFull = 112;
constexpr std::uint32_t WinError_InsufficientBuffer = 122;
constexpr std::uint32_t WinError_InvalidName = 123;
constexpr std::uint32_t WinError_DirNotEmpty = 145;
constexpr std::uint32_t WinError_AlreadyExists = 183;
constexpr std::uint32_t WinError_FilenameTooLong = 206;
constexpr std::uint32_t WinError_Generic = 1117; // an I/O error the codes above do not name

std::uint32_t WinLastError_Get();

// ---------------------------------------------------------------------------
// Paths at the boundary. Engine paths are UTF-16 text given as pointer and
// length (a zero unit inside the length is refused); native paths are UTF-8.

// Drive letter under which the Linux root appears.
constexpr std::uint16_t WinPath_PseudoDrive = 'Z';
// Longest path (in UTF-16 units, without the terminator) that the operations
// taking an output buffer write; the engine's buffers hold this plus one.
constexpr std::uint32_t WinPath_MaxLength = 259;

// The absolute native path that an engine path names, with letter case resolved
// against the disk as the top of this file says. False (and WinError_InvalidName)
// for a name no real path can have.
bool WinPath_ToNative(const std::uint16_t* path, std::uint32_t length, char* out, std::uint32_t capacity);
// The engine form of an absolute native path ("/a/b" -> "Z:\a\b", "/" -> "Z:\")
// into out (zero-terminated); its length, or 0 when it does not fit in capacity
// units with the terminator, is not absolute, or holds what an engine path cannot.
std::uint32_t WinPath_FromNative(const char* native, std::uint16_t* out, std::uint32_t capacity);

// ---------------------------------------------------------------------------
// Attributes and times. File times are FILETIMEs: 100-ns intervals since
// 1601-01-01 UTC.

constexpr std::uint32_t WinFileAttribute_ReadOnly = 0x01;
constexpr std::uint32_t WinFileAttribute_Directory = 0x10;
constexpr std::uint32_t WinFileAttribute_Normal = 0x80;
constexpr std::uint32_t WinFileAttributes_Invalid = 0xFFFFFFFFu;

// WinFileAttributes_Invalid when the path does not exist or cannot reach the disk.
std::uint32_t WinFile_GetAttributes(const std::uint16_t* path, std::uint32_t length);
// Only the read-only bit has an effect: set, it clears every write permission
// bit of the file; clear, it gives the owner the write permission (no other
// permission is ever added). A folder accepts any attributes without change.
std::uint32_t WinFile_SetAttributes(const std::uint16_t* path, std::uint32_t length, std::uint32_t attributes);

std::uint64_t WinTime_GetSystemTimeAsFileTime(); // now, UTC
void WinTime_GetSystemTime(WinSystemTime* out);  // now, UTC
// 0 for times of 0x8000000000000000 and more, as Windows.
std::uint32_t WinFileTime_ToSystemTime(std::uint64_t fileTime, WinSystemTime* out);
// 0 for a field out of its range (years 1601-30827; the day of week is ignored).
std::uint32_t WinSystemTime_ToFileTime(const WinSystemTime* time, std::uint64_t* out);

// ---------------------------------------------------------------------------
// File handles: the file descriptor; WinFileHandle_Invalid when none.

using WinFileHandle = std::int32_t;
constexpr WinFileHandle WinFileHandle_Invalid = -1;

constexpr std::uint32_t WinFileAccess_Read = 0x80000000u;
constexpr std::uint32_t WinFileAccess_Write = 0x40000000u;
constexpr std::uint32_t WinFileAccess_ReadAttributes = 0x00000080u;
constexpr std::uint32_t WinFileAccess_WriteAttributes = 0x00000100u;

constexpr std::uint32_t WinFileShare_Read = 0x1;
constexpr std::uint32_t WinFileShare_Write = 0x2;
constexpr std::uint32_t WinFileShare_Delete = 0x4;

constexpr std::uint32_t WinFileCreate_New = 1;        // fails when the file exists
constexpr std::uint32_t WinFileCreate_Always = 2;     // created or truncated
constexpr std::uint32_t WinFileOpen_Existing = 3;     // fails when the file is missing
constexpr std::uint32_t WinFileOpen_Always = 4;       // opened, or created empty
constexpr std::uint32_t WinFileTruncate_Existing = 5; // truncated; fails when missing

constexpr std::uint32_t WinFileFlag_BackupSemantics = 0x02000000u; // needed to open a folder
constexpr std::uint32_t WinFileFlag_SequentialScan = 0x08000000u;  // a hint, ignored
constexpr std::uint32_t WinFileFlag_Overlapped = 0x40000000u;      // transfers stay synchronous
constexpr std::uint32_t WinFileFlag_WriteThrough = 0x80000000u;    // each write reaches the disk

WinFileHandle WinFile_Open(const std::uint16_t* path, std::uint32_t length, std::uint32_t access,
                           std::uint32_t shareMode, std::uint32_t disposition, std::uint32_t flags);
std::uint32_t WinFile_Close(WinFileHandle handle);
// Reads until size bytes or the end of the file; 0 only on an error (the bytes
// read before it are counted in outRead).
std::uint32_t WinFile_Read(WinFileHandle handle, void* buffer, std::uint32_t size, std::uint32_t* outRead);
// Writes all size bytes; 0 when any could not be written (disk full, I/O error),
// with the bytes written before the failure counted in outWritten.
std::uint32_t WinFile_Write(WinFileHandle handle, const void* data, std::uint32_t size, std::uint32_t* outWritten);

constexpr std::uint32_t WinFileMove_Begin = 0;
constexpr std::uint32_t WinFileMove_Current = 1;
constexpr std::uint32_t WinFileMove_End = 2;
// outPosition may be null. A position before the start fails.
std::uint32_t WinFile_SetPointer(WinFileHandle handle, std::int64_t distance, std::uint32_t method,
                                 std::int64_t* outPosition);
std::uint32_t WinFile_GetSize(WinFileHandle handle, std::uint64_t* outSize);
// Any output may be null.
std::uint32_t WinFile_GetTimes(WinFileHandle handle, std::uint64_t* outCreation, std::uint64_t* outLastAccess,
                               std::uint64_t* outLastWrite);
// A null time is left as it is; the creation time cannot be set and is ignored.
std::uint32_t WinFile_SetTimes(WinFileHandle handle, const std::uint64_t* creation, const std::uint64_t* lastAccess,
                               const std::uint64_t* lastWrite);

// ---------------------------------------------------------------------------
// Files and folders by path.

// Deletes a file; fails for a folder and for a read-only file.
std::uint32_t WinFile_Delete(const std::uint16_t* path, std::uint32_t length);
// One folder, whose parent must exist; WinError_AlreadyExists when the name is
// taken (by a folder or a file).
std::uint32_t WinFile_CreateDirectory(const std::uint16_t* path, std::uint32_t length);
// Copies content, permissions (the read-only attribute with them) and the
// access and last-write times. The copy is written to a hidden temporary file
// beside the destination and renamed over it, so a failed copy leaves the
// destination as it was and no partial file. Fails when the destination is a
// folder or read-only, and with failIfExists when it exists at all.
std::uint32_t WinFile_Copy(const std::uint16_t* source, std::uint32_t sourceLength, const std::uint16_t* destination,
                           std::uint32_t destinationLength, std::uint32_t failIfExists);

constexpr std::uint32_t WinFileMoveFlag_ReplaceExisting = 0x1;
constexpr std::uint32_t WinFileMoveFlag_CopyAllowed = 0x2;  // across file systems: copy, then delete
constexpr std::uint32_t WinFileMoveFlag_WriteThrough = 0x8; // a cross-volume copy reaches the disk first
// A rename (atomic within one file system). Without ReplaceExisting an existing
// destination fails the move; with it, a read-only or folder destination still
// does. A move to a name that differs from the source only in letter case
// renames the file to that case.
std::uint32_t WinFile_Move(const std::uint16_t* source, std::uint32_t sourceLength, const std::uint16_t* destination,
                           std::uint32_t destinationLength, std::uint32_t flags);

// Makes a new empty file in folder named from the first three units of prefix, a
// unique part and ".tmp", and writes folder + "\" + that name (the folder as
// given) into out (WinPath_MaxLength + 1 units). Fails when the folder does not
// exist or the name would be longer than WinPath_MaxLength.
std::uint32_t WinFile_GetTempFileName(const std::uint16_t* folder, std::uint32_t folderLength,
                                      const std::uint16_t* prefix, std::uint32_t prefixLength, std::uint16_t* out);

// ---------------------------------------------------------------------------
// Folder searches: the pattern is a folder followed by a name pattern in which
// "*" stands for any run of characters and "?" for any one character, compared
// without regard to case; a pattern ending ".*" also matches names without a
// dot ("*.*" matches everything). "." and ".." are never found.

struct WinFindData
{
    std::uint32_t Attributes;
    std::uint64_t CreationTime;
    std::uint64_t LastAccessTime;
    std::uint64_t LastWriteTime;
    std::uint64_t FileSize;
    std::uint32_t NameLength;
    std::uint16_t Name[WinPath_MaxLength + 1]; // zero-terminated, without the folder
};

struct WinFind; // a search in progress, owned by the caller until WinFind_Close

// Null (WinError_FileNotFound) when nothing matches, also for an empty name
// pattern; null (WinError_PathNotFound) when the folder cannot be read.
WinFind* WinFind_First(const std::uint16_t* pattern, std::uint32_t length, WinFindData* out);
// 0 (WinError_NoMoreFiles) after the last entry.
std::uint32_t WinFind_Next(WinFind* find, WinFindData* out);
void WinFind_Close(WinFind* find);

// The disk work of lookups so far in this process: folders read whole (for
// searches and for names looked up without regard to case) and entries whose
// status a search read. The names of a folder read are kept while the folder
// stays unchanged, so looking up many names in one folder reads it once.
struct WinFileSystemCounts
{
    std::uint64_t FolderReads;
    std::uint64_t EntryStats;
};
WinFileSystemCounts WinFileSystem_GetCounts();

// ---------------------------------------------------------------------------
// The kept folder names for code that works with native paths, so that its
// lookups too read a folder once while it stays unchanged.

// The regular file (or a link to one) of a native folder whose name equals
// name without regard to case; of several, the first by exact bytes. Its name,
// without the folder, into out (zero-terminated). False when there is none,
// when the folder cannot be read or when the name does not fit in capacity.
bool WinFolder_FindFileNoCase(const char* nativeFolder, const char* name, char* out, std::uint32_t capacity);

// A change that this process makes to entries by other means than the
// functions above (a file written through the C library): the entries at the
// native paths may be created, replaced or removed between Begin and End, and
// End brings the kept names of their folders up to date, as the functions
// above do for their own changes, instead of leaving the folder to be read
// again at its next lookup.
struct WinFolderChange;
WinFolderChange* WinFolderChange_Begin(const char* const* nativePaths, std::uint32_t count);
void WinFolderChange_End(WinFolderChange* change);
