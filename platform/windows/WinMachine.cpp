/*
 * Answers questions about the program and its machine from /proc, the file system calls, the CPUID
 * instruction and the environment. Apart from the version record, which cannot fail, each query
 * answers null or 0 on failure and records an error through the shared file system helpers. The
 * one piece of state is the registered build text, which has to be stored before a lookup can find
 * it.
 */
#include "WinMachine.h"

#include "WinFileSystemShared.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <atomic>
#include <cstring>
#include <string>

using namespace WinFileSystemShared;

// ---------------------------------------------------------------------------
// Build information

namespace
{
// Only the pointer is kept, atomically, so the text itself must stay valid for as long as a caller
// may use it.
std::atomic<const char*> RegisteredBuildInfo{nullptr};
}

void WinModule_RegisterBuildInfo(const char* text)
{
    RegisteredBuildInfo.store(text);
}

const char* WinModule_GetBuildInfo(const std::uint16_t* modulePath, std::uint32_t length)
{
    const char* text = RegisteredBuildInfo.load();
    std::string native;
    struct stat module;
    struct stat self;
    if (!text)
    {
        Fail(WinError_FileNotFound);
        return nullptr;
    }
    // Device and inode are compared instead of the names, so a symbolic link to the executable, or
    // another spelling of its path, still matches.
    if (!ToNative(modulePath, length, native) || stat(native.c_str(), &module) != 0 ||
        stat("/proc/self/exe", &self) != 0 || module.st_dev != self.st_dev || module.st_ino != self.st_ino)
    {
        Fail(WinError_FileNotFound);
        return nullptr;
    }
    return text;
}

// ---------------------------------------------------------------------------
// Machine probes

void WinOs_GetVersionInfo(WinOsVersionInfo* out)
{
    std::memset(out, 0, sizeof(*out));
    out->ProductType = 1;
}

std::uint32_t WinCpu_GetId(std::uint32_t leaf, std::uint32_t regs[4])
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int a = 0;
    unsigned int b = 0;
    unsigned int c = 0;
    unsigned int d = 0;
    // Fails when leaf is above the highest one the processor reports; regs is then left untouched.
    if (!__get_cpuid(leaf, &a, &b, &c, &d))
        return Fail(WinError_NotSupported);
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
    return 1;
#else
    (void)leaf;
    (void)regs;
    return Fail(WinError_NotSupported);
#endif
}

std::uint32_t WinVolume_GetInfo(const std::uint16_t* path, std::uint32_t length, std::uint32_t* outDriveKind,
                                std::uint32_t* outSerial)
{
    std::string native;
    if (!ToNative(path, length, native))
        return 0;
    struct statfs fileSystem;
    struct statvfs volume;
    // Both calls are needed: statfs gives the file system type, statvfs the identifier as a plain
    // integer.
    if (statfs(native.c_str(), &fileSystem) != 0 || statvfs(native.c_str(), &volume) != 0)
        return FailWithErrno();
    // f_type may be a signed type; the cast lets values with the top bit set, such as 0xFF534D42,
    // match their labels.
    switch (std::uint32_t(fileSystem.f_type))
    {
        case 0x6969u:     // NFS
        case 0x517Bu:     // SMB
        case 0xFF534D42u: // CIFS
        case 0xFE534D42u: // SMB2
        case 0x65735546u: // FUSE (sshfs and the like)
        case 0x564Cu:     // NCP
        case 0x73757245u: // Coda
        case 0x5346414Fu: // AFS
            *outDriveKind = WinDrive_Remote;
            break;
        default: *outDriveKind = WinDrive_Fixed; break;
    }
    // Folds both halves into 32 bits, so 0x0000000200000001 gives 3. Different file systems can
    // therefore share a serial.
    const std::uint64_t id = volume.f_fsid;
    *outSerial = std::uint32_t(id ^ (id >> 32));
    return 1;
}

// ---------------------------------------------------------------------------
// Locale

std::uint32_t WinLocale_GetUserDefaultName(char* out, std::uint32_t capacity)
{
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const char* value = nullptr;
    for (const char* name : names)
    {
        value = getenv(name);
        if (value && value[0])
            break;
        // A variable that is set but empty counts as unset; the reset keeps an empty last one from
        // passing the check below.
        value = nullptr;
    }
    if (!value)
        return Fail(WinError_FileNotFound);
    // "ll_CC.charset@modifier" -> "ll-CC".
    std::string locale(value, std::strcspn(value, ".@"));
    // The charset is already cut off, so "C.UTF-8" is refused here as well.
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return Fail(WinError_FileNotFound);
    for (char& c : locale)
    {
        if (c == '_')
            c = '-';
        else if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return Fail(WinError_InvalidName);
    }
    // The terminator needs room too: "de_DE.UTF-8" becomes "de-DE", which needs a capacity of 6
    // and answers 5.
    if (locale.size() + 1 > capacity)
        return Fail(WinError_InsufficientBuffer);
    std::memcpy(out, locale.c_str(), locale.size() + 1);
    return std::uint32_t(locale.size());
}
