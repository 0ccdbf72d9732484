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

bool ImporterReport_OpenLogFile(const CFastStringInt& folder)
{
    CFastStringInt path(folder);
    path.AppendAscii(ImporterReport_LogFileName, u32(std::strlen(ImporterReport_LogFileName)));
    CClassicLog* log = ClassicLog_Get();
    CFastStringInt nativeFolder;
    // The folder first (a first run has no user folder yet), then a trial
    // creation, so that a log file that cannot be written is told rather than
    // silently lost.
    bool created = log && CSystemFile::CreateDirectory(folder.GetView()) != 2 &&
                   ImporterReport_NativeFolder(folder, nativeFolder);
    if (created)
    {
        const WinFileHandle handle = WinFile_Open(path.GetText(), path.GetLength(), WinFileAccess_Write,
                                                  WinFileShare_Read | WinFileShare_Write, WinFileCreate_Always, 0);
        created = handle != WinFileHandle_Invalid;
        if (created)
            WinFile_Close(handle);
    }
    if (!created)
    {
        ImporterReport_LogFileFailed(path);
        return false;
    }
    const CFastStringInt name(ImporterReport_LogFileName, u32(std::strlen(ImporterReport_LogFileName)));
    log->SetFile(nativeFolder, name, true);
    return true;
}

void ImporterReport_PrintOutput(const CFastStringInt& text)
{
    CFastString text8;
    text.GetUtf8(text8);
    std::fwrite(text8.GetText(), 1, text8.GetLength(), stdout);
    std::fflush(stdout);
}
