#include "ImporterOutputSet.h"

#include "ImporterFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace
{

// The unique name is reserved by creating it, and freed again for the link:
// should another process take it in between, a few more names are tried.
constexpr int KeepNameAttempts = 8;

std::string Reason(int number)
{
    return std::strerror(number);
}

std::string Shown(const fs::path& path)
{
    return ImporterFiles_Printable(path.string());
}

// A copy of the regular file source (bytes, mode, time of change) in a new
// file kept, for a file system without hard links.
bool CopyKept(const fs::path& source, const fs::path& kept, std::string* why)
{
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(source, error)))
    {
        *why = error ? error.message() : "it is not a regular file";
        return false;
    }
    const fs::file_time_type changed = fs::last_write_time(source, error);
    if (error)
    {
        *why = error.message();
        return false;
    }
    // The copy refuses a name someone else took meanwhile; that file stays.
    fs::copy_file(source, kept, fs::copy_options::none, error);
    if (error == std::errc::file_exists)
    {
        *why = error.message();
        return false;
    }
    if (!error)
        fs::last_write_time(kept, changed, error);
    if (error)
    {
        *why = error.message();
        std::error_code ignored;
        fs::remove(kept, ignored); // a partial copy is no kept file
    }
    return !error;
}

// A hidden name beside target that no other file has, holding target's bytes.
bool KeepBeside(const fs::path& target, fs::path& kept, std::string* why)
{
    for (int attempt = 0; attempt < KeepNameAttempts; attempt++)
    {
        std::string hidden = ".";
        hidden += target.filename().string();
        hidden += ".keep-XXXXXX";
        std::string name = (target.parent_path() / hidden).string();
        const int reserved = mkstemp(name.data());
        if (reserved < 0)
        {
            *why = Reason(errno);
            return false;
        }
        close(reserved);
        unlink(name.c_str());
        kept = name;
        if (link(target.c_str(), name.c_str()) == 0)
            return true;
        if (errno != EEXIST)
            return CopyKept(target, kept, why);
    }
    *why = "no free name for the old file's copy";
    return false;
}

bool SameFile(const fs::path& a, const fs::path& b)
{
    struct stat first, second;
    return lstat(a.c_str(), &first) == 0 && lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace

CImporterOutputSet::~CImporterOutputSet()
{
    if (Pending)
        Rollback();
}

bool CImporterOutputSet::Keep(const fs::path& target, std::string* why)
{
    for (const SEntry& entry : Entries)
        if (entry.Target == target)
            return true;
    std::string reason;
    struct stat info;
    if (lstat(target.c_str(), &info) != 0)
    {
        if (errno != ENOENT)
        {
            *why = Reason(errno);
            return false;
        }
        RememberMissingFolders(target.parent_path());
        Entries.push_back({target, {}});
        Pending = true;
        return true;
    }
    fs::path kept;
    if (!KeepBeside(target, kept, &reason))
    {
        *why = "the old file cannot be kept until the run ends: " + reason;
        return false;
    }
    Entries.push_back({target, kept});
    Pending = true;
    return true;
}

bool CImporterOutputSet::MakeFolder(const fs::path& folder, std::string* why)
{
    RememberMissingFolders(folder);
    Pending = true;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        *why = error.message();
    return !error;
}

void CImporterOutputSet::RememberMissingFolders(const fs::path& folder)
{
    for (fs::path level = folder; !level.empty() && level != level.root_path(); level = level.parent_path())
    {
        struct stat info;
        if (lstat(level.c_str(), &info) == 0 || errno != ENOENT)
            break;
        if (std::find(NewFolders.begin(), NewFolders.end(), level) == NewFolders.end())
            NewFolders.push_back(level);
    }
}

void CImporterOutputSet::Report(std::string line)
{
    Reports.push_back(std::move(line));
}

std::vector<std::string> CImporterOutputSet::Commit()
{
    for (const SEntry& entry : Entries)
        if (!entry.Kept.empty())
            unlink(entry.Kept.c_str());
    Entries.clear();
    NewFolders.clear();
    Pending = false;
    std::vector<std::string> lines;
    lines.swap(Reports);
    return lines;
}

std::vector<std::string> CImporterOutputSet::Rollback()
{
    std::vector<std::string> lines;
    for (auto entry = Entries.rbegin(); entry != Entries.rend(); ++entry)
    {
        struct stat info;
        if (entry->Kept.empty())
        {
            if (lstat(entry->Target.c_str(), &info) == 0 && unlink(entry->Target.c_str()) != 0)
                lines.push_back("cannot remove " + Shown(entry->Target) + ": " + Reason(errno));
        }
        else if (SameFile(entry->Kept, entry->Target))
            unlink(entry->Kept.c_str()); // never replaced: a rename of a link over itself would keep both names
        else if (rename(entry->Kept.c_str(), entry->Target.c_str()) != 0)
            lines.push_back("cannot put back " + Shown(entry->Target) + ": " + Reason(errno) +
                            " (the old file is kept as " + Shown(entry->Kept.filename()) + ")");
    }
    // Inner folders first; a folder that holds anything stays.
    std::sort(NewFolders.begin(), NewFolders.end(),
              [](const fs::path& a, const fs::path& b) { return a.native().size() > b.native().size(); });
    for (const fs::path& folder : NewFolders)
        rmdir(folder.c_str());
    Entries.clear();
    NewFolders.clear();
    Reports.clear();
    Pending = false;
    return lines;
}
