#pragma once
// What the frame checks of a command line before a command runs, so that every
// command refuses the same things in the same words:
//
//     the options      each must be one the command declares (or an engine
//                      switch), its value of the declared kind, and given
//                      once (letter case ignored);
//     the argument     at most one, not a pattern unless the command takes
//                      one, and a path below the work folder: no control
//                      character (it would end or fake a report line), no
//                      "..", no root or drive, no absolute path given as an
//                      option ("/home/me/Crate.dae").
//
// Each refusal is one line through *why; the command is then not run.

#include "ClassicTypes.h"

#include <string>

struct SImporterArgs;

enum class EImporterOptionKind
{
    Switch,       // "/NoWeld": no value
    WholeNumber,  // "/MaxSize=512": 0 to 2147483647
    PositiveReal, // "/ForceScale=2.5": a finite number above 0
    Text,         // "/Collection=Stadium": any value, not empty
};

struct SImporterOption
{
    const char* Name; // with its "/"
    EImporterOptionKind Kind;
};

struct SImporterCommandLineRule
{
    const char* Command;            // the command's word, for the messages
    const char* ArgumentNoun;       // what its argument names: "source", "folder"...
    const SImporterOption* Options; // the options it takes
    u32 OptionCount;
    bool TakesPattern; // "*" and "?" in the argument's last name pick every match
};

// The options as the usage line shows them: "/Collection=<name> /NoWeld ...".
std::string ImporterCommandLine_DescribeOptions(const SImporterCommandLineRule& rule);

// True when the command line may go to the command; else *why is the line.
bool ImporterCommandLine_Check(const SImporterArgs& args, const SImporterCommandLineRule& rule, std::string* why);
