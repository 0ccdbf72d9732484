#include "PlugFileZip.h"

#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "ClassicProfiler.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "FidContainerLocks.h"
#include "MwMemberTable.h"
#include "PlugFileClassTable.h"
#include "PlugZipMemoryIo.h"
#include "SystemFidContainer.h"
#include "SystemFidFile.h"
#include "SystemFids.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

namespace
{

constexpr u32 EntryFlag_Encrypted = 0x1; // general purpose bit 0 of a zip entry
constexpr u32 Method_Store = 0;
constexpr u32 Method_Deflate = Z_DEFLATED;

// The fixed parts of the zip records this reader looks into itself.
constexpr size_t EndRecordBytes = 22;       // "PK\5\6" ... comment length
constexpr size_t CentralRecordBytes = 46;   // "PK\1\2" ... before the name
constexpr size_t LocalRecordBytes = 30;     // "PK\3\4" ... before the name
constexpr u32 EndRecordSignature = 0x06054B50u;
constexpr u32 Zip32_Escape = 0xFFFFFFFFu;   // a 32-bit field whose value is in the zip64 record
constexpr u16 Zip16_Escape = 0xFFFFu;

// The words of SPlugFidContainerEntry::FormatWords that a zip entry uses.
enum EZipWord : u32
{
    ZipWord_DataLow,   // where the entry's stored data begins in the archive
    ZipWord_DataHigh,
    ZipWord_StoredLow, // its stored (compressed) size
    ZipWord_StoredHigh,
    ZipWord_Crc,
    ZipWord_Method,
};

// A read of an entry: the head it was read on goes with it to Close.
class CZipEntryBuffer : public CClassicBufferMemory
{
public:
    explicit CZipEntryBuffer(u32 head) : Head(head) {}
    u32 Head;
};

std::string Printable(const std::string& name)
{
    std::string out;
    for (const char c : name)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127)
        {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", byte);
            out += hex;
        }
        else
            out += c;
    }
    return out;
}

std::vector<std::string> SplitPath(const std::string& name)
{
    std::vector<std::string> parts(1);
    for (const char c : name)
        if (c == '/' || c == '\\')
            parts.emplace_back();
        else
            parts.back() += c;
    return parts;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::unique_lock<std::recursive_mutex> LockHead(u32 head)
{
    std::recursive_mutex* lock = FidContainer_GetDiskHeadLock(head);
    return lock ? std::unique_lock<std::recursive_mutex>(*lock) : std::unique_lock<std::recursive_mutex>();
}

} // namespace

const char* PlugFileZip_WhyNotEntryName(const std::string& name)
{
    if (name.empty())
        return "it has no name";
    for (const char c : name)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127)
            return "its name holds a control character";
        if (c == ':')
            return "its name holds a drive";
    }
    if (name[0] == '/' || name[0] == '\\')
        return "its name is an absolute path";
    std::vector<std::string> parts = SplitPath(name);
    const bool isFolder = parts.back().empty(); // a folder entry: "a/b/"
    if (isFolder)
        parts.pop_back();
    if (parts.size() - (isFolder ? 0 : 1) > PlugFileZip_MaxNameDepth)
        return "its name nests more than 64 folders";
    for (const std::string& part : parts)
    {
        if (part == "..")
            return "its name leads out of its folder (\"..\")";
        if (part.empty() || part == ".")
            return "its name has an empty part";
    }
    return nullptr;
}

// LoaderZip ------------------------------------------------------------------

CClassicBuffer* CPlugFileZipLoader::Open(CSystemFid* fid, u32 mode, u32)
{
    CClassicProfilerScope scope("LoaderZip::Open");
    const uintptr_t index = fid ? fid->LoaderData - 1 : ~uintptr_t(0);
    if (mode != SystemFidOpen_Read || index >= Zip->Container->Entries.Count)
        return nullptr;
    const u32 head = Zip->GetCurrentHead();
    std::unique_lock<std::recursive_mutex> lock = LockHead(head);
    std::string why;
    auto buffer = std::make_unique<CZipEntryBuffer>(head);
    if (Zip->Heads[head].OpenCount >= PlugFileZip_MaxOpensPerHead)
        why = "more than 16 entries open at once on one read head";
    else if (Zip->ReadEntry(head, u32(index), *buffer, why))
    {
        Zip->Heads[head].OpenCount++;
        return buffer.release();
    }
    ClassicLog_LogLinef("[FileZip] %s: cannot read \"%s\": %s", Zip->DisplayName.c_str(),
                        Printable(Zip->GetEntryPath(u32(index))).c_str(), why.c_str());
    return nullptr;
}

