#include "ClassicLog.h"

#include "ClassicLock.h"
#include "ClassicMainThread.h"
#include "ClassicPrintf.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "StreamBuf.h"
#include "windows/WinFileSystem.h"

#include <atomic>
#include <cstdarg>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

// The lock of the one log, made by its constructor and removed by its
// destructor. Recursive: Write takes it and then flushes, which takes it again.
static CClassicCriticalSection ClassicLog_Lock;

static std::atomic<CClassicLog*> ClassicLog_Global{nullptr};

namespace
{
// The in-memory stream: process-wide, made on first use, never deleted by the log.
struct CClassicLogMemoryStream
{
    CStreamBuf Buffer;
    std::ostream Stream{&Buffer};
};

CClassicLogMemoryStream& ClassicLog_GetMemory()
{
    static CClassicLogMemoryStream memory;
    return memory;
}

CClassicThreadInfo* ClassicLog_GetThreadInfo()
{
    CClassicThreadContext* context = ClassicThreadContext_Get();
    return context ? context->Info : nullptr;
}

// Opens the log file for output, truncated. This is the one place that touches
// the file system: the engine's Windows-form path becomes a UTF-8 path with
// forward slashes. The stream writes each text with one system write and keeps
// nothing buffered, so a line on disk is always whole and the file is complete
// whenever the process dies. A file that cannot be created gives a stream in a
// failed state, which drops what it is given.
std::ostream* ClassicLog_OpenFileStream(const CFastStringInt& path)
{
    // The engine names files in its own form ("Z:\\..."); the operating system is
    // given the native path. A name that has none opens nothing.
    std::ofstream* file = new std::ofstream;
    file->rdbuf()->pubsetbuf(nullptr, 0);
    std::vector<char> native(4 * size_t(path.GetLength()) + 16);
    if (WinPath_ToNative(path.GetText(), path.GetLength(), native.data(), u32(native.size())))
        file->open(native.data(), std::ios::out | std::ios::binary | std::ios::trunc);
    return file;
}
}

CStreamBuf& ClassicLog_GetMemoryBuffer()
{
    return ClassicLog_GetMemory().Buffer;
}

CClassicLog::CClassicLog() : EchoStream(&ClassicLog_GetMemory().Stream), FileStream(nullptr)
{
    ClassicCriticalSection_Init(&ClassicLog_Lock);
}

CClassicLog::~CClassicLog()
{
    {
        CClassicCriticalSectionScope lock(&ClassicLog_Lock);
        DeleteFileStream();
    }
    ClassicCriticalSection_Delete(&ClassicLog_Lock);
}

void CClassicLog::SetFile(const CFastStringInt& folder, const CFastStringInt& name, bool noEcho)
{
    CClassicCriticalSectionScope lock(&ClassicLog_Lock);
    // Built apart first: folder or name may be this log's own strings.
    CFastStringInt path(folder);
    path.Append(name);
    FileFolder.Set(folder);

    // The previous file is closed before the new one is opened: the same path
    // opened again is truncated, and the old stream must not write into it.
    DeleteFileStream();
    if (!name.IsEmpty())
        OpenFileStream(path);
    else
        FilePath.Clear();

    if (noEcho)
        EchoStream = nullptr;
}

bool CClassicLog::SetFileReplacingOnClose(const CFastStringInt& folder, const CFastStringInt& name, bool noEcho)
{
    CClassicCriticalSectionScope lock(&ClassicLog_Lock);
    // Built apart first: folder or name may be this log's own strings.
    CFastStringInt folderCopy(folder);
    CFastStringInt replaced(folder);
    replaced.Append(name);
    // A new file under the system's unique temporary name beside the log (its
    // prefix from the log's name), so that no other run can be writing it.
    u16 own[WinPath_MaxLength + 1];
    if (name.IsEmpty() || !WinFile_GetTempFileName(folder.GetText(), folder.GetLength(), name.GetText(),
                                                   name.GetLength(), own))
        return false;
    const CFastStringInt ownPath(own, u32(std::char_traits<u16>::length(own)));
    FileFolder.MoveFrom(folderCopy);
    DeleteFileStream();
    OpenFileStream(ownPath);
    ReplacedPath.MoveFrom(replaced);
    if (noEcho)
        EchoStream = nullptr;
    return true;
}

