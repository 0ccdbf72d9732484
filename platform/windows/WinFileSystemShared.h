#pragma once
// The native helpers of the file system (WinFileSystem.cpp) that the platform's
// other services (known folders, machine description, ini files) use as well:
// the last error, the text and path conversions at the boundary, and whole
// files read by native path. Not for the engine: it calls WinFileSystem.h.

#include <cstdint>
#include <string>
#include <vector>

namespace WinFileSystemShared
{

// Record errno, or the given error, as the calling thread's last error; 0.
std::uint32_t FailWithErrno();
std::uint32_t Fail(std::uint32_t error);

// Strict UTF-8 to UTF-16: false for text that is not UTF-8.
bool Utf8ToUtf16(const char* text, std::size_t length, std::vector<std::uint16_t>& out);

// The components of a native path, and the current folder.
void SplitNative(const std::string& native, std::vector<std::string>& components);
bool GetCurrentFolderNative(std::string& out);

// An engine path as the native path it names, letter case resolved; and a
// native path in the engine form, with its length (0 on failure).
bool ToNative(const std::uint16_t* path, std::uint32_t length, std::string& out);
std::uint32_t FromNative(const std::string& native, std::uint16_t* out, std::uint32_t capacity);

bool IsAbsoluteNative(const char* path);
// The file's bytes (at most 16 MiB of them); false when it cannot be opened.
bool ReadWholeFile(const std::string& native, std::string& out);

} // namespace WinFileSystemShared
