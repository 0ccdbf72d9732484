// The program the crash tests run in a process of their own: it starts the
// main thread (which installs the crash handler), sets its log file in the
// folder it is given, and then fails in the way it is told.
//
//     ClassicCrashChild <native folder> <failure> [log | nolog | crashlog | replacing] [handler | faulty]
//                       [more switches]
//
// Failures: write (a write to address 0x10), read (a read of 0x10, at another
// place), overflow (of the stack), abort, assert, purevirtual,
// invalidparameter, terminate, newfails (the new handler's call), allocfails (a
// container allocation that fails in a program that ends on it),
// allocfailsquietly (the same where the run goes on), allocfailsonthreads (the
// main thread and seven threads with contexts of their own, each refused a
// block at the same moment, in a program that ends on it), killed (SIGKILL,
// which no handler sees).
// nolog sets no log file (the process runs in the folder instead); crashlog
// names the log file "Crash_Test.txt"; replacing writes a file of the run's own
// that replaces "TorvuImporterLog.txt" when the log closes. handler registers a crash-dump handler
// that logs its calls, faulty one whose report callback faults.
#include "ClassicAssert.h"
#include "ClassicCrash.h"
#include "ClassicLog.h"
#include "ClassicMainThread.h"
#include "ClassicMem.h"
#include "ClassicThread.h"
#include "FastStringInt.h"

#include <csignal>
#include "IClassicCrashDump.h"

#include "windows/WinFileSystem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" void __cxa_pure_virtual();

namespace
{

// Read at run time, so that the compiler sees no constant bad address.
volatile uintptr_t LowAddress = 0x10;
volatile uintptr_t OtherLowAddress = 0x18;

class CLoggingDump : public IClassicCrashDump
{
public:
    explicit CLoggingDump(bool faulty) : Faulty(faulty) {}
    void OnCrashCallback() override
    {
        if (Faulty)
            *reinterpret_cast<volatile int*>(OtherLowAddress) = 1;
        ClassicLog_LogLine("[Test] OnCrashCallback");
    }
    void OnCrashLogCopied(const CFastStringInt&) override { std::fputs("[Test] OnCrashLogCopied\n", stderr); }

private:
    bool Faulty;
};

__attribute__((noinline)) void WriteToLowAddress()
{
    *reinterpret_cast<volatile int*>(LowAddress) = 1;
}

__attribute__((noinline)) int ReadFromLowAddress()
{
    return *reinterpret_cast<volatile int*>(LowAddress);
}

// Each call takes a kilobyte of stack until there is none left.
__attribute__((noinline)) int Recurse(int depth)
{
    volatile char pad[1024];
    pad[0] = char(depth);
    if (LowAddress == 0)
        return pad[0];
    return Recurse(depth + 1) + pad[0];
}

// Threads that all ask for a block the allocator refuses, released at once.
void FailOnThreads()
{
    constexpr u32 Others = 7;
    ClassicCrash_SetOutOfMemoryEndsRun(true);
    std::atomic<u32> ready{0};
    auto allocate = [&ready] {
        ready++;
        while (ready.load() <= Others)
        {
        }
        std::printf("%s\n", ClassicMem_Alloc(ClassicMem_RefusedSize) ? "allocated" : "no block");
    };
    std::vector<std::thread> threads;
    for (u32 i = 0; i < Others; i++)
        threads.emplace_back([&allocate] {
            ClassicThread_Begin("Worker", {0, 0, 0});
            allocate();
            ClassicThread_End();
        });
    allocate();
    for (std::thread& thread : threads)
        thread.join();
}

void Fail(const std::string& failure)
{
    if (failure == "write")
        WriteToLowAddress();
    else if (failure == "read")
        std::printf("%d\n", ReadFromLowAddress());
    else if (failure == "overflow")
        std::printf("%d\n", Recurse(0));
    else if (failure == "abort")
        std::abort();
    else if (failure == "assert")
        ClassicAssert_Fail("source\\Test", 42, "dead code (2015-09-25) still in use...");
    else if (failure == "purevirtual")
        __cxa_pure_virtual();
    else if (failure == "invalidparameter")
        ClassicCrash_OnInvalidParameter();
    else if (failure == "terminate")
        std::terminate();
    else if (failure == "killed")
        raise(SIGKILL);
    else if (failure == "newfails")
        std::get_new_handler()(); // what operator new calls when the system has no memory left
    else if (failure == "allocfailsonthreads")
        FailOnThreads();
    else if (failure == "allocfails" || failure == "allocfailsquietly")
    {
        ClassicCrash_SetOutOfMemoryEndsRun(failure == "allocfails");
        std::printf("%s\n", ClassicMem_Alloc(ClassicMem_RefusedSize) ? "allocated" : "no block");
    }
}

bool SetLogFile(const char* nativeFolder, const char* name, bool replacing)
{
    u16 engine[WinPath_MaxLength + 1];
    const u32 length = WinPath_FromNative(nativeFolder, engine, WinPath_MaxLength + 1);
    if (!length)
        return false;
    CFastStringInt folder;
    folder.Set(engine, length);
    folder.AppendAscii("\\", 1);
    CFastStringInt fileName;
    fileName.SetAscii(name, 0xFFFFFFFFu);
    if (replacing)
        return ClassicLog_Get()->SetFileReplacingOnClose(folder, fileName, true);
    ClassicLog_Get()->SetFile(folder, fileName, true);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string logMode = argc > 3 ? argv[3] : "log";
    const std::string handlerMode = argc > 4 ? argv[4] : "";
    ClassicMainThread_Begin(1);
    if (logMode == "nolog")
    {
        if (chdir(argv[1]) != 0)
            return 2;
    }
    else if (!SetLogFile(argv[1], logMode == "crashlog" ? "Crash_Test.txt" : "TorvuImporterLog.txt",
                         logMode == "replacing"))
        return 2;
    ClassicLog_LogLine("[Test] before the failure");
    ClassicLog_LogLinef("[Test] computeallshadows %d", ClassicCrash_HasComputeAllShadows() ? 1 : 0);
    static CLoggingDump dump(handlerMode == "faulty");
    if (handlerMode == "handler" || handlerMode == "faulty")
        ClassicCrash_SetDumpHandler(&dump);
    Fail(argv[2]);
    return 3;
}