void CPlugFileZipLoader::Close(CSystemFid*, CClassicBuffer* buffer)
{
    if (!buffer)
        return;
    CZipEntryBuffer* entry = static_cast<CZipEntryBuffer*>(buffer);
    {
        std::unique_lock<std::recursive_mutex> lock = LockHead(entry->Head);
        if (Zip->Heads[entry->Head].OpenCount)
            Zip->Heads[entry->Head].OpenCount--;
    }
    delete entry;
}

bool CPlugFileZipLoader::Exists(CSystemFid* fid)
{
    return fid && fid->LoaderData - 1 < Zip->Container->Entries.Count;
}

void CPlugFileZipLoader::UnbindFid(CSystemFid*, CSystemFidLoader*)
{
}

void CPlugFileZipLoader::BindFid(CSystemFid*, CSystemFidLoader*)
{
}

void CPlugFileZipLoader::RefreshName(CSystemFid* fid)
{
    if (!fid)
        return;
    const uintptr_t index = fid->LoaderData - 1;
    if (index < Zip->Container->Entries.Count && fid->IsA(SystemClassId_FidFile))
        static_cast<CSystemFidFile*>(fid)->ByteSize = Zip->Container->Entries[u32(index)].Size;
    fid->SetReadOnly(true);
    fid->Flags &= ~SystemFidFlag_PendingMask;
}

CSystemFidFile* CPlugFileZipLoader::AsFidFile(CSystemFid*)
{
    CSystemFid* own = Zip->Container->OwnFid;
    if (own && own->IsA(SystemClassId_FidFile))
        return static_cast<CSystemFidFile*>(own);
    return own && own->Loader ? own->Loader->AsFidFile(own) : nullptr;
}

void* CPlugFileZipLoader::GetContainer()
{
    return Zip;
}

// CPlugFileZip ---------------------------------------------------------------

CPlugFileZip::CPlugFileZip() : Loader(this), OwnerThread(std::this_thread::get_id())
{
    Container->Loader = &Loader;
}

CPlugFileZip::~CPlugFileZip()
{
    // The fids give the loader back before the heads go.
    Container->UninstallFids(nullptr);
}

MW_DEFINE_CLASS(CPlugFileZip, 0x09130000, "CPlugFileZip", MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFileZip);

bool CPlugFileZip::ImportFromFid(CSystemFid* fid)
{
    Container->OwnFid = fid;
    DisplayName.clear();
    if (fid)
    {
        CFastStringInt name;
        fid->GetFullName(name, false, false);
        CFastString utf8;
        name.GetUtf8(utf8);
        DisplayName = utf8.GetText();
    }
    return CPlugFile::ImportFromFid(fid);
}

bool CPlugFileZip::ImportFromBuffer(CClassicBuffer* buffer)
{
    CClassicProfilerScope scope("FileZip::Import");
    std::string bytes;
    char chunk[65536];
    for (u32 count; buffer && (count = buffer->Read(chunk, sizeof(chunk))) != 0;)
        bytes.append(chunk, count);
    return ReadArchive(std::move(bytes), Container->OwnFid);
}

u32 CPlugFileZip::GetDataSize()
{
    return u32(std::min<size_t>(Bytes.size(), 0xFFFFFFFFu));
}

u32 CPlugFileZip::GetCurrentHead() const
{
    return std::this_thread::get_id() == OwnerThread ? 0 : 1;
}

std::string CPlugFileZip::GetEntryPath(u32 index) const
{
    if (index >= Container->Entries.Count)
        return std::string();
    const SPlugFidContainerEntry& entry = Container->Entries[index];
    std::string path;
    CFastString part;
    for (u32 folder = entry.GetFolderIndex(); folder < Container->Folders.Count;)
    {
        const SSystemContainerFolder& record = Container->Folders[folder];
        record.Path.GetUtf8(part);
        path.insert(0, part.GetText());
        folder = record.ParentIndex < 0 ? PlugFidEntry_RootFolder : u32(record.ParentIndex);
    }
    entry.Name.GetUtf8(part);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path + part.GetText();
}

void CPlugFileZip::LogSkipped(const std::string& name, const char* why) const
{
    ClassicLog_LogLinef("[FileZip] %s: entry \"%s\" not installed: %s", DisplayName.c_str(), Printable(name).c_str(),
                        why);
}

