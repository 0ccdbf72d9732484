// The System engine's part of the crash report.
#include "SystemCrashDump.h"

#include "ClassicCrash.h"
#include "LogTestSupport.h"
#include "SystemEngineFixture.h"
#include "SystemFid.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemEngineEnvironment());

class SystemCrashDumpTest : public SystemEngineFixture
{
};

// The engine is already running when the body starts, so the first check finds a handler in place.
// Shutdown has to clear it to null, and Start has to put the same object back, which comparing
// addresses shows.
TEST_F(SystemCrashDumpTest, TheEngineRegistersItsPartWhileItIsAdded)
{
    EXPECT_EQ(ClassicCrash_GetDumpHandler(), &SystemCrashDump_Get());
    Engine->Shutdown();
    EXPECT_EQ(ClassicCrash_GetDumpHandler(), nullptr);
    Engine->Start();
    EXPECT_EQ(ClassicCrash_GetDumpHandler(), &SystemCrashDump_Get());
}

TEST_F(SystemCrashDumpTest, TheReportNamesTheFilesBeingLoaded)
{
    SetDiskRoots();
    CSystemFid* outer = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Outer.Scene.hvk").GetView(), nullptr);
    CSystemFid* inner = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Inner.Mesh.hvk").GetView(), nullptr);
    ASSERT_TRUE(outer && inner);
    // The capture spans both callbacks. The first must write nothing, so the text read at the end
    // comes from the second alone.
    CLogCapture log;
    SystemCrashDump_Get().OnCrashCallback();
    EXPECT_EQ(log.Get(), "") << "nothing is being loaded";
    {
        // The outer file is pushed first and so lies at the bottom of the stack. Both scopes must
        // still be alive when the callback runs; they end in reverse order at the closing brace.
        CSystemFidLoadingScope outerScope(outer);
        CSystemFidLoadingScope innerScope(inner);
        SystemCrashDump_Get().OnCrashCallback();
    }
    const std::string text = log.Get();
    // The name searches below start from this position, so a file name logged before the heading
    // cannot satisfy them.
    const size_t stack = text.find("Loading callstack:\r\n\t");
    ASSERT_NE(stack, std::string::npos) << text;
    const size_t first = text.find("Outer.Scene.hvk\r\n", stack);
    const size_t second = text.find("Inner.Mesh.hvk\r\n", stack);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_LT(first, second) << "from the bottom of the stack";
}

TEST_F(SystemCrashDumpTest, AStackWordThatIsANodGetsItsDescription)
{
    SetDiskRoots();
    CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Described.txt").GetView(), nullptr);
    ASSERT_NE(fid, nullptr);
    CFastString line("0000: ");
    SystemCrashDump_Get().BeginDescribe();
    // The fid's address goes in as a bare number, and the class name must turn up in the line.
    SystemCrashDump_Get().DescribeValue(reinterpret_cast<uintptr_t>(fid), line);
    SystemCrashDump_Get().EndDescribe();
    EXPECT_NE(std::string(line.GetText()).find("CSystemFidFile"), std::string::npos) << line.GetText();

    int notANod = 0;
    CFastString plain("0000: ");
    SystemCrashDump_Get().DescribeValue(reinterpret_cast<uintptr_t>(&notANod), plain);
    SystemCrashDump_Get().DescribeValue(0x10, plain);
    EXPECT_STREQ(plain.GetText(), "0000: ");
}

} // namespace
