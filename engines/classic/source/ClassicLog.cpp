#include "ClassicLog.h"

#include "ClassicLock.h"
#include "ClassicMainThread.h"
#include "ClassicPrintf.h"
#include "ClassicRunFiles.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "StreamBuf.h"
#include "windows/WinFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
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

} // namespace

// The log file's stream buffer: each text goes to the file in one system
// write (repeated for the rest of a short one) and nothing is kept buffered,
// so a line on disk is always whole and the file is complete whenever the
// process dies. It notes whether every byte reached the file: a file on a full
// disk is no whole log. A file that could not be created (no descriptor)
// drops what it is given.
class CClassicLogFileBuf : public std::streambuf
{
public:
    CClassicLogFileBuf(int fd, std::string native, std::string replacedNative)
        : Fd(fd), Owner(getpid()), Native(std::move(native)), ReplacedNative(std::move(replacedNative))
    {
    }
    ~CClassicLogFileBuf() override
    {
        if (Fd >= 0)
            close(Fd);
    }
    CClassicLogFileBuf(const CClassicLogFileBuf&) = delete;
    CClassicLogFileBuf& operator=(const CClassicLogFileBuf&) = delete;

    bool IsWhole() const { return Fd >= 0 && !Failed; }
    // A process forked from the run (a reader run apart) shares the file but
    // is not the run: it neither moves nor removes it.
    bool IsOwnersProcess() const { return getpid() == Owner; }
    bool IsReplacing() const { return !ReplacedNative.empty(); }

    // Allocates nothing: also for a signal handler.
    bool WriteAll(const char* text, size_t length)
    {
        while (length)
        {
            const ssize_t count = Fd < 0 ? -1 : write(Fd, text, length);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
            {
                Failed = 1;
                return false;
            }
            text += count;
            length -= size_t(count);
        }
        return true;
    }
    // The file of the run's own takes the place of the one it stands in for
    // when it is whole; otherwise it goes and the older file stays. Allocates
    // nothing.
    bool ReplaceOrRemove() const
    {
        if (IsWhole() && rename(Native.c_str(), ReplacedNative.c_str()) == 0)
            return true;
        if (!IsWhole())
            unlink(Native.c_str());
        return false;
    }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        return WriteAll(text, size_t(count)) ? count : 0;
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return WriteAll(&byte, 1) ? c : traits_type::eof();
    }

private:
    int Fd;
    pid_t Owner;
    std::atomic<int> Failed{0};
    std::string Native;
    std::string ReplacedNative;
};

