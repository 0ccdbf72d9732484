#pragma once
// The files one run of a command writes below the user folder, so that a
// failure midway leaves the folders as they were, whatever other runs do in
// them at the same time: the run then either commits (the kept old files are
// dropped) or takes back what it wrote (every file it made is removed, every
// file it replaced put back byte for byte, with its time stamp and mode).
//
// Each write resolves its folder when it writes: the user folder is opened,
// then each folder below it without following a symbolic link (a folder that
// a neighbour process swapped for a link is refused, whatever was checked
// before), and the file is written relative to the folder opened. A missing
// folder is made on the way.
//
// A file is written only when its bytes changed, through a temporary file of
// the run's own in the target's folder (created exclusively, so that no other
// run's file is ever taken over), which is renamed over the target once it is
// whole. The first error of the write is the one reported. An existing target
// is first kept as a hard link under a hidden name of the run's own (a copy
// when the file system cannot link), so keeping costs nothing for a large
// file. Those names are short whatever the target's (ClassicRunFiles.h:
// ".Tor4711-2.tmp", ".Tor4711-3.keep"): a name of the system's largest length
// is written and replaced as any other. The first write into a folder
// removes there what runs that no longer exist left of their own.
//
// A take-back removes or restores only what this run itself wrote, and only
// while the file is still the one it wrote (same device and inode): a file
// another run wrote since is left as it is. It removes only folders this run
// made, and only when they are empty.
//
// A run that ends at once (a stop signal, no memory left, a crash report)
// takes back every set not yet committed through ImporterOutputSet_TakeBack,
// with system calls alone on what each write prepared beforehand.
//
// Ownership: the set owns its kept files and the folders it opened. A set
// dropped before Commit or Rollback rolls back.

#include <filesystem>
#include <string>
#include <vector>

struct SImporterOutputFile;
struct SImporterOutputFolder;

class CImporterOutputSet
{
public:
    // The files are written below userFolder (native).
    explicit CImporterOutputSet(const std::filesystem::path& userFolder);
    ~CImporterOutputSet();
    CImporterOutputSet(const CImporterOutputSet&) = delete;
    CImporterOutputSet& operator=(const CImporterOutputSet&) = delete;

    // Makes folder (relative to the user folder) and the folders above it
    // that are missing; false and *why when it cannot.
    bool MakeFolder(const std::filesystem::path& relative, std::string* why);
    // Writes size bytes at relative (below the user folder) unless the file
    // holds them already (*written false). False, with nothing changed and
    // *why, when it cannot: a folder on the way is a link or no folder, the
    // target is a link, a folder, no regular file or read-only, a write or the
    // rename failed. reportAs (empty: relative) is the name the written file
    // is reported under.
    bool Write(const std::filesystem::path& relative, const void* data, size_t size, bool* written,
               std::string* why, const std::filesystem::path& reportAs = {});
    // The files written so far, in order, as they are reported.
    const std::vector<std::filesystem::path>& GetWritten() const { return Written; }
    // The run succeeded: the kept files are removed.
    void Commit();
    // The run failed: what the run wrote is taken back. One line ("cannot put
    // back <target>: <reason> (the old file is kept as <hidden name>)") per
    // file that could not be restored; none when everything is as it was.
    std::vector<std::string> Rollback();

private:
    friend void ImporterOutputSet_TakeBack(int exitCode);
    SImporterOutputFolder* Resolve(const std::filesystem::path& folder, std::string* why);
    SImporterOutputFile* FindFile(const SImporterOutputFolder* folder, const std::string& name) const;
    bool KeepOld(SImporterOutputFile& file, std::string* why);
    bool CopyOld(SImporterOutputFile& file, const char* name, int* error);
    bool WriteNew(SImporterOutputFile& file, const void* data, size_t size, std::string* why) const;
    std::vector<std::string> TargetPaths() const;
    // Under the take-back's lock.
    void Register();
    void Unregister();
    void Close();

    std::filesystem::path UserFolder;
    int Owner; // the process that made the set
    // Newest first; reachable by the take-back, changed under its lock.
    SImporterOutputFolder* Folders = nullptr;
    SImporterOutputFile* Files = nullptr;
    CImporterOutputSet* NextPending = nullptr;
    bool Pending = false;
    std::vector<std::filesystem::path> Written;
};

// The take-back of every set of this process not yet committed or rolled
// back, for the end of a run that cannot reach its own end (the run-end hook
// of ClassicCrash.h). Async-signal-safe; no write of any set follows it.
void ImporterOutputSet_TakeBack(int exitCode);

// For tests: a function called at the steps of every write, so that a test
// can do what a neighbour process or a signal would do between them.
enum class EImporterOutputStep
{
    Resolve, // before the target's folder is opened
    Rename,  // the temporary file is whole; before it is renamed over the target
};
using ImporterOutputStepHook = void (*)(EImporterOutputStep step, const std::filesystem::path& relative);
void ImporterOutputSet_SetStepHook(ImporterOutputStepHook hook);
