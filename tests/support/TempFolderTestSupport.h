#pragma once
// A fresh folder under /tmp for one test, removed with everything in it when
// the holder goes. Path is empty when the folder could not be made: a test
// checks it before writing there.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

class CTestTempFolder
{
public:
    // prefix names the folder ("/tmp/<prefix>.XXXXXX"), so that a leftover
    // of a crashed test tells whose it was.
    explicit CTestTempFolder(const std::string& prefix = "TorvuChildTest")
    {
        std::string pattern = "/tmp/" + prefix + ".XXXXXX";
        if (mkdtemp(pattern.data()))
            Path = pattern;
    }
    ~CTestTempFolder()
    {
        std::error_code ignored;
        if (!Path.empty())
            std::filesystem::remove_all(Path, ignored);
    }
    CTestTempFolder(const CTestTempFolder&) = delete;
    CTestTempFolder& operator=(const CTestTempFolder&) = delete;

    // The names of the files in the folder.
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream file(Path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::filesystem::path Path;
};
