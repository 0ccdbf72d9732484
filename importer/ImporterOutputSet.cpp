#include "ImporterOutputSet.h"

#include "ClassicRunFiles.h"
#include "ImporterFiles.h"

#include "windows/WinFileSystem.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

namespace fs = std::filesystem;

namespace
{

// The run's own names beside the outputs: hidden, and of a form no output has.
constexpr SClassicRunFileForm TemporaryForm{".Tor", ".tmp"};
constexpr SClassicRunFileForm KeptForm{".Tor", ".keep"};
constexpr SClassicRunFileForm OwnForms[] = {TemporaryForm, KeptForm};
// Names of the run's own are numbered; one another process holds (a process
// of the same number long gone) is passed over.
constexpr u32 OwnNameAttempts = 1000;

using SRunFileName = char[ClassicRunFiles_MaxNameLength + 1];

} // namespace

// Which file a name stands for: its device and inode, and for a file the set
// wrote its size and time of change too (an inode freed when another run
// replaced the file may be given to a later file).
struct SImporterFileId
{
    dev_t Device = 0;
    ino_t Inode = 0;
    bool IsSet = false;
    bool WithContent = false;
    off_t Size = 0;
    timespec Modified{};

    static SImporterFileId Of(const struct stat& info) { return {info.st_dev, info.st_ino, true, false, 0, {}}; }
    static SImporterFileId WithContentOf(const struct stat& info)
    {
        return {info.st_dev, info.st_ino, true, true, info.st_size, info.st_mtim};
    }
    bool Is(const struct stat& info) const
    {
        return IsSet && info.st_dev == Device && info.st_ino == Inode &&
               (!WithContent || (info.st_size == Size && info.st_mtim.tv_sec == Modified.tv_sec &&
                                 info.st_mtim.tv_nsec == Modified.tv_nsec));
    }
};

// A folder the set writes in (Fd, as it was resolved), or made (ParentFd and
// Name: where it lies), or both.
struct SImporterOutputFolder
{
    SImporterOutputFolder* Next = nullptr;
    int Fd = -1;
    SImporterFileId Id;
    int ParentFd = -1; // -1: a folder the set did not make
    char Name[NAME_MAX + 1] = {};
};

// A target the set wrote or is writing.
struct SImporterOutputFile
{
    SImporterOutputFile* Next = nullptr;
    const SImporterOutputFolder* Folder = nullptr;
    char Name[NAME_MAX + 1] = {};
    SRunFileName TemporaryName = {}; // while the set's temporary file exists
    SImporterFileId Temporary;       // the file being written
    SImporterFileId Written;         // the file the set's last rename put in place (set with it)
    SRunFileName KeptName = {};      // empty: the target was new
    SImporterFileId Kept;
    int RestoreError = 0; // why the kept file could not be put back
    std::filesystem::path Relative; // below the user folder, for the lines
    std::string Native; // where the file layer knows the target
};

namespace
{

// Every change to the sets' records, and the take-back, hold this lock; a
// take-back never gives it back, so that no write follows it. The signals
// that stop a run wait while a thread holds it, and nothing in it allocates:
// an end of the run that comes inside it finds the records whole.
std::atomic<pid_t> LockOwner{0};
bool Ended = false;
CImporterOutputSet* PendingSets = nullptr;
std::atomic<ImporterOutputStepHook> StepHook{nullptr};
// Each process numbers its own names once.
std::atomic<u32> NextNumber{1};

class CTakeBackLock
{
public:
    CTakeBackLock()
    {
        sigset_t stops;
        sigemptyset(&stops);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&stops, signal);
        pthread_sigmask(SIG_BLOCK, &stops, &Previous);
        const pid_t self = gettid();
        for (pid_t free = 0; !LockOwner.compare_exchange_weak(free, self); free = 0)
            sched_yield();
    }
    ~CTakeBackLock()
    {
        LockOwner.store(0);
        pthread_sigmask(SIG_SETMASK, &Previous, nullptr);
    }
    CTakeBackLock(const CTakeBackLock&) = delete;
    CTakeBackLock& operator=(const CTakeBackLock&) = delete;

private:
    sigset_t Previous;
};

