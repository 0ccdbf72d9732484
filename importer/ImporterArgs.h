#pragma once
// The program's arguments: every argument after the program's own name, as
// given (UTF-8 on this platform, held as UTF-16), the switches among them
// ("/Name" or "/Name=value") as options, and the command word: the first
// argument that is not a switch.
//
//     TorvuImporter /usecurrentdir Mesh /MaxSize=512 Work\Car.fbx
//                   ^ switch       ^ command word    ^ argument of the command

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "SystemCmdLine.h"

// The switch that makes the current folder the program folder.
inline constexpr char ImporterArgs_UseCurrentDir[] = "/usecurrentdir";

struct SImporterArgs
{
    CFastBuffer<CFastStringInt> Args; // without the program's own name
    CSystemCmdLine Options;           // the switches of Args
    s32 CommandIndex = -1;            // index in Args of the command word; -1: none
    bool UseCurrentDir = false;       // "/usecurrentdir" was given (any letter case)

    const CFastStringInt* GetCommand() const { return CommandIndex >= 0 ? &Args.Items[CommandIndex] : nullptr; }

    // The command's own argument: the first after the command word that is
    // not a switch; null when there is none.
    const CFastStringInt* GetCommandArgument() const
    {
        for (u32 i = u32(CommandIndex + 1); i < Args.Count; i++)
            if (Args.Items[i].GetLength() && Args.Items[i].GetText()[0] != '/')
                return &Args.Items[i];
        return nullptr;
    }
};

// out is filled from argv[1] to argv[argc - 1].
void ImporterArgs_Parse(int argc, const char* const* argv, SImporterArgs& out);
