#pragma once
// The files one run of a command writes, so that a failure midway leaves the
// folder as it was: before a target is written the set keeps what is there,
// and the run then either commits (the kept files are dropped) or rolls back
// (every file the run made is removed, every kept one put back byte for byte,
// with its time stamp and mode).
//
// An existing target is kept as a hard link under a hidden name in its folder
// (".Crate.Item.hvk.keep-XXXXXX"; a copy when the file system cannot link), so
// keeping costs nothing for a large file. That relies on every write of a
// target replacing it through a rename, as the importer's writes do, never
// writing into it. The hidden name cannot be taken for an output: no output
// name starts with a dot and ends with ".keep-" and six letters, so a leftover
// of a run that crashed is never read as one.
//
// A target that did not exist is remembered as new, and so is each folder
// above it that did not exist (and each folder the set made): a rollback
// removes them again (a folder only when it is empty).
//
// Ownership: the set owns its kept files. A set dropped before Commit or
// Rollback rolls back.

#include <filesystem>
#include <string>
#include <vector>

class CImporterOutputSet
{
public:
    CImporterOutputSet() = default;
    ~CImporterOutputSet();
    CImporterOutputSet(const CImporterOutputSet&) = delete;
    CImporterOutputSet& operator=(const CImporterOutputSet&) = delete;

    // Called before target is written; a target already in the set is left as
    // it is. False when an existing target could not be kept (*why says why):
    // it must then not be written.
    bool Keep(const std::filesystem::path& target, std::string* why);
    // Makes folder and the folders above it that are missing (false and *why
    // when it cannot); a rollback removes the ones it made.
    bool MakeFolder(const std::filesystem::path& folder, std::string* why);
    // A report line that is true only once the run is committed ("Created
    // <file>"): it waits until then, and a rollback drops it.
    void Report(std::string line);
    // The run succeeded: the kept files are removed. Answers the waiting report
    // lines in order.
    std::vector<std::string> Commit();
    // The run failed: the new files and folders are removed and the kept files
    // put back. One line ("cannot put back <target>: <reason>") per file that
    // could not be restored (its old bytes stay under the hidden name); none
    // when everything is as it was.
    std::vector<std::string> Rollback();

private:
    void RememberMissingFolders(const std::filesystem::path& folder);

    struct SEntry
    {
        std::filesystem::path Target;
        std::filesystem::path Kept; // empty: the target is new
    };
    std::vector<SEntry> Entries;
    std::vector<std::filesystem::path> NewFolders;
    std::vector<std::string> Reports;
    bool Pending = false;
};
