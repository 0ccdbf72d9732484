// The full crash report and its parts.
#include "ClassicCrash.h"

#include "ClassicFpu.h"
#include "ClassicLog.h"
#include "ClassicMemoryProbe.h"
#include "ClassicPrintf.h"
#include "FastStringFormat.h"
#include "FastStringInt.h"
#include "IClassicCrashDump.h"

#include "windows/WinFileSystem.h"
#include "windows/WinKnownFolders.h"
#include "windows/WinStandIn.h"

#include <cinttypes>
#include <cstring>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

namespace
{

constexpr u32 Word = sizeof(uintptr_t);
// Rounds an address down to a word boundary; with 8-byte words 0x7013 becomes 0x7010.
constexpr uintptr_t WordMask = ~uintptr_t(Word - 1);
// The stack copy: 4096 words from a little below the lower of the stack and
// frame pointers.
constexpr u32 StackCopyWords = 4096;
// Caps both the frame-chain walk in the full report and the list that ClassicCrash_LogBackTrace
// keeps.
constexpr u32 BackTraceFrames = 16;
constexpr u32 CrashSiteSteps = 10;
constexpr u32 StackDumpWords = 1024;
constexpr uintptr_t FrameReach = 0xFFFD;

// Filled once per report by CopyStack and read back through ReadCopiedWord. There is a single
// instance, so it describes the latest failure only.
struct SStackCopy
{
    uintptr_t Words[StackCopyWords];
    uintptr_t Start = 0;
    // How much of Words was really read. It falls short of the full size when the read meets
    // memory that can't be read, and words past it hold nothing of this failure.
    u32 Bytes = 0;
};

// Static: the report may run on the small signal stack.
SStackCopy StackCopy;
// The distinct values already met by one stack dump. It is as long as the dump itself, so it can't
// fill up before the dump ends.
uintptr_t SeenValues[StackDumpWords];
bool PrintingBackTrace = false;

// The frame pointer is sound when the frame it points to (the caller's) lies
// a little above it.
bool IsFramePointer(uintptr_t fp)
{
    uintptr_t caller = 0;
    if (!fp || !ClassicMemory_ReadWord(fp, caller))
        return false;
    // The caller's frame must lie strictly above, at a distance below FrameReach. With fp 0x7000,
    // a stored 0x7040 passes, while 0x7000 (a loop) and 0x6FF0 (going down) fail.
    return caller > fp && caller - fp < FrameReach;
}

// What CopyStack found out about the frame pointer, kept so that the report can say later whether
// it was sound, replaced or beyond help. Old is the value before any replacement.
struct SFrameRepair
{
    bool WasValid = false;
    bool Repaired = false;
    uintptr_t Old = 0;
};

// Copies the stack around the failure; a broken frame pointer is looked for
// near the stack pointer first.
SFrameRepair CopyStack(SClassicCrashContext& context)
{
    // The context is changed in place: every later step that follows the frame chain starts from
    // the Rbp left here, so this has to run before them.
    SFrameRepair repair;
    repair.Old = context.Rbp;
    repair.WasValid = IsFramePointer(context.Rbp);
    if (!repair.WasValid)
    {
        const uintptr_t sp = context.Rsp & WordMask;
        // Tries each word from 16 below the stack pointer to 255 above it, which is 128 bytes
        // below to 2040 above with 8-byte words. The first candidate that looks like a frame wins,
        // and the loop ends there.
        for (s32 i = -16; i <= 255 && !repair.Repaired; i++)
        {
            const uintptr_t candidate = sp + uintptr_t(intptr_t(i) * intptr_t(Word));
            if (IsFramePointer(candidate))
            {
                context.Rbp = candidate;
                repair.Repaired = true;
            }
        }
    }
    uintptr_t start = context.Rsp;
    // A frame pointer counts here only when it is sound or repaired; a wild one would move the
    // copy away from the stack.
    if ((repair.WasValid || repair.Repaired) && context.Rbp < start)
        start = context.Rbp;
    // The 128 bytes of slack cover the 32 bytes below the frame pointer where DumpStack may begin.
    // The start is aligned because ReadCopiedWord turns offsets into word indexes.
    start = (start - 128) & WordMask;
    StackCopy.Start = start;
    StackCopy.Bytes = ClassicMemory_Read(reinterpret_cast<const void*>(start), StackCopy.Words, sizeof(StackCopy.Words));
    return repair;
}

bool ReadCopiedWord(uintptr_t address, uintptr_t& out)
{
    // The first test also keeps the subtraction from wrapping. The whole word must have been read:
    // with 20 bytes copied, offset 8 is served (8 + 8 = 16) and offset 16 is refused (16 + 8 =
    // 24).
    if (address < StackCopy.Start || address - StackCopy.Start + Word > StackCopy.Bytes)
        return false;
    out = StackCopy.Words[(address - StackCopy.Start) / Word];
    return true;
}

// Return addresses along the frame chain from fp.
u32 WalkFrames(uintptr_t fp, uintptr_t* out, u32 capacity)
{
    u32 count = 0;
    while (count < capacity && fp)
    {
        // Each frame holds the caller's frame pointer and, one word above, the return address.
        // Both are read through the probe, so a broken chain ends the walk instead of faulting.
        uintptr_t next = 0, ret = 0;
        if (!ClassicMemory_ReadWord(fp, next) || !ClassicMemory_ReadWord(fp + Word, ret) || !ret)
            break;
        out[count++] = ret;
        // The chain must climb, or a damaged one could circle. The test comes after the store, so
        // the return address of the last readable frame is still kept.
        if (next <= fp)
            break;
        fp = next;
    }
    return count;
}

void DebuggerLine(const char* text)
{
    WinDebugOutput_Write(text);
}

bool NameIs(const ClassicCrashModule* module, const char* name)
{
    return module && strcasecmp(module->Name.GetText(), name) == 0;
}

// Crashes inside known third-party modules get a line of their own.
void ReportKnownModules(const CFastArray<ClassicCrashModule>& modules, const ClassicCrashModule* faulting,
                        const uintptr_t* frames, u32 frameCount)
{
    // Without a module at the failing address nothing is looked up, not even the callers.
    if (!faulting)
        return;
    if (NameIs(faulting, "BINKW32.DLL"))
    {
        ClassicLog_LogLine("Crash in BinkW32.dll detected => playing video file must be corrupted");
        if (IClassicCrashDump* handler = ClassicCrash_GetDumpHandler())
            ClassicCrash_RunGuarded([](void* h) { static_cast<IClassicCrashDump*>(h)->OnVideoLibraryCrash(); },
                                    handler);
        return;
    }
    const u32 checked = frameCount < 8 ? frameCount : 8;
    // Step 0 looks at the faulting module itself and steps 1 to 8 at the modules of the nearest
    // callers, hence the index i - 1. With three frames the loop makes four checks. A caller
    // outside every module gives null, which NameIs turns down.
    for (u32 i = 0; i <= checked; i++)
    {
        const ClassicCrashModule* module = i == 0 ? faulting : ClassicCrash_FindModule(modules, frames[i - 1]);
        if (!NameIs(module, "Veldmark.dll"))
            continue;
        CFastString quoted("\"");
        quoted.Append(module->Name);
        quoted.Append("\"");
        CFastString line("Crash in ");
        line.Append(quoted);
        line.Append(" detected => warn user");
        ClassicLog_LogLine(line.GetText());
        CFastString caption("Crash in ");
        caption.Append(quoted);
        CFastString text("Crash detected in ");
        text.Append(quoted);
        text.Append("\r\nPlease check for an update of this service.");
        WinMessageBox_Show(text.GetText(), caption.GetText(), WinMessageBox_IconError);
        return;
    }
}

void CallCrashCallback()
{
    IClassicCrashDump* handler = ClassicCrash_GetDumpHandler();
    if (!handler)
        return;
    // The handler is the program's own code and runs in a process that has already failed, so it
    // goes through the guard; a failure there costs one log line and the report goes on.
    if (!ClassicCrash_RunGuarded([](void* h) { static_cast<IClassicCrashDump*>(h)->OnCrashCallback(); }, handler))
        ClassicLog_LogLine("[Sys] CrashDump->OnCrashCallback() failure !");
}

// Carries the arguments through the single pointer that a guarded call takes. It owns neither the
// handler nor the line.
struct SDescribeCall
{
    IClassicCrashDump* Handler;
    uintptr_t Value;
    CFastString* Line;
};

void DescribeValue(uintptr_t value, CFastString& line)
{
    IClassicCrashDump* handler = ClassicCrash_GetDumpHandler();
    if (!handler)
        return;
    // The handler appends straight to the caller's line, so its words land behind the address and
    // value already written there. With no handler the line stays as it is.
    SDescribeCall call = {handler, value, &line};
    ClassicCrash_RunGuarded(
        [](void* c) {
            SDescribeCall& call = *static_cast<SDescribeCall*>(c);
            call.Handler->BeginDescribe();
            call.Handler->DescribeValue(call.Value, *call.Line);
            call.Handler->EndDescribe();
        },
        &call);
}

// Returns true the first time a value is met and remembers it. The caller owns the count, so
// setting that to zero starts a fresh dump without clearing the array.
bool IsNewValue(uintptr_t value, u32& seenCount)
{
    for (u32 i = 0; i < seenCount; i++)
        if (SeenValues[i] == value)
            return false;
    if (seenCount < StackDumpWords)
        SeenValues[seenCount++] = value;
    return true;
}

void DumpStack(const SClassicCrashInfo& info, const SClassicCrashContext& context)
{
    ClassicLog_LogLine("\r\nStack:");
    const uintptr_t sp = context.Rsp;
    const uintptr_t fp = context.Rbp;
    // Starts near the frame pointer but not below the stack pointer in the usual case. With sp
    // 0x7000, an fp of 0x7400 gives 0x7300 (fp - 256), and an fp of 0x7080 gives 0x7000, since fp
    // - 256 would lie under sp. An fp below sp starts 32 bytes under fp.
    uintptr_t start = fp < sp ? fp - 32 : (sp > fp - 256 ? sp : fp - 256);
    start &= WordMask;
    // Follows the frame chain while the words go by: followed is the slot where the next saved
    // frame pointer is expected, remembered the last such slot passed, and pending the code
    // address to print at the next return slot.
    uintptr_t followed = fp;
    uintptr_t remembered = 0;
    uintptr_t pending = info.Address;
    bool pendingIsException = true;
    u32 seenCount = 0;
    CFastString line;
    for (u32 i = 0; i < StackDumpWords; i++)
    {
        const uintptr_t address = start + uintptr_t(i) * Word;
        uintptr_t value = 0;
        // The dump reads the copy, not live memory, so it shows the stack as it was when CopyStack
        // ran. It ends at the first word outside the copy.
        if (!ReadCopiedWord(address, value))
        {
            ClassicLog_LogLine("End of stack");
            return;
        }
        line.Clear();
        FastString_AppendFormat(line, "%016" PRIXPTR ": %016" PRIXPTR " ", address, value);
        if (address == followed)
        {
            line.Append("Ebp copy");
            // A doubtful link is marked but followed all the same. If it points below the current
            // address, no later word matches it and the rest is dumped as plain values.
            if (value < followed || value > followed + 4096)
                line.Append(" (seems to be wrong : FramePointer has been omitted ?)");
            remembered = followed;
            followed = value;
        }
        else if (remembered && address == remembered + Word)
        {
            // The return slot prints the address held over from before, then holds its own value
            // for the next frame. So the first one names the failing address, the second one the
            // return address found in the first, and so on up the chain.
            FastString_AppendFormat(line, pendingIsException ? "Occured at address 0x%016" PRIXPTR
                                                             : "Called from address 0x%016" PRIXPTR,
                                    pending);
            pending = value;
            pendingIsException = false;
        }
        else
        {
            // The two words above a return address get a parameter label, and are then described
            // like any other value.
            if (remembered && address == remembered + 2 * Word)
                line.Append("(1st Parameter)");
            else if (remembered && address == remembered + 3 * Word)
                line.Append("(2nd Parameter)");
            // Repeated values are described once only; their later lines show just the address and
            // the value.
            if (IsNewValue(value, seenCount))
                DescribeValue(value, line);
        }
        ClassicLog_LogLine(line.GetText());
    }
    ClassicLog_LogLine("End of stack");
}

bool PathContainsCrash(const CFastStringInt& path)
{
    CFastString utf8;
    path.GetUtf8(utf8);
    // The search is case-sensitive and covers the whole path, folders included.
    return std::strstr(utf8.GetText(), "Crash") != nullptr;
}

// Copies the log file beside itself under the crash-log name, unless the log
// already is a crash log, and closes it. The copy is made from the file this
// run writes, before closing it lets that file replace a log shared with other
// runs: the crash log is this run's log, whatever the others wrote meanwhile.
void CopyLogToCrashLog(const CFastString& crashName)
{
    CClassicLog* log = ClassicLog_Get();
    if (!log || !log->IsFileOpen())
        return;
    // The name is joined to the folder as it stands, so the folder has to end in its separator.
    CFastStringInt crashPath(log->GetFileFolder());
    CFastStringInt name;
    name.SetAscii(crashName.GetText(), crashName.GetLength());
    crashPath.Append(name);
    const CFastStringInt logPath(log->GetFilePath());
    // Judged by the name the log has for its reader: that of the log a run's
    // own file stands in for.
    const CFastStringInt& shownPath = log->GetReplacedPath().IsEmpty() ? logPath : log->GetReplacedPath();
    if (PathContainsCrash(shownPath))
    {
        // A log that already is a crash log needs no copy and the handler isn't told of one. It is
        // closed here only when it stands in for another file, since closing is what puts it in
        // that file's place.
        if (!log->GetReplacedPath().IsEmpty())
            log->CloseFile();
        return;
    }
    // Lines still held in memory must reach the file first, or the copy would lack the end of the
    // report.
    log->Flush(true);
    WinFile_Copy(logPath.GetText(), logPath.GetLength(), crashPath.GetText(), crashPath.GetLength(), 0);
    log->CloseFile();
    if (IClassicCrashDump* handler = ClassicCrash_GetDumpHandler())
    {
        struct SCall
        {
            IClassicCrashDump* Handler;
            const CFastStringInt* Path;
        } call = {handler, &crashPath};
        ClassicCrash_RunGuarded(
            [](void* c) {
                SCall& call = *static_cast<SCall*>(c);
                call.Handler->OnCrashLogCopied(*call.Path);
            },
            &call);
    }
}

// Called by dl_iterate_phdr once per loaded object; a result other than zero ends the listing.
int CollectModule(dl_phdr_info* info, size_t, void* data)
{
    auto& modules = *static_cast<CFastArray<ClassicCrashModule>*>(data);
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (u32 i = 0; i < info->dlpi_phnum; i++)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        const uintptr_t start = info->dlpi_addr + header.p_vaddr;
        // The module spans from its lowest loaded segment to the end of its highest. With a base
        // of 0x1000 and segments at 0 (size 0x500) and 0x2000 (size 0x300) it runs from 0x1000 to
        // 0x3300, the end not included.
        low = start < low ? start : low;
        high = start + header.p_memsz > high ? start + header.p_memsz : high;
    }
    // An object without a loadable segment leaves low at its maximum and high at zero, and is left
    // out.
    if (low >= high)
        return 0;
    ClassicCrashModule* module = modules.GrowBy(1);
    // No memory for another entry: the listing stops and the report works with the modules found
    // so far.
    if (!module)
        return 1;
    module->Start = low;
    module->End = high;
    // The program is listed first, without a name.
    const char* path = info->dlpi_name;
    char program[1024];
    if (!path || !*path)
    {
        // The entry has just been added, so a count of 1 means that this is the first object
        // listed.
        module->IsProgram = modules.Count == 1 ? 1 : 0;
        const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
        // readlink writes no closing zero, so one byte was kept back for it. A failed call returns
        // -1 and leaves an empty name.
        program[length > 0 ? length : 0] = 0;
        path = program;
    }
    const char* slash = std::strrchr(path, '/');
    module->Name.Set(slash ? slash + 1 : path);
    return 0;
}

} // namespace