void Step(EImporterOutputStep step, const fs::path& relative)
{
    if (const ImporterOutputStepHook hook = StepHook.load())
        hook(step, relative);
}

std::string Reason(int number)
{
    return std::strerror(number);
}

// Why bytes did not reach the disk: the system's reason, the full disk and a
// file past the system's largest size in the words of a user.
std::string WriteReason(int number)
{
    if (number == ENOSPC || number == EFBIG || number == EDQUOT)
        return "the disk is full, or the file is larger than the system allows";
    return Reason(number);
}

bool CopyName(char* out, size_t capacity, const char* name)
{
    const size_t length = std::strlen(name);
    if (length + 1 > capacity)
        return false;
    std::memcpy(out, name, length + 1);
    return true;
}

bool IsNamed(int folder, const char* name, const SImporterFileId& id)
{
    struct stat info;
    return name[0] && fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && id.Is(info);
}

// The take-back of one file, with system calls alone: the set's temporary
// file goes; the target, while it is still the file the set wrote, is
// removed (it was new) or replaced by the kept old file; a kept file that is
// not needed goes.
void TakeBackFile(SImporterOutputFile& file)
{
    const int folder = file.Folder->Fd;
    if (IsNamed(folder, file.TemporaryName, file.Temporary))
        unlinkat(folder, file.TemporaryName, 0);
    file.TemporaryName[0] = 0;
    struct stat target;
    const bool ours = fstatat(folder, file.Name, &target, AT_SYMLINK_NOFOLLOW) == 0 && file.Written.Is(target);
    if (!file.KeptName[0])
    {
        if (ours)
            unlinkat(folder, file.Name, 0);
        return;
    }
    if (!IsNamed(folder, file.KeptName, file.Kept))
        return;
    if (!ours)
        unlinkat(folder, file.KeptName, 0); // still the old file, or another run's newer one
    else if (renameat(folder, file.KeptName, folder, file.Name) != 0)
        file.RestoreError = errno;
}

// Folders the set made, inner ones first (they were made later): each while
// it is the one made and empty.
void TakeBackFolders(SImporterOutputFolder* folders)
{
    for (SImporterOutputFolder* folder = folders; folder; folder = folder->Next)
        if (folder->ParentFd >= 0 && IsNamed(folder->ParentFd, folder->Name, folder->Id))
            unlinkat(folder->ParentFd, folder->Name, AT_REMOVEDIR);
}

void TakeBackSet(SImporterOutputFile* files, SImporterOutputFolder* folders)
{
    for (SImporterOutputFile* file = files; file; file = file->Next)
        TakeBackFile(*file);
    TakeBackFolders(folders);
}

// Changes the set makes to a folder's entries, told to the file layer, so that
// the names it keeps of the folder stay current instead of being read again at
// the next lookup there (a first run over many sources in one folder would
// read it once per source). The run's own hidden names are never looked up:
// the targets are the names told.
class CFolderChangeScope
{
public:
    explicit CFolderChangeScope(const std::vector<std::string>& nativePaths)
    {
        std::vector<const char*> paths;
        for (const std::string& path : nativePaths)
            paths.push_back(path.c_str());
        Change = WinFolderChange_Begin(paths.data(), u32(paths.size()));
    }
    ~CFolderChangeScope() { WinFolderChange_End(Change); }
    CFolderChangeScope(const CFolderChangeScope&) = delete;
    CFolderChangeScope& operator=(const CFolderChangeScope&) = delete;

private:
    WinFolderChange* Change;
};

// Whether the regular file open at fd holds exactly the bytes.
bool HoldsBytes(int fd, const char* data, size_t size)
{
    std::vector<char> buffer(size_t(1) << 18);
    size_t at = 0;
    for (;;)
    {
        const ssize_t count = read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count == 0 && at == size;
        if (at + size_t(count) > size || std::memcmp(buffer.data(), data + at, size_t(count)) != 0)
            return false;
        at += size_t(count);
    }
}

