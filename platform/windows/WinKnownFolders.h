#pragma once
// Our own stand-in for the Windows known folders: the executable, the current
// folder, the user's home, documents and shared data folders, found as a Linux
// desktop keeps them (the password database and the XDG folders).

#include "WinFileSystem.h"

// ---------------------------------------------------------------------------
// Well-known folders and the process. Each writes a zero-terminated engine path
// without a trailing backslash into out (WinPath_MaxLength + 1 units) and
// answers its length, 0 on failure.

// The executable (/proc/self/exe).
std::uint32_t WinProcess_GetModuleFileName(std::uint16_t* out);
std::uint32_t WinProcess_GetCurrentDirectory(std::uint16_t* out);
// The home folder of the effective user in the password database.
std::uint32_t WinFolder_GetProfile(std::uint16_t* out);
// XDG_DOCUMENTS_DIR of user-dirs.dirs (in $XDG_CONFIG_HOME, else ~/.config),
// else ~/Documents. With create the folder and its missing parents are made.
std::uint32_t WinFolder_GetDocuments(std::uint16_t* out, std::uint32_t create);
// $XDG_DATA_HOME, else ~/.local/share: the data folder that the user's programs
// share (there is no machine-wide folder every user may write on Linux).
std::uint32_t WinFolder_GetCommonAppData(std::uint16_t* out, std::uint32_t create);
