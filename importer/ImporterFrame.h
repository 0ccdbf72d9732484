#pragma once
// What every command runs in: the folders (the user folder the System engine
// set up, its real path, the work folder ":user:\Work\" below it), its
// argument (checked by the frame before the command runs,
// ImporterCommandLine.h), its inputs (regular files inside the user folder)
// and its report lines, each name in them shown printable. Outputs go through
// a CImporterOutputSet: each one is checked before the first is written and
// all are taken back when one fails. The frame reports the files each set
// wrote ("Created <path>") once the set is committed, and counts them: a run
// that wrote none says it found everything up to date.
//
// A command is a function over the frame and its own folder; every failure is
// one line (Fail) and the command then answers false.

#include "ImporterCommandLine.h"
#include "ImporterOutputSet.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

class CMwNod;
class IClassicLog;
struct SImporterArgs;

// The folder below the user folder that holds every command's inputs.
inline constexpr char ImporterFrame_WorkFolderName[] = "Work";

// An open input file, closed when it goes.
struct SImporterInputFileClose
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using SImporterInputFile = std::unique_ptr<std::FILE, SImporterInputFileClose>;

class CImporterFrame
{
public:
    explicit CImporterFrame(IClassicLog* output, const SImporterOptions& options = {})
        : Output(output), Options(options)
    {
    }

    // The folders; false after its line.
    bool Start();

    // The line; false, for "return frame.Fail(...)".
    bool Fail(const std::string& line) const;
    void Note(const std::string& line) const;

    // The command's argument as a path below the work folder ("\" and "/"
    // between folders, trailing separators dropped), as given in printable
    // form in *shown; false after missingLine when there is none.
    bool ArgumentPath(const SImporterArgs& args, const std::string& missingLine, std::filesystem::path& relative,
                      std::string* shown) const;
    // ArgumentPath for a folder below the work folder (the work folder itself
    // is refused), checked by CheckEngineNames and CheckInside, that exists.
    bool ArgumentFolder(const SImporterArgs& args, const std::string& missingLine, const std::string& noun,
                        std::filesystem::path& relative) const;
    // Whether each folder name of a path below the work folder is one engine
    // paths carry as it is; else the line "the <noun> "<path>" is refused: ...".
    bool CheckEngineNames(const std::filesystem::path& relative, const std::string& noun) const;
    // The real path of a folder below the work folder lies in the user folder;
    // else the line "the <noun> "<shown>" lies outside the user folder ...".
    bool CheckInside(const std::filesystem::path& path, const std::string& noun, const std::string& shown) const;

    // The text of an input: a regular file whose real path lies in the user
    // folder. shown names it in the lines; a null out only checks.
    bool ReadInput(const std::filesystem::path& path, const std::string& shown, std::string* out) const;
    // The same input opened for reading at its start, after the same checks,
    // for a reader that reads it into a buffer of its own; null after the line.
    SImporterInputFile OpenInput(const std::filesystem::path& path, const std::string& shown) const;

    // Whether an output may be written at relative (below the user folder):
    // inside the user folder, not a folder or a FIFO of that name, and not a
    // file its owner made read-only to keep it.
    bool CanReplace(const std::filesystem::path& relative) const;
    // The bytes to relative (below the user folder) through outputs, when they
    // changed; reported as reportAs (empty: relative). False after the line
    // "cannot write <path>: <reason>".
    bool WriteBytes(CImporterOutputSet& outputs, const std::filesystem::path& relative, const void* data, size_t size,
                    const std::filesystem::path& reportAs = {}) const;
    bool WriteBytes(CImporterOutputSet& outputs, const std::filesystem::path& relative, const std::string& bytes) const
    {
        return WriteBytes(outputs, relative, bytes.data(), bytes.size());
    }
    // The nod saved as its object file at relative (below the user folder)
    // through outputs, when its bytes changed.
    bool SaveNod(CImporterOutputSet& outputs, const std::filesystem::path& relative, CMwNod* nod) const;
    // Commits the outputs when ok, and notes "Created <path>" for each file
    // they wrote; else rolls them back and notes their lines. Answers ok.
    bool Finish(CImporterOutputSet& outputs, bool ok) const;
    // The files the committed outputs wrote so far.
    size_t GetCreatedCount() const { return CreatedCount; }

    IClassicLog* GetOutput() const { return Output; }
    // The command line's options, as the frame's check read them.
    const SImporterOptions& GetOptions() const { return Options; }
    const std::filesystem::path& GetUserFolder() const { return UserFolder; }
    // Symbolic links resolved: nothing is read or written outside it.
    const std::filesystem::path& GetRealUserFolder() const { return RealUserFolder; }
    const std::filesystem::path& GetWorkFolder() const { return WorkFolder; }

private:
    IClassicLog* Output;
    SImporterOptions Options;
    std::filesystem::path UserFolder; // native
    std::filesystem::path RealUserFolder;
    std::filesystem::path WorkFolder;
    mutable size_t CreatedCount = 0;
};

// The object file of a nod, in memory (as an output packed into another file);
// false when it cannot be saved.
bool ImporterFrame_SaveToBytes(CMwNod* nod, std::string& out);
