#include "WinFileSystem.h"
#include "WinFileSystemShared.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

using namespace WinFileSystemShared;

// ---------------------------------------------------------------------------
// Last error

namespace WinFileSystemShared
{

thread_local std::uint32_t LastError = WinError_Success;

std::uint32_t ErrorFromErrno(int error)
{
    switch (error)
    {
        case 0: return WinError_Success;
        case ENOENT: return WinError_FileNotFound;
        case ENOTDIR: return WinError_PathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return WinError_AccessDenied;
        case EBADF: return WinError_InvalidHandle;
        case ENOMEM: return WinError_NotEnoughMemory;
        case EXDEV: return WinError_NotSameDevice;
        case EBUSY:
        case ETXTBSY: return WinError_SharingViolation;
        case EEXIST: return WinError_AlreadyExists;
        case EINVAL: return WinError_InvalidParameter;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return WinError_DiskFull;
        case ENAMETOOLONG: return WinError_FilenameTooLong;
        case ENOTEMPTY: return WinError_DirNotEmpty;
        default: return WinError_Generic;
    }
}

// Records errno as the last error; answers 0 so that failures read as one line.
std::uint32_t FailWithErrno()
{
    LastError = ErrorFromErrno(errno);
    return 0;
}

std::uint32_t Fail(std::uint32_t error)
{
    LastError = error;
    return 0;
}

} // namespace WinFileSystemShared

std::uint32_t WinLastError_Get()
{
    return LastError;
}

// ---------------------------------------------------------------------------
// Text: strict UTF-16 <-> UTF-8 (a path that does not convert exactly would name
// another file) and the letter-case folding of names.