s32 CPlugFileZip::FolderIndexOf(const std::vector<std::string>& parts, size_t count)
{
    s32 parent = -1;
    for (size_t i = 0; i < count; i++)
    {
        // Keyed by the parent's index and the part alone: a key per prefix
        // would grow with the square of a long name's length.
        const std::string key = std::to_string(parent) + "\\" + Lower(parts[i]);
        const auto known = FolderIndexByPath.find(key);
        if (known != FolderIndexByPath.end())
        {
            parent = known->second;
            continue;
        }
        if (Container->Folders.Count >= PlugFileZip_MaxEntries)
            return -2;
        SSystemContainerFolder* record = Container->Folders.AddSlot();
        if (!record)
            return -2;
        *record = SSystemContainerFolder();
        const std::string name = parts[i] + "\\";
        record->Path.SetUtf8(name.c_str(), u32(name.size()));
        record->ParentIndex = parent;
        parent = s32(Container->Folders.Count - 1);
        FolderIndexByPath.emplace(key, parent);
    }
    return parent;
}

// One record of the central directory, as read before the entries are made.
struct SZipRecord
{
    std::string Name;
    unz_file_info64 Info = {};
    u64 DataStart = 0; // where its stored data begins
    bool IsFolder = false;
    bool Dropped = false;
};

