#pragma once
// The program's arguments: every argument after the program's own name, as
// given (UTF-8 on this platform, held as UTF-16, and its bytes as they came),
// the switches among them ("/Name" or "/Name=value") as options, and the
// command word: the first argument that is not a switch.
//
// The conversion to UTF-16 drops what it cannot carry (bytes that are not
// UTF-8, control characters): the frame checks each argument's own bytes
// (ImporterArgs_WhyRefused) before it looks at the converted text, so that a
// name is refused rather than mended into another.
//
//     TorvuImporter /usecurrentdir Mesh /MaxSize=512 Work\Car.fbx
//                   ^ switch       ^ command word    ^ argument of the command

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "SystemCmdLine.h"

#include <string>
#include <vector>

// The switch that makes the current folder the program folder.
inline constexpr char ImporterArgs_UseCurrentDir[] = "/usecurrentdir";

struct SImporterArgs
{
    CFastBuffer<CFastStringInt> Args; // without the program's own name
    std::vector<std::string> Bytes;   // the bytes of each of Args, as given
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

// Why an argument's bytes cannot be taken as they are, or null: a control
// character (it would end or fake a report line), bytes that are not UTF-8,
// or a character the conversion drops.
const char* ImporterArgs_WhyRefused(const std::string& bytes);
