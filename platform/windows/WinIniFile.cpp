/*
 * Looks up one value in an ini file and copies it, or the caller's default, into a caller-supplied
 * buffer. The file name is first turned into a native path, then the whole file is read and
 * scanned line by line for the section and key. Nothing is kept between calls, so each lookup that
 * gets as far as the file reads it again.
 */
#include "WinIniFile.h"

#include "WinFileSystemShared.h"

#include <cstring>
#include <string>
#include <vector>

using namespace WinFileSystemShared;

// ---------------------------------------------------------------------------
// Ini files

namespace
{

// Folds only a-z, so bytes of non-ASCII letters must match exactly.
bool EqualNoCaseAscii(const std::string& a, const char* b)
{
    const std::size_t length = std::strlen(b);
    if (a.size() != length)
        return false;
    for (std::size_t i = 0; i < length; i++)
    {
        char ca = a[i];
        char cb = b[i];
        if (ca >= 'a' && ca <= 'z')
            ca = char(ca - 32);
        if (cb >= 'a' && cb <= 'z')
            cb = char(cb - 32);
        if (ca != cb)
            return false;
    }
    return true;
}

std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The first matching key wins. "Key=" counts as found with an empty value, which then replaces the
// caller's default.
bool FindIniValue(const std::string& text, const char* section, const char* key, std::string& out)
{
    std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    bool inSection = false;
    bool sectionSeen = false;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // For a last line without a newline this passes the end of the text, which ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = TrimBlanks(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[')
        {
            if (inSection)
                return false; // only the first section of that name counts
            const std::size_t close = line.find(']');
            // Without a "]" the rest of the line is the name. For "[ Main ]" close is 7, so six
            // characters are taken and trimmed to "Main".
            const std::size_t nameLength = close == std::string::npos ? std::string::npos : close - 1;
            const std::string name = TrimBlanks(line.substr(1, nameLength));
            inSection = !sectionSeen && EqualNoCaseAscii(name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        // Splits at the first "=", so "a=b=c" gives key "a" and value "b=c".
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos || !EqualNoCaseAscii(TrimBlanks(line.substr(0, equals)), key))
            continue;
        out = TrimBlanks(line.substr(equals + 1));
        // One matching pair of quotes is removed after trimming, so blanks inside them survive;
        // the size test keeps a lone quote from counting as a pair.
        if (out.size() >= 2 && (out.front() == '"' || out.front() == '\'') && out.back() == out.front())
            out = out.substr(1, out.size() - 2);
        return true;
    }
    return false;
}

bool IniFileNative(const char* fileName, std::string& out)
{
    if (IsAbsoluteNative(fileName))
    {
        out = fileName;
        return true;
    }
    std::vector<std::uint16_t> units;
    if (!Utf8ToUtf16(fileName, std::strlen(fileName), units))
        return Fail(WinError_InvalidName);
    return ToNative(units.data(), std::uint32_t(units.size()), out);
}

} // namespace

std::uint32_t WinProfile_GetString(const char* section, const char* key, const char* defaultValue, char* out,
                                   std::uint32_t size, const char* fileName)
{
    if (!out || size == 0)
        return Fail(WinError_InvalidParameter);
    std::string value = defaultValue ? defaultValue : "";
    std::string native;
    std::string text;
    std::string found;
    // The order matters: each step fills what the next one reads, and a failure at any of them
    // leaves the default in place.
    if (section && key && fileName && IniFileNative(fileName, native) && ReadWholeFile(native, text) &&
        FindIniValue(text, section, key, found))
        value = found;
    // Size is at least 1 here, so size - 1 cannot wrap. With size 4, "hello" is cut to "hel" and 3
    // is returned, the same result as for a value that fits exactly.
    const std::uint32_t count = value.size() < size - 1 ? std::uint32_t(value.size()) : size - 1;
    std::memcpy(out, value.data(), count);
    out[count] = 0;
    return count;
}
