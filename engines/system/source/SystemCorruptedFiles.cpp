// The report of a file found corrupted (see the header).
#include "SystemCorruptedFiles.h"

#include "ClassicBufferFile.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "SystemFidFile.h"
#include "SystemFids.h"
#include "SystemFidsFolder.h"

#include <cstring>

namespace
{

// The root folder that records damage to files of disk's tree, or null for a
// tree the user cannot write.
CSystemFids* GetRecordingFolder(const CSystemFidFile* disk)
{
    const s32 root = SystemFidFile_GetRootIndex(disk->Parent);
    if (root == s32(SystemFidRoot_User))
        return SystemFidFile_GetRoot(SystemFidRoot_User);
    if (root != s32(SystemFidRoot_Shared))
        return nullptr;
    CSystemFids* shared = SystemFidFile_GetRoot(SystemFidRoot_Shared);
    // Packs in the cache are downloaded again, not repaired by the user.
    const CFastStringInt packsCache(SystemCorruptedFiles_PacksCacheFolder,
                                    u32(std::strlen(SystemCorruptedFiles_PacksCacheFolder)));
    const CSystemFids* packs = shared->GetChildByName(packsCache.GetView());
    if (packs && packs->IsSameOrParentOf(disk->Parent))
        return nullptr;
    return shared;
}

bool FolderExistsOnDisk(CSystemFids* folder)
{
    return folder && folder->IsFolder() && static_cast<CSystemFidsFolder*>(folder)->ExistsOnDisk(nullptr);
}

void FlushLog()
{
    if (CClassicLog* log = ClassicLog_Get())
        log->Flush(true);
}

} // namespace

bool CSystemFid_ReportCorrupted(CSystemFid* fid, const char* message)
{
    if (!fid)
        return false;
    CSystemFidFile* disk = fid->GetContainerFidFile();
    if (!disk || !disk->Parent)
        return false;

    CFastStringInt fullName;
    disk->GetFullName(fullName, false, true);
    CFastString line(message ? message : "");
    line.Append(" \"");
    line.AppendStringInt(fullName);
    line.Append("\"");
    ClassicLog_LogLine(line.GetText());

    CSystemFids* folder = GetRecordingFolder(disk);
    if (!FolderExistsOnDisk(folder))
    {
        ClassicLog_LogLine(SystemCorruptedFiles_ReadOnlyLine);
        return false;
    }

    CFastStringInt reportPath;
    folder->GetFullName(reportPath, false);
    reportPath.AppendAscii(SystemCorruptedFiles_FileName, u32(std::strlen(SystemCorruptedFiles_FileName)));
    CFastString text;
    fullName.GetUtf8(text);
    // Through a temporary file: an older report is replaced whole or kept.
    CClassicBufferFile file;
    bool written = file.Open(reportPath.GetView(), ClassicBufferMode_Write, true, true) &&
                   file.WriteExact(text.GetText(), text.GetLength());
    written = file.Close() && written;
    FlushLog();
    return written;
}
