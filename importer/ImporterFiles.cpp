/*
 * Examines paths, opens and reads files, and compares or prints names, with failures given as
 * return values plus an optional reason. Reading goes through one opener that checks the
 * descriptor it obtained, followed by a loop that runs until the size measured there has arrived.
 * Containment is decided on resolved paths, and the test for replacing an output combines it with
 * the file's kind and mode bits. The name functions work on bytes and keep no state between calls.
 */
#include "ImporterFiles.h"

#include "ClassicUtf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace fs = std::filesystem;

namespace
{

std::string Reason(const std::error_code& error)
{
    return error.message();
}

std::string Reason(int number)
{
    return std::strerror(number);
}

// A null why means the caller wants only the yes or no, as ImporterFiles_IsInside does.
void SetWhy(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
}

// The descriptor is closed on every way out.
struct SFileDescriptor
{
    // A negative value means nothing to close; ImporterFiles_OpenRegular puts -1 back when it
    // hands the descriptor to its caller.
    int Fd = -1;
    ~SFileDescriptor()
    {
        if (Fd >= 0)
            close(Fd);
    }
};

// The memory buffers of the readers count in 32 bits.
constexpr std::uint64_t MaxInputBytes = 0xFFFFFFFFull;

// Reads exactly size bytes: what was appended to the file since it was measured is ignored, and a
// file that shrank is a failure. After a failure out has its full length but is only partly
// filled, so it must not be used.
bool ReadAllFrom(int fd, std::string& out, std::uint64_t size, std::string* why)
{
    out.resize(size_t(size));
    size_t done = 0;
    while (done < out.size())
    {
        // One read may bring less than was asked for: with 10 bytes wanted and 4 delivered, the
        // next call asks for 6 at offset 4.
        const ssize_t count = read(fd, out.data() + done, out.size() - done);
        // A signal that arrived before any byte is not an error; the same range is asked for
        // again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            SetWhy(why, count < 0 ? Reason(errno) : "the file became shorter while it was read");
            return false;
        }
        done += size_t(count);
    }
    return true;
}

bool IsValidUtf8(const std::string& text)
{
    return Utf8_IsWellFormed(text.data(), text.size());
}

bool IsControl(unsigned char c)
{
    // The parameter is unsigned so that bytes from 0x80 up, negative in a signed char, do not fall
    // below 0x20 and count as controls.
    return c < 0x20 || c == 0x7F;
}

bool SameLetter(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

} // namespace

EImporterFileKind ImporterFiles_Kind(const fs::path& path, std::string* why)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Tested before error, because the status call can set error for a missing path as well, and
    // that would turn Missing into Unknown.
    if (status.type() == fs::file_type::not_found)
        return EImporterFileKind::Missing;
    if (error)
    {
        SetWhy(why, Reason(error));
        return EImporterFileKind::Unknown;
    }
    if (status.type() == fs::file_type::regular)
        return EImporterFileKind::Regular;
    if (status.type() == fs::file_type::directory)
    {
        SetWhy(why, "it is a folder");
        return EImporterFileKind::Folder;
    }
    SetWhy(why, "it is not a regular file");
    return EImporterFileKind::Other;
}

int ImporterFiles_OpenRegular(const fs::path& path, std::uint64_t* size, std::string* why)
{
    // Opened without waiting: opening a FIFO for reading would block until a
    // writer comes. The kind is checked on the opened file, so that nothing can
    // be swapped in between.
    SFileDescriptor file;
    file.Fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.Fd < 0)
    {
        SetWhy(why, Reason(errno));
        return -1;
    }
    struct stat info;
    if (fstat(file.Fd, &info) != 0)
    {
        SetWhy(why, Reason(errno));
        return -1;
    }
    if (!S_ISREG(info.st_mode))
    {
        SetWhy(why, S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file");
        return -1;
    }
    // The size is looked at only once the file is known to be regular. 4294967295 bytes is the
    // last size taken, the highest a 32-bit count can hold.
    if (std::uint64_t(info.st_size) > MaxInputBytes)
    {
        SetWhy(why, "the file is larger than 4 GiB");
        return -1;
    }
    // Not waiting was needed for the open alone; the flag is cleared and the others kept, so the
    // caller gets an ordinary blocking descriptor.
    const int flags = fcntl(file.Fd, F_GETFL);
    if (flags < 0 || fcntl(file.Fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        SetWhy(why, Reason(errno));
        return -1;
    }
    if (size)
        *size = std::uint64_t(info.st_size);
    // Leaves -1 in the guard, whose destructor would otherwise close the descriptor the caller now
    // owns.
    return std::exchange(file.Fd, -1);
}

bool ImporterFiles_ReadRegular(const fs::path& path, std::string& out, std::string* why)
{
    SFileDescriptor file;
    std::uint64_t size = 0;
    file.Fd = ImporterFiles_OpenRegular(path, &size, why);
    return file.Fd >= 0 && ReadAllFrom(file.Fd, out, size, why);
}

bool ImporterFiles_RealPath(const fs::path& path, fs::path& out, std::string* why)
{
    std::error_code error;
    out = fs::weakly_canonical(path, error);
    if (error)
    {
        SetWhy(why, Reason(error));
        return false;
    }
    return true;
}

// realRoot must already be resolved, since only path is resolved here. A path that cannot be
// resolved counts as outside.
bool ImporterFiles_IsInside(const fs::path& path, const fs::path& realRoot)
{
    fs::path real;
    if (!ImporterFiles_RealPath(path, real, nullptr))
        return false;
    auto part = real.begin();
    for (auto rootPart = realRoot.begin(); rootPart != realRoot.end(); ++rootPart, ++part)
    {
        if (rootPart->empty() && std::next(rootPart) == realRoot.end())
            break; // a root given with a trailing separator
        // Whole components are compared, not characters: "/data/user2" is not inside "/data/user".
        // A path that ends before the root does, such as "/data", is outside too.
        if (part == real.end() || *part != *rootPart)
            return false;
    }
    return true;
}

bool ImporterFiles_IsReadOnly(const fs::path& path)
{
    struct stat info;
    // Only the owner's write bit counts: mode 0444 is read-only, 0644 is not. False is also the
    // answer for a missing path or a folder, so it does not mean that the path can be written.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

bool ImporterFiles_WildcardMatch(const char* pattern, const char* name)
{
    // The last star seen and the name position it was tried at: on a mismatch
    // the star takes one more letter. A later star makes every earlier choice
    // final, so no position is tried twice for one star.
    const char* star = nullptr;
    const char* starName = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            star = pattern++;
            starName = name;
        }
        else if (*pattern && (*pattern == '?' || SameLetter(*pattern, *name)))
        {
            pattern++;
            name++;
        }
        else if (star)
        {
            // With "*.dae" against "a.b.dae" the first "." matches, "d" then fails against "b",
            // and the star grows until it holds "a.b" and the rest fits.
            pattern = star + 1;
            name = ++starName;
        }
        else
            return false;
    }
    // The name is used up, so only stars, which may stand for nothing, can remain: "Crate*"
    // matches "Crate", "Crate?" does not.
    while (*pattern == '*')
        pattern++;
    return *pattern == 0;
}

