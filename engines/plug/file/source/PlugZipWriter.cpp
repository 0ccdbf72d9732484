// The zip writer of PlugFileZip.h: archives made in memory, byte for byte the
// same for the same inputs.
#include "ClassicBuffer.h"
#include "ClassicRefuse.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "PlugFileZip.h"
#include "PlugZipMemoryIo.h"
#include "SystemFid.h"
#include "SystemFidContainer.h"
#include "SystemFidLoader.h"
#include "SystemFids.h"

#include <minizip/zip.h>

#include "dynlib/DynLib.h"

#include <algorithm>
#include <iterator>

namespace
{

// minizip opens at the first archive written: most runs write none, and
// start-up does not pay for mapping and relocating it. Its functions keep
// their own names here.
struct SMinizipFunctions
{
    decltype(&::zipOpen2_64) zipOpen2_64 = nullptr;
    decltype(&::zipOpenNewFileInZip4_64) zipOpenNewFileInZip4_64 = nullptr;
    decltype(&::zipWriteInFileInZip) zipWriteInFileInZip = nullptr;
    decltype(&::zipCloseFileInZip) zipCloseFileInZip = nullptr;
    decltype(&::zipClose) zipClose = nullptr;
};

// The pointers stay null until PlugZip_Write has opened MinizipLibrary, so WriteEntry may run only
// after that.
SMinizipFunctions Minizip;

const SDynLibFunction MinizipTable[] = {
    DYNLIB_FUNCTION(Minizip, zipOpen2_64),
    DYNLIB_FUNCTION(Minizip, zipOpenNewFileInZip4_64),
    DYNLIB_FUNCTION(Minizip, zipWriteInFileInZip),
    DYNLIB_FUNCTION(Minizip, zipCloseFileInZip),
    DYNLIB_FUNCTION(Minizip, zipClose),
};

SDynLib MinizipLibrary{TORVU_MINIZIP_FILE_NAME, MinizipTable, std::size(MinizipTable)};

constexpr uLong Flag_Utf8Name = 1u << 11; // general purpose bit 11: the name is UTF-8
constexpr uLong VersionMadeBy = 0;        // minizip's own, as its plain open writes

// Without bit 11 other tools read a name as code page 437.
bool IsAscii(const std::string& name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool WriteEntry(zipFile zip, const SPlugZipWriteEntry& entry)
{
    zip_fileinfo info = {};
    info.tmz_date.tm_year = 1980; // the earliest time a zip holds: no clock reaches the bytes
    // Zero is no valid day in a zip's DOS date; tm_mon counts from 0, so the zeroed month is
    // January.
    info.tmz_date.tm_mday = 1;
    // A 32-bit size field reserves 0xFFFFFFFF to say that the real size is in a zip64 field. This
    // is settled at the open because the local header goes out before the data.
    const bool large = entry.Bytes.size() >= 0xFFFFFFFFu;
    const uLong flags = IsAscii(entry.Name) ? 0 : Flag_Utf8Name;
    // Negative window bits ask zlib for a raw deflate stream, the form zip entries hold; a stored
    // entry passes method 0.
    if (Minizip.zipOpenNewFileInZip4_64(zip, entry.Name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                entry.Store ? 0 : Z_DEFLATED, entry.Store ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, VersionMadeBy, flags, large) != ZIP_OK)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < entry.Bytes.size();)
    {
        // minizip takes an unsigned length, so the bytes go in pieces of at most 1 GiB: 2.5 GiB is
        // written as 1, 1 and 0.5. An empty entry skips the loop.
        const unsigned piece = unsigned(std::min<size_t>(entry.Bytes.size() - done, 1u << 30));
        ok = Minizip.zipWriteInFileInZip(zip, entry.Bytes.data() + done, piece) == ZIP_OK;
        done += piece;
    }
    // The close stands first in the test so that it runs after a failed write too.
    return Minizip.zipCloseFileInZip(zip) == ZIP_OK && ok;
}

} // namespace