namespace
{

u16 Get16(const std::string& bytes, size_t at)
{
    return u16(u8(bytes[at]) | u8(bytes[at + 1]) << 8);
}

u32 Get32(const std::string& bytes, size_t at)
{
    return u32(Get16(bytes, at)) | u32(Get16(bytes, at + 2)) << 16;
}

// Why the record's entry is not installed (apart from its name), or null.
const char* WhyNotInstalled(const unz_file_info64& info)
{
    if (info.flag & EntryFlag_Encrypted)
        return "it is encrypted";
    if (info.compression_method != Method_Store && info.compression_method != Method_Deflate)
        return "its compression method is neither store nor deflate";
    if (info.uncompressed_size > PlugFileZip_MaxEntryBytes)
        return "it declares more than 1 GiB";
    if (info.uncompressed_size > info.compressed_size * PlugFileZip_MaxRatio)
        return "it declares more than 1000 times its stored size";
    if (info.compression_method == Method_Store && info.uncompressed_size != info.compressed_size)
        return "its stored and declared sizes differ";
    return nullptr;
}

// The path of an entry as names compare in the tree: separators alike, letters
// in lower case.
std::string PathKey(const std::string& name)
{
    std::string key = Lower(name);
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

// An end record of no entries on disk 0 and nothing else: a valid zip that
// minizip cannot open (it takes an end record at offset 0 for none found).
bool IsEmptyArchive(const std::string& bytes, size_t endRecord)
{
    for (size_t field = 4; field < 16; field += 2)
        if (Get16(bytes, endRecord + field) != 0)
            return false;
    return true;
}

} // namespace

size_t PlugFileZip_FindEndRecord(const std::string& bytes)
{
    if (bytes.size() < EndRecordBytes)
        return std::string::npos;
    // The end record is followed by its comment alone: the search covers every
    // comment length, the last record found wins (as zip tools read it).
    const size_t last = bytes.size() - EndRecordBytes;
    const size_t first = last > PlugFileZip_MaxCommentBytes ? last - PlugFileZip_MaxCommentBytes : 0;
    for (size_t at = last + 1; at-- > first;)
        if (Get32(bytes, at) == EndRecordSignature)
            return at;
    return std::string::npos;
}

const char* CPlugFileZip::ReadDirectory(unzFile file, size_t endRecord, std::vector<SZipRecord>& records)
{
    unz_global_info64 global = {};
    if (unzGetGlobalInfo64(file, &global) != UNZ_OK)
        return "it is no zip archive, or one split over several disks";
    if (global.number_entry > PlugFileZip_MaxEntries)
        return "it holds more than 65535 entries";
    std::vector<char> name(0x10000);
    u64 directoryBytes = 0;
    for (int status = unzGoToFirstFile(file); status == UNZ_OK; status = unzGoToNextFile(file))
    {
        SZipRecord record;
        if (unzGetCurrentFileInfo64(file, &record.Info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            return "its central directory is damaged";
        if (records.size() >= PlugFileZip_MaxEntries)
            return "it holds more than 65535 entries or folders";
        directoryBytes += CentralRecordBytes + record.Info.size_filename + record.Info.size_file_extra +
                          record.Info.size_file_comment;
        record.Name = name.data();
        if (const char* why = PlugFileZip_WhyNotEntryName(record.Name))
        {
            LogSkipped(record.Name, why);
            continue;
        }
        record.IsFolder = record.Name.back() == '/' || record.Name.back() == '\\';
        const char* why = record.IsFolder ? nullptr : WhyNotInstalled(record.Info);
        // A raw open reads the local record (no inflation): where the data begins.
        int method = 0, level = 0;
        if (!why && !record.IsFolder)
        {
            if (unzOpenCurrentFile2(file, &method, &level, 1) != UNZ_OK)
                why = "its local record is damaged";
            else
                record.DataStart = unzGetCurrentFileZStreamPos64(file);
            unzCloseCurrentFile(file);
        }
        if (why)
            LogSkipped(record.Name, why);
        else
            records.push_back(std::move(record));
    }
    // Records past the count of the end record are seen by other zip tools and
    // not by this walk: such a directory is refused rather than half read.
    const u32 declaredBytes = Get32(Bytes, endRecord + 12);
    if (declaredBytes != Zip32_Escape && Get16(Bytes, endRecord + 10) != Zip16_Escape && directoryBytes != declaredBytes)
        return "its end record's count of entries disagrees with its central directory";
    return nullptr;
}

void CPlugFileZip::DropDuplicates(std::vector<SZipRecord>& records) const
{
    // The last of several entries of one name is the one installed (each
    // binds the same fid in turn); the others are logged.
    std::unordered_map<std::string, size_t> lastByPath;
    for (size_t i = 0; i < records.size(); i++)
        if (!records[i].IsFolder)
            lastByPath[PathKey(records[i].Name)] = i;
    for (size_t i = 0; i < records.size(); i++)
        if (!records[i].IsFolder && lastByPath[PathKey(records[i].Name)] != i)
        {
            records[i].Dropped = true;
            LogSkipped(records[i].Name, "a later entry has the same name");
        }
}

void CPlugFileZip::DropOverlaps(std::vector<SZipRecord>& records) const
{
    // Entries never share bytes in a sound archive; sharing ones let a small
    // zip inflate to any size. The span of each starts at the least its local
    // record takes before the data, so that records sharing one local record
    // overlap even when empty; of overlapping ones the first in the archive
    // stays.
    std::vector<size_t> order;
    for (size_t i = 0; i < records.size(); i++)
        if (!records[i].IsFolder && !records[i].Dropped)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return records[a].DataStart < records[b].DataStart; });
    u64 end = 0;
    for (const size_t i : order)
    {
        SZipRecord& record = records[i];
        const u64 start = record.DataStart >= LocalRecordBytes ? record.DataStart - LocalRecordBytes : 0;
        if (start < end)
        {
            record.Dropped = true;
            LogSkipped(record.Name, "its data overlaps that of another entry");
            continue;
        }
        end = record.DataStart + record.Info.compressed_size;
    }
}

bool CPlugFileZip::AddEntry(const SZipRecord& record)
{
    std::vector<std::string> parts = SplitPath(record.Name);
    if (record.IsFolder)
        parts.pop_back();
    const s32 folder = FolderIndexOf(parts, record.IsFolder ? parts.size() : parts.size() - 1);
    if (folder == -2)
        return false;
    if (record.IsFolder)
        return true;
    if (Container->Entries.Count >= PlugFileZip_MaxEntries)
        return false;
    SPlugFidContainerEntry* entry = Container->Entries.AddSlot();
    if (!entry)
        return false;
    *entry = SPlugFidContainerEntry();
    entry->SetFolderIndex(folder < 0 ? PlugFidEntry_RootFolder : u32(folder));
    entry->Size = u32(record.Info.uncompressed_size);
    entry->Name.SetUtf8(parts.back().c_str(), u32(parts.back().size()));
    entry->FormatWords[ZipWord_DataLow] = u32(record.DataStart);
    entry->FormatWords[ZipWord_DataHigh] = u32(record.DataStart >> 32);
    entry->FormatWords[ZipWord_StoredLow] = u32(record.Info.compressed_size);
    entry->FormatWords[ZipWord_StoredHigh] = u32(record.Info.compressed_size >> 32);
    entry->FormatWords[ZipWord_Crc] = u32(record.Info.crc);
    entry->FormatWords[ZipWord_Method] = u32(record.Info.compression_method);
    return true;
}

bool CPlugFileZip::ReadArchive(std::string bytes, CSystemFid* ownFid)
{
    Container->UninstallFids(nullptr);
    Container->Reset(nullptr, ownFid);
    Container->InstallRoot = nullptr;
    FolderIndexByPath.clear();
    Bytes = std::move(bytes);
    if (DisplayName.empty())
        DisplayName = "<zip in memory>";

    // minizip looks for the end record in the last 64 KiB only, which a full
    // comment pushes it out of: it is shown the archive up to that record.
    const size_t endRecord = PlugFileZip_FindEndRecord(Bytes);
    const char* why = nullptr;
    std::vector<SZipRecord> records;
    if (endRecord == std::string::npos)
        why = "it is no zip archive, or one split over several disks";
    else if (!IsEmptyArchive(Bytes, endRecord))
    {
        SPlugZipMemorySource source{reinterpret_cast<const unsigned char*>(Bytes.data()), endRecord + EndRecordBytes,
                                    nullptr};
        zlib_filefunc64_def functions = PlugZipMemoryIo_Functions();
        unzFile file = unzOpen2_64(&source, &functions);
        why = file ? ReadDirectory(file, endRecord, records) : "it is no zip archive, or one split over several disks";
        if (file)
            unzClose(file);
    }
    if (!why)
    {
        DropDuplicates(records);
        DropOverlaps(records);
        for (const SZipRecord& record : records)
            if (!record.Dropped && !AddEntry(record))
            {
                why = "it holds more than 65535 entries or folders";
                break;
            }
    }
    FolderIndexByPath.clear();
    if (!why)
        return true;
    ClassicLog_LogLinef("[FileZip] %s: not installed: %s", DisplayName.c_str(), why);
    Container->Reset(nullptr, ownFid);
    Container->InstallRoot = nullptr;
    Bytes.clear();
    return false;
}

namespace
{

// The entry's data inflated into out (room for size + 1 bytes): the stream
// must end exactly at the declared size. minizip stops reading at the declared
// size and so could never see data that goes on.
bool InflateExactly(const unsigned char* data, u64 available, u8* out, u32 size, std::string& why)
{
    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return why = "out of memory", false;
    stream.next_out = out;
    stream.avail_out = size + 1;
    int status = Z_OK;
    while (status == Z_OK)
    {
        // zlib counts in uInt: the input is handed over in pieces.
        if (stream.avail_in == 0 && available)
        {
            stream.next_in = const_cast<unsigned char*>(data);
            stream.avail_in = uInt(std::min<u64>(available, 1u << 30));
            data += stream.avail_in;
            available -= stream.avail_in;
        }
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && available == 0)
            break; // the stored data ends before the stream does
    }
    const uLong got = stream.total_out;
    inflateEnd(&stream);
    if (got > size)
        return why = "its data inflates past its declared size", false;
    if (status == Z_STREAM_END && got == size)
        return true;
    if (status == Z_STREAM_END || status == Z_BUF_ERROR)
        return why = "its data ends before its declared size", false;
    return why = "its data is damaged", false;
}

} // namespace