void ClassicCrash_AppendCodeName(CFastString& out, u32 code)
{
    struct SCodeName
    {
        u32 Code;
        const char* Name;
    };
    static constexpr SCodeName Names[] = {
        {0x80000002u, "Datatype misalignment"},   {0x80000003u, "Breakpoint was encountered"},
        {0x80000004u, "Single step"},             {0xC0000005u, "Access violation"},
        {0xC0000006u, "Page error"},              {0xC000001Du, "Illegal instruction"},
        {0xC0000025u, "Noncontinuable exception"}, {0xC0000026u, "Invalid disposition"},
        {0xC000008Cu, "Array bounds exceeded"},   {0xC000008Du, "Float: Denormal operand"},
        {0xC000008Eu, "Float: Divide by zero"},   {0xC000008Fu, "Float: Inexact result"},
        {0xC0000090u, "Float: Invalid operation"}, {0xC0000091u, "Float: Overflow"},
        {0xC0000092u, "Float: Stack check"},      {0xC0000093u, "Float: Underflow"},
        {0xC0000094u, "Integer: Divide by zero"}, {0xC0000095u, "Integer: Overflow"},
        {0xC0000096u, "Private Instruction"},     {0xC00000FDu, "Stack overflow"},
    };
    for (const SCodeName& entry : Names)
        if (entry.Code == code)
        {
            out.Append(entry.Name);
            return;
        }
    // Printed as a signed number, so codes with the top bit set come out negative: 0xE0000001
    // shows as -536870911.
    FastString_AppendFormat(out, "Unknown exception code: %d", s32(code));
}

