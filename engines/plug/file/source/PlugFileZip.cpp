#include "PlugFileZip.h"

#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "ClassicProfiler.h"
#include "ClassicRefuse.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "FidContainerLocks.h"
#include "MwMemberTable.h"
#include "PlugFileClassTable.h"
#include "PlugZipDirectory.h"
#include "SystemFidContainer.h"
#include "SystemFidFile.h"
#include "SystemFids.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace
{

constexpr u32 EntryFlag_Encrypted = 0x1; // general purpose bit 0 of a zip entry
constexpr u32 Method_Store = 0;
constexpr u32 Method_Deflate = Z_DEFLATED;

// The least a local record takes before its entry's data.
constexpr u64 LocalRecordBytes = 30;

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

// ASCII letters only, as the tree's names compare.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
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
    // The parts are looked at in place: every entry of an archive passes here.
    const bool isFolder = name.back() == '/' || name.back() == '\\'; // a folder entry: "a/b/"
    const std::string_view body(name.data(), name.size() - (isFolder ? 1 : 0));
    size_t parts = 0;
    for (size_t start = 0;; parts++)
    {
        size_t end = start;
        while (end < body.size() && body[end] != '/' && body[end] != '\\')
            end++;
        const std::string_view part = body.substr(start, end - start);
        if (part == "..")
            return "its name leads out of its folder (\"..\")";
        if (part.empty() || part == ".")
            return "its name has an empty part";
        if (end == body.size())
            break;
        start = end + 1;
    }
    // parts counts the separators inside the body: the folders of a file.
    if (parts + (isFolder ? 1 : 0) > PlugFileZip_MaxNameDepth)
        return "its name nests more than 64 folders";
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
    else if (Zip->ReadEntry(head, u32(index), *buffer, &why))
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
    // The fids give the loader back before the zip goes.
    Container->UninstallFids(nullptr);
}

MW_DEFINE_CLASS(CPlugFileZip, PlugClassId_FileZip, MwClass_Creatable);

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
    return u32(std::min<u64>(Source.GetSize(), 0xFFFFFFFFu));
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

