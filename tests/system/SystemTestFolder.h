#pragma once
// A fresh temporary folder per test for the disk-layer tests, seen both as the
// native path and as the engine path ("Z:\tmp\...\") that the file layer takes.

#include "FastStringInt.h"

#include "windows/WinFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Engine text from ASCII or UTF-8.
inline CFastStringInt TestWide(const std::string& text)
{
    CFastStringInt out;
    out.SetUtf8(text.c_str(), u32(text.size()));
    return out;
}

inline std::string TestUtf8(CFastStringIntView text)
{
    CFastString out;
    text.GetUtf8(out, false);
    return std::string(out.GetText(), out.GetLength());
}

inline std::string TestUtf8(const CFastStringInt& text)
{
    return TestUtf8(text.GetView());
}

class SystemTestFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/TorvuSystemTest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Native = pattern;
        u16 engine[WinPath_MaxLength + 1];
        const u32 length = WinPath_FromNative(Native.c_str(), engine, WinPath_MaxLength + 1);
        ASSERT_NE(length, 0u);
        Root.Set(engine, length);
        static const u16 backslash = '\\';
        Root.Append(&backslash, 1);
    }

    void TearDown() override
    {
        // Read-only files go with their folder; only folders need their write bit.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native, ignored))
            if (entry.is_directory(ignored))
                chmod(entry.path().c_str(), 0755);
        std::filesystem::remove_all(Native, ignored);
    }

    // The engine path of a name below the folder ("a\b.txt").
    CFastStringInt Path(const std::string& relative) const
    {
        CFastStringInt path(Root);
        path.Append(TestWide(relative));
        return path;
    }

    // The native path of a name below the folder ("a/b.txt").
    std::string NativePath(const std::string& relative) const { return Native + "/" + relative; }

    void WriteNative(const std::string& relative, const std::string& content) const
    {
        std::filesystem::create_directories(std::filesystem::path(NativePath(relative)).parent_path());
        std::ofstream file(NativePath(relative), std::ios::binary);
        file << content;
    }

    std::string ReadNative(const std::string& relative) const
    {
        std::ifstream file(NativePath(relative), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    bool ExistsNative(const std::string& relative) const
    {
        struct stat info;
        return lstat(NativePath(relative).c_str(), &info) == 0;
    }

    void SetReadOnlyNative(const std::string& relative) const { chmod(NativePath(relative).c_str(), 0444); }

    // The names in the folder, as the disk has them.
    std::vector<std::string> NativeNames(const std::string& relative = "") const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(NativePath(relative)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Native;
    CFastStringInt Root; // ends with a backslash
};
