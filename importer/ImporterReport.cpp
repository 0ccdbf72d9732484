#include "ImporterReport.h"

#include "ClassicLog.h"
#include "FastString.h"
#include "IClassicLog.h"
#include "SystemFile.h"

#include "windows/WinFileSystem.h"

#include <cstdio>
#include <cstring>

void ImporterReport_Line(IClassicLog* output, const char* text)
{
    ClassicLog_LogLine(text);
    if (output)
    {
        output->Write(text, u32(std::strlen(text)));
        output->WriteNewLine();
    }
}

// The log writes through the C++ streams, which take the operating system's
// paths: the folder is handed over in that form.
static bool ImporterReport_NativeFolder(const CFastStringInt& folder, CFastStringInt& out)
{
    CFastString native;
    if (!CSystemFile::WideToAnsiPath(folder.GetView(), native) || native.IsEmpty())
        return false;
    if (native.GetText()[native.GetLength() - 1] != '/')
        native.AppendChar('/');
    out.SetUtf8(native.GetText(), native.GetLength());
    return true;
}

static void ImporterReport_LogFileFailed(const CFastStringInt& path)
{
    CFastString path8;
    path.GetUtf8(path8);
    std::fprintf(stderr, "TorvuImporter: cannot create the log file \"%s\"\n", path8.GetText());
}

// A log file that the run's own file could not replace at the end: a folder,
// or a file protected against writing.
static bool ImporterReport_CanReplace(const CFastStringInt& path)
{
    const u32 attributes = WinFile_GetAttributes(path.GetText(), path.GetLength());
    return attributes == WinFileAttributes_Invalid ||
           !(attributes & (WinFileAttribute_Directory | WinFileAttribute_ReadOnly));
}

bool ImporterReport_OpenLogFile(const CFastStringInt& folder)
{
    CFastStringInt path(folder);
    path.AppendAscii(ImporterReport_LogFileName, u32(std::strlen(ImporterReport_LogFileName)));
    CClassicLog* log = ClassicLog_Get();
    CFastStringInt nativeFolder;
    // The folder first (a first run has no user folder yet). Runs started at
    // once in one installation share the log's name: each writes a file of its
    // own and puts it in the log's place at its end, so that the log is always
    // one run's whole log and the previous one stays until then.
    const CFastStringInt name(ImporterReport_LogFileName, u32(std::strlen(ImporterReport_LogFileName)));
    const bool created = log && CSystemFile::CreateDirectory(folder.GetView()) != 2 &&
                         ImporterReport_NativeFolder(folder, nativeFolder) && ImporterReport_CanReplace(path) &&
                         log->SetFileReplacingOnClose(nativeFolder, name, true);
    if (!created)
    {
        ImporterReport_LogFileFailed(path);
        return false;
    }
    return true;
}

void ImporterReport_PrintOutput(const CFastStringInt& text)
{
    CFastString text8;
    text.GetUtf8(text8);
    std::fwrite(text8.GetText(), 1, text8.GetLength(), stdout);
    std::fflush(stdout);
}