void CClassicLog::OpenFileStream(const CFastStringInt& path)
{
    FilePath.Set(path);
    FileStream = ClassicLog_OpenFileStream(FilePath);
    // Everything logged before there was a file begins the file, once.
    const char* collected = nullptr;
    const u32 collectedLength = ClassicLog_GetMemory().Buffer.ReadOut(&collected);
    if (collectedLength)
        FileStream->write(collected, collectedLength);
    FileStream->flush();
}

void CClassicLog::CloseFile()
{
    CClassicCriticalSectionScope lock(&ClassicLog_Lock);
    DeleteFileStream();
    if (!EchoStream)
        EchoStream = &ClassicLog_GetMemory().Stream;
}

void CClassicLog::Write(const char* text, u32 len)
{
    CClassicCriticalSectionScope lock(&ClassicLog_Lock);
    CClassicThreadInfo* info = ClassicLog_GetThreadInfo();
    if (info)
    {
        info->Line.Set(text, len);
        FlushLine(true);
    }
    else
        SendText(text, len, true); // a thread without a line still gets its text out
    Flush(true);
}

void CClassicLog::Flush(bool force)
{
    CClassicCriticalSectionScope lock(&ClassicLog_Lock);
    if (force && FileStream)
        FileStream->flush();
}

void CClassicLog::FlushLine(bool echo)
{
    CClassicThreadInfo* info = ClassicLog_GetThreadInfo();
    if (!info)
        return;
    CClassicCriticalSectionScope lock(&ClassicLog_Lock);
    // The line is sent from the block it was built in, taken out of the thread's
    // line for the time of the write: a report made meanwhile on this thread
    // (the out-of-memory report logs through the same line) then builds its own
    // line instead of pulling this text from under the write.
    CFastString sending;
    sending.MoveFrom(info->Line);
    SendText(sending.GetText(), sending.GetLength(), echo);
    info->Line.MoveFrom(sending);
    Flush(false);
}

void CClassicLog::SendText(const char* text, u32 len, bool echo)
{
    if (!len)
        return;
    if ((echo || !FileStream) && EchoStream)
        EchoStream->write(text, len);
    if (FileStream)
        FileStream->write(text, len);
}

void CClassicLog::DeleteFileStream()
{
    if (!FileStream)
        return;
    FileStream->flush();
    delete FileStream;
    FileStream = nullptr;
    if (ReplacedPath.IsEmpty())
        return;
    // One rename: readers of the replaced file see the old log or the whole new
    // one, never a part. When it fails the file of its own stays, so that the
    // log is not lost.
    if (WinFile_Move(FilePath.GetText(), FilePath.GetLength(), ReplacedPath.GetText(), ReplacedPath.GetLength(),
                     WinFileMoveFlag_ReplaceExisting))
        FilePath.MoveFrom(ReplacedPath);
    ReplacedPath.Clear();
}

// ---------------------------------------------------------------------------
// The global log.

void ClassicGlobalLog_Create()
{
    if (!ClassicLog_Global.load())
        ClassicLog_Global.store(new CClassicLog);
}

void ClassicGlobalLog_Destroy()
{
    delete ClassicLog_Global.exchange(nullptr);
}

CClassicLog* ClassicLog_Get()
{
    return ClassicLog_Global.load();
}

void ClassicLog_FlushLine()
{
    if (CClassicLog* log = ClassicLog_Get())
        log->FlushLine(false);
}

void ClassicLog_FlushLineEcho()
{
    if (CClassicLog* log = ClassicLog_Get())
        log->FlushLine(true);
}

// Ends the thread's line, sends it and flushes the file, as every component logs.
static void ClassicLog_EndAndSendLine(CClassicLog* log, CClassicThreadInfo* info)
{
    info->Line.Append("\r\n", 2);
    log->FlushLine(false);
    log->Flush(true);
}

void ClassicLog_LogLine(const char* text)
{
    CClassicLog* log = ClassicLog_Get();
    CClassicThreadInfo* info = ClassicLog_GetThreadInfo();
    if (!log || !info)
        return;
    info->Line.Set(text);
    ClassicLog_EndAndSendLine(log, info);
}

void ClassicLog_LogLinef(const char* format, ...)
{
    CClassicLog* log = ClassicLog_Get();
    CClassicThreadInfo* info = ClassicLog_GetThreadInfo();
    if (!log || !info)
        return;
    va_list args;
    va_start(args, format);
    FastString_FormatV(info->Line, format, args);
    va_end(args);
    ClassicLog_EndAndSendLine(log, info);
}
