/*
 * Builds and reads back names made of a prefix, a process id, a dash, a number and a suffix, and
 * uses them to clear a folder of files whose process has ended. The reader accepts the digits the
 * writer produces and refuses other spellings. The cleanup lists the folder, takes the process id
 * from each name, asks the system whether that process exists, and unlinks only regular files.
 */
#include "ClassicRunFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{

// Appends text at out[at] while it fits (the zero included); false otherwise.
bool Append(char* out, u32 size, u32& at, const char* text, u32 length)
{
    if (at + length + 1 > size)
        return false;
    std::memcpy(out + at, text, length);
    at += length;
    out[at] = 0;
    return true;
}

bool AppendNumber(char* out, u32 size, u32& at, u32 number)
{
    char digits[10];
    u32 count = 0;
    do
    {
        // Digits come out lowest first, so they fill the array from its end; ten places hold the
        // largest u32, 4294967295.
        digits[sizeof(digits) - 1 - count++] = char('0' + number % 10);
        number /= 10;
    } while (number);
    return Append(out, size, at, digits + sizeof(digits) - count, count);
}

// The decimal number at text (no sign, no leading zero, below 2^32), its
// length in *length; -1 when there is none.
s64 ReadNumber(const char* text, u32* length)
{
    s64 value = 0;
    u32 count = 0;
    while (text[count] >= '0' && text[count] <= '9')
    {
        value = value * 10 + (text[count] - '0');
        // Stopping inside the loop keeps value far from s64 overflow, however long the digit run.
        if (++count > 10 || value > 0xFFFFFFFFll)
            return -1;
    }
    if (count == 0 || (count > 1 && text[0] == '0'))
        return -1;
    *length = count;
    return value;
}

} // namespace

bool ClassicRunFiles_FormatName(char* out, u32 size, const SClassicRunFileForm& form, u32 number)
{
    u32 at = 0;
    if (size == 0)
        return false;
    out[0] = 0;
    // The first piece that does not fit ends the chain, leaving out zero-terminated with the
    // pieces before it.
    return Append(out, size, at, form.Prefix, u32(std::strlen(form.Prefix))) &&
           AppendNumber(out, size, at, u32(getpid())) && Append(out, size, at, "-", 1) &&
           AppendNumber(out, size, at, number) && Append(out, size, at, form.Suffix, u32(std::strlen(form.Suffix)));
}

s32 ClassicRunFiles_ProcessOfName(const char* name, const SClassicRunFileForm& form)
{
    const size_t prefixLength = std::strlen(form.Prefix);
    if (std::strncmp(name, form.Prefix, prefixLength) != 0)
        return 0;
    const char* at = name + prefixLength;
    u32 length = 0;
    const s64 process = ReadNumber(at, &length);
    if (process <= 0 || process > 0x7FFFFFFF || at[length] != '-')
        return 0;
    // Skips the digits and the dash: in "4711-3.tmp", length is 4 and at moves 5, to "3.tmp".
    at += length + 1;
    if (ReadNumber(at, &length) < 0 || std::strcmp(at + length, form.Suffix) != 0)
        return 0;
    return s32(process);
}

bool ClassicRunFiles_IsProcessGone(s32 process)
{
    // Signal 0 only tests for existence. An id of 0 or below would address process groups, and
    // EPERM means the process exists, so only ESRCH counts.
    return process > 0 && process != getpid() && kill(process, 0) != 0 && errno == ESRCH;
}

u32 ClassicRunFiles_RemoveLeftovers(int folder, const SClassicRunFileForm* forms, u32 formCount)
{
    // The listing reads a descriptor of its own, which closedir closes.
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed < 0 ? nullptr : fdopendir(listed);
    if (!listing)
    {
        if (listed >= 0)
            close(listed);
        return 0;
    }
    u32 removed = 0;
    while (const dirent* entry = readdir(listing))
    {
        // Some file systems report DT_UNKNOWN; fstatat below then settles the type, without
        // following links.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        for (u32 i = 0; i < formCount; i++)
        {
            const s32 process = ClassicRunFiles_ProcessOfName(entry->d_name, forms[i]);
            if (!process)
                continue;
            struct stat info;
            if (ClassicRunFiles_IsProcessGone(process) &&
                fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
                unlinkat(folder, entry->d_name, 0) == 0)
                removed++;
            break;
        }
    }
    closedir(listing);
    return removed;
}
