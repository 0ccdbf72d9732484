#pragma once
// Where the game lives: the program folder, the game's ini file beside it and
// the folders that the ini file's section names, and the engine settings read
// from it.
//
// The ini file (section "Quindral" in this program) may name:
//
//     UserDir    the user folder      default: the section name
//     CommonDir  the common folder    default: "{commondata}\" + the section name
//     DataDir    the game data folder below ":data:\"   default: "GameData\"
//     Distro, WindowTitle, UGCLogAutoOpen, Language
//
// A folder value with a drive (it holds ':') is taken as it is, and so is an
// absolute Linux path (it starts with '/'). Otherwise its first placeholder
// (exact case) is removed and gives the base the rest is appended to:
//
//     "{userdocs}\"    the user's documents folder (XDG documents, ~/Documents)
//     "{commondata}\"  the data folder the user's programs share
//                      ($XDG_DATA_HOME, ~/.local/share)
//     "{exe}\"         the program folder
//
// and a value without one is relative to the user's home folder (UserDir) or
// to the shared data folder (CommonDir). The folders that Linux cannot give
// fall back to the program folder.
//
// Every folder here is an engine path in folder form (ending with one
// backslash). The settings are process-wide, written by the start-up on the
// main thread and read afterwards.

#include "FastString.h"
#include "FastStringInt.h"

// The folder placeholders of the ini values.
inline constexpr char SystemGameFolders_UserDocsPlaceholder[] = "{userdocs}\\";
inline constexpr char SystemGameFolders_ExePlaceholder[] = "{exe}\\";
inline constexpr char SystemGameFolders_CommonDataPlaceholder[] = "{commondata}\\";

// The ini file's name when the caller gives none, and the window title that an
// empty "WindowTitle" value falls back to.
inline constexpr char SystemGameFolders_DefaultIniName[] = "Torvu.ini";
inline constexpr char SystemGameFolders_DefaultWindowTitle[] = "Quindral";

// The folders a game installation is made of.
struct SSystemGameFolders
{
    CFastStringInt Resource; // program folder + "Resource\"
    CFastStringInt Program;  // the program folder (":data:\")
    CFastStringInt User;     // from "UserDir"; empty when it cannot be normalised
    CFastStringInt Common;   // from "CommonDir"; the same
};

// The engine settings read from the ini file (8-bit, as the file has them).
struct SSystemGameSettings
{
    CFastString Distro;
    CFastString WindowTitle;
    CFastString DataDirName; // the game data folder below ":data:\"
    bool UGCLogAutoOpen = false;
};

// The settings; WindowTitle starts as "Quindral", the others empty.
SSystemGameSettings& SystemGameSettings_Get();

// The program folder, the ini file found there (iniName, or "Torvu.ini" when
// null or empty) and read (its path and the section become those of every
// SystemIni_ReadString), then the user and common folders from it. userMode,
// compared without letter case: null, empty or "userdocs" keeps them; "exe"
// makes them the program folder + "UserData\" and + "CommonData\"; any other
// text is the user folder itself. False when no ini file exists: out then has
// the resource and program folders only.
bool CSystemEngine_LocateGameFolders(const char* section, const char* iniName, const char* userMode,
                                     SSystemGameFolders& out);

// The ini values (after CSystemEngine_LocateGameFolders): "Distro",
// "WindowTitle" (an empty result becomes "Quindral"), "DataDir" with dataDir
// as its default, "UGCLogAutoOpen" as a boolean.
void SystemGameSettings_Read(const char* dataDir);

// True when the text is exactly "1" or, without letter case, "true", "yes",
// "t" or "y".
bool SystemGameSettings_IsTrueText(const CFastString& text);

// "Language" from the ini file, the user's locale name (en_US) when absent.
const CFastString& CSystemEngine_GetLanguage();
