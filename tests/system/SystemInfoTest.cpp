// The machine capture and the system report.
#include "SystemInfo.h"

#include "ClassicLog.h"
#include "LogTestSupport.h"
#include "SystemDisplay.h"
#include "SystemEngineFixture.h"
#include "SystemTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemEngineEnvironment());

CFastString Text(const char* text)
{
    return CFastString(text);
}

TEST(SystemInfoTest, OsDescriptionsFromTheProductNameOrTheKind)
{
    // A product name wins over the kind, and it is followed by the detail in brackets. The kind
    // and its service pack are used when the product is empty. Empty brackets are left out, and
    // the width of the system ends the text.
    struct SCase
    {
        const char* Product;
        const char* Detail;
        s32 Kind;
        const char* ServicePack;
        bool Is64;
        const char* Expected;
    };
    const SCase cases[] = {
        {"Windows 7 Professional", "Service Pack 1", 12, "", false, "Windows 7 Professional(Service Pack 1) 32b"},
        {"Debian GNU/Linux 12 (bookworm)", "6.1.0", 1, "", true, "Debian GNU/Linux 12 (bookworm)(6.1.0) 64b"},
        {"Windows 10 Pro", "", 17, "", true, "Windows 10 Pro 64b"},
        {"", "", 12, "Service Pack 1", true, "Microsoft Windows Seven(Service Pack 1) 64b"},
        {"", "", 2, "", false, "Microsoft Windows 95 32b"},
        {"", "", 1, "", true, "Microsoft Windows 3.1 64b"},
        {"", "", 20, "", true, "Microsoft Windows Unknown 64b"},
    };
    for (const SCase& c : cases)
    {
        CFastString out;
        SystemInfo_BuildOsDescription(out, Text(c.Product), Text(c.Detail), c.Kind, Text(c.ServicePack), c.Is64);
        EXPECT_STREQ(out.GetText(), c.Expected);
    }
}

TEST(SystemInfoTest, KindsGiveTheirNamesAndNumbersTheirCounts)
{
    // 20 is the last kind with an entry of its own. 21 lies beyond it and falls back to the same
    // name as 1.
    const std::pair<s32, const char*> shortNames[] = {{2, "95"},    {9, "Srv03"},        {12, "Seven"}, {15, "8_1_XXX"},
                                                      {20, "Unknown"}, {1, "31"},        {21, "31"}};
    for (const auto& [kind, name] : shortNames)
        EXPECT_STREQ(SystemInfo_ShortOsName(kind), name) << kind;
    // The index is not simply the kind minus one: 9 gives 8, but 10 gives 10.
    EXPECT_EQ(SystemInfo_LongOsNameIndex(9), 8);
    EXPECT_EQ(SystemInfo_LongOsNameIndex(10), 10);
    EXPECT_EQ(SystemInfo_LongOsNameIndex(1), 0);

    EXPECT_EQ(SystemInfo_CountBits(0x5), 2u);
    // The vendor refines a known architecture: x64 gives 5 for Intel and 4 for a vendor without
    // its own kind. An unknown architecture stays 0 even with a known vendor.
    EXPECT_EQ(SystemInfo_CpuKind(SystemCpuKind_X64, Text("GenuineIntel")), 5u);
    EXPECT_EQ(SystemInfo_CpuKind(SystemCpuKind_X86, Text("AuthenticAMD")), 3u);
    EXPECT_EQ(SystemInfo_CpuKind(SystemCpuKind_X64, Text("Other")), 4u);
    EXPECT_EQ(SystemInfo_CpuKind(SystemCpuKind_Unknown, Text("GenuineIntel")), 0u);

    CFastString line;
    // 3723004 ms in total, split into 1 hour, 2 minutes, 3 seconds and 4 ms, without leading
    // zeros.
    SystemInfo_FormatTimeSinceInit(line, 3600000 + 2 * 60000 + 3004);
    EXPECT_STREQ(line.GetText(), "[Sys] Time since init: 1h 2mn 3s 4ms");
    // Hours are not turned into days, so 25 stays 25. The remaining 61999 ms are 1 minute, 1
    // second and 999 ms.
    SystemInfo_FormatTimeSinceInit(line, 25 * 3600000ull + 61999);
    EXPECT_STREQ(line.GetText(), "[Sys] Time since init: 25h 1mn 1s 999ms");
}

