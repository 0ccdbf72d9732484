/*
 * Works out native Linux paths for the running program and for the user's folders, then hands them
 * out as UTF-16 engine paths. The user folders are built from environment variables with the
 * password database as fallback, and an empty string means that no folder was found. They all
 * leave through GiveFolder, which turns that empty string into an error, makes the folder when
 * asked and converts the path. Nothing is cached, so a change to the environment shows at the next
 * call.
 */
#include "WinKnownFolders.h"

#include "WinFileSystemShared.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

using namespace WinFileSystemShared;

// ---------------------------------------------------------------------------
// Well-known folders and the process

namespace
{

// The reentrant lookup keeps the strings of record inside buffer, so pw_dir has to be copied into
// the returned string before buffer goes away.
std::string ProfileFolderNative()
{
    std::vector<char> buffer(16384);
    struct passwd record;
    struct passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &record, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !IsAbsoluteNative(found->pw_dir))
        return std::string();
    return found->pw_dir;
}

// The home of the XDG folders: $HOME, else the password database's.
std::string HomeNative()
{
    const char* home = getenv("HOME");
    return IsAbsoluteNative(home) ? std::string(home) : ProfileFolderNative();
}

// Builds the path up one component at a time: "/a/b" makes "/a", then "/a/b". A component that
// already exists is no error.
bool MakeFolders(const std::string& native)
{
    std::vector<std::string> components;
    SplitNative(native, components);
    std::string path;
    for (const std::string& component : components)
    {
        path += "/" + component;
        if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
            return FailWithErrno();
    }
    // EEXIST is also reported for a plain file of that name, so the finished path must still prove
    // to be a folder.
    struct stat info;
    return stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? true : Fail(WinError_PathNotFound);
}

std::uint32_t GiveFolder(const std::string& native, std::uint16_t* out, bool create)
{
    if (native.empty())
        return Fail(WinError_FileNotFound);
    if (create && !MakeFolders(native))
        return 0;
    return FromNative(native, out, WinPath_MaxLength + 1);
}

// Dropping "\r" too lets lines that end in CR LF be read.
std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// XDG_DOCUMENTS_DIR of user-dirs.dirs: "$HOME/..." or an absolute path in quotes.
std::string XdgDocumentsNative(const std::string& home)
{
    const char* configHome = getenv("XDG_CONFIG_HOME");
    const std::string config = IsAbsoluteNative(configHome) ? std::string(configHome) : home + "/.config";
    std::string text;
    if (!ReadWholeFile(config + "/user-dirs.dirs", text))
        return std::string();
    std::size_t start = 0;
    while (start < text.size())
    {
        // A last line without a newline runs to the end of the text; start then passes the size
        // and ends the loop.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        // The size test keeps a lone quote, which is both front and back, from reaching the
        // subtraction of 2 below.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        // With home "/home/u", "$HOME/Docs" becomes "/home/u/Docs". The test for "/" keeps a
        // longer name such as "$HOMEX" from matching.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            return home + value.substr(5);
        if (IsAbsoluteNative(value.c_str()))
            return value;
    }
    return std::string();
}

} // namespace

std::uint32_t WinProcess_GetModuleFileName(std::uint16_t* out)
{
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return FailWithErrno();
    return FromNative(std::string(buffer.data(), std::size_t(length)), out, WinPath_MaxLength + 1);
}

std::uint32_t WinProcess_GetCurrentDirectory(std::uint16_t* out)
{
    std::string current;
    if (!GetCurrentFolderNative(current))
        return 0;
    return FromNative(current, out, WinPath_MaxLength + 1);
}

std::uint32_t WinFolder_GetProfile(std::uint16_t* out)
{
    return GiveFolder(ProfileFolderNative(), out, false);
}

std::uint32_t WinFolder_GetDocuments(std::uint16_t* out, std::uint32_t create)
{
    const std::string home = HomeNative();
    if (home.empty())
        return Fail(WinError_FileNotFound);
    std::string documents = XdgDocumentsNative(home);
    if (documents.empty())
        documents = home + "/Documents";
    return GiveFolder(documents, out, create != 0);
}

std::uint32_t WinFolder_GetCommonAppData(std::uint16_t* out, std::uint32_t create)
{
    const char* dataHome = getenv("XDG_DATA_HOME");
    if (IsAbsoluteNative(dataHome))
        return GiveFolder(dataHome, out, create != 0);
    const std::string home = HomeNative();
    // An empty home is passed on as it is, so that GiveFolder reports it instead of using
    // "/.local/share".
    return GiveFolder(home.empty() ? home : home + "/.local/share", out, create != 0);
}
