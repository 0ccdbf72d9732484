#pragma once
// Our own stand-in for the Windows services that describe the machine and the
// program: the build information of a module, the operating system's version
// record, the processor's CPUID leaves, the kind of a volume and the user's
// locale.

#include "WinFileSystem.h"

// ---------------------------------------------------------------------------
// Build information of a module. An ELF file has no version resource, so the
// program registers its build information text at start-up; it is given back
// for the program's own executable only.

void WinModule_RegisterBuildInfo(const char* text); // null unregisters
// The registered text, or null for another module or when none is registered.
const char* WinModule_GetBuildInfo(const std::uint16_t* modulePath, std::uint32_t length);

// ---------------------------------------------------------------------------
// Machine probes.

// The Windows version record. This platform is no Windows version: the platform
// number is 0 and every version number 0.
struct WinOsVersionInfo
{
    std::uint32_t PlatformId; // 1 the 9x family, 2 NT, 0 another system
    std::uint32_t MajorVersion;
    std::uint32_t MinorVersion;
    std::uint32_t BuildNumber;
    std::uint16_t ServicePackMajor;
    std::uint16_t ServicePackMinor;
    std::uint8_t ProductType; // 1 workstation, 2 domain controller, 3 server
    char ServicePackText[128];
};
void WinOs_GetVersionInfo(WinOsVersionInfo* out);

// CPUID: the four registers of leaf into regs (eax, ebx, ecx, edx); 0 when the
// processor has no such leaf or is not an x86.
std::uint32_t WinCpu_GetId(std::uint32_t leaf, std::uint32_t regs[4]);

constexpr std::uint32_t WinDrive_Unknown = 0;
constexpr std::uint32_t WinDrive_Fixed = 3;
constexpr std::uint32_t WinDrive_Remote = 4;
// The kind of file system holding the path (network file systems are remote,
// local ones fixed) and its 32-bit identifier (from the file system id).
std::uint32_t WinVolume_GetInfo(const std::uint16_t* path, std::uint32_t length, std::uint32_t* outDriveKind,
                                std::uint32_t* outSerial);

// ---------------------------------------------------------------------------
// Locale.

// The user's locale in the Windows form ("en-US") from LC_ALL, LC_MESSAGES or
// LANG; 0 for the "C" and "POSIX" locales or when none is set.
std::uint32_t WinLocale_GetUserDefaultName(char* out, std::uint32_t capacity);