void ClassicCrash_DescribeException(CFastString& out, u32 code, const SClassicCrashInfo& info)
{
    // Appends to out without clearing it; the report relies on this to put its line about another
    // thread in front.
    out.Append("Win32 Exception : ");
    ClassicCrash_AppendCodeName(out, code);
    FastString_AppendFormat(out, "\r\n\t=>Occured at address 0x%016" PRIXPTR, info.Address);
    // Both parameters must be there before they are read: the first tells a write (not zero) from
    // a read, the second is the data address.
    if (code == ClassicCrashCode_AccessViolation && info.ParamCount >= 2)
        FastString_AppendFormat(out, "\r\n\tThe thread tried to %s the invalid address (data) 0x%016" PRIXPTR,
                                info.Params[0] ? "write to" : "read from", info.Params[1]);
    const SClassicCrashContext& c = info.Context;
    FastString_AppendFormat(out,
                            "\r\n\trax=0x%016" PRIXPTR "   rbx=0x%016" PRIXPTR "   rcx=0x%016" PRIXPTR
                            "   rdx=0x%016" PRIXPTR,
                            c.Rax, c.Rbx, c.Rcx, c.Rdx);
    FastString_AppendFormat(out,
                            "\r\n\trdi=0x%016" PRIXPTR "   rsi=0x%016" PRIXPTR "   rbp=0x%016" PRIXPTR
                            "   rsp=0x%016" PRIXPTR "   rip=0x%016" PRIXPTR,
                            c.Rdi, c.Rsi, c.Rbp, c.Rsp, c.Rip);
}

