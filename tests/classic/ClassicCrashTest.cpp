/*
 * Checks the crash code from two sides. Failures that end a process run in a child program, and
 * the tests then judge its exit code, its stderr and the exact set of files left in a fresh
 * folder. The single steps of a report, the memory probes, the assertion counts and the
 * out-of-memory texts are called directly in this process, mostly with a CLogCapture holding what
 * they log. From the child, exit code 1 means that the crash code ended the run, 3 that the
 * failure returned to main, and 2 that the setup failed, so a test asking for 1 also proves that
 * the child got as far as failing.
 */
#include "ChildProcessTestSupport.h"
#include "ClassicAssert.h"
#include "ClassicCrash.h"
#include "ClassicMemoryProbe.h"
#include "LogTestSupport.h"
#include "MainThreadTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <stdexcept>

namespace
{

::testing::Environment* const MainThread = ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search goes on behind the part just found, so matches do not overlap: "aa" is counted
    // once in "aaa". part must not be empty, or the position would never move on.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        count++;
    return count;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// ---------------------------------------------------------------------------
// Crashes, each in a process of its own.

class ClassicCrashChildTest : public ::testing::Test
{
protected:
    // Runs the child in folder; its exit code.
    int Run(const CTestTempFolder& folder, const std::string& failure, const std::string& logMode = "log",
            const std::string& handler = "", const std::string& more = "")
    {
        // The child reads its arguments by position. An empty handler is therefore sent as "-",
        // which matches neither "handler" nor "faulty", and more still lands behind it as the
        // fifth argument.
        std::vector<std::string> args = {folder.Path.string(), failure, logMode, handler.empty() ? "-" : handler};
        if (!more.empty())
            args.push_back(more);
        return RunChildProgram(TORVU_CRASH_CHILD_PATH, args, ErrorFile.Path / "stderr.txt");
    }

    std::string Err() const { return ErrorFile.Read("stderr.txt"); }

    // The one crash log named after a crash place, or "".
    static std::string CrashLogName(const CTestTempFolder& folder)
    {
        // regex_match takes the whole name, so the fixed names such as Crash_00000002.txt and the
        // log itself are passed over.
        const std::regex name("LogCrash_[0-9A-F]{8}\\.txt");
        std::string found;
        for (const std::string& file : folder.Files())
            if (std::regex_match(file, name))
            {
                // A second match fails the test but does not stop the search; the last name found
                // is then the one returned.
                EXPECT_TRUE(found.empty()) << "a second crash log " << file;
                found = file;
            }
        return found;
    }