// Checks the names before the library is loaded or a byte is written, and sets out only at the
// end, so a refusal leaves it as it was.
bool PlugZip_Write(std::vector<SPlugZipWriteEntry> entries, std::string& out, std::string* why)
{
    if (entries.size() > PlugFileZip_MaxEntries)
        return Classic_Refuse(why, "more than 65535 entries");
    for (SPlugZipWriteEntry& entry : entries)
    {
        // Done before the checks, so that "a\b" and "a/b" count as one name and are refused as a
        // duplicate.
        std::replace(entry.Name.begin(), entry.Name.end(), '\\', '/');
        if (const char* reason = PlugFileZip_WhyNotEntryName(entry.Name))
            return Classic_Refuse(why, "the entry \"" + entry.Name + "\" is refused: " + reason);
    }
    // Sorting makes the archive independent of the caller's order and puts equal names side by
    // side for the check below.
    std::sort(entries.begin(), entries.end(),
              [](const SPlugZipWriteEntry& a, const SPlugZipWriteEntry& b) { return a.Name < b.Name; });
    for (size_t i = 1; i < entries.size(); i++)
        if (entries[i].Name == entries[i - 1].Name)
            return Classic_Refuse(why, "the entry \"" + entries[i].Name + "\" is given twice");

    if (std::string reason; !DynLib_Open(MinizipLibrary, &reason))
        return Classic_Refuse(why, "the zip writer cannot be loaded (" + reason + ")");
    std::string bytes;
    SPlugZipMemorySource target{nullptr, 0, &bytes};
    zlib_filefunc64_def functions = PlugZipMemoryIo_Functions();
    zipFile zip = Minizip.zipOpen2_64(&target, APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip)
        return Classic_Refuse(why, "the zip writer cannot start");
    bool ok = true;
    for (const SPlugZipWriteEntry& entry : entries)
        ok = ok && WriteEntry(zip, entry);
    // zipClose writes the central directory and frees the handle, so it runs even when an entry
    // failed; bytes is a whole archive only after it.
    ok = Minizip.zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok)
        return Classic_Refuse(why, "the zip writer failed");
    out = std::move(bytes);
    return true;
}

namespace
{

// The path of an entry of a container built from fids: its folders' paths
// and its name.
std::string EntryPath(const CSystemFidContainer& container, const SPlugFidContainerEntry& entry)
{
    std::string path;
    CFastString part;
    // Climbs from the entry's own folder to the root, putting each path in front. No separator is
    // added, so folder paths must end in one: "A\" holding "B\" holding "c.txt" gives "A\B\c.txt".
    // The walk ends at an index outside Folders, which PlugFidEntry_RootFolder has to be.
    for (u32 folder = entry.GetFolderIndex(); folder < container.Folders.Count;)
    {
        container.Folders[folder].Path.GetUtf8(part);
        path.insert(0, part.GetText());
        const s32 parent = container.Folders[folder].ParentIndex;
        folder = parent < 0 ? PlugFidEntry_RootFolder : u32(parent);
    }
    entry.Name.GetUtf8(part);
    return path + part.GetText();
}

// Reads a whole fid through its loader until a read gives 0. An empty file succeeds with out
// empty; a missing loader or buffer fails and leaves out alone.
bool ReadFid(CSystemFid* fid, std::string& out)
{
    CSystemFidLoader* loader = fid->Loader;
    CClassicBuffer* buffer = loader ? loader->Open(fid, SystemFidOpen_Read, 0) : nullptr;
    if (!buffer)
        return false;
    out.clear();
    char chunk[65536];
    for (u32 count; (count = buffer->Read(chunk, sizeof(chunk))) != 0;)
        out.append(chunk, count);
    loader->Close(fid, buffer);
    return true;
}

} // namespace

bool PlugZip_WriteFolder(CSystemFids* folder, std::string& out, std::string* why)
{
    if (!folder)
        return Classic_Refuse(why, "no folder");
    CFastBuffer<CSystemFid*> fids;
    folder->CollectFids(fids, true);
    // Without a loader the container only names the fids: binding them
    // changes nothing of how they are read.
    CSystemFidContainer* container = new CSystemFidContainer();
    container->Reset(folder, nullptr);
    for (u32 i = 0; i < fids.Count; i++)
        container->AddEntryForFid(fids[i], fids[i]->Parent);
    container->RefreshEntryNames();
    std::vector<SPlugZipWriteEntry> entries;
    bool ok = true;
    for (u32 i = 0; i < container->Entries.Count && ok; i++)
    {
        const SPlugFidContainerEntry& entry = container->Entries[i];
        SPlugZipWriteEntry item;
        item.Name = EntryPath(*container, entry);
        if (!entry.Fid || !ReadFid(entry.Fid, item.Bytes))
            ok = Classic_Refuse(why, "cannot read \"" + item.Name + "\"");
        entries.push_back(std::move(item));
    }
    // The items own their names and bytes, so the container can go before the archive is written;
    // this also runs after a failed read.
    container->UninstallFids(nullptr);
    container->Delete(1);
    return ok && PlugZip_Write(std::move(entries), out, why);
}