bool WriteAll(int fd, const char* data, size_t size, int* error)
{
    while (size)
    {
        const ssize_t count = write(fd, data, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            *error = count < 0 ? errno : ENOSPC;
            return false;
        }
        data += count;
        size -= size_t(count);
    }
    return true;
}

bool CopyInto(int from, int to, int* error)
{
    std::vector<char> buffer(size_t(1) << 18);
    for (;;)
    {
        const ssize_t count = read(from, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            *error = errno;
            return false;
        }
        if (count == 0)
            return true;
        if (!WriteAll(to, buffer.data(), size_t(count), error))
            return false;
    }
}

// Folders cleared of what runs that no longer exist left there, once each per
// process (a process forked from another starts its own list).
std::mutex SweptLock;
std::vector<std::pair<dev_t, ino_t>> Swept;
pid_t SweptBy = 0;

void RemoveLeftoversOnce(const SImporterOutputFolder& folder)
{
    {
        const std::lock_guard<std::mutex> lock(SweptLock);
        if (std::exchange(SweptBy, getpid()) != getpid())
            Swept.clear();
        const std::pair<dev_t, ino_t> id{folder.Id.Device, folder.Id.Inode};
        if (std::find(Swept.begin(), Swept.end(), id) != Swept.end())
            return;
        Swept.push_back(id);
    }
    ClassicRunFiles_RemoveLeftovers(folder.Fd, OwnForms, u32(std::size(OwnForms)));
}

// Why the folder reached through parent / name cannot be written in.
std::string WhyNotFolder(int parent, const char* name, const fs::path& shown, int error)
{
    struct stat info;
    if (fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (S_ISLNK(info.st_mode))
            return "the folder " + ImporterFiles_EnginePath(shown) + " is a symbolic link, which is not followed";
        if (!S_ISDIR(info.st_mode))
            return ImporterFiles_EnginePath(shown) + " is no folder";
    }
    return Reason(error);
}

} // namespace

CImporterOutputSet::CImporterOutputSet(const fs::path& userFolder) : UserFolder(userFolder), Owner(getpid()) {}

CImporterOutputSet::~CImporterOutputSet()
{
    if (Pending)
        Rollback();
    Close();
}

// The folder below the user folder, opened one step at a time without
// following a link, missing folders made (and remembered) on the way.
SImporterOutputFolder* CImporterOutputSet::Resolve(const fs::path& folder, std::string* why)
{
    int fd = open(UserFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
    {
        *why = "the user folder cannot be opened: " + Reason(errno);
        return nullptr;
    }
    fs::path reached;
    for (const fs::path& part : folder)
    {
        const std::string name = part.string();
        if (name.empty() || name == ".")
            continue;
        reached /= part;
        if (name == ".." || name.size() > NAME_MAX)
        {
            *why = name == ".." ? "the path leaves its folder" : Reason(ENAMETOOLONG);
            close(fd);
            return nullptr;
        }
        int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT)
        {
            auto made = std::make_unique<SImporterOutputFolder>();
            CopyName(made->Name, sizeof(made->Name), name.c_str());
            made->ParentFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
            int error = 0;
            {
                const CFolderChangeScope change({(UserFolder / reached).string()});
                const CTakeBackLock lock;
                if (Ended || made->ParentFd < 0)
                    error = Ended ? EINTR : errno;
                else if (mkdirat(fd, name.c_str(), 0777) == 0)
                {
                    struct stat info;
                    if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                    {
                        made->Id = SImporterFileId::Of(info);
                        made->Next = Folders;
                        Folders = made.release();
                        Register();
                    }
                }
                else if (errno != EEXIST) // another run made it meanwhile: it is that run's
                    error = errno;
            }
            if (made && made->ParentFd >= 0)
                close(made->ParentFd);
            if (error)
            {
                *why = "cannot make the folder " + ImporterFiles_EnginePath(reached) + ": " + Reason(error);
                close(fd);
                return nullptr;
            }
            next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0)
        {
            *why = WhyNotFolder(fd, name.c_str(), reached, errno);
            close(fd);
            return nullptr;
        }
        close(fd);
        fd = next;
    }
    struct stat info;
    if (fstat(fd, &info) != 0)
    {
        *why = Reason(errno);
        close(fd);
        return nullptr;
    }
    // A folder met before is written through the descriptor opened then: the
    // same folder.
    for (SImporterOutputFolder* known = Folders; known; known = known->Next)
        if (known->Fd >= 0 && known->Id.Is(info))
        {
            close(fd);
            return known;
        }
    auto record = std::make_unique<SImporterOutputFolder>();
    record->Fd = fd;
    record->Id = SImporterFileId::Of(info);
    const CTakeBackLock lock;
    record->Next = Folders;
    Folders = record.release();
    return Folders;
}

