// One whole run of the importer inside the test's process: everything the run
// starts is stopped again, in an order that leaves no engine, nod, log or
// start-up global alive (the sanitizers' leak check sees whatever memory is
// left unreachable; the globals below show what would stay reachable).
#include "ImporterRun.h"

#include "ClassicI18n.h"
#include "ClassicLog.h"
#include "MwCmdBufferCore.h"
#include "MwEngineMain.h"
#include "MwNod.h"
#include "SystemDefaultRecords.h"
#include "SystemEngine.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

TEST(ImporterStartupTest, ARunStopsEverythingItStarted)
{
    char pattern[] = "/tmp/TorvuImporterStartup.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "Torvu.ini") << "[Quindral]\r\nUserDir={exe}\\User\r\nCommonDir={exe}\\Common\r\n";
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ASSERT_EQ(chdir(folder.c_str()), 0);

    // The command-buffer core is a nod of its own, made by static initialisation.
    const u32 nodsBefore = CMwNod_GetLiveCount();
    ClassicI18n_StaticInit();
    const char* const argv[] = {"TorvuImporter", "/usecurrentdir"};
    EXPECT_EQ(Importer_Run(2, argv), 1); // no command given

    EXPECT_EQ(CMwNod_GetLiveCount(), nodsBefore);
    EXPECT_EQ(MwEngineMain_Get(), nullptr);
    EXPECT_EQ(SystemEngine_Get(), nullptr);
    EXPECT_EQ(ClassicLog_Get(), nullptr);
    EXPECT_EQ(SystemDefaultRecordPointers.Combined, nullptr);
    const CMwCmdBufferCore* core = MwCmdBufferCore_Get();
    EXPECT_EQ(core->IsRunning, 0u);
    EXPECT_EQ(core->HighFreqBuffer, nullptr);
    EXPECT_EQ(core->LevelBuffers.Count, 0u);
    EXPECT_TRUE(std::filesystem::exists(folder / "User" / "TorvuImporterLog.txt"));

    ASSERT_EQ(chdir("/"), 0);
    std::filesystem::remove_all(folder);
}