void ClassicCrash_ListModules(CFastArray<ClassicCrashModule>& out)
{
    // The report passes a static list, so entries from an earlier call must go first or modules
    // would appear twice.
    out.Free();
    dl_iterate_phdr(CollectModule, &out);
    // Descending start addresses; the list is short.
    for (u32 i = 1; i < out.Count; i++)
        for (u32 j = i; j > 0 && out.Items[j - 1].Start < out.Items[j].Start; j--)
            std::swap(out.Items[j - 1], out.Items[j]);
}

// The result points into the given list and is good only until that list is filled again. Null
// means that no module holds the address.
const ClassicCrashModule* ClassicCrash_FindModule(const CFastArray<ClassicCrashModule>& modules, uintptr_t address)
{
    for (const ClassicCrashModule& module : modules)
        if (address >= module.Start && address < module.End)
            return &module;
    return nullptr;
}

uintptr_t ClassicCrash_FindCrashSite(const SClassicCrashInfo& info, const CFastArray<ClassicCrashModule>& modules,
                                     CFastString& outName)
{
    // Climbs from the failing address to the first caller inside the program, so that a failure in
    // a library is named after the program code that led to it. If the chain breaks first, the
    // last address reached is used.
    uintptr_t site = info.Address;
    if (modules.Count)
    {
        const ClassicCrashModule* main = nullptr;
        for (const ClassicCrashModule& module : modules)
            if (module.IsProgram && (!main || module.Start < main->Start))
                main = &module;
        if (!main)
        {
            ClassicLog_LogLine("Search for main module failed => assuming 1st one is the main");
            // The list is sorted by descending start address, so the last entry is the module with
            // the lowest one.
            main = &modules.Items[modules.Count - 1];
        }
        uintptr_t fp = info.Context.Rbp;
        // Nothing here checks that the frames climb; the step limit is what ends a chain that
        // loops.
        for (u32 step = 0; step < CrashSiteSteps; step++)
        {
            if (site >= main->Start && site < main->End)
                break;
            uintptr_t next = 0, ret = 0;
            if (!ClassicMemory_ReadWord(fp, next) || !ClassicMemory_ReadWord(fp + Word, ret) || !ret)
                break;
            site = ret;
            fp = next;
        }
    }
    // Named by its offset inside its module, so that address randomisation
    // does not change the name from run to run.
    const ClassicCrashModule* module = ClassicCrash_FindModule(modules, site);
    // A site of 0x401234 in a module that starts at 0x400000 gives 00001234 in the name. Outside
    // every module the low 32 bits of the address itself are used.
    const u32 offset = u32(module ? site - module->Start : site);
    outName.Clear();
    FastString_AppendFormat(outName, "%s%08X.txt", ClassicCrash_LogPrefix, offset);
    return site;
}

