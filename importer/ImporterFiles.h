#pragma once
// The importer's contact with the file system: every call answers with an
// error instead of throwing (an over-long name is a message, not a crash), only
// regular files are opened (a FIFO or a device would block or never end), and a
// file is used only when its real path lies inside a given folder (a symbolic
// link cannot steer a read or a write out of the installation).
//
// Each failing function gives one short reason (the caller names the file).

#include <cstdint>
#include <filesystem>
#include <string>

enum class EImporterFileKind
{
    Missing,
    Regular,
    Folder,
    Other, // FIFO, socket, device
    Unknown // the system could not tell (a name too long, no access)
};

// What path is, following symbolic links; *why gets the system's reason for Unknown.
EImporterFileKind ImporterFiles_Kind(const std::filesystem::path& path, std::string* why);

// The whole of a regular file in one string. A file that is not regular is
// never read (it is opened without waiting, and its kind checked on the opened
// file).
bool ImporterFiles_ReadRegular(const std::filesystem::path& path, std::string& out, std::string* why);
// The same file opened for reading (a descriptor of the caller's, or -1), with
// its size in *size when given: for a reader that reads it into a buffer of
// its own. A file over 4 GiB is refused, as ReadRegular refuses it.
int ImporterFiles_OpenRegular(const std::filesystem::path& path, std::uint64_t* size, std::string* why);

// The real path of a path whose last parts may not exist yet (symbolic links of
// the parts that do exist resolved), or false.
bool ImporterFiles_RealPath(const std::filesystem::path& path, std::filesystem::path& out, std::string* why);

// Whether the real path of path lies in (or is) the real folder root.
bool ImporterFiles_IsInside(const std::filesystem::path& path, const std::filesystem::path& realRoot);

// Whether an existing file may be replaced by the importer: a read-only one is
// the user's way to keep it. (Mode bits, not access(): a run as root could
// write anything.)
bool ImporterFiles_IsReadOnly(const std::filesystem::path& path);

// "*" and "?" of a file name, without regard to letter case (as the engine's
// file system), in time linear in both lengths for any number of stars.
bool ImporterFiles_WildcardMatch(const char* pattern, const char* name);

// Why a file name from the work folder cannot be an engine path (a backslash
// would be read as a folder separator, a control character would end or fake a
// report line, ':' '*' '?' '"' '<' '>' '|' are not in engine paths, and the
// name must be UTF-8), or null when it can.
const char* ImporterFiles_WhyNotEngineName(const std::string& name);

// The name as a report line may show it: control characters and bytes that are
// not printable ASCII as "\xNN", so that no name can start or fake a line.
std::string ImporterFiles_Printable(const std::string& name);
// The printable name in double quotes, as messages quote a name they were given.
std::string ImporterFiles_Quoted(const std::string& name);

// Whether a path a description names ("\" or "/" between folders) stays below
// the description's folder: relative, no drive or ":", no ".." that leads out;
// out receives it normalised.
bool ImporterFiles_StaysBelow(const std::string& text, std::filesystem::path& out);

// A path relative to a root folder as the engine writes it ("Props\Crate.dae").
std::string ImporterFiles_EnginePath(const std::filesystem::path& relative);
// ASCII lower case, for comparing file names without regard to letter case.
std::string ImporterFiles_Lower(std::string text);
// Whether text ends with end, ASCII letter case ignored (".ITEM.xml" ends ".Item.xml").
bool ImporterFiles_EndsWithNoCase(const std::string& text, const char* end);

// Why an output may not replace what is at path: the path leads out of the
// real folder realRoot (through a symbolic link), or it is a regular file its
// owner made read-only to keep it. Empty when it may.
std::string ImporterFiles_WhyNotReplaceable(const std::filesystem::path& path,
                                            const std::filesystem::path& realRoot);
