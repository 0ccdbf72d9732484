#pragma once
// The System engine's start-up and shut-down around the program's run, in the
// order the program entry calls them:
//
//     CSystemEngine_StaticInit(nullptr)   before any engine exists: the
//                                         "[Sys]  BuildInfo   : " and
//                                         "[Sys]  Defines     : " lines, the
//                                         machine capture, the parametrization
//                                         stack, the display probe, the default
//                                         records, the idle-worker record
//     new CSystemEngine, AddEngine        (SystemEngine.h)
//     CSystemEngine_GetLogFolder          where the log file goes
//     CSystemEngine_InitForHvkGame        the ini file, the four disk roots, the
//                                         game data folder
//     ...the run...
//     CSystemEngine_StaticShutdown        the idle worker stopped, the default
//                                         records and the parametrization stack
//                                         released
//
// The ini file and the game folders themselves are SystemGameFolders.h.
//
// Main thread only, during start-up and shut-down.

#include "FastString.h"
#include "FastStringInt.h"

class CSystemCmdLine;
class CSystemEngine;
class CSystemFids;

// The build information the engine knows before the program's own is read.
inline constexpr char SystemStartup_DefaultBuildInfo[] = "Date=2017-05-09_12_00 Svn=74561 GameVersion=3.3.0";

// The three start-up lines: two blanks after the prefix, the labels padded.
inline constexpr char SystemStartup_CommandLinePrefix[] = "[Sys]  Command line: ";
inline constexpr char SystemStartup_BuildInfoPrefix[] = "[Sys]  BuildInfo   : ";
inline constexpr char SystemStartup_DefinesPrefix[] = "[Sys]  Defines     : ";

// The report of files found corrupted, at the top of a root, and the folder of
// that root the files are moved into.
inline constexpr char SystemStartup_CorruptedFilesName[] = "CorruptedFiles.txt";
inline constexpr char SystemStartup_CorruptedFilesFolder[] = "CorruptedFiles\\";

// With options (a command line already filled by the caller) the line
// "[Sys]  Command line: " + its switches is logged first; the program entry
// passes none. Then the build information and defines lines, the machine
// capture, the parametrization stack, the display probe, the default records
// and the idle-worker record.
void CSystemEngine_StaticInit(const CSystemCmdLine* options);
void CSystemEngine_StaticShutdown();

// The "ExeChecksum" word: 1 once the static start-up ran.
u32 CSystemEngine_GetExeChecksum();

// The folder of the log file: the user folder the ini file gives, else the
// program folder (also when there is no ini file). Ends with a backslash.
void CSystemEngine_GetLogFolder(const char* section, const char* iniName, const char* userMode,
                                CFastStringInt& outFolder);

// The engine's start for the game: the ini file found and read, the common
// folder created, the four disk roots set, the game data folder made below
// ":data:\", the engine's UserFolderName set. False, with nothing changed but
// the engine's InitKind, when the ini file does not exist. registryKey is
// accepted for the callers' sake; nothing reads it.
bool CSystemEngine_InitForHvkGame(CSystemEngine* engine, u32 kind, const char* registryKey, const char* section,
                                  const char* iniName, const char* userMode, const char* dataDir);

// Each folder that is not empty becomes its root (":resource:\" 0, ":data:\" 3,
// ":user:\" 2, ":shared:\" 1, in that order), replacing the root there; the
// user and shared roots then recover their corrupted files.
void CSystemEngine_SetRootFolders(CSystemEngine* engine, const CFastStringInt& resource,
                                  const CFastStringInt& program, const CFastStringInt& user,
                                  const CFastStringInt& common);

// A file that an earlier run found corrupted, named (UTF-8, one full path) in
// "CorruptedFiles.txt" at the top of the root, is moved into the root's
// "CorruptedFiles\" folder at its place relative to the root, and the report is
// deleted. Only a file that lies inside the root, once its path is normalised
// and every symbolic link on it resolved, is touched, and only moved to a
// folder that lies inside the root as well. In every other case the report
// stays for the next run. True when a file was moved.
bool CSystemEngine_RecoverCorruptedFiles(CSystemFids* root);

// ---------------------------------------------------------------------------
// The machine capture (SystemInfo.h) and the display probe (SystemDisplay.h).

// Captures OS, memory and CPU data once.
void CSystemEngine_CaptureInfoOsCpu();
// Probes the display adapters into the display record.
void CSystemEngine_ProbeDisplay(const CSystemCmdLine* options);