TEST(SystemInfoTest, TheCaptureDescribesThisMachine)
{
    CLogCapture log;
    CSystemEngine_CaptureInfoOsCpu();
    const std::string text = log.Get();
    // The lowest address depends on the machine, so just the start of the line is checked. The
    // highest is compared in full.
    EXPECT_NE(text.find("[Sys] Minimum app. @ = 0x"), std::string::npos) << text;
    EXPECT_NE(text.find("[Sys] Maximum app. @ = 0x00007FFFFFFFEFFF\r\n"), std::string::npos) << text;

    const SSystemInfo& info = SystemInfo_Get();
    EXPECT_EQ(info.IsCaptured, 1u);
    EXPECT_EQ(info.OsKind, SystemOsKind_Unknown);
    EXPECT_EQ(info.Is64BitOs, 1u);
    EXPECT_GE(info.ProcessorCount, 1u);
    EXPECT_GE(info.ProcessorsInProcessMask, 1u);
    EXPECT_GT(info.PhysicalMemoryMB, 0u);
    EXPECT_GE(info.StartupMemory.TotalPhysical, info.StartupMemory.AvailablePhysical);
    EXPECT_FALSE(info.CpuName.IsEmpty());
    EXPECT_GT(info.CpuMHz, 0u);
#if defined(__x86_64__)
    // The vendor kinds lie above the plain x64 kind, so this holds for any vendor.
    EXPECT_GE(info.CpuKind, SystemCpuKind_X64);
    EXPECT_EQ(info.CpuSimdLevel, 2u);
#endif
    const std::string description = info.OsDescription.GetText();
    EXPECT_EQ(description.substr(description.size() - 4), " 64b") << description;
}

// The start-up measures the clock over 1 ms instead of the 50 ms it once
// slept: the value must stay that of the long window, and the capture must not
// wait long (the quickest of three runs, so that a loaded machine does not
// fail it).
TEST(SystemInfoTest, TheShortClockWindowGivesTheLongWindowsRate)
{
    // The reference rate. The ASSERT limits stop the test on a useless measurement before anything
    // is compared with it.
    const u32 longWindow = SystemInfo_MeasureCpuMHz(50);
    ASSERT_GT(longWindow, 100u);
    ASSERT_LT(longWindow, 20000u);
    double quickestMs = 1e9;
    u32 closest = 0;
    for (int run = 0; run < 3; run++)
    {
        const auto start = std::chrono::steady_clock::now();
        const u32 mhz = SystemInfo_MeasureCpuMHz(1);
        quickestMs = std::min(quickestMs, std::chrono::duration<double, std::milli>(
                                                  std::chrono::steady_clock::now() - start).count());
        // Keeps the run nearest to the reference. The values are widened to signed 64 bits first,
        // because a u32 difference would wrap when the short run is the lower one.
        if (closest == 0 || std::abs(s64(mhz) - s64(longWindow)) < std::abs(s64(closest) - s64(longWindow)))
            closest = mhz;
    }
    // One percent of the reference is allowed, for example 30 MHz at 3000.
    EXPECT_NEAR(double(closest), double(longWindow), longWindow * 0.01);
    EXPECT_LT(quickestMs, 25.0);
}

class SystemReportTest : public SystemTestFolder
{
};

TEST_F(SystemReportTest, TheReportIsWrittenOnlyToALogFile)
{
    CSystemEngine_CaptureInfoOsCpu();
    CLogCapture memory;
    CSystemEngine_LogSystemReport();
    // The same call writes its report once a file is set below, so the missing file alone decides.
    EXPECT_EQ(memory.Get(), "") << "without a log file nothing is written";

    SSystemDisplayRecord& display = SystemDisplay_Get();
    // The display record is shared, so a copy is kept. It is put back before the checks, and a
    // failed ASSERT cannot leave the test values in it.
    const SSystemDisplayRecord saved = display;
    display.MinOutputWidth = 1920;
    display.MinOutputHeight = 1080;
    // The report gives the depth in bits, so 4 bytes appear as 32b.
    display.BytesPerPixel = 4;
    ClassicLog_Get()->SetFile(Path(""), TestWide("Report.txt"), false);
    CSystemEngine_LogSystemReport();
    // The file is closed before it is read, so the report is complete on disk.
    ClassicLog_Get()->CloseFile();
    display = saved;

    const std::string report = ReadNative("Report.txt");
    const char* lines[] = {"\r\n[Sys] Windows version = 31\r\n[Sys] Time since init: ",
                           "\r\n[Sys] Os = ",
                           "\r\n[Sys] Cpu = ",
                           "MHz (bench)   (Nb=",
                           "\r\n[Sys] SSE2 = 1  x64=1\r\n",
                           "\r\n[Sys] Physical memory = ",
                           "\r\n[Sys] Windows GDI resolution = 1920x1080x32b\r\n",
                           "\r\n[Sys] ExeChecksum = 0x",
                           "\r\n[Sys] ---- GlobalMemoryStatus(Startup) ----\r\n",
                           "\r\n[Sys] ---- GlobalMemoryStatus(Now) ----\r\n",
                           "\r\n[Sys] Largest committed free block size = "};
    size_t at = 0;
    for (const char* line : lines)
    {
        const size_t found = report.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << report;
        // The next search starts at this match, which also checks the order. It does not start
        // behind the match, because some entries end with the line break that the next one begins
        // with.
        at = found;
    }
}

} // namespace
