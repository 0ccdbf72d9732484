// The recovery of files that an earlier run found corrupted (see
// CSystemEngine_RecoverCorruptedFiles in SystemStartup.h).
//
// The report names a path, and whoever can write the root's folder can write
// any path into it: the file is only moved when it really lies inside the
// root. The path is normalised first (no "." or ".." left), its text must
// begin with the root's, and the real paths of the file and of the folder it
// moves into (every symbolic link resolved) must lie inside the real root,
// and it must not be the program's open log file.
#include "SystemStartup.h"

#include "ClassicBuffer.h"
#include "ClassicBufferFile.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "SystemFids.h"
#include "SystemFile.h"
#include "SystemPath.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

// A report is one path: anything longer is no report of this program.
static constexpr u32 SystemStartupRecovery_MaxReportBytes = 4096;

// The report's path as wide text; false for an empty, oversized or binary report.
static bool SystemStartupRecovery_ReadReport(const CFastStringInt& reportPath, CFastStringInt& out)
{
    CClassicBufferFile file;
    if (!file.Open(reportPath.GetView(), ClassicBufferMode_Read, false, false))
        return false;
    const u32 size = file.GetSize();
    CFastString text;
    bool read = size != 0 && size <= SystemStartupRecovery_MaxReportBytes;
    if (read)
    {
        char* buffer = text.GetBuffer(size);
        read = buffer && file.ReadExact(buffer, size);
        if (read)
            text.SetLength(size);
    }
    file.Close();
    if (!read || std::memchr(text.GetText(), 0, text.GetLength()))
        return false;
    out.SetUtf8(text.GetText(), text.GetLength());
    return true;
}

// The real path (every link resolved) of the deepest part of an engine path
// that exists on disk: a path whose tail is still to be created is judged by
// the folder it will be created in.
static bool SystemStartupRecovery_RealPath(const CFastStringInt& path, std::string& out)
{
    CFastString native8;
    if (!CSystemFile::WideToAnsiPath(path.GetView(), native8))
        return false;
    std::string native(native8.GetText(), native8.GetLength());
    while (!native.empty())
    {
        if (char* real = realpath(native.c_str(), nullptr))
        {
            out = real;
            std::free(real);
            return true;
        }
        const std::size_t slash = native.find_last_of('/');
        if (slash == std::string::npos || slash == 0)
            return false;
        native.erase(slash);
    }
    return false;
}

static bool SystemStartupRecovery_IsBelow(const std::string& real, const std::string& realRoot)
{
    if (realRoot == "/")
        return real.size() > 1;
    return real.size() > realRoot.size() && real.compare(0, realRoot.size(), realRoot) == 0 &&
           real[realRoot.size()] == '/';
}

static bool SystemStartupRecovery_IsInsideRoot(const CFastStringInt& path, const std::string& realRoot,
                                               bool mayBeRoot)
{
    std::string real;
    if (!SystemStartupRecovery_RealPath(path, real))
        return false;
    return SystemStartupRecovery_IsBelow(real, realRoot) || (mayBeRoot && real == realRoot);
}

static bool SystemStartupRecovery_IsSameFile(const CFastStringInt& path, const CFastStringInt& target)
{
    std::string realPath;
    std::string realTarget;
    return !path.IsEmpty() && SystemStartupRecovery_RealPath(path, realPath) &&
           SystemStartupRecovery_RealPath(target, realTarget) && realPath == realTarget;
}

// The program's own open log file is never moved away under it, nor the log
// file that it replaces at the end: a report naming either is no report of a
// load.
static bool SystemStartupRecovery_IsOpenLogFile(const CFastStringInt& target)
{
    const CClassicLog* log = ClassicLog_Get();
    if (!log || !log->IsFileOpen())
        return false;
    return SystemStartupRecovery_IsSameFile(log->GetFilePath(), target) ||
           SystemStartupRecovery_IsSameFile(log->GetReplacedPath(), target);
}

bool CSystemEngine_RecoverCorruptedFiles(CSystemFids* root)
{
    if (!root)
        return false;
    CFastStringInt rootName;
    root->GetFullName(rootName, false);
    CFastStringInt report(rootName);
    report.AppendAscii(SystemStartup_CorruptedFilesName, u32(std::strlen(SystemStartup_CorruptedFilesName)));
    if (!CSystemFile::FileExists(report.GetView()))
        return false;

    CFastStringInt target;
    if (!SystemStartupRecovery_ReadReport(report, target))
        return false;
    if (!SystemPath_Normalize(target, SystemPathFlags_Relative) || !CSystemFile::FileExists(target.GetView()) ||
        SystemStartupRecovery_IsOpenLogFile(target))
        return false;
    CFastStringInt relative;
    if (!SystemPath_GetRelativePath(target.GetView(), rootName.GetView(), relative) || relative.IsEmpty())
        return false;

    std::string realRoot;
    if (!SystemStartupRecovery_RealPath(rootName, realRoot) ||
        !SystemStartupRecovery_IsInsideRoot(target, realRoot, false))
        return false;

    CFastStringInt destination(rootName);
    destination.AppendAscii(SystemStartup_CorruptedFilesFolder, u32(std::strlen(SystemStartup_CorruptedFilesFolder)));
    destination.Append(relative);
    CFastStringInt destinationFolder;
    SystemPath_GetFolder(destination.GetView(), destinationFolder);
    // Judged before the folders are made (none is made outside the root) and
    // after (nothing was swapped for a link meanwhile).
    if (!SystemStartupRecovery_IsInsideRoot(destinationFolder, realRoot, true))
        return false;
    if (CSystemFile::CreateDirectory(destination.GetView()) == 2 ||
        !SystemStartupRecovery_IsInsideRoot(destinationFolder, realRoot, false))
        return false;

    CSystemFile::MakeWritable(target.GetView());
    if (!CSystemFile::MoveFile(target.GetView(), destination.GetView(), false))
        return false;
    CSystemFile::MakeWritable(report.GetView());
    CSystemFile::DeleteFile(report.GetView(), true);
    return true;
}
