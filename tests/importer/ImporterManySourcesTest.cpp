// A first run of the Mesh command over many sources in one folder, each with
// its image, inside the test's process: every lookup of the run (the sources'
// images, an existing output of another letter case, the outputs' names) is
// served from the names kept of the two folders, so the run reads each folder
// a few times in all, not a few times per source.
#include "ImporterRun.h"

#include "ClassicI18n.h"

#include "windows/WinFileSystem.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

TEST(ImporterManySourcesTest, AFirstRunReadsTheFoldersOfManySourcesAFewTimesInAll)
{
    constexpr int Sources = 24;
    char pattern[] = "/tmp/TorvuImporterManySources.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const fs::path sample = fs::path(TORVU_SAMPLE_DIR) / "User" / "Work";
    const fs::path many = folder / "User" / "Work" / "Many";
    fs::create_directories(many);
    std::ofstream(folder / "Torvu.ini") << "[Quindral]\r\nUserDir={exe}\\User\r\nCommonDir={exe}\\Common\r\n";
    fs::copy_file(sample / "TorvuImporterMaterialLib.txt", folder / "User" / "Work" / "TorvuImporterMaterialLib.txt");
    for (int i = 0; i < Sources; i++)
    {
        char stem[32];
        std::snprintf(stem, sizeof(stem), "Crate%02d", i);
        fs::copy_file(sample / "Props" / "Crate.dae", many / (std::string(stem) + ".dae"));
        fs::copy_file(sample / "Props" / "Crate_D.png", many / (std::string(stem) + "_D.png"));
        std::ofstream(many / (std::string(stem) + ".MeshParams.xml"))
            << "<MeshParams><Material Name=\"Crate\" Link=\"CrateWood\" BaseTexture=\"" << stem
            << "\"/></MeshParams>";
    }
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ASSERT_EQ(chdir(folder.c_str()), 0);

    ClassicI18n_StaticInit();
    const WinFileSystemCounts before = WinFileSystem_GetCounts();
    const char* const argv[] = {"TorvuImporter", "/usecurrentdir", "Mesh", "Many\\*.dae"};
    EXPECT_EQ(Importer_Run(4, argv), 0);
    const WinFileSystemCounts after = WinFileSystem_GetCounts();

    for (int i = 0; i < Sources; i++)
    {
        char stem[32];
        std::snprintf(stem, sizeof(stem), "Crate%02d", i);
        EXPECT_TRUE(fs::exists(folder / "User" / "Many" / (std::string(stem) + "_D.dds"))) << stem;
        EXPECT_TRUE(fs::exists(folder / "User" / "Many" / (std::string(stem) + ".Mesh.hvk"))) << stem;
    }
    // The start-up's few folders, and each of the two folders of the sources
    // and their outputs about once.
    EXPECT_LE(after.FolderReads - before.FolderReads, 8u) << "folder reads";

    ASSERT_EQ(chdir("/"), 0);
    fs::remove_all(folder);
}
