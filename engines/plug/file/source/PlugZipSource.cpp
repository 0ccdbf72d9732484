/*
 * Serves byte ranges of an archive from either a borrowed string or an owned file descriptor. Both
 * setters call Clear first, so a source holds one kind at a time, and Read copies or calls pread
 * depending on whether Memory is set.
 */
#include "PlugZipSource.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

CPlugZipSource::~CPlugZipSource()
{
    Clear();
}

void CPlugZipSource::SetMemory(const std::string& bytes)
{
    Clear();
    Memory = reinterpret_cast<const u8*>(bytes.data());
    Size = bytes.size();
}

void CPlugZipSource::SetFile(int fd, u64 size)
{
    Clear();
    Fd = fd;
    Size = size;
}

void CPlugZipSource::Clear()
{
    if (Fd >= 0)
        close(Fd);
    Fd = -1;
    Memory = nullptr;
    Size = 0;
}

bool CPlugZipSource::Read(u64 at, void* out, u64 size) const
{
    // Subtracting rather than adding keeps a huge size from wrapping round: with Size 100, 20
    // bytes at 90 fail because 20 > 10.
    if (at > Size || size > Size - at)
        return false;
    if (Memory)
    {
        if (size)
            std::memcpy(out, Memory + at, size_t(size));
        return true;
    }
    // A file that shrank since it was opened reads short: that is a failure,
    // never bytes made up.
    u8* cursor = static_cast<u8*>(out);
    while (size)
    {
        const ssize_t got = pread(Fd, cursor, size_t(size), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        cursor += got;
        at += u64(got);
        size -= u64(got);
    }
    return true;
}