void ClassicCrash_OpenCrashLog(const char* name, bool inCurrentFolder)
{
    CClassicLog* log = ClassicLog_Get();
    // A log that already has its file keeps it: the report goes there and CopyLogToCrashLog makes
    // the crash log from it afterwards.
    if (!log || log->IsFileOpen())
        return;
    CFastStringInt folder(log->GetFileFolder());
    if (folder.IsEmpty())
    {
        // The full report accepts the current folder as a last resort, while a report that lets
        // the run go on leaves the log without a file.
        if (!inCurrentFolder)
            return;
        u16 current[WinPath_MaxLength + 2];
        const u32 length = WinProcess_GetCurrentDirectory(current);
        if (!length)
            return;
        folder.Set(current, length);
        if (current[length - 1] != '\\')
            folder.AppendAscii("\\");
    }
    CFastStringInt fileName;
    fileName.SetAscii(name, 0xFFFFFFFFu);
    log->SetFile(folder, fileName, true);
    ClassicLog_LogLine("HvkGame");
}

void ClassicCrash_PrintModules(const CFastArray<ClassicCrashModule>& modules)
{
    ClassicLog_LogLine("\r\nModules:");
    CFastString line;
    for (const ClassicCrashModule& module : modules)
    {
        line.Clear();
        FastString_AppendFormat(line, "%016" PRIXPTR "-%016" PRIXPTR ": ", module.Start, module.End);
        line.Append(module.Name);
        ClassicLog_LogLine(line.GetText());
    }
}