namespace WinFileSystemShared
{

bool IsSeparator(std::uint16_t c)
{
    return c == '\\' || c == '/';
}

void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80)
        out += char(cp);
    else if (cp < 0x800)
    {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    else
    {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// False for a zero unit or an unpaired surrogate.
bool Utf16ToUtf8(const std::uint16_t* text, std::uint32_t length, std::string& out)
{
    out.clear();
    out.reserve(length);
    for (std::uint32_t i = 0; i < length; i++)
    {
        std::uint32_t c = text[i];
        if (c == 0)
            return false;
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
        }
        else if (c >= 0xDC00 && c <= 0xDFFF)
            return false;
        AppendUtf8(out, c);
    }
    return true;
}

// One code point of strict UTF-8 (no overlong forms, surrogates or values above
// 0x10FFFF); false at malformed input.
bool DecodeUtf8(const unsigned char*& cursor, const unsigned char* end, std::uint32_t& cp)
{
    const std::uint32_t lead = *cursor;
    std::uint32_t count = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80)
    {
        cp = lead;
        cursor++;
        return true;
    }
    if ((lead & 0xE0) == 0xC0)
    {
        count = 1;
        cp = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        count = 2;
        cp = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        count = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    }
    else
        return false;
    if (std::uint32_t(end - cursor) <= count)
        return false;
    for (std::uint32_t i = 1; i <= count; i++)
    {
        if ((cursor[i] & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (cursor[i] & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    cursor += count + 1;
    return true;
}

bool Utf8ToUtf16(const char* text, std::size_t length, std::vector<std::uint16_t>& out)
{
    out.clear();
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = cursor + length;
    while (cursor < end)
    {
        std::uint32_t cp = 0;
        if (!DecodeUtf8(cursor, end, cp) || cp == 0)
            return false;
        if (cp >= 0x10000)
        {
            out.push_back(std::uint16_t(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(std::uint16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
        else
            out.push_back(std::uint16_t(cp));
    }
    return true;
}

// Upper-case form of a letter of the Latin, Greek and Cyrillic blocks; every
// other character is its own form.
std::uint32_t FoldCase(std::uint32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F)
    {
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x178 || c == 0x17F)
            return c;
        // Two runs pair an odd upper-case letter with the even one after it.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c : c - 1;
        return (c & 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3CB)
        return c == 0x3C2 ? 0x3A3 : c - 0x20;
    if (c == 0x3AC)
        return 0x386;
    if (c >= 0x3AD && c <= 0x3AF)
        return c - 0x25;
    if (c == 0x3CC)
        return 0x38C;
    if (c == 0x3CD || c == 0x3CE)
        return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

} // namespace WinFileSystemShared

// ---------------------------------------------------------------------------
// Paths at the boundary

namespace WinFileSystemShared
{

// An engine path taken apart: the absolute native components ("." and ".."
// already resolved) and whether the text ended with a separator.
struct EnginePath
{
    std::vector<std::string> Components;
    bool TrailingSeparator = false;
};

bool IsForbiddenInPath(std::uint16_t c, bool allowWildcards)
{
    if (c < 32)
        return true;
    switch (c)
    {
        case ':':
        case '<':
        case '>':
        case '"':
        case '|': return true;
        case '*':
        case '?': return !allowWildcards;
        default: return false;
    }
}

void SplitNative(const std::string& native, std::vector<std::string>& components)
{
    std::size_t start = 0;
    while (start <= native.size())
    {
        std::size_t end = native.find('/', start);
        if (end == std::string::npos)
            end = native.size();
        const std::string part = native.substr(start, end - start);
        if (part.empty() || part == ".")
        {
        }
        else if (part == "..")
        {
            if (!components.empty())
                components.pop_back();
        }
        else
            components.push_back(part);
        start = end + 1;
    }
}

bool GetCurrentFolderNative(std::string& out)
{
    std::vector<char> buffer(4096);
    if (!getcwd(buffer.data(), buffer.size()))
        return FailWithErrno();
    out = buffer.data();
    return true;
}

// Parses an engine path; false with WinError_InvalidName for what no real path
// can be. Wildcards are allowed only where a search pattern asks for them.
bool ParseEnginePath(const std::uint16_t* path, std::uint32_t length, EnginePath& out, bool allowWildcards = false)
{
    out.Components.clear();
    out.TrailingSeparator = false;
    if (!path || length == 0)
        return Fail(WinError_PathNotFound);

    std::uint32_t start = 0;
    bool absolute = false;
    if (length >= 2 && path[1] == ':')
    {
        // The pseudo-drive alone, or followed by a separator; any other drive,
        // and a drive-relative name, cannot be reached.
        const std::uint16_t drive = path[0] >= 'a' && path[0] <= 'z' ? std::uint16_t(path[0] - 32) : path[0];
        if (drive != WinPath_PseudoDrive || (length > 2 && !IsSeparator(path[2])))
            return Fail(WinError_InvalidName);
        absolute = true;
        start = 2;
    }
    else if (IsSeparator(path[0]))
    {
        // Share names and device paths ("\\server\share", "\\?\") have no
        // counterpart here.
        if (length >= 2 && IsSeparator(path[1]))
            return Fail(WinError_InvalidName);
        absolute = true;
    }
    for (std::uint32_t i = start; i < length; i++)
        if (IsForbiddenInPath(path[i], allowWildcards))
            return Fail(WinError_InvalidName);

    std::string utf8;
    if (!Utf16ToUtf8(path + start, length - start, utf8))
        return Fail(WinError_InvalidName);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');

    if (!absolute)
    {
        std::string current;
        if (!GetCurrentFolderNative(current))
            return false;
        SplitNative(current, out.Components);
    }
    SplitNative(utf8, out.Components);
    out.TrailingSeparator = IsSeparator(path[length - 1]) && !out.Components.empty();
    return true;
}

std::string JoinNative(const std::vector<std::string>& components, std::size_t count)
{
    if (count == 0)
        return "/";
    std::string out;
    for (std::size_t i = 0; i < count; i++)
    {
        out += '/';
        out += components[i];
    }
    return out;
}

// ---------------------------------------------------------------------------
// Folder names kept between lookups
//
// A name looked up without regard to case, and a search for one name, would
// otherwise read the whole folder each time, so a run writing N new files into
// one folder read it N times. The names of each folder read are kept, indexed
// by their case-folded form, together with the folder's stamp (device, inode,
// modification and status-change times). Every use first compares the stamp
// with the folder on disk and reads the folder again when it differs, so a
// change by anyone, through this file or not, is seen. A change this process
// makes through this file (CFolderChange) is written into the kept names
// instead, and the stamp after it recorded, provided the names were current
// just before it. A search for one name also reads the folder again when that
// name is there in its exact spelling but not among the kept names, and a
// listing of a whole folder always reads it afresh. What remains: a file that
// another process, or other code of this one, makes within one tick of the
// file system's clock after our last look, and that is then looked up in
// another letter case, is not found until the folder changes again; its name
// is then spelled as given, as a lookup racing that creation would do anyway.

// Folders whose names are kept at once; reading one more starts afresh.
constexpr std::size_t FolderNames_MaxFolders = 64;

std::atomic<std::uint64_t> FolderReadCount{0};
std::atomic<std::uint64_t> EntryStatCount{0};

struct FolderStamp
{
    dev_t Device = 0;
    ino_t Inode = 0;
    timespec Modified{};
    timespec Changed{};

    bool operator==(const FolderStamp& other) const
    {
        return Device == other.Device && Inode == other.Inode && Modified.tv_sec == other.Modified.tv_sec &&
               Modified.tv_nsec == other.Modified.tv_nsec && Changed.tv_sec == other.Changed.tv_sec &&
               Changed.tv_nsec == other.Changed.tv_nsec;
    }
};

bool StampFromStatus(const struct stat& info, FolderStamp& out)
{
    if (!S_ISDIR(info.st_mode))
        return false;
    out.Device = info.st_dev;
    out.Inode = info.st_ino;
    out.Modified = info.st_mtim;
    out.Changed = info.st_ctim;
    return true;
}

// False when the path is no folder that can be read.
bool ReadFolderStamp(const std::string& folder, FolderStamp& out)
{
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && StampFromStatus(info, out);
}

// The form under which names that differ only in letter case meet: each code
// point folded. False for a name that is not UTF-8; no engine name can equal
// one without regard to case.
bool FoldedName(const std::string& name, std::string& out)
{
    out.clear();
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(name.data());
    const unsigned char* end = cursor + name.size();
    while (cursor < end)
    {
        std::uint32_t cp = 0;
        if (!DecodeUtf8(cursor, end, cp))
            return false;
        AppendUtf8(out, FoldCase(cp));
    }
    return true;
}

// A native folder path as the kept names are keyed: no trailing separator but
// for the root.
std::string FolderKey(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder.empty() ? std::string("/") : folder;
}

class CFolderNames
{
public:
    // The entry of folder equal to name without regard to case; of several, the
    // first by exact bytes. False when there is none or the folder cannot be read.
    bool FindNoCase(const std::string& folder, const std::string& name, std::string& out)
    {
        std::string key;
        if (!FoldedName(name, key))
            return false;
        std::lock_guard<std::mutex> lock(Lock);
        const Listing* listing = Current(FolderKey(folder));
        if (!listing)
            return false;
        const auto found = listing->ByFold.find(key);
        if (found == listing->ByFold.end())
            return false;
        out = *std::min_element(found->second.begin(), found->second.end());
        return true;
    }

    // The names of folder equal to name without regard to case, or with a null
    // name every name of the folder, read afresh: a listing is no faster for
    // the kept names and must show what is there now. False when the folder
    // cannot be read.
    bool Names(const std::string& folder, const std::string* name, std::vector<std::string>& out)
    {
        out.clear();
        std::string key;
        const bool wantsOne = name && FoldedName(*name, key);
        if (name && !wantsOne)
        {
            FolderStamp stamp; // no name of the disk can match
            return ReadFolderStamp(FolderKey(folder), stamp);
        }
        std::lock_guard<std::mutex> lock(Lock);
        const std::string folderKey = FolderKey(folder);
        if (!wantsOne)
            Folders.erase(folderKey);
        const Listing* listing = Current(folderKey);
        // A file written by other means within the same tick of the file
        // system's clock leaves the stamp as it was; a name that is there in its
        // exact spelling but not among the kept names shows it.
        if (listing && wantsOne && !listing->ByFold.count(key) && ExistsIn(folderKey, *name))
        {
            Folders.erase(folderKey);
            listing = Current(folderKey);
        }
        if (!listing)
            return false;
        if (wantsOne)
        {
            const auto found = listing->ByFold.find(key);
            if (found != listing->ByFold.end())
                out = found->second;
            return true;
        }
        for (const auto& entry : listing->ByFold)
            out.insert(out.end(), entry.second.begin(), entry.second.end());
        return true;
    }

    // Whether the names of folder are kept: a change in a folder that is not
    // needs no care.
    bool IsKept(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(Lock);
        return Folders.count(folder) != 0;
    }

    // The stamp of a folder before a change this process makes in it.
    bool StampBefore(const std::string& folder, FolderStamp& out) { return ReadFolderStamp(folder, out); }

    // After such a change: the given names of the folder are looked up on the
    // disk and kept as found, when the kept names were current before it;
    // otherwise they are dropped, to be read again on the next use.
    void AfterChange(const std::string& folder, bool hadStamp, const FolderStamp& before,
                     const std::vector<std::string>& names)
    {
        std::lock_guard<std::mutex> lock(Lock);
        const auto found = Folders.find(folder);
        if (found == Folders.end())
            return;
        Listing& listing = found->second;
        if (!hadStamp || !(listing.Stamp == before) || !ReadFolderStamp(folder, listing.Stamp))
        {
            Folders.erase(found);
            return;
        }
        for (const std::string& name : names)
        {
            if (ExistsIn(folder, name))
                listing.Add(name);
            else
                listing.Remove(name);
        }
    }

    // A folder's own times set by this process (a folder touched after a save
    // into it): its entries are as they were, so names that were current just
    // before stay current.
    void AfterTimesSet(const FolderStamp& before, const FolderStamp& after)
    {
        std::lock_guard<std::mutex> lock(Lock);
        for (auto& [path, listing] : Folders)
            if (listing.Stamp == before)
                listing.Stamp = after;
    }

private:
    static bool ExistsIn(const std::string& folder, const std::string& name)
    {
        struct stat info;
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        return lstat(path.c_str(), &info) == 0;
    }

    struct Listing
    {
        FolderStamp Stamp;
        std::unordered_map<std::string, std::vector<std::string>> ByFold;

        void Add(const std::string& name)
        {
            std::string key;
            if (!FoldedName(name, key))
                return;
            std::vector<std::string>& names = ByFold[key];
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        void Remove(const std::string& name)
        {
            std::string key;
            const auto found = FoldedName(name, key) ? ByFold.find(key) : ByFold.end();
            if (found == ByFold.end())
                return;
            std::erase(found->second, name);
            if (found->second.empty())
                ByFold.erase(found);
        }
    };

    // The kept names of folder, read again when its stamp changed; null when
    // it cannot be read.
    const Listing* Current(const std::string& folder)
    {
        FolderStamp stamp;
        if (!ReadFolderStamp(folder, stamp))
        {
            Folders.erase(folder);
            return nullptr;
        }
        const auto found = Folders.find(folder);
        if (found != Folders.end() && found->second.Stamp == stamp)
            return &found->second;
        // The stamp is the one taken before the read: a change during it shows
        // as a newer stamp at the next use.
        Listing listing;
        listing.Stamp = stamp;
        if (!Read(folder, listing))
        {
            Folders.erase(folder);
            return nullptr;
        }
        if (found == Folders.end() && Folders.size() >= FolderNames_MaxFolders)
            Folders.clear();
        Listing& kept = Folders[folder];
        kept = std::move(listing);
        return &kept;
    }

    static bool Read(const std::string& folder, Listing& out)
    {
        DIR* dir = opendir(folder.c_str());
        if (!dir)
            return false;
        FolderReadCount++;
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                out.Add(entry->d_name);
        closedir(dir);
        return true;
    }

    std::mutex Lock;
    std::unordered_map<std::string, Listing> Folders;
};

CFolderNames& FolderNames()
{
    static CFolderNames names;
    return names;
}

// The entry of folder whose name equals name without regard to case; of several,
// the first by exact bytes. Empty when there is none.
std::string FindEntryNoCase(const std::string& folder, const std::string& name)
{
    std::string best;
    FolderNames().FindNoCase(folder, name, best);
    return best;
}

// The native path of the components, each missing one replaced by an entry that
// differs only in case; from the first component found in neither form on, the
// rest is kept as given.
std::string ResolveCase(const EnginePath& path)
{
    std::string exact = JoinNative(path.Components, path.Components.size());
    struct stat info;
    if (lstat(exact.c_str(), &info) != 0 && errno == ENOENT)
    {
        // The usual miss is a file about to be made in a folder named as it
        // stands: then every folder above is found as given, and only the last
        // name is looked up, without a walk from the root.
        const std::size_t count = path.Components.size();
        const std::string parent = count ? JoinNative(path.Components, count - 1) : std::string();
        if (count && lstat(parent.c_str(), &info) == 0)
        {
            const std::string found = FindEntryNoCase(parent, path.Components.back());
            exact = (count == 1 ? std::string() : parent) + "/" + (found.empty() ? path.Components.back() : found);
            if (path.TrailingSeparator)
                exact += '/';
            return exact;
        }
        std::string resolved;
        bool searching = true;
        for (const std::string& component : path.Components)
        {
            std::string next = resolved + "/" + component;
            if (searching && lstat(next.c_str(), &info) != 0)
            {
                if (errno == ENOENT)
                {
                    const std::string found = FindEntryNoCase(resolved.empty() ? "/" : resolved, component);
                    if (!found.empty())
                        next = resolved + "/" + found;
                    else
                        searching = false;
                }
                else
                    searching = false;
            }
            resolved = next;
        }
        exact = resolved.empty() ? "/" : resolved;
    }
    if (path.TrailingSeparator)
        exact += '/';
    return exact;
}

bool ToNative(const std::uint16_t* path, std::uint32_t length, std::string& out)
{
    EnginePath parsed;
    if (!ParseEnginePath(path, length, parsed))
        return false;
    out = ResolveCase(parsed);
    return true;
}

// The native folder that holds a native path, and the name in it.
std::string NativeParent(const std::string& native)
{
    std::string trimmed = native;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return trimmed.substr(0, slash);
}

// Keeps the kept folder names in step with a change this process is about to
// make to entries (files or folders created, removed or renamed): the stamps of
// their folders are taken when the entries are named, and the entries are
// looked up again when the object goes, after the change.
class CFolderChange
{
public:
    CFolderChange() = default;
    CFolderChange(std::initializer_list<std::string> paths)
    {
        for (const std::string& path : paths)
            Track(path);
    }
    CFolderChange(const CFolderChange&) = delete;
    CFolderChange& operator=(const CFolderChange&) = delete;
    ~CFolderChange()
    {
        for (const Folder& folder : Folders)
            FolderNames().AfterChange(folder.Path, folder.HadStamp, folder.Before, folder.Names);
    }

    // A folder whose new entry is named only after the change (Track then).
    void Watch(const std::string& folder) { Find(folder); }

    // The entry at a native path.
    void Track(const std::string& path)
    {
        std::string trimmed = path;
        while (trimmed.size() > 1 && trimmed.back() == '/')
            trimmed.pop_back();
        const std::size_t slash = trimmed.rfind('/');
        if (trimmed.size() <= 1 || slash == std::string::npos)
            return;
        if (Folder* folder = Find(slash == 0 ? "/" : trimmed.substr(0, slash)))
            folder->Names.push_back(trimmed.substr(slash + 1));
    }

private:
    struct Folder
    {
        std::string Path;
        bool HadStamp = false;
        FolderStamp Before;
        std::vector<std::string> Names;
    };

    // Null for a folder whose names are not kept: one read later sees the change.
    Folder* Find(const std::string& folder)
    {
        const std::string key = FolderKey(folder);
        for (Folder& known : Folders)
            if (known.Path == key)
                return &known;
        if (!FolderNames().IsKept(key))
            return nullptr;
        Folder& added = Folders.emplace_back();
        added.Path = key;
        added.HadStamp = FolderNames().StampBefore(key, added.Before);
        return &added;
    }

    std::vector<Folder> Folders;
};

std::uint32_t FromNative(const std::string& native, std::uint16_t* out, std::uint32_t capacity)
{
    if (native.empty() || native[0] != '/')
        return Fail(WinError_InvalidParameter);
    std::string trimmed = native;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    std::vector<std::uint16_t> units;
    if (!Utf8ToUtf16(trimmed.data(), trimmed.size(), units))
        return Fail(WinError_InvalidName);
    // A "\" or ":" inside a native name cannot be written in an engine path.
    for (std::uint16_t unit : units)
        if (unit == '\\' || unit == ':')
            return Fail(WinError_InvalidName);
    const std::uint32_t length = std::uint32_t(units.size()) + 2;
    if (length + 1 > capacity)
        return Fail(WinError_InsufficientBuffer);
    out[0] = WinPath_PseudoDrive;
    out[1] = ':';
    for (std::size_t i = 0; i < units.size(); i++)
        out[2 + i] = units[i] == '/' ? std::uint16_t('\\') : units[i];
    out[length] = 0;
    return length;
}

bool IsReadOnlyMode(const struct stat& info)
{
    return !S_ISDIR(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

} // namespace WinFileSystemShared

bool WinPath_ToNative(const std::uint16_t* path, std::uint32_t length, char* out, std::uint32_t capacity)
{
    std::string native;
    if (!ToNative(path, length, native))
        return false;
    if (native.size() + 1 > capacity)
        return Fail(WinError_InsufficientBuffer);
    std::memcpy(out, native.c_str(), native.size() + 1);
    return true;
}

std::uint32_t WinPath_FromNative(const char* native, std::uint16_t* out, std::uint32_t capacity)
{
    if (!native)
        return Fail(WinError_InvalidParameter);
    return FromNative(native, out, capacity);
}

// ---------------------------------------------------------------------------
// Attributes

std::uint32_t WinFile_GetAttributes(const std::uint16_t* path, std::uint32_t length)
{
    std::string native;
    struct stat info;
    if (!ToNative(path, length, native))
        return WinFileAttributes_Invalid;
    if (stat(native.c_str(), &info) != 0)
    {
        FailWithErrno();
        return WinFileAttributes_Invalid;
    }
    std::uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= WinFileAttribute_Directory;
    if (IsReadOnlyMode(info))
        attributes |= WinFileAttribute_ReadOnly;
    return attributes ? attributes : WinFileAttribute_Normal;
}

std::uint32_t WinFile_SetAttributes(const std::uint16_t* path, std::uint32_t length, std::uint32_t attributes)
{
    std::string native;
    struct stat info;
    if (!ToNative(path, length, native))
        return 0;
    if (stat(native.c_str(), &info) != 0)
        return FailWithErrno();
    if (S_ISDIR(info.st_mode))
        return 1;
    mode_t mode = info.st_mode & 07777;
    if (attributes & WinFileAttribute_ReadOnly)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (mode != (info.st_mode & 07777) && chmod(native.c_str(), mode) != 0)
        return FailWithErrno();
    return 1;
}

// ---------------------------------------------------------------------------
// Times

namespace
{

constexpr std::int64_t FileTime_TicksPerSecond = 10000000;
constexpr std::int64_t FileTime_UnixEpochSeconds = 11644473600; // 1601-01-01 to 1970-01-01
constexpr std::int64_t FileTime_UnixEpochDays = 134774;

std::uint64_t FileTimeFromTimespec(const timespec& time)
{
    const std::int64_t seconds = std::int64_t(time.tv_sec) + FileTime_UnixEpochSeconds;
    if (seconds < 0)
        return 0;
    return std::uint64_t(seconds) * FileTime_TicksPerSecond + std::uint64_t(time.tv_nsec) / 100;
}

timespec TimespecFromFileTime(std::uint64_t fileTime)
{
    timespec time;
    time.tv_sec = time_t(std::int64_t(fileTime / FileTime_TicksPerSecond) - FileTime_UnixEpochSeconds);
    time.tv_nsec = long((fileTime % FileTime_TicksPerSecond) * 100);
    return time;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(std::int64_t days, std::int64_t& year, std::uint32_t& month, std::uint32_t& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = std::uint32_t(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = std::uint32_t(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = yearOfEra + era * 400 + (month <= 2);
}

std::uint32_t DaysInMonth(std::uint32_t year, std::uint32_t month)
{
    static const std::uint8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

std::uint64_t WinTime_GetSystemTimeAsFileTime()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return FileTimeFromTimespec(now);
}

void WinTime_GetSystemTime(WinSystemTime* out)
{
    WinFileTime_ToSystemTime(WinTime_GetSystemTimeAsFileTime(), out);
}

std::uint32_t WinFileTime_ToSystemTime(std::uint64_t fileTime, WinSystemTime* out)
{
    if (fileTime >= 0x8000000000000000ull)
        return Fail(WinError_InvalidParameter);
    const std::uint64_t ticksPerDay = std::uint64_t(FileTime_TicksPerSecond) * 86400;
    const std::int64_t daysSince1601 = std::int64_t(fileTime / ticksPerDay);
    const std::uint64_t ticksOfDay = fileTime % ticksPerDay;
    std::int64_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;
    CivilFromDays(daysSince1601 - FileTime_UnixEpochDays, year, month, day);
    out->Year = std::uint16_t(year);
    out->Month = std::uint16_t(month);
    out->Day = std::uint16_t(day);
    out->DayOfWeek = std::uint16_t((daysSince1601 + 1) % 7); // 1601-01-01 was a Monday
    const std::uint64_t milliseconds = ticksOfDay / 10000;
    out->Hour = std::uint16_t(milliseconds / 3600000);
    out->Minute = std::uint16_t(milliseconds / 60000 % 60);
    out->Second = std::uint16_t(milliseconds / 1000 % 60);
    out->Milliseconds = std::uint16_t(milliseconds % 1000);
    return 1;
}

std::uint32_t WinSystemTime_ToFileTime(const WinSystemTime* time, std::uint64_t* out)
{
    if (time->Year < 1601 || time->Year > 30827 || time->Month < 1 || time->Month > 12 || time->Day < 1 ||
        time->Day > DaysInMonth(time->Year, time->Month) || time->Hour > 23 || time->Minute > 59 || time->Second > 59 ||
        time->Milliseconds > 999)
        return Fail(WinError_InvalidParameter);
    const std::int64_t days = DaysFromCivil(time->Year, time->Month, time->Day) + FileTime_UnixEpochDays;
    const std::int64_t milliseconds =
        ((std::int64_t(time->Hour) * 60 + time->Minute) * 60 + time->Second) * 1000 + time->Milliseconds;
    *out = std::uint64_t(days) * FileTime_TicksPerSecond * 86400 + std::uint64_t(milliseconds) * 10000;
    return 1;
}

// ---------------------------------------------------------------------------
// File handles

WinFileHandle WinFile_Open(const std::uint16_t* path, std::uint32_t length, std::uint32_t access,
                           std::uint32_t shareMode, std::uint32_t disposition, std::uint32_t flags)
{
    (void)shareMode;
    std::string native;
    if (!ToNative(path, length, native))
        return WinFileHandle_Invalid;
    const bool wantsRead = (access & WinFileAccess_Read) != 0;
    const bool wantsWrite = (access & WinFileAccess_Write) != 0;
    // Reading attributes and times needs no permission on the file's content.
    const bool onlyReadsAttributes =
        !(access & (WinFileAccess_Read | WinFileAccess_Write | WinFileAccess_WriteAttributes)) &&
        disposition == WinFileOpen_Existing;
    struct stat info;
    const bool exists = stat(native.c_str(), &info) == 0;

    if (exists && S_ISDIR(info.st_mode))
    {
        // A folder opens only for its attributes and times, and only when asked
        // with backup semantics, as on Windows.
        if (!(flags & WinFileFlag_BackupSemantics) || wantsWrite || disposition == WinFileCreate_New ||
            disposition == WinFileCreate_Always || disposition == WinFileTruncate_Existing)
        {
            Fail(WinError_AccessDenied);
            return WinFileHandle_Invalid;
        }
        const int fd = open(native.c_str(), (onlyReadsAttributes ? O_PATH : O_RDONLY) | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            FailWithErrno();
        return fd < 0 ? WinFileHandle_Invalid : fd;
    }
    if (exists && disposition == WinFileCreate_New)
    {
        Fail(WinError_FileExists);
        return WinFileHandle_Invalid;
    }
    if (exists && (wantsWrite || disposition == WinFileCreate_Always || disposition == WinFileTruncate_Existing) &&
        IsReadOnlyMode(info))
    {
        Fail(WinError_AccessDenied);
        return WinFileHandle_Invalid;
    }

    int openFlags = O_CLOEXEC;
    if (onlyReadsAttributes)
        openFlags |= O_PATH;
    else
        openFlags |= wantsWrite ? (wantsRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (disposition)
    {
        case WinFileCreate_New: openFlags |= O_CREAT | O_EXCL; break;
        case WinFileCreate_Always: openFlags |= O_CREAT | (wantsWrite ? O_TRUNC : 0); break;
        case WinFileOpen_Existing: break;
        case WinFileOpen_Always: openFlags |= O_CREAT; break;
        case WinFileTruncate_Existing:
            if (!wantsWrite)
            {
                Fail(WinError_InvalidParameter);
                return WinFileHandle_Invalid;
            }
            openFlags |= O_TRUNC;
            break;
        default: Fail(WinError_InvalidParameter); return WinFileHandle_Invalid;
    }
    if (flags & WinFileFlag_WriteThrough)
        openFlags |= O_DSYNC;
    std::optional<CFolderChange> change;
    if (!exists && (openFlags & O_CREAT))
        change.emplace(std::initializer_list<std::string>{native});
    const int fd = open(native.c_str(), openFlags, 0666);
    if (fd < 0)
    {
        FailWithErrno();
        if (errno == ENOENT && disposition != WinFileOpen_Existing && disposition != WinFileTruncate_Existing)
            LastError = WinError_PathNotFound;
        return WinFileHandle_Invalid;
    }
    return fd;
}

std::uint32_t WinFile_Close(WinFileHandle handle)
{
    if (handle < 0)
        return Fail(WinError_InvalidHandle);
    // The descriptor is released even when close reports a late write error.
    return close(handle) == 0 ? 1 : FailWithErrno();
}

std::uint32_t WinFile_Read(WinFileHandle handle, void* buffer, std::uint32_t size, std::uint32_t* outRead)
{
    std::uint32_t done = 0;
    std::uint32_t result = 1;
    while (done < size)
    {
        const ssize_t count = read(handle, static_cast<char*>(buffer) + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            result = FailWithErrno();
            break;
        }
        if (count == 0)
            break;
        done += std::uint32_t(count);
    }
    if (outRead)
        *outRead = done;
    return result;
}

std::uint32_t WinFile_Write(WinFileHandle handle, const void* data, std::uint32_t size, std::uint32_t* outWritten)
{
    std::uint32_t done = 0;
    std::uint32_t result = 1;
    while (done < size)
    {
        const ssize_t count = write(handle, static_cast<const char*>(data) + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            if (count == 0)
                errno = ENOSPC;
            result = FailWithErrno();
            break;
        }
        done += std::uint32_t(count);
    }
    if (outWritten)
        *outWritten = done;
    return result;
}

std::uint32_t WinFile_SetPointer(WinFileHandle handle, std::int64_t distance, std::uint32_t method,
                                 std::int64_t* outPosition)
{
    const int whence = method == WinFileMove_Begin ? SEEK_SET : method == WinFileMove_Current ? SEEK_CUR : SEEK_END;
    if (method > WinFileMove_End)
        return Fail(WinError_InvalidParameter);
    const off_t position = lseek(handle, off_t(distance), whence);
    if (position < 0)
        return FailWithErrno();
    if (outPosition)
        *outPosition = std::int64_t(position);
    return 1;
}

std::uint32_t WinFile_GetSize(WinFileHandle handle, std::uint64_t* outSize)
{
    struct stat info;
    if (fstat(handle, &info) != 0)
        return FailWithErrno();
    *outSize = S_ISDIR(info.st_mode) ? 0 : std::uint64_t(info.st_size);
    return 1;
}

namespace
{

// The birth time of the entry name in the folder folderFd (an empty name: of
// folderFd itself) when the file system keeps one, else the status-change time.
std::uint64_t CreationTimeOf(int folderFd, const char* name, const struct stat& info)
{
#ifdef STATX_BTIME
    struct statx extended;
    const int flags = name[0] ? 0 : AT_EMPTY_PATH;
    if (statx(folderFd, name, flags, STATX_BTIME, &extended) == 0 && (extended.stx_mask & STATX_BTIME))
    {
        timespec birth;
        birth.tv_sec = time_t(extended.stx_btime.tv_sec);
        birth.tv_nsec = long(extended.stx_btime.tv_nsec);
        return FileTimeFromTimespec(birth);
    }
#else
    (void)folderFd;
    (void)name;
#endif
    return FileTimeFromTimespec(info.st_ctim);
}

} // namespace

std::uint32_t WinFile_GetTimes(WinFileHandle handle, std::uint64_t* outCreation, std::uint64_t* outLastAccess,
                               std::uint64_t* outLastWrite)
{
    struct stat info;
    if (fstat(handle, &info) != 0)
        return FailWithErrno();
    if (outCreation)
        *outCreation = CreationTimeOf(handle, "", info);
    if (outLastAccess)
        *outLastAccess = FileTimeFromTimespec(info.st_atim);
    if (outLastWrite)
        *outLastWrite = FileTimeFromTimespec(info.st_mtim);
    return 1;
}

std::uint32_t WinFile_SetTimes(WinFileHandle handle, const std::uint64_t* creation, const std::uint64_t* lastAccess,
                               const std::uint64_t* lastWrite)
{
    (void)creation;
    // As Windows, a time of 0 leaves that time as it is.
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = times[0];
    if (lastAccess && *lastAccess)
        times[0] = TimespecFromFileTime(*lastAccess);
    if (lastWrite && *lastWrite)
        times[1] = TimespecFromFileTime(*lastWrite);
    struct stat info;
    FolderStamp before;
    const bool isFolder = fstat(handle, &info) == 0 && StampFromStatus(info, before);
    if (futimens(handle, times) != 0)
        return FailWithErrno();
    FolderStamp after;
    if (isFolder && fstat(handle, &info) == 0 && StampFromStatus(info, after))
        FolderNames().AfterTimesSet(before, after);
    return 1;
}

// ---------------------------------------------------------------------------
// Files and folders by path

std::uint32_t WinFile_Delete(const std::uint16_t* path, std::uint32_t length)
{
    std::string native;
    struct stat info;
    if (!ToNative(path, length, native))
        return 0;
    if (lstat(native.c_str(), &info) != 0)
        return FailWithErrno();
    if (S_ISDIR(info.st_mode) || (S_ISREG(info.st_mode) && IsReadOnlyMode(info)))
        return Fail(WinError_AccessDenied);
    const CFolderChange change{native};
    return unlink(native.c_str()) == 0 ? 1 : FailWithErrno();
}

std::uint32_t WinFile_CreateDirectory(const std::uint16_t* path, std::uint32_t length)
{
    std::string native;
    if (!ToNative(path, length, native))
        return 0;
    const CFolderChange change{native};
    if (mkdir(native.c_str(), 0777) == 0)
        return 1;
    if (errno == ENOENT)
        return Fail(WinError_PathNotFound);
    return FailWithErrno();
}

namespace
{

// Renames without replacing: atomically where the file system can, else by a
// hard link, else (file systems with neither) by a test and a rename.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    struct stat info;
    if (lstat(from.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && link(from.c_str(), to.c_str()) == 0)
    {
        unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST)
        return -1;
    if (lstat(to.c_str(), &info) == 0)
    {
        errno = EEXIST;
        return -1;
    }
    return rename(from.c_str(), to.c_str());
}

bool CopyBytes(int from, int to)
{
    std::vector<char> buffer(1 << 16);
    for (;;)
    {
        const ssize_t count = read(from, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        std::uint32_t written = 0;
        if (!WinFile_Write(to, buffer.data(), std::uint32_t(count), &written))
            return false;
    }
}

// Copies a regular file to a temporary file beside the destination and renames
// it over the destination (or beside it only when the name is free).
std::uint32_t CopyNative(const std::string& source, const std::string& destination, bool failIfExists,
                         bool writeThrough)
{
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FailWithErrno();
    struct stat info;
    if (fstat(in, &info) != 0)
    {
        const std::uint32_t error = ErrorFromErrno(errno);
        close(in);
        return Fail(error);
    }
    if (!S_ISREG(info.st_mode))
    {
        close(in);
        return Fail(WinError_AccessDenied);
    }
    struct stat target;
    if (stat(destination.c_str(), &target) == 0)
    {
        std::uint32_t error = WinError_Success;
        if (failIfExists)
            error = WinError_FileExists;
        else if (S_ISDIR(target.st_mode) || IsReadOnlyMode(target))
            error = WinError_AccessDenied;
        else if (target.st_dev == info.st_dev && target.st_ino == info.st_ino)
            error = WinError_SharingViolation;
        if (error != WinError_Success)
        {
            close(in);
            return Fail(error);
        }
    }

    std::string temporary = NativeParent(destination) + "/.torvu-copy-XXXXXX";
    const int out = mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0)
    {
        const std::uint32_t error = errno == ENOENT ? WinError_PathNotFound : ErrorFromErrno(errno);
        close(in);
        return Fail(error);
    }
    timespec times[2] = {info.st_atim, info.st_mtim};
    bool ok = CopyBytes(in, out);
    std::uint32_t error = ok ? WinError_Success : ErrorFromErrno(errno);
    close(in);
    ok = ok && fchmod(out, info.st_mode & 0777) == 0 && futimens(out, times) == 0 && (!writeThrough || fsync(out) == 0);
    if (!ok && error == WinError_Success)
        error = ErrorFromErrno(errno);
    if (close(out) != 0 && ok)
    {
        ok = false;
        error = ErrorFromErrno(errno);
    }
    const auto moveIntoPlace = [&]() {
        return failIfExists ? RenameNoReplace(temporary, destination) : rename(temporary.c_str(), destination.c_str());
    };
    if (ok && moveIntoPlace() != 0)
    {
        ok = false;
        error = errno == EEXIST ? WinError_FileExists : ErrorFromErrno(errno);
    }
    if (!ok)
    {
        unlink(temporary.c_str());
        return Fail(error);
    }
    return 1;
}

} // namespace

std::uint32_t WinFile_Copy(const std::uint16_t* source, std::uint32_t sourceLength, const std::uint16_t* destination,
                           std::uint32_t destinationLength, std::uint32_t failIfExists)
{
    std::string from;
    std::string to;
    if (!ToNative(source, sourceLength, from) || !ToNative(destination, destinationLength, to))
        return 0;
    const CFolderChange change{to};
    return CopyNative(from, to, failIfExists != 0, false);
}

std::uint32_t WinFile_Move(const std::uint16_t* source, std::uint32_t sourceLength, const std::uint16_t* destination,
                           std::uint32_t destinationLength, std::uint32_t flags)
{
    std::string from;
    EnginePath target;
    if (!ToNative(source, sourceLength, from) || !ParseEnginePath(destination, destinationLength, target))
        return 0;
    std::string to = ResolveCase(target);
    struct stat info;
    if (lstat(from.c_str(), &info) != 0)
        return FailWithErrno();
    if (to == from)
    {
        // The destination names the source in another letter case: the file
        // takes the name as written.
        if (target.Components.empty())
            return Fail(WinError_AccessDenied);
        to = NativeParent(from) + "/" + target.Components.back();
        if (to == from)
            return 1;
        const CFolderChange change{from, to};
        return rename(from.c_str(), to.c_str()) == 0 ? 1 : FailWithErrno();
    }
    const bool replace = (flags & WinFileMoveFlag_ReplaceExisting) != 0;
    struct stat existing;
    if (lstat(to.c_str(), &existing) == 0)
    {
        if (!replace)
            return Fail(WinError_AlreadyExists);
        if (S_ISDIR(existing.st_mode) || IsReadOnlyMode(existing))
            return Fail(WinError_AccessDenied);
    }
    const CFolderChange change{from, to};
    if ((replace ? rename(from.c_str(), to.c_str()) : RenameNoReplace(from, to)) == 0)
        return 1;
    if (errno != EXDEV || !(flags & WinFileMoveFlag_CopyAllowed) || !S_ISREG(info.st_mode))
        return errno == EEXIST ? Fail(WinError_AlreadyExists) : FailWithErrno();
    // Across file systems: copy, then delete the source. When the source stays,
    // the move failed although the copy is in place.
    if (!CopyNative(from, to, !replace, (flags & WinFileMoveFlag_WriteThrough) != 0))
        return 0;
    return unlink(from.c_str()) == 0 ? 1 : FailWithErrno();
}

namespace
{

// The process's file-creation mask, read without changing it (umask() can only
// be read by setting it, which would race with other threads creating files).
mode_t CurrentUmask()
{
    FILE* status = fopen("/proc/self/status", "re");
    unsigned mask = 022;
    if (status)
    {
        char line[256];
        while (fgets(line, sizeof(line), status))
            if (std::strncmp(line, "Umask:", 6) == 0 && sscanf(line + 6, "%o", &mask) == 1)
                break;
        fclose(status);
    }
    return mode_t(mask & 0777);
}

} // namespace

std::uint32_t WinFile_GetTempFileName(const std::uint16_t* folder, std::uint32_t folderLength,
                                      const std::uint16_t* prefix, std::uint32_t prefixLength, std::uint16_t* out)
{
    std::string native;
    if (!ToNative(folder, folderLength, native))
        return 0;
    struct stat info;
    if (stat(native.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return Fail(WinError_PathNotFound);
    const std::uint32_t prefixUnits = prefixLength < 3 ? prefixLength : 3;
    std::string prefixText;
    for (std::uint32_t i = 0; i < prefixUnits; i++)
        if (IsSeparator(prefix[i]) || IsForbiddenInPath(prefix[i], false))
            return Fail(WinError_InvalidName);
    if (!Utf16ToUtf8(prefix, prefixUnits, prefixText))
        return Fail(WinError_InvalidName);

    std::string pattern = native;
    if (pattern.back() != '/')
        pattern += '/';
    const std::size_t nameStart = pattern.size();
    pattern += prefixText + "XXXXXX.tmp";
    CFolderChange change;
    change.Watch(native);
    const int fd = mkostemps(pattern.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return FailWithErrno();
    change.Track(pattern);
    // The temporary file usually becomes the saved file by a rename: it gets
    // the mode any new file gets (0666 less the umask), not mkstemp's 0600.
    // This program never changes its mask: it is read once per process.
    static const mode_t mask = CurrentUmask();
    const int modeSet = fchmod(fd, 0666 & ~mask);
    close(fd);
    if (modeSet != 0)
    {
        const int error = errno;
        unlink(pattern.c_str());
        errno = error;
        return FailWithErrno();
    }

    std::vector<std::uint16_t> name;
    Utf8ToUtf16(pattern.data() + nameStart, pattern.size() - nameStart, name);
    const bool addSeparator = !IsSeparator(folder[folderLength - 1]);
    const std::uint32_t length = folderLength + (addSeparator ? 1 : 0) + std::uint32_t(name.size());
    if (length > WinPath_MaxLength)
    {
        unlink(pattern.c_str());
        return Fail(WinError_FilenameTooLong);
    }
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < folderLength; i++)
        out[at++] = folder[i];
    if (addSeparator)
        out[at++] = '\\';
    for (std::uint16_t unit : name)
        out[at++] = unit;
    out[at] = 0;
    return at;
}

// ---------------------------------------------------------------------------
// Folder searches

struct WinFind
{
    std::vector<WinFindData> Entries;
    std::size_t Next = 0;
};

namespace
{

std::uint16_t FoldUnit(std::uint16_t unit)
{
    return std::uint16_t(FoldCase(unit));
}

bool MatchWildcards(const std::uint16_t* pattern, std::uint32_t patternLength, const std::uint16_t* name,
                    std::uint32_t nameLength)
{
    std::uint32_t p = 0;
    std::uint32_t n = 0;
    std::uint32_t starAt = 0xFFFFFFFFu;
    std::uint32_t starName = 0;
    while (n < nameLength)
    {
        if (p < patternLength && pattern[p] == '*')
        {
            starAt = p++;
            starName = n;
        }
        else if (p < patternLength && (pattern[p] == '?' || FoldUnit(pattern[p]) == FoldUnit(name[n])))
        {
            p++;
            n++;
        }
        else if (starAt != 0xFFFFFFFFu)
        {
            p = starAt + 1;
            n = ++starName;
        }
        else
            return false;
    }
    while (p < patternLength && pattern[p] == '*')
        p++;
    return p == patternLength;
}

bool MatchPattern(const std::vector<std::uint16_t>& pattern, const std::uint16_t* name, std::uint32_t nameLength)
{
    const std::uint32_t length = std::uint32_t(pattern.size());
    if (MatchWildcards(pattern.data(), length, name, nameLength))
        return true;
    // As on Windows, a final ".*" may match nothing: "*.*" finds "README".
    return length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*' &&
           MatchWildcards(pattern.data(), length - 2, name, nameLength);
}

bool NameLess(const WinFindData& a, const WinFindData& b)
{
    const std::uint32_t common = std::min(a.NameLength, b.NameLength);
    for (std::uint32_t i = 0; i < common; i++)
    {
        const std::uint16_t fa = FoldUnit(a.Name[i]);
        const std::uint16_t fb = FoldUnit(b.Name[i]);
        if (fa != fb)
            return fa < fb;
    }
    if (a.NameLength != b.NameLength)
        return a.NameLength < b.NameLength;
    return std::lexicographical_compare(a.Name, a.Name + a.NameLength, b.Name, b.Name + b.NameLength);
}

// The name (UTF-8) matches the search pattern; names an engine path cannot
// hold never do.
bool MatchesName(const std::vector<std::uint16_t>& pattern, const std::string& name)
{
    std::vector<std::uint16_t> units;
    return Utf8ToUtf16(name.data(), name.size(), units) &&
           MatchPattern(pattern, units.data(), std::uint32_t(units.size()));
}

bool FillFindData(int folderFd, const char* name, WinFindData& out)
{
    std::vector<std::uint16_t> units;
    if (!Utf8ToUtf16(name, std::strlen(name), units) || units.size() > WinPath_MaxLength)
        return false;
    for (std::uint16_t unit : units)
        if (unit == '\\' || unit == ':')
            return false;
    struct stat info;
    EntryStatCount++;
    if (fstatat(folderFd, name, &info, 0) != 0 && fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    out.Attributes = 0;
    if (S_ISDIR(info.st_mode))
        out.Attributes |= WinFileAttribute_Directory;
    if (IsReadOnlyMode(info))
        out.Attributes |= WinFileAttribute_ReadOnly;
    if (!out.Attributes)
        out.Attributes = WinFileAttribute_Normal;
    out.CreationTime = CreationTimeOf(folderFd, name, info);
    out.LastAccessTime = FileTimeFromTimespec(info.st_atim);
    out.LastWriteTime = FileTimeFromTimespec(info.st_mtim);
    out.FileSize = S_ISDIR(info.st_mode) ? 0 : std::uint64_t(info.st_size);
    out.NameLength = std::uint32_t(units.size());
    std::copy(units.begin(), units.end(), out.Name);
    out.Name[out.NameLength] = 0;
    return true;
}

} // namespace

WinFind* WinFind_First(const std::uint16_t* pattern, std::uint32_t length, WinFindData* out)
{
    // The folder runs up to the last separator (or the drive), the name pattern after it.
    std::uint32_t nameStart = 0;
    for (std::uint32_t i = 0; i < length; i++)
        if (IsSeparator(pattern[i]))
            nameStart = i + 1;
    if (nameStart == 0 && length >= 2 && pattern[1] == ':')
        nameStart = 2;
    if (nameStart == length)
    {
        Fail(WinError_FileNotFound);
        return nullptr;
    }
    std::vector<std::uint16_t> namePattern(pattern + nameStart, pattern + length);
    for (std::uint16_t unit : namePattern)
        if (IsForbiddenInPath(unit, true))
        {
            Fail(WinError_InvalidName);
            return nullptr;
        }

    static const std::uint16_t currentFolder[] = {'.'};
    std::string native;
    if (!ToNative(nameStart ? pattern : currentFolder, nameStart ? nameStart : 1, native))
        return nullptr;
    // Only the names that match are looked at on the disk: a search for one
    // name costs one status read, whatever the size of the folder.
    std::string literal;
    const bool isLiteral = std::find_if(namePattern.begin(), namePattern.end(), [](std::uint16_t unit) {
                               return unit == '*' || unit == '?';
                           }) == namePattern.end();
    if (isLiteral && !Utf16ToUtf8(namePattern.data(), std::uint32_t(namePattern.size()), literal))
    {
        Fail(WinError_InvalidName);
        return nullptr;
    }
    std::vector<std::string> names;
    const int folderFd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 || !FolderNames().Names(native, isLiteral ? &literal : nullptr, names))
    {
        if (folderFd >= 0)
            close(folderFd);
        Fail(WinError_PathNotFound);
        return nullptr;
    }
    WinFind* find = new WinFind();
    WinFindData data;
    for (const std::string& name : names)
        if (MatchesName(namePattern, name) && FillFindData(folderFd, name.c_str(), data))
            find->Entries.push_back(data);
    close(folderFd);
    if (find->Entries.empty())
    {
        delete find;
        Fail(WinError_FileNotFound);
        return nullptr;
    }
    std::sort(find->Entries.begin(), find->Entries.end(), NameLess);
    *out = find->Entries[0];
    find->Next = 1;
    return find;
}

std::uint32_t WinFind_Next(WinFind* find, WinFindData* out)
{
    if (!find)
        return Fail(WinError_InvalidHandle);
    if (find->Next >= find->Entries.size())
        return Fail(WinError_NoMoreFiles);
    *out = find->Entries[find->Next++];
    return 1;
}

void WinFind_Close(WinFind* find)
{
    delete find;
}

WinFileSystemCounts WinFileSystem_GetCounts()
{
    return {FolderReadCount.load(), EntryStatCount.load()};
}

// ---------------------------------------------------------------------------
// Kept folder names for native paths

bool WinFolder_FindFileNoCase(const char* nativeFolder, const char* name, char* out, std::uint32_t capacity)
{
    if (!nativeFolder || !name || !out || !capacity)
        return Fail(WinError_InvalidParameter);
    const std::string folder = FolderKey(nativeFolder);
    const std::string wanted = name;
    std::vector<std::string> names;
    if (!FolderNames().Names(folder, &wanted, names))
        return Fail(WinError_PathNotFound);
    std::sort(names.begin(), names.end());
    for (const std::string& found : names)
    {
        struct stat info;
        const std::string path = folder == "/" ? "/" + found : folder + "/" + found;
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (found.size() + 1 > capacity)
            return Fail(WinError_InsufficientBuffer);
        std::memcpy(out, found.c_str(), found.size() + 1);
        return true;
    }
    return Fail(WinError_FileNotFound);
}

struct WinFolderChange
{
    CFolderChange Change;
};

WinFolderChange* WinFolderChange_Begin(const char* const* nativePaths, std::uint32_t count)
{
    WinFolderChange* change = new WinFolderChange;
    for (std::uint32_t i = 0; i < count; i++)
        if (nativePaths[i])
            change->Change.Track(nativePaths[i]);
    return change;
}

void WinFolderChange_End(WinFolderChange* change)
{
    delete change;
}

// ---------------------------------------------------------------------------
// Native helpers the platform's other services share

namespace WinFileSystemShared
{

bool IsAbsoluteNative(const char* path)
{
    return path && path[0] == '/';
}

bool ReadWholeFile(const std::string& native, std::string& out)
{
    FILE* file = fopen(native.c_str(), "rb");
    if (!file)
        return FailWithErrno();
    out.clear();
    char buffer[4096];
    std::size_t count = 0;
    while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0 && out.size() < (16u << 20))
        out.append(buffer, count);
    fclose(file);
    return true;
}

} // namespace WinFileSystemShared
