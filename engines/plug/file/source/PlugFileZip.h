#pragma once
// CPlugFileZip: a zip archive read as a read-only folder of files. Loading a
// ".zip" fid reads the archive's central directory into the entry table;
// installed under a folder (CPlugFileFidContainer::InstallFids), each entry
// becomes a fid whose content LoaderZip reads out of the archive, so that a
// file inside the zip loads like a file on disk. Stored and deflated entries
// are read, straight from the archive's bytes (CPlugZipDirectory, zlib).
//
// Class id 0x09130000: the numbering of the Plug engine gives this class no
// id, and this one lies above every Plug id in use (default-skin references
// name the class; no file stores the id).
//
// Zips come from outside, so the table is read with care:
// - an entry whose name holds "..", a drive (":"), a leading separator, an
//   empty part, a control character or more than PlugFileZip_MaxNameDepth
//   folders is not installed; nor an encrypted
//   entry, one of another method than store or deflate, one declaring more
//   than PlugFileZip_MaxEntryBytes, or one whose declared size is more than
//   PlugFileZip_MaxRatio times its stored size (refused before any
//   inflation); nor one whose data overlaps another's (the first in the
//   archive stays), nor all but the last of entries of one path (ignoring
//   case). Each gives one log line; the rest of the zip stays usable.
// - more than PlugFileZip_MaxEntries entries (the u16 index of the entries'
//   folders and of the entry table), an archive split over disks, one whose
//   end record's count disagrees with its central directory, or one that is
//   no zip fail the load. The end record is looked for over the whole range a
//   comment may take.
// - a read whose data inflates past or ends before the declared size, or
//   whose CRC disagrees, fails with a log line: the file does not load. The
//   data is inflated from the archive's bytes (zlib, raw), so that a stream
//   that goes on past its declared size is seen.
//
// Read heads: each container keeps two, one for the thread that loaded it (the
// main thread) and one for any other thread (the loading thread); each head
// is guarded by its global lock (FidContainerLocks.h) and allows at most
// PlugFileZip_MaxOpensPerHead entries open at once. The archive's bytes are
// kept in memory for the container's lifetime, unless it was read from a file
// it was handed (ReadArchiveFile): then only the directory and the entries
// asked for are read from the file, which stays open as long.
//
// Writing: PlugZip_Write builds an archive from named byte strings, in a
// stable order with fixed times, so that the same inputs give the same bytes.

#include "PlugFileFidContainer.h"
#include "PlugZipSource.h"
#include "SystemFidLoader.h"


#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

constexpr u32 PlugClassId_FileZip = 0x09130000u;

constexpr u32 PlugFileZip_MaxEntries = 0xFFFFu;
constexpr u64 PlugFileZip_MaxEntryBytes = u64(1) << 30;
constexpr u64 PlugFileZip_MaxRatio = 1000;
constexpr u32 PlugFileZip_MaxOpensPerHead = 16;
// Folders one entry name may nest: the tree's walks and keys stay bounded.
constexpr u32 PlugFileZip_MaxNameDepth = 64;

struct SZipRecord;

class CPlugFileZip;

// The loader of the entries' fids: LoaderData is the entry index + 1.
class CPlugFileZipLoader : public CSystemFidLoader
{
public:
    explicit CPlugFileZipLoader(CPlugFileZip* zip) : Zip(zip) {}
    // Open: the entry's bytes, read whole on the calling thread's head; null
    // for a write, an unknown entry, a full head or a failed read.
    // Exists: the entry is in the table. RefreshName: size and read-only flag
    // from the entry. AsFidFile: the zip's own disk file.
    SYSTEM_FID_LOADER_OPERATIONS

private:
    CPlugFileZip* Zip;
};

class CPlugFileZip : public CPlugFileFidContainer
{
    MW_DECLARE_CLASS(CPlugFileZip, CPlugFileFidContainer)
public:
    CPlugFileZip();
    ~CPlugFileZip() override;

    // CMwNod: remembers the zip's own fid (never one of its entries).
    bool ImportFromFid(CSystemFid* fid) override;
    // CPlugFile: the archive's bytes and its entry table.
    bool ImportFromBuffer(CClassicBuffer* buffer) override;
    u32 GetDataSize() override;

    // The table from bytes in memory (the zip's own fid may be null); false,
    // with a log line, for an archive that cannot be installed.
    bool ReadArchive(std::string bytes, CSystemFid* ownFid);
    // The same from a file open for reading, size bytes long (the container
    // closes it): only its directory is read now, an entry when it is read.
    bool ReadArchiveFile(int fd, u64 size, CSystemFid* ownFid);
    // The bytes of entry index, inflated from the archive in memory and
    // checked against the entry's size and CRC; false with the reason (in
    // *why, when not null). head (0 or 1) is the read head the caller counts
    // the read against.
    bool ReadEntry(u32 head, u32 index, CClassicBufferMemory& out, std::string* why);
    // The head of the calling thread.
    u32 GetCurrentHead() const;
    // The entry's path inside the archive, as the log shows it.
    std::string GetEntryPath(u32 index) const;

    struct SHead
    {
        u32 OpenCount = 0;
    };

    CPlugFileZipLoader Loader;
    SHead Heads[2];
    std::string Bytes;       // the archive, when it is read from memory
    CPlugZipSource Source;   // where its bytes are read: Bytes, or its file
    std::string DisplayName; // the zip's name in log lines
    std::thread::id OwnerThread;

private:
    // The folders of the table being read, by parent index and lower-case
    // name ("-1\\a", "0\\b").
    std::unordered_map<std::string, s32> FolderIndexByPath;
    // The folder of the entry added last, by its folders' part of the name.
    std::string LastFolderPath;
    s32 LastFolder = -1;
    bool HasLastFolder = false;

    // The records of the central directory whose entries may be installed
    // (the others logged); false with the reason the archive is refused.
    bool ReadDirectory(std::vector<SZipRecord>& records, std::string* why);
    // The table of the archive in Source; false, with a log line, when it
    // cannot be installed.
    bool InstallTable(CSystemFid* ownFid);
    void DropDuplicates(std::vector<SZipRecord>& records) const;
    void DropOverlaps(std::vector<SZipRecord>& records) const;
    bool AddEntry(const SZipRecord& record);
    // The index of the folder of those parts, made with its parents when
    // new; -1 for none (the install root), -2 when the table is full.
    s32 FolderIndexOf(const std::vector<std::string>& parts);
    void LogSkipped(const std::string& name, const char* why) const;
};

// Why a zip entry name may not become a fid below the install folder, or null.
const char* PlugFileZip_WhyNotEntryName(const std::string& name);

// One file of an archive to write: its path inside the archive ("/" or "\"
// between folders) and its bytes.
struct SPlugZipWriteEntry
{
    std::string Name;
    std::string Bytes;
    bool Store = false; // kept as it is instead of deflated
};

// The archive of entries, sorted by name, each with the time 1980-01-01 00:00,
// deflated at the default level unless Store. False with the reason for a name
// PlugFileZip_WhyNotEntryName refuses, a name given twice, too many entries,
// or a failure of the writer.
bool PlugZip_Write(std::vector<SPlugZipWriteEntry> entries, std::string& out, std::string* why);
// The archive of the disk fids at or below folder (their paths relative to
// it), through a container built from the fids (AddEntryForFid).
bool PlugZip_WriteFolder(CSystemFids* folder, std::string& out, std::string* why);

// The ".zip" row of the extension table.
void PlugFileZip_RegisterExtensions();