namespace
{

// The log's open file, for an end that cannot take the log's lock (a signal):
// whoever takes it out of here ends it, the log's close or that end.
std::atomic<CClassicLogFileBuf*> ClassicLog_OpenFile{nullptr};

std::string ClassicLog_NativePath(const CFastStringInt& path)
{
    std::vector<char> native(4 * size_t(path.GetLength()) + 16);
    if (!WinPath_ToNative(path.GetText(), path.GetLength(), native.data(), u32(native.size())))
        return {};
    return native.data();
}

// The run's own files in a log folder: "Tor4711-1.tmp" for "TorvuImporterLog.txt".
SClassicRunFileForm ClassicLog_OwnFileForm(const CFastStringInt& name, char (&prefix)[4])
{
    u32 length = 0;
    for (; length < 3 && length < name.GetLength(); length++)
    {
        const u16 unit = name.GetText()[length];
        prefix[length] = unit < 0x80 && std::isalnum(unit) ? char(unit) : '_';
    }
    prefix[length] = 0;
    return {prefix, ".tmp"};
}

// A new file of the run's own in the native folder, named after its process:
// the descriptor and its name, or -1. The files that runs which no longer
// exist left there go first.
int ClassicLog_CreateOwnFile(const std::string& folder, const SClassicRunFileForm& form, std::string& outName)
{
    const int listed = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return -1;
    ClassicRunFiles_RemoveLeftovers(listed, &form, 1);
    char name[ClassicRunFiles_MaxNameLength + 1];
    int fd = -1;
    // A name left by an earlier process of the same number is never taken over.
    for (u32 number = 1; fd < 0 && number <= 1000; number++)
    {
        if (!ClassicRunFiles_FormatName(name, sizeof(name), form, number))
            break;
        fd = openat(listed, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    close(listed);
    if (fd >= 0)
        outName = name;
    return fd;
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
    {
        const std::string native = ClassicLog_NativePath(path);
        const int fd = native.empty() ? -1 : open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        OpenFileStream(path, new CClassicLogFileBuf(fd, native, {}));
    }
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
    // A new file beside the log under a name of the run's own (its prefix
    // from the log's name), so that no other run can be writing it.
    char prefix[4];
    const SClassicRunFileForm form = ClassicLog_OwnFileForm(name, prefix);
    const std::string nativeFolder = ClassicLog_NativePath(folder);
    const std::string replacedNative = ClassicLog_NativePath(replaced);
    std::string ownName;
    const int fd = name.IsEmpty() || nativeFolder.empty() || replacedNative.empty()
                       ? -1
                       : ClassicLog_CreateOwnFile(nativeFolder, form, ownName);
    if (fd < 0)
        return false;
    CFastStringInt ownPath(folder);
    if (!ownPath.IsEmpty() && ownPath.GetText()[ownPath.GetLength() - 1] != '\\' &&
        ownPath.GetText()[ownPath.GetLength() - 1] != '/')
        ownPath.AppendAscii("\\");
    ownPath.AppendAscii(ownName.c_str(), u32(ownName.size()));
    std::string ownNative = nativeFolder;
    if (ownNative.back() != '/')
        ownNative += '/';
    ownNative += ownName;
    FileFolder.MoveFrom(folderCopy);
    DeleteFileStream();
    OpenFileStream(ownPath, new CClassicLogFileBuf(fd, std::move(ownNative), replacedNative));
    ReplacedPath.MoveFrom(replaced);
    if (noEcho)
        EchoStream = nullptr;
    return true;
}

void CClassicLog::OpenFileStream(const CFastStringInt& path, CClassicLogFileBuf* buffer)
{
    FilePath.Set(path);
    FileBuffer = buffer;
    FileStream = new std::ostream(buffer);
    ClassicLog_OpenFile.store(buffer);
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
    CClassicLogFileBuf* buffer = FileBuffer;
    delete FileStream;
    FileStream = nullptr;
    FileBuffer = nullptr;
    // A run ended at once (ClassicLog_EndAbruptly) has taken the file: it is
    // that end's, which the process does not outlive.
    CClassicLogFileBuf* open = buffer;
    if (!ClassicLog_OpenFile.compare_exchange_strong(open, nullptr))
    {
        ReplacedPath.Clear();
        return;
    }
    const bool whole = buffer->IsWhole();
    const bool owners = buffer->IsOwnersProcess();
    delete buffer;
    if (ReplacedPath.IsEmpty())
        return;
    CFastStringInt replaced;
    replaced.MoveFrom(ReplacedPath);
    if (!owners)
        return;
    if (!whole)
    {
        // A log that lost lines (a full disk) is no log of the run: the older
        // one stays, whole.
        const std::string native = ClassicLog_NativePath(FilePath);
        if (!native.empty())
            unlink(native.c_str());
        CFastString replaced8;
        replaced.GetUtf8(replaced8);
        std::fprintf(stderr, "the log \"%s\" could not be written whole: the older log is kept\n",
                     replaced8.GetText());
        FilePath.MoveFrom(replaced);
        return;
    }
    // One rename: readers of the replaced file see the old log or the whole new
    // one, never a part. When it fails the file of its own stays, so that the
    // log is not lost.
    if (WinFile_Move(FilePath.GetText(), FilePath.GetLength(), replaced.GetText(), replaced.GetLength(),
                     WinFileMoveFlag_ReplaceExisting))
        FilePath.MoveFrom(replaced);
}

void ClassicLog_EndAbruptly(const char* line)
{
    CClassicLogFileBuf* buffer = ClassicLog_OpenFile.exchange(nullptr);
    if (!buffer || !buffer->IsOwnersProcess())
        return;
    if (line)
        buffer->WriteAll(line, std::strlen(line));
    if (buffer->IsReplacing())
        buffer->ReplaceOrRemove();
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
    info->Line.Append("\r\n");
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