bool CPlugFileZip::ReadEntry(u32, u32 index, CClassicBufferMemory& out, std::string& why)
{
    const SPlugFidContainerEntry& entry = Container->Entries[index];
    const u64 start = u64(entry.FormatWords[ZipWord_DataLow]) | u64(entry.FormatWords[ZipWord_DataHigh]) << 32;
    const u64 stored = u64(entry.FormatWords[ZipWord_StoredLow]) | u64(entry.FormatWords[ZipWord_StoredHigh]) << 32;
    // Data cut off by the archive's end reads as short.
    const u64 available = start < Bytes.size() ? std::min<u64>(stored, Bytes.size() - start) : 0;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(Bytes.data()) + std::min<u64>(start, Bytes.size());
    if (!out.Reserve(entry.Size + 1))
        return why = "out of memory", false;
    if (entry.FormatWords[ZipWord_Method] == Method_Store)
    {
        if (available < entry.Size)
            return why = "its data ends before its declared size", false;
        std::memcpy(out.Data, data, entry.Size);
    }
    else if (!InflateExactly(data, available, out.Data, entry.Size, why))
        return false;
    if (crc32(crc32(0, nullptr, 0), out.Data, entry.Size) != entry.FormatWords[ZipWord_Crc])
        return why = "its CRC disagrees with its data", false;
    out.Size = entry.Size;
    out.Position = 0;
    return true;
}

void PlugFileZip_RegisterExtensions()
{
    PlugFile_RegisterFileClass(".zip", PlugClassId_FileZip);
}

MW_DEFINE_NO_MEMBERS(CPlugFileZip);
