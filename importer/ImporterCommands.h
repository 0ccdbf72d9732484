#pragma once
// The command dispatcher: it finds the command that the command word names
// (letter case ignored) in the table of commands, checks the command line
// against what that command takes (ImporterCommandLine.h) and runs it.
//
//     no command word          "no command given: the commands are ...", the
//                              usage of each command, exit code 1
//     a word no command has    "unknown command "<word>"", the usage of each
//                              command, exit code 1
//     a refused command line   its one line, exit code 1
//
// Each line goes to the log and the output text.

#include "ClassicTypes.h"
#include "ImporterCommandLine.h"
#include "ImporterCommandList.h"

class IClassicLog;
struct SImporterArgs;

// The exit code of the process for a command's result.
constexpr s32 ImporterExit_Success = 0;
constexpr s32 ImporterExit_Failure = 1;

// A command: its word, its run (true on success), its usage line and what its
// command line may hold.
struct SImporterCommand
{
    const char* Name;
    ImporterCommandFunction Run;
    const char* Usage; // what follows "TorvuImporter <Name> "
    SImporterCommandLineRule Rule;
};

// The command of the word, or null.
const SImporterCommand* ImporterCommands_Find(const char* word8, u32 length);

// Runs the command of the arguments; the exit code.
s32 ImporterCommands_Run(const SImporterArgs& args, IClassicLog* output);