void ClassicCrash_DumpCode(uintptr_t address)
{
    ClassicLog_LogLine("\r\nByteCode:");
    CFastString line;
    // Eight rows of 16 bytes, half of them before the address, which therefore opens the fifth
    // row: for 0x401050 the dump starts at 0x401010 and row 4 begins at 0x401050.
    const uintptr_t start = address - 64;
    for (u32 row = 0; row < 8; row++)
    {
        const uintptr_t rowAddress = start + row * 16;
        u8 bytes[16];
        const u32 readable = ClassicMemory_Read(reinterpret_cast<const void*>(rowAddress), bytes, 16);
        line.Clear();
        FastString_AppendFormat(line, "%016" PRIXPTR ":", rowAddress);
        for (u32 i = 0; i < readable; i++)
        {
            if (i == 8)
                line.Append(" -");
            FastString_AppendFormat(line, " %02X", bytes[i]);
        }
        if (readable)
            ClassicLog_LogLine(line.GetText());
        // A short read means that the readable memory ends inside this row; what could be read has
        // been printed, and the rows after it are not tried.
        if (readable < 16)
        {
            ClassicLog_LogLine("End of bytecode");
            return;
        }
    }
}

void ClassicCrash_LogTimeLine()
{
    WinSystemTime time;
    WinLocalTime_Get(&time);
    ClassicLog_LogLinef("[Sys] Time is %uh %umn %us %ums", unsigned(time.Hour), unsigned(time.Minute),
                        unsigned(time.Second), unsigned(time.Milliseconds));
}

void ClassicCrash_PrintBackTrace(const uintptr_t* addresses, u32 count, bool toLog, bool toDebugger)
{
    // A call made while a back trace is being printed returns at once, so that printing can't
    // start itself again through the log.
    if (PrintingBackTrace)
        return;
    PrintingBackTrace = true;
    CFastString line;
    // The list ends at count or at the first zero address, whichever comes first.
    for (u32 i = 0; i < count && addresses[i]; i++)
    {
        line.Clear();
        FastString_AppendFormat(line, "\tCalled from address 0x%016" PRIXPTR, addresses[i]);
        if (toLog)
            ClassicLog_LogLine(line.GetText());
        if (toDebugger)
            DebuggerLine(line.GetText());
    }
    if (toLog)
        ClassicLog_LogLine("End of stack...");
    if (toDebugger)
        DebuggerLine("End of stack...");
    if (toLog)
        ClassicCrash_LogTimeLine();
    PrintingBackTrace = false;
}

