#pragma once
// CClassicLog: the one global log of the process. Every component builds its
// text in its own thread's line (CClassicThreadInfo::Line) and flushes it here:
//
//     empty the line, append the text (with its prefix, "[Sys] "...), append "\r\n",
//     ClassicLog_FlushLine(), then ClassicLog_Get()->Flush(true)
//
// ClassicLog_LogLine / ClassicLog_LogLinef do exactly that in one call.
//
// Until a log file is set, lines are collected by a process-wide in-memory
// stream (CStreamBuf); SetFile copies that text into the new file once, so the
// file begins with everything logged since the start of the process.
//
// Ownership: the main thread's start creates the log (ClassicGlobalLog_Create)
// and its end deletes it (ClassicGlobalLog_Destroy); no other CClassicLog is
// ever made, since the lock below belongs to the process. The log owns its file
// stream; the in-memory stream belongs to the process and is never deleted by
// the log. One recursive process-wide lock, made by the constructor and removed
// by the destructor, serialises every operation, so an operation may call
// another while holding it, and lines of different threads never interleave.

#include "IClassicLog.h"
#include "FastStringInt.h"

#include <iosfwd>

class CClassicLogFileBuf;
class CStreamBuf;

class CClassicLog : public IClassicLog
{
public:
    CClassicLog();
    ~CClassicLog() override;

    // Opens folder + name for output, truncated, and copies the text collected
    // in memory into it (once per process). An empty name closes the file
    // instead. With noEcho, lines stop reaching the in-memory stream.
    void SetFile(const CFastStringInt& folder, const CFastStringInt& name, bool noEcho);
    // As SetFile, but the lines go to a file of this process's own, made under
    // a name of its own in folder (ClassicRunFiles.h: "Tor4711-1.tmp" for
    // "TorvuImporterLog.txt"; those that processes which no longer exist left
    // there are removed first), and closing it (CloseFile, the next SetFile,
    // the log's end) moves it over folder + name in one step. Runs that share a
    // log folder then never tear one file: folder + name always holds one
    // run's whole log, that of the last run to end, and a run killed before its
    // end leaves the older log in place. A file of its own that lost a write (a
    // full disk) is removed instead, the older log kept, and one line says so
    // on standard error. A process forked from the one that set it neither
    // moves nor removes it. False, with nothing set, when the file of its own
    // cannot be made.
    bool SetFileReplacingOnClose(const CFastStringInt& folder, const CFastStringInt& name, bool noEcho);
    // Flushes and closes the file, which then replaces the file it stands in
    // for (SetFileReplacingOnClose); lines go to the in-memory stream again.
    void CloseFile();
    // The text replaces the calling thread's line, which is flushed with echo,
    // then the file is flushed.
    void Write(const char* text, u32 len) override;
    // With force, the file's buffered bytes go to the operating system;
    // without, nothing happens.
    void Flush(bool force);

    // Sends the calling thread's line: with echo to the echo stream and the
    // file, without echo to the file only (or to the echo stream while no file
    // is set). The body of ClassicLog_FlushLine and ClassicLog_FlushLineEcho.
    void FlushLine(bool echo);

    // True while a log file is set (even one that could not be created).
    bool IsFileOpen() const { return FileStream != nullptr; }
    // Kept after CloseFile, so that the closed file can still be found: the
    // file written to while it is open, the file it replaced once closed.
    const CFastStringInt& GetFilePath() const { return FilePath; }
    // The file that the open file replaces when closed; empty when the open
    // file is written in place.
    const CFastStringInt& GetReplacedPath() const { return ReplacedPath; }
    const CFastStringInt& GetFileFolder() const { return FileFolder; }

private:
    void SendText(const char* text, u32 len, bool echo);
    void OpenFileStream(const CFastStringInt& path, CClassicLogFileBuf* buffer);
    void DeleteFileStream();

    std::ostream* EchoStream; // the in-memory stream, or null after SetFile with noEcho
    std::ostream* FileStream; // owned; null when no file is set
    CClassicLogFileBuf* FileBuffer = nullptr; // owned, FileStream's
    CFastStringInt FilePath;  // folder followed by name; empty when no file is set
    CFastStringInt FileFolder; // the folder given to the last SetFile
    CFastStringInt ReplacedPath; // what FilePath replaces when closed; empty when written in place
};

// The global log, or null before the main thread's start and after its end.
CClassicLog* ClassicLog_Get();

// Send the calling thread's line to the global log, without echo (to the file,
// or to the in-memory stream while there is no file) or with echo (to both).
// Neither empties the line; both do nothing without a global log or without a
// thread context.
void ClassicLog_FlushLine();
void ClassicLog_FlushLineEcho();

// The logging convention in one call: the calling thread's line becomes
// text + "\r\n", is flushed without echo, and the file is flushed.
void ClassicLog_LogLine(const char* text);
void ClassicLog_LogLinef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The end of a run that cannot go on through the log's lock (a signal handler,
// a run without memory): line (null: none) goes to the open file, and a file
// of the run's own then replaces the file it stands in for, as its close
// would, or is removed when a write to it failed. Allocates nothing and takes
// no lock; the log's own close then leaves that file alone.
void ClassicLog_EndAbruptly(const char* line);

// The buffer of the process-wide in-memory stream that collects the lines
// while no file is set (its text can be inspected, see StreamBuf.h).
CStreamBuf& ClassicLog_GetMemoryBuffer();
