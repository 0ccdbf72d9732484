// One run of the importer, from the first start-up step to the last stop (see
// the header).
#include "ImporterRun.h"

#include "ClassicCrash.h"
#include "ClassicMainThread.h"
#include "ClassicMem.h"
#include "FastStringInt.h"
#include "ImportOutputSink.h"
#include "ImporterArgs.h"
#include "ImporterBuildInfo.h"
#include "ImporterCommands.h"
#include "ImporterEngines.h"
#include "ImporterOutputSet.h"
#include "ImporterReport.h"
#include "MwCmdBufferCore.h"
#include "MwEngineMain.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugParallelFor.h"
#include "SystemEngine.h"
#include "SystemFile.h"
#include "SystemInfo.h"
#include "SystemStartup.h"

#include <cstdio>

// The game the importer belongs to: its ini file and section, and the game
// data folder below ":data:\" unless the ini file names another.
static constexpr char Importer_Section[] = "Quindral";
static constexpr char Importer_IniName[] = "Torvu.ini";
static constexpr char Importer_DataDir[] = "GameData\\";
// The user folder comes from the ini file.
static constexpr char Importer_UserMode[] = "";
static constexpr u32 Importer_InitKind = 0;

static constexpr char Importer_InitFailedText[] =
    "failed to init importer. (ini file not found). have you copied TorvuImporter.exe in Quindral.exe folder ?";

// The end of a start-up that failed before the engines existed.
static int Importer_AbortStartup()
{
    std::fputs("TorvuImporter: the engine classes could not be registered\n", stderr);
    ImporterEngines_StaticShutdown();
    CMwNod_StaticShutdown();
    CMwId::StaticShutdown();
    ClassicMainThread_End();
    return ImporterExit_Failure;
}

static void Importer_ReportVersion(IClassicLog* output)
{
    CFastString line("TorvuImporter ");
    line.Append(CSystemFile::GetGameVersion());
    ImporterReport_Line(output, line.GetText());
}

// From the build information to the printed output text: everything that
// needs the engines running, so that all of it is gone before they stop.
static int Importer_RunWithEngines(int argc, const char* const* argv, bool enginesRegistered)
{
    ImporterBuildInfo_Read();
    SImporterArgs args;
    ImporterArgs_Parse(argc, argv, args);
    CSystemFile::SetUseCurrentDir(args.UseCurrentDir);

    CFastStringInt logFolder;
    CSystemEngine_GetLogFolder(Importer_Section, Importer_IniName, Importer_UserMode, logFolder);
    // The machine's description was captured while the engines started, before
    // the log had its file: it is written now that it has one.
    if (ImporterReport_OpenLogFile(logFolder))
        CSystemEngine_LogSystemReport();

    const bool initialised =
        enginesRegistered && CSystemEngine_InitForHvkGame(SystemEngine_Get(), Importer_InitKind, nullptr,
                                                          Importer_Section, Importer_IniName, Importer_UserMode,
                                                          Importer_DataDir);
    CFastStringInt outputText;
    ImportOutputSink output(&outputText);
    Importer_ReportVersion(&output);

    int exitCode = ImporterExit_Failure;
    if (!initialised)
    {
        outputText.Clear();
        ImporterReport_Line(&output, Importer_InitFailedText);
    }
    else
    {
        // The importer's own state and the user's folders join here with the
        // commands that need them.
        exitCode = ImporterCommands_Run(args, &output);
    }
    ImporterReport_PrintOutput(outputText);
    return exitCode;
}

int Importer_Run(int argc, const char* const* argv)
{
    // The main thread's context with the global log and the crash handler
    // come first and go last: nothing of the engine may run outside them.
    ClassicMainThread_Begin(0);
    // No part of the import can go on without a block it asked for.
    ClassicCrash_SetOutOfMemoryEndsRun(true);
    // A run that ends at once (a stop signal, no memory, a crash) first takes
    // back the outputs it has not committed.
    ClassicCrash_SetRunEndHook(ImporterOutputSet_TakeBack);
    // An import's stages each make and free arrays of the model's size.
    ClassicMem_KeepFreedMemory();
    CMwId::StaticInit();
    if (!ImporterEngines_StaticInit())
        return Importer_AbortStartup();
    CSystemEngine_StaticInit(nullptr);

    CMwEngineMain* engineMain = new CMwEngineMain();
    engineMain->AddRef();
    CMwCmdBufferCore_Start();
    MwCmdBufferCore_Get()->CreateBuffers();
    const bool enginesRegistered = ImporterEngines_Register(engineMain);

    const int exitCode = Importer_RunWithEngines(argc, argv, enginesRegistered);
    // The helper threads the steps shared were made once for the run.
    Plug_StopThreads();

    // The engines go first, while the object model and the log still stand
    // (deleting the System engine deletes its folder trees); then the statics
    // in the reverse order of their start.
    engineMain->Shutdown();
    CSystemEngine_StaticShutdown();
    ImporterEngines_StaticShutdown();
    CMwNod_StaticShutdown();
    CMwId::StaticShutdown();
    ClassicCrash_SetRunEndHook(nullptr);
    ClassicMainThread_End();
    CMwCmdBufferCore_Stop();
    engineMain->Release();
    return exitCode;
}
