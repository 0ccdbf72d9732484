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

// The words of SPlugFidContainerEntry::FormatWords that a zip entry uses.
enum EZipWord : u32
{
    ZipWord_DirectoryLow,  // position of the entry in the central directory
    ZipWord_DirectoryHigh,
    ZipWord_NumberLow,     // its number in the directory
    ZipWord_NumberHigh,
    ZipWord_Crc,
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
    if (parts.back().empty()) // a folder entry: "a/b/"
        parts.pop_back();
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
    CloseHeads();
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

void CPlugFileZip::CloseHeads()
{
    for (SHead& head : Heads)
    {
        if (head.File)
            unzClose(head.File);
        head = SHead();
    }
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
    std::string key;
    for (size_t i = 0; i < count; i++)
    {
        key += Lower(parts[i]) + "\\";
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
        record->ParentIndex = s16(parent);
        parent = s32(Container->Folders.Count - 1);
        FolderIndexByPath.emplace(key, parent);
    }
    return parent;
}

bool CPlugFileZip::AddEntry(const char* name, const unz_file_info64& info, const unz64_file_pos& position)
{
    const std::string text(name);
    if (const char* why = PlugFileZip_WhyNotEntryName(text))
    {
        LogSkipped(text, why);
        return true;
    }
    std::vector<std::string> parts = SplitPath(text);
    const bool isFolder = parts.back().empty();
    if (isFolder)
        parts.pop_back();
    const s32 folder = FolderIndexOf(parts, isFolder ? parts.size() : parts.size() - 1);
    if (folder == -2 || folder > s32(PlugFileZip_MaxEntries))
        return false;
    if (isFolder)
        return true;

    const char* why = nullptr;
    if (info.flag & EntryFlag_Encrypted)
        why = "it is encrypted";
    else if (info.compression_method != Method_Store && info.compression_method != Method_Deflate)
        why = "its compression method is neither store nor deflate";
    else if (info.uncompressed_size > PlugFileZip_MaxEntryBytes)
        why = "it declares more than 1 GiB";
    else if (info.uncompressed_size > info.compressed_size * PlugFileZip_MaxRatio)
        why = "it declares more than 1000 times its stored size";
    else if (info.compression_method == Method_Store && info.uncompressed_size != info.compressed_size)
        why = "its stored and declared sizes differ";
    if (why)
    {
        LogSkipped(text, why);
        return true;
    }
    if (Container->Entries.Count >= PlugFileZip_MaxEntries)
        return false;
    SPlugFidContainerEntry* entry = Container->Entries.AddSlot();
    if (!entry)
        return false;
    *entry = SPlugFidContainerEntry();
    entry->SetFolderIndex(folder < 0 ? PlugFidEntry_RootFolder : u32(folder));
    entry->Size = u32(info.uncompressed_size);
    entry->Name.SetUtf8(parts.back().c_str(), u32(parts.back().size()));
    entry->FormatWords[ZipWord_DirectoryLow] = u32(position.pos_in_zip_directory);
    entry->FormatWords[ZipWord_DirectoryHigh] = u32(position.pos_in_zip_directory >> 32);
    entry->FormatWords[ZipWord_NumberLow] = u32(position.num_of_file);
    entry->FormatWords[ZipWord_NumberHigh] = u32(position.num_of_file >> 32);
    entry->FormatWords[ZipWord_Crc] = u32(info.crc);
    return true;
}

bool CPlugFileZip::ReadArchive(std::string bytes, CSystemFid* ownFid)
{
    Container->UninstallFids(nullptr);
    CloseHeads();
    Container->Reset(nullptr, ownFid);
    Container->InstallRoot = nullptr;
    FolderIndexByPath.clear();
    Bytes = std::move(bytes);
    if (DisplayName.empty())
        DisplayName = "<zip in memory>";

    SPlugZipMemorySource source{reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size(), nullptr};
    zlib_filefunc64_def functions = PlugZipMemoryIo_Functions();
    unzFile file = unzOpen2_64(&source, &functions);
    unz_global_info64 global = {};
    const char* why = nullptr;
    if (!file || unzGetGlobalInfo64(file, &global) != UNZ_OK)
        why = "it is no zip archive, or one split over several disks";
    else if (global.number_entry > PlugFileZip_MaxEntries)
        why = "it holds more than 65535 entries";
    std::vector<char> name(0x10000);
    u64 seen = 0;
    for (int status = why ? UNZ_END_OF_LIST_OF_FILE : unzGoToFirstFile(file); status == UNZ_OK && !why;
         status = unzGoToNextFile(file))
    {
        unz_file_info64 info = {};
        unz64_file_pos position = {};
        if (unzGetCurrentFileInfo64(file, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            unzGetFilePos64(file, &position) != UNZ_OK)
            why = "its central directory is damaged";
        else if (++seen > PlugFileZip_MaxEntries || !AddEntry(name.data(), info, position))
            why = "it holds more than 65535 entries or folders";
    }
    if (file)
        unzClose(file);
    FolderIndexByPath.clear();
    if (!why)
        return true;
    ClassicLog_LogLinef("[FileZip] %s: not installed: %s", DisplayName.c_str(), why);
    Container->Reset(nullptr, ownFid);
    Container->InstallRoot = nullptr;
    Bytes.clear();
    return false;
}

bool CPlugFileZip::ReadEntry(u32 head, u32 index, CClassicBufferMemory& out, std::string& why)
{
    const SPlugFidContainerEntry& entry = Container->Entries[index];
    SHead& state = Heads[head];
    if (!state.File)
    {
        // minizip keeps the source's address only while opening: the cursor
        // it makes holds what it needs.
        SPlugZipMemorySource source{reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size(), nullptr};
        zlib_filefunc64_def functions = PlugZipMemoryIo_Functions();
        state.File = unzOpen2_64(&source, &functions);
        if (!state.File)
            return why = "the archive cannot be opened", false;
    }
    unz64_file_pos position;
    position.pos_in_zip_directory =
        u64(entry.FormatWords[ZipWord_DirectoryLow]) | u64(entry.FormatWords[ZipWord_DirectoryHigh]) << 32;
    position.num_of_file =
        u64(entry.FormatWords[ZipWord_NumberLow]) | u64(entry.FormatWords[ZipWord_NumberHigh]) << 32;
    if (unzGoToFilePos64(state.File, &position) != UNZ_OK || unzOpenCurrentFile(state.File) != UNZ_OK)
        return why = "its data cannot be found", false;
    if (!out.Reserve(entry.Size + 1))
    {
        unzCloseCurrentFile(state.File);
        return why = "out of memory", false;
    }
    // One byte more than declared is asked for: data that goes on is found.
    u32 got = 0;
    int count = 0;
    while (got <= entry.Size &&
           (count = unzReadCurrentFile(state.File, out.Data + got, std::min<u32>(entry.Size + 1 - got, 1u << 30))) > 0)
        got += u32(count);
    const int closed = unzCloseCurrentFile(state.File);
    if (count < 0)
        return why = "its data is damaged", false;
    if (got > entry.Size)
        return why = "its data inflates past its declared size", false;
    if (got < entry.Size)
        return why = "its data ends before its declared size", false;
    if (closed == UNZ_CRCERROR)
        return why = "its CRC disagrees with its data", false;
    if (closed != UNZ_OK)
        return why = "its data is damaged", false;
    out.Size = got;
    out.Position = 0;
    return true;
}

void PlugFileZip_RegisterExtensions()
{
    PlugFile_RegisterFileClass(".zip", PlugClassId_FileZip);
}

MW_DEFINE_NO_MEMBERS(CPlugFileZip);