s32 CPlugFileZip::FolderIndexOf(const std::vector<std::string>& parts)
{
    s32 parent = -1;
    for (size_t i = 0; i < parts.size(); i++)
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

// One entry of the central directory, as read before the entries are made.
struct SZipRecord
{
    SPlugZipRecord Zip;
    bool IsFolder = false;
    bool Dropped = false;
};

namespace
{

// Why the record's entry is not installed (apart from its name), or null.
const char* WhyNotInstalled(const SPlugZipRecord& record)
{
    if (record.Flags & EntryFlag_Encrypted)
        return "it is encrypted";
    if (record.Method != Method_Store && record.Method != Method_Deflate)
        return "its compression method is neither store nor deflate";
    if (record.Size > PlugFileZip_MaxEntryBytes)
        return "it declares more than 1 GiB";
    if (record.StoredSize < (record.Size + PlugFileZip_MaxRatio - 1) / PlugFileZip_MaxRatio) // no overflow
        return "it declares more than 1000 times its stored size";
    if (record.Method == Method_Store && record.Size != record.StoredSize)
        return "its stored and declared sizes differ";
    if (!record.LocalRecordOk)
        return "its local record is damaged";
    return nullptr;
}

bool IsPathKey(const std::string& name)
{
    return std::none_of(name.begin(), name.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '\\'; });
}

// The path of an entry as names compare in the tree: separators alike, letters
// in lower case.
std::string PathKey(const std::string& name)
{
    std::string key = Lower(name);
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

} // namespace

bool CPlugFileZip::ReadDirectory(std::vector<SZipRecord>& records, std::string* why)
{
    CPlugZipDirectory directory;
    if (!directory.Read(Source, PlugFileZip_MaxEntries, why))
        return false;
    records.reserve(directory.Records.size());
    for (SPlugZipRecord& zip : directory.Records)
    {
        SZipRecord record;
        record.Zip = std::move(zip);
        const std::string& name = record.Zip.Name;
        if (const char* refused = PlugFileZip_WhyNotEntryName(name))
        {
            LogSkipped(name, refused);
            continue;
        }
        record.IsFolder = name.back() == '/' || name.back() == '\\';
        if (const char* skipped = record.IsFolder ? nullptr : WhyNotInstalled(record.Zip))
            LogSkipped(name, skipped);
        else
            records.push_back(std::move(record));
    }
    return true;
}

void CPlugFileZip::DropDuplicates(std::vector<SZipRecord>& records) const
{
    // The last of several entries of one name is the one installed (each
    // binds the same fid in turn); the others are logged.
    std::vector<std::string> keys(records.size());
    std::unordered_map<std::string_view, size_t> lastByPath;
    lastByPath.reserve(records.size());
    for (size_t i = 0; i < records.size(); i++)
    {
        if (records[i].IsFolder)
            continue;
        // Most names are their own key: a copy is made only to change one.
        const std::string& name = records[i].Zip.Name;
        std::string_view key = name;
        if (!IsPathKey(name))
            key = keys[i] = PathKey(name);
        const auto [known, added] = lastByPath.emplace(key, i);
        if (added)
            continue;
        records[known->second].Dropped = true;
        LogSkipped(records[known->second].Zip.Name, "a later entry has the same name");
        known->second = i;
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
                     [&](size_t a, size_t b) { return records[a].Zip.DataStart < records[b].Zip.DataStart; });
    u64 end = 0;
    for (const size_t i : order)
    {
        SZipRecord& record = records[i];
        const u64 start = record.Zip.DataStart >= LocalRecordBytes ? record.Zip.DataStart - LocalRecordBytes : 0;
        if (start < end)
        {
            record.Dropped = true;
            LogSkipped(record.Zip.Name, "its data overlaps that of another entry");
            continue;
        }
        // A stored size past the archive's end reaches its end only.
        end = record.Zip.DataStart + std::min<u64>(record.Zip.StoredSize, Source.GetSize() - record.Zip.DataStart);
    }
}

bool CPlugFileZip::AddEntry(const SZipRecord& record)
{
    // The folders' part of the name ("a/b" of "a/b/c.txt" and of "a/b/"):
    // archives list the entries of one folder together, so the folder of the
    // entry before is tried first.
    const std::string& name = record.Zip.Name;
    size_t cut = name.size() - 1; // a folder entry's trailing separator
    if (!record.IsFolder)
        while (cut != std::string::npos && name[cut] != '/' && name[cut] != '\\')
            cut--;
    const std::string_view folderPath(name.data(), cut == std::string::npos ? 0 : cut);
    if (!HasLastFolder || folderPath != LastFolderPath)
    {
        LastFolderPath = folderPath;
        LastFolder = folderPath.empty() ? -1 : FolderIndexOf(SplitPath(LastFolderPath));
        HasLastFolder = true;
    }
    const s32 folder = LastFolder;
    if (folder == -2)
        return false;
    if (record.IsFolder)
        return true;
    const char* leaf = name.data() + (cut == std::string::npos ? 0 : cut + 1);
    const u32 leafBytes = u32(name.data() + name.size() - leaf);
    if (Container->Entries.Count >= PlugFileZip_MaxEntries)
        return false;
    SPlugFidContainerEntry* entry = Container->Entries.AddSlot();
    if (!entry)
        return false;
    *entry = SPlugFidContainerEntry();
    entry->SetFolderIndex(folder < 0 ? PlugFidEntry_RootFolder : u32(folder));
    entry->Size = u32(record.Zip.Size);
    entry->Name.SetUtf8(leaf, leafBytes);
    entry->FormatWords[ZipWord_DataLow] = u32(record.Zip.DataStart);
    entry->FormatWords[ZipWord_DataHigh] = u32(record.Zip.DataStart >> 32);
    entry->FormatWords[ZipWord_StoredLow] = u32(record.Zip.StoredSize);
    entry->FormatWords[ZipWord_StoredHigh] = u32(record.Zip.StoredSize >> 32);
    entry->FormatWords[ZipWord_Crc] = record.Zip.Crc;
    entry->FormatWords[ZipWord_Method] = record.Zip.Method;
    return true;
}

bool CPlugFileZip::ReadArchive(std::string bytes, CSystemFid* ownFid)
{
    Source.Clear();
    Bytes = std::move(bytes);
    Source.SetMemory(Bytes);
    return InstallTable(ownFid);
}

bool CPlugFileZip::ReadArchiveFile(int fd, u64 size, CSystemFid* ownFid)
{
    Bytes.clear();
    Source.SetFile(fd, size);
    return InstallTable(ownFid);
}

bool CPlugFileZip::InstallTable(CSystemFid* ownFid)
{
    Container->UninstallFids(nullptr);
    Container->Reset(nullptr, ownFid);
    Container->InstallRoot = nullptr;
    FolderIndexByPath.clear();
    HasLastFolder = false;
    if (DisplayName.empty())
        DisplayName = "<zip in memory>";

    std::vector<SZipRecord> records;
    std::string why;
    bool installed = ReadDirectory(records, &why);
    if (installed)
    {
        DropDuplicates(records);
        DropOverlaps(records);
        for (const SZipRecord& record : records)
            if (!record.Dropped && !AddEntry(record))
            {
                installed = Classic_Refuse(&why, "it holds more than 65535 entries or folders");
                break;
            }
    }
    FolderIndexByPath.clear();
    if (installed)
        return true;
    ClassicLog_LogLinef("[FileZip] %s: not installed: %s", DisplayName.c_str(), why.c_str());
    Container->Reset(nullptr, ownFid);
    Container->InstallRoot = nullptr;
    Source.Clear();
    Bytes.clear();
    return false;
}

namespace
{

// The entry's data inflated into out (room for size + 1 bytes): the stream
// must end exactly at the declared size (a reader that stops at the declared
// size never sees data that goes on). The stored data is the available bytes
// from start; of a file, only what the stream takes is read.
bool InflateExactly(const CPlugZipSource& source, u64 start, u64 available, u8* out, u32 size, std::string* why)
{
    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return Classic_Refuse(why, "out of memory");
    stream.next_out = out;
    stream.avail_out = size + 1;
    const u8* memory = source.GetMemory();
    std::string piece; // a file's next stored bytes
    int status = Z_OK;
    bool readFailed = false;
    while (status == Z_OK)
    {
        // zlib counts in uInt: the input is handed over in pieces.
        if (stream.avail_in == 0 && available)
        {
            const u64 length = std::min<u64>(available, memory ? u64(1) << 30 : u64(1) << 16);
            if (memory)
                stream.next_in = const_cast<unsigned char*>(memory + start);
            else
            {
                piece.resize(size_t(length));
                if (!source.Read(start, piece.data(), length))
                {
                    readFailed = true;
                    break;
                }
                stream.next_in = reinterpret_cast<unsigned char*>(piece.data());
            }
            stream.avail_in = uInt(length);
            start += length;
            available -= length;
        }
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && available == 0)
            break; // the stored data ends before the stream does
    }
    const uLong got = stream.total_out;
    inflateEnd(&stream);
    if (readFailed)
        return Classic_Refuse(why, "its data cannot be read from the zip's file");
    if (got > size)
        return Classic_Refuse(why, "its data inflates past its declared size");
    if (status == Z_STREAM_END && got == size)
        return true;
    if (status == Z_STREAM_END || status == Z_BUF_ERROR)
        return Classic_Refuse(why, "its data ends before its declared size");
    return Classic_Refuse(why, "its data is damaged");
}

} // namespace