void ClassicCrash_LogBackTrace(bool toLog, bool toDebugger)
{
    void* frames[BackTraceFrames + 2];
    const int count = backtrace(frames, BackTraceFrames + 2);
    uintptr_t addresses[BackTraceFrames] = {};
    u32 kept = 0;
    // The two innermost frames, this function and its caller, say nothing about the cause and are
    // dropped. That is why two more are captured than are kept.
    for (int i = 2; i < count && kept < BackTraceFrames; i++)
        addresses[kept++] = reinterpret_cast<uintptr_t>(frames[i]);
    ClassicCrash_PrintBackTrace(addresses, kept, toLog, toDebugger);
}

void ClassicCrash_Report(u32 code, const SClassicCrashInfo* given)
{
    // One thread ends the run; what it left unfinished is undone first, with
    // system calls alone: the report that follows may fault again.
    ClassicCrash_EndRun(1);
    // Works on its own copy, because the frame pointer in it may be replaced below. Without given
    // information the report runs on an empty context.
    SClassicCrashInfo info = given ? *given : SClassicCrashInfo();
    info.Code = code;
    ClassicLog_LogLine("--- ExceptionWin32 catched ---");
    if (code == ClassicCrashCode_StackOverflow)
        ClassicLog_LogLine("--- Stack overflow ---");
    // The floating-point codes lie side by side, so a range test finds them. The state is reset
    // before the report does its own work.
    if (code >= ClassicCrashCode_FloatDenormal && code <= ClassicCrashCode_FloatUnderflow)
        WinFpu_Reset();
    ClassicCrash_EnterReport();

    // Has to come before the crash site search, the frame walk and the stack dump, which all use
    // the frame pointer it may repair.
    const SFrameRepair repair = CopyStack(info.Context);

    CFastString text;
    if (!ClassicCrash_IsMainThread())
        text.Append("Following exception occurred in another Thread than main one !!\r\n");
    ClassicCrash_DescribeException(text, code, info);
    DebuggerLine(text.GetText());

    // Static, so the list takes no room on what may be a small signal stack. The faulting pointer
    // below refers into it, so it must not be filled again during the report.
    static CFastArray<ClassicCrashModule> modules;
    ClassicCrash_ListModules(modules);
    const ClassicCrashModule* faulting = ClassicCrash_FindModule(modules, info.Address);

    CFastString crashName;
    ClassicCrash_FindCrashSite(info, modules, crashName);
    // The file name comes from the crash site, so the site must be found before the log can be
    // opened.
    ClassicCrash_OpenCrashLog(crashName.GetText(), true);

    ClassicLog_LogLine(text.GetText());
    uintptr_t frames[BackTraceFrames] = {};
    // This walk reads the live stack, unlike the dump further down, which uses the copy.
    const u32 frameCount = WalkFrames(info.Context.Rbp, frames, BackTraceFrames);
    ClassicCrash_PrintBackTrace(frames, frameCount, true, true);
    ClassicLog_LogLine("");

    ReportKnownModules(modules, faulting, frames, frameCount);
    CallCrashCallback();
    ClassicLog_LogLine("");

    if (!repair.WasValid && !repair.Repaired)
        ClassicLog_LogLine("Ebp was corrupted and could not be fixed.");
    else if (repair.Repaired)
        ClassicLog_LogLinef("Ebp was corrupted (0x%016" PRIXPTR ")and fixed to :0x%016" PRIXPTR, repair.Old,
                            info.Context.Rbp);
    CFastString copied;
    FastString_AppendFormat(copied, "Stack was copied from 0x%016" PRIXPTR ", ", StackCopy.Start);
    FastString_AppendNatural(copied, StackCopy.Bytes);
    copied.Append(" bytes");
    ClassicLog_LogLine(copied.GetText());

    ClassicCrash_DumpCode(info.Address);
    DumpStack(info, info.Context);
    ClassicCrash_PrintModules(modules);

    // Comes after the last line of the report, as it may close the log and whatever is logged
    // later would miss the crash log.
    CopyLogToCrashLog(crashName);
    ClassicCrash_LeaveReport();
    // Ends the process without running exit handlers or static destructors, which could fail on
    // the damaged state.
    _exit(1);
}
