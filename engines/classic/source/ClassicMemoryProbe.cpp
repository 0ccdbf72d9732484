#include "ClassicMemoryProbe.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace
{

// The kernel copies the bytes between address spaces; for our own process it
// answers EFAULT where a read would have faulted.
s32 ReadThroughKernel(const void* address, void* out, u32 size)
{
    iovec local = {out, size};
    iovec remote = {const_cast<void*>(address), size};
    const ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (copied >= 0)
        return s32(copied);
    return errno == EFAULT || errno == ESRCH ? 0 : -1;
}

// Where the cross-process copy is not allowed (some sandboxes): a write of the
// bytes into a pipe fails with EFAULT instead of faulting. Read in small steps
// so that a partly readable range still gives its readable start.
u32 ReadThroughPipe(const void* address, void* out, u32 size)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return 0;
    constexpr u32 Step = 64;
    u32 done = 0;
    const u8* from = static_cast<const u8*>(address);
    u8* to = static_cast<u8*>(out);
    while (done < size)
    {
        const u32 piece = size - done < Step ? size - done : Step;
        if (write(ends[1], from + done, piece) != ssize_t(piece))
            break;
        if (read(ends[0], to + done, piece) != ssize_t(piece))
            break;
        done += piece;
    }
    close(ends[0]);
    close(ends[1]);
    return done;
}

// Protections of the mapping that holds address, from /proc/self/maps, as
// bits: 1 readable, 2 writable, 4 executable; 0 when nothing maps it. The
// whole range [address, address + size) must lie in that one mapping.
u32 MappingProtection(uintptr_t address, uintptr_t size)
{
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return 0;
    u32 protection = 0;
    char line[512];
    while (std::fgets(line, sizeof(line), maps))
    {
        unsigned long long start = 0, end = 0;
        char flags[5] = {};
        if (std::sscanf(line, "%llx-%llx %4s", &start, &end, flags) != 3)
            continue;
        if (address < start || address >= end)
            continue;
        if (address + size <= end)
            protection = (flags[0] == 'r' ? 1u : 0u) | (flags[1] == 'w' ? 2u : 0u) | (flags[2] == 'x' ? 4u : 0u);
        break;
    }
    std::fclose(maps);
    return protection;
}

} // namespace

u32 ClassicMemory_Read(const void* address, void* out, u32 size)
{
    if (!address || !out || size == 0)
        return 0;
    const s32 copied = ReadThroughKernel(address, out, size);
    if (copied >= 0)
        return u32(copied);
    return ReadThroughPipe(address, out, size);
}

bool ClassicMemory_ReadWord(uintptr_t address, uintptr_t& out)
{
    uintptr_t word = 0;
    if (ClassicMemory_Read(reinterpret_cast<const void*>(address), &word, sizeof(word)) != sizeof(word))
        return false;
    out = word;
    return true;
}

bool ClassicMemory_IsLiveObject(const void* object, u32 size)
{
    if (!object || size < sizeof(uintptr_t))
        return false;
    const uintptr_t at = reinterpret_cast<uintptr_t>(object);
    if ((MappingProtection(at, size) & 3u) != 3u)
        return false;
    uintptr_t table = 0;
    uintptr_t firstFunction = 0;
    if (!ClassicMemory_ReadWord(at, table) || !ClassicMemory_ReadWord(table, firstFunction))
        return false;
    return (MappingProtection(firstFunction, 1) & 4u) != 0;
}
