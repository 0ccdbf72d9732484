#pragma once
// Our own stand-in for the Windows ini file reading (GetPrivateProfileStringA).

#include "WinFileSystem.h"

// ---------------------------------------------------------------------------
// Ini files, read as GetPrivateProfileStringA does: "[section]" lines, then
// "key=value" lines; names compared without regard to ASCII case, blanks around
// names and values trimmed, one pair of matching quotes around a value removed,
// lines starting with ";" ignored; the first section of a name and the first
// key in it count. fileName is a native path (starting with "/") or an engine
// path in UTF-8. The value, or the default (null: empty) when the file, the
// section or the key is missing, is copied into out cut to size - 1 bytes and
// zero-terminated; the answer is the number of bytes copied (size - 1 when the
// text was cut).
std::uint32_t WinProfile_GetString(const char* section, const char* key, const char* defaultValue, char* out,
                                   std::uint32_t size, const char* fileName);
