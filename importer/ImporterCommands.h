#pragma once
// The least of the command dispatcher: it finds the command that the command
// word names (letter case ignored) in the table of commands and runs it. The
// table is empty until the commands themselves exist, so for now:
//
//     no command word          "no command given", exit code 0
//     a word no command has    "unknown command "<word>"", exit code 1
//
// Each line goes to the log and the output text.

#include "ClassicTypes.h"

class IClassicLog;
struct SImporterArgs;

// The exit code of the process for a command's result.
constexpr s32 ImporterExit_Success = 0;
constexpr s32 ImporterExit_Failure = 1;

// A command: its word and its run, which answers true on success.
using ImporterCommandFunction = bool (*)(const SImporterArgs& args, IClassicLog* output);
struct SImporterCommand
{
    const char* Name;
    ImporterCommandFunction Run;
};

// The command of the word, or null.
const SImporterCommand* ImporterCommands_Find(const char* word8, u32 length);

// Runs the command of the arguments; the exit code.
s32 ImporterCommands_Run(const SImporterArgs& args, IClassicLog* output);