SImporterOutputFile* CImporterOutputSet::FindFile(const SImporterOutputFolder* folder, const std::string& name) const
{
    for (SImporterOutputFile* file = Files; file; file = file->Next)
        if (file->Folder->Id.Device == folder->Id.Device && file->Folder->Id.Inode == folder->Id.Inode &&
            name == file->Name)
            return file;
    return nullptr;
}

bool CImporterOutputSet::MakeFolder(const fs::path& relative, std::string* why)
{
    return Resolve(relative, why) != nullptr;
}

// The old target kept under a name of the run's own: a hard link, or a copy
// (bytes, mode and times) where the file system has no links.
bool CImporterOutputSet::KeepOld(SImporterOutputFile& file, std::string* why)
{
    const int folder = file.Folder->Fd;
    int error = 0;
    for (u32 attempt = 0; attempt < OwnNameAttempts; attempt++)
    {
        SRunFileName name;
        if (!ClassicRunFiles_FormatName(name, sizeof(name), KeptForm, NextNumber++))
            break;
        {
            const CTakeBackLock lock;
            struct stat info;
            if (Ended)
                error = EINTR;
            else if (linkat(folder, file.Name, folder, name, 0) == 0 &&
                     fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            {
                CopyName(file.KeptName, sizeof(file.KeptName), name);
                file.Kept = SImporterFileId::Of(info);
                return true;
            }
            else
                error = errno;
        }
        if (error == EEXIST)
            continue;
        if (error != EPERM && error != EXDEV && error != EMLINK && error != ENOTSUP && error != ENOSYS)
            break;
        // No hard links here: a copy.
        if (CopyOld(file, name, &error))
            return true;
        if (error != EEXIST)
            break;
    }
    *why = "the old file cannot be kept until the run ends: " +
           (error ? Reason(error) : std::string("no free name for the old file's copy"));
    return false;
}

// The old target copied (bytes, mode and times) to name, for a file system
// without hard links.
bool CImporterOutputSet::CopyOld(SImporterOutputFile& file, const char* name, int* error)
{
    const int folder = file.Folder->Fd;
    const int source = openat(folder, file.Name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info;
    if (source < 0 || fstat(source, &info) != 0)
    {
        *error = errno;
        if (source >= 0)
            close(source);
        return false;
    }
    int copy = -1;
    {
        const CTakeBackLock lock;
        copy = Ended ? -1 : openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        *error = Ended ? EINTR : errno;
        struct stat made;
        if (copy >= 0 && fstat(copy, &made) == 0)
        {
            CopyName(file.KeptName, sizeof(file.KeptName), name);
            file.Kept = SImporterFileId::Of(made);
        }
        else if (copy >= 0)
        {
            *error = errno;
            unlinkat(folder, name, 0);
        }
    }
    const timespec times[2] = {info.st_atim, info.st_mtim};
    bool copied = file.KeptName[0] && CopyInto(source, copy, error);
    if (copied && (fchmod(copy, info.st_mode & 07777) != 0 || futimens(copy, times) != 0))
    {
        *error = errno;
        copied = false;
    }
    close(source);
    if (copy >= 0 && close(copy) != 0 && copied)
    {
        *error = errno;
        copied = false;
    }
    if (!copied && file.KeptName[0])
    {
        const CTakeBackLock lock;
        unlinkat(folder, file.KeptName, 0);
        file.KeptName[0] = 0;
    }
    return copied;
}

// The bytes to a new temporary file of the run's own, renamed over the
// target once whole. The first error is the one given.
bool CImporterOutputSet::WriteNew(SImporterOutputFile& file, const void* data, size_t size, std::string* why) const
{
    const int folder = file.Folder->Fd;
    int fd = -1;
    int error = 0;
    for (u32 attempt = 0; attempt < OwnNameAttempts && fd < 0; attempt++)
    {
        SRunFileName name;
        if (!ClassicRunFiles_FormatName(name, sizeof(name), TemporaryForm, NextNumber++))
            break;
        const CTakeBackLock lock;
        fd = Ended ? -1 : openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        error = Ended ? EINTR : errno;
        struct stat info;
        if (fd >= 0 && fstat(fd, &info) == 0)
        {
            CopyName(file.TemporaryName, sizeof(file.TemporaryName), name);
            file.Temporary = SImporterFileId::Of(info);
        }
        else if (fd >= 0)
        {
            error = errno;
            unlinkat(folder, name, 0);
            close(fd);
            fd = -1;
            break;
        }
        else if (error != EEXIST)
            break;
    }
    if (fd < 0)
    {
        *why = WriteReason(error ? error : EEXIST);
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const char*>(data), size, &error);
    struct stat whole;
    if (ok && fstat(fd, &whole) != 0)
    {
        error = errno;
        ok = false;
    }
    if (close(fd) != 0 && ok)
    {
        error = errno;
        ok = false;
    }
    if (ok)
        Step(EImporterOutputStep::Rename, file.Relative);
    const CTakeBackLock lock;
    if (ok && Ended)
    {
        error = EINTR;
        ok = false;
    }
    if (ok && renameat(folder, file.TemporaryName, folder, file.Name) == 0)
    {
        file.Written = SImporterFileId::WithContentOf(whole);
        file.TemporaryName[0] = 0;
        return true;
    }
    if (ok)
        error = errno;
    unlinkat(folder, file.TemporaryName, 0);
    file.TemporaryName[0] = 0;
    *why = WriteReason(error);
    return false;
}

bool CImporterOutputSet::Write(const fs::path& relative, const void* data, size_t size, bool* written,
                               std::string* why, const fs::path& reportAs)
{
    *written = false;
    const std::string name = relative.filename().string();
    if (name.empty() || name == "." || name == "..")
    {
        *why = "it is no file name";
        return false;
    }
    if (name.size() > NAME_MAX)
    {
        *why = Reason(ENAMETOOLONG);
        return false;
    }
    Step(EImporterOutputStep::Resolve, relative);
    SImporterOutputFolder* folder = Resolve(relative.parent_path(), why);
    if (!folder)
        return false;
    struct stat info;
    const bool exists = fstatat(folder->Fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
    {
        *why = Reason(errno);
        return false;
    }
    if (exists)
    {
        if (S_ISLNK(info.st_mode))
            *why = "it is a symbolic link, which is not followed";
        else if (S_ISDIR(info.st_mode))
            *why = "a folder has its name";
        else if (!S_ISREG(info.st_mode))
            *why = "it is not a regular file";
        else if ((info.st_mode & S_IWUSR) == 0)
            *why = "it is read-only";
        if (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0)
            return false;
        // The same bytes: nothing is written and the file keeps its time.
        const int old = openat(folder->Fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat opened;
        const bool same = old >= 0 && fstat(old, &opened) == 0 && opened.st_dev == info.st_dev &&
                          opened.st_ino == info.st_ino && size_t(opened.st_size) == size &&
                          HoldsBytes(old, static_cast<const char*>(data), size);
        if (old >= 0)
            close(old);
        if (same)
            return true;
    }
    RemoveLeftoversOnce(*folder);
    const CFolderChangeScope change({(UserFolder / relative).string()});
    SImporterOutputFile* file = FindFile(folder, name);
    if (!file)
    {
        // Reachable by the take-back before anything is made for it.
        auto made = std::make_unique<SImporterOutputFile>();
        made->Folder = folder;
        made->Relative = reportAs.empty() ? relative : reportAs;
        made->Native = (UserFolder / relative).string();
        CopyName(made->Name, sizeof(made->Name), name.c_str());
        {
            const CTakeBackLock lock;
            made->Next = Files;
            Files = made.release();
            Register();
        }
        file = Files;
        if (exists && !KeepOld(*file, why))
        {
            const CTakeBackLock lock;
            Files = file->Next;
            delete file;
            return false;
        }
    }
    if (!WriteNew(*file, data, size, why))
        return false;
    *written = true;
    Written.push_back(reportAs.empty() ? relative : reportAs);
    return true;
}

std::vector<std::string> CImporterOutputSet::TargetPaths() const
{
    std::vector<std::string> paths;
    for (const SImporterOutputFile* file = Files; file; file = file->Next)
        paths.push_back(file->Native);
    return paths;
}

void CImporterOutputSet::Commit()
{
    {
        const CFolderChangeScope change(TargetPaths());
        const CTakeBackLock lock;
        for (SImporterOutputFile* file = Files; file; file = file->Next)
            if (IsNamed(file->Folder->Fd, file->KeptName, file->Kept))
                unlinkat(file->Folder->Fd, file->KeptName, 0);
        Unregister();
    }
    Close();
}

std::vector<std::string> CImporterOutputSet::Rollback()
{
    {
        const CFolderChangeScope change(TargetPaths());
        const CTakeBackLock lock;
        TakeBackSet(Files, Folders);
        Unregister();
    }
    std::vector<std::string> lines;
    for (const SImporterOutputFile* file = Files; file; file = file->Next)
        if (file->RestoreError)
            lines.push_back("cannot put back " + ImporterFiles_EnginePath(file->Relative) + ": " +
                            Reason(file->RestoreError) + " (the old file is kept as " +
                            ImporterFiles_Printable(file->KeptName) + ")");
    Written.clear();
    Close();
    return lines;
}

void CImporterOutputSet::Register()
{
    if (std::exchange(Pending, true))
        return;
    NextPending = PendingSets;
    PendingSets = this;
}

void CImporterOutputSet::Unregister()
{
    for (CImporterOutputSet** at = &PendingSets; *at; at = &(*at)->NextPending)
        if (*at == this)
        {
            *at = NextPending;
            break;
        }
    Pending = false;
}

// The records go; the set is no longer reachable by the take-back.
void CImporterOutputSet::Close()
{
    while (SImporterOutputFile* file = Files)
    {
        Files = file->Next;
        delete file;
    }
    while (SImporterOutputFolder* folder = Folders)
    {
        Folders = folder->Next;
        if (folder->Fd >= 0)
            close(folder->Fd);
        if (folder->ParentFd >= 0)
            close(folder->ParentFd);
        delete folder;
    }
}

void ImporterOutputSet_TakeBack(int)
{
    const pid_t self = gettid();
    // An end that came inside the lock on this thread finds the records whole.
    for (pid_t free = 0; !LockOwner.compare_exchange_weak(free, self) && free != self; free = 0)
        sched_yield();
    Ended = true;
    for (CImporterOutputSet* set = PendingSets; set; set = set->NextPending)
        if (set->Owner == getpid()) // a process forked from the run leaves the run's files alone
            TakeBackSet(set->Files, set->Folders);
}

void ImporterOutputSet_SetStepHook(ImporterOutputStepHook hook)
{
    StepHook.store(hook);
}