    // Kept apart from the folder the child works in, so that comparisons with folder.Files() see
    // nothing but what the run itself left there.
    CTestTempFolder ErrorFile;
};

// One way to fail, with the pieces of text its report must hold; their order in the report is not
// checked.
struct SCrashCase
{
    // Passed to the child as its second argument, so it must be a name that the child's Fail
    // knows.
    const char* Failure;
    std::vector<std::string> Lines;
};

// Each case gets a new folder, so the one LogCrash_ file found there can only come from that
// case's run.
TEST_F(ClassicCrashChildTest, EachFailureEndsWithTheReportInACopyOfTheLog)
{
    const SCrashCase cases[] = {
        {"write",
         {"Win32 Exception : Access violation",
          "\tThe thread tried to write to the invalid address (data) 0x0000000000000010"}},
        {"read", {"\tThe thread tried to read from the invalid address (data) 0x0000000000000010"}},
        {"abort", {"Win32 Exception : Unknown exception code: 1073741845"}},
        {"overflow", {"--- Stack overflow ---\r\n", "Win32 Exception : Stack overflow"}},
        {"assert",
         {"Assert Failed in source\\Test Line 42\r\n\t=> dead code (2015-09-25) still in use...",
          "Win32 Exception : Access violation"}},
        {"terminate", {"!!!!!!!!!!!!!!!!!!!\r\nRtlUnhandledExceptionFilter call catched:"}},
    };
    for (const SCrashCase& c : cases)
    {
        SCOPED_TRACE(c.Failure);
        CTestTempFolder folder;
        // The "handler" mode registers the child's dump handler, whose two callbacks leave the
        // [Test] lines looked for below. The check is fatal because without a finished report
        // there is nothing to read.
        ASSERT_EQ(Run(folder, c.Failure, "log", "handler"), 1) << Err();
        const std::string name = CrashLogName(folder);
        ASSERT_FALSE(name.empty());
        const std::string report = folder.Read(name);
        // The copy is the whole log: what came before the failure, then the report.
        EXPECT_EQ(report.rfind("[Test] before the failure\r\n[Test] computeallshadows 0\r\n", 0), 0u) << report;
        EXPECT_TRUE(Contains(report, "--- ExceptionWin32 catched ---\r\n"));
        for (const std::string& line : c.Lines)
            EXPECT_TRUE(Contains(report, line)) << line << "\n" << report;
        for (const char* part : {"\r\nByteCode:\r\n", "\r\nStack:\r\n", "\r\nModules:\r\n", "[Test] OnCrashCallback\r\n",
                                 "Stack was copied from 0x", "   rip=0x"})
            EXPECT_TRUE(Contains(report, part)) << part;
        // The program's own module line: two 16-digit addresses, then the name.
        EXPECT_TRUE(std::regex_search(report, std::regex("\n[0-9A-F]{16}-[0-9A-F]{16}: ClassicCrashChild\r\n")));
        // Equality holds only if the copy is made after the last line of the report; a line logged
        // later would be in the log file and not in the copy.
        EXPECT_EQ(report, folder.Read("TorvuImporterLog.txt")) << "the log file holds the report too";
        // This callback writes straight to stderr and not to the log, so its trace is found there.
        EXPECT_TRUE(Contains(Err(), "[Test] OnCrashLogCopied"));
    }
}

// A run whose log replaces a log shared with other runs: a crash copies the
// run's own file and then puts it in the shared log's place, and so does a run
// that ends for want of memory; a run killed before its end leaves the older
// log as it was.
TEST_F(ClassicCrashChildTest, ARunsOwnLogFileIsCopiedAndReplacesTheSharedLog)
{
    {
        CTestTempFolder folder;
        // Stands for the log of an earlier run. Its line must be gone once the new run's file
        // takes the place, and must survive when the run is killed.
        std::ofstream(folder.Path / "TorvuImporterLog.txt", std::ios::binary) << "a line of another run\r\n";
        ASSERT_EQ(Run(folder, "write", "replacing"), 1) << Err();
        const std::string name = CrashLogName(folder);
        ASSERT_FALSE(name.empty());
        const std::string report = folder.Read(name);
        EXPECT_EQ(report.rfind("[Test] before the failure\r\n", 0), 0u) << report;
        EXPECT_TRUE(Contains(report, "Win32 Exception : Access violation"));
        EXPECT_EQ(folder.Read("TorvuImporterLog.txt"), report);
        // Exactly two files: the run's own file has been moved to the shared name, so no third one
        // is left behind.
        EXPECT_EQ(folder.Files(), (std::set<std::string>{"TorvuImporterLog.txt", name}));
    }
    {
        // A run that ends for want of memory.
        CTestTempFolder folder;
        std::ofstream(folder.Path / "TorvuImporterLog.txt", std::ios::binary) << "a line of another run\r\n";
        ASSERT_EQ(Run(folder, "allocfails", "replacing"), 1) << Err();
        EXPECT_TRUE(Contains(folder.Read("TorvuImporterLog.txt"), "[Sys] Out of memory: the program cannot go on.\r\n"));
        // Running out of memory ends the run without a crash log, so the replaced log stands
        // alone.
        EXPECT_EQ(folder.Files(), std::set<std::string>{"TorvuImporterLog.txt"});
    }
    {
        CTestTempFolder folder;
        std::ofstream(folder.Path / "TorvuImporterLog.txt", std::ios::binary) << "a line of another run\r\n";
        // Asks just for something other than 0, since a process ended by SIGKILL returns no exit
        // code of its own.
        EXPECT_NE(Run(folder, "killed", "replacing"), 0);
        EXPECT_EQ(folder.Read("TorvuImporterLog.txt"), "a line of another run\r\n");
        std::set<std::string> files = folder.Files();
        // The older log and the run's own file, which nothing could move into place. The name of
        // the second is not known here, so the known one is erased and the rest is read.
        ASSERT_EQ(files.size(), 2u);
        files.erase("TorvuImporterLog.txt");
        // SIGKILL leaves no chance to flush or close, so the line must have reached the file
        // before the kill.
        EXPECT_EQ(folder.Read(*files.begin()).rfind("[Test] before the failure\r\n", 0), 0u);
    }
}

// The name must not depend on where the system loads the program, which may change from run to
// run. The child's write and read sit in two functions that are kept from being inlined, so they
// are two different crash places.
TEST_F(ClassicCrashChildTest, TheSamePlaceGivesTheSameNameFromRunToRun)
{
    CTestTempFolder first, second, other;
    ASSERT_EQ(Run(first, "write"), 1);
    ASSERT_EQ(Run(second, "write"), 1);
    ASSERT_EQ(Run(other, "read"), 1);
    const std::string name = CrashLogName(first);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(CrashLogName(second), name);
    EXPECT_NE(CrashLogName(other), name);
}

// With "crashlog" the child's log is already called Crash_Test.txt. The report then stays in that
// file, and the exact file set shows that no LogCrash_ copy was made beside it.
TEST_F(ClassicCrashChildTest, ALogThatIsACrashLogIsNotCopiedAgain)
{
    CTestTempFolder folder;
    ASSERT_EQ(Run(folder, "write", "crashlog"), 1);
    EXPECT_EQ(folder.Files(), std::set<std::string>{"Crash_Test.txt"});
    EXPECT_TRUE(Contains(folder.Read("Crash_Test.txt"), "Win32 Exception : Access violation"));
}

// With "nolog" the child changes into the folder and sets no log file, so whatever appears there
// was opened by the crash code.
TEST_F(ClassicCrashChildTest, WithoutALogFileTheCrashLogOpensInTheCurrentFolder)
{
    struct SCase
    {
        const char* Failure;
        const char* Title;
        const char* LogName; // null: named after the crash place
    };
    // The write is named after its place, which is not known beforehand. The other two go through
    // handlers of their own and have fixed names.
    const SCase cases[] = {
        {"write", "Win32 Exception : Access violation", nullptr},
        {"purevirtual", "PureVirtualFunction call catched:", "Crash_00000002.txt"},
        {"invalidparameter", "CRT Invalid Parameter catched:", "Crash_00000001.txt"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Failure);
        CTestTempFolder folder;
        ASSERT_EQ(Run(folder, c.Failure, "nolog"), 1) << Err();
        // If no crash log was found the name is "", and the comparison of the file set below
        // fails.
        const std::string name = c.LogName ? c.LogName : CrashLogName(folder);
        EXPECT_EQ(folder.Files(), std::set<std::string>{name});
        const std::string log = folder.Read(name);
        // The child logged this line while no file was set, so earlier lines have to be kept and
        // written first when the crash log opens.
        EXPECT_EQ(log.rfind("[Test] before the failure\r\n", 0), 0u) << log;
        EXPECT_TRUE(Contains(log, "\r\nHvkGame\r\n"));
        EXPECT_TRUE(Contains(log, c.Title)) << log;
        EXPECT_TRUE(Contains(log, "--- ExceptionWin32 catched ---"));
    }
}

// The faulty callback writes to 0x18 before it logs its line, which makes a second fault while the
// first is being reported. The exit code must still be 1 and the report must still hold its module
// list.
TEST_F(ClassicCrashChildTest, AFaultingReportCallbackIsReportedAndTheReportGoesOn)
{
    CTestTempFolder folder;
    ASSERT_EQ(Run(folder, "write", "log", "faulty", "/computeallshadows"), 1) << Err();
    const std::string report = folder.Read("TorvuImporterLog.txt");
    // The child's main does not look at its fifth argument, so a 1 here shows that the switch was
    // found by the crash code itself.
    EXPECT_TRUE(Contains(report, "[Test] computeallshadows 1\r\n")) << "the switch is noted at installation";
    EXPECT_TRUE(Contains(report, "[Sys] CrashDump->OnCrashCallback() failure !\r\n")) << report;
    EXPECT_TRUE(Contains(report, "\r\nModules:\r\n"));
}

// The child calls the installed new handler directly, as operator new would. A new handler takes
// no arguments, which is why the report shows 0 Mb.
TEST_F(ClassicCrashChildTest, OperatorNewWithoutMemoryEndsTheRunAfterItsReport)
{
    CTestTempFolder folder;
    ASSERT_EQ(Run(folder, "newfails"), 1) << Err();
    // The whole of stderr is compared, so a second message would fail the test.
    EXPECT_EQ(Err(), "out of memory (operator new could not get a block): the run ends\n")
        << "the handler is not told the size: no size is made up";
    EXPECT_EQ(folder.Files(), std::set<std::string>{"TorvuImporterLog.txt"}) << "the log has its file: no crash log";
    const std::string log = folder.Read("TorvuImporterLog.txt");
    EXPECT_TRUE(Contains(log, "-- MemoryDepletion: Fragmentation/Memleak ( 0 Mb alloc)\r\n")) << log;
    EXPECT_TRUE(Contains(log, "[Sys] Out of memory: the program cannot go on.\r\n"));
}

// The same refused allocation is run with and without the setting that ends the run, so the
// setting alone decides between the two results.
TEST_F(ClassicCrashChildTest, AFailedAllocationEndsTheRunWithOneLineWhereTheProgramAsksForIt)
{
    CTestTempFolder ends;
    ASSERT_EQ(Run(ends, "allocfails"), 1) << Err();
    EXPECT_EQ(Err(), "out of memory (3221225472 bytes requested): the run ends\n");
    const std::string log = ends.Read("TorvuImporterLog.txt");
    // 3221225472 bytes are 3072 times 1048576; the log groups the digits by thousands with a
    // space, hence "3 072".
    EXPECT_TRUE(Contains(log, "-- MemoryDepletion: INVALID SIZE ( 3 072 Mb alloc)\r\n")) << log;
    EXPECT_TRUE(Contains(log, "[Sys] Out of memory: the program cannot go on.\r\n"));

    CTestTempFolder goesOn;
    // 3 is what the child's main returns after Fail has come back, so it is reached only when the
    // allocation returned to its caller.
    EXPECT_EQ(Run(goesOn, "allocfailsquietly"), 3) << "the caller gets null and the run goes on";
}

// Eight threads refused a block at the same moment: one of them ends the run,
// with one report and one last line in the run's log, which takes the shared
// log's place; the others wait, and none opens a crash log instead.
TEST_F(ClassicCrashChildTest, ThreadsOutOfMemoryAtOnceEndTheRunOnce)
{
    // How the eight threads meet differs from run to run, so a single round could pass by luck.
    for (int round = 0; round < 4; round++)
    {
        SCOPED_TRACE(round);
        CTestTempFolder folder;
        std::ofstream(folder.Path / "TorvuImporterLog.txt", std::ios::binary) << "a line of another run\r\n";
        ASSERT_EQ(Run(folder, "allocfailsonthreads", "replacing"), 1) << Err();
        // Comparing the full text also proves that just one of the threads wrote the closing line.
        EXPECT_EQ(Err(), "out of memory (3221225472 bytes requested): the run ends\n");
        EXPECT_EQ(folder.Files(), std::set<std::string>{"TorvuImporterLog.txt"});
        const std::string log = folder.Read("TorvuImporterLog.txt");
        EXPECT_EQ(log.rfind("[Test] before the failure\r\n", 0), 0u) << log;
        // A request of this size is reported twice, as INVALID SIZE and then as
        // Fragmentation/Memleak. Counting one of the two kinds gives one match for each thread
        // that reports.
        EXPECT_EQ(CountOf(log, "-- MemoryDepletion: Fragmentation/Memleak ( 3 072 Mb alloc)\r\n"), 1u) << log;
        EXPECT_EQ(CountOf(log, "[Sys] Out of memory: the program cannot go on.\r\n"), 1u) << log;
    }
}

// ---------------------------------------------------------------------------
// Steps of the report, in this process.

TEST(ClassicCrashReportTest, CodesHaveTheirNames)
{
    // Codes without a name are printed as signed 32-bit decimals: 0xE06D7363 is 3765269347, and
    // less 4294967296 that gives -529697949.
    const std::pair<u32, const char*> cases[] = {
        {0xC0000005u, "Access violation"},
        {0xC00000FDu, "Stack overflow"},
        {0xC0000094u, "Integer: Divide by zero"},
        {0x80000002u, "Datatype misalignment"},
        {0xC0000096u, "Private Instruction"},
        {0x40000015u, "Unknown exception code: 1073741845"},
        {0xE06D7363u, "Unknown exception code: -529697949"},
    };
    for (const auto& [code, name] : cases)
    {
        // A new string for each code, because the name is appended to what the text already holds.
        CFastString text;
        ClassicCrash_AppendCodeName(text, code);
        EXPECT_STREQ(text.GetText(), name);
    }
}

// Params[0] tells the access, 1 for a write and 0 for a read, and Params[1] holds the data
// address. info.Address is the place of the code, which is printed apart from it.
TEST(ClassicCrashReportTest, AnAccessViolationNamesTheAccessAndTheAddress)
{
    SClassicCrashInfo info;
    info.Address = 0x401000;
    info.ParamCount = 2;
    info.Params[0] = 1;
    info.Params[1] = 0x10;
    info.Context.Rip = 0x401000;
    CFastString text;
    ClassicCrash_DescribeException(text, ClassicCrashCode_AccessViolation, info);
    EXPECT_EQ(std::string(text.GetText()),
              "Win32 Exception : Access violation\r\n\t=>Occured at address 0x0000000000401000"
              "\r\n\tThe thread tried to write to the invalid address (data) 0x0000000000000010"
              "\r\n\trax=0x0000000000000000   rbx=0x0000000000000000   rcx=0x0000000000000000   "
              "rdx=0x0000000000000000"
              "\r\n\trdi=0x0000000000000000   rsi=0x0000000000000000   rbp=0x0000000000000000   "
              "rsp=0x0000000000000000   rip=0x0000000000401000");
    info.Params[0] = 0;
    text.Clear();
    ClassicCrash_DescribeException(text, ClassicCrashCode_AccessViolation, info);
    EXPECT_TRUE(Contains(text.GetText(), "tried to read from the invalid address"));
    // The values are still in Params, but with a count of 1 the second one is not valid, so the
    // line about the access must be left out.
    info.ParamCount = 1;
    text.Clear();
    ClassicCrash_DescribeException(text, ClassicCrashCode_AccessViolation, info);
    EXPECT_FALSE(Contains(text.GetText(), "tried to"));
}

// The same info and modules are changed step by step, so each case builds on the fields left by
// the one before it.
TEST(ClassicCrashReportTest, TheCrashSiteIsNamedByItsOffsetInsideItsModule)
{
    CFastArray<ClassicCrashModule> modules;
    ClassicCrashModule* library = modules.GrowBy(2);
    library[0].Name.Set("libother.so");
    library[0].Start = 0x7F0000000000;
    library[0].End = 0x7F0000100000;
    library[1].Name.Set("Program");
    library[1].Start = 0x555500000000;
    library[1].End = 0x555500200000;
    library[1].IsProgram = 1;

    SClassicCrashInfo info;
    info.Address = 0x555500001234;
    CFastString name;
    // The returned site is the full address, while the name holds the offset: 0x555500001234 less
    // the start 0x555500000000 is 0x1234, written with eight digits.
    EXPECT_EQ(ClassicCrash_FindCrashSite(info, modules, name), 0x555500001234u);
    EXPECT_STREQ(name.GetText(), "LogCrash_00001234.txt");

    // A frame chain that cannot be read leaves the exception address, named
    // inside its own module.
    info.Address = 0x7F0000000ABC;
    info.Context.Rbp = 0x10;
    ClassicCrash_FindCrashSite(info, modules, name);
    EXPECT_STREQ(name.GetText(), "LogCrash_00000ABC.txt");

    // The frame chain leads into the program.
    uintptr_t frame[2] = {0, 0x555500000500};
    // Laid out like a stack frame on x86-64: first the saved rbp, here 0 to end the chain, then
    // the return address. That address lies in the program, so it is preferred to the exception
    // address in the library, and its offset 0x500 gives the name.
    info.Context.Rbp = reinterpret_cast<uintptr_t>(frame);
    ClassicCrash_FindCrashSite(info, modules, name);
    EXPECT_STREQ(name.GetText(), "LogCrash_00000500.txt");

    CLogCapture log;
    // Now no module is marked as the program. What is checked is the warning about the fallback to
    // the first entry, not the name that results.
    modules.Items[1].IsProgram = 0;
    ClassicCrash_FindCrashSite(info, modules, name);
    EXPECT_TRUE(Contains(log.Get(), "Search for main module failed => assuming 1st one is the main\r\n"));

    // Without modules there is no start to subtract, so the exception address itself becomes the
    // name. Rbp still points to the frame above, but it does not change the result.
    CFastArray<ClassicCrashModule> none;
    info.Address = 0x1234ABCD;
    ClassicCrash_FindCrashSite(info, none, name);
    EXPECT_STREQ(name.GetText(), "LogCrash_1234ABCD.txt");
}

// Code of the test program itself: the engine libraries may be shared
// libraries of their own, so their code does not name the program's module.
void CodeOfTheTestProgram() {}

// Checks the real list of this process first, then the printed form with one made-up module whose
// addresses are known.
TEST(ClassicCrashReportTest, ModulesAreListedFromTheHighestStart)
{
    CFastArray<ClassicCrashModule> modules;
    ClassicCrash_ListModules(modules);
    ASSERT_GE(modules.Count, 2u);
    u32 programs = 0;
    for (u32 i = 0; i < modules.Count; i++)
    {
        EXPECT_LT(modules.Items[i].Start, modules.Items[i].End);
        if (i)
        {
            // Strictly greater, so two modules with the same start would fail as well as a wrong
            // order.
            EXPECT_GT(modules.Items[i - 1].Start, modules.Items[i].Start);
        }
        // Adding up the marks lets the check below catch both a missing program entry and a second
        // one.
        programs += modules.Items[i].IsProgram;
    }
    EXPECT_EQ(programs, 1u);
    const ClassicCrashModule* own =
        ClassicCrash_FindModule(modules, reinterpret_cast<uintptr_t>(&CodeOfTheTestProgram));
    ASSERT_NE(own, nullptr);
    // The name is the bare file name of this test program, without its folder.
    EXPECT_STREQ(own->Name.GetText(), "classic_ClassicCrashTest");

    CFastArray<ClassicCrashModule> one;
    ClassicCrashModule* module = one.GrowBy(1);
    module->Name.Set("libz.so.1");
    module->Start = 0x7F12345000;
    module->End = 0x7F12367000;
    CLogCapture log;
    ClassicCrash_PrintModules(one);
    // Both addresses are filled up with zeros to 16 upper-case digits, so 7F12345000 gets six in
    // front.
    EXPECT_EQ(log.Get(), "\r\nModules:\r\n0000007F12345000-0000007F12367000: libz.so.1\r\n");
}

TEST(ClassicCrashReportTest, CodeBytesEndWhereMemoryCannotBeRead)
{
    CLogCapture log;
    // Nothing can be read at this address, so the dump must be just its title and its closing
    // line, without a fault.
    ClassicCrash_DumpCode(0x1000);
    EXPECT_EQ(log.Get(), "\r\nByteCode:\r\nEnd of bytecode\r\n");

    // Readable bytes: 8 lines of 16, a dash between the 8th and the 9th.
    alignas(16) static u8 bytes[256];
    for (u32 i = 0; i < 256; i++)
        bytes[i] = u8(i);
    CLogCapture readable;
    // The dump reaches from 64 bytes before the address to 64 behind it. As each byte holds its
    // own index, the rows run from 00 to 7F.
    ClassicCrash_DumpCode(reinterpret_cast<uintptr_t>(bytes) + 64);
    const std::string text = readable.Get();
    // One line end before the title, one after it and one for each of the 8 rows make 10, which
    // leaves no room for an "End of bytecode" line.
    EXPECT_EQ(CountOf(text, "\r\n"), 10u);
    EXPECT_TRUE(Contains(text, ": 00 01 02 03 04 05 06 07 - 08 09 0A 0B 0C 0D 0E 0F\r\n")) << text;
    EXPECT_TRUE(Contains(text, ": 70 71 72 73 74 75 76 77 - 78 79 7A 7B 7C 7D 7E 7F\r\n"));
}

// Volatile, so that the compiler has to read it at run time and cannot treat the access as one to
// a known bad address.
volatile uintptr_t BadAddress = 0x20;

// The faults happen in the test process itself, so a guard that does not catch them ends the whole
// program. The write after the first read fault matters for the same reason: it would be fatal if
// the first had left its signal blocked.
TEST(ClassicCrashReportTest, AGuardedCallThatFaultsOrThrowsAnswersFalse)
{
    EXPECT_TRUE(ClassicCrash_RunGuarded([](void*) {}, nullptr));
    EXPECT_FALSE(ClassicCrash_RunGuarded([](void*) { (void)*reinterpret_cast<volatile int*>(BadAddress); }, nullptr));
    EXPECT_FALSE(ClassicCrash_RunGuarded([](void*) { throw std::runtime_error("x"); }, nullptr));
    // The handlers are still in place after a fault.
    EXPECT_FALSE(ClassicCrash_RunGuarded([](void*) { *reinterpret_cast<volatile int*>(BadAddress + 8) = 1; }, nullptr));
}

// The virtual destructor gives each object a table pointer in its first word, which an object
// without virtual functions would not have.
struct SProbed
{
    virtual ~SProbed() = default;
    int Value = 7;
};

TEST(ClassicCrashReportTest, MemoryIsProbedWithoutFaulting)
{
    int value = 1234;
    int copy = 0;
    EXPECT_EQ(ClassicMemory_Read(&value, &copy, sizeof(copy)), sizeof(copy));
    EXPECT_EQ(copy, 1234);
    // An unreadable source is answered with a count of 0 bytes and not with a fault.
    EXPECT_EQ(ClassicMemory_Read(reinterpret_cast<const void*>(uintptr_t(0x10)), &copy, 4), 0u);
    uintptr_t word = 99;
    EXPECT_FALSE(ClassicMemory_ReadWord(0x10, word));
    // A failed read must leave the caller's value alone; 99 could not have come from memory.
    EXPECT_EQ(word, 99u);

    SProbed* object = new SProbed;
    EXPECT_TRUE(ClassicMemory_IsLiveObject(object, sizeof(*object)));
    delete object;
    // Readable but constant, so it cannot be an object that was built at run time.
    static const char constant[32] = "not writable";
    EXPECT_FALSE(ClassicMemory_IsLiveObject(constant, sizeof(constant)));
    EXPECT_FALSE(ClassicMemory_IsLiveObject(nullptr, 8));
    // This memory is writable, but its first word, 0x10, does not point to a readable table.
    uintptr_t notATable[2] = {0x10, 0};
    EXPECT_FALSE(ClassicMemory_IsLiveObject(notATable, sizeof(notATable)));
}

// ---------------------------------------------------------------------------
// Assertions and out-of-memory reports.

TEST(ClassicAssertTest, ASiteIsLoggedTwiceAndToldTheDebuggerFiveTimes)
{
    static const char file[] = "source\\AssertSite";
    CLogCapture log;
    ::testing::internal::CaptureStderr();
    // Six calls are one more than the limit of five for the debugger and four more than the limit
    // of two for the log, so both limits are passed.
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(ClassicAssert_Report(file, 10, "six times", nullptr, 0), 0u);
    ClassicAssert_Report(file, 11, "another line", "source\\Caller", 5);
    const std::string debugger = ::testing::internal::GetCapturedStderr();

    const std::string text = log.Get();
    EXPECT_EQ(CountOf(text, "Assert Failed in source\\AssertSite Line 10\r\n\t=> six times\r\n"), 2u) << text;
    EXPECT_EQ(CountOf(debugger, "Assert Failed in source\\AssertSite Line 10"), 5u) << debugger;
    EXPECT_EQ(ClassicAssert_GetSiteCount(file, 10), 13u);
    // Another line of the same file is counted apart.
    EXPECT_TRUE(Contains(text, "Assert Failed in source\\AssertSite Line 11\r\n\tCalled from source\\Caller line 5"
                               "\r\n\t=> another line\r\n"));
    EXPECT_EQ(ClassicAssert_GetSiteCount(file, 11), 3u);
    // Each logged report carries its back trace.
    EXPECT_EQ(CountOf(text, "End of stack...\r\n"), 3u);
}

TEST(ClassicAssertTest, NothingIsLoggedWhileACrashReportRuns)
{
    static const char file[] = "source\\DuringCrash";
    CLogCapture log;
    ::testing::internal::CaptureStderr();
    // Marks this thread of the test as inside a crash report without a real crash. The matching
    // leave comes right after the one assertion, so that later tests in this process do not run in
    // that state.
    ClassicCrash_EnterReport();
    ClassicAssert_Report(file, 1, "quiet", nullptr, 0);
    ClassicCrash_LeaveReport();
    const std::string debugger = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Contains(log.Get(), "Assert Failed"));
    // Just the log is kept quiet: the debugger's text, captured here from stderr, must still
    // appear.
    EXPECT_TRUE(Contains(debugger, "Assert Failed in source\\DuringCrash Line 1"));
}

