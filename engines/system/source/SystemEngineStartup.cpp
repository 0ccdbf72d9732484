// The System engine's static start-up and shut-down, the log folder and the
// start for the game (see SystemStartup.h).
#include "SystemStartup.h"

#include "ClassicLock.h"
#include "ClassicLog.h"
#include "ClassicProfiler.h"
#include "ClassicThread.h"
#include "FastString.h"
#include "SystemCmdLine.h"
#include "SystemDefaultRecords.h"
#include "SystemEngine.h"
#include "SystemFile.h"
#include "SystemFids.h"
#include "SystemGameFolders.h"
#include "SystemParametrizationStack.h"
#include "SystemPath.h"

#include "windows/WinStandIn.h"

// The record of a worker that would run idle-time tasks. Only its set-up and
// its stop run: nothing in this program starts its thread.
struct SSystemIdleWorker
{
    WinThread* Thread = nullptr;
    u32 StopFlag = 0;
    u32 Pending = 0;
    u32 Count = 0;
    CClassicCriticalSection Lock;
    CClassicConditionVariable Wake;
    bool IsSetUp = false;
};

static SSystemIdleWorker SystemStartup_IdleWorker;
static u32 SystemStartup_ExeChecksum = 0;
// Set for a build without windows; never in this program.
static constexpr bool SystemStartup_Windowless = false;

static void SystemStartup_SetUpIdleWorker()
{
    SSystemIdleWorker& worker = SystemStartup_IdleWorker;
    if (worker.IsSetUp)
        return;
    worker.Thread = nullptr;
    worker.StopFlag = 0;
    worker.Pending = 0;
    worker.Count = 0;
    ClassicCriticalSection_Init(&worker.Lock);
    ClassicConditionVariable_Init(&worker.Wake);
    worker.IsSetUp = true;
}

static void SystemStartup_StopIdleWorker()
{
    SSystemIdleWorker& worker = SystemStartup_IdleWorker;
    if (!worker.IsSetUp)
        return;
    worker.StopFlag = 1;
    {
        CClassicCriticalSectionScope lock(&worker.Lock);
        worker.Pending = 0;
        WinConditionVariable_WakeAll(&worker.Wake);
    }
    if (worker.Thread)
        ClassicThread_Join(worker.Thread);
    worker.Thread = nullptr;
    WinConditionVariable_Delete(&worker.Wake);
    ClassicCriticalSection_Delete(&worker.Lock);
    worker.IsSetUp = false;
}

static void SystemStartup_LogWithPrefix(const char* prefix, const char* text)
{
    CFastString line(prefix);
    line.Append(text);
    ClassicLog_LogLine(line.GetText());
}

void CSystemEngine_StaticInit(const CSystemCmdLine* options)
{
    CClassicProfilerScope scope("CSystemEngine::StaticInit");
    if (options)
    {
        CFastStringInt switches;
        options->ToString(switches);
        CFastString line(SystemStartup_CommandLinePrefix);
        line.AppendStringInt(switches);
        ClassicLog_LogLine(line.GetText());
    }
    // The program's own build information is only read later; until then the
    // engine's default stands.
    const CFastString& buildInfo = CSystemFile::GetBuildInfo();
    SystemStartup_LogWithPrefix(SystemStartup_BuildInfoPrefix,
                                buildInfo.IsEmpty() ? SystemStartup_DefaultBuildInfo : buildInfo.GetText());
    SystemStartup_LogWithPrefix(SystemStartup_DefinesPrefix, SystemStartup_Windowless ? "Windowless ." : ".");

    if (SystemStartup_ExeChecksum == 0)
        SystemStartup_ExeChecksum = 1;
    CSystemEngine_CaptureInfoOsCpu();
    SystemParametrization_StaticInit();
    CSystemEngine_ProbeDisplay(options);
    SystemDefaultRecords_SetPointers();
    SystemStartup_SetUpIdleWorker();
}

void CSystemEngine_StaticShutdown()
{
    SystemStartup_StopIdleWorker();
    SystemDefaultRecords_ClearPointers();
    SystemParametrization_StaticShutdown();
}

u32 CSystemEngine_GetExeChecksum()
{
    return SystemStartup_ExeChecksum;
}

void CSystemEngine_GetLogFolder(const char* section, const char* iniName, const char* userMode,
                                CFastStringInt& outFolder)
{
    SSystemGameFolders folders;
    CSystemEngine_LocateGameFolders(section, iniName, userMode, folders);
    if (!folders.User.IsEmpty())
        outFolder.MoveFrom(folders.User);
    else
        outFolder.MoveFrom(folders.Program);
}

// The disk path of a root: the folder without its trailing backslash.
static void SystemStartup_SetRoot(CSystemEngine* engine, u32 index, const CFastStringInt& folder)
{
    CFastStringInt path(folder);
    SystemPath_TrimTrailingSeparators(path);
    engine->SetRootFolder(index, path.GetView());
}

void CSystemEngine_SetRootFolders(CSystemEngine* engine, const CFastStringInt& resource,
                                  const CFastStringInt& program, const CFastStringInt& user,
                                  const CFastStringInt& common)
{
    if (!engine)
        return;
    // The resource root builds the built-in resource table as it is set.
    if (!resource.IsEmpty())
        SystemStartup_SetRoot(engine, SystemFidRoot_Resource, resource);
    if (!program.IsEmpty())
        SystemStartup_SetRoot(engine, SystemFidRoot_Data, program);
    if (!user.IsEmpty())
    {
        SystemStartup_SetRoot(engine, SystemFidRoot_User, user);
        CSystemEngine_RecoverCorruptedFiles(engine->GetRoot(SystemFidRoot_User));
    }
    if (!common.IsEmpty())
    {
        SystemStartup_SetRoot(engine, SystemFidRoot_Shared, common);
        CSystemEngine_RecoverCorruptedFiles(engine->GetRoot(SystemFidRoot_Shared));
    }
}

bool CSystemEngine_InitForHvkGame(CSystemEngine* engine, u32 kind, const char* registryKey, const char* section,
                                  const char* iniName, const char* userMode, const char* dataDir)
{
    (void)registryKey;
    CClassicProfilerScope scope("CSystemEngine::InitForHvkGame");
    if (!engine)
        return false;
    engine->InitKind = kind;
    SSystemGameFolders folders;
    if (!CSystemEngine_LocateGameFolders(section, iniName, userMode, folders))
        return false;
    SystemGameSettings_Read(dataDir);

    // The common folder is shared by the game's programs: it must exist.
    // The access grant widens nothing on this platform.
    if (!folders.Common.IsEmpty() && CSystemFile::CreateDirectory(folders.Common.GetView()) != 2)
        CSystemFile::GrantUsersFullAccess(folders.Common.GetView());

    CSystemEngine_SetRootFolders(engine, folders.Resource, folders.Program, folders.User, folders.Common);

    const CFastString& dataDirName = SystemGameSettings_Get().DataDirName;
    CFastStringInt dataDirWide;
    dataDirWide.SetUtf8(dataDirName.GetText(), dataDirName.GetLength());
    if (CSystemFids* data = engine->GetRoot(SystemFidRoot_Data))
        engine->SetGameDataFolder(engine->CreateFolderByPath(data, dataDirWide.GetView()));

    // The folders are located once more, as the log folder was.
    CFastStringInt userFolder;
    CSystemEngine_GetLogFolder(section, iniName, userMode, userFolder);
    engine->UserFolderName.MoveFrom(userFolder);
    return true;
}
