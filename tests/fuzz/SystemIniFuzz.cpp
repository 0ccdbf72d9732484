// Fuzz target of the ini file reader: the input is written as the game's ini
// file and values are read from it as the start-up reads them, through the
// bounded reader and through SystemIni_ReadString with its growing text.
// Nothing may crash or read outside the file; every value is zero-terminated
// within its text, holds no line feed, and a folder value normalised as the
// start-up normalises folders holds no ".." that climbs.
#include "FuzzSupport.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "SystemFile.h"
#include "SystemPath.h"

#include "windows/WinIniFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

std::string IniPath()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/TorvuIniFuzz.XXXXXX";
        const int fd = mkstemp(pattern);
        FuzzCheck(fd >= 0);
        close(fd);
        return std::string(pattern);
    }();
    static const bool removedAtExit = [] { return std::atexit([] { std::remove(path.c_str()); }) == 0; }();
    (void)removedAtExit;
    return path;
}

// A value never runs on into the next line (a carriage return alone, inside
// a line, is part of its value).
bool HasLineEnd(const char* text, std::size_t length)
{
    return std::memchr(text, '\n', length) != nullptr;
}

// A ".." component followed by a separator, past the leading run that a
// relative folder may keep.
bool Climbs(const CFastStringInt& path)
{
    const u16* text = path.GetText();
    const u32 length = path.GetLength();
    u32 start = 0;
    for (u32 i = 0; i <= length; i++)
    {
        if (i < length && text[i] != '\\')
            continue;
        if (i < length && i - start == 2 && text[start] == '.' && text[start + 1] == '.')
            return true;
        start = i + 1;
    }
    return false;
}

const char* const Sections[] = {"Torvu", "Game", ""};
const char* const Keys[] = {"UserDir", "CommonDir", "DataDir", "", "x"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0x10000)
        return 0;
    const std::string path = IniPath();
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    for (const char* section : Sections)
    {
        SystemIni_SetFile(CFastString(path.c_str()), CFastString(section));
        for (const char* key : Keys)
        {
            char small[16];
            const u32 count = WinProfile_GetString(section, key, "def", small, sizeof(small), path.c_str());
            FuzzCheck(count < sizeof(small) && small[count] == 0);
            FuzzCheck(!HasLineEnd(small, count));

            CFastString value;
            SystemIni_ReadString(key, value, "");
            FuzzCheck(value.GetText()[value.GetLength()] == 0);
            FuzzCheck(!HasLineEnd(value.GetText(), value.GetLength()));
            // As a folder of the start-up: normalised, it never climbs.
            CFastStringInt folder;
            folder.SetUtf8(value.GetText(), value.GetLength());
            if (SystemPath_Normalize(folder, SystemPathFlag_FolderForm | SystemPathFlags_Relative))
                FuzzCheck(!Climbs(folder));
        }
    }
    return 0;
}