// A request of 300 Mb gets both reports and one of 100 Mb only the second, so the limit for an
// invalid size lies between them. A single byte over 300 Mb is shown as 301.
TEST(ClassicCrashOutOfMemoryTest, ReportsGiveTheRequestInMegabytesRoundedUp)
{
    struct SCase
    {
        u32 Size;
        std::vector<std::string> Reports;
    };
    const SCase cases[] = {
        {300u << 20,
         {"-- MemoryDepletion: INVALID SIZE ( 300 Mb alloc)", "-- MemoryDepletion: Fragmentation/Memleak ( 300 Mb alloc)"}},
        {(300u << 20) + 1,
         {"-- MemoryDepletion: INVALID SIZE ( 301 Mb alloc)", "-- MemoryDepletion: Fragmentation/Memleak ( 301 Mb alloc)"}},
        {100u << 20, {"-- MemoryDepletion: Fragmentation/Memleak ( 100 Mb alloc)"}},
    };
    const std::string dashes = "------------------------------\r\n";
    for (const SCase& c : cases)
    {
        CLogCapture log;
        // The answer 0 lets the run go on, which this test needs since it makes three requests in
        // one process.
        EXPECT_EQ(ClassicCrash_OutOfMemory(c.Size), 0u);
        std::string expected;
        for (const std::string& report : c.Reports)
            expected += dashes + report + "\r\n" + dashes;
        // No log file: no crash log is opened and no back trace is printed.
        EXPECT_EQ(log.Get(), expected);
    }
    // After three reports the nesting must be back at 0, or later code would act as if a crash
    // were still being reported.
    EXPECT_EQ(ClassicCrash_GetNesting(), 0);
}

} // namespace