bool CPlugFileZip::ReadEntry(u32, u32 index, CClassicBufferMemory& out, std::string* why)
{
    const SPlugFidContainerEntry& entry = Container->Entries[index];
    const u64 start = u64(entry.FormatWords[ZipWord_DataLow]) | u64(entry.FormatWords[ZipWord_DataHigh]) << 32;
    const u64 stored = u64(entry.FormatWords[ZipWord_StoredLow]) | u64(entry.FormatWords[ZipWord_StoredHigh]) << 32;
    // Data cut off by the archive's end reads as short.
    const u64 total = Source.GetSize();
    const u64 available = start < total ? std::min<u64>(stored, total - start) : 0;
    if (!out.Reserve(entry.Size + 1))
        return Classic_Refuse(why, "out of memory");
    if (entry.FormatWords[ZipWord_Method] == Method_Store)
    {
        if (available < entry.Size)
            return Classic_Refuse(why, "its data ends before its declared size");
        if (!Source.Read(start, out.Data, entry.Size))
            return Classic_Refuse(why, "its data cannot be read from the zip's file");
    }
    else if (!InflateExactly(Source, std::min(start, total), available, out.Data, entry.Size, why))
        return false;
    if (crc32(crc32(0, nullptr, 0), out.Data, entry.Size) != entry.FormatWords[ZipWord_Crc])
        return Classic_Refuse(why, "its CRC disagrees with its data");
    out.Size = entry.Size;
    out.Position = 0;
    return true;
}

void PlugFileZip_RegisterExtensions()
{
    PlugFile_RegisterFileClass(".zip", PlugClassId_FileZip);
}

MW_DEFINE_NO_MEMBERS(CPlugFileZip);