// Expects a single path component: "/" is not looked for. The reasons are literals, so the pointer
// stays valid.
const char* ImporterFiles_WhyNotEngineName(const std::string& name)
{
    for (const char c : name)
    {
        if (IsControl(static_cast<unsigned char>(c)))
            return "it holds a control character";
        if (c == '\\')
            return "it holds a backslash, which engine paths read as a folder separator";
        // strchr would also find a zero byte, at the end of its list, but the control test above
        // has already answered for that one.
        if (std::strchr(":*?\"<>|", c))
            return "it holds a character engine paths cannot carry (: * ? \" < > |)";
    }
    if (!IsValidUtf8(name))
        return "it is not UTF-8";
    return nullptr;
}

std::string ImporterFiles_Printable(const std::string& name)
{
    // Decided once for the whole name: a single malformed byte makes every byte from 0x80 up
    // appear escaped, even those of well-formed letters. In well-formed text such letters stay as
    // they are.
    const bool utf8 = IsValidUtf8(name);
    std::string out;
    for (const char c : name)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (IsControl(byte) || (!utf8 && byte >= 0x80))
        {
            static const char Digits[] = "0123456789ABCDEF";
            out += "\\x";
            out += Digits[byte >> 4];
            out += Digits[byte & 0xF];
        }
        else
            out += c;
    }
    return out;
}

std::string ImporterFiles_Quoted(const std::string& name)
{
    // Appended, not "\"" + text: GCC 12 warns (-Wrestrict) on that form in
    // optimised builds.
    std::string out = "\"";
    out += ImporterFiles_Printable(name);
    out += '"';
    return out;
}

std::string ImporterFiles_EnginePath(const fs::path& relative)
{
    std::string text = relative.generic_string();
    // A backslash already inside a component could not be told from a separator afterwards, which
    // is why ImporterFiles_WhyNotEngineName refuses it.
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

std::string ImporterFiles_Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string ImporterFiles_WhyNotReplaceable(const fs::path& path, const fs::path& realRoot)
{
    if (!ImporterFiles_IsInside(path, realRoot))
        return "it lies outside the user folder (through a symbolic link)";
    // An empty answer does not rule out a folder or a FIFO at path; CImporterFrame::CanReplace
    // tests for those itself.
    if (ImporterFiles_Kind(path, nullptr) == EImporterFileKind::Regular && ImporterFiles_IsReadOnly(path))
        return "it is read-only";
    return {};
}

bool ImporterFiles_EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    // Without this the unsigned subtraction below would wrap for a text shorter than the suffix.
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

bool ImporterFiles_StaysBelow(const std::string& text, std::filesystem::path& out)
{
    std::string path = text;
    std::replace(path.begin(), path.end(), '\\', '/');
    // Normalising first lets an inner ".." cancel out: "a/../b" becomes "b" and passes,
    // "a/../../b" becomes "../b" and fails. This is done on the text alone, without following
    // symbolic links, and out is written even when the answer is false.
    out = fs::path(path).lexically_normal();
    // A drive such as "C:" is an ordinary relative name on a POSIX system, so the colon has to be
    // looked for separately.
    if (path.empty() || out.is_absolute() || out.has_root_name() || path.find(':') != std::string::npos)
        return false;
    return std::none_of(out.begin(), out.end(), [](const fs::path& part) { return part == ".."; });
}
